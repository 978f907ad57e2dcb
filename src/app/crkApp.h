#pragma once
// TfrmApp: the hidden application form. It owns the start-up sequence, the data file life cycle
// (through TAppData), the shutdown, the single-instance hand-over and the notification-area icon. It is never
// shown; the user sees the main window, the AccessTriangle and the icon.

#include "app/crkAbout.h"
#include "app/crkAppData.h"
#include "base/zbtPaths.h"
#include "mainwin/crkMain.h"

#include <QDialog>
#include <QFont>
#include <QMenu>
#include <QPointer>
#include <QWidget>

#include <functional>

class TfrmAbout;
class TfrmImport;
struct TPlatform;

// What the start-up reads from outside the program; main() fills it from the process, tests with folders
// of their own.
struct TAppEnvironment
{
    QStringList params; // command-line parameters without the program path
    QString programFolder; // empty: the folder of the executable
    QString appDataFolder; // empty: the platform's user application data folder
    bool showSplash = true;
};

class TfrmApp : public QWidget, public ITakeOverHint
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
    // The installed HTML help: beside the program or in the shared data folder of an installation.
    QString helpFile() const;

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
    void FocusAbgebenIfOnlyAccTr();
    void HideFromTaskBar() { }
    void ShowInTaskBar() { }

    // ---- help ------------------------------------------------------------------------------------
    // Opens the help file with the platform's handler; a missing file is reported once.
    void showHelp(int context = 0);

    // ---- modal dialogs ---------------------------------------------------------------------------
    // Runs a modal dialog with commandsAccepted false. Tests replace the running through execDialogHook.
    int execModal(QDialog *dialog);
    std::function<int(QDialog *)> execDialogHook;

    // Windows created by the start-up; later issues add theirs (see createWindows).
    TfrmAbout *frmAbout() const { return m_about; }
    QWidget *frmMain() const { return m_main; }
    TfrmImport *frmImport() const;
    QMenu *trayMenu() const { return m_trayMenu; }

    // The hint after a silent take-over: a tray message while the main window is hidden.
    void showTakeOverSuccessHint(const QString &text) override;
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
    void registerHotKeys();
    void cleanUpAfterLoading();
    bool firstStart();
    void firstTimeAktionen();
    void applyStartCommand();
    void persistLastLoadedFile();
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
    bool m_helpMissingReported = false;
    bool m_endeAktionenDone = false;
    int m_a2zButtons = 26;
    QFont m_listFont;
    int m_nodeHeight = 16;

    QPointer<TfrmAbout> m_about;
    QPointer<QWidget> m_main;
    QPointer<TfrmImport> m_import;
    QPointer<QMenu> m_trayMenu;
};
