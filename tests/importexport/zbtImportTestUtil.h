/*
 * Flattens the in-memory bookmark store into per-address views and checks that active bookmarks
 * only reference active keysets and tags. It also wraps one import run behind a single call. Tests
 * build or import into a TDM, then read it back through bookmarksByUrl or storeConsistent, and
 * read the import result's notes through noteTexts. The import wrappers build a request from a
 * path and an optional extra tag. They run it on the caller's TImportRun when one is given,
 * otherwise on a local one bound to the same store. Paths to data files are joined to directories
 * fixed at build time.
 */
#pragma once
// Helpers of the import tests: a readable view of the store and files written on the fly.

#include "importexport/zbtImport.h"
#include "store/crkDB.h"
#include "support/zbtTestSupport.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QStringList>

#include <algorithm>

// Plain copy of one active bookmark's fields, so tests compare values instead of store records;
// kNoId and 0 are the defaults for fields that were never filled.
struct BmView
{
    TId id = kNoId;
    QString title;
    QString comment;
    QStringList tags; // titles, sorted case-insensitively
    TId keyset = kNoId;
    TDateTime created = 0;
    TDateTime imported = 0;
    TDateTime visited = 0;
};

// Collects the titles of the tags in keyset ks and sorts them case-insensitively, so "alpha",
// "Beta", "gamma" stay in that order. A tag id that is no longer active is listed as "(missing tag
// N)" instead of having its title read, so a broken keyset shows up in a comparison.
inline QStringList tagTitles(const TDM &dm, TId ks)
{
    QStringList out;
    for (TId t : dm.getKWsOfKSconst(ks))
        out << (dm.checkKWinKWs(t) ? dm.KW(t).title : QStringLiteral("(missing tag %1)").arg(t));
    std::sort(out.begin(), out.end(),
        [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return out;
}

// Active bookmarks by address.
inline QHash<QString, BmView> bookmarksByUrl(const TDM &dm)
{
    QHash<QString, BmView> out;
    // Ids run from 1 up to and including the highest active id; gaps left by removed bookmarks are
    // skipped by the check below.
    for (TId id = 1; id <= dm.getHighestAktivBMid(); ++id) {
        if (!dm.checkBMinBMs(id))
            continue;
        const TBMarrayData &b = dm.BM(id);
        BmView v;
        v.id = id;
        v.title = b.title;
        v.comment = b.comment;
        v.keyset = b.keysetID;
        v.tags = tagTitles(dm, b.keysetID);
        v.created = b.created;
        v.imported = b.imported;
        v.visited = b.visited;
        // Keyed by address: if two active bookmarks shared one, QHash::insert keeps only the one
        // with the higher id.
        out.insert(b.url, v);
    }
    return out;
}

// Takes the list by value and sorts the copy case-insensitively, leaving the caller's list as it
// was.
inline QStringList sortedCi(QStringList l)
{
    std::sort(
        l.begin(), l.end(), [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return l;
}

inline TId tagId(const TDM &dm, const QString &title)
{
    return dm.arrayLocateKWinKWs(title);
}

// Every active bookmark points at an active keyset whose tags are all active: the store is consistent.
inline bool storeConsistent(const TDM &dm, QString *why = nullptr)
{
    // Stops at the first fault found in id order; when why is given it receives a message naming
    // the bookmark or keyset and the inactive id.
    for (TId id = 1; id <= dm.getHighestAktivBMid(); ++id) {
        if (!dm.checkBMinBMs(id))
            continue;
        const TId ks = dm.BM(id).keysetID;
        if (!dm.checkKSinKSs(ks)) {
            if (why)
                *why = QStringLiteral("bookmark %1 has inactive keyset %2").arg(id).arg(ks);
            return false;
        }
        for (TId t : dm.getKWsOfKSconst(ks))
            if (!dm.checkKWinKWs(t)) {
                if (why)
                    *why = QStringLiteral("keyset %1 holds inactive tag %2").arg(ks).arg(t);
                return false;
            }
    }
    return true;
}

// Writes the bytes to name inside dir and returns the full path, ready to hand to an import.
inline QString writeTemp(const QString &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = QDir(dir).filePath(name);
    writeWholeFile(path, bytes);
    return path;
}

inline QString testData(const QString &rel)
{
    // Plain concatenation with one "/", so rel is expected without a leading slash.
    return QStringLiteral(ZBT_TESTDATA_DIR "/") + rel;
}

// importFrom with the source fixed.
inline TImportResult importNetscape(TDM &dm, const QString &path, const QString &tag = {}, TImportRun *run = nullptr)
{
    TImportRun local(dm);
    // The reference lets both cases share the request code below; the local run is constructed
    // even when run is given and is dropped on return.
    TImportRun &r = run ? *run : local;
    TImportRequest req;
    req.source = TImportSource::Netscape;
    req.path = path;
    req.additionalTag = tag;
    return r.run(req);
}

inline TImportResult importFrom(
    TDM &dm, TImportSource type, const QString &path, const QString &tag = {}, TImportRun *run = nullptr)
{
    TImportRun local(dm);
    TImportRun &r = run ? *run : local;
    TImportRequest req;
    req.source = type;
    req.path = path;
    req.additionalTag = tag;
    return r.run(req);
}

// Reduces the notes to their texts in their original order, so tests can compare messages as a
// plain list.
inline QStringList noteTexts(const TImportResult &r)
{
    QStringList out;
    for (const TImportNote &n : r.notes)
        out << n.text();
    return out;
}

// Same joining rule as testData, against the fixtures directory.
inline QString fixture(const QString &rel)
{
    return QStringLiteral(ZBT_FIXTURES_DIR "/") + rel;
}
