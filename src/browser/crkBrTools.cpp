/*
 * Opens addresses and bookmarks in the configured browser slots or the system's default handler,
 * and finds the process and window that belong to a slot. The helpers at the top work on strings
 * only: window titles, argument lists, environment variables and screening addresses. Each open
 * goes through submit, which runs one request at a time. run checks the addresses and starts the
 * slot's browser when no process of it is found. The request is then either handed over at once,
 * or kept in m_current while a 100 ms timer drives checkWait until a window shows up, the deadline
 * passes or cancelWait drops it; runQueue then takes the next one. Each request that is run ends
 * in exactly one requestFinished.
 */
#include "browser/crkBrTools.h"

#include "base/crkMessages.h"
#include "base/zbtOptions.h"
#include "store/crkDB.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QProcess>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

// Info messages, such as the failed hand-overs in handOverAll, are hidden unless this category is
// enabled.
Q_LOGGING_CATEGORY(lcBrowser, "zbt.browser.open", QtWarningMsg)

// ---- pure helpers ---------------------------------------------------------------------------------

QString extractPageTitle(const QString &format, const QString &windowTitle, const QString &placeholder)
{
    // A format that is only the placeholder (in any case) means the whole window title is the page
    // title.
    if (format.compare(placeholder, Qt::CaseInsensitive) == 0)
        return windowTitle;
    // Unlike the comparison above, this search is case-sensitive.
    const qsizetype at = format.indexOf(placeholder);
    // pageTitleFromWindowTitle tests for this exact text to tell a format without the placeholder
    // apart from a real title.
    if (at < 0)
        return u"(not found)"_s;
    const QString prefix = format.left(at);
    const QString suffix = format.mid(at + placeholder.size());
    // With the placeholder at the end only the prefix's length counts: for the format "Web: " plus
    // the placeholder, the window title "Web: News" gives "News".
    if (suffix.isEmpty())
        return windowTitle.mid(prefix.size());
    // The title is everything before the last occurrence of the suffix. With the suffix " -
    // Browser", the window title "A - B - Browser" gives "A - B". If the suffix is absent the
    // result is empty.
    const qsizetype s = windowTitle.lastIndexOf(suffix);
    return s < 0 ? QString() : windowTitle.left(s);
}

QStringList shellArguments(const QString &paramTemplate, const QString &address)
{
    // The template is split before the address goes in, so spaces or quotes in the address cannot
    // produce extra arguments.
    QStringList args = QProcess::splitCommand(paramTemplate);
    static const QString placeholder = u"%URL%"_s;
    for (QString &a : args) {
        // Only the first argument that holds the placeholder is changed, and only at its first
        // occurrence. For example, the template "-new-tab %URL%" gives ["-new-tab", address].
        const qsizetype at = a.indexOf(placeholder, 0, Qt::CaseInsensitive);
        if (at >= 0) {
            a.replace(at, placeholder.size(), address);
            return args;
        }
    }
    // An empty template gives just [address].
    args.append(address);
    return args;
}

QString expandEnvironment(const QString &path)
{
    // Capture 1 holds a braced name and capture 2 a bare one. A name must start with a letter or
    // an underscore, so "$1" is kept as it stands.
    static const QRegularExpression var(u"\\$\\{([A-Za-z_][A-Za-z0-9_]*)\\}|\\$([A-Za-z_][A-Za-z0-9_]*)"_s);
    QString out;
    qsizetype last = 0;
    auto it = var.globalMatch(path);
    while (it.hasNext()) {
        const auto m = it.next();
        // The text between matches is copied unchanged.
        out += path.mid(last, m.capturedStart() - last);
        const QString name = m.captured(1).isEmpty() ? m.captured(2) : m.captured(1);
        // An unset variable becomes an empty string, so "$NOPE/bin" turns into "/bin".
        out += qEnvironmentVariable(name.toLocal8Bit().constData());
        last = m.capturedEnd();
    }
    out += path.mid(last);
    return out;
}

bool isRefusedAddress(const QString &address)
{
    // A leading dash would be read as a browser option instead of an address.
    if (address.startsWith(u'-'))
        return true;
    for (const QChar c : address) {
        // This catches C0 controls, DEL, and every other character of the Unicode control
        // category, such as the C1 range.
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || c.category() == QChar::Other_Control)
            return true;
    }
    return false;
}

void cutDDEanswer(const QString &answer, const QString &layout, const QString &method, QString &address, QString &title)
{
    // Both outputs are cleared first, so every early return leaves them empty.
    address.clear();
    title.clear();
    static const QString sep = u"\",\""_s;
    const qsizetype c = answer.indexOf(sep); // 0-based; the address is characters 2 .. c (1-based)
    const bool known = layout == u"crkIE"_s || layout == u"crkNS"_s || layout == u"crkOpera"_s;
    if (!known || c < 0)
        return;
    address = answer.mid(1, c - 1);
    // The caller takes the title from the window title for crkIE and for methods other than "DDE".
    if (method != u"DDE"_s || layout == u"crkIE"_s)
        return;
    // For the example above, rest is "T\",\"\"" and the crkNS layout takes "T", the text up to the
    // next separator.
    QString rest = answer.mid(c + sep.size());
    if (layout == u"crkNS"_s) {
        const qsizetype e = rest.indexOf(sep);
        title = e < 0 ? QString() : rest.left(e);
    } else {
        // For Opera the closing quote is dropped, and the title is the text between the first "["
        // and the next "]".
        rest.chop(1);
        const qsizetype open = rest.indexOf(u'[');
        const qsizetype close = open < 0 ? -1 : rest.indexOf(u']', open + 1);
        title = close < 0 ? QString() : rest.mid(open + 1, close - open - 1);
    }
}

bool slotAndKindFromMenuTag(int tag, int &slot, int &kind)
{
    // Tag 0 is the system's default browser, opened in its current tab.
    if (tag == 0) {
        slot = 0;
        kind = okCurrent;
    } else if (tag < 0 && tag >= -kBrowserSlots) {
        // For example, tag -3 gives slot 3 in the current tab.
        slot = -tag;
        kind = okCurrent;
    } else if (tag >= 1 && tag <= 10) {
        // Tag 3 gives slot 3 in a new tab, and tag 13 gives slot 3 in a new window.
        slot = tag;
        kind = okNewTab;
    } else if (tag >= 11 && tag <= 20) {
        slot = tag - 10;
        kind = okNewWindow;
    } else {
        return false;
    }
    // Tags 1..20 can name slots up to 10; those above kBrowserSlots are rejected, even though slot
    // and kind have already been written.
    return slot <= kBrowserSlots;
}

// ---- definitions and slots ------------------------------------------------------------------------------

TBrTools::TBrTools(TBrowserOs &os, QObject *parent)
    : QObject(parent)
    , m_os(os)
{
    // This is the polling period of checkWait while a started browser comes up.
    m_timer.setInterval(100);
    connect(&m_timer, &QTimer::timeout, this, &TBrTools::checkWait);
}

QString TBrTools::home() const
{
    // The profile readers in the other source file look for browser files under this folder.
    return profileHome.isEmpty() ? QDir::homePath() : profileHome;
}

bool TBrTools::readBrowserIni(const QString &path)
{
    if (defs.loadFile(path))
        return true;
    // An empty path is reported under the default file name.
    showText1(u"msgBrowsersIniNotFound"_s, path.isEmpty() ? u"zbtBrowsers.ini"_s : QDir::toNativeSeparators(path));
    return false;
}

QString TBrTools::browserIniValue(int slot, const QString &key, const QString &dflt) const
{
    // Slot numbers index brData directly. Numbers outside 1..kBrowserSlots get the default without
    // touching the array.
    if (slot < 1 || slot > kBrowserSlots)
        return dflt;
    return defs.value(brData[size_t(slot)].typeName, key, dflt);
}

QString TBrTools::getPfadFromRegistry(const QString &exeName) const
{
    // Without a lookup service there is no installed path, and the caller keeps what it has.
    if (!m_os.lookup)
        return {};
    return m_os.lookup->findExecutable(exeName.trimmed());
}

void TBrTools::Browserpaths2mtbl()
{
    for (BrowserDefinition &row : defs.rows()) {
        const QString p = getPfadFromRegistry(row.value(u"exeName"_s));
        // A definition keeps its old Path unless the lookup names an existing regular file. The
        // stored path is cut to 255 characters.
        if (!p.isEmpty() && QFileInfo(p).isFile())
            row.Path = p.left(255);
    }
}

int TBrTools::autoSetBrowsers(OptionSet &opts)
{
    // This calls the free function of the same name. The slot array is then rebuilt from the
    // changed options, so brData matches them.
    const int n = ::autoSetBrowsers(defs, opts);
    arrayBrDataFromOpts(opts);
    return n;
}

void TBrTools::arrayBrDataFromOpts(OptionSet &opts)
{
    ::arrayBrDataFromOpts(opts, paths, brData);
}

QString TBrTools::resolvedExe(int slot) const
{
    if (slot < 1 || slot > kBrowserSlots)
        return {};
    // "[AppPath]" is expanded before environment variables, so a variable's value is never read as
    // "[AppPath]".
    return expandEnvironment(expandAppPath(paths, brData[size_t(slot)].exePath));
}

// ---- processes and windows --------------------------------------------------------------------------------

QString TBrTools::processExecutable(int slot) const
{
    const QString exe = resolvedExe(slot);
    if (exe.isEmpty())
        return {};
    // processPath is optional. When it is set but names no existing file, the started executable
    // is used instead.
    const QString extra = browserIniValue(slot, u"processPath"_s).trimmed();
    if (!extra.isEmpty()) {
        // Backslashes are turned into slashes, so definitions written with Windows separators
        // still resolve.
        const QString rel = QString(extra).replace(u'\\', u'/');
        // Relative to the started executable's folder; an absolute path serves launcher scripts found elsewhere.
        const QFileInfo fi(QDir::isAbsolutePath(rel) ? rel : QFileInfo(exe).absolutePath() + u'/' + rel);
        if (fi.exists())
            return fi.canonicalFilePath();
    }
    const QFileInfo fi(exe);
    // /usr/bin/firefox is a link to the binary whose processes run.
    return fi.exists() ? fi.canonicalFilePath() : exe;
}

TBrowserWindow TBrTools::findBrowserWindow(int slot, bool bringToFront)
{
    TBrowserWindow w;
    const QString target = processExecutable(slot);
    if (target.isEmpty() || !m_os.processes)
        return w;
    const QList<TProcessInfo> procs = m_os.processes->processes();
    for (const TProcessInfo &p : procs) {
        // The first pass matches exact canonical paths, as returned by processExecutable.
        if (p.exePath == target)
            w.pids.append(p.pid);
    }
    if (w.pids.isEmpty()) {
        // Snap and flatpak: the path inside the sandbox differs, the file name does not.
        const QString name = QFileInfo(target).fileName();
        for (const TProcessInfo &p : procs) {
            if (QFileInfo(p.exePath).fileName() == name)
                w.pids.append(p.pid);
        }
    }
    w.running = !w.pids.isEmpty();
    // Without a usable window list the result only says whether processes exist, and window stays
    // empty.
    if (!w.running || !m_os.windows || !m_os.windows->available())
        return w;
    for (const TWindowInfo &win : m_os.windows->windows()) {
        // The first window owned by one of the browser's processes wins; windows with pid 0 are
        // skipped.
        if (win.pid != 0 && w.pids.contains(win.pid)) {
            w.window = win;
            break;
        }
    }
    // The browser is activated only when one of its windows was found.
    if (bringToFront && w.window)
        m_os.windows->activate(w.window->id);
    return w;
}

int TBrTools::browserOfForegroundWindow()
{
    if (!m_os.windows || !m_os.processes)
        return -1;
    const auto fg = m_os.windows->foregroundWindow();
    if (!fg || fg->pid == 0)
        return -1;
    QString exe;
    for (const TProcessInfo &p : m_os.processes->processes()) {
        if (p.pid == fg->pid) {
            exe = p.exePath;
            break;
        }
    }
    if (exe.isEmpty())
        return -1;
    // Exact paths are tried on every active slot before any file-name match, so an exact match in
    // slot 4 wins over a name match in slot 2.
    for (int n = 1; n <= kBrowserSlots; ++n) {
        if (brData[size_t(n)].active && processExecutable(n) == exe)
            return n;
    }
    for (int n = 1; n <= kBrowserSlots; ++n) {
        if (brData[size_t(n)].active && QFileInfo(processExecutable(n)).fileName() == QFileInfo(exe).fileName())
            return n;
    }
    return -1;
}

int TBrTools::firstRunningBrowser(int slot)
{
    // The preferred slot is tried first, even when it is inactive. Slot 0 or an out-of-range slot
    // goes straight to the scan of active slots.
    if (slot >= 1 && slot <= kBrowserSlots && findBrowserWindow(slot, false).running)
        return slot;
    for (int n = 1; n <= kBrowserSlots; ++n) {
        if (brData[size_t(n)].active && findBrowserWindow(n, false).running)
            return n;
    }
    return -1;
}

// ---- opening -------------------------------------------------------------------------------------------------

bool TBrTools::openURLinSysDefaultBrowser(const QString &address)
{
    // This path bypasses the request queue and emits no signals; it returns false without a
    // launcher.
    const QString a = address.trimmed();
    if (a.isEmpty())
        return false;
    if (isRefusedAddress(a)) {
        showText1(u"msgURLrefused"_s, a.left(300));
        return false;
    }
    return m_os.launcher && m_os.launcher->openWithDefaultHandler(a);
}

TOpenResult TBrTools::openURLinBrowser(const QString &address, int slot, int kind, bool single)
{
    // A request for plain addresses; dm stays null, so run and handOverAll read addresses instead
    // of bookmarks.
    Request r;
    r.addresses = {address};
    r.slot = slot;
    r.kind = kind;
    r.single = single;
    return submit(std::move(r));
}

TOpenResult TBrTools::openBMsInBrowser(TDM &dm, const TIdList &ids, int slot, int kind)
{
    Request r;
    r.dm = &dm;
    r.ids = ids;
    r.slot = slot;
    r.kind = kind;
    // Only a single bookmark brings the browser to the front at once. Several are brought forward
    // once, after all have been handed over.
    r.single = ids.size() == 1;
    return submit(std::move(r));
}

TOpenResult TBrTools::openURLsInSysDefaultBrowser(TDM &dm, const TIdList &ids)
{
    // Slot 0 makes run hand everything to the default handler without starting or waiting for a
    // browser.
    return openBMsInBrowser(dm, ids, 0, okCurrent);
}

TOpenResult TBrTools::openURLsInCrkDefaultBrowser(TDM &dm, const TIdList &ids, const OptionSet &opts)
{
    int slot = opts.intValue(u"OpenInBrowser"_s, 0);
    // An out-of-range option falls back to the system's default browser.
    if (slot < 0 || slot > kBrowserSlots)
        slot = 0;
    if (opts.boolValue(u"PreferAnyRunningBrowser"_s, false)) {
        // A running browser in another slot replaces the chosen one; the chosen slot keeps
        // precedence when it is running itself.
        const int running = firstRunningBrowser(slot);
        if (running >= 0)
            slot = running;
    }
    return openBMsInBrowser(dm, ids, slot, okCurrent);
}

TOpenResult TBrTools::submit(Request r)
{
    // Ids start at 1 and are assigned even to queued requests, so a Pending result can later be
    // matched to its requestFinished.
    r.id = m_nextId++;
    // busy is also true while the queue is not empty, so a new request cannot overtake queued
    // ones.
    if (busy()) {
        // One open at a time: this one runs when the one waiting for its browser is done.
        m_queue.append(std::move(r));
        return TOpenResult::Pending;
    }
    const TOpenResult res = run(std::move(r));
    // idle follows only when the request finished at once instead of starting a wait.
    if (!m_current)
        Q_EMIT idle();
    return res;
}

TBrTools::TBrowserState TBrTools::ensureBrowserRunning(int slot, bool bringToFront)
{
    if (findBrowserWindow(slot, bringToFront).running)
        return TBrowserState::Running;
    // Starting means the caller has to wait; it does not mean a window exists yet.
    return startBrowser(slot) ? TBrowserState::Starting : TBrowserState::Failed;
}

bool TBrTools::startBrowser(int slot)
{
    const QString exe = resolvedExe(slot);
    const TBrowserData &d = brData[size_t(slot)];
    const QString name = d.nickname.isEmpty() ? d.typeName : d.nickname;
    // A missing file and a failed launch are both reported with the same message, naming the
    // nickname or else the type.
    if (exe.isEmpty() || !QFileInfo(exe).isFile()) {
        showText2(u"msgBrowserNotStarted"_s, name, QDir::toNativeSeparators(exe));
        return false;
    }
    if (!m_os.launcher || !m_os.launcher->startDetached(exe, {})) {
        showText2(u"msgBrowserNotStarted"_s, name, QDir::toNativeSeparators(exe));
        return false;
    }
    return true;
}

TOpenResult TBrTools::run(Request r)
{
    // The addresses to open: of the bookmarks, or as given; refused ones are reported once each.
    bool anyUsable = false;
    // This first pass only decides whether anything can be opened and reports refused addresses.
    // handOverAll reads the bookmarks again, since they can change while the browser starts.
    const qsizetype count = r.dm ? r.ids.size() : r.addresses.size();
    for (qsizetype i = 0; i < count; ++i) {
        QString a;
        if (r.dm) {
            const TId id = r.ids.at(i);
            // A bookmark that is no longer in the list gives an empty address and is skipped.
            a = r.dm->checkBMinBMs(id) ? r.dm->BM(id).url.trimmed() : QString();
        } else {
            a = r.addresses.at(i).trimmed();
        }
        if (a.isEmpty())
            continue;
        if (isRefusedAddress(a)) {
            showText1(u"msgURLrefused"_s, a.left(300));
            continue;
        }
        anyUsable = true;
    }
    if (!anyUsable) {
        Q_EMIT requestFinished(r.id, TOpenResult::Refused);
        return TOpenResult::Refused;
    }
    // Slot 0, or any out-of-range slot, goes to the default handler at once.
    if (r.slot < 1 || r.slot > kBrowserSlots)
        return handOverAll(r);
    // single doubles as bringToFront, so only a single open raises an already running browser.
    const TBrowserState state = ensureBrowserRunning(r.slot, r.single);
    if (state == TBrowserState::Running)
        return handOverAll(r);
    if (state == TBrowserState::Failed) {
        Q_EMIT requestFinished(r.id, TOpenResult::Failed);
        return TOpenResult::Failed;
    }
    m_current = std::move(r);
    // With the default waitTimeoutMs of 20000 the browser has 20 s to show a window.
    m_deadline = QDeadlineTimer(waitTimeoutMs);
    m_timer.start();
    Q_EMIT waitStarted(m_current->slot);
    // The caller gets Pending; requestFinished follows from checkWait or cancelWait.
    return TOpenResult::Pending;
}

void TBrTools::checkWait()
{
    if (!m_current) {
        m_timer.stop();
        return;
    }
    const TBrowserWindow w = findBrowserWindow(m_current->slot, false);
    // With a window list the wait ends only when a window exists; without one, a running process
    // is enough.
    const bool ready = (m_os.windows && m_os.windows->available()) ? w.window.has_value() : w.running;
    if (ready) {
        // The request is copied because m_current is reset before the hand-over.
        Request r = *m_current;
        r.single = false; // brought forward once at the end
        m_timer.stop();
        Q_EMIT waitEnded();
        // The wait is cleared before handOverAll, so nothing that reacts to its signals sees a
        // wait that has already ended.
        m_current.reset();
        handOverAll(r);
        if (w.window && m_os.windows)
            m_os.windows->activate(w.window->id);
        // Queued requests continue only after this one has finished.
        runQueue();
        return;
    }
    if (m_deadline.hasExpired()) {
        const TBrowserData &d = brData[size_t(m_current->slot)];
        // The id is saved because the reset destroys the request.
        const quint64 id = m_current->id;
        m_timer.stop();
        Q_EMIT waitEnded();
        m_current.reset();
        showText2(u"msgBrowserStartTimeout"_s, d.nickname.isEmpty() ? d.typeName : d.nickname,
            QString::number((waitTimeoutMs + 999) / 1000));
        Q_EMIT requestFinished(id, TOpenResult::Failed);
        runQueue();
    }
}

void TBrTools::cancelWait()
{
    if (!m_current)
        return;
    const quint64 id = m_current->id;
    m_timer.stop();
    m_current.reset();
    Q_EMIT waitEnded();
    // Only the waiting request is dropped; runQueue still runs the queued ones.
    Q_EMIT requestFinished(id, TOpenResult::Cancelled);
    runQueue();
}

void TBrTools::runQueue()
{
    // run can finish a request at once, leaving m_current empty, so the loop goes on until one
    // starts a wait or the queue is empty.
    while (!m_current && !m_queue.isEmpty())
        run(m_queue.takeFirst());
    if (!m_current)
        Q_EMIT idle();
}

TOpenResult TBrTools::handOverAll(const Request &r)
{
    int opened = 0;
    int bookmarks = 0;
    const qsizetype count = r.dm ? r.ids.size() : r.addresses.size();
    for (qsizetype i = 0; i < count; ++i) {
        // kNoId stands for "no bookmark" when plain addresses are opened.
        const TId id = r.dm ? r.ids.at(i) : kNoId;
        if (r.dm && !r.dm->checkBMinBMs(id))
            continue; // deleted while the browser was starting
        const QString a = (r.dm ? r.dm->BM(id).url : r.addresses.at(i)).trimmed();
        // Refused addresses were already reported in run and are skipped here without a message.
        if (a.isEmpty() || isRefusedAddress(a))
            continue;
        const bool ok = r.slot >= 1 && r.slot <= kBrowserSlots
            ? handOver(a, r.slot, r.kind)
            : m_os.launcher && m_os.launcher->openWithDefaultHandler(a);
        if (!ok) {
            qCInfo(lcBrowser, "could not hand %s over", qUtf8Printable(a.left(200)));
            continue;
        }
        ++opened;
        // A visit counts only for a bookmark whose address was handed over: its date is set and
        // its counter goes up.
        if (r.dm) {
            TBMarrayData &bm = r.dm->BMw(id);
            bm.visited = nowDate();
            ++bm.visits;
            ++bookmarks;
        }
    }
    // Each signal is emitted once per request, not once per bookmark.
    if (bookmarks > 0) {
        Q_EMIT visitsChanged();
        Q_EMIT bookmarksOpened(bookmarks);
    }
    // Failed also covers a request whose bookmarks were all deleted while the browser was
    // starting.
    const TOpenResult res = opened > 0 ? TOpenResult::Opened : TOpenResult::Failed;
    // Only a slot number of 1 or more gets a message; the system default browser fails silently.
    if (res == TOpenResult::Failed && r.slot >= 1) {
        const TBrowserData &d = brData[size_t(r.slot)];
        showText2(u"msgBrowserNotStarted"_s, d.nickname.isEmpty() ? d.typeName : d.nickname,
            QDir::toNativeSeparators(resolvedExe(r.slot)));
    }
    Q_EMIT requestFinished(r.id, res);
    return res;
}

bool TBrTools::handOver(const QString &address, int slot, int kind)
{
    if (kind < okCurrent || kind > okNewWindow)
        kind = okCurrent; // a stored 0 opens as 1
    const TBrowserData &d = brData[size_t(slot)];
    // Each kind has its own method field in the slot data.
    const QString method = kind == okCurrent ? d.methodOpen : kind == okNewTab ? d.methodOpenNewT : d.methodOpenNewW;
    if (method == u"DDE"_s)
        return openURLbyDDE(address, slot, kind);
    if (method == u"COM"_s)
        return openURLbyCOM(address, slot, kind);
    // Any method name other than "DDE" or "COM", including an empty one, opens through the command
    // line.
    return openURLbyShell(address, slot, kind);
}

bool TBrTools::openURLbyShell(const QString &address, int slot, int kind)
{
    const QString key = kind == okCurrent ? u"ShellParams_Open"_s
        : kind == okNewTab                ? u"ShellParams_OpenNewT"_s
                                          : u"ShellParams_OpenNewW"_s;
    // No long-address page here: a Linux command line takes 128 KiB per argument.
    const QStringList args = shellArguments(browserIniValue(slot, key), address);
    // The executable is resolved again for each address; without a launcher the hand-over fails.
    return m_os.launcher && m_os.launcher->startDetached(resolvedExe(slot), args);
}

bool TBrTools::openURLbyDDE(const QString &address, int slot, int kind)
{
    // No DDE on this system: the shell way with the same kind.
    return openURLbyShell(address, slot, kind);
}

bool TBrTools::openURLbyCOM(const QString &address, int slot, int kind)
{
    // There is no COM here either, so this is the same shell fallback with the same kind.
    return openURLbyShell(address, slot, kind);
}
