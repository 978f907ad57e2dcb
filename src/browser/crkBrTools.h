#pragma once
// TBrTools: the browser definitions, the five configured browsers, reading the page a browser shows and
// opening addresses in a browser. GUI-free; the operating system is reached through TBrowserOs, the wait
// window and the icons belong to the GUI and follow the signals.

#include "browser/crkBrDefs.h"
#include "platform/zbtBrowserOs.h"
#include "store/crkDefs.h"

#include <QDeadlineTimer>
#include <QObject>
#include <QTimer>

#include <optional>

class TDM;

// OpenKind: how an address is opened; 0 means none chosen and opens as 1.
enum OpenKind : quint8 { okNone = 0, okCurrent = 1, okNewTab = 2, okNewWindow = 3 };

enum class TOpenResult {
    Opened, // handed over to the browser
    Pending, // the browser is starting (or another open is waiting): the request runs when it is ready
    Failed, // the browser could not be started, did not come up in time, or nothing could be handed over
    Cancelled,
    Refused, // nothing to open: empty or refused addresses
};

Q_DECLARE_METATYPE(TOpenResult)

struct TBrowserWindow
{
    bool running = false;
    QList<qint64> pids; // the browser's processes
    std::optional<TWindowInfo> window; // its main window, when there is a window list
};

// ---- pure helpers ---------------------------------------------------------------------------------
// extractPageTitle: the page title inside a window title per a format holding the placeholder.
QString extractPageTitle(const QString &format, const QString &windowTitle, const QString &placeholder);
// The arguments for a browser: the template split into arguments first, then the first "%URL%" (any case)
// replaced inside its argument, so the address is always exactly one argument. A template without the
// placeholder gets the address as its last argument.
QStringList shellArguments(const QString &paramTemplate, const QString &address);
// "$VAR" and "${VAR}" in a file name replaced by the environment's values.
QString expandEnvironment(const QString &path);
// Addresses that must not reach a command line: control characters, or a leading "-" (a browser option).
bool isRefusedAddress(const QString &address);
// The address and title inside a DDE answer per DDEanswer ("crkIE", "crkNS", "crkOpera"); title only for
// the method "DDE" (else the caller uses the window title).
void cutDDEanswer(
    const QString &answer, const QString &layout, const QString &method, QString &address, QString &title);

// The "open in" menu entries of the bookmark list carry the slot in their tag: -n slot n in the current tab,
// n a new tab, n + 10 a new window, 0 the system's default browser. False for a tag that names no slot.
bool slotAndKindFromMenuTag(int tag, int &slot, int &kind);

class TBrTools : public QObject
{
    Q_OBJECT
public:
    explicit TBrTools(TBrowserOs &os, QObject *parent = nullptr);

    TBrowserOs &os() { return m_os; }
    TAppPaths paths; // program folder and portable mode for "[AppPath]\" paths
    TBrowserDefinitions defs;
    TBrowserArray brData;
    // The home folder where browser profiles are looked for; empty: the user's home.
    QString profileHome;
    // How long a started browser may take to show its window.
    int waitTimeoutMs = 20000;

    // ---- definitions and slots --------------------------------------------------------------------
    // readBrowserIni: loads the definitions file; warns msgBrowsersIniNotFound when it has no section.
    bool readBrowserIni(const QString &path);
    QString browserTypeValue(const QString &type, const QString &key, const QString &dflt = {}) const
    {
        return defs.value(type, key, dflt);
    }
    QString browserIniValue(int slot, const QString &key, const QString &dflt = {}) const;
    // Browserpaths2mtbl: the installed path of every type.
    void Browserpaths2mtbl();
    // getPfadFromRegistry: the installed executable of exeName ("(error)" never comes up here).
    QString getPfadFromRegistry(const QString &exeName) const;
    int autoSetBrowsers(OptionSet &opts);
    void arrayBrDataFromOpts(OptionSet &opts);
    QString resolvedExe(int slot) const;

    // ---- processes and windows --------------------------------------------------------------------
    // The executable whose process owns the browser's windows.
    QString processExecutable(int slot) const;
    TBrowserWindow findBrowserWindow(int slot, bool bringToFront);
    int browserOfForegroundWindow();
    int firstRunningBrowser(int slot);

    // ---- reading the current page -----------------------------------------------------------------
    void readURLsFromBrowsers();
    bool readURLFromBrowser(int slot);
    QString pageTitleFromWindowTitle(int slot, const QString &windowTitle) const;
    QString findChromeURL(const QString &pageTitle, int slot);
    // The new "Firefox" method: the session file of the browser's profile. title gets the tab's title.
    QString findFirefoxURL(const QString &pageTitle, int slot, QString *title = nullptr);
    QString findSafariURL(const QString &pageTitle);
    // Methods of other systems; nothing to read here.
    QString requestURLbyDDE(int slot);
    QString findURLbyCOM(int slot, QString &title);
    // Where Safari keeps its session files (tests point it elsewhere).
    QString safariFolder;

    // ---- opening ----------------------------------------------------------------------------------
    // One address in slot (0: the system default browser) as kind. single brings the browser forward.
    TOpenResult openURLinBrowser(const QString &address, int slot, int kind, bool single);
    // The bookmarks' addresses; a bookmark counts a visit only when its address was handed over.
    TOpenResult openBMsInBrowser(TDM &dm, const TIdList &ids, int slot, int kind);
    // With the user's default rule: OpenInBrowser, PreferAnyRunningBrowser; kind 1.
    TOpenResult openURLsInCrkDefaultBrowser(TDM &dm, const TIdList &ids, const OptionSet &opts);
    bool openURLinSysDefaultBrowser(const QString &address);
    TOpenResult openURLsInSysDefaultBrowser(TDM &dm, const TIdList &ids);
    bool busy() const { return m_current.has_value() || !m_queue.isEmpty(); }
    // Cancel of the wait window: drops the request that waits; queued ones go on.
    void cancelWait();
    // The slot the current wait is for; 0 when none.
    int waitingSlot() const { return m_current ? m_current->slot : 0; }
    enum class TBrowserState { Running, Starting, Failed };
    // ensureBrowserRunning: a running browser is brought to the front when asked; one that is not running is
    // started without an address (reported when that fails), and the caller then waits for it.
    TBrowserState ensureBrowserRunning(int slot, bool bringToFront);
    // The wait's check, run every 100 ms while a started browser comes up (tests step it directly).
    void checkWait();

Q_SIGNALS:
    void waitStarted(int slot);
    void waitEnded();
    // A bookmark's visit data changed (the data file is to be saved).
    void visitsChanged();
    // Addresses of bookmarks were handed over (the main window hides when it auto-hides).
    void bookmarksOpened(int count);
    void requestFinished(quint64 id, TOpenResult result);
    void idle();

private:
    struct Request
    {
        quint64 id = 0;
        TDM *dm = nullptr;
        TIdList ids; // bookmarks, or empty with addresses
        QStringList addresses;
        int slot = 0;
        int kind = 1;
        bool single = true;
    };
    TOpenResult submit(Request r);
    TOpenResult run(Request r);
    TOpenResult handOverAll(const Request &r);
    void finish(TOpenResult result);
    void runQueue();
    bool handOver(const QString &address, int slot, int kind);
    bool openURLbyShell(const QString &address, int slot, int kind);
    bool openURLbyDDE(const QString &address, int slot, int kind);
    bool openURLbyCOM(const QString &address, int slot, int kind);
    bool startBrowser(int slot);
    QString home() const;

    TBrowserOs &m_os;
    std::optional<Request> m_current;
    QList<Request> m_queue;
    QTimer m_timer;
    QDeadlineTimer m_deadline;
    quint64 m_nextId = 1;
};

// ---- readers of browser files, exposed for tests ------------------------------------------------------
namespace BrowserFiles {
// The Chromium profile folders of a browser (by its executable name) under home, in the order tried.
QStringList chromiumProfileFolders(const QString &exeName, const QString &home);
// The most recent address of a page title in a Chromium history database; the database is copied with its
// -wal and -journal files into a private temporary folder that is removed afterwards. ok: it could be read.
QString chromeHistoryURL(const QString &historyFile, const QString &pageTitle, bool *ok = nullptr);
// The Firefox profile folders listed in the profiles.ini files under home.
QStringList firefoxProfileFolders(const QString &home);
// Files larger than this are not session files.
inline constexpr qint64 kMaxMozLz4File = 64 * 1024 * 1024;
// Decodes a "mozLz40" file; empty on any fault.
QByteArray readMozLz4(const QString &path);
// The same for the file's bytes.
QByteArray decodeMozLz4(const QByteArray &bytes);
// The selected tab of the window whose selected tab has pageTitle, else of the most recent window.
bool firefoxSessionPage(const QByteArray &json, const QString &pageTitle, QString &url, QString &title);
QString safariLastSessionURL(const QString &folder, const QString &pageTitle);
QString pickSafariURLbyHistory(const QString &historyFile, const QString &pageTitle, const QStringList &addresses);
} // namespace BrowserFiles
