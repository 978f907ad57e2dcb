/*
 * Creates an SQLite database with the places tables and indexes plus the six root folders, then
 * adds rows through place, folder, bookmark, tag, visit and description. Items take ids from a
 * counter starting at 100 and positions counted per parent in m_positions, so children appear in
 * the order they are added. Nothing throws: exec and stepReset keep the latest SQLite message in
 * m_error, which error() returns. begin and commit let a caller wrap many inserts in one
 * transaction; close finalizes the statements and closes the connection, and the destructor calls
 * it.
 */
#pragma once
// Builds Firefox places databases in the current schema (roots with their GUIDs, tags as folders below the tags
// root, visits in moz_historyvisits, descriptions as item annotations), for the places reader's tests and
// benchmark. Header-only: the tests and the benchmark both include it.

#include <QHash>
#include <QString>

#include <sqlite3.h>

#include <optional>

class PlacesDbBuilder
{
public:
    // The constructor inserts the roots with these ids; kRoot has parent 0, the others hang below
    // it.
    static constexpr qint64 kRoot = 1, kMenu = 2, kToolbar = 3, kTags = 4, kUnfiled = 5, kMobile = 6;

    // wal: the database keeps a write-ahead log, as a running Firefox has it.
    explicit PlacesDbBuilder(const QString &path, bool wal = false)
    {
        // The path is passed as UTF-8; the file is created when absent.
        sqlite3_open_v2(path.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        exec("PRAGMA synchronous = OFF"); // a scratch database: no waiting for the disk
        if (wal) {
            // With automatic checkpoints off and no checkpoint on close, written pages stay in the
            // -wal file after close instead of being moved into the main file.
            exec("PRAGMA journal_mode = WAL");
            exec("PRAGMA wal_autocheckpoint = 0");
            sqlite3_db_config(m_db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        }
        // The builder's inserts fill only a few of these columns; the rest take their defaults or
        // NULL.
        exec("CREATE TABLE moz_places (id INTEGER PRIMARY KEY, url LONGVARCHAR, title LONGVARCHAR, rev_host "
             "LONGVARCHAR, visit_count INTEGER DEFAULT 0, hidden INTEGER DEFAULT 0 NOT NULL, typed INTEGER DEFAULT 0 "
             "NOT NULL, frecency INTEGER DEFAULT -1 NOT NULL, last_visit_date INTEGER, guid TEXT, foreign_count "
             "INTEGER DEFAULT 0 NOT NULL, url_hash INTEGER DEFAULT 0 NOT NULL, description TEXT, preview_image_url "
             "TEXT, site_name TEXT, origin_id INTEGER, recalc_frecency INTEGER NOT NULL DEFAULT 0, alt_frecency "
             "INTEGER, recalc_alt_frecency INTEGER NOT NULL DEFAULT 0)");
        exec("CREATE TABLE moz_historyvisits (id INTEGER PRIMARY KEY, from_visit INTEGER, place_id INTEGER, "
             "visit_date INTEGER, visit_type INTEGER, session INTEGER, source INTEGER DEFAULT 0 NOT NULL, "
             "triggeringPlaceId INTEGER)");
        exec("CREATE TABLE moz_bookmarks (id INTEGER PRIMARY KEY, type INTEGER, fk INTEGER DEFAULT NULL, parent "
             "INTEGER, position INTEGER, title LONGVARCHAR, keyword_id INTEGER, folder_type TEXT, dateAdded INTEGER, "
             "lastModified INTEGER, guid TEXT, syncStatus INTEGER NOT NULL DEFAULT 0, syncChangeCounter INTEGER NOT "
             "NULL DEFAULT 1)");
        exec("CREATE TABLE moz_anno_attributes (id INTEGER PRIMARY KEY, name VARCHAR(32) UNIQUE NOT NULL)");
        exec("CREATE TABLE moz_items_annos (id INTEGER PRIMARY KEY, item_id INTEGER NOT NULL, anno_attribute_id "
             "INTEGER, content LONGVARCHAR, flags INTEGER DEFAULT 0, expiration INTEGER DEFAULT 0, type INTEGER "
             "DEFAULT 0, dateAdded INTEGER DEFAULT 0, lastModified INTEGER DEFAULT 0)");
        exec("CREATE INDEX moz_historyvisits_placedateindex ON moz_historyvisits (place_id, visit_date)");
        exec("CREATE INDEX moz_bookmarks_itemindex ON moz_bookmarks (fk, type)");
        exec("CREATE INDEX moz_bookmarks_parentindex ON moz_bookmarks (parent, position)");
        exec("CREATE UNIQUE INDEX moz_bookmarks_guid_uniqueindex ON moz_bookmarks (guid)");
        // Attribute id 1 is the one description() refers to by its literal id.
        exec("INSERT INTO moz_anno_attributes (id, name) VALUES (1, 'bookmarkProperties/description')");
        // rootRow takes positions from m_positions, so the five roots below kRoot get positions 0
        // to 4 in this order.
        rootRow(kRoot, 0, nullptr, "root________");
        rootRow(kMenu, kRoot, "menu", "menu________");
        rootRow(kToolbar, kRoot, "toolbar", "toolbar_____");
        rootRow(kTags, kRoot, "tags", "tags________");
        rootRow(kUnfiled, kRoot, "unfiled", "unfiled_____");
        rootRow(kMobile, kRoot, "mobile", "mobile______");
        // Generated items start at 100, leaving ids 7 to 99 unused.
        m_nextItem = 100;
        // Both statements are prepared once and reused by place() and item() through bind, step
        // and reset.
        sqlite3_prepare_v2(
            m_db, "INSERT INTO moz_places (id, url, visit_count, guid) VALUES (?, ?, ?, ?)", -1, &m_insPlace, nullptr);
        sqlite3_prepare_v2(m_db,
            "INSERT INTO moz_bookmarks (id, type, fk, parent, position, title, dateAdded, guid) VALUES (?, ?, ?, ?, ?, "
            "?, ?, ?)",
            -1, &m_insItem, nullptr);
    }
    // close nulls what it frees, so an explicit close before destruction does no harm here.
    ~PlacesDbBuilder() { close(); }
    PlacesDbBuilder(const PlacesDbBuilder &) = delete;
    PlacesDbBuilder &operator=(const PlacesDbBuilder &) = delete;

    // Returns false and records the message, or "?" when SQLite gives none; m_error is never
    // cleared, so error() shows the latest failure even after later successes.
    bool exec(const char *sql)
    {
        char *msg = nullptr;
        const bool ok = sqlite3_exec(m_db, sql, nullptr, nullptr, &msg) == SQLITE_OK;
        if (!ok)
            m_error = QString::fromUtf8(msg ? msg : "?");
        sqlite3_free(msg);
        return ok;
    }
    QString error() const { return m_error; }
    void begin() { exec("BEGIN"); }
    void commit() { exec("COMMIT"); }

    // A place; id 0 takes the next free one.
    qint64 place(const QString &url, qint64 visits = 0, qint64 id = 0)
    {
        // Explicit ids do not advance m_nextPlace, so a later automatic id can equal one given by
        // hand and the insert then fails on the primary key, recorded in m_error.
        if (id == 0)
            id = m_nextPlace++;
        const QByteArray u = url.toUtf8();
        // Places get guids "p" plus the id, e.g. "p12"; items use "b" plus the id.
        const QByteArray guid = "p" + QByteArray::number(id);
        sqlite3_bind_int64(m_insPlace, 1, id);
        // SQLITE_TRANSIENT makes SQLite copy the bytes, so the local QByteArray may go away before
        // the step.
        sqlite3_bind_text(m_insPlace, 2, u.constData(), int(u.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(m_insPlace, 3, visits);
        sqlite3_bind_text(m_insPlace, 4, guid.constData(), int(guid.size()), SQLITE_TRANSIENT);
        stepReset(m_insPlace);
        return id;
    }
    qint64 folder(qint64 parent, const std::optional<QString> &title, qint64 dateAddedUs = 0)
    {
        // Type 2 marks a folder and its fk is bound as NULL; bookmark below uses type 1 with the
        // place id as fk.
        return item(2, 0, parent, title, dateAddedUs);
    }
    qint64 bookmark(qint64 parent, qint64 placeId, const std::optional<QString> &title, qint64 dateAddedUs = 0)
    {
        return item(1, placeId, parent, title, dateAddedUs);
    }
    void visit(qint64 visitId, qint64 placeId, qint64 dateUs)
    {
        // Visit ids come from the caller and visit_type is always 1; the text goes through exec,
        // so a failure lands in m_error.
        exec(QStringLiteral(
            "INSERT INTO moz_historyvisits (id, place_id, visit_date, visit_type) VALUES (%1, %2, %3, 1)")
                 .arg(visitId)
                 .arg(placeId)
                 .arg(dateUs)
                 .toUtf8()
                 .constData());
    }
    void description(qint64 itemId, const QString &text)
    {
        sqlite3_stmt *s = nullptr;
        // Prepared and finalized on every call; anno_attribute_id 1 is the description row
        // inserted by the constructor.
        sqlite3_prepare_v2(m_db, "INSERT INTO moz_items_annos (item_id, anno_attribute_id, content) VALUES (?, 1, ?)",
            -1, &s, nullptr);
        const QByteArray t = text.toUtf8();
        sqlite3_bind_int64(s, 1, itemId);
        sqlite3_bind_text(s, 2, t.constData(), int(t.size()), SQLITE_TRANSIENT);
        sqlite3_step(s);
        sqlite3_finalize(s);
    }
    // A Firefox tag of a place: the tag's folder below the tags root, and an entry for the place in it.
    void tag(qint64 placeId, const QString &name)
    {
        // operator[] adds 0 for a new name, so the first tag of a name creates its folder below
        // kTags and later calls reuse it: tagging two places "a" gives one folder holding two
        // untitled entries at positions 0 and 1.
        qint64 &folderId = m_tagFolders[name];
        if (folderId == 0)
            folderId = folder(kTags, name);
        item(1, placeId, folderId, std::nullopt, 0);
    }
    void close()
    {
        sqlite3_finalize(m_insPlace);
        sqlite3_finalize(m_insItem);
        m_insPlace = m_insItem = nullptr;
        if (m_db)
            sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
    sqlite3 *handle() const { return m_db; }

private:
    void rootRow(qint64 id, qint64 parent, const char *title, const char *guid)
    {
        // Title and guid are placed inside quotes in the SQL text, which holds only for the fixed
        // literals passed by the constructor; a null title becomes '' rather than NULL.
        exec(QStringLiteral("INSERT INTO moz_bookmarks (id, type, parent, position, title, guid) VALUES (%1, 2, %2, "
                            "%3, '%4', '%5')")
                 .arg(id)
                 .arg(parent)
                 .arg(m_positions[parent]++)
                 .arg(QString::fromLatin1(title ? title : ""), QString::fromLatin1(guid))
                 .toUtf8()
                 .constData());
    }
    qint64 item(int type, qint64 fk, qint64 parent, const std::optional<QString> &title, qint64 dateAddedUs)
    {
        const qint64 id = m_nextItem++;
        const QByteArray guid = "b" + QByteArray::number(id);
        sqlite3_bind_int64(m_insItem, 1, id);
        sqlite3_bind_int(m_insItem, 2, type);
        if (fk != 0)
            sqlite3_bind_int64(m_insItem, 3, fk);
        else
            sqlite3_bind_null(m_insItem, 3);
        sqlite3_bind_int64(m_insItem, 4, parent);
        // Positions count per parent from 0, shared with rootRow, in insertion order.
        sqlite3_bind_int64(m_insItem, 5, m_positions[parent]++);
        // t lives until the step so its bytes exist while bound; a missing title is bound as NULL,
        // distinct from an empty one.
        const QByteArray t = title ? title->toUtf8() : QByteArray();
        if (title)
            sqlite3_bind_text(m_insItem, 6, t.constData(), int(t.size()), SQLITE_TRANSIENT);
        else
            sqlite3_bind_null(m_insItem, 6);
        sqlite3_bind_int64(m_insItem, 7, dateAddedUs);
        sqlite3_bind_text(m_insItem, 8, guid.constData(), int(guid.size()), SQLITE_TRANSIENT);
        stepReset(m_insItem);
        return id;
    }
    // An INSERT must finish with SQLITE_DONE; reset and cleared bindings make sure the next call
    // starts with no leftover values.
    void stepReset(sqlite3_stmt *s)
    {
        if (sqlite3_step(s) != SQLITE_DONE)
            m_error = QString::fromUtf8(sqlite3_errmsg(m_db));
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
    }

    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_insPlace = nullptr;
    sqlite3_stmt *m_insItem = nullptr;
    QHash<qint64, qint64> m_positions;
    QHash<QString, qint64> m_tagFolders;
    // Overwritten with 100 by the constructor.
    qint64 m_nextItem = 7;
    qint64 m_nextPlace = 1;
    QString m_error;
};
