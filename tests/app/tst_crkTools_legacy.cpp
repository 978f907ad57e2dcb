// The predecessor's ".crk" data: files generated here to the byte layout of every data version, damaged files,
// the conversion into the store and the application's LoadOldVTData.
#include "app/crkAppData.h"
#include "app/crkTools_legacy.h"
#include "base/zbtOptions.h"
#include "support/zbtTestSupport.h"
#include "zbt/zbtCli.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <sys/resource.h>

#include <cstdio>
#include <cstring>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Little-endian bytes of the tree stream format.
class Bytes
{
public:
    Bytes &u8(quint8 v)
    {
        b.append(char(v));
        return *this;
    }
    // These writers copy the value's bytes in host order, which matches the file only because raw
    // relies on a little-endian host.
    Bytes &u16(quint16 v) { return raw(&v, 2); }
    Bytes &u32(quint32 v) { return raw(&v, 4); }
    Bytes &i32(qint32 v) { return raw(&v, 4); }
    Bytes &dbl(double v) { return raw(&v, 8); }
    // A text: 32-bit length, Windows-1252 bytes.
    Bytes &str(const QByteArray &s)
    {
        // The length counts bytes, not characters. The caller passes bytes already in
        // Windows-1252, so nothing is converted.
        u32(quint32(s.size()));
        b.append(s);
        return *this;
    }
    Bytes &bytes(const QByteArray &s)
    {
        b.append(s);
        return *this;
    }
    // The accumulated output is public; callers read it or splice it into other builders.
    QByteArray b;

private:
    Bytes &raw(const void *p, int n)
    {
        // The test machine is little-endian, as the format.
        b.append(static_cast<const char *>(p), n);
        return *this;
    }
};

// One tree node, written as a node chunk with its children nested inside its base chunk.
struct GenNode
{
    QByteArray record; // the user chunk's content
    QList<GenNode> children;
    bool caption = false; // adds a caption chunk and an unknown chunk
};

// Builds whole ".crk" files in memory. The three public fields let a test vary the bookmark stream
// version, the data version string and the data magic, which the damaged-file rows use to make
// unreadable files.
class CrkGenerator
{
public:
    int streamVersion = 2; // of the outer bookmark tree
    QString version = u"1.1"_s;
    QByteArray magic = "QRT crannock Bookmarks";

    // Tag record: number, top flag, title, note ("note " plus the title), three dates, a 32-bit
    // value and, in data version 1.1 only, the recycle-bin flag. everyVersion reads the dates back
    // as created 40000.5, imported 40001.25 and assigned 40002.
    QByteArray tagRecord(qint32 number, bool top, const QByteArray &title, bool recBin = false) const
    {
        Bytes r;
        r.i32(number).u8(top).str(title).str("note " + title).dbl(40000.5).dbl(40001.25).dbl(40002).i32(77);
        if (version == u"1.1"_s)
            r.u8(recBin);
        return r.b;
    }
    // Bookmark record. With keyset true it is a keyset node whose reference is the keyset number;
    // its children are records with keyset false whose tagRef names a tag. The dates come back as
    // created, imported 41001 and visited 41002.75, and version 1.1 adds one more zero byte.
    QByteArray bmRecord(qint32 reference, const QByteArray &title, const QByteArray &url, bool keyset,
        qint32 tagRef = 0, double created = 41000.5) const
    {
        Bytes r;
        r.i32(reference).str(title).str(url).str("third").str("comment " + title).i32(5);
        r.dbl(created).dbl(41001).dbl(41002.75).i32(6).i32(tagRef).u8(keyset);
        if (version == u"1.1"_s)
            r.u8(0);
        return r.b;
    }
    // A tree stream of version v (nested tag trees are always version 2).
    QByteArray tree(const QList<GenNode> &nodes, int v, QByteArray *header) const
    {
        Bytes t;
        // Six 16-bit words of stream magic, with the version as the fourth word. The version's low
        // byte therefore sits at offset 6 and the node count of version 2 at offset 12, and
        // damagedFiles changes exactly these offsets.
        t.u16(0x2045).u16(0x0056).u16(0x0054).u16(quint16(v)).u16(0x0020).u16(0x2046);
        if (v == 2)
            t.u32(quint32(nodes.size()));
        for (const GenNode &n : nodes)
            t.bytes(node(n, v, header));
        return t.b;
    }
    QByteArray header(const QList<GenNode> &tags, const QList<GenNode> &selected) const
    {
        Bytes h;
        h.str(magic).str(version.toLatin1());
        // Version "0.9.4beta" has no 32-bit value and no double after the version text.
        if (version != u"0.9.4beta"_s)
            h.i32(123).dbl(4.5);
        // The tag trees get no header pointer, so nothing is spliced into them.
        h.bytes(tree(tags, 2, nullptr)).bytes(tree(selected, 2, nullptr));
        return h.b;
    }
    // The header is not written ahead of the tree: it rides inside the bookmark tree's first user
    // chunk. With no bookmark nodes it is therefore left out altogether.
    QByteArray file(const QList<GenNode> &bookmarks, const QList<GenNode> &tags, const QList<GenNode> &selected) const
    {
        QByteArray h = header(tags, selected);
        return tree(bookmarks, streamVersion, &h);
    }

private:
    // Node: the base chunk with the children, then the user chunk; the header goes in front of the first user
    // chunk written.
    QByteArray node(const GenNode &n, int v, QByteArray *header) const
    {
        Bytes body;
        // Optional chunks: type 3 holds a UTF-16LE caption, and type 99 is a chunk the reader
        // doesn't know, which it has to skip by its size.
        if (n.caption) {
            const QByteArray caption = QByteArray("C\0a\0p\0", 6);
            body.u32(3).u32(quint32(caption.size())).bytes(caption);
            body.u32(99).u32(3).bytes("xyz");
        }
        Bytes base;
        // Child count, then 18 and zero fields whose size depends on the stream version: 9 bytes
        // for version 2 and 4 bytes for version 1.
        base.u32(quint32(n.children.size())).u32(18);
        if (v == 2)
            base.u16(0).u8(0).u8(0).u8(0).u32(0);
        else
            base.u8(0).u8(0).u8(0).u8(0);
        // Children are written inside this node's base chunk before its own user chunk. The header
        // therefore lands in the deepest first child, which for the sample is the first tag
        // reference of keyset 7.
        for (const GenNode &c : n.children)
            base.bytes(node(c, v, header));
        body.u32(2).u32(quint32(base.b.size())).bytes(base.b);
        QByteArray user = n.record;
        // Clearing the header after the first use keeps every later user chunk without it.
        if (header && !header->isEmpty()) {
            user.prepend(*header);
            header->clear();
        }
        body.u32(4).u32(quint32(user.size())).bytes(user);
        Bytes out;
        // Chunk type 1 wraps the whole node. In the outer tree this puts its size at offset 20,
        // which the "node size" row overwrites.
        out.u32(1).u32(quint32(body.b.size())).bytes(body.b);
        return out.b;
    }
};

// Tags Work (1, TopTag), News (2), Bin (3, recycle bin in 1.1), "caf\xe9 \x80" (4); keysets 7 {1, 2}, 8 {2, 1}
// (the same tags), 9 {} and 10 {99}; bookmarks to keysets 7, 8, 9, 42 (no such keyset) and 10.
struct Sample
{
    QList<GenNode> tags, selected, bookmarks;
};

// The curly quotes in "First" and the "caf\xe9 \x80" tag are Windows-1252 bytes, which
// everyVersion expects back as “quoted” and "café €". Bookmark 1's node also carries the caption
// chunk and the unknown chunk.
Sample sample(const CrkGenerator &g)
{
    Sample s;
    s.tags = {GenNode {g.tagRecord(1, true, "Work"), {}, true}, GenNode {g.tagRecord(2, false, "News"), {}},
        GenNode {g.tagRecord(3, false, "Bin", true), {}}, GenNode {g.tagRecord(4, false, "caf\xe9 \x80"), {}}};
    s.selected = {GenNode {g.tagRecord(2, false, "Selected only"), {}}};
    // A keyset node gets one child per tag reference, so keyset 9 has no children at all.
    auto keyset = [&g](qint32 number, QList<qint32> tagRefs) {
        GenNode n {g.bmRecord(number, {}, {}, true), {}};
        for (qint32 t : tagRefs)
            n.children.append(GenNode {g.bmRecord(0, {}, {}, false, t), {}});
        return n;
    };
    s.bookmarks
        = {keyset(7, {1, 2}), GenNode {g.bmRecord(7, "First \x93quoted\x94", "https://one.example/", false), {}, true},
            keyset(8, {2, 1}), GenNode {g.bmRecord(8, "Second", "https://two.example/", false), {}}, keyset(9, {}),
            GenNode {g.bmRecord(9, "Third", "https://three.example/", false), {}},
            GenNode {g.bmRecord(42, "Fourth", "https://four.example/", false), {}}, keyset(10, {99}),
            GenNode {g.bmRecord(10, "Fifth", "https://five.example/", false), {}}};
    return s;
}

// ru_maxrss is the peak resident size, in kilobytes on Linux. It only grows, so tests compare it
// before and after a load.
qint64 peakRssKb()
{
    rusage u {};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// While it lives, the process may map at most 200 MB more than now: an allocation of the size a damaged
// file claims fails (and the test with it) even when its pages would never be touched. Not under the
// sanitizers, which reserve address space of their own.
class AddressSpaceCap
{
public:
    AddressSpaceCap()
    {
#if !defined(__SANITIZE_ADDRESS__)
        QFile statm(u"/proc/self/statm"_s);
        // If either read fails, no limit is set and the destructor leaves the limit alone.
        if (!statm.open(QIODevice::ReadOnly) || getrlimit(RLIMIT_AS, &m_old) != 0)
            return;
        // The first field of statm is the process's total size in pages. The cap assumes pages of
        // 4096 bytes.
        const qint64 pages = statm.readAll().split(' ').value(0).toLongLong();
        rlimit cap = m_old;
        cap.rlim_cur = rlim_t(pages * 4096 + 200LL * 1024 * 1024);
        m_active = setrlimit(RLIMIT_AS, &cap) == 0;
#endif
    }
    ~AddressSpaceCap()
    {
        if (m_active)
            setrlimit(RLIMIT_AS, &m_old);
    }

private:
    rlimit m_old {};
    bool m_active = false;
};

// zbt run in-process: exit code, standard output, standard error.
struct CliRun
{
    int code = 0;
    QString out;
    QString err;
};

// Flushes and rewinds to read back what zbtRun wrote, then closes the file, so each FILE can be
// drained only once.
QString drain(FILE *f)
{
    std::fflush(f);
    std::rewind(f);
    QByteArray bytes;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        bytes.append(buf, qsizetype(n));
    std::fclose(f);
    return QString::fromUtf8(bytes);
}

// Runs the command line in-process with temporary files for standard output and standard error, so
// output and exit code can be compared without a child process.
CliRun zbt(const QStringList &args)
{
    FILE *out = std::tmpfile();
    FILE *err = std::tmpfile();
    CliRun r;
    r.code = zbtRun(args, out, err);
    r.out = drain(out);
    r.err = drain(err);
    return r;
}

// Returns an empty array when the file can't be read. Tests use the hash to show a source file was
// left unchanged.
QByteArray sha(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

} // namespace

class tst_crkTools_legacy : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestHooks> m_hooks;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<FakeClock> m_clock;
    std::unique_ptr<FakeMessages> m_msgs;

    // Fails the whole run at once if the bytes can't be written, since every later step reads this
    // file.
    QString write(const QByteArray &bytes, const QString &name = u"old.crk"_s)
    {
        const QString path = m_dir->filePath(name);
        if (!writeWholeFile(path, bytes))
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

    // The titles are sorted, so keysets holding the same tags in another order compare equal.
    static QStringList tagsOf(const TDM &dm, TId bm)
    {
        QStringList out;
        for (TId t : dm.getKWsOfKSconst(dm.BM(bm).keysetID))
            out << dm.KW(t).title;
        out.sort();
        return out;
    }

private Q_SLOTS:
    // Each test gets fresh hooks, a new temporary directory, a fake clock and a fresh
    // FakeMessages, and cleanup drops them in reverse order.
    void init()
    {
        QTest::failOnWarning(QRegularExpression(u"Text not found"_s));
        m_hooks = std::make_unique<TestHooks>();
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_clock = std::make_unique<FakeClock>();
        m_msgs = std::make_unique<FakeMessages>();
    }
    void cleanup()
    {
        m_msgs.reset();
        m_clock.reset();
        m_dir.reset();
        m_hooks.reset();
    }

    // Four data versions times two stream versions make eight rows.
    void everyVersion_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<int>("streamVersion");
        for (const char *v : {"1.1", "1.0", "0.99beta", "0.9.4beta"})
            for (int sv : {2, 1})
                QTest::addRow("%s, stream %d", v, sv) << QString::fromLatin1(v) << sv;
    }
    void everyVersion()
    {
        QFETCH(QString, version);
        QFETCH(int, streamVersion);
        CrkGenerator g;
        g.version = version;
        g.streamVersion = streamVersion;
        const Sample s = sample(g);
        const QString path = write(g.file(s.bookmarks, s.tags, s.selected));

        int oldVersionCalls = 0;
        TDM dm;
        // The callback counts how often an older data version is reported: never for 1.1 and once
        // for the others.
        QVERIFY(convertLegacyFile(dm, path, true, [&] { ++oldVersionCalls; }));
        QVERIFY(m_msgs->shown.isEmpty());
        QCOMPARE(oldVersionCalls, version == u"1.1"_s ? 0 : 1);

        QCOMPARE(dm.countActiveKWs(), 4);
        QCOMPARE(dm.KW(1).title, u"Work"_s);
        QVERIFY(dm.KW(1).topTag);
        QCOMPARE(dm.KW(1).note, u"note Work"_s);
        QCOMPARE(dm.KW(1).created, 40000.5);
        QCOMPARE(dm.KW(1).imported, 40001.25);
        QCOMPARE(dm.KW(1).assigned, 40002.0);
        // Only version 1.1 writes the recycle-bin byte, so only 1.1 can mark tag 3.
        QCOMPARE(dm.KW(3).recBinTag, version == u"1.1"_s);
        QCOMPARE(dm.KW(4).title, u"café €"_s);
        // The selected tree reuses number 2, but News keeps that number.
        QCOMPARE(dm.arrayLocateKWinKWs(u"Selected only"_s), kNoId); // the selected tags stay out

        // Ids follow the bookmark nodes' order; keyset nodes take none.
        QCOMPARE(dm.countActiveBMs(), 5);
        QCOMPARE(dm.BM(1).url, u"https://one.example/"_s);
        QCOMPARE(dm.BM(1).title, u"First “quoted”"_s);
        QCOMPARE(dm.BM(1).comment, u"comment First “quoted”"_s);
        QCOMPARE(dm.BM(1).created, 41000.5);
        QCOMPARE(dm.BM(1).imported, 41001.0);
        QCOMPARE(dm.BM(1).visited, 41002.75);
        QCOMPARE(dm.BM(2).url, u"https://two.example/"_s);
        QCOMPARE(dm.BM(5).url, u"https://five.example/"_s);
        // Keysets 7 and 8 hold the same tags: one keyset.
        QCOMPARE(tagsOf(dm, 1), (QStringList {u"News"_s, u"Work"_s}));
        QCOMPARE(dm.BM(1).keysetID, dm.BM(2).keysetID);
        // No children, an unknown keyset, an unknown tag: keyset 1.
        QCOMPARE(dm.BM(3).keysetID, kRootKS);
        QCOMPARE(dm.BM(4).keysetID, kRootKS);
        QCOMPARE(dm.BM(5).keysetID, kRootKS);
    }

    // Every row must fail to load and show exactly the given message key. The cuts fall inside the
    // stream magic, the node count, the node header, the header and the records, and end one byte
    // short.
    void damagedFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        CrkGenerator g;
        const Sample s = sample(g);
        const QByteArray good = g.file(s.bookmarks, s.tags, s.selected);
        for (int cut : {3, 11, 20, 60, 200, int(good.size()) / 2, int(good.size()) - 1})
            QTest::addRow("cut at %d", cut) << good.left(cut) << u"msgErrorOnLoadAllVTs"_s;
        QByteArray badStream = good;
        // Byte 2 lies in the second magic word.
        badStream[2] = 'X';
        QTest::newRow("stream magic") << badStream << u"msgErrorOnLoadAllVTs"_s;
        QByteArray newStream = good;
        // Byte 6 is the low byte of the stream version word.
        newStream[6] = 3;
        QTest::newRow("stream version 3") << newStream << u"msgErrorOnLoadAllVTs"_s;
        CrkGenerator wrongMagic;
        wrongMagic.magic = "Something else entirely";
        QTest::newRow("data magic") << wrongMagic.file(s.bookmarks, s.tags, s.selected) << u"msgKeineVTcrannockDaten"_s;
        CrkGenerator unknown;
        unknown.version = u"2.0"_s;
        QTest::newRow("data version") << unknown.file(s.bookmarks, s.tags, s.selected) << u"msgDatenVersUnbekannt"_s;
        // With no bookmark nodes the header is never written (see file), so the reader finds no
        // data magic.
        QTest::newRow("empty tree") << g.file({}, s.tags, s.selected) << u"msgKeineVTcrannockDaten"_s;

        // Counts and sizes far beyond the file: a node count, a child count, a chunk size, a text length.
        QByteArray hugeCount = good;
        // Close to the largest signed 32-bit value, and far beyond any file here.
        const quint32 big = 0x7FFFFFF0;
        std::memcpy(hugeCount.data() + 12, &big, 4);
        QTest::newRow("tree count") << hugeCount << u"msgErrorOnLoadAllVTs"_s;
        GenNode withChildren {g.bmRecord(7, {}, {}, true), {GenNode {g.bmRecord(0, {}, {}, false, 1), {}}}};
        QByteArray hugeChildren = g.file({withChildren}, s.tags, s.selected);
        // Outer node: magic 12, count 4, node type and size 8, base chunk type and size 8, then the child count.
        std::memcpy(hugeChildren.data() + 32, &big, 4);
        QTest::newRow("child count") << hugeChildren << u"msgErrorOnLoadAllVTs"_s;
        QByteArray hugeNode = good;
        std::memcpy(hugeNode.data() + 20, &big, 4);
        QTest::newRow("node size") << hugeNode << u"msgErrorOnLoadAllVTs"_s;
        Bytes longText;
        longText.u32(big).bytes("short");
        GenNode liar {longText.b, {}};
        // The record claims a length far beyond the five bytes that follow it.
        QTest::newRow("text length") << g.file({liar}, s.tags, s.selected) << u"msgErrorOnLoadAllVTs"_s;
    }
    // LoadAllVTs returns 1 on a damaged file (a missing one gives 0). The cap is active only while
    // the file loads, and the peak check afterwards shows that no claimed size was allocated.
    void damagedFiles()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        const QString path = write(bytes);
        const qint64 before = peakRssKb();
        TLegacyReader r;
        {
            AddressSpaceCap cap;
            QCOMPARE(r.LoadAllVTs(path), 1);
        }
        QVERIFY(r.error() != TLegacyError::None);
        QCOMPARE(m_msgs->keys(), QStringList {message});
        // Nothing of the size the file claims was allocated.
        QVERIFY2(peakRssKb() - before < 200 * 1024, qPrintable(QString::number(peakRssKb() - before)));
        TDM dm;
        // Conversion of the same file fails too and adds no bookmark to the store.
        QVERIFY(!convertLegacyFile(dm, path));
        QCOMPARE(dm.countActiveBMs(), 0);
    }

    void convertLegacyCommand()
    {
        CrkGenerator g;
        const Sample s = sample(g);
        const QByteArray bytes = g.file(s.bookmarks, s.tags, s.selected);
        const QString good = write(bytes, u"good.crk"_s);
        const QString out = m_dir->filePath(u"new.xzbt"_s);
        const CliRun r = zbt({u"convert-legacy"_s, good, out});
        QCOMPARE(r.err, QString());
        QCOMPARE(r.code, 0);
        // The counts sum up the sample: five bookmarks and four tags, the selected tag left out.
        QCOMPARE(r.out, u"bookmarks: 5\ntags: 4\nkeysets: 2\n"_s);
        TDM dm;
        QVERIFY(dm.xmlLoadData(true, out, 0).ok());
        QCOMPARE(dm.countActiveBMs(), 5);
        QCOMPARE(dm.BM(1).title, u"First “quoted”"_s);

        // An existing target is not overwritten; a damaged source writes nothing.
        const QByteArray converted = readWholeFile(out).toUtf8();
        // Exit code 1 for an existing target, whose bytes stay as they were.
        QCOMPARE(zbt({u"convert-legacy"_s, good, out}).code, 1);
        QCOMPARE(readWholeFile(out).toUtf8(), converted);
        const QString bad = write(bytes.left(bytes.size() - 7), u"bad.crk"_s);
        const QString out2 = m_dir->filePath(u"other.xzbt"_s);
        const CliRun e = zbt({u"convert-legacy"_s, bad, out2});
        QCOMPARE(e.code, 1);
        QVERIFY(e.err.contains(u"Problem while loading data in old format"_s));
        // A failed conversion leaves neither the target nor a ".part" file behind.
        QVERIFY(!QFileInfo::exists(out2));
        QVERIFY(!QFileInfo::exists(out2 + u".part"_s));
        // A missing target argument gives exit code 2, and a missing source gives 1.
        QCOMPARE(zbt({u"convert-legacy"_s, good}).code, 2);
        QCOMPARE(zbt({u"convert-legacy"_s, m_dir->filePath(u"none.crk"_s), out2}).code, 1);
    }

    // A missing file returns 0 and shows the empty-lists message. With firstRun set, the same call
    // shows nothing.
    void missingFile()
    {
        TLegacyReader r;
        QCOMPARE(r.LoadAllVTs(m_dir->filePath(u"none.crk"_s)), 0);
        QCOMPARE(m_msgs->keys(), QStringList {u"MsgDateiNotFoundEmptyLists"_s});
        m_msgs->shown.clear();
        r.firstRun = true;
        QCOMPARE(r.LoadAllVTs(m_dir->filePath(u"none.crk"_s)), 0);
        QVERIFY(m_msgs->shown.isEmpty());
    }
};

// LoadOldVTData with the application's data file life cycle.
class tst_crkTools_legacyApp : public QObject
{
    Q_OBJECT

private:
    // m_app is built on *m_dm; cleanup destroys m_app before m_dm.
    std::unique_ptr<TestHooks> m_hooks;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<FakeClock> m_clock;
    std::unique_ptr<FakeMessages> m_msgs;
    std::unique_ptr<TDM> m_dm;
    std::unique_ptr<TAppData> m_app;

    QString ini() const { return m_dir->filePath(u"appdata/Zorbith/Zorbith.ini"_s); }

private Q_SLOTS:
    // The appdata and old folders are created before the hooks get the ini path. The loadOldVTData
    // hook calls the real LoadOldVTData, so LoadData converts with it.
    void init()
    {
        QTest::failOnWarning(QRegularExpression(u"Text not found"_s));
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        QDir(m_dir->path()).mkpath(u"appdata/Zorbith"_s);
        QDir(m_dir->path()).mkpath(u"old"_s);
        m_hooks = std::make_unique<TestHooks>(ini());
        m_clock = std::make_unique<FakeClock>();
        m_msgs = std::make_unique<FakeMessages>();
        m_dm = std::make_unique<TDM>();
        m_app = std::make_unique<TAppData>(*m_dm);
        m_app->paths.programFolder = m_dir->filePath(u"prog/"_s);
        m_app->paths.appDataFolder = m_dir->filePath(u"appdata/"_s);
        m_app->loadOldVTData = [this](const QString &p, const QString &n) { LoadOldVTData(*m_app, p, n); };
    }
    void cleanup()
    {
        m_app.reset();
        m_dm.reset();
        m_msgs.reset();
        m_clock.reset();
        m_hooks.reset();
        m_dir.reset();
    }

    // With crannockDataPath set, LoadData shows msgVTdataToXML and converts. It writes the result
    // beside the source as ".xzbt", records it as LastLoadedFile and marks the old path "(already
    // used)", and the source bytes stay unchanged.
    void convertsAndSavesUnderTheNewName()
    {
        CrkGenerator g;
        const Sample s = sample(g);
        const QString crk = m_dir->filePath(u"old/data.crk"_s);
        QVERIFY(writeWholeFile(crk, g.file(s.bookmarks, s.tags, s.selected)));
        const QByteArray before = sha(crk);
        writeOption(u"crannockDataPath"_s, crk);
        m_app->LoadData({});

        const QString newName = m_dir->filePath(u"old/data.xzbt"_s);
        QCOMPARE(m_msgs->keys(), QStringList {u"msgVTdataToXML"_s});
        QCOMPARE(m_dm->countActiveBMs(), 5);
        QVERIFY(QFile::exists(newName));
        QCOMPARE(readOptionText(u"LastLoadedFile"_s), newName);
        QCOMPARE(readOptionText(u"crannockDataPath"_s), u"(already used)"_s);
        QVERIFY(m_app->saveEnabled);
        QVERIFY(!m_app->exitSaveDone);
        QCOMPARE(sha(crk), before);
        // The new file holds the converted data.
        TDM reread;
        QVERIFY(reread.xmlLoadData(true, newName, 0).ok());
        QCOMPARE(reread.countActiveBMs(), 5);
        QCOMPARE(reread.countActiveKWs(), 4);
    }

    // A short file and a huge claimed text length, each of which must fail inside LoadData.
    void readErrorChangesNothing_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        CrkGenerator g;
        const Sample s = sample(g);
        const QByteArray good = g.file(s.bookmarks, s.tags, s.selected);
        QTest::newRow("truncated") << good.left(good.size() - 7);
        Bytes longText;
        longText.u32(0x7FFFFFF0).bytes("short");
        QTest::newRow("huge text length") << g.file({GenNode {longText.b, {}}}, s.tags, s.selected);
    }
    // After a failed conversion the store is empty, saving is disabled and SaveData fails, and no
    // file is written. crannockDataPath still names the source in the written ini, so the next
    // start offers the conversion again.
    void readErrorChangesNothing()
    {
        QFETCH(QByteArray, bytes);
        const QString crk = m_dir->filePath(u"old/data.crk"_s);
        QVERIFY(writeWholeFile(crk, bytes));
        const QByteArray before = sha(crk);
        writeOption(u"crannockDataPath"_s, crk);
        const qint64 rss = peakRssKb();
        {
            AddressSpaceCap cap;
            m_app->LoadData({});
        }
        QVERIFY(peakRssKb() - rss < 200 * 1024);
        QCOMPARE(m_msgs->keys(), (QStringList {u"msgVTdataToXML"_s, u"msgErrorOnLoadAllVTs"_s}));
        QCOMPARE(m_dm->countActiveBMs(), 0);
        QVERIFY(!m_app->saveEnabled);
        QVERIFY(!m_app->SaveData(saveNormal));
        // Nothing written; the settings still name the source, so the conversion is offered again.
        QCOMPARE(QDir(m_dir->filePath(u"old"_s)).entryList(QDir::Files), QStringList {u"data.crk"_s});
        QVERIFY(!QFile::exists(m_dir->filePath(u"appdata/Zorbith/bookmarks.xzbt"_s)));
        QCOMPARE(sha(crk), before);
        QVERIFY(saveOptionSet());
        IniFile written;
        QVERIFY(written.load(ini()));
        QCOMPARE(written.readString(u"Preferences\\crannockDataPath"_s), crk);
        QVERIFY(
            written.readString(u"Preferences\\LastLoadedFile"_s, u"(none)"_s) != m_dir->filePath(u"old/data.xzbt"_s));
    }

    // "data.CRK" differs from ".crk" in case only. It is still not converted: the result is 0 and
    // no message is shown.
    void otherExtensionIsNotConverted()
    {
        const QString path = m_dir->filePath(u"old/data.CRK"_s);
        QVERIFY(writeWholeFile(path, "whatever"));
        QCOMPARE(LoadOldVTData(*m_app, path, m_dir->filePath(u"old/data.xzbt"_s)), 0);
        QVERIFY(m_msgs->shown.isEmpty());
    }
};

// Both test objects run in one executable, and or-ing their results gives a nonzero exit if either
// fails. No widgets are used, so a QCoreApplication is enough.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    tst_crkTools_legacy a;
    tst_crkTools_legacyApp b;
    return QTest::qExec(&a, argc, argv) | QTest::qExec(&b, argc, argv);
}
#include "tst_crkTools_legacy.moc"
