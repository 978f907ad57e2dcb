#pragma once
// Writing files so that a crash, a kill or a full disk never leaves a target truncated or half-written:
// the bytes go to a temporary file in the target's own folder, are flushed and synced, and the temporary
// file is then renamed over the target (an atomic replace on the same file system).

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace SafeFile {
// The file a path finally names: a symbolic link is followed, so that saving replaces the file it points
// to and not the link itself. Other paths come back unchanged.
QString resolveLinks(const QString &path);
// A fresh, unique temporary name in the folder of target ("<folder>/.<name>.XXXXXX.tmp"); the file is
// created empty with owner-only permissions. Empty on failure (error says why).
QString createTempBeside(const QString &target, QString *error = nullptr);
// Flushes the file's data to the storage device.
bool syncFile(const QString &path, QString *error = nullptr);
// Syncs the folder entry after a rename (no-op where the platform has no such call).
bool syncFolder(const QString &folder);
// Renames source over target, replacing it atomically. The source must be in the target's folder.
bool replaceAtomically(const QString &source, const QString &target, QString *error = nullptr);
// Writes bytes into path (created or truncated), flushes and syncs them; false with the reason on any failure.
bool writeSynced(const QString &path, QByteArrayView bytes, QString *error = nullptr);
// Writes bytes to a temporary file beside target, syncs it and renames it over target. The permissions
// of an existing target are kept. On failure target is unchanged and the temporary file removed.
bool writeAtomically(const QString &target, const QByteArray &bytes, QString *error = nullptr);
// Makes backup a copy of source that shares no later writes with it: a hard link where the file system
// allows it (instant, no extra space), else a full copy written atomically. An existing backup is replaced.
bool linkOrCopy(const QString &source, const QString &backup, QString *error = nullptr);
// A folder only this user can enter (mode 0700), created on demand, for temporary files that cannot live
// beside their target. Checked to be owned by this user and not accessible by others.
QString privateTempFolder(QString *error = nullptr);
} // namespace SafeFile
