// The tags frame on a small store: which tags each mode lists, counts and states, clicks and keys, the
// partly-assigned display, the new-tag entry, the A-Z bar.
#include "zbtTagsTestHost.h"

#include "base/zbtOptions.h"
#include "tagsui/zbtA2ZButton.h"
#include "tagsui/zbtTagList.h"
#include "tagsui/zbtVclColor.h"

#include <QAbstractButton>
#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

using namespace Qt::StringLiterals;

namespace {
// A row as "[-]text [flags]": "-" disabled; flags b bold, i italic, s struck out, g green, a associated background.
QStringList describe(const TTagListView *list)
{
    const TTagListModel *m = list->tagModel();
    QStringList out;
    for (int r = 0; r < m->rowCount(); ++r) {
        const QModelIndex i = m->index(r, 1);
        const QFont f = m->data(i, Qt::FontRole).value<QFont>();
        QString flags;
        if (f.bold())
            flags += u'b';
        if (f.italic())
            flags += u'i';
        if (f.strikeOut())
            flags += u's';
        if (m->data(i, Qt::ForegroundRole).isValid())
            flags += u'g';
        if (m->data(i, Qt::BackgroundRole).isValid())
            flags += u'a';
        QString s = (m->flags(i) & Qt::ItemIsEnabled) ? QString() : u"-"_s;
        s += m->data(i, Qt::DisplayRole).toString();
        if (!flags.isEmpty())
            s += u' ' + flags;
        out << s;
    }
    return out;
}

int rowOf(const TTagListView *list, const QString &title, const TDM &dm)
{
    const auto &rows = list->tagModel()->rows();
    for (size_t i = 0; i < rows.size(); ++i)
        if (dm.KW(rows[i].tagID).title == title)
            return int(i);
    return -1;
}

QPoint cellCenter(const TTagListView *list, int row, int column)
{
    return list->visualRect(list->tagModel()->index(row, column)).center();
}

void click(TTagListView *list, const TDM &dm, const QString &title, int column = 1)
{
    const int row = rowOf(list, title, dm);
    QVERIFY2(row >= 0, qPrintable(title));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cellCenter(list, row, column));
}

void doubleClick(TTagListView *list, const TDM &dm, const QString &title)
{
    const int row = rowOf(list, title, dm);
    QVERIFY2(row >= 0, qPrintable(title));
    // As a mouse does it: press, release, double click, release.
    const QPoint at = cellCenter(list, row, 1);
    QTest::mousePress(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, at);
}

QStringList menuTexts(QMenu *menu)
{
    QStringList out;
    for (QAction *a : menu->actions())
        if (!a->isSeparator())
            out << (a->isEnabled() ? QString() : u"-"_s) + a->text();
    return out;
}

// Frames in one shown window, so that clicks, keys and focus work.
struct TFrameWindow
{
    QWidget window;
    QVBoxLayout *layout = new QVBoxLayout(&window);
    TframeTags *add(TDM &dm, FakeTagsHost &host, TagsFrameMode mode, TagsFrameHost kind = tfhMainWindow)
    {
        auto *f = new TframeTags(dm, &window);
        f->setHost(&host);
        f->Initialisieren(mode, kind);
        layout->addWidget(f);
        return f;
    }
    bool show()
    {
        window.resize(360, 900);
        window.show();
        window.activateWindow();
        return QTest::qWaitForWindowActive(&window);
    }
};
} // namespace

class tst_frmeTags : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        appOptions().reset();
        TframeTags::setLastSortTab(0);
        QTest::failOnWarning(QRegularExpression(u"^(Text not found|Property table)"_s));
    }
    void rowsByModeAndFilter_data();
    void rowsByModeAndFilter();
    void clicksBuildTheFilter();
    void partlyAssignedAndDirectChanges();
    void recycleBinLocksTheAssignFrame();
    void sortTabsAndAssociatedTags();
    void newTagEntry();
    void a2zBar_data();
    void a2zBar();
    void a2zMenusOfDialogFrames();
    void keysAndJumpIn();
    void selectedListHeight();
    void emptyStore();
    void dragCarriesTheFocusedTag();
    void storedColours_data();
    void storedColours();
};

void tst_frmeTags::rowsByModeAndFilter_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("avail");
    QTest::addColumn<QStringList>("selected");
    const QStringList assignAll {u"apple b"_s, u"3D"_s, u"banana"_s, u"cherry"_s, u"date"_s, u"elder"_s, u"unused"_s};

    // At home the main frame lists every tag; those carried by no bookmark outside the bin are greyed.
    QTest::newRow("home main") << u"home"_s << int(tfmFilterMain)
                               << QStringList {u"apple (2) b"_s, u"Recycle Bin (1) bg"_s, u"3D (1)"_s, u"banana (2)"_s,
                                      u"cherry (2)"_s, u"date (2)"_s, u"-elder (RecB)"_s, u"-unused (0)"_s}
                               << QStringList {};
    QTest::newRow("home AND") << u"home"_s << int(tfmFilterAND)
                              << QStringList {u"apple (2) b"_s, u"Recycle Bin (1) bg"_s, u"3D (1)"_s, u"banana (2)"_s,
                                     u"cherry (2)"_s, u"date (2)"_s}
                              << QStringList {};
    QTest::newRow("home OR") << u"home"_s << int(tfmFilterOR)
                             << QStringList {u"apple (2) b"_s, u"3D (1)"_s, u"banana (2)"_s, u"cherry (2)"_s,
                                    u"date (2)"_s}
                             << QStringList {};
    QTest::newRow("home NOT") << u"home"_s << int(tfmFilterNOT)
                              << QStringList {u"apple (2) b"_s, u"3D (1)"_s, u"banana (2)"_s, u"cherry (2)"_s,
                                     u"date (2)"_s}
                              << QStringList {};
    QTest::newRow("home assign") << u"home"_s << int(tfmAssign) << assignAll << QStringList {};
    QTest::newRow("home select") << u"home"_s << int(tfmSelect) << assignAll << QStringList {};
    QTest::newRow("select with special tags") << u"special"_s << int(tfmSelect)
                                              << QStringList {u"apple b"_s, u"Recycle Bin bg"_s, u"3D"_s, u"banana"_s,
                                                     u"cherry"_s, u"date"_s, u"elder"_s, u"unused"_s}
                                              << QStringList {};

    // AND apple: only tags beside apple remain; the NOT frame leaves out apple, common to all shown keysets.
    const QStringList besideApple {u"banana (1)"_s, u"cherry (1)"_s};
    QTest::newRow("AND main") << u"and"_s << int(tfmFilterMain) << besideApple << QStringList {u"apple b"_s};
    QTest::newRow("AND AND") << u"and"_s << int(tfmFilterAND) << besideApple << QStringList {u"apple b"_s};
    QTest::newRow("AND OR") << u"and"_s << int(tfmFilterOR) << besideApple << QStringList {};
    QTest::newRow("AND NOT") << u"and"_s << int(tfmFilterNOT) << besideApple << QStringList {};
    QTest::newRow("AND assign") << u"and"_s << int(tfmAssign) << assignAll << QStringList {};

    // OR (banana, cherry): the main frame shows the OR tags as ",name" in italics.
    QTest::newRow("OR main") << u"or"_s << int(tfmFilterMain) << QStringList {u"apple (2) b"_s, u"date (1)"_s}
                             << QStringList {u",banana i"_s, u",cherry i"_s};
    QTest::newRow("OR AND") << u"or"_s << int(tfmFilterAND) << QStringList {u"apple (2) b"_s, u"date (1)"_s}
                            << QStringList {};
    QTest::newRow("OR OR") << u"or"_s << int(tfmFilterOR)
                           << QStringList {u"apple (2) b"_s, u"3D (1)"_s, u"date (2)"_s, u"elder (1)"_s}
                           << QStringList {u"banana"_s, u"cherry"_s};
    QTest::newRow("OR NOT") << u"or"_s << int(tfmFilterNOT) << QStringList {u"apple (2) b"_s, u"date (1)"_s}
                            << QStringList {};

    // NOT date: struck out in the main frame; the NOT frame holds it.
    QTest::newRow("NOT main") << u"not"_s << int(tfmFilterMain)
                              << QStringList {u"apple (2) b"_s, u"banana (1)"_s, u"cherry (1)"_s}
                              << QStringList {u"date s"_s};
    QTest::newRow("NOT AND") << u"not"_s << int(tfmFilterAND)
                             << QStringList {u"apple (2) b"_s, u"banana (1)"_s, u"cherry (1)"_s} << QStringList {};
    QTest::newRow("NOT OR") << u"not"_s << int(tfmFilterOR)
                            << QStringList {u"apple (2) b"_s, u"banana (1)"_s, u"cherry (1)"_s} << QStringList {};
    QTest::newRow("NOT NOT") << u"not"_s << int(tfmFilterNOT) << QStringList {u"banana (1)"_s, u"cherry (1)"_s}
                             << QStringList {u"date"_s};
    QTest::newRow("NOT select") << u"not"_s << int(tfmSelect) << assignAll << QStringList {};
}

void tst_frmeTags::rowsByModeAndFilter()
{
    QFETCH(QString, filter);
    QFETCH(int, mode);
    QFETCH(QStringList, avail);
    QFETCH(QStringList, selected);

    TSmallStore s;
    FakeTagsHost host(s.dm);
    TframeTags frame(s.dm);
    QAbstractItemModelTester availTester(frame.VTavailTags->tagModel());
    QAbstractItemModelTester selectedTester(frame.VTselectedTags->tagModel());
    frame.setHost(&host);
    frame.showSpecialTags = filter == u"special"_s;
    frame.Initialisieren(TagsFrameMode(mode), mode == tfmSelect ? tfhSelectTags : tfhMainWindow);
    host.frames = {&frame};

    if (filter == u"and"_s) {
        s.dm.setTagAsFilterTag(s.apple, true, TFilterGroup::And, -1);
    } else if (filter == u"or"_s) {
        s.dm.setTagAsFilterTag(s.banana, false, TFilterGroup::Or, -1);
        s.dm.setTagAsFilterTag(s.cherry, false, TFilterGroup::Or, -1);
    } else if (filter == u"not"_s) {
        s.dm.setTagAsFilterTag(s.date, false, TFilterGroup::Not, -1);
    }
    host.updateAll(smTop);

    QCOMPARE(describe(frame.VTavailTags), avail);
    QCOMPARE(describe(frame.VTselectedTags), selected);
    if (mode != tfmSelect)
        QCOMPARE(host.homeEnabled, filter != u"home"_s);
    QCOMPARE(s.dm.countActiveKWs(), 8);
    // The first row is focused after every fill.
    QCOMPARE(frame.VTavailTags->focusedRow(), avail.isEmpty() ? -1 : 0);
}

void tst_frmeTags::clicksBuildTheFilter()
{
    TSmallStore s;
    FakeTagsHost host(s.dm);
    host.directButtons = true;
    TFrameWindow w;
    TframeTags *main = w.add(s.dm, host, tfmFilterMain);
    TframeTags *andF = w.add(s.dm, host, tfmFilterAND);
    TframeTags *notF = w.add(s.dm, host, tfmFilterNOT);
    host.frames = {main, andF, notF};
    host.updateAll(smTop);
    QVERIFY(w.show());
    QVERIFY(!main->VTavailTags->isColumnHidden(0));
    QVERIFY(andF->VTavailTags->isColumnHidden(0)); // direct buttons only in the main frame

    // A click on an available tag makes it a filter tag; the list follows.
    click(main->VTavailTags, s.dm, u"banana"_s);
    QCOMPARE(s.dm.buildTZSstring(s.dm.currentFilterSet), u"banana"_s);
    QCOMPARE(host.scrolls.last(), smFilterChanged);
    QCOMPARE(s.dm.buildTZSstring(s.dm.backFwdHistory[0].filterSet), u"banana"_s);
    QCOMPARE(describe(main->VTavailTags), (QStringList {u"apple (1) b"_s, u"cherry (1)"_s, u"date (1)"_s}));
    QCOMPARE(describe(main->VTselectedTags), QStringList {u"banana"_s});

    // The NOT frame adds to the NOT group.
    click(notF->VTavailTags, s.dm, u"date"_s);
    QCOMPARE(s.dm.buildTZSstring(s.dm.currentFilterSet), u"banana + NOT date"_s);
    QCOMPARE(describe(main->VTavailTags), QStringList {u"apple (1) b"_s});
    QCOMPARE(describe(main->VTselectedTags), (QStringList {u"banana"_s, u"date s"_s}));

    // A click on a selected tag takes it out of the filter.
    click(main->VTselectedTags, s.dm, u"date"_s);
    QCOMPARE(s.dm.buildTZSstring(s.dm.currentFilterSet), u"banana"_s);
    QCOMPARE(host.scrolls.last(), smTop);

    // The direct button makes the tag the only filter tag.
    click(main->VTavailTags, s.dm, u"cherry"_s, 0);
    QCOMPARE(s.dm.buildTZSstring(s.dm.currentFilterSet), u"cherry"_s);

    // A greyed row does nothing; "Clr" empties the frame's own group.
    s.dm.setTagAsFilterTag(-1, true, TFilterGroup::And, -1);
    host.updateAll(smTop);
    click(main->VTavailTags, s.dm, u"unused"_s);
    QVERIFY(s.dm.currentFilterSet.rows.isEmpty());
    click(main->VTavailTags, s.dm, u"apple"_s);
    click(notF->VTavailTags, s.dm, u"banana"_s);
    QCOMPARE(s.dm.buildTZSstring(s.dm.currentFilterSet), u"apple + NOT banana"_s);
    andF->SpdBttn_Clr->click();
    QCOMPARE(s.dm.buildTZSstring(s.dm.currentFilterSet), u"NOT banana"_s);
    QVERIFY(andF->Pnl_Header->isVisible());
    QCOMPARE(andF->Lbl_Header->text(), u"ALL of:"_s);
    QVERIFY(!main->Pnl_Header->isVisible());

    // A double click in a filter frame only selects.
    const int before = int(host.scrolls.size());
    doubleClick(main->VTselectedTags, s.dm, u"banana"_s);
    QCOMPARE(int(host.scrolls.size()), before + 1); // the first click of the two removes it, the second nothing
}

void tst_frmeTags::partlyAssignedAndDirectChanges()
{
    TSmallStore s;
    FakeTagsHost host(s.dm);
    TFrameWindow w;
    TframeTags *assign = w.add(s.dm, host, tfmAssign);
    host.assignFrame = assign;
    host.selectedBMs = {s.b1, s.b2};
    host.updateAll(smTop);
    QVERIFY(w.show());

    // apple is on both bookmarks; banana and cherry on one each: italic, and still offered for all.
    QCOMPARE(describe(assign->VTselectedTags), (QStringList {u"apple b"_s, u"banana i"_s, u"cherry i"_s}));
    QCOMPARE(describe(assign->VTavailTags),
        (QStringList {u"3D"_s, u"banana i"_s, u"cherry i"_s, u"date"_s, u"elder"_s, u"unused"_s}));

    // A single click selects only; a double click assigns banana to both, and Undo takes it back.
    click(assign->VTavailTags, s.dm, u"banana"_s);
    QCOMPARE(s.keysetTags(s.b2), (TIdList {s.apple, s.cherry}));
    doubleClick(assign->VTavailTags, s.dm, u"banana"_s);
    QCOMPARE(s.keysetTags(s.b2), (TIdList {s.apple, s.banana, s.cherry}));
    QCOMPARE(describe(assign->VTselectedTags), (QStringList {u"apple b"_s, u"banana"_s, u"cherry i"_s}));
    QVERIFY(s.dm.undoRedoBMsKSs());
    QCOMPARE(s.keysetTags(s.b2), (TIdList {s.apple, s.cherry}));
    host.updateAll(smTop);
    QCOMPARE(describe(assign->VTselectedTags), (QStringList {u"apple b"_s, u"banana i"_s, u"cherry i"_s}));

    // A double click in the selected list removes the tag from both.
    doubleClick(assign->VTselectedTags, s.dm, u"cherry"_s);
    QCOMPARE(s.keysetTags(s.b2), TIdList {s.apple});
    QCOMPARE(describe(assign->VTselectedTags), (QStringList {u"apple b"_s, u"banana i"_s}));

    // Shift+Enter makes the focused tag the only one, in one step that Undo reverses.
    const TIdList b1Before = s.keysetTags(s.b1);
    assign->VTavailTags->setFocus();
    assign->VTavailTags->focusRow(rowOf(assign->VTavailTags, u"date"_s, s.dm));
    QTest::keyClick(assign->VTavailTags, Qt::Key_Return, Qt::ShiftModifier);
    QCOMPARE(s.keysetTags(s.b1), TIdList {s.date});
    QCOMPARE(s.keysetTags(s.b2), TIdList {s.date});
    QVERIFY(s.dm.undoRedoBMsKSs());
    QCOMPARE(s.keysetTags(s.b1), b1Before);
    QCOMPARE(s.keysetTags(s.b2), TIdList {s.apple});

    // Without a selection nothing can be assigned: the frame is disabled.
    host.selectedBMs.clear();
    host.updateAll(smTop);
    QVERIFY(!assign->isEnabled());
}

void tst_frmeTags::recycleBinLocksTheAssignFrame()
{
    TSmallStore s;
    FakeTagsHost host(s.dm);
    host.editedInBin = true;
    TframeTags props(s.dm);
    props.setHost(&host);
    props.Initialisieren(tfmAssign, tfhBMprops);
    s.dm.TagsToAktAssignTZS({s.elder, s.bin});
    props.UpdateAll();

    QVERIFY(props.lockedByRecycleBin());
    QCOMPARE(host.recBinStatus, QList<bool> {true});
    QCOMPARE(describe(props.VTselectedTags), (QStringList {u"Recycle Bin bg"_s, u"-elder"_s}));
    QVERIFY(!describe(props.VTavailTags).isEmpty());
    for (const QString &row : describe(props.VTavailTags))
        QVERIFY2(row.startsWith(u'-'), qPrintable(row));
    QVERIFY(!props.VTavailTags->isEnabled());

    // Out of the bin the dialog's frame refreshes itself on a double click (no main window involved).
    host.editedInBin = false;
    props.UpdateAll();
    QCOMPARE(host.recBinStatus.last(), false);
    props.VTavailTags->onRowDoubleClicked(rowOf(props.VTavailTags, u"apple"_s, s.dm), 1);
    QVERIFY(TDM::checkTagIDinTagZset(s.apple, s.dm.currentAssignSet));
    QCOMPARE(rowOf(props.VTavailTags, u"apple"_s, s.dm), -1);
    QVERIFY(rowOf(props.VTselectedTags, u"apple"_s, s.dm) >= 0);
    QVERIFY(host.scrolls.isEmpty());
}

void tst_frmeTags::sortTabsAndAssociatedTags()
{
    TSmallStore s;
    writeOption(u"AssocKWsColor"_s, u"clSkyBlue"_s);
    FakeTagsHost host(s.dm);
    TframeTags sel(s.dm);
    sel.setHost(&host);
    TframeTags::setLastSortTab(2);
    sel.Initialisieren(tfmSelect, tfhSelectTags);
    QCOMPARE(sel.sortMode(), tsmTop); // the select-tags dialog starts on the first tab
    QCOMPARE(TframeTags::lastSortTab(), 2);
    host.cycle();
    s.dm.setTagAsSelectedTag(s.banana, false);
    sel.UpdateAll();

    // Tags that share a keyset with banana are marked and drawn on the option's colour.
    const QStringList top {u"apple ba"_s, u"3D"_s, u"cherry a"_s, u"date a"_s, u"elder"_s, u"unused"_s};
    QCOMPARE(describe(sel.VTavailTags), top);
    QCOMPARE(sel.VTavailTags->tagModel()->data(sel.VTavailTags->tagModel()->index(0, 1), Qt::BackgroundRole),
        QVariant(QColor(0xA6, 0xCA, 0xF0)));

    sel.TabSet_Sort->setCurrentIndex(2);
    QCOMPARE(sel.sortMode(), tsmAssoc);
    QCOMPARE(TframeTags::lastSortTab(), 2);
    QCOMPARE(describe(sel.VTavailTags),
        (QStringList {u"apple ba"_s, u"cherry a"_s, u"date a"_s, u"3D"_s, u"elder"_s, u"unused"_s}));

    s.dm.KWw(s.elder).assigned = 45000;
    s.dm.KWw(s.threeD).assigned = 46000;
    sel.changeSortierTab(1);
    QCOMPARE(describe(sel.VTavailTags).mid(0, 2), (QStringList {u"3D"_s, u"elder"_s}));
    QVERIFY(!sel.Pnl_NewTag->isVisibleTo(&sel));
    sel.changeSortierTab(3);
    QVERIFY(sel.Pnl_NewTag->isVisibleTo(&sel));

    // The selected list: the recycle-bin tag first, then AND before NOT, TopTags first, A to Z.
    TframeTags mainF(s.dm);
    mainF.setHost(&host);
    mainF.Initialisieren(tfmFilterMain, tfhMainWindow);
    s.dm.setTagAsFilterTag(s.date, false, TFilterGroup::Not, -1);
    s.dm.setTagAsFilterTag(s.cherry, false, TFilterGroup::And, -1);
    s.dm.setTagAsFilterTag(s.bin, false, TFilterGroup::And, -1);
    s.dm.setTagAsFilterTag(s.apple, false, TFilterGroup::And, -1);
    host.frames = {&mainF};
    host.updateAll(smTop);
    QCOMPARE(
        describe(mainF.VTselectedTags), (QStringList {u"Recycle Bin bg"_s, u"apple b"_s, u"cherry"_s, u"date s"_s}));
}

void tst_frmeTags::newTagEntry()
{
    TSmallStore s;
    FakeTagsHost host(s.dm);
    TFrameWindow w;
    TframeTags *assign = w.add(s.dm, host, tfmAssign);
    host.assignFrame = assign;
    host.selectedBMs = {s.b4};
    assign->vorZeigen();
    host.updateAll(smTop);
    QVERIFY(w.show());
    assign->changeSortierTab(3);
    QVERIFY(assign->Pnl_NewTag->isVisible());
    QCOMPARE(QApplication::focusWidget(), assign->Edit_NewTag);
    QCOMPARE(assign->Lbl_SimilarTags->text(), u"Existing similar tags"_s);

    // Empty entry on the "New" tab: every tag, those already assigned and the recycle-bin tag greyed.
    QCOMPARE(describe(assign->VTavailTags),
        (QStringList {u"apple b"_s, u"-Recycle Bin b"_s, u"-3D"_s, u"banana"_s, u"cherry"_s, u"-date"_s, u"elder"_s,
            u"unused"_s}));

    struct Step
    {
        QString text;
        QStringList listed;
        QString button;
        bool buttonOn;
        bool topOn;
        bool topChecked;
    };
    const QList<Step> steps {
        {u"AN"_s, {u"banana"_s}, u"Create and Assign"_s, true, true, false},
        {u"date"_s, {u"-date"_s}, u"Assign"_s, false, false, false},
        {u"Apple"_s, {u"apple b"_s}, u"Assign"_s, true, false, true},
        {u"k"_s, {}, u"Create and Assign"_s, false, true, false},
        {u"recycle bin"_s, {u"-Recycle Bin b"_s}, u"Assign"_s, false, false, true},
    };
    for (const Step &st : steps) {
        assign->Edit_NewTag->setText(st.text);
        QCOMPARE(describe(assign->VTavailTags), st.listed);
        QCOMPARE(assign->Bttn_NewTag->text(), st.button);
        QCOMPARE(assign->Bttn_NewTag->isEnabled(), st.buttonOn);
        QCOMPARE(assign->ChkBx_TopTag->isEnabled(), st.topOn);
        QCOMPARE(assign->ChkBx_TopTag->isChecked(), st.topChecked);
        // Enter on a one-character name or on the recycle-bin tag changes nothing.
        if (st.text == u"k"_s || st.text == u"recycle bin"_s) {
            QTest::keyClick(assign->Edit_NewTag, Qt::Key_Return);
            QCOMPARE(s.keysetTags(s.b4), (TIdList {s.date, s.threeD}));
            QCOMPARE(s.dm.countActiveKWs(), 8);
        }
    }

    // The recycle-bin name is refused even before the bin tag exists.
    TSmallStore fresh;
    fresh.dm.deleteKW(fresh.bin);
    FakeTagsHost freshHost(fresh.dm);
    TframeTags other(fresh.dm);
    other.setHost(&freshHost);
    other.Initialisieren(tfmAssign, tfhBMprops);
    other.changeSortierTab(3);
    other.Edit_NewTag->setText(u"Recycle Bin"_s);
    QVERIFY(!other.Bttn_NewTag->isEnabled());

    // Enter creates the tag (TopTag as checked) and assigns it; the entry is emptied and keeps the focus.
    assign->Edit_NewTag->setText(u"  kiwi "_s);
    assign->ChkBx_TopTag->setChecked(true);
    QTest::keyClick(assign->Edit_NewTag, Qt::Key_Return);
    const TId kiwi = s.dm.arrayLocateKWinKWs(u"kiwi"_s);
    QVERIFY(kiwi > 0);
    QVERIFY(s.dm.KW(kiwi).topTag);
    QVERIFY(s.keysetTags(s.b4).contains(kiwi));
    QVERIFY(assign->Edit_NewTag->text().isEmpty());
    QCOMPARE(QApplication::focusWidget(), assign->Edit_NewTag);
    QCOMPARE(describe(assign->VTselectedTags), (QStringList {u"kiwi b"_s, u"3D"_s, u"date"_s}));

    // Left and Right in the empty entry switch the sort tab.
    QTest::keyClick(assign->Edit_NewTag, Qt::Key_Right);
    QCOMPARE(assign->sortMode(), tsmTop);
    QVERIFY(!assign->Pnl_NewTag->isVisible());
}

void tst_frmeTags::a2zBar_data()
{
    QTest::addColumn<bool>("compact");
    QTest::addColumn<int>("heightInButtons");
    QTest::addColumn<int>("visible");
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<QString>("enabled"); // one character per visible button: x enabled, . disabled
    QTest::addColumn<QStringList>("restMenu");

    QTest::newRow("26 groups, 11 buttons high")
        << false << 11 << 10
        << QStringList {u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s, u"f"_s, u"g"_s, u"h"_s, u"i"_s, u"j"_s}
        << u"xxxx......"_s << QStringList {u"3D"_s, u"kiwi"_s, u"-Recycle Bin"_s, u"-unused"_s};
    QTest::newRow("12 groups on any height") << true << 4 << 12
                                             << QStringList {u"ab"_s, u"cd"_s, u"ef"_s, u"gh"_s, u"ij"_s, u"kl"_s,
                                                    u"mn"_s, u"opq"_s, u"rs"_s, u"tu"_s, u"vw"_s, u"xyz"_s}
                                             << u"xx...x......"_s << QStringList {u"3D"_s};
    QTest::newRow("very short bar") << false << 0 << 0 << QStringList {} << QString()
                                    << QStringList {u"3D"_s, u"apple"_s, u"ärger"_s, u"banana"_s, u"cherry"_s,
                                           u"date"_s, u"-elder"_s, u"kiwi"_s, u"-Recycle Bin"_s, u"-unused"_s};
}

void tst_frmeTags::a2zBar()
{
    QFETCH(bool, compact);
    QFETCH(int, heightInButtons);
    QFETCH(int, visible);
    QFETCH(QStringList, captions);
    QFETCH(QString, enabled);
    QFETCH(QStringList, restMenu);

    TSmallStore s;
    StoreBuilder sb(s.dm);
    sb.bm(u"https://six.example/"_s, {u"ärger"_s, u"kiwi"_s});
    writeOption(u"A2ZButtonBarsCompact"_s, compact);
    FakeTagsHost host(s.dm);
    TframeTags f(s.dm);
    f.setHost(&host);
    f.Initialisieren(tfmFilterMain, tfhMainWindow);
    host.frames = {&f};
    host.updateAll(smTop);
    f.Pnl_A2Zbuttons->resize(40, std::max(heightInButtons * f.a2zButtonHeight(), f.a2zButtonHeight() / 2));
    f.organizeA2Zbuttons();
    f.checkSetA2ZbuttonsEnabled();

    QCOMPARE(f.visibleA2ZButtons(), visible);
    QStringList shown;
    QString states;
    for (int i = 0; i < TframeTags::kMaxA2ZButtons; ++i) {
        if (f.SpdBttn_A2Z[size_t(i)]->isHidden())
            continue;
        const TA2ZButton *b = f.SpdBttn_A2Z[size_t(i)];
        shown << b->text();
        states += b->isEnabled() ? u'x' : u'.';
    }
    QCOMPARE(shown, captions);
    QCOMPARE(states, enabled);
    // The "..." button stands right below the last letter button and is enabled with the list.
    const TA2ZButton *rest = f.SpdBttn_A2Zrest;
    QCOMPARE(rest->y(), visible * f.a2zButtonHeight());
    QVERIFY(rest->isEnabled());
    // "ä" counts for the first group where the group holds it; "3D" belongs to no group.
    std::unique_ptr<QMenu> menu(f.buildA2Zmenu(-1));
    QCOMPARE(menuTexts(menu.get()), restMenu);
    if (visible > 0) {
        std::unique_ptr<QMenu> first(f.buildA2Zmenu(0));
        QVERIFY(menuTexts(first.get()).contains(u"ärger"_s));
    }
}

void tst_frmeTags::a2zMenusOfDialogFrames()
{
    TSmallStore s;
    FakeTagsHost host(s.dm);
    host.cycle();
    TframeTags props(s.dm);
    props.setHost(&host);
    props.Initialisieren(tfmAssign, tfhBMprops);
    props.UpdateAll();
    QCOMPARE(props.menuKind(), 1);

    // A tag from the letter menu joins the dialog's assign set; the next menu shows it disabled.
    std::unique_ptr<QMenu> menu(props.buildA2Zmenu(0));
    QCOMPARE(menuTexts(menu.get()), QStringList {u"apple"_s});
    for (QAction *a : menu->actions())
        if (a->text() == u"apple"_s)
            a->trigger();
    QVERIFY(TDM::checkTagIDinTagZset(s.apple, s.dm.currentAssignSet));
    QCOMPARE(describe(props.VTselectedTags), QStringList {u"apple b"_s});
    std::unique_ptr<QMenu> again(props.buildA2Zmenu(0));
    QCOMPARE(menuTexts(again.get()), QStringList {u"-apple"_s});
    // The recycle-bin tag is left out of assign menus.
    std::unique_ptr<QMenu> r(props.buildA2Zmenu(17));
    QCOMPARE(menuTexts(r.get()), QStringList {});
    QVERIFY(!props.SpdBttn_A2Z[17]->isEnabled());
}

void tst_frmeTags::keysAndJumpIn()
{
    TSmallStore s;
    FakeTagsHost host(s.dm);
    TFrameWindow w;
    TframeTags *main = w.add(s.dm, host, tfmFilterMain);
    TframeTags *andF = w.add(s.dm, host, tfmFilterAND);
    TframeTags *orF = w.add(s.dm, host, tfmFilterOR);
    TframeTags *notF = w.add(s.dm, host, tfmFilterNOT);
    TframeTags *assign = w.add(s.dm, host, tfmAssign);
    host.frames = {main, orF, notF}; // the AND frame stays empty
    host.lookup = {main, andF, orF, notF};
    host.updateAll(smTop);
    QVERIFY(w.show());

    // Right from the NOT frame goes to the AND frame; with that one empty the filter tab goes back.
    notF->VTavailTags->setFocus();
    QTest::keyClick(notF->VTavailTags, Qt::Key_Right);
    QCOMPARE(host.tabSteps, (QList<QPair<int, bool>> {{-1, false}}));

    host.frames = {main, andF, orF, notF};
    host.updateAll(smTop);
    QTest::keyClick(notF->VTavailTags, Qt::Key_Right);
    QCOMPARE(QApplication::focusWidget(), andF->VTavailTags);
    QTest::keyClick(andF->VTavailTags, Qt::Key_Right);
    QCOMPARE(QApplication::focusWidget(), orF->VTavailTags);
    QTest::keyClick(orF->VTavailTags, Qt::Key_Left);
    QCOMPARE(QApplication::focusWidget(), andF->VTavailTags);
    // The NOT frame's selected list is empty: jumping in there lands in its available list.
    andF->VTselectedTags->setFocus();
    QTest::keyClick(andF->VTselectedTags, Qt::Key_Left);
    QCOMPARE(QApplication::focusWidget(), notF->VTavailTags);

    // The main frame: arrows move the filter tab, Shift wraps; Delete asks for the delete-tag action.
    host.tabSteps.clear();
    main->VTavailTags->setFocus();
    QTest::keyClick(main->VTavailTags, Qt::Key_Left);
    QTest::keyClick(main->VTavailTags, Qt::Key_Right, Qt::ShiftModifier);
    QCOMPARE(host.tabSteps, (QList<QPair<int, bool>> {{-1, false}, {1, true}}));
    QTest::keyClick(main->VTavailTags, Qt::Key_Delete);
    QCOMPARE(host.deletedTags, TIdList {s.apple});

    // Incremental search, then Enter acts like a click on the focused tag.
    QTest::keyClicks(main->VTavailTags, u"ch"_s);
    QCOMPARE(main->VTavailTags->focusedTagID(), s.cherry);
    QTest::keyClick(main->VTavailTags, Qt::Key_Return);
    QCOMPARE(s.dm.buildTZSstring(s.dm.currentFilterSet), u"cherry"_s);
    // Page Up on the first row goes to the selected list.
    main->VTavailTags->setFocus();
    QTest::keyClick(main->VTavailTags, Qt::Key_PageUp);
    QCOMPARE(QApplication::focusWidget(), main->VTselectedTags);

    // The assign frame's arrows step through the sort tabs, wrapping around.
    assign->changeSortierTab(0);
    assign->UpdateAll();
    assign->VTavailTags->setFocus();
    QTest::keyClick(assign->VTavailTags, Qt::Key_Left);
    QCOMPARE(assign->sortMode(), tsmNew);
    QTest::keyClick(assign->Edit_NewTag, Qt::Key_Right);
    QCOMPARE(assign->sortMode(), tsmTop);

    // Focus memory of a filter frame across tab changes.
    main->VTavailTags->setFocus();
    main->VTavailTags->focusRow(rowOf(main->VTavailTags, u"date"_s, s.dm));
    main->setFocusedVTandSelTagID();
    andF->VTavailTags->setFocus();
    host.updateAll(smTop);
    main->focusLastFocusedVTandSelTagID();
    QCOMPARE(QApplication::focusWidget(), main->VTavailTags);
    QCOMPARE(main->VTavailTags->focusedTagID(), s.date);
}

void tst_frmeTags::selectedListHeight()
{
    TSmallStore s;
    FakeTagsHost host(s.dm);
    TframeTags andF(s.dm), notF(s.dm), sel(s.dm);
    andF.setHost(&host);
    notF.setHost(&host);
    sel.setHost(&host);
    andF.Initialisieren(tfmFilterAND, tfhMainWindow);
    notF.Initialisieren(tfmFilterNOT, tfhMainWindow);
    sel.Initialisieren(tfmSelect, tfhSelectTags);
    const int rowH = 18;
    for (TframeTags *f : {&andF, &notF, &sel})
        f->setFonts(QApplication::font(), rowH);
    host.frames = {&andF, &notF, &sel};
    const auto rowsHigh
        = [rowH](TframeTags &f) { return (f.VTselectedTags->height() - 2 * f.VTselectedTags->frameWidth()) / rowH; };

    host.updateAll(smTop);
    QCOMPARE(rowsHigh(andF), 3);
    QCOMPARE(rowsHigh(sel), 3);

    // The extended frames stay level: both take the height of the larger group.
    s.dm.setTagAsFilterTag(s.apple, false, TFilterGroup::And, -1);
    for (TId t : {s.date, s.elder, s.threeD, s.unused})
        s.dm.setTagAsFilterTag(t, false, TFilterGroup::Not, -1);
    host.updateAll(smTop);
    QCOMPARE(rowsHigh(andF), 4);
    QCOMPARE(rowsHigh(notF), 4);

    // Twelve tags: ten rows, and the list scrolls.
    StoreBuilder sb(s.dm);
    for (int i = 0; i < 12; ++i)
        s.dm.setTagAsSelectedTag(sb.tag(u"t%1"_s.arg(i)), false);
    sel.resize(300, 600);
    sel.show();
    host.updateAll(smTop);
    QCOMPARE(rowsHigh(sel), 10);
    QCOMPARE(sel.VTselectedTags->tagModel()->rowCount(), 12);
    QTRY_VERIFY(sel.VTselectedTags->verticalScrollBar()->maximum() > 0);
}

void tst_frmeTags::emptyStore()
{
    TDM dm;
    FakeTagsHost host(dm);
    TframeTags mainF(dm), assign(dm);
    mainF.setHost(&host);
    assign.setHost(&host);
    mainF.Initialisieren(tfmFilterMain, tfhMainWindow);
    assign.Initialisieren(tfmAssign, tfhBMprops);
    host.frames = {&mainF, &assign};
    for (TframeTags *f : {&mainF, &assign})
        f->setFonts(QApplication::font(), 16);
    host.updateAll(smTop);
    for (TframeTags *f : {&mainF, &assign}) {
        f->Pnl_A2Zbuttons->resize(40, 30 * f->a2zButtonHeight());
        f->organizeA2Zbuttons();
        f->checkSetA2ZbuttonsEnabled();
        QCOMPARE(f->VTavailTags->rowCountShown(), 0);
        QCOMPARE(f->VTselectedTags->rowCountShown(), 0);
        QCOMPARE(f->VTselectedTags->height(), 3 * 16 + 2 * f->VTselectedTags->frameWidth());
        QCOMPARE(f->visibleA2ZButtons(), 26);
        for (const TA2ZButton *b : f->SpdBttn_A2Z)
            QVERIFY(!b->isEnabled());
        QVERIFY(f->SpdBttn_A2Zrest->isEnabled());
    }
    QCOMPARE(dm.countActiveKWs(), 0); // refreshing the assigning frame creates no recycle-bin tag
}

void tst_frmeTags::dragCarriesTheFocusedTag()
{
    TSmallStore s;
    FakeTagsHost host(s.dm);
    TframeTags f(s.dm);
    f.setHost(&host);
    f.Initialisieren(tfmFilterMain, tfhMainWindow);
    host.frames = {&f};
    host.updateAll(smTop);
    f.VTavailTags->focusRow(rowOf(f.VTavailTags, u"banana"_s, s.dm));
    std::unique_ptr<QMimeData> mime(f.VTavailTags->tagMimeData());
    QVERIFY(mime);
    QCOMPARE(TframeTags::draggedTagID(mime.get()), s.banana);
    QMimeData plain;
    plain.setText(u"12"_s);
    QCOMPARE(TframeTags::draggedTagID(&plain), kNoId);
    QCOMPARE(f.VTavailTags->objectName(), u"VTavailTags"_s); // the bookmark list accepts drops by this name
}

void tst_frmeTags::storedColours_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QColor>("expected");
    const QPalette p = QApplication::palette();
    QTest::newRow("default") << u"clInfoBk"_s << p.color(QPalette::ToolTipBase);
    QTest::newRow("name any case") << u"CLSKYBLUE"_s << QColor(0xA6, 0xCA, 0xF0);
    QTest::newRow("decimal, blue in the high byte") << u"16711680"_s << QColor(0, 0, 255);
    QTest::newRow("hex with $") << u"$0000FF00"_s << QColor(0, 255, 0);
    QTest::newRow("system colour number") << u"-16777192"_s << p.color(QPalette::ToolTipBase);
    QTest::newRow("garbage") << u"pink-ish"_s << QColor();
    QTest::newRow("out of range") << u"$1000000000"_s << QColor();
}

void tst_frmeTags::storedColours()
{
    QFETCH(QString, text);
    QFETCH(QColor, expected);
    QCOMPARE(vclColor(text, QApplication::palette()), expected);
}

QTEST_MAIN(tst_frmeTags)
#include "tst_frmeTags.moc"
