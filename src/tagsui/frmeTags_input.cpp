// TframeTags: clicks, keys, sort tabs, the new-tag entry and moving the focus between frames.
#include "tagsui/frmeTags.h"

#include "app/crkTools.h"
#include "tagsui/zbtTagList.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabBar>

using namespace Qt::StringLiterals;

// ---- mouse -----------------------------------------------------------------------------------

void TframeTags::listClicked(TTagListView *list, int row, int column)
{
    if (!isFilterMode())
        return; // assigning and selecting frames act on double clicks
    // node may be null for a row with no data, and disabled rows do not react.
    const TagNodeData *p = list->tagModel()->node(row);
    if (!p || !p->enabled)
        return;
    const TagNodeData n = *p; // the update below replaces the rows
    // A click in the available list adds the tag to this frame's filter group (m_aonPart), with
    // column 0 choosing the first flag. The filter set is then stored, and the host updates with
    // smFilterChanged so the list keeps its offset.
    if (list == VTavailTags) {
        markTagClick();
        m_dm.setTagAsFilterTag(n.tagID, column == 0, TFilterGroup(m_aonPart), -1);
        m_dm.merkeFilterSet();
        m_host->updateAll(smFilterChanged);
        return;
    }
    if (m_dm.checkKWinKWs(n.tagID)) {
        // In the selected list, column 0 adds the tag again as a filter tag in NOT for a NOT row
        // and in AND otherwise. Another column on an OR row removes just this tag; on an AND or
        // NOT row it removes the whole row.
        if (column == 0) {
            markTagClick();
            const bool notRow = n.group == quint8(TFilterGroup::Not);
            m_dm.setTagAsFilterTag(n.tagID, true, notRow ? TFilterGroup::Not : TFilterGroup::And, -1);
        } else if (n.group == quint8(TFilterGroup::Or)) {
            m_dm.removeTagFromFilterTZSzeile(n.row, n.tagID);
        } else {
            m_dm.removeZeileFromFilterTZS(n.row);
        }
        m_dm.merkeFilterSet();
    }
    // The host updates even when the tag was gone and nothing changed.
    m_host->updateAll(smTop);
}

void TframeTags::listDoubleClicked(TTagListView *list, int row, int column)
{
    if (isFilterMode())
        return;
    const TagNodeData *p = list->tagModel()->node(row);
    if (!p || !p->enabled)
        return;
    const TagNodeData n = *p;
    // Column 0 means "only this tag"; any other column adds the tag or removes its row.
    const bool onlyTag = column == 0;
    const bool assign = m_mode == tfmAssign;
    // A tag that vanished from the store changes nothing; the lists are refreshed and the focus
    // moves.
    if (!m_dm.checkKWinKWs(n.tagID)) {
        afterAssignChange(0, 0, false, list == VTavailTags);
        return;
    }
    if (list == VTavailTags) {
        if (assign)
            m_dm.setTagAsAssignedTag(n.tagID, onlyTag, false);
        else
            m_dm.setTagAsSelectedTag(n.tagID, onlyTag);
        // In the New sort the entry is emptied and focused, so the next name can be typed at once.
        if (sortMode() == tsmNew) {
            Edit_NewTag->clear();
            Edit_NewTag->setFocus();
        }
        afterAssignChange(n.tagID, 0, onlyTag, true);
        return;
    }
    // Column 0 in the selected list makes the tag the only one; other columns drop the tag's whole
    // row of the set.
    if (onlyTag) {
        if (assign)
            m_dm.setTagAsAssignedTag(n.tagID, true, false);
        else
            m_dm.setTagAsSelectedTag(n.tagID, true);
    } else if (assign) {
        m_dm.removeZeileFromAssignTZS(n.row);
    } else {
        m_dm.removeZeileFromSelectTZS(n.row);
    }
    if (sortMode() == tsmNew) {
        Edit_NewTag->clear();
        Edit_NewTag->setFocus();
        ChkBx_TopTag->setChecked(false);
    }
    // Making a tag the only one replaces the bookmarks' tags by it; removing it removes it from them.
    if (onlyTag)
        afterAssignChange(n.tagID, 0, true, false);
    else
        afterAssignChange(0, n.tagID, false, false);
}

void TframeTags::afterAssignChange(TId addTag, TId removeTag, bool onlyTag, bool fromAvail)
{
    // Only the main window's assign frame passes the change on to the selected bookmarks; every
    // other frame just refreshes.
    if (m_hostKind != tfhMainWindow || m_mode != tfmAssign) {
        UpdateAll();
        return;
    }
    // Zero for both ids means no tag changed (the tag had vanished), so only the refresh runs.
    if (addTag > 0 || removeTag > 0)
        m_host->assignedKWsDirectChange(addTag, removeTag, onlyTag, *m_zset);
    else
        UpdateAll();
    // Focus goes back to the list the action started in if it has rows, else to the other list.
    TTagListView *first = fromAvail ? VTavailTags : VTselectedTags;
    TTagListView *second = fromAvail ? VTselectedTags : VTavailTags;
    if (!focusListIfRows(first))
        focusListIfRows(second);
}

void TframeTags::clearGroup()
{
    // Removes every filter row of this frame's group, identified by the mode's numeric value, then
    // stores the set and updates.
    m_dm.removeTagGroupFromFilterTZS(int(m_mode));
    m_dm.merkeFilterSet();
    m_host->updateAll(smTop);
}

// ---- keys ------------------------------------------------------------------------------------

bool TframeTags::listKey(TTagListView *list, QKeyEvent *e)
{
    // Returns true when the key is consumed.
    const bool avail = list == VTavailTags;
    const bool shift = e->modifiers() & Qt::ShiftModifier;
    const int row = list->focusedRow();
    switch (e->key()) {
    // Enter acts as a click (filter frames) or a double click (others). With Shift it acts on
    // column 0; without Shift it acts on column 1. Enter is consumed even with no focused row.
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (row >= 0) {
            if (isFilterMode())
                listClicked(list, row, shift ? 0 : 1);
            else
                listDoubleClicked(list, row, shift ? 0 : 1);
        }
        return true;
    // Delete acts only in the main filter frame's available list; elsewhere it passes through.
    case Qt::Key_Delete:
        if (avail && m_mode == tfmFilterMain) {
            m_host->deleteTag(list->focusedTagID());
            return true;
        }
        return false;
    case Qt::Key_Left:
    case Qt::Key_Right: {
        // With Shift, filter frames step the filter tabs with wrapping; other frames swallow the
        // key. The main filter frame steps the tabs without wrapping, the AND, OR and NOT frames
        // move to a neighbour frame, and assign and select frames step the sort tabs.
        const int step = e->key() == Qt::Key_Right ? 1 : -1;
        if (shift) {
            if (isFilterMode())
                m_host->selectFilterTab(step, true);
        } else if (m_mode == tfmFilterMain) {
            m_host->selectFilterTab(step, false);
        } else if (isFilterMode()) {
            moveToNeighbour(step > 0, avail);
        } else {
            stepSortTab(step);
        }
        return true;
    }
    case Qt::Key_PageUp:
        // PageUp on the top row of the available list goes up to the new-tag entry when it is
        // shown and enabled in the New sort, else to the selected list. PageDown on the last row
        // of the selected list goes down the same way. The key is consumed even if the target list
        // is empty.
        if (avail && row == 0) {
            if (sortMode() == tsmNew && Pnl_NewTag->isVisible() && Edit_NewTag->isEnabled())
                Edit_NewTag->setFocus();
            else
                focusListIfRows(VTselectedTags);
            return true;
        }
        return false;
    case Qt::Key_PageDown:
        if (!avail && row >= 0 && row == list->rowCountShown() - 1) {
            if (sortMode() == tsmNew && Pnl_NewTag->isVisible() && Edit_NewTag->isEnabled())
                Edit_NewTag->setFocus();
            else
                focusListIfRows(VTavailTags);
            return true;
        }
        return false;
    case Qt::Key_Space:
        // Space only focuses the current row again and is swallowed.
        if (row >= 0)
            list->focusRow(row);
        return true;
    default:
        return false;
    }
}

void TframeTags::moveToNeighbour(bool right, bool availList)
{
    // The filter frames form a ring: to the right AND, OR, NOT, AND; to the left the reverse.
    // Other modes do not move, and a host that returns no frame stops the move.
    TagsFrameMode target = tfmFilterAND;
    switch (m_mode) {
    case tfmFilterAND:
        target = right ? tfmFilterOR : tfmFilterNOT;
        break;
    case tfmFilterOR:
        target = right ? tfmFilterNOT : tfmFilterAND;
        break;
    case tfmFilterNOT:
        target = right ? tfmFilterAND : tfmFilterOR;
        break;
    default:
        return;
    }
    if (TframeTags *f = m_host->filterFrame(target))
        f->jumpIn(availList);
}

bool TframeTags::focusListIfRows(TTagListView *list)
{
    // Empty or disabled lists are refused. A row that already has the focus keeps it; otherwise
    // row 0 takes it.
    if (list->rowCountShown() == 0 || !list->isEnabled())
        return false;
    list->setFocus();
    if (list->focusedRow() < 0)
        list->focusRow(0);
    return true;
}

void TframeTags::jumpIn(bool availFirst)
{
    // Tries the preferred list, then the other. If both are empty, AND moves to the previous
    // filter tab and OR hands the jump to the AND frame, which may do the same; NOT stays put.
    if (focusListIfRows(availFirst ? VTavailTags : VTselectedTags)
        || focusListIfRows(availFirst ? VTselectedTags : VTavailTags))
        return;
    if (m_mode == tfmFilterAND) {
        m_host->selectFilterTab(-1, false);
    } else if (m_mode == tfmFilterOR) {
        if (TframeTags *f = m_host->filterFrame(tfmFilterAND))
            f->jumpIn(availFirst);
    }
}

// ---- sort tabs -------------------------------------------------------------------------------

void TframeTags::changeSortierTab(int tab)
{
    // The clamp keeps the index within the four sort modes. The signal blocker stops the tab bar's
    // change signals while its index is set from here.
    tab = std::clamp(tab, 0, 3);
    if (TabSet_Sort->currentIndex() != tab) {
        const QSignalBlocker block(TabSet_Sort);
        TabSet_Sort->setCurrentIndex(tab);
    }
    // The tab is stored for every assigning and selecting frame.
    setLastSortTab(tab);
    applySortMode(TagSortMode(tab));
}

void TframeTags::stepSortTab(int step)
{
    // Adding 4 before the modulo keeps the index non-negative: 0 stepping -1 gives 3, and 3
    // stepping +1 gives 0.
    changeSortierTab((TabSet_Sort->currentIndex() + step + 4) % 4);
}

void TframeTags::applySortMode(TagSortMode mode)
{
    // Choosing the current mode again neither refills the list nor moves the focus.
    if (mode == m_sortFilterMode.sortMode)
        return;
    m_sortFilterMode.sortMode = mode;
    // The list is refilled before the entry is shown or hidden. The New sort focuses the entry;
    // the other sorts focus the available list's first row.
    UpdateAvailTags();
    if (mode == tsmNew) {
        Pnl_NewTag->show();
        Edit_NewTag->setFocus();
    } else {
        Pnl_NewTag->hide();
        VTavailTags->setFocus();
        focusFirstRow(VTavailTags);
    }
}

// ---- new-tag entry ---------------------------------------------------------------------------

void TframeTags::newTagChanged()
{
    // Before Initialisieren the frame is not ready. After that, the New sort filters the available
    // list by the entry text, so the list, the A-Z letters and the button are all recomputed.
    if (!m_initialised)
        return;
    fillVTavailTags();
    checkSetA2ZbuttonsEnabled();
    updateNewTagButton();
}

bool TframeTags::newTagRefused(const QString &name, TId existing) const
{
    // Assigning the recycle-bin tag would move bookmarks into the bin by a side door; that is Delete's job.
    if (m_mode != tfmAssign)
        return false;
    // An existing tag is refused only if it is the recycle-bin tag. A new name is refused when it
    // matches the bin's title without regard to case, or the txtRecycleBin text when no bin
    // exists.
    if (existing != kNoId)
        return m_dm.checkKWidIsRecBin(existing);
    const TId bin = m_dm.recBinIDnoCreate();
    const QString binTitle = bin != kNoId ? m_dm.KW(bin).title : getText(u"txtRecycleBin"_s);
    return name.compare(binTitle.trimmed(), Qt::CaseInsensitive) == 0;
}

void TframeTags::updateNewTagButton()
{
    const QString name = Edit_NewTag->text().trimmed();
    const TId tag = name.isEmpty() ? kNoId : m_dm.arrayLocateKWinKWs(name);
    const bool assign = m_mode == tfmAssign;
    // An unknown name enables the button only from 2 characters on, and makes the top-tag box
    // editable and unchecked. A known tag enables the button only if it is not yet in this frame's
    // set, and the box then shows that tag's top flag, read-only.
    if (tag == kNoId) {
        Bttn_NewTag->setEnabled(name.size() > 1 && !newTagRefused(name, kNoId));
        Bttn_NewTag->setText(getText(assign ? u"txtCreateAndAssign"_s : u"txtCreateAndSelect"_s));
        ChkBx_TopTag->setEnabled(true);
        ChkBx_TopTag->setChecked(false);
    } else {
        Bttn_NewTag->setEnabled(!TDM::checkTagIDinTagZset(tag, *m_zset) && !newTagRefused(name, tag));
        Bttn_NewTag->setText(getText(assign ? u"txtAssign"_s : u"txtSelect"_s));
        ChkBx_TopTag->setEnabled(false);
        ChkBx_TopTag->setChecked(m_dm.KW(tag).topTag);
    }
}

void TframeTags::commitNewTag()
{
    const QString name = Edit_NewTag->text().trimmed();
    // Names shorter than 2 characters are ignored, the same bound as the button's.
    if (name.size() < 2)
        return;
    TId tag = m_dm.arrayLocateKWinKWs(name);
    if (newTagRefused(name, tag))
        return;
    // An unknown name creates the tag with the top-tag box's state; if creation yields kNoId,
    // nothing more happens.
    if (tag == kNoId)
        tag = m_dm.newKW(name, ChkBx_TopTag->isChecked(), false, nowDate(), 0, 0, {});
    if (tag == kNoId)
        return;
    if (m_mode == tfmAssign)
        m_dm.setTagAsAssignedTag(tag, false, false);
    else
        m_dm.setTagAsSelectedTag(tag, false);
    // Same split as afterAssignChange, but the focus stays in the entry.
    if (m_hostKind == tfhMainWindow && m_mode == tfmAssign)
        m_host->assignedKWsDirectChange(tag, 0, false, *m_zset);
    else
        UpdateAll();
    {
        // The blocker keeps clearing from emitting the entry's change signals; newTagChanged then
        // runs once, explicitly.
        const QSignalBlocker block(Edit_NewTag);
        Edit_NewTag->clear();
    }
    newTagChanged();
    Edit_NewTag->setFocus();
}

bool TframeTags::newTagKey(QObject *watched, QKeyEvent *e)
{
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        commitNewTag();
        return true;
    case Qt::Key_Left:
    case Qt::Key_Right:
        // Arrows step the sort tabs only while the entry is empty, so they still move the cursor
        // within typed text. All branches here act only for the entry itself.
        if (watched == Edit_NewTag && Edit_NewTag->text().isEmpty()) {
            stepSortTab(e->key() == Qt::Key_Right ? 1 : -1);
            return true;
        }
        return false;
    case Qt::Key_PageUp:
        if (watched == Edit_NewTag) {
            focusListIfRows(VTselectedTags);
            return true;
        }
        return false;
    case Qt::Key_PageDown:
        if (watched == Edit_NewTag) {
            focusListIfRows(VTavailTags);
            return true;
        }
        return false;
    default:
        return false;
    }
}
