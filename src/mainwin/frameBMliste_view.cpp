// The list control of TfrmeBMliste: painting, keys, mouse, hints, drag and drop.
#include "mainwin/frameBMliste.h"

#include "app/crkTools.h"
#include "mainwin/zbtListIcons.h"
#include "mainwin/zbtTagsFrameIntf.h"
#include "tagsui/frmeTags.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QToolTip>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {
// The payload for dragging rows within the list: the selected bookmark ids as comma-separated
// numbers in UTF-8.
const QString kRowsMimeType = u"application/x-zorbith-bookmark-rows"_s;

bool isDateColumn(int c)
{
    return c == colVisited || c == colImported || c == colCreated;
}

// Links in a drop: addresses with the titles a browser gives (text/x-moz-url: address, line break, title).
QList<TDroppedLink> droppedLinks(const QMimeData *m)
{
    // Browser links are tried first; plain URLs are used only when they give no link.
    QList<TDroppedLink> links;
    if (m->hasFormat(u"text/x-moz-url"_s)) {
        const QByteArray raw = m->data(u"text/x-moz-url"_s);
        // The data is read as UTF-16 in host byte order, two bytes per character; an odd trailing
        // byte is dropped by the division.
        const QString text = QString::fromUtf16(reinterpret_cast<const char16_t *>(raw.constData()), raw.size() / 2);
        const QStringList lines = text.split(u'\n');
        // Lines alternate address and title, so the loop steps by two; a last address without a
        // title line gets an empty title.
        for (qsizetype i = 0; i + 1 < lines.size() || i < lines.size(); i += 2) {
            TDroppedLink l;
            l.url = lines.at(i).trimmed();
            l.title = i + 1 < lines.size() ? lines.at(i + 1).trimmed() : QString();
            // Empty address lines, such as a trailing line break, are skipped.
            if (!l.url.isEmpty())
                links.append(l);
        }
        if (!links.isEmpty())
            return links;
    }
    for (const QUrl &u : m->urls()) {
        TDroppedLink l;
        // Local files are given as a path, other URLs as their full text, both without a title.
        l.url = u.isLocalFile() ? u.toLocalFile() : u.toString();
        if (!l.url.isEmpty())
            links.append(l);
    }
    return links;
}
} // namespace

// Wraps the frame's pixmap for the model's header decoration on marked columns.
QIcon TfrmeBMliste::filterMarkerIcon() const
{
    return QIcon(filterMarkerPixmap());
}

// ---- delegate ----------------------------------------------------------------------------------------

TBMitemDelegate::TBMitemDelegate(TfrmeBMliste &frame)
    : QStyledItemDelegate(&frame)
    , m_frame(frame)
{ }

void TBMitemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const int col = index.column();
    // The selection keeps the highlight text colour when the list has no focus.
    opt.palette.setColor(
        QPalette::Inactive, QPalette::HighlightedText, opt.palette.color(QPalette::Active, QPalette::HighlightedText));
    const QStyle *style = opt.widget ? opt.widget->style() : QApplication::style();
    // The space left for text is the cell width minus the style's focus margin plus one pixel on
    // each side.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, opt.widget) + 1;
    const int available = opt.rect.width() - 2 * margin;
    const bool fits = opt.fontMetrics.horizontalAdvance(opt.text) <= available;
    // The delegate records whether each cell's text was cut off; viewportEvent reads these flags
    // so only shortened cells get a hint, and a cell never painted has no flag set here; only
    // columns 0 to 9 are tracked.
    if (index.row() < m_frame.model()->rowCount() && col >= 0 && col < 10)
        m_frame.model()->nodeW(index.row()).shortened[size_t(col)] = !fits;
    if (isDateColumn(col))
        opt.textElideMode = Qt::ElideNone;
    QStyledItemDelegate::paint(painter, opt, index);
    // Vertical grid line.
    painter->save();
    painter->setPen(opt.palette.color(QPalette::Mid));
    painter->drawLine(opt.rect.topRight(), opt.rect.bottomRight());
    painter->restore();
}

QSize TBMitemDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // Uniform rows: the row height of the settings, whatever the cell holds.
    return QSize(QStyledItemDelegate::sizeHint(option, index).width(), m_frame.rowHeightPx());
}

QWidget *TBMitemDelegate::createEditor(
    QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QWidget *w = QStyledItemDelegate::createEditor(parent, option, index);
    // The frame's editing flag is raised while an editor exists and lowered again in
    // destroyEditor.
    m_frame.setEditing(true);
    return w;
}

void TBMitemDelegate::updateEditorGeometry(
    QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The editor stays inside its cell.
    Q_UNUSED(option);
    // Clearing the minimum width lets the editor shrink to a narrow cell instead of spilling over
    // its neighbours.
    editor->setMinimumWidth(0);
    editor->setGeometry(m_frame.VTBMs->visualRect(index));
}

void TBMitemDelegate::destroyEditor(QWidget *editor, const QModelIndex &index) const
{
    // The editing flag is cleared before the base class destroys the editor.
    m_frame.setEditing(false);
    QStyledItemDelegate::destroyEditor(editor, index);
}

// ---- view --------------------------------------------------------------------------------------------

TBMtreeView::TBMtreeView(TfrmeBMliste &frame, QWidget *parent)
    : QTreeView(parent)
    , m_frame(frame)
{
    // The tree shows a flat list: no root decoration, no expanding, and rows of one height.
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    // Whole rows are selected, several at once with Ctrl or Shift.
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Mouse tracking is needed so mouseMoveEvent sees hover without a pressed button, for the
    // section buttons.
    setMouseTracking(true);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(false);
    setDragDropMode(QAbstractItemView::DragDrop);
    // Rows dragged inside the list move by default; drops from elsewhere are made copies in
    // dragMoveEvent.
    setDefaultDropAction(Qt::MoveAction);
    setTextElideMode(Qt::ElideRight);
    // The frame sorts on header clicks itself (sections keep their order), so the view's sorting stays off.
    setSortingEnabled(false);
    header()->setSectionsMovable(true);
    header()->setSectionsClickable(true);
    header()->setSortIndicatorShown(true);
    header()->setStretchLastSection(false);
}

void TBMtreeView::setRowHeightPx(int h)
{
    m_rowHeightPx = h;
}

void TBMtreeView::clearHover()
{
    // Clears hover and a pending section press without repainting or notifying the frame.
    m_hoverRow = -1;
    m_sectionPressRow = -1;
}

void TBMtreeView::drawRow(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    TBMlistModel *m = m_frame.model();
    const int row = index.row();
    // Only section rows are drawn here; bookmark rows use the normal tree drawing.
    if (!m->isKeysetRow(row)) {
        QTreeView::drawRow(painter, option, index);
        return;
    }
    // A raised bar over the row's cells with the title: first part bold, second part normal.
    const QHeaderView *hdr = header();
    // The bar runs from the leftmost to the rightmost visible column in viewport coordinates; if
    // all are hidden, right stays 0 and the width is clamped to 0.
    int left = viewport()->width(), right = 0;
    for (int c = 0; c < TBMlistModel::kColumns; ++c) {
        if (hdr->isSectionHidden(c))
            continue;
        left = std::min(left, hdr->sectionViewportPosition(c));
        right = std::max(right, hdr->sectionViewportPosition(c) + hdr->sectionSize(c));
    }
    const QRect bar(left, option.rect.top(), std::max(0, right - left), option.rect.height());
    const QPalette &pal = palette();
    painter->save();
    // Light top and left edges with dark bottom and right edges give the bar a raised look.
    painter->fillRect(bar, pal.color(QPalette::Button));
    painter->setPen(pal.color(QPalette::Light));
    painter->drawLine(bar.topLeft(), bar.topRight());
    painter->drawLine(bar.topLeft(), bar.bottomLeft());
    painter->setPen(pal.color(QPalette::Dark));
    painter->drawLine(bar.bottomLeft(), bar.bottomRight());
    painter->drawLine(bar.topRight(), bar.bottomRight());

    const TBMnodeData &n = m->node(row);
    QString first, second;
    m->sectionTitle(n.KSid, first, second);
    const TfrmeBMliste::ButtonRanges b = m_frame.sectionButtonRanges();
    // The text ends where the first button begins (the buttons sit at the visible right edge).
    int buttonsLeft = right;
    // A button whose start is negative is not shown and does not limit the text.
    for (const auto *r : {&b.takeOver, &b.openAll, &b.setAsFilter})
        if ((*r)[0] >= 0)
            buttonsLeft = std::min(buttonsLeft, (*r)[0]);
    // The text stops 2 pixels before the first button, and 4 pixels of padding are kept on the
    // left.
    const int textRight = std::min(right, buttonsLeft) - 2;
    QRect textRect(bar.left() + 4, bar.top(), std::max(0, textRight - bar.left() - 4), bar.height());
    QFont bold = font();
    bold.setBold(true);
    const QFontMetrics fmBold(bold), fmNormal(font());
    painter->setPen(pal.color(QPalette::ButtonText));
    // Clipping keeps any overdraw of the title out of the button area.
    painter->setClipRect(textRect);
    const QString firstShown = fmBold.elidedText(first, Qt::ElideRight, textRect.width());
    painter->setFont(bold);
    painter->drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, firstShown);
    const int used = fmBold.horizontalAdvance(firstShown);
    // The second part is drawn only if the bold part fits whole and leaves room: with a 200-pixel
    // text area and 120 pixels used, the rest gets 80 pixels and is elided to them.
    if (firstShown == first && used < textRect.width()) {
        QRect rest = textRect.adjusted(used, 0, 0, 0);
        painter->setFont(font());
        painter->drawText(rest, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
            fmNormal.elidedText(second, Qt::ElideRight, rest.width()));
    }
    painter->setClipping(false);

    // With no buttons none are drawn, hovered or not.
    if (b.count > 0) {
        const int h = option.rect.height() - 1;
        const bool hovered = row == m_hoverRow;
        // The cursor x is taken in viewport coordinates, the same ones the button ranges use.
        const int mx = mapFromGlobal(QCursor::pos()).x() - viewport()->x();
        auto drawButton = [&](const int(&r)[2], const QPixmap &pm) {
            if (r[0] < 0)
                return;
            const QRect br(r[0], option.rect.top() + 1, b.width, h - 1);
            // Only the button under the mouse on the hovered section row gets a frame, and only
            // strictly inside its range.
            if (hovered && mx > r[0] && mx < r[1]) {
                // The frame looks pressed while the mouse button is held after a press on this
                // section row.
                const bool sunken = m_mouseButtonDown && m_sectionPressRow == row;
                painter->setPen(pal.color(sunken ? QPalette::Dark : QPalette::Light));
                painter->drawLine(br.topLeft(), br.topRight());
                painter->drawLine(br.topLeft(), br.bottomLeft());
                painter->setPen(pal.color(sunken ? QPalette::Light : QPalette::Dark));
                painter->drawLine(br.bottomLeft(), br.bottomRight());
                painter->drawLine(br.topRight(), br.bottomRight());
            }
            // The 16-pixel icon is centred in the button.
            painter->drawPixmap(r[0] + (b.width - 16) / 2, option.rect.top() + (h - 16) / 2, pm);
        };
        drawButton(b.takeOver, takeOverPixmap());
        drawButton(b.openAll, openAllPixmap());
        drawButton(b.setAsFilter, setAsFilterPixmap());
    }
    painter->restore();
}

QModelIndex TBMtreeView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    TBMlistModel *m = m_frame.model();
    const QModelIndex current = currentIndex();
    // The base move is computed first and then corrected when it lands on a section row.
    QModelIndex next = QTreeView::moveCursor(cursorAction, modifiers);
    const bool up = cursorAction == MoveUp || cursorAction == MovePageUp;
    if (next.isValid() && m->isKeysetRow(next.row())) {
        // The focus never rests on a section row: the row before it going up, after it going down.
        int r = next.row();
        if (up)
            r = r > 0 ? r - 1 : r + 1;
        else
            r = r + 1 < m->rowCount() ? r + 1 : r - 1;
        // Landing on row 1 while moving up with a section in row 0 scrolls to the top so that
        // title is visible.
        if (r == 1 && up && m->isKeysetRow(0))
            scrollToTop();
        // If the corrected row is out of range or another section row, the cursor stays where it
        // was.
        next = r >= 0 && r < m->rowCount() && !m->isKeysetRow(r) ? m->index(r, next.column()) : current;
    } else if (up && current.isValid() && next.row() == current.row() && current.row() == 1 && m->isKeysetRow(0)) {
        // Up on the first bookmark shows the title row above it.
        scrollToTop();
    }
    // The up flag set by keyPressEvent is cleared once a move has been handled.
    TfrmeBMliste::movingUp = false;
    return next;
}

void TBMtreeView::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    const Qt::KeyboardModifiers mods = event->modifiers();
    // The static flags record what kind of key started the current action; mousePressEvent clears
    // them again.
    TfrmeBMliste::movingUp = key == Qt::Key_Up || key == Qt::Key_PageUp;
    TfrmeBMliste::movingDown = key == Qt::Key_Down || key == Qt::Key_PageDown;
    TfrmeBMliste::editRequested = key == Qt::Key_F2;
    m_frame.clickedSection = -1;
    // While an editor is open every key goes to the base class so the editor gets it.
    if (isEditing()) {
        QTreeView::keyPressEvent(event);
        return;
    }
    TBMlistModel *m = m_frame.model();
    auto *sm = selectionModel();
    const bool ctrl = mods & Qt::ControlModifier;
    const bool shift = mods & Qt::ShiftModifier;
    switch (key) {
    case Qt::Key_Home:
        scrollToTop();
        // Without Ctrl, Home also makes the first bookmark current, stepping over a leading
        // section row; Ctrl+Home only scrolls.
        if (!ctrl && m->rowCount() > 0) {
            const int r = m->isKeysetRow(0) && m->rowCount() > 1 ? 1 : 0;
            if (!m->isKeysetRow(r))
                sm->setCurrentIndex(m->index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
        return;
    case Qt::Key_End:
        scrollToBottom();
        // End works the same way at the bottom, stepping over a trailing section row.
        if (!ctrl && m->rowCount() > 0) {
            int r = m->rowCount() - 1;
            if (m->isKeysetRow(r))
                --r;
            if (r >= 0 && !m->isKeysetRow(r))
                sm->setCurrentIndex(m->index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
        return;
    default:
        break;
    }
    // Outside the main form, or without an owner, the remaining keys get the default handling.
    if (!m_frame.inMainForm() || !m_frame.owner()) {
        QTreeView::keyPressEvent(event);
        return;
    }
    IBMlistOwner *owner = m_frame.owner();
    switch (key) {
    case Qt::Key_Backspace:
        owner->listBackspace(shift);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Shift+Enter opens the current section's addresses; Enter alone opens the selected
        // bookmarks.
        if (shift)
            m_frame.openURLsOfCurrentSection();
        else
            m_frame.openSelectedBMs();
        return;
    case Qt::Key_Escape:
        // Escape falls back to default handling when the owner does not consume it.
        if (!owner->listEscape())
            QTreeView::keyPressEvent(event);
        return;
    case Qt::Key_Space:
        // The owner gets the space first as a typed character; otherwise Ctrl+Space toggles the
        // current row, Space alone selects only it, and Shift+Space does nothing.
        if (owner->listTypedChar(u' '))
            return;
        if (const QModelIndex c = currentIndex(); c.isValid()) {
            if (ctrl)
                sm->select(c, QItemSelectionModel::Toggle | QItemSelectionModel::Rows);
            else if (!shift)
                sm->select(c, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        }
        return;
    case Qt::Key_Up:
    case Qt::Key_Down:
        // With Shift the current row is added to the selection before the base class moves.
        if (shift && currentIndex().isValid())
            sm->select(currentIndex(), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QTreeView::keyPressEvent(event);
        return;
    case Qt::Key_Delete:
        owner->deleteSelectedBMs();
        return;
    case Qt::Key_F2:
        // The current cell is edited: description, address or comment.
        if (const QModelIndex c = currentIndex(); c.isValid() && mods == Qt::NoModifier)
            edit(c.sibling(c.row(), c.column() <= colComment ? c.column() : colTitle), EditKeyPressed, event);
        return;
    default:
        break;
    }
    const QString text = event->text();
    // A single printable character typed without Ctrl, Alt or Meta is offered to the owner and
    // reaches the default handling only if not consumed.
    if (!(mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) && text.size() == 1
        && text.at(0).isPrint()) {
        if (owner->listTypedChar(text.at(0)))
            return;
    }
    QTreeView::keyPressEvent(event);
}

void TBMtreeView::mousePressEvent(QMouseEvent *event)
{
    TfrmeBMliste::movingUp = TfrmeBMliste::movingDown = TfrmeBMliste::editRequested = false;
    m_mouseDownPos = event->position().toPoint();
    m_mouseButton = event->button();
    m_mouseButtonDown = true;
    const QModelIndex i = indexAt(m_mouseDownPos);
    if (i.isValid() && m_frame.isKeysetNode(i.row())) {
        // A click on a section title leaves focus and selection alone.
        m_sectionPressRow = i.row();
        // The rectangle is widened horizontally so the whole bar, buttons included, is repainted.
        viewport()->update(visualRect(i).adjusted(-4000, 0, 4000, 0));
        // Returning before the base class keeps the press from changing the current row or
        // selection.
        return;
    }
    m_sectionPressRow = -1;
    m_frame.clickedSection = -1;
    QTreeView::mousePressEvent(event);
}

void TBMtreeView::mouseReleaseEvent(QMouseEvent *event)
{
    m_mouseButtonDown = false;
    if (m_sectionPressRow >= 0) {
        const QModelIndex i = indexAt(event->position().toPoint());
        const int row = m_sectionPressRow;
        m_sectionPressRow = -1;
        // A section click counts only if released on the same row; any button sets clickedSection,
        // only the left one runs the click, using the press x so the frame can tell which button
        // was hit.
        if (i.isValid() && i.row() == row) {
            m_frame.clickedSection = row;
            if (m_mouseButton == Qt::LeftButton)
                m_frame.sectionTitleClicked(row, m_mouseDownPos.x(), event->modifiers() & Qt::ControlModifier);
        }
        viewport()->update();
        return;
    }
    QTreeView::mouseReleaseEvent(event);
}

void TBMtreeView::mouseMoveEvent(QMouseEvent *event)
{
    const QModelIndex i = indexAt(event->position().toPoint());
    setHoverRow(i.isValid() ? i.row() : -1);
    if (i.isValid() && m_frame.isKeysetNode(i.row()))
        viewport()->update(visualRect(i).adjusted(-4000, 0, 4000, 0));
    // While a section press is pending the base class gets no moves, so no drag selection starts.
    if (m_sectionPressRow >= 0)
        return;
    QTreeView::mouseMoveEvent(event);
}

void TBMtreeView::mouseDoubleClickEvent(QMouseEvent *event)
{
    const QModelIndex i = indexAt(event->position().toPoint());
    if (i.isValid() && m_frame.isKeysetNode(i.row())) {
        // A quick second click on a section title is a click of its own (it toggles the section).
        mousePressEvent(event);
        return;
    }
    QTreeView::mouseDoubleClickEvent(event);
    // After the base class, a double click opens the selected bookmarks unless it started an
    // editor.
    if (i.isValid() && !isEditing())
        m_frame.openSelectedBMs();
}

void TBMtreeView::contextMenuEvent(QContextMenuEvent *event)
{
    int row = -1;
    // From the keyboard the menu is for the current row, from the mouse for the row under the
    // cursor, and -1 when there is none.
    if (event->reason() == QContextMenuEvent::Keyboard)
        row = currentIndex().isValid() ? currentIndex().row() : -1;
    else if (const QModelIndex i = indexAt(event->pos()); i.isValid())
        row = i.row();
    if (IBMlistOwner *owner = m_frame.owner())
        owner->listContextMenu(row, event->globalPos());
}

void TBMtreeView::leaveEvent(QEvent *event)
{
    setHoverRow(-1);
    QTreeView::leaveEvent(event);
}

void TBMtreeView::setHoverRow(int row)
{
    if (row == m_hoverRow)
        return;
    const int old = m_hoverRow;
    m_hoverRow = row;
    // Both the old and the new row are repainted because section rows draw their buttons
    // differently when hovered.
    for (int r : {old, row})
        if (r >= 0 && r < model()->rowCount())
            viewport()->update(visualRect(model()->index(r, 0)).adjusted(-4000, 0, 4000, 0));
    m_frame.notifyHoverChanged(row);
}

bool TBMtreeView::viewportEvent(QEvent *event)
{
    // Tooltips are handled entirely here and the event is always consumed, so the base class never
    // shows its own tip.
    if (event->type() == QEvent::ToolTip) {
        auto *he = static_cast<QHelpEvent *>(event);
        QString tip;
        const QModelIndex i = indexAt(he->pos());
        if (m_frame.showHints() && i.isValid()) {
            const TBMnodeData &n = m_frame.model()->node(i.row());
            if (n.isKeyset) {
                const TfrmeBMliste::ButtonRanges b = m_frame.sectionButtonRanges();
                const int x = he->pos().x();
                // The same strict bounds as in drawRow decide which button the hint is for.
                auto inside = [x](const int(&r)[2]) { return r[0] >= 0 && x > r[0] && x < r[1]; };
                if (inside(b.takeOver))
                    tip = getText(u"hintSecTitleTakeOver"_s);
                else if (inside(b.openAll))
                    tip = getText(u"hintSecTitleOpenAll"_s);
                else if (inside(b.setAsFilter))
                    tip = getText(u"hintSecTitleSetAsFilter"_s);
            } else if (i.column() >= 0 && i.column() < 10 && n.shortened[size_t(i.column())]) {
                tip = m_frame.hintText(n, i.column());
            }
        }
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(he->globalPos(), tip, viewport(), visualRect(i));
        return true;
    }
    return QTreeView::viewportEvent(event);
}

void TBMtreeView::scrollContentsBy(int dx, int dy)
{
    QTreeView::scrollContentsBy(dx, dy);
    // Only vertical scrolling is reported to the frame.
    if (dy != 0)
        m_frame.notifyScrolled();
}

void TBMtreeView::resizeEvent(QResizeEvent *event)
{
    QTreeView::resizeEvent(event);
    m_frame.notifyResized();
}

void TBMtreeView::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTreeView::currentChanged(current, previous);
    m_frame.notifyCurrentChanged(current.isValid() ? current.row() : -1);
}

void TBMtreeView::selectionChanged(const QItemSelection &selected, const QItemSelection &deselected)
{
    QTreeView::selectionChanged(selected, deselected);
    int row = -1;
    const QModelIndex c = currentIndex();
    // The row reported prefers the current row if it was just selected, else the top of the first
    // selected range; after a deselection with rows still selected it uses the current row or the
    // first deselected one; otherwise -1.
    if (!selected.isEmpty())
        row = c.isValid() && selected.contains(c) ? c.row() : selected.first().top();
    else if (!deselected.isEmpty() && selectionModel()->hasSelection())
        row = c.isValid() ? c.row() : deselected.first().top();
    m_frame.notifySelectionChanged(row);
}

void TBMtreeView::startDrag(Qt::DropActions supportedActions)
{
    Q_UNUSED(supportedActions);
    // Rows can be dragged only in the main form, with sections shown and at least one bookmark
    // selected.
    if (!m_frame.inMainForm() || !m_frame.sectionsShown() || m_frame.selectedCount() == 0)
        return;
    auto *mime = new QMimeData;
    QStringList ids;
    for (TId bm : m_frame.selectedBMs())
        ids << QString::number(bm);
    mime->setData(kRowsMimeType, ids.join(u',').toUtf8());
    auto *drag = new QDrag(this);
    drag->setMimeData(mime);
    // Only a move is offered, and exec returns after the drop has been handled.
    drag->exec(Qt::MoveAction);
}

bool TBMtreeView::acceptDrop(QDropEvent *event, int &row) const
{
    const QModelIndex i = indexAt(event->position().toPoint());
    row = i.isValid() ? i.row() : -1;
    const bool recBin = m_frame.owner() && m_frame.owner()->recBinView();
    const QObject *source = event->source();
    const QMimeData *m = event->mimeData();
    // Rows dragged inside the list need the row format, a row under the cursor, the main form, and
    // the owner's recBinView not set.
    if (source == this)
        return m->hasFormat(kRowsMimeType) && row >= 0 && !recBin && m_frame.inMainForm();
    // Tags come only from the widget named VTavailTags and must land on a bookmark row, not a
    // section row.
    if (source && source->objectName() == u"VTavailTags"_s)
        return TframeTags::draggedTagID(m) > 0 && row >= 0 && !recBin && !m_frame.isKeysetNode(row)
            && m_frame.inMainForm();
    // Any other source inside the program is refused.
    if (source)
        return false;
    // Links and files from other programs.
    return m_frame.inMainForm() && (m->hasUrls() || m->hasFormat(u"text/x-moz-url"_s));
}

void TBMtreeView::dragEnterEvent(QDragEnterEvent *event)
{
    const QMimeData *m = event->mimeData();
    // Entry is accepted broadly; dragMoveEvent and dropEvent make the real decision through
    // acceptDrop.
    if (event->source() == this || m->hasUrls() || m->hasFormat(u"text/x-moz-url"_s) || TframeTags::draggedTagID(m) > 0)
        event->acceptProposedAction();
    else
        event->ignore();
}

void TBMtreeView::dragMoveEvent(QDragMoveEvent *event)
{
    int row = -1;
    if (acceptDrop(event, row)) {
        // Rows from this list are moved, anything else is copied.
        event->setDropAction(event->source() == this ? Qt::MoveAction : Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void TBMtreeView::dropEvent(QDropEvent *event)
{
    int row = -1;
    if (!acceptDrop(event, row)) {
        event->ignore();
        return;
    }
    const QMimeData *m = event->mimeData();
    event->setDropAction(event->source() == this ? Qt::MoveAction : Qt::CopyAction);
    event->accept();
    // The branches follow the same source checks as acceptDrop.
    if (event->source() == this) {
        m_frame.dropRowsOnto(row);
    } else if (event->source()) {
        m_frame.dropTagOnto(row, TframeTags::draggedTagID(m));
    } else if (m_frame.owner()) {
        // Dropped links go to the keyset of the row under the cursor, or kNoId when dropped below
        // the last row.
        const TId ks = row >= 0 ? m_frame.model()->node(row).KSid : kNoId;
        m_frame.owner()->linksDropped(droppedLinks(m), ks);
    }
}

bool TBMtreeView::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    // Key and click triggers may edit only the text columns of bookmark rows in the main form;
    // other triggers go straight to the base class.
    if (trigger != AllEditTriggers && (trigger & (EditKeyPressed | SelectedClicked | AnyKeyPressed))) {
        if (!m_frame.inMainForm() || !index.isValid() || index.column() > 2 || m_frame.isKeysetNode(index.row()))
            return false;
        // Typing never opens an editor, because printable keys are offered to the owner in
        // keyPressEvent.
        if (trigger == AnyKeyPressed)
            return false;
    }
    return QTreeView::edit(index, trigger, event);
}
