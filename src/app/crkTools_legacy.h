#pragma once
// The predecessor's binary data file (".crk"): a serialised tree stream of keysets and bookmarks with the tag
// list in its header. TLegacyReader reads it into plain node trees (the tree lists oldVTBookmarks,
// oldVTKeywords and oldVTSelKeywords); TLegacyConversion fills a store from them; LoadOldVTData runs both
// and saves the result as a new data file.
//
// Every count, size and length is checked against the bytes left in its enclosing chunk before anything
// is allocated or read, so a damaged file ends in an error and never in a huge allocation. After any error
// nothing is converted, nothing is saved and the settings still name the source file.

#include "store/crkDB.h"

#include <QHash>
#include <QString>

#include <functional>
#include <vector>

class QDataStream;
class TAppData;

// Tag record (nodes of both tag trees).
struct TOldKWrecord
{
    qint32 number = 0;
    bool topTag = false;
    QString title;
    QString note;
    TDateTime created = 0;
    TDateTime imported = 0;
    TDateTime assigned = 0;
    bool recBinTag = false;
};

// Bookmark-tree record: a keyset node, a tag reference below it, or a bookmark node.
struct TOldBMrecord
{
    qint32 reference = 0; // keyset node: its keyset number; bookmark node: the number of its keyset
    QString title;
    QString url;
    QString comment;
    TDateTime created = 0;
    TDateTime imported = 0;
    TDateTime visited = 0;
    qint32 tagReference = 0; // child of a keyset node: one tag of that keyset
    bool isKeyset = false;
};

template <class R> struct TOldNode
{
    R rec;
    std::vector<TOldNode> children;
};
using TOldBMnode = TOldNode<TOldBMrecord>;
using TOldKWnode = TOldNode<TOldKWrecord>;

enum class TLegacyError : int {
    None = 0,
    WrongMagic = 1, // "msgKeineVTcrannockDaten"
    UnknownVersion = 2, // "msgDatenVersUnbekannt"
    Stream = 3, // "msgErrorOnLoadAllVTs": too short, wrong stream magic or version, corrupt chunks
};

class TLegacyReader
{
public:
    // 1 when the file existed and was read (also when reading stopped at an error: see error()), 0 when it
    // does not exist ("MsgDateiNotFoundEmptyLists" unless firstRun). The error messages are shown here.
    int LoadAllVTs(const QString &path);
    TLegacyError error() const { return m_error; }

    bool firstRun = false;
    // Called when the data version is not "1.1" (the application makes its format backup).
    std::function<void()> onOldVersion;

    QString version;
    std::vector<TOldBMnode> oldVTBookmarks;
    std::vector<TOldKWnode> oldVTKeywords;
    std::vector<TOldKWnode> oldVTSelKeywords;

    // One text: a 32-bit length and that many bytes in Windows-1252. Exposed for the tests.
    static QString decodeWindows1252(QByteArrayView bytes);

private:
    template <class R>
    bool readTree(qint64 limit, std::vector<TOldNode<R>> &out, bool (TLegacyReader::*record)(qint64, R &));
    template <class R>
    bool readNode(
        qint64 limit, int streamVersion, int depth, TOldNode<R> &node, bool (TLegacyReader::*record)(qint64, R &));
    bool oldVTBookmarksLoadNode(qint64 limit, TOldBMrecord &rec);
    bool VTKeywordsLoadNodeDetails(qint64 limit, TOldKWrecord &rec);
    bool VTreadHeaderBM(qint64 limit);
    bool StreamReadString(qint64 limit, QString &out);
    bool readU8(qint64 limit, quint8 &v);
    bool readU16(qint64 limit, quint16 &v);
    bool readU32(qint64 limit, quint32 &v);
    bool readI32(qint64 limit, qint32 &v);
    bool readDate(qint64 limit, TDateTime &v);
    bool skip(qint64 limit, qint64 n);
    bool seek(qint64 to);
    qint64 pos() const;
    bool fail(TLegacyError e);

    QDataStream *m_s = nullptr;
    qint64 m_size = 0;
    bool m_headerRead = false;
    TLegacyError m_error = TLegacyError::None;
};

// The conversion into the store, with its two translation tables.
class TLegacyConversion
{
public:
    explicit TLegacyConversion(TDM &dm)
        : m_dm(dm)
    { }
    void oldVTKeywordsToDB(const TLegacyReader &r);
    void oldVTBookmarksToDB(const TLegacyReader &r);
    void oldVTBookmarksToDB_KSs(const TLegacyReader &r);
    void oldVTBookmarksToDB_BMs(const TLegacyReader &r);
    // The new id of an old tag or keyset number, -1 when there is none.
    TId arrayLocateKWinKWsTransl(qint32 oldNumber) const { return m_kwTransl.value(oldNumber, kNoId); }
    TId arrayLocateKSinKSsTransl(qint32 oldNumber) const { return m_ksTransl.value(oldNumber, kNoId); }

private:
    TDM &m_dm;
    QHash<qint32, TId> m_kwTransl;
    QHash<qint32, TId> m_ksTransl;
};

// Reads path into an emptied store; false after a read error (its message shown) or when path is missing.
bool convertLegacyFile(TDM &dm, const QString &path, bool firstRun = true, std::function<void()> onOldVersion = {});

// The application's conversion: 0 when path does not end in ".crk" or does not exist; otherwise the store is
// converted and saved under newPath (LastLoadedFile, "crannockDataPath" = "(already used)") and 1 returned.
// After a read error nothing is saved, saving stays off and the options are left as they were.
int LoadOldVTData(TAppData &app, const QString &path, const QString &newPath);
