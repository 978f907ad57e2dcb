#pragma once
// AutoSearch of the import dialog: where browsers keep their bookmark files. On Linux the Firefox profiles named in
// profiles.ini (the classic, snap, Flatpak and XDG places), SeaMonkey and old Mozilla profiles, the profile folders
// of Chromium, Google Chrome, Microsoft Edge, Brave and Vivaldi, Opera hotlists, and Favorites folders of Wine's
// Windows users. A pure function: the file system and the home folder are passed in.

#include "importexport/zbtImport.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

class IImportFileSystem
{
public:
    virtual ~IImportFileSystem() = default;
    virtual bool isFile(const QString &path) const = 0;
    virtual bool isDir(const QString &path) const = 0;
    // Names of the folders directly inside dir (no "." and ".."), in any order.
    virtual QStringList subfolders(const QString &dir) const = 0;
    virtual QDateTime lastModified(const QString &path) const = 0;
    // The whole file, empty when it cannot be read.
    virtual QByteArray readFile(const QString &path) const = 0;
};

class RealImportFileSystem final : public IImportFileSystem
{
public:
    bool isFile(const QString &path) const override;
    bool isDir(const QString &path) const override;
    QStringList subfolders(const QString &dir) const override;
    QDateTime lastModified(const QString &path) const override;
    QByteArray readFile(const QString &path) const override;
};

struct TAutoSearchEnv
{
    QString home; // the user's home folder
    QString configHome; // $XDG_CONFIG_HOME; empty: home + "/.config"
    // From the running process: QDir::homePath() and $XDG_CONFIG_HOME.
    static TAutoSearchEnv fromProcess();
};

enum class TFoundKind : int {
    NetscapeHtml = 0, // bookmarks.html of a Mozilla-family profile (source type 2)
    FirefoxPlaces = 1, // places.sqlite (source type 7)
    ChromiumBookmarks = 2, // the JSON "Bookmarks" file of a Chromium-family profile (source type 8)
    OperaHotlist = 3, // opera6.adr / bookmarks.adr (source type 3)
    Favorites = 4, // a Favorites folder of a Windows user under Wine (source type 1)
};

struct TFoundSource
{
    QString path;
    TFoundKind kind = TFoundKind::NetscapeHtml;
    QString browser; // "Firefox", "Firefox (snap)", "Chromium", "Google Chrome (Flatpak)", ...
    QString profile; // the profile's name (profiles.ini "Name", else its folder name)
    QDateTime modified;
};

struct TAutoSearchResult
{
    // The file for the path box: the most recently modified candidate; empty when none was found (the
    // dialog then shows "(Sorry, not found)").
    QString chosen;
    // More than one candidate: the dialog shows "msgMehrereBMfiles".
    bool several = false;
    // The files that fit the source type, most recently modified first.
    QList<TFoundSource> candidates;
    // Everything found in the browser folders, of every kind (for the report), in search order.
    QList<TFoundSource> found;
};

// All browser bookmark data found below the home folder.
QList<TFoundSource> findBrowserData(const TAutoSearchEnv &env, const IImportFileSystem &fs);
// AutoSearch for a source type; for type 2, browserEntry chooses between the Firefox profiles ("Firefox",
// the default) and SeaMonkey/Mozilla profiles ("Mozilla (Netscape/Seamonkey)").
TAutoSearchResult autoSearchSource(
    TImportSource type, const QString &browserEntry, const TAutoSearchEnv &env, const IImportFileSystem &fs);
// The profile folders a profiles.ini names (relative paths resolved against the ini's folder), with names.
QList<QPair<QString, QString>> profilesFromIni(const QByteArray &ini, const QString &iniFolder);
