/*
 * Registers the program as the desktop's handler of pzbt links and runs the desktop tools this
 * needs. When the installed desktop entry is not visible to the desktop, a user entry with an Exec
 * line quoted for this program's path is written atomically. xdg-mime then always runs through the
 * process runner, so tests can replace both the file system and the program runs. The data folders
 * come from the XDG variables, with their usual defaults.
 */
#include "platform/zbtSchemeHandler.h"

#include "base/zbtSafeFile.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

#include <algorithm>

using namespace Qt::StringLiterals;

// Standard output and error are merged into one text. A process that does not start within 5 s
// keeps exit code -1 and reports Qt's error string. One still running after 30 s is killed and
// reported as timed out. A crash also gives -1.
IProcessRunner::Result SystemProcessRunner::run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    Result r;
    if (!p.waitForStarted(5000)) {
        r.output = p.errorString();
        return r;
    }
    if (!p.waitForFinished(30000)) {
        p.kill();
        p.waitForFinished(1000);
        r.output = u"timed out"_s;
        return r;
    }
    r.output = QString::fromLocal8Bit(p.readAll()).trimmed();
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return r;
}

QString desktopExecArgument(const QString &arg)
{
    static const QString kReserved = u" \t\n\"'\\><~|&;$*?#()`"_s;
    QString a = arg;
    a.replace(u'%', u"%%"_s);
    const bool quote = a.isEmpty() || std::any_of(a.cbegin(), a.cend(), [](QChar c) { return kReserved.contains(c); });
    if (!quote)
        return a;
    QString q = u"\""_s;
    for (const QChar c : std::as_const(a)) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            q += u'\\';
        q += c;
    }
    q += u'"';
    // The Exec value is a string value too: its backslashes are escaped once more.
    q.replace(u"\\"_s, u"\\\\"_s);
    return q;
}

QByteArray userDesktopEntry(const QString &programPath)
{
    // %u lets the desktop pass the clicked link as one argument after the program path.
    const QString exec = desktopExecArgument(programPath) + u" %u"_s;
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Zorbith\n"
                          "Comment=Organise bookmarks by tags instead of folders\n"
                          "Exec=%1\n"
                          "Icon=zorbith\n"
                          "Terminal=false\n"
                          "MimeType=x-scheme-handler/pzbt;\n"
                          "Categories=Network;Utility;\n"
                          "StartupNotify=false\n")
        .arg(exec)
        .toUtf8();
}

bool installedEntryServes(const THandlerPlaces &places, const IFileSystem &fs)
{
    if (places.portableMode || places.installedShareFolder.isEmpty())
        return false;
    // The share folder names PREFIX/share/zorbith/, so its parent is PREFIX/share. Example:
    // /usr/share/zorbith/ gives /usr/share, which equals the XDG_DATA_DIRS entry /usr/share/ once
    // that entry is cleaned as well.
    const QString share = QDir::cleanPath(places.installedShareFolder + u"/.."_s);
    if (!fs.fileExists(share + u"/applications/"_s + kDesktopFileName))
        return false;
    for (const QString &d : places.xdgDataDirs) {
        if (!d.isEmpty() && QDir::cleanPath(d) == share)
            return true;
    }
    return false;
}

THandlerResult registerPzbtHandler(const THandlerPlaces &places, const IFileSystem &fs, IProcessRunner &runner)
{
    THandlerResult r;
    if (!installedEntryServes(places, fs)) {
        // xdgDataHome ends in a separator, so "applications" can be appended directly.
        const QString dir = places.xdgDataHome + u"applications"_s;
        const QString path = dir + u'/' + kDesktopFileName;
        if (!QDir().mkpath(dir)) {
            r.error = dir;
            return r;
        }
        QString error;
        // Each error names the folder or file that failed, and the writer's message is added to
        // it.
        if (!SafeFile::writeAtomically(path, userDesktopEntry(places.programPath), &error)) {
            r.error = path + u": "_s + error;
            return r;
        }
        r.userEntry = path;
    }
    // This runs whether or not a user entry was written: the default handler must name the entry
    // in both cases.
    const auto run = runner.run(u"xdg-mime"_s, {u"default"_s, kDesktopFileName, kPzbtMimeType});
    if (run.exitCode != 0) {
        // The tool's output is added only when it printed something. Otherwise the message holds
        // just the command.
        r.error = u"xdg-mime default "_s + kDesktopFileName + u' ' + kPzbtMimeType
            + (run.output.isEmpty() ? QString() : u": "_s + run.output);
        return r;
    }
    r.ok = true;
    return r;
}

THandlerPlaces systemHandlerPlaces(const QString &programPath, const QString &installedShareFolder, bool portable)
{
    const auto env = QProcessEnvironment::systemEnvironment();
    THandlerPlaces p;
    p.programPath = programPath;
    p.installedShareFolder = installedShareFolder;
    p.portableMode = portable;
    QString home = env.value(u"XDG_DATA_HOME"_s);
    // A relative XDG_DATA_HOME is treated like an unset one and replaced by ~/.local/share.
    if (home.isEmpty() || QDir::isRelativePath(home))
        home = QDir::homePath() + u"/.local/share"_s;
    p.xdgDataHome = withTrailingSeparator(home);
    QString dirs = env.value(u"XDG_DATA_DIRS"_s);
    if (dirs.isEmpty())
        dirs = u"/usr/local/share/:/usr/share/"_s;
    // Empty fields, such as the one after a trailing colon, are skipped.
    p.xdgDataDirs = dirs.split(u':', Qt::SkipEmptyParts);
    return p;
}
