#include "app/crkApp.h"

#include "access/crkAccess.h"
#include "app/crkAbout.h"
#include "app/crkDM.h"
#include "app/crkTools.h"
#include "app/crkTools_legacy.h"
#include "app/crkTools_localize.h"
#include "app/crkTools_menus.h"
#include "app/zbtHelp.h"
#include "app/zbtPlacement.h"
#include "app/zbtResources.h"
#include "base/crkMessages.h"
#include "base/zbtOptions.h"
#include "base/zbtProtocol.h"
#include "base/zbtSafeFile.h"
#include "bookmarklets/zbtBMlets.h"
#include "browser/crkBrIcons.h"
#include "browser/crkBrTools.h"
#include "browser/crkBrwDet.h"
#include "browser/crkWait4Br.h"
#include "importexport/crkImport.h"
#include "mainwin/crkMain.h"
#include "platform/zbtAutostart.h"
#include "platform/zbtPlatform.h"
#include "platform/zbtSchemeHandler.h"
#include "platform/zbtTray.h"
#include "prefs/crkPrefs.h"
#include "prefs/zbtPrefsCore.h"
#include "tagsui/zbtSelectTags.h"
#include "tagsui/zbtTagDialogs.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QLoggingCategory>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSessionManager>
#include <QStandardPaths>
#include <QStatusBar>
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
    delete m_access.data();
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
        if (!m_platform.instance->problem().isEmpty())
            showText1(u"msgSingleInstanceUnsafe"_s, m_platform.instance->problem());
        else if (!handed)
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
        else if (s == Qt::ApplicationActive && m_startupDone && !m_closing && m_data.commandsAccepted)
            m_data.applicationActivated();
    });
    // A data file changed elsewhere and taken in: the status bar says so and the list shows the new state.
    m_data.onNotice = [this](const QString &text) {
        if (auto *main = qobject_cast<TfrmMain *>(m_main.data())) {
            main->statusBar()->showMessage(text, 15000);
            main->UpdateAll(smKeep);
        }
    };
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
    // Delivered files: beside the binary first, then the installed data folder.
    appResources().setPlaces({m_data.paths.programFolder, installedShareFolder(m_data.paths.programFolder),
        withTrailingSeparator(
            m_env.executableFolder.isEmpty() ? QCoreApplication::applicationDirPath() : m_env.executableFolder)});
    {
        RealFileSystem fs;
        m_dm.templatePath = appResources().find(u"zbtTemplate"_s, fs).path; // optional: no message when missing
    }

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

    // 7. The browser tools (the menu builders and the legacy reader need no set-up); pending messages are
    //    processed after each.
    QCoreApplication::processEvents();
    createBrowserTools();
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

    // 15. The A-to-Z array of the loaded tags; the AccessTriangle.
    m_dm.buildArrayKWsA2Z();
    showHideAccessTriangle();

    // 16. The start command decides the main window.
    applyStartCommand();
    if (m_terminating)
        return false;

    // 17. The browser settings of older option versions were converted before the slots were built (step 7).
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
    // The section titles' icon count is read by the bookmark list from the options whenever it shows.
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
    m_access = new TfrmAccess(nullptr);
    connect(m_access, &TfrmAccess::mainImageClicked, this, [this] { JvImg_MainImageClick(); });
    connect(m_access, &TfrmAccess::preferencesRequested, this, [this] { showPreferences(); });
    connect(m_access, &TfrmAccess::helpRequested, this, [this] { showHelp(); });
    connect(m_access, &TfrmAccess::exitRequested, this, [this] { Ende(); });
    connect(m_access, &TfrmAccess::menuAboutToShow, this, [this](QMenu *menu) { buildAccessMenu(menu); });
    connect(m_access, &TfrmAccess::dropped, this, [this](const QMimeData *mime) {
        if (TfrmMain *main = mainForm())
            main->takeOverDropped(mime);
    });
    if (m_platform.tray) {
        // The triangle's menu is the icon's menu from now on.
        m_platform.tray->deactivate();
        m_platform.tray->activate(u"Zorbith"_s, m_access->PpMn_AccTr);
    }
    QCoreApplication::processEvents();
    auto *main = new TfrmMain(m_dm, m_data, this);
    m_main = main;
    main->takeOverHint = this;
    main->browserLinks = this;
    QCoreApplication::processEvents();
    main->frmBMprops();
    // The list's Open command and the bookmark menu's open entries: the configured browsers; visits count
    // only for what was handed over.
    main->browserOpen = this;
    connect(m_brTools, &TBrTools::bookmarksOpened, main, [main] { main->bookmarksOpened(); });
    QCoreApplication::processEvents();
    // The tag dialogs are created with the other dialogs below (TagDialogs::create).
    m_prefs = new TfrmPreferences(this);
    m_prefs->setWindowFlag(Qt::Window);
    connect(m_prefs, &TfrmPreferences::helpRequested, this, [this] { showHelp(); });
    connect(m_prefs, &TfrmPreferences::optionsApplied, this, [this] { preferencesApplied(); });
    connect(m_prefs, &TfrmPreferences::detailsRequested, this, [this](int slot) {
        // The details dialog edits the slot as the page shows it; OK writes it back there.
        if (!m_brDetails)
            return;
        TBrowserSlotPage page = m_prefs->slotPage(slot);
        m_brDetails->setSlot(slot, m_prefs->slotType(slot), page);
        if (execModalPlaced(m_brDetails) == QDialog::Accepted) {
            m_brDetails->ApplyChanges(page);
            m_prefs->setSlotPage(slot, page);
        }
    });
    QCoreApplication::processEvents();
    m_import = new TfrmImport(m_data, this);
    QCoreApplication::processEvents();
    m_brDetails = new TfrmBrowserDetails(m_brTools->defs, m_data.paths, this);
    connect(m_brDetails, &TfrmBrowserDetails::helpRequested, this, [this](int c) { showHelp(c); });
    QCoreApplication::processEvents();
    m_wait4Br = new TfrmWait4Br(*m_brTools, this);
    QCoreApplication::processEvents();
    m_bmlets = new TfrmBMlets(this);
    m_bmlets->setWindowFlag(Qt::Window);
    m_bmlets->tagChooser = this;
    connect(m_bmlets, &TfrmBMlets::helpRequested, this, [this] { showHelp(70); });
    connect(m_bmlets, &TfrmBMlets::openPageRequested, this, [this](const QString &page, int slot) {
        const QString url = QUrl::fromLocalFile(page).toString();
        if (slot == 0)
            m_brTools->openURLinSysDefaultBrowser(url);
        else
            m_brTools->openURLinBrowser(url, slot, m_brTools->brData[size_t(slot)].dfltOpen, true);
    });
    QCoreApplication::processEvents();
    // The tag dialog, the tag set dialog and the select-tags dialog.
    TagDialogs::create(m_dm, this);
    QCoreApplication::processEvents();
    getBrowserIcons(m_brTools->brData, m_data.paths, *m_brIcons);
}
TBrTools *TfrmApp::brTools() const
{
    return m_brTools;
}

const TBrowserIcons &TfrmApp::browserIcons() const
{
    return *m_brIcons;
}

TfrmWait4Br *TfrmApp::frmWait4Br() const
{
    return m_wait4Br;
}

TfrmBrowserDetails *TfrmApp::frmBrowserDetails() const
{
    return m_brDetails;
}

void TfrmApp::createBrowserTools()
{
    m_brTools = new TBrTools(m_platform.browserOs, this);
    m_brTools->paths = m_data.paths;
    m_brIcons = std::make_unique<TBrowserIcons>();
    // The program folder's file, else the installed one; a missing one is reported once and the table stays
    // empty. A file that is there but unusable is reported by the reader.
    const QString defs
        = appResources().findOrReport(u"zbtBrowsers.ini"_s, u"msgBrowsersIniNotFound"_s, RealFileSystem());
    if (!defs.isEmpty())
        m_brTools->readBrowserIni(defs);
    // Converted before the slots are built, so this very run uses the converted settings. A first run has
    // nothing to convert.
    if (!m_data.firstRun)
        transferOldBrSettings(appOptions(), settingsStore().path(), [] { showText(u"msgTransferBrSettings"_s); });
    m_brTools->arrayBrDataFromOpts(appOptions());
    connect(m_brTools, &TBrTools::visitsChanged, this, [this] { m_data.visitsModified = true; });
}

TfrmImport *TfrmApp::frmImport() const
{
    return m_import;
}

void TfrmApp::registerHotKeys()
{
    IGlobalHotKeys *keys = m_platform.hotKeys.get();
    if (!keys)
        return;
    if (!m_hotKeysConnected) {
        m_hotKeysConnected = true;
        connect(keys, &IGlobalHotKeys::activated, this, [this](THotKey id) {
            switch (id) {
            case THotKey::ShowMain:
                GlobalHotkey_ShowMainHotKey();
                break;
            case THotKey::AccPopup:
                GlobalHotkey_AccPopupHotKey();
                break;
            case THotKey::DirectTakeOver:
                GlobalHotkey_DirectTakeOverHotKey();
                break;
            }
        });
    }
    // A stored empty text reads as 0: no hot key.
    keys->registerHotKey(THotKey::ShowMain, readOptionInt(u"GlobalHotKey_ShowMain"_s, 0));
    keys->registerHotKey(THotKey::AccPopup, readOptionInt(u"GlobalHotKey_AccPopup"_s, 0));
    keys->registerHotKey(THotKey::DirectTakeOver, readOptionInt(u"GlobalHotkey_DirectTakeOver"_s, 0));
}

void TfrmApp::suspendHotKeys()
{
    if (m_platform.hotKeys)
        m_platform.hotKeys->unregisterAll();
}

void TfrmApp::GlobalHotkey_ShowMainHotKey()
{
    qCInfo(lcApp, "hot key: show main window");
    showMainAction();
    bringAppToFront();
}

void TfrmApp::GlobalHotkey_AccPopupHotKey()
{
    qCInfo(lcApp, "hot key: AccessTriangle menu");
    if (m_access && accessTrianglePossible())
        m_access->popupAtPopupPoint();
    else if (QMenu *menu = trayMenu())
        menu->popup(QCursor::pos());
}

QMenu *TfrmApp::trayMenu() const
{
    return m_access ? m_access->PpMn_AccTr : m_trayMenu.data();
}

TfrmAccess *TfrmApp::frmAccess() const
{
    return m_access;
}

bool TfrmApp::accessTrianglePossible() const
{
    return QGuiApplication::platformName() == u"xcb"_s;
}

void TfrmApp::showHideAccessTriangle()
{
    if (!m_access)
        return;
    const bool show = readOptionBool(u"ShowAccessTriangle"_s, true) && accessTrianglePossible();
    m_access->setVisible(show);
}

void TfrmApp::JvImg_MainImageClick()
{
    if (m_main && m_main->isVisible())
        bringAppToFront();
    else
        showMainAction();
}

void TfrmApp::GlobalHotkey_DirectTakeOverHotKey()
{
    qCInfo(lcApp, "hot key: take over from the active browser");
    const int slot = m_brTools ? m_brTools->browserOfForegroundWindow() : -1;
    if (slot >= 1 && slot <= kBrowserSlots) {
        if (TfrmMain *main = mainForm())
            main->BMfromBrowser(slot);
        return;
    }
    // No configured browser owns the foreground window.
    showMainAction();
    showText(u"msgShortcutBrNotRecognized"_s);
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
    dlg.onHelp = [this] { showHelp(HelpContext::kFirstStart); };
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
        const bool registerHandler = dlg.ChkBx_RegisterPzbt->isChecked();
        writeOption(u"RegisterPzbtHandler"_s, registerHandler);
        if (registerHandler)
            registerPzbtHandler(false);
    }
    m_data.commandsAccepted = true;
    return true;
}

void TfrmApp::firstTimeAktionen()
{
    // Window sizes need no scaling by pixels per inch here: the toolkit scales them with the screen.
    // The installed browsers fill the slots before the preferences dialog shows them.
    m_brTools->Browserpaths2mtbl();
    m_brTools->autoSetBrowsers(appOptions());
    getBrowserIcons(m_brTools->brData, m_data.paths, *m_brIcons);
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
    if (TfrmMain *main = mainForm(); m_cmd.newFile && main) {
        // Nothing was loaded, so saving stays off until the new file is chosen: an empty store must never be
        // written over the last file. Cancelled, nothing is written until a file is loaded or created.
        m_data.saveEnabled = false;
        main->Actn_newFileExecute();
        m_data.lastFullSaveTime = nowDate();
    }
}

TfrmBMlets *TfrmApp::frmBMlets() const
{
    return m_bmlets;
}

void TfrmApp::showBMlets()
{
    if (!m_bmlets)
        return;
    // Each browser reads the page from a folder it can reach.
    const QString defaultBrowser = QStandardPaths::findExecutable(u"x-www-browser"_s);
    m_bmlets->pageFolder = bmletsPageFolder(isSandboxedBrowser(defaultBrowser));
    QList<TBMletBrowser> browsers;
    for (int slot = 1; slot <= kBrowserSlots; ++slot) {
        const TBrowserData &b = m_brTools->brData[size_t(slot)];
        if (b.active)
            browsers.append({slot, b.nickname, bmletsPageFolder(isSandboxedBrowser(m_brTools->resolvedExe(slot)))});
    }
    m_bmlets->FormShow(browsers, readOptionInt(u"OpenInBrowser"_s, 0));
    execModalPlaced(m_bmlets);
}

std::optional<QStringList> TfrmApp::chooseTags(const QStringList &current, const QPoint &centre)
{
    TtagZset set;
    for (const QString &name : current) {
        const TId t = m_dm.arrayLocateKWinKWs(name);
        if (t > 0) {
            TfilterZeile row;
            row.tags = {t};
            set.rows.append(row);
        }
    }
    if (!runSelectTags(m_dm, set, m_bmlets, centre))
        return std::nullopt;
    QStringList names;
    for (const TfilterZeile &z : std::as_const(set.rows))
        for (TId t : z.tags)
            if (t > 0 && t < m_dm.countKWslots())
                names << m_dm.KW(t).title;
    return names;
}

void TfrmApp::buildAccessMenu(QMenu *menu)
{
    TfrmMain *main = mainForm();
    if (!main)
        return;
    // 1. Take-over entries at the top; the sources found are the browsers with a page and the clipboard.
    main->PpMn_TakeOverItems(menu, nullptr, 0, tmkNew);
    int sources = 0;
    for (int s = 1; s <= TfrmMain::kClipboardSlot; ++s)
        if (!main->linkSlots[size_t(s)].currentURL.trimmed().isEmpty())
            ++sources;
    // 3. "Open in" entries right after the second separator.
    const QList<QAction *> actions = menu->actions();
    int at = int(actions.size());
    for (int i = 0; i < actions.size(); ++i)
        if (actions.at(i)->objectName() == u"MnIt_Trenner2"_s)
            at = i + 1;
    PpMn_OpenInItems(menu, at, sources);
}

void TfrmApp::PpMn_OpenInItems(QMenu *menu, int insertIndex, int n)
{
    TfrmMain *main = mainForm();
    if (!main || !m_brTools)
        return;
    const QString itemName = u"MnIt_"_s + menu->objectName() + u"OpenInBrowser"_s;
    const QString groupName = u"MnGr_"_s + menu->objectName() + u"OpenInBrowser"_s;
    // 1. The entries of the last opening go.
    const QList<QAction *> old = menu->actions();
    for (QAction *a : old) {
        if (a->objectName().contains(itemName) || (a->menu() && a->menu()->objectName().contains(groupName))) {
            menu->removeAction(a);
            if (a->menu())
                a->menu()->deleteLater();
            else
                a->deleteLater();
        }
    }
    const auto &links = main->linkSlots;
    auto hasPage = [&](int s) { return !links[size_t(s)].currentURL.trimmed().isEmpty(); };
    auto isTarget = [&](int b) {
        const TBrowserData &d = m_brTools->brData[size_t(b)];
        return d.active && readOptionInt(browserOption(b, u"dfltOpen"_s), 0) != 0;
    };
    auto icon = [&](int b) {
        const qint32 i = m_brTools->brData[size_t(b)].iconIndex;
        return i >= 0 && i < m_brIcons->plain.size() ? m_brIcons->plain.at(i) : QIcon();
    };
    const QString openIn = getText(u"mnOpenInBrowserPrefix"_s);
    QList<QAction *> created;
    auto item = [&](QObject *parent, const QString &caption, const QString &name, int tag) {
        auto *a = new QAction(caption, parent);
        a->setObjectName(name);
        a->setData(tag);
        connect(a, &QAction::triggered, this, [this, tag] { open_In_(tag); });
        return a;
    };
    if (n == 1) {
        int s = 0;
        for (int k = 1; k <= TfrmMain::kClipboardSlot && s == 0; ++k)
            if (hasPage(k))
                s = k;
        for (int b = 1; b <= kBrowserSlots && s > 0; ++b) {
            if (!isTarget(b) || hasPage(b))
                continue;
            QAction *a
                = item(menu, openIn + m_brTools->brData[size_t(b)].nickname, itemName + QString::number(b), b + 10 * s);
            a->setIcon(icon(b));
            created << a;
        }
    } else {
        for (int b = 1; b <= kBrowserSlots; ++b) {
            if (!isTarget(b))
                continue;
            QList<int> from;
            for (int s = 1; s <= TfrmMain::kClipboardSlot; ++s)
                if (s != b && hasPage(s) && (s == TfrmMain::kClipboardSlot || m_brTools->brData[size_t(s)].active))
                    from << s;
            if (from.isEmpty())
                continue;
            const QString nick = m_brTools->brData[size_t(b)].nickname;
            if (from.size() == 1) {
                const int s = from.first();
                QAction *a = item(menu, openIn + nick + u" : "_s + shortMenuCaption(links[size_t(s)].currentTitle),
                    itemName + QString::number(b), b + 10 * s);
                a->setIcon(icon(b));
                created << a;
                continue;
            }
            auto *sub = new QMenu(openIn + nick, menu);
            sub->setObjectName(groupName + QString::number(b));
            sub->setIcon(icon(b));
            for (int s : std::as_const(from))
                sub->addAction(item(sub, shortMenuCaption(links[size_t(s)].currentTitle),
                    itemName + QString::number(b) + u"_"_s + QString::number(s), b + 10 * s));
            created << sub->menuAction();
        }
    }
    // 4. One after another from the insert index.
    const QList<QAction *> now = menu->actions();
    QAction *before = insertIndex >= 0 && insertIndex < now.size() ? now.at(insertIndex) : nullptr;
    for (QAction *a : std::as_const(created))
        menu->insertAction(before, a);
}

QList<TBrowserOpenEntry> TfrmApp::browserOpenEntries()
{
    QList<TBrowserOpenEntry> entries;
    if (!m_brTools)
        return entries;
    const int dflt = readOptionInt(u"OpenInBrowser"_s, 0);
    const QString openIn = getText(u"mnOpenInBrowserPrefix"_s);
    for (int n = 1; n <= kBrowserSlots; ++n) {
        const TBrowserData &d = m_brTools->brData[size_t(n)];
        if (!d.active)
            continue;
        const int manner = d.dfltOpen == 0 ? 1 : d.dfltOpen;
        const qint32 i = d.iconIndex;
        const QIcon icon = i >= 0 && i < m_brIcons->plain.size() ? m_brIcons->plain.at(i) : QIcon();
        const std::array<std::pair<const QString *, int>, 3> kinds {
            {{&d.methodOpen, -n}, {&d.methodOpenNewT, n}, {&d.methodOpenNewW, n + 10}}};
        const std::array<QString, 3> suffixes {
            QString(), getText(u"mnOpenInNewTabSuffix"_s), getText(u"mnOpenInNewWindowSuffix"_s)};
        for (int k = 0; k < 3; ++k) {
            const QString &method = *kinds[size_t(k)].first;
            if (method.isEmpty() || method == kNone)
                continue;
            entries.append({kinds[size_t(k)].second, openIn + d.nickname + suffixes[size_t(k)], icon,
                n == dflt && k + 1 == manner});
        }
    }
    return entries;
}

void TfrmApp::openBMsInBrowser(const TIdList &bookmarks, int tag)
{
    int slot = 0;
    int kind = 0;
    if (!m_brTools || !slotAndKindFromMenuTag(tag, slot, kind))
        return;
    if (slot == 0) {
        if (TfrmMain *main = mainForm())
            main->openURLsInSysDefaultBrowser(bookmarks);
        return;
    }
    m_brTools->openBMsInBrowser(m_dm, bookmarks, slot, kind);
}

void TfrmApp::openURLsInCrkDefaultBrowser(const TIdList &bookmarks)
{
    if (m_brTools)
        m_brTools->openURLsInCrkDefaultBrowser(m_dm, bookmarks, appOptions());
}

bool TfrmApp::openURLInDefaultBrowser(const QString &url)
{
    if (!m_brTools)
        return false;
    const int slot = readOptionInt(u"OpenInBrowser"_s, 0);
    if (slot < 1 || slot > kBrowserSlots) {
        if (TfrmMain *main = mainForm())
            return main->openURLinSysDefaultBrowser(url);
        return m_brTools->openURLinSysDefaultBrowser(url);
    }
    // A browser being started reports its failure itself when the wait ends.
    return m_brTools->openURLinBrowser(url, slot, m_brTools->brData[size_t(slot)].dfltOpen, true)
        != TOpenResult::Failed;
}

void TfrmApp::open_In_(int tag)
{
    const QString digits = QString::number(tag);
    const int s = digits.left(1).toInt();
    const int b = digits.right(1).toInt();
    TfrmMain *main = mainForm();
    if (s <= 0 || b <= 0 || b > kBrowserSlots || !main || !m_brTools)
        return;
    const QString url = main->linkSlots[size_t(s)].currentURL;
    m_brTools->openURLinBrowser(url, b, m_brTools->brData[size_t(b)].dfltOpen, true);
}

void TfrmApp::preferencesApplied()
{
    // 7. The browser slots, the section-title icons, tool buttons and browser icons; 8. the triangle;
    // 9. fonts and row height.
    deriveSettings();
    if (m_brTools) {
        m_brTools->arrayBrDataFromOpts(appOptions());
        getBrowserIcons(m_brTools->brData, m_data.paths, *m_brIcons);
    }
    if (TfrmMain *main = mainForm())
        main->applyPreferences(m_listFont, m_nodeHeight);
    showHideAccessTriangle();
}

TfrmPreferences *TfrmApp::frmPreferences() const
{
    return m_prefs;
}

void TfrmApp::showPreferences()
{
    if (!m_prefs)
        return;
    suspendHotKeys();
    if (m_prefs->autostartFile.isEmpty())
        m_prefs->autostartFile = systemAutostartPath();
    m_prefs->programPath = QCoreApplication::applicationFilePath();
    m_prefs->portableMode = m_data.paths.portableMode;
    m_prefs->settingsPath = settingsStore().path();
    m_prefs->listFont = m_listFont;
    QStringList types;
    if (m_brTools) {
        m_brTools->Browserpaths2mtbl();
        m_prefs->browserTypeIcons.clear();
        for (const BrowserDefinition &d : m_brTools->defs.rows()) {
            types << d.BrowserTyp;
            if (!d.Path.trimmed().isEmpty())
                m_prefs->browserTypeIcons.insert(d.BrowserTyp, browserExecutableIcon(d.Path));
        }
        m_prefs->defs = &m_brTools->defs;
    }
    m_prefs->browserTypes = types;
    m_prefs->FormShow();
    if (execModalPlaced(m_prefs) == QDialog::Accepted) {
        m_prefs->ApplyChanges();
        saveOptionSet();
    } else if (m_brTools) {
        checkDefaultBrowser(appOptions(), m_data.paths);
    }
    registerHotKeys();
}

// ---- running -----------------------------------------------------------------------------------------

void TfrmApp::applicationDeactivated()
{
    if (m_startupDone && !m_closing)
        m_data.applicationDeactivated();
}

int TfrmApp::execModalPlaced(QDialog *dialog)
{
    restoreWindowPlacement(dialog, dialog->objectName());
    const int result = execModal(dialog);
    saveWindowPlacement(dialog, dialog->objectName());
    return result;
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
        qCInfo(lcApp, "command from a second start: %s", qUtf8Printable(a.command));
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
    h.accessPopup = [this] { GlobalHotkey_AccPopupHotKey(); };
    return ::pzbtAktionen(command, h);
}

TfrmMain *TfrmApp::mainForm() const
{
    return qobject_cast<TfrmMain *>(m_main.data());
}

namespace {
void copyBrowserSlot(const TBrowserData &b, TLinkSlot &link)
{
    link.active = b.active;
    link.currentURL = b.currentURL;
    link.currentTitle = b.currentTitle;
    link.comment.clear();
}
} // namespace

void TfrmApp::readURLsFromBrowsers(std::array<TLinkSlot, 7> &slots)
{
    if (!m_brTools)
        return;
    m_brTools->readURLsFromBrowsers();
    for (size_t slot = 1; slot <= 5; ++slot)
        copyBrowserSlot(m_brTools->brData[slot], slots[slot]);
}

bool TfrmApp::readURLFromBrowser(int slot, TLinkSlot &link)
{
    if (!m_brTools || slot < 1 || slot > 5)
        return false;
    const bool found = m_brTools->readURLFromBrowser(slot);
    copyBrowserSlot(m_brTools->brData[size_t(slot)], link);
    return found && !link.currentURL.isEmpty();
}

void TfrmApp::showTakeOverSuccessHint(const QString &text)
{
    qCInfo(lcApp, "take-over hint: %s", qUtf8Printable(QString(text).replace(u"\r\n"_s, u" "_s)));
    if (m_main && m_main->isVisible())
        return;
    // Beside the AccessTriangle; without it, a message of the notification icon.
    if (m_access && m_access->isVisible())
        m_access->showTakeOverSuccessHint(QString(text).replace(u"\r\n"_s, u"\n"_s));
    else if (m_platform.tray && m_platform.tray->isAvailable())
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
    // First visible of: bookmark properties, bookmarklets, tag properties, preferences, main.
    TfrmMain *main = mainForm();
    QWidget *props = main && main->propsDialogVisible() ? main->frmBMprops() : nullptr;
    for (QWidget *w :
        {props, static_cast<QWidget *>(m_bmlets.data()), static_cast<QWidget *>(m_prefs.data()), m_main.data()}) {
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

void TfrmApp::showHelp(int context)
{
    // The help folder missing is reported once per run; a page missing falls back to the contents.
    RealFileSystem fs;
    const QString folder = appResources().findOrReport(u"help"_s, u"MsgDateiNotFound"_s, fs);
    if (folder.isEmpty())
        return;
    const THelpTopic topic = helpTopic(context);
    const QString page = folder + u'/' + topic.page;
    QUrl url = QUrl::fromLocalFile(fs.fileExists(page) ? page : folder + u"/index.html"_s);
    if (fs.fileExists(page) && !topic.anchor.isEmpty())
        url.setFragment(topic.anchor);
    qCInfo(lcApp, "help: %s", qUtf8Printable(url.toString()));
    QUrl open = url;
    if (url.hasFragment()) {
        // xdg-open without a desktop environment drops the anchor of a local file; a small page in our private
        // temporary folder that forwards to it keeps the anchor on every desktop.
        const QString tmp = SafeFile::privateTempFolder();
        const QByteArray target = url.toEncoded().replace('&', "&amp;");
        const QByteArray html = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Zorbith Help</title>"
                                "<meta http-equiv=\"refresh\" content=\"0; url="
            + target + "\"></head><body><a href=\"" + target + "\">Zorbith Help</a></body></html>\n";
        const QString forward = tmp + u"/zbtHelp.htm"_s;
        if (!tmp.isEmpty() && SafeFile::writeAtomically(forward, html))
            open = QUrl::fromLocalFile(forward);
    }
    QDesktopServices::openUrl(open);
}

// ---- pzbt: links ------------------------------------------------------------------------------------

bool TfrmApp::registerPzbtHandler(bool confirm)
{
    THandlerResult r;
    if (m_platform.processes) {
        RealFileSystem fs;
        const QString program = QCoreApplication::applicationFilePath();
        const THandlerPlaces places
            = systemHandlerPlaces(program, installedShareFolder(m_data.paths.programFolder), m_data.paths.portableMode);
        r = ::registerPzbtHandler(places, fs, *m_platform.processes);
    } else {
        r.error = u"xdg-mime"_s;
    }
    qCInfo(lcApp, "pzbt: handler registration %s %s", r.ok ? "done" : "failed", qUtf8Printable(r.error));
    if (!r.ok)
        showText1(u"msgPzbtHandlerFailed"_s, r.error);
    else if (confirm)
        showText(u"msgPzbtHandlerDone"_s);
    return r.ok;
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
    if (m_access)
        m_access->FormStorageSavePlacement();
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
    // Their placements were saved by the close query.
    if (m_about)
        m_about->hide();
    if (m_main)
        m_main->hide();
    if (m_access)
        m_access->hide();
    if (settingsStore().isModified() && !settingsStore().isReadOnly())
        settingsStore().save();
    if (m_platform.tray)
        m_platform.tray->deactivate();
    suspendHotKeys();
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
