/*
 * Carries out atomic file writes. writeAtomically resolves a link and gets a temporary name beside
 * the real target from createTempBeside. It fills that file through writeSynced (write, flush,
 * close, fsync) and renames it over the target with replaceAtomically, which then syncs the
 * folder. linkOrCopy reuses the same temporary-name and rename steps for backups, and
 * privateTempFolder supplies a checked per-user folder. Every failure is reported through the
 * optional error text.
 */
#include "base/zbtSafeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <filesystem>
#include <system_error>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;

namespace {
void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

std::filesystem::path fsPath(const QString &p)
{
    return std::filesystem::path(p.toStdU16String());
}

#ifdef Q_OS_UNIX
QString errnoText()
{
    // Reads errno, so it must be called right after the failing call, before anything else, such
    // as close, can change it.
    return QString::fromLocal8Bit(std::strerror(errno));
}
#endif
} // namespace

namespace SafeFile {

QString resolveLinks(const QString &path)
{
    const QFileInfo fi(path);
    if (!fi.isSymLink())
        return path;
    const QString target = fi.canonicalFilePath();
    return target.isEmpty() ? fi.symLinkTarget() : target;
}

QString createTempBeside(const QString &target, QString *error)
{
    const QFileInfo fi(target);
    // Example: target "/data/a.xzbt" gives "/data/.a.xzbt.XXXXXX.tmp", with the X's replaced by
    // unique characters. Being in the same folder keeps the later rename on one file system.
    QTemporaryFile tmp(fi.absolutePath() + u"/."_s + fi.fileName() + u".XXXXXX.tmp"_s);
    // Otherwise the file would be deleted when tmp goes out of scope; only the name is returned,
    // and the caller owns the file from here on.
    tmp.setAutoRemove(false);
    if (!tmp.open()) {
        setError(error, tmp.errorString());
        return {};
    }
    const QString name = tmp.fileName();
    tmp.close();
    return name;
}

bool syncFile(const QString &path, QString *error)
{
#ifdef Q_OS_UNIX
    const QByteArray native = QFile::encodeName(path);
    // Opened read-only just to get a descriptor for fsync; the caller has already written and
    // closed the data.
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        setError(error, errnoText());
        return false;
    }
    const bool ok = ::fsync(fd) == 0;
    if (!ok)
        setError(error, errnoText());
    ::close(fd);
    return ok;
#else
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite | QIODevice::ExistingOnly)) {
        setError(error, f.errorString());
        return false;
    }
    return f.flush();
#endif
}

bool syncFolder(const QString &folder)
{
#ifdef Q_OS_UNIX
    const QByteArray native = QFile::encodeName(folder);
    const int fd = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
#else
    Q_UNUSED(folder);
    return true;
#endif
}

bool replaceAtomically(const QString &source, const QString &target, QString *error)
{
    std::error_code ec;
    std::filesystem::rename(fsPath(source), fsPath(target), ec); // POSIX rename / MoveFileEx(REPLACE_EXISTING)
    if (ec) {
        setError(error, QString::fromLocal8Bit(ec.message()));
        return false;
    }
    // The folder sync's result does not change the return value: the rename has already taken
    // place.
    syncFolder(QFileInfo(target).absolutePath());
    return true;
}

bool writeSynced(const QString &path, QByteArrayView bytes, QString *error)
{
    {
        // The inner scope closes and destroys f before syncFile opens the file again.
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            setError(error, f.errorString());
            return false;
        }
        if (f.write(bytes.data(), bytes.size()) != bytes.size() || !f.flush()) {
            setError(error, f.errorString());
            return false;
        }
        f.close();
        // close flushes whatever is still buffered, so an error can first show up here.
        if (f.error() != QFileDevice::NoError) {
            setError(error, f.errorString());
            return false;
        }
    }
    return syncFile(path, error);
}

bool writeAtomically(const QString &linkOrTarget, const QByteArray &bytes, QString *error)
{
    const QString target = resolveLinks(linkOrTarget);
    const QString tmpName = createTempBeside(target, error);
    if (tmpName.isEmpty())
        return false;
    auto fail = [&](const QString &why) {
        setError(error, why);
        QFile::remove(tmpName);
        return false;
    };
    QString why;
    if (!writeSynced(tmpName, bytes, &why))
        return fail(why);
    // The temporary file was created owner-only. An existing target's permissions are copied onto
    // it before the rename, so the replaced file keeps them; a new target keeps the owner-only
    // mode.
    if (QFileInfo::exists(target))
        QFile::setPermissions(tmpName, QFileInfo(target).permissions());
    if (!replaceAtomically(tmpName, target, &why))
        return fail(why);
    return true;
}

bool linkOrCopy(const QString &source, const QString &backup, QString *error)
{
    std::error_code ec;
    const QString linkTmp = createTempBeside(backup, error);
    if (linkTmp.isEmpty())
        return false;
    // create_hard_link fails when the new name already exists, so the empty file from
    // createTempBeside is removed and only its unique name is used.
    QFile::remove(linkTmp); // only the unique name is wanted
    std::filesystem::create_hard_link(fsPath(source), fsPath(linkTmp), ec);
    if (!ec) {
        if (replaceAtomically(linkTmp, backup, error))
            return true;
        QFile::remove(linkTmp);
        return false;
    }
    // Fallback when the link cannot be made, for example across file systems: the source is read
    // in full and written atomically to backup.
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        setError(error, in.errorString());
        return false;
    }
    const QByteArray bytes = in.readAll();
    if (in.error() != QFileDevice::NoError) {
        setError(error, in.errorString());
        return false;
    }
    return writeAtomically(backup, bytes, error);
}

QString privateTempFolder(QString *error)
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (base.isEmpty())
        base = QDir::tempPath();
#ifdef Q_OS_UNIX
    // Example: user id 1000 gives "<base>/zorbith-1000".
    const QString folder = base + u"/zorbith-"_s + QString::number(::getuid());
    const QByteArray native = QFile::encodeName(folder);
    // An existing folder (EEXIST) is accepted here and checked below in the same way as a new one.
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) {
        setError(error, errnoText());
        return {};
    }
    struct stat st
    { };
    // lstat does not follow a link, so a link in place of the folder fails S_ISDIR. A mode of 0755
    // gives 0755 & 077 = 055, which is not zero, so it is refused; only modes without group or
    // other bits, such as 0700, pass.
    if (::lstat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()
        || (st.st_mode & 077) != 0) {
        setError(error, u"unsafe temporary folder "_s + folder);
        return {};
    }
    return folder + u'/';
#else
    const QString folder = base + u"/Zorbith"_s;
    if (!QDir().mkpath(folder)) {
        setError(error, u"cannot create "_s + folder);
        return {};
    }
    return folder + u'/';
#endif
}

} // namespace SafeFile
