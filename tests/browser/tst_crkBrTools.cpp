// Browser definitions, slots, title rules, argument building, the history and session readers, and opening
// with fake processes, windows and launcher.

#include "base/zbtIniFile.h"
#include "base/zbtOptions.h"
#include "base/zbtSafeFile.h"
#include "browser/crkBrTools.h"
#include "store/crkDB.h"
#include "zbtFakeBrowserOs.h"
#include "zbtTestSupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <lz4.h>
#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace {
// Returns the SHA-256 of the whole file, or an empty array when it cannot be opened. The history
// test compares hashes taken before and after reading to show that the reader leaves the database
// and its write-ahead log byte for byte unchanged.
QByteArray fileHash(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Runs one or more SQL statements through sqlite3_exec and prints SQLite's message as a warning on
// failure. Because init() turns every warning into a failure, a bad statement fails the test even
// where the result is not checked.
bool exec(sqlite3 *db, const char *sql)
{
    char *msg = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &msg);
    if (rc != SQLITE_OK)
        qWarning("sqlite: %s", msg);
    sqlite3_free(msg);
    return rc == SQLITE_OK;
}

// Builds the byte layout that readMozLz4 expects. It starts with an 8-byte header: the seven
// characters plus their terminating zero byte. Next comes the uncompressed size as four
// little-endian bytes at offsets 8 to 11, then one raw LZ4 block. firefoxSessionFaults tampers
// with exactly these offsets.
QByteArray mozLz4(const QByteArray &json)
{
    // The buffer is sized to LZ4's worst case so compression cannot run out of room. It is cut to
    // the real compressed length afterwards.
    QByteArray block(LZ4_compressBound(int(json.size())), Qt::Uninitialized);
    const int n = LZ4_compress_default(json.constData(), block.data(), int(json.size()), int(block.size()));
    block.truncate(n);
    QByteArray out("mozLz40", 8);
    const quint32 size = quint32(json.size());
    // Byte i holds bits 8i to 8i+7 of the size. For example, a 300-byte text gives the bytes 0x2c,
    // 0x01, 0x00, 0x00.
    for (int i = 0; i < 4; ++i)
        out.append(char((size >> (8 * i)) & 0xff));
    return out + block;
}

// Fills only the type, nickname and program path of a slot and leaves every other field at its
// default. Tests set the active flag and the methods themselves.
TBrowserData brSlot(const QString &type, const QString &nick, const QString &exe)
{
    TBrowserData d;
    d.typeName = type;
    d.nickname = nick;
    d.exePath = exe;
    return d;
}

// Lists entries starting with "history-" in the private temporary folder, hidden ones included.
// The Chromium history tests expect this list to be empty after each read.
QStringList historyLeftovers()
{
    const QString base = SafeFile::privateTempFolder();
    return QDir(base).entryList({u"history-*"_s}, QDir::AllEntries | QDir::Hidden);
}

// Holds two browser types. Fox has a shell template for each of the three open kinds, the open
// methods Shell then DDE, and the Firefox reader. Chromey has only a title format and the Chrome
// reader.
const char kDefs[] = "[GeneralInfo]\nVersion=2\n\n"
                     "[Fox]\nexeName=fox\nDefaultNickname=Foxy\nTitleFormat=%PageTitle% - Fox\n"
                     "ShellParams_Open=%URL%\nShellParams_OpenNewT=-new-tab %URL%\n"
                     "ShellParams_OpenNewW=-new-window \"%URL%\"\nMethods_Open=Shell,DDE\nMethods_GetURL=Firefox\n"
                     "Comment1=one\n\n"
                     "[Chromey]\nexeName=chromey\nDefaultNickname=Chr\nTitleFormat=%PageTitle% - Chromey\n"
                     "Methods_GetURL=Chrome\n";
} // namespace

// Qt Test runs the private slots in their declared order and calls init() before and cleanup()
// after each test function.
class tst_crkBrTools : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs once before any test, so every private temporary folder, including the one
    // historyLeftovers inspects, lies inside m_runtime. That folder is removed when the object is
    // destroyed.
    void initTestCase()
    {
        // The private temporary folder lives in the runtime folder.
        QVERIFY(m_runtime.isValid());
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
    }
    void init()
    {
        // Any warning printed during a test fails it. This includes the SQLite warnings from exec
        // and any warning the readers print on bad input.
        QTest::failOnWarning(QRegularExpression(u".*"_s));
        // Each test gets new hooks, which cleanup() destroys, so no test sees another's hook
        // state.
        m_hooks = std::make_unique<TestHooks>();
    }
    void cleanup() { m_hooks.reset(); }

    void extractPageTitle_data();
    void extractPageTitle();
    void pageTitleWithoutPlaceholder();
    void shellArguments_data();
    void shellArguments();
    void refusedAddresses_data();
    void refusedAddresses();
    void environmentInFileName();
    void ddeAnswer_data();
    void ddeAnswer();

    void menuTags_data();
    void menuTags();
    void definitionsFile();
    void definitionsGeneralInfoOnlyOrMissing();
    void shippedDefinitions();
    void slotsFromSettings();
    void autoSetBrowsersAndDetection();
    void transferOldSettings();

    void processAndWindowMatching();
    void chromiumHistoryWithWal();
    void chromiumHistoryFixtureSchema();
    void chromiumProfileFromLocalState();
    void firefoxSession();
    void firefoxSessionFaults();
    void readURLFromBrowserMethods();
    void safariPlists();

    void openRunningBrowser();
    void openStartsBrowserAndWaits();
    void openQueuedAndCancel();
    void openFailures();
    void openDefaultRule();

private:
    QTemporaryDir m_runtime;
    std::unique_ptr<TestHooks> m_hooks;
};

// The text before and after the placeholder must both match the window title. A window that does
// not match gives an empty string, while a format without a usable placeholder gives "(not
// found)". The placeholder is matched in any case, and a repeated suffix is removed only once,
// from the end.
void tst_crkBrTools::extractPageTitle_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("title");
    QTest::newRow("suffix") << u"%PageTitle% - Chromium"_s << u"News - Chromium"_s << u"News"_s;
    QTest::newRow("suffix twice: up to the last")
        << u"%PageTitle% - Chromium"_s << u"A - Chromium - Chromium"_s << u"A - Chromium"_s;
    QTest::newRow("suffix missing") << u"%PageTitle% - Chromium"_s << u"Something else"_s << QString();
    QTest::newRow("placeholder only") << u"%pagetitle%"_s << u"Whole title"_s << u"Whole title"_s;
    QTest::newRow("prefix only") << u"Fox: %PageTitle%"_s << u"Fox: Page"_s << u"Page"_s;
    QTest::newRow("empty format") << QString() << u"Page"_s << u"(not found)"_s;
    QTest::newRow("no placeholder") << u"Firefox"_s << u"Page"_s << u"(not found)"_s;
    QTest::newRow("em dash") << u"%PageTitle% — Mozilla Firefox"_s << u"Ä — Mozilla Firefox"_s << u"Ä"_s;
}

void tst_crkBrTools::extractPageTitle()
{
    QFETCH(QString, format);
    QFETCH(QString, window);
    QFETCH(QString, title);
    // The placeholder is passed in explicitly, so the free function works for any marker text.
    QCOMPARE(::extractPageTitle(format, window, kPageTitlePlaceholder), title);
}

void tst_crkBrTools::pageTitleWithoutPlaceholder()
{
    // A type without a usable format gives no title, so the address stands in for it.
    FakeBrowserOs os;
    TBrTools t(os.bundle);
    IniFile ini;
    ini.parse("[NoFormat]\nexeName=x\n[Fmt]\nTitleFormat=%PageTitle% - X\n");
    // The definitions are loaded straight from text. The slots name their sections through their
    // type names only.
    QVERIFY(t.defs.load(ini));
    t.brData[1].typeName = u"NoFormat"_s;
    t.brData[2].typeName = u"Fmt"_s;
    // Unlike the free function, which returns "(not found)", the slot version gives an empty
    // string when the type has no TitleFormat.
    QCOMPARE(t.pageTitleFromWindowTitle(1, u"Page - X"_s), QString());
    QCOMPARE(t.pageTitleFromWindowTitle(2, u"Page - X"_s), u"Page"_s);
    // The suffix " - X" matches and leaves "  Page  ", which is trimmed to "Page". The free
    // function's rows never show this trimming.
    QCOMPARE(t.pageTitleFromWindowTitle(2, u"  Page   - X"_s), u"Page"_s);
}

// The template is split into arguments, and the first placeholder is replaced by the whole address
// as a single argument that is never split again. Quotes around the placeholder disappear, and
// later placeholders stay as literal text. Without any placeholder the address is appended, and an
// empty template gives the address alone.
void tst_crkBrTools::shellArguments_data()
{
    QTest::addColumn<QString>("tmpl");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QStringList>("args");
    const QString a = u"http://x/y?a=1&b=2"_s;
    QTest::newRow("bare") << u"%URL%"_s << a << QStringList {a};
    QTest::newRow("option then address") << u"-new-tab %URL%"_s << a << QStringList {u"-new-tab"_s, a};
    QTest::newRow("quoted placeholder") << u"--new-window \"%URL%\""_s << a << QStringList {u"--new-window"_s, a};
    QTest::newRow("any case") << u"-url %url%"_s << a << QStringList {u"-url"_s, a};
    // A quote and an option-like word inside the address stay within its one argument, so the
    // browser receives no extra option.
    QTest::newRow("quote and option inside the address")
        << u"-new-tab %URL%"_s << u"http://x/\"a\" --evil"_s << QStringList {u"-new-tab"_s, u"http://x/\"a\" --evil"_s};
    QTest::newRow("spaces stay one argument") << u"\"%URL%\""_s << u"a b"_s << QStringList {u"a b"_s};
    QTest::newRow("only the first placeholder")
        << u"%URL% %URL%"_s << u"http://a/"_s << QStringList {u"http://a/"_s, u"%URL%"_s};
    QTest::newRow("no placeholder: address appended") << u"--incognito"_s << a << QStringList {u"--incognito"_s, a};
    QTest::newRow("empty template") << QString() << a << QStringList {a};
    // Placeholder text that belongs to the address itself is not expanded again.
    QTest::newRow("address with placeholder text")
        << u"%URL%"_s << u"http://a/%URL%"_s << QStringList {u"http://a/%URL%"_s};
}

void tst_crkBrTools::shellArguments()
{
    QFETCH(QString, tmpl);
    QFETCH(QString, address);
    QFETCH(QStringList, args);
    QCOMPARE(::shellArguments(tmpl, address), args);
}

// An address starting with a dash is refused, because a program would read it as an option. Dashes
// inside an address are accepted. Every control character is refused, including tab, line break,
// NUL, DEL (0x7f) and the C1 character 0x85. Spaces and non-ASCII letters are accepted.
void tst_crkBrTools::refusedAddresses_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("refused");
    QTest::newRow("plain") << u"https://example.org/a b"_s << false;
    QTest::newRow("leading dash") << u"--remote-debugging-port=1"_s << true;
    QTest::newRow("dash inside") << u"http://a-b/-c"_s << false;
    QTest::newRow("line break") << u"http://a/\nb"_s << true;
    QTest::newRow("tab") << u"http://a/\tb"_s << true;
    QTest::newRow("nul") << QString(u"http://a/"_s + QChar(0) + u"x"_s) << true;
    QTest::newRow("DEL") << QString(u"http://a/"_s + QChar(0x7f)) << true;
    QTest::newRow("C1 control") << QString(u"http://a/"_s + QChar(0x85)) << true;
    QTest::newRow("unicode") << u"http://ü.example/ä"_s << false;
}

void tst_crkBrTools::refusedAddresses()
{
    QFETCH(QString, address);
    QFETCH(bool, refused);
    QCOMPARE(isRefusedAddress(address), refused);
}

// Both the $NAME and ${NAME} forms are expanded; braces let text follow the name directly. An
// unset variable expands to nothing, so "$UNSET/b" becomes "/b". The variable set here stays in
// the process environment for the tests that run after this one.
void tst_crkBrTools::environmentInFileName()
{
    qputenv("ZBT_TEST_DIR", "/opt/x");
    QCOMPARE(expandEnvironment(u"$ZBT_TEST_DIR/bin/b"_s), u"/opt/x/bin/b"_s);
    QCOMPARE(expandEnvironment(u"${ZBT_TEST_DIR}b"_s), u"/opt/xb"_s);
    QCOMPARE(expandEnvironment(u"/usr/bin/b"_s), u"/usr/bin/b"_s);
    QCOMPARE(expandEnvironment(u"$ZBT_TEST_UNSET_VAR/b"_s), u"/b"_s);
}

// The answer is a list of quoted, comma-separated fields. The crkNS layout gives the address and,
// with the DDE method only, the title. crkIE gives only the address, and crkOpera removes the
// square brackets around its title. An answer without a separator, or an unknown layout, gives
// neither field.
void tst_crkBrTools::ddeAnswer_data()
{
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("title");
    const QString ns = u"\"http://a/\",\"Title A\",\"\""_s;
    QTest::newRow("crkNS DDE") << u"crkNS"_s << u"DDE"_s << ns << u"http://a/"_s << u"Title A"_s;
    QTest::newRow("crkNS DDEplus") << u"crkNS"_s << u"DDEplus"_s << ns << u"http://a/"_s << QString();
    QTest::newRow("crkIE") << u"crkIE"_s << u"DDE"_s << ns << u"http://a/"_s << QString();
    QTest::newRow("crkOpera") << u"crkOpera"_s << u"DDE"_s << u"\"http://o/\",\"[Opera Page]\",x"_s << u"http://o/"_s
                              << u"Opera Page"_s;
    QTest::newRow("no separator") << u"crkNS"_s << u"DDE"_s << u"\"http://a/\""_s << QString() << QString();
    QTest::newRow("unknown layout") << u"other"_s << u"DDE"_s << ns << QString() << QString();
}

void tst_crkBrTools::ddeAnswer()
{
    QFETCH(QString, layout);
    QFETCH(QString, method);
    QFETCH(QString, answer);
    QFETCH(QString, address);
    QFETCH(QString, title);
    QString a, t;
    cutDDEanswer(answer, layout, method, a, t);
    QCOMPARE(a, address);
    QCOMPARE(t, title);
}

// Tag 0 means the system default with kind 1, and a negative tag means the current tab (kind 1) of
// the slot with that magnitude. Small positive tags mean a new tab (kind 2), and tag 12 maps to
// slot 2 with kind 3 (new window). Tags 7, -6 and 16 lie outside the slot range and are refused.
void tst_crkBrTools::menuTags_data()
{
    QTest::addColumn<int>("tag");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("slot");
    QTest::addColumn<int>("kind");
    QTest::newRow("system default") << 0 << true << 0 << 1;
    QTest::newRow("current tab") << -3 << true << 3 << 1;
    QTest::newRow("new tab") << 5 << true << 5 << 2;
    QTest::newRow("new window") << 12 << true << 2 << 3;
    QTest::newRow("beyond the slots") << 7 << false << 0 << 0;
    QTest::newRow("negative beyond") << -6 << false << 0 << 0;
    QTest::newRow("window beyond") << 16 << false << 0 << 0;
}

void tst_crkBrTools::menuTags()
{
    QFETCH(int, tag);
    QFETCH(bool, ok);
    QFETCH(int, slot);
    QFETCH(int, kind);
    // Both outputs start at -1, so a success that never wrote them would fail the comparisons.
    int gotSlot = -1, gotKind = -1;
    QCOMPARE(slotAndKindFromMenuTag(tag, gotSlot, gotKind), ok);
    if (ok) {
        QCOMPARE(gotSlot, slot);
        QCOMPARE(gotKind, kind);
    }
}

void tst_crkBrTools::definitionsFile()
{
    TBrowserDefinitions defs;
    IniFile ini;
    // The type name is 30 characters long and is expected back cut to its first 20.
    const QString longName = QString(30, u'T');
    ini.parse("[GeneralInfo]\nexeName=no\n[Fox]\nexeName=fox\nDefaultNickname=" + QByteArray(30, 'n') + "\nComment1="
        + QByteArray(100, 'c') + "\nTitleFormat=%PageTitle% - Fox\n[" + longName.toUtf8() + "]\nexeName=long\n");
    QVERIFY(defs.load(ini));
    // GeneralInfo skipped; a type loaded again (any case) updates its row.
    QCOMPARE(defs.rows().size(), 2);
    // Nickname values of 30 characters are kept at 20, and Comment1 values of 100 characters are
    // kept at 80.
    QCOMPARE(defs.value(u"Fox"_s, u"DefaultNickname"_s).size(), 20);
    QCOMPARE(defs.value(u"Fox"_s, u"Comment1"_s).size(), 80);
    QCOMPARE(defs.rows().at(1).BrowserTyp, longName.left(20));
    IniFile again;
    // Loading "[fox]" updates the existing Fox row, because types match in any case. Only "New"
    // adds a row, and the row keeps its first spelling.
    again.parse("[fox]\nexeName=fox2\n[New]\n");
    QVERIFY(defs.load(again));
    QCOMPARE(defs.rows().size(), 3);
    QCOMPARE(defs.rows().at(0).BrowserTyp, u"Fox"_s);
    QCOMPARE(defs.value(u"FOX"_s, u"exeName"_s), u"fox2"_s);
    // The updated row holds only the keys of the new section, so the earlier TitleFormat is gone
    // rather than merged.
    QCOMPARE(defs.value(u"Fox"_s, u"TitleFormat"_s), QString());
    // The fallback value applies only to an unknown type. A known type with a missing key gives an
    // empty string.
    QCOMPARE(defs.value(u"Fox"_s, u"ShellParams_Open"_s, u"dflt"_s), QString()); // missing key: empty
    QCOMPARE(defs.value(u"Unknown"_s, u"exeName"_s, u"dflt"_s), u"dflt"_s);
    QCOMPARE(browserKeys().size(), 24 + 0); // the keys besides the type name and the path
    // Only the text before the first comma is used, with surrounding spaces trimmed.
    QCOMPARE(firstMethod(u" Shell , DDE"_s), u"Shell"_s);
}

void tst_crkBrTools::definitionsGeneralInfoOnlyOrMissing()
{
    QTemporaryDir dir;
    FakeMessages msgs;
    FakeBrowserOs os;
    TBrTools t(os.bundle);
    const QString only = dir.filePath(u"only.ini"_s);
    QVERIFY(writeWholeFile(only, "[GeneralInfo]\nVersion=2\n"));
    // A file with only the GeneralInfo section counts as read. It adds no rows and shows no
    // message.
    QVERIFY(t.readBrowserIni(only));
    QVERIFY(t.defs.rows().isEmpty());
    QVERIFY(msgs.shown.isEmpty());

    // A missing file fails and shows msgBrowsersIniNotFound with the file path in the text. An
    // empty file also fails and adds a second message.
    QVERIFY(!t.readBrowserIni(dir.filePath(u"missing.ini"_s)));
    QCOMPARE(msgs.keys(), QStringList {u"msgBrowsersIniNotFound"_s});
    QVERIFY(msgs.shown.first().text.contains(u"missing.ini"_s));
    const QString empty = dir.filePath(u"empty.ini"_s);
    QVERIFY(writeWholeFile(empty, ""));
    QVERIFY(!t.readBrowserIni(empty));
    QCOMPARE(msgs.shown.size(), 2);
}

// Checks the definitions file that ships with the program. Every type name must fit in 20
// characters, and every TitleFormat must contain the placeholder. Each shell template must put the
// address in exactly once, and every type's first open method must be Shell. The reader must be
// exactly Chrome or Firefox. A Firefox type, a Chromium type and an Opera entry must all be
// present.
void tst_crkBrTools::shippedDefinitions()
{
    const QString file = QStringLiteral(ZBT_SOURCE_DIR "/resources/zbtBrowsers.ini");
    TBrowserDefinitions defs;
    QVERIFY(defs.loadFile(file));
    bool firefox = false, chromium = false;
    for (const BrowserDefinition &d : defs.rows()) {
        QVERIFY2(d.BrowserTyp.size() <= 20, qPrintable(d.BrowserTyp));
        QVERIFY(d.value(u"TitleFormat"_s).contains(kPageTitlePlaceholder));
        for (const QString &k : {u"ShellParams_Open"_s, u"ShellParams_OpenNewT"_s, u"ShellParams_OpenNewW"_s}) {
            const QStringList args = ::shellArguments(d.value(k), u"http://a/"_s);
            QCOMPARE(args.count(u"http://a/"_s), 1);
        }
        QCOMPARE(firstMethod(d.value(u"Methods_Open"_s)), u"Shell"_s);
        QVERIFY(QStringList({u"Chrome"_s, u"Firefox"_s}).contains(d.value(u"Methods_GetURL"_s)));
        firefox = firefox || (d.BrowserTyp.contains(u"Firefox"_s) && d.value(u"exeName"_s) == u"firefox"_s);
        chromium = chromium || (d.BrowserTyp.contains(u"Chromium"_s) && d.value(u"exeName"_s) == u"chromium"_s);
    }
    QVERIFY(firefox);
    QVERIFY(chromium);
    QVERIFY(defs.indexOf(u"Opera"_s) >= 0);
}

void tst_crkBrTools::slotsFromSettings()
{
    QTemporaryDir dir;
    // Slot 1 points at a real file and slot 2 at a path that does not exist. The test relies on a
    // slot being active only when its program file exists.
    const QString exe = dir.filePath(u"fox"_s);
    QVERIFY(writeWholeFile(exe, "#!/bin/sh\n"));
    OptionSet opts;
    IniFile ini;
    ini.parse(("[Preferences]\nBrowser1Type=Fox\nBrowser1Path=" + exe.toUtf8()
        + "\nBrowser1Nickname=F\nBrowser1dfltOpen=3\nBrowser1MethodOpen=DDE\nBrowser1MethodgetURL=Firefox\n"
          "Browser2Type=Fox\nBrowser2Path=/nonexistent/fox\n"
          "Browser3Type=\nBrowser3Path="
        + exe.toUtf8() + "\nBrowser4Type=(none)\nOpenInBrowser=2\n"));
    // Slot 3 has an empty type and slot 4 has "(none)". Both are expected to end up as unused
    // slots.
    opts.restore(ini);
    TBrowserArray data;
    TAppPaths paths;
    // Besides filling the array, this call rewrites OpenInBrowser in opts when the chosen slot
    // cannot be used.
    arrayBrDataFromOpts(opts, paths, data);
    QVERIFY(data[1].active);
    QCOMPARE(data[1].dfltOpen, quint8(3));
    QCOMPARE(data[1].methodOpen, u"DDE"_s);
    QCOMPARE(data[1].methodGetURL, u"Firefox"_s);
    // Settings that were never written: Shell to open, DDE to read, kind 1.
    QCOMPARE(data[1].methodOpenNewT, u"Shell"_s);
    QCOMPARE(data[2].methodGetURL, u"DDE"_s);
    QCOMPARE(data[2].dfltOpen, quint8(1));
    QVERIFY(!data[2].active); // missing program file
    QVERIFY(!data[3].active); // empty type counts as none
    QCOMPARE(data[3].typeName, kNone);
    QVERIFY(!data[4].active);
    // The default browser's program is missing: opening falls back to the system's default browser.
    QCOMPARE(opts.intValue(u"OpenInBrowser"_s, -1), 0);
    // Written and read again, a slot set up by hand keeps the methods it opened with; unused slots keep none.
    IniFile written;
    // The options are saved and restored, then the array is built again from them, so the result
    // shows what the conversion writes back.
    opts.save(written);
    OptionSet again;
    again.restore(written);
    TBrowserArray reread;
    arrayBrDataFromOpts(again, paths, reread);
    QCOMPARE(reread[2].methodOpen, u"Shell"_s);
    QCOMPARE(reread[2].methodGetURL, u"DDE"_s);
    QCOMPARE(reread[1].methodOpenNewT, u"Shell"_s);
    QCOMPARE(reread[1].methodOpen, u"DDE"_s);
    // The unused slot's open method is written as kNone.
    QCOMPARE(again.textValue(u"Browser4MethodOpen"_s), kNone);
}

void tst_crkBrTools::autoSetBrowsersAndDetection()
{
    FakeBrowserOs os;
    TBrTools t(os.bundle);
    QTemporaryDir dir;
    IniFile ini;
    QByteArray text;
    // This builds seven types, B1 to B7, each with a real program file. The lookup finds every
    // program except b3. Only B2 lists several methods.
    for (int i = 1; i <= 7; ++i) {
        text += "[B" + QByteArray::number(i) + "]\nexeName=b" + QByteArray::number(i) + "\nDefaultNickname=N"
            + QByteArray::number(i) + "\n";
        if (i == 2)
            text += "Methods_Open=DDE,Shell\nMethods_GetURL=Chrome,DDE\n";
        const QString exe = dir.filePath(u"b"_s + QString::number(i));
        QVERIFY(writeWholeFile(exe, "x"));
        if (i != 3) // b3 is not installed
            os.lookup->found.insert(u"b"_s + QString::number(i), exe);
    }
    ini.parse(text);
    QVERIFY(t.defs.load(ini));
    // Fills each type's Path from the program lookup. B3, which was not found, keeps an empty
    // Path.
    t.Browserpaths2mtbl();
    QVERIFY(t.defs.value(u"B3"_s, u"Path"_s).isEmpty());
    OptionSet opts;
    // Six types are found, but only five slots exist, so B7 is left out and the count returned is
    // 5. Because B3 is skipped, slot 3 receives B4.
    QCOMPARE(t.autoSetBrowsers(opts), 5);
    // Six detected: slots 1 to 5 in file order, skipping the one not found.
    QCOMPARE(opts.textValue(u"Browser1Type"_s), u"B1"_s);
    QCOMPARE(opts.textValue(u"Browser3Type"_s), u"B4"_s);
    QCOMPARE(opts.textValue(u"Browser5Type"_s), u"B6"_s);
    QCOMPARE(opts.textValue(u"Browser3Nickname"_s), u"N4"_s);
    // From the lists "DDE,Shell" and "Chrome,DDE", only the first entry of each is stored.
    QCOMPARE(opts.textValue(u"Browser2MethodOpen"_s), u"DDE"_s);
    QCOMPARE(opts.textValue(u"Browser2MethodgetURL"_s), u"Chrome"_s);
    // A type without Methods_Open opens with Shell.
    QCOMPARE(opts.textValue(u"Browser1MethodOpen"_s), u"Shell"_s);
    QCOMPARE(opts.textValue(u"Browser1MethodOpenNewT"_s), kNone);
    QCOMPARE(opts.intValue(u"Browser1dfltOpen"_s, 0), 1);
    // The slot array is updated along with the options. Slot 3 takes B4's detected path.
    QVERIFY(t.brData[5].active);
    QCOMPARE(t.brData[1].methodOpenNewT, kNone);
    QCOMPARE(t.brData[3].exePath, dir.filePath(u"b4"_s));
}

void tst_crkBrTools::transferOldSettings()
{
    QTemporaryDir dir;
    const QString settings = dir.filePath(u"Zorbith.ini"_s);
    // In the old format, slot 1 opens new windows (neww=True) with DDE, slot 2 does not, and slot
    // 3 is unused with kind 3.
    const QByteArray old = "[Preferences]\nBrowser1Type=Fox\nBrowser1neww=True\nBrowser1MethodOpenNew=DDE\n"
                           "Browser1MethodOpen=Shell\nBrowser1dfltOpen=0\nBrowser2Type=Fox\nBrowser2neww=False\n"
                           "Browser2MethodOpen=COM\nBrowser3Type=(none)\nBrowser3dfltOpen=3\n";
    QVERIFY(writeWholeFile(settings, old));
    IniFile ini;
    QVERIFY(ini.load(settings));
    OptionSet opts;
    opts.restore(ini);
    int notified = 0;
    // The callback runs once when the conversion changes something. The call returns true, and the
    // original bytes are kept in a backup file next to the settings.
    QVERIFY(transferOldBrSettings(opts, settings, [&notified] { ++notified; }));
    QCOMPARE(notified, 1);
    QCOMPARE(readWholeFile(settings + u".backupOnVersion2"_s).toUtf8(), old);
    // When neww is set, the old new-window method becomes the open method, so slot 1 opens with
    // DDE. Slot 2 keeps its COM method.
    QCOMPARE(opts.textValue(u"Browser1MethodOpen"_s), u"DDE"_s);
    QCOMPARE(opts.textValue(u"Browser2MethodOpen"_s), u"COM"_s);
    QCOMPARE(opts.textValue(u"Browser1MethodOpenNewT"_s), kNone);
    // The old kind 0 becomes kind 1.
    QCOMPARE(opts.intValue(u"Browser1dfltOpen"_s, -1), 1);
    QCOMPARE(opts.intValue(u"Browser3dfltOpen"_s, -1), 3); // unused slot untouched
    QCOMPARE(opts.intValue(u"OptionsVersion"_s, 0), 2);
    // The slots built afterwards see the converted settings.
    TBrowserArray data;
    arrayBrDataFromOpts(opts, TAppPaths(), data);
    QCOMPARE(data[1].methodOpen, u"DDE"_s);
    QCOMPARE(data[1].dfltOpen, quint8(1));
    // Values set by the conversion count although the file never held them.
    QCOMPARE(data[1].methodOpenNewT, kNone);
    QCOMPARE(data[2].methodOpenNewW, kNone);
    // Version 2: nothing happens.
    opts.setValue(u"Browser1MethodOpen"_s, u"Shell"_s);
    // With OptionsVersion already at 2, the call returns false, does not run the callback and
    // leaves the changed value alone.
    QVERIFY(!transferOldBrSettings(opts, settings, [&notified] { ++notified; }));
    QCOMPARE(notified, 1);
    QCOMPARE(opts.textValue(u"Browser1MethodOpen"_s), u"Shell"_s);

    // Old settings without any configured browser: no message, no backup, just the new version.
    const QString bare = dir.filePath(u"bare.ini"_s);
    QVERIFY(writeWholeFile(bare, "[Preferences]\nBrowser1Type=(none)\nBrowser2Type=\n"));
    IniFile bareIni;
    QVERIFY(bareIni.load(bare));
    OptionSet bareOpts;
    bareOpts.restore(bareIni);
    // When no slot holds a browser, the call returns false without a message or backup, yet it
    // still sets the version to 2.
    QVERIFY(!transferOldBrSettings(bareOpts, bare, [&notified] { ++notified; }));
    QCOMPARE(notified, 1);
    QVERIFY(!QFileInfo::exists(bare + u".backupOnVersion2"_s));
    QCOMPARE(bareOpts.intValue(u"OptionsVersion"_s, 0), 2);
}

void tst_crkBrTools::processAndWindowMatching()
{
    QTemporaryDir dir;
    // The program path bin/fox is a symbolic link to lib/fox/fox-bin. Chromey's processPath is
    // relative to its script's folder, so bin/../lib/fox/chromey-bin names the file the process
    // really runs.
    QVERIFY(QDir(dir.path()).mkpath(u"lib/fox"_s));
    const QString real = dir.filePath(u"lib/fox/fox-bin"_s);
    QVERIFY(writeWholeFile(real, "x"));
    QVERIFY(QDir(dir.path()).mkpath(u"bin"_s));
    const QString link = dir.filePath(u"bin/fox"_s);
    QVERIFY(QFile::link(real, link));
    const QString script = dir.filePath(u"bin/chromey"_s);
    QVERIFY(writeWholeFile(script, "#!/bin/sh\n"));
    const QString chromeBin = dir.filePath(u"lib/fox/chromey-bin"_s);
    QVERIFY(writeWholeFile(chromeBin, "x"));

    FakeBrowserOs os;
    TBrTools t(os.bundle);
    IniFile ini;
    ini.parse("[Fox]\nexeName=fox\n[Chromey]\nprocessPath=../lib/fox/chromey-bin\n[Snap]\nexeName=snappy\n");
    QVERIFY(t.defs.load(ini));
    t.brData[1] = brSlot(u"Fox"_s, u"F"_s, link);
    t.brData[1].active = true;
    t.brData[2] = brSlot(u"Chromey"_s, u"C"_s, script);
    t.brData[2].active = true;
    t.brData[3] = brSlot(u"Snap"_s, u"S"_s, dir.filePath(u"bin/snappy"_s));
    // The process executable is the canonical path: the link is resolved for Fox, and processPath
    // is resolved for Chromey.
    QCOMPARE(t.processExecutable(1), QFileInfo(real).canonicalFilePath());
    QCOMPARE(t.processExecutable(2), QFileInfo(chromeBin).canonicalFilePath());

    // With an empty process list the browser counts as not running.
    QVERIFY(!t.findBrowserWindow(1, false).running);
    // Processes 10 and 12 run Fox's real file. Process 20 runs a different path that ends in
    // chromey-bin.
    os.processes->list = {{10, QFileInfo(real).canonicalFilePath()}, {11, u"/usr/bin/other"_s},
        {12, QFileInfo(real).canonicalFilePath()}, {20, u"/snap/fox/1/usr/lib/chromey-bin"_s}};
    // Each window is given as id, owning pid and title.
    os.windows->list = {{100, 11, u"Other"_s}, {101, 12, u"Page - Fox"_s}, {102, 10, u"Second"_s}};
    // Passing true brings the found window forward. Window 101 is chosen because it comes first in
    // window order among the browser's processes, even though pid 10 is listed before 12.
    TBrowserWindow w = t.findBrowserWindow(1, true);
    QVERIFY(w.running);
    QCOMPARE(w.pids, (QList<qint64> {10, 12}));
    QVERIFY(w.window);
    QCOMPARE(w.window->id, 101u); // the first counted window of the browser's processes
    QCOMPARE(os.windows->activated, QList<quint32> {101});
    // Only the file name matches (a sandboxed path): running; no window of its pid.
    w = t.findBrowserWindow(2, false);
    QVERIFY(w.running);
    QCOMPARE(w.pids, QList<qint64> {20});
    QVERIFY(!w.window);
    // No window list: a process alone means running.
    os.windows->isAvailable = false;
    w = t.findBrowserWindow(1, false);
    QVERIFY(w.running);
    QVERIFY(!w.window);

    os.windows->isAvailable = true;
    // The foreground window is mapped to a slot through its pid. The pid of an unknown process
    // gives -1, and process 20 maps to slot 2 by file name alone.
    os.windows->foreground = TWindowInfo {101, 12, u"Page - Fox"_s};
    QCOMPARE(t.browserOfForegroundWindow(), 1);
    os.windows->foreground = TWindowInfo {100, 11, u"Other"_s};
    QCOMPARE(t.browserOfForegroundWindow(), -1);
    os.windows->foreground = TWindowInfo {7, 20, u"Sandbox"_s};
    QCOMPARE(t.browserOfForegroundWindow(), 2);
    // With argument 3 the result is slot 1. Slot 3 is inactive and no process runs snappy.
    QCOMPARE(t.firstRunningBrowser(3), 1);
}

void tst_crkBrTools::chromiumHistoryWithWal()
{
    QTemporaryDir dir;
    const QString history = dir.filePath(u"History"_s);
    sqlite3 *writer = nullptr;
    QCOMPARE(sqlite3_open(QFile::encodeName(history).constData(), &writer), SQLITE_OK);
    // Turning off automatic checkpoints keeps later rows in the write-ahead log instead of the
    // main file.
    QVERIFY(exec(writer, "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0;"));
    QVERIFY(exec(writer,
        "CREATE TABLE urls(id INTEGER PRIMARY KEY, url LONGVARCHAR, title LONGVARCHAR, "
        "visit_count INTEGER DEFAULT 0, last_visit_time INTEGER NOT NULL);"
        "INSERT INTO urls(url, title, last_visit_time) VALUES"
        "('http://old/', 'It''s a page', 100), ('http://other/', 'Other', 300);"));
    // TRUNCATE moves the first two rows into the main file and empties the log, so only the next
    // insert lives in the log.
    QVERIFY(exec(writer, "PRAGMA wal_checkpoint(TRUNCATE);"));
    // The newest visit lives only in the write-ahead log, as while the browser runs.
    QVERIFY(exec(writer,
        "INSERT INTO urls(url, title, last_visit_time) VALUES "
        "('  http://new/\x01x  ', 'It''s a page', 200);"));
    // The log must be non-empty; otherwise the test would not show that the reader sees
    // uncheckpointed rows.
    QVERIFY(QFileInfo(history + u"-wal"_s).size() > 0);
    const QByteArray before = fileHash(history);
    const QByteArray walBefore = fileHash(history + u"-wal"_s);

    bool ok = false;
    // Two rows share the title. The one with the later last_visit_time (200 against 100) wins,
    // even though it exists only in the log. Surrounding spaces are trimmed, and the control byte
    // 0x01 becomes a space.
    QCOMPARE(BrowserFiles::chromeHistoryURL(history, u"It's a page"_s, &ok), u"http://new/ x"_s);
    QVERIFY(ok);
    QCOMPARE(BrowserFiles::chromeHistoryURL(history, u"Missing"_s, &ok), QString());
    // A missing title still counts as a successful read, with an empty address.
    QVERIFY(ok);
    // Equal hashes show the reader neither writes to the database nor checkpoints its log.
    QCOMPARE(fileHash(history), before);
    QCOMPARE(fileHash(history + u"-wal"_s), walBefore);
    QVERIFY(historyLeftovers().isEmpty());
    sqlite3_close(writer);

    // A missing file and a file that is not a database both set ok to false. Neither may print a
    // warning.
    QCOMPARE(BrowserFiles::chromeHistoryURL(dir.filePath(u"nothing"_s), u"x"_s, &ok), QString());
    QVERIFY(!ok);
    const QString garbage = dir.filePath(u"garbage"_s);
    QVERIFY(writeWholeFile(garbage, QByteArray(4096, 'g')));
    QCOMPARE(BrowserFiles::chromeHistoryURL(garbage, u"x"_s, &ok), QString());
    QVERIFY(!ok);
    QVERIFY(historyLeftovers().isEmpty());
}

void tst_crkBrTools::chromiumHistoryFixtureSchema()
{
    const QString schema = QStringLiteral(ZBT_FIXTURES_DIR "/chrome/chromium_history_v70_schema.sql");
    // The test is skipped when the schema file is not present.
    if (!QFileInfo::exists(schema))
        QSKIP("shared fixtures not present");
    QTemporaryDir dir;
    const QString history = dir.filePath(u"History"_s);
    sqlite3 *db = nullptr;
    QCOMPARE(sqlite3_open(QFile::encodeName(history).constData(), &db), SQLITE_OK);
    const QByteArray sql = readWholeFile(schema).toUtf8();
    QVERIFY(exec(db, sql.constData()));
    QVERIFY(exec(db,
        "INSERT INTO urls(url, title, visit_count, typed_count, last_visit_time, hidden) VALUES "
        "('https://a.example/', 'Same', 1, 0, 13300000000000000, 0),"
        "('https://b.example/', 'Same', 1, 0, 13300000000000001, 0);"));
    sqlite3_close(db);
    // With the real schema, equal titles are again decided by the later visit time.
    QCOMPARE(BrowserFiles::chromeHistoryURL(history, u"Same"_s), u"https://b.example/"_s);
}

void tst_crkBrTools::chromiumProfileFromLocalState()
{
    QTemporaryDir home;
    const QString root = home.filePath(u".config/chromium"_s);
    QVERIFY(QDir().mkpath(root + u"/Profile 2"_s));
    QVERIFY(QDir().mkpath(root + u"/Default"_s));
    // Without a Local State file only the Default profile is used, even though "Profile 2" exists.
    QCOMPARE(BrowserFiles::chromiumProfileFolders(u"chromium"_s, home.path()), QStringList {root + u"/Default"_s});
    // The last_used entry in Local State selects that profile folder.
    const QByteArray profile2 = R"({"profile":{"last_used":"Profile 2"}})";
    QVERIFY(writeWholeFile(root + u"/Local State"_s, profile2));
    QCOMPARE(BrowserFiles::chromiumProfileFolders(u"chromium"_s, home.path()), QStringList {root + u"/Profile 2"_s});
    // A profile name is never a way out of the browser's folder.
    const QByteArray escape = R"({"profile":{"last_used":"../../x"}})";
    QVERIFY(writeWholeFile(root + u"/Local State"_s, escape));
    QCOMPARE(BrowserFiles::chromiumProfileFolders(u"chromium"_s, home.path()), QStringList {root + u"/Default"_s});
    // A browser whose configuration folder does not exist gives no folders.
    QVERIFY(BrowserFiles::chromiumProfileFolders(u"google-chrome"_s, home.path()).isEmpty());
}

void tst_crkBrTools::firefoxSession()
{
    // Window 1 has two tabs and selects the second, whose index 2 picks its second history entry
    // (indexes count from 1). selectedWindow 2 makes window 2 the most recent one.
    const QByteArray json = R"({"windows":[
        {"tabs":[{"entries":[{"url":"http://w1t1/","title":"W1T1"}],"index":1},
                 {"entries":[{"url":"http://back/","title":"Back"},{"url":"http://w1t2/","title":"W1T2"}],"index":2}],
         "selected":2},
        {"tabs":[{"entries":[{"url":"http://w2/","title":"Zwei ü"}],"index":1}],"selected":1}],
        "selectedWindow":2})";
    QTemporaryDir home;
    const QString root = home.filePath(u".mozilla/firefox"_s);
    QVERIFY(QDir().mkpath(root + u"/abc.default-release/sessionstore-backups"_s));
    QVERIFY(QDir().mkpath(root + u"/old.profile"_s));
    QVERIFY(writeWholeFile(root + u"/profiles.ini"_s,
        "[Install4F96D1932A9F858E]\nDefault=abc.default-release\n\n[Profile1]\nName=old\nIsRelative=1\nPath=old."
        "profile\n\n"
        "[Profile0]\nName=default-release\nIsRelative=1\nPath=abc.default-release\n"));
    const QString file = root + u"/abc.default-release/sessionstore-backups/recovery.jsonlz4"_s;
    QVERIFY(writeWholeFile(file, mozLz4(json)));
    // Both relative profile paths are resolved under the Firefox folder, in the order asserted.
    QCOMPARE(BrowserFiles::firefoxProfileFolders(home.path()),
        (QStringList {root + u"/old.profile"_s, root + u"/abc.default-release"_s}));
    QCOMPARE(BrowserFiles::readMozLz4(file), json);

    QString url, title;
    // A matching title is found even in a window that is not selected.
    QVERIFY(BrowserFiles::firefoxSessionPage(json, u"W1T2"_s, url, title));
    QCOMPARE(url, u"http://w1t2/"_s);
    QCOMPARE(title, u"W1T2"_s);
    // No title to match: the selected (most recent) window.
    QVERIFY(BrowserFiles::firefoxSessionPage(json, QString(), url, title));
    QCOMPARE(url, u"http://w2/"_s);
    QCOMPARE(title, u"Zwei ü"_s);
    // An unknown title still succeeds and falls back to the selected window's page.
    QVERIFY(BrowserFiles::firefoxSessionPage(json, u"No such title"_s, url, title));
    QCOMPARE(url, u"http://w2/"_s);

    // Through the slot: the method needs no window title at all.
    FakeBrowserOs os;
    TBrTools t(os.bundle);
    t.profileHome = home.path();
    // Slot 1 needs no setup here. The session is found from profileHome, and the title comes back
    // through the pointer.
    QCOMPARE(t.findFirefoxURL(QString(), 1, &title), u"http://w2/"_s);
    QCOMPARE(title, u"Zwei ü"_s);
}

void tst_crkBrTools::firefoxSessionFaults()
{
    QTemporaryDir dir;
    const QByteArray json = R"({"windows":[]})";
    QByteArray good = mozLz4(json);
    // Writes the bytes to the same file each time and returns whatever readMozLz4 gives back.
    auto check = [&](const QByteArray &bytes) {
        const QString f = dir.filePath(u"r.jsonlz4"_s);
        writeWholeFile(f, bytes);
        return BrowserFiles::readMozLz4(f);
    };
    QCOMPARE(check(good), json);
    QByteArray badMagic = good;
    badMagic[0] = 'M';
    QVERIFY(check(badMagic).isEmpty());
    QByteArray wrongSize = good;
    // Byte 8 is the lowest byte of the stored size, so adding one claims a size the block cannot
    // fill.
    wrongSize[8] = char(wrongSize[8] + 1); // claims one byte more than the block gives
    QVERIFY(check(wrongSize).isEmpty());
    QByteArray huge = good;
    huge[11] = char(0x7f); // about 2 GiB: refused before allocating
    QVERIFY(check(huge).isEmpty());
    // Cutting the file to 10 bytes ends it inside the size field, and dropping the last two bytes
    // cuts the block short.
    QVERIFY(check(good.left(10)).isEmpty());
    QVERIFY(check(good.left(good.size() - 2)).isEmpty());
    QString url, title;
    QVERIFY(!BrowserFiles::firefoxSessionPage("not json", QString(), url, title));
    // A session without windows gives no page. So does an index beyond a tab's empty entry list.
    QVERIFY(!BrowserFiles::firefoxSessionPage(json, QString(), url, title));
    const QByteArray badIndex = R"({"windows":[{"tabs":[{"entries":[],"index":3}],"selected":1}]})";
    QVERIFY(!BrowserFiles::firefoxSessionPage(badIndex, QString(), url, title));
}

void tst_crkBrTools::readURLFromBrowserMethods()
{
    QTemporaryDir dir;
    const QString exe = dir.filePath(u"fox"_s);
    QVERIFY(writeWholeFile(exe, "x"));
    FakeBrowserOs os;
    TBrTools t(os.bundle);
    t.profileHome = dir.path();
    IniFile ini;
    ini.parse(kDefs);
    QVERIFY(t.defs.load(ini));
    const QString root = dir.filePath(u".mozilla/firefox"_s);
    QVERIFY(QDir().mkpath(root + u"/p/sessionstore-backups"_s));
    QVERIFY(writeWholeFile(root + u"/profiles.ini"_s, "[Profile0]\nPath=p\nIsRelative=1\n"));
    const QByteArray session
        = R"({"windows":[{"tabs":[{"entries":[{"url":" http://f/ ","title":""}],"index":1}],"selected":1}]})";
    QVERIFY(writeWholeFile(root + u"/p/sessionstore-backups/recovery.jsonlz4"_s, mozLz4(session)));
    // Three slots use the same Fox type with different reading methods: Firefox, DDE and "(none)".
    for (int n : {1, 2, 3}) {
        t.brData[size_t(n)] = brSlot(u"Fox"_s, u"F"_s, exe);
        t.brData[size_t(n)].active = true;
        t.brData[size_t(n)].comment = u"old"_s;
    }
    t.brData[1].methodGetURL = u"Firefox"_s;
    t.brData[2].methodGetURL = u"DDE"_s;
    t.brData[3].methodGetURL = u"(none)"_s;
    // With no process running, the read fails and clears the slot's comment.
    QVERIFY(!t.readURLFromBrowser(1));
    QVERIFY(t.brData[1].comment.isEmpty());
    os.processes->list = {{5, QFileInfo(exe).canonicalFilePath()}};
    // Reads all slots at once now that process 5 runs the program.
    t.readURLsFromBrowsers();
    // An empty tab title and no window: the address in brackets stands for it.
    QCOMPARE(t.brData[1].currentURL, u"http://f/"_s);
    QCOMPARE(t.brData[1].currentTitle, u"(http://f/)"_s);
    QVERIFY(t.brData[2].currentURL.isEmpty()); // nothing answers DDE here
    QCOMPARE(t.brData[3].comment, u"old"_s); // "(none)" is not read at all
    os.windows->list = {{9, 5, u"Fox page - Fox"_s}};
    // Once a window exists, the title comes from Fox's TitleFormat, so "Fox page - Fox" gives "Fox
    // page".
    QVERIFY(t.readURLFromBrowser(1));
    QCOMPARE(t.brData[1].currentTitle, u"Fox page"_s);
}

void tst_crkBrTools::safariPlists()
{
    const QString folder = QStringLiteral(ZBT_TESTDATA_DIR "/safari");
    // Two windows: the history entry whose title matches picks the address.
    QCOMPARE(BrowserFiles::safariLastSessionURL(folder, u"Second Page"_s), u"http://two.example/"_s);
    QCOMPARE(BrowserFiles::safariLastSessionURL(folder, u"Unknown"_s), u"http://one.example/b"_s);
    QCOMPARE(BrowserFiles::pickSafariURLbyHistory(
                 folder + u"/History.plist"_s, u"first page"_s, {u"http://x/"_s, u"HTTP://ONE.example/b"_s}),
        u"http://one.example/b"_s);
    // A folder without the files gives an empty address.
    QCOMPARE(BrowserFiles::safariLastSessionURL(folder + u"/missing"_s, u"x"_s), QString());
}

// ---- opening --------------------------------------------------------------------------------------------

namespace {
// Members are built in declaration order, so the folder and fake system exist before tools takes
// os.bundle. Slot 1 opens with Shell for kind 1, DDE for kind 2 and kNone for kind 3. The long
// timeout makes waits end when the browser appears, not by the timer.
struct OpenSetup
{
    QTemporaryDir dir;
    FakeBrowserOs os;
    TBrTools tools {os.bundle};
    FakeMessages msgs;
    QString exe;
    QString real;
    OpenSetup()
    {
        exe = dir.filePath(u"fox"_s);
        writeWholeFile(exe, "x");
        // The canonical path must equal what processExecutable returns for the fake process to
        // count as the browser.
        real = QFileInfo(exe).canonicalFilePath();
        IniFile ini;
        ini.parse(kDefs);
        tools.defs.load(ini);
        tools.brData[1] = brSlot(u"Fox"_s, u"F"_s, exe);
        tools.brData[1].active = true;
        tools.brData[1].methodOpen = u"Shell"_s;
        tools.brData[1].methodOpenNewT = u"DDE"_s;
        tools.brData[1].methodOpenNewW = kNone;
        tools.waitTimeoutMs = 60000;
    }
    // Process 42 runs the browser. The optional window lets tests tell "process only" from
    // "process with window".
    void browserRuns(bool withWindow = true)
    {
        os.processes->list = {{42, real}};
        if (withWindow)
            os.windows->list = {{7, 42, u"Start - Fox"_s}};
    }
};
} // namespace

void tst_crkBrTools::openRunningBrowser()
{
    OpenSetup s;
    s.browserRuns();
    TDM dm;
    StoreBuilder b(dm);
    const TId a = b.bm(u"http://a/"_s);
    // Among the bookmarks, one starts with a dash, one holds a quote and an option-like word, and
    // one is only spaces.
    const TId bad = b.bm(u"-new-instance"_s);
    const TId c = b.bm(u"http://c/\"x\" --evil"_s);
    const TId empty = b.bm(u"   "_s);
    FakeClock clock;
    QSignalSpy visits(&s.tools, &TBrTools::visitsChanged);
    // Only the two acceptable addresses are handed over. One refusal message is shown, and
    // visitsChanged fires once for the whole batch.
    QCOMPARE(s.tools.openBMsInBrowser(dm, {a, bad, c, empty}, 1, okNewTab), TOpenResult::Opened);
    // Kind 2 with the DDE method goes the shell way here; the address is exactly one argument.
    QCOMPARE(s.os.launcher->started.size(), 2);
    QCOMPARE(s.os.launcher->started.at(0).first, s.exe);
    QCOMPARE(s.os.launcher->started.at(0).second, (QStringList {u"-new-tab"_s, u"http://a/"_s}));
    QCOMPARE(s.os.launcher->started.at(1).second, (QStringList {u"-new-tab"_s, u"http://c/\"x\" --evil"_s}));
    QCOMPARE(s.msgs.keys(), QStringList {u"msgURLrefused"_s});
    QCOMPARE(dm.BM(a).visits, 1);
    QCOMPARE(dm.BM(a).visited, nowDate());
    QCOMPARE(dm.BM(bad).visits, 0);
    QCOMPARE(dm.BM(empty).visits, 0);
    QCOMPARE(visits.size(), 1);
    // Several bookmarks: not brought forward for each one.
    QVERIFY(s.os.windows->activated.isEmpty());

    // Kind 0 opens as 1, kind 3 with "(none)" still uses the shell template of its kind.
    s.os.launcher->started.clear();
    // The last argument brings the window forward after each single address, so window 7 is
    // activated twice.
    QCOMPARE(s.tools.openURLinBrowser(u"http://z/"_s, 1, okNone, true), TOpenResult::Opened);
    QCOMPARE(s.tools.openURLinBrowser(u"http://w/"_s, 1, okNewWindow, true), TOpenResult::Opened);
    QCOMPARE(s.os.launcher->started.at(0).second, QStringList {u"http://z/"_s});
    // The quotes around the placeholder in the new-window template do not reach the argument list.
    QCOMPARE(s.os.launcher->started.at(1).second, (QStringList {u"-new-window"_s, u"http://w/"_s}));
    QCOMPARE(s.os.windows->activated, (QList<quint32> {7, 7}));
    // An address of spaces is refused and starts nothing.
    QCOMPARE(s.tools.openURLinBrowser(u"  "_s, 1, okCurrent, true), TOpenResult::Refused);
    QCOMPARE(s.os.launcher->started.size(), 2);
}

void tst_crkBrTools::openStartsBrowserAndWaits()
{
    OpenSetup s;
    TDM dm;
    StoreBuilder b(dm);
    const TIdList ids {b.bm(u"http://1/"_s), b.bm(u"http://2/"_s), b.bm(u"http://3/"_s)};
    QSignalSpy started(&s.tools, &TBrTools::waitStarted);
    QSignalSpy ended(&s.tools, &TBrTools::waitEnded);
    QSignalSpy finished(&s.tools, &TBrTools::requestFinished);
    // With no process running, the call returns Pending and starts the browser once without any
    // address.
    QCOMPARE(s.tools.openBMsInBrowser(dm, ids, 1, okCurrent), TOpenResult::Pending);
    // Started once, without an address; nothing counted while it comes up.
    QCOMPARE(s.os.launcher->started.size(), 1);
    QVERIFY(s.os.launcher->started.first().second.isEmpty());
    QCOMPARE(started.size(), 1);
    QVERIFY(s.tools.busy());
    QCOMPARE(dm.BM(ids.first()).visits, 0);
    // The process alone is not enough while there is a window list.
    s.browserRuns(false);
    // checkWait can be called directly to poll, without waiting for a timer.
    s.tools.checkWait();
    QVERIFY(s.tools.busy());
    s.browserRuns(true);
    // QTRY_VERIFY runs the event loop, so the timed check can notice the window and finish the
    // wait.
    QTRY_VERIFY(!s.tools.busy());
    QCOMPARE(ended.size(), 1);
    QCOMPARE(finished.size(), 1);
    // The result is the second argument of requestFinished.
    QCOMPARE(finished.first().at(1).value<TOpenResult>(), TOpenResult::Opened);
    // The total is four launches: one start, then one hand-over for each of the three addresses.
    QCOMPARE(s.os.launcher->started.size(), 4);
    for (TId id : ids)
        QCOMPARE(dm.BM(id).visits, 1);
    // Brought forward once, at the end.
    QCOMPARE(s.os.windows->activated, QList<quint32> {7});
}

void tst_crkBrTools::openQueuedAndCancel()
{
    OpenSetup s;
    TDM dm;
    StoreBuilder b(dm);
    const TId first = b.bm(u"http://first/"_s);
    const TId second = b.bm(u"http://second/"_s);
    QSignalSpy finished(&s.tools, &TBrTools::requestFinished);
    QCOMPARE(s.tools.openBMsInBrowser(dm, {first}, 1, okCurrent), TOpenResult::Pending);
    // A second request made during the wait is queued behind it and also returns Pending.
    QCOMPARE(s.tools.openBMsInBrowser(dm, {second}, 1, okCurrent), TOpenResult::Pending);
    QCOMPARE(s.tools.waitingSlot(), 1);
    // Cancel drops the waiting request only; the queued one runs (and starts the browser again).
    s.tools.cancelWait();
    // Cancelling ends the first request with Cancelled and counts no visit for it.
    QCOMPARE(finished.first().at(1).value<TOpenResult>(), TOpenResult::Cancelled);
    QCOMPARE(dm.BM(first).visits, 0);
    QVERIFY(s.tools.busy());
    QCOMPARE(s.os.launcher->started.size(), 2);
    s.browserRuns();
    QTRY_VERIFY(!s.tools.busy());
    QCOMPARE(dm.BM(first).visits, 0);
    QCOMPARE(dm.BM(second).visits, 1);
    // With the current-tab template "%URL%", the last launch carries just the address.
    QCOMPARE(s.os.launcher->started.last().second, QStringList {u"http://second/"_s});
    // After a cancelled wait a later open in the running browser opens normally.
    QCOMPARE(s.tools.openBMsInBrowser(dm, {first}, 1, okCurrent), TOpenResult::Opened);
    QCOMPARE(dm.BM(first).visits, 1);
}

void tst_crkBrTools::openFailures()
{
    OpenSetup s;
    TDM dm;
    StoreBuilder b(dm);
    const TId a = b.bm(u"http://a/"_s);
    // The program cannot be started: reported at once, nothing waits, no visit.
    s.os.launcher->result = false;
    QCOMPARE(s.tools.openBMsInBrowser(dm, {a}, 1, okCurrent), TOpenResult::Failed);
    QCOMPARE(s.msgs.keys(), QStringList {u"msgBrowserNotStarted"_s});
    QVERIFY(!s.tools.busy());
    // A missing program is not even tried.
    s.os.launcher->result = true;
    // Pointing the slot at a missing file fails without calling the launcher.
    s.tools.brData[1].exePath = s.dir.filePath(u"gone"_s);
    QCOMPARE(s.tools.openBMsInBrowser(dm, {a}, 1, okCurrent), TOpenResult::Failed);
    QVERIFY(s.os.launcher->started.isEmpty());
    // Started but no window in time: gives up with a message.
    s.tools.brData[1].exePath = s.exe;
    // A short timeout lets the wait run out while no process appears, which shows
    // msgBrowserStartTimeout.
    s.tools.waitTimeoutMs = 300;
    s.msgs.shown.clear();
    QCOMPARE(s.tools.openBMsInBrowser(dm, {a}, 1, okCurrent), TOpenResult::Pending);
    QTRY_VERIFY(!s.tools.busy());
    QCOMPARE(s.msgs.keys(), QStringList {u"msgBrowserStartTimeout"_s});
    QCOMPARE(dm.BM(a).visits, 0);
    // The running browser refuses the hand-over: no visit either.
    s.browserRuns();
    // Here the browser runs but the hand-over fails. The result is Failed, again with
    // msgBrowserNotStarted.
    s.os.launcher->result = false;
    s.msgs.shown.clear();
    QCOMPARE(s.tools.openBMsInBrowser(dm, {a}, 1, okCurrent), TOpenResult::Failed);
    QCOMPARE(dm.BM(a).visits, 0);
    QCOMPARE(s.msgs.keys(), QStringList {u"msgBrowserNotStarted"_s});
}

void tst_crkBrTools::openDefaultRule()
{
    OpenSetup s;
    TDM dm;
    StoreBuilder b(dm);
    const TId a = b.bm(u"http://a/"_s);
    OptionSet opts;
    // OpenInBrowser 0 hands the address to the system's default browser instead of starting a
    // slot's program.
    opts.setValue(u"OpenInBrowser"_s, 0);
    QCOMPARE(s.tools.openURLsInCrkDefaultBrowser(dm, {a}, opts), TOpenResult::Opened);
    QCOMPARE(s.os.launcher->opened, QStringList {u"http://a/"_s});
    QVERIFY(s.os.launcher->started.isEmpty());
    // Prefer a running configured browser.
    opts.setValue(u"PreferAnyRunningBrowser"_s, true);
    s.browserRuns();
    QCOMPARE(s.tools.openURLsInCrkDefaultBrowser(dm, {a}, opts), TOpenResult::Opened);
    QCOMPARE(s.os.launcher->started.size(), 1);
    QCOMPARE(dm.BM(a).visits, 2);
    // The system default also refuses an address starting with a dash, and opens nothing.
    QVERIFY(!s.tools.openURLinSysDefaultBrowser(u"-x"_s));
    QCOMPARE(s.os.launcher->opened.size(), 1);
}

// Runs the tests without a GUI application object. The moc include is needed because the Q_OBJECT
// class is declared in this file.
QTEST_GUILESS_MAIN(tst_crkBrTools)
#include "tst_crkBrTools.moc"
