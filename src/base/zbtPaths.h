#pragma once
// Path choice and command-line parsing as pure functions: the file system is passed in, so
// every rule is tested without touching the disk.

#include <QDateTime>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// What the path rules need to know about the file system.
class IFileSystem
{
public:
    virtual ~IFileSystem() = default;
    virtual bool fileExists(const QString &path) const = 0;
    virtual bool dirExists(const QString &path) const = 0;
    virtual bool makePath(const QString &path) = 0;
};

class RealFileSystem final : public IFileSystem
{
public:
    bool fileExists(const QString &path) const override;
    bool dirExists(const QString &path) const override;
    bool makePath(const QString &path) override;
};

// The places the rules work with. Folders end with a separator.
struct TAppPaths
{
    bool portableMode = false;
    QString programFolder; // folder of the executable
    QString appDataFolder; // user application data folder: $XDG_DATA_HOME (~/.local/share) or %APPDATA%
    QString userFolder() const { return appDataFolder + QStringLiteral("Zorbith/"); }
    QString predecessorFolder() const { return appDataFolder + QStringLiteral("crannock/"); }
};

// The user application data folder of this platform, with trailing separator.
QString platformAppDataFolder();
// programFolder as the rules want it: absolute, with trailing separator.
QString withTrailingSeparator(const QString &folder);

struct TSplitName
{
    QString folder; // with trailing separator ("/" or "\"), may be empty
    QString name;
    QString ext; // with dot, may be empty
};
// Splits at the last "/" or "\" and at the last dot of the file name: "bookmarks.xzbt" -> "bookmarks" + ".xzbt".
TSplitName splitFileName(const QString &path);
bool isDataFileExtension(const QString &ext); // ".xzbt" or ".xml", any case

inline const QString kAppPathMarker = QStringLiteral("[AppPath]\\");
// Portable mode only: p relative to the program folder behind the marker "[AppPath]\" (".." where needed),
// when p is on the program folder's drive; otherwise p unchanged.
QString compactAppPath(const TAppPaths &ctx, const QString &p);
// Portable mode only: a path holding "[AppPath]\" (or "[AppPath]/") becomes the program folder followed by the
// text after the marker, as a clean full path; otherwise p unchanged.
QString expandAppPath(const TAppPaths &ctx, const QString &p);

// userDataFolder / predecessorFolder (create flag): whether the folder exists (after creating it when asked).
bool userDataFolder(const TAppPaths &ctx, IFileSystem &fs, bool create, QString *folder = nullptr);
bool predecessorFolder(const TAppPaths &ctx, IFileSystem &fs, bool create, QString *folder = nullptr);

// defaultDataFileName: from the option LastLoadedFile (compact form); the result is compact too.
QString defaultDataFileName(const TAppPaths &ctx, const QString &lastLoadedFile, const IFileSystem &fs);
// newDataFileNameFor (p): the .xzbt name for a predecessor data file, in the user folder when p lies in the
// predecessor folder, made unique.
QString newDataFileNameFor(const TAppPaths &ctx, const QString &p, const IFileSystem &fs);
// The uniqueness rule (step 4 of defaultDataFileName).
QString uniqueDataFileName(const TAppPaths &ctx, const QString &candidate, const IFileSystem &fs);

// Step 2 of the start-up: the parameters (without the program path).
struct TCommandLine
{
    bool portable = false; // "-p"
    bool newFile = false; // "-nf"
    std::optional<QString> iniPath; // "-ini" and the next parameter, undecoded
    std::optional<QString> startCommand; // text after "pzbt:" of the last such parameter, decoded
};
TCommandLine parseCommandLine(const QStringList &params);

// Step 4: which settings file is read at start-up.
struct TSettingsChoice
{
    QString settingsPath; // the file read now
    QString ownPath; // the system's own file the store is pointed at in step 13
    bool predecessor = false; // settingsPath is the predecessor's "crannock.ini" (read only)
    bool firstRun = false; // the chosen file does not exist
};
// askUsePredecessor asks qUseSettingsFromCrk and returns the answer.
TSettingsChoice chooseSettingsPath(
    const TAppPaths &ctx, const TCommandLine &cmd, IFileSystem &fs, const std::function<bool()> &askUsePredecessor);
