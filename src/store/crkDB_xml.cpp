// The data file: writer and reader.
#include "store/crkDB.h"

#include "base/crkMessages.h"
#include "base/zbtText.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <pugixml.hpp>

#include <cstring>
#include <string>
#include <string_view>

using namespace Qt::StringLiterals;

namespace {

// Name of the root element the writer emits; a template's root must carry it to be used. The
// loader does not check it.
constexpr std::string_view kRootName = "zorbithBookmarks";
// Element text is kept inside the element node: a smaller tree, and child_value() reads it the same way.
constexpr unsigned kParseOptions = pugi::parse_default | pugi::parse_embed_pcdata;
// Every line the writer emits ends with CR LF, copied template lines included.
constexpr std::string_view kEol = "\r\n";
// Title given to a tag whose title is blank, both when saving and when loading.
const QString kInvalidTag = u"(invalid tag)"_s;
// Placeholder for a missing tag title or href when loading, and for the text of an invalid tag id
// when saving tags as text.
const QString kNotFound = u"(not found)"_s;

// ---- writing --------------------------------------------------------------------------------

// Appends the text as UTF-8 with XML escaping. Characters XML 1.0 cannot hold are dropped (a lone
// surrogate becomes U+FFFD); CR, and in attributes TAB and LF, go as character references so they
// survive the parser's line-end and attribute normalisation.
void appendEscaped(std::string &out, QStringView text, bool attribute)
{
    // Works on UTF-16 code units and encodes UTF-8 by hand: below 0x80 one byte, below 0x800 two
    // bytes (U+00E9 gives C3 A9), a valid surrogate pair four bytes, and any other unit three
    // bytes.
    const char16_t *p = text.utf16();
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = p[i];
        if (c < 0x80) {
            switch (c) {
            case u'&':
                out += "&amp;";
                break;
            case u'<':
                out += "&lt;";
                break;
            case u'>':
                out += "&gt;";
                break;
            // Quotes are escaped only inside attributes, whose values the writer always wraps in
            // double quotes.
            case u'"':
                out += attribute ? "&quot;" : "\"";
                break;
            case u'\r':
                out += "&#13;";
                break;
            case u'\n':
                out += attribute ? "&#10;" : "\n";
                break;
            case u'\t':
                out += attribute ? "&#9;" : "\t";
                break;
            default:
                // Other control characters below 0x20 are dropped, since XML 1.0 cannot hold them
                // even as character references.
                if (c >= 0x20)
                    out += char(c);
                break;
            }
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (QChar::isSurrogate(c)) {
            // A high surrogate followed by a low one combines into one code point and consumes
            // both units. A high surrogate without a low one, or a lone low one, becomes the
            // replacement character.
            if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(p[i + 1])) {
                const char32_t cp = QChar::surrogateToUcs4(c, p[++i]);
                out += char(0xF0 | (cp >> 18));
                out += char(0x80 | ((cp >> 12) & 0x3F));
                out += char(0x80 | ((cp >> 6) & 0x3F));
                out += char(0x80 | (cp & 0x3F));
            } else {
                out += "\xEF\xBF\xBD";
            }
        } else if (c != 0xFFFE && c != 0xFFFF) {
            // U+FFFE and U+FFFF are dropped, since XML forbids these non-characters.
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
}

// Writes v as exactly width digits, zero-padded on the left and cut to the lowest width digits: 7
// with width 2 gives "07", 123 with width 2 gives "23". The buffer holds at most 11 digits plus
// the terminator.
void appendDigits(std::string &out, int v, int width)
{
    char buf[12];
    int i = width;
    buf[i] = 0;
    while (i > 0) {
        buf[--i] = char('0' + v % 10);
        v /= 10;
    }
    out.append(buf, size_t(width));
}

// A date alone takes 10 characters. Any nonzero time part adds T, hours, minutes, seconds,
// milliseconds and Z, for 24 characters; these are the two forms parseDate reads.
std::string formatDate(TDateTime v)
{
    const TDateParts p = decodeDateTime(v);
    std::string s;
    s.reserve(24);
    appendDigits(s, p.year, 4);
    s += '-';
    appendDigits(s, p.month, 2);
    s += '-';
    appendDigits(s, p.day, 2);
    if (p.hour == 0 && p.minute == 0 && p.second == 0 && p.msec == 0)
        return s;
    s += 'T';
    appendDigits(s, p.hour, 2);
    s += ':';
    appendDigits(s, p.minute, 2);
    s += ':';
    appendDigits(s, p.second, 2);
    s += '.';
    appendDigits(s, p.msec, 3);
    s += 'Z';
    return s;
}

// Builds the whole file in one string. Each element method writes its own indent of two spaces per
// level and ends its line with CR LF. Callers must pair open and close with the same level and
// name.
class Writer
{
public:
    std::string out;

    void indent(int level) { out.append(size_t(level) * 2, ' '); }
    void open(int level, std::string_view name)
    {
        indent(level);
        out += '<';
        out += name;
        out += '>';
        out += kEol;
    }
    void close(int level, std::string_view name)
    {
        indent(level);
        out += "</";
        out += name;
        out += '>';
        out += kEol;
    }
    void textElement(int level, std::string_view name, QStringView text)
    {
        indent(level);
        out += '<';
        out += name;
        out += '>';
        appendEscaped(out, text, false);
        out += "</";
        out += name;
        out += '>';
        out += kEol;
    }
    // Writes the text without escaping; the callers pass only digits, dates or fixed words.
    void rawElement(int level, std::string_view name, std::string_view text)
    {
        indent(level);
        out += '<';
        out += name;
        out += '>';
        out += text;
        out += "</";
        out += name;
        out += '>';
        out += kEol;
    }
    void intElement(int level, std::string_view name, qint64 v) { rawElement(level, name, std::to_string(v)); }
    // Dates of 1.0 or less count as unset and produce no element at all; the loader reads a
    // missing date as 0.
    void dateElement(int level, std::string_view name, TDateTime v)
    {
        if (v > 1.0)
            rawElement(level, name, formatDate(v));
    }
    // Opens an element with one escaped attribute; the matching end tag must come from close().
    void openAttr(int level, std::string_view name, std::string_view attr, QStringView value)
    {
        indent(level);
        out += '<';
        out += name;
        out += ' ';
        out += attr;
        out += "=\"";
        appendEscaped(out, value, true);
        out += "\">";
        out += kEol;
    }

    // Generic copy of template content that is not ours.
    void node(const pugi::xml_node &n, int level)
    {
        // Writes a parsed node back out. An empty element becomes a self-closing tag, an element
        // whose only child is text or CDATA stays on one line, and any other element gets one
        // child per line, one level deeper. Declarations and other node types are dropped, so the
        // writer's own prolog is the only one.
        switch (n.type()) {
        case pugi::node_element: {
            indent(level);
            out += '<';
            out += n.name();
            attributes(n);
            if (!n.first_child()) {
                out += " />";
                out += kEol;
                return;
            }
            out += '>';
            const pugi::xml_node only = n.first_child();
            if (!only.next_sibling() && (only.type() == pugi::node_pcdata || only.type() == pugi::node_cdata)) {
                inlineNode(only);
            } else {
                out += kEol;
                for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling())
                    node(c, level + 1);
                indent(level);
            }
            out += "</";
            out += n.name();
            out += '>';
            out += kEol;
            return;
        }
        case pugi::node_pcdata:
        case pugi::node_cdata:
            indent(level);
            inlineNode(n);
            out += kEol;
            return;
        case pugi::node_comment:
            indent(level);
            out += "<!--";
            // Comment and instruction texts go out as parsed, without escaping.
            out += n.value();
            out += "-->";
            out += kEol;
            return;
        case pugi::node_pi:
            indent(level);
            out += "<?";
            out += n.name();
            if (*n.value()) {
                out += ' ';
                out += n.value();
            }
            out += "?>";
            out += kEol;
            return;
        case pugi::node_doctype:
            indent(level);
            out += "<!DOCTYPE ";
            out += n.value();
            out += '>';
            out += kEol;
            return;
        default:
            return;
        }
    }

    // Attribute values are decoded from UTF-8 and escaped again, since pugixml hands them back
    // with entities already resolved.
    void attributes(const pugi::xml_node &n)
    {
        for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute()) {
            out += ' ';
            out += a.name();
            out += "=\"";
            appendEscaped(out, QString::fromUtf8(a.value()), true);
            out += '"';
        }
    }

private:
    void inlineNode(const pugi::xml_node &n)
    {
        // CDATA goes out verbatim inside its markers; plain text is escaped again.
        if (n.type() == pugi::node_cdata) {
            out += "<![CDATA[";
            out += n.value();
            out += "]]>";
        } else {
            appendEscaped(out, QString::fromUtf8(n.value()), false);
        }
    }
};

// ---- reading --------------------------------------------------------------------------------

inline QString qs(const char *s)
{
    // Converts a NUL-terminated UTF-8 string from pugixml to a QString. pugixml returns an empty
    // string, not null, for missing values, so absent nodes read as empty text.
    return QString::fromUtf8(s, qsizetype(std::strlen(s)));
}

// Integer of a whole text (surrounding white space allowed), or the fallback when it is not one.
qint64 toInt(const char *s, qint64 fallback)
{
    // Accepts space, tab, CR and LF around one decimal number with an optional sign. Anything
    // else, an empty text, or a number near the qint64 limit gives the fallback: " -42 " gives
    // -42, while "4x" gives the fallback.
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (space(*s))
        ++s;
    bool negative = false;
    if (*s == '-' || *s == '+')
        negative = *s++ == '-';
    if (*s < '0' || *s > '9')
        return fallback;
    qint64 v = 0;
    for (; *s >= '0' && *s <= '9'; ++s) {
        // Stops before multiplying once v exceeds (max - 9) / 10, so v * 10 + 9 cannot overflow;
        // this also turns away some values just below the limit.
        if (v > (std::numeric_limits<qint64>::max() - 9) / 10)
            return fallback;
        v = v * 10 + (*s - '0');
    }
    while (space(*s))
        ++s;
    if (*s)
        return fallback;
    return negative ? -v : v;
}

// Reads exactly len decimal digits starting at from. A text too short, or any non-digit, clears ok
// and yields 0.
int digits(std::string_view s, size_t from, size_t len, bool &ok)
{
    if (from + len > s.size()) {
        ok = false;
        return 0;
    }
    int v = 0;
    for (size_t i = from; i < from + len; ++i) {
        const char c = s[i];
        if (c < '0' || c > '9') {
            ok = false;
            return 0;
        }
        v = v * 10 + (c - '0');
    }
    ok = true;
    return v;
}

// Reads the year at offset 0, the month at 5 and the day at 8 without checking the separators.
// Time is read only when the text is longer than 16 characters: hour at 11 and minute at 14 are
// required, while missing seconds at 17 or milliseconds at 20 count as zero. Any failure,
// including one from encodeDateTime, returns 0, the same value as an absent date.
TDateTime parseDate(std::string_view s)
{
    TDateParts p;
    bool okY, okM, okD;
    p.year = digits(s, 0, 4, okY);
    p.month = digits(s, 5, 2, okM);
    p.day = digits(s, 8, 2, okD);
    if (!okY || !okM || !okD)
        return 0;
    if (s.size() > 16) {
        bool okH, okMin, ok;
        p.hour = digits(s, 11, 2, okH);
        p.minute = digits(s, 14, 2, okMin);
        if (!okH || !okMin)
            return 0;
        p.second = digits(s, 17, 2, ok);
        if (!ok)
            p.second = 0;
        p.msec = digits(s, 20, 3, ok);
        if (!ok)
            p.msec = 0;
    }
    TDateTime v = 0;
    return encodeDateTime(p, v) ? v : 0;
}

// A date child under its current name or its older one; 0 when absent or undecodable.
TDateTime readDate(const pugi::xml_node &parent, const char *name, const char *oldName)
{
    // Falls back to the older name only when the current element is absent; a present but
    // undecodable current element gives 0.
    pugi::xml_node n = parent.child(name);
    if (!n && oldName)
        n = parent.child(oldName);
    return n ? parseDate(n.child_value()) : 0;
}

qint64 lineOfOffset(const QByteArray &buf, qint64 offset)
{
    offset = std::clamp<qint64>(offset, 0, buf.size());
    return 1 + std::count(buf.constBegin(), buf.constBegin() + offset, '\n');
}

} // namespace

// ---- saving ---------------------------------------------------------------------------------

TXmlSaveResult TDM::xmlSaveData(bool tagsAsText, const QString &fileName)
{
    // An optional template supplies content around and inside the root. Comments, processing
    // instructions, the doctype and the declaration are parsed so they can be copied. A missing,
    // unreadable or unparsable template, or one with another root name, leaves root null, and the
    // file is then written without it.
    pugi::xml_document tmpl;
    pugi::xml_node root;
    if (!templatePath.isEmpty() && QFileInfo::exists(templatePath)) {
        QFile tf(templatePath);
        if (tf.open(QIODevice::ReadOnly)) {
            const QByteArray tb = tf.readAll();
            if (tmpl.load_buffer(tb.constData(), size_t(tb.size()),
                    pugi::parse_default | pugi::parse_comments | pugi::parse_pi | pugi::parse_doctype
                        | pugi::parse_declaration)) {
                // A template with another root would write none of the data: ignore it.
                if (std::string_view(tmpl.document_element().name()) == kRootName)
                    root = tmpl.document_element();
            }
        }
    }

    Writer w;
    // Generous: growing a buffer of hundreds of megabytes copies it.
    w.out.reserve(size_t(countActiveBMs()) * 512 + size_t(countActiveKWs()) * 160 + 4096);
    // The writer emits its own declaration, which is why template declarations are skipped below.
    w.out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    w.out += kEol;

    // Template content before and after the root (stylesheet instructions, comments).
    if (root) {
        // Copies the template nodes that come before the root, such as stylesheet instructions, at
        // level 0.
        for (pugi::xml_node n = tmpl.first_child(); n && n != root; n = n.next_sibling())
            if (n.type() != pugi::node_declaration)
                w.node(n, 0);
    }

    w.indent(0);
    w.out += '<';
    w.out += kRootName;
    // The template root's attributes are copied onto the written root.
    if (root)
        w.attributes(root);
    w.out += '>';
    w.out += kEol;

    // The warning text is fixed and written at level 1.
    auto writeWarning = [&] {
        w.textElement(1, "warning",
            u"Be careful when changing anything in the lines following this warning!\r\nFile will be overwritten.\r\n"
            "You may add/modify stylesheet information in file zbtTemplate"_s);
    };

    // A Not row stores only its first tag, with AON="NOT". An Or row that is not singleOR becomes
    // a SetItem listing all its tags, and any other row writes only its first tag. Rows without
    // tags are skipped. The loader reads these back as And, Not and Or rows.
    auto writeSet = [&](const TtagZset &set) {
        const std::string_view el = set.kind == TZSKind::Assign ? "assignSet" : "filterSet";
        w.openAttr(2, el, "title", set.name);
        for (const TfilterZeile &row : set.rows) {
            if (row.tags.isEmpty())
                continue;
            if (row.group == TFilterGroup::Not) {
                w.indent(3);
                w.out += "<tag AON=\"NOT\">";
                w.out += std::to_string(row.tags.first());
                w.out += "</tag>";
                w.out += kEol;
            } else if (row.group == TFilterGroup::Or && !row.singleOR) {
                w.indent(3);
                w.out += "<SetItem AON=\"OR\">";
                w.out += kEol;
                for (TId t : row.tags)
                    w.intElement(4, "tag", t);
                w.close(3, "SetItem");
            } else {
                w.intElement(3, "tag", row.tags.first());
            }
        }
        w.close(2, el);
    };

    // The format version says whether tag ids or tag titles follow. Tag sets are written only in
    // the id form: the current filter first, then saved filter sets and saved assign sets,
    // skipping deleted or empty ones.
    auto writeHeader = [&] {
        w.open(1, "header");
        w.textElement(2, "title", u"Zorbith data file");
        w.textElement(2, "formatVersion", tagsAsText ? u"2(TagsAsText)" : u"2");
        w.rawElement(2, "saved", formatDate(nowDate()));
        if (skip1000TagsWarning)
            w.rawElement(2, "skip1000TagsWarning", "True");
        if (!tagsAsText) {
            if (!currentFilterSet.rows.isEmpty())
                writeSet(currentFilterSet);
            for (const QList<TtagZset> *list : {&savedFilterSets, &savedAssignSets})
                for (const TtagZset &s : *list)
                    if (s.kind != TZSKind::Deleted && !s.rows.isEmpty())
                        writeSet(s);
        }
        w.close(1, "header");
    };

    // Writes each active tag with its id, title, flags and set dates. A blank title is replaced
    // through setKWtitle before writing and reported with the tag id, so saving can change the
    // store.
    auto writeTags = [&] {
        w.open(1, "tags");
        for (TId id = 1; id <= m_highKW; ++id) {
            TKWarrayData &t = m_kws[size_t(id)];
            if (!t.active)
                continue;
            if (t.title.trimmed().isEmpty()) {
                setKWtitle(id, kInvalidTag);
                showText1(u"msgInvalidTag"_s, QString::number(id));
            }
            w.indent(2);
            w.out += "<tag id=\"";
            w.out += std::to_string(id);
            w.out += "\">";
            w.out += kEol;
            w.textElement(3, "title", t.title);
            if (t.recBinTag)
                w.rawElement(3, "isRecBinTag", "True");
            if (t.topTag)
                w.rawElement(3, "top", "True");
            w.dateElement(3, "created", t.created);
            w.dateElement(3, "imported", t.imported);
            w.dateElement(3, "assigned", t.assigned);
            w.close(2, "tag");
        }
        w.close(1, "tags");
    };

    // In the text form, only bookmarks that pass the filter are written. The comment and visits
    // elements appear only when the comment is non-blank or the visit count is positive.
    auto writeBookmarks = [&] {
        w.open(1, "bookmarks");
        TId prevKS = kNoId;
        std::string tagLines;
        for (TId id = 1; id <= m_highBM; ++id) {
            const TBMarrayData &b = m_bms[size_t(id)];
            if (!b.active || (tagsAsText && !b.passesFilter))
                continue;
            w.openAttr(2, "bookmark", "href", b.url);
            w.textElement(3, "title", b.title);
            if (!b.comment.trimmed().isEmpty())
                w.textElement(3, "comment", b.comment);
            w.dateElement(3, "created", b.created);
            w.dateElement(3, "imported", b.imported);
            w.dateElement(3, "visited", b.visited);
            if (b.visits > 0)
                w.intElement(3, "visits", b.visits);
            // Consecutive bookmarks of one keyset share the tag lines.
            if (b.keysetID != prevKS) {
                prevKS = b.keysetID;
                // The tag lines are built in a separate writer at level 3 and reused until the
                // keyset changes. An out-of-range keyset gives no tag lines, and in the text form
                // an invalid tag id writes the not-found placeholder.
                Writer tw;
                if (b.keysetID >= 1 && size_t(b.keysetID) < m_ksTags.size()) {
                    for (TId t : std::as_const(m_ksTags[size_t(b.keysetID)])) {
                        if (tagsAsText)
                            tw.textElement(3, "tag", checkKWinKWs(t) ? m_kws[size_t(t)].title : kNotFound);
                        else
                            tw.intElement(3, "tag", t);
                    }
                }
                tagLines = std::move(tw.out);
            }
            w.out += tagLines;
            w.close(2, "bookmark");
        }
        w.close(1, "bookmarks");
    };

    // Our four sections replace same-named template elements in place; missing ones follow in order.
    bool didWarning = false, didHeader = false, didTags = false, didBookmarks = false;
    // Walks the template root's children. The first element with each of the four names is
    // replaced by freshly written data, and later elements with the same name are dropped. Every
    // other child, text and comments included, is copied at level 1. In the text form, a tags
    // element in the template is dropped and no tags section is written.
    if (root) {
        for (pugi::xml_node n = root.first_child(); n; n = n.next_sibling()) {
            const std::string_view name = n.type() == pugi::node_element ? n.name() : "";
            if (name == "warning") {
                if (!didWarning)
                    writeWarning();
                didWarning = true;
            } else if (name == "header") {
                if (!didHeader)
                    writeHeader();
                didHeader = true;
            } else if (name == "tags") {
                if (!didTags && !tagsAsText)
                    writeTags();
                didTags = true;
            } else if (name == "bookmarks") {
                if (!didBookmarks)
                    writeBookmarks();
                didBookmarks = true;
            } else {
                w.node(n, 1);
            }
        }
    }
    // Sections the template lacked, or all four when there is no template, follow in the order
    // warning, header, tags, bookmarks.
    if (!didWarning)
        writeWarning();
    if (!didHeader)
        writeHeader();
    if (!didTags && !tagsAsText)
        writeTags();
    if (!didBookmarks)
        writeBookmarks();

    w.out += "</";
    w.out += kRootName;
    w.out += '>';
    w.out += kEol;
    if (root) {
        // Template nodes after the root, such as trailing comments, are copied at level 0.
        for (pugi::xml_node n = root.next_sibling(); n; n = n.next_sibling())
            w.node(n, 0);
    }

    TXmlSaveResult result;
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // open, a short write or a failed commit leaves the old file in place. cancelWriting discards
    // the partial temporary file. On each failure path result.ok stays false and errorText comes
    // from the file.
    QSaveFile f(fileName);
    if (!f.open(QIODevice::WriteOnly)) {
        result.errorText = f.errorString();
        return result;
    }
    if (f.write(w.out.data(), qint64(w.out.size())) != qint64(w.out.size())) {
        result.errorText = f.errorString();
        f.cancelWriting();
        return result;
    }
    if (!f.commit()) {
        result.errorText = f.errorString();
        return result;
    }
    result.ok = true;
    return result;
}

// ---- loading --------------------------------------------------------------------------------

TXmlLoadResult TDM::xmlLoadData(bool replace, const QString &fileName, TId extraTag)
{
    // A missing file is reported and returns NotFound before anything changes. With replace, the
    // store is cleared before the file is opened, so every later exit, parse errors included,
    // finds it already cleared.
    TXmlLoadResult result;
    if (!QFileInfo(fileName).isFile()) {
        showText1(u"msgDateiNotFound"_s, fileName);
        result.status = TXmlLoadStatus::NotFound;
        return result;
    }
    if (replace)
        DatenTabulaRasa();
    // tagIdMap maps the tag ids in the file to ids in the store, and it is rebuilt for each load.
    tagIdMap.clear();
    // A fresh store gets its address index after loading, not entry by entry.
    if (replace && countActiveBMs() == 0)
        m_urlIndexStale = true;

    // Every exit after the file check goes through finish, which calls the two resetLength methods
    // and stores the status in result.
    auto finish = [this, &result](TXmlLoadStatus st) {
        resetLengthDBarrayKSs();
        resetLengthDBarrayBMs();
        result.status = st;
        return result;
    };

    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly)) {
        result.errorText = f.errorString();
        return finish(TXmlLoadStatus::ParseError);
    }
    // A read error after opening ends the load with ParseError and the file's error text.
    QByteArray buf = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        result.errorText = f.errorString();
        return finish(TXmlLoadStatus::ParseError);
    }
    f.close();

    pugi::xml_document doc;
    // Parses in place, so the document's strings point into buf; buf is declared before doc and so
    // outlives it. A parse error reports pugixml's description with the line found from its
    // offset.
    const pugi::xml_parse_result pr = doc.load_buffer_inplace(buf.data(), size_t(buf.size()), kParseOptions);
    if (!pr) {
        result.errorLine = lineOfOffset(buf, pr.offset);
        result.errorText = u"%1 (line %2)"_s.arg(QString::fromUtf8(pr.description())).arg(result.errorLine);
        return finish(TXmlLoadStatus::ParseError);
    }

    const pugi::xml_node root = doc.document_element();
    const pugi::xml_node header = root.child("header");
    // Only a replacing load takes over the file's skip1000TagsWarning flag. The flag is true when
    // the element exists, whatever its text.
    if (header && replace)
        skip1000TagsWarning = bool(header.child("skip1000TagsWarning"));
    bool headerOk = false;
    if (header) {
        const pugi::xml_node title = header.child("title");
        if (title) {
            const QString t = qs(title.child_value());
            // The title is compared case-insensitively with two accepted names. A missing header
            // or title, or any other name, asks the user, and cancelling returns Loaded without
            // reading any section.
            headerOk = t.compare(u"Zorbith data file"_s, Qt::CaseInsensitive) == 0
                || t.compare(u"crannock data file"_s, Qt::CaseInsensitive) == 0;
        }
    }
    if (!headerOk && !askOkCancel(u"qHeaderNotCrkTryAnyway"_s))
        return finish(TXmlLoadStatus::Loaded);

    // ---- tags
    pugi::xml_node tagsSection = root.child("tags");
    // Falls back to the older section name keywords. If any keyword child exists, only keyword
    // children are read.
    if (!tagsSection)
        tagsSection = root.child("keywords");
    if (tagsSection) {
        const char *tagName = tagsSection.child("keyword") ? "keyword" : "tag";
        // Counts the entries first so storage can be reserved once, with one extra slot.
        qsizetype count = 0;
        for (pugi::xml_node t = tagsSection.child(tagName); t; t = t.next_sibling(tagName))
            ++count;
        reserveKWs(countKWslots() + count + 1);
        for (pugi::xml_node t = tagsSection.child(tagName); t; t = t.next_sibling(tagName)) {
            const qint64 fileId = toInt(t.attribute("id").value(), -1);
            const pugi::xml_node titleNode = t.child("title");
            QString title = titleNode ? qs(titleNode.child_value()) : kNotFound;
            if (title.trimmed().isEmpty()) {
                showText1(u"msgInvalidTag"_s, title);
                title = kInvalidTag;
            }
            // A tag whose trimmed title already exists is reused as is, so the file's flags and
            // dates for it are ignored. Otherwise a replacing load creates the tag with newKW and
            // a merging load through ImportNewKW.
            TId id = arrayLocateKWinKWs(title.trimmed());
            if (id == kNoId) {
                const bool recBin = t.child("isRecBinKW") || t.child("isRecBinTag");
                const bool top = bool(t.child("top"));
                const TDateTime created = readDate(t, "created", "createDate");
                const TDateTime imported = readDate(t, "imported", "importDate");
                const TDateTime assigned = readDate(t, "assigned", "assignDate");
                id = replace ? newKW(title, top, recBin, created, imported, assigned, {})
                             : ImportNewKW(title, top, recBin, created, imported, assigned, {}, TImportOrigin::OwnFile);
            }
            // Only positive file ids within qint32 range are mapped. A missing or invalid id
            // attribute still creates the tag, but bookmarks and tag sets cannot reach it.
            if (fileId >= 1 && fileId <= std::numeric_limits<qint32>::max() && id != kNoId)
                tagIdMap.insert(qint32(fileId), id);
        }
        // The question appears only when the file has more than 1000 tag entries and the flag is
        // clear. Answering no sets the flag; yes leaves it clear.
        if (count > 1000 && !skip1000TagsWarning) {
            if (!askYesNo(u"msgMoreThan1000Tags"_s, QString::number(count)))
                skip1000TagsWarning = true;
        }
    }

    // A flat copy of the map for the usual small file ids; the hash serves the rest.
    std::vector<TId> flatMap;
    // Copies file ids below 10,000,000 into a vector indexed by file id, with kNoId in the gaps,
    // so mapId mostly avoids hashing.
    for (auto it = tagIdMap.cbegin(); it != tagIdMap.cend(); ++it) {
        if (it.key() < 10'000'000) {
            if (size_t(it.key()) >= flatMap.size())
                flatMap.resize(size_t(it.key()) + 1, kNoId);
            flatMap[size_t(it.key())] = it.value();
        }
    }
    // Parses the element text as a file id; ids below 1, beyond qint32 or unmapped give kNoId. Ids
    // below the vector size are answered from the vector. Other ids below 10,000,000 cannot be in
    // the map, and larger ones go to the hash.
    auto mapId = [this, &flatMap](const char *text) -> TId {
        const qint64 fileId = toInt(text, -1);
        if (fileId < 1 || fileId > std::numeric_limits<qint32>::max())
            return kNoId;
        if (size_t(fileId) < flatMap.size())
            return flatMap[size_t(fileId)];
        return fileId < 10'000'000 ? kNoId : tagIdMap.value(qint32(fileId), kNoId);
    };

    // ---- tag sets
    if (replace && tagsSection && header) {
        // Tag sets are read only for a replacing load that has both a tags section and a header,
        // since set rows refer to file tag ids.
        const TId bin = recBinIDnoCreate();
        // Plain tag elements become And or Not rows of one tag each, followed by one Or row per
        // SetItem, so rows keep this grouping rather than file order. An unmappable id is stored
        // in its row as kNoId and the set is still normalised, but the whole set is then reported
        // and rejected.
        auto readSet = [&](const pugi::xml_node &el, TtagZset &set) -> bool {
            const pugi::xml_attribute title = el.attribute("title");
            set.name = title ? qs(title.value()) : u"(undefined)"_s;
            set.containsRecBinTag = false;
            bool ok = true;
            for (pugi::xml_node t = el.child("tag"); t; t = t.next_sibling("tag")) {
                TfilterZeile z;
                z.group = std::strcmp(t.attribute("AON").value(), "NOT") == 0 ? TFilterGroup::Not : TFilterGroup::And;
                const TId id = mapId(t.child_value());
                ok = ok && checkKWinKWs(id);
                z.tags = {id};
                set.rows.append(z);
            }
            for (pugi::xml_node item = el.child("SetItem"); item; item = item.next_sibling("SetItem")) {
                TfilterZeile z;
                z.group = TFilterGroup::Or;
                for (pugi::xml_node t = item.child("tag"); t; t = t.next_sibling("tag")) {
                    const TId id = mapId(t.child_value());
                    ok = ok && checkKWinKWs(id);
                    z.tags.append(id);
                }
                set.rows.append(z);
            }
            normalizeTZS(set, bin);
            if (!ok) {
                showText1(u"msgTagMissingForTagSet"_s, set.name);
                return false;
            }
            return true;
        };
        bool activeFound = false;
        for (pugi::xml_node el = header.child("filterSet"); el; el = el.next_sibling("filterSet")) {
            TtagZset set;
            set.kind = TZSKind::Filter;
            if (!readSet(el, set))
                continue;
            // A filter set carrying kActiveFilterSetName becomes the current filter instead of a
            // saved one. Without such a set, the current filter is reset to the empty set. Empty
            // sets are not saved.
            if (set.name == kActiveFilterSetName) {
                setAktFilterSet(set, false);
                activeFound = true;
            } else if (!set.rows.isEmpty()) {
                savedFilterSets.append(set);
            }
        }
        for (pugi::xml_node el = header.child("assignSet"); el; el = el.next_sibling("assignSet")) {
            TtagZset set;
            set.kind = TZSKind::Assign;
            if (readSet(el, set) && !set.rows.isEmpty())
                savedAssignSets.append(set);
        }
        if (!activeFound)
            setAktFilterSet(emptyTagSet, false);
    }

    // ---- bookmarks
    const pugi::xml_node bmSection = root.child("bookmarks");
    if (bmSection) {
        qsizetype count = 0;
        for (pugi::xml_node b = bmSection.child("bookmark"); b; b = b.next_sibling("bookmark"))
            ++count;
        // A replacing load reserves room for the file's bookmarks alone and guesses one keyset per
        // ten bookmarks; a merging load reserves on top of the slots in use.
        if (replace) {
            reserveBMs(count + 1);
            reserveKSs(count / 10 + 2);
        } else {
            reserveBMs(countBMslots() + count + 1);
        }
        const TDateTime now = nowDate();
        TIdList prevTags;
        TId prevKS = kNoId;
        TIdList tags;
        // k numbers the bookmark elements from 1 and is the slot id each bookmark gets in a
        // replacing load.
        TId k = 0;
        bool stop = false;
        for (pugi::xml_node b = bmSection.child("bookmark"); b && !stop; b = b.next_sibling("bookmark")) {
            // Only a merging load can be interrupted through importAbortRequested; the bookmarks
            // read so far stay.
            if (!replace && importAbortRequested && importAbortRequested())
                break;
            ++k;
            const pugi::xml_attribute hrefAttr = b.attribute("href");
            const QString href = hrefAttr ? qs(hrefAttr.value()) : kNotFound;
            // One pass over the children: the bookmark's fields and its tag elements.
            pugi::xml_node titleNode, commentNode, visitsNode;
            pugi::xml_node dateNodes[3]; // created, imported, visited; current names win over old ones
            pugi::xml_node oldDateNodes[3];
            pugi::xml_node firstTag, firstAKW;
            // Each child is sorted once by its first letter and full name. take keeps only the
            // first element of each kind, so a repeated title or date is ignored.
            for (pugi::xml_node c = b.first_child(); c; c = c.next_sibling()) {
                if (c.type() != pugi::node_element)
                    continue;
                const char *nm = c.name();
                auto take = [](pugi::xml_node &slot, const pugi::xml_node &node) {
                    if (!slot)
                        slot = node;
                };
                auto is = [nm](const char *name) { return std::strcmp(nm, name) == 0; };
                switch (nm[0]) {
                case 't':
                    if (is("tag"))
                        take(firstTag, c);
                    else if (is("title"))
                        take(titleNode, c);
                    break;
                case 'a':
                    if (is("aKW"))
                        take(firstAKW, c);
                    else if (is("accessDate"))
                        take(oldDateNodes[2], c);
                    break;
                case 'c':
                    if (is("comment"))
                        take(commentNode, c);
                    else if (is("created"))
                        take(dateNodes[0], c);
                    else if (is("createDate"))
                        take(oldDateNodes[0], c);
                    break;
                case 'i':
                    if (is("imported"))
                        take(dateNodes[1], c);
                    else if (is("importDate"))
                        take(oldDateNodes[1], c);
                    break;
                case 'v':
                    if (is("visited"))
                        take(dateNodes[2], c);
                    else if (is("visits"))
                        take(visitsNode, c);
                    break;
                default:
                    break;
                }
            }
            tags.clear();
            // aKW elements take precedence: if a bookmark has any, its tag elements are ignored.
            const char *tagChild = firstAKW ? "aKW" : "tag";
            for (pugi::xml_node t = firstAKW ? firstAKW : firstTag; t; t = t.next_sibling(tagChild)) {
                // With a tags section, each tag text is a file id. Without one, the text is a
                // title passed to ImportNewKW with the import date set to now.
                if (tagsSection) {
                    const TId id = mapId(t.child_value());
                    if (id == kNoId) {
                        // An unknown id asks whether to go on. Cancelling sets stop, which
                        // silences later questions and ends the loop after the current bookmark;
                        // that bookmark is still stored, without the unknown tags.
                        if (!stop && !askOkCancel(u"msgUnknownKWanBMinXML"_s, qs(t.child_value()).trimmed(), href))
                            stop = true;
                        continue;
                    }
                    tags.append(id);
                } else {
                    const TId id = ImportNewKW(
                        qs(t.child_value()), false, false, 0, now, 0, u"createdOnImport"_s, TImportOrigin::OwnFile);
                    if (id != kNoId)
                        tags.append(id);
                }
            }
            // extraTag, when positive, is added to the tags of every loaded bookmark.
            if (extraTag > 0)
                tags.append(extraTag);
            TId ks;
            // Consecutive bookmarks with the same tag list in the same order share the previous
            // keyset instead of calling newKS again; the same tags in a different order get a new
            // call.
            if (prevKS != kNoId && tags == prevTags) {
                ks = prevKS;
            } else {
                ks = newKS(tags);
                prevKS = ks;
                prevTags = tags;
            }
            // A bookmark without a title element is titled with its href in parentheses, and a
            // missing comment reads as empty text.
            const QString title = titleNode ? qs(titleNode.child_value()) : u"("_s + href + u")"_s;
            const QString comment = qs(commentNode.child_value());
            TDateTime dates[3];
            for (int i = 0; i < 3; ++i) {
                // The current date name wins over the old one even when its text cannot be parsed,
                // which then gives 0.
                const pugi::xml_node &dn = dateNodes[i] ? dateNodes[i] : oldDateNodes[i];
                dates[i] = dn ? parseDate(dn.child_value()) : 0;
            }
            const TDateTime created = dates[0], imported = dates[1], visited = dates[2];
            const qint64 visits64 = visitsNode ? toInt(visitsNode.child_value(), 0) : 0;
            // Visits text that is not a number counts as 0, and the value is clamped into the
            // range 0 to the qint32 maximum.
            const qint32 visits = qint32(std::clamp<qint64>(visits64, 0, std::numeric_limits<qint32>::max()));
            if (replace) {
                if (checkBMinBMs(k)) // a bookmark of this slot exists already (cannot happen after a reset)
                    continue;
                // newBM stores the bookmark at slot k, so bookmark ids follow the file's element
                // order; a merging load lets ImportNewBM choose the slot.
                newBM(k, ks, title, href, comment, created, imported, visited, visits);
            } else {
                ImportNewBM(ks, title, href, comment, created, imported, visited, visits);
            }
        }
    }
    // finish runs here too, so the resetLength calls follow every load that got past opening the
    // file.
    return finish(TXmlLoadStatus::Loaded);
}
