// TfrmMain: layout, actions and menus, settings, showing, hiding and closing.
#include "mainwin/crkMain.h"

#include "app/crkApp.h"
#include "app/crkAppData.h"
#include "app/crkTools.h"
#include "app/crkTools_localize.h"
#include "app/crkTools_menus.h"
#include "app/zbtPlacement.h"
#include "base/zbtOptions.h"
#include "mainwin/zbtListIcons.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QSpinBox>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {
// Builds and runs the application's main window. The constructor must run buildActions before
// buildLayout and buildToolBars, because buttons there take the actions as default actions, and
// buildMenus needs both the actions and the menu bar made in buildLayout. Settings are loaded in
// the constructor but written back only after the first showing, once firstShowDone is set.
// showEvent runs firstShowInit once and FormShow on every showing. Closing or minimising only
// hides the window through Verstecken. The direct tags panel's visibility lives in
// m_directTagsShown and m_directTagsWidth, and setDirectTagsVisible keeps the collapsible
// splitter, its handle button and the toggle action in line with them.
const QString kSection = u"frmMain"_s;

int windowInt(const QString &key)
{
    // A missing stored value falls back to frmMainDefault for the same key, read as an integer.
    return readWindowInt(kSection, key, frmMainDefault(key).toInt());
}

bool windowBool(const QString &key, bool dflt)
{
    return readWindowBool(kSection, key, dflt);
}

// The splitter between list and direct tags panel: its handle carries a button that collapses the panel.
class TCollapseHandle final : public QSplitterHandle
{
public:
    // Both callbacks come from the window. onToggle flips the panel, and collapsed reports its
    // current state so the arrow can be painted.
    TCollapseHandle(
        Qt::Orientation o, QSplitter *parent, std::function<void()> onToggle, std::function<bool()> collapsed)
        : QSplitterHandle(o, parent)
        , m_onToggle(std::move(onToggle))
        , m_collapsed(std::move(collapsed))
    {
        setObjectName(u"JvBttnSplttr_BMsDirectTags_Button"_s);
    }
    // Fixed at 8 pixels wide, with the height the base handle asks for.
    QSize sizeHint() const override { return QSize(8, QSplitterHandle::sizeHint().height()); }

protected:
    // The button is 40 pixels tall and centred vertically; a 300 pixel handle puts it from y 130
    // to 170 across the full width.
    QRect buttonRect() const { return QRect(0, height() / 2 - 20, width(), 40); }
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Window));
        const QRect b = buttonRect();
        p.fillRect(b, palette().color(QPalette::Button));
        p.setPen(palette().color(QPalette::Dark));
        p.drawRect(b.adjusted(0, 0, -1, -1));
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(palette().color(QPalette::ButtonText));
        p.setPen(Qt::NoPen);
        const QPointF c = QRectF(b).center();
        const bool pointLeft = m_collapsed(); // collapsed: the panel comes back from the right
        // The triangle's tip is at c.x() + d. With d = 2.5 it points right, toward the shown
        // panel; with -2.5 it points left, from where the collapsed panel returns.
        const double d = pointLeft ? -2.5 : 2.5;
        const QPointF tri[3]
            = {QPointF(c.x() - d, c.y() - 4), QPointF(c.x() + d, c.y()), QPointF(c.x() - d, c.y() + 4)};
        p.drawPolygon(tri, 3);
    }
    void mousePressEvent(QMouseEvent *e) override
    {
        // A press on the button toggles the panel and does not start a drag. A press anywhere else
        // on the handle drags the splitter as usual.
        if (buttonRect().contains(e->position().toPoint())) {
            m_onToggle();
            return;
        }
        QSplitterHandle::mousePressEvent(e);
    }

private:
    std::function<void()> m_onToggle;
    std::function<bool()> m_collapsed;
};

class TCollapseSplitter final : public QSplitter
{
public:
    TCollapseSplitter(std::function<void()> onToggle, std::function<bool()> collapsed, QWidget *parent)
        : QSplitter(Qt::Horizontal, parent)
        , m_onToggle(std::move(onToggle))
        , m_collapsed(std::move(collapsed))
    { }

protected:
    // QSplitter calls this for each handle it makes, so every handle gets the same toggle and
    // state callbacks.
    QSplitterHandle *createHandle() override
    {
        return new TCollapseHandle(orientation(), this, m_onToggle, m_collapsed);
    }

private:
    std::function<void()> m_onToggle;
    std::function<bool()> m_collapsed;
};

QToolButton *flatButton(const QString &name, QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(name);
    b->setAutoRaise(true);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}

QLabel *boldLabel(const QString &name, QWidget *parent)
{
    auto *l = new QLabel(parent);
    l->setObjectName(name);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}
} // namespace

TfrmMain::TfrmMain(TDM &dm, TAppData &appData, TfrmApp *app)
    : QMainWindow(nullptr)
    , m_dm(dm)
    , m_data(appData)
    , m_app(app)
{
    setObjectName(u"frmMain"_s);
    setWindowTitle(u"Zorbith"_s);
    m_listFont = app ? app->listFont() : QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    // Without an application object the row height is 1.333 times the font's pixel size,
    // truncated, so 12 pixels give 15.
    m_rowHeight = app ? app->vtDefaultNodeHeight() : int(std::trunc(QFontInfo(m_listFont).pixelSize() * 1.333));
    // The row is always at least two pixels taller than the font's line height, so a 16 pixel line
    // raises a 15 pixel row to 18.
    m_rowHeight = std::max(m_rowHeight, QFontMetrics(m_listFont).height() + 2);
    m_dateFormats = TListDateFormats::system();
    buildActions();
    buildLayout();
    buildToolBars();
    buildMenus();
    buildTakeOver();
    connectTagCommands();
    // A single-shot timer with a 0 ms interval runs the filter update once control returns to the
    // event loop. Starting it again while it is pending restarts it, so several starts in one pass
    // produce one UpdateAll.
    m_searchUpdate = new QTimer(this);
    m_searchUpdate->setSingleShot(true);
    m_searchUpdate->setInterval(0);
    connect(m_searchUpdate, &QTimer::timeout, this, [this] { UpdateAll(smFilterChanged); });
    resize(900, 600);
    // Settings are loaded only after every widget and action they write to exists.
    loadSettings();
    connect(frameBMs->VTBMs->header(), &QHeaderView::customContextMenuRequested, this,
        [this](const QPoint &p) { headerContextMenu(frameBMs->VTBMs->header()->mapToGlobal(p)); });
    frameBMs->VTBMs->header()->setContextMenuPolicy(Qt::CustomContextMenu);
    // The window filters events of the whole application, so the destructor must remove the filter
    // before the object is gone.
    qApp->installEventFilter(this);
}

TfrmMain::~TfrmMain()
{
    qApp->removeEventFilter(this);
    // An unshown window never had its settings applied, so saving is skipped to keep the stored
    // values from being overwritten.
    if (firstShowDone)
        saveSettings();
    // Clears the A-Z menu callbacks set in firstShowInit, which capture this window.
    setTagMenuKind(3, {});
    setTagMenuKind(0, {});
    if (m_dm.editHostIs(frameBMs))
        m_dm.setEditHost(nullptr);
}

ITagsFrame *TfrmMain::makeTagsFrame(QWidget *parent, const QString &name)
{
    // The factory builds the frame; the object name is also put on its widget so the widget can be
    // found and styled by that name.
    ITagsFrame *f = tagsFrameFactory()(m_dm, this, parent, name);
    f->widget()->setObjectName(name);
    return f;
}

// ---- layout -------------------------------------------------------------------------------------

void TfrmMain::buildLayout()
{
    // Top: the cool bar with its three bands; the menu band takes the width the other two leave.
    CoolBar1 = new QWidget(this);
    CoolBar1->setObjectName(u"CoolBar1"_s);
    auto *cool = new QHBoxLayout(CoolBar1);
    cool->setContentsMargins(2, 2, 2, 2);
    cool->setSpacing(4);
    // The menu bar sits inside a toolbar band. Non-native mode keeps it in the band instead of a
    // platform-wide menu bar.
    MenuBar1 = new QToolBar(CoolBar1);
    MenuBar1->setObjectName(u"MenuBar1"_s);
    MainMenu = new QMenuBar(MenuBar1);
    MainMenu->setObjectName(u"MainMenu"_s);
    MainMenu->setNativeMenuBar(false);
    MenuBar1->addWidget(MainMenu);
    TlBar_TakeOver = new QToolBar(CoolBar1);
    TlBar_TakeOver->setObjectName(u"TlBar_TakeOver"_s);
    TlBar_DirectButtons = new QToolBar(CoolBar1);
    TlBar_DirectButtons->setObjectName(u"TlBar_DirectButtons"_s);
    // Stretch 1 gives the menu band all width the two tool bands do not need.
    cool->addWidget(MenuBar1, 1);
    cool->addWidget(TlBar_TakeOver);
    cool->addWidget(TlBar_DirectButtons);
    setMenuWidget(CoolBar1);

    JvSplitter_FilterTagsBMs = new QSplitter(Qt::Horizontal, this);
    JvSplitter_FilterTagsBMs->setObjectName(u"JvSplitter_FilterTagsBMs"_s);
    // Neither the filter panel nor the list side can be dragged down to zero width.
    JvSplitter_FilterTagsBMs->setChildrenCollapsible(false);
    setCentralWidget(JvSplitter_FilterTagsBMs);

    // Left: the filter panel.
    Pnl_Keywords = new QWidget(JvSplitter_FilterTagsBMs);
    Pnl_Keywords->setObjectName(u"Pnl_Keywords"_s);
    auto *left = new QVBoxLayout(Pnl_Keywords);
    left->setContentsMargins(8, 2, 2, 2);
    left->setSpacing(2);
    TabSet_Filter = new QTabBar(Pnl_Keywords);
    TabSet_Filter->setObjectName(u"TabSet_Filter"_s);
    TabSet_Filter->setExpanding(false);
    TabSet_Filter->setDrawBase(true);
    // A narrow strip: the three tabs fit the default panel width; "Properties" is bold.
    TabSet_Filter->setStyleSheet(
        u"QTabBar::tab { padding: 2px 5px; margin-right: 1px; border: 1px solid palette(mid); border-bottom: none;"
        " background: palette(button); }"
        " QTabBar::tab:selected { background: palette(base); }"
        " QTabBar::tab:!selected { margin-top: 2px; }"
        " QTabBar::tab:last { font-weight: bold; }"_s);
    TabSet_Filter->setUsesScrollButtons(false);
    TabSet_Filter->setElideMode(Qt::ElideRight);
    // The tabs start without captions. Their order matches the pages added to Pnl_FilterPages
    // below: main tags, extended tags, properties.
    for (int i = 0; i < 3; ++i)
        TabSet_Filter->addTab(QString());
    left->addWidget(TabSet_Filter);

    Pnl_DirektFilterBasis = new QFrame(Pnl_Keywords);
    Pnl_DirektFilterBasis->setObjectName(u"Pnl_DirektFilterBasis"_s);
    Pnl_DirektFilterBasis->setFrameShape(QFrame::Panel);
    Pnl_DirektFilterBasis->setFrameShadow(QFrame::Sunken);
    Pnl_DirektFilterBasis->setAutoFillBackground(true);
    {
        // The direct filter bar takes the tooltip colours so it stands out from the panel, and
        // stays hidden until a direct filter is active.
        QPalette p = Pnl_DirektFilterBasis->palette();
        p.setColor(QPalette::Window, p.color(QPalette::ToolTipBase));
        p.setColor(QPalette::WindowText, p.color(QPalette::ToolTipText));
        Pnl_DirektFilterBasis->setPalette(p);
    }
    auto *dfl = new QHBoxLayout(Pnl_DirektFilterBasis);
    dfl->setContentsMargins(4, 0, 0, 0);
    Lbl_DirektFilter = new QLabel(Pnl_DirektFilterBasis);
    Lbl_DirektFilter->setObjectName(u"Lbl_DirektFilter"_s);
    Lbl_DirektFilter->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Lbl_DirektFilter->setTextFormat(Qt::PlainText);
    Bttn_DirektFilterReset = flatButton(u"Bttn_DirektFilterReset"_s, Pnl_DirektFilterBasis);
    dfl->addWidget(Lbl_DirektFilter, 1);
    dfl->addWidget(Bttn_DirektFilterReset);
    Pnl_DirektFilterBasis->hide();
    left->addWidget(Pnl_DirektFilterBasis);

    Pnl_FilterPages = new QStackedWidget(Pnl_Keywords);
    Pnl_FilterPages->setObjectName(u"Pnl_FilterPages"_s);
    left->addWidget(Pnl_FilterPages, 1);
    Pnl_TagsMain = new QWidget(Pnl_FilterPages);
    Pnl_TagsMain->setObjectName(u"Pnl_TagsMain"_s);
    auto *tm = new QVBoxLayout(Pnl_TagsMain);
    tm->setContentsMargins(0, 0, 0, 0);
    frameFilterTagsMain = makeTagsFrame(Pnl_TagsMain, u"frameFilterTagsMain"_s);
    tm->addWidget(frameFilterTagsMain->widget());
    Pnl_TagsExtended = new QWidget(Pnl_FilterPages);
    Pnl_TagsExtended->setObjectName(u"Pnl_TagsExtended"_s);
    auto *te = new QHBoxLayout(Pnl_TagsExtended);
    te->setContentsMargins(0, 0, 0, 0);
    // The extended page shows the AND, OR and NOT frames side by side with equal stretch.
    frameFilterTagsAND = makeTagsFrame(Pnl_TagsExtended, u"frameFilterTagsAND"_s);
    frameFilterTagsOR = makeTagsFrame(Pnl_TagsExtended, u"frameFilterTagsOR"_s);
    frameFilterTagsNOT = makeTagsFrame(Pnl_TagsExtended, u"frameFilterTagsNOT"_s);
    te->addWidget(frameFilterTagsAND->widget(), 1);
    te->addWidget(frameFilterTagsOR->widget(), 1);
    te->addWidget(frameFilterTagsNOT->widget(), 1);
    Pnl_Properties = new QWidget(Pnl_FilterPages);
    Pnl_Properties->setObjectName(u"Pnl_Properties"_s);
    buildPropertiesPanel();
    Pnl_FilterPages->addWidget(Pnl_TagsMain);
    Pnl_FilterPages->addWidget(Pnl_TagsExtended);
    Pnl_FilterPages->addWidget(Pnl_Properties);

    // Centre and right: the list and the direct tags panel behind a collapsible splitter.
    JvBttnSplttr_BMsDirectTags = new TCollapseSplitter([this] { setDirectTagsVisible(!getDirectTagsVisible()); },
        [this] { return !getDirectTagsVisible(); }, JvSplitter_FilterTagsBMs);
    JvBttnSplttr_BMsDirectTags->setObjectName(u"JvBttnSplttr_BMsDirectTags"_s);
    Pnl_Bookmarks = new QWidget(JvBttnSplttr_BMsDirectTags);
    Pnl_Bookmarks->setObjectName(u"Pnl_Bookmarks"_s);
    Pnl_Bookmarks->setMinimumWidth(120);
    auto *bl = new QVBoxLayout(Pnl_Bookmarks);
    bl->setContentsMargins(0, 0, 0, 0);
    frameBMs = new TfrmeBMliste(m_dm, Pnl_Bookmarks, this);
    frameBMs->setObjectName(u"frameBMs"_s);
    bl->addWidget(frameBMs);

    Pnl_DirectTags = new QWidget(JvBttnSplttr_BMsDirectTags);
    Pnl_DirectTags->setObjectName(u"Pnl_DirectTags"_s);
    auto *dl = new QVBoxLayout(Pnl_DirectTags);
    dl->setContentsMargins(2, 0, 2, 2);
    dl->setSpacing(2);
    Pnl_DirectTagsTop = new QWidget(Pnl_DirectTags);
    Pnl_DirectTagsTop->setObjectName(u"Pnl_DirectTagsTop"_s);
    auto *dtl = new QHBoxLayout(Pnl_DirectTagsTop);
    dtl->setContentsMargins(0, 0, 0, 0);
    SpdBttn_Return = flatButton(u"SpdBttn_Return"_s, Pnl_DirectTagsTop);
    SpdBttn_Return->setDefaultAction(Actn_Return);
    SpdBttn_Follow = flatButton(u"SpdBttn_Follow"_s, Pnl_DirectTagsTop);
    SpdBttn_Follow->setDefaultAction(Actn_Follow);
    ChkBx_FollowModus = new QCheckBox(Pnl_DirectTagsTop);
    ChkBx_FollowModus->setObjectName(u"ChkBx_FollowModus"_s);
    ChkBx_FollowModus->setChecked(true);
    // The follow-mode box starts checked but disabled.
    ChkBx_FollowModus->setEnabled(false);
    connect(ChkBx_FollowModus, &QCheckBox::toggled, this, [this] { setAutoFollowModus(); });
    dtl->addWidget(SpdBttn_Return);
    dtl->addWidget(SpdBttn_Follow);
    dtl->addStretch(1);
    dtl->addWidget(ChkBx_FollowModus);
    dl->addWidget(Pnl_DirectTagsTop);
    frameAssignTags = makeTagsFrame(Pnl_DirectTags, u"frameAssignTags"_s);
    dl->addWidget(frameAssignTags->widget(), 1);
    JvBttnSplttr_BMsDirectTags->addWidget(Pnl_Bookmarks);
    JvBttnSplttr_BMsDirectTags->addWidget(Pnl_DirectTags);
    // Extra width goes to the list; the direct tags panel keeps its width, and only it can be
    // collapsed.
    JvBttnSplttr_BMsDirectTags->setStretchFactor(0, 1);
    JvBttnSplttr_BMsDirectTags->setStretchFactor(1, 0);
    JvBttnSplttr_BMsDirectTags->setCollapsible(0, false);
    JvBttnSplttr_BMsDirectTags->setCollapsible(1, true);
    connect(JvBttnSplttr_BMsDirectTags, &QSplitter::splitterMoved, this, [this] {
        // The width is remembered only while the panel is shown, so dragging it shut keeps the
        // last width for reopening. Sizes {700, 0} count as hidden and go through
        // setDirectTagsVisible(false), which updates the flag and the toggle action.
        const QList<int> s = JvBttnSplttr_BMsDirectTags->sizes();
        const bool shown = s.size() > 1 && s.at(1) > 0;
        if (shown)
            m_directTagsWidth = s.at(1);
        if (shown != m_directTagsShown)
            setDirectTagsVisible(shown);
    });

    JvSplitter_FilterTagsBMs->addWidget(Pnl_Keywords);
    JvSplitter_FilterTagsBMs->addWidget(JvBttnSplttr_BMsDirectTags);
    JvSplitter_FilterTagsBMs->setStretchFactor(0, 0);
    JvSplitter_FilterTagsBMs->setStretchFactor(1, 1);
    // TfrmMain's eventFilter receives the events of both panels.
    Pnl_Keywords->installEventFilter(this);
    Pnl_TagsExtended->installEventFilter(this);

    // Bottom: the status bar with its two labels.
    HTMLlbl_Tags = new QLabel(this);
    HTMLlbl_Tags->setObjectName(u"HTMLlbl_Tags"_s);
    HTMLlbl_Tags->setTextFormat(Qt::RichText);
    HTMLlbl_SelectedCount = new QLabel(this);
    HTMLlbl_SelectedCount->setObjectName(u"HTMLlbl_SelectedCount"_s);
    HTMLlbl_SelectedCount->setTextFormat(Qt::RichText);
    HTMLlbl_SelectedCount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    statusBar()->setObjectName(u"StatusBar1"_s);
    statusBar()->setSizeGripEnabled(true);
    statusBar()->addWidget(HTMLlbl_Tags, 1);
    statusBar()->addPermanentWidget(HTMLlbl_SelectedCount);

    connect(TabSet_Filter, &QTabBar::currentChanged, this, [this](int i) { changeFilterTab(i); });
    connect(Bttn_DirektFilterReset, &QToolButton::clicked, this, [this] { internalDTFreset(true); });
}

void TfrmMain::buildPropertiesPanel()
{
    auto *v = new QVBoxLayout(Pnl_Properties);
    v->setContentsMargins(2, 6, 2, 2);
    v->setSpacing(3);
    v->addWidget(boldLabel(u"Lbl_FilterByText"_s, Pnl_Properties));
    // Each text-filter box starts checked, and every click re-derives the text filter settings
    // before running the filter update.
    auto box = [this, v](QCheckBox *&c, const QString &name) {
        c = new QCheckBox(Pnl_Properties);
        c->setObjectName(name);
        c->setChecked(true);
        v->addWidget(c);
        connect(c, &QCheckBox::clicked, this, [this] {
            initChkBxnTextFilter();
            UpdateAll(smFilterChanged);
        });
    };
    box(ChkBx_Tags, u"ChkBx_Tags"_s);
    box(ChkBx_Beschreibung, u"ChkBx_Beschreibung"_s);
    box(ChkBx_URL, u"ChkBx_URL"_s);
    box(ChkBx_Kommentar, u"ChkBx_Kommentar"_s);
    Lbl_Suchtext = new QLabel(Pnl_Properties);
    Lbl_Suchtext->setObjectName(u"Lbl_Suchtext"_s);
    v->addWidget(Lbl_Suchtext);
    auto *row = new QHBoxLayout;
    Edit_Suchtext = new QLineEdit(Pnl_Properties);
    Edit_Suchtext->setObjectName(u"Edit_Suchtext"_s);
    Edit_Suchtext->installEventFilter(this);
    SpdBtn_clearSearchtext = flatButton(u"SpdBtn_clearSearchtext"_s, Pnl_Properties);
    row->addWidget(Edit_Suchtext, 1);
    row->addWidget(SpdBtn_clearSearchtext);
    v->addLayout(row);
    box(ChkBx_WordsOnly, u"ChkBx_WordsOnly"_s);
    // Built by the same helper, so it shares the click handling, but it starts unchecked.
    ChkBx_WordsOnly->setChecked(false);
    connect(Edit_Suchtext, &QLineEdit::textChanged, this, &TfrmMain::searchTextChanged);
    connect(SpdBtn_clearSearchtext, &QToolButton::clicked, this, [this] {
        Edit_Suchtext->clear();
        Edit_Suchtext->setFocus();
    });

    auto *sep = new QFrame(Pnl_Properties);
    sep->setFrameShape(QFrame::HLine);
    sep->setFrameShadow(QFrame::Sunken);
    v->addWidget(sep);
    ChkBx_SearchByDate = new QCheckBox(Pnl_Properties);
    ChkBx_SearchByDate->setObjectName(u"ChkBx_SearchByDate"_s);
    {
        QFont f = ChkBx_SearchByDate->font();
        f.setBold(true);
        ChkBx_SearchByDate->setFont(f);
    }
    v->addWidget(ChkBx_SearchByDate);
    auto *kindRow = new QHBoxLayout;
    CmbBx_SearchDatumArt = new QComboBox(Pnl_Properties);
    CmbBx_SearchDatumArt->setObjectName(u"CmbBx_SearchDatumArt"_s);
    CmbBx_SearchDatumArt->addItems({QString(), QString(), QString()});
    ChkBx_SearchNotIn = new QCheckBox(Pnl_Properties);
    ChkBx_SearchNotIn->setObjectName(u"ChkBx_SearchNotIn"_s);
    kindRow->addWidget(CmbBx_SearchDatumArt, 1);
    kindRow->addWidget(ChkBx_SearchNotIn);
    v->addLayout(kindRow);
    auto *countRow = new QHBoxLayout;
    Lbl_InThePast = new QLabel(Pnl_Properties);
    Lbl_InThePast->setObjectName(u"Lbl_InThePast"_s);
    SpnEdit_SearchDatumAnzahl = new QSpinBox(Pnl_Properties);
    SpnEdit_SearchDatumAnzahl->setObjectName(u"SpnEdit_SearchDatumAnzahl"_s);
    SpnEdit_SearchDatumAnzahl->setRange(kDateCountMin, kDateCountMax);
    SpnEdit_SearchDatumAnzahl->setValue(1);
    // Changed by its arrows only.
    SpnEdit_SearchDatumAnzahl->findChild<QLineEdit *>()->setReadOnly(true);
    CmbBx_SearchDatumEinheit = new QComboBox(Pnl_Properties);
    CmbBx_SearchDatumEinheit->setObjectName(u"CmbBx_SearchDatumEinheit"_s);
    CmbBx_SearchDatumEinheit->addItems({QString(), QString(), QString(), QString(), QString()});
    countRow->addWidget(Lbl_InThePast);
    countRow->addWidget(SpnEdit_SearchDatumAnzahl);
    countRow->addWidget(CmbBx_SearchDatumEinheit, 1);
    v->addLayout(countRow);
    Lbl_GrenzDatum = new QLabel(Pnl_Properties);
    Lbl_GrenzDatum->setObjectName(u"Lbl_GrenzDatum"_s);
    v->addWidget(Lbl_GrenzDatum);
    auto *sep2 = new QFrame(Pnl_Properties);
    sep2->setFrameShape(QFrame::HLine);
    sep2->setFrameShadow(QFrame::Sunken);
    v->addWidget(sep2);
    v->addWidget(boldLabel(u"Lbl_QuickDateFilter"_s, Pnl_Properties));
    for (int i = 0; i < 3; ++i) {
        QToolButton *b = flatButton(u"SpdBtn_Qprops"_s + QString::number(i), Pnl_Properties);
        b->setCheckable(true);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        SpdBtn_Qprops[size_t(i)] = b;
        v->addWidget(b);
        connect(b, &QToolButton::clicked, this, [this, i] { quickFilterClicked(i); });
    }
    auto *sep3 = new QFrame(Pnl_Properties);
    sep3->setFrameShape(QFrame::HLine);
    sep3->setFrameShadow(QFrame::Sunken);
    v->addWidget(sep3);
    v->addStretch(1);

    connect(ChkBx_SearchByDate, &QCheckBox::clicked, this, [this] {
        initChkBxnDateFilter();
        berechneGrenzDatum();
        UpdateAll(smFilterChanged);
    });
    // Kind, unit and the "not in" box all recompute the limit date before the list is filtered
    // again.
    auto dateChanged = [this] {
        berechneGrenzDatum();
        UpdateAll(smFilterChanged);
    };
    connect(CmbBx_SearchDatumArt, &QComboBox::currentIndexChanged, this, dateChanged);
    connect(CmbBx_SearchDatumEinheit, &QComboBox::currentIndexChanged, this, dateChanged);
    connect(ChkBx_SearchNotIn, &QCheckBox::clicked, this, dateChanged);
    connect(SpnEdit_SearchDatumAnzahl, &QSpinBox::valueChanged, this, [this] {
        berechneGrenzDatum();
        // Disabled while the update runs, so held arrows do not queue updates; enabled again in every case.
        SpnEdit_SearchDatumAnzahl->setEnabled(false);
        // The guard runs on every exit from the handler and re-enables the box only while the date
        // filter is on.
        const auto enable
            = qScopeGuard([this] { SpnEdit_SearchDatumAnzahl->setEnabled(ChkBx_SearchByDate->isChecked()); });
        UpdateAll(smFilterChanged);
    });
}

// ---- actions and menus -------------------------------------------------------------------------------

QAction *TfrmMain::makeAction(const QString &name, const QKeySequence &key, void (TfrmMain::*handler)())
{
    // Window-wide shortcuts on actions added to the window fire even when no menu or visible
    // button carries the action.
    auto *a = new QAction(this);
    a->setObjectName(name);
    if (!key.isEmpty())
        a->setShortcut(key);
    a->setShortcutContext(Qt::WindowShortcut);
    addAction(a);
    // Without a handler the action is disabled; callers that wire it afterwards enable it
    // themselves.
    if (handler)
        connect(a, &QAction::triggered, this, handler);
    else
        a->setEnabled(false); // its command comes with a later part of the program
    return a;
}

void TfrmMain::buildActions()
{
    const auto K = [](const char *k) { return QKeySequence(QString::fromLatin1(k)); };
    Actn_NewBM = makeAction(u"Actn_NewBM"_s, K("Ctrl+N"));
    Actn_NewBMwithKS = makeAction(u"Actn_NewBMwithKS"_s, K("Ctrl+Alt+N"));
    ActnNewKW = makeAction(u"ActnNewKW"_s, K("Ctrl+K"));
    Actn_ToggleSectionTitles = makeAction(u"Actn_ToggleSectionTitles"_s, K("Ctrl+T"));
    Actn_ToggleSectionTitles->setCheckable(true);
    Actn_ToggleSectionTitles->setChecked(true);
    Actn_ToggleSectionTitles->setEnabled(true);
    // The section titles toggle only needs the list rebuilt with the new checked state.
    connect(Actn_ToggleSectionTitles, &QAction::triggered, this, [this] { UpdateAll(smFilterChanged); });
    Actn_ToggleAutoHide = makeAction(u"Actn_ToggleAutoHide"_s, K("Ctrl+Alt+H"));
    Actn_ToggleAutoHide->setCheckable(true);
    Actn_ToggleAutoHide->setEnabled(true);
    Actn_SelectAllBMs = makeAction(u"Actn_SelectAllBMs"_s, K("Ctrl+A"), &TfrmMain::selectAllBMs);
    Actn_ButtonKWRoot = makeAction(u"Actn_ButtonKWRoot"_s, K("Alt+Home"), &TfrmMain::setHome);
    Actn_ButtonKWBack = makeAction(u"Actn_ButtonKWBack"_s, K("Alt+Left"));
    connect(Actn_ButtonKWBack, &QAction::triggered, this, [this] { stepBackForward(+1); });
    Actn_ButtonKWForward = makeAction(u"Actn_ButtonKWForward"_s, K("Alt+Right"));
    connect(Actn_ButtonKWForward, &QAction::triggered, this, [this] { stepBackForward(-1); });
    Actn_DatenSichern = makeAction(u"Actn_DatenSichern"_s, K("Ctrl+S"));
    Actn_DatenSichern->setEnabled(true);
    connect(Actn_DatenSichern, &QAction::triggered, this, [this] { saveData(); });
    Actn_Preferences = makeAction(u"Actn_Preferences"_s, K("Ctrl+O"));
    Actn_Preferences->setEnabled(m_app != nullptr);
    connect(Actn_Preferences, &QAction::triggered, this, [this] {
        if (m_app)
            m_app->showPreferences();
    });
    Actn_HideMainWindow = makeAction(u"Actn_HideMainWindow"_s, K("Ctrl+H"), &TfrmMain::Verstecken);
    Actn_deleteBM = makeAction(u"Actn_deleteBM"_s, {}, &TfrmMain::deleteSelectedBMs);
    Actn_Delete = makeAction(u"Actn_Delete"_s, K("Del"));
    Actn_Delete->setEnabled(true);
    // Del deletes bookmarks only while the bookmark list has focus; elsewhere the shortcut does
    // nothing.
    connect(Actn_Delete, &QAction::triggered, this, [this] {
        if (frameBMs->VTBMs->hasFocus())
            deleteSelectedBMs();
    });
    Actn_Properties = makeAction(u"Actn_Properties"_s, K("Alt+Return"), &TfrmMain::Actn_PropertiesExecute);
    Actn_SetBMsKWsAsFilter = makeAction(u"Actn_SetBMsKWsAsFilter"_s, K("Ctrl+U"));
    Actn_SetBMsKWsAsFilter->setEnabled(true);
    connect(Actn_SetBMsKWsAsFilter, &QAction::triggered, this, [this] {
        // This needs both list focus and a focused row; with no row, focusedRow gives a negative
        // value and nothing happens.
        const int row = frameBMs->focusedRow();
        if (frameBMs->VTBMs->hasFocus() && row >= 0)
            setBMsKWsAsFilter(frameBMs->model()->node(row).KSid, 0);
    });
    Actn_DeleteNotAssignedKWs = makeAction(u"Actn_DeleteNotAssignedKWs"_s, {}, &TfrmMain::deleteNotAssignedKWs);
    Actn_TakeOverWithShortcut = makeAction(u"Actn_TakeOverWithShortcut"_s, K("Ctrl+D"));
    Actn_Follow = makeAction(u"Actn_Follow"_s, K("Alt+F"));
    connect(Actn_Follow, &QAction::triggered, this, [this] {
        m_dm.FollowSelBMs();
        UpdateAll(smFilterChanged, 0, true, kNoId);
        setFollowReturnButtons();
    });
    Actn_Return = makeAction(u"Actn_Return"_s, K("Alt+R"));
    connect(Actn_Return, &QAction::triggered, this, [this] {
        // The order matters: the saved filter set comes back first, then the selection is cleared
        // in the view and in the data. Only then does UpdateAll rebuild with the saved scroll
        // offset and focused bookmark. Afterwards the return point is invalidated so Return is
        // disabled again.
        m_dm.setAktFilterSet(m_dm.returnPunkt.filterSet, true);
        frameBMs->VTBMs->clearSelection();
        m_dm.resetBMsIsSelected();
        UpdateAll(smRestoreOffset, m_dm.returnPunkt.scrollOffset, false, m_dm.returnPunkt.focusBMid);
        m_dm.returnPunkt.valid = false;
        setFollowReturnButtons();
        focusListIfPossible();
    });
    Actn_toggleFollowMode = makeAction(u"Actn_toggleFollowMode"_s, K("Ctrl+Alt+F"));
    Actn_toggleFollowMode->setEnabled(true);
    connect(Actn_toggleFollowMode, &QAction::triggered, this, [this] {
        // The follow-mode box lives in the direct tags panel, so the shortcut does nothing while
        // that panel is hidden.
        if (!getDirectTagsVisible())
            return;
        ChkBx_FollowModus->setChecked(!ChkBx_FollowModus->isChecked());
        setAutoFollowModus();
    });
    Actn_UndoBMsKSs = makeAction(u"Actn_UndoBMsKSs"_s, K("Ctrl+Z"));
    connect(Actn_UndoBMsKSs, &QAction::triggered, this, [this] {
        // Undo and redo both go through undoRedo, each guarded by its own enabled check.
        if (m_dm.undoEnabled())
            undoRedo();
    });
    Actn_UndoUndoBMsKSs = makeAction(u"Actn_UndoUndoBMsKSs"_s, K("Ctrl+Y"));
    connect(Actn_UndoUndoBMsKSs, &QAction::triggered, this, [this] {
        if (m_dm.redoEnabled())
            undoRedo();
    });
    Actn_DTFviaShortcut = makeAction(u"Actn_DTFviaShortcut"_s, K("Ctrl+F"));
    Actn_DTFviaShortcut->setEnabled(true);
    connect(Actn_DTFviaShortcut, &QAction::triggered, this, [this] {
        // On the Properties tab the shortcut focuses the search text; on the other tabs it opens
        // the direct filter.
        if (getInTabProps()) {
            Edit_Suchtext->setFocus();
            return;
        }
        handleDirektFilter(true, true);
        focusListIfPossible();
    });
    Actn_ShortcutCtrlLinks = makeAction(u"Actn_ShortcutCtrlLinks"_s, K("Ctrl+Left"), &TfrmMain::focusLeft);
    Actn_ShortcutCtrlRechts = makeAction(u"Actn_ShortcutCtrlRechts"_s, K("Ctrl+Right"), &TfrmMain::focusRight);
    Actn_RestoreFromRecB = makeAction(u"Actn_RestoreFromRecB"_s, {});
    Actn_RestoreFromRecB->setEnabled(true);
    connect(Actn_RestoreFromRecB, &QAction::triggered, this,
        [this] { frameBMs->selBMsRemoveKeyword(m_dm.getKWrecBinID()); });
    Actn_ToggleDirectButtons = makeAction(u"Actn_ToggleDirectButtons"_s, {});
    Actn_ToggleDirectButtons->setCheckable(true);
    Actn_ToggleDirectButtons->setEnabled(true);
    connect(Actn_ToggleDirectButtons, &QAction::triggered, this, [this] { applyTagsFrameToggles(); });
    Actn_ToggleA2Zmenus = makeAction(u"Actn_ToggleA2Zmenus"_s, {});
    Actn_ToggleA2Zmenus->setCheckable(true);
    Actn_ToggleA2Zmenus->setEnabled(true);
    connect(Actn_ToggleA2Zmenus, &QAction::triggered, this, [this] { applyTagsFrameToggles(); });
    Actn_ToggleDirectTags = makeAction(u"Actn_ToggleDirectTags"_s, {});
    Actn_ToggleDirectTags->setCheckable(true);
    Actn_ToggleDirectTags->setEnabled(true);
    connect(Actn_ToggleDirectTags, &QAction::triggered, this, [this](bool on) { setDirectTagsVisible(on); });
    Actn_LoadFile = makeAction(u"Actn_LoadFile"_s, {}, &TfrmMain::Actn_LoadFileExecute);
    Actn_SaveAs = makeAction(u"Actn_SaveAs"_s, {}, &TfrmMain::Actn_SaveAsExecute);
    Actn_newFile = makeAction(u"Actn_newFile"_s, {}, &TfrmMain::Actn_newFileExecute);
    ActnBMProperties = makeAction(u"ActnBMProperties"_s, {}, &TfrmMain::ActnBMPropertiesExecute);
    ActnKWProperties = makeAction(u"ActnKWProperties"_s, {});
    MnIt_Help = makeAction(u"MnIt_Help"_s, K("F1"));
    MnIt_Help->setEnabled(true);
    connect(MnIt_Help, &QAction::triggered, this, [this] { showHelp(0); });
    // These start disabled; the handlers above and the later state updates enable them when they
    // apply.
    Actn_ButtonKWBack->setEnabled(false);
    Actn_ButtonKWForward->setEnabled(false);
    Actn_Follow->setEnabled(false);
    Actn_Return->setEnabled(false);
    Actn_UndoBMsKSs->setEnabled(false);
    Actn_UndoUndoBMsKSs->setEnabled(false);
}

void TfrmMain::buildMenus()
{
    auto group = [this](const QString &name) {
        auto *m = MainMenu->addMenu(QString());
        m->setObjectName(name);
        return m;
    };
    // Items with a handler run it; items without one stay disabled.
    auto item = [this](QMenu *m, const QString &name, std::function<void()> run = {}) {
        auto *a = m->addAction(QString());
        a->setObjectName(name);
        if (run)
            connect(a, &QAction::triggered, this, run);
        else
            a->setEnabled(false); // its command comes with a later part of the program
        return a;
    };
    QMenu *z = group(u"MnGr_crannock"_s);
    z->addAction(Actn_NewBM);
    z->addAction(ActnNewKW);
    z->addSeparator();
    z->addAction(Actn_newFile);
    z->addAction(Actn_LoadFile);
    z->addAction(Actn_DatenSichern);
    z->addAction(Actn_SaveAs);
    z->addSeparator();
    QMenu *imp = z->addMenu(QString());
    imp->setObjectName(u"MnGr_Import"_s);
    const std::pair<const char *, TImportSource> importItems[]
        = {{"MnIt_ImportIE", TImportSource::Favorites}, {"MnIt_ImportNS", TImportSource::Netscape},
            {"MnIt_ImportSQLite", TImportSource::FirefoxPlaces}, {"MnIt_ImportOp", TImportSource::Opera},
            {"MnIt_ImportPowerMarks", TImportSource::PowerMarks}, {"MnIt_ImportChromium", TImportSource::Chromium}};
    for (const auto &[name, source] : importItems) {
        // The structured binding is copied into a plain local so the lambda captures an ordinary
        // value.
        const TImportSource type = source;
        item(imp, QString::fromLatin1(name), [this, type] { importFrom(type); });
    }
    imp->addSeparator();
    item(imp, u"MnIt_ImportCrkZbtXML"_s, [this] { importFrom(TImportSource::OwnFile); });
    QMenu *exp = z->addMenu(QString());
    exp->setObjectName(u"MnGr_Export"_s);
    item(exp, u"MnIt_ExportUTF8"_s, [this] { MnIt_ExportHTMLClick(true); });
    item(exp, u"MnIt_ExportANSI"_s, [this] { MnIt_ExportHTMLClick(false); });
    exp->addSeparator();
    item(exp, u"MnIt_ExportTagsAsText"_s, [this] { MnIt_ExportTagsAsTextClick(); });
    z->addSeparator();
    z->addAction(Actn_HideMainWindow);
    item(z, u"MnIt_ExitProgram"_s, [this] {
        if (m_app)
            m_app->Ende();
        else
            QMainWindow::close();
    });

    QMenu *e = group(u"MnGr_Edit"_s);
    e->addAction(Actn_UndoBMsKSs);
    e->addAction(Actn_UndoUndoBMsKSs);
    e->addSeparator();
    e->addAction(Actn_SelectAllBMs);
    e->addSeparator();
    e->addAction(Actn_RestoreFromRecB);
    e->addAction(Actn_Delete);
    e->addAction(Actn_DeleteNotAssignedKWs);
    e->addSeparator();
    e->addAction(ActnBMProperties);
    // The Edit menu's handlers run each time it opens and closes.
    connect(e, &QMenu::aboutToShow, this, &TfrmMain::MnGr_EditClick);
    connect(e, &QMenu::aboutToHide, this, &TfrmMain::editMenuClosed);

    QMenu *v = group(u"MnGr_View"_s);
    v->addAction(Actn_ToggleSectionTitles);
    v->addAction(Actn_ToggleAutoHide);
    v->addSeparator();
    v->addAction(Actn_ToggleDirectButtons);
    v->addAction(Actn_ToggleA2Zmenus);

    QMenu *t = group(u"MnGr_Tools"_s);
    // Without an application object the function is empty, so item leaves the entry disabled.
    item(t, u"MnIt_BMlets"_s, m_app ? std::function<void()>([this] { m_app->showBMlets(); }) : std::function<void()>());
    item(t, u"MnIt_RegisterPzbt"_s, [this] {
        if (m_app)
            m_app->registerPzbtHandler(true);
    });
    t->addSeparator();
    t->addAction(Actn_Preferences);

    QMenu *h = group(u"MnGr_Help"_s);
    h->addAction(MnIt_Help);
    QAction *whatsThis = item(h, u"MnIt_WhatsThis"_s, [this] { MnIt_WhatsThisClick(); });
    whatsThis->setShortcut(QKeySequence(u"Shift+F1"_s));
    h->addSeparator();
    item(h, u"MnIt_About"_s, [this] {
        if (m_app && m_app->frmAbout()) {
            m_app->frmAbout()->show();
            m_app->frmAbout()->raise();
        }
    });
    item(h, u"MnIt_Homepage"_s, [this] { MnIt_HomepageClick(); });
}

void TfrmMain::buildToolBars()
{
    TlBttn_TakeOver = new QToolButton(TlBar_TakeOver);
    TlBttn_TakeOver->setObjectName(u"TlBttn_TakeOver"_s);
    TlBttn_TakeOver->setIcon(QIcon(takeOverPixmap()));
    TlBttn_TakeOver->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    TlBttn_TakeOver->setAutoRaise(true);
    TlBar_TakeOver->addWidget(TlBttn_TakeOver);

    // Toolbar widgets are shown and hidden through the QAction that addWidget returns, not through
    // the widget itself, so each slot keeps that action.
    auto tool = [this](QToolButton *&b, const QString &name, QAction *action) -> QAction * {
        b = new QToolButton(TlBar_DirectButtons);
        b->setObjectName(name);
        b->setDefaultAction(action);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setAutoRaise(true);
        return TlBar_DirectButtons->addWidget(b);
    };
    // Slot indices: 0 undo, 1 redo, 2 section titles, 3 direct tags, 4 hide window;
    // showHideToolButtons relies on this mapping.
    m_toolSlots[0] = tool(TlBttn_Undo, u"TlBttn_Undo"_s, Actn_UndoBMsKSs);
    m_toolSlots[1] = tool(TlBttn_UndoUndo, u"TlBttn_UndoUndo"_s, Actn_UndoUndoBMsKSs);
    TlBttn_Trenner1 = TlBar_DirectButtons->addSeparator();
    TlBttn_Trenner1->setObjectName(u"TlBttn_Trenner1"_s);
    m_toolSlots[2] = tool(TlBttn_SectionTitles, u"TlBttn_SectionTitles"_s, Actn_ToggleSectionTitles);
    m_toolSlots[3] = tool(TlBttn_DirectTags, u"TlBttn_DirectTags"_s, Actn_ToggleDirectTags);
    TlBttn_Trenner2 = TlBar_DirectButtons->addSeparator();
    TlBttn_Trenner2->setObjectName(u"TlBttn_Trenner2"_s);
    m_toolSlots[4] = tool(TlBttn_HideWindow, u"TlBttn_HideWindow"_s, Actn_HideMainWindow);
}

void TfrmMain::showHideToolButtons()
{
    TlBar_TakeOver->setVisible(readOptionBool(u"ShowTlBttnTakeOver"_s, true));
    const bool hide = readOptionBool(u"ShowTlBttnHideWindow"_s, true);
    const bool directTags = readOptionBool(u"ShowTlBttnDirectTags"_s, true);
    const bool sectionTitles = readOptionBool(u"ShowTlBttnSectionTitles"_s, true);
    const bool undoRedo = readOptionBool(u"ShowTlBttnsUndoRedo"_s, true);
    // The second separator belongs to the hide button and shows with it.
    m_toolSlots[4]->setVisible(hide);
    TlBttn_Trenner2->setVisible(hide);
    m_toolSlots[3]->setVisible(directTags);
    m_toolSlots[2]->setVisible(sectionTitles);
    m_toolSlots[0]->setVisible(undoRedo);
    m_toolSlots[1]->setVisible(undoRedo);
    // The first separator shows only when undo/redo and at least one of the middle buttons are
    // visible; with only undo/redo on, it is hidden.
    TlBttn_Trenner1->setVisible(undoRedo && (directTags || sectionTitles));
    // The band disappears only when all four options are off.
    TlBar_DirectButtons->setVisible(hide || directTags || sectionTitles || undoRedo);
    // The width is taken after the visibility changes, so it matches the buttons now shown.
    directButtonsWidth = TlBar_DirectButtons->sizeHint().width();
}

// ---- settings ----------------------------------------------------------------------------------------

void TfrmMain::loadSettings()
{
    // A false return means no stored placement, which is treated as a first start.
    if (!restoreWindowPlacement(this, kSection)) {
        // A first start: about two thirds of the screen, centred, and room for the extended tab's lists.
        if (const QScreen *screen = QGuiApplication::primaryScreen()) {
            const QRect avail = screen->availableGeometry();
            // Two thirds of the available area, centred: 1920 by 1040 gives 1280 by 693.
            QRect r(0, 0, avail.width() * 2 / 3, avail.height() * 2 / 3);
            r.moveCenter(avail.center());
            setGeometry(r);
        }
        // The default is written before windowInt reads it further down. A 1280 pixel wide window
        // stores 576, and anything under 889 pixels stores the floor of 400.
        if (!settingsStore().hasValue(kSection + u"\\TagsExtPanelWidth"_s))
            settingsStore().writeInteger(kSection + u"\\TagsExtPanelWidth"_s, std::max(400, width() * 9 / 20));
    }
    ChkBx_Beschreibung->setChecked(windowBool(u"ChkBx_Beschreibung_Checked"_s, true));
    ChkBx_Kommentar->setChecked(windowBool(u"ChkBx_Kommentar_Checked"_s, true));
    ChkBx_SearchNotIn->setChecked(windowBool(u"ChkBx_SearchNotIn_Checked"_s, false));
    ChkBx_URL->setChecked(windowBool(u"ChkBx_URL_Checked"_s, true));
    ChkBx_Tags->setChecked(windowBool(u"ChkBx_Tags_Checked"_s, true));
    ChkBx_WordsOnly->setChecked(windowBool(u"ChkBx_WordsOnly_Checked"_s, false));
    {
        // Signals are blocked so that restoring the value does not run the spin box's filter
        // update before the first showing. The stored value is clamped into the box's range.
        const QSignalBlocker b(SpnEdit_SearchDatumAnzahl);
        SpnEdit_SearchDatumAnzahl->setValue(
            std::clamp(readWindowInt(kSection, u"SpnEdit_SearchDatumAnzahl_Value"_s, 1), kDateCountMin, kDateCountMax));
    }
    ChkBx_FollowModus->setChecked(true);

    QHeaderView *hdr = frameBMs->VTBMs->header();
    for (int c = 1; c < TBMlistModel::kColumns; ++c) {
        const QString key = u"VTBMsColumn"_s + QString::number(c) + u"Width"_s;
        // Each column is at least 16 pixels wide; column 0, the description, is sized through the
        // frame instead.
        hdr->resizeSection(c, std::max(16, windowInt(key)));
    }
    // The description's own width; it stretches into what the other columns leave.
    frameBMs->setDescriptionWidth(std::max(16, windowInt(u"VTBMsColumn0Width"_s)));
    {
        // The order of the columns as the user dragged them.
        const QStringList order = settingsStore().readString(kSection + u"\\VTBMsColumnOrder"_s).split(u',');
        // The list holds the logical column for each visual slot and is applied only if it has
        // exactly one entry per column. Walking the visual slots in ascending order and moving
        // each logical column into its slot rebuilds the saved order, so "2,0,1,..." puts column 2
        // first. Unparsable or out-of-range entries are skipped.
        if (order.size() == TBMlistModel::kColumns) {
            for (int visual = 0; visual < TBMlistModel::kColumns; ++visual) {
                bool ok = false;
                const int logical = order.at(visual).toInt(&ok);
                if (ok && logical >= 0 && logical < TBMlistModel::kColumns)
                    hdr->moveSection(hdr->visualIndex(logical), visual);
            }
        }
    }
    const int sortColumn = windowInt(u"BMsSortColumn"_s);
    // The stored direction -1 means descending; every other value means ascending.
    const Qt::SortOrder order = windowInt(u"BMsSortDirection"_s) == -1 ? Qt::DescendingOrder : Qt::AscendingOrder;
    frameBMs->model()->setSortColumnAndOrder(sortColumn, order);
    // The indicator follows the column the model reports back, not the raw stored value.
    hdr->setSortIndicator(frameBMs->model()->sortColumn(), order);
    {
        const QSignalBlocker b1(CmbBx_SearchDatumArt), b2(CmbBx_SearchDatumEinheit);
        const int art = windowInt(u"FilterDatumArt"_s);
        const int unit = windowInt(u"FilterDatumEinheit"_s);
        // An index outside a combo's entries falls back to the first entry.
        CmbBx_SearchDatumArt->setCurrentIndex(art >= 0 && art < CmbBx_SearchDatumArt->count() ? art : 0);
        CmbBx_SearchDatumEinheit->setCurrentIndex(unit >= 0 && unit < CmbBx_SearchDatumEinheit->count() ? unit : 0);
    }
    tagsPanelWidth = std::max(60, windowInt(u"TagsPanelWidth"_s));
    tagsExtPanelWidth = std::max(60, windowInt(u"TagsExtPanelWidth"_s));
    // The filter panel takes the width of the tab it shows; its own stored width ("Pnl_Keywords_Width") is
    // written for the record only.
    frameAssignTags->setSortTab(windowInt(u"DirectTags_ActiveTab"_s));
    // Stored widths have floors (60 for the filter panels, 40 for the direct tags panel) so a bad
    // value cannot squeeze a panel to nothing.
    m_directTagsWidth = std::max(40, windowInt(u"DirectTagsWidth"_s));
    m_directTagsShown = windowBool(u"DirectTagsVisible"_s, false);
    Actn_ToggleSectionTitles->setChecked(windowBool(u"SectionTitlesVisible"_s, true));
    const int tab = windowInt(u"FilterTabs_ActivePageIndex"_s);
    changeFilterTab(tab >= 0 && tab <= 2 ? tab : 0);
    // This runs last, after the splitter and flag values it reads have been restored.
    setDirectTagsVisible(m_directTagsShown);
}

void TfrmMain::storeSettings()
{
    if (firstShowDone)
        saveSettings();
}

void TfrmMain::saveSettings()
{
    saveWindowPlacement(this, kSection);
    writeWindowInt(kSection, u"Pnl_Keywords_Width"_s, Pnl_Keywords->width());
    writeWindowBool(kSection, u"ChkBx_Beschreibung_Checked"_s, ChkBx_Beschreibung->isChecked());
    writeWindowBool(kSection, u"ChkBx_Kommentar_Checked"_s, ChkBx_Kommentar->isChecked());
    writeWindowBool(kSection, u"ChkBx_SearchNotIn_Checked"_s, ChkBx_SearchNotIn->isChecked());
    writeWindowBool(kSection, u"ChkBx_URL_Checked"_s, ChkBx_URL->isChecked());
    writeWindowInt(kSection, u"SpnEdit_SearchDatumAnzahl_Value"_s, SpnEdit_SearchDatumAnzahl->value());
    writeWindowBool(kSection, u"ChkBx_FollowModus_Checked"_s, ChkBx_FollowModus->isChecked());
    writeWindowBool(kSection, u"ChkBx_Tags_Checked"_s, ChkBx_Tags->isChecked());
    writeWindowBool(kSection, u"ChkBx_WordsOnly_Checked"_s, ChkBx_WordsOnly->isChecked());
    const QHeaderView *hdr = frameBMs->VTBMs->header();
    // The column order is written as the logical index of each visual slot, the form loadSettings
    // reads back.
    writeWindowInt(kSection, u"VTBMsColumn0Width"_s, frameBMs->descriptionWidth());
    for (int c = 1; c < TBMlistModel::kColumns; ++c)
        writeWindowInt(kSection, u"VTBMsColumn"_s + QString::number(c) + u"Width"_s, hdr->sectionSize(c));
    {
        QStringList order;
        for (int visual = 0; visual < TBMlistModel::kColumns; ++visual)
            order << QString::number(hdr->logicalIndex(visual));
        settingsStore().writeString(kSection + u"\\VTBMsColumnOrder"_s, order.join(u','));
    }
    writeWindowInt(kSection, u"BMsSortColumn"_s, frameBMs->model()->sortColumn());
    // The direction is stored as -1 for descending and 1 for ascending.
    writeWindowInt(kSection, u"BMsSortDirection"_s, frameBMs->model()->sortOrder() == Qt::DescendingOrder ? -1 : 1);
    writeWindowInt(kSection, u"FilterDatumArt"_s, CmbBx_SearchDatumArt->currentIndex());
    writeWindowInt(kSection, u"FilterDatumEinheit"_s, CmbBx_SearchDatumEinheit->currentIndex());
    writeWindowInt(kSection, u"TlBar_MenuWidth"_s, MenuBar1->width());
    writeWindowInt(kSection, u"TlBar_TakeOverWidth"_s, TlBar_TakeOver->width());
    writeWindowInt(kSection, u"FilterTabs_ActivePageIndex"_s, TabSet_Filter->currentIndex());
    writeWindowInt(kSection, u"TagsPanelWidth"_s, tagsPanelWidth);
    writeWindowInt(kSection, u"TagsExtPanelWidth"_s, tagsExtPanelWidth);
    writeWindowInt(kSection, u"DirectTags_ActiveTab"_s, frameAssignTags->sortTab());
    writeWindowInt(kSection, u"DirectTagsWidth"_s, m_directTagsWidth);
    writeWindowBool(kSection, u"DirectTagsVisible"_s, getDirectTagsVisible());
    writeWindowBool(kSection, u"SectionTitlesVisible"_s, Actn_ToggleSectionTitles->isChecked());
}

// ---- showing, hiding, closing -------------------------------------------------------------------------

void TfrmMain::firstShowInit()
{
    // Pending events are handled first, before fonts and frames are set up.
    QCoreApplication::processEvents();
    // Each frame gets its fonts before it is initialised.
    frameBMs->setFonts(m_listFont, m_rowHeight);
    localizeForm(this);
    updatePending = false;
    frameBMs->setListKind(lkMain);
    frameBMs->Initialisieren();
    for (ITagsFrame *f :
        {frameFilterTagsMain, frameFilterTagsAND, frameFilterTagsOR, frameFilterTagsNOT, frameAssignTags})
        f->setFonts(m_listFont, m_rowHeight);
    frameAssignTags->Initialisieren(tfmAssign, tfhMainWindow);
    frameFilterTagsMain->Initialisieren(tfmFilterMain, tfhMainWindow);
    frameFilterTagsAND->Initialisieren(tfmFilterAND, tfhMainWindow);
    frameFilterTagsOR->Initialisieren(tfmFilterOR, tfhMainWindow);
    frameFilterTagsNOT->Initialisieren(tfmFilterNOT, tfhMainWindow);
    // The A-Z menus of the filter frames filter, those of the assign frame assign.
    setTagMenuKind(3, {[this](TId tag) { SALRfromMenu(tag); }, {}});
    setTagMenuKind(0, {[this](TId tag) { addKWtoSelBMs(tag); }, {}});
    // The direct filter bar and the status bar are the label font's line height plus 16 pixels.
    const int barHeight = std::abs(QFontMetrics(Lbl_DirektFilter->font()).height()) + 16;
    Pnl_DirektFilterBasis->setFixedHeight(barHeight);
    statusBar()->setFixedHeight(std::abs(QFontMetrics(HTMLlbl_Tags->font()).height()) + 16);
    changeFilterTab(currentFilterTab);
    // The Properties tab has its own text search, so the direct filter bar is hidden there.
    if (getInTabProps())
        Pnl_DirektFilterBasis->hide();
    // The tool buttons show the short texts; the Edit menu's longer captions stay in the menu.
    Actn_UndoBMsKSs->setIconText(getText(u"mnUndo"_s));
    Actn_UndoUndoBMsKSs->setIconText(getText(u"mnRedo"_s));
    setAutoFollowModus();
    enableUndoRedoActions();
    showHideToolButtons();
    berechneGrenzDatum(); // the limit label shows from the start
    Actn_ToggleDirectTags->setChecked(getDirectTagsVisible());
    focusListIfPossible();
    // Set last, so that toggles applied from FormShow, which is called right after, are no longer
    // skipped.
    firstShowDone = true;
}

void TfrmMain::setMenuTogglesFromOpts()
{
    // A toggle changed in the View menu lasts until the window is shown again.
    Actn_ToggleAutoHide->setChecked(readOptionBool(u"HideOnURL"_s, true));
    // The View menu toggles are reset from the options on each showing.
    Actn_ToggleA2Zmenus->setChecked(readOptionBool(u"A2ZButtonBarsVisible"_s, true));
    Actn_ToggleDirectButtons->setChecked(readOptionBool(u"DirectButtonsVisible"_s, true));
    applyTagsFrameToggles();
}

void TfrmMain::applyTagsFrameToggles()
{
    // Before the first showing the frames are not initialised; firstShowInit lets FormShow apply
    // the toggles afterwards.
    if (!firstShowDone)
        return;
    for (ITagsFrame *f : {frameFilterTagsMain, frameFilterTagsAND, frameAssignTags})
        f->setA2ZbarVisible(Actn_ToggleA2Zmenus->isChecked());
    frameFilterTagsMain->setColumnsSichtbar();
    layoutExtendedFrames();
}

void TfrmMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Show events that come from the window system are passed on without re-running setup; only
    // shows started by the program run it.
    if (event->spontaneous())
        return;
    const bool first = !firstShowDone;
    if (first)
        firstShowInit();
    FormShow(first);
}

void TfrmMain::FormShow(bool first)
{
    setMenuTogglesFromOpts();
    // The left margin is 4 pixels when the A-Z bars are shown and 8 when they are not.
    Pnl_Keywords->layout()->setContentsMargins(Actn_ToggleA2Zmenus->isChecked() ? 4 : 8, 2, 2, 2);
    initChkBxnTextFilter();
    initChkBxnDateFilter();
    setUeberschrift();
    frameBMs->vorZeigen();
    for (ITagsFrame *f :
        {frameFilterTagsMain, frameFilterTagsAND, frameFilterTagsOR, frameFilterTagsNOT, frameAssignTags})
        f->vorZeigen();
    applyFilterPanelWidth();
    setDirectTagsVisible(m_directTagsShown);
    // The first showing fills the list from the top. Later showings rebuild only if
    // applyPreferences left an update pending, and keep the scroll position.
    if (first) {
        UpdateAll(smTop);
    } else if (updatePending) {
        updatePending = false;
        UpdateAll(smKeep);
    }
}

void TfrmMain::applyPreferences(const QFont &listFont, int nodeHeight)
{
    m_listFont = listFont;
    // As in the constructor, the row height is at least the font's line height plus 2.
    m_rowHeight = std::max(nodeHeight, QFontMetrics(listFont).height() + 2);
    showHideToolButtons();
    // Before the first showing the window takes everything up when it shows.
    if (!firstShowDone)
        return;
    frameBMs->setFonts(m_listFont, m_rowHeight);
    frameBMs->setColumnsSichtbar();
    // The tags frames refresh their A-Z captions with the fonts.
    for (ITagsFrame *f :
        {frameFilterTagsMain, frameFilterTagsAND, frameFilterTagsOR, frameFilterTagsNOT, frameAssignTags})
        f->setFonts(m_listFont, m_rowHeight);
    // A visible window is updated and re-set-up at once. A hidden one only takes the menu toggles
    // from the options and marks an update for its next showing.
    if (isVisible()) {
        UpdateAll(smKeep);
        FormShow(false);
    } else {
        setMenuTogglesFromOpts();
        updatePending = true;
    }
}

void TfrmMain::closeEvent(QCloseEvent *event)
{
    // Closing hides: the program keeps running and ends only through Exit.
    event->ignore();
    Verstecken();
}

void TfrmMain::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // The minimised flag is cleared first so the window comes back normal. The hide is queued
    // through a 0 ms timer so it runs after this state change has been handled.
    if (event->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMinimized)) {
        // Minimising hides as well.
        setWindowState(windowState() & ~Qt::WindowMinimized);
        QTimer::singleShot(0, this, &TfrmMain::Verstecken);
    } else if (event->type() == QEvent::ActivationChange && isActiveWindow() && !m_firstActivationDone) {
        m_firstActivationDone = true;
        if (m_app && m_app->frmAbout())
            m_app->frmAbout()->hide();
    }
}

void TfrmMain::Verstecken()
{
    // (The bookmark properties dialog, once the program has it, keeps the window shown while it is open.)
    if (firstShowDone)
        saveSettings();
    hide();
    // After hiding, the application object is called with FocusAbgebenIfOnlyAccTr.
    if (m_app)
        m_app->FocusAbgebenIfOnlyAccTr();
}

void TfrmMain::setUeberschrift()
{
    QString title = u"Zorbith "_s + QCoreApplication::applicationVersion();
    if (m_data.portableMode())
        title += u" (Portable Mode)"_s;
    const QString file = QFileInfo(m_data.expandAppPath(m_data.defaultDataFileName())).fileName();
    // The data file name is added only when it differs, ignoring case, from the default
    // bookmarks.xzbt. "work.xzbt" adds " [work.xzbt] ", and the title always ends in a space.
    if (file.compare(u"bookmarks.xzbt"_s, Qt::CaseInsensitive) != 0)
        title += u" ["_s + file + u"] "_s;
    title += u' ';
    setWindowTitle(title);
}

void TfrmMain::focusListIfPossible()
{
    if (frameBMs->VTBMs->isVisible() && frameBMs->VTBMs->isEnabled())
        frameBMs->VTBMs->setFocus();
}

void TfrmMain::applyFilterPanelWidth()
{
    // The width depends on the tab: the extended tab uses its own stored width, and all other tabs
    // share tagsPanelWidth.
    const int w = getInTagsExtended() ? tagsExtPanelWidth : tagsPanelWidth;
    QList<int> s = JvSplitter_FilterTagsBMs->sizes();
    if (s.size() != 2)
        return;
    const int total = s.at(0) + s.at(1);
    // Before the splitter has been laid out its sizes sum to zero, so the panel is resized
    // directly.
    if (total <= 0) {
        Pnl_Keywords->resize(w, Pnl_Keywords->height());
        return;
    }
    // The other side gets the rest: a total of 1200 with w 576 gives {576, 624}. If w exceeds the
    // total the other side gets 0.
    JvSplitter_FilterTagsBMs->setSizes({w, std::max(0, total - w)});
}

bool TfrmMain::getDirectTagsVisible() const
{
    return m_directTagsShown;
}

void TfrmMain::setDirectTagsVisible(bool on)
{
    const bool changed = on != m_directTagsShown;
    m_directTagsShown = on;
    QList<int> s = JvBttnSplttr_BMsDirectTags->sizes();
    // With 900 pixels and a remembered width of 250 the sizes become {650, 250}. The list keeps at
    // least 120, so with 300 pixels the request is {120, 250} and the splitter fits that to its
    // width.
    const int total = s.size() == 2 ? s.at(0) + s.at(1) : 0;
    if (total > 0)
        JvBttnSplttr_BMsDirectTags->setSizes(
            on ? QList<int> {std::max(120, total - m_directTagsWidth), m_directTagsWidth} : QList<int> {total, 0});
    else if (!on)
        JvBttnSplttr_BMsDirectTags->setSizes({1, 0});
    Pnl_DirectTags->setFocusPolicy(on ? Qt::TabFocus : Qt::NoFocus);
    // A hidden panel is disabled and takes no tab focus, so the keyboard cannot reach its frame.
    Pnl_DirectTags->setEnabled(on);
    Actn_ToggleDirectTags->setChecked(on);
    // The panel's tags are refreshed only when it goes from hidden to shown; the follow mode is
    // re-evaluated every time.
    if (changed && on)
        UpdateDirectTags(false);
    setAutoFollowModus();
}
