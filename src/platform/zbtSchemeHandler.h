#pragma once
// Registering the program with the desktop as the handler of pzbt: links (freedesktop: a desktop entry and
// xdg-mime). Only the pzbt scheme is ever touched.

#include "base/zbtPaths.h"

#include <QString>
#include <QStringList>

inline const QString kPzbtMimeType = QStringLiteral("x-scheme-handler/pzbt");
inline const QString kDesktopFileName = QStringLiteral("zorbith.desktop");

// Runs a program with an argument list (no shell) and waits for it.
class IProcessRunner
{
public:
    virtual ~IProcessRunner() = default;
    struct Result
    {
        int exitCode = -1; // -1: did not start or crashed
        QString output; // standard output and error, for the report
    };
    virtual Result run(const QString &program, const QStringList &args) = 0;
};

class SystemProcessRunner final : public IProcessRunner
{
public:
    Result run(const QString &program, const QStringList &args) override;
};

// One argument of an Exec line: quoted only when it holds a reserved character, "%" doubled.
QString desktopExecArgument(const QString &arg);
// The user's desktop entry for a program that is not installed: the installed entry with the absolute path.
QByteArray userDesktopEntry(const QString &programPath);

struct THandlerPlaces
{
    QString programPath; // absolute path of the running executable
    QString installedShareFolder; // PREFIX/share/zorbith/ that belongs to the binary
    QString xdgDataHome; // with trailing separator
    QStringList xdgDataDirs; // the desktop's data folders
    bool portableMode = false;
};
// The desktop finds the installed entry for this binary: not portable, PREFIX/share/applications/zorbith.desktop
// beside the binary, and PREFIX/share one of the desktop's data folders. Otherwise (a build or portable tree)
// the user entry is needed.
bool installedEntryServes(const THandlerPlaces &places, const IFileSystem &fs);

struct THandlerResult
{
    bool ok = false;
    QString userEntry; // path of the user desktop entry written, empty when none
    QString error; // what failed, for the message
};
// Writes the user entry when needed, then runs xdg-mime default zorbith.desktop x-scheme-handler/pzbt.
THandlerResult registerPzbtHandler(const THandlerPlaces &places, const IFileSystem &fs, IProcessRunner &runner);

// The places of this process from its environment (XDG_DATA_HOME, XDG_DATA_DIRS).
THandlerPlaces systemHandlerPlaces(const QString &programPath, const QString &installedShareFolder, bool portable);
