#include "prefs/zbtPrefsCore.h"

#include "base/zbtOptions.h"
#include "base/zbtSafeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

TCharGroup splitCharGroup(const QString &value)
{
    const qsizetype semi = value.indexOf(u';');
    if (semi < 0)
        return {value, {}};
    return {value.left(semi), value.mid(semi + 1)};
}

QString charGroupValue(const TCharGroup &g)
{
    return g.caption + u';' + g.additional.toLower().remove(u';');
}

QString charGroupItemText(const TCharGroup &g)
{
    return g.caption + u" + "_s + g.additional;
}

QString charGroupOption(int groups, int n)
{
    return (groups == 12 ? u"CharacterGroup"_s : u"A2ZMenuCharacter"_s) + QString::number(n);
}

int getAnzSecTsIcons(const OptionSet &o)
{
    if (!o.boolValue(u"showButtonsInSectionTitles"_s, true))
        return 0;
    return 1 + (o.boolValue(u"showOpenAllInSecTs"_s, true) ? 1 : 0)
        + (o.boolValue(u"showSetAsFilterInSecTs"_s, true) ? 1 : 0);
}

QString desktopExecArgument(const QString &arg)
{
    static const QString reserved = u" \t\n\"'\\><~|&;$*?#()`"_s;
    bool quote = arg.isEmpty();
    for (const QChar c : arg)
        quote = quote || reserved.contains(c);
    QString a;
    for (const QChar c : arg) {
        if (c == u'%')
            a += u"%%"_s; // a field code otherwise
        else if (quote && (c == u'"' || c == u'`' || c == u'$' || c == u'\\'))
            a += u'\\' + QString(c);
        else
            a += c;
    }
    if (quote)
        a = u'"' + a + u'"';
    // The value is a desktop-entry string: its own escapes come on top.
    a.replace(u'\\', u"\\\\"_s);
    a.replace(u'\n', u"\\n"_s).replace(u'\t', u"\\t"_s);
    return a;
}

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
    if (!f.exists() || f.remove())
        return true;
    if (error)
        *error = f.errorString();
    return false;
}
