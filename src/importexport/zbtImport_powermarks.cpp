// The PowerMarks reader, source type 4: the Netscape-format export of PowerMarks 3.5, whose comments carry the
// tagged keywords and each bookmark's keywords, notes and metadata. Tagged keywords become tags, ratings too
// when asked.
#include "importexport/zbtImport.h"

#include "base/crkMessages.h"
#include "base/zbtText.h"
#include "importexport/zbtHtmlParser.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

// Imports a bookmark HTML export in two passes over the file, which is read into memory up to the
// 512 MiB cap set by kMaxExportBytes. importPowerMarks probes the whole file first. It checks that
// the second tag is the expected format comment, chooses UTF-8 from a byte order mark or a META
// charset, collects the distinct tagged keywords and counts the anchors, and asks the user when
// the format or the keyword count looks wrong. PowerMarksReader then parses the same bytes again
// and turns each A tag, with an optional DD block after it, into one bookmark through TDM's import
// calls. A keyword becomes a tag only if it is a tagged keyword, and a rating becomes a tag only
// when the request asks for it.
constexpr qint64 kMaxExportBytes = 512LL * 1024 * 1024;

QByteArrayView commentText(const TTag &t)
{
    return t.inner.trimmed();
}

bool startsWithCi(QByteArrayView s, QByteArrayView prefix)
{
    return s.size() >= prefix.size() && s.first(prefix.size()).compare(prefix, Qt::CaseInsensitive) == 0;
}

// "kword=[" text "]": the text, references decoded, its first backslash removed.
QString taggedKeyword(const TTag &t)
{
    const QByteArrayView c = commentText(t);
    // The text runs from the first '[' to the last ']', so a ']' inside the keyword survives. Only
    // the first backslash is removed: "kword=[Q\t]" gives "Qt", and "a\\b" keeps one backslash.
    const qsizetype open = c.indexOf('[');
    const qsizetype close = c.lastIndexOf(']');
    if (open < 0 || close <= open)
        return {};
    QString kw = htmlToPlainText(c.sliced(open + 1, close - open - 1), t.utf8);
    const qsizetype bs = kw.indexOf(QLatin1Char('\\'));
    if (bs >= 0)
        kw.remove(bs, 1);
    return kw.trimmed();
}

bool declaresUtf8(const TTag &t)
{
    const QString cs = t.value("CHARSET") + QLatin1Char(' ') + t.value("CONTENT");
    return cs.contains(u"utf-8"_s, Qt::CaseInsensitive) || cs.contains(u"utf8"_s, Qt::CaseInsensitive);
}

struct Metadata
{
    QString keywords;
    QString notes;
    QString desc;
    QString userField;
    qint64 created = 0; // Unix seconds
    qint64 visited = 0;
    qint32 visits = 0;
    int rating = 0; // 0 none, 1..10
};

// Reads part k as hex, cut at its ']'. A missing part, unparsable text and values of 0 or less all
// give 0. For example "5F5E1000]" gives 1600000000 and "zz]" gives 0.
qint64 hexValue(const QList<QByteArrayView> &parts, int k)
{
    if (k >= parts.size())
        return 0;
    QByteArrayView p = parts[k];
    const qsizetype close = p.indexOf(']');
    if (close >= 0)
        p = p.first(close);
    bool ok = false;
    const qint64 v = p.trimmed().toLongLong(&ok, 16);
    return ok && v > 0 ? v : 0;
}

// "mdata=[a][b][created][visited]...": parts counted from 0 at every "[".
void parseMdata(QByteArrayView c, Metadata &m)
{
    // Part k is the text after the k-th '['; part 0 is the "mdata=" prefix itself. So
    // "mdata=[x][5F5E1000]" has parts "mdata=", "x]" and "5F5E1000]", and index 2 reads the second
    // bracketed field.
    const QList<QByteArrayView> parts = [c] {
        QList<QByteArrayView> out;
        qsizetype start = 0;
        for (qsizetype i = 0; i <= c.size(); ++i) {
            if (i == c.size() || c[i] == '[') {
                out.append(c.sliced(start, i - start));
                start = i + 1;
            }
        }
        return out;
    }();
    m.created = hexValue(parts, 2);
    m.visited = hexValue(parts, 3);
    // The hex field can exceed the 32-bit visit counter, so it is clamped to qint32's maximum
    // instead of wrapping.
    m.visits = qint32(std::min<qint64>(hexValue(parts, 11), std::numeric_limits<qint32>::max()));
    m.rating = 0;
    if (parts.size() > 12) {
        const QByteArrayView r = parts[12].trimmed();
        // Only the first character counts: '1'..'9' give 1..9 and 'A' or 'a' gives 10, so the
        // 11-slot m_ratingTags array is indexed by 1..10.
        const char ch = r.isEmpty() ? '0' : r[0];
        if (ch >= '1' && ch <= '9')
            m.rating = ch - '0';
        else if (ch == 'A' || ch == 'a')
            m.rating = 10;
        // "0" and every other character: no rating.
    }
}

class PowerMarksReader
{
public:
    PowerMarksReader(TImportRun &run, TDM &dm, const TImportRequest &request, TImportResult &result,
        const QByteArray &bytes, bool utf8, const QStringList &tagged)
        : m_run(run)
        , m_dm(dm)
        , m_request(request)
        , m_result(result)
        , m_parser(bytes)
        , m_tagged(tagged)
    {
        m_parser.setUtf8(utf8);
        // The map goes from the case-folded form to the spelling first seen; the probe pass
        // already dropped case-insensitive duplicates, so each key maps to one spelling.
        for (const QString &kw : tagged)
            m_taggedByFold.insert(kw.toCaseFolded(), kw);
    }

    void read();

private:
    // A one-tag lookahead over the parser. pushBack stores a tag that belongs to the caller's
    // caller, and the next nextTag returns it before reading on.
    bool nextTag(TTag &t)
    {
        if (m_haveNext) {
            std::swap(t, m_next);
            m_haveNext = false;
            return true;
        }
        return m_parser.next(t);
    }
    // There is a single slot, so a second pushBack without a nextTag in between would drop the
    // first tag. The swap also leaves the previous slot contents in t.
    void pushBack(TTag &t)
    {
        std::swap(m_next, t);
        m_haveNext = true;
    }
    void bookmark(const TTag &a);
    Metadata metadata(const TTag &dd);
    TId keywordTag(const QString &kw);
    TId ratingTag(int rating);

    TImportRun &m_run;
    TDM &m_dm;
    const TImportRequest &m_request;
    TImportResult &m_result;
    THtmlParser m_parser;
    QStringList m_tagged;
    QHash<QString, QString> m_taggedByFold;
    // A value-initialised entry is created on first lookup; keywordTag treats it like kNoId and
    // creates the tag then.
    QHash<QString, TId> m_tagCache;
    // Slot 0 is never filled, because ratingTag is only called with ratings 1..10.
    TId m_ratingTags[11] = {kNoId, kNoId, kNoId, kNoId, kNoId, kNoId, kNoId, kNoId, kNoId, kNoId, kNoId};
    TTag m_next;
    bool m_haveNext = false;
    TDateTime m_now = 0;
    TUnixDateConverter m_dates;
    qint64 m_items = 0;
};

// Reads the tags after a DD until a BR. A DT, A, DL, /DL or DD ends the block and is pushed back,
// so the caller's loop sees it. Other non-comment tags are skipped.
Metadata PowerMarksReader::metadata(const TTag &dd)
{
    Metadata m;
    TTag u;
    while (nextTag(u)) {
        if (u.is("BR"))
            break;
        if (!u.is("!--")) {
            if (u.is("DT") || u.is("A") || u.is("DL") || u.is("/DL") || u.is("DD")) {
                pushBack(u);
                break;
            }
            continue;
        }
        // A marker comment whose whole text is a field name takes its value from the tag's
        // rawText. Notes, description and user field also get their line breaks normalised.
        const QByteArrayView c = commentText(u);
        if (c.compare("KEYWORDS", Qt::CaseInsensitive) == 0)
            m.keywords = htmlToPlainText(u.rawText, u.utf8);
        else if (c.compare("NOTES", Qt::CaseInsensitive) == 0)
            m.notes = cleanImportMultiline(decodeHtmlEntities(decodeHtmlBytes(u.rawText, u.utf8)));
        else if (c.compare("DESC", Qt::CaseInsensitive) == 0)
            m.desc = cleanImportMultiline(decodeHtmlEntities(decodeHtmlBytes(u.rawText, u.utf8)));
        else if (c.compare("USER FIELD", Qt::CaseInsensitive) == 0)
            m.userField = cleanImportMultiline(decodeHtmlEntities(decodeHtmlBytes(u.rawText, u.utf8)));
        else if (startsWithCi(c, "mdata=["))
            parseMdata(c, m);
    }
    Q_UNUSED(dd);
    return m;
}

TId PowerMarksReader::keywordTag(const QString &kw)
{
    // The lookup is case-insensitive. A keyword the probe did not find as tagged gives kNoId and
    // adds no tag.
    const auto it = m_taggedByFold.constFind(kw.toCaseFolded());
    if (it == m_taggedByFold.cend())
        return kNoId;
    TId &id = m_tagCache[it.key()];
    if (id == 0 || id == kNoId)
        id = m_dm.ImportNewKW(*it, false, false, 0, m_now, 0, getText(u"txtPMnoteTaggedKeyword"_s), kOriginSource);
    return id;
}

TId PowerMarksReader::ratingTag(int rating)
{
    // Each rating's tag is created once per import and then reused from the array.
    TId &id = m_ratingTags[rating];
    if (id == kNoId)
        id = m_dm.ImportNewKW(u"Rating"_s + QString::number(rating), false, false, 0, m_now, 0,
            getText(u"txtPMnoteRating"_s), kOriginAdditional);
    return id;
}

void PowerMarksReader::bookmark(const TTag &a)
{
    const QString url = a.plainValue("HREF");
    QString rawTitle = a.text();
    TTag u;
    // The title gathers the text of every tag up to the closing /A. A structural tag before it
    // means the anchor was left open, so that tag is pushed back for the outer loop.
    while (nextTag(u)) {
        if (u.is("/A"))
            break;
        if (u.is("DT") || u.is("DD") || u.is("A") || u.is("DL") || u.is("/DL")) {
            pushBack(u);
            break;
        }
        rawTitle += u.text();
    }
    const QString title = importTitle(cleanImportText(decodeHtmlEntities(rawTitle)), url);
    Metadata m;
    // Only a DD directly after the anchor holds this bookmark's metadata; any other tag is
    // returned to the stream.
    if (nextTag(u)) {
        if (u.is("DD"))
            m = metadata(u);
        else
            pushBack(u);
    }

    TIdList tags;
    if (m_result.additionalTag != kNoId)
        tags.append(m_result.additionalTag);
    // Keywords are space separated, so "news tech" is looked up as two keywords and empty pieces
    // from double spaces are skipped.
    for (const QString &kw : m.keywords.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const TId t = keywordTag(kw);
        if (t != kNoId)
            tags.append(t);
    }
    if (m_request.ratingsToTags && m.rating > 0)
        tags.append(ratingTag(m.rating));

    QStringList comment;
    // Blank parts are left out, so the comment never starts or ends with an empty CRLF line.
    for (const QString &part : {m.notes, m.desc, m.userField})
        if (!part.trimmed().isEmpty())
            comment << part;

    const TDateTime created = m_dates(m.created);
    // A bookmark older than minCreated is dropped silently and is not counted as skipped. This
    // check runs before the URL check.
    if (created < m_request.minCreated)
        return;
    if (url.isEmpty()) {
        ++m_result.skippedEmptyUrls;
        // Cancel in the prompt requests an abort. read() checks it before the next tag, and the
        // result becomes Aborted.
        if (!askOkCancel(u"msgPrblWithImportItem"_s, title, url))
            m_run.requestAbort();
        return;
    }
    m_dm.ImportNewBM(
        m_dm.newKS(tags), title, url, comment.join(u"\r\n"_s), created, m_now, m_dates(m.visited), m.visits);
}

void PowerMarksReader::read()
{
    m_now = nowDate();
    TTag t;
    while (!m_run.abortRequested() && nextTag(t)) {
        if (t.is("A")) {
            bookmark(t);
            // Progress is reported on every 128th bookmark, when the low 7 bits of the count are
            // zero, and once more after the loop so the bar reaches the end.
            if ((++m_items & 127) == 0)
                m_run.progress(m_parser.position(), m_parser.size());
        }
    }
    m_run.progress(m_parser.position(), m_parser.size());
}

} // namespace

void importPowerMarks(TImportRun &run, TDM &dm, const TImportRequest &request, TImportResult &result)
{
    if (!QFileInfo(request.path).isFile()) {
        showText1(u"msgDateiNotFound"_s, request.path);
        result.status = TImportStatus::SourceNotFound;
        return;
    }
    QByteArray bytes;
    if (!readSourceFile(request.path, kMaxExportBytes, bytes, &result.errorText)) {
        result.status = TImportStatus::ReadError;
        return;
    }

    // The first pass: the format comment, the charset, the tagged keywords and the number of bookmarks.
    THtmlParser probe(bytes);
    // A byte order mark fixes UTF-8 for the whole probe. Without one, a META that declares UTF-8
    // switches the probe to UTF-8 from that tag onward.
    bool utf8 = probe.hasUtf8Bom();
    probe.setUtf8(utf8);
    QStringList tagged;
    QSet<QString> seen;
    qint64 bookmarks = 0;
    int index = 0;
    bool formatOk = false;
    TTag t;
    while (probe.next(t)) {
        ++index;
        // The format check looks only at the second tag, which must be the expected format
        // comment; the probe still scans to the end of the file for keywords and anchors.
        if (index == 2)
            formatOk = t.is("!--") && commentText(t).compare("Powermarks Format 3.5", Qt::CaseInsensitive) == 0;
        if (t.is("A")) {
            ++bookmarks;
        } else if (t.is("!--")) {
            if (startsWithCi(commentText(t), "kword=[")) {
                const QString kw = taggedKeyword(t);
                // Duplicates are compared case-folded, and the first spelling is kept as the tag
                // name.
                if (!kw.isEmpty() && !seen.contains(kw.toCaseFolded())) {
                    seen.insert(kw.toCaseFolded());
                    tagged << kw;
                }
            }
        } else if (t.is("META") && !probe.hasUtf8Bom() && declaresUtf8(t)) {
            utf8 = true;
            probe.setUtf8(true);
        }
    }
    if (!formatOk && !askOkCancel(u"qKeinePMBMdatei"_s)) {
        result.status = TImportStatus::Declined;
        return;
    }
    // The user is warned only when there are more than 100 tagged keywords and at least one fifth
    // as many as bookmarks. With 300 bookmarks the limit is 60, so 120 keywords prompt; with 1000
    // bookmarks the limit is 200, so 150 keywords do not.
    if (tagged.size() > 100 && tagged.size() >= qRound(double(bookmarks) / 5.0)
        && !askOkCancel(u"qPMsehrVieleTaggedKWs"_s, QString::number(tagged.size()), QString::number(bookmarks))) {
        result.status = TImportStatus::Declined;
        return;
    }
    // A false return ends the import without setting a status here.
    if (!run.startImport(request, result))
        return;
    PowerMarksReader(run, dm, request, result, bytes, utf8, tagged).read();
    // The reader works on the same bytes and charset the probe settled on, and uses the
    // deduplicated keyword list.
    result.status = run.abortRequested() ? TImportStatus::Aborted : TImportStatus::Done;
}
