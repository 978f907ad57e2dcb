/*
 * Scans HTML bytes tag by tag and converts their texts. THtmlParser keeps the whole buffer and a
 * position, m_pos, that sits on a tag start or at the end. next fills a TTag with views into that
 * buffer (name, inner bytes, attributes, following text) and advances m_pos, so the parser's
 * buffer must outlive every TTag it filled. TTag turns bytes into text only when asked, using the
 * utf8 flag copied when the tag was read. The free functions form the pipeline bytes, then
 * references, then clean-up, which htmlToPlainText chains together.
 */
#include "importexport/zbtHtmlParser.h"

#include <QChar>

#include <cstring>

using namespace Qt::StringLiterals;

namespace {

// WHATWG windows-1252 for 0x80..0x9F; the unassigned bytes map to the C1 control of the same value.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, //
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, //
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, //
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, //
};

inline bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

inline bool isAlpha(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

inline bool isAsciiAlnum(char16_t c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// ASCII-only upper-casing that does not depend on the locale; bytes outside a to z pass unchanged.
inline char upper(char c)
{
    return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
}

// Case-insensitive search for an ASCII needle given in upper case.
qsizetype indexOfNoCase(const QByteArray &hay, std::string_view upperNeedle, qsizetype from)
{
    const qsizetype n = hay.size();
    const qsizetype m = qsizetype(upperNeedle.size());
    const char *d = hay.constData();
    // A plain scan from each start position; when from + m exceeds n it returns -1 at once. Only
    // the hay side is upper-cased, so "</script" matches the needle "</SCRIPT".
    for (qsizetype i = from; i + m <= n; ++i) {
        qsizetype k = 0;
        while (k < m && upper(d[i + k]) == upperNeedle[size_t(k)])
            ++k;
        if (k == m)
            return i;
    }
    return -1;
}

// Code points above U+FFFF are written as a surrogate pair, so they take two QChars.
void appendCodePoint(QString &out, char32_t cp)
{
    if (cp < 0x10000) {
        out.append(QChar(char16_t(cp)));
    } else {
        out.append(QChar(QChar::highSurrogate(cp)));
        out.append(QChar(QChar::lowSurrogate(cp)));
    }
}

bool isNonPrintable(char32_t cp)
{
    if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F))
        return true; // Cc
    if (cp == 0x2028 || cp == 0x2029)
        return true; // Zl, Zp
    if ((cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069))
        return true; // bidirectional embeddings, overrides and isolates
    if (cp == 0xFEFF)
        return true; // a stray byte-order mark
    return false;
}

} // namespace

// ---- TTag -----------------------------------------------------------------------------------

bool nameIs(QByteArrayView name, std::string_view upperName)
{
    // The lengths must match first, so "HREFX" never matches "HREF". After that the bytes are
    // compared one by one, with only the tested name upper-cased.
    if (size_t(name.size()) != upperName.size())
        return false;
    for (qsizetype i = 0; i < name.size(); ++i)
        if (upper(name[i]) != upperName[size_t(i)])
            return false;
    return true;
}

// A linear search that returns the first attribute with that name, so a repeated attribute yields
// its first occurrence.
const TTagAttr *TTag::attribute(std::string_view upperName) const
{
    for (const TTagAttr &a : attributes)
        if (nameIs(a.name, upperName))
            return &a;
    return nullptr;
}

QString TTag::value(std::string_view upperName) const
{
    const TTagAttr *a = attribute(upperName);
    if (!a || !a->hasValue)
        return {};
    QString v = decodeHtmlBytes(a->value, utf8);
    // Every double quote is removed, including quotes inside a single-quoted value. An attribute
    // without "=" gives "" just like an absent one.
    v.remove(QLatin1Char('"'));
    return v;
}

QString TTag::plainValue(std::string_view upperName) const
{
    // References are decoded after the bytes, so "&amp;" in an address becomes "&" whatever the
    // byte decoding.
    return cleanImportText(decodeHtmlEntities(value(upperName)));
}

QString TTag::attributeText(qsizetype i) const
{
    if (i < 0 || size_t(i) >= attributes.size())
        return {};
    const TTagAttr &a = attributes[size_t(i)];
    // fromLatin1 maps each name byte to one character before upper-casing, so the name can never
    // fail to decode.
    const QString attrName = QString::fromLatin1(a.name).toUpper();
    if (!a.hasValue)
        return attrName;
    QString v = decodeHtmlBytes(a.value, utf8);
    v.remove(QLatin1Char('"'));
    return attrName + QLatin1Char('=') + v;
}

QString TTag::text() const
{
    return decodeHtmlBytes(rawText, utf8);
}

// ---- THtmlParser ----------------------------------------------------------------------------

THtmlParser::THtmlParser(QByteArray data)
    : m_data(std::move(data))
{
    // A leading UTF-8 byte-order mark is skipped and recorded. The decoding is still whatever
    // setUtf8 sets.
    if (m_data.startsWith("\xEF\xBB\xBF")) {
        m_bom = true;
        m_pos = 3;
    }
    // Moves m_pos to the first tag, so text before it is never reported as any tag's rawText.
    m_pos = findTagStart(m_pos);
}

// Returns the next "<" that starts a tag: one followed by a letter, "!" or "?", or by "/" and a
// letter. For example, in "a < b <p>" the first "<" is followed by a blank and is skipped, and the
// second is returned. With no such "<" the result is n.
qsizetype THtmlParser::findTagStart(qsizetype from) const
{
    const char *d = m_data.constData();
    const qsizetype n = m_data.size();
    qsizetype i = from;
    while (i < n) {
        const void *hit = std::memchr(d + i, '<', size_t(n - i));
        if (!hit)
            return n;
        i = static_cast<const char *>(hit) - d;
        if (i + 1 < n) {
            const char c = d[i + 1];
            if (isAlpha(c) || c == '!' || c == '?' || (c == '/' && i + 2 < n && isAlpha(d[i + 2])))
                return i;
        }
        ++i; // a "<" that starts no tag is text
    }
    return n;
}

// Splits [from, end) into attributes, with blanks and "/" as separators. A name runs to a blank,
// "=" or "/", and a value is quoted with either quote character or is bare. For example, HREF = "x
// y" FOLDED gives HREF with value x y and quoted set, then FOLDED with hasValue false.
void THtmlParser::parseAttributes(TTag &tag, qsizetype from, qsizetype end) const
{
    const char *d = m_data.constData();
    qsizetype i = from;
    while (i < end) {
        while (i < end && (isSpace(d[i]) || d[i] == '/'))
            ++i;
        if (i >= end)
            break;
        TTagAttr a;
        const qsizetype ns = i;
        while (i < end && !isSpace(d[i]) && d[i] != '=' && d[i] != '/')
            ++i;
        if (i == ns) {
            ++i; // a stray "=": skip it
            continue;
        }
        a.name = QByteArrayView(d + ns, i - ns);
        // j looks past blanks for "=". If none follows, i stays right after the name, and the
        // blanks are skipped as separators in the next round.
        qsizetype j = i;
        while (j < end && isSpace(d[j]))
            ++j;
        if (j < end && d[j] == '=') {
            ++j;
            while (j < end && isSpace(d[j]))
                ++j;
            a.hasValue = true;
            if (j < end && (d[j] == '"' || d[j] == '\'')) {
                const char q = d[j];
                // A quote that is never closed takes the value up to end.
                const void *close = std::memchr(d + j + 1, q, size_t(end - j - 1));
                const qsizetype ce = close ? static_cast<const char *>(close) - d : end;
                a.value = QByteArrayView(d + j + 1, ce - j - 1);
                a.quoted = true;
                i = close ? ce + 1 : end;
            } else {
                const qsizetype vs = j;
                // A bare value ends only at a blank, so a "/" inside it stays: href=a/b keeps a/b.
                while (j < end && !isSpace(d[j]))
                    ++j;
                a.value = QByteArrayView(d + vs, j - vs);
                i = j;
            }
        }
        tag.attributes.push_back(a);
    }
}

// Comments are handled first and take everything up to "-->". Other tags end at the first ">"
// outside a quoted value. The text up to the next tag start, or for SCRIPT and STYLE up to their
// end tag, becomes rawText, and m_pos moves there.
bool THtmlParser::next(TTag &tag)
{
    const char *d = m_data.constData();
    const qsizetype n = m_data.size();
    if (m_pos >= n)
        return false;
    const qsizetype lt = m_pos;
    tag.offset = lt;
    // The decoding in force is copied into the tag, so a later setUtf8 does not change how this
    // tag's texts decode.
    tag.utf8 = m_utf8;
    tag.attributes.clear();
    qsizetype after = n; // first byte after the tag

    auto setName = [&tag](const char *s, qsizetype len) {
        tag.name.resize(len);
        char *p = tag.name.data();
        for (qsizetype k = 0; k < len; ++k)
            p[k] = upper(s[k]);
    };

    if (n - lt >= 4 && std::memcmp(d + lt, "<!--", 4) == 0) {
        setName("!--", 3);
        // "<!-->" and "<!--->" are empty comments.
        qsizetype close = -1;
        // close points two bytes before the ">", so after = close + 3 lands just past it in every
        // branch. For "<!-->" that means close = lt + 2, after = lt + 5 and an empty inner.
        if (lt + 4 < n && d[lt + 4] == '>')
            close = lt + 2;
        else if (lt + 5 < n && d[lt + 4] == '-' && d[lt + 5] == '>')
            close = lt + 3;
        else
            close = m_data.indexOf("-->", lt + 4);
        // An unterminated comment takes the rest of the buffer, and the scan ends.
        if (close < 0) {
            tag.inner = QByteArrayView(d + lt + 4, n - lt - 4);
            after = n;
        } else {
            tag.inner = QByteArrayView(d + lt + 4, std::max<qsizetype>(0, close - lt - 4));
            after = close + 3;
        }
    } else {
        // d[lt + 1] exists because findTagStart only stops at a "<" with a byte after it.
        const bool markup = d[lt + 1] == '!' || d[lt + 1] == '?';
        qsizetype i = lt + 1;
        // The "/" of an end tag, or the "!" or "?", is skipped for the scan but kept in the name,
        // which starts at lt + 1.
        if (d[i] == '/' || markup)
            ++i;
        while (i < n && !isSpace(d[i]) && d[i] != '>' && d[i] != '/')
            ++i;
        setName(d + lt + 1, i - lt - 1);
        qsizetype end; // position of the closing ">" (n when missing)
        // "<!" and "<?" tags end at the first ">" with no quote handling.
        if (markup) {
            const void *gt = std::memchr(d + i, '>', size_t(n - i));
            end = gt ? static_cast<const char *>(gt) - d : n;
            parseAttributes(tag, i, end);
        } else {
            // The ">" that ends the tag is the first one outside quoted values; a quote that is never
            // closed ends at that ">" instead.
            end = i;
            while (end < n && d[end] != '>') {
                // In <a title="x>y"> the quote after "=" moves end past the closing quote, so the
                // tag ends at the last ">". In <a it's> the quote follows a letter and counts as
                // plain text.
                if ((d[end] == '"' || d[end] == '\'') && end > i && (d[end - 1] == '=' || isSpace(d[end - 1]))) {
                    // An opening quote: only after "=" (possibly with blanks between).
                    qsizetype b = end - 1;
                    // Steps back over blanks: a= "v" counts as an opening quote, while a "v" does
                    // not.
                    while (b > i && isSpace(d[b]))
                        --b;
                    if (d[b] == '=') {
                        const void *close = std::memchr(d + end + 1, d[end], size_t(n - end - 1));
                        if (close) {
                            // Resumes just after the closing quote, so that byte is tested again
                            // as possibly ">".
                            end = static_cast<const char *>(close) - d + 1;
                            continue;
                        }
                    }
                }
                ++end;
            }
            parseAttributes(tag, i, end);
        }
        // The raw bytes between "<" and ">", name included; empty when nothing lies between.
        tag.inner = QByteArrayView(d + lt + 1, std::max<qsizetype>(0, end - lt - 1));
        // A tag without ">" ends the document.
        after = end < n ? end + 1 : n;
    }

    // The text after the tag; script and style content is text up to their end tag.
    qsizetype next;
    // Without the matching end tag, the rest of the buffer becomes this tag's text.
    if (tag.is("SCRIPT") || tag.is("STYLE")) {
        const qsizetype close = indexOfNoCase(m_data, tag.is("SCRIPT") ? "</SCRIPT" : "</STYLE", after);
        next = close < 0 ? n : close;
    } else {
        next = findTagStart(after);
    }
    tag.rawText = QByteArrayView(d + after, next - after);
    m_pos = next;
    return true;
}

// ---- text conversions -----------------------------------------------------------------------

QString decodeHtmlBytes(QByteArrayView bytes, bool utf8)
{
    // The UTF-8 path is left to QString::fromUtf8; everything else is single-byte decoding.
    if (utf8)
        return QString::fromUtf8(bytes);
    const qsizetype n = bytes.size();
    const char *s = bytes.data();
    qsizetype i = 0;
    // Pure ASCII takes the Latin-1 path with no table lookups.
    while (i < n && static_cast<unsigned char>(s[i]) < 0x80)
        ++i;
    if (i == n)
        return QString::fromLatin1(bytes);
    // Each byte gives exactly one UTF-16 unit: bytes 0x80 to 0x9F go through kCp1252High, and all
    // other bytes keep their value.
    QString out(n, Qt::Uninitialized);
    char16_t *o = reinterpret_cast<char16_t *>(out.data());
    for (qsizetype k = 0; k < n; ++k) {
        const auto c = static_cast<unsigned char>(s[k]);
        o[k] = (c >= 0x80 && c <= 0x9F) ? kCp1252High[c - 0x80] : char16_t(c);
    }
    return out;
}

QString decodeHtmlEntities(QStringView text)
{
    // With no "&" the text is copied unchanged. Otherwise the part before the first "&" is copied
    // as a whole, and the scan starts there.
    qsizetype amp = text.indexOf(QLatin1Char('&'));
    if (amp < 0)
        return text.toString();
    const qsizetype n = text.size();
    QString out;
    out.reserve(n);
    out.append(text.left(amp));
    qsizetype i = amp;
    while (i < n) {
        const char16_t c = text[i].unicode();
        if (c != '&') {
            out.append(QChar(c));
            ++i;
            continue;
        }
        qsizetype j = i + 1;
        // A numeric reference takes decimal digits, or hex digits after x or X, and the ";" is
        // optional.
        if (j < n && text[j] == QLatin1Char('#')) {
            ++j;
            const bool hex = j < n && (text[j] == QLatin1Char('x') || text[j] == QLatin1Char('X'));
            if (hex)
                ++j;
            const qsizetype ds = j;
            char32_t v = 0;
            bool overflow = false;
            while (j < n) {
                const char16_t d = text[j].unicode();
                int digit;
                if (d >= '0' && d <= '9')
                    digit = d - '0';
                else if (hex && d >= 'a' && d <= 'f')
                    digit = d - 'a' + 10;
                else if (hex && d >= 'A' && d <= 'F')
                    digit = d - 'A' + 10;
                else
                    break;
                v = v * (hex ? 16 : 10) + char32_t(digit);
                // Past U+10FFFF, v is pinned to 0x110000 so further digits cannot wrap around; the
                // whole digit run is still consumed. "&#99999999;" therefore gives a single
                // U+FFFD.
                if (v > 0x10FFFF) {
                    overflow = true;
                    v = 0x110000;
                }
                ++j;
            }
            if (j == ds) { // "&#" without digits stays as written
                out.append(QLatin1Char('&'));
                ++i;
                continue;
            }
            if (j < n && text[j] == QLatin1Char(';'))
                ++j;
            // "&#0;" and "&#xD800;" give U+FFFD. "&#150;" falls in 0x80 to 0x9F and is mapped
            // through kCp1252High just like a byte.
            if (overflow || v == 0 || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF))
                v = 0xFFFD;
            else if (v >= 0x80 && v <= 0x9F)
                v = kCp1252High[v - 0x80];
            appendCodePoint(out, v);
            i = j;
            continue;
        }
        // Named reference: the longest run of ASCII letters and digits.
        while (j < n && j - i <= 40 && isAsciiAlnum(text[j].unicode()))
            ++j;
        // A run of 40 or more letters and digits fails this test and stays as written, which also
        // keeps the copy within name[48].
        if (j > i + 1 && j - i <= 40) {
            char name[48];
            for (qsizetype k = i + 1; k < j; ++k)
                name[k - i - 1] = char(text[k].unicode());
            const std::string_view nv(name, size_t(j - i - 1));
            char32_t cp1 = 0, cp2 = 0;
            // First the full set is tried, which needs a ";". Because the run swallows every
            // following letter and digit, "&copyx" is looked up as copyx as a whole.
            if (j < n && text[j] == QLatin1Char(';') && lookupHtmlEntity(nv, false, cp1, cp2)) {
                appendCodePoint(out, cp1);
                if (cp2)
                    appendCodePoint(out, cp2);
                i = j + 1;
                continue;
            }
            // The legacy subset is tried without consuming a ";", and it is blocked when "="
            // follows, so "&copy=2" stays as written.
            if ((j >= n || text[j] != QLatin1Char('=')) && lookupHtmlEntity(nv, true, cp1, cp2)) {
                appendCodePoint(out, cp1);
                if (cp2)
                    appendCodePoint(out, cp2);
                i = j;
                continue;
            }
        }
        // An unmatched "&" is kept, and scanning resumes at the next character.
        out.append(QLatin1Char('&'));
        ++i;
    }
    return out;
}

// out is copied only at the first bad unit. Each bad unit becomes exactly one blank, so the
// indexes in out and text stay aligned.
QString cleanImportText(QStringView text)
{
    QString out;
    bool changed = false;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(text[i + 1].unicode())) {
            // Both units of a valid pair are skipped, so pairs are never blanked.
            ++i; // a valid pair is printable (or at least not ours to judge)
            continue;
        }
        if (QChar::isSurrogate(c) || isNonPrintable(c)) {
            if (!changed) {
                out = text.toString();
                changed = true;
            }
            out[i] = QLatin1Char(' ');
        }
    }
    // When nothing changed, the result is only a trimmed copy of text.
    return changed ? out.trimmed() : text.trimmed().toString();
}

QString htmlToPlainText(QByteArrayView bytes, bool utf8)
{
    return cleanImportText(decodeHtmlEntities(decodeHtmlBytes(bytes, utf8)));
}
