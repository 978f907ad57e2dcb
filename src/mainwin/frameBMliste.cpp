// TfrmeBMliste: frame operations, texts, focus and selection rules, actions.
#include "mainwin/frameBMliste.h"

#include "app/crkTools.h"
#include "app/crkTools_localize.h"
#include "base/crkMessages.h"
#include "base/zbtOptions.h"
#include "mainwin/zbtCopyText.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMimeData>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

// Static, so shared by every list frame; Initialisieren resets them.
bool TfrmeBMliste::movingUp = false;
bool TfrmeBMliste::movingDown = false;
bool TfrmeBMliste::editRequested = false;

// The dialog's lists are built without an owner; every m_owner call in this file checks for null.
TfrmeBMliste::TfrmeBMliste(TDM &dm, QWidget *parent, IBMlistOwner *owner)
    : QWidget(parent)
    , m_dm(dm)
    , m_owner(owner)
{
    setProperty("zbtFormName", u"frameBMs"_s);
    // Model, view and delegate each take a reference to this frame.
    m_model = new TBMlistModel(dm, *this);
    VTBMs = new TBMtreeView(*this, this);
    VTBMs->setObjectName(u"VTBMs"_s);
    VTBMs->setModel(m_model);
    m_delegate = new TBMitemDelegate(*this);
    VTBMs->setItemDelegate(m_delegate);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(VTBMs);
    // One caption per column, in the model's column order.
    static const char *const captions[]
        = {"Description", "URL", "Comment", "Last Visit", "Visits", "Import Date", "Create Date"};
    for (int c = 0; c < TBMlistModel::kColumns; ++c)
        m_model->setHeaderData(c, Qt::Horizontal, QString::fromLatin1(captions[c]), Qt::DisplayRole);
    for (int c = 0; c < TBMlistModel::kColumns; ++c)
        VTBMs->header()->resizeSection(c, c == 0 ? 200 : 100);
    connect(VTBMs->header(), &QHeaderView::sectionClicked, this, &TfrmeBMliste::headerClicked);
    // Resizes made by stretchDescription itself are ignored through m_stretching.
    connect(VTBMs->header(), &QHeaderView::sectionResized, this, [this](int column, int, int size) {
        if (m_stretching)
            return;
        // A width the user gives the description becomes its minimum; resizing any other column
        // stretches the description again.
        if (column == colTitle)
            m_descrWidth = size; // the user's width; the stretch follows with the next resize
        else
            stretchDescription();
    });
    VTBMs->header()->setSectionsMovable(true);
    // The description column always stays first.
    VTBMs->header()->setFirstSectionMovable(false);
    m_dateFormats = TListDateFormats::system();
    buildActions();
    // Runs last because it sets the view's edit triggers.
    readOptions();
}

TfrmeBMliste::~TfrmeBMliste()
{
    // The store's edit host is cleared only when it is this frame.
    if (m_dm.editHostIs(this))
        m_dm.setEditHost(nullptr);
}

void TfrmeBMliste::buildActions()
{
    // Each action belongs to the frame; a key gives it a window-wide shortcut, and an empty key
    // gives it no shortcut at all.
    auto make = [this](QAction *&a, const QString &name, const QString &text, const QKeySequence &key) {
        a = new QAction(text, this);
        a->setObjectName(name);
        if (!key.isEmpty()) {
            a->setShortcut(key);
            a->setShortcutContext(Qt::WindowShortcut);
        }
        addAction(a);
    };
    make(Actn_copyURLonly, u"Actn_copyURLonly"_s, QString(), QKeySequence(u"Ctrl+C"_s));
    // Ctrl+C copies addresses while the list has the focus; elsewhere it stays the edit fields' copy.
    Actn_copyURLonly->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(Actn_copyURLonly, &QAction::triggered, this, &TfrmeBMliste::copyURLs);
    make(Actn_ReplaceOnShortcut, u"Actn_ReplaceOnShortcut"_s, {}, QKeySequence(u"Ctrl+R"_s));
    make(Actn_TakeOverUseTags, u"Actn_TakeOverUseTags"_s, {}, QKeySequence(u"Ctrl+Alt+D"_s));
    make(Actn_SetKSsAddKWsAsRoot, u"Actn_SetKSsAddKWsAsRoot"_s, QString(), QKeySequence(u"Ctrl+Alt+U"_s));
    connect(Actn_SetKSsAddKWsAsRoot, &QAction::triggered, this, &TfrmeBMliste::setKSsAddKWsAsRoot);
    make(Actn_OpenURLsOfCurrentSection, u"Actn_OpenURLsOfCurrentSection"_s, QString(), {});
    connect(Actn_OpenURLsOfCurrentSection, &QAction::triggered, this, &TfrmeBMliste::openURLsOfCurrentSection);
    make(Actn_NewBM_UseKS, u"Actn_NewBM_UseKS"_s, {}, {});
    // Enabled by the main window, which owns their targets (the take-over menus and the new-bookmark dialog);
    // the dialog's lists leave them off.
    for (QAction *a : {Actn_ReplaceOnShortcut, Actn_TakeOverUseTags, Actn_NewBM_UseKS})
        a->setEnabled(false);
}

void TfrmeBMliste::readOptions()
{
    m_dateOptions.suppressToday = readOptionBool(u"SuppressDateToday"_s, true);
    m_dateOptions.lastDaysPrefixes = readOptionBool(u"useLastDaysPrefixes"_s, true);
    m_dateOptions.suppressSeconds = readOptionBool(u"suppressSeconds"_s, false);
    m_showHints = readOptionBool(u"BMshowHints"_s, true);
    m_showButtons = readOptionBool(u"showButtonsInSectionTitles"_s, true);
    m_showOpenAll = readOptionBool(u"showOpenAllInSecTs"_s, true);
    m_showSetAsFilter = readOptionBool(u"showSetAsFilterInSecTs"_s, false);
    m_editWithMouse = readOptionBool(u"BMeditWithMouse"_s, false);
    // Only the main list can edit: the edit key always works, a click on a selected row only with
    // BMeditWithMouse; the dialog's lists never edit.
    VTBMs->setEditTriggers(inMainForm()
            ? (QAbstractItemView::EditKeyPressed
                | (m_editWithMouse ? QAbstractItemView::SelectedClicked : QAbstractItemView::NoEditTriggers))
            : QAbstractItemView::NoEditTriggers);
}

// ---- frame operations -------------------------------------------------------------------------------------

void TfrmeBMliste::Initialisieren()
{
    localizeForm(this);
    // Resetting the statics here also clears them for every other frame.
    movingUp = movingDown = editRequested = false;
    clickedSection = -1;
    VTBMs->setSelectionMode(inMainForm() ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
    // The main list registers itself as the store's edit host; the destructor undoes this.
    if (inMainForm())
        m_dm.setEditHost(this);
    readOptions();
    // Until this is set, no notification reaches the owner.
    m_initialised = true;
}

void TfrmeBMliste::setFonts(const QFont &listFont, int rowHeight)
{
    VTBMs->setFont(listFont);
    // Row height at least 8 pixels.
    m_rowHeight = std::max(rowHeight, 8);
    VTBMs->setRowHeightPx(m_rowHeight);
    QFont headerFont = QApplication::font();
    VTBMs->header()->setFont(headerFont);
    const int px = QFontMetrics(headerFont).height();
    // The header is at least the header font's height times 1.333 plus 4; a 15 pixel font gives
    // int(19.995) + 4 = 23.
    VTBMs->header()->setMinimumHeight(int(px * 1.333) + 4);
    VTBMs->doItemsLayout();
}

void TfrmeBMliste::vorZeigen()
{
    // Options and column visibility are reread for every showing.
    readOptions();
    setColumnsSichtbar();
}

void TfrmeBMliste::setColumnsSichtbar()
{
    // Indexed by column; index 0 has no option and is never read, because the description is
    // always visible.
    static const char *const options[] = {nullptr, "URLVisible", "KommentarVisible", "AccessDateVisible",
        "VisitCountVisible", "ImportDateVisible", "CreateDateVisible"};
    for (int c = 1; c < TBMlistModel::kColumns; ++c)
        VTBMs->setColumnHidden(c, !readOptionBool(QString::fromLatin1(options[c]), true));
    VTBMs->setColumnHidden(0, false);
    // After the visibility changes, the description takes the remaining width.
    stretchDescription();
}

int TfrmeBMliste::SelectedBMsToArray(TIdList &bms, TIdList &keysets) const
{
    bms.clear();
    keysets.clear();
    QModelIndexList rows = VTBMs->selectionModel()->selectedRows();
    // Sorted by row, so both lists follow the display order.
    std::sort(rows.begin(), rows.end(), [](const QModelIndex &a, const QModelIndex &b) { return a.row() < b.row(); });
    QSet<TId> seen;
    for (const QModelIndex &i : std::as_const(rows)) {
        const TBMnodeData &n = m_model->node(i.row());
        // Section rows are skipped; keysets are listed once each, in order of first appearance.
        // Example: rows 2 and 3 in keyset 5 and row 7 in keyset 9 give three bookmarks and keysets
        // [5, 9]; the result is the bookmark count.
        if (n.isKeyset)
            continue;
        bms.append(n.BMid);
        if (!seen.contains(n.KSid)) {
            seen.insert(n.KSid);
            keysets.append(n.KSid);
        }
    }
    return int(bms.size());
}

TIdList TfrmeBMliste::selectedBMs() const
{
    TIdList bms, kss;
    SelectedBMsToArray(bms, kss);
    return bms;
}

int TfrmeBMliste::selectedCount() const
{
    // Counts every selected row.
    return int(VTBMs->selectionModel()->selectedRows().size());
}

int TfrmeBMliste::focusedRow() const
{
    const QModelIndex c = VTBMs->currentIndex();
    return c.isValid() ? c.row() : -1;
}

TId TfrmeBMliste::getFocusedBMid() const
{
    const int r = focusedRow();
    // A section row or no current row gives kNoId.
    return r < 0 || m_model->isKeysetRow(r) ? kNoId : m_model->node(r).BMid;
}

// The topmost selected row when useSelection is set, else the focused row; a clicked section
// overrides both when asked for. A section row is replaced by the row below it when that is a
// bookmark, else -1.
int TfrmeBMliste::getDataOfCurrentBM(bool useSelection, bool useClickedSection) const
{
    int row = -1;
    if (useSelection) {
        const QModelIndexList sel = VTBMs->selectionModel()->selectedRows();
        for (const QModelIndex &i : sel)
            row = row < 0 ? i.row() : std::min(row, i.row());
    }
    if (row < 0)
        row = focusedRow();
    if (useClickedSection && clickedSection >= 0)
        row = clickedSection;
    if (row >= 0 && m_model->isKeysetRow(row))
        row = row + 1 < m_model->rowCount() && !m_model->isKeysetRow(row + 1) ? row + 1 : -1;
    return row;
}

// focusedBM receives the focused bookmark. The result is the nearest unselected bookmark above the
// last changed row, else below it; for example, with row 5 changed and row 4 selected, bookmark
// row 3 is chosen.
TId TfrmeBMliste::getToFocusBMafterUpdate(TId &focusedBM) const
{
    focusedBM = getFocusedBMid();
    if (lastChangedNode < 0 || lastChangedNode >= m_model->rowCount())
        return kNoId;
    auto *sm = VTBMs->selectionModel();
    auto usable = [&](int r) { return !m_model->isKeysetRow(r) && !sm->isRowSelected(r, {}); };
    for (int r = lastChangedNode - 1; r >= 0; --r)
        if (usable(r))
            return m_model->node(r).BMid;
    for (int r = lastChangedNode + 1; r < m_model->rowCount(); ++r)
        if (usable(r))
            return m_model->node(r).BMid;
    return kNoId;
}

// The row after the last selected one, skipping a single section row; when that runs past the end,
// the row before the first selected one, again skipping one section row.
TId TfrmeBMliste::getNodeIDafterLastSelected() const
{
    const QModelIndexList sel = VTBMs->selectionModel()->selectedRows();
    if (sel.isEmpty())
        return kNoId;
    int first = m_model->rowCount(), last = -1;
    for (const QModelIndex &i : sel) {
        first = std::min(first, i.row());
        last = std::max(last, i.row());
    }
    int r = last + 1;
    if (m_model->isKeysetRow(r))
        ++r;
    if (r < m_model->rowCount())
        return m_model->node(r).BMid;
    r = first - 1;
    if (m_model->isKeysetRow(r))
        --r;
    if (r >= 0)
        return m_model->node(r).BMid;
    return kNoId;
}

QModelIndex TfrmeBMliste::firstBookmarkIndex() const
{
    const int n = m_model->rowCount();
    if (n == 0)
        return {};
    // Row 0, or row 1 when row 0 is a section row; any other case gives an invalid index.
    const int r = m_model->isKeysetRow(0) && n > 1 ? 1 : 0;
    return m_model->isKeysetRow(r) ? QModelIndex() : m_model->index(r, 0);
}

void TfrmeBMliste::setFocusTo(TId bm)
{
    // A pending fill is committed first so that the rows exist.
    commitFill();
    const int row = m_model->rowOfBM(bm);
    auto *sm = VTBMs->selectionModel();
    // Moves only the current row; the selection stays as it is.
    if (row >= 0)
        sm->setCurrentIndex(m_model->index(row, 0), QItemSelectionModel::NoUpdate);
    if (!VTBMs->currentIndex().isValid()) {
        const QModelIndex first = firstBookmarkIndex();
        if (first.isValid())
            sm->setCurrentIndex(first, QItemSelectionModel::NoUpdate);
    }
}

void TfrmeBMliste::selectRow(int row, bool clearFirst)
{
    auto *sm = VTBMs->selectionModel();
    const QModelIndex i = m_model->index(row, 0);
    // The whole row, either replacing the selection or added to it.
    sm->setCurrentIndex(i,
        (clearFirst ? QItemSelectionModel::ClearAndSelect : QItemSelectionModel::Select) | QItemSelectionModel::Rows);
}

void TfrmeBMliste::checkSetImmerEinerFokussiert()
{
    commitFill();
    // While the flag is set, notifySelectionChanged does not treat these changes as the user's.
    QScopedValueRollback<bool> guard(m_selfSelecting, true);
    auto *sm = VTBMs->selectionModel();
    const bool anySelected = sm->hasSelection() && !sm->selectedRows().isEmpty();
    const QModelIndex current = VTBMs->currentIndex();
    // Nothing selected but a bookmark is current: that row is selected and counts as the user's
    // choice.
    if (!anySelected && current.isValid() && !m_model->isKeysetRow(current.row())) {
        selectRow(current.row(), false);
        autoFocused = false;
        autoFocusJustSet = true;
    } else if (!anySelected || autoFocused) {
        const QModelIndex first = firstBookmarkIndex();
        if (first.isValid()) {
            selectRow(first.row(), true);
            autoFocused = true;
            autoFocusJustSet = true;
        }
    } else {
        // A selection by the user is kept; only the current row moves to its topmost row, scrolled
        // into view when needed.
        QModelIndexList sel = sm->selectedRows();
        int first = sel.first().row();
        for (const QModelIndex &i : std::as_const(sel))
            first = std::min(first, i.row());
        sm->setCurrentIndex(m_model->index(first, 0), QItemSelectionModel::NoUpdate);
        if (NodeIsNotReallyVisible(first))
            VTBMs->scrollTo(m_model->index(first, 0), QAbstractItemView::EnsureVisible);
    }
}

bool TfrmeBMliste::NodeIsNotReallyVisible(int row) const
{
    // A row without a laid-out rectangle, or one whose rectangle lies outside the viewport, is not
    // visible. A row whose bottom edge is at y = 1 or above counts as not visible.
    const QRect r = VTBMs->visualRect(m_model->index(row, 0));
    if (!r.isValid() && r.height() <= 0)
        return true;
    return !(r.bottom() > 1 && r.top() < VTBMs->viewport()->height());
}

int TfrmeBMliste::countNotVisibleSelectedNodes() const
{
    const QModelIndexList sel = VTBMs->selectionModel()->selectedRows();
    if (sel.isEmpty())
        return 0;
    // The rows inside the viewport form one range; count what lies outside it.
    const QModelIndex top = VTBMs->indexAt(QPoint(0, 2));
    const QModelIndex bottom = VTBMs->indexAt(QPoint(0, VTBMs->viewport()->height() - 1));
    const int firstVisible = top.isValid() ? top.row() : (sel.isEmpty() ? 0 : m_model->rowCount());
    const int lastVisible = bottom.isValid() ? bottom.row() : m_model->rowCount() - 1;
    int n = 0;
    for (const QModelIndex &i : sel) {
        const int r = i.row();
        // Outside the visible range, or inside it but not really visible.
        if (r < firstVisible || r > lastVisible || NodeIsNotReallyVisible(r))
            ++n;
    }
    return n;
}

bool TfrmeBMliste::checkBMnodeInRecBin(int row) const
{
    // Rows out of range count as not in the recycle bin.
    if (row < 0 || row >= m_model->rowCount())
        return false;
    return m_dm.checkKSinRecBin(m_model->node(row).KSid);
}

TId TfrmeBMliste::checkSelBMsInOneKS() const
{
    TIdList bms, kss;
    SelectedBMsToArray(bms, kss);
    // The keyset only when every selected bookmark shares it; none selected, or several keysets,
    // gives kNoId.
    return kss.size() == 1 ? kss.first() : kNoId;
}

void TfrmeBMliste::selectAllOfCurrentSection(int sectionRow, bool clearFirst, bool toggle)
{
    if (sectionRow < 0 || sectionRow >= m_model->rowCount())
        return;
    const TId ks = m_model->node(sectionRow).KSid;
    auto *sm = VTBMs->selectionModel();
    std::vector<int> rows;
    for (int r = 0; r < m_model->rowCount(); ++r) {
        const TBMnodeData &n = m_model->node(r);
        if (!n.isKeyset && n.KSid == ks)
            rows.push_back(r);
    }
    if (rows.empty())
        return;
    bool select = true;
    // With toggle, the section is selected when any of its bookmarks is unselected and deselected
    // when all of them already are.
    if (toggle)
        select = std::any_of(rows.begin(), rows.end(), [sm](int r) { return !sm->isRowSelected(r, {}); });
    if (clearFirst)
        sm->clearSelection();
    QItemSelection sel;
    for (int r : rows)
        sel.select(m_model->index(r, 0), m_model->index(r, TBMlistModel::kColumns - 1));
    sm->select(sel, select ? QItemSelectionModel::Select : QItemSelectionModel::Deselect);
    // The current row moves to the section's last bookmark.
    sm->setCurrentIndex(m_model->index(rows.back(), 0), QItemSelectionModel::NoUpdate);
}

void TfrmeBMliste::selectAllBookmarks()
{
    const int n = m_model->rowCount();
    if (n == 0)
        return;
    // Section rows are not selectable; one range covers the bookmarks.
    VTBMs->selectionModel()->select(
        QItemSelection(m_model->index(0, 0), m_model->index(n - 1, TBMlistModel::kColumns - 1)),
        QItemSelectionModel::Select);
    VTBMs->setFocus();
}

bool TfrmeBMliste::findNextBM(bool apply)
{
    return findNeighbourBM(+1, apply);
}

bool TfrmeBMliste::findPrevBM(bool apply)
{
    return findNeighbourBM(-1, apply);
}

// The first bookmark row after (step +1) or before (step -1) the selection, starting from its first row;
// with apply it becomes the selection.
bool TfrmeBMliste::findNeighbourBM(int step, bool apply)
{
    const QModelIndexList sel = VTBMs->selectionModel()->selectedRows();
    // The search starts at the topmost selected row; without a selection it starts before the
    // first row (forward) or after the last (backward).
    int from = sel.isEmpty() ? (step > 0 ? -1 : m_model->rowCount()) : sel.first().row();
    for (const QModelIndex &i : sel)
        from = std::min(from, i.row());
    for (int r = from + step; r >= 0 && r < m_model->rowCount(); r += step) {
        if (!m_model->isKeysetRow(r)) {
            if (apply)
                VTBMs->selectionModel()->select(
                    m_model->index(r, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            return true;
        }
    }
    return false;
}

void TfrmeBMliste::selBMsRemoveKeyword(TId tag)
{
    // The neighbour is taken before the change, while the selection still stands, and handed to
    // UpdateAll as the row to focus.
    const TId next = getNodeIDafterLastSelected();
    m_dm.addRemoveKWfromBMs(0, tag, selectedBMs());
    if (m_owner)
        m_owner->UpdateAll(smKeep, 0, false, next);
}

void TfrmeBMliste::copyURLs()
{
    // Nothing is copied while a cell is being edited.
    if (m_editing)
        return;
    CopyBMdata(ckURL);
}

void TfrmeBMliste::CopyBMdata(int kind, const TIdList &bookmarks)
{
    if (bookmarks.isEmpty())
        return;
    if (kind != ckShortcut) {
        QGuiApplication::clipboard()->setText(bmCopyText(m_dm, bookmarks, kind));
        return;
    }
    // Only the first bookmark is used for this kind.
    const TId bm = bookmarks.first();
    if (!m_dm.checkBMinBMs(bm))
        return;
    // A link with its title in the forms browsers and file managers read.
    const TBMarrayData &r = m_dm.BM(bm);
    auto *mime = new QMimeData;
    mime->setUrls({QUrl(r.url)});
    // text/x-moz-url holds the address, a line break and the title as UTF-16 bytes; _NETSCAPE_URL
    // holds the same text as UTF-8; the plain text is the address alone.
    const QString moz = r.url + u'\n' + r.title;
    const QByteArray mozUtf16(reinterpret_cast<const char *>(moz.utf16()), moz.size() * 2);
    mime->setData(u"text/x-moz-url"_s, mozUtf16);
    mime->setData(u"_NETSCAPE_URL"_s, moz.toUtf8());
    mime->setText(r.url);
    QGuiApplication::clipboard()->setMimeData(mime);
}

void TfrmeBMliste::selectBMs(const TIdList &ids)
{
    QItemSelection sel;
    for (TId bm : ids) {
        const int row = m_model->rowOfBM(bm);
        if (row >= 0)
            sel.select(m_model->index(row, 0), m_model->index(row, TBMlistModel::kColumns - 1));
    }
    // Unknown ids are skipped, and the result replaces the whole selection.
    VTBMs->selectionModel()->select(sel, QItemSelectionModel::ClearAndSelect);
}

// ---- filling ----------------------------------------------------------------------------------------

void TfrmeBMliste::beginBulkUpdate()
{
    // A nesting counter: only the outermost begin and end switch updates and auto-scroll; begin,
    // begin, end, end switches them once.
    if (m_bulk++ == 0) {
        VTBMs->setUpdatesEnabled(false);
        // Focusing a row during a fill must not scroll: the update positions the list itself.
        VTBMs->setAutoScroll(false);
    }
}

void TfrmeBMliste::endBulkUpdate()
{
    // A running fill is committed first; an end with the counter at 0 changes nothing.
    commitFill();
    if (m_bulk > 0 && --m_bulk == 0) {
        VTBMs->setAutoScroll(true);
        VTBMs->setUpdatesEnabled(true);
    }
}

void TfrmeBMliste::clearList()
{
    // Row references from the last fill are reset before the model starts a new one.
    lastChangedNode = -1;
    clickedSection = -1;
    VTBMs->clearHover();
    m_model->beginFill();
}

void TfrmeBMliste::addBookmarkRows(int count)
{
    // Adding rows starts a fill when none is running.
    if (!m_model->filling())
        m_model->beginFill();
    m_model->addBookmarkRows(count);
}

void TfrmeBMliste::addSectionRow(TId keyset)
{
    if (!m_model->filling())
        m_model->beginFill();
    m_model->addSectionRow(keyset);
}

void TfrmeBMliste::setSectionsShown(bool on)
{
    m_sectionsShown = on;
    // The dialog's lists are always grouped.
    m_model->setGrouped(on || inBMprops());
}

void TfrmeBMliste::commitFill()
{
    if (!m_model->filling())
        return;
    // Only when a fill is running is anything committed.
    m_model->commitFill();
    // The selection carried over from the last fill (main list only, not for an automatic selection).
    if (!inMainForm() || autoFocused)
        return;
    QItemSelection sel;
    int start = -1;
    const int n = m_model->rowCount();
    for (int r = 0; r <= n; ++r) {
        // The store's isSelected marks (set by merkeSelBMs) are merged into row ranges; rows 2, 3,
        // 4 and 7 give 2–4 and 7. The loop runs to r == n so that the last range is closed.
        const bool on = r < n && !m_model->isKeysetRow(r) && m_dm.BM(m_model->node(r).BMid).isSelected;
        if (on && start < 0)
            start = r;
        if (!on && start >= 0) {
            sel.select(m_model->index(start, 0), m_model->index(r - 1, TBMlistModel::kColumns - 1));
            start = -1;
        }
    }
    if (!sel.isEmpty()) {
        QScopedValueRollback<bool> guard(m_selfSelecting, true);
        VTBMs->selectionModel()->select(sel, QItemSelectionModel::Select);
    }
}

int TfrmeBMliste::verticalOffset() const
{
    return VTBMs->verticalScrollBar()->value();
}

void TfrmeBMliste::setVerticalOffset(int offset)
{
    VTBMs->verticalScrollBar()->setValue(offset);
}

int TfrmeBMliste::horizontalOffset() const
{
    return VTBMs->horizontalScrollBar()->value();
}

void TfrmeBMliste::setHorizontalOffset(int offset)
{
    VTBMs->horizontalScrollBar()->setValue(offset);
}

void TfrmeBMliste::scrollToTop()
{
    VTBMs->scrollToTop();
}

void TfrmeBMliste::centerFirstSelected()
{
    const QModelIndexList sel = VTBMs->selectionModel()->selectedRows();
    if (sel.isEmpty())
        return;
    int first = sel.first().row();
    for (const QModelIndex &i : sel)
        first = std::min(first, i.row());
    // The topmost selected row is centred.
    VTBMs->scrollTo(m_model->index(first, 0), QAbstractItemView::PositionAtCenter);
}

// ---- texts -------------------------------------------------------------------------------------------

QString TfrmeBMliste::cellText(const TBMnodeData &n, int column) const
{
    // Section rows and ids no longer stored give empty text.
    if (n.isKeyset || !m_dm.checkBMinBMs(n.BMid))
        return {};
    const TBMarrayData &r = m_dm.BM(n.BMid);
    switch (column) {
    case colTitle:
        return r.title;
    case colURL:
        return r.url;
    case colComment:
        // An empty comment shows as a single space.
        return r.comment.isEmpty() ? u" "_s : r.comment;
    case colVisited:
        return formatListDate(r.visited, nowDate(), m_dateOptions, m_dateFormats);
    case colVisits:
        return QString::number(r.visits) + u' ';
    case colImported:
        return formatListDate(r.imported, nowDate(), m_dateOptions, m_dateFormats);
    case colCreated:
        return formatListDate(r.created, nowDate(), m_dateOptions, m_dateFormats);
    default:
        return {};
    }
}

QString TfrmeBMliste::hintText(const TBMnodeData &n, int column) const
{
    if (n.isKeyset || !m_dm.checkBMinBMs(n.BMid))
        return {};
    const TBMarrayData &r = m_dm.BM(n.BMid);
    switch (column) {
    case colTitle:
        return r.title;
    case colURL:
        return r.url;
    case colComment:
        return r.comment;
    case colVisited:
        // Hints use the full default date and time form, not the shortened list form.
        return formatDefaultDateTime(r.visited, m_dateFormats);
    case colVisits:
        return QString::number(r.visits) + u" visits"_s;
    case colImported:
        return formatDefaultDateTime(r.imported, m_dateFormats);
    case colCreated:
        return formatDefaultDateTime(r.created, m_dateFormats);
    default:
        return {};
    }
}

int TfrmeBMliste::secTitleIconCount() const
{
    if (!m_showButtons)
        return 0;
    // The take-over button is always there when buttons are on, plus one each for the open-all and
    // set-as-filter options.
    return 1 + (m_showOpenAll ? 1 : 0) + (m_showSetAsFilter ? 1 : 0);
}

bool TfrmeBMliste::titleButtonsActive() const
{
    // Only in the main list, not in the recycle bin view, and only with at least one button.
    return inMainForm() && !(m_owner && m_owner->recBinView()) && secTitleIconCount() > 0;
}

TfrmeBMliste::ButtonRanges TfrmeBMliste::sectionButtonRanges() const
{
    ButtonRanges b;
    if (!titleButtonsActive())
        return b;
    const int k = secTitleIconCount();
    const int h = VTBMs->rowHeightPx() - 1;
    // Button width is 1.4 times the row height less 1; for row height 21 that is 28, and with
    // three buttons ending at 600: take-over 516–544, set-as-filter 544–572, open-all 572–600.
    const int w = int(h * 1.4);
    int right = VTBMs->viewport()->width();
    int lastEdge = 0;
    const QHeaderView *hdr = VTBMs->header();
    for (int c = 0; c < TBMlistModel::kColumns; ++c)
        if (!hdr->isSectionHidden(c))
            lastEdge = std::max(lastEdge, hdr->sectionViewportPosition(c) + hdr->sectionSize(c));
    // Ends at the right edge of the last visible column, so the buttons move with horizontal
    // scrolling, and never past the viewport.
    right = std::min(right, lastEdge);
    b.width = w;
    b.count = k;
    b.takeOver[0] = right - w * k;
    b.takeOver[1] = right - w * (k - 1);
    if (m_showOpenAll) {
        if (m_showSetAsFilter) {
            b.setAsFilter[0] = right - w * (k - 1);
            b.setAsFilter[1] = right - w * (k - 2);
        }
        b.openAll[0] = right - w;
        b.openAll[1] = right;
    } else if (m_showSetAsFilter) {
        b.setAsFilter[0] = right - w;
        b.setAsFilter[1] = right;
    }
    return b;
}

void TfrmeBMliste::setEditing(bool on)
{
    m_editing = on;
    // Disabling the copy action leaves Ctrl+C to the cell editor.
    Actn_copyURLonly->setEnabled(!on);
}

// ---- commands -----------------------------------------------------------------------------------------

void TfrmeBMliste::sectionTitleClicked(int row, int x, bool ctrl)
{
    clickedSection = row;
    const ButtonRanges b = sectionButtonRanges();
    // A range with a negative start counts as absent, and the bounds are strict, so the border
    // pixel between two buttons belongs to neither.
    auto inside = [x](const int(&r)[2]) { return r[0] >= 0 && x > r[0] && x < r[1]; };
    if (inside(b.takeOver)) {
        // The take-over menu with this section's tags.
        clickedSection = row;
        Actn_TakeOverUseTags->trigger();
        return;
    }
    if (inside(b.openAll)) {
        openURLsOfCurrentSection();
        return;
    }
    if (inside(b.setAsFilter)) {
        setKSsAddKWsAsRoot();
        return;
    }
    // A click outside the buttons toggles the section's selection; with Ctrl it is added to the
    // existing selection.
    selectAllOfCurrentSection(row, !ctrl, true);
}

void TfrmeBMliste::openSelectedBMs()
{
    const TIdList ids = selectedBMs();
    if (!ids.isEmpty() && m_owner)
        m_owner->openBookmarks(ids);
}

void TfrmeBMliste::openURLsOfCurrentSection()
{
    if (!m_sectionsShown)
        return;
    // The clicked section comes before the focused row.
    int row = clickedSection >= 0 ? clickedSection : focusedRow();
    if (row < 0)
        return;
    if (!m_model->isKeysetRow(row)) {
        const TId ks = m_model->node(row).KSid;
        // From a bookmark row the loop walks up to its section row.
        while (row > 0 && !(m_model->isKeysetRow(row) && m_model->node(row).KSid == ks))
            --row;
    }
    selectAllOfCurrentSection(row, true, false);
    // Many tabs at once only when the user says so.
    const int n = selectedCount();
    // Above kOpenWithoutAsking selected rows, the user is asked first.
    if (n > kOpenWithoutAsking && !askOkCancel(u"qOpenManyURLs"_s, QString::number(n)))
        return;
    openSelectedBMs();
}

void TfrmeBMliste::setKSsAddKWsAsRoot()
{
    const int row = clickedSection >= 0 ? clickedSection : focusedRow();
    if (row >= 0 && m_owner)
        m_owner->setBMsKWsAsFilter(m_model->node(row).KSid, 1);
}

void TfrmeBMliste::headerClicked(int column)
{
    // The same column flips the order; a new column sorts ascending for columns 0 to 2 and
    // descending from column 3 on.
    Qt::SortOrder order;
    if (column == m_model->sortColumn())
        order = m_model->sortOrder() == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    else
        order = column >= 3 ? Qt::DescendingOrder : Qt::AscendingOrder;
    m_model->sort(column, order);
    VTBMs->header()->setSortIndicator(column, order);
}

void TfrmeBMliste::dropRowsOnto(int row)
{
    if (row < 0 || row >= m_model->rowCount())
        return;
    const TId ks = m_model->node(row).KSid;
    // The selected bookmarks move to the keyset of the row they were dropped on.
    m_dm.setKSforBMs(ks, selectedBMs());
    if (m_owner)
        m_owner->UpdateAll(smKeep);
}

void TfrmeBMliste::dropTagOnto(int row, TId tag)
{
    if (row < 0 || m_model->isKeysetRow(row) || !m_dm.checkKWinKWs(tag))
        return;
    // Dropped on an unselected row, that row becomes the only selection, so the tag goes to that
    // bookmark.
    if (!VTBMs->selectionModel()->isRowSelected(row, {}))
        selectRow(row, true);
    if (m_owner)
        m_owner->addKWtoSelBMs(tag);
}

bool TfrmeBMliste::writeCell(int row, int column, const QString &text)
{
    // Only the main list, and only the columns from title to comment, can be written.
    if (!inMainForm() || row < 0 || row >= m_model->rowCount() || column < colTitle || column > colComment)
        return false;
    const TBMnodeData &n = m_model->node(row);
    if (n.isKeyset || !m_dm.checkBMinBMs(n.BMid))
        return false;
    const TId bm = n.BMid;
    switch (column) {
    case colTitle:
        // Unchanged text returns false and marks nothing modified; true means the store was
        // changed.
        if (m_dm.BM(bm).title == text)
            return false;
        m_dm.setBMtitle(bm, text);
        break;
    case colURL: {
        const QString url = text.trimmed();
        if (m_dm.BM(bm).url == url)
            return false;
        // An address is stored once: the edit is refused when another bookmark has it.
        const TId other = m_dm.locateURL(url);
        if (other != kNoId && other != bm) {
            showText(u"msgURLschonDa"_s);
            return false;
        }
        m_dm.setBMurl(bm, url);
        break;
    }
    case colComment:
        if (m_dm.BM(bm).comment == text)
            return false;
        m_dm.setBMcomment(bm, text);
        break;
    default:
        return false;
    }
    m_dm.dataModified = true;
    return true;
}

// ---- IEditHost --------------------------------------------------------------------------------------

void TfrmeBMliste::merkeSelBMs()
{
    // The store's marks are cleared and set for the selected bookmarks; commitFill restores the
    // selection from them.
    m_dm.resetBMsIsSelected();
    for (TId bm : selectedBMs())
        if (m_dm.checkBMinBMs(bm))
            m_dm.BMw(bm).isSelected = true;
}

void TfrmeBMliste::restoreListPosition(TId focusBMid, qint32 scrollOffset)
{
    if (m_owner)
        m_owner->UpdateAll(smRestoreOffset, scrollOffset, true, focusBMid);
}

// ---- notifications from the view -----------------------------------------------------------------------

void TfrmeBMliste::notifySelectionChanged(int changedRow)
{
    // Only a change from outside an update and outside the frame's own selecting makes an
    // automatic selection the user's.
    if (!updating && !m_selfSelecting) {
        // Our own automatic selection is not a change by the user.
        autoFocused = false;
        autoFocusJustSet = false;
    }
    lastChangedNode = changedRow;
    // The row is remembered in every case; the owner hears of it only in an initialised main list
    // outside an update.
    if (!inMainForm() || !m_owner || !m_initialised || updating)
        return;
    m_owner->displaySelectedCount();
    m_owner->UpdateDirectTags(true);
    if (changedRow >= 0)
        m_owner->selectionChangedByUser();
}

void TfrmeBMliste::notifyCurrentChanged(int row)
{
    if (inMainForm() && m_owner && m_initialised && !updating)
        m_owner->setStatusBarText(row, false);
}

void TfrmeBMliste::notifyHoverChanged(int row)
{
    if (inMainForm() && m_owner && m_initialised)
        m_owner->setStatusBarText(row, row >= 0);
}

void TfrmeBMliste::notifyScrolled()
{
    if (inMainForm() && m_owner && m_initialised) {
        m_owner->displaySelectedCount();
        m_owner->listScrolled(verticalOffset());
    }
}

void TfrmeBMliste::setDescriptionWidth(int w)
{
    // At least 16 pixels.
    m_descrWidth = std::max(16, w);
    stretchDescription();
}

void TfrmeBMliste::stretchDescription()
{
    // The guard stops the recursion through sectionResized.
    if (m_stretching)
        return;
    QScopedValueRollback<bool> guard(m_stretching, true);
    const QHeaderView *h = VTBMs->header();
    int others = 0;
    for (int c = 0; c < TBMlistModel::kColumns; ++c)
        if (c != colTitle && !h->isSectionHidden(c))
            others += h->sectionSize(c);
    const int room = VTBMs->viewport()->width() - others;
    // In the main list the description fills the remaining width but never drops below the user's
    // width; the dialog's lists use that width alone. Example: viewport 900, other columns 500,
    // width 200 gives 400.
    VTBMs->header()->resizeSection(colTitle, std::max(m_descrWidth, inMainForm() ? room : 0));
}

void TfrmeBMliste::notifyResized()
{
    stretchDescription();
    if (inMainForm() && m_owner && m_initialised)
        m_owner->displaySelectedCount();
}
