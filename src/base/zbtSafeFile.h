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
// A fresh, unique temporary name in the folder of target ("<folder>/.<name>.<pid>@<host>.XXXXXX.tmp", so that
// the writer can be told apart); the file is created empty with owner-only permissions. Empty on failure
// (error says why).
QString createTempBeside(const QString &target, QString *error = nullptr);
// Removes the temporary files that writers of target left behind: those of processes of this machine that are
// gone, and any older than ten minutes. Returns how many were removed.
int removeLeftoverTemps(const QString &target);
// Gives path the permissions and group of reference (a save keeps them; backups and new files beside a data
// file never get wider access than the data file). Without a reference file: the usual mode of a new file.
void takeModeOf(const QString &path, const QString &reference);
// True when path is a file whose owner may not write it (the user made it read-only on purpose).
bool isReadOnlyFile(const QString &path);
// Flushes the file's data to the storage device.
bool syncFile(const QString &path, QString *error = nullptr);
// Syncs the folder entry after a rename (no-op where the platform has no such call).
bool syncFolder(const QString &folder);
// Renames source over target, replacing it atomically. The source must be in the target's folder.
bool replaceAtomically(const QString &source, const QString &target, QString *error = nullptr);
// Fault injection for tests: when set, every rename of replaceAtomically asks the hook first; false (with
// the reason in error) makes the rename fail as the file system would.
using RenameHook = bool (*)(const QString &source, const QString &target, QString *error);
void setRenameHook(RenameHook hook);
// Writes bytes into path (created or truncated), flushes and syncs them; false with the reason on any failure.
bool writeSynced(const QString &path, QByteArrayView bytes, QString *error = nullptr);
// Writes bytes to a temporary file beside target, syncs it and renames it over target. The permissions
// of an existing target are kept; a new target gets those of modeFrom when given. On failure target is
// unchanged and the temporary file removed.
bool writeAtomically(
    const QString &target, const QByteArray &bytes, QString *error = nullptr, const QString &modeFrom = {});
// A folder held open while a temporary file is written into it: sync tools may rename the folder away and
// put a new one of the same name in its place. The temporary file is then still removed from the folder it
// was made in, and no rename goes ahead into a folder that is not the one the writing began in.
class HeldFolder
{
public:
    explicit HeldFolder(const QString &folder);
    ~HeldFolder();
    HeldFolder(const HeldFolder &) = delete;
    HeldFolder &operator=(const HeldFolder &) = delete;
    // True while the folder's path still names the folder held (always where folders cannot be held).
    bool stillAtPath() const;
    // Removes the file of path's name from the folder held, wherever that folder is now.
    bool removeFile(const QString &path) const;
    // replaceAtomically, refused when the folder was replaced; the reason names the folder.
    bool replace(const QString &source, const QString &target, QString *error = nullptr) const;

private:
    QString m_folder;
    int m_fd = -1;
};
// Makes backup a copy of source that shares no later writes with it: a hard link where the file system
// allows it (instant, no extra space), else a full copy written atomically. An existing backup is replaced.
bool linkOrCopy(const QString &source, const QString &backup, QString *error = nullptr);
// A folder only this user can enter (mode 0700), created on demand, for temporary files that cannot live
// beside their target. Checked to be owned by this user and not accessible by others.
QString privateTempFolder(QString *error = nullptr);
// The same check for folder (created with mode 0700 when missing, its parents too): folder with a trailing
// "/" when it is a folder owned by this user that others cannot enter, else empty with the reason.
QString checkedPrivateFolder(const QString &folder, QString *error = nullptr);
} // namespace SafeFile
