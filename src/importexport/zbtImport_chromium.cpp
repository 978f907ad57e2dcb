// The reader of Chromium-family bookmark files (Chromium, Chrome, Edge, Brave, Vivaldi): the profile's JSON
// "Bookmarks" file. Folders below the roots become tags, those directly below a root TopTags.
#include "importexport/zbtImport.h"

#include "base/crkMessages.h"
#include "base/zbtText.h"
#include "importexport/zbtHtmlParser.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace {

// Real files hold some hundred bytes per bookmark; this is room for far more than a million.
constexpr qint64 kMaxBookmarksFileBytes = 512LL * 1024 * 1024;

struct RootDef
{
    const char *name;
    const char *textKey;
};

constexpr RootDef kRoots[] = {
    {"bookmark_bar", "txtChromiumRootBar"},
    {"other", "txtChromiumRootOther"},
    {"synced", "txtChromiumRootSynced"},
};

qint64 countUrls(const QJsonObject &node)
{
    if (node.value("type"_L1).toString() == "url"_L1)
        return 1;
    qint64 n = 0;
    for (const QJsonValue &c : node.value("children"_L1).toArray())
        n += countUrls(c.toObject());
    return n;
}

class ChromiumReader
{
public:
    ChromiumReader(TImportRun &run, TDM &dm, const TImportRequest &request, TImportResult &result)
        : m_run(run)
        , m_dm(dm)
        , m_request(request)
        , m_result(result)
    { }

    void read(const QJsonObject &roots);

private:
    void folder(const QJsonObject &node, const TIdList &path, bool isRoot);
    void bookmark(const QJsonObject &node, const TIdList &path, TId &pathKS);

    TImportRun &m_run;
    TDM &m_dm;
    const TImportRequest &m_request;
    TImportResult &m_result;
    TDateTime m_now = 0;
    TUnixDateConverter m_dates;
    qint64 m_items = 0;
    qint64 m_total = 0;
};

// Reads one bookmark node. The date filter comes before the address check, so an old entry without
// an address is skipped silently: it is not counted in skippedEmptyUrls and the user is not asked
// about it.
void ChromiumReader::bookmark(const QJsonObject &node, const TIdList &path, TId &pathKS)
{
    const QString url = cleanImportText(node.value("url"_L1).toString());
    // Titles stand as the browser keeps them: no character references to decode.
    const QString title = importTitle(cleanImportText(node.value("name"_L1).toString()), url);
    const TDateTime created = chromiumDate(node.value("date_added"_L1).toString(), &m_dates);
    const TDateTime visited = chromiumDate(node.value("date_last_used"_L1).toString(), &m_dates);
    if (created < m_request.minCreated)
        return;
    if (url.isEmpty()) {
        ++m_result.skippedEmptyUrls;
        // Cancel on the prompt sets the abort flag. The folder loops and the root loop then stop,
        // and the run ends as Aborted.
        if (!askOkCancel(u"msgPrblWithImportItem"_s, title, url))
            m_run.requestAbort();
        return;
    }
    // The path list is built only when the folder's first bookmark is actually imported, and the
    // folder's later bookmarks reuse it through the reference. A folder whose bookmarks are all
    // skipped never builds one.
    if (pathKS == kNoId)
        pathKS = m_dm.newKS(path);
    m_dm.ImportNewBM(pathKS, title, url, {}, created, m_now, visited, 0);
    // Progress is reported on every 128th imported bookmark (the 128th, the 256th, and so on).
    // m_items counts only imported bookmarks, while m_total counts every url node, so done can end
    // below total.
    if ((++m_items & 127) == 0)
        m_run.progress(m_items, m_total);
}

void ChromiumReader::folder(const QJsonObject &node, const TIdList &path, bool isRoot)
{
    const QJsonArray children = node.value("children"_L1).toArray();
    // The folder's bookmarks first, then its sub-folders, as the other readers do.
    TId pathKS = kNoId;
    for (const QJsonValue &c : children) {
        if (m_run.abortRequested())
            return;
        const QJsonObject child = c.toObject();
        if (child.value("type"_L1).toString() == "url"_L1)
            bookmark(child, path, pathKS);
    }
    for (const QJsonValue &c : children) {
        if (m_run.abortRequested())
            return;
        const QJsonObject child = c.toObject();
        if (child.value("type"_L1).toString() != "folder"_L1)
            continue;
        const QString name = importFolderName(cleanImportText(child.value("name"_L1).toString()));
        // isRoot is true only for folders directly below a root, which sets the second argument
        // for them alone.
        const TId tag = m_dm.ImportNewKW(name, isRoot, false,
            chromiumDate(child.value("date_added"_L1).toString(), &m_dates), m_now, 0, {}, kOriginFolder);
        TIdList sub = path;
        // When no tag comes back, the sub-folder's contents are filed under the parent's path
        // instead.
        if (tag != kNoId)
            sub.append(tag);
        folder(child, sub, false);
    }
}

void ChromiumReader::read(const QJsonObject &roots)
{
    m_now = nowDate();
    // The total is counted before anything is imported, so progress has a fixed denominator. A
    // root that is missing or not an object adds 0.
    for (const RootDef &r : kRoots)
        m_total += countUrls(roots.value(QLatin1StringView(r.name)).toObject());
    TIdList base;
    if (m_result.additionalTag != kNoId)
        base.append(m_result.additionalTag);
    for (const RootDef &r : kRoots) {
        if (m_run.abortRequested())
            break;
        const QJsonValue root = roots.value(QLatin1StringView(r.name));
        if (!root.isObject())
            continue;
        // The difference in totalRead before and after the root gives that root's count for its
        // report note. Because importCounters is shared, the difference covers everything the
        // root's walk read, not only bookmarks.
        const qint32 before = m_dm.importCounters.totalRead();
        folder(root.toObject(), base, true);
        m_result.notes.append(TImportNote {u"txtImportRootCount"_s, getText(QString::fromLatin1(r.textKey)),
            QString::number(m_dm.importCounters.totalRead() - before)});
    }
    m_run.progress(m_items, m_total);
}

} // namespace

// The checks run in this order: the file exists, it is read within the size limit, it parses as
// JSON, and it has a usable root. Each failure returns before startImport, so a bad file never
// causes a backup or any change to the store.
void importChromium(TImportRun &run, TDM &dm, const TImportRequest &request, TImportResult &result)
{
    if (!QFileInfo(request.path).isFile()) {
        showText1(u"msgDateiNotFound"_s, request.path);
        result.status = TImportStatus::SourceNotFound;
        return;
    }
    QByteArray bytes;
    if (!readSourceFile(request.path, kMaxBookmarksFileBytes, bytes, &result.errorText)) {
        result.status = TImportStatus::ReadError;
        return;
    }
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &err);
    // Releasing the raw bytes here leaves only the parsed document in memory while the tree is
    // walked.
    bytes = QByteArray();
    if (err.error != QJsonParseError::NoError) {
        result.errorText = getText2(u"txtImportJsonError"_s, err.errorString(), QString::number(err.offset));
        result.status = TImportStatus::ReadError;
        return;
    }
    const QJsonObject roots = doc.object().value("roots"_L1).toObject();
    // The file is accepted if at least one of "bookmark_bar" or "other" is an object. A file with
    // only "synced" is refused.
    if (!roots.value("bookmark_bar"_L1).isObject() && !roots.value("other"_L1).isObject()) {
        result.errorText = getText(u"txtImportNoChromiumFile"_s);
        result.status = TImportStatus::ReadError;
        return;
    }
    if (!run.startImport(request, result))
        return;
    ChromiumReader(run, dm, request, result).read(roots);
    // An abort from the Cancel prompt about an item without an address also ends here as Aborted.
    result.status = run.abortRequested() ? TImportStatus::Aborted : TImportStatus::Done;
}
