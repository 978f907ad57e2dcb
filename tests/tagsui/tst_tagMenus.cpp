// The popup menus of the tag lists and the tag-sets menu: items, captions and states per frame mode, what the
// items do, and saving, applying, renaming and deleting filter sets and assign sets.
#include "zbtTagsTestHost.h"

#include "tagsui/crkKWPrp.h"
#include "tagsui/zbtA2ZButton.h"
#include "tagsui/zbtSetProps.h"
#include "tagsui/zbtTagDialogs.h"
#include "tagsui/zbtTagList.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

using namespace Qt::StringLiterals;

namespace {
// Visible items as "[-]caption[ (x)]": "-" disabled, "(x)" checked; submenus as "caption >".
QStringList menuState(const QMenu *menu)
{
    // Walks the actions in menu order, so the list matches what the user sees top to bottom. The
    // suffixes are appended in a fixed order. A disabled, checked submenu entry named "Sets" would
    // read "-Sets > (x)", and the expected lists in listMenus_data must follow that order exactly.
    QStringList out;
    for (QAction *a : menu->actions()) {
        if (a->isSeparator() || !a->isVisible())
            continue;
        QString s = (a->isEnabled() ? QString() : u"-"_s) + a->text();
        if (a->menu())
            s += u" >"_s;
        if (a->isChecked())
            s += u" (x)"_s;
        out << s;
    }
    return out;
}

// Linear scan of the model's rows by tagID. It returns the first matching index, or -1 when the
// tag is not shown in that list.
int rowOf(const TTagListView *list, TId tag)
{
    const auto &rows = list->tagModel()->rows();
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].tagID == tag)
            return int(i);
    return -1;
}

// Opens the list's menu on the tag's row as a right click does.
QMenu *openOn(TframeTags *f, TTagListView *list, TId tag)
{
    // A tag that is missing from the list yields nullptr, so a caller's QVERIFY(menu) fails
    // instead of a menu opening on some other row.
    const int row = rowOf(list, tag);
    if (row < 0)
        return nullptr;
    // The point (5, 5) inside the viewport only places the popup on screen. The row is passed
    // separately, so the menu's context comes from the row, not from the position.
    f->openTagMenu(list, row, list->viewport()->mapToGlobal(QPoint(5, 5)));
    // Any list other than VTavailTags is taken to use the selected-tags menu.
    return list == f->VTavailTags ? f->PpMn_availTag : f->PpMn_selectedTag;
}

// Matches by prefix, so the first action in menu order whose object name starts with the prefix
// wins. Callers call the result directly, so a missing item crashes the test rather than failing
// it.
QAction *item(QMenu *menu, const QString &prefix)
{
    for (QAction *a : menu->actions())
        if (a->objectName().startsWith(prefix))
            return a;
    return nullptr;
}

// Keeps only actions whose object name starts with "MnIt_Set", i.e. the per-set apply items. Their
// text shows an ampersand doubled ("Fruit && more"), as Qt action texts need for a literal "&".
QStringList applyItems(QMenu *sets)
{
    QStringList out;
    for (QAction *a : sets->actions())
        if (a->objectName().startsWith(u"MnIt_Set"_s))
            out << a->objectName() + u'=' + a->text();
    return out;
}

// The hook stays installed until it is replaced or reset in init's cleanup. Each dialog opened in
// between is cast to TfrmTSprops, so it must only fire for the set-properties dialog. "seen" must
// outlive those calls.
void nameNextSet(const QString &name, QStringList *seen = nullptr)
{
    TagDialogs::execHook = [name, seen](QDialog *d) {
        auto *dlg = static_cast<TfrmTSprops *>(d);
        if (seen)
            *seen = QStringList {
                dlg->windowTitle(), dlg->Lbl_Hint->text(), dlg->Lbl_Description->text(), dlg->Edit_SetName->text()};
        dlg->Edit_SetName->setText(name);
        // The result depends on the OK button after the new name is entered. A name the dialog
        // refuses, such as one already taken, makes the hook return Rejected and leaves the set
        // unchanged.
        return dlg->Bttn_OK->isEnabled() ? int(QDialog::Accepted) : int(QDialog::Rejected);
    };
}

// Holds the parent widget for the frames under test. Frames created by add are children of window
// and are destroyed with it. The layout must be declared after window so that its initializer sees
// a constructed widget.
struct TWindow
{
    QWidget window;
    QVBoxLayout *layout = new QVBoxLayout(&window);
    TframeTags *add(TDM &dm, FakeTagsHost &host, TagsFrameMode mode, TagsFrameHost kind = tfhMainWindow)
    {
        // The host is set before Initialisieren, and showSpecialTags is set only in select mode,
        // before initialisation reads the mode.
        auto *f = new TframeTags(dm, &window);
        f->setHost(&host);
        f->showSpecialTags = mode == tfmSelect;
        f->Initialisieren(mode, kind);
        layout->addWidget(f);
        return f;
    }
};

void setFilter(TSmallStore &s, const QString &code)
{
    // Starts every code from the empty set, so codes do not accumulate. "mixed" gives apple in
    // AND, banana and cherry in OR, and date in NOT. "bc" gives banana and cherry in AND. Any
    // other code, such as "home", leaves the filter empty.
    s.dm.setAktFilterSet(s.dm.emptyTagSet, true);
    if (code == u"mixed"_s) {
        s.dm.setTagAsFilterTag(s.apple, false, TFilterGroup::And, -1);
        s.dm.setTagAsFilterTag(s.banana, false, TFilterGroup::Or, -1);
        s.dm.setTagAsFilterTag(s.cherry, false, TFilterGroup::Or, -1);
        s.dm.setTagAsFilterTag(s.date, false, TFilterGroup::Not, -1);
    } else if (code == u"bc"_s) {
        s.dm.setTagAsFilterTag(s.banana, false, TFilterGroup::And, -1);
        s.dm.setTagAsFilterTag(s.cherry, false, TFilterGroup::And, -1);
    }
}

TId tagByName(const TSmallStore &s, const QString &name)
{
    return s.dm.arrayLocateKWinKWs(name);
}
} // namespace

class tst_tagMenus : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestHooks> m_hooks;

private Q_SLOTS:
    void init()
    {
        // A fresh TestHooks per test function. The lambda registered with alsoReset puts the
        // static dialog hook, the dialog mode and the static menu context back to their defaults
        // when cleanup destroys the hooks object. Without it, a hook or context from one test
        // would leak into the next.
        m_hooks = std::make_unique<TestHooks>();
        m_hooks->alsoReset([] {
            TagDialogs::execHook = nullptr;
            TfrmKWprops::tagDialogMode = 0;
            TframeTags::context = {};
        });
        // The last sort tab is static, so it is reset to make every test start on the same tab.
        TframeTags::setLastSortTab(0);
        // Any warning starting with these texts fails the current test, so a missing translation
        // or a bad property table is not silently ignored.
        QTest::failOnWarning(QRegularExpression(u"^(Text not found|Property table)"_s));
    }
    void cleanup() { m_hooks.reset(); }

    void componentNames();
    void listMenus_data();
    void listMenus();
    void filterFrameItems();
    void assignFrameItems();
    void contextIsForgottenWhenTheMenuCloses();
    void filterSets();
    void assignSetsAndUndo();
    void staleTagIdsAreNotApplied();
};

void tst_tagMenus::componentNames()
{
    TDM dm;
    TframeTags f(dm);
    const QList<QPair<QString, QStringList>> menus {
        {u"PpMn_availTag"_s,
            {u"MnIt_AddToSelTags"_s, u"MnIt_SetAsLonelyRoot"_s, u"MnIt_AddAsNOTTag"_s, u"MnIt_AddKWtoSelBMs"_s,
                u"MnIt_Delete"_s, u"MnIt_ToggleTop"_s, u"MnIt_Properties"_s}},
        {u"PpMn_selectedTag"_s,
            {u"MnIt_RemoveFromSelectedTags"_s, u"MnIt_SetSelAsLonelyRoot"_s, u"MnIt_ToggleNOT"_s, u"MnIt_MoveToAND"_s,
                u"MnIt_MoveToOR"_s, u"MnIt_moveToNOT"_s, u"MnIt_ToggleTopSelTags"_s, u"MnIt_SelKWProperties"_s}},
        {u"MnIt_OrganizeSets"_s, {u"MnIt_AddSet"_s}},
    };
    // For each menu, only plain actions are compared by object name and in order. Separators and
    // submenu entries are skipped, which is why MnIt_OrganizeSets lists MnIt_AddSet alone.
    for (const auto &[menuName, items] : menus) {
        auto *menu = f.findChild<QMenu *>(menuName);
        QVERIFY2(menu, qPrintable(menuName));
        QStringList names;
        for (QAction *a : menu->actions())
            if (!a->isSeparator() && !a->menu())
                names << a->objectName();
        QCOMPARE(names, items);
    }
    // PpMn_Sets and the three actions are only checked to exist by name, not for their position in
    // any menu.
    QVERIFY(f.findChild<QMenu *>(u"PpMn_Sets"_s));
    for (const QString &n : {u"Actn_ToggleTop"_s, u"Actn_DeleteTag"_s, u"Actn_TagProperties"_s})
        QVERIFY2(f.findChild<QAction *>(n), qPrintable(n));
}

void tst_tagMenus::listMenus_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<bool>("avail");
    QTest::addColumn<QString>("tag");
    // Each row opens one list's menu on one tag after the frame is set up in "mode" with the given
    // setFilter code. "avail" picks the available list over the selected list. "items" is the
    // expected menuState output.
    QTest::addColumn<bool>("selection"); // bookmarks selected in the list
    QTest::addColumn<QStringList>("items");
    const QString top = u"TopTag"_s, props = u"Properties..."_s;
    const int mainF = tfmFilterMain;

    // The "home" code leaves the filter empty. Without a bookmark selection, the assign item is
    // disabled in the main frame.
    QTest::newRow("main, available tag") << mainF << u"home"_s << true << u"banana"_s << false
                                         << QStringList {u"Add to filter\tEnter"_s,
                                                u"Set as only filter tag\tShift+Enter"_s, u"Add to filter as NOT"_s,
                                                u"-Assign tag to selected bookmarks"_s, u"Delete tag...\tDel"_s, top,
                                                props};
    QTest::newRow("main, with a selection")
        << mainF << u"home"_s << true << u"apple"_s << true
        << QStringList {u"Add to filter\tEnter"_s, u"Set as only filter tag\tShift+Enter"_s, u"Add to filter as NOT"_s,
               u"Assign tag to selected bookmarks"_s, u"Delete tag...\tDel"_s, top + u" (x)"_s, props};
    QTest::newRow("main, recycle-bin tag")
        << mainF << u"home"_s << true << u"Recycle Bin"_s << false
        << QStringList {u"Add to filter\tEnter"_s, u"Set as only filter tag\tShift+Enter"_s, u"-Add to filter as NOT"_s,
               u"-Assign tag to selected bookmarks"_s, u"-Delete tag...\tDel"_s, top + u" (x)"_s, props};
    QTest::newRow("main, unused tag") << mainF << u"home"_s << true << u"unused"_s << false
                                      << QStringList {u"Add to filter\tEnter"_s,
                                             u"-Set as only filter tag\tShift+Enter"_s, u"-Add to filter as NOT"_s,
                                             u"-Assign tag to selected bookmarks"_s, u"Delete tag...\tDel"_s, top,
                                             props};
    QTest::newRow("main, tag common to the list")
        << mainF << u"bc"_s << true << u"date"_s << false
        << QStringList {u"Add to filter\tEnter"_s, u"Set as only filter tag\tShift+Enter"_s, u"-Add to filter as NOT"_s,
               u"-Assign tag to selected bookmarks"_s, u"Delete tag...\tDel"_s, top, props};
    // The AND frame's available menu has no NOT or delete items.
    QTest::newRow("AND, available tag") << int(tfmFilterAND) << u"home"_s << true << u"banana"_s << true
                                        << QStringList {u"Add to filter\tEnter"_s,
                                               u"Set as only filter tag\tShift+Enter"_s,
                                               u"Assign tag to selected bookmarks"_s, top, props};
    QTest::newRow("assign, available tag")
        << int(tfmAssign) << u"home"_s << true << u"date"_s << true
        << QStringList {u"Add to assigned tags\tEnter"_s, u"Set as only assigned tag\tShift+Enter"_s, top, props};
    QTest::newRow("select, available tag")
        << int(tfmSelect) << u"home"_s << true << u"date"_s << false
        << QStringList {u"Add to selected tags\tEnter"_s, u"Set as only selected tag\tShift+Enter"_s, top, props};

    const QStringList moves {u"Move tag to AND group"_s, u"Move tag to OR group"_s, u"Move tag to NOT group"_s};
    // Disables the move to the row's own group, indexed AND 0, OR 1, NOT 2. For example,
    // movesWithout(1) yields "Move tag to AND group", "-Move tag to OR group", "Move tag to NOT
    // group".
    const auto movesWithout = [&moves](int own) {
        QStringList m = moves;
        m[own] = u'-' + m[own];
        return m;
    };
    // With "mixed", apple is the AND row, banana an OR row and date the NOT row. Toggle NOT is
    // expected to be disabled only on the OR row.
    QTest::newRow("main, AND row") << mainF << u"mixed"_s << false << u"apple"_s << false
                                   << QStringList {u"Remove from filter tags\tEnter"_s,
                                          u"Set tag as only filter tag\tShift+Enter"_s, u"Toggle NOT"_s,
                                          top + u" (x)"_s, props};
    QTest::newRow("main, OR row") << mainF << u"mixed"_s << false << u"banana"_s << false
                                  << QStringList {u"Remove from filter tags\tEnter"_s,
                                         u"Set tag as only filter tag\tShift+Enter"_s, u"-Toggle NOT"_s, top, props};
    QTest::newRow("main, NOT row") << mainF << u"mixed"_s << false << u"date"_s << false
                                   << QStringList {u"Remove from filter tags\tEnter"_s,
                                          u"Set tag as only filter tag\tShift+Enter"_s, u"Toggle NOT"_s, top, props};
    QTest::newRow("AND frame, AND row") << int(tfmFilterAND) << u"mixed"_s << false << u"apple"_s << false
                                        << (QStringList {u"Remove from filter tags\tEnter"_s} + movesWithout(0)
                                               + QStringList {top + u" (x)"_s, props});
    QTest::newRow("OR frame, OR row") << int(tfmFilterOR) << u"mixed"_s << false << u"banana"_s << false
                                      << (QStringList {u"Remove from filter tags\tEnter"_s} + movesWithout(1)
                                             + QStringList {top, props});
    QTest::newRow("NOT frame, NOT row") << int(tfmFilterNOT) << u"mixed"_s << false << u"date"_s << false
                                        << (QStringList {u"Remove from filter tags\tEnter"_s} + movesWithout(2)
                                               + QStringList {top, props});
    QTest::newRow("assign, assigned tag") << int(tfmAssign) << u"home"_s << false << u"apple"_s << true
                                          << QStringList {u"Remove from filter tags\tEnter"_s,
                                                 u"Set as only assigned tag\tShift+Enter"_s, top + u" (x)"_s, props};
    QTest::newRow("select, selected tag")
        << int(tfmSelect) << u"home"_s << false << u"cherry"_s << false
        << QStringList {u"Remove from filter tags\tEnter"_s, u"Set as only selected tag\tShift+Enter"_s, top, props};
}

void tst_tagMenus::listMenus()
{
    QFETCH(int, mode);
    QFETCH(QString, filter);
    QFETCH(bool, avail);
    QFETCH(QString, tag);
    QFETCH(bool, selection);
    QFETCH(QStringList, items);

    TSmallStore s;
    FakeTagsHost host(s.dm);
    TWindow w;
    // Only select mode uses the select-tags host kind. Every other mode is hosted as in the main
    // window.
    TframeTags *f = w.add(s.dm, host, TagsFrameMode(mode), mode == tfmSelect ? tfhSelectTags : tfhMainWindow);
    if (mode == tfmAssign) {
        host.assignFrame = f;
    } else if (mode == tfmSelect) {
        // Select mode gets cherry as a selected tag, so the selected list has a row for the
        // "select, selected tag" case. Assign mode is registered as the host's assign frame, and
        // filter modes as its only filter frame.
        s.dm.setTagAsSelectedTag(s.cherry, false);
    } else {
        host.frames = {f};
    }
    if (selection)
        host.selectedBMs = {s.b1};
    // The filter is set after the host wiring and before updateAll, so the lists are filled from
    // the final filter state.
    setFilter(s, filter);
    host.updateAll(smTop);
    f->vorZeigen();

    QMenu *menu = openOn(f, avail ? f->VTavailTags : f->VTselectedTags, tagByName(s, tag));
    QVERIFY(menu);
    QVERIFY(menu->isVisible());
    // Opening the menu records the row's tag in the static context, and the items act on that tag.
    QCOMPARE(TframeTags::context.contextTagID, tagByName(s, tag));
    QCOMPARE(menuState(menu), items);
    // The default action, shown in bold, is the Enter item: add for the available list, remove for
    // the selected list.
    QCOMPARE(menu->defaultAction(), avail ? f->MnIt_AddToSelTags : f->MnIt_RemoveFromSelectedTags);
    // Closing the menu ends the open state. The context itself is cleared by init's reset before
    // the next row.
    menu->hide();
}

void tst_tagMenus::filterFrameItems()
{
    TSmallStore s;
    FakeTagsHost host(s.dm);
    // directButtons is set so that a left click on a selected row acts on it directly, which the
    // click on the date row below relies on.
    host.directButtons = true;
    TWindow w;
    TframeTags *mainF = w.add(s.dm, host, tfmFilterMain);
    TframeTags *andF = w.add(s.dm, host, tfmFilterAND);
    TframeTags *orF = w.add(s.dm, host, tfmFilterOR);
    host.frames = {mainF, andF, orF};
    // The window is tall and shown so that rows have real visual rects for the mouse click.
    w.window.resize(360, 1200);
    w.window.show();
    host.updateAll(smTop);
    // Reads the current filter as a string each time it is called, so every check sees the state
    // after the last trigger.
    const auto filter = [&s] { return s.dm.buildTZSstring(s.dm.currentFilterSet); };

    openOn(mainF, mainF->VTavailTags, s.banana);
    mainF->MnIt_AddToSelTags->trigger();
    QCOMPARE(filter(), u"banana"_s);
    QCOMPARE(host.scrolls.last(), smTop);
    // Adding a filter tag also records the new filter as the first back/forward history entry.
    QCOMPARE(s.dm.buildTZSstring(s.dm.backFwdHistory[0].filterSet), u"banana"_s);
    openOn(mainF, mainF->VTavailTags, s.date);
    mainF->MnIt_AddAsNOTTag->trigger();
    // Adding as NOT keeps banana in AND and appends date to the NOT group.
    QCOMPARE(filter(), u"banana + NOT date"_s);

    // "Set as only" on a NOT row makes the tag the only AND tag, from the menu and from the direct button.
    openOn(mainF, mainF->VTselectedTags, s.date);
    mainF->MnIt_SetSelAsLonelyRoot->trigger();
    QCOMPARE(filter(), u"date"_s);
    // Rebuilds "banana + cherry + NOT date" so the direct button is tested from the same starting
    // point the menu had.
    setFilter(s, u"bc"_s);
    s.dm.setTagAsFilterTag(s.date, false, TFilterGroup::Not, -1);
    host.updateAll(smTop);
    const int dateRow = rowOf(mainF->VTselectedTags, s.date);
    // A click at the centre of date's row must give the same result as the menu item: date becomes
    // the only filter tag.
    QTest::mouseClick(mainF->VTselectedTags->viewport(), Qt::LeftButton, {},
        mainF->VTselectedTags->visualRect(mainF->VTselectedTags->tagModel()->index(dateRow, 0)).center());
    QCOMPARE(filter(), u"date"_s);

    // Toggle NOT flips the row and back; the scroll slot of the available lists is kept.
    openOn(mainF, mainF->VTselectedTags, s.date);
    mainF->MnIt_ToggleNOT->trigger();
    QCOMPARE(filter(), u"NOT date"_s);
    // Toggling NOT reports smFilterChanged to the host, unlike the smTop seen when a tag is added.
    QCOMPARE(host.scrolls.last(), smFilterChanged);
    openOn(mainF, mainF->VTselectedTags, s.date);
    mainF->MnIt_ToggleNOT->trigger();
    QCOMPARE(filter(), u"date"_s);

    // Moving between the groups of the extended tab.
    setFilter(s, u"bc"_s);
    host.updateAll(smTop);
    openOn(andF, andF->VTselectedTags, s.banana);
    // Moving banana out of the AND group leaves two rows: cherry, and banana as a row marked
    // singleOR. The any_of check finds the banana row whatever the order.
    andF->MnIt_MoveToOR->trigger();
    QCOMPARE(s.dm.currentFilterSet.rows.size(), 2);
    QVERIFY(std::any_of(s.dm.currentFilterSet.rows.begin(), s.dm.currentFilterSet.rows.end(),
        [&s](const TfilterZeile &z) { return z.tags == TIdList {s.banana} && z.singleOR; }));
    openOn(orF, orF->VTselectedTags, s.banana);
    // In the OR frame, the move to the row's own group is disabled, matching movesWithout(1) in
    // the menu data.
    QVERIFY(!orF->MnIt_MoveToOR->isEnabled());
    orF->MnIt_moveToNOT->trigger();
    // Moving banana from OR to NOT leaves "cherry + NOT banana". Removing cherry next leaves only
    // the NOT tag.
    QCOMPARE(filter(), u"cherry + NOT banana"_s);
    openOn(mainF, mainF->VTselectedTags, s.cherry);
    mainF->MnIt_RemoveFromSelectedTags->trigger();
    QCOMPARE(filter(), u"NOT banana"_s);

    // TopTag, delete, properties and assigning go to the flag and to the main window.
    openOn(mainF, mainF->VTavailTags, s.cherry);
    mainF->MnIt_ToggleTop->trigger();
    // TopTag changes the tag's flag directly and marks the data modified. The host is asked to
    // keep its scroll position (smKeep).
    QVERIFY(s.dm.KW(s.cherry).topTag);
    QVERIFY(s.dm.dataModified);
    QCOMPARE(host.scrolls.last(), smKeep);
    openOn(mainF, mainF->VTavailTags, s.cherry);
    mainF->MnIt_Delete->trigger();
    // Delete and Properties do not act in the frame. They are passed to the host with the context
    // tag. Properties also sets the static dialog mode to kModeEditTag.
    QCOMPARE(host.deletedTags, TIdList {s.cherry});
    openOn(mainF, mainF->VTavailTags, s.cherry);
    mainF->MnIt_Properties->trigger();
    QCOMPARE(host.propsCalls, TIdList {s.cherry});
    QCOMPARE(TfrmKWprops::tagDialogMode, TfrmKWprops::kModeEditTag);
    // The selection is set before the menu opens, because the assign item's enabled state is fixed
    // when the menu is built.
    host.selectedBMs = {s.b1};
    openOn(mainF, mainF->VTavailTags, s.cherry);
    mainF->MnIt_AddKWtoSelBMs->trigger();
    QCOMPARE(host.tagsForSelBMs, TIdList {s.cherry});
    // The menu is hidden so that the visibility check below shows that the next call opened
    // nothing.
    mainF->PpMn_availTag->hide();

    // A row without a tag opens no menu.
    TframeTags::context = {};
    mainF->openTagMenu(mainF->VTavailTags, -1, QPoint());
    QVERIFY(!mainF->PpMn_availTag->isVisible());
    QCOMPARE(TframeTags::context.contextTagID, kNoId);
}

void tst_tagMenus::assignFrameItems()
{
    TSmallStore s;
    FakeTagsHost host(s.dm);
    TWindow w;
    TframeTags *f = w.add(s.dm, host, tfmAssign);
    host.assignFrame = f;
    // Both bookmarks are selected. Assign-frame actions change the tags of every selected bookmark
    // at once.
    host.selectedBMs = {s.b1, s.b2};
    host.updateAll(smTop);
    w.window.show();

    openOn(f, f->VTavailTags, s.date);
    f->MnIt_AddToSelTags->trigger();
    // Adding date keeps each bookmark's own tags: b1 starts with apple and banana, b2 with apple
    // and cherry.
    QCOMPARE(s.keysetTags(s.b1), (TIdList {s.apple, s.banana, s.date}));
    QCOMPARE(s.keysetTags(s.b2), (TIdList {s.apple, s.cherry, s.date}));
    openOn(f, f->VTavailTags, s.threeD);
    // Setting threeD as the only tag replaces all tags of both bookmarks.
    f->MnIt_SetAsLonelyRoot->trigger();
    QCOMPARE(s.keysetTags(s.b1), TIdList {s.threeD});
    QCOMPARE(s.keysetTags(s.b2), TIdList {s.threeD});
    // One undo takes back the replacement, restoring the tags as they were after date was added.
    // updateAll then refreshes the selected list so that apple has a row again.
    QVERIFY(s.dm.undoRedoBMsKSs());
    host.updateAll(smTop);
    openOn(f, f->VTselectedTags, s.apple);
    f->MnIt_RemoveFromSelectedTags->trigger();
    // Removing apple takes it from both bookmarks and leaves their other tags.
    QCOMPARE(s.keysetTags(s.b1), (TIdList {s.banana, s.date}));
    QCOMPARE(s.keysetTags(s.b2), (TIdList {s.cherry, s.date}));
    f->PpMn_selectedTag->hide();
}

void tst_tagMenus::contextIsForgottenWhenTheMenuCloses()
{
    TSmallStore s;
    FakeTagsHost host(s.dm);
    TWindow w;
    TframeTags *f = w.add(s.dm, host, tfmFilterMain);
    host.frames = {f};
    host.updateAll(smTop);
    w.window.show();
    QMenu *menu = openOn(f, f->VTavailTags, s.banana);
    menu->hide();
    // QTRY_COMPARE polls, because the context is expected to be cleared only after the event loop
    // has processed the menu's closing.
    QTRY_COMPARE(TframeTags::context.contextTagID, kNoId);
    // The Delete key then acts on the focused row, not on the tag the menu was opened on.
    f->VTavailTags->setFocus();
    f->VTavailTags->focusRow(rowOf(f->VTavailTags, s.date));
    QTest::keyClick(f->VTavailTags, Qt::Key_Delete);
    // Only date is passed to the host. Banana, the tag the closed menu had been opened on, is not
    // deleted.
    QCOMPARE(host.deletedTags, TIdList {s.date});
}

void tst_tagMenus::filterSets()
{
    TSmallStore s;
    // FakeMessages captures the confirmation box and supplies the queued answer.
    FakeMessages messages;
    FakeTagsHost host(s.dm);
    TWindow w;
    TframeTags *f = w.add(s.dm, host, tfmFilterMain);
    host.frames = {f};
    QVERIFY(f->SpdBttn_Sets->isVisibleTo(f));
    QCOMPARE(f->SpdBttn_Sets->text(), u"TS"_s);

    // A single AND tag is not enough; a single NOT tag is.
    s.dm.setTagAsFilterTag(s.apple, true, TFilterGroup::And, -1);
    host.updateAll(smTop);
    // With only apple in the filter, the sets menu has nothing to apply. Saving is disabled with a
    // caption that gives the reason.
    QMenu *sets = f->preparePpMnSets();
    QCOMPARE(menuState(sets), QStringList {u"Organize FilterSets >"_s});
    QCOMPARE(menuState(f->MnIt_OrganizeSets),
        (QStringList {u"-(not enough tags for a set)"_s, u"-Rename FilterSet >"_s, u"-Delete FilterSet >"_s}));
    s.dm.setTagAsFilterTag(s.date, true, TFilterGroup::Not, -1);
    f->preparePpMnSets();
    QCOMPARE(f->MnIt_AddSet->text(), u"Save FilterSet..."_s);
    QVERIFY(f->MnIt_AddSet->isEnabled());
    QStringList seen;
    // The surrounding spaces are expected to be trimmed from the saved name. "seen" should show
    // the dialog prefilled with the set's description.
    nameNextSet(u"  No dates  "_s, &seen);
    f->MnIt_AddSet->trigger();
    QCOMPARE(
        seen, (QStringList {u"Add FilterSet"_s, u"Enter menu text for FilterSet"_s, u"NOT date"_s, u"NOT date"_s}));
    QCOMPARE(s.dm.savedFilterSets.size(), 1);
    QCOMPARE(s.dm.savedFilterSets[0].name, u"No dates"_s);
    QCOMPARE(s.dm.savedFilterSets[0].kind, TZSKind::Filter);
    // Once the current filter equals a saved set, saving is disabled and its caption says so.
    f->preparePpMnSets();
    QCOMPARE(f->MnIt_AddSet->text(), u"(FilterSet already saved)"_s);
    QVERIFY(!f->MnIt_AddSet->isEnabled());

    s.dm.setAktFilterSet(s.dm.emptyTagSet, true);
    s.dm.setTagAsFilterTag(s.apple, false, TFilterGroup::And, -1);
    s.dm.setTagAsFilterTag(s.banana, false, TFilterGroup::And, -1);
    nameNextSet(u"Fruit & more"_s);
    f->preparePpMnSets();
    f->MnIt_AddSet->trigger();
    // The apply items are numbered by the set's position in savedFilterSets: MnIt_SetFilter0 and
    // MnIt_SetFilter1.
    QCOMPARE(applyItems(f->preparePpMnSets()),
        (QStringList {u"MnIt_SetFilter0=No dates"_s, u"MnIt_SetFilter1=Fruit && more"_s}));
    QCOMPARE(menuState(f->MnIt_RenameSets), (QStringList {u"No dates..."_s, u"Fruit && more..."_s}));

    // Applying a set makes it the filter and a step of the history.
    item(sets, u"MnIt_SetFilter0"_s)->trigger();
    QCOMPARE(s.dm.buildTZSstring(s.dm.currentFilterSet), u"NOT date"_s);
    QCOMPARE(s.dm.buildTZSstring(s.dm.backFwdHistory[0].filterSet), u"NOT date"_s);
    QCOMPARE(host.scrolls.last(), smFilterChanged);

    // Renaming describes the set being renamed, not the current filter.
    s.dm.setTagAsFilterTag(s.apple, true, TFilterGroup::And, -1);
    f->preparePpMnSets();
    nameNextSet(u"Nodates"_s, &seen);
    f->MnIt_RenameSets->actions().at(0)->trigger();
    QCOMPARE(
        seen, (QStringList {u"Rename FilterSet"_s, u"Modify menu text for FilterSet"_s, u"NOT date"_s, u"No dates"_s}));
    QCOMPARE(s.dm.savedFilterSets[0].name, u"Nodates"_s);

    // Deleting asks, marks the set and keeps its name taken.
    f->preparePpMnSets();
    // The queued Cancel applies to the first delete only, which leaves the set untouched. The test
    // expects the second delete, with no queued answer, to go through.
    messages.answer(TMsgAnswer::Cancel);
    f->MnIt_DeleteSets->actions().at(0)->trigger();
    QCOMPARE(s.dm.savedFilterSets[0].kind, TZSKind::Filter);
    f->MnIt_DeleteSets->actions().at(0)->trigger();
    QCOMPARE(messages.shown.last().text, u"Are you sure to delete Set \"Nodates\"?"_s);
    QCOMPARE(messages.shown.last().buttons, TMsgButtons::OkCancel);
    // A deleted set stays in savedFilterSets with kind Deleted. The other set therefore keeps
    // index 1 in its item name, and the rename and delete submenus start at "Fruit & more".
    QCOMPARE(s.dm.savedFilterSets[0].kind, TZSKind::Deleted);
    QCOMPARE(applyItems(f->preparePpMnSets()), QStringList {u"MnIt_SetFilter1=Fruit && more"_s});
    // "NODATES" differs from the deleted set's "Nodates" only in case. The test expects the rename
    // to be refused, so name matching ignores case and counts deleted sets.
    nameNextSet(u"NODATES"_s);
    f->MnIt_RenameSets->actions().at(0)->trigger();
    QCOMPARE(s.dm.savedFilterSets[1].name, u"Fruit & more"_s);
    f->MnIt_DeleteSets->actions().at(0)->trigger();
    QVERIFY(applyItems(f->preparePpMnSets()).isEmpty());
    // Once no live set is left, both the rename and the delete submenus are disabled.
    QVERIFY(!f->MnIt_RenameSets->isEnabled());
    QVERIFY(!f->MnIt_DeleteSets->isEnabled());
}

void tst_tagMenus::assignSetsAndUndo()
{
    TSmallStore s;
    FakeTagsHost host(s.dm);
    TWindow w;
    TframeTags *f = w.add(s.dm, host, tfmAssign);
    host.assignFrame = f;
    // b4's tags, date and threeD, are what the assign set will hold.
    host.selectedBMs = {s.b4};
    host.updateAll(smTop);
    f->preparePpMnSets();
    // In assign mode, every set caption says AssignSet instead of FilterSet.
    QCOMPARE(f->MnIt_OrganizeSets->title(), u"Organize AssignSets"_s);
    QCOMPARE(f->MnIt_AddSet->text(), u"Save AssignSet..."_s);
    QCOMPARE(f->MnIt_RenameSets->title(), u"Rename AssignSet"_s);
    QCOMPARE(f->MnIt_DeleteSets->title(), u"Delete AssignSet"_s);
    nameNextSet(u"b4 tags"_s);
    f->MnIt_AddSet->trigger();
    QCOMPARE(s.dm.savedAssignSets.size(), 1);
    QCOMPARE(s.dm.savedAssignSets[0].kind, TZSKind::Assign);
    f->preparePpMnSets();
    // The selected bookmark's tags now equal the saved set, so saving is disabled as for filter
    // sets.
    QCOMPARE(f->MnIt_AddSet->text(), u"(AssignSet already saved)"_s);

    // Applied to other bookmarks, the set replaces their tags in one step that one Undo takes back.
    host.selectedBMs = {s.b1, s.b3};
    host.updateAll(smTop);
    // The tags are copied before the set is applied, so the undo can be checked against them.
    const TIdList b1 = s.keysetTags(s.b1), b3 = s.keysetTags(s.b3);
    item(f->preparePpMnSets(), u"MnIt_SetAssign0"_s)->trigger();
    // Applying the set replaces each selected bookmark's tags with the set's tags rather than
    // adding to them.
    QCOMPARE(s.keysetTags(s.b1), (TIdList {s.date, s.threeD}));
    QCOMPARE(s.keysetTags(s.b3), (TIdList {s.date, s.threeD}));
    QVERIFY(s.dm.undoRedoBMsKSs());
    QCOMPARE(s.keysetTags(s.b1), b1);
    QCOMPARE(s.keysetTags(s.b3), b3);

    // One tag is not enough for an assign set.
    host.selectedBMs = {StoreBuilder(s.dm).bm(u"https://six.example/"_s, {u"date"_s})};
    host.updateAll(smTop);
    f->preparePpMnSets();
    QCOMPARE(f->MnIt_AddSet->text(), u"(not enough tags for a set)"_s);
}

void tst_tagMenus::staleTagIdsAreNotApplied()
{
    TSmallStore s;
    StoreBuilder sb(s.dm);
    const TId v = sb.tag(u"vtag"_s);
    const TId t = sb.tag(u"ttag"_s);
    // Builds an assign set with one AND row per tag, in the given order.
    auto assignSet = [](const QString &name, const TIdList &tags) {
        TtagZset set;
        set.kind = TZSKind::Assign;
        set.name = name;
        for (TId id : tags)
            set.rows.append(TfilterZeile {TFilterGroup::And, false, {id}, false});
        return set;
    };
    s.dm.savedAssignSets = {assignSet(u"only T"_s, {t}), assignSet(u"T and V"_s, {t, v})};

    // T is deleted as the main window deletes tags; U, created next, gets T's id.
    s.dm.removeTagFromAllBMs(t);
    s.dm.deleteKW(t);
    const TId u = s.dm.newKW(u"utag"_s, false, false, nowDate(), 0, 0, {});
    // The new tag reuses the deleted tag's id, so "only T" and "T and V" now hold an id that
    // belongs to U.
    QCOMPARE(u, t);

    FakeTagsHost host(s.dm);
    TWindow w;
    TframeTags *f = w.add(s.dm, host, tfmAssign);
    host.assignFrame = f;
    host.selectedBMs = {s.b4};
    host.updateAll(smTop);
    // "only T" is not offered at all, while "T and V" keeps index 1 in its item name.
    QCOMPARE(applyItems(f->preparePpMnSets()), QStringList {u"MnIt_SetAssign1=T and V"_s});
    item(f->PpMn_Sets, u"MnIt_SetAssign1"_s)->trigger();
    // Only V is assigned. The reused id is not applied as U.
    QCOMPARE(s.keysetTags(s.b4), TIdList {v});

    // A set that still names an inactive id (not cleaned up) skips it.
    const TId x = sb.tag(u"xtag"_s);
    s.dm.savedAssignSets.append(assignSet(u"X and apple"_s, {x, s.apple}));
    // X is made inactive but left in the saved set. Applying that set then assigns only apple.
    s.dm.setKWactive(x, false);
    item(f->preparePpMnSets(), u"MnIt_SetAssign2"_s)->trigger();
    QCOMPARE(s.keysetTags(s.b4), TIdList {s.apple});
}

QTEST_MAIN(tst_tagMenus)
#include "tst_tagMenus.moc"
