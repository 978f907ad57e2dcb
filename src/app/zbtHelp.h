#pragma once
// The help is a folder of HTML pages delivered with the program, one page per window; a window's help context
// number is an anchor on its page.

#include <QString>

namespace HelpContext {
inline constexpr int kContents = 0;
inline constexpr int kMain = 10;
inline constexpr int kFirstStart = 20;
inline constexpr int kAccessTriangle = 30;
inline constexpr int kImport = 40;
inline constexpr int kExport = 45;
inline constexpr int kPreferences = 60;
inline constexpr int kBookmarklets = 70;
inline constexpr int kTagProps = 110;
inline constexpr int kTagSetProps = 120;
inline constexpr int kSelectTags = 125;
inline constexpr int kBMprops = 130;
inline constexpr int kBrowserDetails = 150;
} // namespace HelpContext

struct THelpTopic
{
    QString page; // file name inside the help folder
    QString anchor; // empty: the top of the page
};

// The page and anchor of a help context; numbers above 1000 are control numbers and count as number / 10.
// An unknown number opens the contents.
THelpTopic helpTopic(int context);
