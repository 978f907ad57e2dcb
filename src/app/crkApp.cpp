#include "app/crkApp.h"

#include "app/crkAbout.h"
#include "app/crkDM.h"
#include "app/crkTools.h"
#include "app/crkTools_legacy.h"
#include "app/crkTools_localize.h"
#include "base/crkMessages.h"
#include "base/zbtOptions.h"
#include "base/zbtProtocol.h"
#include "importexport/crkImport.h"
#include "mainwin/crkMain.h"
#include "platform/zbtDesktop.h"
#include "platform/zbtPlatform.h"
#include "platform/zbtTray.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QLoggingCategory>
#include <QMenu>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSessionManager>
#include <QThread>
#include <QUrl>
#include <QVBoxLayout>

#include <cmath>

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcApp, "zbt.app", QtWarningMsg)

namespace {
TfrmApp *g_frmApp = nullptr;

} // namespace

TfrmApp *TfrmApp::instance()
{
    return g_frmApp;
}

TfrmApp::TfrmApp(TDM &dm, TPlatform &platform, TAppEnvironment env)
    : m_dm(dm)
    , m_platform(platform)
    , m_env(std::move(env))
    , m_data(dm)
{
    setObjectName(u"frmApp"_s);
    setWindowTitle(u"Zorbith"_s);
    g_frmApp = this;
    m_data.onBusyChanged = [](bool busy) {
        if (busy)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    };
    m_data.loadOldVTData
        = [this](const QString &path, const QString &newPath) { LoadOldVTData(m_data, path, newPath); };
}

TfrmApp::~TfrmApp()
{
    // Destroy.
    EndeAktionen();
    if (!m_data.exitSaveDone && m_startupDone)
        m_data.SaveData(saveNormal);
    delete m_main.data();
    delete m_about.data();
    if (g_frmApp == this)
        g_frmApp = nullptr;
}

// ---- start-up -------------------------------------------------------------------------------------

bool TfrmApp::FormCreate()
{
    // Single instance: a second process hands its parameters over and ends, touching no file.
    if (m_platform.instance && !m_platform.instance->becomePrimary()) {
        const bool handed = m_platform.instance->sendToPrimary(m_env.params);
        if (!handed)
            qWarning("Zorbith is running but did not take the parameters");
        m_exitCode = handed ? 0 : 1;
        return false;
    }
    if (m_platform.instance)
        m_platform.instance->onReceived = [this](const QStringList &p) { JvAppInstances1CmdLineReceived(p); };

    // 1. (A named mutex "Zorbith" serves installers on Windows; the lock above is ours.)
    buildTrayMenu();
    if (m_platform.tray) {
        m_platform.tray->onLeftClick = [this] { showMainAction(); };
        m_platform.tray->activate(u"Zorbith"_s, m_trayMenu);
    }
    if (m_platform.signalHandler) {
        m_platform.signalHandler->onSignal = [this](int sig) { shutdownUnattended(sig); };
        m_platform.signalHandler->install();
    }
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager &) { shutdownUnattended(0); });
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
        if (s == Qt::ApplicationInactive)
            applicationDeactivated();
    });
    QCoreApplication::processEvents();
    if (m_terminating)
        return false;

    // 2. Start flags and the command line.
    m_data.commandsAccepted = false;
    m_data.firstRun = false;
    m_cmd = parseCommandLine(m_env.params);
    m_data.paths.portableMode = m_cmd.portable;

    // 3. The program folder; the user application data folder.
    m_data.paths.programFolder = withTrailingSeparator(
        m_env.programFolder.isEmpty() ? QCoreApplication::applicationDirPath() : m_env.programFolder);
    m_data.paths.appDataFolder
        = m_env.appDataFolder.isEmpty() ? platformAppDataFolder() : withTrailingSeparator(m_env.appDataFolder);

    // 4. The settings file.
    RealFileSystem fs;
    m_settings = chooseSettingsPath(m_data.paths, m_cmd, fs, [] { return askYesNo(u"qUseSettingsFromCrk"_s); });
    m_data.settingsPath = m_settings.settingsPath;
    m_data.firstRun = m_settings.firstRun;

    // 5. Read it; restore every option.
    settingsStore().load(m_data.settingsPath);
    settingsStore().setReadOnly(m_settings.predecessor);
    appOptions().reset();
    appOptions().restore(settingsStore());

    // 6. Derived settings.
    deriveSettings();

    // 7. [later: the tools module (menu builders, legacy reader) is created here.]
    //    [later: the browser tools are created here; the browser definitions file is read and the browser
    //    table filled from the options.] Pending messages are processed after each.
    QCoreApplication::processEvents();

    // 8. Splash.
    if (m_env.showSplash)
        showSplash();

    // 9.-12. Loading and the windows; the clean-up of step 13 runs whatever happens here.
    try {
        if (!m_cmd.newFile)
            m_data.LoadData({});
        m_data.lastSaveTime = nowDate();
        createWindows();
        registerHotKeys();
    } catch (...) {
        cleanUpAfterLoading();
        throw;
    }
    cleanUpAfterLoading();
    if (m_terminating)
        return false;

    // 14. First start.
    if (m_data.firstRun && !firstStart())
        return false;

    // 15. The A-to-Z array of the loaded tags. [later: AccessTriangle visible := option ShowAccessTriangle.]
    m_dm.buildArrayKWsA2Z();

    // 16. The start command decides the main window.
    applyStartCommand();
    if (m_terminating)
        return false;

    // 17. [later: migration of the browser settings of older option versions (reads OptionsVersion,
    //     backs the settings file up as settingsPath + ".backupOnVersion2").]
    writeOption(u"OptionsVersion"_s, 2);
    m_startupDone = true;
    qCInfo(lcApp, "started; settings %s; data %s", qUtf8Printable(settingsStore().path()),
        qUtf8Printable(m_data.expandAppPath(m_data.defaultDataFileName())));
    return true;
}

void TfrmApp::buildTrayMenu()
{
    // Until the AccessTriangle's pop-up menu exists the icon offers the main window and Exit.
    m_trayMenu = new QMenu(this);
    m_trayMenu->setObjectName(u"PpMn_Tray"_s);
    auto *show = m_trayMenu->addAction(u"Zorbith"_s);
    show->setObjectName(u"MnIt_crannock"_s);
    QFont f = show->font();
    f.setBold(true);
    show->setFont(f);
    connect(show, &QAction::triggered, this, [this] { showMainAction(); });
    m_trayMenu->addSeparator();
    auto *exit = m_trayMenu->addAction(u"Exit"_s);
    exit->setObjectName(u"MnIt_Exit"_s);
    connect(exit, &QAction::triggered, this, [this] { Ende(); });
    localizeForm(this);
}

void TfrmApp::deriveSettings()
{
    // [later: the number of section-title icons.]
    m_a2zButtons = readOptionBool(u"A2ZButtonBarsCompact"_s, false) ? 12 : 26;
    const auto &stored = appOptions().listFont;
    if (stored) {
        QFont f(stored->name);
        if (stored->size > 0)
            f.setPointSize(stored->size);
        f.setBold(stored->bold());
        f.setItalic(stored->italic());
        f.setUnderline(stored->underline());
        f.setStrikeOut(stored->strikeOut());
        m_listFont = f;
    } else {
        m_listFont = QFontDatabase::systemFont(QFontDatabase::GeneralFont); // the system's icon font
    }
    setVTsDefaultNodeHeight();
}

void TfrmApp::setVTsDefaultNodeHeight()
{
    const int px = std::abs(QFontInfo(m_listFont).pixelSize());
    m_nodeHeight = int(std::trunc(px * 1.333));
}

void TfrmApp::showSplash()
{
    m_about = new TfrmAbout(this);
    m_about->setWindowFlag(Qt::Window);
    localizeForm(m_about);
    m_about->Bttn_OK->hide();
    m_about->Lbl_Action->setText(u"Initializing and loading data ..."_s);
    m_about->setWindowFlag(Qt::WindowStaysOnTopHint);
    m_about->show();
    m_about->repaint();
    QCoreApplication::processEvents();
}

void TfrmApp::createWindows()
{
    // Step 11: the windows in this order, pending messages processed after each.
    // [later: AccessTriangle TfrmAccess]
    auto *main = new TfrmMain(m_dm, m_data, this);
    m_main = main;
    main->takeOverHint = this;
    QCoreApplication::processEvents();
    main->frmBMprops();
    QCoreApplication::processEvents();
    // [later: tag properties TfrmKWprops]
    // [later: preferences TfrmPreferences]
    m_import = new TfrmImport(m_data, this);
    QCoreApplication::processEvents();
    // [later: browser details TfrmBrowserDetails]
    // [later: wait-for-browser TfrmWait4Br]
    // [later: tag set properties TfrmTSprops]
    // [later: bookmarklets TfrmBMlets]
    // [later: select tags TfrmSelectTags]
    // [later: browser icons]
}

TfrmImport *TfrmApp::frmImport() const
{
    return m_import;
}

void TfrmApp::registerHotKeys()
{
    // Step 12 [later: hot keys]: GlobalHotKey_ShowMain, GlobalHotKey_AccPopup and
    // GlobalHotkey_DirectTakeOver are registered here (readOptionInt; a stored empty text reads as 0 = none).
}

void TfrmApp::cleanUpAfterLoading()
{
    // 13.
    if (m_about) {
        m_about->Lbl_Action->clear();
        m_about->hide();
        m_about->Bttn_OK->show();
    }
    HideFromTaskBar();
    m_data.commandsAccepted = true;
    // Re-point the store at the system's own file; a predecessor's file is only read.
    if (!m_settings.ownPath.isEmpty() && m_settings.ownPath != settingsStore().path())
        settingsStore().pointAt(m_settings.ownPath);
    settingsStore().setReadOnly(false);
    persistLastLoadedFile();
}

void TfrmApp::persistLastLoadedFile()
{
    const QString v = readOptionText(u"lastLoadedFile"_s, u"(none)"_s);
    if (v == u"(none)"_s || settingsStore().path().isEmpty())
        return;
    if (settingsStore().value(OptionSet::kSection + u"\\lastLoadedFile"_s) == v)
        return;
    appOptions().saveOne(settingsStore(), u"lastLoadedFile"_s);
    settingsStore().save();
}

bool TfrmApp::firstStart()
{
    writeOption(u"DirectButtonsVisible"_s, false);
    TfrmFirstStart dlg(nullptr);
    localizeForm(&dlg);
    dlg.onHelp = [this] { showHelp(); };
    const int r = execModal(&dlg);
    if (m_terminating)
        return false;
    if (r != QDialog::Accepted) {
        m_data.firstRun = false;
        Ende();
        if (m_terminating)
            return false;
    } else {
        firstTimeAktionen();
    }
    m_data.commandsAccepted = true;
    return true;
}

void TfrmApp::firstTimeAktionen()
{
    // [later: window sizes scaled by pixels per inch / 96.]
    writeOption(u"OptionsVersion"_s, 2);
}

void TfrmApp::applyStartCommand()
{
    int r = pzbtAktionen(m_cmd.startCommand.value_or(QString()));
    if (m_cmd.newFile)
        r = pzbtShowMainWindow;
    bool visible = false;
    if (r == pzbtNoCommand)
        visible = readOptionBool(u"ShowAtStart"_s, true);
    else if (r == pzbtShowMainWindow)
        visible = true;
    if (m_main && visible)
        m_main->show();
    if (m_cmd.newFile) {
        // [later: the main window's New file command runs here (asks for a file name, empties the store
        // and saves).] Until then: an empty store that the next save writes.
        m_data.saveEnabled = true;
        m_data.lastFullSaveTime = nowDate();
    }
}

// ---- running -----------------------------------------------------------------------------------------

void TfrmApp::applicationDeactivated()
{
    if (m_startupDone && !m_closing)
        m_data.applicationDeactivated();
}

int TfrmApp::execModal(QDialog *dialog)
{
    QScopedValueRollback<bool> guard(m_data.commandsAccepted, false);
    if (execDialogHook)
        return execDialogHook(dialog);
    return dialog->exec();
}

void TfrmApp::JvAppInstances1CmdLineReceived(const QStringList &params)
{
    qCInfo(lcApp, "received %d parameter(s) from a second start", int(params.size()));
    const TCmdLineAction a = cmdLineReceivedAction(params, m_data.commandsAccepted);
    switch (a.kind) {
    case TCmdLineAction::Kind::Nothing:
        // Without a notification area (and without the AccessTriangle) a plain second start is the only way
        // back to a hidden main window.
        if (params.isEmpty() && m_data.commandsAccepted && !(m_platform.tray && m_platform.tray->isAvailable()))
            showMainAction();
        return;
    case TCmdLineAction::Kind::RunCommand:
        pzbtAktionen(a.command);
        return;
    case TCmdLineAction::Kind::DropAndShow: {
        qCInfo(lcApp, "command dropped: commands are not accepted now");
        TfrmMain *main = mainForm();
        if (main && main->propsDialogVisible() && !main->isVisible()) {
            main->frmBMprops()->raise();
            main->frmBMprops()->activateWindow();
        } else {
            showMainAction();
        }
        return;
    }
    }
}

int TfrmApp::pzbtAktionen(const QString &command)
{
    TPzbtHandlers h;
    h.takeOver = [this](const QString &c) {
        if (TfrmMain *main = mainForm())
            main->takeOverCommand(c);
    };
    h.showMain = [this](const QString &c) {
        if (TfrmMain *main = mainForm())
            main->showMainCommand(c);
    };
    // Until the AccessTriangle exists its pop-up menu is the tray menu.
    h.accessPopup = [this] {
        if (m_trayMenu)
            m_trayMenu->popup(QCursor::pos());
    };
    return ::pzbtAktionen(command, h);
}

TfrmMain *TfrmApp::mainForm() const
{
    return qobject_cast<TfrmMain *>(m_main.data());
}

void TfrmApp::showTakeOverSuccessHint(const QString &text)
{
    qCInfo(lcApp, "take-over hint: %s", qUtf8Printable(QString(text).replace(u"\r\n"_s, u" "_s)));
    if (m_main && m_main->isVisible())
        return;
    if (m_platform.tray && m_platform.tray->isAvailable())
        m_platform.tray->showMessage(u"Zorbith"_s, text);
}

void TfrmApp::showMainAction()
{
    if (!m_main)
        return;
    m_main->show();
    m_main->raise();
    m_main->activateWindow();
    qCInfo(lcApp, "main window shown");
}

void TfrmApp::bringAppToFront()
{
    // First visible of: bookmark properties, bookmarklets, tag properties, preferences [later issues], main.
    TfrmMain *main = mainForm();
    QWidget *props = main && main->propsDialogVisible() ? main->frmBMprops() : nullptr;
    for (QWidget *w : {props, m_main.data()}) {
        if (w && w->isVisible()) {
            w->raise();
            w->activateWindow();
            return;
        }
    }
}

void TfrmApp::FocusAbgebenIfOnlyAccTr()
{
    // On X11 the window manager gives the focus back when our last window hides; nothing to do here.
}

QString TfrmApp::helpFile() const
{
    const QString beside = m_data.paths.programFolder + u"help/index.html"_s;
    const QString shared = QDir::cleanPath(m_data.paths.programFolder + u"../share/zorbith/help/index.html"_s);
    return !QFileInfo::exists(beside) && QFileInfo::exists(shared) ? shared : beside;
}

void TfrmApp::showHelp(int context)
{
    const QString file = helpFile();
    if (QFileInfo::exists(file)) {
        // The page of the topic: context numbers above 1000 are a control's, its topic is the tenth.
        QUrl url = QUrl::fromLocalFile(file);
        if (context > 0)
            url.setFragment(u"ctx"_s + QString::number(context > 1000 ? context / 10 : context));
        Desktop::openWithDefaultHandler(url.toString());
        return;
    }
    if (m_helpMissingReported)
        return;
    m_helpMissingReported = true;
    showText1(u"MsgDateiNotFound"_s, QDir::toNativeSeparators(file));
}

// ---- shutdown -----------------------------------------------------------------------------------

void TfrmApp::closeEvent(QCloseEvent *event)
{
    event->ignore();
    Ende();
}

void TfrmApp::Ende()
{
    if (m_closing || m_terminating)
        return;
    m_closing = true;
    const bool ok = closeQuery(true);
    m_closing = false;
    if (!ok)
        return;
    EndeAktionen();
    qCInfo(lcApp, "closing on Exit");
    quitWith(m_exitCode);
}

bool TfrmApp::closeQuery(bool interactive)
{
    // 1. Options, list font and the placements of the windows that were shown; the settings file.
    //    [later: FormStorageSavePlacement of the AccessTriangle, the main window and the
    //    bookmark properties dialog, each only if shown.]
    if (TfrmMain *main = mainForm(); main && main->propsDialogVisible())
        main->frmBMprops()->reject();
    if (TfrmMain *main = mainForm()) {
        main->frmBMprops()->saveSettings();
        main->storeSettings();
    }
    if (!m_settings.ownPath.isEmpty() || !settingsStore().isReadOnly())
        saveOptionSet();
    if (m_data.SaveData(saveNormal))
        return true;
    if (interactive) {
        if (!askOkCancel(u"qCouldNotSaveCloseAnyway"_s))
            return false;
        m_data.exitSaveDone = true;
        return true;
    }
    // Nobody can answer: keep what can be kept in the autosave file and end with an error code.
    if (m_data.saveEnabled)
        m_data.SaveData(saveAutoSave);
    m_data.exitSaveDone = true;
    m_exitCode = 1;
    return true;
}

void TfrmApp::EndeAktionen()
{
    if (m_endeAktionenDone)
        return;
    m_endeAktionenDone = true;
    m_data.shutdownDone = true;
    // The windows are hidden here and freed when the form is destroyed: EndeAktionen may run inside an
    // event loop of one of them (a signal arriving while a question is open), which must not lose its window.
    // [later: free the tools module and the browser tools.]
    if (m_about)
        m_about->hide();
    // [later: AccessTriangle placement saved if shown, then freed.] [later: the same for the main
    // window.] [later: the same for the bookmark properties dialog.]
    if (m_main)
        m_main->hide();
    if (settingsStore().isModified() && !settingsStore().isReadOnly())
        settingsStore().save();
    // [The remaining dialogs are freed here.]
    if (m_platform.tray)
        m_platform.tray->deactivate();
}

void TfrmApp::shutdownUnattended(int reason)
{
    if (m_terminating)
        return;
    qCInfo(lcApp, "closing on %s", reason ? qPrintable(u"signal "_s + QString::number(reason)) : "session end");
    // No questions: messages go to the log while closing.
    Messages::setSink(nullptr);
    Messages::presetAnswers({});
    m_closing = true;
    closeQuery(false);
    EndeAktionen();
    quitWith(m_exitCode);
}

void TfrmApp::quitWith(int code)
{
    m_exitCode = code;
    m_terminating = true;
    // Ends every running event loop; with none running (start-up) main() sees terminating() instead.
    if (QThread::currentThread()->loopLevel() > 0)
        QCoreApplication::exit(code);
}
