// zbt list: the filter engine run from the command line as the main window runs it outside the Properties tab.
#include "zbtTestSupport.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
using Run = ProgramRun;

// Runs the program built at ZBT_BIN with the given arguments and hands back its exit code and
// captured stdout and stderr.
Run zbt(const QStringList &args)
{
    return runProgram(QStringLiteral(ZBT_BIN), args);
}

// Expected output lines are URL, title and tags, tab-separated. Tags are joined with '+' in name
// order ignoring case, so "news" prints before "Work" even though Work was created first.
const QString kA = u"http://a.example/\tAlpha News\tnews+Work\n"_s;
const QString kB = u"http://b.example/\tBeta\tHome\n"_s;
const QString kC = u"http://c.example/\tGamma\tWork\n"_s;
// A bookmark with no tags still keeps the trailing tab before its newline.
const QString kD = u"http://d.example/\tDelta words\t\n"_s;
const QString kE = u"http://e.example/\tEpsilon\tRecycle Bin+Work\n"_s;
} // namespace

class tst_zbtList : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    QString m_file;

private Q_SLOTS:
    // Builds one store shared by every test: five bookmarks, three plain tags and the recycle-bin
    // tag, saved to a temporary file before any test runs.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        TDM dm;
        StoreBuilder sb(dm);
        const TId work = sb.tag(u"Work"_s);
        const TId home = sb.tag(u"Home"_s);
        const TId news = sb.tag(u"news"_s);
        const TId bin = dm.newKW(u"Recycle Bin"_s, true, true, 0, 0, 0, {});
        // Ids out of A-to-Z order on purpose; the bookmark in the bin has the highest id.
        dm.newBM(kNoId, dm.newKS({work, news}), u"Alpha News"_s, u"http://a.example/"_s, {}, 0, 0, 0, 0);
        dm.newBM(kNoId, dm.newKS({home}), u"Beta"_s, u"http://b.example/"_s, {}, 0, 0, 0, 0);
        dm.newBM(kNoId, dm.newKS({work}), u"Gamma"_s, u"http://c.example/"_s, {}, 0, 0, 0, 0);
        dm.newBM(kNoId, dm.newKS({}), u"Delta words"_s, u"http://d.example/"_s, u"see alpha"_s, 0, 0, 0, 0);
        // Epsilon carries Work but sits in the bin, so every Work-based view below must leave it
        // out unless the bin is asked for.
        dm.newBM(kNoId, dm.newKS({work, bin}), u"Epsilon"_s, u"http://e.example/"_s, {}, 0, 0, 0, 0);
        // With no tag options, list applies this filter, giving Alpha and Gamma.
        dm.setTagAsFilterTag(work, false, TFilterGroup::And, -1); // the file's active filter set
        m_file = m_dir.filePath(u"list.xzbt"_s);
        QVERIFY(dm.xmlSaveData(false, m_file).ok);
    }

    void list_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("out");
        // Epsilon is left out here despite having Work, because it is in the bin.
        QTest::newRow("active filter set of the file") << QStringList {} << kA + kC;
        // The home view shows every bookmark outside the bin, tagged or not, including Delta.
        QTest::newRow("home") << QStringList {u"--home"_s} << kA + kB + kC + kD;
        QTest::newRow("AND, name ignoring case") << QStringList {u"--and"_s, u"WORK"_s} << kA + kC;
        QTest::newRow("tag options replace the file's filter") << QStringList {u"--and"_s, u"home"_s} << kB;
        QTest::newRow("OR pair") << QStringList {u"--or"_s, u"home"_s, u"--or"_s, u"news"_s} << kA + kB;
        // A lone OR tag has no partner, so it filters exactly as an AND tag would.
        QTest::newRow("single OR is AND") << QStringList {u"--or"_s, u"news"_s} << kA;
        QTest::newRow("AND NOT") << QStringList {u"--and"_s, u"work"_s, u"--not"_s, u"news"_s} << kC;
        // Only Beta and Delta lack Work. Epsilon also lacks nothing here but stays hidden in the
        // bin.
        QTest::newRow("NOT leaves the bin out") << QStringList {u"--not"_s, u"work"_s} << kB + kD;
        QTest::newRow("recycle-bin view") << QStringList {u"--and"_s, u"recycle bin"_s} << kE;
        // Delta's comment matches "alpha", but Delta lacks Work, so the file's filter drops it.
        QTest::newRow("search under the file's filter") << QStringList {u"--search"_s, u"alpha"_s} << kA;
        QTest::newRow("search all areas") << QStringList {u"--home"_s, u"--search"_s, u"alpha"_s} << kA + kD;
        QTest::newRow("search title only")
            << QStringList {u"--home"_s, u"--search"_s, u"alpha"_s, u"--in"_s, u"title"_s} << kA;
        QTest::newRow("search comment only")
            << QStringList {u"--home"_s, u"--search"_s, u"alpha"_s, u"--in"_s, u"comment"_s} << kD;
        // Epsilon's tags contain "Work" too, but the bin keeps it out of the result.
        QTest::newRow("search tags") << QStringList {u"--home"_s, u"--search"_s, u"work"_s, u"--in"_s, u"tags,url"_s}
                                     << kA + kC;
        // Every word must match: "ex" hits every URL, but only Delta's title has "words".
        QTest::newRow("two words") << QStringList {u"--home"_s, u"--search"_s, u"ex words"_s} << kD;
        // "lpha" only matches inside "Alpha", so requiring whole words matches nothing.
        QTest::newRow("words only") << QStringList {u"--home"_s, u"--search"_s, u"lpha"_s, u"--words-only"_s}
                                    << QString();
        QTest::newRow("without words only") << QStringList {u"--home"_s, u"--search"_s, u"lpha"_s} << kA + kD;
        // The trailing stars mark a substring pattern, overriding the words-only switch.
        QTest::newRow("stars switch words only off")
            << QStringList {u"--home"_s, u"--search"_s, u"lpha**"_s, u"--words-only"_s} << kA + kD;
        QTest::newRow("count") << QStringList {u"--home"_s, u"--count"_s} << u"4\n"_s;
        // With no tag options the count is taken under the file's Work filter, where nothing
        // matches "zzz".
        QTest::newRow("count of none") << QStringList {u"--search"_s, u"zzz"_s, u"--count"_s} << u"0\n"_s;
    }
    void list()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, out);
        // Every case reads the same saved file, so cases cannot affect one another.
        const Run r = zbt(QStringList {u"list"_s, m_file} + args);
        QCOMPARE(r.err, QString());
        QCOMPARE(r.code, 0);
        QCOMPARE(r.out, out);
    }

    void errors_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("err");
        // "@" stands for the saved file's path and is swapped in before the run. Exit code 1 marks
        // a failure on valid syntax, and 2 marks a command-line error.
        QTest::newRow("unknown tag") << QStringList {u"list"_s, u"@"_s, u"--and"_s, u"nosuch"_s} << 1
                                     << u"zbt: unknown tag: nosuch"_s;
        QTest::newRow("missing file") << QStringList {u"list"_s, u"/nonexistent/x.xzbt"_s} << 1 << u"file not found"_s;
        QTest::newRow("no file") << QStringList {u"list"_s} << 2 << u"usage"_s;
        QTest::newRow("missing value") << QStringList {u"list"_s, u"@"_s, u"--and"_s} << 2 << u"needs a value"_s;
        QTest::newRow("bad area") << QStringList {u"list"_s, u"@"_s, u"--in"_s, u"body"_s} << 2
                                  << u"unknown search area"_s;
        QTest::newRow("unknown option") << QStringList {u"list"_s, u"@"_s, u"--fast"_s} << 2 << u"--fast"_s;
    }
    void errors()
    {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        QFETCH(QString, err);
        args.replaceInStrings(u"@"_s, m_file);
        const Run r = zbt(args);
        QCOMPARE(r.code, code);
        // Only a substring of stderr is checked, and the full text is printed if the check fails.
        QVERIFY2(r.err.contains(err), qPrintable(r.err));
        QCOMPARE(r.out, QString());
    }

    void infoAndResaveStillWork()
    {
        const Run r = zbt({u"info"_s, m_file});
        QCOMPARE(r.code, 0);
        // Five keysets come from the five newKS calls. The Work filter set on the store does not
        // count among the filter sets.
        QCOMPARE(r.out, u"bookmarks: 5\ntags: 4\nkeysets: 5\nfilterSets: 0\nassignSets: 0\n"_s);
    }
};

QTEST_GUILESS_MAIN(tst_zbtList)
#include "tst_zbtList.moc"
