/*
 * Builds an HTML bookmark document from the rows of the bookmark list and writes it to disk.
 * defaultListRows turns the filter results into rows: one section row per keyset id that has
 * passing bookmarks, with sections sorted by collated title and each followed by its bookmark
 * rows. buildNetscapeExport walks those rows into a single std::string. It opens a nested DL for
 * each section, escapes texts through cleanText and appendEscaped, and caches the tag list of each
 * keysetID. writeNetscapeExport wraps that finished buffer in a QSaveFile, so the target gets the
 * whole document or keeps its old content.
 */
#include "importexport/zbtExport.h"

#include "base/zbtText.h"
#include "importexport/zbtHtmlParser.h"
#include "importexport/zbtImport.h"

#include <QCollatorSortKey>
#include <QSaveFile>

#include <algorithm>

using namespace Qt::StringLiterals;

QList<TListRow> defaultListRows(TDM &dm, bool withSections)
{
    // One bucket per keyset slot, indexed by keysetID. The max with 0 keeps a negative slot count
    // from turning into a huge size_t. Slot 0 is never filled, because only keysetID >= 1 is
    // accepted below.
    std::vector<TIdList> byKS(size_t(std::max<TId>(dm.countKSslots(), 0)));
    // Scanning bookmark ids in ascending order leaves each bucket sorted by id, and the rows keep
    // that order.
    for (TId bm = 1; bm < dm.countBMslots(); ++bm) {
        const TBMarrayData &b = dm.BM(bm);
        // Only active bookmarks that passed the filter and whose keysetID is in range get a row;
        // all others are dropped without notice.
        if (b.active && b.passesFilter && b.keysetID >= 1 && b.keysetID < dm.countKSslots())
            byKS[size_t(b.keysetID)].append(bm);
    }
    struct Section
    {
        TId ks;
        QCollatorSortKey key;
    };
    std::vector<Section> sections;
    dm.buildArrayKWsA2Z();
    for (TId ks = 1; ks < dm.countKSslots(); ++ks) {
        if (byKS[size_t(ks)].isEmpty())
            continue;
        dm.buildSecTitel(ks);
        // The collation key is built once per section from the full title (top part plus rest), so
        // the sort compares keys instead of collating strings again on every comparison.
        sections.push_back({ks, a2zCollator().sortKey(dm.KS(ks).secTitleTop + dm.KS(ks).secTitleRest)});
    }
    // Titles that collate equal fall back to the keyset id, which makes the order total. For
    // example, two sections titled alike with ids 7 and 3 come out as 3, then 7.
    std::stable_sort(sections.begin(), sections.end(), [](const Section &a, const Section &b) {
        const int c = a.key.compare(b.key);
        return c != 0 ? c < 0 : a.ks < b.ks;
    });
    QList<TListRow> rows;
    for (const Section &s : sections) {
        // Without sections the result is just the bookmark rows, still grouped in section order.
        if (withSections)
            rows.append({true, s.ks});
        for (TId bm : std::as_const(byKS[size_t(s.ks)]))
            rows.append({false, bm});
    }
    return rows;
}

namespace {
// Non-printable characters become blanks, then the text is trimmed. Most texts need neither: no copy then.
QString cleanText(const QString &text)
{
    // A character counts as bad when it is outside printable ASCII, not printable for QChar, and
    // not a surrogate half. Surrogates are left for appendEscaped, which pairs them or replaces
    // them.
    const auto bad = [](QChar c) {
        const char16_t u = c.unicode();
        if (u >= 0x20 && u < 0x7F)
            return false; // printable ASCII, the usual case
        return !c.isPrint() && !c.isSurrogate();
    };
    // Fast path: with no bad character nothing is copied, and the string is returned as it is
    // unless one of its ends is whitespace.
    if (std::none_of(text.cbegin(), text.cend(), bad)) {
        if (text.isEmpty() || (!text.front().isSpace() && !text.back().isSpace()))
            return text;
        return text.trimmed();
    }
    QString s = text;
    for (QChar &c : s)
        if (bad(c))
            c = u' ';
    return s.trimmed();
}

// Writes cp as two, three or four UTF-8 bytes; appendEscaped calls it only for cp >= 0x80, so no
// one-byte form is needed. For example, U+00E9 gives 0xC0|3 = 0xC3, then 0x80|0x29 = 0xA9.
void appendUtf8(std::string &out, char32_t cp)
{
    if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

// Appends text with &, <, > and the double quote escaped, and other ASCII unchanged. Anything
// above ASCII becomes raw UTF-8 when utf8 is set; otherwise it becomes a named entity when
// htmlEntityNameFor has one, and a decimal reference when it does not.
void appendEscaped(std::string &out, const QString &text, bool utf8)
{
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        char32_t cp = text[i].unicode();
        // A high surrogate followed by a low one forms one code point and consumes both units. A
        // lone half of either kind becomes U+FFFD, so no broken pair reaches the output.
        if (QChar::isHighSurrogate(cp) && i + 1 < n && text[i + 1].isLowSurrogate()) {
            cp = QChar::surrogateToUcs4(text[i].unicode(), text[i + 1].unicode());
            ++i;
        } else if (QChar::isSurrogate(cp)) {
            cp = 0xFFFD;
        }
        switch (cp) {
        case u'&':
            out += "&amp;";
            continue;
        case u'<':
            out += "&lt;";
            continue;
        case u'>':
            out += "&gt;";
            continue;
        case u'"':
            out += "&quot;";
            continue;
        default:
            break;
        }
        // Without utf8, U+2014 is written under its entity name if htmlEntityNameFor returns one,
        // and as &#8212; otherwise.
        if (cp < 0x80) {
            out += char(cp);
        } else if (utf8) {
            appendUtf8(out, cp);
        } else if (const char *name = htmlEntityNameFor(cp)) {
            out += '&';
            out += name;
            out += ';';
        } else {
            out += "&#";
            out += std::to_string(quint32(cp));
            out += ';';
        }
    }
}

// A zero date is written as "0" and never reaches the converter. The caller passes one converter
// for all bookmarks, so its per-day offset cache is reused.
std::string unixText(TDateUnixConverter &toUnix, TDateTime d)
{
    return d == 0 ? std::string("0") : std::to_string(toUnix(d));
}
} // namespace

QByteArray buildNetscapeExport(const TDM &dm, const QList<TListRow> &rows, const TExportOptions &o)
{
    std::string out;
    // Guesses 256 bytes per row plus the header to limit regrowth; it is only a capacity hint.
    out.reserve(size_t(rows.size()) * 256 + 512);
    // Every free text is cleaned first and then escaped in the chosen variant.
    auto text = [&](const QString &t) { appendEscaped(out, cleanText(t), o.utf8); };
    out += "<!DOCTYPE NETSCAPE-Bookmark-file-1>\r\n";
    // Only the UTF-8 variant declares a charset; the other is pure ASCII.
    if (o.utf8)
        out += "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=UTF-8\">\r\n";
    out += "<TITLE>";
    text(getText(u"txtExportTitel"_s));
    out += "</TITLE>\r\n<H4>";
    text(getText1(u"txtExportHeader"_s, o.dateText));
    out += "</H4>\r\n\r\n<DL><p>\r\n";

    // Tells whether a section's inner DL is still open, so it can be closed before the next
    // section and after the last row.
    bool sectionOpen = false;
    int written = 0;
    TDateUnixConverter toUnix;
    // The escaped TAGS text per keysetID, built on first use and shared by every bookmark of that
    // keyset.
    QHash<TId, std::string> tagsOfKS;
    for (const TListRow &row : rows) {
        if (row.section) {
            // Each section is a folder: its title, then its own list, closed before the next one.
            if (sectionOpen)
                out += "</DL><p>\r\n";
            sectionOpen = false;
            // The root keyset opens no folder: the previous folder is already closed, so its
            // bookmarks stand in the outer list.
            if (row.id == kRootKS)
                continue; // bookmarks without tags stand in the outer list
            out += "<DT><H3 ADD_DATE=\"0\">";
            // A section id that checkKSinKSs rejects still gets a folder, titled "(not found)".
            text(dm.checkKSinKSs(row.id) ? dm.KS(row.id).secTitleTop + dm.KS(row.id).secTitleRest : u"(not found)"_s);
            out += "</H3>\r\n<DL><p>\r\n";
            sectionOpen = true;
            continue;
        }
        // Bookmark ids that checkBMinBMs rejects are skipped and not counted for progress.
        if (!dm.checkBMinBMs(row.id))
            continue;
        const TBMarrayData &b = dm.BM(row.id);
        auto it = tagsOfKS.find(b.keysetID);
        if (it == tagsOfKS.end()) {
            TIdList tags = dm.getKWsOfKSconst(b.keysetID);
            dm.sortArrayKWsByKeywordA2Z(tags);
            // Titles follow sortArrayKWsByKeywordA2Z order, and tags with recBinTag set are left
            // out.
            QStringList titles;
            for (TId t : std::as_const(tags))
                if (!dm.KW(t).recBinTag)
                    titles << cleanText(dm.KW(t).title).replace(u',', u' ').simplified(); // commas separate
            std::string attr;
            // Each title was cleaned above, so only the joined list is escaped. An empty list
            // gives an empty string, which leaves out the TAGS attribute further down.
            appendEscaped(attr, titles.join(u','), o.utf8);
            it = tagsOfKS.insert(b.keysetID, attr);
        }
        out += "<DT><A HREF=\"";
        text(b.url);
        out += "\" ADD_DATE=\"";
        out += unixText(toUnix, b.created);
        out += "\" LAST_VISIT=\"";
        out += unixText(toUnix, b.visited);
        out += "\" LAST_MODIFIED=\"0\"";
        if (!it->empty()) {
            out += " TAGS=\"";
            out += *it;
            out += '"';
        }
        out += '>';
        text(b.title);
        out += "</A>";
        // The DD line is written only when the comment has visible text; a comment of blanks alone
        // is dropped.
        if (!b.comment.trimmed().isEmpty()) {
            out += "\r\n<DD>";
            text(b.comment);
        }
        out += "\r\n";
        ++written;
        if (o.progress)
            o.progress(written);
    }
    if (sectionOpen)
        out += "</DL><p>\r\n";
    // Closes the outer DL opened in the header.
    out += "</DL><p>\r\n";
    return QByteArray(out.data(), qsizetype(out.size()));
}

bool writeNetscapeExport(
    const TDM &dm, const QList<TListRow> &rows, const TExportOptions &options, const QString &path, QString *errorText)
{
    // The whole document is built in memory before the file is opened, so building it can never
    // leave a half-written target.
    const QByteArray doc = buildNetscapeExport(dm, rows, options);
    QSaveFile f(path);
    // A short write counts as a failure. commit replaces path only when open and write both
    // succeeded, and errorString is read before cancelWriting.
    if (!f.open(QIODevice::WriteOnly) || f.write(doc) != doc.size() || !f.commit()) {
        if (errorText)
            *errorText = f.errorString();
        f.cancelWriting();
        return false;
    }
    return true;
}
