/*
 * Turns SIGTERM, SIGINT and SIGHUP into a call of onSignal on the user-interface thread. The
 * signal handler only writes the signal number as one byte to one end of a process-wide socket
 * pair. A socket notifier on the other end reads that byte in the event loop and passes it on. The
 * handlers stay installed until the object that installed them is destroyed, which restores the
 * default handling.
 */
#include "platform/zbtSignals.h"

#include <QSocketNotifier>

#ifdef Q_OS_UNIX
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// Created once per process and shared by every object. The handler writes to [0], and the notifier
// reads from [1].
int g_pipe[2] = {-1, -1};

// Only write() is used here, which may be called inside a signal handler. Signal numbers fit in
// one byte.
void handler(int sig)
{
    const unsigned char b = static_cast<unsigned char>(sig);
    [[maybe_unused]] const auto n = ::write(g_pipe[0], &b, 1);
}
} // namespace
#endif

PosixTerminationSignals::PosixTerminationSignals(QObject *parent)
    : QObject(parent)
{ }

PosixTerminationSignals::~PosixTerminationSignals()
{
#ifdef Q_OS_UNIX
    // Default handling is restored only when install() succeeded in creating the notifier.
    if (m_notifier) {
        struct sigaction sa
        { };
        sa.sa_handler = SIG_DFL;
        for (int s : {SIGTERM, SIGINT, SIGHUP})
            ::sigaction(s, &sa, nullptr);
    }
#endif
}

bool PosixTerminationSignals::install()
{
#ifdef Q_OS_UNIX
    // A second call adds no second notifier and installs no handlers again.
    if (m_notifier)
        return true;
    if (g_pipe[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_pipe) != 0)
        return false;
    ::fcntl(g_pipe[0], F_SETFL, ::fcntl(g_pipe[0], F_GETFL) | O_NONBLOCK);
    m_notifier = new QSocketNotifier(g_pipe[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] {
        unsigned char b = 0;
        if (::read(g_pipe[1], &b, 1) == 1 && onSignal)
            onSignal(int(b));
    });
    struct sigaction sa
    { };
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    // SA_RESTART makes system calls interrupted by these signals resume instead of failing.
    sa.sa_flags = SA_RESTART;
    for (int s : {SIGTERM, SIGINT, SIGHUP}) {
        if (::sigaction(s, &sa, nullptr) != 0)
            return false;
    }
    return true;
#else
    return false; // Windows: the session end arrives as a window message (commitDataRequest)
#endif
}
