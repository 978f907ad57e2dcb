// The Firefox places reader, source type 7: the bookmarks of "places.sqlite", read from a private copy.
// Every root that holds bookmarks is read (menu, toolbar, other bookmarks, mobile); folders become tags, those
// directly below a root TopTags; Firefox's tags become tags of every bookmark of their address.
#include "importexport/zbtImport.h"

#include "base/crkMessages.h"
#include "base/zbtText.h"
#include "importexport/zbtHtmlParser.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <sqlite3.h>

#include <algorithm>
#include <limits>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Owns one SQLite connection, closed by the destructor; a handle SQLite returns from a failed open
// is closed there too.
class Db
{
public:
    ~Db()
    {
        if (m_db)
            sqlite3_close_v2(m_db);
    }
    bool open(const QString &path, QString *error)
    {
        const int rc = sqlite3_open_v2(path.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr);
        // The message comes from the handle when SQLite allocated one, else from the result code
        // alone.
        if (rc != SQLITE_OK) {
            *error = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString::fromUtf8(sqlite3_errstr(rc));
            return false;
        }
        // The copy is ours alone: read it through memory mapping and a larger cache instead of page by page.
        sqlite3_exec(m_db, "PRAGMA mmap_size = 1073741824", nullptr, nullptr, nullptr);
        sqlite3_exec(m_db, "PRAGMA cache_size = -65536", nullptr, nullptr, nullptr);
        return true;
    }
    sqlite3 *handle() const { return m_db; }
    QString error() const { return QString::fromUtf8(sqlite3_errmsg(m_db)); }

private:
    sqlite3 *m_db = nullptr;
};

// Wraps one prepared statement; one that fails to prepare is kept as null, so ok() is false and
// step() returns SQLITE_ERROR without calling SQLite.
class Stmt
{
public:
    Stmt(const Db &db, const char *sql)
    {
        if (sqlite3_prepare_v2(db.handle(), sql, -1, &m_stmt, nullptr) != SQLITE_OK)
            m_stmt = nullptr;
    }
    // sqlite3_finalize accepts a null statement, so a failed prepare needs no special case.
    ~Stmt() { sqlite3_finalize(m_stmt); }
    // Copies are deleted because two of them would finalize the same statement.
    Stmt(const Stmt &) = delete;
    Stmt &operator=(const Stmt &) = delete;
    bool ok() const { return m_stmt != nullptr; }
    // SQLITE_ROW, SQLITE_DONE or an error code.
    int step() { return m_stmt ? sqlite3_step(m_stmt) : SQLITE_ERROR; }
    void bind(int i, qint64 v) { sqlite3_bind_int64(m_stmt, i, v); }
    // SQLITE_TRANSIENT makes SQLite copy the text, so a temporary buffer may be passed.
    void bind(int i, const char *text) { sqlite3_bind_text(m_stmt, i, text, -1, SQLITE_TRANSIENT); }
    void reset() { sqlite3_reset(m_stmt); }
    // SQL NULL reads as 0.
    qint64 integer(int col) const { return sqlite3_column_int64(m_stmt, col); }
    bool isNull(int col) const { return sqlite3_column_type(m_stmt, col) == SQLITE_NULL; }
    QString text(int col) const
    {
        const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, col));
        // The length comes from sqlite3_column_bytes, called after sqlite3_column_text; a NULL
        // column gives a null QString.
        return p ? QString::fromUtf8(p, sqlite3_column_bytes(m_stmt, col)) : QString();
    }

private:
    sqlite3_stmt *m_stmt = nullptr;
};

bool hasTable(const Db &db, const char *name)
{
    // A statement that fails to prepare makes step return SQLITE_ERROR, so the answer is false.
    Stmt s(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?");
    s.bind(1, name);
    return s.step() == SQLITE_ROW;
}

bool hasColumn(const Db &db, const char *table, const char *column)
{
    Stmt s(db, "SELECT 1 FROM pragma_table_info(?) WHERE name = ?");
    s.bind(1, table);
    s.bind(2, column);
    return s.step() == SQLITE_ROW;
}

// One moz_bookmarks row with its place. Throughout the reader type 1 rows are taken as bookmarks
// and type 2 as folders; dateAdded and lastVisit are in microseconds.
struct Row
{
    qint64 id = 0;
    qint64 parent = 0;
    qint64 fk = 0;
    QString title;
    QString url;
    qint64 dateAdded = 0;
    qint64 lastVisit = 0;
    qint32 visits = 0;
    int type = 0;
};

// The ways findRoot tries, in order: GUID, name in the roots table, then the fixed id.
struct RootDef
{
    const char *guid;
    const char *rootName; // in moz_bookmarks_roots of older schemas
    const char *textKey;
    qint64 fallbackId; // 0: none
};

constexpr RootDef kRoots[] = {
    {"menu________", "menu", "txtPlacesRootMenu", 2},
    {"toolbar_____", "toolbar", "txtPlacesRootToolbar", 0},
    {"unfiled_____", "unfiled", "txtPlacesRootUnfiled", 0},
    {"mobile______", "mobile", "txtPlacesRootMobile", 0},
};
// Never walked; findRoot locates it only so that its folders can be read as Firefox tags.
constexpr RootDef kTagsRoot = {"tags________", "tags", "", 4};

// Microseconds to whole seconds, truncating: 1'500'000 gives 1; zero or less, which includes a
// NULL column read as 0, gives 0.
qint64 microsToSecs(qint64 us)
{
    return us > 0 ? us / 1'000'000 : 0;
}

class PlacesReader
{
public:
    // Holds references; db must stay open through load and read.
    PlacesReader(TImportRun &run, TDM &dm, const TImportRequest &request, TImportResult &result, Db &db)
        : m_run(run)
        , m_dm(dm)
        , m_request(request)
        , m_result(result)
        , m_db(db)
    { }

    bool load(QString *error);
    void read();

private:
    qint64 findRoot(const RootDef &def) const;
    void walkRoot(qint64 rootId, const QString &rootKey);
    void bookmark(const Row &r, const TIdList &path, TId &pathKS);
    TId firefoxTag(qint64 folderId);

    TImportRun &m_run;
    TDM &m_dm;
    const TImportRequest &m_request;
    TImportResult &m_result;
    Db &m_db;

    std::vector<Row> m_rows; // ordered by parent, position
    // Because m_rows is sorted by parent, each parent's children are contiguous and the pair is
    // [first index, last index + 1).
    QHash<qint64, std::pair<qsizetype, qsizetype>> m_children; // parent -> range in m_rows
    // Row id -> index in m_rows.
    QHash<qint64, qsizetype> m_byId;
    QHash<qint64, QString> m_comments; // bookmark id -> description
    QHash<qint64, QList<qint64>> m_placeTags; // place id -> Firefox tag folders
    QHash<qint64, TId> m_tagIds; // Firefox tag folder -> store tag
    // GUID -> folder id, filled by load for findRoot.
    QHash<QString, qint64> m_guids;
    // Root name -> folder id from the roots table, also for findRoot.
    QHash<QString, qint64> m_rootNames;
    QSet<qint64> m_reached; // the roots and every folder below them
    // Number of type 1 rows, the progress total; it includes tag entries and rows outside the
    // roots, so the imported count can stay below it.
    qint64 m_total = 0;
    qint64 m_items = 0;
    TDateTime m_now = 0;
    TUnixDateConverter m_dates;
};

bool PlacesReader::load(QString *error)
{
    // Without both tables the file is not taken as a places database and the load fails with a
    // translated message.
    if (!hasTable(m_db, "moz_bookmarks") || !hasTable(m_db, "moz_places")) {
        *error = getText(u"txtImportNoPlacesDb"_s);
        return false;
    }
    // The last visit of a place comes from its visits (place_id), not from the visit whose own id happens
    // to equal the place's id.
    const bool visits = hasTable(m_db, "moz_historyvisits");
    // One query reads every row with its place, ordered by parent, position and id so the child
    // ranges below come out contiguous; the last-visit column is filled only for type 1 rows and
    // is NULL when there is no history table.
    const QByteArray sql
        = QByteArray("SELECT b.id, b.type, b.parent, b.title, b.dateAdded, b.fk, p.url, p.visit_count, ")
        + (visits ? "CASE WHEN b.type = 1 THEN (SELECT max(v.visit_date) FROM moz_historyvisits v "
                    "WHERE v.place_id = b.fk) END"
                  : "NULL")
        + " FROM moz_bookmarks b LEFT JOIN moz_places p ON p.id = b.fk ORDER BY b.parent, b.position, b.id";
    Stmt s(m_db, sql.constData());
    if (!s.ok()) {
        *error = m_db.error();
        return false;
    }
    int rc;
    while ((rc = s.step()) == SQLITE_ROW) {
        Row r;
        r.id = s.integer(0);
        r.type = int(s.integer(1));
        r.parent = s.integer(2);
        r.title = s.text(3);
        r.dateAdded = s.integer(4);
        r.fk = s.integer(5);
        r.url = s.text(6);
        // A negative count becomes 0 and one above 2147483647 becomes 2147483647.
        r.visits = qint32(std::clamp<qint64>(s.integer(7), 0, std::numeric_limits<qint32>::max()));
        r.lastVisit = s.integer(8);
        m_rows.push_back(std::move(r));
    }
    // Any end other than SQLITE_DONE fails the load with SQLite's message.
    if (rc != SQLITE_DONE) {
        *error = m_db.error();
        return false;
    }
    // Example: parents 5, 5, 7 at indexes 0 to 2 give m_children[5] = {0, 2} and m_children[7] =
    // {2, 3}.
    for (qsizetype i = 0; i < qsizetype(m_rows.size()); ++i) {
        const Row &r = m_rows[size_t(i)];
        m_byId.insert(r.id, i);
        auto it = m_children.find(r.parent);
        if (it == m_children.end())
            m_children.insert(r.parent, {i, i + 1});
        else
            it->second = i + 1;
    }

    // Either source may be present, or both; findRoot prefers the GUIDs.
    if (hasColumn(m_db, "moz_bookmarks", "guid")) {
        Stmt g(m_db,
            "SELECT guid, id FROM moz_bookmarks WHERE guid IN ('menu________', 'toolbar_____', 'unfiled_____', "
            "'mobile______', 'tags________')");
        while (g.step() == SQLITE_ROW)
            m_guids.insert(g.text(0), g.integer(1));
    }
    if (hasTable(m_db, "moz_bookmarks_roots")) {
        Stmt g(m_db, "SELECT root_name, folder_id FROM moz_bookmarks_roots");
        while (g.step() == SQLITE_ROW)
            m_rootNames.insert(g.text(0), g.integer(1));
    }

    // Descriptions; tables that an older or trimmed database lacks mean no comments.
    if (hasTable(m_db, "moz_items_annos") && hasTable(m_db, "moz_anno_attributes")) {
        Stmt a(m_db,
            "SELECT a.item_id, a.content FROM moz_items_annos a JOIN moz_anno_attributes n "
            "ON n.id = a.anno_attribute_id WHERE n.name = 'bookmarkProperties/description'");
        // Keyed by bookmark id; a later description for the same item replaces the earlier one.
        while (a.step() == SQLITE_ROW)
            m_comments.insert(a.integer(0), cleanImportMultiline(a.text(1)));
    }

    // Firefox's tags: folders below the tags root; a bookmark row inside one tags its place.
    const qint64 tagsRoot = findRoot(kTagsRoot);
    const auto tagRange = m_children.value(tagsRoot, {0, 0});
    // A tagsRoot of 0 means none was found; the check keeps rows whose parent column is 0 from
    // being read as tag folders.
    for (qsizetype i = tagRange.first; tagsRoot != 0 && i < tagRange.second; ++i) {
        const Row &tagFolder = m_rows[size_t(i)];
        if (tagFolder.type != 2)
            continue;
        const auto entries = m_children.value(tagFolder.id, {0, 0});
        for (qsizetype k = entries.first; k < entries.second; ++k) {
            const Row &e = m_rows[size_t(k)];
            // A type 1 row with a place inside a tag folder is a tag entry: it adds that folder to
            // its place's list, so every bookmark of that address gets the tag.
            if (e.type == 1 && e.fk != 0)
                m_placeTags[e.fk].append(tagFolder.id);
        }
    }
    return true;
}

qint64 PlacesReader::findRoot(const RootDef &def) const
{
    // A candidate counts only if a loaded row has that id and is a folder, so a stale GUID or
    // roots entry falls through to the next way.
    auto isFolder = [this](qint64 id) {
        const auto it = m_byId.constFind(id);
        return it != m_byId.cend() && m_rows[size_t(*it)].type == 2;
    };
    const qint64 byGuid = m_guids.value(QString::fromLatin1(def.guid), 0);
    if (byGuid != 0 && isFolder(byGuid))
        return byGuid;
    const qint64 byName = m_rootNames.value(QString::fromLatin1(def.rootName), 0);
    if (byName != 0 && isFolder(byName))
        return byName;
    // Without GUIDs or a roots table only the two ids the oldest schemas fixed are known.
    if (def.fallbackId != 0 && isFolder(def.fallbackId))
        return def.fallbackId;
    // 0 means not found; callers skip that root.
    return 0;
}

TId PlacesReader::firefoxTag(qint64 folderId)
{
    // kNoId is cached too, so each tag folder is looked at and created at most once.
    const auto it = m_tagIds.constFind(folderId);
    if (it != m_tagIds.cend())
        return *it;
    const QString title = cleanImportText(m_rows[size_t(m_byId.value(folderId))].title);
    // A nameless Firefox tag carries nothing to import.
    const TId id = title.isEmpty() ? kNoId : m_dm.ImportNewKW(title, false, false, 0, m_now, 0, {}, kOriginSource);
    m_tagIds.insert(folderId, id);
    return id;
}

void PlacesReader::bookmark(const Row &r, const TIdList &path, TId &pathKS)
{
    const QString url = cleanImportText(r.url);
    const QString title = importTitle(cleanImportText(r.title), url);
    // The date filter compares store dates, after the microseconds are cut to seconds and
    // converted.
    const TDateTime created = m_dates(microsToSecs(r.dateAdded));
    if (created < m_request.minCreated)
        return;
    // Saved searches are counted and skipped only once they have passed the date filter.
    if (url.startsWith(u"place:"_s, Qt::CaseInsensitive)) {
        ++m_result.skippedQueries;
        return;
    }
    if (url.isEmpty()) {
        ++m_result.skippedEmptyUrls;
        if (!askOkCancel(u"msgPrblWithImportItem"_s, title, url))
            m_run.requestAbort();
        return;
    }
    // Untagged bookmarks share the folder's keyset, made on first use and handed back through
    // pathKS; a tagged bookmark gets a new keyset of path plus its tags each time.
    TId ks;
    const auto tags = m_placeTags.constFind(r.fk);
    if (tags == m_placeTags.cend()) {
        if (pathKS == kNoId)
            pathKS = m_dm.newKS(path);
        ks = pathKS;
    } else {
        TIdList all = path;
        for (qint64 folder : *tags) {
            const TId t = firefoxTag(folder);
            if (t != kNoId)
                all.append(t);
        }
        ks = m_dm.newKS(all);
    }
    // The description is empty when the bookmark has none.
    m_dm.ImportNewBM(
        ks, title, url, m_comments.value(r.id), created, m_now, m_dates(microsToSecs(r.lastVisit)), r.visits);
    if ((++m_items & 127) == 0)
        m_run.progress(m_items, m_total);
}

void PlacesReader::walkRoot(qint64 rootId, const QString &rootKey)
{
    struct Frame
    {
        qint64 folder;
        TIdList path;
    };
    // The difference of totalRead before and after the walk is this root's count in the note.
    const qint32 before = m_dm.importCounters.totalRead();
    TIdList base;
    if (m_result.additionalTag != kNoId)
        base.append(m_result.additionalTag);
    // Depth first with an explicit stack (a database can nest folders deeper than a thread's stack), each
    // folder's bookmarks before its sub-folders, sub-folders in their order. A row is visited once, whatever
    // its parent column claims.
    std::vector<Frame> stack {{rootId, base}};
    // seen aliases m_reached, so a folder reached from an earlier root is not walked again under a
    // later one, and read() can tell afterwards which folders no root reached.
    QSet<qint64> &seen = m_reached;
    seen.insert(rootId);
    while (!stack.empty() && !m_run.abortRequested()) {
        Frame f = std::move(stack.back());
        stack.pop_back();
        const auto range = m_children.value(f.folder, {0, 0});
        TId pathKS = kNoId;
        // All bookmarks of the folder come first and share one lazily made keyset.
        for (qsizetype i = range.first; i < range.second && !m_run.abortRequested(); ++i)
            if (m_rows[size_t(i)].type == 1)
                bookmark(m_rows[size_t(i)], f.path, pathKS);
        std::vector<Frame> subs;
        for (qsizetype i = range.first; i < range.second && !m_run.abortRequested(); ++i) {
            const Row &r = m_rows[size_t(i)];
            // A folder already in seen is skipped, so each folder is entered at most once and the
            // walk ends even if the parent ids loop.
            if (r.type != 2 || seen.contains(r.id))
                continue;
            seen.insert(r.id);
            const QString name = importFolderName(cleanImportText(r.title));
            // Only folders directly under the root become top-level tags.
            const bool top = f.folder == rootId;
            const TId tag
                = m_dm.ImportNewKW(name, top, false, m_dates(microsToSecs(r.dateAdded)), m_now, 0, {}, kOriginFolder);
            TIdList sub = f.path;
            if (tag != kNoId)
                sub.append(tag);
            subs.push_back(Frame {r.id, std::move(sub)});
        }
        // Pushed in reverse so the first sub-folder is popped next: sub-folders A, B, C are pushed
        // as C, B, A and A is walked first.
        for (auto it = subs.rbegin(); it != subs.rend(); ++it)
            stack.push_back(std::move(*it));
    }
    // The note names the root by its text key.
    m_result.notes.append(TImportNote {
        u"txtImportRootCount"_s, getText(rootKey), QString::number(m_dm.importCounters.totalRead() - before)});
}

void PlacesReader::read()
{
    m_now = nowDate();
    for (const Row &r : m_rows)
        if (r.type == 1)
            ++m_total;
    QSet<qint64> roots;
    for (const RootDef &def : kRoots) {
        const qint64 id = findRoot(def);
        // A root not found (0) is skipped, and two definitions that resolve to the same folder
        // walk it once.
        if (id == 0 || roots.contains(id))
            continue;
        roots.insert(id);
        if (m_run.abortRequested())
            break;
        walkRoot(id, QString::fromLatin1(def.textKey));
    }
    // Bookmarks no root reaches (left behind by an old sync or a broken profile) are not Firefox's
    // bookmarks either; say how many there are.
    if (!m_run.abortRequested()) {
        QSet<qint64> tagFolders;
        const qint64 tagsRoot = findRoot(kTagsRoot);
        // Tag folders are the folders directly below the tags root; their rows are tag entries,
        // not bookmarks.
        for (const Row &r : m_rows)
            if (r.type == 2 && r.parent == tagsRoot && tagsRoot != 0)
                tagFolders.insert(r.id);
        // A bookmark is outside when its folder was not reached from a root.
        qint32 outside = 0;
        // A bookmark whose parent is neither a reached folder nor a tag folder counts as outside,
        // including one whose parent id has no row at all.
        for (const Row &r : m_rows)
            if (r.type == 1 && !tagFolders.contains(r.parent) && !m_reached.contains(r.parent)
                && !r.url.startsWith(u"place:"_s))
                ++outside;
        if (outside > 0)
            m_result.notes.append(TImportNote {u"txtImportOutsideRoots"_s, QString::number(outside), {}});
    }
    // The final progress call reports the imported count against the total.
    m_run.progress(m_items, m_total);
}

} // namespace

void importPlaces(TImportRun &run, TDM &dm, const TImportRequest &request, TImportResult &result)
{
    if (!QFileInfo(request.path).isFile()) {
        showText1(u"msgDateiNotFound"_s, request.path);
        result.status = TImportStatus::SourceNotFound;
        return;
    }
    // If SQLite cannot initialize, the user sees the message for a missing SQLite library and the
    // import ends as a read error.
    if (sqlite3_initialize() != SQLITE_OK) {
        showText(u"msgSqliteDLLnotFound"_s);
        result.status = TImportStatus::ReadError;
        return;
    }
    // Firefox keeps the database open and recent changes in its write-ahead log: read a private copy of both.
    TPrivateCopy copy;
    // The reader works only on the copy; a failed copy ends the import with its error text.
    if (!copy.make(request.path, &result.errorText)) {
        result.status = TImportStatus::ReadError;
        return;
    }
    {
        // The braces end the connection and the reader before the status is set, while the copy
        // still exists.
        Db db;
        if (!db.open(copy.path(), &result.errorText)) {
            result.status = TImportStatus::ReadError;
            return;
        }
        PlacesReader reader(run, dm, request, result, db);
        if (!reader.load(&result.errorText)) {
            result.status = TImportStatus::ReadError;
            return;
        }
        // startImport runs only after load succeeded, so a file that is no places database is
        // turned down before any import starts.
        if (!run.startImport(request, result))
            return;
        reader.read();
    }
    // An abort during the walk gives Aborted; otherwise the import is Done.
    result.status = run.abortRequested() ? TImportStatus::Aborted : TImportStatus::Done;
}
