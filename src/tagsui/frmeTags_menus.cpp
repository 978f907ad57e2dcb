// TframeTags: the popup menus of the two lists, their actions, and the tag-sets menu of the A-Z bar.
#include "tagsui/frmeTags.h"

#include "app/crkTools.h"
#include "app/crkTools_menus.h"
#include "base/crkMessages.h"
#include "tagsui/crkKWPrp.h"
#include "tagsui/zbtA2ZButton.h"
#include "tagsui/zbtSetProps.h"
#include "tagsui/zbtTagList.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {
// Creates an action owned by the menu and appends it; the object name is what preparePpMnSets
// later matches by prefix to find and remove the per-set items.
QAction *addItem(QMenu *menu, const QString &name)
{
    auto *a = new QAction(menu);
    a->setObjectName(name);
    menu->addAction(a);
    return a;
}

// The caption with the key the list answers to, shown right-aligned as a shortcut.
QString withKey(const QString &caption, QKeyCombination key)
{
    // QMenu draws the text after a tab right-aligned in the shortcut column. No shortcut is bound
    // to the action; the key appears only in the caption, e.g. "Delete" plus the native name of
    // Key_Delete.
    return caption + u'\t' + QKeySequence(key).toString(QKeySequence::NativeText);
}

// Sets whose tag ids are all active; a tag deleted meanwhile is left out, so that its id, taken over by a new
// tag, never comes back with the set.
TtagZset usableSet(const TDM &dm, const TtagZset &saved)
{
    // Works on a copy, so the saved set keeps its ids. Example: rows {A,B} and {C} with C no
    // longer present become the single row {A,B}; a row left with no tags is dropped whole.
    TtagZset set = saved;
    for (TfilterZeile &z : set.rows)
        z.tags.removeIf([&dm](TId t) { return !dm.checkKWinKWs(t); });
    set.rows.removeIf([](const TfilterZeile &z) { return z.tags.isEmpty(); });
    dm.normalizeTZS(set);
    return set;
}

// True for any NOT row or any OR row with two or more tags. preparePpMnSets uses this to allow
// saving a one-row filter set: one OR row {A,B} counts, a lone AND row {A} does not.
bool isComplex(const TtagZset &set)
{
    return std::any_of(set.rows.begin(), set.rows.end(), [](const TfilterZeile &z) {
        return z.group == TFilterGroup::Not || (z.group == TFilterGroup::Or && z.tags.size() > 1);
    });
}
} // namespace

// Must run before openTagMenu, prepareTagMenu or preparePpMnSets, which dereference every pointer
// created here. Captions are left empty; prepareTagMenu and preparePpMnSets set them each time a
// menu opens, from the current mode and tag.
void TframeTags::buildMenus()
{
    // The three frame actions hold the real slots; menu items of both lists forward to them
    // through QAction::trigger. When no menu row is remembered, their slots fall back to the
    // focused row.
    Actn_ToggleTop = new QAction(this);
    Actn_ToggleTop->setObjectName(u"Actn_ToggleTop"_s);
    connect(Actn_ToggleTop, &QAction::triggered, this, &TframeTags::toggleTop);
    Actn_DeleteTag = new QAction(this);
    Actn_DeleteTag->setObjectName(u"Actn_DeleteTag"_s);
    connect(Actn_DeleteTag, &QAction::triggered, this, &TframeTags::deleteContextTag);
    Actn_TagProperties = new QAction(this);
    Actn_TagProperties->setObjectName(u"Actn_TagProperties"_s);
    connect(Actn_TagProperties, &QAction::triggered, this, &TframeTags::tagProperties);

    PpMn_availTag = new QMenu(this);
    PpMn_availTag->setObjectName(u"PpMn_availTag"_s);
    MnIt_AddToSelTags = addItem(PpMn_availTag, u"MnIt_AddToSelTags"_s);
    // The default action must already be in the menu, and the loop below reads it back to make it
    // bold.
    PpMn_availTag->setDefaultAction(MnIt_AddToSelTags);
    MnIt_SetAsLonelyRoot = addItem(PpMn_availTag, u"MnIt_SetAsLonelyRoot"_s);
    MnIt_AddAsNOTTag = addItem(PpMn_availTag, u"MnIt_AddAsNOTTag"_s);
    PpMn_availTag->addSeparator();
    MnIt_AddKWtoSelBMs = addItem(PpMn_availTag, u"MnIt_AddKWtoSelBMs"_s);
    PpMn_availTag->addSeparator();
    MnIt_Delete = addItem(PpMn_availTag, u"MnIt_Delete"_s);
    PpMn_availTag->addSeparator();
    MnIt_ToggleTop = addItem(PpMn_availTag, u"MnIt_ToggleTop"_s);
    // Checkable, so prepareTagMenu can show the tag's TopTag state as a check mark; the same holds
    // for MnIt_ToggleTopSelTags.
    MnIt_ToggleTop->setCheckable(true);
    MnIt_Properties = addItem(PpMn_availTag, u"MnIt_Properties"_s);

    PpMn_selectedTag = new QMenu(this);
    PpMn_selectedTag->setObjectName(u"PpMn_selectedTag"_s);
    MnIt_RemoveFromSelectedTags = addItem(PpMn_selectedTag, u"MnIt_RemoveFromSelectedTags"_s);
    PpMn_selectedTag->setDefaultAction(MnIt_RemoveFromSelectedTags);
    MnIt_SetSelAsLonelyRoot = addItem(PpMn_selectedTag, u"MnIt_SetSelAsLonelyRoot"_s);
    MnIt_ToggleNOT = addItem(PpMn_selectedTag, u"MnIt_ToggleNOT"_s);
    PpMn_selectedTag->addSeparator();
    MnIt_MoveToAND = addItem(PpMn_selectedTag, u"MnIt_MoveToAND"_s);
    MnIt_MoveToOR = addItem(PpMn_selectedTag, u"MnIt_MoveToOR"_s);
    MnIt_moveToNOT = addItem(PpMn_selectedTag, u"MnIt_moveToNOT"_s);
    PpMn_selectedTag->addSeparator();
    MnIt_ToggleTopSelTags = addItem(PpMn_selectedTag, u"MnIt_ToggleTopSelTags"_s);
    MnIt_ToggleTopSelTags->setCheckable(true);
    MnIt_SelKWProperties = addItem(PpMn_selectedTag, u"MnIt_SelKWProperties"_s);

    for (QMenu *m : {PpMn_availTag, PpMn_selectedTag}) {
        m->setSeparatorsCollapsible(true);
        // The default item is drawn bold; measured in the normal font its caption would be cut.
        QFont bold = m->font();
        bold.setBold(true);
        // defaultAction() is non-null here because both menus got one above.
        m->defaultAction()->setFont(bold);
        // A menu closed without a choice forgets its row, so that the Delete key and the TopTag and properties
        // actions act on the focused row again and not on a tag clicked at long before. The item chosen runs
        // before this.
        connect(m, &QMenu::aboutToHide, this, [] { QTimer::singleShot(0, [] { context = {}; }); });
    }

    connect(MnIt_AddToSelTags, &QAction::triggered, this, &TframeTags::menuAddToSelTags);
    connect(MnIt_SetAsLonelyRoot, &QAction::triggered, this, [this] { menuSetAsLonelyRoot(false); });
    connect(MnIt_AddAsNOTTag, &QAction::triggered, this, &TframeTags::menuAddAsNOTTag);
    connect(MnIt_AddKWtoSelBMs, &QAction::triggered, this, [this] {
        // Checked again at choice time, because the tag may have been deleted while the menu was
        // open.
        if (m_dm.checkKWinKWs(context.contextTagID))
            m_host->addKWtoSelBMs(context.contextTagID);
    });
    connect(MnIt_Delete, &QAction::triggered, Actn_DeleteTag, &QAction::trigger);
    connect(MnIt_ToggleTop, &QAction::triggered, Actn_ToggleTop, &QAction::trigger);
    connect(MnIt_Properties, &QAction::triggered, Actn_TagProperties, &QAction::trigger);
    connect(MnIt_RemoveFromSelectedTags, &QAction::triggered, this, &TframeTags::menuRemoveFromSelectedTags);
    connect(MnIt_SetSelAsLonelyRoot, &QAction::triggered, this, [this] { menuSetAsLonelyRoot(true); });
    connect(MnIt_ToggleNOT, &QAction::triggered, this, &TframeTags::menuToggleNOT);
    // prepareTagMenu disables a move item by its position in the AND, OR, NOT array, and
    // menuMoveTo compares int(group) with m_aonPart. The two agree only while that order matches
    // the TFilterGroup values.
    connect(MnIt_MoveToAND, &QAction::triggered, this, [this] { menuMoveTo(TFilterGroup::And); });
    connect(MnIt_MoveToOR, &QAction::triggered, this, [this] { menuMoveTo(TFilterGroup::Or); });
    connect(MnIt_moveToNOT, &QAction::triggered, this, [this] { menuMoveTo(TFilterGroup::Not); });
    connect(MnIt_ToggleTopSelTags, &QAction::triggered, Actn_ToggleTop, &QAction::trigger);
    connect(MnIt_SelKWProperties, &QAction::triggered, Actn_TagProperties, &QAction::trigger);

    // Everything after the separator added last is rebuilt by preparePpMnSets. This includes one
    // apply item per saved set, named with the MnIt_Set prefix.
    PpMn_Sets = new QMenu(this);
    PpMn_Sets->setObjectName(u"PpMn_Sets"_s);
    MnIt_OrganizeSets = PpMn_Sets->addMenu(QString());
    MnIt_OrganizeSets->setObjectName(u"MnIt_OrganizeSets"_s);
    // This name does not start with MnIt_Set, so the prefix sweep in preparePpMnSets leaves the
    // Organize submenu in place.
    MnIt_OrganizeSets->menuAction()->setObjectName(u"MnIt_OrganizeSetsItem"_s);
    MnIt_AddSet = addItem(MnIt_OrganizeSets, u"MnIt_AddSet"_s);
    connect(MnIt_AddSet, &QAction::triggered, this, &TframeTags::saveCurrentSet);
    MnIt_OrganizeSets->addSeparator();
    MnIt_RenameSets = MnIt_OrganizeSets->addMenu(QString());
    MnIt_RenameSets->setObjectName(u"MnIt_RenameSets"_s);
    MnIt_DeleteSets = MnIt_OrganizeSets->addMenu(QString());
    MnIt_DeleteSets->setObjectName(u"MnIt_DeleteSets"_s);
    PpMn_Sets->addSeparator();
}

// ---- list menus ------------------------------------------------------------------------------

void TframeTags::openTagMenu(TTagListView *list, int row, const QPoint &globalPos)
{
    // Rows without a node, or with a tag id of 0 or below, get no menu.
    const TagNodeData *n = list->tagModel()->node(row);
    if (!n || n->tagID <= 0)
        return;
    // Focus and focused row are moved to the clicked row first, so the keys shown in the captions
    // act on the same tag.
    list->setFocus();
    list->focusRow(row);
    // The menu is shown with popup and does not block. The chosen item's slot runs later and reads
    // only these stored values, not the list.
    context.contextTagID = n->tagID;
    context.contextRow = n->row;
    context.contextRowEnabled = n->enabled;
    m_contextAvail = list == VTavailTags;
    m_contextGroup = n->group;
    prepareTagMenu(m_contextAvail)->popup(globalPos);
}

QMenu *TframeTags::prepareTagMenu(bool availList)
{
    // Captions, visibility and enabled state are recomputed on every opening from the tag's
    // current state. If the tag no longer exists, almost every item is disabled.
    const bool filter = isFilterMode();
    const TId tag = context.contextTagID;
    const bool exists = m_dm.checkKWinKWs(tag);
    const bool special = exists && m_dm.KW(tag).recBinTag;
    const bool top = exists && m_dm.KW(tag).topTag;
    // "Set as only": in filter frames for tags carried by bookmarks (the recycle-bin tag by those in the bin).
    const bool lonelyOk = filter ? exists && (m_dm.KW(tag).usedCount > 0 || (special && m_dm.KW(tag).recBinCount > 0))
                                 : exists && context.contextRowEnabled;
    // Chooses one of three text keys by mode; all four filter modes use the first. Example: in
    // tfmAssign, "mnAddToFilter", "mnAddToAssignedTags", "mnAddToSelectedTags" yields
    // "mnAddToAssignedTags".
    const auto byMode = [this](const char *filterKey, const char *assignKey, const char *selectKey) {
        return getText(QString::fromLatin1(m_mode == tfmAssign ? assignKey
                : m_mode == tfmSelect                          ? selectKey
                                                               : filterKey));
    };

    if (availList) {
        MnIt_AddToSelTags->setText(withKey(
            byMode("mnAddToFilter", "mnAddToAssignedTags", "mnAddToSelectedTags"), QKeyCombination(Qt::Key_Enter)));
        // In filter frames a disabled row can still be added; in assign and select frames it
        // cannot.
        MnIt_AddToSelTags->setEnabled(exists && (filter || context.contextRowEnabled));
        MnIt_SetAsLonelyRoot->setText(
            withKey(byMode("mnSetAsOnlyFilterTag", "mnSetAsOnlyAssignedTag", "mnSetAsOnlySelectedTag"),
                QKeyCombination(Qt::ShiftModifier, Qt::Key_Enter)));
        MnIt_SetAsLonelyRoot->setEnabled(lonelyOk);
        MnIt_AddAsNOTTag->setText(getText(u"mnAddToFilterAsNOT"_s));
        MnIt_AddAsNOTTag->setVisible(m_mode == tfmFilterMain);
        // Not for a tag every shown keyset holds: NOT would empty the list.
        bool common = false;
        // Walks keyset ids 1 to the highest active id, skipping missing or hidden keysets, and
        // stops at the first shown keyset lacking the tag. Example: shown keysets 2 and 5 both
        // holding the tag give common true, so NOT is disabled. If no keyset is shown, anyShown
        // keeps common false.
        if (exists && m_mode == tfmFilterMain) {
            bool anyShown = false;
            common = true;
            for (TId ks = 1; ks <= m_dm.getHighestAktivKSid() && common; ++ks) {
                if (!m_dm.checkKSinKSs(ks) || !m_dm.KS(ks).shownInList)
                    continue;
                anyShown = true;
                common = m_dm.checkKWinKS(tag, ks);
            }
            common = common && anyShown;
        }
        // The special (recycle-bin) tag can never be added as NOT.
        MnIt_AddAsNOTTag->setEnabled(lonelyOk && !special && !common);
        MnIt_AddKWtoSelBMs->setText(getText(u"mnAssignTagToSelBMs"_s));
        MnIt_AddKWtoSelBMs->setVisible(filter);
        MnIt_AddKWtoSelBMs->setEnabled(exists && m_host->hasSelectedBMs());
        MnIt_Delete->setText(withKey(getText(u"mnDeleteTag"_s), QKeyCombination(Qt::Key_Delete)));
        MnIt_Delete->setVisible(m_mode == tfmFilterMain);
        // Deleting is refused for the special tag and while the host's recBinView is on.
        MnIt_Delete->setEnabled(exists && !special && !m_host->recBinView());
        MnIt_ToggleTop->setText(getText(u"mnTopTag"_s));
        MnIt_ToggleTop->setChecked(top);
        MnIt_ToggleTop->setEnabled(exists);
        MnIt_Properties->setText(getText(u"mnTagProperties"_s));
        MnIt_Properties->setEnabled(exists);
        return PpMn_availTag;
    }

    MnIt_RemoveFromSelectedTags->setText(withKey(getText(u"mnRemoveFromFilterTags"_s), QKeyCombination(Qt::Key_Enter)));
    // The selected list gets no enabled rule beyond mode. A filter frame can always remove; the
    // other frames need an enabled row.
    MnIt_RemoveFromSelectedTags->setEnabled(filter || context.contextRowEnabled);
    MnIt_SetSelAsLonelyRoot->setText(
        withKey(byMode("mnSetTagAsOnlyFilterTag", "mnSetAsOnlyAssignedTag", "mnSetAsOnlySelectedTag"),
            QKeyCombination(Qt::ShiftModifier, Qt::Key_Enter)));
    // Hidden only in the AND, OR and NOT filter frames.
    MnIt_SetSelAsLonelyRoot->setVisible(m_mode == tfmFilterMain || !filter);
    MnIt_SetSelAsLonelyRoot->setEnabled(exists && (filter || context.contextRowEnabled));
    MnIt_ToggleNOT->setText(getText(u"mnToggleNOT"_s));
    MnIt_ToggleNOT->setVisible(m_mode == tfmFilterMain);
    // OR rows cannot toggle NOT; menuToggleNOT repeats this test.
    MnIt_ToggleNOT->setEnabled(exists && m_contextGroup != quint8(TFilterGroup::Or));
    const bool extended = m_mode == tfmFilterAND || m_mode == tfmFilterOR || m_mode == tfmFilterNOT;
    const std::array<std::pair<QAction *, const char *>, 3> moves {
        {{MnIt_MoveToAND, "mnMoveTagToAND"}, {MnIt_MoveToOR, "mnMoveTagToOR"}, {MnIt_moveToNOT, "mnMoveTagToNOT"}}};
    for (size_t g = 0; g < moves.size(); ++g) {
        moves[g].first->setText(getText(QString::fromLatin1(moves[g].second)));
        moves[g].first->setVisible(extended);
        // The frame's own group is disabled. Example: m_aonPart 1 disables MnIt_MoveToOR, the
        // second array entry.
        moves[g].first->setEnabled(exists && int(g) != m_aonPart);
    }
    MnIt_ToggleTopSelTags->setText(getText(u"mnTopTag"_s));
    MnIt_ToggleTopSelTags->setChecked(top);
    MnIt_ToggleTopSelTags->setEnabled(exists);
    MnIt_SelKWProperties->setText(getText(u"mnTagProperties"_s));
    MnIt_SelKWProperties->setEnabled(exists);
    return PpMn_selectedTag;
}

// A main-window frame asks the host to refresh everything with the given scroll mode. A frame in a
// dialog refreshes only itself, and the scroll mode is not used.
void TframeTags::refreshAfterChange(TScrollMode scroll)
{
    if (m_hostKind == tfhMainWindow)
        m_host->updateAll(scroll);
    else
        UpdateAll();
}

// The stored row index may be stale once the set has changed after the menu opened. Example:
// contextRow 3 with two rows gives false, and so does a row that no longer holds the tag.
bool TframeTags::contextRowHolds() const
{
    const QList<TfilterZeile> &rows = m_zset->rows;
    return context.contextRow >= 0 && context.contextRow < rows.size()
        && rows[context.contextRow].tags.contains(context.contextTagID);
}

// In filter frames the tag is added to the group of this frame's m_aonPart and the host refreshes.
// In other frames the double-click path runs with a node built from the stored row, and only for
// an enabled row.
void TframeTags::menuAddToSelTags()
{
    const TId tag = context.contextTagID;
    if (!m_dm.checkKWinKWs(tag))
        return;
    if (isFilterMode()) {
        m_dm.setTagAsFilterTag(tag, false, TFilterGroup(m_aonPart), -1);
        m_dm.merkeFilterSet();
        m_host->updateAll(smTop);
        return;
    }
    if (context.contextRowEnabled)
        doubleClickNode(true, TagNodeData {tag, context.contextRow, 0, m_contextGroup, 1, 0}, 1);
}

void TframeTags::menuSetAsLonelyRoot(bool fromSelected)
{
    const TId tag = context.contextTagID;
    if (!m_dm.checkKWinKWs(tag))
        return;
    if (isFilterMode()) {
        // From a NOT row too the tag becomes the only AND tag.
        m_dm.setTagAsFilterTag(tag, true, TFilterGroup::And, -1);
        m_dm.merkeFilterSet();
        m_host->updateAll(smTop);
        return;
    }
    if (context.contextRowEnabled)
        doubleClickNode(!fromSelected, TagNodeData {tag, context.contextRow, 0, m_contextGroup, 1, 0}, 0);
}

void TframeTags::menuAddAsNOTTag()
{
    const TId tag = context.contextTagID;
    // Repeats the visibility rule of prepareTagMenu: NOT is offered only in the main filter frame.
    if (!m_dm.checkKWinKWs(tag) || m_mode != tfmFilterMain)
        return;
    m_dm.setTagAsFilterTag(tag, false, TFilterGroup::Not, -1);
    m_dm.merkeFilterSet();
    m_host->updateAll(smTop);
}

void TframeTags::menuRemoveFromSelectedTags()
{
    const TId tag = context.contextTagID;
    if (!isFilterMode()) {
        if (context.contextRowEnabled)
            doubleClickNode(false, TagNodeData {tag, context.contextRow, 0, m_contextGroup, 1, 0}, 1);
        return;
    }
    if (m_dm.checkKWinKWs(tag) && contextRowHolds()) {
        // An OR row loses only this tag, while an AND or NOT row is removed whole.
        if (m_contextGroup == quint8(TFilterGroup::Or))
            m_dm.removeTagFromFilterTZSzeile(context.contextRow, tag);
        else
            m_dm.removeZeileFromFilterTZS(context.contextRow);
        m_dm.merkeFilterSet();
    }
    // The host refreshes even when nothing was removed, so the list is redrawn from the current
    // set.
    m_host->updateAll(smTop);
}

void TframeTags::menuToggleNOT()
{
    const TId tag = context.contextTagID;
    if (m_mode != tfmFilterMain || !m_dm.checkKWinKWs(tag) || !contextRowHolds())
        return;
    TfilterZeile &z = m_dm.currentFilterSet.rows[context.contextRow];
    if (z.group == TFilterGroup::Or)
        return;
    // Flips AND and NOT only; OR rows have already returned above. singleOR is cleared, and the
    // set is normalised before it is recorded.
    z.group = z.group == TFilterGroup::Not ? TFilterGroup::And : TFilterGroup::Not;
    z.singleOR = false;
    m_dm.normalizeTZS(m_dm.currentFilterSet);
    m_dm.filterChanged = true;
    m_dm.merkeFilterSet();
    markTagClick();
    m_host->updateAll(smFilterChanged);
}

void TframeTags::menuMoveTo(TFilterGroup group)
{
    const TId tag = context.contextTagID;
    if (!isFilterMode() || !m_dm.checkKWinKWs(tag) || !contextRowHolds() || int(group) == m_aonPart)
        return;
    // Removal runs before re-adding to the new group. Example: moving A out of OR row {A,B} to AND
    // takes A from that row and then adds A as an AND filter tag.
    if (m_contextGroup == quint8(TFilterGroup::Or))
        m_dm.removeTagFromFilterTZSzeile(context.contextRow, tag);
    else
        m_dm.removeZeileFromFilterTZS(context.contextRow);
    m_dm.setTagAsFilterTag(tag, false, group, -1);
    m_dm.merkeFilterSet();
    m_host->updateAll(smFilterChanged);
}

void TframeTags::toggleTop()
{
    // Without a menu row (e.g. a key press), the focused row of the available list is used.
    const TId tag = context.contextTagID != kNoId ? context.contextTagID : VTavailTags->focusedTagID();
    if (!m_dm.checkKWinKWs(tag))
        return;
    // Marks the data modified so the change is saved, then refreshes while keeping the scroll
    // position.
    m_dm.KWw(tag).topTag = !m_dm.KW(tag).topTag;
    m_dm.dataModified = true;
    refreshAfterChange(smKeep);
}

void TframeTags::deleteContextTag()
{
    const TId tag = context.contextTagID != kNoId ? context.contextTagID : VTavailTags->focusedTagID();
    // Only the id is checked here; the host's deleteTag handles the rest.
    if (tag > 0)
        m_host->deleteTag(tag);
}

void TframeTags::tagProperties()
{
    // The dialog mode is set before the tag is resolved, and reset together with context when no
    // usable tag is found.
    TfrmKWprops::tagDialogMode = TfrmKWprops::kModeEditTag;
    if (context.contextTagID == kNoId)
        context.contextTagID
            = VTselectedTags->hasFocus() ? VTselectedTags->focusedTagID() : VTavailTags->focusedTagID();
    if (!m_dm.checkKWinKWs(context.contextTagID)) {
        TfrmKWprops::tagDialogMode = 0;
        context = {};
        return;
    }
    if (m_hostKind == tfhMainWindow) {
        // In the main window, the mode and context stay set for the host's dialog call and are not
        // reset here.
        m_host->callKWprops();
        return;
    }
    // A dialog's frame: the dialog runs here and only this frame follows.
    runKWprops(m_dm, window());
    TfrmKWprops::tagDialogMode = 0;
    context = {};
    UpdateAll();
}

// ---- tag sets --------------------------------------------------------------------------------

QList<TtagZset> &TframeTags::savedSets() const
{
    // Returns a reference into the data store, chosen by mode, so appends and edits through it
    // change the stored list.
    return isFilterMode() ? m_dm.savedFilterSets : m_dm.savedAssignSets;
}

QMenu *TframeTags::preparePpMnSets()
{
    const bool filter = isFilterMode();
    // Apply items are deleted with deleteLater, not at once. The rename and delete submenus are
    // simply cleared and refilled below.
    for (QAction *a : PpMn_Sets->actions()) {
        if (a->objectName().startsWith(u"MnIt_Set"_s)) {
            PpMn_Sets->removeAction(a);
            a->deleteLater();
        }
    }
    MnIt_RenameSets->clear();
    MnIt_DeleteSets->clear();

    MnIt_OrganizeSets->setTitle(getText(filter ? u"mnOrganizeFilterSets"_s : u"mnOrganizeAssignSets"_s));
    // Normalised first, so the existence check and the row count below see the normal form.
    m_dm.normalizeTZS(*m_zset);
    // A non-negative result means this set is already saved, so saving is disabled.
    const int saved = filter ? m_dm.checkFiltersetExists() : m_dm.checkAssignSetExists();
    if (saved >= 0) {
        MnIt_AddSet->setText(getText(filter ? u"mnFilterSetSaved"_s : u"mnAssignSetSaved"_s));
        MnIt_AddSet->setEnabled(false);
    } else if (m_zset->rows.size() > 1 || (filter && isComplex(*m_zset))) {
        MnIt_AddSet->setText(getText(filter ? u"mnSaveFilterSet"_s : u"mnSaveAssignSet"_s));
        MnIt_AddSet->setEnabled(true);
    } else {
        MnIt_AddSet->setText(getText(u"mnNotEnoughTagsForSet"_s));
        MnIt_AddSet->setEnabled(false);
    }
    MnIt_RenameSets->setTitle(getText(filter ? u"mnRenameFilterSet"_s : u"mnRenameAssignSet"_s));
    MnIt_DeleteSets->setTitle(getText(filter ? u"mnDeleteFilterSet"_s : u"mnDeleteAssignSet"_s));

    const QList<TtagZset> &sets = savedSets();
    const QString prefix = filter ? u"MnIt_SetFilter"_s : u"MnIt_SetAssign"_s;
    bool any = false;
    // Items use positions in the full list, deleted sets included. The positions stay stable
    // because deleteSavedSet only marks a set.
    for (qsizetype i = 0; i < sets.size(); ++i) {
        if (sets[i].kind == TZSKind::Deleted)
            continue;
        any = true;
        const QString caption = escapeMenuCaption(sets[i].name);
        const int index = int(i);
        // A set whose tags are all gone can still be renamed or deleted, but there is nothing to apply.
        if (!usableSet(m_dm, sets[i]).rows.isEmpty()) {
            QAction *apply = addItem(PpMn_Sets, prefix + QString::number(i));
            apply->setText(caption);
            apply->setData(index);
            connect(apply, &QAction::triggered, this, [this, index] { applySavedSet(index); });
        }
        QAction *rename = addItem(MnIt_RenameSets, u"MnIt_RenameSet"_s + QString::number(i));
        rename->setText(caption + u"..."_s);
        connect(rename, &QAction::triggered, this, [this, index] { renameSavedSet(index); });
        QAction *remove = addItem(MnIt_DeleteSets, u"MnIt_DeleteSet"_s + QString::number(i));
        remove->setText(caption + u"..."_s);
        connect(remove, &QAction::triggered, this, [this, index] { deleteSavedSet(index); });
    }
    // No empty submenus.
    MnIt_RenameSets->setEnabled(any);
    MnIt_DeleteSets->setEnabled(any);
    return PpMn_Sets;
}

void TframeTags::applySavedSet(int index)
{
    const QList<TtagZset> &sets = savedSets();
    if (index < 0 || index >= sets.size() || sets[index].kind == TZSKind::Deleted)
        return;
    // The index is re-checked because the list may have changed since the menu was built. Only the
    // usable part of the set is applied.
    TtagZset set = usableSet(m_dm, sets[index]);
    if (set.rows.isEmpty())
        return;
    if (isFilterMode()) {
        m_dm.setAktFilterSet(set, true);
        m_dm.merkeFilterSet();
        m_host->updateAll(smFilterChanged);
        return;
    }
    // The working set keeps its own kind and name; only its rows come from the saved set.
    set.kind = m_zset->kind;
    set.name = m_zset->name;
    TDM::copyTZS(set, *m_zset);
    if (m_hostKind == tfhMainWindow && m_mode == tfmAssign)
        m_host->assignedKWsDirectChange(0, 0, true, *m_zset); // exactly the set's tags, one Undo step
    else
        UpdateAll();
}

void TframeTags::saveCurrentSet()
{
    const bool filter = isFilterMode();
    m_dm.normalizeTZS(*m_zset);
    // Both the description and the proposed name are set before the dialog runs, which reads them
    // from these statics.
    TfrmTSprops::setDescription = m_dm.buildTZSstring(*m_zset);
    TfrmTSprops::proposedSetName = TfrmTSprops::setDescription;
    const QString name = runTSprops(m_dm, window(), getText(filter ? u"txtAddFilterSet"_s : u"txtAddAssignSet"_s),
        getText(filter ? u"txtEnterFilterSetName"_s : u"txtEnterAssignSetName"_s), false);
    // An empty name means the dialog was cancelled.
    if (name.isEmpty())
        return;
    TtagZset copy = *m_zset;
    // Partly assigned is a state of the selection, not of the set.
    for (TfilterZeile &z : copy.rows)
        z.partly = false;
    m_dm.normalizeTZS(copy);
    copy.kind = filter ? TZSKind::Filter : TZSKind::Assign;
    copy.name = name;
    savedSets().append(copy);
    m_dm.dataModified = true;
}

void TframeTags::renameSavedSet(int index)
{
    const bool filter = isFilterMode();
    QList<TtagZset> &sets = savedSets();
    if (index < 0 || index >= sets.size() || sets[index].kind == TZSKind::Deleted)
        return;
    // The set being renamed is described, not the current one.
    TfrmTSprops::setDescription = m_dm.buildTZSstring(sets[index]);
    TfrmTSprops::proposedSetName = sets[index].name;
    const QString name = runTSprops(m_dm, window(), getText(filter ? u"txtRenameFilterSet"_s : u"txtRenameAssignSet"_s),
        getText(filter ? u"txtModifyFilterSetName"_s : u"txtModifyAssignSetName"_s), true);
    // The index is checked again after the modal dialog returns, against the list as it is then.
    if (name.isEmpty() || index >= savedSets().size())
        return;
    savedSets()[index].name = name;
    m_dm.dataModified = true;
}

void TframeTags::deleteSavedSet(int index)
{
    QList<TtagZset> &sets = savedSets();
    if (index < 0 || index >= sets.size() || sets[index].kind == TZSKind::Deleted)
        return;
    // Nothing changes unless the user confirms.
    if (!askOkCancel(u"qDeleteSet"_s, sets[index].name))
        return;
    // Marked only: the name stays taken.
    savedSets()[index].kind = TZSKind::Deleted;
    m_dm.dataModified = true;
}
