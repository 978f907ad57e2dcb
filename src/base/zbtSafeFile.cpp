#include "base/zbtSafeFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTemporaryFile>

#include <filesystem>
#include <limits>
#include <system_error>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>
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
    return QString::fromLocal8Bit(std::strerror(errno));
}
#endif

// This machine's name as it goes into temporary file names: letters, digits and "-" only.
QString hostTag()
{
    static const QString tag = [] {
        QString h;
        for (const QChar c : QSysInfo::machineHostName()) {
            if ((c.isLetterOrNumber() && c.unicode() < 0x80) || c == u'-')
                h += c;
        }
        return h.isEmpty() ? u"host"_s : h.left(40);
    }();
    return tag;
}

qint64 processId()
{
#ifdef Q_OS_UNIX
    return qint64(::getpid());
#else
    return QCoreApplication::applicationPid();
#endif
}

// False only when we know that process pid of this machine has ended.
bool processAlive(qint64 pid)
{
#ifdef Q_OS_UNIX
    if (pid <= 0 || pid > std::numeric_limits<pid_t>::max())
        return false;
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
#else
    Q_UNUSED(pid);
    return true;
#endif
}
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
    QTemporaryFile tmp(fi.absolutePath() + u"/."_s + fi.fileName() + u'.' + QString::number(processId()) + u'@'
        + hostTag() + u".XXXXXX.tmp"_s);
    tmp.setAutoRemove(false);
    if (!tmp.open()) {
        setError(error, tmp.errorString());
        return {};
    }
    const QString name = tmp.fileName();
    tmp.close();
    return name;
}

int removeLeftoverTemps(const QString &target)
{
    const QFileInfo fi(target);
    const QString prefix = u"."_s + fi.fileName() + u'.';
    static const QRegularExpression writer(u"^(\\d+)@([A-Za-z0-9-]+)\\.[^.]+\\.tmp$"_s);
    const QDateTime old = QDateTime::currentDateTime().addSecs(-600);
    int removed = 0;
    const QFileInfoList entries
        = QDir(fi.absolutePath()).entryInfoList({prefix + u"*.tmp"_s}, QDir::Files | QDir::Hidden);
    for (const QFileInfo &t : entries) {
        const QRegularExpressionMatch m = writer.match(t.fileName().mid(prefix.size()));
        bool leftover = t.lastModified() < old;
        if (!leftover && m.hasMatch() && m.captured(2) == hostTag())
            leftover = !processAlive(m.captured(1).toLongLong());
        if (leftover && QFile::remove(t.absoluteFilePath()))
            ++removed;
    }
    return removed;
}

void takeModeOf(const QString &path, const QString &reference)
{
#ifdef Q_OS_UNIX
    const QByteArray native = QFile::encodeName(path);
    struct stat st
    { };
    if (!reference.isEmpty() && ::stat(QFile::encodeName(reference).constData(), &st) == 0) {
        ::chmod(native.constData(), st.st_mode & 0777);
        if (::chown(native.constData(), uid_t(-1), st.st_gid) != 0) {
            // Not a member of the file's group: the file keeps ours, with no wider access than before.
        }
        return;
    }
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::chmod(native.constData(), 0666 & ~mask);
#else
    if (!reference.isEmpty() && QFileInfo::exists(reference))
        QFile::setPermissions(path, QFileInfo(reference).permissions());
#endif
}

bool isReadOnlyFile(const QString &path)
{
#ifdef Q_OS_UNIX
    struct stat st
    { };
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode) && !(st.st_mode & S_IWUSR);
#else
    const QFileInfo fi(path);
    return fi.isFile() && !fi.isWritable();
#endif
}

bool syncFile(const QString &path, QString *error)
{
#ifdef Q_OS_UNIX
    const QByteArray native = QFile::encodeName(path);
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

namespace {
RenameHook g_renameHook = nullptr;
}

void setRenameHook(RenameHook hook)
{
    g_renameHook = hook;
}

bool replaceAtomically(const QString &source, const QString &target, QString *error)
{
    if (g_renameHook && !g_renameHook(source, target, error))
        return false;
    std::error_code ec;
    std::filesystem::rename(fsPath(source), fsPath(target), ec); // POSIX rename / MoveFileEx(REPLACE_EXISTING)
    if (ec) {
        setError(error, QString::fromLocal8Bit(ec.message()));
        return false;
    }
    syncFolder(QFileInfo(target).absolutePath());
    return true;
}

bool writeSynced(const QString &path, QByteArrayView bytes, QString *error)
{
#ifdef Q_OS_UNIX
    // Plain system calls, so that a failure names its cause (no space left, file too large, ...).
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        setError(error, errnoText());
        return false;
    }
    const char *p = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(std::min<qsizetype>(left, 1 << 20)));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            setError(error, n == 0 ? u"no data written"_s : errnoText());
            ::close(fd);
            return false;
        }
        p += n;
        left -= n;
    }
    if (::fsync(fd) != 0) {
        setError(error, errnoText());
        ::close(fd);
        return false;
    }
    if (::close(fd) != 0) {
        setError(error, errnoText());
        return false;
    }
    return true;
#else
    {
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
        if (f.error() != QFileDevice::NoError) {
            setError(error, f.errorString());
            return false;
        }
    }
    return syncFile(path, error);
#endif
}

HeldFolder::HeldFolder(const QString &folder)
    : m_folder(QFileInfo(folder).absoluteFilePath())
{
#ifdef Q_OS_UNIX
    m_fd = ::open(QFile::encodeName(m_folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
#endif
}

HeldFolder::~HeldFolder()
{
#ifdef Q_OS_UNIX
    if (m_fd >= 0)
        ::close(m_fd);
#endif
}

bool HeldFolder::stillAtPath() const
{
#ifdef Q_OS_UNIX
    if (m_fd < 0)
        return true;
    struct stat held
    { };
    struct stat now
    { };
    return ::fstat(m_fd, &held) == 0 && ::stat(QFile::encodeName(m_folder).constData(), &now) == 0
        && held.st_dev == now.st_dev && held.st_ino == now.st_ino;
#else
    return true;
#endif
}

bool HeldFolder::removeFile(const QString &path) const
{
#ifdef Q_OS_UNIX
    if (m_fd >= 0)
        return ::unlinkat(m_fd, QFile::encodeName(QFileInfo(path).fileName()).constData(), 0) == 0;
#endif
    return QFile::remove(path);
}

bool HeldFolder::replace(const QString &source, const QString &target, QString *error) const
{
    const QString replaced = u"the folder "_s + QDir::toNativeSeparators(m_folder) + u" was moved or replaced"_s;
    if (!stillAtPath()) {
        setError(error, replaced);
        return false;
    }
    if (replaceAtomically(source, target, error))
        return true;
    if (!stillAtPath())
        setError(error, replaced);
    return false;
}

bool writeAtomically(const QString &linkOrTarget, const QByteArray &bytes, QString *error, const QString &modeFrom)
{
    const QString target = resolveLinks(linkOrTarget);
    const HeldFolder held(QFileInfo(target).absolutePath());
    const QString tmpName = createTempBeside(target, error);
    if (tmpName.isEmpty())
        return false;
    auto fail = [&](const QString &why) {
        setError(error, why);
        held.removeFile(tmpName);
        return false;
    };
    QString why;
    if (!writeSynced(tmpName, bytes, &why))
        return fail(why);
    if (QFileInfo::exists(target))
        takeModeOf(tmpName, target);
    else if (!modeFrom.isEmpty())
        takeModeOf(tmpName, modeFrom);
    if (!held.replace(tmpName, target, &why))
        return fail(why);
    return true;
}

bool linkOrCopy(const QString &source, const QString &backup, QString *error)
{
    std::error_code ec;
    const HeldFolder held(QFileInfo(backup).absolutePath());
    const QString linkTmp = createTempBeside(backup, error);
    if (linkTmp.isEmpty())
        return false;
    QFile::remove(linkTmp); // only the unique name is wanted
    std::filesystem::create_hard_link(fsPath(source), fsPath(linkTmp), ec);
    if (!ec) {
        if (held.replace(linkTmp, backup, error))
            return true;
        held.removeFile(linkTmp);
        return false;
    }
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
    // A backup never gives others more access than its source.
    QFile::remove(backup);
    return writeAtomically(backup, bytes, error, source);
}

QString checkedPrivateFolder(const QString &folder, QString *error)
{
#ifdef Q_OS_UNIX
    QDir().mkpath(QFileInfo(folder).absolutePath());
    const QByteArray native = QFile::encodeName(folder);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) {
        setError(error, errnoText());
        return {};
    }
    struct stat st
    { };
    if (::lstat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()
        || (st.st_mode & 077) != 0) {
        setError(error, u"unsafe folder (not ours or open to others): "_s + folder);
        return {};
    }
    return folder + u'/';
#else
    if (!QDir().mkpath(folder)) {
        setError(error, u"cannot create "_s + folder);
        return {};
    }
    return folder + u'/';
#endif
}

QString privateTempFolder(QString *error)
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (base.isEmpty())
        base = QDir::tempPath();
#ifdef Q_OS_UNIX
    return checkedPrivateFolder(base + u"/zorbith-"_s + QString::number(::getuid()), error);
#else
    return checkedPrivateFolder(base + u"/Zorbith"_s, error);
#endif
}

} // namespace SafeFile
