#pragma once
// TfrmApp: the hidden application form. It owns the start-up sequence, the data file life cycle
// (through TAppData), the shutdown, the single-instance hand-over and the notification-area icon. It is never
// shown; the user sees the main window, the AccessTriangle and the icon.

#include "app/crkAbout.h"
#include "app/crkAppData.h"
#include "base/zbtPaths.h"
#include "bookmarklets/zbtBMlets.h"
#include "mainwin/crkMain.h"

#include <QDialog>
#include <QFont>
#include <QMenu>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class TfrmAbout;
class TfrmAccess;
class TfrmBMlets;
class TfrmImport;
class TfrmPreferences;
class TBrTools;
class TfrmWait4Br;
class TfrmBrowserDetails;
struct TBrowserIcons;
struct TPlatform;

// What the start-up reads from outside the program; main() fills it from the process, tests with folders
// of their own.
struct TAppEnvironment
{
    QStringList params; // command-line parameters without the program path
    QString programFolder; // empty: the folder of the executable
    QString appDataFolder; // empty: the platform's user application data folder
    QString executableFolder; // empty: the folder of the running executable (delivered files are looked for there last)
    bool showSplash = true;
};

class TfrmApp : public QWidget, public ITakeOverHint, public IBrowserLinks, public IBrowserOpen, public IBMletTagChooser
{
    Q_OBJECT
public:
    TfrmApp(TDM &dm, TPlatform &platform, TAppEnvironment env);
    ~TfrmApp() override; // Destroy: EndeAktionen, then a last save when none succeeded
    static TfrmApp *instance();

    // The start-up sequence (FormCreate). False when the process is to end now: a second instance that has
    // handed over its parameters, or a first start whose dialog was not confirmed; exitCode() says how.
    bool FormCreate();
    int exitCode() const { return m_exitCode; }
    bool terminating() const { return m_terminating; }
    bool startupDone() const { return m_startupDone; }

    TAppData &data() { return m_data; }
    const TCommandLine &commandLine() const { return m_cmd; }

    // Derived settings of step 6.
    int a2zButtonCount() const { return m_a2zButtons; }
    QFont listFont() const { return m_listFont; }
    int vtDefaultNodeHeight() const { return m_nodeHeight; }
    void setVTsDefaultNodeHeight();

    // ---- shutdown --------------------------------------------------------------------------------
    // Ende: closes the application form, which starts shutdown (Exit of every menu).
    void Ende();
    // The close query: stores options and placements, writes the settings file, saves the data file. When
    // saving fails: interactive asks qCouldNotSaveCloseAnyway; unattended keeps the autosave file and sets a
    // non-zero exit code. True when the program may close.
    bool closeQuery(bool interactive);
    void EndeAktionen();
    // SIGTERM, SIGINT, SIGHUP and the end of the desktop session: close query and save without questions.
    void shutdownUnattended(int reason);

    // ---- instance handling and commands ---------------------------------------------
    void JvAppInstances1CmdLineReceived(const QStringList &params);
    int pzbtAktionen(const QString &command);
    void bringAppToFront();
    // The AccessTriangle's click action: the main window shown, or brought forward.
    void showMainAction();
    void JvImg_MainImageClick();
    void FocusAbgebenIfOnlyAccTr();
    void HideFromTaskBar() { }
    void ShowInTaskBar() { }

    // ---- global hot keys ---------------------------------------------------------------------------
    // Registers the three hot keys from the options (releasing earlier grabs); the preferences dialog
    // suspends them while it is open.
    void registerHotKeys();
    void suspendHotKeys();
    void GlobalHotkey_ShowMainHotKey();
    void GlobalHotkey_AccPopupHotKey();
    void GlobalHotkey_DirectTakeOverHotKey();

    // ---- preferences -------------------------------------------------------------------------------
    // The preferences dialog, modal; the hot keys are released while it is open and registered again after.
    void showPreferences();
    TfrmPreferences *frmPreferences() const;

    // ---- bookmarklets ------------------------------------------------------------------------------
    void showBMlets();
    TfrmBMlets *frmBMlets() const;
    // The select-tags dialog for a bookmarklet's tags (names of tags that no longer exist are dropped).
    std::optional<QStringList> chooseTags(const QStringList &current, const QPoint &centre) override;

    // ---- the AccessTriangle's menu -----------------------------------------------------------------
    // The take-over entries and the "Open in" entries, built each time the menu opens.
    void buildAccessMenu(QMenu *menu);
    // PpMn_OpenInItems: "Open in" entries from insertIndex on; n is the number of link sources found.
    void PpMn_OpenInItems(QMenu *menu, int insertIndex, int n);
    // open_In_: the tag's source (tens) opened in its target browser (units).
    void open_In_(int tag);

    // ---- help ------------------------------------------------------------------------------------
    // Opens the help page of a context (HelpContext) in the default browser; 0 is the contents.
    void showHelp(int context = 0);

    // ---- pzbt: links -----------------------------------------------------------------------------
    // Registers the program with the desktop as the handler of pzbt: links (user desktop entry where the
    // program is not installed, then xdg-mime); a failure is shown, success only when confirm is set.
    bool registerPzbtHandler(bool confirm);

    // ---- modal dialogs ---------------------------------------------------------------------------
    // Runs a modal dialog with commandsAccepted false. Tests replace the running through execDialogHook.
    int execModal(QDialog *dialog);
    // execModal for a dialog that keeps its size and place in its settings section (its object name).
    int execModalPlaced(QDialog *dialog);
    std::function<int(QDialog *)> execDialogHook;

    // Windows created by the start-up; later issues add theirs (see createWindows).
    TfrmAbout *frmAbout() const { return m_about; }
    QWidget *frmMain() const { return m_main; }
    TfrmImport *frmImport() const;
    QMenu *trayMenu() const;
    // The AccessTriangle; it is shown only where an X11 connection exists.
    TfrmAccess *frmAccess() const;
    bool accessTrianglePossible() const;
    // Shows or hides the AccessTriangle after the option ShowAccessTriangle.
    void showHideAccessTriangle();
    // The browser definitions, the configured browsers, reading and opening (issues 13 and 14 call these).
    TBrTools *brTools() const;
    const TBrowserIcons &browserIcons() const;
    TfrmWait4Br *frmWait4Br() const;
    TfrmBrowserDetails *frmBrowserDetails() const;

    // The hint after a silent take-over: a tray message while the main window is hidden.
    void showTakeOverSuccessHint(const QString &text) override;
    // The take-over menus' browser entries: the pages the configured browsers show.
    void readURLsFromBrowsers(std::array<TLinkSlot, 7> &slots) override;
    bool readURLFromBrowser(int slot, TLinkSlot &link) override;
    // The bookmark menu's open entries over the configured browsers.
    QList<TBrowserOpenEntry> browserOpenEntries() override;
    void openBMsInBrowser(const TIdList &bookmarks, int tag) override;
    void openURLsInCrkDefaultBrowser(const TIdList &bookmarks) override;
    bool openURLInDefaultBrowser(const QString &url) override;
    TfrmMain *mainForm() const;

    // Called by the platform when the application loses the focus.
    void applicationDeactivated();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildTrayMenu();
    void deriveSettings();
    void showSplash();
    void createWindows();
    void preferencesApplied();
    void cleanUpAfterLoading();
    bool firstStart();
    void firstTimeAktionen();
    void applyStartCommand();
    void persistLastLoadedFile();
    void createBrowserTools();
    void quitWith(int code);

    TDM &m_dm;
    TPlatform &m_platform;
    TAppEnvironment m_env;
    TAppData m_data;
    TCommandLine m_cmd;
    TSettingsChoice m_settings;
    int m_exitCode = 0;
    bool m_terminating = false;
    bool m_closing = false;
    bool m_startupDone = false;
    bool m_endeAktionenDone = false;
    bool m_hotKeysConnected = false;
    int m_a2zButtons = 26;
    QFont m_listFont;
    int m_nodeHeight = 16;

    QPointer<TfrmAbout> m_about;
    QPointer<QWidget> m_main;
    QPointer<TfrmImport> m_import;
    QPointer<TfrmPreferences> m_prefs;
    QPointer<TfrmAccess> m_access;
    QPointer<TfrmBMlets> m_bmlets;
    QPointer<QMenu> m_trayMenu;
    QPointer<TBrTools> m_brTools;
    std::unique_ptr<TBrowserIcons> m_brIcons;
    QPointer<TfrmWait4Br> m_wait4Br;
    QPointer<TfrmBrowserDetails> m_brDetails;
};
