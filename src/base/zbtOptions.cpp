/*
 * Builds the table of declared options once and keeps an OptionSet of entries found by lower-cased
 * name, moving values between it and an IniFile's "Preferences" section plus a list-font
 * sub-section. Stored text, Booleans and numbers pass through convert, which coerces them to the
 * declared type and falls back to the declared default when text does not parse. A function-local
 * static IniFile and OptionSet back the readOption and writeOption helpers; saveOptionSet copies
 * the set into that store before writing the store to disk. Window sections are read and written
 * straight through the store, with defaults for "frmMain" looked up by key.
 */
#include "base/zbtOptions.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

const QString OptionSet::kSection = u"Preferences"_s;
const QString OptionSet::kListFontSection = u"Preferences\\Lbl_FontExample_Font"_s;

namespace {
// The order of the appends is the order of the entries, of names() and of the keys save writes.
// The three helper lambdas append with emptyIsZero false; only the hot-key loop below sets it.
QList<TOptionDecl> buildDeclarations()
{
    QList<TOptionDecl> d;
    auto text = [&d](const QString &n, const QString &v) { d.append({n, TOptionType::Text, v, false}); };
    auto flag = [&d](const QString &n, bool v) { d.append({n, TOptionType::Bool, v, false}); };
    auto num = [&d](const QString &n, int v) { d.append({n, TOptionType::Int, v, false}); };

    text(u"BrowsersIni"_s, {});
    // Five browser slots, each with ten keys named "Browser" + n + suffix, e.g. "Browser3Path" or
    // "Browser5MethodgetURL".
    for (int n = 1; n <= 5; ++n) {
        const QString b = u"Browser"_s + QString::number(n);
        text(b + u"Type"_s, {});
        text(b + u"Path"_s, {});
        text(b + u"Nickname"_s, {});
        flag(b + u"neww"_s, true);
        num(b + u"dfltOpen"_s, 0);
        text(b + u"MethodOpen"_s, u"(none)"_s);
        text(b + u"MethodOpenNew"_s, u"(none)"_s);
        text(b + u"MethodOpenNewT"_s, u"(none)"_s);
        text(b + u"MethodOpenNewW"_s, u"(none)"_s);
        text(b + u"MethodgetURL"_s, u"(none)"_s);
    }
    num(u"OpenInBrowser"_s, 0);
    flag(u"URLVisible"_s, true);
    flag(u"KommentarVisible"_s, true);
    flag(u"ImportDateVisible"_s, true);
    flag(u"AccessDateVisible"_s, true);
    flag(u"VisitCountVisible"_s, true);
    // Declared as Text, not Bool like its neighbours, so the stored text is kept as is and
    // boolValue parses it on each read.
    text(u"CreateDateVisible"_s, u"True"_s);
    text(u"AssocKWsColor"_s, u"clInfoBk"_s);
    flag(u"Submenu4Browsers"_s, false);
    flag(u"ShowSectionTitles"_s, true);
    flag(u"DialogForDraggedBM"_s, true);
    text(u"draggedBMsKW"_s, {});
    flag(u"DirectButtonsVisible"_s, true);
    flag(u"TopKWSBoldInMenus"_s, true);
    flag(u"ShowAtStart"_s, true);
    flag(u"RegisterPzbtHandler"_s, true);
    flag(u"AutoStart"_s, false);
    flag(u"SaveOnDeactivate"_s, true);
    flag(u"HideOnURL"_s, true);
    // Hot keys are Int with default 23 and emptyIsZero, so restore turns a blank stored value into
    // 0 instead of passing it to convert.
    for (const QString &hk : {u"GlobalHotKey_ShowMain"_s, u"GlobalHotKey_AccPopup"_s, u"GlobalHotkey_DirectTakeOver"_s})
        d.append({hk, TOptionType::Int, 23, true});
    text(u"Path2OperaBookmarks"_s, {});
    text(u"Path2NSbookmarks"_s, {});
    text(u"Path2Favorites"_s, {});
    text(u"Path2PMbookmarks"_s, {});
    text(u"crannockDataPath"_s, u"(undefined)"_s);
    text(u"crkDataPathXML"_s, u"(undefined)"_s);
    // Entry i is written as "CharacterGroup" + (i + 1): "ab;ä" is CharacterGroup1, "xyz" is
    // CharacterGroup12.
    const QStringList groups {u"ab;ä"_s, u"cd"_s, u"ef"_s, u"gh"_s, u"ij"_s, u"kl"_s, u"mn"_s, u"opq;ö"_s, u"rs"_s,
        u"tu;ü"_s, u"vw"_s, u"xyz"_s};
    for (int i = 0; i < groups.size(); ++i)
        text(u"CharacterGroup"_s + QString::number(i + 1), groups.at(i));
    // One entry per letter, A2ZMenuCharacter1 to A2ZMenuCharacter26; a, o and u also carry their
    // umlaut after a semicolon, e.g. A2ZMenuCharacter15 is "o;ö".
    for (int i = 0; i < 26; ++i) {
        const QChar c(char16_t(u'a' + i));
        QString v(c);
        if (c == u'a')
            v = u"a;ä"_s;
        else if (c == u'o')
            v = u"o;ö"_s;
        else if (c == u'u')
            v = u"u;ü"_s;
        text(u"A2ZMenuCharacter"_s + QString::number(i + 1), v);
    }
    flag(u"A2ZButtonBarsVisible"_s, true);
    flag(u"showHints"_s, false);
    flag(u"BMshowHints"_s, true);
    flag(u"checkClpb4Files"_s, false);
    flag(u"UseRecycleBin"_s, true);
    flag(u"SuppressDateToday"_s, true);
    flag(u"BMeditWithMouse"_s, false);
    flag(u"AutoTakeOverFromClpb"_s, false);
    flag(u"ShowAccessTriangle"_s, true);
    flag(u"UseSpaltenInA2ZMenus"_s, false);
    text(u"lastLoadedFile"_s, u"(none)"_s);
    flag(u"suppressSeconds"_s, false);
    flag(u"showButtonsInSectionTitles"_s, true);
    flag(u"showOpenAllInSecTs"_s, true);
    flag(u"showSetAsFilterInSecTs"_s, false);
    flag(u"TakeOverInSecTsSkipMenu"_s, false);
    flag(u"encryptComments"_s, false);
    flag(u"AssignTagsFromPopup"_s, true);
    flag(u"A2ZButtonBarsCompact"_s, false);
    flag(u"useLastDaysPrefixes"_s, true);
    flag(u"ShowTlBttnSectionTitles"_s, true);
    flag(u"ShowTlBttnTakeOver"_s, true);
    flag(u"ShowTlBttnsUndoRedo"_s, true);
    flag(u"ShowTlBttnDirectTags"_s, true);
    flag(u"ShowTlBttnHideWindow"_s, true);
    flag(u"NoDialogOnTagsKnown"_s, false);
    num(u"NumberOfBackupCopies"_s, 3);
    flag(u"AutoBackupCopyDaily"_s, true);
    flag(u"PreferAnyRunningBrowser"_s, false);
    num(u"OptionsVersion"_s, 0);
    return d;
}
} // namespace

// ---- fonts ------------------------------------------------------------------------------------

QString TFontData::styleText(bool b, bool i, bool u, bool s)
{
    // The set text is built in the fixed order bold, italic, underline, strike-out: no flags give
    // "[]", bold with underline gives "[fsBold,fsUnderline]".
    QStringList parts;
    if (b)
        parts << u"fsBold"_s;
    if (i)
        parts << u"fsItalic"_s;
    if (u)
        parts << u"fsUnderline"_s;
    if (s)
        parts << u"fsStrikeOut"_s;
    return u'[' + parts.join(u',') + u']';
}

std::optional<TFontData> readFontSection(const IniFile &ini, const QString &section)
{
    // An absent section gives nullopt, so a missing font stays distinct from a default one; a key
    // missing inside the section keeps the TFontData default.
    if (!ini.hasSection(section))
        return std::nullopt;
    const QString p = section + u'\\';
    TFontData f;
    f.name = ini.readString(p + u"Name"_s, f.name);
    f.size = ini.readInteger(p + u"Size"_s, f.size);
    f.style = ini.readString(p + u"Style"_s, f.style);
    f.color = ini.readString(p + u"Color"_s, f.color);
    f.charset = ini.readInteger(p + u"Charset"_s, f.charset);
    return f;
}

void writeFontSection(IniFile &ini, const QString &section, const TFontData &f)
{
    // The same five keys readFontSection reads, each under "section\".
    const QString p = section + u'\\';
    ini.writeInteger(p + u"Charset"_s, f.charset);
    ini.writeString(p + u"Color"_s, f.color);
    ini.writeString(p + u"Name"_s, f.name);
    ini.writeInteger(p + u"Size"_s, f.size);
    ini.writeString(p + u"Style"_s, f.style);
}

// ---- option set -------------------------------------------------------------------------------

const QList<TOptionDecl> &OptionSet::declarations()
{
    // Function-local static: built on the first call and shared by every OptionSet.
    static const QList<TOptionDecl> decls = buildDeclarations();
    return decls;
}

OptionSet::OptionSet()
{
    // The constructor fills the entries, so every declared name is found from the start.
    reset();
}

void OptionSet::declare(const TOptionDecl &d)
{
    // The index stores the position the entry is about to take, so the insert must happen before
    // the append; a new entry starts at its default, declared and not stored.
    m_index.insert(d.name.toLower(), m_entries.size());
    m_entries.append(Entry {d, d.dflt, true, false});
}

void OptionSet::reset()
{
    // Both containers are cleared together because m_index holds positions in m_entries; entries
    // added by setValue go with them.
    m_entries.clear();
    m_index.clear();
    for (const TOptionDecl &d : declarations())
        declare(d);
    listFont.reset();
}

qsizetype OptionSet::indexOf(const QString &name) const
{
    // Case-insensitive lookup; -1 when absent, which every caller tests before calling at().
    return m_index.value(name.toLower(), -1);
}

bool OptionSet::isDeclared(const QString &name) const
{
    const qsizetype i = indexOf(name);
    // False for names that setValue added, since those entries are marked undeclared.
    return i >= 0 && m_entries.at(i).declared;
}

QVariant OptionSet::convert(const QVariant &v, TOptionType type, const QVariant &dflt)
{
    // Bool: a Boolean passes, text goes through parseBool with dflt as fallback, anything else is
    // true when non-zero (int 2 gives true). Int: text is parsed with dflt as fallback, anything
    // else goes through toInt. Text: a Boolean becomes boolText, anything else toString.
    switch (type) {
    case TOptionType::Bool:
        if (v.typeId() == QMetaType::Bool)
            return v.toBool();
        if (v.typeId() == QMetaType::QString)
            return IniFile::parseBool(v.toString()).value_or(dflt.toBool());
        return v.toInt() != 0;
    case TOptionType::Int:
        if (v.typeId() == QMetaType::QString)
            return IniFile::parseInteger(v.toString()).value_or(dflt.toInt());
        return v.toInt();
    case TOptionType::Text:
        if (v.typeId() == QMetaType::Bool)
            return IniFile::boolText(v.toBool());
        return v.toString();
    }
    return v;
}

QVariant OptionSet::value(const QString &name, const QVariant &dflt) const
{
    const qsizetype i = indexOf(name);
    // Returns the held QVariant without conversion; use the typed getters for a fixed type.
    return i < 0 ? dflt : m_entries.at(i).value;
}

bool OptionSet::boolValue(const QString &name, bool dflt) const
{
    const qsizetype i = indexOf(name);
    if (i < 0)
        return dflt;
    // Conversion happens at read time, so a Text option holding "True" still reads as a Boolean,
    // and dflt also serves when the held text does not parse.
    return convert(m_entries.at(i).value, TOptionType::Bool, dflt).toBool();
}

int OptionSet::intValue(const QString &name, int dflt) const
{
    const qsizetype i = indexOf(name);
    if (i < 0)
        return dflt;
    return convert(m_entries.at(i).value, TOptionType::Int, dflt).toInt();
}

QString OptionSet::textValue(const QString &name, const QString &dflt) const
{
    const qsizetype i = indexOf(name);
    if (i < 0)
        return dflt;
    return convert(m_entries.at(i).value, TOptionType::Text, dflt).toString();
}

void OptionSet::setValue(const QString &name, const QVariant &v)
{
    const qsizetype i = indexOf(name);
    // A known name keeps its declared type: v is coerced to it and the entry counts as stored.
    if (i >= 0) {
        Entry &e = m_entries[i];
        e.value = convert(v, e.decl.type, e.decl.dflt);
        e.stored = true;
        return;
    }
    // An unknown name gets its type from v's metatype: Bool, then Int, LongLong or UInt as Int,
    // everything else Text.
    TOptionType type = TOptionType::Text;
    if (v.typeId() == QMetaType::Bool)
        type = TOptionType::Bool;
    else if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::UInt)
        type = TOptionType::Int;
    // The converted value becomes both default and value; the entry is undeclared, stored, and
    // dropped again by reset.
    const TOptionDecl d {name, type, convert(v, type, {}), false};
    m_index.insert(name.toLower(), m_entries.size());
    m_entries.append(Entry {d, d.dflt, false, true});
}

bool OptionSet::wasStored(const QString &name) const
{
    const qsizetype i = indexOf(name);
    return i >= 0 && m_entries.at(i).stored;
}

QStringList OptionSet::names() const
{
    QStringList out;
    // Entries in table order, followed by names added by setValue in the order they were added.
    for (const Entry &e : m_entries)
        out << e.decl.name;
    return out;
}

void OptionSet::restore(const IniFile &ini)
{
    // Only the entries held are read, so keys in the file that match no entry are ignored; a key
    // missing from the file sets the value back to the entry's default and clears stored.
    for (Entry &e : m_entries) {
        const auto stored = ini.value(kSection + u'\\' + e.decl.name);
        e.stored = stored.has_value();
        if (!stored) {
            e.value = e.decl.dflt;
            continue;
        }
        // Hot keys: a blank stored text becomes 0, not the declared default.
        if (e.decl.emptyIsZero && stored->trimmed().isEmpty())
            e.value = 0;
        else
            e.value = convert(*stored, e.decl.type, e.decl.dflt);
    }
    // Replaces the list font; nullopt when the file has no such section.
    listFont = readFontSection(ini, kListFontSection);
}

QString OptionSet::valueText(const Entry &e)
{
    // Bool as boolText, Int in decimal (23 gives "23"), Text unchanged.
    switch (e.decl.type) {
    case TOptionType::Bool:
        return IniFile::boolText(e.value.toBool());
    case TOptionType::Int:
        return QString::number(e.value.toInt());
    case TOptionType::Text:
        return e.value.toString();
    }
    return {};
}

void OptionSet::saveOne(IniFile &ini, const QString &name) const
{
    const qsizetype i = indexOf(name);
    // An unknown name is ignored; the key uses the declared spelling, not the caller's.
    if (i < 0)
        return;
    const Entry &e = m_entries.at(i);
    ini.writeString(kSection + u'\\' + e.decl.name, valueText(e));
}

void OptionSet::save(IniFile &ini) const
{
    // Every entry is written, including values that were never stored and entries added by
    // setValue.
    for (const Entry &e : m_entries)
        ini.writeString(kSection + u'\\' + e.decl.name, valueText(e));
    // Without a list font nothing is written, and a font section already in ini is left as it is.
    if (listFont)
        writeFontSection(ini, kListFontSection, *listFont);
}

// ---- process-wide ---------------------------------------------------------------------------

IniFile &settingsStore()
{
    // Constructed on first use and shared by every caller in the process.
    static IniFile store;
    return store;
}

OptionSet &appOptions()
{
    static OptionSet options;
    return options;
}

QVariant readOption(const QString &name, const QVariant &dflt)
{
    return appOptions().value(name, dflt);
}

bool readOptionBool(const QString &name, bool dflt)
{
    return appOptions().boolValue(name, dflt);
}

int readOptionInt(const QString &name, int dflt)
{
    return appOptions().intValue(name, dflt);
}

QString readOptionText(const QString &name, const QString &dflt)
{
    return appOptions().textValue(name, dflt);
}

void writeOption(const QString &name, const QVariant &value)
{
    appOptions().setValue(name, value);
}

bool saveOptionSet()
{
    // The options are copied into the store even when it is read-only; then false is returned
    // without writing, else the result of the store's save.
    appOptions().save(settingsStore());
    if (settingsStore().isReadOnly())
        return false;
    return settingsStore().save();
}

// ---- window sections ----------------------------------------------------------------------------

const QList<TWindowKeyDefault> &frmMainKeyDefaults()
{
    static const QList<TWindowKeyDefault> d {
        {u"BMsSortColumn"_s, u"0"_s},
        {u"BMsSortDirection"_s, u"1"_s},
        {u"FilterDatumArt"_s, u"0"_s},
        {u"FilterDatumEinheit"_s, u"0"_s},
        {u"TlBar_MenuWidth"_s, u"400"_s},
        {u"TlBar_TakeOverWidth"_s, u"120"_s},
        {u"FilterTabs_ActivePageIndex"_s, u"0"_s},
        {u"TagsPanelWidth"_s, u"200"_s},
        {u"TagsExtPanelWidth"_s, u"400"_s},
        {u"DirectTags_ActiveTab"_s, u"0"_s},
        {u"DirectTagsWidth"_s, u"240"_s},
        {u"DirectTagsVisible"_s, u"False"_s},
        {u"SectionTitlesVisible"_s, u"True"_s},
    };
    return d;
}

QString frmMainDefault(const QString &key)
{
    for (const auto &d : frmMainKeyDefaults()) {
        if (d.key.compare(key, Qt::CaseInsensitive) == 0)
            return d.dflt;
    }
    // Compiled once; a case-insensitive match of "VTBMsColumn" + digits + "Width":
    // "VTBMsColumn0Width" gives "200", "vtbmscolumn3width" gives "100".
    static const QRegularExpression column(u"^VTBMsColumn(\\d+)Width$"_s, QRegularExpression::CaseInsensitiveOption);
    const auto m = column.match(key);
    if (m.hasMatch())
        return m.captured(1).toInt() == 0 ? u"200"_s : u"100"_s;
    return {};
}

int readWindowInt(const QString &section, const QString &key, int dflt)
{
    // The key path is section + "\" + key, the same form the write functions use.
    return settingsStore().readInteger(section + u'\\' + key, dflt);
}

bool readWindowBool(const QString &section, const QString &key, bool dflt)
{
    return settingsStore().readBool(section + u'\\' + key, dflt);
}

void writeWindowInt(const QString &section, const QString &key, int value)
{
    settingsStore().writeInteger(section + u'\\' + key, value);
}

void writeWindowBool(const QString &section, const QString &key, bool value)
{
    settingsStore().writeBool(section + u'\\' + key, value);
}

std::optional<TWindowPlacement> readPlacement(const IniFile &ini, const QString &section)
{
    const QString p = section + u'\\';
    // Width and Height are read as text and parsed, so a missing or non-numeric value can be told
    // apart from a stored number.
    const auto w = IniFile::parseInteger(ini.readString(p + u"Width"_s));
    const auto h = IniFile::parseInteger(ini.readString(p + u"Height"_s));
    // A missing, unparsable or non-positive width or height rejects the whole placement; Left, Top
    // and WindowState fall back to 0.
    if (!w || !h || *w <= 0 || *h <= 0)
        return std::nullopt;
    TWindowPlacement r;
    r.left = ini.readInteger(p + u"Left"_s, 0);
    r.top = ini.readInteger(p + u"Top"_s, 0);
    r.width = *w;
    r.height = *h;
    r.state = ini.readInteger(p + u"WindowState"_s, 0);
    return r;
}

void writePlacement(IniFile &ini, const QString &section, const TWindowPlacement &r)
{
    // The same five keys readPlacement reads.
    const QString p = section + u'\\';
    ini.writeInteger(p + u"Left"_s, r.left);
    ini.writeInteger(p + u"Top"_s, r.top);
    ini.writeInteger(p + u"Width"_s, r.width);
    ini.writeInteger(p + u"Height"_s, r.height);
    ini.writeInteger(p + u"WindowState"_s, r.state);
}
