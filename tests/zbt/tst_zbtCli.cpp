// The command-line tool, run as users run it.
#include "zbtTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
using Run = ProgramRun;

Run zbt(const QStringList &args)
{
    return runProgram(QStringLiteral(ZBT_BIN), args);
}

// The file has an active filter set, one saved filter set "f" and one assign set. The third
// bookmark names tag 9, which is not declared, so loading asks a question about it. info therefore
// reports 3 bookmarks with 3 distinct tag combinations, and 1 filter set, because the active one
// is not counted among the saved sets.
const QByteArray kFile
    = "<?xml version=\"1.0\"?><zorbithBookmarks><header><title>Zorbith data file</title>"
      "<filterSet title=\"activeFilterset\"><tag>1</tag></filterSet><filterSet title=\"f\"><tag>2</tag></filterSet>"
      "<assignSet title=\"a\"><tag>1</tag></assignSet></header>"
      "<tags><tag id=\"1\"><title>a</title></tag><tag id=\"2\"><title>b</title></tag></tags><bookmarks>"
      "<bookmark href=\"http://1/\"><tag>1</tag></bookmark><bookmark "
      "href=\"http://2/\"><tag>1</tag><tag>2</tag></bookmark>"
      "<bookmark href=\"http://3/\"><tag>9</tag></bookmark></bookmarks></zorbithBookmarks>";

// Saved sets of several shapes, a non-ASCII tag and the recycle-bin tag.
const QByteArray kSetsFile
    = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><zorbithBookmarks><header><title>Zorbith data file</title>"
      "<filterSet title=\"activeFilterset\"><tag>1</tag></filterSet>"
      "<filterSet title=\"Work &amp; play\"><tag>2</tag><tag>1</tag></filterSet>"
      "<filterSet title=\"mixed\"><tag AON=\"NOT\">3</tag><SetItem AON=\"OR\"><tag>1</tag><tag>2</tag></SetItem>"
      "</filterSet><assignSet title=\" spaced \"><tag>1</tag><tag>3</tag></assignSet></header><tags>"
      "<tag id=\"1\"><title>Alpha</title></tag><tag id=\"2\"><title>beta</title></tag>"
      "<tag id=\"3\"><title>\xc3\x84rger</title></tag>"
      "<tag id=\"4\"><title>Recycle Bin</title><isRecBinTag>True</isRecBinTag></tag></tags><bookmarks>"
      "<bookmark href=\"http://1/\"><tag>1</tag><tag>2</tag></bookmark>"
      "<bookmark href=\"http://2/\"><tag>3</tag></bookmark>"
      "<bookmark href=\"http://3/\"><tag>1</tag></bookmark>"
      "<bookmark href=\"http://4/\"><tag>4</tag><tag>2</tag></bookmark></bookmarks></zorbithBookmarks>";
} // namespace

class tst_zbtCli : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

private Q_SLOTS:
    void info()
    {
        const QString f = m_dir.filePath(u"a.xzbt"_s);
        QVERIFY(writeWholeFile(f, kFile));
        const Run r = zbt({u"info"_s, f});
        QCOMPARE(r.code, 0);
        QCOMPARE(r.out, u"bookmarks: 3\ntags: 2\nkeysets: 3\nfilterSets: 1\nassignSets: 1\n"_s);
        // The unknown tag of the third bookmark was asked about and answered OK.
        QVERIFY(r.err.contains(u"TagID: 9"_s));
    }

    // --cancel answers the loading question negatively. The run still exits 0, and the question
    // text appears on standard error.
    void cancelAnswersNegatively()
    {
        const QString f = m_dir.filePath(u"c.xzbt"_s);
        QVERIFY(writeWholeFile(f, kFile));
        const Run r = zbt({u"--cancel"_s, u"info"_s, f});
        QCOMPARE(r.code, 0);
        QVERIFY(r.out.startsWith(u"bookmarks: 3\n"_s)); // Cancel stops after the bookmark that asked
        QVERIFY(r.err.contains(u"Continue loading?"_s));
    }

    // After the resave, info reports the same counts and standard error stays empty: the saved
    // copy no longer triggers the unknown-tag question.
    void resave()
    {
        const QString f = m_dir.filePath(u"r.xzbt"_s);
        const QString out = m_dir.filePath(u"r2.xzbt"_s);
        QVERIFY(writeWholeFile(f, kFile));
        QCOMPARE(zbt({u"resave"_s, f, out}).code, 0);
        const Run again = zbt({u"info"_s, out});
        QCOMPARE(again.code, 0);
        QCOMPARE(again.out, u"bookmarks: 3\ntags: 2\nkeysets: 3\nfilterSets: 1\nassignSets: 1\n"_s);
        QVERIFY(again.err.isEmpty());
    }

    void tagsAndSections()
    {
        const QString f = m_dir.filePath(u"s.xzbt"_s);
        QVERIFY(writeWholeFile(f,
            "<zorbithBookmarks><header><title>Zorbith data file</title></header><tags>"
            "<tag id=\"1\"><title>web</title></tag><tag id=\"2\"><title>Art</title><top/></tag>"
            "<tag id=\"3\"><title>zen</title><assigned>2020-01-01</assigned></tag></tags><bookmarks>"
            "<bookmark href=\"http://a/\"><title>A</title><tag>1</tag><tag>3</tag></bookmark>"
            "<bookmark href=\"http://b/\"><title>B</title><tag>2</tag></bookmark>"
            "<bookmark href=\"http://c/\"><title>C</title><tag>1</tag><tag>3</tag></bookmark>"
            "<bookmark href=\"http://d/\"><title>D</title></bookmark></bookmarks></zorbithBookmarks>"));
        Run r = zbt({u"tags"_s, f});
        QCOMPARE(r.code, 0);
        // Each line gives a tag name and two counts, tab-separated; web and zen each sit on two
        // bookmarks, A and C.
        QCOMPARE(r.out, u"Art\t1\t1\nweb\t2\t2\nzen\t2\t2\n"_s);
        QCOMPARE(zbt({u"tags"_s, f, u"--order"_s, u"top"_s}).out, u"Art\t1\t1\nweb\t2\t2\nzen\t2\t2\n"_s);
        // A top tag that is not first A to Z: the top order puts it first, then the others A to Z.
        const QString topFile = m_dir.filePath(u"top.xzbt"_s);
        QVERIFY(writeWholeFile(topFile,
            "<zorbithBookmarks><header><title>Zorbith data file</title></header><tags>"
            "<tag id=\"1\"><title>web</title></tag><tag id=\"2\"><title>Art</title></tag>"
            "<tag id=\"3\"><title>zen</title><top/></tag></tags><bookmarks>"
            "<bookmark href=\"http://a/\"><title>A</title><tag>1</tag><tag>3</tag></bookmark>"
            "<bookmark href=\"http://b/\"><title>B</title><tag>2</tag></bookmark></bookmarks></zorbithBookmarks>"));
        // Without --order the tags come A to Z, even though zen is the top tag.
        QCOMPARE(zbt({u"tags"_s, topFile}).out, u"Art\t1\t1\nweb\t1\t1\nzen\t1\t1\n"_s);
        QCOMPARE(zbt({u"tags"_s, topFile, u"--order"_s, u"top"_s}).out, u"zen\t1\t1\nArt\t1\t1\nweb\t1\t1\n"_s);
        QCOMPARE(zbt({u"tags"_s, f, u"--order"_s, u"assigned"_s}).out.split(u'\n').first(), u"zen\t2\t2"_s);
        // The tag name after "assoc:" is matched ignoring case. Only zen shares bookmarks with
        // web, so it is the only line.
        QCOMPARE(zbt({u"tags"_s, f, u"--order"_s, u"assoc:WEB"_s}).out, u"zen\t2\t2\n"_s);
        // An unknown tag after "assoc:" gives exit code 1.
        QCOMPARE(zbt({u"tags"_s, f, u"--order"_s, u"assoc:nope"_s}).code, 1);

        r = zbt({u"list"_s, f, u"--sections"_s, u"--search"_s, u"a"_s, u"--in"_s, u"title"_s});
        QCOMPARE(r.code, 0);
        // Only title A contains "a"; its section web + zen holds two bookmarks, A and C, hence "(1
        // of 2)".
        QCOMPARE(r.out, u"## web + zen (1 of 2)\nhttp://a/\tA\tweb+zen\n"_s);
        r = zbt({u"list"_s, f, u"--sections"_s});
        // The three sections are untagged (D), Art (B), and web + zen (A and C).
        QCOMPARE(r.out.count(u"## "_s), 3);
        QVERIFY(r.out.startsWith(u"## \nhttp://d/"_s)); // the untagged section sorts first
        QVERIFY(r.out.indexOf(u"## Art"_s) < r.out.indexOf(u"## web + zen"_s));
    }

    void tagCommand()
    {
        const QString f = m_dir.filePath(u"t.xzbt"_s);
        QVERIFY(writeWholeFile(f, kFile));
        const QString before = readWholeFile(f);
        // Unknown tag or address: an error, the file untouched.
        QCOMPARE(zbt({u"tag"_s, f, u"--add"_s, u"new"_s, u"--url"_s, u"http://1/"_s}).code, 1);
        QCOMPARE(zbt({u"tag"_s, f, u"--add"_s, u"b"_s, u"--url"_s, u"http://nope/"_s}).code, 1);
        QCOMPARE(readWholeFile(f), before);

        QCOMPARE(zbt({u"tag"_s, f, u"--add"_s, u"new"_s, u"--create"_s, u"--url"_s, u"HTTP://1"_s}).code, 0);
        // A bookmark without a title is listed with its address in parentheses in the title
        // column.
        QCOMPARE(zbt({u"list"_s, f, u"--and"_s, u"new"_s}).out, u"http://1/\t(http://1/)\ta+new\n"_s);
        QVERIFY(QFileInfo::exists(m_dir.filePath(u"t.BackupOnSave1.xzbt"_s))); // the previous file kept
        // The tag name "A" matches tag a ignoring case, and it is removed from both bookmarks, so
        // the count of bookmarks with tag a drops to 0.
        QCOMPARE(
            zbt({u"tag"_s, f, u"--remove"_s, u"A"_s, u"--url"_s, u"http://1/"_s, u"--url"_s, u"http://2/"_s}).code, 0);
        QCOMPARE(zbt({u"list"_s, f, u"--and"_s, u"a"_s, u"--count"_s}).out, u"0\n"_s);
    }

    void takeCommand()
    {
        const QString f = m_dir.filePath(u"take.xzbt"_s);
        QVERIFY(writeWholeFile(f,
            "<zorbithBookmarks><header><title>Zorbith data file</title></header><tags>"
            "<tag id=\"1\"><title>a</title></tag></tags><bookmarks>"
            "<bookmark href=\"http://s.example/\"><title>Mine</title><comment>notes</comment><tag>1</tag></bookmark>"
            "</bookmarks></zorbithBookmarks>"));
        const QString before = readWholeFile(f);
        // No address, or a blank one: an error and the file untouched.
        for (const QStringList &args : {QStringList {u"take"_s, f}, QStringList {u"take"_s, f, u"--url"_s, u"  "_s}}) {
            const Run r = zbt(args);
            QCOMPARE(r.code, 1);
            QVERIFY(!r.err.isEmpty());
            QVERIFY(r.out.isEmpty());
        }
        QCOMPARE(readWholeFile(f), before);

        // An address that is not stored creates a bookmark; the reply names the kind of change
        // made.
        Run r = zbt({u"take"_s, f, u"--url"_s, u"https://n.example/p?x=1&y=2"_s, u"--tags"_s, u"b+c"_s});
        QCOMPARE(r.code, 0);
        QCOMPARE(r.out, u"new 2\n"_s);
        QCOMPARE(zbt({u"list"_s, f, u"--and"_s, u"b"_s}).out,
            u"https://n.example/p?x=1&y=2\t(https://n.example/p?x=1&y=2)\tb+c\n"_s);
        // Stored address, "+" tags: added; the stored title and comment stay.
        r = zbt({u"take"_s, f, u"--url"_s, u"HTTP://S.EXAMPLE"_s, u"--tags"_s, u"+x"_s, u"--comment"_s, u""_s});
        QCOMPARE(r.out, u"added-tags 1\n"_s);
        QCOMPARE(zbt({u"list"_s, f, u"--and"_s, u"x"_s}).out, u"HTTP://S.EXAMPLE\tMine\ta+x\n"_s);
        QVERIFY(readWholeFile(f).contains(u"<comment>notes</comment>"_s));
        // Without "+": tags added as well, a real new title wins, the new comment is appended.
        r = zbt({u"take"_s, f, u"--url"_s, u"http://s.example/"_s, u"--title"_s, u"Better"_s, u"--tags"_s, u"y"_s,
            u"--comment"_s, u"more"_s});
        QCOMPARE(r.out, u"edited 1\n"_s);
        QCOMPARE(zbt({u"list"_s, f, u"--and"_s, u"y"_s}).out, u"http://s.example/\tBetter\ta+x+y\n"_s);
        // The file is loaded directly because list does not show comments.
        TDM dm;
        QVERIFY(dm.xmlLoadData(true, f, kNoId).ok());
        QCOMPARE(dm.BM(dm.locateURL(u"http://s.example/"_s)).comment, u"notes\r\n\r\nmore"_s);
        // Still 2 bookmarks: taking a stored address never adds a new one.
        QCOMPARE(zbt({u"info"_s, f}).out.split(u'\n').first(), u"bookmarks: 2"_s);
    }

    void sets()
    {
        const QString f = m_dir.filePath(u"sets.xzbt"_s);
        QVERIFY(writeWholeFile(f, kSetsFile));
        Run r = zbt({u"sets"_s, f});
        QCOMPARE(r.code, 0);
        // Filter sets are listed without the active one. Rows are joined by " + ", OR groups are
        // put in parentheses and NOT rows are prefixed. The rows are printed in an order other
        // than the stored one, as "mixed" shows with its NOT row last.
        QCOMPARE(r.out, u"Work & play\tAlpha + beta\nmixed\t(Alpha OR beta) + NOT \u00c4rger\n"_s);
        r = zbt({u"sets"_s, f, u"--assign"_s});
        QCOMPARE(r.code, 0);
        // The assign set's title keeps its leading and trailing spaces.
        QCOMPARE(r.out, u" spaced \tAlpha + \u00c4rger\n"_s);
        // No saved sets: nothing at all.
        const QString none = m_dir.filePath(u"none.xzbt"_s);
        QVERIFY(writeWholeFile(none, kFile));
        r = zbt({u"sets"_s, none, u"--assign"_s});
        QCOMPARE(r.code, 0);
        // kFile's only assign set, "a", holds the single tag a.
        QCOMPARE(r.out, u"a\ta\n"_s);
        // With the assign set removed, the output is completely empty, not even a blank line.
        QVERIFY(writeWholeFile(none, QByteArray(kFile).replace("<assignSet title=\"a\"><tag>1</tag></assignSet>", "")));
        r = zbt({u"sets"_s, none, u"--assign"_s});
        QCOMPARE(r.code, 0);
        QVERIFY(r.out.isEmpty());
        // A missing file argument and an unknown option are both usage errors, code 2.
        QCOMPARE(zbt({u"sets"_s}).code, 2);
        QCOMPARE(zbt({u"sets"_s, f, u"--bogus"_s}).code, 2);
    }

    void tagRename_data()
    {
        QTest::addColumn<QString>("oldName");
        QTest::addColumn<QString>("newName");
        // The tag rows of kSetsFile are Alpha, beta, Ärger and Recycle Bin. The two-byte rows show
        // that the length limit counts letters, not bytes: 40 "ä" are 80 UTF-8 bytes and still
        // pass, while 41 fail. A name may differ from its own old name only in case, but not from
        // another tag's name.
        QTest::addColumn<QString>("stored"); // empty: refused
        QTest::newRow("unknown tag") << u"gamma"_s << u"Gamma"_s << QString();
        QTest::newRow("one letter after trimming") << u"alpha"_s << u"  b "_s << QString();
        QTest::newRow("41 letters") << u"alpha"_s << QString(41, u'x') << QString();
        QTest::newRow("40 letters of two bytes") << u"alpha"_s << QString(40, u'\u00e4') << QString(40, u'\u00e4');
        QTest::newRow("41 letters of two bytes") << u"alpha"_s << QString(41, u'\u00e4') << QString();
        QTest::newRow("another tag, other case") << u"alpha"_s << u"BETA"_s << QString();
        QTest::newRow("own name, other case") << u"alpha"_s << u"ALPHA"_s << u"ALPHA"_s;
        QTest::newRow("non-ASCII old name, any case") << u"\u00e4RGER"_s << u"Anger"_s << u"Anger"_s;
        QTest::newRow("recycle bin as old") << u"recycle bin"_s << u"Trash"_s << QString();
        QTest::newRow("recycle bin as new") << u"beta"_s << u"RECYCLE BIN"_s << QString();
        QTest::newRow("trimmed new name") << u"beta"_s << u"  Gamma  "_s << u"Gamma"_s;
    }

    void tagRename()
    {
        QFETCH(QString, oldName);
        QFETCH(QString, newName);
        QFETCH(QString, stored);
        const QString f = m_dir.filePath(u"rename.xzbt"_s);
        QVERIFY(writeWholeFile(f, kSetsFile));
        // A refused rename must leave exactly these bytes in the file.
        const QByteArray before = kSetsFile;
        const QString countBefore = zbt({u"list"_s, f, u"--count"_s}).out;
        const Run r = zbt({u"tag-rename"_s, f, oldName, newName});
        if (stored.isEmpty()) {
            QCOMPARE(r.code, 1);
            QVERIFY(r.err.startsWith(u"zbt: "_s));
            QFile file(f);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), before);
            return;
        }
        QCOMPARE(r.code, 0);
        QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
        QVERIFY(readWholeFile(f).contains(u"<title>"_s + stored + u"</title>"_s));
        // Assignments, saved sets and the current filter keep the tag under its new name.
        QCOMPARE(zbt({u"list"_s, f, u"--count"_s}).out, countBefore);
        const Run tags = zbt({u"tags"_s, f});
        QVERIFY2(tags.out.contains(stored + u"\t"_s), qPrintable(tags.out));
        // The count under the new name is compared with the count under the old name in the backup
        // written by the save.
        QCOMPARE(zbt({u"list"_s, f, u"--and"_s, stored, u"--count"_s}).out,
            zbt({u"list"_s, m_dir.filePath(u"rename.BackupOnSave1.xzbt"_s), u"--and"_s, oldName, u"--count"_s}).out);
        const QString sets = zbt({u"sets"_s, f}).out + zbt({u"sets"_s, f, u"--assign"_s}).out;
        // The spelling of the old tag as stored in kSetsFile, since the data rows give the old
        // name in other cases. The contains checks are case-sensitive, so the "own name, other
        // case" row is also checked for the new spelling replacing the old one.
        const QString plainOld = oldName == u"alpha"_s ? u"Alpha"_s
            : oldName == u"beta"_s                     ? u"beta"_s
                                                       : u"\u00c4rger"_s;
        QVERIFY2(sets.contains(stored) && !sets.contains(plainOld), qPrintable(sets));
    }

    void deleteCommand()
    {
        const QString f = m_dir.filePath(u"del.xzbt"_s);
        // Tag 9 is swapped for the declared tag 2, so loading asks no question.
        const QByteArray file = QByteArray(kFile).replace("<tag>9</tag>", "<tag>2</tag>");
        QVERIFY(writeWholeFile(f, file));
        // The directory listing is taken before the command, so the test can check that a refused
        // command writes no backup or other file beside the data file.
        const QStringList beside = QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden);
        // One unknown address refuses the whole command: the file byte for byte, nothing new beside it.
        Run r = zbt({u"delete"_s, f, u"--url"_s, u"http://1/"_s, u"--url"_s, u"http://nope/"_s});
        QCOMPARE(r.code, 1);
        QVERIFY(r.err.contains(u"http://nope/"_s));
        QCOMPARE(readWholeFile(f).toUtf8(), file);
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), beside);

        // Into the recycle bin, found ignoring case and the trailing "/": other tags kept, the bin tag created.
        r = zbt({u"delete"_s, f, u"--url"_s, u"HTTP://2"_s});
        QCOMPARE(r.code, 0);
        QCOMPARE(readWholeFile(m_dir.filePath(u"del.BackupOnSave1.xzbt"_s)).toUtf8(), file);
        QCOMPARE(zbt({u"list"_s, f, u"--and"_s, u"Recycle Bin"_s}).out, u"http://2/\t(http://2/)\ta+b+Recycle Bin\n"_s);
        // Bookmarks in the recycle bin are still counted, so the total stays at 3.
        QCOMPARE(zbt({u"info"_s, f}).out.split(u'\n').first(), u"bookmarks: 3"_s);
        // For good.
        QCOMPARE(zbt({u"delete"_s, f, u"--url"_s, u"http://1/"_s, u"--for-good"_s}).code, 0);
        QCOMPARE(zbt({u"info"_s, f}).out.split(u'\n').first(), u"bookmarks: 2"_s);
        // After the delete for good, a search for the address finds nothing.
        QCOMPARE(zbt({u"list"_s, f, u"--search"_s, u"http://1/"_s, u"--in"_s, u"url"_s, u"--count"_s}).out, u"0\n"_s);
    }

    void deleteTagCommand()
    {
        const QString f = m_dir.filePath(u"dt.xzbt"_s);
        const QByteArray file = "<zorbithBookmarks><header><title>Zorbith data file</title>"
                                "<filterSet title=\"activeFilterset\"><tag>1</tag></filterSet>"
                                "<filterSet title=\"keep\"><tag>1</tag><tag>3</tag></filterSet></header><tags>"
                                "<tag id=\"1\"><title>Äpfel</title></tag><tag id=\"2\"><title>Recycle Bin</title>"
                                "<isRecBinTag/></tag><tag id=\"3\"><title>x1</title></tag></tags><bookmarks>"
                                "<bookmark href=\"http://a/\"><tag>1</tag></bookmark>"
                                "<bookmark href=\"http://b/\"><tag>1</tag><tag>2</tag></bookmark>"
                                "<bookmark href=\"http://c/\"><tag>3</tag></bookmark></bookmarks></zorbithBookmarks>";
        QVERIFY(writeWholeFile(f, file));
        const QStringList beside = QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden);
        // An unknown tag, and the recycle-bin tag in any case, are refused without output.
        for (const QString &refused : {u"nope"_s, u"recycle BIN"_s}) {
            const Run r = zbt({u"delete-tag"_s, f, refused});
            QCOMPARE(r.code, 1);
            QVERIFY(r.out.isEmpty());
        }
        QCOMPARE(readWholeFile(f).toUtf8(), file);
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), beside);

        // Case ignored beyond ASCII; the carriers counted with the one in the recycle bin.
        const Run r = zbt({u"delete-tag"_s, f, u"äPFEL"_s});
        QCOMPARE(r.code, 0);
        const QString first = r.out.split(u'\n').first();
        static const QRegularExpression number(u"\\d+"_s);
        // The first line has exactly one number, and it is 2: bookmark a plus bookmark b, which is
        // in the bin.
        QCOMPARE(first.count(number), 1);
        QCOMPARE(number.match(first).captured(), u"2"_s);
        // The bin tag now has no other bookmarks counted, and x1 keeps its one bookmark.
        QCOMPARE(zbt({u"tags"_s, f}).out, u"Recycle Bin\t0\t0\nx1\t1\t1\n"_s);
        QCOMPARE(zbt({u"list"_s, f, u"--and"_s, u"Recycle Bin"_s}).out, u"http://b/\t(http://b/)\tRecycle Bin\n"_s);
        TDM dm;
        QVERIFY(dm.xmlLoadData(true, f, kNoId).ok());
        // The active filter held only the deleted tag, so it is empty. The saved set "keep" loses
        // that tag and keeps the x1 row.
        QVERIFY(dm.currentFilterSet.rows.isEmpty());
        QCOMPARE(dm.savedFilterSets.size(), 1);
        QCOMPARE(dm.savedFilterSets.first().rows.size(), 1);
    }

    void copyCommand_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("expected");
        // Within the output, records and lines are separated by CRLF and only the last line ends
        // in "\n". The title kinds put a blank line between records. A bookmark without a comment
        // still gets an empty "Comment: " line, and the tags are printed as "web + zen " with a
        // trailing space, even where they were stored in the other order.
        QTest::newRow("url") << u"url"_s << u"http://a/\r\nhttp://c/\n"_s;
        QTest::newRow("title") << u"title"_s << u"A\r\n\r\nC\n"_s;
        QTest::newRow("title-url") << u"title-url"_s << u"A\r\nhttp://a/\r\n\r\nC\r\nhttp://c/\n"_s;
        QTest::newRow("all") << u"all"_s
                             << u"A\r\nhttp://a/\r\nComment: n1\r\nTags: web + zen \r\n\r\n"
                                "C\r\nhttp://c/\r\nComment: \r\nTags: web + zen \n"_s;
    }

    void copyCommand()
    {
        QFETCH(QString, kind);
        QFETCH(QString, expected);
        const QString f = m_dir.filePath(u"copy.xzbt"_s);
        const QByteArray file = "<zorbithBookmarks><header><title>Zorbith data file</title></header><tags>"
                                "<tag id=\"1\"><title>web</title></tag><tag id=\"2\"><title>zen</title></tag></tags>"
                                "<bookmarks><bookmark href=\"http://a/\"><title>A</title><comment>n1</comment>"
                                "<tag>1</tag><tag>2</tag></bookmark>"
                                "<bookmark href=\"http://b/\"><title>B</title></bookmark>"
                                "<bookmark href=\"http://c/\"><title>C</title><tag>2</tag><tag>1</tag></bookmark>"
                                "</bookmarks></zorbithBookmarks>";
        QVERIFY(writeWholeFile(f, file));
        // --and web selects A and C; B has no tags and is left out.
        const Run r = zbt({u"copy"_s, f, u"--kind"_s, kind, u"--and"_s, u"web"_s});
        QCOMPARE(r.code, 0);
        QCOMPARE(r.out, expected);
        QCOMPARE(readWholeFile(f).toUtf8(), file); // changes nothing
        // Both web bookmarks also carry zen, so --not zen leaves nothing.
        QCOMPARE(zbt({u"copy"_s, f, u"--kind"_s, u"url"_s, u"--and"_s, u"web"_s, u"--not"_s, u"zen"_s}).out, QString());
        // An unknown kind is a usage error, code 2.
        QCOMPARE(zbt({u"copy"_s, f, u"--kind"_s, u"urls"_s}).code, 2);
    }

    void errors_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        // "@" names a file in the temporary directory, which errors() fills in before the run.
        QTest::newRow("missing") << QStringList {u"info"_s, u"/nonexistent/x.xzbt"_s} << 1;
        QTest::newRow("garbage") << QStringList {u"info"_s, u"@garbage"_s} << 1;
        QTest::newRow("unwritable out") << QStringList {u"resave"_s, u"@good"_s, u"/nonexistent/dir/o.xzbt"_s} << 1;
        QTest::newRow("no command") << QStringList {} << 2;
        QTest::newRow("unknown command") << QStringList {u"frobnicate"_s} << 2;
    }

    void errors()
    {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        // Both files are rewritten for every row, so no row depends on an earlier one. "good" is
        // kFile with tag 9 replaced by the declared tag 2.
        QVERIFY(writeWholeFile(m_dir.filePath(u"garbage"_s), "\x01\x02 not <xml"));
        QVERIFY(writeWholeFile(m_dir.filePath(u"good"_s), QByteArray(kFile).replace("<tag>9</tag>", "<tag>2</tag>")));
        for (QString &a : args)
            if (a.startsWith(u'@'))
                a = m_dir.filePath(a.mid(1));
        const Run r = zbt(args);
        QCOMPARE(r.code, code);
        // Every error row prints nothing on standard output and something on standard error.
        QVERIFY(r.out.isEmpty());
        QVERIFY(!r.err.isEmpty());
        if (code == 1) { // one line, naming the tool
            QVERIFY(r.err.startsWith(u"zbt: "_s));
            QCOMPARE(r.err.count(u'\n'), 1);
        }
    }
};

QTEST_GUILESS_MAIN(tst_zbtCli)
#include "tst_zbtCli.moc"
