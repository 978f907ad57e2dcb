// zbt import FILE (--netscape | --data | --favorites | --opera | --places | --powermarks | --chromium) SRC
// [--ratings] [--tag TAG], run in-process.
#include "importexport/zbtImport.h"
#include "importexport/zbtImportTestUtil.h"
#include "support/zbtTestSupport.h"
#include "zbt/zbtCli.h"
#include "zbtPlacesGen.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <memory>

using namespace Qt::StringLiterals;

namespace {
// The exit code and the text written to standard output and standard error by one in-process CLI
// run.
struct CliRun
{
    int code = 0;
    QString out;
    QString err;
};

// The stream is flushed and rewound because zbtRun wrote through the same FILE. It is then read in
// chunks to its end and decoded as UTF-8.
QString readStream(FILE *f)
{
    std::fflush(f);
    std::rewind(f);
    QByteArray bytes;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        bytes.append(buf, qsizetype(n));
    return QString::fromUtf8(bytes);
}

CliRun zbt(const QStringList &args)
{
    // Anonymous temporary files stand in for stdout and stderr. std::fclose deletes them again.
    FILE *out = std::tmpfile();
    FILE *err = std::tmpfile();
    CliRun r;
    r.code = zbtRun(args, out, err);
    r.out = readStream(out);
    r.err = readStream(err);
    std::fclose(out);
    std::fclose(err);
    return r;
}

QByteArray readBytes(const QString &path)
{
    QFile f(path);
    // Gives an empty array when the file cannot be opened.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The expected output for the Chromium fixture merged into makeExisting's file with --tag
// fromChromium. 3 created + 2 tagged only + 0 ignored = 5 read, and the one additional tag is
// fromChromium.
const QString kStatsChromium = u"Totally read bookmarks: 5\n"
                               "Created bookmarks: 3\n"
                               "URL exists, only tag(s) added: 2\n"
                               "Ignored, URL exists with same tag(s): 0\n"
                               "Tags created from folder names: 2\n"
                               "Ignored multiple folder names: 1\n"
                               "Imported tags: 0\n"
                               "Additionally created tags: 1\n"_s;
} // namespace

class tst_zbtimport : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<FakeClock> m_clock;

    // Names a file inside this test's temporary folder.
    QString path(const QString &name) const { return m_dir->filePath(name); }

    // A data file with one bookmark of the Chromium fixture under another tag.
    QString makeExisting()
    {
        TDM dm;
        StoreBuilder sb(dm);
        // The URL also occurs in the Chromium fixture, so importing that fixture must merge into
        // this bookmark instead of adding a second one.
        sb.bm(u"https://www.reddit.com/r/cpp/"_s, {u"mine"_s}, u"my reddit"_s);
        const QString file = path(u"bookmarks.xzbt"_s);
        // A file that cannot be written stops the run, since every caller depends on it.
        if (!dm.xmlSaveData(false, file).ok)
            qFatal("cannot write");
        return file;
    }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_clock = std::make_unique<FakeClock>();
    }
    void cleanup()
    {
        m_clock.reset();
        m_dir.reset();
    }

    void netscapeIntoExistingFile()
    {
        const QString file = makeExisting();
        const QByteArray before = readBytes(file);
        const CliRun r = zbt({u"import"_s, file, u"--netscape"_s, testData(u"netscape/chromium_export.html"_s),
            u"--tag"_s, u"fromChromium"_s});
        // stderr is compared first, so a failure shows the error text.
        QCOMPARE(r.err, QString());
        QCOMPARE(r.code, 0);
        QCOMPARE(r.out, kStatsChromium);
        // The import backup holds the file as it was.
        QCOMPARE(readBytes(path(u"bookmarks.BackupOnImport.xzbt"_s)), before);
        // The file holds the merge; no temporary file is left behind.
        TDM dm;
        QVERIFY(dm.xmlLoadData(true, file, kNoId).ok());
        const auto bms = bookmarksByUrl(dm);
        // 1 existing bookmark + 3 created = 4.
        QCOMPARE(bms.size(), 4);
        // The existing bookmark keeps its own title and tag and gains the additional tag.
        QCOMPARE(bms.value(u"https://www.reddit.com/r/cpp/"_s).tags, (QStringList {u"fromChromium"_s, u"mine"_s}));
        QCOMPARE(bms.value(u"https://www.reddit.com/r/cpp/"_s).title, u"my reddit"_s);
        // Exactly two files remain: the data file and its import backup.
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files).size(), 2);
    }

    void newFileAndOwnData()
    {
        const QString file = path(u"new.xzbt"_s);
        const CliRun r = zbt({u"import"_s, file, u"--netscape"_s, testData(u"netscape/firefox_export.html"_s)});
        QCOMPARE(r.code, 0);
        QVERIFY(r.out.startsWith(u"Totally read bookmarks: 14\nCreated bookmarks: 14\n"_s));
        QVERIFY(r.out.endsWith(u"Additionally created tags: 0\nSkipped Firefox queries (place:): 3\n"_s));
        // The target did not exist before, so no backup is written.
        QVERIFY(!QFileInfo::exists(path(u"new.BackupOnImport.xzbt"_s))); // nothing to back up
        const CliRun info = zbt({u"info"_s, file});
        QVERIFY(info.out.startsWith(u"bookmarks: 14\n"_s));

        // Own data file into another data file, with the additional tag.
        const QString other = path(u"other.xzbt"_s);
        // Imports the data file just written into a new second file, adding the tag
        // ImportedZorbith.
        const CliRun r2 = zbt({u"import"_s, other, u"--data"_s, file, u"--tag"_s, u"ImportedZorbith"_s});
        QCOMPARE(r2.code, 0);
        QVERIFY(r2.out.contains(u"Created bookmarks: 14\n"_s));
        QVERIFY(r2.out.contains(u"Additionally created tags: 1\n"_s));
        TDM dm;
        QVERIFY(dm.xmlLoadData(true, other, kNoId).ok());
        QCOMPARE(bookmarksByUrl(dm).value(u"https://lwn.net/"_s).tags,
            sortedCi(
                {u"ImportedZorbith"_s, u"Bookmarks Toolbar"_s, u"Work"_s, u"news"_s, u"linux"_s, u"kernel news"_s}));
        // Tags-as-text into it as well.
        const CliRun r3 = zbt({u"import"_s, other, u"--data"_s, testData(u"ownfile/tags_as_text.xml"_s)});
        QCOMPARE(r3.code, 0);
        QVERIFY(r3.out.contains(u"Created bookmarks: 3\n"_s));
        QVERIFY(QFileInfo::exists(path(u"other.BackupOnImport.xzbt"_s)));
    }

    void missingSourceChangesNothing()
    {
        const QString file = makeExisting();
        const QByteArray before = readBytes(file);
        const CliRun r = zbt({u"import"_s, file, u"--netscape"_s, path(u"none.html"_s), u"--tag"_s, u"x"_s});
        // Exit code 1, nothing on stdout, the target unchanged and no backup: the source is
        // checked before anything is written.
        QCOMPARE(r.code, 1);
        QVERIFY(r.err.contains(u"not found"_s));
        QCOMPARE(r.out, QString());
        QCOMPARE(readBytes(file), before);
        QVERIFY(!QFileInfo::exists(path(u"bookmarks.BackupOnImport.xzbt"_s)));
    }

    void declinedAndAborted()
    {
        const QString file = makeExisting();
        const QByteArray before = readBytes(file);
        // --cancel answers Cancel to "not a Netscape file, try anyway?".
        const CliRun r = zbt({u"--cancel"_s, u"import"_s, file, u"--netscape"_s, testData(u"netscape/messy.html"_s)});
        QCOMPARE(r.code, 1);
        QVERIFY(r.err.contains(u"Try anyway?"_s));
        QCOMPARE(readBytes(file), before);

        // Cancel at an entry without address: what was read before it is saved.
        const QString src = writeTemp(m_dir->path(), u"s.html"_s,
            "<!DOCTYPE NETSCAPE-Bookmark-file-1><DL><DT><A HREF=\"http://1/\">1</A><DT><A HREF=\"\">e</A>"
            "<DT><A HREF=\"http://2/\">2</A></DL>");
        // The empty HREF raises a question, and Cancel stops the import there. The entry read
        // before it is kept and saved, giving exit code 3.
        const CliRun a = zbt({u"--cancel"_s, u"import"_s, file, u"--netscape"_s, src});
        QCOMPARE(a.code, 3);
        QVERIFY(a.out.startsWith(u"Totally read bookmarks: 1\n"_s));
        TDM dm;
        QVERIFY(dm.xmlLoadData(true, file, kNoId).ok());
        QCOMPARE(dm.countActiveBMs(), 2);
        QCOMPARE(readBytes(path(u"bookmarks.BackupOnImport.xzbt"_s)), before);
    }

    void failedBackupImportsNothing()
    {
        const QString file = makeExisting();
        const QByteArray before = readBytes(file);
        // A folder with content at the backup path makes the backup fail. The import then stops
        // with exit code 1, and the data file stays unchanged.
        QVERIFY(QDir().mkpath(path(u"bookmarks.BackupOnImport.xzbt/in-the-way"_s)));
        const CliRun r = zbt({u"import"_s, file, u"--netscape"_s, testData(u"netscape/chromium_export.html"_s)});
        QCOMPARE(r.code, 1);
        QVERIFY(r.err.contains(u"import backup failed"_s));
        QCOMPARE(readBytes(file), before);
    }

    // Each new kind end to end: the statistics and the closing notes on standard output, the bookmarks in FILE.
    void otherKinds_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("extraArgs");
        QTest::addColumn<QStringList>("outLines");
        QTest::addColumn<QStringList>("tagsOfFirst");
        // Every row passes --tag fromIE. tagsOfFirst is compared exactly, so it is listed in
        // sorted order.
        QTest::newRow("favorites") << u"--favorites"_s << QStringList {}
                                   << QStringList {u"Created bookmarks: 2"_s, u"Tags created from folder names: 1"_s}
                                   << QStringList {u"fromIE"_s, u"Work"_s};
        QTest::newRow("opera") << u"--opera"_s << QStringList {}
                               << QStringList {u"Created bookmarks: 2"_s,
                                      u"Opera's trash folder was skipped (1 bookmarks in it)."_s}
                               << QStringList {u"fromIE"_s, u"Work"_s};
        QTest::newRow("places") << u"--places"_s << QStringList {}
                                << QStringList {u"Created bookmarks: 2"_s, u"Bookmarks Menu: 1 bookmarks read"_s,
                                       u"Bookmarks Toolbar: 1 bookmarks read"_s}
                                << QStringList {u"fromIE"_s, u"Work"_s};
        QTest::newRow("chromium") << u"--chromium"_s << QStringList {}
                                  << QStringList {u"Created bookmarks: 2"_s, u"Bookmarks bar: 1 bookmarks read"_s,
                                         u"Other bookmarks: 1 bookmarks read"_s}
                                  << QStringList {u"fromIE"_s, u"Work"_s};
        QTest::newRow("powermarks") << u"--powermarks"_s << QStringList {}
                                    << QStringList {u"Created bookmarks: 2"_s, u"Imported tags: 1"_s}
                                    << QStringList {u"fromIE"_s, u"Work"_s};
        // Rating tags add up to 3 additional tags: fromIE, Rating3 from the first entry and
        // Rating10 from the second entry's A.
        QTest::newRow("powermarks ratings")
            << u"--powermarks"_s << QStringList {u"--ratings"_s}
            << QStringList {u"Created bookmarks: 2"_s, u"Additionally created tags: 3"_s}
            << QStringList {u"fromIE"_s, u"Rating3"_s, u"Work"_s};
    }
    void otherKinds()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, extraArgs);
        QFETCH(QStringList, outLines);
        QFETCH(QStringList, tagsOfFirst);
        // Each source: https://first.example/ filed under Work (tagged Work in PowerMarks), and
        // https://second.example/ at the top.
        QString source;
        if (kind == u"--favorites"_s) {
            source = path(u"Favorites"_s);
            QVERIFY(QDir().mkpath(source + u"/Work"_s));
            QVERIFY(writeWholeFile(source + u"/Work/First.url"_s, "[InternetShortcut]\nURL=https://first.example/\n"));
            QVERIFY(writeWholeFile(source + u"/Second.url"_s, "[InternetShortcut]\nURL=https://second.example/\n"));
        } else if (kind == u"--opera"_s) {
            // The trash folder and the bookmark inside it are skipped, and the note counts that
            // one bookmark.
            source = writeTemp(m_dir->path(), u"opera6.adr"_s,
                "Opera Hotlist version 2.0\nOptions: encoding = utf8, version=3\n\n#FOLDER\n\tNAME=Work\n\n#URL\n"
                "\tNAME=First\n\tURL=https://first.example/\n\n-\n\n#URL\n\tNAME=Second\n"
                "\tURL=https://second.example/\n\n#FOLDER\n\tNAME=Trash\n\tTRASH FOLDER=YES\n\n#URL\n"
                "\tNAME=Gone\n\tURL=https://gone.example/\n\n-\n");
        } else if (kind == u"--places"_s) {
            source = path(u"places.sqlite"_s);
            // The builder lives only inside this branch, so it is destroyed before the import
            // opens the file.
            PlacesDbBuilder b(source);
            const qint64 work = b.folder(PlacesDbBuilder::kMenu, u"Work"_s);
            b.bookmark(work, b.place(u"https://first.example/"_s), u"First"_s);
            b.bookmark(PlacesDbBuilder::kToolbar, b.place(u"https://second.example/"_s), u"Second"_s);
        } else if (kind == u"--chromium"_s) {
            // Written with single quotes to avoid escaping, then turned into the double quotes
            // that JSON needs.
            source = writeTemp(m_dir->path(), u"Bookmarks"_s,
                "{'roots': {'bookmark_bar': {'type': 'folder', 'children': [{'type': 'folder', 'name': 'Work', "
                "'children': [{'type': 'url', 'name': 'First', 'url': 'https://first.example/'}]}]}, "
                "'other': {'type': 'folder', 'children': [{'type': 'url', 'name': 'Second', "
                "'url': 'https://second.example/'}]}}}"_ba.replace('\'', '"'));
        } else {
            // The keyword "work" matches the tagged keyword Work without regard to case. "other"
            // is not tagged and gives no tag.
            source = writeTemp(m_dir->path(), u"pm.html"_s,
                "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n<!--Powermarks Format 3.5-->\n<!--kword=[Work]-->\n<DL><p>\n"
                "<DT><A HREF=\"https://first.example/\">First</A>\n<DD><!--KEYWORDS-->work other"
                "<!--mdata=[x][0][0][0][0][0][0][0][0][0][0][3]--><BR>\n"
                "<DT><A "
                "HREF=\"https://second.example/\">Second</A>\n<DD><!--mdata=[x][0][0][0][0][0][0][0][0][0][0][A]-->"
                "<BR>\n</DL>\n");
        }
        const QString file = path(u"new.xzbt"_s);
        const CliRun r = zbt(QStringList {u"import"_s, file, kind, source, u"--tag"_s, u"fromIE"_s} + extraArgs);
        QCOMPARE(r.err, QString());
        QCOMPARE(r.code, 0);
        // Lines are checked for presence only, not for their order. QVERIFY2 prints the whole
        // output when a line is missing.
        const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        for (const QString &line : std::as_const(outLines))
            QVERIFY2(lines.contains(line), qPrintable(r.out));
        TDM dm;
        QVERIFY(dm.xmlLoadData(true, file, kNoId).ok());
        const auto bms = bookmarksByUrl(dm);
        QCOMPARE(bms.size(), 2);
        QCOMPARE(bms.value(u"https://first.example/"_s).tags, tagsOfFirst);
    }

    void usage_data()
    {
        QTest::addColumn<QStringList>("args");
        // Each row is malformed: arguments missing, two source options, --tag without a value, an
        // unknown option, or --ratings with a kind other than --powermarks.
        QTest::newRow("nothing") << QStringList {u"import"_s};
        QTest::newRow("no source") << QStringList {u"import"_s, u"f.xzbt"_s};
        QTest::newRow("no file") << QStringList {u"import"_s, u"--netscape"_s, u"x.html"_s};
        QTest::newRow("two sources") << QStringList {u"import"_s, u"f"_s, u"--netscape"_s, u"a"_s, u"--data"_s, u"b"_s};
        QTest::newRow("tag without value") << QStringList {u"import"_s, u"f"_s, u"--netscape"_s, u"a"_s, u"--tag"_s};
        QTest::newRow("unknown option") << QStringList {u"import"_s, u"f"_s, u"--netscape"_s, u"a"_s, u"--x"_s};
        QTest::newRow("ratings for another kind")
            << QStringList {u"import"_s, u"f"_s, u"--opera"_s, u"a"_s, u"--ratings"_s};
        QTest::newRow("two new kinds") << QStringList {
            u"import"_s, u"f"_s, u"--places"_s, u"a"_s, u"--chromium"_s, u"b"_s};
    }
    void usage()
    {
        QFETCH(QStringList, args);
        const CliRun r = zbt(args);
        // A usage error exits with code 2 and prints the usage text on stderr.
        QCOMPARE(r.code, 2);
        QVERIFY(r.err.startsWith(u"usage: zbt import"_s));
    }
};

QTEST_GUILESS_MAIN(tst_zbtimport)
#include "tst_zbtimport.moc"
