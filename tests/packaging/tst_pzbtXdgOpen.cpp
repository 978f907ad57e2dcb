// The desktop route of a bookmarklet: the program registered as the pzbt: handler in a private XDG_DATA_HOME,
// a running instance, and xdg-open with an address holding spaces, quotes and "&". The command must reach the
// running instance exactly as it was opened.
#include "base/zbtPaths.h"
#include "platform/zbtSchemeHandler.h"
#include "support/zbtTestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

using namespace Qt::StringLiterals;

class tst_pzbtXdgOpen : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void xdgOpenReachesRunningInstance();
};

void tst_pzbtXdgOpen::xdgOpenReachesRunningInstance()
{
    // Both tools are needed: xdg-mime records and reports the default handler, and xdg-open hands
    // the address to that handler.
    if (QStandardPaths::findExecutable(u"xdg-open"_s).isEmpty()
        || QStandardPaths::findExecutable(u"xdg-mime"_s).isEmpty())
        QSKIP("xdg-utils not installed (xdg-open, xdg-mime)");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QDir d(dir.path());
    for (const QString &f : {u"data"_s, u"cfg"_s, u"run"_s, u"home"_s})
        QVERIFY(d.mkpath(f));
    // The runtime folder gets the owner-only mode a real XDG_RUNTIME_DIR has, and XDG_RUNTIME_DIR
    // points to it below.
    QFile::setPermissions(
        dir.filePath(u"run"_s), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString data = dir.filePath(u"data/b.xzbt"_s);
    {
        // The store is built and saved inside its own scope, so the data file is complete before
        // the program is started on it.
        TDM dm;
        StoreBuilder(dm).bm(u"https://one.example"_s, {u"news"_s});
        QVERIFY(dm.xmlSaveData(false, data).ok);
    }
    const QString ini = dir.filePath(u"private.ini"_s);
    // The settings file uses CRLF lines. It keeps the window hidden at start and names the saved
    // data file as the one to load.
    QVERIFY(writeWholeFile(ini, "[Preferences]\r\nShowAtStart=False\r\nlastLoadedFile=" + data.toUtf8() + "\r\n"));

    // A desktop of our own: xdg-utils' generic mode, private data, config and runtime folders.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Without these variables xdg-utils finds no known desktop and uses its generic mode. BROWSER
    // cannot take over the address, and WAYLAND_DISPLAY cannot stand in for DISPLAY.
    for (const QString &v : {u"XDG_CURRENT_DESKTOP"_s, u"XDG_SESSION_DESKTOP"_s, u"DESKTOP_SESSION"_s,
             u"KDE_FULL_SESSION"_s, u"GNOME_DESKTOP_SESSION_ID"_s, u"BROWSER"_s, u"WAYLAND_DISPLAY"_s})
        env.remove(v);
    env.insert(u"HOME"_s, dir.filePath(u"home"_s));
    env.insert(u"XDG_DATA_HOME"_s, dir.filePath(u"xdg"_s));
    env.insert(u"XDG_CONFIG_HOME"_s, dir.filePath(u"cfg"_s));
    // Both system search lists name a folder that is never created, so no system-wide entry or
    // mimeapps list can answer the handler query.
    env.insert(u"XDG_DATA_DIRS"_s, dir.filePath(u"none"_s));
    env.insert(u"XDG_CONFIG_DIRS"_s, dir.filePath(u"none"_s));
    env.insert(u"XDG_RUNTIME_DIR"_s, dir.filePath(u"run"_s));
    env.insert(u"DISPLAY"_s, u":zbt-test-no-display"_s); // xdg-open hands schemes on only with a display
    // The program runs offscreen, so the made-up DISPLAY is never opened.
    env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    // Info logging for zbt.app puts the "started" and "command from a second start" lines on
    // stderr, where waitForLog reads them.
    env.insert(u"QT_LOGGING_RULES"_s, u"zbt.app.info=true"_s);

    // Register the built program the way its Tools command does (user entry, then xdg-mime).
    struct EnvRunner final : IProcessRunner
    {
        // This is set to the test environment before use, so the xdg-mime run during registration
        // sees the same private folders as the later query and xdg-open.
        QProcessEnvironment env;
        Result run(const QString &program, const QStringList &args) override
        {
            QProcess p;
            p.setProcessEnvironment(env);
            p.setProcessChannelMode(QProcess::MergedChannels);
            p.start(program, args);
            Result r;
            // A timeout or a crash leaves exitCode at its Result default; only a normal exit
            // records the code.
            if (p.waitForFinished(20000) && p.exitStatus() == QProcess::NormalExit)
                r.exitCode = p.exitCode();
            // The channels are merged, so the returned output also holds the tool's error
            // messages.
            r.output = QString::fromLocal8Bit(p.readAll());
            return r;
        }
    } runner;
    runner.env = env;
    THandlerPlaces places;
    places.programPath = QStringLiteral(ZBT_ZORBITH);
    places.xdgDataHome = dir.filePath(u"xdg/"_s);
    RealFileSystem fs;
    // Registration runs the built program's own path and writes into the private xdg folder
    // through the real file system.
    const THandlerResult reg = registerPzbtHandler(places, fs, runner);
    QVERIFY2(reg.ok, qPrintable(reg.error));
    QProcess query;
    query.setProcessEnvironment(env);
    query.start(u"xdg-mime"_s, {u"query"_s, u"default"_s, u"x-scheme-handler/pzbt"_s});
    QVERIFY(query.waitForFinished(20000));
    // The query runs under the same environment and must name zorbith.desktop as the default for
    // x-scheme-handler/pzbt, proving the registration took effect there.
    QCOMPARE(QString::fromUtf8(query.readAllStandardOutput()).trimmed(), u"zorbith.desktop"_s);

    QProcess first;
    first.setProcessEnvironment(env);
    first.start(QStringLiteral(ZBT_ZORBITH), {u"-ini"_s, ini});
    // If any check below returns early, the guard sends SIGTERM and waits, so the instance never
    // outlives the test.
    auto stop = qScopeGuard([&first] {
        if (first.state() != QProcess::NotRunning) {
            ::kill(pid_t(first.processId()), SIGTERM);
            first.waitForFinished(15000);
        }
    });
    QString log;
    // This polls stderr in 100 ms steps and adds each part to log until the text appears, 20
    // seconds pass or the process ends. Because log keeps all earlier output, a later call also
    // finds text that arrived during an earlier wait.
    auto waitForLog = [&](const QString &text) {
        QElapsedTimer t;
        t.start();
        while (!log.contains(text) && t.elapsed() < 20000 && first.state() != QProcess::NotRunning) {
            first.waitForReadyRead(100);
            log += QString::fromUtf8(first.readAllStandardError());
        }
        return log.contains(text);
    };
    // The first instance must be running before xdg-open starts, so the second start finds it and
    // hands the command over.
    QVERIFY2(waitForLog(u"started"_s), qPrintable(log));

    const QString command
        = u"<to url=\"https://example.org/a b?x=1&y='two'\" title=\"Tom & Jerry's \"best\" page\" tags=\"+news\"/>"_s;
    QProcess open;
    open.setProcessEnvironment(env);
    open.setProcessChannelMode(QProcess::MergedChannels);
    // The whole command is one argument with no shell in between.
    open.start(u"xdg-open"_s, {u"pzbt:"_s + command});
    QVERIFY(open.waitForFinished(20000));
    QVERIFY2(open.exitCode() == 0, open.readAll().constData());
    // The log must hold the command exactly, followed by a newline, so any changed quoting or
    // truncation fails the match.
    QVERIFY2(waitForLog(u"command from a second start: "_s + command + u'\n'), qPrintable(log));

    // The guard is dismissed so that shutdown itself is checked: SIGTERM must end the instance
    // with exit code 0.
    stop.dismiss();
    ::kill(pid_t(first.processId()), SIGTERM);
    QVERIFY(first.waitForFinished(15000));
    QCOMPARE(first.exitCode(), 0);
}

QTEST_GUILESS_MAIN(tst_pzbtXdgOpen)
#include "tst_pzbtXdgOpen.moc"
