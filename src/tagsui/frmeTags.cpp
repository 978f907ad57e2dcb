// TframeTags: construction, layout by mode, the update cycle and the focus memory.
#include "tagsui/frmeTags.h"

#include "app/crkTools.h"
#include "app/crkTools_localize.h"
#include "app/crkTools_menus.h"
#include "base/zbtOptions.h"
#include "tagsui/zbtA2ZButton.h"
#include "tagsui/zbtTagList.h"
#include "tagsui/zbtVclColor.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {
// Used whenever setHost receives null, so m_host always points at a host and the no-op defaults
// below stand in.
ITagsFrameHost g_defaultHost;
// Remembered sort tab, shared by every frame. setLastSortTab clamps it to 0..3, the indexes of the
// four tabs.
int g_lastSortTab = 0;
// One vertical offset of the available lists, shared by all frames.
qint32 g_availScrollSlot = 0;
// A tag click changed the filter: the update that follows keeps the offset recorded before.
bool g_tagClickUpdate = false;
} // namespace

// Shared by all frames: the context-menu handler writes the tag under the mouse here, and the tag
// dialog reads contextTagID from it.
TTagsContext TframeTags::context;

// ---- host defaults ---------------------------------------------------------------------------

void ITagsFrameHost::updateAll(TScrollMode) { }

void ITagsFrameHost::assignedKWsDirectChange(TId, TId, bool, const TtagZset &) { }

bool ITagsFrameHost::a2zBarsVisible() const
{
    // When the option has never been stored, the bars count as visible.
    return readOptionBool(u"A2ZButtonBarsVisible"_s, true);
}

QFont ITagsFrameHost::hostFont() const
{
    return QApplication::font();
}

// ---- process-wide ----------------------------------------------------------------------------

int TframeTags::lastSortTab()
{
    return g_lastSortTab;
}

void TframeTags::setLastSortTab(int tab)
{
    // A value of 7 becomes 3, and -1 becomes 0.
    g_lastSortTab = std::clamp(tab, 0, 3);
}

void TframeTags::endTagClickUpdate()
{
    // Clears the flag without an update. UpdateAll clears it too, after its refresh.
    g_tagClickUpdate = false;
}

void TframeTags::markTagClick()
{
    // Tells the next UpdateAll not to record the current offset of the available list, so the
    // offset recorded before the click is restored.
    g_tagClickUpdate = true;
}

TId TframeTags::draggedTagID(const QMimeData *mime)
{
    const QString type = QString::fromLatin1(kTagMimeType);
    if (!mime || !mime->hasFormat(type))
        return kNoId;
    bool ok = false;
    // The payload is read as decimal text. "12" gives 12, while non-numeric text, 0 or a negative
    // number give -1.
    const int id = mime->data(type).toInt(&ok);
    return ok && id > 0 ? id : kNoId;
}

// ---- construction ----------------------------------------------------------------------------

TframeTags::TframeTags(TDM &dm, QWidget *parent)
    : QWidget(parent)
    , m_dm(dm)
    , m_host(&g_defaultHost)
    , m_zset(&dm.currentFilterSet)
{
    setProperty("zbtFormName", u"frameTags"_s);
    m_listFont = font();
    // The font's pixel size times 1.333, truncated and at least 1. For example, 13 px gives 17.
    m_rowHeight = std::max(1, int(std::trunc(std::abs(QFontInfo(m_listFont).pixelSize()) * 1.333)));

    // The A-Z bar: the tag-sets button, below it the column of letter buttons and the "..." button.
    Pnl_A2Z = new QWidget(this);
    Pnl_A2Z->setObjectName(u"Pnl_A2Z"_s);
    SpdBttn_Sets = new TA2ZButton(Pnl_A2Z);
    SpdBttn_Sets->setObjectName(u"SpdBttn_Sets"_s);
    SpdBttn_Sets->setText(u"TS"_s);
    Pnl_A2Zbuttons = new QWidget(Pnl_A2Z);
    Pnl_A2Zbuttons->setObjectName(u"Pnl_A2Zbuttons"_s);
    // Watched for Resize, so the letter buttons are reorganized whenever the panel's size changes.
    Pnl_A2Zbuttons->installEventFilter(this);
    for (int i = 0; i < kMaxA2ZButtons; ++i) {
        auto *b = new TA2ZButton(Pnl_A2Zbuttons);
        b->setObjectName(u"SpdBttn_A2Z"_s + QString::number(i + 1));
        // Each letter button reports its index, and the "..." button reports -1 to the same
        // handler.
        connect(b, &QAbstractButton::clicked, this, [this, i] { a2zButtonClicked(i); });
        SpdBttn_A2Z[size_t(i)] = b;
    }
    SpdBttn_A2Zrest = new TA2ZButton(Pnl_A2Zbuttons);
    SpdBttn_A2Zrest->setObjectName(u"SpdBttn_A2Zrest"_s);
    SpdBttn_A2Zrest->setText(u"..."_s);
    connect(SpdBttn_A2Zrest, &QAbstractButton::clicked, this, [this] { a2zButtonClicked(-1); });
    connect(SpdBttn_Sets, &QAbstractButton::clicked, this, [this] { m_host->tagSetsMenu(this, SpdBttn_Sets); });
    auto *a2zLayout = new QVBoxLayout(Pnl_A2Z);
    a2zLayout->setContentsMargins(0, 0, 0, 0);
    a2zLayout->setSpacing(0);
    a2zLayout->addWidget(SpdBttn_Sets);
    a2zLayout->addWidget(Pnl_A2Zbuttons, 1);

    // Header of the extended tab's frames.
    Pnl_Header = new QWidget(this);
    Pnl_Header->setObjectName(u"Pnl_Header"_s);
    // One caption per extended mode; Initialisieren shows the frame's own.
    auto *headerLayout = new QHBoxLayout(Pnl_Header);
    headerLayout->setContentsMargins(2, 0, 0, 0);
    // Three labels are built once, hidden, and their order AND, OR, NOT matters. Initialisieren
    // picks one by mode minus tfmFilterAND, which requires the three modes to follow each other in
    // that order.
    for (const QString &name : {u"Lbl_HeaderAND"_s, u"Lbl_HeaderOR"_s, u"Lbl_HeaderNOT"_s}) {
        auto *l = new QLabel(Pnl_Header);
        l->setObjectName(name);
        QFont bold = l->font();
        bold.setBold(true);
        l->setFont(bold);
        l->hide();
        headerLayout->addWidget(l, 1);
        m_headerLabels.push_back(l);
    }
    Lbl_Header = m_headerLabels.front();
    SpdBttn_Clr = new QToolButton(Pnl_Header);
    SpdBttn_Clr->setObjectName(u"SpdBttn_Clr"_s);
    SpdBttn_Clr->setText(u"Clr"_s);
    SpdBttn_Clr->setAutoRaise(true);
    SpdBttn_Clr->setFocusPolicy(Qt::NoFocus);
    connect(SpdBttn_Clr, &QToolButton::clicked, this, &TframeTags::clearGroup);
    headerLayout->addWidget(SpdBttn_Clr);

    VTselectedTags = new TTagListView(dm, this);
    VTselectedTags->setObjectName(u"VTselectedTags"_s);
    VTavailTags = new TTagListView(dm, this);
    VTavailTags->setObjectName(u"VTavailTags"_s);
    // Only the available list supports incremental search and drag, with copy as the drop action.
    // The selected list is a drop source for nothing.
    VTavailTags->incrementalSearch = true;
    VTavailTags->setDragEnabled(true);
    VTavailTags->setDragDropMode(QAbstractItemView::DragOnly);
    VTavailTags->setDefaultDropAction(Qt::CopyAction);
    for (TTagListView *list : {VTselectedTags, VTavailTags}) {
        // Each callback captures its own list, so a shared handler knows which list sent the
        // event.
        list->onRowClicked = [this, list](int row, int column) { listClicked(list, row, column); };
        list->onRowDoubleClicked = [this, list](int row, int column) { listDoubleClicked(list, row, column); };
        list->onKey = [this, list](QKeyEvent *e) { return listKey(list, e); };
        list->onContextMenu = [this, list](int row, const QPoint &pos) {
            // The tag under the mouse is stored in the static context before the menu opens,
            // because menu actions read it from there. An empty spot stores id -1, row -1 and
            // disabled.
            const TagNodeData *n = list->tagModel()->node(row);
            context.contextTagID = n ? n->tagID : kNoId;
            context.contextRow = n ? n->row : -1;
            context.contextRowEnabled = n && n->enabled;
            if (n)
                list->focusRow(row);
            m_host->tagsPopupMenu(this, list == VTavailTags, pos);
        };
    }
    VTavailTags->onDragStarted = [this] { m_host->tagDragStarted(); };
    VTavailTags->onDragEnded = [this] { m_host->tagDragEnded(); };

    TabSet_Sort = new QTabBar(this);
    TabSet_Sort->setObjectName(u"TabSet_Sort"_s);
    TabSet_Sort->setDrawBase(false);
    TabSet_Sort->setExpanding(false);
    TabSet_Sort->setFocusPolicy(Qt::NoFocus);
    for (const QString &t : {u"Top"_s, u"Recent"_s, u"Assoc."_s, u"New"_s})
        TabSet_Sort->addTab(t);
    connect(TabSet_Sort, &QTabBar::currentChanged, this, [this](int i) {
        // currentChanged reports -1 when no tab is current, and that case is ignored.
        if (i >= 0)
            changeSortierTab(i);
    });

    Pnl_NewTag = new QWidget(this);
    Pnl_NewTag->setObjectName(u"Pnl_NewTag"_s);
    Lbl_NewTag = new QLabel(u"Create new tag and assign it"_s, Pnl_NewTag);
    Lbl_NewTag->setObjectName(u"Lbl_NewTag"_s);
    Edit_NewTag = new QLineEdit(Pnl_NewTag);
    Edit_NewTag->setObjectName(u"Edit_NewTag"_s);
    Edit_NewTag->setMaxLength(40);
    // Key presses in the entry and the TopTag box go through eventFilter to newTagKey.
    Edit_NewTag->installEventFilter(this);
    connect(Edit_NewTag, &QLineEdit::textChanged, this, [this] { newTagChanged(); });
    ChkBx_TopTag = new QCheckBox(u"TopTag"_s, Pnl_NewTag);
    ChkBx_TopTag->setObjectName(u"ChkBx_TopTag"_s);
    ChkBx_TopTag->installEventFilter(this);
    Bttn_NewTag = new QPushButton(Pnl_NewTag);
    Bttn_NewTag->setObjectName(u"Bttn_NewTag"_s);
    Bttn_NewTag->setEnabled(false);
    connect(Bttn_NewTag, &QPushButton::clicked, this, &TframeTags::commitNewTag);
    Lbl_SimilarTags = new QLabel(u"Existing similar tags"_s, Pnl_NewTag);
    Lbl_SimilarTags->setObjectName(u"Lbl_SimilarTags"_s);
    auto *entryRow = new QHBoxLayout;
    entryRow->addWidget(Edit_NewTag, 1);
    entryRow->addWidget(ChkBx_TopTag);
    auto *newTagLayout = new QVBoxLayout(Pnl_NewTag);
    newTagLayout->setContentsMargins(2, 2, 2, 0);
    newTagLayout->setSpacing(2);
    newTagLayout->addWidget(Lbl_NewTag);
    newTagLayout->addLayout(entryRow);
    newTagLayout->addWidget(Bttn_NewTag);
    newTagLayout->addWidget(Lbl_SimilarTags);

    m_lists = new QWidget(this);
    auto *listsLayout = new QVBoxLayout(m_lists);
    listsLayout->setContentsMargins(0, 0, 0, 0);
    listsLayout->setSpacing(2);
    listsLayout->addWidget(Pnl_Header);
    listsLayout->addWidget(VTselectedTags);
    listsLayout->addWidget(TabSet_Sort);
    listsLayout->addWidget(Pnl_NewTag);
    // Only the available list stretches. The header, tabs and new-tag panel stay hidden until
    // Initialisieren or other code shows them.
    listsLayout->addWidget(VTavailTags, 1);
    Pnl_Header->hide();
    TabSet_Sort->hide();
    Pnl_NewTag->hide();

    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(2);
    outer->addWidget(Pnl_A2Z);
    outer->addWidget(m_lists, 1);

    // m_initialised is still false here, so the A-Z captions are left for Initialisieren.
    setFonts(m_listFont, m_rowHeight);
}

TframeTags::~TframeTags() = default;

void TframeTags::setHost(ITagsFrameHost *host)
{
    // Passing null restores the default host.
    m_host = host ? host : &g_defaultHost;
}

void TframeTags::layoutForMode()
{
    auto *outer = static_cast<QHBoxLayout *>(layout());
    // Both widgets are taken out and put back in order: the A-Z bar sits left of the lists in
    // filter modes and right of them otherwise.
    outer->removeWidget(Pnl_A2Z);
    outer->removeWidget(m_lists);
    if (isFilterMode()) {
        outer->addWidget(Pnl_A2Z);
        outer->addWidget(m_lists, 1);
    } else {
        outer->addWidget(m_lists, 1);
        outer->addWidget(Pnl_A2Z);
    }
}

void TframeTags::Initialisieren(TagsFrameMode mode, TagsFrameHost host)
{
    m_mode = mode;
    m_hostKind = host;
    // 1 for the OR frame, 2 for NOT, 0 for every other mode.
    m_aonPart = mode == tfmFilterOR ? 1 : mode == tfmFilterNOT ? 2 : 0;
    // Points at a set owned by the store. All filter modes share currentFilterSet, so their frames
    // show one filter.
    m_zset = isFilterMode() ? &m_dm.currentFilterSet
        : mode == tfmAssign ? &m_dm.currentAssignSet
                            : &m_dm.currentSelectSet;

    const bool extended = mode == tfmFilterAND || mode == tfmFilterOR || mode == tfmFilterNOT;
    Pnl_Header->setVisible(extended);
    for (size_t i = 0; i < m_headerLabels.size(); ++i)
        m_headerLabels[i]->setVisible(extended && int(i) == mode - tfmFilterAND);
    if (extended)
        Lbl_Header = m_headerLabels[size_t(mode - tfmFilterAND)];
    Pnl_NewTag->hide();
    // The sort tabs appear outside filter modes only. Filter modes select whole rows, and the
    // others single cells.
    TabSet_Sort->setVisible(!isFilterMode());
    const auto behaviour = isFilterMode() ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems;
    VTselectedTags->setSelectionBehavior(behaviour);
    VTavailTags->setSelectionBehavior(behaviour);
    SpdBttn_Sets->setVisible(mode != tfmSelect);
    layoutForMode();
    localizeForm(this);
    Edit_NewTag->setPlaceholderText(Edit_NewTag->toolTip());
    updateLooks();
    registerMenuKind();
    // Set before the caption and tab steps, because UpdateAll returns early until this flag is
    // true.
    m_initialised = true;
    setA2ZbuttonsCaptions();
    if (!isFilterMode()) {
        // The select-tags dialog always starts on the first tab; the others on the tab last used.
        const int tab = mode == tfmSelect ? 0 : g_lastSortTab;
        // g_lastSortTab is restored after the call, so choosing the start tab here leaves the
        // remembered tab unchanged.
        const int keep = g_lastSortTab;
        changeSortierTab(tab);
        g_lastSortTab = keep;
    }
    setA2ZbarVisible();
}

void TframeTags::vorZeigen()
{
    organizeA2Zbuttons();
    checkSetA2ZbuttonsEnabled();
    {
        // Clearing with signals blocked keeps newTagChanged from running. The button is disabled
        // directly below instead.
        const QSignalBlocker block(Edit_NewTag);
        Edit_NewTag->clear();
    }
    setTabsMode();
    Bttn_NewTag->setEnabled(false);
    Bttn_NewTag->setText(getText(m_mode == tfmAssign ? u"txtCreateAndAssign"_s : u"txtCreateAndSelect"_s));
    UpdateAll();
}

void TframeTags::setTabsMode()
{
    // Setting the index this way does not fire currentChanged, so changeSortierTab does not run
    // again.
    const QSignalBlocker block(TabSet_Sort);
    TabSet_Sort->setCurrentIndex(int(m_sortFilterMode.sortMode));
}

void TframeTags::setFonts(const QFont &listFont, int rowHeight)
{
    // The frame's own widgets use the system font, while the two lists take the given font.
    setFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
    m_listFont = listFont;
    m_rowHeight = std::max(1, rowHeight);
    for (TTagListView *list : {VTselectedTags, VTavailTags}) {
        list->setFont(listFont);
        list->tagModel()->setListFont(listFont);
        list->tagDelegate()->rowHeight = m_rowHeight;
        // Column 0 is made exactly one row height wide, and setColumnsSichtbar repeats this.
        list->header()->resizeSection(0, m_rowHeight);
        // Rows took their height from the old delegate value.
        list->doItemsLayout();
    }
    setVTsHeights();
    if (m_initialised)
        setA2ZbuttonsCaptions();
}

void TframeTags::updateLooks()
{
    TTagListLook avail, selected;
    // The OR frame shows association counts, and the other filter modes show filtered counts.
    // Outside filter modes, rows get the association background instead.
    if (isFilterMode())
        avail.counts = m_mode == tfmFilterOR ? TTagListLook::AssocCounts : TTagListLook::FilteredCounts;
    selected.commaBeforeOr = m_mode == tfmFilterMain;
    selected.groupStyles = m_mode == tfmFilterMain || m_mode == tfmAssign;
    avail.groupStyles = m_mode == tfmAssign;
    avail.partlyItalic = selected.partlyItalic = m_mode == tfmAssign;
    avail.assocBackground = !isFilterMode();
    if (avail.assocBackground) {
        avail.assocColor = vclColor(readOptionText(u"AssocKWsColor"_s, u"clInfoBk"_s), palette());
        // An option value that names no valid color falls back to clInfoBk.
        if (!avail.assocColor.isValid())
            avail.assocColor = vclColor(u"clInfoBk"_s, palette());
    }
    VTavailTags->tagModel()->setLook(avail);
    VTselectedTags->tagModel()->setLook(selected);
}

// ---- update cycle ----------------------------------------------------------------------------

void TframeTags::UpdateAll()
{
    if (!m_initialised)
        return;
    // Assign mode is locked while the edited bookmark is in the recycle bin, and filter modes
    // while the host shows the recycle bin. The select mode is never locked.
    if (m_mode == tfmAssign) {
        // Looked up, not created: a refresh must not add the recycle-bin tag to the data.
        m_recycleBinTagID = m_dm.recBinIDnoCreate();
        m_lockedByRecycleBin = m_host->editedBMinRecBin();
    } else if (isFilterMode()) {
        m_lockedByRecycleBin = m_host->recBinView();
    } else {
        m_lockedByRecycleBin = false;
    }
    // Painting is off during the refill and back on at the end. An early return would leave both
    // lists without updates.
    VTselectedTags->setUpdatesEnabled(false);
    VTavailTags->setUpdatesEnabled(false);
    // The offset is recorded before the refill and set back in UpdateAvailTags. After a tag click,
    // the offset recorded before the click is used instead.
    if (!g_tagClickUpdate)
        g_availScrollSlot = VTavailTags->verticalScrollBar()->value();
    updateLooks();
    setVTsHeights();
    UpdateAvailTags();
    fillVTselectedTags();
    if (m_hostKind == tfhMainWindow)
        m_host->setHomeEnabled(!m_dm.currentFilterSet.rows.isEmpty());
    setColumnsSichtbar();
    // Focus leaves a list that became empty. It moves to the available list only when that list
    // has rows.
    if (VTavailTags->hasFocus() && VTavailTags->rowCountShown() == 0)
        VTselectedTags->setFocus();
    else if (VTselectedTags->hasFocus() && VTselectedTags->rowCountShown() == 0 && VTavailTags->rowCountShown() > 0)
        VTavailTags->setFocus();
    if (m_mode == tfmAssign)
        enableAssignElements();
    else
        checkSetA2ZbuttonsEnabled();
    if (m_hostKind == tfhBMprops)
        m_host->manageRecBinStatus(m_lockedByRecycleBin);
    VTselectedTags->setUpdatesEnabled(true);
    VTavailTags->setUpdatesEnabled(true);
    g_tagClickUpdate = false;
}

void TframeTags::UpdateAvailTags()
{
    fillVTavailTags();
    // QScrollBar clamps the value, so an offset past the end of a shorter list stops at the last
    // position.
    VTavailTags->verticalScrollBar()->setValue(g_availScrollSlot);
}

void TframeTags::setVTsHeights()
{
    int n = 0;
    // Tags are counted per group: NOT rows count as 2, OR or singleOR rows as 1, and all others as
    // 0. The largest count sets the height of all three frames. Counts of 2, 5 and 0 give 5 rows.
    if (m_mode == tfmFilterAND || m_mode == tfmFilterOR || m_mode == tfmFilterNOT) {
        // The three frames of the extended tab stay level.
        int counts[3] = {0, 0, 0};
        for (const TfilterZeile &z : std::as_const(m_zset->rows)) {
            const int g = z.group == TFilterGroup::Not ? 2 : (z.group == TFilterGroup::Or || z.singleOR) ? 1 : 0;
            counts[g] += int(z.tags.size());
        }
        n = std::max({counts[0], counts[1], counts[2]});
    } else {
        for (const TfilterZeile &z : std::as_const(m_zset->rows))
            n += int(z.tags.size());
    }
    // Between 3 and 10 rows are shown. For example, 14 tags give 10 rows, plus the frame border
    // above and below.
    const int rows = std::clamp(n, 3, 10);
    VTselectedTags->setFixedHeight(rows * m_rowHeight + 2 * VTselectedTags->frameWidth());
}

void TframeTags::setColumnsSichtbar()
{
    // The direct column is shown only in the main filter frame, and only while the host shows
    // direct buttons.
    const bool direct = m_mode == tfmFilterMain && m_host->directButtonsVisible();
    for (TTagListView *list : {VTselectedTags, VTavailTags}) {
        list->setColumnHidden(0, !direct);
        list->header()->resizeSection(0, m_rowHeight);
    }
    setA2ZbarVisible();
}

void TframeTags::enableAssignElements()
{
    // The list, entry and tabs work only when assignment is possible and not locked. The whole
    // frame is disabled when assignment is impossible, and its entry is cleared.
    const bool on = m_assignPossible && !m_lockedByRecycleBin;
    for (QWidget *w :
        std::initializer_list<QWidget *> {VTavailTags, Edit_NewTag, ChkBx_TopTag, TabSet_Sort, SpdBttn_Sets})
        w->setEnabled(on);
    setEnabled(m_assignPossible);
    if (!m_assignPossible) {
        const QSignalBlocker block(Edit_NewTag);
        Edit_NewTag->clear();
    }
    if (on)
        updateNewTagButton();
    else
        Bttn_NewTag->setEnabled(false);
    checkSetA2ZbuttonsEnabled();
}

void TframeTags::initNewTag()
{
    // Clearing an enabled entry fires textChanged, which runs newTagChanged.
    if (Edit_NewTag->isEnabled())
        Edit_NewTag->clear();
}

// ---- focus memory ----------------------------------------------------------------------------

void TframeTags::setFocusedVTandSelTagID()
{
    // The available list is checked first. When neither list has focus, no list is stored and the
    // id is -1.
    m_lastFocusedList = VTavailTags->hasFocus() ? VTavailTags : VTselectedTags->hasFocus() ? VTselectedTags : nullptr;
    m_lastFocusedTagID = kNoId;
    if (!m_lastFocusedList)
        return;
    const QModelIndexList sel = m_lastFocusedList->selectionModel()->selectedRows(1);
    if (!sel.isEmpty())
        if (const TagNodeData *n = m_lastFocusedList->tagModel()->node(sel.first().row()))
            m_lastFocusedTagID = n->tagID;
}

void TframeTags::focusLastFocusedVTandSelTagID()
{
    if (!m_lastFocusedList)
        return;
    m_lastFocusedList->setFocus();
    // With no stored id, only the list gets focus.
    if (m_lastFocusedTagID <= 0)
        return;
    // The row is found by tag id, because an update may have moved it. When the tag is gone, only
    // the list gets focus.
    const auto &rows = m_lastFocusedList->tagModel()->rows();
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].tagID == m_lastFocusedTagID) {
            m_lastFocusedList->focusRow(int(i));
            m_lastFocusedList->scrollTo(m_lastFocusedList->tagModel()->index(int(i), 1));
            return;
        }
    }
}

bool TframeTags::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Pnl_A2Zbuttons && event->type() == QEvent::Resize) {
        organizeA2Zbuttons();
        checkSetA2ZbuttonsEnabled();
    } else if ((watched == Edit_NewTag || watched == ChkBx_TopTag) && event->type() == QEvent::KeyPress) {
        // Returning true consumes the key when newTagKey handled it. Other keys go on to the
        // default handling.
        if (newTagKey(watched, static_cast<QKeyEvent *>(event)))
            return true;
    }
    return QWidget::eventFilter(watched, event);
}
