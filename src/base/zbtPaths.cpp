/*
 * Resolves the program's file locations: a file-system adapter, name splitting, portable-mode
 * compaction of paths under the program folder into the kAppPathMarker form and back, default and
 * unique data-file names, command-line parsing and the choice of the settings file. Most functions
 * take a TAppPaths context and an IFileSystem, so existence checks and folder creation go through
 * that interface. uniqueDataFileName expands each candidate before testing it, so names kept in
 * marker form are checked at their real location.
 */
#include "base/zbtPaths.h"

#include "base/zbtOsPaths.h"
#include "base/zbtProtocol.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

bool RealFileSystem::fileExists(const QString &path) const
{
    const QFileInfo fi(path);
    // Directories do not count as files.
    return fi.exists() && !fi.isDir();
}

bool RealFileSystem::dirExists(const QString &path) const
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

bool RealFileSystem::makePath(const QString &path)
{
    return QDir().mkpath(path);
}

QString withTrailingSeparator(const QString &folder)
{
    if (folder.isEmpty())
        return folder;
    // Made absolute against the current folder and cleaned, then given one trailing separator:
    // "/home/u/app" gives "/home/u/app/".
    QString f = QDir::cleanPath(QDir(folder).absolutePath());
    if (!f.endsWith(u'/'))
        f += u'/';
    return QDir::toNativeSeparators(f);
}

QString platformAppDataFolder()
{
    return withTrailingSeparator(OsPaths::appDataFolder());
}

TSplitName splitFileName(const QString &path)
{
    TSplitName s;
    // The last slash or backslash splits folder from file; with neither, cut is -1 and the folder
    // is empty. "/x/a.b.xml" gives "/x/", "a.b" and ".xml".
    const qsizetype cut = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    s.folder = path.left(cut + 1);
    const QString file = path.mid(cut + 1);
    const qsizetype dot = file.lastIndexOf(u'.');
    if (dot < 0) {
        s.name = file;
    } else {
        s.name = file.left(dot);
        s.ext = file.mid(dot);
    }
    return s;
}

bool isDataFileExtension(const QString &ext)
{
    return ext.compare(u".xzbt"_s, Qt::CaseInsensitive) == 0 || ext.compare(u".xml"_s, Qt::CaseInsensitive) == 0;
}

using OsPaths::driveOf;

QString compactAppPath(const TAppPaths &ctx, const QString &p)
{
    // Compacts only in portable mode, for a non-empty, not yet marked, absolute path on the
    // program folder's drive (elsewhere both drives are "").
    if (!ctx.portableMode || p.isEmpty() || p.contains(kAppPathMarker))
        return p;
    if (QDir::isRelativePath(p) || driveOf(p) != driveOf(ctx.programFolder))
        return p;
    // E.g. program folder "D:\zbt\" and "D:\zbt\data\b.xzbt" give kAppPathMarker + "data\b.xzbt".
    const QString rel = QDir(ctx.programFolder).relativeFilePath(p);
    return kAppPathMarker + QDir::toNativeSeparators(rel);
}

QString expandAppPath(const TAppPaths &ctx, const QString &p)
{
    if (!ctx.portableMode)
        return p;
    qsizetype at = p.indexOf(kAppPathMarker);
    // The slash form of the marker is accepted too; anything before the marker is dropped and the
    // rest is joined to the program folder.
    if (at < 0)
        at = p.indexOf(u"[AppPath]/"_s);
    if (at < 0)
        return p;
    QString rest = p.mid(at + kAppPathMarker.size());
    rest = OsPaths::fromStoredSeparators(rest); // stored on Windows, used here
    const QString full = QDir::cleanPath(QDir::fromNativeSeparators(ctx.programFolder) + u'/' + rest);
    return QDir::toNativeSeparators(full);
}

bool userDataFolder(const TAppPaths &ctx, IFileSystem &fs, bool create, QString *folder)
{
    const QString f = ctx.userFolder();
    if (folder)
        *folder = f;
    if (ctx.appDataFolder.isEmpty())
        return false;
    // The result of makePath is not checked; the final dirExists decides. The folder is reported
    // even when false is returned.
    if (create && !fs.dirExists(f))
        fs.makePath(f);
    return fs.dirExists(f);
}

bool predecessorFolder(const TAppPaths &ctx, IFileSystem &fs, bool create, QString *folder)
{
    const QString f = ctx.predecessorFolder();
    if (folder)
        *folder = f;
    if (ctx.appDataFolder.isEmpty())
        return false;
    if (create && !fs.dirExists(f))
        fs.makePath(f);
    return fs.dirExists(f);
}

QString uniqueDataFileName(const TAppPaths &ctx, const QString &candidate, const IFileSystem &fs)
{
    const TSplitName s = splitFileName(candidate);
    QString c = candidate;
    // Tries the candidate, then name1.xzbt, name2.xzbt and so on, the extension replaced: "b.xml"
    // taken gives "b1.xzbt".
    for (int k = 1; fs.fileExists(expandAppPath(ctx, c)); ++k)
        c = s.folder + s.name + QString::number(k) + u".xzbt"_s;
    return c;
}

QString defaultDataFileName(const TAppPaths &ctx, const QString &lastLoadedFile, const IFileSystem &fs)
{
    QString candidate;
    if (lastLoadedFile != u"(none)"_s) {
        const TSplitName s = splitFileName(lastLoadedFile);
        // A last file with a data extension is returned as is, without the uniqueness check.
        if (isDataFileExtension(s.ext))
            return lastLoadedFile;
        candidate = s.folder + s.name + u".xzbt"_s;
    } else if (!ctx.portableMode && !ctx.appDataFolder.isEmpty() && fs.dirExists(ctx.userFolder())) {
        candidate = ctx.userFolder() + u"bookmarks.xzbt"_s;
    } else {
        candidate = compactAppPath(ctx, ctx.programFolder + u"bookmarks.xzbt"_s);
    }
    return uniqueDataFileName(ctx, candidate, fs);
}

QString newDataFileNameFor(const TAppPaths &ctx, const QString &p, const IFileSystem &fs)
{
    TSplitName s = splitFileName(p);
    // A file in the predecessor folder (compared case-insensitively) is moved to the user folder
    // when that exists.
    if (!ctx.appDataFolder.isEmpty() && s.folder.compare(ctx.predecessorFolder(), Qt::CaseInsensitive) == 0
        && fs.dirExists(ctx.userFolder()))
        s.folder = ctx.userFolder();
    return uniqueDataFileName(ctx, s.folder + s.name + u".xzbt"_s, fs);
}

TCommandLine parseCommandLine(const QStringList &params)
{
    TCommandLine cmd;
    for (qsizetype i = 0; i < params.size(); ++i) {
        const QString &raw = params.at(i);
        // Only the first five characters decide, before any URL decoding; later start commands
        // replace earlier ones.
        if (raw.left(5).compare(u"pzbt:"_s, Qt::CaseInsensitive) == 0) {
            // Decoded like a command handed over by a second start, so both behave the same.
            cmd.startCommand = decodeUtf8Percent(raw).mid(5);
            continue;
        }
        const QString p = urlDecode(raw).toLower();
        if (p == u"-p"_s) {
            cmd.portable = true;
        } else if (p == u"-nf"_s) {
            cmd.newFile = true;
        } else if (p == u"-ini"_s) {
            // "-ini" takes the next raw argument as its value; as the last argument it is ignored.
            if (i + 1 < params.size())
                cmd.iniPath = params.at(++i);
        } else if (p.startsWith(u"pzbt:"_s)) {
            cmd.startCommand = decodeUtf8Percent(raw).mid(5);
        }
    }
    return cmd;
}

TSettingsChoice chooseSettingsPath(
    const TAppPaths &ctx, const TCommandLine &cmd, IFileSystem &fs, const std::function<bool()> &askUsePredecessor)
{
    TSettingsChoice c;
    if (ctx.portableMode) {
        c.settingsPath = ctx.programFolder + u"Zorbith.ini"_s;
        c.ownPath = c.settingsPath;
    } else {
        QString folder;
        const bool haveUserFolder = userDataFolder(ctx, fs, true, &folder);
        QString candidate = haveUserFolder ? folder + u"Zorbith.ini"_s : QString();
        // The "-ini" path replaces the own candidate only when that file exists.
        if (cmd.iniPath && fs.fileExists(*cmd.iniPath))
            candidate = *cmd.iniPath;
        c.ownPath = candidate;
        c.settingsPath = candidate;
        if (candidate.isEmpty() || !fs.fileExists(candidate)) {
            // The predecessor's file is offered only when no own file exists and the predecessor
            // folder does; it is used only if the callback agrees and "crannock.ini" is there.
            if (predecessorFolder(ctx, fs, false) && askUsePredecessor && askUsePredecessor()) {
                const QString crk = ctx.predecessorFolder() + u"crannock.ini"_s;
                if (fs.fileExists(crk)) {
                    c.settingsPath = crk;
                    c.predecessor = true;
                }
            }
        }
    }
    // First run when no usable settings file was found.
    c.firstRun = c.settingsPath.isEmpty() || !fs.fileExists(c.settingsPath);
    return c;
}
