#pragma once
// Tests against a real X server: Xvfb is started before the application connects (its display number comes
// back through a pipe), optionally with openbox as window manager. ZBT_TEST_DISPLAY picks the display number;
// else Xvfb takes a free one. Where Xvfb cannot run, the application starts offscreen and xvfbSkipReason()
// says why, for initTestCase to skip.

#include <QApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QWidget>

#include <xcb/xcb.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace XvfbTest {
inline QString &skipReason()
{
    static QString r;
    return r;
}
inline pid_t &serverPid()
{
    static pid_t p = 0;
    return p;
}

inline QString startServer(const char *screen)
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty()) {
        skipReason() = QStringLiteral("Xvfb not installed");
        return {};
    }
    int fds[2];
    if (pipe(fds) != 0)
        return {};
    const QByteArray wanted = qgetenv("ZBT_TEST_DISPLAY");
    const QByteArray exe = xvfb.toLocal8Bit();
    const QByteArray fd = QByteArray::number(fds[1]);
    serverPid() = fork();
    if (serverPid() == 0) {
        // Ends with the test even when it aborts (a sanitizer finding): an orphaned server would keep the test's
        // output open and ctest waiting until its timeout.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        close(fds[0]);
        if (wanted.isEmpty())
            execl(exe.constData(), "Xvfb", "-displayfd", fd.constData(), "-screen", "0", screen, "-nolisten", "tcp",
                static_cast<char *>(nullptr));
        else
            execl(exe.constData(), "Xvfb", wanted.constData(), "-displayfd", fd.constData(), "-screen", "0", screen,
                "-nolisten", "tcp", static_cast<char *>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    QByteArray number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(fds[0]);
    if (number.isEmpty()) {
        skipReason() = QStringLiteral("Xvfb did not start");
        return {};
    }
    return QLatin1Char(':') + QString::fromLatin1(number);
}

// Whether a window manager announced itself on the root window.
inline bool windowManagerReady()
{
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return false;
    }
    const char *name = "_NET_SUPPORTING_WM_CHECK";
    xcb_intern_atom_reply_t *a
        = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    bool ok = false;
    if (a) {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        xcb_get_property_reply_t *r
            = xcb_get_property_reply(c, xcb_get_property(c, 0, root, a->atom, XCB_ATOM_WINDOW, 0, 1), nullptr);
        ok = r && xcb_get_property_value_length(r) > 0;
        std::free(r);
        std::free(a);
    }
    xcb_disconnect(c);
    return ok;
}

inline void xdotool(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral("xdotool"), args);
    p.waitForFinished(10000);
}

inline pid_t &wmPid()
{
    static pid_t p = 0;
    return p;
}

// openbox, started before the application connects (the toolkit reads the manager's abilities once).
inline void startWindowManager()
{
    const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
    if (openbox.isEmpty()) {
        skipReason() = QStringLiteral("openbox not installed");
        return;
    }
    const QByteArray exe = openbox.toLocal8Bit();
    // Set-up of the harness, not a test: polled for up to ten seconds; openbox started again when it gave up
    // (several servers starting at once can keep a new one from accepting its first connection).
    for (int i = 0; i < 200 && !windowManagerReady(); ++i) {
        if (wmPid() <= 0 || waitpid(wmPid(), nullptr, WNOHANG) == wmPid()) {
            wmPid() = fork();
            if (wmPid() == 0) {
                prctl(PR_SET_PDEATHSIG, SIGTERM);
                execl(exe.constData(), "openbox", static_cast<char *>(nullptr));
                _exit(127);
            }
        }
        usleep(50000);
    }
    if (!windowManagerReady())
        skipReason() = QStringLiteral("openbox did not start");
}

// openbox announces itself before it handles its first map request; under load the first window the tests
// show could miss its exposure. A throw-away window mapped and exposed first ends that start-up.
inline void waitForManagedWindows()
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        QWidget probe;
        probe.setGeometry(10, 10, 40, 40);
        probe.show();
        const bool exposed = QTest::qWaitForWindowExposed(&probe, 10000);
        probe.hide();
        if (exposed)
            return;
    }
    skipReason() = QStringLiteral("openbox manages no window");
}

inline void stop(pid_t &pid)
{
    if (pid > 0) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        pid = 0;
    }
}

// main() of such a test: T is the test object, created once the application runs.
template <typename T> int run(int argc, char **argv, bool windowManager, const char *screen = "1280x800x24")
{
    const QString display = startServer(screen);
    if (!display.isEmpty()) {
        qputenv("DISPLAY", display.toLocal8Bit());
        qputenv("QT_QPA_PLATFORM", "xcb");
        if (windowManager)
            startWindowManager();
    } else {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    int r = 0;
    {
        QApplication app(argc, argv);
        if (skipReason().isEmpty() && QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            skipReason() = QStringLiteral("xdotool not installed");
        if (windowManager && skipReason().isEmpty())
            waitForManagedWindows();
        T t;
        r = QTest::qExec(&t, argc, argv);
    }
    stop(wmPid());
    stop(serverPid());
    return r;
}
} // namespace XvfbTest
