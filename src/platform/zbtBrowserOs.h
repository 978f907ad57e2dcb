#pragma once
// The operating-system services the browser code needs: running processes, top-level windows, starting a
// program and finding an executable. GUI-free interfaces; the system implementation lives in zbt_os,
// tests use fakes.

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

struct TProcessInfo
{
    qint64 pid = 0;
    QString exePath; // full path of the process's executable, as the system reports it
};

class IProcessList
{
public:
    virtual ~IProcessList() = default;
    virtual QList<TProcessInfo> processes() const = 0;
};

struct TWindowInfo
{
    quint32 id = 0;
    qint64 pid = 0; // 0 when the window does not tell
    QString title;
};

class IWindowList
{
public:
    virtual ~IWindowList() = default;
    // False without a window system connection: then there are no windows and a running process alone
    // means that a browser runs.
    virtual bool available() const = 0;
    // The top-level application windows with a title, in the window manager's order; utility windows and
    // windows owned by another window are left out.
    virtual QList<TWindowInfo> windows() const = 0;
    virtual std::optional<TWindowInfo> foregroundWindow() const = 0;
    virtual bool activate(quint32 id) = 0;
};

class ILauncher
{
public:
    virtual ~ILauncher() = default;
    // Starts program with exactly these arguments, no shell involved; false when it cannot be started.
    virtual bool startDetached(const QString &program, const QStringList &arguments) = 0;
    // Hands an address to the desktop's default handler.
    virtual bool openWithDefaultHandler(const QString &address) = 0;
};

class IExecutableLookup
{
public:
    virtual ~IExecutableLookup() = default;
    // Full path of an installed executable of that file name, empty when none is found.
    virtual QString findExecutable(const QString &name) const = 0;
};

struct TBrowserOs
{
    std::unique_ptr<IProcessList> processes;
    std::unique_ptr<IWindowList> windows;
    std::unique_ptr<ILauncher> launcher;
    std::unique_ptr<IExecutableLookup> lookup;
};

// The system's services. display: the X11 display to use; empty means $DISPLAY. No display (or none that
// answers) gives a window list that is not available.
TBrowserOs makeSystemBrowserOs(const QString &display = {});

namespace BrowserOs {
// The places beside the search path where browsers install their executables on Linux.
QStringList knownExecutableFolders(const QString &name, const QString &home);
// The executable of a process id, read from /proc/<pid>/exe; empty when it cannot be read.
QString processExecutable(qint64 pid);
} // namespace BrowserOs
