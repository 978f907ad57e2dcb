// The browser services against a real X server: Xvfb with openbox, and a stand-in browser program that is
// found by its process and its window. Skipped when Xvfb or openbox is not installed.

#include "base/zbtIniFile.h"
#include "browser/crkBrTools.h"
#include "browser/crkWait4Br.h"
#include "store/crkDB.h"
#include "zbtTestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <algorithm>
#include <csignal>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {
// The records the stand-in browser logged: pid, then its arguments.
QList<QStringList> readLog(const QString &path)
{
    QFile f(path);
    QList<QStringList> out;
    if (!f.open(QIODevice::ReadOnly))
        return out;
    for (const QByteArray &rec : f.readAll().split('\n')) {
        if (rec.isEmpty())
            continue;
        QStringList fields;
        for (const QByteArray &part : rec.split('\0'))
            fields << QString::fromUtf8(part);
        fields.removeLast(); // after the last NUL
        out << fields;
    }
    return out;
}
} // namespace

class tst_browserX11 : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void foundByProcessAndWindow();
    void waitWindowThenOpen();
    void waitWindowCancel();
    void notExecutableReported();
    void realBrowser_data();
    void realBrowser();

private:
    void setSlot(const QString &exe);
    void killBrowsers();
    QProcess m_xvfb;
    QProcess m_openbox;
    QString m_display;
    QTemporaryDir m_dir;
    QString m_log;
    std::unique_ptr<TestHooks> m_hooks;
    std::unique_ptr<FakeMessages> m_msgs;
    TBrowserOs m_os;
    std::unique_ptr<TBrTools> m_tools;
};

void tst_browserX11::initTestCase()
{
    const QString xvfb = QStandardPaths::findExecutable(u"Xvfb"_s);
    const QString openbox = QStandardPaths::findExecutable(u"openbox"_s);
    if (xvfb.isEmpty() || openbox.isEmpty())
        QSKIP("Xvfb or openbox not installed");
    // ZBT_TEST_DISPLAY picks the display; else Xvfb takes a free one and tells its number.
    const QString wanted = qEnvironmentVariable("ZBT_TEST_DISPLAY");
    QStringList args {u"-screen"_s, u"0"_s, u"1024x768x24"_s, u"-nolisten"_s, u"tcp"_s};
    args = wanted.isEmpty() ? QStringList {u"-displayfd"_s, u"1"_s} + args : QStringList {wanted} + args;
    m_xvfb.start(xvfb, args);
    if (!m_xvfb.waitForStarted(3000))
        QSKIP("Xvfb does not start");
    if (wanted.isEmpty()) {
        QByteArray out;
        while (!out.contains('\n') && m_xvfb.waitForReadyRead(5000))
            out += m_xvfb.readAllStandardOutput();
        if (!out.trimmed().isEmpty())
            m_display = u':' + QString::fromLatin1(out.trimmed());
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(
            QFile::exists(u"/tmp/.X11-unix/X"_s + wanted.mid(1)) || m_xvfb.state() != QProcess::Running, 5000);
        if (m_xvfb.state() == QProcess::Running)
            m_display = wanted;
    }
    if (m_display.isEmpty())
        QSKIP("no X display could be started");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"DISPLAY"_s, m_display);
    m_openbox.setProcessEnvironment(env);
    m_openbox.start(openbox, {});
    QVERIFY(m_openbox.waitForStarted(3000));
    // The stand-in browser inherits these.
    qputenv("DISPLAY", m_display.toLocal8Bit());
    m_log = m_dir.filePath(u"browser.log"_s);
    qputenv("FAKEBR_LOG", QFile::encodeName(m_log));
    qputenv("FAKEBR_LIFETIME", "20");
    m_os = makeSystemBrowserOs(m_display);
    QVERIFY(m_os.windows->available());
    // The window manager announces itself before windows are managed.
    auto wmReady = [this] {
        QProcess xprop;
        xprop.start(u"xprop"_s, {u"-display"_s, m_display, u"-root"_s, u"_NET_SUPPORTING_WM_CHECK"_s});
        return xprop.waitForFinished(3000) && xprop.readAllStandardOutput().contains("window id");
    };
    QTRY_VERIFY_WITH_TIMEOUT(wmReady(), 5000);
    // openbox announces itself before it handles its first map request; under load the first window could stay
    // unmanaged. A stand-in browser shown and listed once ends that start-up (set-up of the harness, not a test).
    bool managed = false;
    for (int attempt = 0; attempt < 3 && !managed; ++attempt) {
        QProcess probe;
        probe.start(QStringLiteral(ZBT_FAKE_BROWSER), {});
        QVERIFY(probe.waitForStarted(5000));
        const qint64 pid = probe.processId();
        managed = QTest::qWaitFor(
            [&] {
                const auto list = m_os.windows->windows();
                return std::any_of(list.begin(), list.end(), [pid](const TWindowInfo &w) { return w.pid == pid; });
            },
            10000);
        probe.kill();
        probe.waitForFinished(5000);
    }
    QVERIFY2(managed, "openbox manages no window");
}

void tst_browserX11::cleanupTestCase()
{
    m_tools.reset();
    m_os = {};
    if (m_openbox.state() == QProcess::Running) {
        m_openbox.terminate();
        m_openbox.waitForFinished(3000);
    }
    if (m_xvfb.state() == QProcess::Running) {
        m_xvfb.terminate();
        m_xvfb.waitForFinished(3000);
    }
}

void tst_browserX11::init()
{
    QFile::remove(m_log);
    qunsetenv("FAKEBR_DELAY_MS");
    m_hooks = std::make_unique<TestHooks>();
    m_msgs = std::make_unique<FakeMessages>();
    m_tools = std::make_unique<TBrTools>(m_os);
    m_tools->waitTimeoutMs = 15000;
    setSlot(QStringLiteral(ZBT_FAKE_BROWSER));
}

void tst_browserX11::cleanup()
{
    killBrowsers();
    m_tools.reset();
    m_msgs.reset();
    m_hooks.reset();
}

void tst_browserX11::setSlot(const QString &exe)
{
    IniFile ini;
    ini.parse("[FakeBrowser]\nexeName=zbtFakeBrowser\nTitleFormat=%PageTitle% - FakeBrowser\n"
              "ShellParams_Open=--url \"%URL%\"\nMethods_Open=Shell\n");
    QVERIFY(m_tools->defs.load(ini));
    TBrowserData &d = m_tools->brData[1];
    d.typeName = u"FakeBrowser"_s;
    d.nickname = u"Fake"_s;
    d.exePath = exe;
    d.active = true;
    d.methodOpen = u"Shell"_s;
}

void tst_browserX11::killBrowsers()
{
    QList<pid_t> pids;
    for (const QStringList &rec : readLog(m_log)) {
        if (rec.size() == 1 && ::kill(pid_t(rec.first().toLongLong()), SIGTERM) == 0)
            pids << pid_t(rec.first().toLongLong());
    }
    // Gone for good before the next case looks for running browsers.
    for (pid_t p : std::as_const(pids))
        QTRY_VERIFY_WITH_TIMEOUT(BrowserOs::processExecutable(p).isEmpty(), 5000);
}

void tst_browserX11::foundByProcessAndWindow()
{
    QVERIFY(!m_tools->findBrowserWindow(1, false).running);
    QVERIFY(QProcess::startDetached(QStringLiteral(ZBT_FAKE_BROWSER), {}));
    TBrowserWindow w;
    QTRY_VERIFY_WITH_TIMEOUT((w = m_tools->findBrowserWindow(1, false)).window.has_value(), 10000);
    QVERIFY(w.running);
    QCOMPARE(w.window->title, u"Fake Page - FakeBrowser"_s);
    const QList<QStringList> log = readLog(m_log);
    QCOMPARE(log.size(), 1);
    QCOMPARE(w.pids, QList<qint64> {log.first().first().toLongLong()});
    QCOMPARE(m_tools->pageTitleFromWindowTitle(1, w.window->title), u"Fake Page"_s);
    // Brought to the front through the window manager, then recognised as the foreground browser.
    QVERIFY(m_tools->findBrowserWindow(1, true).window);
    QTRY_COMPARE_WITH_TIMEOUT(m_tools->browserOfForegroundWindow(), 1, 5000);
    QCOMPARE(m_tools->firstRunningBrowser(0), 1);
}

void tst_browserX11::waitWindowThenOpen()
{
    qputenv("FAKEBR_DELAY_MS", "700");
    TfrmWait4Br wait(*m_tools);
    TDM dm;
    StoreBuilder b(dm);
    const QString evil = u"http://x/\"a\" --evil"_s;
    const TIdList ids {b.bm(u"http://one.example/?a=1&b=2"_s), b.bm(evil)};
    QCOMPARE(m_tools->openBMsInBrowser(dm, ids, 1, okCurrent), TOpenResult::Pending);
    QVERIFY(wait.isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(!m_tools->busy(), 10000);
    QVERIFY(!wait.isVisible());
    QTRY_COMPARE(readLog(m_log).size(), 3);
    const QList<QStringList> log = readLog(m_log);
    QCOMPARE(log.at(0).size(), 1); // started without an address
    // Each address is exactly one argument after the template's option (the two hand-overs run side by side).
    QList<QStringList> handed {log.at(1).mid(1), log.at(2).mid(1)};
    std::sort(handed.begin(), handed.end());
    QCOMPARE(handed.at(0), (QStringList {u"--url"_s, u"http://one.example/?a=1&b=2"_s}));
    QCOMPARE(handed.at(1), (QStringList {u"--url"_s, evil}));
    QCOMPARE(dm.BM(ids.at(0)).visits, 1);
    QCOMPARE(dm.BM(ids.at(1)).visits, 1);
    QVERIFY(m_msgs->shown.isEmpty());
}

void tst_browserX11::waitWindowCancel()
{
    qputenv("FAKEBR_DELAY_MS", "10000");
    TfrmWait4Br wait(*m_tools);
    QVERIFY(!wait.isVisible());
    TDM dm;
    StoreBuilder b(dm);
    const TId bm = b.bm(u"http://cancelled.example/"_s);
    QSignalSpy finished(m_tools.get(), &TBrTools::requestFinished);
    QCOMPARE(m_tools->openBMsInBrowser(dm, {bm}, 1, okCurrent), TOpenResult::Pending);
    QVERIFY(wait.isVisible());
    QCOMPARE(wait.windowTitle(), u"Zorbith - waiting for browser"_s);
    QTest::mouseClick(wait.Bttn_Cancel(), Qt::LeftButton);
    QVERIFY(!wait.isVisible());
    QVERIFY(!m_tools->busy());
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.first().at(1).value<TOpenResult>(), TOpenResult::Cancelled);
    QCOMPARE(dm.BM(bm).visits, 0);
    QCOMPARE(dm.BM(bm).visited, 0.0);
    QTRY_COMPARE(readLog(m_log).size(), 1); // started, never handed the address
}

void tst_browserX11::notExecutableReported()
{
    const QString notExe = m_dir.filePath(u"not-a-program"_s);
    QVERIFY(writeWholeFile(notExe, "just text\n"));
    setSlot(notExe);
    TfrmWait4Br wait(*m_tools);
    TDM dm;
    StoreBuilder b(dm);
    const TId bm = b.bm(u"http://never.example/"_s);
    // Reported at once, long before the wait would give up.
    QCOMPARE(m_tools->openBMsInBrowser(dm, {bm}, 1, okCurrent), TOpenResult::Failed);
    QVERIFY(!wait.isVisible());
    QVERIFY(!m_tools->busy());
    QCOMPARE(m_msgs->keys(), QStringList {u"msgBrowserNotStarted"_s});
    QVERIFY(m_msgs->shown.first().text.contains(notExe));
    QCOMPARE(dm.BM(bm).visits, 0);
}

void tst_browserX11::realBrowser_data()
{
    QTest::addColumn<QString>("type");
    QTest::newRow("Firefox") << u"Firefox"_s;
    QTest::newRow("Chromium") << u"Chromium"_s;
}

// The shipped definitions against a real browser, where one is installed: started on a page of ours (with a
// profile of its own), the page is read back by the type's reading method.
void tst_browserX11::realBrowser()
{
    QFETCH(QString, type);
    QVERIFY(m_tools->readBrowserIni(QStringLiteral(ZBT_SOURCE_DIR "/resources/zbtBrowsers.ini")));
    const QString exe = m_tools->getPfadFromRegistry(m_tools->browserTypeValue(type, u"exeName"_s));
    if (exe.isEmpty())
        QSKIP("browser not installed");
    QTemporaryDir home;
    const QString page = home.filePath(u"page.html"_s);
    QVERIFY(writeWholeFile(page, "<html><head><title>Zbt Real Page</title></head><body>x</body></html>"));
    TBrowserData &d = m_tools->brData[1];
    d.typeName = type;
    d.exePath = exe;
    d.methodGetURL = m_tools->browserTypeValue(type, u"Methods_GetURL"_s);
    m_tools->profileHome = home.path();
    const QString url = QUrl::fromLocalFile(page).toString();
    QStringList args {url};
    // Chromium does not run as root with its sandbox.
    if (type == u"Chromium"_s && ::geteuid() == 0)
        args.prepend(u"--no-sandbox"_s);
    QProcess browser;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"HOME"_s, home.path());
    browser.setProcessEnvironment(env);
    browser.setProgram(exe);
    browser.setArguments(args);
    QVERIFY(browser.startDetached());
    auto cleanupBrowser = qScopeGuard([this] {
        for (qint64 pid : m_tools->findBrowserWindow(1, false).pids)
            ::kill(pid_t(pid), SIGTERM);
    });
    QTRY_VERIFY_WITH_TIMEOUT(m_tools->findBrowserWindow(1, false).window.has_value(), 30000);
    // The browsers write their history and session files some seconds after showing a page.
    auto shown = [this, &d] {
        m_tools->readURLFromBrowser(1);
        return d.currentURL;
    };
    QTRY_COMPARE_WITH_TIMEOUT(shown(), url, 60000);
    QCOMPARE(d.currentTitle, u"Zbt Real Page"_s);
}

QTEST_MAIN(tst_browserX11)
#include "tst_browserX11.moc"
