// Registering as the pzbt: handler: the Exec quoting of the desktop entry, when a user entry is needed, and
// that xdg-mime is asked for exactly the pzbt scheme.
#include "platform/zbtSchemeHandler.h"
#include "support/zbtFakePlatform.h"
#include "support/zbtTestSupport.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class tst_zbtSchemeHandler : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void execArgument_data();
    void execArgument();
    void installedEntryServes_data();
    void installedEntryServes();
    void buildTreeWritesUserEntryThenXdgMime();
    void installedProgramOnlyRunsXdgMime();
    void xdgMimeFailureReported();
};

// Plain paths stay as they are. A space or an ampersand adds quotes, and a percent sign is doubled
// without adding quotes.
void tst_zbtSchemeHandler::execArgument_data()
{
    QTest::addColumn<QString>("arg");
    QTest::addColumn<QString>("exec");
    QTest::newRow("plain path") << u"/home/u/zb/bin/zorbith"_s << u"/home/u/zb/bin/zorbith"_s;
    QTest::newRow("space") << u"/home/u/my apps/zorbith"_s << u"\"/home/u/my apps/zorbith\""_s;
    // In the file: a backslash before ", `, $ and \ inside the quotes, then every backslash doubled.
    QTest::newRow("quote and dollar") << u"/a\"b$c/zorbith"_s << u"\"/a\\\\\"b\\\\$c/zorbith\""_s;
    QTest::newRow("backslash") << u"/a\\b/zorbith"_s << u"\"/a\\\\\\\\b/zorbith\""_s;
    // Doubling keeps %u from being read as a field code.
    QTest::newRow("percent doubled") << u"/a%u/zorbith"_s << u"/a%%u/zorbith"_s;
    QTest::newRow("ampersand") << u"/a&b/zorbith"_s << u"\"/a&b/zorbith\""_s;
}

void tst_zbtSchemeHandler::execArgument()
{
    QFETCH(QString, arg);
    QTEST(desktopExecArgument(arg), "exec");
}

// An entry serves only if it exists, its data folder is listed in xdgDataDirs, and portable mode
// is off. Rows 1 and 3 show that the folders may be listed with or without a trailing slash.
void tst_zbtSchemeHandler::installedEntryServes_data()
{
    QTest::addColumn<bool>("entryThere");
    QTest::addColumn<QString>("dataDirs");
    QTest::addColumn<bool>("portable");
    QTest::addColumn<bool>("serves");
    QTest::newRow("installed in a data folder") << true << u"/usr/local/share/:/usr/share/"_s << false << true;
    QTest::newRow("prefix not a data folder") << true << u"/usr/share"_s << false << false;
    QTest::newRow("build tree: no entry") << false << u"/usr/local/share:/usr/share"_s << false << false;
    QTest::newRow("portable mode") << true << u"/usr/local/share:/usr/share"_s << true << false;
}

void tst_zbtSchemeHandler::installedEntryServes()
{
    QFETCH(bool, entryThere);
    QFETCH(QString, dataDirs);
    QFETCH(bool, portable);
    // Only paths inserted into files exist on the fake file system.
    FakeFileSystem fs;
    if (entryThere)
        fs.files.insert(u"/usr/local/share/applications/zorbith.desktop"_s);
    THandlerPlaces p;
    p.programPath = u"/usr/local/bin/zorbith"_s;
    p.installedShareFolder = u"/usr/local/share/zorbith/"_s;
    p.xdgDataDirs = dataDirs.split(u':');
    p.portableMode = portable;
    // The global function is called with :: because this slot has the same name.
    QTEST(::installedEntryServes(p, fs), "serves");
}

// In a build tree no installed entry exists, so a user entry is written under
// xdgDataHome/applications, and xdg-mime is run after it.
void tst_zbtSchemeHandler::buildTreeWritesUserEntryThenXdgMime()
{
    QTemporaryDir dir;
    THandlerPlaces p;
    p.programPath = dir.filePath(u"my build/bin/zorbith"_s);
    p.installedShareFolder = dir.filePath(u"my build/share/zorbith/"_s);
    p.xdgDataHome = dir.filePath(u"xdg/"_s);
    p.xdgDataDirs = {u"/usr/share"_s};
    RealFileSystem fs;
    FakeProcessRunner runner;
    const THandlerResult r = registerPzbtHandler(p, fs, runner);
    QVERIFY2(r.ok, qPrintable(r.error));
    QCOMPARE(r.userEntry, dir.filePath(u"xdg/applications/zorbith.desktop"_s));
    const QString entry = readWholeFile(r.userEntry);
    // The path holds a space, so Exec quotes it. %u passes the opened address as one argument.
    QVERIFY(entry.contains(u"\nExec=\""_s + p.programPath + u"\" %u\n"_s));
    QVERIFY(entry.contains(u"\nMimeType=x-scheme-handler/pzbt;\n"_s));
    // Only the pzbt scheme, as an argument list.
    QCOMPARE(runner.calls,
        (QList<QStringList> {{u"xdg-mime"_s, u"default"_s, u"zorbith.desktop"_s, u"x-scheme-handler/pzbt"_s}}));
    // The validator is optional. Without it the test ends after the checks above.
    const QString validator = QStandardPaths::findExecutable(u"desktop-file-validate"_s);
    if (validator.isEmpty())
        return;
    QProcess v;
    v.setProcessChannelMode(QProcess::MergedChannels);
    v.start(validator, {r.userEntry});
    QVERIFY(v.waitForFinished(20000));
    const QString out = QString::fromLocal8Bit(v.readAll());
    // The validator fails the test by its exit code or by reporting any error in its output.
    QVERIFY2(v.exitCode() == 0 && !out.contains(u"error"_s), qPrintable(out));
}

// The entry exists in /usr/share/applications, a listed data folder, so only xdg-mime runs. No
// user entry is written, and the applications folder is not even created.
void tst_zbtSchemeHandler::installedProgramOnlyRunsXdgMime()
{
    QTemporaryDir dir;
    FakeFileSystem fs;
    fs.files.insert(u"/usr/share/applications/zorbith.desktop"_s);
    THandlerPlaces p;
    p.programPath = u"/usr/bin/zorbith"_s;
    p.installedShareFolder = u"/usr/share/zorbith/"_s;
    p.xdgDataHome = dir.filePath(u"xdg/"_s);
    p.xdgDataDirs = {u"/usr/share/"_s};
    FakeProcessRunner runner;
    const THandlerResult r = registerPzbtHandler(p, fs, runner);
    QVERIFY(r.ok);
    QVERIFY(r.userEntry.isEmpty());
    QVERIFY(!QFileInfo::exists(dir.filePath(u"xdg/applications"_s)));
    QCOMPARE(runner.calls.size(), 1);
}

void tst_zbtSchemeHandler::xdgMimeFailureReported()
{
    QTemporaryDir dir;
    THandlerPlaces p;
    p.programPath = u"/x/zorbith"_s;
    p.xdgDataHome = dir.filePath(u"xdg/"_s);
    RealFileSystem fs;
    FakeProcessRunner runner;
    // A nonzero exit code from the only command must turn into a failed result.
    runner.exitCode = 2;
    const THandlerResult r = registerPzbtHandler(p, fs, runner);
    QVERIFY(!r.ok);
    // The error starts with the command line joined by spaces.
    QVERIFY(r.error.startsWith(u"xdg-mime default zorbith.desktop x-scheme-handler/pzbt"_s));
    QVERIFY(r.error.contains(u"failed"_s));
}

QTEST_GUILESS_MAIN(tst_zbtSchemeHandler)
#include "tst_zbtSchemeHandler.moc"
