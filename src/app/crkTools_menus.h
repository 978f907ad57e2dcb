#pragma once
// Menus of tags: tag lists turned into menu items, and the A-to-Z letter menus.

#include "store/crkDB.h"

#include <QString>

#include <functional>

class QMenu;

// What clicking a tag item does, by handler kind: 0 assign to the selected bookmarks, 1 assign in the
// properties dialog, 2 select in the select-tags dialog, 3 make it the only filter tag, 4 no menu (count only).
struct TTagMenuKind
{
    std::function<void(TId)> onClick;
    // Kinds 1 and 2: tags already listed in the target's tag list are shown disabled.
    std::function<bool(TId)> isListed;
};

constexpr int kTagMenuKinds = 5;
void setTagMenuKind(int kind, const TTagMenuKind &handlers);
const TTagMenuKind &tagMenuKind(int kind);

struct TMenuOptions
{
    bool topTagsBold = true; // "TopKWsBoldInMenus"
    bool lettersInColumns = false; // "UseSpaltenInA2ZMenus"
};

QString escapeMenuCaption(const QString &text);
QString shortMenuCaption(const QString &text);
void addMenuSeparator(QMenu *menu, const QString &name);

// Items for a tag list (negative entries disabled) in popup and/or parent; returns the number of tag items.
int AddMenuItemsTags(const TDM &dm, const TIdList &tags, bool limit, bool boldTop, bool topFirst, QMenu *popup,
    QMenu *parent, int kind, bool newColumn);

// Tags beginning with the given letters (or, in rest mode, with none of them), grouped per letter.
// Without any menu it only counts. Qt menus have no column break: in column mode every letter group after
// the first non-empty one becomes a sub-menu named after its letter.
int AddMenuItemsA2Z(const TDM &dm, const QString &letters, bool rest, QMenu *popup, QMenu *parent, int kind,
    int recBinMask, bool markZero, bool markCommon, const TMenuOptions &options);

// The menu options as stored.
TMenuOptions menuOptionsFromSettings();
// The letters of A-Z button n (1-based): "CharacterGroup"n with a 12-button bar, else "A2ZMenuCharacter"n;
// "?" when the option is missing.
QString getA2ZLetters(int n, int buttonCount);

// The letters with ";" dropped, sorted in the locale's order ignoring case; duplicates stay.
QString normalizeMenuLetters(const QString &letters);
