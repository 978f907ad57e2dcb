#pragma once
// The option set: every declared option with its type and default, kept in memory and stored
// in the section "Preferences" of the settings file, with the list font as the sub-section
// "Preferences\Lbl_FontExample_Font". GUI-free: fonts are plain records here.

#include "base/zbtIniFile.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

enum class TOptionType { Text = 0, Bool = 1, Int = 2 };

struct TOptionDecl
{
    QString name; // written as spelled here
    TOptionType type = TOptionType::Text;
    QVariant dflt; // QString, bool or int after the type
    bool emptyIsZero = false; // hot keys: a stored empty text means 0 (no hot key)
};

// A font as the section of its published properties.
struct TFontData
{
    QString name;
    int size = 9; // points
    QString style = QStringLiteral("[]"); // Delphi set text: "[fsBold,fsItalic,fsUnderline,fsStrikeOut]"
    QString color = QStringLiteral("clWindowText");
    int charset = 1; // DEFAULT_CHARSET

    bool bold() const { return style.contains(QStringLiteral("fsBold"), Qt::CaseInsensitive); }
    bool italic() const { return style.contains(QStringLiteral("fsItalic"), Qt::CaseInsensitive); }
    bool underline() const { return style.contains(QStringLiteral("fsUnderline"), Qt::CaseInsensitive); }
    bool strikeOut() const { return style.contains(QStringLiteral("fsStrikeOut"), Qt::CaseInsensitive); }
    static QString styleText(bool bold, bool italic, bool underline, bool strikeOut);
    friend bool operator==(const TFontData &, const TFontData &) = default;
};

std::optional<TFontData> readFontSection(const IniFile &ini, const QString &section);
void writeFontSection(IniFile &ini, const QString &section, const TFontData &font);

class OptionSet
{
public:
    static const QString kSection; // "Preferences"
    static const QString kListFontSection; // "Preferences\Lbl_FontExample_Font"

    OptionSet();
    // Every declared option, in table order.
    static const QList<TOptionDecl> &declarations();

    // All options back to their defaults; options added by setValue are dropped; no list font.
    void reset();
    // Reads every option from ini, its declared default serving as default, and the list font.
    void restore(const IniFile &ini);
    // Writes every option and the list font into ini (not to disk).
    void save(IniFile &ini) const;

    bool isDeclared(const QString &name) const;
    // The in-memory value (typed after the option's type); dflt when no option of that name exists.
    QVariant value(const QString &name, const QVariant &dflt = {}) const;
    bool boolValue(const QString &name, bool dflt) const;
    int intValue(const QString &name, int dflt) const;
    QString textValue(const QString &name, const QString &dflt = {}) const;
    // Sets the in-memory value; an undeclared name is added (its type taken from the value).
    void setValue(const QString &name, const QVariant &value);
    // The option holds a value of its own: the settings file held one at the last restore, or one was set since.
    bool wasStored(const QString &name) const;
    // Writes one option into ini (used to persist LastLoadedFile at once).
    void saveOne(IniFile &ini, const QString &name) const;
    QStringList names() const;

    std::optional<TFontData> listFont;

private:
    struct Entry
    {
        TOptionDecl decl;
        QVariant value;
        bool declared = true;
        bool stored = false;
    };
    void declare(const TOptionDecl &d);
    qsizetype indexOf(const QString &name) const;
    static QVariant convert(const QVariant &v, TOptionType type, const QVariant &dflt);
    static QString valueText(const Entry &e);

    QList<Entry> m_entries;
    QHash<QString, qsizetype> m_index; // lower-cased name -> entry
};

// ---- the process-wide settings store and option set ----------------------------------------------
IniFile &settingsStore();
OptionSet &appOptions();

// readOption (name, default): the in-memory value of a declared (or written) option, else dflt.
QVariant readOption(const QString &name, const QVariant &dflt);
bool readOptionBool(const QString &name, bool dflt);
int readOptionInt(const QString &name, int dflt);
QString readOptionText(const QString &name, const QString &dflt = {});
// writeOption (name, value): sets the in-memory value; reaches the file with the next saveOptionSet.
void writeOption(const QString &name, const QVariant &value);
inline void writeOption(const QString &name, const QString &value)
{
    writeOption(name, QVariant(value));
}
// Saves the option set and the list font into the settings store and writes the store to disk.
bool saveOptionSet();

// ---- window sections --------------------------------------------------------------------
// "frmMain", "frmBMProps" and "AccessBar" hold their window's values and
// placement; windows read and write them through the settings store.
struct TWindowKeyDefault
{
    QString key;
    QString dflt;
};
// The keys of the section "frmMain" with their defaults when missing.
const QList<TWindowKeyDefault> &frmMainKeyDefaults();
// Default of a key of "frmMain", including the column widths "VTBMsColumn" + i + "Width" (200 for i = 0,
// else 100); empty when the key has none.
QString frmMainDefault(const QString &key);
// A window value: the stored text read as a number or Boolean, else dflt (non-numeric text too).
int readWindowInt(const QString &section, const QString &key, int dflt);
bool readWindowBool(const QString &section, const QString &key, bool dflt);
void writeWindowInt(const QString &section, const QString &key, int value);
void writeWindowBool(const QString &section, const QString &key, bool value);

// The placement of a window inside its section: "Left", "Top", "Width", "Height" and "WindowState"
// (0 normal, 1 minimized, 2 maximized); the form is the implementer's choice.
struct TWindowPlacement
{
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    int state = 0;
    friend bool operator==(const TWindowPlacement &, const TWindowPlacement &) = default;
};
std::optional<TWindowPlacement> readPlacement(const IniFile &ini, const QString &section);
void writePlacement(IniFile &ini, const QString &section, const TWindowPlacement &p);
