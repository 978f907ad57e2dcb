// The predecessor's ".crk" data: reading the tree streams and converting them into the store.
#include "app/crkTools_legacy.h"

#include "app/crkAppData.h"
#include "base/crkMessages.h"
#include "base/zbtOptions.h"

#include <QBuffer>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {
// Old trees are two levels deep; far deeper nesting is damage and must not exhaust the stack.
constexpr int kMaxDepth = 64;
// Smallest possible node: chunk type and size.
constexpr qint64 kMinNodeBytes = 8;
// Latest date the store's date form holds (9999-12-31).
constexpr double kMaxDate = 2958465.0;

// VTreadHeaderBM compares the first string of the header against this exact text; any other text
// fails with WrongMagic.
const QString kMagic = u"QRT crannock Bookmarks"_s;

bool knownVersion(const QString &v)
{
    // Exactly these four versions are accepted. Only "1.1" records carry a trailing byte, and only
    // "0.9.4beta" lacks the twelve header bytes that are skipped.
    return v == u"1.1"_s || v == u"1.0"_s || v == u"0.99beta"_s || v == u"0.9.4beta"_s;
}
} // namespace

// ---- texts ----------------------------------------------------------------------------------

QString TLegacyReader::decodeWindows1252(QByteArrayView bytes)
{
    // 0x80-0x9F as Windows-1252 has them; the five unassigned bytes keep their C1 value.
    static constexpr char16_t kHigh[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6,
        0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013,
        0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    QString out(bytes.size(), Qt::Uninitialized);
    QChar *d = out.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        d[i] = (b >= 0x80 && b <= 0x9F) ? QChar(kHigh[b - 0x80]) : QChar(char16_t(b));
    }
    return out;
}

// ---- primitive reads, each bounded by the end of its enclosing chunk ------------------------

qint64 TLegacyReader::pos() const
{
    return m_s->device()->pos();
}

bool TLegacyReader::fail(TLegacyError e)
{
    // Only the first error is kept, so a later cascade of failures cannot hide its cause.
    // Returning false allows the pattern "return ok || fail(...)".
    if (m_error == TLegacyError::None)
        m_error = e;
    return false;
}

bool TLegacyReader::seek(qint64 to)
{
    // Seeking is bounded by the file size m_size, not by the enclosing chunk.
    if (to < 0 || to > m_size)
        return fail(TLegacyError::Stream);
    return m_s->device()->seek(to) || fail(TLegacyError::Stream);
}

bool TLegacyReader::skip(qint64 limit, qint64 n)
{
    // The skip must stay within limit. For example, skipping 12 bytes with 8 left before limit
    // fails without moving.
    if (n < 0 || n > limit - pos())
        return fail(TLegacyError::Stream);
    return seek(pos() + n);
}

bool TLegacyReader::readU8(qint64 limit, quint8 &v)
{
    // Each read first checks the bytes left before its limit, so a record cannot read past its
    // chunk into the next one.
    if (limit - pos() < 1)
        return fail(TLegacyError::Stream);
    *m_s >> v;
    return m_s->status() == QDataStream::Ok || fail(TLegacyError::Stream);
}

bool TLegacyReader::readU16(qint64 limit, quint16 &v)
{
    if (limit - pos() < 2)
        return fail(TLegacyError::Stream);
    *m_s >> v;
    return m_s->status() == QDataStream::Ok || fail(TLegacyError::Stream);
}

bool TLegacyReader::readU32(qint64 limit, quint32 &v)
{
    if (limit - pos() < 4)
        return fail(TLegacyError::Stream);
    *m_s >> v;
    return m_s->status() == QDataStream::Ok || fail(TLegacyError::Stream);
}

bool TLegacyReader::readI32(qint64 limit, qint32 &v)
{
    if (limit - pos() < 4)
        return fail(TLegacyError::Stream);
    *m_s >> v;
    return m_s->status() == QDataStream::Ok || fail(TLegacyError::Stream);
}

bool TLegacyReader::readDate(qint64 limit, TDateTime &v)
{
    if (limit - pos() < 8)
        return fail(TLegacyError::Stream);
    double d = 0;
    *m_s >> d;
    if (m_s->status() != QDataStream::Ok)
        return fail(TLegacyError::Stream);
    // A date the store cannot hold (not a number, before 1899, after 9999) counts as none.
    v = (std::isfinite(d) && d > 0 && d <= kMaxDate) ? d : 0;
    return true;
}

bool TLegacyReader::StreamReadString(qint64 limit, QString &out)
{
    quint32 len = 0;
    if (!readU32(limit, len))
        return false;
    // The length is checked against the bytes left before the buffer is allocated. For example,
    // len 0xFFFFFFFF with 10 bytes left fails without allocating 4 GiB.
    if (qint64(len) > limit - pos())
        return fail(TLegacyError::Stream);
    QByteArray bytes(qsizetype(len), Qt::Uninitialized);
    if (len > 0 && m_s->readRawData(bytes.data(), int(len)) != int(len))
        return fail(TLegacyError::Stream);
    out = decodeWindows1252(bytes);
    return true;
}

// ---- tree streams ---------------------------------------------------------------------------

template <class R>
bool TLegacyReader::readTree(qint64 limit, std::vector<TOldNode<R>> &out, bool (TLegacyReader::*record)(qint64, R &))
{
    // Each stream starts with six 16-bit words that are checked against fixed values. The fourth
    // word gives the stream version, at most 2.
    out.clear();
    quint16 magic[6] = {};
    for (quint16 &u : magic)
        if (!readU16(limit, u))
            return false;
    if (magic[0] != 0x2045 || magic[1] != 0x0056 || magic[2] != 0x0054 || magic[5] != 0x2046 || magic[3] > 2)
        return fail(TLegacyError::Stream);
    const int streamVersion = magic[3];
    if (streamVersion == 2) {
        quint32 count = 0;
        if (!readU32(limit, count))
            return false;
        // The count is checked before reserve. For example, a count of 1,000,000 with 100 bytes
        // left gives 100/8 = 12, so the read fails instead of reserving a million nodes.
        if (qint64(count) > (limit - pos()) / kMinNodeBytes)
            return fail(TLegacyError::Stream);
        out.reserve(count);
        for (quint32 i = 0; i < count; ++i) {
            out.emplace_back();
            if (!readNode(limit, streamVersion, 0, out.back(), record))
                return false;
        }
        return true;
    }
    // Older streams: nodes up to the end of what encloses them.
    while (pos() < limit) {
        out.emplace_back();
        if (!readNode(limit, streamVersion, 0, out.back(), record))
            return false;
    }
    return true;
}

template <class R>
bool TLegacyReader::readNode(
    qint64 limit, int streamVersion, int depth, TOldNode<R> &node, bool (TLegacyReader::*record)(qint64, R &))
{
    // Depth grows by one for each nested child.
    if (depth > kMaxDepth)
        return fail(TLegacyError::Stream);
    quint32 type = 0, size = 0;
    if (!readU32(limit, type) || !readU32(limit, size))
        return false;
    // Only node type 1 is accepted, and its size must fit the enclosing limit.
    if (type != 1 || qint64(size) > limit - pos())
        return fail(TLegacyError::Stream);
    const qint64 nodeEnd = pos() + size;
    while (pos() < nodeEnd) {
        quint32 chunk = 0, chunkSize = 0;
        if (!readU32(nodeEnd, chunk) || !readU32(nodeEnd, chunkSize))
            return false;
        if (qint64(chunkSize) > nodeEnd - pos())
            return fail(TLegacyError::Stream);
        const qint64 chunkEnd = pos() + chunkSize;
        switch (chunk) {
        case 2: { // base chunk, then the children
            quint32 childCount = 0, height = 0;
            if (!readU32(chunkEnd, childCount) || !readU32(chunkEnd, height))
                return false;
            // Bytes in the base chunk that the version needs skipped are passed over unread: 9 for
            // version 2, else 4.
            if (!skip(chunkEnd, streamVersion == 2 ? 2 + 3 + 4 : 4))
                return false;
            if (qint64(childCount) > (chunkEnd - pos()) / kMinNodeBytes)
                return fail(TLegacyError::Stream);
            node.children.reserve(childCount);
            for (quint32 i = 0; i < childCount; ++i) {
                node.children.emplace_back();
                if (!readNode(chunkEnd, streamVersion, depth + 1, node.children.back(), record))
                    return false;
            }
            break;
        }
        case 4: // the node's record; whatever it consumed, reading goes on at the chunk's end
            if (!(this->*record)(chunkEnd, node.rec))
                return false;
            break;
        default: // 3, the caption, and unknown chunks
            break;
        }
        // Seeking to the chunk end keeps reading aligned even when a record read less than its
        // chunk. Unknown chunks are skipped the same way.
        if (!seek(chunkEnd))
            return false;
    }
    // The chunks must fill the node exactly; a chunk that runs past the node's end is an error.
    return pos() == nodeEnd || fail(TLegacyError::Stream);
}

// ---- records --------------------------------------------------------------------------------

bool TLegacyReader::VTreadHeaderBM(qint64 limit)
{
    QString magic;
    if (!StreamReadString(limit, magic))
        return false;
    if (magic != kMagic)
        return fail(TLegacyError::WrongMagic);
    if (!StreamReadString(limit, version))
        return false;
    if (!knownVersion(version))
        return fail(TLegacyError::UnknownVersion);
    // onOldVersion runs for every accepted version except "1.1", before any tree is read.
    if (version != u"1.1"_s && onOldVersion)
        onOldVersion();
    if (version != u"0.9.4beta"_s && !skip(limit, 4 + 8))
        return false;
    // The two keyword trees are nested inside the header, so they are read with the limit of the
    // chunk that holds it.
    if (!readTree(limit, oldVTKeywords, &TLegacyReader::VTKeywordsLoadNodeDetails))
        return false;
    if (!readTree(limit, oldVTSelKeywords, &TLegacyReader::VTKeywordsLoadNodeDetails))
        return false;
    m_headerRead = true;
    return true;
}

bool TLegacyReader::oldVTBookmarksLoadNode(qint64 limit, TOldBMrecord &rec)
{
    // The header sits inside the first bookmark record's chunk. The first call reads it, and later
    // calls read only the record.
    if (!m_headerRead && !VTreadHeaderBM(limit))
        return false;
    QString unused;
    qint32 unusedInt = 0;
    quint8 flag = 0;
    // Field order: reference, title, url, a discarded string, comment, a discarded int, three
    // dates, a discarded int, tagReference, then the keyset flag. Any failed read stops the chain.
    if (!readI32(limit, rec.reference) || !StreamReadString(limit, rec.title) || !StreamReadString(limit, rec.url)
        || !StreamReadString(limit, unused) || !StreamReadString(limit, rec.comment) || !readI32(limit, unusedInt)
        || !readDate(limit, rec.created) || !readDate(limit, rec.imported) || !readDate(limit, rec.visited)
        || !readI32(limit, unusedInt) || !readI32(limit, rec.tagReference) || !readU8(limit, flag))
        return false;
    rec.isKeyset = flag != 0;
    // The extra "1.1" byte is read into flag and not used afterwards.
    if (version == u"1.1"_s && !readU8(limit, flag))
        return false;
    return true;
}

bool TLegacyReader::VTKeywordsLoadNodeDetails(qint64 limit, TOldKWrecord &rec)
{
    quint8 flag = 0;
    qint32 unusedInt = 0;
    if (!readI32(limit, rec.number) || !readU8(limit, flag))
        return false;
    rec.topTag = flag != 0;
    if (!StreamReadString(limit, rec.title) || !StreamReadString(limit, rec.note) || !readDate(limit, rec.created)
        || !readDate(limit, rec.imported) || !readDate(limit, rec.assigned) || !readI32(limit, unusedInt))
        return false;
    if (version == u"1.1"_s) {
        if (!readU8(limit, flag))
            return false;
        // recBinTag is set only for "1.1" records; older ones keep the record's default.
        rec.recBinTag = flag != 0;
    }
    return true;
}

int TLegacyReader::LoadAllVTs(const QString &path)
{
    // All state is reset, so one reader can load several files.
    oldVTBookmarks.clear();
    oldVTKeywords.clear();
    oldVTSelKeywords.clear();
    version.clear();
    m_headerRead = false;
    m_error = TLegacyError::None;
    // A missing file is not an error: it returns 0, and the message is suppressed on first run.
    if (!QFileInfo(path).isFile()) {
        if (!firstRun)
            showText1(u"MsgDateiNotFoundEmptyLists"_s, QDir::toNativeSeparators(path));
        return 0;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        fail(TLegacyError::Stream);
        showText(u"msgErrorOnLoadAllVTs"_s);
        return 1;
    }
    QDataStream s(&file);
    // The stream reads little-endian integers and 8-byte doubles, which readDate relies on.
    s.setByteOrder(QDataStream::LittleEndian);
    s.setFloatingPointPrecision(QDataStream::DoublePrecision);
    // m_s points at a local stream and is cleared below before the stream goes away.
    m_s = &s;
    m_size = file.size();
    readTree(m_size, oldVTBookmarks, &TLegacyReader::oldVTBookmarksLoadNode);
    if (m_error == TLegacyError::None && !m_headerRead)
        fail(TLegacyError::WrongMagic); // no record at all: nothing says this is our data
    m_s = nullptr;
    switch (m_error) {
    case TLegacyError::None:
        break;
    case TLegacyError::WrongMagic:
        showText(u"msgKeineVTcrannockDaten"_s);
        break;
    case TLegacyError::UnknownVersion:
        showText1(u"msgDatenVersUnbekannt"_s, version);
        break;
    case TLegacyError::Stream:
        showText(u"msgErrorOnLoadAllVTs"_s);
        break;
    }
    // Errors also return 1; callers tell success from failure by error().
    return 1;
}

// ---- into the store -------------------------------------------------------------------------

void TLegacyConversion::oldVTKeywordsToDB(const TLegacyReader &r)
{
    // Only top-level keyword nodes are converted. m_kwTransl maps each old number to the new id,
    // and the first occurrence of a number wins.
    m_kwTransl.clear();
    for (const TOldKWnode &n : r.oldVTKeywords) {
        const TOldKWrecord &k = n.rec;
        // A nameless tag would vanish from every list; two tags of one name are one tag here.
        QString title = k.title.trimmed();
        if (title.isEmpty())
            title = u"( )"_s;
        // A title that already exists reuses that tag instead of adding a second one.
        TId id = m_dm.arrayLocateKWinKWs(title);
        if (id == kNoId)
            id = m_dm.newKW(title, k.topTag, k.recBinTag, k.created, k.imported, k.assigned, k.note);
        if (id != kNoId && !m_kwTransl.contains(k.number))
            m_kwTransl.insert(k.number, id);
    }
    m_dm.resetLengthDBarrayKWs();
}

void TLegacyConversion::oldVTBookmarksToDB_KSs(const TLegacyReader &r)
{
    m_ksTransl.clear();
    // The first keyset is created empty before any file keyset, so it takes the first place.
    m_dm.newKS({}); // keyset 1, for bookmarks without tags
    for (const TOldBMnode &n : r.oldVTBookmarks) {
        if (!n.rec.isKeyset)
            continue;
        TIdList tags;
        // A keyset's children are bookmark nodes whose tagReference is translated through
        // m_kwTransl. References with no tag are dropped, so keyword conversion must run first.
        for (const TOldBMnode &c : n.children) {
            const TId t = arrayLocateKWinKWsTransl(c.rec.tagReference);
            if (t != kNoId)
                tags.append(t);
        }
        const TId ks = m_dm.newKS(tags);
        if (!m_ksTransl.contains(n.rec.reference))
            m_ksTransl.insert(n.rec.reference, ks);
    }
    m_dm.resetLengthDBarrayKSs();
}

void TLegacyConversion::oldVTBookmarksToDB_BMs(const TLegacyReader &r)
{
    // Non-keyset top-level nodes are numbered consecutively. For example, the nodes keyset, bm, bm
    // give bookmark ids 1 and 2.
    TId n = 0;
    for (const TOldBMnode &node : r.oldVTBookmarks) {
        if (node.rec.isKeyset)
            continue;
        ++n;
        const TOldBMrecord &b = node.rec;
        // A bookmark's reference names its keyset, looked up in m_ksTransl, which is filled by the
        // keyset pass that runs first.
        TId ks = arrayLocateKSinKSsTransl(b.reference);
        if (ks == kNoId)
            ks = kRootKS; // its keyset is not in the file: no tags
        m_dm.newBM(n, ks, b.title, b.url, b.comment, b.created, b.imported, b.visited, 0);
    }
    m_dm.resetLengthDBarrayBMs();
}

void TLegacyConversion::oldVTBookmarksToDB(const TLegacyReader &r)
{
    // Keysets must precede bookmarks because the bookmarks read m_ksTransl.
    oldVTBookmarksToDB_KSs(r);
    oldVTBookmarksToDB_BMs(r);
}

bool convertLegacyFile(TDM &dm, const QString &path, bool firstRun, std::function<void()> onOldVersion)
{
    TLegacyReader reader;
    reader.firstRun = firstRun;
    reader.onOldVersion = std::move(onOldVersion);
    // The store is wiped only after a clean read, so a missing or broken file leaves the current
    // data untouched.
    if (reader.LoadAllVTs(path) == 0 || reader.error() != TLegacyError::None)
        return false;
    dm.DatenTabulaRasa();
    TLegacyConversion conv(dm);
    conv.oldVTKeywordsToDB(reader);
    conv.oldVTBookmarksToDB(reader);
    // tagCountsDirty is set because the new store's tag counts have not been computed.
    dm.tagCountsDirty = true;
    return true;
}

int LoadOldVTData(TAppData &app, const QString &path, const QString &newPath)
{
    // The result is 0 for a path that is not an existing ".crk" file. Every attempted conversion
    // returns 1, whether it succeeded or not.
    if (!path.endsWith(u".crk"_s))
        return 0;
    if (!QFileInfo(path).isFile())
        return 0;
    app.BeginBusy();
    showText2(u"msgVTdataToXML"_s, QDir::toNativeSeparators(path), QDir::toNativeSeparators(newPath));
    // Saving stays off while the store is being replaced.
    app.saveEnabled = false;
    const bool ok = convertLegacyFile(app.dm(), path, app.firstRun, [&app] { app.backupDataFile(3); });
    if (ok) {
        // Saved straight under the new name (LastLoadedFile first), so a stop before the next save cannot
        // leave the converted data in a file the settings do not name.
        app.setLastLoadedFile(app.compactAppPath(newPath));
        app.saveEnabled = true;
        if (app.SaveData(saveNormal))
            writeOption(u"crannockDataPath"_s, u"(already used)"_s);
        // exitSaveDone is reset, so the shutdown save still runs for the converted data.
        app.exitSaveDone = false;
    }
    // After a read error saving stays off, as after any data file that could not be read: an empty store
    // saved now would stand in for the data and stop the conversion from being offered again.
    app.EndBusy();
    return 1;
}
