#pragma once
// Browser types (the definitions file "zbtBrowsers.ini", one section per type) and the configured browser
// slots built from the settings. GUI-free.

#include "base/zbtPaths.h"

#include <QList>
#include <QString>

#include <array>
#include <functional>

class IniFile;
class OptionSet;

inline const QString kNone = QStringLiteral("(none)");
inline const QString kPageTitlePlaceholder = QStringLiteral("%PageTitle%");

// One key of a type section and the width its value is cut to.
struct TBrowserKey
{
    QString name;
    int width;
};
// The 25 keys in their order.
const QList<TBrowserKey> &browserKeys();

struct BrowserDefinition
{
    QString BrowserTyp; // the section name, at most 20 characters
    QStringList values; // in the order of browserKeys()
    QString Path; // filled by the installed-path detection, not read from the file
    QString value(const QString &key) const; // empty for a key that is not one of the 25
};

class TBrowserDefinitions
{
public:
    // Loads the sections of ini (except "GeneralInfo") in file order; rows of the same type are updated,
    // others appended. False when the file has no section at all (missing, empty or unreadable): the table
    // stays unchanged.
    bool load(const IniFile &ini);
    bool loadFile(const QString &path);

    const QList<BrowserDefinition> &rows() const { return m_rows; }
    QList<BrowserDefinition> &rows() { return m_rows; }
    qsizetype indexOf(const QString &type) const; // -1 when the type is unknown
    // browserTypeValue: the key's value for the type ("Path" included), dflt when the type is not in the table.
    QString value(const QString &type, const QString &key, const QString &dflt = {}) const;

private:
    QList<BrowserDefinition> m_rows;
};

// The first entry of a comma-separated method list.
QString firstMethod(const QString &list);

// One configured browser; entry 6 of the array carries the clipboard's link data.
struct TBrowserData
{
    QString typeName = kNone;
    QString nickname;
    QString exePath; // compact form
    quint8 dfltOpen = 1;
    bool active = false;
    QString methodOpen = kNone;
    QString methodOpenNewT = kNone;
    QString methodOpenNewW = kNone;
    QString methodGetURL = kNone;
    QString currentURL;
    QString currentTitle;
    QString comment;
    qint32 iconIndex = -1;
    qint32 iconIndexKnown = -1;
    qint32 iconIndexNew = -1;
};

inline constexpr int kBrowserSlots = 5;
inline constexpr int kClipboardSlot = 6;
// Index 0 is unused so that slot n is entry n.
using TBrowserArray = std::array<TBrowserData, 7>;

// The settings name of a slot's value: "Browser" + n + key ("Type", "Path", "MethodgetURL", ...).
QString browserOption(int slot, const QString &key);

// CheckDefaultBrowser: OpenInBrowser back to 0 when its slot's executable is missing.
void checkDefaultBrowser(OptionSet &opts, const TAppPaths &paths);
// arrayBrDataFromOpts: the five slots from the settings (CheckDefaultBrowser first). Reading state of the
// slots (current address, icons) is kept. Methods a configured slot lacks are set to their fallbacks in opts.
void arrayBrDataFromOpts(OptionSet &opts, const TAppPaths &paths, TBrowserArray &data);
// autoSetBrowsers: slots 1, 2, ... from the types with a detected path, in table order, at most five.
// Returns the number of slots set.
int autoSetBrowsers(const TBrowserDefinitions &defs, OptionSet &opts);
// The version-2 conversion of older slot settings; does nothing when OptionsVersion is 2 or more.
// settingsPath: the settings file, copied to settingsPath + ".backupOnVersion2" first. notify shows
// msgTransferBrSettings. Returns whether it converted; settings without a configured browser are only
// marked as version 2.
bool transferOldBrSettings(OptionSet &opts, const QString &settingsPath, const std::function<void()> &notify);

// A slot is usable when its type is set and its executable exists.
bool slotIsActive(const QString &typeName, const QString &resolvedExe);
