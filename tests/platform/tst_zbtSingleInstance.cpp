// The single-instance transport: lock, hand-over, stale lock, size cap, permissions.
#include "platform/zbtSingleInstance.h"

#include "base/zbtSafeFile.h"

#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <thread>

using namespace Qt::StringLiterals;

// init replaces m_dir before each test. The old QTemporaryDir is destroyed and removes its folder,
// so each test gets a fresh, empty run folder.
class tst_zbtSingleInstance : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void firstIsPrimarySecondIsNot();
    void handOver();
    void staleLockAndSocketRecovered();
    void oversizeMessageRefused();
    void garbageRefused();
    void onlyThisUser();
    void wireFormat();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_folder;
};

void tst_zbtSingleInstance::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_folder = m_dir->filePath(u"run"_s);
    QVERIFY(QDir().mkpath(m_folder));
    // The folder is owner-only, like the runtime folders the transport is used with.
    QFile::setPermissions(m_folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

void tst_zbtSingleInstance::firstIsPrimarySecondIsNot()
{
    // Both objects share one folder in one process. The first to call becomePrimary takes the
    // lock.
    LocalSingleInstance a(m_folder);
    LocalSingleInstance b(m_folder);
    QVERIFY(a.becomePrimary());
    QVERIFY(!b.becomePrimary());
    QVERIFY(QFile::exists(a.socketPath()));
}

void tst_zbtSingleInstance::handOver()
{
    LocalSingleInstance a(m_folder);
    QVERIFY(a.becomePrimary());
    QList<QStringList> got;
    // The handler is set after becoming primary and before any client connects.
    a.onReceived = [&](const QStringList &p) { got.append(p); };
    LocalSingleInstance b(m_folder);
    QVERIFY(!b.becomePrimary());
    // Non-ASCII text, a 20000-character entry and an empty string must all arrive unchanged and in
    // order.
    const QStringList params {u"pzbt:<to url=\"https://e.org/ä\" title=\"日本\"/>"_s, QString(20000, u'x'), QString()};
    bool sent = false;
    // Sending runs on another thread, so the main thread's event loop, spun by QTRY, can accept
    // and read the connection.
    std::thread t([&] { sent = b.sendToPrimary(params); });
    QTRY_COMPARE_WITH_TIMEOUT(got.size(), 1, 10000);
    t.join();
    QVERIFY(sent);
    QCOMPARE(got.at(0), params);
}

void tst_zbtSingleInstance::staleLockAndSocketRecovered()
{
    // A lock file whose process is gone, and a socket file left behind.
    QString content;
    {
        // A real QLockFile writes its own file layout, which is captured here and then forged with
        // a dead process id.
        QLockFile probe(m_folder + u"/probe.lock"_s);
        QVERIFY(probe.tryLock(0));
        QFile f(m_folder + u"/probe.lock"_s);
        QVERIFY(f.open(QIODevice::ReadOnly));
        content = QString::fromUtf8(f.readAll());
    }
    QProcess dead;
    // true exits at once, so its process id no longer belongs to a running process.
    dead.start(u"true"_s, {});
    QVERIFY(dead.waitForFinished());
    // processId() can be 0 once the process has finished, and 999999 then stands for an id taken
    // as unused.
    const qint64 deadPid = dead.processId() ? dead.processId() : 999999;
    QStringList lines = content.split(u'\n');
    // The first line of the lock file holds the owner's process id.
    lines[0] = QString::number(deadPid > 0 ? deadPid : 999999);
    LocalSingleInstance a(m_folder);
    QFile lock(a.lockPath());
    QVERIFY(lock.open(QIODevice::WriteOnly));
    lock.write(lines.join(u'\n').toUtf8());
    // Old enough that nobody could take it for a lock being written.
    QVERIFY(lock.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime));
    lock.close();
    // An empty regular file at the socket path is left behind, and becomePrimary must still
    // succeed with it there.
    QFile sock(a.socketPath());
    QVERIFY(sock.open(QIODevice::WriteOnly));
    sock.close();
    QVERIFY(a.becomePrimary());
    LocalSingleInstance b(m_folder);
    // The recovered lock is live again, so a second instance cannot take it.
    QVERIFY(!b.becomePrimary());
}

void tst_zbtSingleInstance::oversizeMessageRefused()
{
    LocalSingleInstance a(m_folder);
    QVERIFY(a.becomePrimary());
    bool received = false;
    a.onReceived = [&](const QStringList &) { received = true; };
    QTest::ignoreMessage(QtWarningMsg, "Single instance: hand-over message too large");
    QLocalSocket s;
    s.connectToServer(a.socketPath());
    QVERIFY(s.waitForConnected(2000));
    // After the ZBT1 header, four bytes declare a length far beyond the cap. The primary must
    // refuse it from the header, not wait for the data, and close the connection.
    s.write(QByteArray("ZBT1\x7f\xff\xff\xff", 8) + QByteArray(100, 'a'));
    s.flush();
    // The primary closes the connection, and onReceived is never called.
    QTRY_COMPARE_WITH_TIMEOUT(s.state(), QLocalSocket::UnconnectedState, 5000);
    QVERIFY(!received);
}

void tst_zbtSingleInstance::garbageRefused()
{
    LocalSingleInstance a(m_folder);
    QVERIFY(a.becomePrimary());
    QTest::ignoreMessage(QtWarningMsg, "Single instance: not a hand-over message");
    QLocalSocket s;
    s.connectToServer(a.socketPath());
    QVERIFY(s.waitForConnected(2000));
    // A message without the ZBT1 header is refused with a warning, and the connection is closed.
    s.write("GET / HTTP/1.0\r\n\r\n");
    s.flush();
    QTRY_COMPARE_WITH_TIMEOUT(s.state(), QLocalSocket::UnconnectedState, 5000);
}

void tst_zbtSingleInstance::onlyThisUser()
{
    LocalSingleInstance a(m_folder);
    QVERIFY(a.becomePrimary());
    struct stat st
    { };
    QVERIFY(::stat(QFile::encodeName(a.socketPath()).constData(), &st) == 0);
    // The socket has no group or other permission bits.
    QCOMPARE(int(st.st_mode & 077), 0);
    // The default folder is private to this user.
    const QString folder = SafeFile::privateTempFolder();
    QVERIFY(!folder.isEmpty());
    QVERIFY(::stat(QFile::encodeName(folder).constData(), &st) == 0);
    // The default folder must be exactly mode 0700 and owned by the current user.
    QCOMPARE(int(st.st_mode & 0777), 0700);
    QCOMPARE(st.st_uid, ::getuid());
}

void tst_zbtSingleInstance::wireFormat()
{
    const QStringList p {u"a"_s, u"ä"_s};
    const QByteArray m = LocalSingleInstance::encode(p);
    QStringList out;
    QString error;
    // Cutting off one byte makes decode return false with no error text, the case of a message not
    // yet complete. The full message then decodes.
    QVERIFY(!LocalSingleInstance::decode(m.left(m.size() - 1), out, error));
    QVERIFY(error.isEmpty());
    QVERIFY(LocalSingleInstance::decode(m, out, error));
    QCOMPARE(out, p);
}

QTEST_MAIN(tst_zbtSingleInstance)
#include "tst_zbtSingleInstance.moc"
