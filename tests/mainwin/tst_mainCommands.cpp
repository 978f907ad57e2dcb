// The main window's commands and menus: file commands, deleting, the Edit menu, tags, history, direct tags
// with Undo, follow and return, the bookmark menu, copying and opening.
#include "app/crkAppData.h"
#include "app/zbtFileDialogs.h"
#include "base/zbtOptions.h"
#include "base/zbtText.h"
#include "mainwin/crkMain.h"
#include "support/zbtTestSupport.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPixmap>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {
// Records the addresses instead of starting a browser; refuses them when told to.
class FakeOpener final : public IURLOpener
{
public:
    // Each call is recorded before the answer is given, so a refused address still appears in
    // opened. openingCountsOnlySuccess depends on this: it checks the address was attempted while
    // the window reports failure.
    bool openURL(const QString &url) override
    {
        opened << url;
        return accept;
    }
    // Addresses in call order. init replaces the whole object, so this list starts empty in every
    // test.
    QStringList opened;
    // What the next openURL returns. It defaults to true, so every test except
    // openingCountsOnlySuccess sees each opening succeed.
    bool accept = true;
};

// The configured browsers as the browser layer offers them; records what is opened where.
class FakeBrowsers final : public IBrowserOpen
{
public:
    // Returns a copy of entries on each call. Tests must fill entries before the window builds its
    // bookmark menu.
    QList<TBrowserOpenEntry> browserOpenEntries() override { return entries; }
    // One pair is recorded per call, holding the entry's tag and the bookmark ids.
    // configuredBrowserEntries compares it with {12, {bm}} after choosing the entry whose tag is
    // 12.
    void openBMsInBrowser(const TIdList &bookmarks, int tag) override { opened.append({tag, bookmarks}); }
    // Receives what the list's Open command and the Return key hand to the browser layer; one id
    // list per call.
    void openURLsInCrkDefaultBrowser(const TIdList &bookmarks) override { byRule << bookmarks; }
    // Used for the home page. It records the address and always reports success, so no error
    // message follows.
    bool openURLInDefaultBrowser(const QString &url) override
    {
        addresses << url;
        return true;
    }
    QStringList addresses;
    QList<TBrowserOpenEntry> entries;
    QList<std::pair<int, TIdList>> opened;
    QList<TIdList> byRule;
};

// Looks first through all QAction children with that object name, submenus included, and returns
// the first one. If none is found it checks the menu's own action list, which also covers actions
// added to the menu but parented elsewhere. Returns nullptr if both searches fail, and some checks
// rely on that to prove an entry is absent.
QAction *findEntry(const QMenu *menu, const QString &name)
{
    // The loop body returns on the first element, so this takes the first match or falls through
    // when there is none.
    for (QAction *a : menu->findChildren<QAction *>(name))
        return a;
    for (QAction *a : menu->actions())
        if (a->objectName() == name)
            return a;
    return nullptr;
}
} // namespace

// Each test slot runs between init and cleanup, so every case starts from a fresh temporary
// folder, a fresh ini file and the same five-bookmark store. The window is only created when a
// test calls showWindow. That lets a test add bookmarks or options first, which the window then
// picks up when it is built.
class tst_mainCommands : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void saveAsTypedNameWithoutExtension();
    void saveAsFailedKeepsLastLoadedFile();
    void newFileAfterUnsavedEdit();
    void loadFileAfterFailedSave();
    void deleteWithAndWithoutBin_data();
    void deleteWithAndWithoutBin();
    void editMenuCaptionsAndStates();
    void deleteTagCountsBinCarriers_data();
    void deleteTagCountsBinCarriers();
    void deleteNotAssignedEndsUndo();
    void historySteps();
    void directTagsOneUndo_data();
    void directTagsOneUndo();
    void followAndReturn();
    void copyLayouts_data();
    void copyLayouts();
    void copyAsShortcut();
    void bookmarkMenuEntries();
    void manyRowsDisableOpening();
    void configuredBrowserEntries();
    void openingCountsOnlySuccess();
    void openAllOfSectionAsksAboveTen();
    void desktopDefaultBrowserGetsOneArgument();
    void f2EditsCurrentColumn();
    void headerMenuAndStretch();
    void typedSearchCollected();
    void viewKeptAcrossRestart();

private:
    void makeStore();
    void showWindow();
    int rowOf(const QString &title) const;
    void clickRow(int row, Qt::KeyboardModifiers mods = {});
    QStringList tagsOf(const QString &url) const;
    // Every file a test touches lives inside the per-test temporary folder.
    QString path(const QString &name) const { return m_dir->filePath(name); }

    // Destroyed last in cleanup, so the folder and its files stay in place while the window, data
    // and hooks are torn down.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TestHooks> m_hooks;
    std::unique_ptr<FakeMessages> m_msgs;
    std::unique_ptr<FakeClock> m_clock;
    std::unique_ptr<TDM> m_dm;
    std::unique_ptr<TAppData> m_data;
    // Built by showWindow from references to *m_dm and *m_data, so it must be destroyed before
    // either of them.
    std::unique_ptr<TfrmMain> m_w;
    // Held by value. The window keeps a pointer to it through urlOpener, valid for as long as the
    // fixture lives.
    FakeOpener m_opener;
};

void tst_mainCommands::initTestCase()
{
    // Any warning matching this pattern, in any test of this class, makes that test fail instead
    // of only being logged.
    QTest::failOnWarning(QRegularExpression(u"Text not found"_s));
}

void tst_mainCommands::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // The hooks get an ini path inside the temporary folder, so options written by one test are
    // gone in the next.
    m_hooks = std::make_unique<TestHooks>(path(u"Zorbith.ini"_s));
    // Registers the clearing of preset file-dialog answers with the hooks' reset, so an answer
    // left unused by one test is not available to another.
    m_hooks->alsoReset([] { FileDialogs::clearPresetAnswers(); });
    // Saves made by the window go to bookmarks.xzbt in the temporary folder.
    // newFileAfterUnsavedEdit reads that file back as "the old file"; loadFileAfterFailedSave
    // points this option at a missing folder instead.
    writeOption(u"lastLoadedFile"_s, path(u"bookmarks.xzbt"_s));
    // The window stays visible after opening an address. openingCountsOnlySuccess only expects it
    // to hide once AutoHide is checked.
    writeOption(u"HideOnURL"_s, false);
    m_msgs = std::make_unique<FakeMessages>();
    // A fixed time, so any time stamps the code takes from the clock are the same in every run.
    m_clock = std::make_unique<FakeClock>(QDateTime(QDate(2026, 3, 14), QTime(18, 0)));
    m_dm = std::make_unique<TDM>();
    m_data = std::make_unique<TAppData>(*m_dm);
    // Lets commands really write files. newFileAfterUnsavedEdit and loadFileAfterFailedSave also
    // check that it is still true afterwards.
    m_data->saveEnabled = true;
    // Resets opened to empty and accept to true. The member is reused across tests, so this cannot
    // be skipped.
    m_opener = FakeOpener();
    // The store is filled before any window exists, so the first model the window builds already
    // holds the five bookmarks.
    makeStore();
}

void tst_mainCommands::cleanup()
{
    // Reverse order of creation: the window goes first because it refers to the store and the app
    // data.
    m_w.reset();
    m_data.reset();
    m_dm.reset();
    m_clock.reset();
    m_msgs.reset();
    m_hooks.reset();
    m_dir.reset();
}

// Three tags and five bookmarks: Zeta and alpha two carry alpha, Beta one carries beta, Both
// carries alpha and beta, and Untagged has none. gamma starts unassigned, which
// deleteNotAssignedEndsUndo and several tag tests use.
void tst_mainCommands::makeStore()
{
    StoreBuilder b(*m_dm);
    b.tag(u"alpha"_s);
    b.tag(u"beta"_s);
    b.tag(u"gamma"_s);
    b.bm(u"https://a.one"_s, {u"alpha"_s}, u"Zeta"_s);
    b.bm(u"https://a.two"_s, {u"alpha"_s}, u"alpha two"_s);
    b.bm(u"https://b.one"_s, {u"beta"_s}, u"Beta one"_s);
    b.bm(u"https://ab.one"_s, {u"alpha"_s, u"beta"_s}, u"Both"_s);
    b.bm(u"https://n.one"_s, {}, u"Untagged"_s);
    // Building the store is not an unsaved edit. Tests that check dataModified therefore start
    // from false.
    m_dm->dataModified = false;
}

void tst_mainCommands::showWindow()
{
    m_w = std::make_unique<TfrmMain>(*m_dm, *m_data);
    // Set before any action can open an address, so no real browser is started.
    // desktopDefaultBrowserGetsOneArgument later sets it to nullptr on purpose.
    m_w->urlOpener = &m_opener;
    m_w->resize(1000, 600);
    m_w->show();
    // A QVERIFY here only leaves this helper. The failure is still recorded, and the calling test
    // then runs on with a window that was never exposed.
    QVERIFY(QTest::qWaitForWindowExposed(m_w.get()));
    QVERIFY(m_w->firstShowDone);
}

// Walks the model's rows in display order and skips keyset rows, which carry no bookmark. It
// returns the first row whose bookmark title matches, or -1; tests use -1 to prove a bookmark is
// not shown. With duplicate titles only the first row is found.
int tst_mainCommands::rowOf(const QString &title) const
{
    const TBMlistModel *m = m_w->frameBMs->model();
    for (int r = 0; r < m->rowCount(); ++r)
        if (!m->node(r).isKeyset && m_dm->BM(m->node(r).BMid).title == title)
            return r;
    return -1;
}

// Clicks 20 pixels inside the left edge of column 0, at the row's vertical centre. With
// Qt::ControlModifier this adds the row to the selection instead of replacing it.
void tst_mainCommands::clickRow(int row, Qt::KeyboardModifiers mods)
{
    QTreeView *v = m_w->frameBMs->VTBMs;
    // A title that rowOf did not find fails here, instead of clicking at the empty rect of an
    // invalid index.
    QVERIFY(row >= 0);
    const QRect r = v->visualRect(v->model()->index(row, 0));
    QTest::mouseClick(v->viewport(), Qt::LeftButton, mods, QPoint(r.left() + 20, r.center().y()));
}

// Returns the bookmark's tag titles, sorted case-sensitively, so "Recycle Bin" sorts before
// "alpha" and "beta". The result is "(gone)" when the URL is not found or checkBMinBMs rejects the
// bookmark, as after deleting for good.
QStringList tst_mainCommands::tagsOf(const QString &url) const
{
    const TId bm = m_dm->locateURL(url);
    QStringList out;
    if (bm == kNoId || !m_dm->checkBMinBMs(bm))
        return {u"(gone)"_s};
    for (TId t : m_dm->getKWsOfKSconst(m_dm->BM(bm).keysetID))
        out << m_dm->KW(t).title;
    out.sort();
    return out;
}

// ---- file commands -------------------------------------------------------------------------------------

void tst_mainCommands::saveAsTypedNameWithoutExtension()
{
    // The window's SaveAs writes the whole store under the name the file dialog returns.
    showWindow();
    QVERIFY(writeWholeFile(path(u"mine.xzbt"_s), "old")); // taken: the new name is made unique
    // The typed name has two trailing spaces and no extension. The test expects it trimmed, given
    // ".xzbt", and, because mine.xzbt exists, turned into mine1.xzbt.
    FileDialogs::presetAnswers({path(u"mine"_s) + u"  "_s});
    m_w->Actn_SaveAs->trigger();
    const QList<TFileDialogRequest> asked = FileDialogs::takeAsked();
    QCOMPARE(asked.size(), 1);
    // The dialog is asked once, with the file filter and with the current file's name as the
    // suggestion.
    QCOMPARE(asked.first().filter, u"Zorbith files (*.xzbt)"_s);
    QCOMPARE(asked.first().fileName, u"bookmarks.xzbt"_s);
    // File written, title and LastLoadedFile agree on one name the loader accepts.
    const QString written = path(u"mine1.xzbt"_s);
    QVERIFY(QFileInfo::exists(written));
    QVERIFY(!QFileInfo::exists(path(u"mine"_s)));
    QCOMPARE(readWholeFile(path(u"mine.xzbt"_s)), u"old"_s);
    TDM again;
    // Loading the new file into a separate store proves it is complete: all 5 bookmarks come back.
    QVERIFY(again.xmlLoadData(true, written, kNoId).ok());
    QCOMPARE(again.countActiveBMs(), 5);
    QVERIFY2(m_w->windowTitle().contains(u"[mine1.xzbt]"_s), qPrintable(m_w->windowTitle()));
    QCOMPARE(readOptionText(u"lastLoadedFile"_s), written);
    QVERIFY(readWholeFile(path(u"Zorbith.ini"_s)).contains(u"mine1.xzbt"_s));
    // After a successful save the store no longer counts as changed.
    QVERIFY(!m_dm->dataModified);
}

void tst_mainCommands::saveAsFailedKeepsLastLoadedFile()
{
    showWindow();
    // The folder "missing" does not exist, so the save must fail.
    FileDialogs::presetAnswers({path(u"missing/other.xzbt"_s)});
    m_w->Actn_SaveAs->trigger();
    QVERIFY(m_msgs->keys().contains(u"msgCouldNotSaveDirNotFound"_s));
    // A failed SaveAs must not switch the remembered file or the window title to the name that
    // could not be written.
    QCOMPARE(readOptionText(u"lastLoadedFile"_s), path(u"bookmarks.xzbt"_s));
    QVERIFY(!m_w->windowTitle().contains(u"other"_s));
}

void tst_mainCommands::newFileAfterUnsavedEdit()
{
    showWindow();
    // Gives gamma to Untagged. The old file is later expected to hold exactly one tag for that
    // bookmark.
    m_dm->addRemoveKWfromBMs(m_dm->arrayLocateKWinKWs(u"gamma"_s), 0, {m_dm->locateURL(u"https://n.one"_s)});
    QVERIFY(m_dm->dataModified);
    FileDialogs::presetAnswers({path(u"fresh"_s)});
    // The new-file command saves the pending edit first, then empties the store and writes the
    // new, empty file.
    m_w->Actn_newFile->trigger();
    // The edit reached the old file before the store was emptied.
    TDM old;
    QVERIFY(old.xmlLoadData(true, path(u"bookmarks.xzbt"_s), kNoId).ok());
    QCOMPARE(old.getKWsOfKSconst(old.BM(old.locateURL(u"https://n.one"_s)).keysetID).size(), 1);
    // The new, empty file is written at once and named in the title.
    QCOMPARE(m_dm->countActiveBMs(), 0);
    QCOMPARE(m_w->frameBMs->model()->rowCount(), 0);
    TDM fresh;
    QVERIFY(fresh.xmlLoadData(true, path(u"fresh.xzbt"_s), kNoId).ok());
    QCOMPARE(fresh.countActiveBMs(), 0);
    QVERIFY(m_w->windowTitle().contains(u"[fresh.xzbt]"_s));
    // Saving stays switched on for the new file.
    QVERIFY(m_data->saveEnabled);
    // The Undo history belonged to the old store and is gone after starting a new file.
    QVERIFY(!m_w->Actn_UndoBMsKSs->isEnabled());
}

void tst_mainCommands::loadFileAfterFailedSave()
{
    {
        // Built and saved inside its own scope, so this second store is destroyed before the
        // window exists.
        TDM other;
        StoreBuilder(other).bm(u"https://other.example"_s, {u"o"_s}, u"Other"_s);
        QVERIFY(other.xmlSaveData(false, path(u"other.xzbt"_s)).ok);
    }
    writeOption(u"lastLoadedFile"_s, path(u"gone/bookmarks.xzbt"_s)); // its folder is missing: saving fails
    showWindow();
    // Marks unsaved changes, so loading another file first tries to save them into the missing
    // folder.
    m_dm->dataModified = true;
    FileDialogs::presetAnswers({path(u"other.xzbt"_s)});
    // The question shown after the failed save is answered with Cancel, so loading is abandoned.
    m_msgs->answer(TMsgAnswer::Cancel);
    m_w->Actn_LoadFile->trigger();
    QVERIFY(m_msgs->keys().contains(u"qCouldNotSaveCloseAnyway"_s));
    // Cancel: nothing lost, the data still shown and still to be saved.
    QCOMPARE(m_dm->countActiveBMs(), 5);
    QVERIFY(rowOf(u"Zeta"_s) >= 0);
    QVERIFY(m_data->saveEnabled);
    QVERIFY(m_dm->dataModified);

    // Clears the messages recorded so far, so the next keys() check only sees the question asked
    // by the second attempt.
    m_msgs->shown.clear();
    FileDialogs::presetAnswers({path(u"other.xzbt"_s)});
    // Ok closes the unsaved data anyway: other.xzbt with its one bookmark replaces the store, and
    // the option and title follow.
    m_msgs->answer(TMsgAnswer::Ok);
    m_w->Actn_LoadFile->trigger();
    QVERIFY(m_msgs->keys().contains(u"qCouldNotSaveCloseAnyway"_s));
    QCOMPARE(m_dm->countActiveBMs(), 1);
    QVERIFY(rowOf(u"Other"_s) >= 0);
    QCOMPARE(readOptionText(u"lastLoadedFile"_s), path(u"other.xzbt"_s));
    QVERIFY(m_w->windowTitle().contains(u"[other.xzbt]"_s));
}

// ---- deleting and the Edit menu ---------------------------------------------------------------------------

void tst_mainCommands::deleteWithAndWithoutBin_data()
{
    QTest::addColumn<bool>("useBin");
    QTest::newRow("into the recycle bin") << true;
    QTest::newRow("for good") << false;
}

void tst_mainCommands::deleteWithAndWithoutBin()
{
    QFETCH(bool, useBin);
    // Read when the window is created, so it must be written before showWindow.
    writeOption(u"UseRecycleBin"_s, useBin);
    showWindow();
    clickRow(rowOf(u"Zeta"_s));
    // Ctrl-click adds Both to Zeta, so two bookmarks are selected when Delete is pressed.
    clickRow(rowOf(u"Both"_s), Qt::ControlModifier);
    m_w->frameBMs->VTBMs->setFocus();
    // The Delete key only reaches the list once it has focus.
    QTest::keyClick(m_w->frameBMs->VTBMs, Qt::Key_Delete);
    if (useBin) {
        // Moving into the recycle bin asks nothing. It adds the "Recycle Bin" tag and keeps the
        // old tags, so one Undo gives both bookmarks back.
        QVERIFY(m_msgs->shown.isEmpty());
        QVERIFY(m_dm->checkBMinRecBin(m_dm->locateURL(u"https://a.one"_s)));
        QCOMPARE(tagsOf(u"https://ab.one"_s), QStringList({u"Recycle Bin"_s, u"alpha"_s, u"beta"_s}));
        QVERIFY(m_w->Actn_UndoBMsKSs->isEnabled());
        m_w->Actn_UndoBMsKSs->trigger();
        QCOMPARE(tagsOf(u"https://a.one"_s), QStringList {u"alpha"_s});
        QCOMPARE(tagsOf(u"https://ab.one"_s), QStringList({u"alpha"_s, u"beta"_s}));
        QVERIFY(rowOf(u"Zeta"_s) >= 0);
    } else {
        // Deleting for good asks once. The question names the count 2, 5 − 2 = 3 bookmarks remain,
        // and no Undo step is left.
        QCOMPARE(m_msgs->keys(), QStringList {u"qBMsLoeschen"_s});
        QVERIFY(m_msgs->shown.first().text.contains(u"2"_s));
        QCOMPARE(m_dm->countActiveBMs(), 3);
        QCOMPARE(tagsOf(u"https://a.one"_s), QStringList {u"(gone)"_s});
        QVERIFY(!m_w->Actn_UndoBMsKSs->isEnabled());
    }
}

void tst_mainCommands::editMenuCaptionsAndStates()
{
    showWindow();
    // The Edit menu is found by object name; the test fails if it is not there.
    QMenu *edit = m_w->MainMenu->findChild<QMenu *>(u"MnGr_Edit"_s);
    QVERIFY(edit);
    clickRow(rowOf(u"Zeta"_s));
    clickRow(rowOf(u"Both"_s), Qt::ControlModifier);
    m_w->frameBMs->VTBMs->setFocus();
    QTRY_VERIFY(m_w->frameBMs->VTBMs->hasFocus());
    // Emitting aboutToShow runs the menu's state update without opening a popup, so captions and
    // enabled states can be checked directly. Every aboutToShow here is paired with an
    // aboutToHide.
    Q_EMIT edit->aboutToShow();
    QCOMPARE(m_w->Actn_Delete->text(), u"Move to Recycle Bin"_s);
    QVERIFY(m_w->Actn_Delete->isEnabled());
    // Two rows are selected, so properties, which the later check enables with one row, are off.
    QVERIFY(!m_w->ActnBMProperties->isEnabled());
    QVERIFY(!m_w->Actn_RestoreFromRecB->isVisible());
    QCOMPARE(m_w->Actn_UndoBMsKSs->text(), u"Undo"_s);
    QVERIFY(m_w->Actn_DeleteNotAssignedKWs->isEnabled());
    Q_EMIT edit->aboutToHide();

    // After a tag change Undo names it in the menu; the tool button keeps its short text.
    m_w->addKWtoSelBMs(m_dm->arrayLocateKWinKWs(u"gamma"_s));
    // Selecting Zeta alone enables properties in the next menu update.
    clickRow(rowOf(u"Zeta"_s));
    m_w->frameBMs->VTBMs->setFocus();
    Q_EMIT edit->aboutToShow();
    QCOMPARE(m_w->Actn_UndoBMsKSs->text(), u"Undo (assign tag \"gamma\" to 2 bookmark(s))"_s);
    QCOMPARE(m_w->Actn_UndoUndoBMsKSs->text(), u"Redo"_s);
    QVERIFY(m_w->ActnBMProperties->isEnabled());
    // The toolbar button keeps the short "Undo" although the action's text carries the long
    // caption.
    QCOMPARE(m_w->TlBttn_Undo->text(), u"Undo"_s);
    Q_EMIT edit->aboutToHide();

    // A filter text or tag: no deleting of not-assigned tags; away from the list: no bookmark entries.
    m_w->SALRfromMenu(m_dm->arrayLocateKWinKWs(u"alpha"_s));
    // Focus leaves the list for the search field, so the menu offers no bookmark commands and
    // Delete shows its generic caption.
    m_w->Edit_Suchtext->setFocus();
    Q_EMIT edit->aboutToShow();
    QVERIFY(!m_w->Actn_DeleteNotAssignedKWs->isEnabled());
    QVERIFY(!m_w->Actn_Delete->isEnabled());
    QCOMPARE(m_w->Actn_Delete->text(), u"Delete..."_s);
    Q_EMIT edit->aboutToHide();
    QVERIFY(m_w->Actn_Delete->isEnabled()); // the Delete key works again outside the menu
}

// ---- tags ------------------------------------------------------------------------------------------------------

void tst_mainCommands::deleteTagCountsBinCarriers_data()
{
    QTest::addColumn<bool>("filtered");
    QTest::newRow("at home") << false;
    QTest::newRow("under a filter") << true;
}

void tst_mainCommands::deleteTagCountsBinCarriers()
{
    QFETCH(bool, filtered);
    const TId beta = m_dm->arrayLocateKWinKWs(u"beta"_s);
    // "Both" goes into the recycle bin: beta is carried once outside and once inside it.
    m_dm->addRemoveKWfromBMs(m_dm->getKWrecBinID(), 0, {m_dm->locateURL(u"https://ab.one"_s)});
    m_dm->endTransaktion();
    showWindow();
    if (filtered)
        m_w->SALRfromMenu(m_dm->arrayLocateKWinKWs(u"alpha"_s));
    m_msgs->answer(TMsgAnswer::Ok);
    m_w->deleteTag(beta);
    QCOMPARE(m_msgs->keys(), QStringList {u"qKWassignedDelete"_s});
    // Beta is carried by Beta one outside the bin and by Both inside it, so the count is 2 in both
    // data rows.
    QVERIFY2(m_msgs->shown.first().text.startsWith(u"This tag is assigned to 2 bookmarks"_s),
        qPrintable(m_msgs->shown.first().text));
    QVERIFY(!m_dm->checkKWinKWs(beta));
    // Deleting the tag leaves Both with its other tags, Recycle Bin and alpha.
    QCOMPARE(tagsOf(u"https://ab.one"_s), QStringList({u"Recycle Bin"_s, u"alpha"_s}));
}

void tst_mainCommands::deleteNotAssignedEndsUndo()
{
    showWindow();
    const TId gamma = m_dm->arrayLocateKWinKWs(u"gamma"_s);
    // Gamma is given and taken again: the Undo step would bring back a keyset holding it.
    clickRow(rowOf(u"Untagged"_s));
    // Untagged is selected again before each change, so both changes act on it.
    m_w->addKWtoSelBMs(gamma);
    clickRow(rowOf(u"Untagged"_s));
    // After removing gamma again it is assigned nowhere, yet the Undo step would restore a keyset
    // holding it.
    m_w->frameBMs->selBMsRemoveKeyword(gamma);
    QVERIFY(m_w->Actn_UndoBMsKSs->isEnabled());
    m_msgs->answer(TMsgAnswer::Ok);
    m_w->Actn_DeleteNotAssignedKWs->trigger();
    // gamma is the only tag without a bookmark: alpha and beta are still in use.
    QVERIFY(m_msgs->shown.first().text.startsWith(u"1 not-assigned"_s));
    QVERIFY(!m_dm->checkKWinKWs(gamma));
    // Both Undo and Redo are switched off, because their steps could bring back a deleted tag.
    QVERIFY(!m_w->Actn_UndoBMsKSs->isEnabled());
    QVERIFY(!m_w->Actn_UndoUndoBMsKSs->isEnabled());
}

// ---- history, direct tags, follow -------------------------------------------------------------------------------

void tst_mainCommands::historySteps()
{
    showWindow();
    const TId alpha = m_dm->arrayLocateKWinKWs(u"alpha"_s), beta = m_dm->arrayLocateKWinKWs(u"beta"_s);
    // Collects the tags of every row of the current filter set into one list, so filters with
    // several rows can be compared as a whole.
    auto filterTags = [this] {
        QList<TId> t;
        for (const TfilterZeile &r : m_dm->currentFilterSet.rows)
            t += r.tags;
        return t;
    };
    m_w->SALRfromMenu(alpha); // F1
    m_w->SALRfromMenu(beta); // F2
    m_w->setBMsKWsAsFilter(m_dm->BM(m_dm->locateURL(u"https://ab.one"_s)).keysetID, 0); // F3: alpha and beta
    // The keyset of Both gives a filter of two tags, alpha and beta.
    QCOMPARE(filterTags().size(), 2);
    QVERIFY(m_w->Actn_ButtonKWBack->isEnabled());
    QVERIFY(!m_w->Actn_ButtonKWForward->isEnabled());
    m_w->Actn_ButtonKWBack->trigger();
    QCOMPARE(filterTags(), QList<TId> {beta});
    m_w->Actn_ButtonKWBack->trigger();
    QCOMPARE(filterTags(), QList<TId> {alpha});
    // Two steps back reach the first filter, alpha, so Back is disabled and Forward enabled.
    QVERIFY(!m_w->Actn_ButtonKWBack->isEnabled()); // the oldest filter with rows
    QVERIFY(m_w->Actn_ButtonKWForward->isEnabled());
    QCOMPARE(m_w->frameBMs->model()->rowCount() > 0, true);
    // A new filter drops the newer entries: F4, F1.
    m_w->SALRfromMenu(m_dm->arrayLocateKWinKWs(u"gamma"_s));
    QVERIFY(!m_w->Actn_ButtonKWForward->isEnabled());
    m_w->Actn_ButtonKWBack->trigger();
    QCOMPARE(filterTags(), QList<TId> {alpha});
    QVERIFY(!m_w->Actn_ButtonKWBack->isEnabled());
    m_w->Actn_ButtonKWForward->trigger();
    QCOMPARE(filterTags(), QList<TId> {m_dm->arrayLocateKWinKWs(u"gamma"_s)});
}

void tst_mainCommands::directTagsOneUndo_data()
{
    QTest::addColumn<bool>("replace");
    QTest::newRow("replace all") << true;
    QTest::newRow("rows of a set") << false;
}

void tst_mainCommands::directTagsOneUndo()
{
    QFETCH(bool, replace);
    showWindow();
    // Direct tags are shown before their change handler is called.
    m_w->setDirectTagsVisible(true);
    clickRow(rowOf(u"Zeta"_s)); // {alpha}
    clickRow(rowOf(u"Both"_s), Qt::ControlModifier); // {alpha, beta}
    // A set of two rows, gamma and beta, each holding one tag.
    TtagZset set;
    for (const QString &t : {u"gamma"_s, u"beta"_s}) {
        TfilterZeile row;
        row.tags = {m_dm->arrayLocateKWinKWs(t)};
        set.rows.append(row);
    }
    // With replace the selected bookmarks end up with exactly beta and gamma. Without it the set
    // is added, so both Zeta {alpha} and Both {alpha, beta} become {alpha, beta, gamma}.
    m_w->assignedKWsDirectChange(kNoId, kNoId, replace, set);
    const QStringList changedBoth
        = replace ? QStringList({u"beta"_s, u"gamma"_s}) : QStringList({u"alpha"_s, u"beta"_s, u"gamma"_s});
    QCOMPARE(tagsOf(u"https://ab.one"_s), changedBoth);
    QCOMPARE(tagsOf(u"https://a.one"_s), changedBoth);
    // One Ctrl+Z brings back exactly the tags of before.
    m_w->frameBMs->VTBMs->setFocus();
    // Ctrl+Z on the list undoes the change for both bookmarks as one step. Undo is then empty and
    // Redo applies it again.
    QTest::keyClick(m_w->frameBMs->VTBMs, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(tagsOf(u"https://a.one"_s), QStringList {u"alpha"_s});
    QCOMPARE(tagsOf(u"https://ab.one"_s), QStringList({u"alpha"_s, u"beta"_s}));
    QVERIFY(!m_w->Actn_UndoBMsKSs->isEnabled());
    QVERIFY(m_w->Actn_UndoUndoBMsKSs->isEnabled());
    m_w->Actn_UndoUndoBMsKSs->trigger();
    QCOMPARE(tagsOf(u"https://a.one"_s), changedBoth);
}

void tst_mainCommands::followAndReturn()
{
    showWindow();
    m_w->setDirectTagsVisible(true);
    // The initial follow mode is not fixed by the test itself; the check that follows proves the
    // toggle left it off.
    m_w->Actn_toggleFollowMode->trigger(); // follow mode off
    QVERIFY(!m_w->ChkBx_FollowModus->isChecked());
    const TId alpha = m_dm->arrayLocateKWinKWs(u"alpha"_s), beta = m_dm->arrayLocateKWinKWs(u"beta"_s);
    m_w->SALRfromMenu(alpha);
    // Follow has nothing to follow before any tag change.
    QVERIFY(!m_w->Actn_Follow->isEnabled());
    clickRow(rowOf(u"Zeta"_s));
    // alpha swapped for beta: Zeta leaves the filter.
    TtagZset none;
    // Takes alpha from Zeta and gives beta. Zeta no longer matches the alpha filter and drops from
    // the list.
    m_w->assignedKWsDirectChange(beta, alpha, false, none);
    QCOMPARE(rowOf(u"Zeta"_s), -1);
    QVERIFY(m_w->Actn_Follow->isEnabled());
    QVERIFY(!m_w->Actn_Return->isEnabled());
    // Follow moves the filter so that Zeta is listed again, and offers Return to the previous
    // filter.
    m_w->Actn_Follow->trigger();
    QVERIFY(rowOf(u"Zeta"_s) >= 0);
    QVERIFY(!m_w->Actn_Follow->isEnabled()); // once until the next tag change
    QVERIFY(m_w->Actn_Return->isEnabled());
    m_w->Actn_Return->trigger();
    // Return restores the filter used before following: one row holding alpha.
    QCOMPARE(m_dm->currentFilterSet.rows.size(), 1);
    QCOMPARE(m_dm->currentFilterSet.rows.first().tags, QList<TId> {alpha});
    QVERIFY(!m_w->Actn_Return->isEnabled());
    QVERIFY(rowOf(u"alpha two"_s) >= 0);
}

// ---- copying, the bookmark menu, opening
// ------------------------------------------------------------------------------

void tst_mainCommands::copyLayouts_data()
{
    // kind 0 copies through Ctrl+C. kinds 1 to 3 choose the entry at that position in the Copy
    // submenu of the bookmark menu.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("expected");
    // Bookmarks are separated by CRLF. The URL-only layout has no blank line, while the other
    // layouts put an empty line between bookmarks.
    QTest::newRow("URL only") << 0 << u"https://a.one\r\nhttps://ab.one"_s;
    QTest::newRow("description only") << 1 << u"Zeta\r\n\r\nBoth"_s;
    QTest::newRow("description and URL") << 2 << u"Zeta\r\nhttps://a.one\r\n\r\nBoth\r\nhttps://ab.one"_s;
    // The full layout always writes a Comment line, empty for Both, and joins tags with " + "
    // followed by one trailing space.
    QTest::newRow("all") << 3
                         << u"Zeta\r\nhttps://a.one\r\nComment: c1\r\nTags: alpha \r\n\r\n"
                            "Both\r\nhttps://ab.one\r\nComment: \r\nTags: alpha + beta "_s;
}

void tst_mainCommands::copyLayouts()
{
    QFETCH(int, kind);
    QFETCH(QString, expected);
    // Set before the window is built, so the copied text for a.one shows "c1".
    m_dm->BMw(m_dm->locateURL(u"https://a.one"_s)).comment = u"c1"_s;
    showWindow();
    m_w->SALRfromMenu(m_dm->arrayLocateKWinKWs(u"alpha"_s));
    m_w->frameBMs->selectBMs({m_dm->locateURL(u"https://a.one"_s), m_dm->locateURL(u"https://ab.one"_s)});
    // Clearing first means stale clipboard text cannot satisfy the comparison.
    QGuiApplication::clipboard()->clear();
    if (kind == 0) {
        m_w->frameBMs->VTBMs->setFocus();
        QTest::keyClick(m_w->frameBMs->VTBMs, Qt::Key_C, Qt::ControlModifier);
    } else {
        m_w->buildPopMnBookmark();
        QMenu *copy = m_w->PopMnBookmark->findChild<QMenu *>(u"MnGr_BMcopy"_s);
        QVERIFY(copy);
        copy->actions().at(kind)->trigger();
    }
    // The selection is in list order: rows sorted by description.
    QStringList order;
    for (TId bm : m_w->frameBMs->selectedBMs())
        order << m_dm->BM(bm).title;
    QCOMPARE(order, QStringList({u"Zeta"_s, u"Both"_s}));
    QCOMPARE(QGuiApplication::clipboard()->text(), expected);
}

void tst_mainCommands::copyAsShortcut()
{
    showWindow();
    clickRow(rowOf(u"Beta one"_s));
    m_w->buildPopMnBookmark();
    QAction *shortcut = findEntry(m_w->PopMnBookmark, u"MnIt_CopyShortcut"_s);
    QVERIFY(shortcut && shortcut->isEnabled());
    shortcut->trigger();
    // Shortcut copy fills several formats: URL list, plain text, _NETSCAPE_URL as UTF-8 "address
    // newline title", and text/x-moz-url holding the same text as UTF-16.
    const QMimeData *mime = QGuiApplication::clipboard()->mimeData();
    QVERIFY(mime);
    QCOMPARE(mime->urls(), QList<QUrl> {QUrl(u"https://b.one"_s)});
    QCOMPARE(mime->text(), u"https://b.one"_s);
    QCOMPARE(mime->data(u"_NETSCAPE_URL"_s), QByteArray("https://b.one\nBeta one"));
    const QByteArray moz = mime->data(u"text/x-moz-url"_s);
    // The moz data is UTF-16, two bytes per character, so the character count is the byte size
    // halved.
    QCOMPARE(QString::fromUtf16(reinterpret_cast<const char16_t *>(moz.constData()), moz.size() / 2),
        u"https://b.one\nBeta one"_s);
    // With two rows selected a shortcut cannot be made.
    clickRow(rowOf(u"Zeta"_s), Qt::ControlModifier);
    m_w->buildPopMnBookmark();
    // This entry is not checked for nullptr, so the test expects it to remain in the menu, only
    // disabled.
    QVERIFY(!findEntry(m_w->PopMnBookmark, u"MnIt_CopyShortcut"_s)->isEnabled());
}

void tst_mainCommands::bookmarkMenuEntries()
{
    StoreBuilder b(*m_dm);
    // Twelve extra tags, t0 to t11, all given to the bookmark "Many".
    for (int i = 0; i < 12; ++i)
        b.tag(u"t"_s + QString::number(i));
    QStringList many;
    for (int i = 0; i < 12; ++i)
        many << u"t"_s + QString::number(i);
    b.bm(u"https://many.example"_s, many, u"Many"_s);
    showWindow();
    clickRow(rowOf(u"Both"_s));
    m_w->buildPopMnBookmark();
    QMenu *menu = m_w->PopMnBookmark;
    // Checked tag entries; choosing one removes that tag.
    QAction *betaEntry = findEntry(menu, u"MnIt_BMkw"_s + QString::number(m_dm->arrayLocateKWinKWs(u"beta"_s)));
    // Each tag of the selected bookmark has a checked entry named by its id; choosing beta's entry
    // removes beta.
    QVERIFY(betaEntry && betaEntry->isChecked() && betaEntry->isEnabled());
    QCOMPARE(menu->defaultAction(), findEntry(menu, u"MnIt_OpenInDefBrowser"_s));
    QVERIFY(menu->findChild<QMenu *>(u"MnGr_BMuseKWs"_s)->isEnabled());
    QVERIFY(menu->findChild<QMenu *>(u"MnGr_BMreplace"_s)->isEnabled());
    QCOMPARE(findEntry(menu, u"MnIt_BMdelete"_s)->text(), u"Move to Recycle Bin"_s);
    // Both has only two tags, so no "(more ...)" submenu is built.
    QVERIFY(!menu->findChild<QMenu *>(u"MnGr_BMmoreKWs"_s));
    betaEntry->trigger();
    QCOMPARE(tagsOf(u"https://ab.one"_s), QStringList {u"alpha"_s});
    QVERIFY(m_w->Actn_UndoBMsKSs->isEnabled());

    // Twelve tags: the ones after the top tags go into "(more ...)".
    clickRow(rowOf(u"Many"_s));
    m_w->buildPopMnBookmark();
    QMenu *more = menu->findChild<QMenu *>(u"MnGr_BMmoreKWs"_s);
    QVERIFY(more);
    // For "Many" the more submenu is expected to hold 12 entries.
    QCOMPARE(more->actions().size(), 12);
    // Adding a recent tag assigns it to the selected bookmark.
    QMenu *recent = menu->findChild<QMenu *>(u"MnGr_BMaddRecentKW"_s);
    QVERIFY(recent && recent->isEnabled());
    QAction *alphaEntry = nullptr;
    // The recent-tag entry is found by its caption, and alpha must be among them.
    for (QAction *a : recent->actions())
        if (a->text() == u"alpha"_s)
            alphaEntry = a;
    QVERIFY(alphaEntry);
    alphaEntry->trigger();
    QVERIFY(tagsOf(u"https://many.example"_s).contains(u"alpha"_s));
}

void tst_mainCommands::manyRowsDisableOpening()
{
    StoreBuilder b(*m_dm);
    // 120 bookmarks, all carrying "bulk", so filtering by bulk lists them all.
    for (int i = 0; i < 120; ++i)
        b.bm(u"https://r"_s + QString::number(i) + u".example"_s, {u"bulk"_s}, u"R"_s + QString::number(i));
    showWindow();
    m_w->SALRfromMenu(m_dm->arrayLocateKWinKWs(u"bulk"_s));
    m_w->Actn_SelectAllBMs->trigger();
    QCOMPARE(m_w->frameBMs->selectedCount(), 120);
    m_w->buildPopMnBookmark();
    QMenu *openIn = m_w->PopMnBookmark->findChild<QMenu *>(u"MnGr_OpenInBrowser"_s);
    QVERIFY(openIn);
    // With all 120 selected the browser submenu is built but disabled and empty, and the
    // default-browser entry is left out.
    QVERIFY(!openIn->isEnabled());
    QVERIFY(openIn->actions().isEmpty());
    QVERIFY(!findEntry(m_w->PopMnBookmark, u"MnIt_OpenInDefBrowser"_s));
    // Below the limit the entry is there and opens.
    m_w->SALRfromMenu(m_dm->arrayLocateKWinKWs(u"beta"_s));
    clickRow(rowOf(u"Beta one"_s));
    m_w->buildPopMnBookmark();
    // For one selected row there is no browser submenu, only the default-browser entry, and it
    // opens through the fake opener.
    QVERIFY(!m_w->PopMnBookmark->findChild<QMenu *>(u"MnGr_OpenInBrowser"_s));
    findEntry(m_w->PopMnBookmark, u"MnIt_OpenInDefBrowser"_s)->trigger();
    QCOMPARE(m_opener.opened, QStringList {u"https://b.one"_s});
}

void tst_mainCommands::configuredBrowserEntries()
{
    FakeBrowsers browsers;
    QPixmap px(16, 16);
    px.fill(Qt::red);
    // Three configured browsers with tags -1, 1 and 12; the caption of the last contains "&".
    browsers.entries = {{-1, u"Open in Fox"_s, QIcon(px), false}, {1, u"Open in Fox (new tab)"_s, QIcon(px), true},
        {12, u"Open in R&D (new window)"_s, QIcon(px), false}};
    // Makes the entry with tag 1 the default, as the menu's default action confirms below.
    writeOption(u"OpenInBrowser"_s, 1);
    showWindow();
    // Set after showWindow, so the window uses these fake browsers from the next menu build on.
    m_w->browserOpen = &browsers;
    const TId bm = m_dm->locateURL(u"https://b.one"_s);
    clickRow(rowOf(u"Beta one"_s));
    m_w->buildPopMnBookmark();
    QMenu *menu = m_w->PopMnBookmark;
    QStringList captions;
    // Only the entries above the first separator are collected: the browsers followed by the
    // system default.
    for (QAction *a : menu->actions()) {
        if (a->isSeparator())
            break;
        captions << a->text();
    }
    // The browsers' entries, then the system's default browser; "&" is shown, not taken as a shortcut.
    QCOMPARE(captions,
        (QStringList {u"Open in Fox"_s, u"Open in Fox (new tab)"_s, u"Open in R&&D (new window)"_s,
            getText(u"mnOpenInDefBrwser"_s)}));
    QCOMPARE(menu->defaultAction(), findEntry(menu, u"MnIt_OpenInBrowser1"_s));
    // In the main menu the entries carry no icon; the default is the user's default browser and manner.
    QVERIFY(findEntry(menu, u"MnIt_OpenInBrowser1"_s)->icon().isNull());
    // Choosing the entry tagged 12 hands that tag and the selected id to the browser layer. The
    // fake opener sees nothing.
    findEntry(menu, u"MnIt_OpenInBrowser12"_s)->trigger();
    QCOMPARE(browsers.opened.size(), 1);
    QCOMPARE(browsers.opened.first(), (std::pair<int, TIdList> {12, TIdList {bm}}));
    QVERIFY(m_opener.opened.isEmpty());
    // The list's Open command follows the user's rule in the browser layer.
    QTest::keyClick(m_w->frameBMs->VTBMs, Qt::Key_Return);
    QCOMPARE(browsers.byRule, QList<TIdList> {TIdList {bm}});
    // So does the home page.
    m_w->MnIt_HomepageClick();
    QCOMPARE(browsers.addresses.size(), 1);
    QVERIFY(browsers.addresses.first().startsWith(u"http"_s));
    QVERIFY(m_opener.opened.isEmpty());
    // In the submenu the entries show the browser's icon.
    writeOption(u"Submenu4Browsers"_s, true);
    m_w->buildPopMnBookmark();
    QMenu *openIn = menu->findChild<QMenu *>(u"MnGr_OpenInBrowser"_s);
    QVERIFY(openIn);
    QCOMPARE(openIn->actions().size(), 4);
    QVERIFY(!openIn->actions().at(2)->icon().isNull());
    QCOMPARE(openIn->defaultAction()->data().toInt(), 1);
    // The fake lives on this function's stack while the window lives until cleanup, so the pointer
    // is cleared before it goes out of scope.
    m_w->browserOpen = nullptr;
}

void tst_mainCommands::openingCountsOnlySuccess()
{
    showWindow();
    const TId bm = m_dm->locateURL(u"https://b.one"_s);
    clickRow(rowOf(u"Beta one"_s));
    // The first open is refused: the address is attempted and an error shown, but visits, the
    // visit time and visitsModified stay unchanged.
    m_opener.accept = false;
    QTest::keyClick(m_w->frameBMs->VTBMs, Qt::Key_Return);
    QCOMPARE(m_opener.opened, QStringList {u"https://b.one"_s});
    QCOMPARE(m_msgs->keys(), QStringList {u"msgCouldNotOpenURL"_s});
    QCOMPARE(m_dm->BM(bm).visits, 0);
    QCOMPARE(m_dm->BM(bm).visited, 0.0);
    QVERIFY(!m_data->visitsModified);
    m_opener.accept = true;
    // A successful open counts one visit, sets the visit time and marks visits as modified.
    QTest::keyClick(m_w->frameBMs->VTBMs, Qt::Key_Return);
    QCOMPARE(m_dm->BM(bm).visits, 1);
    QVERIFY(m_dm->BM(bm).visited > 0);
    QVERIFY(m_data->visitsModified);
    QVERIFY(m_w->isVisible()); // AutoHide is off
    // With AutoHide the window hides after opening.
    m_w->Actn_ToggleAutoHide->setChecked(true);
    QTest::keyClick(m_w->frameBMs->VTBMs, Qt::Key_Return);
    QVERIFY(!m_w->isVisible());
}

void tst_mainCommands::openAllOfSectionAsksAboveTen()
{
    StoreBuilder b(*m_dm);
    // Eleven bookmarks carrying "eleven", one more than the limit of ten.
    for (int i = 0; i < 11; ++i)
        b.bm(u"https://s"_s + QString::number(i) + u".example"_s, {u"eleven"_s}, u"S"_s + QString::number(i));
    showWindow();
    m_w->SALRfromMenu(m_dm->arrayLocateKWinKWs(u"eleven"_s));
    clickRow(rowOf(u"S3"_s));
    // Cancel on the question about many addresses opens none of them.
    m_msgs->answer(TMsgAnswer::Cancel);
    m_w->frameBMs->Actn_OpenURLsOfCurrentSection->trigger();
    QCOMPARE(m_msgs->keys(), QStringList {u"qOpenManyURLs"_s});
    // The question names the count 11.
    QVERIFY(m_msgs->shown.first().text.contains(u"11"_s));
    QVERIFY(m_opener.opened.isEmpty());
    m_msgs->answer(TMsgAnswer::Ok);
    m_w->frameBMs->Actn_OpenURLsOfCurrentSection->trigger();
    QCOMPARE(m_opener.opened.size(), 11);
    // Ten or fewer open without a question.
    m_msgs->shown.clear();
    m_opener.opened.clear();
    m_w->SALRfromMenu(m_dm->arrayLocateKWinKWs(u"alpha"_s));
    clickRow(rowOf(u"Zeta"_s));
    // Zeta's section opens 2 addresses, though alpha has 3 bookmarks: Both, carrying beta too, is
    // not counted. That is below the limit, so no question is asked.
    m_w->frameBMs->Actn_OpenURLsOfCurrentSection->trigger();
    QVERIFY(m_msgs->shown.isEmpty());
    QCOMPARE(m_opener.opened.size(), 2);
}

void tst_mainCommands::desktopDefaultBrowserGetsOneArgument()
{
    // Only runs where xdg-open exists; otherwise it is skipped.
    if (QStandardPaths::findExecutable(u"xdg-open"_s).isEmpty())
        QSKIP("xdg-open is not installed");
    // A private desktop: a fake browser that logs its arguments is the default for web addresses.
    const QString data = path(u"data"_s), config = path(u"config"_s), work = path(u"work"_s);
    for (const QString &d : {QString(data + u"/applications"_s), config, work})
        QVERIFY(QDir().mkpath(d));
    const QString log = path(u"browser.log"_s), browser = path(u"fakebrowser"_s);
    // The fake browser appends each argument on its own line, wrapped in brackets. A split address
    // would show up as several lines. Only %1 is replaced by arg, so '%s' stays for printf.
    QVERIFY(writeWholeFile(
        browser, u"#!/bin/sh\nfor a in \"$@\"; do printf '[%s]\\n' \"$a\" >> '%1'; done\n"_s.arg(log).toUtf8()));
    QVERIFY(QFile::setPermissions(browser, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    // A desktop entry registering the fake for http and https. Exec passes one URL through %u,
    // which arg leaves alone.
    QVERIFY(writeWholeFile(data + u"/applications/zbtfake.desktop"_s,
        u"[Desktop Entry]\nType=Application\nName=Fake\nExec=%1 %u\nMimeType=x-scheme-handler/http;"
        "x-scheme-handler/https;\n"_s.arg(browser)
            .toUtf8()));
    const QByteArray defaults = "[Default Applications]\nx-scheme-handler/http=zbtfake.desktop\n"
                                "x-scheme-handler/https=zbtfake.desktop\n";
    QVERIFY(writeWholeFile(config + u"/mimeapps.list"_s, defaults));
    // The defaults are written both to the config folder and to the applications data folder.
    QVERIFY(writeWholeFile(data + u"/applications/mimeapps.list"_s, defaults));
    const QList<QByteArray> vars {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CURRENT_DESKTOP", "DESKTOP_SESSION",
        "BROWSER", "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID", "DISPLAY", "WAYLAND_DISPLAY"};
    // A variable that was unset is saved as a null QByteArray, so the guard can unset it again
    // instead of setting it empty.
    QHash<QByteArray, QByteArray> saved;
    for (const QByteArray &v : vars)
        saved.insert(v, qgetenv(v.constData()));
    const QString previousDir = QDir::currentPath();
    const auto restore = qScopeGuard([&] {
        for (const QByteArray &v : vars)
            saved.value(v).isNull() ? qunsetenv(v.constData()) : qputenv(v.constData(), saved.value(v));
        QDir::setCurrent(previousDir);
    });
    // Clears desktop, session, display and BROWSER settings that could choose another handler,
    // then points XDG at the private folders.
    for (const QByteArray &v : vars)
        qunsetenv(v.constData());
    qputenv("XDG_DATA_HOME", data.toUtf8());
    qputenv("XDG_CONFIG_HOME", config.toUtf8());
    qputenv("DISPLAY", ":0"); // the opener looks for handlers only on a display; the fake browser needs none
    // The working folder is where x, y or z would appear if a shell ever ran the touch commands
    // inside the address.
    QVERIFY(QDir::setCurrent(work));

    // Quotes, $(...) and backticks in the address would run commands if it passed through a shell
    // unquoted.
    const QString address = u"https://x.example/a?q='$(touch x)'&b=\"$(touch y)\"`touch z`"_s;
    StoreBuilder(*m_dm).bm(address, {u"odd"_s}, u"Odd"_s);
    showWindow();
    // With no opener set, the window opens addresses the desktop's own way, through the handlers
    // prepared above.
    m_w->urlOpener = nullptr; // the desktop's own way
    clickRow(rowOf(u"Odd"_s));
    QTest::keyClick(m_w->frameBMs->VTBMs, Qt::Key_Return);
    QVERIFY2(m_msgs->shown.isEmpty(), qPrintable(m_msgs->keys().join(u',')));
    // The browser runs as a separate process, so the log is polled for up to 20 seconds.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(log), 20000);
    QTest::qWait(300); // the script ends after its last line
    const QStringList lines = readWholeFile(log).split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 1); // one argument
    // mid(1).chopped(1) strips the brackets. The comparison is done as QUrl, so a difference in
    // percent-encoding alone does not fail it.
    QCOMPARE(QUrl(lines.first().mid(1).chopped(1)), QUrl(address));
    for (const QString &f : {u"x"_s, u"y"_s, u"z"_s})
        QVERIFY2(!QFileInfo::exists(work + u'/' + f), qPrintable(f));
    // The visit is counted once the desktop opener has accepted the address.
    QCOMPARE(m_dm->BM(m_dm->locateURL(address)).visits, 1);
}

// ---- list details -------------------------------------------------------------------------------------------------

void tst_mainCommands::f2EditsCurrentColumn()
{
    showWindow();
    QTreeView *v = m_w->frameBMs->VTBMs;
    const int row = rowOf(u"Beta one"_s);
    // Columns are visited in the order 1, 2, then 0. Each click makes the clicked cell current, so
    // F2 has to edit that column and not always the first.
    for (int column : {1, 2, 0}) {
        const QRect cell = v->visualRect(v->model()->index(row, column));
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(v->currentIndex().column(), column);
        QTest::keyClick(v, Qt::Key_F2);
        QVERIFY(m_w->frameBMs->editing());
        QWidget *editor = v->indexWidget(v->model()->index(row, column));
        QVERIFY2(editor, qPrintable(QString::number(column)));
        // The editor stays inside its cell.
        QVERIFY(cell.contains(editor->geometry()));
        // Escape closes the editor and leaves editing.
        QTest::keyClick(editor, Qt::Key_Escape);
        QVERIFY(!m_w->frameBMs->editing());
    }
}

void tst_mainCommands::headerMenuAndStretch()
{
    showWindow();
    m_w->resize(1500, 600);
    QTreeView *v = m_w->frameBMs->VTBMs;
    QHeaderView *h = v->header();
    // Waits for the larger window's layout before measuring.
    QTRY_VERIFY(v->viewport()->width() > 900);
    // The description takes the width the other columns leave.
    int used = 0;
    for (int c = 0; c < TBMlistModel::kColumns; ++c)
        if (!h->isSectionHidden(c))
            used += h->sectionSize(c);
    // The visible columns fill the viewport exactly, so the description column takes the rest.
    QCOMPARE(used, v->viewport()->width());
    QMenu menu;
    m_w->buildHeaderMenu(&menu);
    // The header menu has one entry fewer than there are columns.
    QCOMPARE(menu.actions().size(), TBMlistModel::kColumns - 1);
    QAction *comment = findEntry(&menu, u"MnIt_Column2"_s);
    QVERIFY(comment && comment->isChecked());
    QCOMPARE(comment->text(), u"Comment"_s);
    const int before = h->sectionSize(0), commentWidth = h->sectionSize(2);
    comment->trigger();
    QVERIFY(h->isSectionHidden(2));
    // Read with default true, so a missing key fails just like a stored true.
    QVERIFY(!readOptionBool(u"KommentarVisible"_s, true));
    // Hiding the comment column gives its width to the description column.
    QCOMPARE(h->sectionSize(0), before + commentWidth);
}

void tst_mainCommands::typedSearchCollected()
{
    showWindow();
    // Switches to filter tab 2, the one whose search field is used below.
    m_w->changeFilterTab(2);
    QLineEdit *edit = m_w->Edit_Suchtext;
    const int before = m_w->updateCount;
    // Keys queued while the window is busy: all are applied, then one update shows the text.
    for (const QChar c : u"zeta"_s) {
        // Posted events wait in the queue and are handled together once control returns to the
        // event loop.
        QCoreApplication::postEvent(edit, new QKeyEvent(QEvent::KeyPress, 0, Qt::NoModifier, QString(c)));
        QCoreApplication::postEvent(edit, new QKeyEvent(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c)));
    }
    QTRY_VERIFY(edit->text() == u"zeta"_s && !m_w->searchUpdatePending());
    // Four typed keys give exactly one list update.
    QCOMPARE(m_w->updateCount - before, 1);
    // "zeta" matches one bookmark.
    QCOMPARE(m_w->filteredBMcount, 1);
    // Text set by the program updates at once.
    edit->setText(u"two"_s);
    // Checked without waiting: text set by the program filters at once, and "two" matches only
    // "alpha two".
    QCOMPARE(m_w->filteredBMcount, 1);
}

void tst_mainCommands::viewKeptAcrossRestart()
{
    showWindow();
    m_w->setGeometry(30, 40, 1100, 640);
    QHeaderView *h = m_w->frameBMs->VTBMs->header();
    h->resizeSection(1, 180);
    // Moves logical column 6 to visual position 1, so the stored order reads 0,6,1,2,3,4,5.
    h->moveSection(h->visualIndex(6), 1);
    m_w->changeFilterTab(1);
    // Hiding the window writes its geometry, column widths and order, and active filter tab to the
    // settings.
    m_w->Actn_HideMainWindow->trigger(); // hiding keeps the view
    QVERIFY(settingsStore().readString(u"frmMain\\VTBMsColumn1Width"_s) == u"180"_s);
    QCOMPARE(settingsStore().readString(u"frmMain\\VTBMsColumnOrder"_s), u"0,6,1,2,3,4,5"_s);
    QCOMPARE(settingsStore().readString(u"frmMain\\FilterTabs_ActivePageIndex"_s), u"1"_s);
    QCOMPARE(settingsStore().readString(u"frmMain\\Width"_s), u"1100"_s);
    // Destroying and rebuilding the window proves the view is restored from the stored settings,
    // not from the old object.
    m_w.reset();
    showWindow();
    h = m_w->frameBMs->VTBMs->header();
    QCOMPARE(h->sectionSize(1), 180);
    QCOMPARE(h->logicalIndex(1), 6);
    QCOMPARE(m_w->currentFilterTab, 1);
}

QTEST_MAIN(tst_mainCommands)
#include "tst_mainCommands.moc"
