// TfrmMain: the update cycle, the status bar, direct tags, history, follow and undo, list commands.
#include "mainwin/crkMain.h"

#include "app/crkAppData.h"
#include "app/crkTools.h"
#include "base/crkMessages.h"
#include "base/zbtOptions.h"
#include "tagsui/zbtDirectTags.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QScopeGuard>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <exception>

using namespace Qt::StringLiterals;

// ---- the update cycle ------------------------------------------------------------------------------

void TfrmMain::UpdateAll(TScrollMode mode, int offset, bool keepSelection, TId focusBM)
{
    // Before the first show nothing happens; a hidden window only notes that an update is pending.
    if (!firstShowDone)
        return;
    if (!isVisible()) {
        updatePending = true;
        return;
    }
    m_searchUpdate->stop(); // this update shows the search text as it is now
    m_data.BeginBusy();
    // The guard runs these steps even when the update throws: it clears the dirty tag counts, ends
    // the busy state, shows the focused row's tags (-1) and ends a tag-click update.
    const auto always = qScopeGuard([this] {
        m_dm.tagCountsDirty = false;
        m_data.EndBusy();
        setStatusBarText(-1, false);
        TframeTags::endTagClickUpdate();
    });
    // The list is rebuilt first because UpdateVTBMs runs the store's filter cycle; the tags frames
    // are refreshed after it.
    resetGlobalNodes();
    UpdateVTBMs(mode, offset, keepSelection, focusBM);
    // Only the frames of the tag mode now shown are refreshed, and their A to Z buttons only while
    // visible.
    if (getInTagsMain()) {
        frameFilterTagsMain->UpdateAll();
        if (frameFilterTagsMain->widget()->isVisible())
            frameFilterTagsMain->checkSetA2ZbuttonsEnabled();
    } else if (getInTagsExtended()) {
        for (ITagsFrame *f : extendedFrames())
            f->UpdateAll();
        if (frameFilterTagsAND->widget()->isVisible())
            frameFilterTagsAND->checkSetA2ZbuttonsEnabled();
    }
    m_dm.filterChanged = false;
    displaySelectedCount();
    Actn_ButtonKWForward->setEnabled(m_dm.forwardEnabled);
    Actn_ButtonKWBack->setEnabled(m_dm.backEnabled);
    // Tag changes of bookmarks start their undo transaction inside the store and end here.
    enableUndoRedoActions();
    UpdateDirectTags(false);
    // Counts only the updates that ran to the end; the early returns above do not count.
    ++updateCount;
}

// True while the delayed search update is still waiting to run.
bool TfrmMain::searchUpdatePending() const
{
    return m_searchUpdate->isActive();
}

void TfrmMain::UpdateVTBMs(TScrollMode mode, int offset, bool keepSelection, TId focusBM)
{
    TfrmeBMliste *f = frameBMs;
    m_data.BeginBusy();
    // noted before the rebuild, since checkSetImmerEinerFokussiert can change autoFocused.
    const bool wasAutoFocused = f->autoFocused;
    f->beginBulkUpdate();
    f->updating = true;
    const auto always = qScopeGuard([this, f] {
        f->endBulkUpdate();
        f->updating = false;
        m_data.EndBusy();
    });
    // The keep modes ignore the offset argument and use the current scroll offset.
    if (mode == smKeep || mode == smKeepOrCenter)
        offset = f->verticalOffset();
    const int hOffset = f->horizontalOffset();
    if (!keepSelection)
        merkeSelBMs();
    TId previousFocus = kNoId;
    // Without a given bookmark the frame chooses the one to focus and reports the former focus in
    // previousFocus.
    if (focusBM == kNoId)
        focusBM = f->getToFocusBMafterUpdate(previousFocus);

    // The store's filter steps read only the filter, never the list, so they run once the list state is noted.
    TFilterCycleOptions cycle;
    cycle.propertiesTab = getInTabProps();
    filteredBMcount = m_dm.runFilterCycle(cycle);

    f->clearList();
    f->setSectionsShown(Actn_ToggleSectionTitles->isChecked());
    addBMs2VTBookmarks(f, filteredBMcount);
    if (Actn_ToggleSectionTitles->isChecked()) {
        m_dm.setAktFilterTZSkomplex();
        addSecTs2VTBookmarks(f);
    }
    f->commitFill();

    // The former focus wins when it still exists, passes the filter and was not set automatically;
    // otherwise focusBM gets the focus if it is not negative. It runs once before scrolling and
    // once after.
    auto focusStep = [&] {
        if (previousFocus != kNoId && m_dm.checkBMinBMs(previousFocus) && m_dm.BM(previousFocus).passesFilter
            && !wasAutoFocused)
            f->setFocusTo(previousFocus);
        else if (focusBM >= 0)
            f->setFocusTo(focusBM);
    };
    focusStep();
    f->checkSetImmerEinerFokussiert();

    // An automatic focus always scrolls to the top.
    if (f->autoFocused)
        mode = smTop;
    const bool anySelected = f->selectedCount() > 0;
    // smFilterChanged becomes smCenterSelection when something is selected, otherwise smTop;
    // smKeepOrCenter becomes smCenterSelection or smKeep.
    if (mode == smFilterChanged)
        mode = anySelected ? smCenterSelection : smTop;
    else if (mode == smKeepOrCenter)
        mode = anySelected ? smCenterSelection : smKeep;
    // The rows are laid out before scrolling so their positions are up to date.
    f->VTBMs->doItemsLayout();
    switch (mode) {
    case smTop:
        f->scrollToTop();
        break;
    case smKeep:
    case smRestoreOffset:
        f->setVerticalOffset(offset);
        break;
    case smCenterSelection:
        f->centerFirstSelected();
        break;
    case smTabOffset:
        f->setVerticalOffset(getInTabProps() ? propsTabScrollOffset : tagsTabScrollOffset);
        break;
    default:
        break;
    }
    // The horizontal offset is restored whatever the vertical mode.
    f->setHorizontalOffset(hOffset);
    focusStep();
}

void TfrmMain::resetGlobalNodes()
{
    frameBMs->lastChangedNode = -1;
}

void TfrmMain::merkeSelBMs()
{
    frameBMs->merkeSelBMs();
}

void TfrmMain::addBMs2VTBookmarks(TfrmeBMliste *frame, int count)
{
    frame->addBookmarkRows(count);
}

void TfrmMain::addSecTs2VTBookmarks(TfrmeBMliste *frame)
{
    const TListKind kind = frame->listKind();
    const TId high = m_dm.getHighestAktivKSid();
    // Keysets from 1 up to the highest active id, bounded by the slot count, get a section row
    // when active and marked for this kind of list.
    for (TId ks = 1; ks <= high && ks < m_dm.countKSslots(); ++ks) {
        const TKSarrayData &r = m_dm.KS(ks);
        if (!r.active)
            continue;
        // The main list uses shownInList, the same-domain list sameDomainHit, and any other kind
        // propsSearchHit.
        const bool marked = kind == lkMain ? r.shownInList : kind == lkSameDomain ? r.sameDomainHit : r.propsSearchHit;
        if (!marked)
            continue;
        m_dm.buildSecTitel(ks);
        frame->addSectionRow(ks);
    }
}

// ---- status bar -------------------------------------------------------------------------------------

void TfrmMain::setStatusBarText(int row, bool hovered)
{
    // -1 means the focused row; with no row in range the label is cleared.
    const int focused = frameBMs->focusedRow();
    if (row < 0)
        row = focused;
    if (row < 0 || row >= frameBMs->model()->rowCount()) {
        HTMLlbl_Tags->clear();
        return;
    }
    const TId ks = frameBMs->model()->node(row).KSid;
    QString text;
    if (m_dm.checkKSinKSs(ks)) {
        const TKSarrayData &r = m_dm.KS(ks);
        if (r.secTitleTop.isEmpty() && r.secTitleRest.isEmpty())
            text = getText(u"txtStatusTagsNone"_s).toHtmlEscaped();
        else
            // Tag titles are text, not markup: "R&D" and "a<b" show as they are.
            text = getText(u"txtStatusTags"_s).toHtmlEscaped() + u"<B>"_s + r.secTitleTop.toHtmlEscaped() + u"</B>"_s
                + r.secTitleRest.toHtmlEscaped();
    } else {
        text = getText(u"txtStatusTagsNone"_s).toHtmlEscaped();
    }
    // A hovered row other than the focused one is shown in italics.
    if (hovered && row != focused)
        text = u"<I>"_s + text + u"</I>"_s;
    HTMLlbl_Tags->setText(text);
}

void TfrmMain::displaySelectedCount()
{
    const int selected = frameBMs->selectedCount();
    // The texts are escaped before any markup is added; the leading non-breaking spaces pad the
    // label.
    QString text = u"&nbsp;&nbsp;&nbsp;"_s
        + getText2(u"txtStatusBMcount"_s, QString::number(filteredBMcount), QString::number(selected)).toHtmlEscaped();
    const int invisible = frameBMs->countNotVisibleSelectedNodes();
    // The count of selected bookmarks that are not visible is added in bold only when it is above
    // zero.
    if (invisible > 0)
        text += u" <B>"_s + getText1(u"txtStatusInvisible"_s, QString::number(invisible)).toHtmlEscaped();
    HTMLlbl_SelectedCount->setText(text);
}

// ---- direct tags, history, follow, undo ----------------------------------------------------------------

void TfrmMain::UpdateDirectTags(bool selectionChanged)
{
    // Skipped entirely while the direct tags are hidden.
    if (!getDirectTagsVisible())
        return;
    m_data.BeginBusy();
    const auto always = qScopeGuard([this] { m_data.EndBusy(); });
    TIdList bms, keysets;
    frameBMs->SelectedBMsToArray(bms, keysets);
    frameAssignTags->setAssignPossible(!bms.isEmpty());
    // Sorting makes the comparison with lastShownKSs independent of the selection order.
    std::sort(keysets.begin(), keysets.end());
    // When only the selection changed and its keysets are the same, the frame keeps its lists.
    if (selectionChanged && keysets == lastShownKSs) {
        frameAssignTags->initNewTag(); // same tags: the frame keeps its lists
        return;
    }
    m_dm.getKSsCommonKWs(keysets);
    m_dm.TagsOfKSsToAktAssignTZS(keysets);
    frameAssignTags->UpdateAll();
    lastShownKSs = keysets;
}

void TfrmMain::stepBackForward(int step)
{
    // History steps are ignored in the properties tab; the update restores the scroll offset saved
    // with the history entry.
    if (getInTabProps())
        return;
    const int k = m_dm.stepHistory(step);
    UpdateAll(smRestoreOffset, m_dm.backFwdHistory[size_t(k)].scrollOffset, false, kNoId);
}

// The return point stores the focus, the scroll offset and the filter set, and becomes valid.
void TfrmMain::setzeReturnPoint()
{
    TId focused = kNoId;
    m_dm.returnPunkt.focusBMid = frameBMs->getToFocusBMafterUpdate(focused);
    m_dm.returnPunkt.scrollOffset = frameBMs->verticalOffset();
    m_dm.returnPunkt.filterSet = m_dm.currentFilterSet;
    m_dm.returnPunkt.valid = true;
}

void TfrmMain::setFollowReturnButtons()
{
    // Return needs a follow done and a valid return point; Follow needs a direct assignment, no
    // auto-follow, no follow done yet, and the store's consent.
    Actn_Return->setEnabled(m_dm.followDone && m_dm.returnPunkt.valid);
    Actn_Follow->setEnabled(m_dm.directAssignDone && !autoFollow && !m_dm.followDone && m_dm.checkFollowPossible());
}

void TfrmMain::setAutoFollowModus()
{
    autoFollow = getDirectTagsVisible() && ChkBx_FollowModus->isChecked();
    setFollowReturnButtons();
}

void TfrmMain::enableUndoRedoActions()
{
    Actn_UndoBMsKSs->setEnabled(m_dm.undoEnabled());
    Actn_UndoUndoBMsKSs->setEnabled(m_dm.redoEnabled());
    // The tooltips carry the transaction's description and are empty while their action is
    // disabled.
    Actn_UndoBMsKSs->setToolTip(m_dm.undoEnabled() ? getText(u"mnUndo"_s) + m_dm.transaction.description : QString());
    Actn_UndoUndoBMsKSs->setToolTip(
        m_dm.redoEnabled() ? getText(u"mnRedo"_s) + m_dm.transaction.description : QString());
}

void TfrmMain::undoRedo()
{
    // The store swaps the keysets and calls back restoreListPosition, which runs the update.
    m_dm.undoRedoBMsKSs();
    enableUndoRedoActions();
}

// ---- commands ----------------------------------------------------------------------------------------

void TfrmMain::selectAllBMs()
{
    frameBMs->selectAllBookmarks();
}

void TfrmMain::setHome()
{
    if (getInTabProps())
        return;
    // kNoId as the AND filter tag resets to the home view; the filter set is recorded and the list
    // scrolls to the top.
    m_dm.setTagAsFilterTag(kNoId, true, TFilterGroup::And, -1);
    m_dm.merkeFilterSet();
    UpdateAll(smTop);
}

void TfrmMain::setBMsKWsAsFilter(TId keyset, int addMode)
{
    if (keyset == kNoId)
        return;
    // A non-zero addMode is passed as true; the tags tab is then forced before the update.
    m_dm.setKSasRoot(keyset, addMode != 0);
    forceTagsTab(true);
    m_dm.merkeFilterSet();
    UpdateAll(smFilterChanged);
}

void TfrmMain::SALRfromMenu(TId tag)
{
    // Tags the store does not know are ignored.
    if (!m_dm.checkKWinKWs(tag))
        return;
    internalDTFreset(false);
    m_dm.setTagAsFilterTag(tag, true, TFilterGroup::And, -1);
    m_dm.merkeFilterSet();
    UpdateAll(smTop);
}

// ---- what the list asks of its window -------------------------------------------------------------------

void TfrmMain::selectionChangedByUser()
{
    // A selection by the user makes the return point invalid.
    m_dm.returnPunkt.valid = false;
    setFollowReturnButtons();
}

void TfrmMain::addKWtoSelBMs(TId tag)
{
    m_dm.addRemoveKWfromBMs(tag, 0, frameBMs->selectedBMs());
    enableUndoRedoActions();
    UpdateAll(smKeep);
}

void TfrmMain::listScrolled(int offset)
{
    // The store is given every new scroll offset.
    m_dm.noteListScrollOffset(offset);
}

void TfrmMain::linksDropped(const QList<TDroppedLink> &links, TId keyset)
{
    if (onLinksDropped)
        onLinksDropped(links, keyset);
}

bool TfrmMain::recBinView() const
{
    return m_dm.currentFilterSet.containsRecBinTag;
}

// ---- the tags frames' host ----------------------------------------------------------------------------

void TfrmMain::updateAll(TScrollMode scroll)
{
    UpdateAll(scroll, 0, false, kNoId);
}

void TfrmMain::assignedKWsDirectChange(TId addTag, TId removeTag, bool replace, const TtagZset &set)
{
    // A failure of the store is kept and rethrown at the end, after the return point, the follow
    // state, the update and the buttons have run.
    const TIdList bms = frameBMs->selectedBMs();
    // The follow handling and the update run even when the store refused the change.
    std::exception_ptr failure;
    try {
        applyDirectTagChange(m_dm, bms, addTag, removeTag, replace, set);
    } catch (...) {
        failure = std::current_exception();
    }
    // The return point is set only when none is valid, so it keeps the view from before the first
    // of several direct changes.
    if (!m_dm.returnPunkt.valid)
        setzeReturnPoint();
    m_dm.directAssignDone = true;
    if (autoFollow) {
        m_dm.FollowSelBMs();
        UpdateAll(smFilterChanged);
    } else {
        // The bookmark after the last selected one is found before the selection is reset and gets
        // the focus.
        const TId next = frameBMs->getNodeIDafterLastSelected();
        m_dm.resetBMsIsSelected();
        UpdateAll(smKeep, 0, false, next);
    }
    setFollowReturnButtons();
    if (failure)
        std::rethrow_exception(failure);
}

bool TfrmMain::a2zBarsVisible() const
{
    // Before the first show the option is read, with true as default, instead of the action's
    // state.
    return firstShowDone ? Actn_ToggleA2Zmenus->isChecked() : readOptionBool(u"A2ZButtonBarsVisible"_s, true);
}

bool TfrmMain::directButtonsVisible() const
{
    return Actn_ToggleDirectButtons->isChecked();
}

void TfrmMain::setHomeEnabled(bool enabled)
{
    Actn_ButtonKWRoot->setEnabled(enabled);
}

void TfrmMain::selectFilterTab(int step, bool wrap)
{
    const int n = TabSet_Filter->count();
    int i = TabSet_Filter->currentIndex() + step;
    // Wrapping maps the index into range: with 4 tabs, -1 gives 3 and 4 gives 0; without wrapping
    // an index out of range is ignored.
    if (wrap)
        i = (i % n + n) % n;
    if (i >= 0 && i < n)
        TabSet_Filter->setCurrentIndex(i);
}

// Only the four filter modes have a frame; any other mode gives nullptr.
TframeTags *TfrmMain::filterFrame(TagsFrameMode mode) const
{
    switch (mode) {
    case tfmFilterMain:
        return frameFilterTagsMain->tagsFrame();
    case tfmFilterAND:
        return frameFilterTagsAND->tagsFrame();
    case tfmFilterOR:
        return frameFilterTagsOR->tagsFrame();
    case tfmFilterNOT:
        return frameFilterTagsNOT->tagsFrame();
    default:
        return nullptr;
    }
}

QFont TfrmMain::hostFont() const
{
    return font();
}

void TfrmMain::updateActiveFramessAvailTags()
{
    // Only the frames of the tag mode now shown get their available tags refilled.
    if (getInTagsMain())
        frameFilterTagsMain->fillVTavailTags();
    else if (getInTagsExtended())
        for (ITagsFrame *f : extendedFrames())
            f->fillVTavailTags();
}
