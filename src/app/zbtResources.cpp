/*
 * Finds delivered files by trying the program, share and last folders in order. Each folder
 * already ends in a separator, so the name is simply appended. TResources remembers by name which
 * missing files have been reported, so each message is shown once until the places change.
 */
#include "app/zbtResources.h"

#include "base/crkMessages.h"

#include <QDir>

using namespace Qt::StringLiterals;

#ifndef ZBT_SHARE_FROM_BIN
#define ZBT_SHARE_FROM_BIN "../share/zorbith"
#endif

QString installedShareFolder(const QString &programFolder)
{
    if (programFolder.isEmpty())
        return {};
    // With the default relative path, "/usr/bin/" gives "/usr/bin/../share/zorbith" plus a
    // separator; the ".." stays in the text as it is.
    return withTrailingSeparator(QDir(programFolder).filePath(QStringLiteral(ZBT_SHARE_FROM_BIN)));
}

TResource findResource(const TResourcePlaces &places, const QString &name, const IFileSystem &fs)
{
    for (const QString &folder : {places.programFolder, places.shareFolder, places.lastFolder}) {
        if (folder.isEmpty())
            continue;
        const QString p = folder + name;
        // A folder counts as found too, so a name may denote a directory.
        if (fs.fileExists(p) || fs.dirExists(p))
            return {p, true};
    }
    // Name the place this run would use: the installed data folder when there is one, else beside the binary.
    const bool installed = !places.shareFolder.isEmpty() && fs.dirExists(places.shareFolder);
    return {(installed ? places.shareFolder : places.programFolder) + name, false};
}

QString TResources::findOrReport(const QString &name, const QString &messageKey, const IFileSystem &fs)
{
    const TResource r = find(name, fs);
    if (r.found)
        return r.path;
    if (!m_reported.contains(name)) {
        // The name is marked before the message is shown, so a lookup made while the box is open
        // does not show it again.
        m_reported.insert(name);
        showText1(messageKey, QDir::toNativeSeparators(r.path));
    }
    return {};
}

TResources &appResources()
{
    static TResources r;
    return r;
}
