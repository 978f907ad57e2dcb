#pragma once
// What the bookmark list frame needs of the window that holds it.

#include "store/crkDefs.h"

#include <QList>
#include <QPoint>
#include <QString>
#include <QUrl>

// A link dragged in from another program.
struct TDroppedLink
{
    QString url;
    QString title;
};

class IBMlistOwner
{
public:
    virtual ~IBMlistOwner() = default;
    virtual void UpdateAll(TScrollMode mode, int offset = 0, bool keepSelection = false, TId focusBM = kNoId) = 0;
    virtual void displaySelectedCount() = 0;
    // row: a row of the list or -1 (the focused row); hovered: the row is the one under the mouse.
    virtual void setStatusBarText(int row, bool hovered) = 0;
    virtual void UpdateDirectTags(bool selectionChanged) = 0;
    // The user changed the selection to a row: the return point is no longer valid.
    virtual void selectionChangedByUser() = 0;
    virtual void setBMsKWsAsFilter(TId keyset, int addMode) = 0;
    virtual void addKWtoSelBMs(TId tag) = 0;
    virtual void listScrolled(int offset) = 0;
    // Keys the list hands on: a printable character, Backspace (clear: with Shift), Esc. True when used.
    virtual bool listTypedChar(QChar c) = 0;
    virtual bool listBackspace(bool clear) = 0;
    virtual bool listEscape() = 0;
    virtual void deleteSelectedBMs() = 0;
    virtual void openBookmarks(const TIdList &ids) = 0;
    // A right click (or the menu key) on a row of the list; row -1: none.
    virtual void listContextMenu(int row, const QPoint &globalPos)
    {
        Q_UNUSED(row);
        Q_UNUSED(globalPos);
    }
    // Links dropped onto the list; keyset: the row under the drop point (-1 none).
    virtual void linksDropped(const QList<TDroppedLink> &links, TId keyset) = 0;
    // The list shows relative section titles (main list outside the Properties tab).
    virtual bool relativeSectionTitles() const = 0;
    virtual bool recBinView() const = 0;
};
