/*
 * Shows the tag rows of a frame in two columns: a painted button in column 0 and the tag text in
 * column 1. The frame fills the model with TagNodeData rows through setRows, or edits them in
 * place through rowsForUpdate followed by rowsChanged. The model reads each tag's title, counts
 * and flags from the store whenever the view asks, so a store change shows on the next repaint.
 * The view reports clicks, double clicks, keys, context menus and drags through its std::function
 * members and runs the prefix search on its own.
 */
#include "tagsui/zbtTagList.h"

#include "app/crkTools.h"

#include <QApplication>
#include <QDrag>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

using namespace Qt::StringLiterals;

// ---- model ----------------------------------------------------------------------------------

TTagListModel::TTagListModel(const TDM &dm, QObject *parent)
    : QAbstractTableModel(parent)
    , m_dm(dm)
{ }

void TTagListModel::setRows(std::vector<TagNodeData> &&rows)
{
    // A reset drops the view's current index and selection, so the caller focuses a row again
    // afterwards if it needs one.
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

void TTagListModel::rowsChanged()
{
    // Same rows, new order or marks: a layout change keeps the view's focus on the same tag.
    Q_EMIT layoutAboutToBeChanged();
    Q_EMIT layoutChanged();
}

const TagNodeData *TTagListModel::node(int row) const
{
    // A negative row, such as the -1 from focusedRow when nothing is focused, gives null.
    if (row < 0 || size_t(row) >= m_rows.size())
        return nullptr;
    return &m_rows[size_t(row)];
}

QString TTagListModel::tagText(const TagNodeData &n) const
{
    // A tag id that is no longer in the store shows as an empty text.
    if (!m_dm.checkKWinKWs(n.tagID))
        return {};
    const TKWarrayData &k = m_dm.KW(n.tagID);
    QString s = k.title;
    if (m_look.commaBeforeOr && n.group == quint8(TFilterGroup::Or))
        s = u","_s + s;
    switch (m_look.counts) {
    case TTagListLook::NoCounts:
        break;
    case TTagListLook::AssocCounts:
        // For the recycle-bin tag, its recBinCount is shown. For another tag with assocCount 0,
        // the count is left off when recBinCount is 3, but "(0)" is shown when recBinCount is 0.
        if (k.recBinTag)
            s += u" ("_s + QString::number(k.recBinCount) + u")"_s;
        else if (k.assocCount > 0 || k.recBinCount == 0)
            s += u" ("_s + QString::number(k.assocCount) + u")"_s;
        break;
    case TTagListLook::FilteredCounts:
        // The recycle-bin tag shows its recBinCount. A tag with filteredCount 0 and recBinCount 2
        // reads "name (RecB)", and filteredCount 5 reads "name (5)".
        if (k.recBinTag)
            s += u" ("_s + QString::number(k.recBinCount) + u")"_s;
        else if (k.filteredCount <= 0 && k.recBinCount != 0)
            s += u" (RecB)"_s;
        else
            s += u" ("_s + QString::number(k.filteredCount) + u")"_s;
        break;
    }
    return s;
}

int TTagListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int TTagListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant TTagListModel::data(const QModelIndex &index, int role) const
{
    const TagNodeData *n = index.isValid() ? node(index.row()) : nullptr;
    if (!n)
        return {};
    // The id role is answered for both columns and even when the tag has left the store, so
    // callers can always map a row back to its tag.
    if (role == kTagIdRole)
        return n->tagID;
    // Column 0 is painted entirely by the delegate; its only data is the tooltip.
    if (index.column() == 0) {
        if (role == Qt::ToolTipRole)
            return getText(u"hintDirectButton"_s);
        return {};
    }
    if (!m_dm.checkKWinKWs(n->tagID))
        return {};
    const TKWarrayData &k = m_dm.KW(n->tagID);
    switch (role) {
    case Qt::DisplayRole:
        return tagText(*n);
    case Qt::FontRole: {
        QFont f = m_font;
        f.setBold(k.topTag);
        // Italic comes from a partly assigned tag, or from an OR row when group styles are on; NOT
        // rows are struck out only with group styles.
        bool italic = m_look.partlyItalic && n->partly;
        if (m_look.groupStyles) {
            italic = italic || n->group == quint8(TFilterGroup::Or);
            f.setStrikeOut(n->group == quint8(TFilterGroup::Not));
        }
        f.setItalic(italic);
        return f;
    }
    case Qt::ForegroundRole:
        // Only an enabled recycle-bin row gets the special colour; other rows keep the view's text
        // colour.
        if (k.recBinTag && n->enabled)
            return specialColor();
        return {};
    case Qt::BackgroundRole:
        if (m_look.assocBackground && n->assoc)
            return m_look.assocColor;
        return {};
    default:
        return {};
    }
}

Qt::ItemFlags TTagListModel::flags(const QModelIndex &index) const
{
    const TagNodeData *n = index.isValid() ? node(index.row()) : nullptr;
    if (!n)
        return Qt::NoItemFlags;
    // A disabled row is shown but cannot be selected, focused by click or dragged.
    if (!n->enabled)
        return Qt::ItemNeverHasChildren;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren | Qt::ItemIsDragEnabled;
}

// ---- delegate -------------------------------------------------------------------------------

namespace {
// The direct-button picture: an arrow into a dot ("this tag alone").
const QPixmap &directButtonPicture()
{
    // Built once on the first call and kept for the program's lifetime; paint scales the 32×32
    // picture to the cell.
    static const QPixmap pm = [] {
        QPixmap p(32, 32);
        p.fill(Qt::transparent);
        QPainter g(&p);
        g.setRenderHint(QPainter::Antialiasing);
        g.setPen(Qt::NoPen);
        g.setBrush(QColor(0x1f, 0x4e, 0x9a));
        QPainterPath arrow;
        arrow.moveTo(4, 10);
        arrow.lineTo(16, 10);
        arrow.lineTo(16, 4);
        arrow.lineTo(28, 16);
        arrow.lineTo(16, 28);
        arrow.lineTo(16, 22);
        arrow.lineTo(4, 22);
        arrow.closeSubpath();
        g.drawPath(arrow);
        return p;
    }();
    return pm;
}
} // namespace

QSize TTagListDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QSize s = QStyledItemDelegate::sizeHint(option, index);
    // The height is fixed to rowHeight whatever the font, so it matches the view's uniform row
    // height.
    s.setHeight(rowHeight);
    return s;
}

void TTagListDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (index.column() != 0) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const QRect r = option.rect;
    painter->save();
    // A light top and left edge with a dark bottom and right edge make the cell look like a raised
    // button.
    painter->fillRect(r, option.palette.button());
    painter->setPen(option.palette.light().color());
    painter->drawLine(r.topLeft(), r.topRight());
    painter->drawLine(r.topLeft(), r.bottomLeft());
    painter->setPen(option.palette.dark().color());
    painter->drawLine(r.bottomLeft(), r.bottomRight());
    painter->drawLine(r.topRight(), r.bottomRight());
    // The picture is square with a 2-pixel margin on its short side. Example: a 20×16 cell gives
    // side 12, drawn 4 pixels in from the left and 2 from the top.
    const int side = std::max(0, std::min(r.width(), r.height()) - 4);
    if (side > 0) {
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        const QRect pic(r.x() + (r.width() - side) / 2, r.y() + (r.height() - side) / 2, side, side);
        painter->drawPixmap(pic, directButtonPicture());
    }
    painter->restore();
}

// ---- view -----------------------------------------------------------------------------------

TTagListView::TTagListView(const TDM &dm, QWidget *parent)
    : QTreeView(parent)
    , m_dm(dm)
{
    m_model = new TTagListModel(dm, this);
    m_delegate = new TTagListDelegate(this);
    setModel(m_model);
    setItemDelegate(m_delegate);
    setHeaderHidden(true);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTextElideMode(Qt::ElideRight);
    // Column 0 keeps a fixed width and column 1 takes the remaining width; with no horizontal
    // scroll bar, long names are elided at the right.
    header()->setStretchLastSection(true);
    header()->setMinimumSectionSize(0);
    header()->setSectionResizeMode(0, QHeaderView::Fixed);
    setDragDropMode(QAbstractItemView::NoDragDrop);
}

TId TTagListView::focusedTagID() const
{
    const TagNodeData *n = m_model->node(focusedRow());
    return n ? n->tagID : kNoId;
}

int TTagListView::focusedRow() const
{
    const QModelIndex i = currentIndex();
    return i.isValid() ? i.row() : -1;
}

void TTagListView::focusRow(int row)
{
    if (row < 0 || row >= m_model->rowCount())
        return;
    // The current index goes on column 1, and the whole row is selected with the previous
    // selection cleared.
    selectionModel()->setCurrentIndex(
        m_model->index(row, 1), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

QMimeData *TTagListView::tagMimeData() const
{
    const TId tag = focusedTagID();
    if (!m_dm.checkKWinKWs(tag))
        return nullptr;
    auto *mime = new QMimeData;
    // The payload is the id as decimal text; the caller owns the returned object.
    mime->setData(QString::fromLatin1(kTagMimeType), QByteArray::number(tag));
    return mime;
}

void TTagListView::keyboardSearch(const QString &search)
{
    if (!incrementalSearch || search.isEmpty() || m_model->rowCount() == 0)
        return;
    // Keys typed within the platform's keyboard input interval extend the search text, and a
    // longer pause starts a new one.
    const bool restart = !m_searchTimer.isValid() || m_searchTimer.elapsed() > QApplication::keyboardInputInterval();
    m_search = restart ? search : m_search + search;
    m_searchTimer.start();
    const QString needle = m_search.toLower();
    const int n = m_model->rowCount();
    // A fresh search starts below the focused row, so that typing the same letter again moves on.
    const int start = std::max(0, focusedRow() + (restart ? 1 : 0));
    for (int i = 0; i < n; ++i) {
        const int row = (start + i) % n;
        const TId tag = m_model->rows()[size_t(row)].tagID;
        if (m_dm.checkKWinKWs(tag) && m_dm.KW(tag).title.toLower().startsWith(needle)) {
            focusRow(row);
            scrollTo(m_model->index(row, 1));
            return;
        }
    }
}

void TTagListView::mousePressEvent(QMouseEvent *e)
{
    // Recorded so that a click fires only when press and release land on the same row.
    m_pressedRow = indexAt(e->position().toPoint()).row();
    QTreeView::mousePressEvent(e);
}

void TTagListView::mouseReleaseEvent(QMouseEvent *e)
{
    const QModelIndex i = indexAt(e->position().toPoint());
    const bool endsDoubleClick = m_inDoubleClick;
    m_inDoubleClick = false;
    // The base handler runs first, so the current index and selection are already updated when
    // onRowClicked is called.
    QTreeView::mouseReleaseEvent(e);
    // For a double click, Qt sends press, release, double-click and release; the first release
    // reports a click and the release after the double click is skipped.
    if (!endsDoubleClick && e->button() == Qt::LeftButton && i.isValid() && i.row() == m_pressedRow && onRowClicked)
        onRowClicked(i.row(), i.column());
}

void TTagListView::mouseDoubleClickEvent(QMouseEvent *e)
{
    const QModelIndex i = indexAt(e->position().toPoint());
    // Set here and cleared by the next release, which is the one that ends the double click.
    m_inDoubleClick = true;
    QTreeView::mouseDoubleClickEvent(e);
    if (e->button() == Qt::LeftButton && i.isValid() && onRowDoubleClicked)
        onRowDoubleClicked(i.row(), i.column());
}

void TTagListView::keyPressEvent(QKeyEvent *e)
{
    if (onKey && onKey(e))
        return;
    QTreeView::keyPressEvent(e);
}

void TTagListView::contextMenuEvent(QContextMenuEvent *e)
{
    // Outside any row, indexAt is invalid and the callback gets row -1. The base handler is never
    // called, so nothing else handles the event.
    if (onContextMenu)
        onContextMenu(indexAt(e->pos()).row(), e->globalPos());
}

void TTagListView::startDrag(Qt::DropActions)
{
    // The drag carries the focused row's tag, so a press on a row has already made that row
    // current; with no valid tag no drag starts.
    QMimeData *mime = tagMimeData();
    if (!mime)
        return;
    auto *drag = new QDrag(this);
    drag->setMimeData(mime);
    if (onDragStarted)
        onDragStarted();
    // exec blocks until the drop or cancel, so onDragStarted and onDragEnded always come as a pair
    // around it; the QDrag owns the MIME data.
    drag->exec(Qt::CopyAction);
    if (onDragEnded)
        onDragEnded();
}
