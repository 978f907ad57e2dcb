#pragma once
// A small HTML tag scanner: it yields the tags of a document one by
// one, each with its name, its attributes as name=value texts and the text that follows it up to the next
// tag. Plus the text conversions every HTML import shares: bytes to text (UTF-8 or Windows-1252), character
// references (the full HTML named set and numeric ones) and the import clean-up.
//
// The scanner works on the bytes of the whole file and never copies them: names, values and texts of a tag
// are views into the buffer, turned into text only when asked for, with the decoding in force (setUtf8).

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <string_view>
#include <vector>

struct TTagAttr
{
    QByteArrayView name; // as written; compare with nameIs
    QByteArrayView value; // without the enclosing quotes; raw bytes, references not decoded
    bool hasValue = false; // false for a bare attribute such as FOLDED
    bool quoted = false;
};

class TTag
{
public:
    // Upper-cased name: "A", "/A", "H3", "!DOCTYPE", "!--" for a comment, "?XML" for
    // a processing instruction.
    QByteArray name;
    // Everything between "<" and ">" (or the comment's content), raw.
    QByteArrayView inner;
    std::vector<TTagAttr> attributes;
    // The text after the tag up to the next tag, raw.
    QByteArrayView rawText;
    // Decoding in force when the tag was read.
    bool utf8 = false;
    // Byte offset of the "<" in the file.
    qsizetype offset = 0;

    bool is(std::string_view upperName) const
    {
        return std::string_view(name.constData(), size_t(name.size())) == upperName;
    }
    const TTagAttr *attribute(std::string_view upperName) const;
    bool hasAttribute(std::string_view upperName) const { return attribute(upperName) != nullptr; }
    // Attribute value as text: bytes decoded, double quotes removed, references NOT decoded ("" when absent).
    QString value(std::string_view upperName) const;
    // Attribute value as text with references decoded and cleaned up; for addresses and names.
    QString plainValue(std::string_view upperName) const;
    // The i-th attribute as the text NAME=value (name upper-cased, quotes removed), or NAME alone.
    QString attributeText(qsizetype i) const;
    // The following text, bytes decoded, references not decoded.
    QString text() const;
};

class THtmlParser
{
public:
    explicit THtmlParser(QByteArray data);

    // Reads the next tag into tag; false at the end of the document (tag is then unchanged).
    bool next(TTag &tag);
    // The decoding of texts of the tags read from now on: UTF-8, else Windows-1252.
    void setUtf8(bool on) { m_utf8 = on; }
    bool utf8() const { return m_utf8; }
    // A UTF-8 byte-order mark at the start (skipped by the scanner).
    bool hasUtf8Bom() const { return m_bom; }
    qsizetype position() const { return m_pos; }
    qsizetype size() const { return m_data.size(); }
    const QByteArray &data() const { return m_data; }

private:
    qsizetype findTagStart(qsizetype from) const;
    void parseAttributes(TTag &tag, qsizetype from, qsizetype end) const;

    QByteArray m_data;
    qsizetype m_pos = 0;
    bool m_utf8 = false;
    bool m_bom = false;
};

// Case-insensitive compare of an ASCII name with an upper-case one.
bool nameIs(QByteArrayView name, std::string_view upperName);

// Bytes to text: UTF-8 (invalid sequences become U+FFFD) or Windows-1252 (the WHATWG mapping; its five
// unassigned bytes map to the C1 control characters of the same value).
QString decodeHtmlBytes(QByteArrayView bytes, bool utf8);
// Character references: named ones (the full HTML5 set; the legacy ones also without ";" unless a letter,
// digit or "=" follows, so "AT&T" and "?a=1&copy=2" stay as written) and numeric ones (decimal and hex,
// ";" optional; 0, surrogates and values beyond U+10FFFF give U+FFFD, 0x80–0x9F the Windows-1252 character).
QString decodeHtmlEntities(QStringView text);
// The import clean-up: characters that are not printable become blanks, then the text is trimmed.
// Non-printable here: control characters (Cc), line and paragraph separators, lone surrogates, unassigned
// code points and the bidirectional embedding and override controls. Other format characters (the
// zero-width joiner of emoji sequences, soft hyphens) stay.
QString cleanImportText(QStringView text);
// Bytes to text, then references, then clean-up: the order that gets "&uuml;" and raw UTF-8 both right.
QString htmlToPlainText(QByteArrayView bytes, bool utf8);

// The named reference table (generated, zbtHtmlEntities.cpp). name without the ";"; legacyOnly restricts
// the search to the references that may stand without ";".
bool lookupHtmlEntity(std::string_view name, bool legacyOnly, char32_t &cp1, char32_t &cp2);
int htmlEntityCount();
// The name to write for a code point (without "&" and ";") from the set every reader knows, or nullptr.
const char *htmlEntityNameFor(char32_t cp);
