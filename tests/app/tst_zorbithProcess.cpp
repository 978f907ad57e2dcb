// Two processes of the built program: the second hands its parameter over, exits 0 and touches no file;
// SIGTERM saves like Exit; a killed instance leaves a stale lock that the next start recovers.
#include "support/zbtTestSupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

using namespace Qt::StringLiterals;

// Each test function starts the built program as child processes in one shared temporary tree, so
// the data file and INI written by initTestCase carry over from test to test in declaration order.
class tst_zorbithProcess : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs once before all tests and prepares the data file, the INI and the child environment
    // that every later start uses.
    void initTestCase();
    void handOverBetweenTwoProcesses();
    void staleLockAfterKill();
    void percentEncodedTakeOverSavedOnSigterm();
    void secondUserCannotConnect();

private:
    // Each process is parented to the test object; tests that hold one in a unique_ptr delete it
    // at scope end, the others live until the test object goes.
    QProcess *startZorbith(const QStringList &args);
    // Polls standard error in steps of at most 100 ms, appending to the caller's log so that
    // repeated waits on one process accumulate; also true when the text was already in the log
    // before the call.
    bool waitForLog(QProcess *p, QString &log, const QString &text, int ms = 20000);
    // Maps each path to its modification time with milliseconds followed by the SHA-256 of its
    // content, so rewriting identical bytes still changes the entry.
    QMap<QString, QByteArray> snapshot() const;

    // Owns the whole tree; it is removed when the test object is destroyed.
    QTemporaryDir m_dir;
    QProcessEnvironment m_env;
    QString m_ini;
    QString m_data;
};

void tst_zorbithProcess::initTestCase()
{
    QVERIFY(m_dir.isValid());
    const QDir d(m_dir.path());
    for (const QString &f : {u"data"_s, u"xdgdata"_s, u"run"_s, u"cfg"_s})
        QVERIFY(d.mkpath(f));
    // The folder used as XDG_RUNTIME_DIR is owner-only; secondUserCannotConnect loosens it for a
    // moment and then puts this mode back.
    QFile::setPermissions(
        m_dir.filePath(u"run"_s), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    m_data = m_dir.filePath(u"data/bookmarks.xzbt"_s);
    {
        // Scoped so the store is gone before any child process opens the file.
        TDM dm;
        StoreBuilder b(dm);
        b.bm(u"https://one.example"_s, {u"a"_s});
        b.bm(u"https://two.example"_s, {u"b"_s});
        // Two bookmarks; after the SIGTERM save, handOverBetweenTwoProcesses expects exactly these
        // two back.
        QVERIFY(dm.xmlSaveData(false, m_data).ok);
    }
    m_ini = m_dir.filePath(u"private.ini"_s);
    // CRLF lines with ShowAtStart=False keep the first instance hidden; the test checks later that
    // this prefix survives the program's own save unchanged.
    QVERIFY(writeWholeFile(m_ini, "[Preferences]\r\nShowAtStart=False\r\nlastLoadedFile=" + m_data.toUtf8() + "\r\n"));
    m_env = QProcessEnvironment::systemEnvironment();
    // Lets the GUI program run without a display.
    m_env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    // Pointing the XDG folders into the temporary tree keeps the children away from the user's
    // real data, config and runtime folders.
    m_env.insert(u"XDG_DATA_HOME"_s, m_dir.filePath(u"xdgdata"_s));
    m_env.insert(u"XDG_RUNTIME_DIR"_s, m_dir.filePath(u"run"_s));
    m_env.insert(u"XDG_CONFIG_HOME"_s, m_dir.filePath(u"cfg"_s));
    // Turns on the info categories whose standard error lines waitForLog matches.
    m_env.insert(u"QT_LOGGING_RULES"_s, u"zbt.app.info=true;zbt.takeover.info=true"_s);
}

QProcess *tst_zorbithProcess::startZorbith(const QStringList &args)
{
    auto *p = new QProcess(this);
    p->setProcessEnvironment(m_env);
    p->setProgram(QStringLiteral(ZBT_ZORBITH));
    p->setArguments(args);
    p->start();
    return p;
}

bool tst_zorbithProcess::waitForLog(QProcess *p, QString &log, const QString &text, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!log.contains(text) && t.elapsed() < ms) {
        p->waitForReadyRead(100);
        log += QString::fromUtf8(p->readAllStandardError());
        // After the process ends, the rest of its output is read once more and the loop stops, so
        // a missing text fails at once instead of after the full timeout.
        if (p->state() == QProcess::NotRunning) {
            log += QString::fromUtf8(p->readAllStandardError());
            break;
        }
    }
    return log.contains(text);
}

QMap<QString, QByteArray> tst_zorbithProcess::snapshot() const
{
    QMap<QString, QByteArray> m;
    // The run folder is left out: it holds the running instance's lock and socket.
    for (const QString &root : {m_dir.filePath(u"data"_s), m_dir.filePath(u"xdgdata"_s), m_dir.filePath(u"cfg"_s)}) {
        QDirIterator it(
            root, QDir::Files | QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString f = it.next();
            QFile file(f);
            QByteArray sig = QFileInfo(f).lastModified().toString(Qt::ISODateWithMs).toUtf8();
            // Folders and unreadable files keep only their timestamp.
            if (QFileInfo(f).isFile() && file.open(QIODevice::ReadOnly))
                sig += QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex();
            m.insert(f, sig);
        }
    }
    // The INI lies at the tree root, outside the three roots, so it is added separately, by
    // content hash only.
    QFile ini(m_ini);
    if (ini.open(QIODevice::ReadOnly))
        m.insert(m_ini, QCryptographicHash::hash(ini.readAll(), QCryptographicHash::Sha256).toHex());
    return m;
}

void tst_zorbithProcess::handOverBetweenTwoProcesses()
{
    QString log;
    QProcess *first = startZorbith({u"-ini"_s, m_ini});
    QVERIFY2(waitForLog(first, log, u"started"_s), qPrintable(log));
    QVERIFY(log.contains(m_ini));
    QVERIFY(!log.contains(u"main window shown"_s)); // ShowAtStart False, no command
    // Taken after the first instance reports started, so its own startup writes are not counted
    // against the later processes.
    const auto before = snapshot();

    QElapsedTimer t;
    t.start();
    // The second process is given a single percent-encoded pzbt: parameter and must exit by itself
    // after handing it to the first instance.
    std::unique_ptr<QProcess> second(startZorbith({u"pzbt:%3Csm%20FilterTab=%22Props%22/%3E"_s}));
    QVERIFY(second->waitForFinished(15000));
    QCOMPARE(second->exitStatus(), QProcess::NormalExit);
    QCOMPARE(second->exitCode(), 0);
    // Printed for information only; no limit is checked.
    qInfo("hand-over took %lld ms", t.elapsed());
    QVERIFY2(waitForLog(first, log, u"main window shown"_s), qPrintable(log));
    QVERIFY(log.contains(u"received 1 parameter(s)"_s));
    // Two parameters: handed over, nothing happens.
    std::unique_ptr<QProcess> third(startZorbith({u"pzbt:<sm/>"_s, u"x"_s}));
    QVERIFY(third->waitForFinished(15000));
    QCOMPARE(third->exitCode(), 0);
    QVERIFY(waitForLog(first, log, u"received 2 parameter(s)"_s));
    // Both later processes must have left every timestamp and hash unchanged.
    QCOMPARE(snapshot(), before); // the second processes touched no file

    // SIGTERM: close query and save, like Exit.
    ::kill(pid_t(first->processId()), SIGTERM);
    QVERIFY(first->waitForFinished(15000));
    // waitForLog is not used after the exit, so the remaining standard error is read directly.
    log += QString::fromUtf8(first->readAllStandardError());
    QCOMPARE(first->exitStatus(), QProcess::NormalExit);
    QCOMPARE(first->exitCode(), 0);
    QVERIFY2(log.contains(u"closing on signal 15"_s), qPrintable(log));
    // The backup file shows the save went through the program's backup step.
    QVERIFY(QFile::exists(m_dir.filePath(u"data/bookmarks.BackupOnSave1.xzbt"_s)));
    TDM dm;
    // A fresh store loads the saved file, proving it is readable and still holds both bookmarks.
    QVERIFY(dm.xmlLoadData(true, m_data, 0).ok());
    QCOMPARE(dm.countActiveBMs(), 2);
    // Together with the next check: a new key was added while the existing first lines stayed byte
    // for byte.
    QVERIFY(readWholeFile(m_ini).contains(u"\r\nOptionsVersion=2\r\n"_s));
    QVERIFY(readWholeFile(m_ini).startsWith(u"[Preferences]\r\nShowAtStart=False\r\nlastLoadedFile="_s));
    // Exactly one folder is expected inside run; its name is not fixed, so it is taken from the
    // listing.
    QCOMPARE(QDir(m_dir.filePath(u"run"_s)).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 1);
    const QString runDir
        = m_dir.filePath(u"run/"_s) + QDir(m_dir.filePath(u"run"_s)).entryList(QDir::Dirs | QDir::NoDotAndDotDot).at(0);
    // A clean exit removes the lock, unlike the SIGKILL case below.
    QVERIFY(!QFile::exists(runDir + u"/zorbith.lock"_s));
}

void tst_zorbithProcess::staleLockAfterKill()
{
    QString log;
    std::unique_ptr<QProcess> a(startZorbith({u"-ini"_s, m_ini}));
    QVERIFY2(waitForLog(a.get(), log, u"started"_s), qPrintable(log));
    ::kill(pid_t(a->processId()), SIGKILL);
    QVERIFY(a->waitForFinished(10000));
    // The lock and the socket of the killed instance are still there; the next start takes them over.
    QString log2;
    std::unique_ptr<QProcess> b(startZorbith({u"-ini"_s, m_ini}));
    QVERIFY2(waitForLog(b.get(), log2, u"started"_s), qPrintable(log2));
    // A successful hand-over from c shows that b, not the dead instance, owns the socket.
    std::unique_ptr<QProcess> c(startZorbith({u"pzbt:<sm/>"_s}));
    QVERIFY(c->waitForFinished(15000));
    QCOMPARE(c->exitCode(), 0);
    QVERIFY(waitForLog(b.get(), log2, u"main window shown"_s));
    ::kill(pid_t(b->processId()), SIGINT);
    QVERIFY(b->waitForFinished(15000));
    QCOMPARE(b->exitCode(), 0);
}

void tst_zorbithProcess::percentEncodedTakeOverSavedOnSigterm()
{
    QString log;
    std::unique_ptr<QProcess> first(startZorbith({u"-ini"_s, m_ini}));
    QVERIFY2(waitForLog(first.get(), log, u"started"_s), qPrintable(log));
    // The parameter as a browser hands a bookmarklet's address to the program.
    std::unique_ptr<QProcess> second(
        startZorbith({u"pzbt:%3Cto%20url=%22https://h.example/p?x=1&y=2%22%20"
                      "title=%22Caf%C3%A9%22%20tags=%22a+b%22%20silent=%22true%22/%3E"_s}));
    QVERIFY(second->waitForFinished(15000));
    QCOMPARE(second->exitCode(), 0);
    // Waiting for this line ensures the bookmark is in memory before SIGTERM triggers the save.
    QVERIFY2(waitForLog(first.get(), log, u"stored silently"_s), qPrintable(log));
    ::kill(pid_t(first->processId()), SIGTERM);
    QVERIFY(first->waitForFinished(15000));
    QCOMPARE(first->exitCode(), 0);
    TDM dm;
    QVERIFY(dm.xmlLoadData(true, m_data, 0).ok());
    const TId id = dm.locateURL(u"https://h.example/p?x=1&y=2"_s);
    QVERIFY(id > 0);
    QCOMPARE(dm.BM(id).url, u"https://h.example/p?x=1&y=2"_s);
    QCOMPARE(dm.BM(id).title, u"Café"_s);
    QStringList tags;
    // Sorted so the comparison does not depend on the order getKWsOfKS returns.
    for (TId t : dm.getKWsOfKS(dm.BM(id).keysetID))
        tags << dm.KW(t).title;
    tags.sort();
    QCOMPARE(tags, (QStringList {u"a"_s, u"b"_s}));
}

void tst_zorbithProcess::secondUserCannotConnect()
{
#ifdef Q_OS_UNIX
    if (::geteuid() != 0)
        QSKIP("needs root to start a process as another user");
    QString log;
    std::unique_ptr<QProcess> a(startZorbith({u"-ini"_s, m_ini}));
    QVERIFY2(waitForLog(a.get(), log, u"started"_s), qPrintable(log));
    const QString runDir
        = m_dir.filePath(u"run/"_s) + QDir(m_dir.filePath(u"run"_s)).entryList(QDir::Dirs | QDir::NoDotAndDotDot).at(0);
    // User nobody cannot reach the socket (the folder is 0700 and the socket is owner-only).
    QFile::setPermissions(m_dir.path(), QFileDevice::Permissions(0x7755));
    QFile::setPermissions(m_dir.filePath(u"run"_s), QFileDevice::Permissions(0x7755));
    // setpriv runs a shell as uid and gid 65534 with no extra groups, which prints reachable if
    // the socket can be read or written and refused otherwise.
    QProcess nc;
    nc.start(u"setpriv"_s,
        {u"--reuid=65534"_s, u"--regid=65534"_s, u"--clear-groups"_s, u"sh"_s, u"-c"_s,
            u"test -r '%1/zorbith.sock' -o -w '%1/zorbith.sock' && echo reachable || echo refused"_s.arg(runDir)});
    QVERIFY(nc.waitForFinished(10000));
    // Restored before the result is checked, so a skip or failure below still leaves run
    // owner-only.
    QFile::setPermissions(
        m_dir.filePath(u"run"_s), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // When setpriv cannot be started, nothing was tested, so the test is skipped.
    if (nc.exitStatus() != QProcess::NormalExit || nc.error() == QProcess::FailedToStart)
        QSKIP("setpriv not available");
    QCOMPARE(QString::fromUtf8(nc.readAllStandardOutput()).trimmed(), u"refused"_s);
    ::kill(pid_t(a->processId()), SIGTERM);
    QVERIFY(a->waitForFinished(15000));
#else
    QSKIP("POSIX only");
#endif
}

QTEST_GUILESS_MAIN(tst_zorbithProcess)
#include "tst_zorbithProcess.moc"
