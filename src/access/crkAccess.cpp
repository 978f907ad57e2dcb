/*
 * Keeps a small frameless tool window glued to one edge of its screen's available area. The window
 * is masked to a striped triangle whose base lies on that edge, and part of its depth, depending
 * on the size, is pushed off the screen. Pure geometry functions compute its rectangle, menu
 * point, hint placement and mask from edge, size, remembered position and desk. The window calls
 * them from modifyAusrichtungGroesse, LMDForm1Move, moveEvent and the drag handlers. m_gluing
 * marks the moves the code makes itself, so moveEvent ignores them, and m_positions holds one
 * along-edge coordinate per edge.
 */
#include "access/crkAccess.h"

#include "app/crkTools_localize.h"
#include "base/zbtOptions.h"
#include "base/zbtText.h"
#include "platform/zbtWindowState.h"
#include "ui_crkAccess.h"

#include <QActionGroup>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLoggingCategory>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>

#include <cmath>

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcAccess, "zbt.access", QtWarningMsg)

namespace {
const QString kSection = u"AccessBar"_s;
constexpr int kSide = 72; // the triangle's long side
constexpr int kDepthMax = 36; // the window's depth across its edge
constexpr int kHintMs = 1111;
// Indexed by int(TAccEdge), so the order Top, Right, Bottom, Left must follow the enum values 0 to
// 3; the next two tables follow the same rule.
const char16_t *const kEdgeNames[] = {u"Top", u"Right", u"Bottom", u"Left"};
const char16_t *const kEdgeItems[] = {u"MnIt_Oben", u"MnIt_Rechts", u"MnIt_Unten", u"MnIt_Links"};
const char16_t *const kPositionKeys[] = {u"PositionOben", u"PositionRechts", u"PositionUnten", u"PositionLinks"};
// Indexed by size minus one, for sizes 1 to 5.
const char16_t *const kSizeItems[] = {u"MnIt_Small", u"MnIt_Medium", u"MnIt_Large", u"MnIt_XL", u"MnIt_XXL"};

bool horizontal(TAccEdge e)
{
    return e == TAccEdge::Top || e == TAccEdge::Bottom;
}

// Halves rounded to even, as the placement rules want.
int half(int v)
{
    // Under the default rounding mode nearbyint rounds .5 to the even neighbour: half(19) = 10,
    // half(23) = 12, half(25) = 12.
    return int(std::nearbyint(v / 2.0));
}

// Builds a 96 x 96 olive tile crossed by diagonal yellow bands, each width pixels wide and
// repeating every 2 * width pixels; updatePicture cuts the triangle's picture from this tile.
QPixmap stripes(int width)
{
    QPixmap pm(96, 96);
    pm.fill(QColor(128, 128, 0)); // olive
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 0)); // yellow, the stripes connected to the top-left pixel
    // k runs from -96 up to 191, so the slanted bands cover the whole tile, its lower right corner
    // included.
    for (int k = -96; k < 192; k += 2 * width) {
        QPolygon band;
        // Each band is a parallelogram sheared by 45 degrees: its top edge starts at x = k and its
        // bottom edge lies 96 pixels further left.
        band << QPoint(k, 0) << QPoint(k + width, 0) << QPoint(k + width - 96, 96) << QPoint(k - 96, 96);
        p.drawPolygon(band);
    }
    return pm;
}
} // namespace

// ---- geometry ---------------------------------------------------------------------------------------

int accDepth(int size)
{
    // Visible depth in pixels for sizes 1 to 5; every value is below kDepthMax, so part of the
    // window always lies beyond the edge.
    static const int kDepths[] = {16, 19, 23, 28, 34};
    // Out-of-range sizes take the nearest end: 0 gives 16 and 9 gives 34.
    return kDepths[std::clamp(size, 1, 5) - 1];
}

QSize accWindowSize(TAccEdge edge)
{
    // The long side runs along the edge: 72 x 36 on Top and Bottom, 36 x 72 on Left and Right.
    return horizontal(edge) ? QSize(kSide, kDepthMax) : QSize(kDepthMax, kSide);
}

QRect accWindowRect(TAccEdge edge, int size, int position, const QRect &desk)
{
    const QSize s = accWindowSize(edge);
    // The part pushed beyond the edge: size 3 has depth 23, so 36 - 23 = 13 pixels lie off the
    // desk.
    const int hidden = kDepthMax - accDepth(size);
    QRect r(QPoint(), s);
    if (horizontal(edge)) {
        // A remembered position off the screen (another monitor, a smaller desktop) comes back onto it.
        const int left = std::clamp(position, desk.left(), desk.left() + desk.width() - s.width());
        // Example: with desk (0, 0, 1920 x 1040), size 3 and position 1900 on Top, left is clamped
        // to 1848 (1920 - 72) and top is -13. On Bottom, top is 1040 - 36 + 13 = 1017, leaving
        // rows 1017 to 1039 visible.
        const int top = edge == TAccEdge::Top ? desk.top() - hidden : desk.top() + desk.height() - s.height() + hidden;
        r.moveTo(left, top);
    } else {
        // Left and Right mirror this: the position is clamped between desk.top() and the desk's
        // bottom less 72, and x pushes the hidden part off the side.
        const int top = std::clamp(position, desk.top(), desk.top() + desk.height() - s.height());
        const int left
            = edge == TAccEdge::Left ? desk.left() - hidden : desk.left() + desk.width() - s.width() + hidden;
        r.moveTo(left, top);
    }
    return r;
}

// The menu opens on the part the user sees: along the edge at the window's middle, across it at
// half the visible depth from the desk edge. For size 3 on Top with window left 1848, the result
// is (1884, 12).
QPoint accPopupPoint(TAccEdge edge, int size, const QRect &w, const QRect &desk)
{
    const int d = accDepth(size);
    switch (edge) {
    case TAccEdge::Top:
        return {w.left() + half(w.width()), desk.top() + half(d)};
    case TAccEdge::Bottom:
        return {w.left() + half(w.width()), desk.top() + desk.height() - half(d)};
    case TAccEdge::Left:
        return {desk.left() + half(d), w.top() + half(w.height())};
    case TAccEdge::Right:
        return {desk.left() + desk.width() - half(d), w.top() + half(w.height())};
    }
    // Reached only by an edge value outside the four enumerators.
    return w.center();
}

// The anchor lies two pixels past the visible tip, at the window's middle along the edge; for size
// 3 on Top it is at y = desk.top() + 25.
QPoint accHintAnchor(TAccEdge edge, int size, const QRect &w, const QRect &desk)
{
    const int d = accDepth(size);
    switch (edge) {
    case TAccEdge::Top:
        return {w.left() + w.width() / 2, desk.top() + d + 2};
    case TAccEdge::Bottom:
        return {w.left() + w.width() / 2, desk.top() + desk.height() - d - 2};
    case TAccEdge::Left:
        return {desk.left() + d + 2, w.top() + w.height() / 2};
    case TAccEdge::Right:
        return {desk.left() + desk.width() - d - 2, w.top() + w.height() / 2};
    }
    return w.center();
}

QRect accHintRect(TAccEdge edge, int size, const QRect &w, const QRect &desk, const QSize &hint)
{
    const QPoint a = accHintAnchor(edge, size, w, desk);
    QRect r(QPoint(), hint);
    switch (edge) {
    case TAccEdge::Top: // below, to the right
        r.moveTopLeft(a);
        break;
    case TAccEdge::Bottom: // above, to the right
        r.moveBottomLeft(a);
        break;
    case TAccEdge::Left: // beside it, to the right
        r.moveBottomLeft(a);
        break;
    case TAccEdge::Right: // beside it, to the left
        r.moveBottomRight(a);
        break;
    }
    // Kept on the screen.
    r.moveLeft(std::clamp(r.left(), desk.left(), std::max(desk.left(), desk.left() + desk.width() - r.width())));
    // std::max keeps each clamp's upper bound at least its lower one, as std::clamp requires; a
    // hint larger than the desk is then pinned to the desk's left or top.
    r.moveTop(std::clamp(r.top(), desk.top(), std::max(desk.top(), desk.top() + desk.height() - r.height())));
    return r;
}

// The base lies on the window side that meets the screen edge, and the tip points into the screen
// at depth 36. Set as the mask, this shape is the only part that shows and receives mouse events.
QPolygon accTriangle(TAccEdge edge)
{
    switch (edge) {
    case TAccEdge::Top:
        return QPolygon({QPoint(0, 0), QPoint(kSide, 0), QPoint(kSide / 2, kDepthMax)});
    case TAccEdge::Bottom:
        return QPolygon({QPoint(0, kDepthMax), QPoint(kSide, kDepthMax), QPoint(kSide / 2, 0)});
    case TAccEdge::Left:
        return QPolygon({QPoint(0, 0), QPoint(0, kSide), QPoint(kDepthMax, kSide / 2)});
    case TAccEdge::Right:
        return QPolygon({QPoint(kDepthMax, 0), QPoint(kDepthMax, kSide), QPoint(0, kSide / 2)});
    }
    return {};
}

// ---- the window -------------------------------------------------------------------------------------

TfrmAccess::TfrmAccess(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , m_ui(std::make_unique<Ui::TfrmAccess>())
{
    // setupUi comes first: JvImg_MainImage, taken from the form on the next lines, is sized and
    // filled by updatePicture.
    m_ui->setupUi(this);
    // Every edge starts with no remembered position, so modifyAusrichtungGroesse below places the
    // window at the centre of the edge.
    std::fill(std::begin(m_positions), std::end(m_positions), kNoPosition);
    JvImg_MainImage = m_ui->JvImg_MainImage;
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAcceptDrops(true);
    // Must run before modifyAusrichtungGroesse, which checks the edge and size actions stored here
    // in m_edgeItems and m_sizeItems.
    buildMenu();
    // The stripe tiles must exist before updatePicture copies from them.
    setColors();

    // The hint is its own tool-tip window, transparent for input and never focused, so it cannot
    // catch clicks or keys meant for other windows.
    m_hint = new QLabel(
        this, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus);
    m_hint->setObjectName(u"Lbl_TakeOverHint"_s);
    m_hint->setAttribute(Qt::WA_ShowWithoutActivating);
    m_hint->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_hint->setMargin(6);
    m_hint->setFrameStyle(QFrame::Box | QFrame::Plain);
    m_hint->setAutoFillBackground(true);
    QPalette pal = m_hint->palette();
    pal.setColor(QPalette::Window, QColor(255, 255, 225));
    pal.setColor(QPalette::WindowText, Qt::black);
    m_hint->setPalette(pal);
    // Single shot: each start hides the hint kHintMs after the latest showing.
    m_hintTimer = new QTimer(this);
    m_hintTimer->setSingleShot(true);
    m_hintTimer->setInterval(kHintMs);
    connect(m_hintTimer, &QTimer::timeout, m_hint, &QWidget::hide);

    // Placed here with the default edge and size; the stored placement is read on the first show.
    modifyAusrichtungGroesse();
}

TfrmAccess::~TfrmAccess() = default;

// Receivers of menuAboutToShow locate entries by object name; for example, the Open-in entries are
// inserted after MnIt_Trenner2.
void TfrmAccess::buildMenu()
{
    PpMn_AccTr = new QMenu(this);
    PpMn_AccTr->setObjectName(u"PpMn_AccTr"_s);
    auto *sep1 = PpMn_AccTr->addSeparator();
    sep1->setObjectName(u"MnIt_Trenner1"_s);
    QAction *main = PpMn_AccTr->addAction(u"Zorbith"_s);
    main->setObjectName(u"MnIt_crannock"_s);
    QFont bold = main->font();
    bold.setBold(true);
    main->setFont(bold);
    connect(main, &QAction::triggered, this, &TfrmAccess::mainImageClicked);
    PpMn_AccTr->setDefaultAction(main);
    auto *sep2 = PpMn_AccTr->addSeparator();
    sep2->setObjectName(u"MnIt_Trenner2"_s);
    // Kept in a member so aboutToShow can hide it together with the edge and size submenus.
    m_positionSeparator = PpMn_AccTr->addSeparator();
    m_positionSeparator->setObjectName(u"MnIt_Trenner3"_s);

    MnGr_Position = PpMn_AccTr->addMenu(u"Screen edge"_s);
    MnGr_Position->setObjectName(u"MnGr_Position"_s);
    // An exclusive group: checking one edge clears the others.
    auto *edges = new QActionGroup(this);
    // Sized first because actions are stored by enum value, while the loop runs in menu order Top,
    // Left, Right, Bottom.
    m_edgeItems.resize(4);
    for (TAccEdge e : {TAccEdge::Top, TAccEdge::Left, TAccEdge::Right, TAccEdge::Bottom}) {
        QAction *a = MnGr_Position->addAction(QString::fromUtf16(kEdgeNames[int(e)]));
        a->setObjectName(QString::fromUtf16(kEdgeItems[int(e)]));
        a->setCheckable(true);
        edges->addAction(a);
        m_edgeItems[int(e)] = a;
        // e is captured by value, so each action sets its own edge.
        connect(a, &QAction::triggered, this, [this, e] { setEdge(e); });
    }
    MnGr_Size = PpMn_AccTr->addMenu(u"Size"_s);
    MnGr_Size->setObjectName(u"MnGr_Size"_s);
    auto *sizes = new QActionGroup(this);
    for (int s = 1; s <= 5; ++s) {
        QAction *a = MnGr_Size->addAction(QString());
        a->setObjectName(QString::fromUtf16(kSizeItems[s - 1]));
        a->setCheckable(true);
        sizes->addAction(a);
        m_sizeItems.append(a);
        connect(a, &QAction::triggered, this, [this, s] { setSize(s); });
    }
    PpMn_AccTr->addSeparator();
    QAction *prefs = PpMn_AccTr->addAction(u"Options..."_s);
    prefs->setObjectName(u"MnIt_Preferences"_s);
    connect(prefs, &QAction::triggered, this, &TfrmAccess::preferencesRequested);
    QAction *help = PpMn_AccTr->addAction(u"Help"_s);
    help->setObjectName(u"MnIt_Hilfe"_s);
    connect(help, &QAction::triggered, this, &TfrmAccess::helpRequested);
    PpMn_AccTr->addSeparator();
    QAction *exit = PpMn_AccTr->addAction(u"Exit"_s);
    exit->setObjectName(u"MnIt_Exit"_s);
    connect(exit, &QAction::triggered, this, &TfrmAccess::exitRequested);

    connect(PpMn_AccTr, &QMenu::aboutToShow, this, [this] {
        // The edge and size entries only for a right click on the triangle itself; the flag lasts one opening.
        m_positionSeparator->setVisible(m_contextMenu);
        MnGr_Position->menuAction()->setVisible(m_contextMenu);
        MnGr_Size->menuAction()->setVisible(m_contextMenu);
        // Cleared here, so an opening that does not go through popupMenu with true hides these
        // entries.
        m_contextMenu = false;
        Q_EMIT menuAboutToShow(PpMn_AccTr);
    });
    localizeForm(this);
}

void TfrmAccess::setColors()
{
    // Index 0 holds 4-pixel stripes for depths up to 23 (sizes 1 to 3); index 1 holds 6-pixel
    // stripes for sizes 4 and 5.
    m_stripes[0] = stripes(4);
    m_stripes[1] = stripes(6);
}

void TfrmAccess::updatePicture()
{
    const int depth = accDepth(m_size);
    const int width = depth > 23 ? 6 : 4;
    const QPixmap &src = m_stripes[depth > 23 ? 1 : 0];
    // The 72 x 72 square from (12, 12); moved down by one stripe while the mouse is over it.
    const QRect square(12, 12 + (m_hover ? width : 0), kSide, kSide);
    const QSize s = accWindowSize(m_edge);
    JvImg_MainImage->setGeometry(QRect(QPoint(), s));
    // The cut is the window's own size, 72 x 36 or 36 x 72. At 45 degrees a shift of one band
    // width moves the pattern by half a period, so on hover yellow and olive swap. The largest cut
    // ends at row 90 of the 96-row tile.
    JvImg_MainImage->setPixmap(src.copy(QRect(square.topLeft(), s)));
}

// Available geometry of the window's screen, else of the primary screen, else a fixed 1024 x 768
// when no screen is known.
QRect TfrmAccess::desk() const
{
    QScreen *s = screen();
    if (!s)
        s = QGuiApplication::primaryScreen();
    return s ? s->availableGeometry() : QRect(0, 0, 1024, 768);
}

void TfrmAccess::modifyAusrichtungGroesse()
{
    // m_edgeItems is indexed by enum value, so item i is checked for the edge whose int value is
    // i.
    for (int i = 0; i < 4; ++i)
        m_edgeItems[i]->setChecked(i == int(m_edge));
    for (int s = 1; s <= 5; ++s)
        m_sizeItems[s - 1]->setChecked(s == m_size);
    const QRect d = desk();
    int pos = m_positions[int(m_edge)];
    // An edge never placed starts at the centre of the desk along that edge.
    if (pos == kNoPosition)
        pos = horizontal(m_edge) ? d.left() + d.width() / 2 : d.top() + d.height() / 2;
    const QRect r = accWindowRect(m_edge, m_size, pos, d);
    // The clamped value is stored back, so a position that lay off the current desk is corrected
    // for later saves.
    m_positions[int(m_edge)] = horizontal(m_edge) ? r.left() : r.top();
    setFixedSize(r.size());
    setMask(QRegion(accTriangle(m_edge)));
    updatePicture();
    // Setting m_gluing around this move keeps moveEvent from treating it as a foreign move and
    // snapping back.
    m_gluing = true;
    move(r.topLeft());
    m_gluing = false;
    LMDForm1Move();
}

// Re-glues the window at its current along-edge coordinate and takes m_popupPoint from the glued
// rectangle rather than from pos().
void TfrmAccess::LMDForm1Move()
{
    const QRect d = desk();
    const QRect glued = accWindowRect(m_edge, m_size, horizontal(m_edge) ? x() : y(), d);
    // Skipped while a gluing move is already under way, so the move event it raises cannot
    // recurse.
    if (glued.topLeft() != pos() && !m_gluing) {
        m_gluing = true;
        move(glued.topLeft());
        m_gluing = false;
    }
    m_popupPoint = accPopupPoint(m_edge, m_size, glued, d);
}

// Callers run this before m_edge or m_size change, so the old edge keeps its place.
void TfrmAccess::getPosition()
{
    m_positions[int(m_edge)] = horizontal(m_edge) ? x() : y();
}

void TfrmAccess::setEdge(TAccEdge e)
{
    getPosition();
    // m_edge changes only after getPosition; otherwise the old coordinate would be stored under
    // the new edge.
    m_edge = e;
    modifyAusrichtungGroesse();
}

void TfrmAccess::setSize(int s)
{
    getPosition();
    m_size = std::clamp(s, 1, 5);
    modifyAusrichtungGroesse();
}

void TfrmAccess::FormStorageRestorePlacement()
{
    const QRect d = desk();
    for (int i = 0; i < 4; ++i) {
        // Indices 0 and 2 are Top and Bottom, which use a horizontal coordinate, so they default
        // to the desk's horizontal centre; Left and Right default to its vertical centre.
        const int dflt = i == 0 || i == 2 ? d.left() + d.width() / 2 : d.top() + d.height() / 2;
        m_positions[i] = readWindowInt(kSection, QString::fromUtf16(kPositionKeys[i]), dflt);
    }
    // An unknown or empty name matches none of kEdgeNames and keeps the current edge.
    const QString edge = settingsStore().readString(kSection + u"\\Position"_s);
    for (int i = 0; i < 4; ++i)
        if (edge == QStringView(kEdgeNames[i]))
            m_edge = TAccEdge(i);
    // Another value keeps the size checked before.
    const int size = readWindowInt(kSection, u"Size"_s, m_size);
    if (size >= 1 && size <= 5)
        m_size = size;
    modifyAusrichtungGroesse();
}

void TfrmAccess::FormStorageSavePlacement()
{
    // Nothing is written before the first show, so the defaults of a never-shown window do not
    // replace the stored placement.
    if (!m_shown)
        return;
    // Takes the current coordinate first, so a move since the last edge or size change is saved
    // too.
    getPosition();
    // Edges still at kNoPosition get no entry, which leaves any stored value in place.
    for (int i = 0; i < 4; ++i)
        if (m_positions[i] != kNoPosition)
            writeWindowInt(kSection, QString::fromUtf16(kPositionKeys[i]), m_positions[i]);
    settingsStore().writeString(kSection + u"\\Position"_s, QString::fromUtf16(kEdgeNames[int(m_edge)]));
    writeWindowInt(kSection, u"Size"_s, m_size);
}

void TfrmAccess::OnFirstShow()
{
    FormStorageRestorePlacement();
    m_contextMenu = false;
    setColors();
}

void TfrmAccess::setVisible(bool visible)
{
    // Only the change from hidden to shown places the window; hiding, or showing an already
    // visible window, goes straight to QWidget.
    if (visible && !isVisible()) {
        // Placed before the window is mapped, so the window manager maps it where it belongs.
        if (!m_shown) {
            // Set before OnFirstShow, so FormStorageSavePlacement and moveEvent already treat the
            // window as shown.
            m_shown = true;
            OnFirstShow();
        }
        modifyAusrichtungGroesse();
        // No task bar entry, above the others (the tool-window flag alone is a request some task bars ignore).
        setSkipTaskbarAndAbove(this);
    }
    QWidget::setVisible(visible);
}

void TfrmAccess::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Placed again once the window is mapped, in case the window manager moved it on showing.
    modifyAusrichtungGroesse();
    setSkipTaskbarAndAbove(this);
}

void TfrmAccess::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    // Moves made by the code itself (m_gluing), drags, and moves before the first show are left
    // alone.
    if (!m_shown || m_gluing || m_dragging)
        return;
    // Only our own drag moves the triangle along its edge; a move by the window manager (its placement of a
    // new window) gives way to the remembered position.
    const int pos = m_positions[int(m_edge)];
    const QRect d = desk();
    // The window goes back to the remembered position, or to the edge's centre if there is none.
    const QRect r = accWindowRect(m_edge, m_size,
        pos != kNoPosition ? pos : (horizontal(m_edge) ? d.left() + d.width() / 2 : d.top() + d.height() / 2), d);
    if (r.topLeft() != this->pos()) {
        m_gluing = true;
        move(r.topLeft());
        m_gluing = false;
    }
    // Refreshes the pop-up point even when no move back was needed.
    LMDForm1Move();
}

void TfrmAccess::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && (event->modifiers() & Qt::ShiftModifier)) {
        // Moved by hand: the system move cannot keep it on its edge.
        m_dragging = true;
        // The cursor's offset from the window's top left, so the window keeps its grip point while
        // dragged.
        m_dragOffset = event->globalPosition().toPoint() - pos();
        // Grabbed so moves and the release still arrive when the cursor leaves the small triangle.
        grabMouse();
        return;
    }
    if (event->button() == Qt::RightButton) {
        // true: this opening shows the edge and size submenus.
        popupMenu(event->globalPosition().toPoint(), true);
        return;
    }
    QWidget::mousePressEvent(event);
}

void TfrmAccess::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    // Example on Top: a cursor at x 500 with offset 10 asks for left 490; accWindowRect keeps only
    // that coordinate, clamps it to the desk and resets the other to the edge.
    const QPoint want = event->globalPosition().toPoint() - m_dragOffset;
    const QRect r = accWindowRect(m_edge, m_size, horizontal(m_edge) ? want.x() : want.y(), desk());
    m_gluing = true;
    move(r.topLeft());
    m_gluing = false;
}

void TfrmAccess::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_dragging) {
        m_dragging = false;
        releaseMouse();
        // The final coordinate is recorded and the pop-up point refreshed once, when the drag
        // ends.
        getPosition();
        LMDForm1Move();
        return;
    }
    // A click acts on release, inside the window and without Shift, so the release that ends a
    // Shift drag emits nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())
        && !(event->modifiers() & Qt::ShiftModifier))
        Q_EMIT mainImageClicked();
}

void TfrmAccess::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The double click itself is swallowed; the release that follows still reaches
    // mouseReleaseEvent.
    event->accept(); // nothing more than the click
}

void TfrmAccess::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    m_hover = true;
    updatePicture();
}

void TfrmAccess::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    m_hover = false;
    updatePicture();
}

void TfrmAccess::popupMenu(const QPoint &at, bool contextMenu)
{
    // Read and cleared by the aboutToShow handler, so the flag affects this opening only.
    m_contextMenu = contextMenu;
    PpMn_AccTr->popup(at);
}

void TfrmAccess::popupAtPopupPoint()
{
    // A window never shown has not read its placement yet, so it is read now and the point follows
    // the stored edge, size and position.
    if (!m_shown && isVisible() == false) {
        // Never shown: the first-show placement still gives the point.
        FormStorageRestorePlacement();
    }
    LMDForm1Move();
    if (isVisible()) {
        raise();
        activateWindow();
    }
    // Lets pending events from raising and activating the window be handled before the menu opens.
    QCoreApplication::processEvents();
    // false: opened by hot key or command, so the edge and size entries stay hidden.
    popupMenu(m_popupPoint, false);
}

void TfrmAccess::showTakeOverSuccessHint(const QString &text)
{
    m_hint->setText(text);
    // Sized to the text first, because accHintRect places the hint by that size.
    m_hint->adjustSize();
    const QRect r = accHintRect(m_edge, m_size, frameGeometry(), desk(), m_hint->size());
    m_hint->move(r.topLeft());
    m_hint->show();
    m_hint->raise();
    // Restarted for each hint, so a second hint gets its full kHintMs.
    m_hintTimer->start();
    qCInfo(lcAccess, "take-over hint shown");
}

void TfrmAccess::dragEnterEvent(QDragEnterEvent *event)
{
    const QMimeData *m = event->mimeData();
    // Only links, text or the text/x-moz-url format are accepted; for anything else no drop is
    // offered.
    if (m->hasUrls() || m->hasText() || m->hasFormat(u"text/x-moz-url"_s))
        event->acceptProposedAction();
}

void TfrmAccess::dropEvent(QDropEvent *event)
{
    // Drops outside the window rectangle are ignored and not accepted.
    if (!rect().contains(event->position().toPoint()))
        return;
    event->acceptProposedAction();
    Q_EMIT dropped(event->mimeData());
}
