// The Netscape/Mozilla bookmarks reader, source type 2 of the import.
#include "importexport/zbtImport.h"

#include "base/crkMessages.h"
#include "importexport/zbtHtmlParser.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Tags that may stand inside a title, a folder name or a description without ending it.
bool isInlineTag(const TTag &t)
{
    static constexpr std::string_view kInline[] = {"B", "/B", "I", "/I", "U", "/U", "EM", "/EM", "STRONG", "/STRONG",
        "SPAN", "/SPAN", "FONT", "/FONT", "CODE", "/CODE", "SMALL", "/SMALL", "BIG", "/BIG", "S", "/S", "SUB", "/SUB",
        "SUP", "/SUP", "TT", "/TT", "BR", "!--", "WBR", "NOBR", "/NOBR"};
    for (std::string_view n : kInline)
        if (t.is(n))
            return true;
    return false;
}

// The charset a META tag declares ("" when it declares none): its CHARSET attribute, or "charset=" inside
// CONTENT. Other META tags (a Content-Security-Policy, a description) declare nothing.
QString declaredCharset(const TTag &t)
{
    QString cs = t.value("CHARSET").trimmed();
    if (!cs.isEmpty())
        return cs;
    const QString content = t.value("CONTENT");
    const qsizetype at = content.indexOf(u"charset"_s, 0, Qt::CaseInsensitive);
    if (at < 0)
        return {};
    qsizetype i = at + 7;
    while (i < content.size() && content[i].isSpace())
        ++i;
    if (i >= content.size() || content[i] != QLatin1Char('='))
        return {};
    ++i;
    while (i < content.size() && (content[i].isSpace() || content[i] == QLatin1Char('\'')))
        ++i;
    const qsizetype start = i;
    while (i < content.size() && !content[i].isSpace() && content[i] != QLatin1Char(';')
        && content[i] != QLatin1Char('\''))
        ++i;
    return content.mid(start, i - start);
}

bool isUtf8Name(const QString &charset)
{
    return charset.compare(u"utf-8"_s, Qt::CaseInsensitive) == 0
        || charset.compare(u"utf8"_s, Qt::CaseInsensitive) == 0;
}

class NetscapeReader
{
public:
    NetscapeReader(TDM &dm, THtmlParser &parser, TImportRun &run, const TImportRequest &request, TImportResult &result,
        std::function<void(qint64, qint64)> progress)
        : m_dm(dm)
        , m_parser(parser)
        , m_run(run)
        , m_request(request)
        , m_result(result)
        , m_progress(std::move(progress))
    { }

    void read();

private:
    bool nextTag(TTag &t);
    void pushBack(TTag &t);
    QString collectText(const TTag &start, std::string_view endName);
    QString collectDescription(const TTag &dd);
    void meta(const TTag &t);
    void folder(const TTag &t);
    void openList();
    void closeList();
    void bookmark(const TTag &t);
    TId keysetFor(const QString &tagsAttr);

    TDM &m_dm;
    THtmlParser &m_parser;
    TImportRun &m_run;
    const TImportRequest &m_request;
    TImportResult &m_result;
    std::function<void(qint64, qint64)> m_progress;

    TDateTime m_now = 0;
    TUnixDateConverter m_dates;
    TIdList m_path; // the additional tag (when given), then one tag per open folder
    std::vector<bool> m_lists; // open lists: true for a folder's list
    qint32 m_depth = 0; // open folders; never below 0
    TId m_pendingFolder = kNoId; // a folder whose list has not opened yet
    TId m_pathKS = kNoId;
    bool m_pathDirty = true;
    QString m_lastTags;
    TId m_lastTagsKS = kNoId;
    QHash<QString, TId> m_tagCache; // case-folded title of a TAGS entry -> tag
    QSet<QString> m_folderNames; // case-folded folder names met in this import
    TTag m_next;
    bool m_haveNext = false;
    qint64 m_items = 0;
};

bool NetscapeReader::nextTag(TTag &t)
{
    if (m_haveNext) {
        std::swap(t, m_next);
        m_haveNext = false;
        return true;
    }
    return m_parser.next(t);
}

void NetscapeReader::pushBack(TTag &t)
{
    std::swap(m_next, t);
    m_haveNext = true;
}

// The text after start and after the inline tags that follow, up to endName (consumed) or the first other
// tag (left for the main loop, so a missing end tag loses nothing); references decoded, cleaned up.
QString NetscapeReader::collectText(const TTag &start, std::string_view endName)
{
    QString s = start.text();
    TTag u;
    while (nextTag(u)) {
        if (u.is(endName))
            break;
        if (isInlineTag(u)) {
            if (u.is("BR"))
                s += QLatin1Char(' ');
            s += u.text();
            continue;
        }
        pushBack(u);
        break;
    }
    return cleanImportText(decodeHtmlEntities(s));
}

// A description: text pieces separated by BR tags, joined with CR LF; line ends inside the text are kept.
QString NetscapeReader::collectDescription(const TTag &dd)
{
    QStringList pieces;
    QString cur = dd.text();
    TTag u;
    while (nextTag(u)) {
        if (u.is("BR")) {
            pieces << cleanImportMultiline(decodeHtmlEntities(cur));
            cur = u.text();
            continue;
        }
        if (isInlineTag(u)) {
            cur += u.text();
            continue;
        }
        pushBack(u);
        break;
    }
    pieces << cleanImportMultiline(decodeHtmlEntities(cur));
    return pieces.join(u"\r\n"_s).trimmed();
}

void NetscapeReader::meta(const TTag &t)
{
    // Only a charset declaration decides; a byte-order mark outranks it.
    if (m_parser.hasUtf8Bom())
        return;
    const QString cs = declaredCharset(t);
    if (!cs.isEmpty())
        m_parser.setUtf8(isUtf8Name(cs));
}

void NetscapeReader::folder(const TTag &t)
{
    const TDateTime created = htmlDateAttribute(t.value("ADD_DATE"), &m_dates);
    const QString name = importFolderName(collectText(t, "/H3"));
    const bool top = m_depth == 0;
    if (!m_folderNames.contains(name.toCaseFolded()))
        m_folderNames.insert(name.toCaseFolded());
    else
        ++m_dm.importCounters.ignoredFolderNames;
    m_pendingFolder = m_dm.ImportNewKW(name, top, false, created, m_now, 0, {}, kOriginFolder);
    // A description after the folder (DD) is skipped by the main loop: it belongs to no bookmark.
}

void NetscapeReader::openList()
{
    const bool isFolder = m_pendingFolder != kNoId;
    m_lists.push_back(isFolder);
    if (isFolder) {
        m_path.append(m_pendingFolder);
        ++m_depth;
        m_pendingFolder = kNoId;
        m_pathDirty = true;
    }
}

void NetscapeReader::closeList()
{
    m_pendingFolder = kNoId;
    // An extra "/DL" (real files end with one for the outer list, some have more) pops nothing.
    if (m_lists.empty())
        return;
    const bool isFolder = m_lists.back();
    m_lists.pop_back();
    if (isFolder && m_depth > 0) {
        m_path.removeLast();
        --m_depth;
        m_pathDirty = true;
    }
}

TId NetscapeReader::keysetFor(const QString &tagsAttr)
{
    if (m_pathDirty) {
        m_pathKS = m_dm.newKS(m_path);
        m_pathDirty = false;
        m_lastTags.clear();
        m_lastTagsKS = kNoId;
    }
    if (tagsAttr.trimmed().isEmpty())
        return m_pathKS;
    if (m_lastTagsKS != kNoId && tagsAttr == m_lastTags)
        return m_lastTagsKS;
    TIdList tags = m_path;
    const QString decoded = decodeHtmlEntities(tagsAttr);
    for (QStringView piece : QStringView(decoded).split(QLatin1Char(','))) {
        const QString title = cleanImportText(piece);
        if (title.isEmpty())
            continue;
        const QString key = title.toCaseFolded();
        TId id = m_tagCache.value(key, kNoId);
        if (id == kNoId) {
            id = m_dm.ImportNewKW(title, false, false, 0, m_now, 0, {}, kOriginSource);
            if (id == kNoId)
                continue;
            m_tagCache.insert(key, id);
        }
        tags.append(id);
    }
    m_lastTags = tagsAttr;
    m_lastTagsKS = m_dm.newKS(tags);
    return m_lastTagsKS;
}

void NetscapeReader::bookmark(const TTag &t)
{
    m_pendingFolder = kNoId; // a folder followed by no list is empty; this bookmark belongs to the parent
    const QString url = t.plainValue("HREF");
    const TDateTime created = htmlDateAttribute(t.value("ADD_DATE"), &m_dates);
    const TDateTime visited = htmlDateAttribute(t.value("LAST_VISIT"), &m_dates);
    const QString tagsAttr = t.value("TAGS");
    const QString title = importTitle(collectText(t, "/A"), url);
    QString description;
    TTag u;
    if (nextTag(u)) {
        if (u.is("DD"))
            description = collectDescription(u);
        else
            pushBack(u);
    }
    if (created < m_request.minCreated)
        return;
    if (url.startsWith(u"place:"_s, Qt::CaseInsensitive)) {
        // Firefox's saved searches ("Most visited", "Recent tags") open nowhere else.
        ++m_result.skippedQueries;
        return;
    }
    if (url.isEmpty()) {
        ++m_result.skippedEmptyUrls;
        if (!askOkCancel(u"msgPrblWithImportItem"_s, title, url))
            m_run.requestAbort();
        return;
    }
    m_dm.ImportNewBM(keysetFor(tagsAttr), title, url, description, created, m_now, visited, 0);
}

void NetscapeReader::read()
{
    m_now = nowDate();
    if (m_result.additionalTag != kNoId)
        m_path.append(m_result.additionalTag);
    TTag t;
    while (!m_run.abortRequested() && nextTag(t)) {
        if (t.is("A")) {
            bookmark(t);
            if ((++m_items & 127) == 0)
                m_progress(m_parser.position(), m_parser.size());
        } else if (t.is("DL"))
            openList();
        else if (t.is("/DL"))
            closeList();
        else if (t.is("H3"))
            folder(t);
        else if (t.is("META"))
            meta(t);
        // Everything else (DT, P, HR, a DD that follows no bookmark, ...) is skipped.
    }
    m_result.status = m_run.abortRequested() ? TImportStatus::Aborted : TImportStatus::Done;
    m_progress(m_parser.position(), m_parser.size());
}

} // namespace

TImportStatus TImportRun::prepareNetscape(const TImportRequest &request, TImportResult &result)
{
    if (!QFileInfo(request.path).isFile()) {
        showText1(u"msgDateiNotFound"_s, request.path);
        return TImportStatus::SourceNotFound;
    }
    QFile f(request.path);
    if (!f.open(QIODevice::ReadOnly)) {
        result.errorText = f.errorString();
        return TImportStatus::ReadError;
    }
    m_source = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        result.errorText = f.errorString();
        m_source.clear();
        return TImportStatus::ReadError;
    }
    // The first tag (comments aside) must be the doctype; compared without regard to case and spacing.
    THtmlParser probe(m_source);
    TTag t;
    bool ok = false;
    while (probe.next(t)) {
        if (t.is("!--"))
            continue;
        if (t.is("!DOCTYPE")) {
            const QString inner = QString::fromLatin1(t.inner).simplified();
            ok = inner.compare(u"!DOCTYPE NETSCAPE-Bookmark-file-1"_s, Qt::CaseInsensitive) == 0;
        }
        break;
    }
    if (!ok && !askOkCancel(u"qKeineNSBMdatei"_s)) {
        m_source.clear();
        return TImportStatus::Declined;
    }
    return TImportStatus::Done;
}

void TImportRun::readNetscape(const TImportRequest &request, TImportResult &result)
{
    THtmlParser parser(std::move(m_source));
    m_source = QByteArray();
    parser.setUtf8(parser.hasUtf8Bom());
    NetscapeReader reader(m_dm, parser, *this, request, result, [this](qint64 d, qint64 n) { progress(d, n); });
    reader.read();
}
