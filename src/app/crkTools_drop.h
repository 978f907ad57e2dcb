#pragma once
// Link data from drag and drop and from the clipboard, and a few small window helpers.

#include "store/crkDefs.h"

#include <QString>

class QAbstractItemView;
class QLabel;
class QMimeData;
class QWidget;

// A source of link data in the take-over menus: slots 1 to 5 are the browsers (filled by the browser layer),
// slot 6 the clipboard.
struct TLinkSlot
{
    bool active = false;
    QString currentURL;
    QString currentTitle;
    QString comment; // the text around an address found on the clipboard
};

enum TDropKind : int { dkNone = 0, dkLink = 1, dkFile = 2, dkText = 3 };

// The most dropped text that is read.
constexpr qsizetype kMaxDroppedText = 10000;

// Whether the data carries a link or a file list (the drop zone of the take-over button accepts only these).
bool mimeHasLinkOrFiles(const QMimeData *mime);
// dropLinkData: resets the record and fills newURL and newDescr from a link with a title (text/x-moz-url, read
// raw because Qt drops its title, or _NETSCAPE_URL), else from the first file (an HTML file's title, else its
// name), else from the text (at most 10,000 characters).
int dropLinkData(const QMimeData *mime, TBMpropsData &record);
// clipboardLinkData: fills the clipboard slot from clipboard data (text first, capped like dropped text). Kinds
// link and file count only with checkFiles (option checkClpb4Files). The shared properties record is not
// touched: this runs whenever a take-over menu opens, also while the properties dialog is open.
void clipboardLinkData(const QMimeData *clipboard, TLinkSlot &slot, bool checkFiles);
// The same on the system clipboard.
void clipboardLinkData(TLinkSlot &slot);

// The caption becomes the hint when it does not fit the label.
void labelHintIfTruncated(QLabel *label);
// Selects and focuses the row under the mouse cursor.
void selectNodeUnderCursor(QAbstractItemView *view);
// The window's focused control is the panel or lies inside it.
bool panelHasFocus(QWidget *window, QWidget *panel);
// Desktop composition of older Windows versions; never on this platform.
bool desktopCompositionEnabled();
