// TfrmMain: filter tabs, the direct filter, the text and date filters of the Properties tab, the quick
// date filters, keys seen by the window, focus moves.
#include "mainwin/crkMain.h"

#include "app/crkAppData.h"
#include "app/crkTools.h"

#include <QAction>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QSpinBox>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>

using namespace Qt::StringLiterals;

// ---- filter tabs ------------------------------------------------------------------------------------

void TfrmMain::changeFilterTab(int tab)
{
    // Only tabs 0, 1 and 2 exist; any other index leaves the window unchanged, so a pending tab of
    // -1 does nothing here.
    if (tab < 0 || tab > 2)
        return;
    // The blocker stops the tab bar's change signal from calling back into this method while code
    // moves its index.
    if (TabSet_Filter->currentIndex() != tab) {
        const QSignalBlocker b(TabSet_Filter);
        TabSet_Filter->setCurrentIndex(tab);
    }
    // shown is the tab being left; its list scroll offset, panel width and focused tag are saved
    // before the switch so that returning to it can restore them.
    const int shown = currentFilterTab;
    // Before the first show, widths and offsets are not yet meaningful, so nothing is saved and
    // previousFilterTab keeps its old value.
    if (firstShowDone) {
        // Tab 2 keeps its own list scroll offset, while tabs 0 and 1 share one.
        if (shown == 2)
            propsTabScrollOffset = frameBMs->verticalOffset();
        else
            tagsTabScrollOffset = frameBMs->verticalOffset();
        // Tab 1 keeps its panel width in tagsExtPanelWidth; tabs 0 and 2 share tagsPanelWidth.
        if (shown == 1) {
            tagsExtPanelWidth = Pnl_Keywords->width();
            for (ITagsFrame *f : extendedFrames())
                f->setFocusedVTandSelTagID();
        } else {
            tagsPanelWidth = Pnl_Keywords->width();
        }
        if (shown == 0)
            frameFilterTagsMain->setFocusedVTandSelTagID();
        // Set even when the same tab is chosen again; the refresh test below reads it.
        previousFilterTab = shown;
    }
    // Set before the calls below, so they run with the new tab as the current one.
    currentFilterTab = tab;
    if (tab == 0 && firstShowDone)
        frameFilterTagsMain->vorZeigen();
    if (tab == 1 && firstShowDone)
        for (ITagsFrame *f : extendedFrames())
            f->vorZeigen();
    // On tab 2 the direct filter bar and its column markers are turned off, and the search box's
    // text becomes the filter text instead.
    if (tab == 2) {
        Pnl_DirektFilterBasis->hide();
        for (int c = 0; c <= 2; ++c)
            frameBMs->model()->setFilterMarker(c, false);
        m_dm.searchState.filterText = Edit_Suchtext->text();
        m_dm.FilterText2List();
    }
    // The tag tabs return to the direct filter's own text, without refreshing and without opening
    // an empty bar.
    if (tab < 2)
        handleDirektFilter(false, false);
    // The list is refreshed only when tab 2 is entered or left, because only then does the source
    // of the filter text change. For example, 0→1 gives no refresh, 2→0 refreshes and 1→2
    // refreshes.
    if ((tab < 2 && previousFilterTab == 2) || tab == 2)
        UpdateAll(smTabOffset);
    applyFilterPanelWidth();
    Pnl_FilterPages->setCurrentIndex(tab);
    // Focus goes to the new tab's tag frame, and the tag focused there last is focused again.
    if (tab == 0 && firstShowDone) {
        if (QWidget *w = frameFilterTagsMain->focusTarget())
            w->setFocus();
        frameFilterTagsMain->focusLastFocusedVTandSelTagID();
    } else if (tab == 1 && firstShowDone) {
        if (QWidget *w = frameFilterTagsAND->focusTarget())
            w->setFocus();
        for (ITagsFrame *f : extendedFrames())
            f->focusLastFocusedVTandSelTagID();
    } else if (tab == 2 && Edit_Suchtext->isVisibleTo(this) && Edit_Suchtext->isEnabled()) {
        // Text typed into the direct filter carries over into the search box unless it is blank.
        const QString direct = direktFilterText();
        if (!direct.trimmed().isEmpty())
            Edit_Suchtext->setText(direct); // runs the search box's change handling
        if (firstShowDone)
            Edit_Suchtext->setFocus();
        // Read again here so the search state matches the box even when setText above did not run
        // or did not change the text.
        m_dm.searchState.filterText = Edit_Suchtext->text();
        m_dm.FilterText2List();
    }
}

// Leaves the Properties tab for tab 0. The direct filter can also be emptied; this does not
// refresh, so the caller decides when the list updates.
void TfrmMain::forceTagsTab(bool resetDirectFilter)
{
    if (getInTabProps())
        changeFilterTab(0);
    if (resetDirectFilter)
        internalDTFreset(false);
}

// Applies a tab and a quick date filter chosen in advance, then sets both back to -1 so they act
// only once.
void TfrmMain::setPredefdFilterTab()
{
    changeFilterTab(pendingFilterTab);
    pendingFilterTab = -1;
    // Quick filter values 1..3 select buttons 0..2; any other value, such as -1, presses no
    // button.
    if (pendingQuickFilter >= 1 && pendingQuickFilter <= 3) {
        const int button = pendingQuickFilter == 1 ? 0 : pendingQuickFilter == 2 ? 1 : 2;
        // The button is checked first because quickFilterClicked reads isChecked to choose between
        // applying and releasing the date filter.
        SpdBtn_Qprops[size_t(button)]->setChecked(true);
        quickFilterClicked(button);
    }
    pendingQuickFilter = -1;
}

// ---- direct filter ---------------------------------------------------------------------------------

QString TfrmMain::direktFilterText() const
{
    // The label itself holds the direct filter's text; no separate copy is kept.
    return Lbl_DirektFilter->text();
}

void TfrmMain::handleDirektFilter(bool refresh, bool openEmpty)
{
    // The bar height follows the label's font: the line height plus 16 pixels, so a 16-pixel line
    // gives 32.
    Pnl_DirektFilterBasis->setFixedHeight(std::abs(QFontMetrics(Lbl_DirektFilter->font()).height()) + 16);
    // openEmpty shows the bar with no text, ready for typing.
    if (openEmpty)
        Lbl_DirektFilter->clear();
    // The bar is visible while it has text or was just opened empty.
    const bool shown = openEmpty || !direktFilterText().isEmpty();
    Pnl_DirektFilterBasis->setVisible(shown);
    const TSearchState &s = m_dm.searchState;
    // Markers on columns 0, 1 and 2 show which of description, URL and comment the direct filter
    // searches, but only while the bar is visible.
    frameBMs->model()->setFilterMarker(0, shown && s.searchInDescr);
    frameBMs->model()->setFilterMarker(1, shown && s.searchInURL);
    frameBMs->model()->setFilterMarker(2, shown && s.searchInComment);
    // With an empty label this also clears the text filter in the search state.
    m_dm.searchState.filterText = direktFilterText();
    m_dm.FilterText2List();
    // Callers that refresh on their own, such as changeFilterTab, pass false so the list updates
    // only once.
    if (refresh)
        UpdateAll(smFilterChanged);
}

void TfrmMain::internalDTFreset(bool refresh)
{
    Lbl_DirektFilter->clear();
    handleDirektFilter(refresh, false);
}

// Takes a character typed in the list and returns true when it was consumed. On the Properties tab
// the character is appended to the search box; on the tag tabs it goes to the direct filter. A '.'
// while the direct filter is blank triggers Actn_DTFviaShortcut instead of being added.
bool TfrmMain::listTypedChar(QChar c)
{
    if (c == u' ' && (getInTabProps() || !Pnl_DirektFilterBasis->isVisibleTo(this)))
        return false; // Space selects unless it is typed into the direct filter
    if (getInTabProps()) {
        Edit_Suchtext->setText(Edit_Suchtext->text() + c);
        return true;
    }
    if (!direktFilterText().trimmed().isEmpty() || c != u'.') {
        Lbl_DirektFilter->setText(direktFilterText() + c);
        handleDirektFilter(true, false);
    } else {
        Actn_DTFviaShortcut->trigger();
    }
    return true;
}

// Removes one character, or nothing when the text is empty; with clear set it empties everything.
// On the Properties tab clearing goes through the clear button's click handling. Always returns
// true.
bool TfrmMain::listBackspace(bool clear)
{
    if (getInTabProps()) {
        if (clear)
            SpdBtn_clearSearchtext->click();
        else
            Edit_Suchtext->setText(Edit_Suchtext->text().chopped(Edit_Suchtext->text().isEmpty() ? 0 : 1));
        return true;
    }
    const QString t = direktFilterText();
    Lbl_DirektFilter->setText(clear ? QString() : t.chopped(t.isEmpty() ? 0 : 1));
    handleDirektFilter(true, false);
    return true;
}

// Escape empties and hides an open direct filter; it returns false when there is none, so the key
// is passed on.
bool TfrmMain::listEscape()
{
    if (getInTabProps() || !Pnl_DirektFilterBasis->isVisibleTo(this))
        return false;
    Lbl_DirektFilter->clear();
    handleDirektFilter(true, false);
    return true;
}

// ---- text filter ----------------------------------------------------------------------------------

void TfrmMain::searchTextChanged(const QString &text)
{
    // searchState is updated before the list so that the Words only state shown next is the one
    // that results from this text.
    m_dm.searchState.filterText = text;
    m_dm.FilterText2List();
    showWordsOnlyState();
    // The flag is set only by key presses in the search box (see eventFilter); text set by code
    // updates the list at once below.
    if (m_searchKeyTyped) {
        // Typed: keys that arrive while an update runs are collected into the next one.
        m_searchKeyTyped = false;
        m_searchUpdate->start();
        return;
    }
    UpdateAll(smFilterChanged);
}

void TfrmMain::showWordsOnlyState()
{
    // The "**" rule of the search text may switch "Words only" off and on again; shown without its click.
    const QSignalBlocker b(ChkBx_WordsOnly);
    ChkBx_WordsOnly->setChecked(m_dm.searchState.wordsOnlyChecked);
    ChkBx_WordsOnly->setEnabled(m_dm.searchState.wordsOnlyEnabled);
}

// Copies the field checkboxes into the search state. Words only takes effect only when it is
// checked and the search text has not switched it off.
void TfrmMain::initChkBxnTextFilter()
{
    TSearchState &s = m_dm.searchState;
    s.searchInTags = ChkBx_Tags->isChecked();
    s.searchInDescr = ChkBx_Beschreibung->isChecked();
    s.searchInURL = ChkBx_URL->isChecked();
    s.searchInComment = ChkBx_Kommentar->isChecked();
    s.wordsOnlyChecked = ChkBx_WordsOnly->isChecked();
    s.wordsOnly = s.wordsOnlyChecked && !s.wordsOnlyOffByStars;
    // With no field left to search, the search box and its label are disabled.
    const bool any = s.searchInTags || s.searchInDescr || s.searchInURL || s.searchInComment;
    Lbl_Suchtext->setEnabled(any);
    Edit_Suchtext->setEnabled(any);
    m_dm.FilterText2List();
}

// ---- date filter -----------------------------------------------------------------------------------

void TfrmMain::syncDateState()
{
    // Copies the date filter's switch, kind and inversion into the search state; the limit date is
    // set separately by berechneGrenzDatum.
    TSearchState &s = m_dm.searchState;
    s.dateFilterOn = ChkBx_SearchByDate->isChecked();
    s.dateKind = CmbBx_SearchDatumArt->currentIndex();
    s.dateInvert = ChkBx_SearchNotIn->isChecked();
}

void TfrmMain::initChkBxnDateFilter()
{
    // Every date control is enabled only while the date filter is on.
    const bool on = ChkBx_SearchByDate->isChecked();
    for (QWidget *w : std::initializer_list<QWidget *> {CmbBx_SearchDatumArt, ChkBx_SearchNotIn, Lbl_InThePast,
             SpnEdit_SearchDatumAnzahl, CmbBx_SearchDatumEinheit, Lbl_GrenzDatum})
        w->setEnabled(on);
    if (on) {
        for (QComboBox *c : {CmbBx_SearchDatumArt, CmbBx_SearchDatumEinheit}) {
            // A combo box with no selection (-1) is set to its first entry. Its signals are
            // blocked meanwhile, so its handler does not run before the state is synced below.
            if (c->currentIndex() < 0) {
                const QSignalBlocker b(c);
                c->setCurrentIndex(0);
            }
        }
    }
    syncDateState();
}

void TfrmMain::berechneGrenzDatum()
{
    // Synced first so kind and inversion match the controls even when no new limit can be
    // computed.
    syncDateState();
    TDateTime limit = 0;
    // The limit is today minus the spin box count in the chosen unit. If dateLimitBefore fails,
    // the previous dateLimit and label stay.
    if (dateLimitBefore(
            nowDate(), SpnEdit_SearchDatumAnzahl->value(), CmbBx_SearchDatumEinheit->currentIndex(), limit)) {
        m_dm.searchState.dateLimit = limit;
        Lbl_GrenzDatum->setText(dateLimitLabel(limit, m_dateFormats));
    }
    // A manual change to the date controls releases the quick buttons. quickFilterBusy keeps them
    // pressed while quickFilterClicked calls this method itself.
    if (!quickFilterBusy)
        for (QToolButton *b : SpdBtn_Qprops)
            b->setChecked(false);
}

void TfrmMain::quickFilterClicked(int button)
{
    // Maps button index to the index of CmbBx_SearchDatumArt.
    static constexpr int kKindOfButton[3] = {2, 0, 1}; // accessed, created, imported
    QToolButton *b = SpdBtn_Qprops[size_t(button)];
    if (b->isChecked()) {
        // One group: a pressed button releases the others.
        for (QToolButton *o : SpdBtn_Qprops)
            if (o != b)
                o->setChecked(false);
        // The scope guard clears the flag on every way out of this block.
        quickFilterBusy = true;
        const auto done = qScopeGuard([this] { quickFilterBusy = false; });
        ChkBx_SearchByDate->setChecked(true);
        initChkBxnDateFilter();
        {
            // Blocking stops each control's own handler; the limit is then computed once, by
            // berechneGrenzDatum below. For example, button 1 gives kind 0, not inverted, 1 day
            // back.
            const QSignalBlocker b1(CmbBx_SearchDatumArt), b2(ChkBx_SearchNotIn), b3(SpnEdit_SearchDatumAnzahl),
                b4(CmbBx_SearchDatumEinheit);
            CmbBx_SearchDatumArt->setCurrentIndex(kKindOfButton[button]);
            ChkBx_SearchNotIn->setChecked(false);
            SpnEdit_SearchDatumAnzahl->setValue(1);
            CmbBx_SearchDatumEinheit->setCurrentIndex(int(TDateUnit::Days));
        }
        berechneGrenzDatum();
    } else {
        // Releasing a pressed quick button switches the date filter off.
        ChkBx_SearchByDate->setChecked(false);
        initChkBxnDateFilter();
    }
    // The list is refreshed in both cases.
    UpdateAll(smFilterChanged);
}

// ---- keys and focus ----------------------------------------------------------------------------------

bool TfrmMain::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type t = event->type();
    if (t == QEvent::KeyPress) {
        auto *w = qobject_cast<QWidget *>(watched);
        auto *ke = static_cast<QKeyEvent *>(event);
        // In the search box, Enter moves focus to the list, and Left or Right without modifiers
        // switch tabs, but only while the box is empty so the cursor can still move through text.
        // All other keys reach the box.
        if (watched == Edit_Suchtext) {
            // Marks the coming text change as typed, so searchTextChanged delays the refresh.
            m_searchKeyTyped = true;
            const bool empty = Edit_Suchtext->text().isEmpty();
            if (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) {
                focusListIfPossible();
                return true;
            }
            if (empty && ke->modifiers() == Qt::NoModifier && ke->key() == Qt::Key_Left) {
                // Adding 2 modulo 3 steps back with wrap-around: 0→2, 2→1, 1→0.
                changeFilterTab((currentFilterTab + 2) % 3);
                return true;
            }
            if (empty && ke->modifiers() == Qt::NoModifier && ke->key() == Qt::Key_Right) {
                // Steps forward with wrap-around: 2→0.
                changeFilterTab((currentFilterTab + 1) % 3);
                return true;
            }
            return false;
        }
        // The window sees keys first: "." opens the direct filter, except while editing text of its own.
        // The list handles its own "." with its typing rules.
        if (w && w->window() == this && ke->text() == u"."_s && !frameBMs->editing() && w != frameBMs->VTBMs
            && !qobject_cast<QLineEdit *>(w) && !qobject_cast<QAbstractSpinBox *>(w))
            Actn_DTFviaShortcut->trigger();
        // Other key presses are never consumed here.
        return false;
    }
    // Cleared on release, so text set by code after typing still refreshes at once.
    if (t == QEvent::KeyRelease && watched == Edit_Suchtext)
        m_searchKeyTyped = false;
    // Panel widths the user sets, for example by dragging a splitter, are remembered for the tag
    // tab in use. This is done only once the window is visible after its first show.
    if (t == QEvent::Resize && isVisible() && firstShowDone) {
        if (watched == Pnl_Keywords) {
            if (getInTagsExtended())
                tagsExtPanelWidth = Pnl_Keywords->width();
            else
                tagsPanelWidth = Pnl_Keywords->width();
        }
    }
    // The extended tag frames are laid out again on every resize of their panel.
    if (t == QEvent::Resize && watched == Pnl_TagsExtended)
        layoutExtendedFrames();
    return QMainWindow::eventFilter(watched, event);
}

void TfrmMain::layoutExtendedFrames()
{
    TframeTags *andF = frameFilterTagsAND->tagsFrame();
    auto *row = qobject_cast<QBoxLayout *>(Pnl_TagsExtended->layout());
    // Needs exactly three items in the row; otherwise nothing changes.
    if (!andF || !row || row->count() != 3)
        return;
    // The AND frame carries the A-Z bar: it gets a third of the rest, but at least room for its header;
    // NOT takes half of what remains, OR the rest.
    const int client = Pnl_TagsExtended->contentsRect().width();
    const QMargins m = andF->contentsMargins();
    const int margins = m.left() + m.right();
    // a is the width of the A–Z bar, or 0 when it is hidden.
    const int a
        = andF->Pnl_A2Z->isVisibleTo(andF) ? andF->Pnl_A2Z->width() + andF->Pnl_A2Z->contentsMargins().right() : 0;
    // Worked example: client 900, a 30, margins 10, clear button 20 gives b = 290 and c = 68. Then
    // andW = 290 + 30 - 10 = 310, notW = (900 - 310 - 10) / 2 - 10 = 280, and orW = 900 - 310 -
    // 280 = 310.
    const int b = (client - a) / 3;
    const int c = int(andF->SpdBttn_Clr->width() * 3.4);
    const int andW = std::max(1, std::max(b, c) + a - margins);
    const int notW = std::max(1, (client - andW - margins) / 2 - margins);
    const int orW = std::max(1, client - andW - notW);
    // These are stretch factors, so they set proportions rather than pixels. The row order is AND,
    // OR, NOT, with each at least 1.
    row->setStretch(0, andW);
    row->setStretch(1, orW);
    row->setStretch(2, notW);
}

// Moves focus one area to the left: from Properties to tab 0, from the list to the active filter,
// and from the direct tags panel to the list.
void TfrmMain::focusLeft()
{
    QWidget *f = focusWidget();
    auto inside = [f](QWidget *panel) { return f && (f == panel || panel->isAncestorOf(f)); };
    if (inside(Pnl_Properties)) {
        changeFilterTab(0);
    } else if (f == frameBMs->VTBMs) {
        if (getInTabProps())
            Edit_Suchtext->setFocus();
        else if (QWidget *w = (getInTagsMain() ? frameFilterTagsMain : frameFilterTagsAND)->focusTarget())
            w->setFocus();
    } else if (inside(Pnl_DirectTags)) {
        focusListIfPossible();
    }
}

// Moves focus one area to the right. From the tags panel it goes to the list, and from the list to
// the assign-tags frame, which is shown first if needed. Inside the direct tags panel it toggles
// that panel and returns to the list when it hides it.
void TfrmMain::focusRight()
{
    QWidget *f = focusWidget();
    auto inside = [f](QWidget *panel) { return f && (f == panel || panel->isAncestorOf(f)); };
    if (inside(Pnl_Keywords)) {
        focusListIfPossible();
    } else if (f == frameBMs->VTBMs) {
        if (!getDirectTagsVisible())
            setDirectTagsVisible(true);
        if (QWidget *w = frameAssignTags->focusTarget())
            w->setFocus();
    } else if (inside(Pnl_DirectTags)) {
        const bool wasShown = getDirectTagsVisible();
        setDirectTagsVisible(!wasShown);
        if (wasShown)
            focusListIfPossible();
    }
}
