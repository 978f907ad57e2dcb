/*
 * Linux implementation of the browser code's system services. Processes come from /proc, windows
 * from the X server through EWMH properties on an xcb connection, program starts from QProcess,
 * and executables from the search path plus known install folders. makeSystemBrowserOs builds one
 * of each. The window list holds the only state: its connection and the atoms interned once in its
 * constructor. It becomes an unavailable, empty list when no display answers.
 */
#include "platform/zbtBrowserOs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

using namespace Qt::StringLiterals;

namespace BrowserOs {

QStringList knownExecutableFolders(const QString &name, const QString &home)
{
    // name fills in the distribution library folders; the rest are fixed install folders and the
    // snap and flatpak export folders.
    return {u"/usr/lib/"_s + name, u"/usr/lib64/"_s + name, u"/opt/google/chrome"_s, u"/opt/brave.com/brave"_s,
        u"/opt/microsoft/msedge"_s, u"/opt/vivaldi"_s, u"/snap/bin"_s, u"/var/lib/flatpak/exports/bin"_s,
        home + u"/.local/share/flatpak/exports/bin"_s};
}

QString processExecutable(qint64 pid)
{
    QString exe = QFile::symLinkTarget(u"/proc/"_s + QString::number(pid) + u"/exe"_s);
    // A binary replaced by an update while running still names its old file.
    if (exe.endsWith(u" (deleted)"_s))
        exe.chop(10);
    return exe;
}

} // namespace BrowserOs

namespace {

class ProcList final : public IProcessList
{
public:
    QList<TProcessInfo> processes() const override
    {
        QList<TProcessInfo> list;
        // Every numeric folder is a process id; non-numeric entries fail the conversion below and
        // are skipped.
        const QStringList entries = QDir(u"/proc"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QString &e : entries) {
            bool ok = false;
            const qint64 pid = e.toLongLong(&ok);
            if (!ok)
                continue;
            const QString exe = BrowserOs::processExecutable(pid);
            // Processes whose exe link cannot be read, such as kernel threads, are left out.
            if (!exe.isEmpty())
                list.append({pid, exe});
        }
        return list;
    }
};

// EWMH over its own xcb connection, so the tool without a GUI can use it as well.
class XcbWindows final : public IWindowList
{
public:
    explicit XcbWindows(const QString &display)
    {
        const QByteArray d = display.toLocal8Bit();
        // With neither an explicit display nor $DISPLAY, no connection is tried and the list stays
        // unavailable.
        if (display.isEmpty() && qEnvironmentVariableIsEmpty("DISPLAY"))
            return;
        m_conn = xcb_connect(display.isEmpty() ? nullptr : d.constData(), &m_screenNo);
        if (!m_conn || xcb_connection_has_error(m_conn)) {
            if (m_conn)
                xcb_disconnect(m_conn);
            m_conn = nullptr;
            return;
        }
        const xcb_setup_t *setup = xcb_get_setup(m_conn);
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(setup);
        // xcb_connect reports the display's default screen number; the iterator is stepped to it
        // to find that screen's root window.
        for (int i = 0; i < m_screenNo && it.rem; ++i)
            xcb_screen_next(&it);
        // A screen number beyond the listed screens gives no root, so the connection is dropped.
        if (!it.rem) {
            xcb_disconnect(m_conn);
            m_conn = nullptr;
            return;
        }
        m_root = it.data->root;
        // Atoms are interned once here; a failed request leaves an atom XCB_NONE.
        m_clientList = atom("_NET_CLIENT_LIST");
        m_pidAtom = atom("_NET_WM_PID");
        m_nameAtom = atom("_NET_WM_NAME");
        m_utf8 = atom("UTF8_STRING");
        m_typeAtom = atom("_NET_WM_WINDOW_TYPE");
        m_typeNormal = atom("_NET_WM_WINDOW_TYPE_NORMAL");
        m_typeDialog = atom("_NET_WM_WINDOW_TYPE_DIALOG");
        m_active = atom("_NET_ACTIVE_WINDOW");
    }
    ~XcbWindows() override
    {
        if (m_conn)
            xcb_disconnect(m_conn);
    }
    XcbWindows(const XcbWindows &) = delete;
    XcbWindows &operator=(const XcbWindows &) = delete;

    bool available() const override { return m_conn != nullptr; }

    QList<TWindowInfo> windows() const override
    {
        QList<TWindowInfo> list;
        if (!m_conn)
            return list;
        const QByteArray ids = property(m_root, m_clientList, XCB_ATOM_WINDOW);
        const auto *w = reinterpret_cast<const xcb_window_t *>(ids.constData());
        // _NET_CLIENT_LIST is an array of 32-bit window ids; a missing list gives n 0 and an empty
        // result.
        const qsizetype n = ids.size() / qsizetype(sizeof(xcb_window_t));
        for (qsizetype i = 0; i < n; ++i) {
            if (!counts(w[i]))
                continue;
            TWindowInfo info = describe(w[i]);
            // Untitled windows are dropped here, but foregroundWindow keeps them.
            if (!info.title.isEmpty())
                list.append(info);
        }
        return list;
    }

    std::optional<TWindowInfo> foregroundWindow() const override
    {
        if (!m_conn)
            return std::nullopt;
        const QByteArray v = property(m_root, m_active, XCB_ATOM_WINDOW);
        if (v.size() < qsizetype(sizeof(xcb_window_t)))
            return std::nullopt;
        xcb_window_t id = 0;
        std::memcpy(&id, v.constData(), sizeof id);
        // Zero means no window is active.
        if (id == XCB_NONE)
            return std::nullopt;
        return describe(id);
    }

    bool activate(quint32 id) override
    {
        if (!m_conn)
            return false;
        xcb_client_message_event_t ev {};
        ev.response_type = XCB_CLIENT_MESSAGE;
        ev.format = 32;
        ev.window = id;
        ev.type = m_active;
        ev.data.data32[0] = 2; // source: a pager, which window managers obey
        ev.data.data32[1] = XCB_CURRENT_TIME;
        // EWMH asks for the request at the root window with both substructure masks, so the window
        // manager receives it.
        xcb_send_event(m_conn, 0, m_root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
            reinterpret_cast<const char *>(&ev));
        // True only says the request was flushed, not that the window manager raised the window.
        return xcb_flush(m_conn) > 0;
    }

private:
    xcb_atom_t atom(const char *name) const
    {
        // only_if_exists is 0, so the atom is created when the server lacks it.
        auto cookie = xcb_intern_atom(m_conn, 0, uint16_t(std::strlen(name)), name);
        xcb_intern_atom_reply_t *r = xcb_intern_atom_reply(m_conn, cookie, nullptr);
        const xcb_atom_t a = r ? r->atom : XCB_NONE;
        std::free(r);
        return a;
    }

    QByteArray property(xcb_window_t w, xcb_atom_t prop, xcb_atom_t type) const
    {
        // Titles are capped: 1024 characters are all that is read of a window title anyway.
        auto cookie = xcb_get_property(m_conn, 0, w, prop, type, 0, 16384);
        xcb_get_property_reply_t *r = xcb_get_property_reply(m_conn, cookie, nullptr);
        QByteArray out;
        // An unset property has type XCB_NONE and yields an empty array. The reply is freed with
        // free, as xcb requires.
        if (r && r->type != XCB_NONE) {
            const int len = xcb_get_property_value_length(r);
            out = QByteArray(static_cast<const char *>(xcb_get_property_value(r)), len);
        }
        std::free(r);
        return out;
    }

    bool counts(xcb_window_t w) const
    {
        // Owned windows (dialogs of a browser window) are not the browser's main window.
        const QByteArray owner = property(w, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW);
        if (owner.size() >= qsizetype(sizeof(xcb_window_t))) {
            xcb_window_t o = 0;
            std::memcpy(&o, owner.constData(), sizeof o);
            // A transient-for of none or the root window still counts as top-level.
            if (o != XCB_NONE && o != m_root)
                return false;
        }
        const QByteArray types = property(w, m_typeAtom, XCB_ATOM_ATOM);
        const qsizetype n = types.size() / qsizetype(sizeof(xcb_atom_t));
        // Windows without a type are treated as normal. With types, only the first, the preferred
        // one, decides.
        if (n == 0)
            return true;
        xcb_atom_t first = 0;
        std::memcpy(&first, types.constData(), sizeof first);
        return first == m_typeNormal || first == m_typeDialog;
    }

    TWindowInfo describe(xcb_window_t w) const
    {
        TWindowInfo info;
        info.id = w;
        const QByteArray pid = property(w, m_pidAtom, XCB_ATOM_CARDINAL);
        // _NET_WM_PID is one 32-bit cardinal; when it is unset, pid stays 0.
        if (pid.size() >= 4) {
            quint32 p = 0;
            std::memcpy(&p, pid.constData(), sizeof p);
            info.pid = p;
        }
        QByteArray name = property(w, m_nameAtom, m_utf8);
        // The UTF-8 EWMH name wins; the older WM_NAME is read as Latin-1 only when it is missing.
        if (!name.isEmpty()) {
            info.title = QString::fromUtf8(name);
        } else {
            name = property(w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING);
            info.title = QString::fromLatin1(name);
        }
        info.title.truncate(1024);
        return info;
    }

    xcb_connection_t *m_conn = nullptr;
    int m_screenNo = 0;
    xcb_window_t m_root = XCB_NONE;
    xcb_atom_t m_clientList = XCB_NONE, m_pidAtom = XCB_NONE, m_nameAtom = XCB_NONE, m_utf8 = XCB_NONE;
    xcb_atom_t m_typeAtom = XCB_NONE, m_typeNormal = XCB_NONE, m_typeDialog = XCB_NONE, m_active = XCB_NONE;
};

class Launcher final : public ILauncher
{
public:
    bool startDetached(const QString &program, const QStringList &arguments) override
    {
        return QProcess::startDetached(program, arguments);
    }
    bool openWithDefaultHandler(const QString &address) override
    {
        const QString opener = QStandardPaths::findExecutable(u"xdg-open"_s);
        // Without xdg-open, no start is tried and false is returned.
        return !opener.isEmpty() && QProcess::startDetached(opener, {address});
    }
};

class Lookup final : public IExecutableLookup
{
public:
    QString findExecutable(const QString &name) const override
    {
        if (name.trimmed().isEmpty())
            return {};
        QString found = QStandardPaths::findExecutable(name);
        if (found.isEmpty())
            found = QStandardPaths::findExecutable(name, BrowserOs::knownExecutableFolders(name, QDir::homePath()));
        return found;
    }
};

} // namespace

TBrowserOs makeSystemBrowserOs(const QString &display)
{
    TBrowserOs os;
    os.processes = std::make_unique<ProcList>();
    // The window list is always present, even when no display answers; callers check available().
    os.windows = std::make_unique<XcbWindows>(display);
    os.launcher = std::make_unique<Launcher>();
    os.lookup = std::make_unique<Lookup>();
    return os;
}
