// The main window and its bookmark list, driven by component names on the offscreen platform.
#include "app/crkAppData.h"
#include "app/crkTools_menus.h"
#include "base/zbtOptions.h"
#include "mainwin/crkMain.h"
#include "support/zbtTestSupport.h"
#include "tagsui/frmeTags.h"
#include "tagsui/zbtTagList.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>

using namespace Qt::StringLiterals;

namespace {
// Records which frames the update cycle refreshes.
class RecordingFrame final : public QWidget, public ITagsFrame
{
public:
    // The object name is what UpdateAll logs, so tests identify frames by the name the window's
    // factory call passes in.
    RecordingFrame(QWidget *parent, const QString &name, QStringList &log)
        : QWidget(parent)
        , m_log(log)
    {
        setObjectName(name);
    }
    QWidget *widget() override { return this; }
    // Keeps the mode so tests can check which role the window gave each frame.
    void Initialisieren(TagsFrameMode m, TagsFrameHost) override { mode = m; }
    void setFonts(const QFont &, int) override { }
    void vorZeigen() override { }
    // The only override with a visible effect: each refresh appends this frame's name to the
    // shared log, in call order.
    void UpdateAll() override { m_log << objectName(); }
    void checkSetA2ZbuttonsEnabled() override { }
    void setFocusedVTandSelTagID() override { }
    void focusLastFocusedVTandSelTagID() override { }
    QWidget *focusTarget() override { return nullptr; }
    int sortTab() const override { return 0; }
    void setSortTab(int) override { }
    void setAssignPossible(bool) override { }
    void setA2ZbarVisible(bool) override { }
    void setColumnsSichtbar() override { }
    // Stays -1 until the window calls Initialisieren.
    int mode = -1;

private:
    // Refers to the fixture's m_frameLog; cleanup destroys the window, and with it every frame,
    // before that list goes away.
    QStringList &m_log;
};

// Linear, case-sensitive search of the list model's rows by tag title. It returns -1 when the tag
// is not listed, for example after a click moved it from the available list to the selected list.
int tagRow(const TTagListView *list, const TDM &dm, const QString &title)
{
    const auto &rows = list->tagModel()->rows();
    for (size_t i = 0; i < rows.size(); ++i)
        if (dm.KW(rows[i].tagID).title == title)
            return int(i);
    return -1;
}

// Centre of the tag's cell in column 1, or (-1, -1) when the tag is absent, so a caller can check
// x >= 0 before clicking.
QPoint tagCell(const TTagListView *list, const TDM &dm, const QString &title)
{
    const int row = tagRow(list, dm, title);
    return row < 0 ? QPoint(-1, -1) : list->visualRect(list->tagModel()->index(row, 1)).center();
}

// Builds a TDateTime from calendar parts, with hour, minute and second defaulting to 0; v starts
// at 0 and is filled by encodeDateTime.
TDateTime at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    TDateTime v = 0;
    encodeDateTime({y, mo, d, h, mi, s}, v);
    return v;
}
} // namespace

// Each test gets a fresh store of six bookmarks from init, shows the window only when it calls
// showWindow, and drives it through its public widget members and simulated input. cleanup tears
// everything down in a fixed order.
class tst_crkMain : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void updateCycleFollowsFilter();
    void hiddenWindowUpdatesWhenShown();
    void tagsFramesOfShownTabRefreshed();
    void realFramesFilterAndAssign();
    void realFramesTogglesAndSortTab();
    void realAssignFrameFollowsSelection();
    void tagDroppedOnRowAndUndo();
    void tagMenusFilterAndAssign();
    void framesStepFilterTabs_data();
    void framesStepFilterTabs();
    void deleteTagAsks_data();
    void deleteTagAsks();
    void sortKeepsSections_data();
    void sortKeepsSections();
    void focusKeptOrFirstAfterUpdate();
    void keysSkipSectionRows();
    void sectionTitleClickSelectsSection();
    void directFilterTyping();
    void directFilterGoesToSearchBox();
    void textFilterAreas();
    void dateFilterAndLimitLabel();
    void quickFilters();
    void predefinedTabAndQuickFilter();
    void hideInsteadOfClose();
    void settingsStoredAndRead();
    void statusBarTexts();
    void countLabelNamesInvisibleSelection();
    void inPlaceEditing();
    void dropRowsOntoRowAndUndo();
    void deleteMovesToRecycleBin();
    void hintsAndSelectAll();
    void tabOffsetsColumnsAndSetAsFilter();
    void toolButtonsFromOptions();
    void title_data();
    void title();

private:
    void makeStore();
    void showWindow();
    // The rows as "S:<title>" for section rows and the bookmark's title otherwise.
    QStringList rows() const;
    QStringList selectedTitles() const;
    int rowOf(const QString &title) const;
    void clickRow(int row, Qt::KeyboardModifiers mods = {});
    void clickHeader(int column);
    // The bookmark rows' titles, sorted; the tag titles of a bookmark, sorted.
    QStringList bookmarkTitles() const;
    QStringList tagsOf(TId bm) const;

    // The real factory, saved once so tests that need genuine tag frames can put it back over the
    // recording factory that init installs.
    TTagsFrameFactory m_realFactory;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TestHooks> m_hooks;
    std::unique_ptr<FakeMessages> m_msgs;
    std::unique_ptr<FakeClock> m_clock;
    // Store, app data and window depend on one another in this order; cleanup resets them from the
    // window backwards so none outlives what it refers to.
    std::unique_ptr<TDM> m_dm;
    std::unique_ptr<TAppData> m_data;
    std::unique_ptr<TfrmMain> m_w;
    QStringList m_frameLog;
    // Ids of the two tags that makeStore creates, used to set filters without looking them up by
    // title.
    TId m_alpha = kNoId, m_beta = kNoId;
};

void tst_crkMain::initTestCase()
{
    // Any warning matching this text fails the running test instead of only being logged.
    QTest::failOnWarning(QRegularExpression(u"Text not found"_s));
    m_realFactory = tagsFrameFactory();
}

void tst_crkMain::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // Settings go to an ini file in the per-test temporary directory, so every test starts with
    // empty settings unless it writes some before showWindow.
    m_hooks = std::make_unique<TestHooks>(m_dir->filePath(u"Zorbith.ini"_s));
    // The last-loaded file name feeds the window title; title() writes its own value over this
    // one.
    writeOption(u"lastLoadedFile"_s, m_dir->filePath(u"bookmarks.xzbt"_s));
    m_msgs = std::make_unique<FakeMessages>();
    // A fixed "now" for everything time-based: the date filters, their limit labels and the quick
    // filters all compute from it.
    m_clock = std::make_unique<FakeClock>(QDateTime(QDate(2026, 3, 14), QTime(18, 0)));
    m_dm = std::make_unique<TDM>();
    m_data = std::make_unique<TAppData>(*m_dm);
    m_frameLog.clear();
    // From here on every tags frame the window creates is a RecordingFrame writing into
    // m_frameLog. Tests that need real frames restore m_realFactory before calling showWindow,
    // because the frames are built when the window is constructed.
    tagsFrameFactory() = [this](TDM &, ITagsFrameHost *, QWidget *parent, const QString &name) -> ITagsFrame * {
        return new RecordingFrame(parent, name, m_frameLog);
    };
    makeStore();
}

void tst_crkMain::cleanup()
{
    // Window first, since it holds references to the app data and store. The hooks and temporary
    // directory go last, because destroying the window writes settings into them (see
    // settingsStoredAndRead).
    m_w.reset();
    m_data.reset();
    m_dm.reset();
    m_clock.reset();
    m_msgs.reset();
    m_hooks.reset();
    m_dir.reset();
}

// Creates three tags, gamma left unassigned, and six bookmarks: three with alpha, one with beta,
// one with both and one untagged. These give the four sections the tests expect: untagged, alpha,
// alpha + beta and beta.
void tst_crkMain::makeStore()
{
    StoreBuilder b(*m_dm);
    m_alpha = b.tag(u"alpha"_s);
    m_beta = b.tag(u"beta"_s);
    b.tag(u"gamma"_s);
    struct Row
    {
        const char *url, *title;
        QStringList tags;
        TDateTime created;
        int visits;
    };
    // Zeta and "alpha two" share 5 visits so the sort test can check how ties are ordered. Zeta is
    // the only bookmark created on the fake clock's own day, which is what the one-day quick
    // filter relies on.
    const Row data[] = {
        {"https://a.one", "Zeta", {u"alpha"_s}, at(2026, 3, 14, 10, 0), 5},
        {"https://a.two", "alpha two", {u"alpha"_s}, at(2024, 1, 1), 5},
        {"https://a.three", "Mid", {u"alpha"_s}, at(2025, 6, 1), 1},
        {"https://b.one", "Beta one", {u"beta"_s}, at(2020, 1, 1), 0},
        {"https://ab.one", "Both", {u"alpha"_s, u"beta"_s}, at(2023, 1, 1), 2},
        {"https://n.one", "Untagged", {}, at(2022, 1, 1), 0},
    };
    for (const Row &r : data) {
        const TId id = b.bm(QString::fromLatin1(r.url), r.tags, QString::fromLatin1(r.title));
        // Creation time and visits are written straight into the stored record after StoreBuilder
        // has made it.
        m_dm->BMw(id).created = r.created;
        m_dm->BMw(id).visits = r.visits;
    }
}

void tst_crkMain::showWindow()
{
    m_w = std::make_unique<TfrmMain>(*m_dm, *m_data);
    // The tester is parented to the window, so it checks every change of the list model until the
    // window is destroyed and reports any violation as a test failure.
    new QAbstractItemModelTester(
        m_w->frameBMs->model(), QAbstractItemModelTester::FailureReportingMode::QtTest, m_w.get());
    // A fixed size keeps column widths, visual rects and scroll offsets the same from run to run.
    m_w->resize(1000, 600);
    m_w->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_w.get()));
    // firstShowDone confirms that the window's first-show work has run, including the first fill
    // that auto-focuses a bookmark.
    QVERIFY(m_w->firstShowDone);
}

QStringList tst_crkMain::rows() const
{
    QStringList out;
    const TBMlistModel *m = m_w->frameBMs->model();
    for (int r = 0; r < m->rowCount(); ++r) {
        const TBMnodeData &n = m->node(r);
        // Section text is trimmed but keeps any count suffix, so a filtered section reads "S:alpha
        // (1 of 3)" while the untagged section reads just "S:".
        out << (n.isKeyset ? u"S:"_s + m->data(m->index(r, 0), Qt::DisplayRole).toString().trimmed()
                           : m_dm->BM(n.BMid).title);
    }
    return out;
}

QStringList tst_crkMain::selectedTitles() const
{
    QStringList out;
    for (TId bm : m_w->frameBMs->selectedBMs())
        out << m_dm->BM(bm).title;
    return out;
}

int tst_crkMain::rowOf(const QString &title) const
{
    // Returns -1 when no row has this text; section rows are looked up with their "S:" prefix.
    return int(rows().indexOf(title));
}

void tst_crkMain::clickRow(int row, Qt::KeyboardModifiers mods)
{
    QTreeView *v = m_w->frameBMs->VTBMs;
    const QRect r = v->visualRect(v->model()->index(row, 0));
    // Clicks a fixed 20 px into column 0 at the row's vertical centre, well left of the section
    // buttons at the right end.
    QTest::mouseClick(v->viewport(), Qt::LeftButton, mods, QPoint(r.left() + 20, r.center().y()));
}

QStringList tst_crkMain::bookmarkTitles() const
{
    QStringList out = rows();
    // Drops section rows, then sorts case-sensitively, so "Beta one" and "Both" come before "alpha
    // two".
    out.removeIf([](const QString &r) { return r.startsWith(u"S:"_s); });
    out.sort();
    return out;
}

QStringList tst_crkMain::tagsOf(TId bm) const
{
    QStringList out;
    // Reads the tags from the store, not from the list, so it sees an assignment or an undo even
    // before the list refills.
    for (TId t : m_dm->getKWsOfKS(m_dm->BM(bm).keysetID))
        out << m_dm->KW(t).title;
    out.sort();
    return out;
}

void tst_crkMain::clickHeader(int column)
{
    QHeaderView *h = m_w->frameBMs->VTBMs->header();
    // Clicks 10 px into the header section at y = 5; sectionViewportPosition accounts for
    // scrolling and moved columns.
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(column) + 10, 5));
}

// ---- update cycle -------------------------------------------------------------------------------

void tst_crkMain::updateCycleFollowsFilter()
{
    showWindow();
    // Sections: the untagged keyset first (empty title), then A-Z; each title row above its bookmarks.
    QCOMPARE(rows(),
        QStringList({u"S:"_s, u"Untagged"_s, u"S:alpha"_s, u"alpha two"_s, u"Mid"_s, u"Zeta"_s, u"S:alpha + beta"_s,
            u"Both"_s, u"S:beta"_s, u"Beta one"_s}));
    // Counts bookmarks only: ten rows, four of them section titles, leave six.
    QCOMPARE(m_w->filteredBMcount, 6);
    // The "1 selected" is the first bookmark, which the first fill focuses and selects on its own.
    QVERIFY(m_w->HTMLlbl_SelectedCount->text().contains(u"6 bookmark(s), 1 selected"_s));

    // alpha as an AND filter keeps the three alpha bookmarks and Both, which is why the count
    // drops to 4.
    m_dm->setTagAsFilterTag(m_alpha, true, TFilterGroup::And, -1);
    m_w->UpdateAll(smFilterChanged);
    // Relative titles: the filter tag is left out; the count suffix is not part of the order.
    QCOMPARE(rows(), QStringList({u"S:"_s, u"alpha two"_s, u"Mid"_s, u"Zeta"_s, u"S:+ beta"_s, u"Both"_s}));
    QCOMPARE(m_w->filteredBMcount, 4);
    QVERIFY(m_w->HTMLlbl_SelectedCount->text().contains(u"4 bookmark(s)"_s));
    // UpdateAll takes the filter change and clears the store's flag.
    QVERIFY(!m_dm->filterChanged);

    // Section titles off: no title rows, the same bookmarks by the sort column.
    m_w->Actn_ToggleSectionTitles->trigger();
    // Without sections the four bookmarks follow the description column case-insensitively: "alpha
    // two", "Both", "Mid", "Zeta".
    QCOMPARE(rows(), QStringList({u"alpha two"_s, u"Both"_s, u"Mid"_s, u"Zeta"_s}));
}

void tst_crkMain::hiddenWindowUpdatesWhenShown()
{
    showWindow();
    m_w->hide();
    const QStringList before = rows();
    m_dm->setTagAsFilterTag(m_beta, true, TFilterGroup::And, -1);
    m_w->UpdateAll(smFilterChanged);
    // While hidden, UpdateAll only marks an update as pending; the list keeps its old rows.
    QCOMPARE(rows(), before);
    QVERIFY(m_w->updatePending);
    // Showing runs the deferred update at once.
    m_w->show();
    QVERIFY(!m_w->updatePending);
    // The beta filter keeps "Beta one" and Both; Both's section names only the tag outside the
    // filter, "+ alpha".
    QCOMPARE(rows(), QStringList({u"S:"_s, u"Beta one"_s, u"S:+ alpha"_s, u"Both"_s}));
}

void tst_crkMain::tagsFramesOfShownTabRefreshed()
{
    showWindow();
    const auto *assign = dynamic_cast<RecordingFrame *>(m_w->frameAssignTags);
    QCOMPARE(assign->mode, int(tfmAssign));
    QCOMPARE(dynamic_cast<RecordingFrame *>(m_w->frameFilterTagsNOT)->mode, int(tfmFilterNOT));
    m_frameLog.clear();
    // With tab 0 shown, only the main filter frame refreshes; the extended frames and the hidden
    // assign frame are skipped.
    m_w->UpdateAll(smKeep);
    QCOMPARE(m_frameLog, QStringList {u"frameFilterTagsMain"_s});

    m_frameLog.clear();
    QTest::mouseClick(m_w->TabSet_Filter, Qt::LeftButton, {}, m_w->TabSet_Filter->tabRect(1).center());
    QCOMPARE(m_w->currentFilterTab, 1);
    QVERIFY(m_frameLog.isEmpty()); // Tags to extended does not rebuild
    m_w->UpdateAll(smKeep);
    // On the extended tab all three frames refresh, in the order AND, OR, NOT.
    QCOMPARE(m_frameLog, QStringList({u"frameFilterTagsAND"_s, u"frameFilterTagsOR"_s, u"frameFilterTagsNOT"_s}));

    m_frameLog.clear();
    // Showing the direct tags panel refreshes the assign frame immediately, without waiting for an
    // UpdateAll.
    m_w->setDirectTagsVisible(true);
    QCOMPARE(m_frameLog, QStringList {u"frameAssignTags"_s});
    m_frameLog.clear();
    m_w->changeFilterTab(2);
    QCOMPARE(m_frameLog, QStringList {u"frameAssignTags"_s}); // the Properties tab has no tags frame
    QVERIFY(m_w->Pnl_Properties->isVisible());
    QVERIFY(!m_w->Pnl_TagsMain->isVisible());
    m_frameLog.clear();
    // Only the three filter tabs 0 to 2 are valid; any other index leaves the current tab and the
    // frames untouched.
    m_w->changeFilterTab(7); // ignored
    QCOMPARE(m_w->currentFilterTab, 2);
    QVERIFY(m_frameLog.isEmpty());
}

// ---- the list ---------------------------------------------------------------------------------

void tst_crkMain::realFramesFilterAndAssign()
{
    // The factory is put back before showWindow because the frames are created when the window is
    // constructed.
    tagsFrameFactory() = m_realFactory;
    showWindow();
    TframeTags *main = m_w->frameFilterTagsMain->tagsFrame();
    TframeTags *assign = m_w->frameAssignTags->tagsFrame();
    QVERIFY(main && assign);
    QCOMPARE(main->objectName(), u"frameFilterTagsMain"_s);
    QCOMPARE(main->frameMode(), tfmFilterMain);
    QCOMPARE(m_w->frameFilterTagsNOT->tagsFrame()->frameMode(), tfmFilterNOT);
    QCOMPARE(assign->frameMode(), tfmAssign);
    QCOMPARE(m_w->filterFrame(tfmFilterOR), m_w->frameFilterTagsOR->tagsFrame());
    // The root button stays disabled while no filter tag is set; it becomes enabled once beta is
    // chosen below.
    QVERIFY(!m_w->Actn_ButtonKWRoot->isEnabled());

    // A click on an available tag filters the list; a click on the selected tag takes it out again.
    QTest::mouseClick(main->VTavailTags->viewport(), Qt::LeftButton, {}, tagCell(main->VTavailTags, *m_dm, u"beta"_s));
    QCOMPARE(bookmarkTitles(), QStringList({u"Beta one"_s, u"Both"_s}));
    QVERIFY(m_w->Actn_ButtonKWRoot->isEnabled());
    QVERIFY(tagRow(main->VTselectedTags, *m_dm, u"beta"_s) >= 0);
    QTest::mouseClick(
        main->VTselectedTags->viewport(), Qt::LeftButton, {}, tagCell(main->VTselectedTags, *m_dm, u"beta"_s));
    QCOMPARE(bookmarkTitles().size(), 6);

    // A double click in the assign frame tags the selected bookmarks; Undo takes it back.
    m_w->setDirectTagsVisible(true);
    const TId betaOne = m_dm->locateURL(u"https://b.one"_s), untagged = m_dm->locateURL(u"https://n.one"_s);
    clickRow(rowOf(u"Beta one"_s));
    // The Ctrl-click adds Untagged to the selection, so both bookmarks receive the tag.
    clickRow(rowOf(u"Untagged"_s), Qt::ControlModifier);
    QVERIFY(assign->assignPossible());
    const QPoint alpha = tagCell(assign->VTavailTags, *m_dm, u"alpha"_s);
    QVERIFY(alpha.x() >= 0);
    // The same event sequence a real double click produces: a full click first, then the
    // double-click event and its release.
    QTest::mousePress(assign->VTavailTags->viewport(), Qt::LeftButton, {}, alpha);
    QTest::mouseRelease(assign->VTavailTags->viewport(), Qt::LeftButton, {}, alpha);
    QTest::mouseDClick(assign->VTavailTags->viewport(), Qt::LeftButton, {}, alpha);
    QTest::mouseRelease(assign->VTavailTags->viewport(), Qt::LeftButton, {}, alpha);
    QCOMPARE(tagsOf(betaOne), QStringList({u"alpha"_s, u"beta"_s}));
    QCOMPARE(tagsOf(untagged), QStringList {u"alpha"_s});
    QVERIFY(m_dm->directAssignDone);
    QVERIFY(m_w->Actn_UndoBMsKSs->isEnabled());
    // A single undo takes back the assignment for both bookmarks.
    m_w->Actn_UndoBMsKSs->trigger();
    QCOMPARE(tagsOf(betaOne), QStringList {u"beta"_s});
    QVERIFY(tagsOf(untagged).isEmpty());

    // Leaving the Tags tab and coming back returns to the tag that had the focus.
    m_w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_w.get()));
    main->VTavailTags->setFocus();
    main->VTavailTags->focusRow(tagRow(main->VTavailTags, *m_dm, u"beta"_s));
    QCOMPARE(main->VTavailTags->focusedTagID(), m_beta);
    // The Properties tab has no tags frame, so the tag list loses focus.
    m_w->changeFilterTab(2);
    QVERIFY(!main->VTavailTags->hasFocus());
    // This moves the focus row while the tab is hidden. The test expects the return to tab 0 to
    // restore beta, the tag remembered on leaving, not this later row.
    main->VTavailTags->focusRow(tagRow(main->VTavailTags, *m_dm, u"alpha"_s));
    m_w->changeFilterTab(0);
    QVERIFY(main->VTavailTags->hasFocus());
    QCOMPARE(main->VTavailTags->focusedTagID(), m_beta);
}

void tst_crkMain::realFramesTogglesAndSortTab()
{
    tagsFrameFactory() = m_realFactory;
    // Settings written before showWindow are what the window and its frames read at construction.
    writeWindowInt(u"frmMain"_s, u"DirectTags_ActiveTab"_s, 2);
    writeOption(u"A2ZButtonBarsVisible"_s, false);
    writeWindowInt(u"frmMain"_s, u"TagsExtPanelWidth"_s, 700);
    showWindow();
    m_w->setDirectTagsVisible(true);
    TframeTags *main = m_w->frameFilterTagsMain->tagsFrame();
    TframeTags *assign = m_w->frameAssignTags->tagsFrame();
    // The sort tab is shared by all frames through a static, which is why the assign frame also
    // opens on tab 2.
    QCOMPARE(TframeTags::lastSortTab(), 2);
    QCOMPARE(assign->TabSet_Sort->currentIndex(), 2);
    QVERIFY(!m_w->Actn_ToggleA2Zmenus->isChecked());
    QVERIFY(!main->Pnl_A2Z->isVisible());
    // One action toggles the A-Z bars of every frame, shown or not.
    m_w->Actn_ToggleA2Zmenus->trigger();
    QVERIFY(main->Pnl_A2Z->isVisible());
    QVERIFY(assign->Pnl_A2Z->isVisible());
    QVERIFY(!main->VTavailTags->isColumnHidden(0));
    // The direct buttons live in column 0 of the tag lists; turning them off hides that column.
    m_w->Actn_ToggleDirectButtons->trigger();
    QVERIFY(main->VTavailTags->isColumnHidden(0));

    // The extended tab: the AND frame with its A-Z bar is the widest, OR and NOT share the rest.
    m_w->changeFilterTab(1);
    // Lets the layout settle so the frame widths below are final.
    QCoreApplication::processEvents();
    const int andW = m_w->frameFilterTagsAND->widget()->width(), orW = m_w->frameFilterTagsOR->widget()->width(),
              notW = m_w->frameFilterTagsNOT->widget()->width();
    QVERIFY(andW > orW);
    // A 2 px tolerance absorbs rounding when OR and NOT split the remaining width.
    QVERIFY(qAbs(orW - notW) <= 2);

    assign->TabSet_Sort->setCurrentIndex(1);
    // Destroying the window stores the sort tab the user picked last, replacing the value written
    // at the start.
    m_w.reset();
    QCOMPARE(readWindowInt(u"frmMain"_s, u"DirectTags_ActiveTab"_s, -1), 1);
}

void tst_crkMain::realAssignFrameFollowsSelection()
{
    tagsFrameFactory() = m_realFactory;
    showWindow();
    m_w->setDirectTagsVisible(true);
    TframeTags *assign = m_w->frameAssignTags->tagsFrame();
    clickRow(rowOf(u"Zeta"_s));
    QVERIFY(assign->assignPossible());
    QVERIFY(tagRow(assign->VTselectedTags, *m_dm, u"alpha"_s) >= 0);
    // Another bookmark with the same tags: the lists stay, only the new-tag entry starts afresh.
    assign->Edit_NewTag->setText(u"fresh"_s);
    clickRow(rowOf(u"Mid"_s));
    QVERIFY(assign->Edit_NewTag->text().isEmpty());
    QVERIFY(tagRow(assign->VTselectedTags, *m_dm, u"alpha"_s) >= 0);
    // A bookmark with different tags changes the list: alpha leaves it and beta appears.
    clickRow(rowOf(u"Beta one"_s));
    QVERIFY(tagRow(assign->VTselectedTags, *m_dm, u"alpha"_s) < 0);
    QVERIFY(tagRow(assign->VTselectedTags, *m_dm, u"beta"_s) >= 0);
}

void tst_crkMain::tagDroppedOnRowAndUndo()
{
    showWindow();
    const TId zeta = m_dm->locateURL(u"https://a.one"_s), untagged = m_dm->locateURL(u"https://n.one"_s);
    clickRow(rowOf(u"Zeta"_s));
    // Onto an unselected row: that row alone gets the tag.
    m_w->frameBMs->dropTagOnto(rowOf(u"Untagged"_s), m_beta);
    QCOMPARE(tagsOf(untagged), QStringList {u"beta"_s});
    QCOMPARE(tagsOf(zeta), QStringList {u"alpha"_s});
    // The undo removes the tag from Untagged only; Zeta never received it.
    m_w->Actn_UndoBMsKSs->trigger();
    QVERIFY(tagsOf(untagged).isEmpty());
    // Onto a selected row: the whole selection gets it.
    clickRow(rowOf(u"Zeta"_s));
    clickRow(rowOf(u"Untagged"_s), Qt::ControlModifier);
    m_w->frameBMs->dropTagOnto(rowOf(u"Zeta"_s), m_beta);
    QCOMPARE(tagsOf(untagged), QStringList {u"beta"_s});
    QCOMPARE(tagsOf(zeta), QStringList({u"alpha"_s, u"beta"_s}));
}

void tst_crkMain::tagMenusFilterAndAssign()
{
    showWindow();
    // The letter menus of the filter frames make the tag the only filter tag, those of the assign frame assign it.
    tagMenuKind(3).onClick(m_beta);
    QCOMPARE(bookmarkTitles(), QStringList({u"Beta one"_s, u"Both"_s}));
    clickRow(rowOf(u"Beta one"_s));
    tagMenuKind(0).onClick(m_alpha);
    QCOMPARE(tagsOf(m_dm->locateURL(u"https://b.one"_s)), QStringList({u"alpha"_s, u"beta"_s}));
    m_w.reset();
    QVERIFY(!tagMenuKind(3).onClick); // no handler outlives the window
}

void tst_crkMain::framesStepFilterTabs_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("step");
    QTest::addColumn<bool>("wrap");
    QTest::addColumn<int>("to");
    QTest::newRow("next") << 0 << 1 << false << 1;
    // Without wrapping, a step past the last tab leaves the current tab unchanged.
    QTest::newRow("past the end") << 2 << 1 << false << 2;
    QTest::newRow("past the end, wrapping") << 2 << 1 << true << 0;
    // With wrapping, stepping back from tab 0 lands on the last tab, 2.
    QTest::newRow("before the start, wrapping") << 0 << -1 << true << 2;
    QTest::newRow("previous") << 1 << -1 << false << 0;
}

void tst_crkMain::framesStepFilterTabs()
{
    QFETCH(int, from);
    QFETCH(int, step);
    QFETCH(bool, wrap);
    QFETCH(int, to);
    showWindow();
    m_w->changeFilterTab(from);
    m_w->selectFilterTab(step, wrap);
    QCOMPARE(m_w->currentFilterTab, to);
    QCOMPARE(m_w->TabSet_Filter->currentIndex(), to);
}

// Each row gives the answer the fake message box will return, the one message key expected to be
// shown, and whether the tag ends up gone. An empty tag title stands for the store's recycle-bin
// tag, which is never deleted whatever the answer.
void tst_crkMain::deleteTagAsks_data()
{
    QTest::addColumn<QString>("tag");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("deleted");
    QTest::newRow("assigned, cancelled") << u"beta"_s << false << u"qKWassignedDelete"_s << false;
    QTest::newRow("assigned, confirmed") << u"beta"_s << true << u"qKWassignedDelete"_s << true;
    QTest::newRow("unassigned") << u"gamma"_s << true << u"qKWloeschen"_s << true;
    QTest::newRow("recycle bin tag") << QString() << true << u"msgKWinRecBnichtzuloeschen"_s << false;
}

void tst_crkMain::deleteTagAsks()
{
    QFETCH(QString, tag);
    QFETCH(bool, ok);
    QFETCH(QString, key);
    QFETCH(bool, deleted);
    // The recycle-bin id is taken from the store; the other tags are found by title.
    const TId id = tag.isEmpty() ? m_dm->getKWrecBinID() : m_dm->arrayLocateKWinKWs(tag);
    QVERIFY(id > 0);
    showWindow();
    // The shared context tag is set before deleting so the test can check that deleteTag clears it
    // in every case.
    TframeTags::context.contextTagID = id;
    // Queues the answer the next question will get; keys() records each message shown.
    m_msgs->answer(ok ? TMsgAnswer::Ok : TMsgAnswer::Cancel);
    m_w->deleteTag(id);
    QCOMPARE(m_msgs->keys(), QStringList {key});
    QCOMPARE(!m_dm->checkKWinKWs(id), deleted);
    QCOMPARE(TframeTags::context.contextTagID, kNoId);
    const TId both = m_dm->locateURL(u"https://ab.one"_s);
    // Both only loses beta when beta itself was deleted; deleting gamma, or cancelling, leaves its
    // tags as they were.
    QCOMPARE(
        tagsOf(both), deleted && tag == u"beta"_s ? QStringList {u"alpha"_s} : QStringList({u"alpha"_s, u"beta"_s}));
}

// Each entry is a column index clicked in the header, and repeating a click reverses the order.
// Sections stay in their fixed order; only the bookmarks inside each section are reordered.
void tst_crkMain::sortKeepsSections_data()
{
    QTest::addColumn<QList<int>>("clicks");
    QTest::addColumn<QStringList>("expected");
    const QString u = u"S:"_s, a = u"S:alpha"_s, ab = u"S:alpha + beta"_s, b = u"S:beta"_s;
    QTest::newRow("description") << QList<int> {}
                                 << QStringList({u, u"Untagged"_s, a, u"alpha two"_s, u"Mid"_s, u"Zeta"_s, ab,
                                        u"Both"_s, b, u"Beta one"_s});
    QTest::newRow("description descending") << QList<int> {
        0} << QStringList({u, u"Untagged"_s, a, u"Zeta"_s, u"Mid"_s, u"alpha two"_s, ab, u"Both"_s, b, u"Beta one"_s});
    // The first click on the create-date column sorts newest first, so Zeta leads the alpha
    // section; a second click reverses this.
    QTest::newRow("create date, newest first") << QList<int> {
        6} << QStringList({u, u"Untagged"_s, a, u"Zeta"_s, u"Mid"_s, u"alpha two"_s, ab, u"Both"_s, b, u"Beta one"_s});
    QTest::newRow("create date, oldest first") << QList<int> {6,
        6} << QStringList({u, u"Untagged"_s, a, u"alpha two"_s, u"Mid"_s, u"Zeta"_s, ab, u"Both"_s, b, u"Beta one"_s});
    // Equal visit counts ("Zeta" and "alpha two": 5) never compare equal; the bookmark id decides.
    QTest::newRow("visits, most first") << QList<int> {
        4} << QStringList({u, u"Untagged"_s, a, u"Zeta"_s, u"alpha two"_s, u"Mid"_s, ab, u"Both"_s, b, u"Beta one"_s});
    // Reversed, Mid's single visit comes first, and the tie is also reversed: Zeta, then "alpha
    // two". So the id tie-break follows the direction.
    QTest::newRow("visits, fewest first") << QList<int> {4,
        4} << QStringList({u, u"Untagged"_s, a, u"Mid"_s, u"Zeta"_s, u"alpha two"_s, ab, u"Both"_s, b, u"Beta one"_s});
}

void tst_crkMain::sortKeepsSections()
{
    QFETCH(QList<int>, clicks);
    QFETCH(QStringList, expected);
    showWindow();
    for (int c : clicks)
        clickHeader(c);
    QCOMPARE(rows(), expected);
    // The order survives the next fill.
    m_w->UpdateAll(smKeep);
    QCOMPARE(rows(), expected);
}

void tst_crkMain::focusKeptOrFirstAfterUpdate()
{
    showWindow();
    TfrmeBMliste *f = m_w->frameBMs;
    // After the first fill the first bookmark is focused and selected automatically.
    QCOMPARE(f->focusedRow(), 1);
    QCOMPARE(selectedTitles(), QStringList {u"Untagged"_s});
    QVERIFY(f->autoFocused);

    clickRow(rowOf(u"Both"_s));
    // A click of the user's own replaces the automatic focus.
    QVERIFY(!f->autoFocused);
    m_dm->setTagAsFilterTag(m_beta, true, TFilterGroup::And, -1);
    m_w->UpdateAll(smFilterChanged);
    // Both passes the beta filter, so the user's selection and focus survive the refill.
    QCOMPARE(selectedTitles(), QStringList {u"Both"_s});
    QCOMPARE(f->getFocusedBMid(), m_dm->locateURL(u"https://ab.one"_s));

    // The focused bookmark is filtered out: the first bookmark takes focus and selection.
    m_dm->setTagAsFilterTag(m_alpha, true, TFilterGroup::Not, -1);
    m_w->UpdateAll(smFilterChanged);
    // Both carries alpha and is filtered out, leaving only these four rows.
    QCOMPARE(rows(), QStringList({u"S:"_s, u"Untagged"_s, u"S:beta"_s, u"Beta one"_s}));
    QCOMPARE(selectedTitles(), QStringList {u"Untagged"_s});
    QVERIFY(f->autoFocused);
    m_dm->setTagAsFilterTag(m_beta, true, TFilterGroup::And, -1);
    m_w->UpdateAll(smFilterChanged);
    // The selection here is again automatic: it moves to "Beta one", the first bookmark left.
    QCOMPARE(selectedTitles(), QStringList {u"Beta one"_s});
    // An automatic selection is not carried into the next fill.
    m_dm->setTagAsFilterTag(kNoId, true, TFilterGroup::And, -1);
    // kNoId clears the filter tags; since the previous selection was automatic, the first
    // bookmark, Untagged, is chosen afresh.
    m_w->UpdateAll(smFilterChanged);
    QCOMPARE(selectedTitles(), QStringList {u"Untagged"_s});
}

void tst_crkMain::keysSkipSectionRows()
{
    showWindow();
    QTreeView *v = m_w->frameBMs->VTBMs;
    v->setFocus();
    clickRow(rowOf(u"Zeta"_s)); // last bookmark of "alpha"
    QTest::keyClick(v, Qt::Key_Down);
    // Down from the last alpha bookmark jumps over the "alpha + beta" title row to Both.
    QCOMPARE(v->currentIndex().row(), rowOf(u"Both"_s));
    QTest::keyClick(v, Qt::Key_Up);
    QCOMPARE(v->currentIndex().row(), rowOf(u"Zeta"_s));
    // Up on the first bookmark keeps the focus there.
    clickRow(1);
    QTest::keyClick(v, Qt::Key_Up);
    QCOMPARE(v->currentIndex().row(), 1);
    // Up on row 1 keeps the view at offset 0, so the section title above stays visible.
    QCOMPARE(m_w->frameBMs->verticalOffset(), 0);
    // End focuses and selects the last row; Home the first bookmark.
    QTest::keyClick(v, Qt::Key_End);
    // "Beta one" is the last row of all, so End needs no skipping.
    QCOMPARE(v->currentIndex().row(), rowOf(u"Beta one"_s));
    QTest::keyClick(v, Qt::Key_Home);
    QCOMPARE(v->currentIndex().row(), 1);
    // Home stops on row 1, the first bookmark, not on the title row 0.
    QVERIFY(!m_w->frameBMs->isKeysetNode(v->currentIndex().row()));
}

void tst_crkMain::sectionTitleClickSelectsSection()
{
    showWindow();
    const int section = rowOf(u"S:alpha"_s);
    clickRow(rowOf(u"Beta one"_s));
    clickRow(section);
    // A click on a section title replaces the selection with that section's bookmarks, here the
    // three alpha ones.
    QCOMPARE(selectedTitles(), QStringList({u"alpha two"_s, u"Mid"_s, u"Zeta"_s}));
    // The focus moves to a bookmark row, never to the title row itself.
    QVERIFY(!m_w->frameBMs->isKeysetNode(m_w->frameBMs->focusedRow()));
    // A quick second click arrives as a double click (press, release, double click, release).
    QTreeView *v = m_w->frameBMs->VTBMs;
    const QPoint p(20, v->visualRect(v->model()->index(section, 0)).center().y());
    // The double-click event is built by hand and sent directly, so the list receives it as the
    // second half of a quick double click on the title.
    QMouseEvent dbl(
        QEvent::MouseButtonDblClick, p, v->viewport()->mapToGlobal(p), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(v->viewport(), &dbl);
    QTest::mouseRelease(v->viewport(), Qt::LeftButton, {}, p);
    // A double click on the title leaves nothing selected.
    QVERIFY(selectedTitles().isEmpty());
    clickRow(rowOf(u"Beta one"_s));
    // With Ctrl the section's bookmarks are added to the existing selection: three plus "Beta one"
    // make 4.
    clickRow(section, Qt::ControlModifier);
    QCOMPARE(selectedTitles(), QStringList({u"alpha two"_s, u"Mid"_s, u"Zeta"_s, u"Beta one"_s}));
    QVERIFY(m_w->HTMLlbl_SelectedCount->text().contains(u"4 selected"_s));
}

// ---- search, date and quick filters ---------------------------------------------------------------

void tst_crkMain::directFilterTyping()
{
    showWindow();
    QTreeView *v = m_w->frameBMs->VTBMs;
    v->setFocus();
    QVERIFY(!m_w->Pnl_DirektFilterBasis->isVisible());
    // Typing while the list has focus opens the direct filter bar and puts the text into the
    // store's search state.
    QTest::keyClicks(v, u"ze"_s);
    QVERIFY(m_w->Pnl_DirektFilterBasis->isVisible());
    QCOMPARE(m_w->Lbl_DirektFilter->text(), u"ze"_s);
    QCOMPARE(m_dm->searchState.filterText, u"ze"_s);
    // "ze" matches only Zeta; its section title shows how many of its three bookmarks remain.
    QCOMPARE(rows(), QStringList({u"S:alpha (1 of 3)"_s, u"Zeta"_s}));
    // Column 0's header shows an icon while a text filter is active, and loses it when the filter
    // is cleared.
    QVERIFY(!m_w->frameBMs->model()->headerData(0, Qt::Horizontal, Qt::DecorationRole).isNull());
    QTest::keyClick(v, Qt::Key_Backspace);
    QCOMPARE(m_w->Lbl_DirektFilter->text(), u"z"_s);
    // Escape clears the text and hides the bar, and all six bookmarks return.
    QTest::keyClick(v, Qt::Key_Escape);
    QVERIFY(!m_w->Pnl_DirektFilterBasis->isVisible());
    QVERIFY(m_dm->searchState.filterText.isEmpty());
    QCOMPARE(m_w->filteredBMcount, 6);
    QVERIFY(m_w->frameBMs->model()->headerData(0, Qt::Horizontal, Qt::DecorationRole).isNull());
    // "." with an empty filter only opens the empty bar; Ctrl+F the same.
    QTest::keyClicks(v, u"."_s);
    QVERIFY(m_w->Pnl_DirektFilterBasis->isVisible());
    QVERIFY(m_w->Lbl_DirektFilter->text().isEmpty());
    QTest::keyClick(v, Qt::Key_Escape);
    // Ctrl+F on the window opens the bar but leaves the focus in the list, so typing goes on into
    // the filter.
    QTest::keyClick(m_w.get(), Qt::Key_F, Qt::ControlModifier);
    QVERIFY(m_w->Pnl_DirektFilterBasis->isVisible());
    QVERIFY(v->hasFocus());
    // The reset button empties and hides it.
    QTest::keyClicks(v, u"mid"_s);
    // "mid" matches only Mid.
    QCOMPARE(m_w->filteredBMcount, 1);
    m_w->Bttn_DirektFilterReset->click();
    QVERIFY(!m_w->Pnl_DirektFilterBasis->isVisible());
    QCOMPARE(m_w->filteredBMcount, 6);
}

void tst_crkMain::directFilterGoesToSearchBox()
{
    showWindow();
    QTreeView *v = m_w->frameBMs->VTBMs;
    v->setFocus();
    QTest::keyClicks(v, u"one"_s);
    // Switching to the Properties tab moves the direct filter text into the search box and hides
    // the bar.
    m_w->changeFilterTab(2);
    QCOMPARE(m_w->Edit_Suchtext->text(), u"one"_s);
    QVERIFY(!m_w->Pnl_DirektFilterBasis->isVisible());
    // The search box also matches addresses: "one" keeps the four bookmarks whose address ends in
    // ".one", including Untagged and Both, whose titles do not contain it.
    QCOMPARE(rows(),
        QStringList({u"S:"_s, u"Untagged"_s, u"S:alpha (1 of 3)"_s, u"Zeta"_s, u"S:alpha + beta"_s, u"Both"_s,
            u"S:beta"_s, u"Beta one"_s}));
    // Full titles in the Properties tab, and typing into the list goes to the search box.
    m_dm->setTagAsFilterTag(m_alpha, true, TFilterGroup::And, -1);
    v->setFocus();
    QTest::keyClick(v, Qt::Key_Backspace);
    // Backspace typed into the list edits the search box's text.
    QCOMPARE(m_w->Edit_Suchtext->text(), u"on"_s);
    // Left in an empty search box goes to "extended", and an empty direct filter leaves the box alone.
    m_w->Edit_Suchtext->clear();
    m_w->Edit_Suchtext->setFocus();
    // Left in an empty search box switches to tab 1, the extended tab.
    QTest::keyClick(m_w->Edit_Suchtext, Qt::Key_Left);
    QCOMPARE(m_w->currentFilterTab, 1);
    QCOMPARE(m_w->Lbl_DirektFilter->text(), u"one"_s); // the direct filter is back with its tab
    // After the reset the direct filter is empty, so moving to Properties again keeps the box's
    // own text.
    m_w->Bttn_DirektFilterReset->click();
    m_w->Edit_Suchtext->setText(u"kept"_s);
    m_w->changeFilterTab(2);
    QCOMPARE(m_w->Edit_Suchtext->text(), u"kept"_s);
}

void tst_crkMain::textFilterAreas()
{
    showWindow();
    m_dm->setBMcomment(m_dm->locateURL(u"https://n.one"_s), u"mid comment"_s);
    m_w->changeFilterTab(2);
    m_w->Edit_Suchtext->setText(u"mid"_s);
    // Two bookmarks match "mid": the title "Mid" and Untagged, through its comment.
    QCOMPARE(m_w->filteredBMcount, 2); // title "Mid" and the comment
    m_w->ChkBx_Kommentar->click();
    QVERIFY(!m_dm->searchState.searchInComment);
    QCOMPARE(m_w->filteredBMcount, 1);
    // Tags, description and address are switched off while the comment area is already off, so
    // there is nothing left to search and the box and its label are disabled.
    for (QCheckBox *c : {m_w->ChkBx_Tags, m_w->ChkBx_Beschreibung, m_w->ChkBx_URL})
        c->click();
    QVERIFY(!m_w->Edit_Suchtext->isEnabled());
    QVERIFY(!m_w->Lbl_Suchtext->isEnabled());
    m_w->ChkBx_URL->click();
    QVERIFY(m_w->Edit_Suchtext->isEnabled());
    // "Words only": "wo" is not the start of a word of "alpha two".
    m_w->ChkBx_Beschreibung->click();
    m_w->Edit_Suchtext->setText(u"wo"_s);
    // With description and address searched, only "alpha two" contains "wo", in its title and in
    // its address.
    QCOMPARE(m_w->filteredBMcount, 1);
    m_w->ChkBx_WordsOnly->click();
    QVERIFY(m_dm->searchState.wordsOnly);
    // Words only needs the text at the start of a word; "wo" starts none in that bookmark, so
    // nothing matches.
    QCOMPARE(m_w->filteredBMcount, 0);
}

void tst_crkMain::dateFilterAndLimitLabel()
{
    showWindow();
    m_w->changeFilterTab(2);
    QVERIFY(!m_w->SpnEdit_SearchDatumAnzahl->isEnabled());
    m_w->ChkBx_SearchByDate->click();
    QVERIFY(m_w->SpnEdit_SearchDatumAnzahl->isEnabled());
    QCOMPARE(m_w->CmbBx_SearchDatumArt->currentIndex(), 0); // Create Date
    m_w->CmbBx_SearchDatumEinheit->setCurrentIndex(int(TDateUnit::Years));
    // Three years before the fake clock's "now", rounded down to midnight, as the label below
    // shows.
    m_w->SpnEdit_SearchDatumAnzahl->setValue(3);
    // now: 14 March 2026 18:00; three years back at midnight.
    QCOMPARE(m_w->Lbl_GrenzDatum->text(), u"(14 Mar 2023)"_s);
    QCOMPARE(m_w->filteredBMcount, 3); // created 2026, 2025, 2024
    QVERIFY(m_w->SpnEdit_SearchDatumAnzahl->isEnabled());
    // "Not in" inverts the range, so the other three bookmarks are counted instead.
    m_w->ChkBx_SearchNotIn->click();
    QCOMPARE(m_w->filteredBMcount, 3); // 2023-01-01, 2022, 2020
    m_w->CmbBx_SearchDatumEinheit->setCurrentIndex(int(TDateUnit::Hours));
    // With hours as the unit the limit is three hours before "now", with its time kept instead of
    // midnight.
    QCOMPARE(m_w->Lbl_GrenzDatum->text(), u"(14 Mar 2026 15:00:00)"_s);
    // The date filter applies only in the Properties tab.
    m_w->changeFilterTab(0);
    QCOMPARE(m_w->filteredBMcount, 6);
    // The spin box's upper limit comes from kDateCountMax.
    QCOMPARE(m_w->SpnEdit_SearchDatumAnzahl->maximum(), kDateCountMax);
}

void tst_crkMain::quickFilters()
{
    showWindow();
    m_w->changeFilterTab(2);
    // The unit is set first so the test shows that the quick button replaces it.
    m_w->CmbBx_SearchDatumEinheit->setCurrentIndex(int(TDateUnit::Years));
    QToolButton *created = m_w->SpdBtn_Qprops[1];
    created->click();
    QVERIFY(created->isChecked());
    QVERIFY(m_w->ChkBx_SearchByDate->isChecked());
    QCOMPARE(m_w->CmbBx_SearchDatumArt->currentIndex(), 0);
    QVERIFY(!m_w->ChkBx_SearchNotIn->isChecked());
    QCOMPARE(m_w->SpnEdit_SearchDatumAnzahl->value(), 1);
    // The created quick filter sets one day as the range: count 1, unit days, date kind 0, not
    // inverted.
    QCOMPARE(m_w->CmbBx_SearchDatumEinheit->currentIndex(), int(TDateUnit::Days));
    QCOMPARE(rows(), QStringList({u"S:alpha (1 of 3)"_s, u"Zeta"_s})); // created today 10:00
    // Pressing another releases it; changing the count by hand releases the pressed one.
    m_w->SpdBtn_Qprops[0]->click();
    QVERIFY(!created->isChecked());
    QCOMPARE(m_w->CmbBx_SearchDatumArt->currentIndex(), 2);
    QCOMPARE(m_w->filteredBMcount, 0);
    // Changing the count by hand releases the pressed button but leaves the date filter switched
    // on.
    m_w->SpnEdit_SearchDatumAnzahl->stepUp();
    QVERIFY(!m_w->SpdBtn_Qprops[0]->isChecked());
    QVERIFY(m_w->ChkBx_SearchByDate->isChecked());
    // Pressing a pressed button releases it and the date filter.
    m_w->SpdBtn_Qprops[2]->click();
    // The second click on the same button releases it and switches the date filter off, so all six
    // bookmarks return.
    m_w->SpdBtn_Qprops[2]->click();
    QVERIFY(!m_w->ChkBx_SearchByDate->isChecked());
    QCOMPARE(m_w->filteredBMcount, 6);
}

void tst_crkMain::predefinedTabAndQuickFilter()
{
    showWindow();
    m_w->pendingFilterTab = 2;
    // Quick filters are counted from 1 here, so 2 presses button index 1, the created filter.
    m_w->pendingQuickFilter = 2; // created
    // Applies both pending choices at once and resets them to -1 so they are not applied again.
    m_w->setPredefdFilterTab();
    QCOMPARE(m_w->currentFilterTab, 2);
    QVERIFY(m_w->SpdBtn_Qprops[1]->isChecked());
    // Only Zeta was created within the last day.
    QCOMPARE(m_w->filteredBMcount, 1);
    QCOMPARE(m_w->pendingFilterTab, -1);
    QCOMPARE(m_w->pendingQuickFilter, -1);
}

// ---- window ----------------------------------------------------------------------------------------

void tst_crkMain::hideInsteadOfClose()
{
    showWindow();
    // close() returns false because the close is refused, yet the window is hidden.
    QVERIFY(!m_w->close());
    QVERIFY(!m_w->isVisible());
    m_w->show();
    QTest::keyClick(m_w.get(), Qt::Key_H, Qt::ControlModifier);
    QVERIFY(!m_w->isVisible());
    m_w->show();
    // Minimising hides the window too; QTRY waits because the state change arrives through events.
    m_w->showMinimized();
    QTRY_VERIFY(!m_w->isVisible());
}

void tst_crkMain::settingsStoredAndRead()
{
    showWindow();
    m_w->frameBMs->VTBMs->header()->resizeSection(2, 140);
    // A single click on the create-date header sorts newest first, which is stored as direction
    // -1.
    clickHeader(6);
    m_w->changeFilterTab(2);
    m_w->CmbBx_SearchDatumEinheit->setCurrentIndex(3);
    m_w->ChkBx_URL->click();
    m_w->Actn_ToggleSectionTitles->trigger();
    m_w->setDirectTagsVisible(true);
    // Destroying the window writes its settings to the store checked below.
    m_w.reset();
    const auto v
        = [](const char *key) { return settingsStore().readString(u"frmMain\\"_s + QString::fromLatin1(key)); };
    QCOMPARE(v("VTBMsColumn2Width"), u"140"_s);
    QCOMPARE(v("VTBMsColumn0Width"), u"200"_s);
    QCOMPARE(v("BMsSortColumn"), u"6"_s);
    QCOMPARE(v("BMsSortDirection"), u"-1"_s);
    QCOMPARE(v("FilterTabs_ActivePageIndex"), u"2"_s);
    QCOMPARE(v("FilterDatumEinheit"), u"3"_s);
    // Booleans are stored as the text "True" or "False".
    QCOMPARE(v("ChkBx_URL_Checked"), u"False"_s);
    QCOMPARE(v("SectionTitlesVisible"), u"False"_s);
    QCOMPARE(v("DirectTagsVisible"), u"True"_s);
    QVERIFY(settingsStore().hasValue(u"frmMain\\Width"_s));

    // Written false on purpose: the follow-mode box is expected to start checked regardless of the
    // stored value.
    settingsStore().writeBool(u"frmMain\\ChkBx_FollowModus_Checked"_s, false);
    showWindow();
    QCOMPARE(m_w->frameBMs->VTBMs->header()->sectionSize(2), 140);
    QCOMPARE(m_w->currentFilterTab, 2);
    QCOMPARE(m_w->CmbBx_SearchDatumEinheit->currentIndex(), 3);
    QVERIFY(!m_w->ChkBx_URL->isChecked());
    QVERIFY(!m_dm->searchState.searchInURL);
    QVERIFY(!m_w->Actn_ToggleSectionTitles->isChecked());
    QVERIFY(m_w->getDirectTagsVisible());
    QVERIFY(m_w->ChkBx_FollowModus->isChecked()); // always checked at start
    QCOMPARE(rows().first(), u"Zeta"_s); // newest first, no section rows
}

void tst_crkMain::statusBarTexts()
{
    StoreBuilder b(*m_dm);
    // Tag titles with "&" and "<" check that the tag label escapes them before showing them as
    // rich text.
    b.bm(u"https://rd.example"_s, {u"R&D"_s, u"a<b"_s}, u"Markup"_s);
    showWindow();
    TfrmeBMliste *f = m_w->frameBMs;
    clickRow(rowOf(u"Markup"_s));
    const QString focused = m_w->HTMLlbl_Tags->text();
    QVERIFY2(focused.contains(u"R&amp;D"_s) && focused.contains(u"a&lt;b"_s), qPrintable(focused));
    // The focused row is shown without the italics used for the hovered row.
    QVERIFY(!focused.contains(u"<I>"_s));
    // The row under the mouse is shown in italics; leaving the rows brings the focused row back.
    QTest::mouseMove(f->VTBMs->viewport(), f->VTBMs->visualRect(f->model()->index(rowOf(u"Beta one"_s), 0)).center());
    // Hover is reported through mouse events, so the label changes only after the events have been
    // processed.
    QTRY_VERIFY(m_w->HTMLlbl_Tags->text().startsWith(u"<I>"_s));
    QVERIFY(m_w->HTMLlbl_Tags->text().contains(u"beta"_s));
    // Row -1 stands for the mouse having left the rows, which restores the focused row's text.
    m_w->setStatusBarText(-1, false);
    QCOMPARE(m_w->HTMLlbl_Tags->text(), focused);
    clickRow(rowOf(u"Untagged"_s));
    QCOMPARE(m_w->HTMLlbl_Tags->text(), u"Tags: (none)"_s);
}

void tst_crkMain::countLabelNamesInvisibleSelection()
{
    StoreBuilder b(*m_dm);
    // Zero-padded titles keep the order m000 to m119, so m000 is the first row of the section and
    // m119 the last.
    for (int i = 0; i < 120; ++i)
        b.bm(u"https://many.example/%1"_s.arg(i, 3, 10, QChar(u'0')), {u"many"_s}, u"m%1"_s.arg(i, 3, 10, QChar(u'0')));
    showWindow();
    TfrmeBMliste *f = m_w->frameBMs;
    clickRow(rowOf(u"m000"_s));
    const int far = rowOf(u"m119"_s);
    // Adds the two rows at the far end to the selection without moving the focus, giving three
    // selected bookmarks.
    f->VTBMs->selectionModel()->select(
        f->model()->index(far, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    f->VTBMs->selectionModel()->select(
        f->model()->index(far - 1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    f->VTBMs->scrollToTop();
    const QString label = m_w->HTMLlbl_SelectedCount->text();
    // 126 is the six base bookmarks plus the 120 added here; scrolled to the top, the two rows at
    // the end are out of view.
    QVERIFY2(label.contains(u"126 bookmark(s), 3 selected"_s), qPrintable(label));
    QVERIFY2(label.contains(u" <B>(2 invisible)"_s), qPrintable(label));
    f->VTBMs->scrollToBottom();
    // Scrolled to the bottom, only m000 is out of view.
    QVERIFY(m_w->HTMLlbl_SelectedCount->text().contains(u"(1 invisible)"_s));
}

void tst_crkMain::inPlaceEditing()
{
    showWindow();
    TBMlistModel *m = m_w->frameBMs->model();
    const int row = rowOf(u"Mid"_s);
    const TId bm = m->node(row).BMid;
    // Cleared first so the test can check whether each edit marks the store as modified.
    m_dm->dataModified = false;
    // Column 1, the address, is editable; column 3 is not.
    QVERIFY(m->flags(m->index(row, 1)) & Qt::ItemIsEditable);
    QVERIFY(!(m->flags(m->index(row, 3)) & Qt::ItemIsEditable));
    // Section title rows are not even enabled.
    QVERIFY(!(m->flags(m->index(0, 0)) & Qt::ItemIsEnabled)); // section row
    // An address is stored once: taking another bookmark's address is refused.
    QVERIFY(!m->setData(m->index(row, 1), u"https://b.one"_s, Qt::EditRole));
    QCOMPARE(m_dm->BM(bm).url, u"https://a.three"_s);
    QCOMPARE(m_msgs->keys(), QStringList {u"msgURLschonDa"_s});
    // A refused edit leaves the store unmodified.
    QVERIFY(!m_dm->dataModified);
    QVERIFY(m->setData(m->index(row, 1), u"https://a.3"_s, Qt::EditRole));
    // The new address is found through the store's own address lookup.
    QCOMPARE(m_dm->locateURL(u"https://a.3"_s), bm);
    QVERIFY(m->setData(m->index(row, 2), u"note"_s, Qt::EditRole));
    QCOMPARE(m->data(m->index(row, 2), Qt::DisplayRole).toString(), u"note"_s);
    QVERIFY(m_dm->dataModified);
    // The editor takes Ctrl+C while it is open.
    QTreeView *v = m_w->frameBMs->VTBMs;
    v->setCurrentIndex(m->index(row, 0));
    v->setFocus();
    QTest::keyClick(v, Qt::Key_F2);
    QTRY_VERIFY(m_w->frameBMs->editing());
    // The copy action is disabled while the editor is open, so Ctrl+C reaches the editor instead.
    QVERIFY(!m_w->frameBMs->Actn_copyURLonly->isEnabled());
    // The open editor holds the focus, so Escape is sent to it to close it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QTRY_VERIFY(!m_w->frameBMs->editing());
    QVERIFY(m_w->frameBMs->Actn_copyURLonly->isEnabled());
}

void tst_crkMain::dropRowsOntoRowAndUndo()
{
    showWindow();
    TfrmeBMliste *f = m_w->frameBMs;
    const TId zeta = m_dm->locateURL(u"https://a.one"_s), mid = m_dm->locateURL(u"https://a.three"_s);
    const TId alphaKS = m_dm->BM(zeta).keysetID;
    clickRow(rowOf(u"Zeta"_s));
    clickRow(rowOf(u"Mid"_s), Qt::ControlModifier);
    // Dropping moves every selected bookmark into the target's keyset, so Zeta and Mid lose alpha
    // and get beta.
    f->dropRowsOnto(rowOf(u"Beta one"_s));
    const TId betaKS = m_dm->BM(m_dm->locateURL(u"https://b.one"_s)).keysetID;
    QCOMPARE(m_dm->BM(zeta).keysetID, betaKS);
    QCOMPARE(m_dm->BM(mid).keysetID, betaKS);
    // Inside the beta section the moved bookmarks take their places by description.
    QCOMPARE(rows().mid(rowOf(u"S:beta"_s)), QStringList({u"S:beta"_s, u"Beta one"_s, u"Mid"_s, u"Zeta"_s}));
    QVERIFY(m_w->Actn_UndoBMsKSs->isEnabled());
    m_w->Actn_UndoBMsKSs->trigger();
    QCOMPARE(m_dm->BM(zeta).keysetID, alphaKS);
    QCOMPARE(m_dm->BM(mid).keysetID, alphaKS);
    // Undo restores both keysets and reselects the moved bookmarks.
    QCOMPARE(selectedTitles(), QStringList({u"Mid"_s, u"Zeta"_s}));
    QVERIFY(m_w->Actn_UndoUndoBMsKSs->isEnabled());
    // After the undo only the redo action is available.
    QVERIFY(!m_w->Actn_UndoBMsKSs->isEnabled());
}

void tst_crkMain::deleteMovesToRecycleBin()
{
    showWindow();
    QTreeView *v = m_w->frameBMs->VTBMs;
    clickRow(rowOf(u"Zeta"_s));
    clickRow(rowOf(u"Both"_s), Qt::ControlModifier);
    v->setFocus();
    QTest::keyClick(v, Qt::Key_Delete);
    // Moving bookmarks to the recycle bin asks nothing, so no message was shown.
    QVERIFY(m_msgs->shown.isEmpty()); // the recycle bin needs no question
    // Six bookmarks minus the two deleted ones leave 4.
    QCOMPARE(m_w->filteredBMcount, 4);
    QVERIFY(m_dm->checkBMinRecBin(m_dm->locateURL(u"https://a.one"_s)));
    // The bookmark after the last selected one takes the focus.
    QCOMPARE(v->currentIndex().row(), rowOf(u"Beta one"_s));
}

void tst_crkMain::hintsAndSelectAll()
{
    showWindow();
    QTreeView *v = m_w->frameBMs->VTBMs;
    TBMlistModel *m = m_w->frameBMs->model();
    // Hides any open tooltip and waits up to 2 s for it to close, then sends a synthetic tooltip
    // event at p. It returns the shown text, an empty string when no tip appeared, or a marker
    // text when the old tip would not close.
    const auto tipAt = [v](const QPoint &p) -> QString {
        QToolTip::hideText();
        if (!QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 2000))
            return u"(tooltip stuck)"_s;
        QHelpEvent e(QEvent::ToolTip, p, v->viewport()->mapToGlobal(p));
        QApplication::sendEvent(v->viewport(), &e);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    const QModelIndex zeta = m->index(rowOf(u"Zeta"_s), 0);
    // A cell that fits has no hint; one that was shortened when painted shows its whole text.
    v->viewport()->grab();
    QCOMPARE(tipAt(v->visualRect(zeta).center()), QString());
    v->header()->resizeSection(0, 12);
    v->viewport()->grab();
    QCOMPARE(tipAt(v->visualRect(zeta).center()), u"Zeta"_s);
    const QModelIndex visits = m->index(zeta.row(), 4);
    m_dm->BMw(m->node(zeta.row()).BMid).visits = 123456789;
    v->header()->resizeSection(4, 12);
    v->viewport()->grab();
    // The visits hint adds the word "visits" to the full number.
    QCOMPARE(tipAt(v->visualRect(visits).center()), u"123456789 visits"_s);
    // Over a section title the buttons have their hints: take-over left of open-all at the right end.
    const TfrmeBMliste::ButtonRanges b = m_w->frameBMs->sectionButtonRanges();
    QCOMPARE(b.count, 2);
    // Each range is a [start, end) pair of x positions; open-all is exactly one button wide and
    // take-over ends where open-all starts.
    QCOMPARE(b.openAll[1] - b.openAll[0], b.width);
    QCOMPARE(b.takeOver[1], b.openAll[0]);
    const int y = v->visualRect(m->index(rowOf(u"S:alpha"_s), 0)).center().y();
    QCOMPARE(tipAt(QPoint(b.openAll[0] + 3, y)), u"Open all URLs of section"_s);
    QCOMPARE(tipAt(QPoint(b.takeOver[0] + 3, y)), u"Take over from browser or clipboard"_s);

    v->setFocus();
    QTest::keyClick(v, Qt::Key_A, Qt::ControlModifier);
    // Ctrl+A selects the six bookmarks; section rows are not counted.
    QCOMPARE(m_w->frameBMs->selectedCount(), 6);
    QCOMPARE(selectedTitles().size(), 6);
}

void tst_crkMain::tabOffsetsColumnsAndSetAsFilter()
{
    StoreBuilder b(*m_dm);
    // 200 extra bookmarks make the list long enough to scroll.
    for (int i = 0; i < 200; ++i)
        b.bm(u"https://many.example/%1"_s.arg(i), {u"many"_s}, u"m%1"_s.arg(i, 3, 10, QChar(u'0')));
    writeOption(u"URLVisible"_s, false);
    // One option is written as a bool and the other as the text "False"; both hide their column.
    writeOption(u"CreateDateVisible"_s, u"False"_s);
    showWindow();
    TfrmeBMliste *f = m_w->frameBMs;
    // Column 1 is the address and column 6 the create date; column 2 stays visible.
    QVERIFY(f->VTBMs->isColumnHidden(1));
    QVERIFY(f->VTBMs->isColumnHidden(6));
    QVERIFY(!f->VTBMs->isColumnHidden(2));
    // Each side of the Properties tab comes back to its own offset (with a selection of the user's; an
    // automatic one scrolls to the top).
    clickRow(rowOf(u"Both"_s));
    f->setVerticalOffset(300);
    m_w->changeFilterTab(2);
    // The Properties tab keeps its own offset, starting at 0.
    QCOMPARE(f->verticalOffset(), 0);
    f->setVerticalOffset(120);
    m_w->changeFilterTab(0);
    QCOMPARE(f->verticalOffset(), 300);
    m_w->changeFilterTab(1);
    // Tabs 0 and 1 share one offset, and switching between them does not rebuild the list.
    QCOMPARE(f->verticalOffset(), 300); // not rebuilt
    m_w->changeFilterTab(2);
    QCOMPARE(f->verticalOffset(), 120);
    m_w->changeFilterTab(0);

    // Ctrl+U: the focused bookmark's tags become the filter.
    clickRow(rowOf(u"Both"_s));
    f->VTBMs->setFocus();
    // Ctrl+U makes the focused bookmark's tags the filter.
    QTest::keyClick(f->VTBMs, Qt::Key_U, Qt::ControlModifier);
    TIdList filterTags;
    m_dm->getArrayFilterKWs(filterTags);
    std::sort(filterTags.begin(), filterTags.end());
    QCOMPARE(filterTags, TIdList({m_alpha, m_beta}));
    // Only Both has both tags; with both tags in the filter its section title is empty.
    QCOMPARE(rows(), QStringList({u"S:"_s, u"Both"_s}));
    QCOMPARE(selectedTitles(), QStringList {u"Both"_s});
    // The history has no older filter with tags yet; Alt+Home empties the filter, after which Back returns.
    QVERIFY(!m_w->Actn_ButtonKWBack->isEnabled());
    QTest::keyClick(m_w.get(), Qt::Key_Home, Qt::AltModifier);
    // 206 is the six base bookmarks plus the 200 added here.
    QCOMPARE(m_w->filteredBMcount, 206);
    QVERIFY(m_w->Actn_ButtonKWBack->isEnabled());
    QTest::keyClick(m_w.get(), Qt::Key_Left, Qt::AltModifier);
    // Back returns to the filter with both tags, which leaves only Both.
    QCOMPARE(m_w->filteredBMcount, 1);
    QVERIFY(m_w->Actn_ButtonKWForward->isEnabled());
}

void tst_crkMain::toolButtonsFromOptions()
{
    writeOption(u"ShowTlBttnsUndoRedo"_s, false);
    writeOption(u"ShowTlBttnTakeOver"_s, false);
    showWindow();
    QVERIFY(!m_w->TlBttn_Undo->isVisible());
    QVERIFY(!m_w->TlBttn_UndoUndo->isVisible());
    // With both undo buttons hidden, the first separator has nothing before it and is hidden too.
    QVERIFY(!m_w->TlBttn_Trenner1->isVisible()); // nothing before it to separate
    QVERIFY(m_w->TlBttn_SectionTitles->isVisible());
    QVERIFY(m_w->TlBttn_HideWindow->isVisible());
    QVERIFY(!m_w->TlBar_TakeOver->isVisible());
    QVERIFY(m_w->TlBttn_SectionTitles->isChecked());
    m_w->TlBttn_SectionTitles->click();
    // The tool button drives the same action as the menu entry, so clicking it turns section
    // titles off.
    QVERIFY(!m_w->Actn_ToggleSectionTitles->isChecked());
    QVERIFY(!rows().first().startsWith(u"S:"_s));
}

void tst_crkMain::title_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("expected");
    // The default file name, matched in any case and in any folder, puts only the version and a
    // trailing space in the title.
    QTest::newRow("default name, any case") << u"sub/BookMarks.XZBT"_s << u"Zorbith 9.8.7 "_s;
    // Any other file name appears in brackets after the version, followed by two spaces.
    QTest::newRow("other name") << u"work.xzbt"_s << u"Zorbith 9.8.7 [work.xzbt]  "_s;
}

void tst_crkMain::title()
{
    QFETCH(QString, file);
    QFETCH(QString, expected);
    // Sets the application version before the window is built, so the title picks it up.
    QCoreApplication::setApplicationVersion(u"9.8.7"_s);
    writeOption(u"lastLoadedFile"_s, m_dir->filePath(file));
    showWindow();
    QCOMPARE(m_w->windowTitle(), expected);
}

QTEST_MAIN(tst_crkMain)
#include "tst_crkMain.moc"
