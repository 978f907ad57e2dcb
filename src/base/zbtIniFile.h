#pragma once
// The settings store: our own INI reader and writer (QSettings mangles backslashes, ";", commas, quotes,
// key case and order). The whole file is kept in memory, line by line with its own line end, so content
// that is not changed is written back byte for byte. Sections and keys keep their order and their first
// spelling; sections and keys are matched without regard to case; a value is everything after the first
// "=" to the end of its line, verbatim. A value is addressed by a path "Section\Key": the last element is
// the key, everything before it the section ("Preferences\Lbl_FontExample_Font\Size").

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class IniFile
{
public:
    IniFile() = default;

    // ---- the file -------------------------------------------------------------------------
    // Reads path; a missing file reads as empty. False when the file exists but cannot be read
    // (the content is then empty, and the path is still taken).
    bool load(const QString &path);
    // Writes the content back to path(), atomically. A missing file is created.
    bool save(QString *error = nullptr);
    // Writes the content back to the file it came from when it was changed (and the file is not read-only),
    // then reads newPath. This is how the store is "pointed" at another file.
    bool pointAt(const QString &newPath);
    QString path() const { return m_path; }
    // A read-only store is never written to its file (used for the predecessor's settings file).
    void setReadOnly(bool on) { m_readOnly = on; }
    bool isReadOnly() const { return m_readOnly; }
    // Content changed since it was read or written.
    bool isModified() const { return m_modified; }
    bool fileExisted() const { return m_fileExisted; }

    // Parses bytes (UTF-8, with or without byte-order mark; text that is not valid UTF-8 is read as
    // Windows-1252) and gives them back. Content read and not changed is returned byte for byte.
    void parse(const QByteArray &bytes);
    QByteArray toBytes() const;
    void clear();

    // ---- values ---------------------------------------------------------------------------
    // Whether the key has a stored value at all (an empty value counts as stored).
    bool hasValue(const QString &path) const;
    std::optional<QString> value(const QString &path) const;
    QString readString(const QString &path, const QString &dflt = {}) const;
    // Decimal integer (surrounding blanks ignored); any other text gives dflt.
    int readInteger(const QString &path, int dflt) const;
    // True, YES, Y are true; False, NO, N false (any case); any other text is read as an integer,
    // non-zero meaning true; a text that is not a number gives dflt.
    bool readBool(const QString &path, bool dflt) const;

    void writeString(const QString &path, const QString &value);
    void writeInteger(const QString &path, int value);
    void writeBool(const QString &path, bool value); // "True" / "False"
    void deleteKey(const QString &path);

    // ---- sections -------------------------------------------------------------------------
    bool hasSection(const QString &section) const;
    QStringList sectionNames() const; // first spelling, file order, the unnamed leading part left out
    QStringList keys(const QString &section) const; // first spelling, file order, each key once
    void eraseSection(const QString &section);

    // Helpers shared with the option set.
    static std::optional<int> parseInteger(const QString &text);
    static std::optional<bool> parseBool(const QString &text);
    static QString boolText(bool v);
    // Splits "A\B\Key" into section "A\B" and key "Key" (no backslash: the unnamed leading section).
    static void splitPath(const QString &path, QString &section, QString &key);

private:
    struct Line
    {
        enum class Kind { Raw, Section, Key };
        Kind kind = Kind::Raw;
        QString text; // the line as read (or built), without its line end
        QString eol; // "\r\n", "\n", "\r" or "" (last line without line end)
        QString name; // section name or key name, trimmed
        qsizetype valueStart = 0; // Key: index of the value in text
    };

    qsizetype findSectionLine(const QString &section) const; // -1: none; -2: the unnamed leading part
    qsizetype findKeyLine(const QString &section, const QString &key) const;
    qsizetype sectionEnd(qsizetype headerLine) const; // index after the last line of that section
    QString defaultEol() const;
    void insertLine(qsizetype at, Line line);

    QList<Line> m_lines;
    QString m_path;
    bool m_bom = false;
    bool m_modified = false;
    bool m_readOnly = false;
    bool m_fileExisted = false;
};
