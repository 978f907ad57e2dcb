/*
 * Reads browser types from a definitions file into a table and turns the numbered "Browser<n>…"
 * settings into the slot array. Each table row holds its values in the order of browserKeys(),
 * each value cut to its key's width, while Path and BrowserTyp are kept as separate fields.
 * arrayBrDataFromOpts runs checkDefaultBrowser before it fills slots 1 to kBrowserSlots.
 * autoSetBrowsers writes slots from the rows that have a detected Path. transferOldBrSettings
 * converts settings whose OptionsVersion is below 2 and then marks them as version 2.
 */
#include "browser/crkBrDefs.h"

#include "base/zbtIniFile.h"
#include "base/zbtOptions.h"
#include "base/zbtSafeFile.h"

#include <QFileInfo>
#include <QLoggingCategory>

#include <algorithm>

using namespace Qt::StringLiterals;

// Only warnings and above are shown by default; the one message here is the failed settings
// backup.
Q_LOGGING_CATEGORY(lcBrDefs, "zbt.browser", QtWarningMsg)

const QList<TBrowserKey> &browserKeys()
{
    // A key's position is its index into BrowserDefinition::values, so a key inserted in the
    // middle shifts every later value. The width is the length each value is cut to when it is
    // loaded.
    static const QList<TBrowserKey> keys {
        {u"TitleName"_s, 40},
        {u"exeName"_s, 80},
        {u"DefaultNickname"_s, 20},
        {u"TitleFormat"_s, 255},
        {u"ImportType"_s, 40},
        {u"ShellParams_Open"_s, 255},
        {u"ShellParams_OpenNewW"_s, 255},
        {u"ShellParams_OpenNewT"_s, 255},
        {u"DDEservice"_s, 20},
        {u"DDEtopic_Open"_s, 40},
        {u"DDEtopic_OpenNew"_s, 40},
        {u"DDEmessage_Open"_s, 40},
        {u"DDEmessage_OpenNew"_s, 40},
        {u"Methods_Open"_s, 40},
        {u"Methods_OpenNewW"_s, 40},
        {u"Methods_OpenNewT"_s, 40},
        {u"DDEtopic_GetURL"_s, 40},
        {u"DDEmessage_GetURL"_s, 40},
        {u"DDEanswer"_s, 40},
        {u"Methods_GetURL"_s, 40},
        {u"Comment1"_s, 80},
        {u"Comment2"_s, 80},
        {u"Comment3"_s, 80},
        {u"processPath"_s, 255},
    };
    return keys;
}

namespace {
// Case-insensitive linear search; returns -1 for any name not in the key table.
qsizetype keyIndex(const QString &key)
{
    const auto &keys = browserKeys();
    for (qsizetype i = 0; i < keys.size(); ++i) {
        if (keys.at(i).name.compare(key, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}
} // namespace

QString BrowserDefinition::value(const QString &key) const
{
    // Path and BrowserTyp are fields rather than entries of values, so they are checked first. An
    // unknown key gives an empty string, and so does an index past the end of a row's values.
    if (key.compare(u"Path"_s, Qt::CaseInsensitive) == 0)
        return Path;
    if (key.compare(u"BrowserTyp"_s, Qt::CaseInsensitive) == 0)
        return BrowserTyp;
    const qsizetype i = keyIndex(key);
    return i >= 0 && i < values.size() ? values.at(i) : QString();
}

bool TBrowserDefinitions::load(const IniFile &ini)
{
    // With no sections the method returns before touching m_rows, so a failed load leaves the
    // table as it was.
    const QStringList sections = ini.sectionNames();
    if (sections.isEmpty())
        return false;
    const auto &keys = browserKeys();
    for (const QString &section : sections) {
        if (section.compare(u"GeneralInfo"_s, Qt::CaseInsensitive) == 0)
            continue;
        // Sections are matched on their first 20 characters, case-insensitively, so two sections
        // alike in those characters share one row and the later one's values win.
        const QString type = section.left(20);
        qsizetype row = indexOf(type);
        if (row < 0) {
            BrowserDefinition d;
            d.BrowserTyp = type;
            m_rows.append(d);
            row = m_rows.size() - 1;
        }
        QStringList values;
        values.reserve(keys.size());
        for (const TBrowserKey &k : keys)
            values.append(ini.readString(section + u'\\' + k.name).left(k.width));
        // Only values is replaced; the Path of a row that already existed is kept across reloads.
        m_rows[row].values = values;
    }
    return true;
}

bool TBrowserDefinitions::loadFile(const QString &path)
{
    // A missing path or one that is not a regular file returns false without reading anything.
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return false;
    IniFile ini;
    if (!ini.load(path))
        return false;
    return load(ini);
}

qsizetype TBrowserDefinitions::indexOf(const QString &type) const
{
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i).BrowserTyp.compare(type, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString TBrowserDefinitions::value(const QString &type, const QString &key, const QString &dflt) const
{
    const qsizetype i = indexOf(type);
    // An unknown type gives dflt, but a known type with an unknown key gives an empty string, not
    // dflt.
    return i < 0 ? dflt : m_rows.at(i).value(key);
}

QString firstMethod(const QString &list)
{
    // For example, " DDE , Shell" gives "DDE"; an empty list gives an empty string.
    return list.section(u',', 0, 0).trimmed();
}

QString browserOption(int slot, const QString &key)
{
    // For example, slot 2 with key "Path" gives "Browser2Path".
    return u"Browser"_s + QString::number(slot) + key;
}

bool slotIsActive(const QString &typeName, const QString &resolvedExe)
{
    const QString t = typeName.trimmed();
    // An empty type is no browser either.
    if (t.isEmpty() || t == kNone)
        return false;
    // The type is trimmed first, so " (none) " also counts as no browser; an active slot also
    // needs its executable to be an existing regular file.
    return !resolvedExe.isEmpty() && QFileInfo(resolvedExe).isFile();
}

void checkDefaultBrowser(OptionSet &opts, const TAppPaths &paths)
{
    for (int n = 1; n <= kBrowserSlots; ++n) {
        // An unset Path falls back to the text "(not found)" before expansion. A slot whose
        // executable is missing is reset only if OpenInBrowser names that slot.
        const QString p = expandAppPath(paths, opts.textValue(browserOption(n, u"Path"_s), u"(not found)"_s));
        if (!QFileInfo(p).isFile() && opts.intValue(u"OpenInBrowser"_s, 0) == n)
            opts.setValue(u"OpenInBrowser"_s, 0);
    }
}

void arrayBrDataFromOpts(OptionSet &opts, const TAppPaths &paths, TBrowserArray &data)
{
    checkDefaultBrowser(opts, paths);
    for (int n = 1; n <= kBrowserSlots; ++n) {
        // Slot n is array entry n, so entry 0 and the clipboard entry are left alone, and so are
        // the reading fields (address, title, icons) of each slot.
        TBrowserData &d = data[size_t(n)];
        d.typeName = opts.textValue(browserOption(n, u"Type"_s));
        if (d.typeName.trimmed().isEmpty())
            d.typeName = kNone;
        // A slot set up by hand without method keys keeps its fallback methods once the settings are written,
        // instead of the declared "(none)".
        const bool configured = d.typeName != kNone;
        // A stored value wins. Otherwise the fallback is returned, and for a configured slot it is
        // also written into opts so that it is saved with the settings.
        auto text = [&opts, n, configured](const QString &key, const QString &unset) {
            const QString name = browserOption(n, key);
            if (opts.wasStored(name))
                return opts.textValue(name);
            if (configured)
                opts.setValue(name, unset);
            return unset;
        };
        d.nickname = opts.textValue(browserOption(n, u"Nickname"_s));
        d.exePath = opts.textValue(browserOption(n, u"Path"_s));
        d.active = slotIsActive(d.typeName, expandAppPath(paths, d.exePath));
        const QString dfltName = browserOption(n, u"dfltOpen"_s);
        const int dflt = opts.wasStored(dfltName) ? opts.intValue(dfltName, 1) : 1;
        // dfltOpen defaults to 1 and is clamped to 0..3, e.g. a stored 7 becomes 3 and -2 becomes
        // 0.
        d.dfltOpen = quint8(std::clamp(dflt, 0, 3));
        d.methodOpen = text(u"MethodOpen"_s, u"Shell"_s);
        d.methodOpenNewT = text(u"MethodOpenNewT"_s, u"Shell"_s);
        d.methodOpenNewW = text(u"MethodOpenNewW"_s, u"Shell"_s);
        d.methodGetURL = text(u"MethodgetURL"_s, u"DDE"_s);
    }
}

int autoSetBrowsers(const TBrowserDefinitions &defs, OptionSet &opts)
{
    int n = 0;
    // n counts only the slots it fills, so rows without a Path use no slot: rows A (no path), B, C
    // put B in slot 1 and C in slot 2. Slots above n are not changed.
    for (const BrowserDefinition &row : defs.rows()) {
        if (n >= kBrowserSlots)
            break;
        if (row.Path.trimmed().isEmpty())
            continue;
        ++n;
        opts.setValue(browserOption(n, u"Type"_s), row.BrowserTyp);
        opts.setValue(browserOption(n, u"Path"_s), row.Path);
        opts.setValue(browserOption(n, u"Nickname"_s), row.value(u"DefaultNickname"_s));
        opts.setValue(browserOption(n, u"dfltOpen"_s), 1);
        const QString open = firstMethod(row.value(u"Methods_Open"_s));
        // MethodOpen falls back to Shell and MethodgetURL to (none), while new-tab and new-window
        // are always set to (none).
        opts.setValue(browserOption(n, u"MethodOpen"_s), open.isEmpty() ? u"Shell"_s : open);
        opts.setValue(browserOption(n, u"MethodOpenNewT"_s), kNone);
        opts.setValue(browserOption(n, u"MethodOpenNewW"_s), kNone);
        const QString get = firstMethod(row.value(u"Methods_GetURL"_s));
        opts.setValue(browserOption(n, u"MethodgetURL"_s), get.isEmpty() ? kNone : get);
    }
    return n;
}

bool transferOldBrSettings(OptionSet &opts, const QString &settingsPath, const std::function<void()> &notify)
{
    // Settings already at version 2 or later are left unchanged and false is returned.
    if (opts.intValue(u"OptionsVersion"_s, 0) >= 2)
        return false;
    bool anySlot = false;
    for (int n = 1; n <= kBrowserSlots; ++n) {
        const QString type = opts.textValue(browserOption(n, u"Type"_s), kNone).trimmed();
        anySlot = anySlot || !(type.isEmpty() || type == kNone);
    }
    // Without a configured browser there is nothing to convert, to back up or to tell.
    if (!anySlot) {
        // The version is set even when there is nothing to convert, so later runs return at the
        // first check.
        opts.setValue(u"OptionsVersion"_s, 2);
        return false;
    }
    if (notify)
        notify();
    // The backup is made only when the settings file exists; a failed backup is logged and the
    // conversion still goes on.
    if (!settingsPath.isEmpty() && QFileInfo(settingsPath).isFile()) {
        QString why;
        if (!SafeFile::linkOrCopy(settingsPath, settingsPath + u".backupOnVersion2"_s, &why))
            qCWarning(lcBrDefs, "no backup of the settings file: %s", qUtf8Printable(why));
    }
    for (int n = 1; n <= kBrowserSlots; ++n) {
        const QString type = opts.textValue(browserOption(n, u"Type"_s), kNone);
        if (type == kNone || type.trimmed().isEmpty())
            continue;
        const QString neww = browserOption(n, u"neww"_s);
        // When the old new-window flag is set, the old MethodOpenNew value (or Shell when it is
        // unset) becomes MethodOpen.
        const bool newWindow = opts.wasStored(neww) ? opts.boolValue(neww, false) : false;
        if (newWindow) {
            const QString old = browserOption(n, u"MethodOpenNew"_s);
            opts.setValue(browserOption(n, u"MethodOpen"_s), opts.wasStored(old) ? opts.textValue(old) : u"Shell"_s);
        }
        opts.setValue(browserOption(n, u"MethodOpenNewT"_s), kNone);
        opts.setValue(browserOption(n, u"MethodOpenNewW"_s), kNone);
        opts.setValue(browserOption(n, u"dfltOpen"_s), 1);
    }
    opts.setValue(u"OptionsVersion"_s, 2);
    return true;
}
