/*
 * Answers the few path questions whose answer depends on the platform, choosing the branch at
 * compile time with Q_OS_WIN.
 */
#include "base/zbtOsPaths.h"

#include <QRegularExpression>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace OsPaths {
QString appDataFolder()
{
#ifdef Q_OS_WIN
    return qEnvironmentVariable("APPDATA");
#else
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
#endif
}

QString driveOf(const QString &p)
{
#ifdef Q_OS_WIN
    if (p.size() >= 2 && p.at(1) == u':')
        return p.left(2).toUpper();
    if (p.startsWith(u"\\\\"_s) || p.startsWith(u"//"_s))
        return p.section(QRegularExpression(u"[\\\\/]"_s), 0, 3).toUpper();
    return {};
#else
    Q_UNUSED(p);
    return {};
#endif
}

QString fromStoredSeparators(QString path)
{
#ifndef Q_OS_WIN
    path.replace(u'\\', u'/');
#endif
    return path;
}
} // namespace OsPaths
