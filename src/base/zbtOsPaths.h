#pragma once
// The few path facts that differ between operating systems; GUI-free, part of the core library.

#include <QString>

namespace OsPaths {
// The user's application data folder without trailing separator: %APPDATA% on Windows, else
// $XDG_DATA_HOME (default ~/.local/share).
QString appDataFolder();
// The drive of a path ("C:" or "\\server\share" on Windows; "" on systems with one root).
QString driveOf(const QString &path);
// A path stored on another system, made usable here (backslashes of a Windows path become "/" elsewhere).
QString fromStoredSeparators(QString path);
} // namespace OsPaths
