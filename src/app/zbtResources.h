#pragma once
// Files delivered with the program (browser definitions, bookmarklets template and logo, help, data file
// template) are looked up beside the binary first, as in a portable or build-tree run, then in the installed
// data folder PREFIX/share/zorbith. The file system is passed in.

#include "base/zbtPaths.h"

#include <QSet>
#include <QString>

struct TResourcePlaces
{
    QString programFolder; // folder of the executable, with trailing separator
    QString shareFolder; // installed data folder, with trailing separator; empty: none
    // Searched last: the running binary's folder when the program folder is elsewhere (a build or test run).
    QString lastFolder;
};

// The installed data folder that belongs to a program in programFolder (the install puts the data folder at a
// fixed place relative to the binaries, so an installed tree can be moved as a whole).
QString installedShareFolder(const QString &programFolder);

struct TResource
{
    QString path; // found: where; missing: where this run would expect it, as messages name it
    bool found = false;
};
// A file or folder by name: beside the binary, then in the share folder, then in the last folder.
TResource findResource(const TResourcePlaces &places, const QString &name, const IFileSystem &fs);

// The places of this run and which missing resources have been reported already.
class TResources
{
public:
    // New places: what was reported missing before is reported again when still missing.
    void setPlaces(TResourcePlaces places)
    {
        m_places = std::move(places);
        m_reported.clear();
    }
    const TResourcePlaces &places() const { return m_places; }
    TResource find(const QString &name, const IFileSystem &fs) const { return findResource(m_places, name, fs); }
    // The path of a resource, or empty when it is missing; a missing one is shown with the text of messageKey
    // and the expected path as (p1), the first time only.
    QString findOrReport(const QString &name, const QString &messageKey, const IFileSystem &fs);
    void forgetReports() { m_reported.clear(); }

private:
    TResourcePlaces m_places;
    QSet<QString> m_reported;
};

// The one instance of the process; main() and the tools set its places.
TResources &appResources();
