// TfrmApp and the instance handling, with fake platform services, offscreen.
#include "app/crkApp.h"
#include "app/crkMessageBox.h"
#include "app/zbtApplication.h"
#include "app/zbtFileDialogs.h"
#include "app/zbtPlacement.h"
#include "base/zbtOptions.h"
#include "bookmarklets/zbtBMlets.h"
#include "browser/crkBrTools.h"
#include "importexport/crkImport.h"
#include "mainwin/crkMain.h"
#include "mainwin/crkProps.h"
#include "support/zbtFakePlatform.h"
#include "support/zbtTestSupport.h"

#include <QAction>
#include <QCheckBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <csignal>

using namespace Qt::StringLiterals;

// Each test starts the application through start, on a fresh temporary folder holding prog and
// appdata. Modal dialogs are run by the execDialogHook that start installs. Tests declare their
// dialog behaviour through m_dialogResult and m_inDialog, and read back the dialog names collected
// in m_dialogs.
class tst_crkApp : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void firstStartAccepted();
    void firstStartDeclined();
    void splashDuringStartUp();
    void secondInstanceHandsOverAndTouchesNothing();
    void secondInstanceNotTaken();
    void failedLoadThenExit();
    void newFileWithCommand_data();
    void newFileWithCommand();
    void startCommandDecidesMainWindow_data();
    void startCommandDecidesMainWindow();
    void commandsFromSecondInstance();
    void plainSecondStartShowsWindowWithoutTray();
    void commandDroppedDuringFirstStartDialog();
    void signalSavesLikeExit();
    void signalWithFailedSaveExitsNonZero();
    void portableMode();
    void predecessorSettingsOnlyRead();
    void lastLoadedFileWrittenAtStart();
    void trayIconAndExit();
    void helpMissingReportedOnce();
    void preferencesReachTheMainWindow();
    void dialogsKeepSizeAndPlace_data();
    void dialogsKeepSizeAndPlace();
    void helpOpensPageAtAnchor();
    void browserDefinitionsLookedUp_data();
    void browserDefinitionsLookedUp();
    void bmletsTemplateLookedUp_data();
    void bmletsTemplateLookedUp();
    void firstStartWithoutHandler();
    void handlerFromToolsMenu();
    void importDialogOfTheApplication();
    void deactivationSaves();
    void unexpectedErrorText();
    void windowPlacementRoundTrip();
    void propsDialogPlacementKeptOverRestart();
    void commandDroppedWhilePropsDialogOpen();
    void signalWhileQuestionOpen(); // last: it ends the event loops

private:
    void writeIni(const QByteArray &preferences);
    QByteArray storeWith(int bookmarks);
    bool start(const QStringList &params = {}, bool splash = false);
    // With no argument this gives the appdata folder itself, which start passes as
    // env.appDataFolder; the program's own files go in its Zorbith subfolder.
    QString appData(const QString &rel = {}) const { return m_dir->filePath(u"appdata/"_s + rel); }
    // With no argument this gives the prog folder, which start passes as env.programFolder.
    QString prog(const QString &rel = {}) const { return m_dir->filePath(u"prog/"_s + rel); }
    // The running test binary's folder holds the build's copies of the delivered files: an empty folder
    // stands in for it.
    void withoutBuildCopies();
    // A delivered file put where a row of a table says: "prog/" or "share/zorbith/" (the installed data folder
    // of prog/), nowhere when empty.
    void deliver(const QString &where, const QString &name, const QByteArray &bytes);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TestHooks> m_hooks;
    std::unique_ptr<FakeMessages> m_msgs;
    std::unique_ptr<FakePlatform> m_fp;
    std::unique_ptr<TDM> m_dm;
    std::unique_ptr<TfrmApp> m_app;
    QString m_exeFolder; // where the started program's binary is taken to be
    // Object name of each dialog the hook ran, in order, plus a marker entry whenever commands
    // were still accepted while that dialog was open.
    QStringList m_dialogs;
    // Returned by the hook for every dialog in the test; init resets it to Accepted.
    int m_dialogResult = QDialog::Accepted;
    // Run by the hook while a dialog is open and m_current points at it, to change the dialog's
    // widgets or deliver events at that moment.
    std::function<void()> m_inDialog;
    QDialog *m_current = nullptr; // the dialog being run by execModal
};

// Receives the addresses QDesktopServices opens.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public Q_SLOTS:
    // Slot name matching the "open" string that helpOpensPageAtAnchor registers with
    // QDesktopServices::setUrlHandler.
    void open(const QUrl &url) { urls.append(url); }
};

// Every test starts from new objects and default dialog behaviour. m_exeFolder is cleared, so a
// previous test's withoutBuildCopies does not carry over.
void tst_crkApp::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QDir(m_dir->path()).mkpath(u"prog"_s);
    QDir(m_dir->path()).mkpath(u"appdata"_s);
    m_hooks = std::make_unique<TestHooks>();
    m_msgs = std::make_unique<FakeMessages>();
    m_fp = std::make_unique<FakePlatform>();
    m_dm = std::make_unique<TDM>();
    m_dialogs.clear();
    m_exeFolder.clear();
    m_dialogResult = QDialog::Accepted;
    m_inDialog = nullptr;
    // The user desktop entry of the pzbt: registration goes here, never into the real home.
    qputenv("XDG_DATA_HOME", m_dir->filePath(u"xdg"_s).toUtf8());
}

// Releases the objects in the reverse order of creation, so the application goes before the data
// module and platform it was given.
void tst_crkApp::cleanup()
{
    m_app.reset();
    m_dm.reset();
    m_fp.reset();
    m_msgs.reset();
    m_hooks.reset();
    m_dir.reset();
}

// The [Preferences] header is always prepended, and a second call writes over the first. It also
// creates appdata/Zorbith, which lastLoadedFileWrittenAtStart relies on before writing its data
// file.
void tst_crkApp::writeIni(const QByteArray &preferences)
{
    QDir(appData()).mkpath(u"Zorbith"_s);
    QVERIFY(writeWholeFile(appData(u"Zorbith/Zorbith.ini"_s), "[Preferences]\r\n" + preferences));
}

QByteArray tst_crkApp::storeWith(int bookmarks)
{
    TDM dm;
    StoreBuilder b(dm);
    for (int i = 0; i < bookmarks; ++i)
        b.bm(u"https://e.org/%1"_s.arg(i), {u"t"_s});
    const QString tmp = m_dir->filePath(u"tmp.xzbt"_s);
    dm.xmlSaveData(false, tmp);
    QFile f(tmp);
    f.open(QIODevice::ReadOnly);
    const QByteArray bytes = f.readAll();
    f.remove();
    return bytes;
}

// Returns FormCreate's result. The tests expect false for a second instance and for a declined
// first start, and true otherwise.
bool tst_crkApp::start(const QStringList &params, bool splash)
{
    TAppEnvironment env;
    env.params = params;
    env.programFolder = prog();
    env.appDataFolder = appData();
    env.executableFolder = m_exeFolder;
    env.showSplash = splash;
    m_app = std::make_unique<TfrmApp>(*m_dm, m_fp->bundle, env);
    // The hook records each dialog and flags one that opens while commands are accepted. It
    // exposes the dialog through m_current only while m_inDialog runs, then returns m_dialogResult
    // without any real modal loop.
    m_app->execDialogHook = [this](QDialog *d) {
        m_dialogs << d->objectName();
        if (m_app->data().commandsAccepted)
            m_dialogs << u"commandsAccepted during dialog!"_s;
        m_current = d;
        if (m_inDialog)
            m_inDialog();
        m_current = nullptr;
        return m_dialogResult;
    };
    return m_app->FormCreate();
}

void tst_crkApp::firstStartAccepted()
{
    // With no settings file the application treats this as a first start, and the only dialog is
    // frmFirstStart.
    QVERIFY(start());
    QCOMPARE(m_dialogs, QStringList {u"frmFirstStart"_s});
    QVERIFY(m_msgs->shown.isEmpty()); // no "not found" on a first start
    QVERIFY(m_app->data().commandsAccepted);
    QVERIFY(m_app->frmMain()->isVisible());
    QCOMPARE(m_app->data().settingsPath, appData(u"Zorbith/Zorbith.ini"_s));
    m_app->Ende();
    QVERIFY(m_app->terminating());
    QCOMPARE(m_app->exitCode(), 0);
    QVERIFY(QFile::exists(appData(u"Zorbith/bookmarks.xzbt"_s)));
    const QString ini = readWholeFile(appData(u"Zorbith/Zorbith.ini"_s));
    QVERIFY(ini.contains(u"\r\nDirectButtonsVisible=False\r\n"_s));
    QVERIFY(ini.contains(u"\r\nOptionsVersion=2\r\n"_s));
    QVERIFY(ini.contains(u"\r\nlastLoadedFile="_s + appData(u"Zorbith/bookmarks.xzbt"_s) + u"\r\n"_s));
    // The first-start question (default yes): registered as the pzbt: handler, and remembered.
    QVERIFY(ini.contains(u"\r\nRegisterPzbtHandler=True\r\n"_s));
    // The handler is registered through exactly one xdg-mime call. The desktop entry is written
    // under XDG_DATA_HOME, which init pointed into the temporary folder.
    QCOMPARE(m_fp->processes->calls,
        (QList<QStringList> {{u"xdg-mime"_s, u"default"_s, u"zorbith.desktop"_s, u"x-scheme-handler/pzbt"_s}}));
    const QString entry = readWholeFile(m_dir->filePath(u"xdg/applications/zorbith.desktop"_s));
    // The Exec line names the running binary followed by %u, so the URL is passed as an argument.
    QVERIFY2(entry.contains(u"\nExec="_s + QCoreApplication::applicationFilePath() + u" %u\n"_s), qPrintable(entry));
}

void tst_crkApp::firstStartWithoutHandler()
{
    // Unchecking the box inside the first-start dialog turns registration off. Afterwards no
    // process is run, no desktop entry is written, and False is stored.
    m_inDialog = [this] {
        auto *box = m_current->findChild<QCheckBox *>(u"ChkBx_RegisterPzbt"_s);
        QVERIFY(box && box->isChecked());
        QCOMPARE(box->text(), u"Open pzbt: links (bookmarklets in browsers) with Zorbith"_s);
        box->setChecked(false);
    };
    QVERIFY(start());
    QVERIFY(m_fp->processes->calls.isEmpty());
    QVERIFY(!QFile::exists(m_dir->filePath(u"xdg/applications/zorbith.desktop"_s)));
    m_app->Ende();
    QVERIFY(readWholeFile(appData(u"Zorbith/Zorbith.ini"_s)).contains(u"\r\nRegisterPzbtHandler=False\r\n"_s));
}

void tst_crkApp::handlerFromToolsMenu()
{
    writeIni("ShowAtStart=False\r\n");
    QVERIFY(start());
    // The menu texts are checked after this call, so the window is shown first.
    m_app->showMainAction(); // the first showing puts the texts on the menus
    auto *item = m_app->frmMain()->findChild<QAction *>(u"MnIt_RegisterPzbt"_s);
    QVERIFY(item);
    QVERIFY(item->isEnabled());
    QCOMPARE(item->text(), u"Open pzbt: links with Zorbith"_s);
    m_msgs->shown.clear();
    item->trigger();
    QCOMPARE(m_fp->processes->calls.size(), 1);
    QCOMPARE(m_msgs->keys(), QStringList {u"msgPzbtHandlerDone"_s});
    // A failure is reported with what failed.
    m_fp->processes->exitCode = 1;
    m_msgs->shown.clear();
    item->trigger();
    QCOMPARE(m_msgs->keys(), QStringList {u"msgPzbtHandlerFailed"_s});
    QVERIFY(m_msgs->shown.at(0).text.contains(u"xdg-mime default zorbith.desktop x-scheme-handler/pzbt"_s));
}

void tst_crkApp::firstStartDeclined()
{
    // Rejecting frmFirstStart makes FormCreate return false. Ende still runs, so both files exist
    // even though the program never opened.
    m_dialogResult = QDialog::Rejected;
    QVERIFY(!start());
    QVERIFY(m_app->terminating());
    QVERIFY(!m_app->data().firstRun);
    // Ende ran: the settings file and the (empty) data file are written.
    QVERIFY(QFile::exists(appData(u"Zorbith/Zorbith.ini"_s)));
    QVERIFY(QFile::exists(appData(u"Zorbith/bookmarks.xzbt"_s)));
}

void tst_crkApp::splashDuringStartUp()
{
    writeIni("ShowAtStart=False\r\n");
    // The splash form exists afterwards but is hidden. Its action label is empty and its OK button
    // is not hidden, the state it has when shown as the About box.
    QVERIFY(start({}, true));
    QVERIFY(m_app->frmAbout());
    QVERIFY(!m_app->frmAbout()->isVisible());
    QVERIFY(m_app->frmAbout()->Lbl_Action->text().isEmpty());
    QVERIFY(!m_app->frmAbout()->Bttn_OK->isHidden());
    QCOMPARE(m_app->frmAbout()->windowTitle(), u"About Zorbith"_s);
}

void tst_crkApp::secondInstanceHandsOverAndTouchesNothing()
{
    // As a second instance the application sends its parameters to the primary one, exits with 0
    // and starts no tray icon.
    m_fp->instance->primary = false;
    QVERIFY(!start({u"pzbt:<sp/>"_s}));
    QCOMPARE(m_app->exitCode(), 0);
    QCOMPARE(m_fp->instance->sent, QList<QStringList> {{u"pzbt:<sp/>"_s}});
    QVERIFY(!m_fp->tray->active);
    // AllEntries together with Hidden also lists dot files, so nothing at all is created in
    // appdata, neither during start nor when the application is destroyed.
    QCOMPARE(QDir(appData()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    m_app.reset();
    QCOMPARE(QDir(appData()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
}

void tst_crkApp::secondInstanceNotTaken()
{
    m_fp->instance->primary = false;
    // A send that is not taken gives exit code 1 and the warning that QTest is told to expect.
    m_fp->instance->sendResult = false;
    QTest::ignoreMessage(QtWarningMsg, "Zorbith is running but did not take the parameters");
    QVERIFY(!start({}));
    QCOMPARE(m_app->exitCode(), 1);
}

void tst_crkApp::failedLoadThenExit()
{
    const QString data = m_dir->filePath(u"broken.xzbt"_s);
    // A truncated XML file cannot load, so saving is disabled.
    QVERIFY(writeWholeFile(data, "<zorbithBookmarks><bookmarks><bookm"));
    writeIni("lastLoadedFile=" + data.toUtf8() + "\r\n");
    QVERIFY(start());
    QVERIFY(m_msgs->keys().contains(u"msgPrblOnLoad-SaveDisabled"_s));
    QVERIFY(!m_app->data().saveEnabled);
    m_msgs->shown.clear();
    // The Cancel answer to "close anyway" keeps the program running. The Ok answer afterwards
    // closes it with exitSaveDone set. The broken file is never rewritten.
    m_msgs->answer(TMsgAnswer::Cancel);
    m_app->Ende();
    QCOMPARE(m_msgs->keys(), QStringList {u"qCouldNotSaveCloseAnyway"_s});
    QCOMPARE(m_msgs->shown.at(0).text, u"Could not save data, close anyway?"_s);
    QCOMPARE(m_msgs->shown.at(0).buttons, TMsgButtons::OkCancel);
    QVERIFY(!m_app->terminating()); // Cancel keeps the program open
    m_msgs->answer(TMsgAnswer::Ok);
    m_app->Ende();
    QVERIFY(m_app->terminating());
    QVERIFY(m_app->data().exitSaveDone);
    m_app.reset();
    QCOMPARE(readWholeFile(data), u"<zorbithBookmarks><bookmarks><bookm"_s);
}

// One row chooses a new file in the file dialog; the other answers with an empty path, which
// counts as a cancelled dialog.
void tst_crkApp::newFileWithCommand_data()
{
    QTest::addColumn<bool>("chosen");
    QTest::newRow("new file chosen") << true;
    QTest::newRow("cancelled") << false;
}

void tst_crkApp::newFileWithCommand()
{
    QFETCH(bool, chosen);
    const QString data = m_dir->filePath(u"b.xzbt"_s);
    const QString fresh = m_dir->filePath(u"fresh.xzbt"_s);
    const QByteArray two = storeWith(2);
    QVERIFY(writeWholeFile(data, two));
    writeIni("lastLoadedFile=" + data.toUtf8() + "\r\nShowAtStart=False\r\n");
    FileDialogs::takeAsked();
    // Exactly one file dialog is expected, and it receives the preset answer.
    FileDialogs::presetAnswers({chosen ? fresh : QString()});
    QVERIFY(start({u"-nf"_s, u"pzbt:<sp/>"_s}));
    QCOMPARE(m_dm->countActiveBMs(), 0); // not loaded
    QVERIFY(m_app->frmMain()->isVisible()); // with -nf the result counts as 2
    QCOMPARE(FileDialogs::takeAsked().size(), 1);
    // Saving is enabled, and the new file created, only when a path was chosen.
    QCOMPARE(m_app->data().saveEnabled, chosen);
    QCOMPARE(QFileInfo::exists(fresh), chosen);
    m_app->Ende();
    // The last file is never written over with the empty store.
    QCOMPARE(readWholeFile(data), QString::fromUtf8(two));
    if (chosen)
        QVERIFY(readWholeFile(appData(u"Zorbith/Zorbith.ini"_s)).contains(u"lastLoadedFile="_s + fresh));
}

// ShowAtStart values NO, N and False all count as false. Commands decide visibility on their own:
// sp and to keep the window hidden even with the default ShowAtStart. The percent-encoded sm shows
// it even with ShowAtStart=False. A command that is only blanks leaves it hidden.
void tst_crkApp::startCommandDecidesMainWindow_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QStringList>("params");
    QTest::addColumn<bool>("visible");
    QTest::newRow("no command, ShowAtStart") << QByteArray() << QStringList() << true;
    QTest::newRow("no command, not ShowAtStart") << QByteArray("ShowAtStart=NO\r\n") << QStringList() << false;
    QTest::newRow("blank command") << QByteArray("ShowAtStart=N\r\n") << QStringList {u"pzbt:  "_s} << false;
    QTest::newRow("sp") << QByteArray() << QStringList {u"pzbt:<sp/>"_s} << false;
    QTest::newRow("to") << QByteArray() << QStringList {u"pzbt:<to url=\"x\"/>"_s} << false;
    QTest::newRow("sm") << QByteArray("ShowAtStart=False\r\n") << QStringList {u"pzbt:%3Csm/%3E"_s} << true;
}

void tst_crkApp::startCommandDecidesMainWindow()
{
    QFETCH(QByteArray, ini);
    QFETCH(QStringList, params);
    QFETCH(bool, visible);
    writeIni(ini);
    QVERIFY(start(params));
    QCOMPARE(m_app->frmMain()->isVisible(), visible);
}

void tst_crkApp::commandsFromSecondInstance()
{
    writeIni("ShowAtStart=False\r\n");
    QVERIFY(start());
    QVERIFY(!m_app->frmMain()->isVisible());
    // A start with two parameters is ignored, even though the first one is a valid command.
    m_fp->instance->receive({u"pzbt:<sp/>"_s, u"second"_s}); // two parameters: nothing
    // With a tray available, neither an empty start nor one with a non-command parameter shows the
    // window.
    m_fp->tray->available = true; // the icon brings the window back, so a plain second start does nothing
    m_fp->instance->receive({});
    m_fp->instance->receive({u"hello"_s});
    QVERIFY(!m_app->frmMain()->isVisible());
    // Only the percent-encoded sm command with a FilterTab attribute brings the window up.
    m_fp->instance->receive({u"pzbt:%3Csm%20FilterTab=%22Props%22/%3E"_s});
    QVERIFY(m_app->frmMain()->isVisible());
}

void tst_crkApp::plainSecondStartShowsWindowWithoutTray()
{
    // Without a notification area a hidden main window is reached by starting the program again.
    writeIni("ShowAtStart=False\r\n");
    // No test has set tray->available, so the tray counts as unavailable here.
    QVERIFY(start());
    QVERIFY(!m_fp->tray->isAvailable());
    // A parameter that is not a command is ignored even without a tray. Only a start with no
    // parameters shows the window.
    m_fp->instance->receive({u"hello"_s});
    QVERIFY(!m_app->frmMain()->isVisible());
    m_fp->instance->receive({});
    QVERIFY(m_app->frmMain()->isVisible());
    m_app->frmMain()->close(); // closing hides
    QVERIFY(!m_app->frmMain()->isVisible());
    QVERIFY(!m_app->terminating());
    m_fp->instance->receive({});
    QVERIFY(m_app->frmMain()->isVisible());
}

void tst_crkApp::commandDroppedDuringFirstStartDialog()
{
    bool shownInDialog = false;
    m_inDialog = [&] {
        // A command that arrives while frmFirstStart is open is not run. The main window is shown
        // instead, checked while the dialog is still open.
        m_fp->instance->receive({u"pzbt:<sp/>"_s});
        shownInDialog = m_app->frmMain()->isVisible();
    };
    QVERIFY(start());
    QVERIFY(shownInDialog); // dropped, and the main window brought up
    // The dropped command opens no dialog of its own.
    QCOMPARE(m_dialogs, QStringList {u"frmFirstStart"_s});
}

void tst_crkApp::signalSavesLikeExit()
{
    const QString data = m_dir->filePath(u"b.xzbt"_s);
    QVERIFY(writeWholeFile(data, storeWith(2)));
    writeIni("lastLoadedFile=" + data.toUtf8() + "\r\nShowAtStart=False\r\n");
    QVERIFY(start());
    QVERIFY(m_fp->signalHandler->installed);
    // The added bookmark and the modified flag give the signal's exit something to save.
    StoreBuilder(*m_dm).bm(u"https://added.org"_s);
    m_app->data().setDataModified(true);
    m_msgs->shown.clear();
    // SIGTERM behaves like Exit: the data file gets the new URL, the first BackupOnSave copy is
    // written, and the exit code is 0.
    m_fp->signalHandler->raise(SIGTERM);
    QVERIFY(m_app->terminating());
    QCOMPARE(m_app->exitCode(), 0);
    QVERIFY(readWholeFile(data).contains(u"https://added.org"_s));
    QVERIFY(QFile::exists(TAppData::backupName(data, u".BackupOnSave"_s, 1)));
    m_fp->signalHandler->raise(SIGINT); // a second signal changes nothing
    QCOMPARE(m_app->exitCode(), 0);
}

void tst_crkApp::signalWithFailedSaveExitsNonZero()
{
    const QString data = m_dir->filePath(u"broken.xzbt"_s);
    QVERIFY(writeWholeFile(data, "<zorbithBookmarks><bookm"));
    writeIni("lastLoadedFile=" + data.toUtf8() + "\r\nShowAtStart=False\r\n");
    QVERIFY(start());
    // Empties the shown-message record first, so the loop below sees only what the signal's exit
    // produced.
    Messages::takeShown();
    m_msgs->shown.clear();
    // With the data unloadable, the exit on SIGHUP cannot save. It exits with 1 and leaves the
    // broken file untouched.
    m_fp->signalHandler->raise(SIGHUP);
    QVERIFY(m_app->terminating());
    QCOMPARE(m_app->exitCode(), 1);
    // No questions that nobody can answer, and no message box: the log sink took what was shown.
    for (const TMsgRequest &r : Messages::takeShown())
        QCOMPARE(r.buttons, TMsgButtons::Ok);
    QVERIFY(m_msgs->shown.isEmpty());
    QCOMPARE(readWholeFile(data), u"<zorbithBookmarks><bookm"_s);
    // Puts the test's message sink back, since the messages of the signal path went to the log
    // sink rather than to m_msgs.
    Messages::setSink(m_msgs.get());
}

void tst_crkApp::portableMode()
{
    // With -p the settings and the data file live in prog, and no Zorbith folder is made under
    // appdata.
    QVERIFY(start({u"-p"_s}));
    QCOMPARE(m_app->data().settingsPath, prog(u"Zorbith.ini"_s));
    QVERIFY(!QDir(appData(u"Zorbith"_s)).exists());
    m_app->Ende();
    QVERIFY(QFile::exists(prog(u"bookmarks.xzbt"_s)));
    // The stored path uses the [AppPath] prefix with a backslash instead of the absolute prog
    // path.
    QVERIFY(readWholeFile(prog(u"Zorbith.ini"_s)).contains(u"\r\nlastLoadedFile=[AppPath]\\bookmarks.xzbt\r\n"_s));
}

void tst_crkApp::predecessorSettingsOnlyRead()
{
    // Only the crannock settings exist. Answering Yes to qUseSettingsFromCrk takes over its
    // preferences without a first-start dialog.
    QDir(appData()).mkpath(u"crannock"_s);
    const QByteArray crk
        = "[Preferences]\r\nShowAtStart=N\r\nNumberOfBackupCopies=7\r\n[frmMain]\r\nBMsSortColumn=2\r\n";
    QVERIFY(writeWholeFile(appData(u"crannock/crannock.ini"_s), crk));
    m_msgs->answer(TMsgAnswer::Yes);
    QVERIFY(start());
    QCOMPARE(m_msgs->keys().value(0), u"qUseSettingsFromCrk"_s);
    QVERIFY(m_dialogs.isEmpty()); // not a first start
    QCOMPARE(readOptionInt(u"NumberOfBackupCopies"_s, 0), 7);
    QVERIFY(!m_app->frmMain()->isVisible());
    // Settings are still stored in the program's own file; the crannock file is read but never
    // written.
    QCOMPARE(settingsStore().path(), appData(u"Zorbith/Zorbith.ini"_s));
    m_app->Ende();
    QCOMPARE(readWholeFile(appData(u"crannock/crannock.ini"_s)), QString::fromUtf8(crk));
    const QString own = readWholeFile(appData(u"Zorbith/Zorbith.ini"_s));
    QVERIFY(own.contains(u"\r\nNumberOfBackupCopies=7\r\n"_s));
    QVERIFY(own.contains(u"\r\nShowAtStart=False\r\n"_s));
    // The [frmMain] section of the predecessor is not copied, so only preferences move over.
    QVERIFY(!own.contains(u"BMsSortColumn"_s)); // window placements come from the own file
}

void tst_crkApp::lastLoadedFileWrittenAtStart()
{
    writeIni("ShowAtStart=False\r\n");
    QVERIFY(writeWholeFile(appData(u"Zorbith/bookmarks.xzbt"_s), storeWith(1)));
    // No LastLoadedFile yet: the default name is made unique, so point at the file explicitly.
    writeIni("ShowAtStart=False\r\nlastLoadedFile=" + appData(u"Zorbith/bookmarks.xzbt"_s).toUtf8() + "\r\n");
    QVERIFY(start());
    QCOMPARE(m_dm->countActiveBMs(), 1);
    // Loading elsewhere (the Load command) changes it and it is on disk before any Exit.
    const QString other = m_dir->filePath(u"other.xzbt"_s);
    QVERIFY(writeWholeFile(other, storeWith(3)));
    // LoadData alone rewrites lastLoadedFile in the settings file, with no Ende in between.
    m_app->data().LoadData(other);
    QVERIFY(readWholeFile(appData(u"Zorbith/Zorbith.ini"_s)).contains(u"lastLoadedFile="_s + other));
}

void tst_crkApp::trayIconAndExit()
{
    writeIni("ShowAtStart=False\r\n");
    QVERIFY(start());
    // The tray icon is active after start, with the program name as its hint and a menu that holds
    // MnIt_Exit.
    QVERIFY(m_fp->tray->active);
    QCOMPARE(m_fp->tray->hint, u"Zorbith"_s);
    QVERIFY(m_fp->tray->menu);
    auto *exit = m_fp->tray->menu->findChild<QAction *>(u"MnIt_Exit"_s);
    QVERIFY(exit);
    QCOMPARE(exit->text(), u"Exit"_s);
    m_fp->tray->click();
    QVERIFY(m_app->frmMain()->isVisible());
    // Exit from the tray menu ends the program and takes the icon down.
    exit->trigger();
    QVERIFY(m_app->terminating());
    QVERIFY(!m_fp->tray->active);
}

void tst_crkApp::preferencesReachTheMainWindow()
{
    writeIni("ShowAtStart=False\r\nOptionsVersion=2\r\n");
    QVERIFY(start());
    m_fp->tray->click();
    TfrmMain *main = m_app->mainForm();
    QVERIFY(main->isVisible());
    // Before the change, column 1 of the bookmark list is shown and the A-Z menus toggle is
    // checked.
    QVERIFY(!main->frameBMs->VTBMs->isColumnHidden(1));
    QVERIFY(main->Actn_ToggleA2Zmenus->isChecked());
    const QFont big(u"DejaVu Sans"_s, 24);
    // Inside the preferences dialog the URL column and A-Z bars are turned off, and a 24-point
    // list font is set directly on the options.
    m_inDialog = [this] {
        m_current->findChild<QCheckBox *>(u"ChkBxOpt_URLVisible"_s)->setChecked(false);
        m_current->findChild<QCheckBox *>(u"ChkBxOpt_A2ZButtonBarsVisible"_s)->setChecked(false);
        TFontData f;
        f.name = u"DejaVu Sans"_s;
        f.size = 24;
        appOptions().listFont = f;
    };
    main->Actn_Preferences->trigger();
    QCOMPARE(m_dialogs.value(0), u"frmPreferences"_s);
    // Column, A-Z bars and list font follow at once, without showing the window again.
    QVERIFY(main->frameBMs->VTBMs->isColumnHidden(1));
    QVERIFY(!main->Actn_ToggleA2Zmenus->isChecked());
    QCOMPARE(main->frameBMs->VTBMs->font().pointSize(), 24);
    // The row height must fit the new font: at least its line height plus 2 pixels.
    QVERIFY(main->frameBMs->rowHeightPx() >= QFontMetrics(big).height() + 2);
}

void tst_crkApp::dialogsKeepSizeAndPlace_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::newRow("preferences") << u"frmPreferences"_s;
    QTest::newRow("bookmarklets") << u"frmBMlets"_s;
}

void tst_crkApp::dialogsKeepSizeAndPlace()
{
    QFETCH(QString, dialog);
    writeIni("ShowAtStart=False\r\nOptionsVersion=2\r\n");
    QVERIFY(start());
    m_dialogResult = QDialog::Rejected;
    // A placement the dialog would not have on its own. The first run must show something
    // different, and the second run must show exactly this.
    const QRect moved(60, 50, 720, 530);
    QRect seen;
    // Records where the dialog opens, then moves and resizes it, as a user would before closing.
    m_inDialog = [&] {
        seen = m_current->geometry();
        m_current->setGeometry(moved);
    };
    auto run = [&] {
        if (dialog == u"frmPreferences"_s)
            m_app->showPreferences();
        else
            m_app->showBMlets();
    };
    run();
    QVERIFY(seen != moved);
    run(); // shown again where and as large as it was left
    QCOMPARE(seen, moved);
    m_app->Ende();
    // After Ende the settings file holds a section named after the dialog's object name.
    QVERIFY(readWholeFile(appData(u"Zorbith/Zorbith.ini"_s)).contains(u"["_s + dialog + u"]"_s));
}

void tst_crkApp::helpMissingReportedOnce()
{
    // With an empty executable folder and no help folder in prog, the help pages are missing.
    withoutBuildCopies();
    writeIni("ShowAtStart=False\r\n");
    QVERIFY(start());
    m_msgs->shown.clear();
    // Two help calls, one with a context number and one without, produce a single MsgDateiNotFound
    // that names the prog help folder.
    m_app->showHelp(1234);
    m_app->showHelp();
    QCOMPARE(m_msgs->keys(), QStringList {u"MsgDateiNotFound"_s});
    QVERIFY(m_msgs->shown.at(0).text.contains(prog(u"help"_s)));
}

void tst_crkApp::helpOpensPageAtAnchor()
{
    QDir(prog()).mkpath(u"help"_s);
    for (const QString &page : {u"index.html"_s, u"properties.html"_s})
        QVERIFY(writeWholeFile(prog(u"help/"_s + page), "<html></html>"));
    writeIni("ShowAtStart=False\r\n");
    QVERIFY(start());
    UrlCatcher catcher;
    // The file scheme goes to the catcher, so the test opens no real viewer; it is unset again
    // before the checks.
    QDesktopServices::setUrlHandler(u"file"_s, &catcher, "open");
    m_msgs->shown.clear();
    m_app->showHelp(130);
    m_app->showHelp(); // contents
    m_app->showHelp(150); // a page that is missing here: the contents
    m_app->frmMain()->findChild<QAction *>(u"MnIt_Help"_s)->trigger();
    QDesktopServices::unsetUrlHandler(u"file"_s);
    QVERIFY(m_msgs->shown.isEmpty());
    const QUrl index = QUrl::fromLocalFile(prog(u"help/index.html"_s));
    // Four openings: context 130 goes through a forwarding page, while the contents, the missing
    // page 150 and the Help menu item all open index.html.
    QCOMPARE(catcher.urls.size(), 4);
    QCOMPARE(catcher.urls.mid(1), (QList<QUrl> {index, index, index}));
    // The page with an anchor is reached through a forwarding page, which keeps the anchor where the desktop's
    // opener would drop it.
    QUrl properties = QUrl::fromLocalFile(prog(u"help/properties.html"_s));
    // Context 130 maps to properties.html with the anchor hc130, carried in the refresh target of
    // the forwarding page.
    properties.setFragment(u"hc130"_s);
    QVERIFY(catcher.urls.at(0).isLocalFile());
    const QString forward = readWholeFile(catcher.urls.at(0).toLocalFile());
    QVERIFY2(forward.contains(
                 u"http-equiv=\"refresh\" content=\"0; url="_s + QString::fromUtf8(properties.toEncoded()) + u"\""_s),
        qPrintable(forward));
}

void tst_crkApp::withoutBuildCopies()
{
    // A new, empty folder under the temporary folder becomes the executable folder, so no file is
    // found beside the test binary.
    m_exeFolder = m_dir->filePath(u"exe"_s);
    QVERIFY(QDir().mkpath(m_exeFolder));
}

void tst_crkApp::deliver(const QString &where, const QString &name, const QByteArray &bytes)
{
    // The executable folder is always emptied first, so the "missing" row finds the file nowhere,
    // not even beside the test binary.
    withoutBuildCopies();
    if (where.isEmpty())
        return;
    QVERIFY(QDir(m_dir->path()).mkpath(where));
    QVERIFY(writeWholeFile(m_dir->filePath(where + name), bytes));
}

void tst_crkApp::browserDefinitionsLookedUp_data()
{
    QTest::addColumn<QString>("where");
    QTest::newRow("missing") << QString();
    QTest::newRow("beside the program") << u"prog/"_s;
    QTest::newRow("installed data folder") << u"share/zorbith/"_s;
}

void tst_crkApp::browserDefinitionsLookedUp()
{
    QFETCH(QString, where);
    // A one-section definition is enough; found, its Testium section is the first row.
    deliver(where, u"zbtBrowsers.ini"_s, "[Testium]\r\nexeName=testium\r\n");
    writeIni("ShowAtStart=False\r\n");
    QVERIFY(start());
    const QStringList keys = m_msgs->keys();
    if (where.isEmpty()) {
        QCOMPARE(keys.count(u"msgBrowsersIniNotFound"_s), 1);
        const qsizetype at = keys.indexOf(u"msgBrowsersIniNotFound"_s);
        // When missing, the message names the path beside the program, and it is shown once.
        QCOMPARE(m_msgs->shown.at(at).text, u"File \"%1\" not found or unusable"_s.arg(prog(u"zbtBrowsers.ini"_s)));
        QVERIFY(m_app->brTools()->defs.rows().isEmpty());
    } else {
        QVERIFY2(!keys.contains(u"msgBrowsersIniNotFound"_s), qPrintable(keys.join(u' ')));
        QCOMPARE(m_app->brTools()->defs.indexOf(u"Testium"_s), 0);
    }
}

void tst_crkApp::bmletsTemplateLookedUp_data()
{
    QTest::addColumn<QString>("where");
    QTest::newRow("missing") << QString();
    QTest::newRow("beside the program") << u"prog/"_s;
    QTest::newRow("installed data folder") << u"share/zorbith/"_s;
}

void tst_crkApp::bmletsTemplateLookedUp()
{
    QFETCH(QString, where);
    // The template comes from the resources folder that ZBT_RESOURCES_DIR names at build time, so
    // the real file is delivered.
    QFile tmpl(QStringLiteral(ZBT_RESOURCES_DIR "/zbtBMletsTemplate.htm"));
    QVERIFY(tmpl.open(QIODevice::ReadOnly));
    deliver(where, u"zbtBMletsTemplate.htm"_s, tmpl.readAll());
    writeIni("ShowAtStart=False\r\n");
    QVERIFY(start());
    m_msgs->shown.clear();
    // "Open in Browser" twice: a missing template is reported at the first only, the missing page each time.
    QStringList opened;
    connect(
        m_app->frmBMlets(), &TfrmBMlets::openPageRequested, this, [&](const QString &page, int) { opened << page; });
    // Clicks Open in Browser twice inside the dialog, so both results are counted during the same
    // open dialog.
    m_inDialog = [this] {
        auto *open = m_current->findChild<QPushButton *>(u"Bttn_OpenInBrowser"_s);
        QVERIFY(open);
        QTest::mouseClick(open, Qt::LeftButton);
        QTest::mouseClick(open, Qt::LeftButton);
    };
    m_app->showBMlets();
    if (where.isEmpty()) {
        QVERIFY(opened.isEmpty());
        // Missing template: one msgTmpltNotFound, then msgBMletsDateiNotFound for each click, and
        // no page signal. Found: two page signals with no message, the first naming an existing
        // file.
        QCOMPARE(m_msgs->keys(),
            (QStringList {u"msgTmpltNotFound"_s, u"msgBMletsDateiNotFound"_s, u"msgBMletsDateiNotFound"_s}));
        QCOMPARE(m_msgs->shown.at(0).text, u"Could not find template file "_s + prog(u"zbtBMletsTemplate.htm"_s));
    } else {
        QVERIFY2(m_msgs->shown.isEmpty(), qPrintable(m_msgs->keys().join(u' ')));
        QCOMPARE(opened.size(), 2);
        QVERIFY(QFileInfo(opened.at(0)).isFile());
    }
}

void tst_crkApp::importDialogOfTheApplication()
{
    writeIni("ShowAtStart=False\r\n");
    QVERIFY(start());
    m_dialogs.clear();
    TfrmImport *dlg = m_app->frmImport();
    QVERIFY(dlg);
    // The import dialog is owned by the application object, not by the main window.
    QCOMPARE(dlg->parent(), m_app.get());
    // The import commands run the application's one dialog through execModal.
    TImportSource shownType = TImportSource::Netscape;
    // Captures the import type the dialog carries while it is open, to show that runImportDialog
    // set it before running.
    m_inDialog = [&] { shownType = dlg->importType(); };
    m_dialogResult = QDialog::Rejected;
    // A rejected dialog makes runImportDialog return false.
    QVERIFY(!runImportDialog(m_app->frmMain(), m_app->data(), TImportSource::OwnFile));
    QCOMPARE(m_dialogs, QStringList {u"frmImport"_s});
    QCOMPARE(shownType, TImportSource::OwnFile);
    // Commands are accepted again once the dialog closes.
    QVERIFY(m_app->data().commandsAccepted);
}

void tst_crkApp::deactivationSaves()
{
    FakeClock clock;
    const QString data = m_dir->filePath(u"b.xzbt"_s);
    QVERIFY(writeWholeFile(data, storeWith(2)));
    writeIni("lastLoadedFile=" + data.toUtf8() + "\r\nShowAtStart=False\r\n");
    QVERIFY(start());
    m_app->data().setDataModified(true);
    // Deactivating with modified data writes the autosave file next to the data file and clears
    // the modified flag.
    m_app->applicationDeactivated();
    QVERIFY(QFile::exists(TAppData::autoSaveName(data)));
    QVERIFY(!m_app->data().dataModified());
}

void tst_crkApp::unexpectedErrorText()
{
    QCOMPARE(TZbtApplication::unexpectedErrorText(u"boom"_s),
        u"Sorry, there is an unexpected internal error:\r\n(boom)\r\nYou may want to use the backup data file"_s);
    QTest::ignoreMessage(QtCriticalMsg, "Unexpected internal error: boom");
    // The first report is logged critically and shown. The second text is not shown, as the single
    // unexpectedInternalError key proves.
    TZbtApplication::reportUnexpectedError(u"boom"_s);
    TZbtApplication::reportUnexpectedError(u"Cannot focus a disabled or invisible window"_s);
    QCOMPARE(m_msgs->keys(), QStringList {u"unexpectedInternalError"_s});
}

void tst_crkApp::windowPlacementRoundTrip()
{
    // Empties the settings store, so no placement exists for frmMain yet; it is cleared again at
    // the end so no later test sees this one.
    settingsStore().clear();
    QWidget w;
    // Restoring returns false when nothing was saved under the name.
    QVERIFY(!restoreWindowPlacement(&w, u"frmMain"_s));
    w.setGeometry(40, 50, 640, 380);
    saveWindowPlacement(&w, u"frmMain"_s);
    // The stored width is read back under the frmMain section. A second widget then gets the saved
    // 640 by 380 size.
    QCOMPARE(settingsStore().readInteger(u"frmMain\\Width"_s, 0), 640);
    QWidget v;
    QVERIFY(restoreWindowPlacement(&v, u"frmMain"_s));
    QCOMPARE(v.geometry().size(), QSize(640, 380));
    settingsStore().clear();
}

void tst_crkApp::propsDialogPlacementKeptOverRestart()
{
    writeIni("ShowAtStart=False\r\n");
    QVERIFY(start());
    // The dialog opens through New bookmark. Its placement is set while it is open and then
    // cancelled.
    TfrmBMprops *dlg = m_app->mainForm()->frmBMprops();
    m_dialogResult = QDialog::Rejected;
    m_inDialog = [dlg] { dlg->setGeometry(120, 130, 700, 450); };
    m_app->mainForm()->Actn_NewBM->trigger();
    QCOMPARE(m_dialogs, QStringList {u"frmBMprops"_s});
    m_app->Ende();
    // The section in the file is spelled frmBMProps, with a capital P, unlike the object name
    // frmBMprops. Left and Top follow the header directly.
    QVERIFY(readWholeFile(appData(u"Zorbith/Zorbith.ini"_s)).contains(u"[frmBMProps]\r\nLeft=120\r\nTop=130\r\n"_s));
    m_app.reset();
    // A new data module for the restarted application, which reads the placement back and gives
    // the dialog the same rectangle.
    m_dm = std::make_unique<TDM>();
    QVERIFY(start());
    QCOMPARE(m_app->mainForm()->frmBMprops()->geometry(), QRect(120, 130, 700, 450));
}

void tst_crkApp::commandDroppedWhilePropsDialogOpen()
{
    // A second start while the dialog is open: dropped; the dialog, not the hidden main window, comes up.
    writeIni("ShowAtStart=False\r\n");
    QVERIFY(start());
    TfrmMain *main = m_app->mainForm();
    bool mainShown = true;
    m_dialogResult = QDialog::Rejected;
    m_inDialog = [&] {
        main->frmBMprops()->show();
        m_fp->instance->receive({u"pzbt:%3Cto%20url=%22https://x.example/%22%20silent=%22true%22/%3E"_s});
        mainShown = main->isVisible();
        main->frmBMprops()->hide();
    };
    main->Actn_NewBM->trigger();
    QVERIFY(!mainShown);
    QCOMPARE(m_dm->locateURL(u"https://x.example/"_s), kNoId);
    QVERIFY(m_app->data().commandsAccepted);
    // Accepted again afterwards.
    m_fp->instance->receive({u"pzbt:%3Cto%20url=%22https://x.example/%22%20silent=%22true%22/%3E"_s});
    QVERIFY(m_dm->locateURL(u"https://x.example/"_s) > 0);
}

void tst_crkApp::signalWhileQuestionOpen()
{
    // Exit asks qCouldNotSaveCloseAnyway in a real message box over the main window; SIGTERM arrives while
    // it is open: the program closes without questions and exits 1, and nothing is freed under the box.
    const QString data = m_dir->filePath(u"broken.xzbt"_s);
    QVERIFY(writeWholeFile(data, "<zorbithBookmarks><bookm"));
    writeIni("lastLoadedFile=" + data.toUtf8() + "\r\n");
    QVERIFY(start());
    m_app->frmMain()->show();
    QApplication::setActiveWindow(m_app->frmMain());
    QTRY_COMPARE(QApplication::activeWindow(), m_app->frmMain());
    MessageBoxSink boxes;
    Messages::setSink(&boxes);
    bool boxSeen = false;
    // The timer fires after 50 ms while Ende is blocked in the modal question box. It checks that
    // the box is the active modal widget over the main window, then raises SIGTERM from inside
    // that loop.
    QTimer::singleShot(50, this, [&] {
        QWidget *box = QApplication::activeModalWidget();
        boxSeen = box && box->parentWidget() == m_app->frmMain();
        m_fp->signalHandler->raise(SIGTERM);
    });
    // Returns only after the signal has ended the box. The program is terminating, the exit code
    // is 1 and the broken file is unchanged.
    m_app->Ende();
    QVERIFY(boxSeen);
    QVERIFY(m_app->terminating());
    QCOMPARE(m_app->exitCode(), 1);
    QCOMPARE(readWholeFile(data), u"<zorbithBookmarks><bookm"_s);
    m_app.reset();
    // Clears the sink, since boxes is a local object that goes away when the test returns.
    Messages::setSink(nullptr);
}

QTEST_MAIN(tst_crkApp)
#include "tst_crkApp.moc"
