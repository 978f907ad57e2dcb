// zbt browsers, zbt current-page and zbt open, run as users run them, without a display, with the stand-in
// browser program configured in a settings file of the test's own.

#include "zbtTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <lz4.h>

#include <csignal>

using namespace Qt::StringLiterals;

namespace {
// Three bookmarks share tag 1 or tag 2. The "&amp;" must reach the browser as a plain "&". The
// address "-new-instance" starts with a dash and is the one that open must refuse, so that it
// cannot be taken as a browser option.
const QByteArray kData = "<?xml version=\"1.0\"?><zorbithBookmarks><header><title>Zorbith data file</title></header>"
                         "<tags><tag id=\"1\"><title>web</title></tag><tag id=\"2\"><title>news</title></tag></tags>"
                         "<bookmarks>"
                         "<bookmark href=\"http://a.example/?x=1&amp;y=2\"><tag>1</tag></bookmark>"
                         "<bookmark href=\"-new-instance\"><tag>1</tag></bookmark>"
                         "<bookmark href=\"http://b.example/\"><tag>2</tag></bookmark>"
                         "</bookmarks></zorbithBookmarks>";

// Builds a file in the compressed session-store layout that current-page reads: an 8-byte magic,
// the uncompressed length as 4 little-endian bytes, then one raw LZ4 block. A 300-byte JSON text
// gives the length bytes 2C 01 00 00.
QByteArray mozLz4(const QByteArray &json)
{
    // The buffer is sized to the worst-case bound first, then cut down to the number of bytes the
    // compressor reports.
    QByteArray block(LZ4_compressBound(int(json.size())), Qt::Uninitialized);
    block.truncate(LZ4_compress_default(json.constData(), block.data(), int(json.size()), int(block.size())));
    // The size of 8 takes in the string literal's terminating null byte, which belongs to the
    // magic.
    QByteArray out("mozLz40", 8);
    for (int i = 0; i < 4; ++i)
        out.append(char((quint32(json.size()) >> (8 * i)) & 0xff));
    return out + block;
}
} // namespace

class tst_zbtBrowserCli : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    QString m_log, m_settings, m_data, m_notExe;

    // Unlike the shared runProgram helper, this builds its own environment. The display variables
    // are removed, and HOME and the XDG directories point into the temporary directory, so that
    // the home profile and runtime files are those the test sets up.
    ProgramRun zbt(const QStringList &args)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(u"DISPLAY"_s);
        env.remove(u"WAYLAND_DISPLAY"_s);
        env.insert(u"HOME"_s, m_dir.filePath(u"home"_s));
        env.insert(u"XDG_DATA_HOME"_s, m_dir.filePath(u"home/.local/share"_s));
        env.insert(u"XDG_RUNTIME_DIR"_s, m_dir.filePath(u"run"_s));
        env.insert(u"FAKEBR_LOG"_s, m_log);
        env.insert(u"FAKEBR_LIFETIME"_s, u"15"_s);
        env.insert(u"PATH"_s, QFileInfo(QStringLiteral(ZBT_FAKE_BROWSER)).absolutePath() + u":/usr/bin:/bin"_s);
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(ZBT_BIN), args);
        ProgramRun r;
        // After 60 seconds the process is killed and a default ProgramRun is returned, which makes
        // the comparisons of the calling test fail.
        if (!p.waitForFinished(60000)) {
            p.kill();
            p.waitForFinished();
            return r;
        }
        // -2 marks a run that crashed rather than exited, so it can never equal an expected exit
        // code.
        r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
        r.out = QString::fromUtf8(p.readAllStandardOutput());
        r.err = QString::fromUtf8(p.readAllStandardError());
        return r;
    }

    // The records of the stand-in browser: pid, then its arguments.
    QList<QStringList> log() const
    {
        // A missing log means nothing has been recorded yet and gives an empty list.
        QList<QStringList> out;
        QFile f(m_log);
        if (!f.open(QIODevice::ReadOnly))
            return out;
        // Records are separated by newlines and fields by NUL bytes. Each record ends with a NUL,
        // so the split yields an empty last field that removeLast drops: "123\0-new-tab\0url\0"
        // becomes ["123", "-new-tab", "url"].
        for (const QByteArray &rec : f.readAll().split('\n')) {
            if (rec.isEmpty())
                continue;
            QStringList fields;
            for (const QByteArray &part : rec.split('\0'))
                fields << QString::fromUtf8(part);
            fields.removeLast();
            out << fields;
        }
        return out;
    }

    // Only a record with a single field, the pid of a browser started without arguments, names a
    // process to end. The others are hand-overs to a running one.
    void killBrowsers()
    {
        for (const QStringList &rec : log()) {
            if (rec.size() == 1) {
                const pid_t pid = pid_t(rec.first().toLongLong());
                // After SIGTERM succeeds, the loop waits until /proc no longer resolves the
                // process's executable link, so that the next test does not find a browser still
                // running.
                if (::kill(pid, SIGTERM) == 0)
                    QTRY_VERIFY(QFile::symLinkTarget(u"/proc/"_s + QString::number(pid) + u"/exe"_s).isEmpty());
            }
        }
        // The log is removed so that each test counts its records from zero.
        QFile::remove(m_log);
    }

    QString dataFile() const { return readWholeFile(m_data); }

private Q_SLOTS:
    // Runs once for the whole class, before any test slot.
    void initTestCase()
    {
        QVERIFY(QDir().mkpath(m_dir.filePath(u"run"_s)));
        // The runtime directory is given owner-only permissions, as the XDG base directory rules
        // ask of XDG_RUNTIME_DIR.
        QVERIFY(
            QFile::setPermissions(m_dir.filePath(u"run"_s), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QVERIFY(QDir().mkpath(m_dir.filePath(u"home/.local/share"_s)));
        m_log = m_dir.filePath(u"browser.log"_s);
        // For the browser the test starts itself.
        qputenv("FAKEBR_LOG", QFile::encodeName(m_log));
        qputenv("FAKEBR_LIFETIME", "15");
        qunsetenv("DISPLAY");
        m_notExe = m_dir.filePath(u"not-a-program"_s);
        QVERIFY(writeWholeFile(m_notExe, "text\n"));
        const QString defs = m_dir.filePath(u"defs.ini"_s);
        // Defines the browser type Fake, with a shell method and -new-tab and -new-window forms,
        // and the type Missing, whose program cannot be found on PATH.
        QVERIFY(writeWholeFile(defs,
            "[GeneralInfo]\nVersion=2\n[Fake]\nexeName=zbtFakeBrowser\nTitleFormat=%PageTitle% - FakeBrowser\n"
            "ShellParams_Open=%URL%\nShellParams_OpenNewT=-new-tab %URL%\nShellParams_OpenNewW=-new-window \"%URL%\"\n"
            "Methods_Open=Shell\nMethods_GetURL=Firefox\n[Missing]\nexeName=no-such-browser-here\n"));
        m_settings = m_dir.filePath(u"Zorbith.ini"_s);
        QVERIFY(writeWholeFile(m_settings,
            "[Preferences]\nBrowsersIni=" + defs.toUtf8()
                + "\nBrowser1Type=Fake\nBrowser1Path=" ZBT_FAKE_BROWSER
                  "\nBrowser1Nickname=Fake\nBrowser1MethodOpen=Shell\nBrowser1MethodOpenNewT=Shell\n"
                  "Browser1MethodgetURL=Firefox\nBrowser2Type=Fake\nBrowser2Nickname=Broken\nBrowser2Path="
                + m_notExe.toUtf8() + "\nOpenInBrowser=1\n"));
    }
    // Runs before each test: the data file is rewritten from kData, so visit counts and the
    // byte-for-byte checks always start from the same content.
    void init()
    {
        m_data = m_dir.filePath(u"data.xzbt"_s);
        QVERIFY(writeWholeFile(m_data, kData));
    }
    void cleanup() { killBrowsers(); }

    void browsersList()
    {
        const ProgramRun r = zbt({u"browsers"_s, u"--defs"_s, m_dir.filePath(u"defs.ini"_s)});
        QCOMPARE(r.code, 0);
        // Each line holds a type and the path found for its program, tab-separated; "-" stands for
        // a program that was not found.
        QCOMPARE(r.out, u"Fake\t"_s + QStringLiteral(ZBT_FAKE_BROWSER) + u"\nMissing\t-\n"_s);
        // The shipped file beside the program, in its order.
        const ProgramRun shipped = zbt({u"browsers"_s});
        QCOMPARE(shipped.code, 0);
        const QStringList lines = shipped.out.split(u'\n', Qt::SkipEmptyParts);
        QVERIFY(lines.size() >= 8);
        QVERIFY(lines.first().startsWith(u"Firefox\t"_s));
        QVERIFY(shipped.out.contains(u"\nChromium\t"_s));
        // The settings' BrowsersIni names the file when --defs does not.
        QCOMPARE(zbt({u"browsers"_s, u"-ini"_s, m_settings}).out, r.out);
        // A definitions file that does not exist gives exit code 1 and a message on standard
        // error.
        const ProgramRun missing = zbt({u"browsers"_s, u"--defs"_s, m_dir.filePath(u"nope.ini"_s)});
        QCOMPARE(missing.code, 1);
        QVERIFY(missing.err.contains(u"not found or unusable"_s));
    }

    // --and web selects the a.example bookmark and the "-new-instance" one. Slot 1 is given
    // explicitly, and kind 2 selects the -new-tab form of the definitions.
    void openStartsBrowserAndCountsVisits()
    {
        const ProgramRun r = zbt(
            {u"open"_s, m_data, u"--and"_s, u"web"_s, u"-ini"_s, m_settings, u"--slot"_s, u"1"_s, u"--kind"_s, u"2"_s});
        QCOMPARE(r.code, 0);
        // The address with a leading "-" is refused and reported, the other one handed over as one argument.
        QVERIFY(r.err.contains(u"-new-instance"_s));
        QTRY_COMPARE(log().size(), 2);
        const QList<QStringList> l = log();
        QCOMPARE(l.at(0).size(), 1); // started without arguments, then handed the address
        QCOMPARE(l.at(1).mid(1), (QStringList {u"-new-tab"_s, u"http://a.example/?x=1&y=2"_s}));
        const QString saved = dataFile();
        QCOMPARE(saved.count(u"<visits>1</visits>"_s), 1);
        // The single visit count sits in the file before the refused address, so it belongs to the
        // a.example bookmark and not to the refused one or to b.example.
        QVERIFY(saved.indexOf(u"<visits>"_s) < saved.indexOf(u"-new-instance"_s));

        // Now running: handed over at once; --url names a stored bookmark, others open as given.
        const ProgramRun again = zbt({u"open"_s, m_data, u"--url"_s, u"http://b.example/"_s, u"--url"_s,
            u"http://unknown.example/\"a\" --evil"_s, u"-ini"_s, m_settings});
        QCOMPARE(again.code, 0);
        QTRY_COMPARE(log().size(), 4);
        // The two hand-overs can arrive in either order, so they are sorted before they are
        // compared.
        QStringList handed {log().at(2).mid(1).join(u'|'), log().at(3).mid(1).join(u'|')};
        handed.sort();
        QCOMPARE(handed, (QStringList {u"http://b.example/"_s, u"http://unknown.example/\"a\" --evil"_s}));
        // The stored b.example bookmark now has a visit count too. The unknown address is opened,
        // but it is not added to the file.
        QCOMPARE(dataFile().count(u"<visits>1</visits>"_s), 2);
        QVERIFY(!dataFile().contains(u"unknown.example"_s));
    }

    void openFailures()
    {
        // A slot whose program cannot start: said so, nothing else tried, nothing saved.
        const ProgramRun broken = zbt({u"open"_s, m_data, u"-ini"_s, m_settings, u"--slot"_s, u"2"_s});
        QCOMPARE(broken.code, 1);
        QVERIFY(broken.err.contains(u"could not be started"_s));
        QVERIFY(broken.err.contains(m_notExe));
        QVERIFY(log().isEmpty());
        // A failed start leaves the data file exactly as kData wrote it, visit counts included.
        QCOMPARE(dataFile().toUtf8(), kData);
        // Only refused addresses: exit 1, browser untouched.
        const ProgramRun refused
            = zbt({u"open"_s, m_data, u"--url"_s, u"-evil"_s, u"--url"_s, u"http://x/\nb"_s, u"-ini"_s, m_settings});
        QCOMPARE(refused.code, 1);
        QCOMPARE(refused.err.count(u"was not opened"_s), 2);
        QVERIFY(log().isEmpty());
        // Slot 9 and kind 0 are rejected as usage errors with code 2 before anything is opened.
        QCOMPARE(zbt({u"open"_s, m_data, u"--slot"_s, u"9"_s}).code, 2);
        QCOMPARE(zbt({u"open"_s, m_data, u"--kind"_s, u"0"_s}).code, 2);
    }

    // A Firefox-style profile is placed under the test HOME: profiles.ini names the relative path
    // p, and the session backup holds one window with one tab. Methods_GetURL=Firefox in the
    // definitions makes current-page read that file.
    void currentPage()
    {
        const QString profile = m_dir.filePath(u"home/.mozilla/firefox/p"_s);
        QVERIFY(QDir().mkpath(profile + u"/sessionstore-backups"_s));
        QVERIFY(writeWholeFile(m_dir.filePath(u"home/.mozilla/firefox/profiles.ini"_s), "[Profile0]\nPath=p\n"));
        const QByteArray session
            = R"({"windows":[{"tabs":[{"entries":[{"url":"http://shown.example/","title":"Shown\tpage"}],"index":1}],"selected":1}]})";
        QVERIFY(writeWholeFile(profile + u"/sessionstore-backups/recovery.jsonlz4"_s, mozLz4(session)));
        // Not running: nothing.
        ProgramRun r = zbt({u"current-page"_s, u"-ini"_s, m_settings});
        // With no browser process running, the session file is not reported, even though it
        // exists.
        QCOMPARE(r.code, 0);
        QCOMPARE(r.out, QString());
        // The detached browser inherits FAKEBR_LOG from initTestCase, so it records its pid, and
        // cleanup can end it.
        QVERIFY(QProcess::startDetached(QStringLiteral(ZBT_FAKE_BROWSER), {}, {}, nullptr));
        QTRY_COMPARE(log().size(), 1);
        r = zbt({u"current-page"_s, u"-ini"_s, m_settings});
        QCOMPARE(r.code, 0);
        // The tab inside the page title comes out as a space, which keeps the line's tab-separated
        // fields intact.
        QCOMPARE(r.out, u"1\thttp://shown.example/\tShown page\n"_s);
    }
};

QTEST_GUILESS_MAIN(tst_zbtBrowserCli)
#include "tst_zbtBrowserCli.moc"
