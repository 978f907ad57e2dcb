// The data file: the writer.
#include "store/crkDB.h"
#include "store/crkDB_xml.h"

#include "base/crkMessages.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <pugixml.hpp>

#include <string>
#include <string_view>

using namespace Qt::StringLiterals;
using namespace XmlFile;

namespace {

constexpr std::string_view kEol = "\r\n";

// Appends the text as UTF-8 with XML escaping. Characters XML 1.0 cannot hold are dropped (a lone
// surrogate becomes U+FFFD); CR, and in attributes TAB and LF, go as character references so they
// survive the parser's line-end and attribute normalisation.
void appendEscaped(std::string &out, QStringView text, bool attribute)
{
    // Walks UTF-16 code units and encodes each character to UTF-8 by hand rather than through a
    // QString conversion, so characters can be filtered and escaped in the same pass.
    const char16_t *p = text.utf16();
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = p[i];
        // Double quotes are escaped only in attributes, because attribute values are always
        // written between double quotes. The apostrophe is never escaped.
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
                // Control characters below 0x20 other than TAB, LF and CR fall through to here and
                // are silently dropped.
                if (c >= 0x20)
                    out += char(c);
                break;
            }
        } else if (c < 0x800) {
            // Two-byte form. For example, U+00E9 gives 0xC0|(0xE9>>6) = 0xC3, then
            // 0x80|(0xE9&0x3F) = 0xA9.
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (QChar::isSurrogate(c)) {
            // A valid high/low pair becomes one four-byte sequence, and ++i consumes the low half
            // so it is not seen again. For example, D83D DE00 is U+1F600, which gives F0 9F 98 80.
            if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(p[i + 1])) {
                const char32_t cp = QChar::surrogateToUcs4(c, p[++i]);
                out += char(0xF0 | (cp >> 18));
                out += char(0x80 | ((cp >> 12) & 0x3F));
                out += char(0x80 | ((cp >> 6) & 0x3F));
                out += char(0x80 | (cp & 0x3F));
            } else {
                // A high surrogate without a following low one, or a stray low surrogate, becomes
                // the UTF-8 bytes of U+FFFD.
                out += "\xEF\xBF\xBD";
            }
        } else if (c != 0xFFFE && c != 0xFFFF) {
            // Three-byte form for the rest of the BMP. U+FFFE and U+FFFF are skipped by the test
            // above.
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
}

// Writes v zero-padded to exactly width digits, filling from the right, so only the lowest width
// digits survive. For example, 7 with width 3 gives "007". The terminator written into buf is
// never appended.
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

// Writes "YYYY-MM-DD" alone when the time of day is exactly zero, otherwise
// "YYYY-MM-DDThh:mm:ss.mmmZ". The longer form is 10+1+8+4+1 = 24 characters, which matches the
// reserve.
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

// Accumulates the whole document in out. level is the nesting depth at two spaces each, and every
// method except attributes and indent finishes a complete line ending in kEol.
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
    // Text goes in unescaped, so callers pass only digits, formatted dates or fixed words.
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
    // A value of 1.0 or less writes no element at all, so such dates are simply absent from the
    // file.
    void dateElement(int level, std::string_view name, TDateTime v)
    {
        if (v > 1.0)
            rawElement(level, name, formatDate(v));
    }
    // Writes only a start tag with one attribute, escaped by attribute rules. The caller must end
    // it with close() at the same level.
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
        // Recursive copy of a template node. An element without children becomes self-closing. An
        // element whose sole child is text or CDATA stays on one line, so no indentation is
        // injected into that text. Comments, processing instructions and doctype values are copied
        // verbatim, and any other node type, such as a declaration, is dropped.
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
            out += n.value();
            out += "-->";
            out += kEol;
            return;
        case pugi::node_pi:
            indent(level);
            out += "<?";
            out += n.name();
            // An instruction with an empty value is written as "<?name?>", without a trailing
            // space.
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

    // pugixml hands values over as UTF-8. They are decoded and re-escaped with attribute rules, so
    // quotes, CR, LF and TAB survive. Attribute names are copied as they are.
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
    // CDATA content is copied inside its delimiters without escaping. Plain text is escaped as
    // element content.
    void inlineNode(const pugi::xml_node &n)
    {
        if (n.type() == pugi::node_cdata) {
            out += "<![CDATA[";
            out += n.value();
            out += "]]>";
        } else {
            appendEscaped(out, QString::fromUtf8(n.value()), false);
        }
    }
};
} // namespace

// One save: our four sections (warning, header, tags, bookmarks) inside the frame of the stylesheet template.
class TXmlWriter
{
public:
    // Keeps a reference to the data manager, which must outlive the writer. run() moves the buffer
    // out, so each instance serves one save.
    TXmlWriter(TDM &dm, bool tagsAsText)
        : m_dm(dm)
        , m_tagsAsText(tagsAsText)
    { }

    // loadTemplate must come first, since the prolog, sections and epilog all branch on m_root.
    // The reserve estimate for 1000 bookmarks and 200 tags is 512000 + 32000 + 4096 = 548096
    // bytes.
    std::string run()
    {
        loadTemplate();
        // Generous: growing a buffer of hundreds of megabytes copies it.
        w.out.reserve(size_t(m_dm.countActiveBMs()) * 512 + size_t(m_dm.countActiveKWs()) * 160 + 4096);
        writeProlog();
        writeSections();
        writeEpilog();
        return std::move(w.out);
    }

private:
    TDM &m_dm;
    const bool m_tagsAsText;
    // m_tmpl owns the parsed template. m_root stays null unless the template's root element is
    // named kRootName, and a null root means only our own sections and the root tag are written.
    pugi::xml_document m_tmpl;
    pugi::xml_node m_root;
    Writer w;

    // Every failure here is silent: an empty path, a missing file, an unreadable file, a parse
    // error or a foreign root. Each one leaves m_root null, and the save goes on without template
    // content. The parse flags keep comments, instructions, doctype and declaration nodes so they
    // can be copied.
    void loadTemplate()
    {
        if (m_dm.templatePath.isEmpty() || !QFileInfo::exists(m_dm.templatePath))
            return;
        QFile tf(m_dm.templatePath);
        if (!tf.open(QIODevice::ReadOnly))
            return;
        const QByteArray tb = tf.readAll();
        if (m_tmpl.load_buffer(tb.constData(), size_t(tb.size()),
                pugi::parse_default | pugi::parse_comments | pugi::parse_pi | pugi::parse_doctype
                    | pugi::parse_declaration)) {
            // A template with another root would write none of the data: ignore it.
            if (std::string_view(m_tmpl.document_element().name()) == kRootName)
                m_root = m_tmpl.document_element();
        }
    }

    // The declaration, template content before the root (stylesheet instructions, comments), the root tag.
    void writeProlog()
    {
        w.out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
        w.out += kEol;
        if (m_root) {
            // Template nodes before the root are copied at level 0, except its declaration,
            // because one is already written above.
            for (pugi::xml_node n = m_tmpl.first_child(); n && n != m_root; n = n.next_sibling())
                if (n.type() != pugi::node_declaration)
                    w.node(n, 0);
        }
        w.indent(0);
        w.out += '<';
        w.out += kRootName;
        // The root start tag takes its attributes from the template root, so stylesheet-related
        // attributes placed there are kept.
        if (m_root)
            w.attributes(m_root);
        w.out += '>';
        w.out += kEol;
    }

    // Our four sections replace same-named template elements in place; missing ones follow in order.
    void writeSections()
    {
        // The flags make each section appear once, at the position of its first same-named
        // template element. Later duplicates are dropped. Non-element nodes get an empty name and
        // are copied, and so are unmatched elements. In tags-as-text mode a template "tags"
        // element is consumed but nothing is written in its place.
        bool didWarning = false, didHeader = false, didTags = false, didBookmarks = false;
        for (pugi::xml_node n = m_root ? m_root.first_child() : pugi::xml_node(); n; n = n.next_sibling()) {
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
                if (!didTags && !m_tagsAsText)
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
        if (!didWarning)
            writeWarning();
        if (!didHeader)
            writeHeader();
        if (!didTags && !m_tagsAsText)
            writeTags();
        if (!didBookmarks)
            writeBookmarks();
    }

    // The root's end tag and template content after it.
    void writeEpilog()
    {
        w.out += "</";
        w.out += kRootName;
        w.out += '>';
        w.out += kEol;
        if (m_root) {
            // Everything after the template root is copied at level 0, after our root end tag.
            for (pugi::xml_node n = m_root.next_sibling(); n; n = n.next_sibling())
                w.node(n, 0);
        }
    }

    void writeWarning()
    {
        // The CR LF pairs in this text become "&#13;" plus a literal LF through appendEscaped, so
        // a parser gives back both characters.
        w.textElement(1, "warning",
            u"Be careful when changing anything in the lines following this warning!\r\nFile will be overwritten.\r\n"
            "You may add/modify stylesheet information in file zbtTemplate"_s);
    }

    void writeSet(const TtagZset &set)
    {
        // Rows without tags are skipped. A NOT row writes only its first tag, with AON="NOT". An
        // OR row that is not singleOR nests all of its tags in a SetItem. Any other row writes
        // only its first tag.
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
    }

    void writeHeader()
    {
        // Filter and assign sets are written only with numeric tags. The current filter set comes
        // first if it has rows, then saved filter sets, then saved assign sets, skipping Deleted
        // and empty ones.
        w.open(1, "header");
        w.textElement(2, "title", u"Zorbith data file");
        w.textElement(2, "formatVersion", m_tagsAsText ? u"2(TagsAsText)" : u"2");
        w.rawElement(2, "saved", formatDate(nowDate()));
        if (m_dm.skip1000TagsWarning)
            w.rawElement(2, "skip1000TagsWarning", "True");
        if (!m_tagsAsText) {
            if (!m_dm.currentFilterSet.rows.isEmpty())
                writeSet(m_dm.currentFilterSet);
            for (const QList<TtagZset> *list : {&m_dm.savedFilterSets, &m_dm.savedAssignSets})
                for (const TtagZset &s : *list)
                    if (s.kind != TZSKind::Deleted && !s.rows.isEmpty())
                        writeSet(s);
        }
        w.close(1, "header");
    }

    void writeTags()
    {
        w.open(1, "tags");
        // Ids run from 1 to m_highKW inclusive, so index 0 of m_kws is never written, and inactive
        // slots leave gaps in the ids.
        for (TId id = 1; id <= m_dm.m_highKW; ++id) {
            const TKWarrayData &t = m_dm.m_kws[size_t(id)];
            if (!t.active)
                continue;
            if (t.title.trimmed().isEmpty()) {
                // A blank or whitespace-only title is changed in the data itself through
                // setKWtitle, with a message naming the id, so saving can modify the tag list.
                m_dm.setKWtitle(id, kInvalidTag);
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
    }

    void writeBookmarks()
    {
        w.open(1, "bookmarks");
        TId prevKS = kNoId;
        std::string tagLines;
        // In tags-as-text mode only bookmarks with passesFilter are written. Otherwise every
        // active bookmark from 1 to m_highBM is written.
        for (TId id = 1; id <= m_dm.m_highBM; ++id) {
            const TBMarrayData &b = m_dm.m_bms[size_t(id)];
            if (!b.active || (m_tagsAsText && !b.passesFilter))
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
                tagLines = keysetTagLines(b.keysetID);
            }
            w.out += tagLines;
            w.close(2, "bookmark");
        }
        w.close(1, "bookmarks");
    }

    std::string keysetTagLines(TId ks) const
    {
        // A separate Writer builds the lines so they can be cached and appended repeatedly. A
        // keyset id below 1 or beyond m_ksTags gives no tag lines. Text mode writes each tag's
        // title, or kNotFound when checkKWinKWs rejects the id.
        Writer tw;
        if (ks >= 1 && size_t(ks) < m_dm.m_ksTags.size()) {
            for (TId t : std::as_const(m_dm.m_ksTags[size_t(ks)])) {
                if (m_tagsAsText)
                    tw.textElement(3, "tag", m_dm.checkKWinKWs(t) ? m_dm.m_kws[size_t(t)].title : kNotFound);
                else
                    tw.intElement(3, "tag", t);
            }
        }
        return std::move(tw.out);
    }
};

std::string TDM::xmlDataText(bool tagsAsText)
{
    // Builds the complete document in memory as one UTF-8 string.
    return TXmlWriter(*this, tagsAsText).run();
}

TXmlSaveResult TDM::xmlSaveData(bool tagsAsText, const QString &fileName)
{
    // The whole text is built before the file is opened. QSaveFile writes to a temporary file and
    // replaces fileName only on commit, so a failed open, a short write or a failed commit leaves
    // any existing file untouched. errorText carries the Qt error string, and ok is set only after
    // commit succeeds.
    const std::string text = xmlDataText(tagsAsText);
    TXmlSaveResult result;
    QSaveFile f(fileName);
    if (!f.open(QIODevice::WriteOnly)) {
        result.errorText = f.errorString();
        return result;
    }
    if (f.write(text.data(), qint64(text.size())) != qint64(text.size())) {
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
