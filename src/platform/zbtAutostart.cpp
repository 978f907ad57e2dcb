/*
 * Builds, locates, writes and removes the XDG autostart desktop entry that starts the program at
 * session login. The path and the text are pure functions of their inputs, so they can be checked
 * without touching the file system.
 */
#include "platform/zbtAutostart.h"

#include "base/zbtSafeFile.h"
#include "platform/zbtSchemeHandler.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

QString autostartDesktopEntry(const QString &exe, bool portable, const QString &settingsPath)
{
    QString exec = desktopExecArgument(exe);
    if (portable)
        exec += u" -p -ini "_s + desktopExecArgument(settingsPath);
    return u"[Desktop Entry]\n"
           u"Type=Application\n"
           u"Name=Zorbith\n"
           u"Comment=Bookmarks organised by tags\n"
           u"Exec="_s
        + exec
        + u"\n"
          u"Icon=zorbith\n"
          u"Terminal=false\n"
          u"X-GNOME-Autostart-enabled=true\n"_s;
}

QString autostartPath(const QString &xdgConfigHome, const QString &home)
{
    // A relative or empty XDG_CONFIG_HOME is ignored. With home /home/u the result is
    // /home/u/.config/autostart/Zorbith.desktop.
    const QString base = QDir::isAbsolutePath(xdgConfigHome) ? xdgConfigHome : home + u"/.config"_s;
    return QDir(base).filePath(u"autostart/Zorbith.desktop"_s);
}

QString systemAutostartPath()
{
    return autostartPath(qEnvironmentVariable("XDG_CONFIG_HOME"), QDir::homePath());
}

bool writeAutostartEntry(const QString &path, const QString &content, QString *error)
{
    const QString folder = QFileInfo(path).absolutePath();
    // The autostart folder may not exist yet on a fresh account.
    if (!QDir().mkpath(folder)) {
        if (error)
            *error = u"cannot create "_s + folder;
        return false;
    }
    return SafeFile::writeAtomically(path, content.toUtf8(), error);
}

bool removeAutostartEntry(const QString &path, QString *error)
{
    QFile f(path);
    // An absent file already means no autostart, so it counts as success.
    if (!f.exists() || f.remove())
        return true;
    if (error)
        *error = f.errorString();
    return false;
}
