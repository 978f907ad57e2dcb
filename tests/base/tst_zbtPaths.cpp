// Path choice and command-line parsing, with a fake file system.
#include "base/zbtPaths.h"
#include "support/zbtTestSupport.h"

#include <QTest>

using namespace Qt::StringLiterals;

class tst_zbtPaths : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { QTest::failOnWarning(QRegularExpression(u".*"_s)); }
    void split_data();
    void split();
    void commandLine_data();
    void commandLine();
    void settingsPortable();
    void settingsUserFolderCreated();
    void settingsIniParameter();
    void settingsPredecessor();
    void defaultNameFirstStart();
    void defaultNameUniqueBesideExisting();
    void defaultNameNoUserFolder();
    void defaultNameKeepsDataExtension();
    void defaultNameXcrkBecomesXzbtUnique();
    void portableCompactExpand();
    void portableMovedProgramFolder();
    void expandAcceptsSlashAndBackslash();
    void notPortableUnchanged();
    void newDataFileNameForPredecessor();
};

// Fixed program and application-data folders, each ending in '/', used as the base of every path
// the tests expect.
static TAppPaths ctxFor(bool portable = false)
{
    TAppPaths c;
    c.portableMode = portable;
    c.programFolder = u"/opt/zorbith/"_s;
    c.appDataFolder = u"/home/ann/.local/share/"_s;
    return c;
}

void tst_zbtPaths::split_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("ext");
    // The folder keeps its trailing separator and the extension keeps its dot; only the last dot
    // of the file name starts the extension.
    QTest::newRow("plain") << u"bookmarks.xzbt"_s << QString() << u"bookmarks"_s << u".xzbt"_s;
    QTest::newRow("unix") << u"/a/b/bookmarks.xzbt"_s << u"/a/b/"_s << u"bookmarks"_s << u".xzbt"_s;
    QTest::newRow("windows") << u"C:\\d\\x.y.xml"_s << u"C:\\d\\"_s << u"x.y"_s << u".xml"_s;
    QTest::newRow("marker") << u"[AppPath]\\bookmarks.xzbt"_s << u"[AppPath]\\"_s << u"bookmarks"_s << u".xzbt"_s;
    // A dot in the folder part is not taken as an extension.
    QTest::newRow("no ext") << u"/a.b/file"_s << u"/a.b/"_s << u"file"_s << QString();
}

void tst_zbtPaths::split()
{
    QFETCH(QString, path);
    QFETCH(QString, folder);
    QFETCH(QString, name);
    QFETCH(QString, ext);
    const TSplitName s = splitFileName(path);
    QCOMPARE(s.folder, folder);
    QCOMPARE(s.name, name);
    QCOMPARE(s.ext, ext);
}

void tst_zbtPaths::commandLine_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("portable");
    QTest::addColumn<bool>("newFile");
    QTest::addColumn<QString>("ini");
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("hasCommand");
    QTest::newRow("none") << QStringList() << false << false << QString() << QString() << false;
    // Options are matched case-insensitively.
    QTest::newRow("-p -nf") << QStringList {u"-P"_s, u"-nf"_s} << true << true << QString() << QString() << false;
    // Arguments are percent-decoded before they are matched as options.
    QTest::newRow("encoded -p") << QStringList {u"%2Dp"_s} << true << false << QString() << QString() << false;
    // The value after -ini is taken raw, without percent-decoding.
    QTest::newRow("-ini undecoded") << QStringList {u"-ini"_s, u"/tmp/a%20b+c.ini"_s} << false << false
                                    << u"/tmp/a%20b+c.ini"_s << QString() << false;
    // A trailing -ini with no value gives no ini path.
    QTest::newRow("-ini last") << QStringList {u"-ini"_s} << false << false << QString() << QString() << false;
    // The word after -ini is always taken as its value, even when it looks like an option.
    QTest::newRow("ini value not an option")
        << QStringList {u"-ini"_s, u"-p"_s} << false << false << u"-p"_s << QString() << false;
    // The "pzbt:" prefix is matched case-insensitively; the rest is percent-decoded, but '+' stays
    // a plus.
    QTest::newRow("command decoded, plus kept") << QStringList {u"PZBT:%3Cto%20url=%22a+b%22/%3E"_s} << false << false
                                                << QString() << u"<to url=\"a+b\"/>"_s << true;
    // When several commands are given, the last one is kept.
    QTest::newRow("last command wins") << QStringList {u"pzbt:<sp/>"_s, u"x"_s, u"pzbt:<sm/>"_s} << false << false
                                       << QString() << u"<sm/>"_s << true;
    // A blank command is still a command, kept with its spaces.
    QTest::newRow("blank command") << QStringList {u"pzbt:   "_s} << false << false << QString() << u"   "_s << true;
    // Percent sequences are decoded as UTF-8.
    QTest::newRow("utf8 title") << QStringList {u"pzbt:<to title=\"%C3%A4\"/>"_s} << false << false << QString()
                                << u"<to title=\"ä\"/>"_s << true;
    QTest::newRow("others ignored") << QStringList {u"--help"_s, u"file.xzbt"_s} << false << false << QString()
                                    << QString() << false;
}

void tst_zbtPaths::commandLine()
{
    QFETCH(QStringList, args);
    QFETCH(bool, portable);
    QFETCH(bool, newFile);
    QFETCH(QString, ini);
    QFETCH(QString, command);
    QFETCH(bool, hasCommand);
    const TCommandLine c = parseCommandLine(args);
    QCOMPARE(c.portable, portable);
    QCOMPARE(c.newFile, newFile);
    QCOMPARE(c.iniPath.value_or(QString()), ini);
    // has_value is checked separately from the text so an absent command and an empty one stay
    // distinct.
    QCOMPARE(c.startCommand.has_value(), hasCommand);
    QCOMPARE(c.startCommand.value_or(QString()), command);
}

void tst_zbtPaths::settingsPortable()
{
    FakeFileSystem fs;
    // Portable mode puts the settings beside the program; no settings file exists yet, so this is
    // a first run.
    const auto c = chooseSettingsPath(ctxFor(true), {}, fs, [] { return true; });
    QCOMPARE(c.settingsPath, u"/opt/zorbith/Zorbith.ini"_s);
    QCOMPARE(c.ownPath, c.settingsPath);
    QVERIFY(c.firstRun);
    QVERIFY(fs.dirs.isEmpty()); // no user folder in portable mode
}

void tst_zbtPaths::settingsUserFolderCreated()
{
    FakeFileSystem fs;
    fs.files.insert(u"/home/ann/.local/share/Zorbith/Zorbith.ini"_s);
    bool asked = false;
    // The user folder under the application-data folder is created; with no predecessor folder
    // present the callback is never asked.
    const auto c = chooseSettingsPath(ctxFor(), {}, fs, [&] { return asked = true; });
    QVERIFY(fs.dirs.contains(u"/home/ann/.local/share/Zorbith/"_s));
    QCOMPARE(c.settingsPath, u"/home/ann/.local/share/Zorbith/Zorbith.ini"_s);
    QVERIFY(!c.firstRun);
    QVERIFY(!asked);
}

void tst_zbtPaths::settingsIniParameter()
{
    FakeFileSystem fs;
    TCommandLine cmd;
    cmd.iniPath = u"/tmp/t/my.ini"_s;
    // A missing -ini file does not replace the candidate.
    auto c = chooseSettingsPath(ctxFor(), cmd, fs, [] { return false; });
    QCOMPARE(c.settingsPath, u"/home/ann/.local/share/Zorbith/Zorbith.ini"_s);
    QVERIFY(c.firstRun);
    fs.files.insert(u"/tmp/t/my.ini"_s);
    c = chooseSettingsPath(ctxFor(), cmd, fs, [] { return false; });
    QCOMPARE(c.settingsPath, u"/tmp/t/my.ini"_s);
    QCOMPARE(c.ownPath, u"/tmp/t/my.ini"_s);
    QVERIFY(!c.firstRun);
}

void tst_zbtPaths::settingsPredecessor()
{
    FakeFileSystem fs;
    fs.dirs.insert(u"/home/ann/.local/share/crannock/"_s);
    fs.files.insert(u"/home/ann/.local/share/crannock/crannock.ini"_s);
    int asked = 0;
    // With a predecessor folder holding its ini file, the callback is asked once; on yes the
    // settings are read from there, while ownPath stays the own file for later saves.
    auto c = chooseSettingsPath(ctxFor(), {}, fs, [&] {
        ++asked;
        return true;
    });
    QCOMPARE(asked, 1);
    QCOMPARE(c.settingsPath, u"/home/ann/.local/share/crannock/crannock.ini"_s);
    QCOMPARE(c.ownPath, u"/home/ann/.local/share/Zorbith/Zorbith.ini"_s);
    QVERIFY(c.predecessor);
    QVERIFY(!c.firstRun);
    c = chooseSettingsPath(ctxFor(), {}, fs, [&] {
        ++asked;
        return false;
    });
    // On no, the own path is used and the run counts as a first run.
    QCOMPARE(c.settingsPath, u"/home/ann/.local/share/Zorbith/Zorbith.ini"_s);
    QVERIFY(!c.predecessor);
    QVERIFY(c.firstRun);
    // Yes, but no crannock.ini in that folder.
    fs.files.clear();
    c = chooseSettingsPath(ctxFor(), {}, fs, [&] { return true; });
    QVERIFY(!c.predecessor);
    QVERIFY(c.firstRun);
}

void tst_zbtPaths::defaultNameFirstStart()
{
    FakeFileSystem fs;
    fs.dirs.insert(u"/home/ann/.local/share/Zorbith/"_s);
    // On a first start with the user folder present, the data file goes there as bookmarks.xzbt.
    QCOMPARE(defaultDataFileName(ctxFor(), u"(none)"_s, fs), u"/home/ann/.local/share/Zorbith/bookmarks.xzbt"_s);
}

void tst_zbtPaths::defaultNameUniqueBesideExisting()
{
    FakeFileSystem fs;
    fs.dirs.insert(u"/home/ann/.local/share/Zorbith/"_s);
    fs.files.insert(u"/home/ann/.local/share/Zorbith/bookmarks.xzbt"_s);
    // Taken names get a number appended, starting at 1.
    QCOMPARE(defaultDataFileName(ctxFor(), u"(none)"_s, fs), u"/home/ann/.local/share/Zorbith/bookmarks1.xzbt"_s);
    fs.files.insert(u"/home/ann/.local/share/Zorbith/bookmarks1.xzbt"_s);
    QCOMPARE(defaultDataFileName(ctxFor(), u"(none)"_s, fs), u"/home/ann/.local/share/Zorbith/bookmarks2.xzbt"_s);
}

void tst_zbtPaths::defaultNameNoUserFolder()
{
    FakeFileSystem fs;
    // Without a user folder, the program folder is used.
    QCOMPARE(defaultDataFileName(ctxFor(), u"(none)"_s, fs), u"/opt/zorbith/bookmarks.xzbt"_s);
    // "(none)" is compared exactly.
    QCOMPARE(defaultDataFileName(ctxFor(), u"(None)"_s, fs), u"(None).xzbt"_s);
}

void tst_zbtPaths::defaultNameKeepsDataExtension()
{
    FakeFileSystem fs;
    fs.files.insert(u"/data/mine.XML"_s);
    // An existing file with another extension is kept, and a missing .xzbt name is kept as it is.
    QCOMPARE(defaultDataFileName(ctxFor(), u"/data/mine.XML"_s, fs), u"/data/mine.XML"_s);
    QCOMPARE(defaultDataFileName(ctxFor(), u"/data/gone.xzbt"_s, fs), u"/data/gone.xzbt"_s);
}

void tst_zbtPaths::defaultNameXcrkBecomesXzbtUnique()
{
    FakeFileSystem fs;
    fs.files.insert(u"/data/old.xcrk"_s);
    // A .xcrk name gets the .xzbt extension and is then made unique.
    QCOMPARE(defaultDataFileName(ctxFor(), u"/data/old.xcrk"_s, fs), u"/data/old.xzbt"_s);
    fs.files.insert(u"/data/old.xzbt"_s);
    QCOMPARE(defaultDataFileName(ctxFor(), u"/data/old.xcrk"_s, fs), u"/data/old1.xzbt"_s);
}

void tst_zbtPaths::portableCompactExpand()
{
    FakeFileSystem fs;
    fs.dirs.insert(u"/home/ann/.local/share/Zorbith/"_s); // never used in portable mode
    const TAppPaths c = ctxFor(true);
    const QString d = defaultDataFileName(c, u"(none)"_s, fs);
    // In portable mode the name is stored relative to the program folder behind the "[AppPath]\"
    // marker.
    QCOMPARE(d, u"[AppPath]\\bookmarks.xzbt"_s);
    QCOMPARE(expandAppPath(c, d), u"/opt/zorbith/bookmarks.xzbt"_s);
    QCOMPARE(compactAppPath(c, u"/opt/zorbith/data/b.xzbt"_s), u"[AppPath]\\data/b.xzbt"_s);
    // Paths outside the program folder are kept relative through "../".
    QCOMPARE(compactAppPath(c, u"/opt/other/b.xzbt"_s), u"[AppPath]\\../other/b.xzbt"_s);
    QCOMPARE(expandAppPath(c, u"[AppPath]\\../other/b.xzbt"_s), u"/opt/other/b.xzbt"_s);
    // A compact path stays compact.
    QCOMPARE(compactAppPath(c, u"[AppPath]\\bookmarks.xzbt"_s), u"[AppPath]\\bookmarks.xzbt"_s);
    // Uniqueness works on the expanded name.
    fs.files.insert(u"/opt/zorbith/bookmarks.xzbt"_s);
    QCOMPARE(defaultDataFileName(c, u"(none)"_s, fs), u"[AppPath]\\bookmarks1.xzbt"_s);
}

void tst_zbtPaths::portableMovedProgramFolder()
{
    TAppPaths c = ctxFor(true);
    const QString stored = compactAppPath(c, u"/opt/zorbith/bookmarks.xzbt"_s);
    // A compact path follows the program folder when it moves.
    c.programFolder = u"/media/stick/zorbith/"_s;
    QCOMPARE(expandAppPath(c, stored), u"/media/stick/zorbith/bookmarks.xzbt"_s);
}

void tst_zbtPaths::expandAcceptsSlashAndBackslash()
{
    const TAppPaths c = ctxFor(true);
    QCOMPARE(expandAppPath(c, u"[AppPath]/bookmarks.xzbt"_s), u"/opt/zorbith/bookmarks.xzbt"_s);
    QCOMPARE(expandAppPath(c, u"[AppPath]\\data\\sub\\b.xzbt"_s), u"/opt/zorbith/data/sub/b.xzbt"_s);
    // Both separators are accepted, and "." and ".." are resolved.
    QCOMPARE(expandAppPath(c, u"[AppPath]\\.\\x\\..\\b.xzbt"_s), u"/opt/zorbith/b.xzbt"_s);
}

void tst_zbtPaths::notPortableUnchanged()
{
    const TAppPaths c = ctxFor(false);
    // Outside portable mode, neither compacting nor expanding changes the path.
    QCOMPARE(compactAppPath(c, u"/opt/zorbith/b.xzbt"_s), u"/opt/zorbith/b.xzbt"_s);
    QCOMPARE(expandAppPath(c, u"[AppPath]\\b.xzbt"_s), u"[AppPath]\\b.xzbt"_s);
}

void tst_zbtPaths::newDataFileNameForPredecessor()
{
    FakeFileSystem fs;
    const TAppPaths c = ctxFor();
    // Without the own user folder, the new file stays in the predecessor folder with the .xzbt
    // extension.
    QCOMPARE(newDataFileNameFor(c, u"/home/ann/.local/share/crannock/data.xcrk"_s, fs),
        u"/home/ann/.local/share/crannock/data.xzbt"_s);
    fs.dirs.insert(u"/home/ann/.local/share/Zorbith/"_s);
    // Once the own folder exists, a file from the predecessor folder moves there.
    QCOMPARE(newDataFileNameFor(c, u"/home/ann/.local/share/crannock/data.xcrk"_s, fs),
        u"/home/ann/.local/share/Zorbith/data.xzbt"_s);
    fs.files.insert(u"/home/ann/.local/share/Zorbith/data.xzbt"_s);
    // .crk is converted as well, and the result is made unique in the target folder.
    QCOMPARE(newDataFileNameFor(c, u"/home/ann/.local/share/crannock/data.crk"_s, fs),
        u"/home/ann/.local/share/Zorbith/data1.xzbt"_s);
    // Files outside the predecessor folder keep their location.
    QCOMPARE(newDataFileNameFor(c, u"/elsewhere/data.crk"_s, fs), u"/elsewhere/data.xzbt"_s);
}

QTEST_GUILESS_MAIN(tst_zbtPaths)
#include "tst_zbtPaths.moc"
