// Save faults: whatever fails during a save (the rename, a backup, the disk, the process itself), the
// previous data file or backup 1 loads with the old content byte for byte, the reason is reported, no
// temporary file stays, and LastLoadedFile names a loadable file.
#include "app/crkAppData.h"
#include "base/zbtOptions.h"
#include "base/zbtSafeFile.h"
#include "support/zbtTestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/mount.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {
QString g_failRenameTo; // renames onto a file whose name ends with this fail
bool failingRename(const QString &, const QString &target, QString *error)
{
    if (g_failRenameTo.isEmpty() || !target.endsWith(g_failRenameTo))
        return true;
    if (error)
        *error = u"injected rename failure"_s;
    return false;
}

// A sync tool's swap: at the first rename onto a name ending with g_swapAt, the data folder is renamed away
// and a new folder of the same name takes its place (holding g_theirs as the data file when not empty).
QString g_swapAt;
QString g_folder;
QByteArray g_theirs;
bool swapFolder(const QString &, const QString &target, QString *error)
{
    if (g_swapAt.isEmpty() || !target.endsWith(g_swapAt))
        return true;
    g_swapAt.clear();
    const QString folder = g_folder.chopped(1);
    if (!QDir().rename(folder, folder + u"-moved"_s) || !QDir().mkpath(folder)) {
        if (error)
            *error = u"cannot swap the folder"_s;
        return false;
    }
    if (!g_theirs.isEmpty()) {
        QFile f(g_folder + u"bookmarks.xzbt"_s);
        if (!f.open(QIODevice::WriteOnly) || f.write(g_theirs) != g_theirs.size()) {
            if (error)
                *error = u"cannot write their data file"_s;
            return false;
        }
    }
    return true;
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

class tst_savefaults : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void renameFails_data();
    void renameFails();
    void backupNameUnwritable();
    void folderReplacedDuringSave_data();
    void folderReplacedDuringSave();
    void fullDiskOnSmallFileSystem();
    void killedSavesLeaveNoTemporaryFileAfterStart();

private:
    QString folder() const { return m_dir->filePath(u"data/"_s); }
    QString dataPath() const { return folder() + u"bookmarks.xzbt"_s; }
    void fill(int count, const QString &prefix);
    // The checks every case shares; old is the previous data file's content.
    void checkOldDataKept(const QByteArray &old);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TestHooks> m_hooks;
    std::unique_ptr<FakeClock> m_clock;
    std::unique_ptr<FakeMessages> m_msgs;
    std::unique_ptr<TDM> m_dm;
    std::unique_ptr<TAppData> m_app;
};

void tst_savefaults::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QVERIFY(QDir().mkpath(folder()));
    m_clock = std::make_unique<FakeClock>();
    m_hooks = std::make_unique<TestHooks>(m_dir->filePath(u"Zorbith.ini"_s));
    m_msgs = std::make_unique<FakeMessages>();
    m_dm = std::make_unique<TDM>();
    m_app = std::make_unique<TAppData>(*m_dm);
    m_app->paths.programFolder = m_dir->filePath(u"prog/"_s);
    m_app->paths.appDataFolder = m_dir->filePath(u"appdata/"_s);
    writeOption(u"LastLoadedFile"_s, dataPath());
}

void tst_savefaults::cleanup()
{
    SafeFile::setRenameHook(nullptr);
    g_failRenameTo.clear();
    g_swapAt.clear();
    m_app.reset();
    m_dm.reset();
    m_msgs.reset();
    m_hooks.reset();
    m_clock.reset();
    m_dir.reset();
}

void tst_savefaults::fill(int count, const QString &prefix)
{
    StoreBuilder b(*m_dm);
    for (int i = 0; i < count; ++i)
        b.bm(u"https://%1.org/%2"_s.arg(prefix).arg(i), {u"t%1"_s.arg(i % 7)});
    m_app->setDataModified(true);
}

void tst_savefaults::checkOldDataKept(const QByteArray &old)
{
    QCOMPARE(fileBytes(dataPath()), old);
    for (const QString &e : QDir(folder()).entryList(QDir::Files | QDir::Hidden))
        QVERIFY2(!e.endsWith(u".tmp"_s), qPrintable(e));
    const QString last = m_app->expandAppPath(readOptionText(u"LastLoadedFile"_s, {}));
    TDM check;
    QVERIFY2(check.xmlLoadData(true, last, 0).ok(), qPrintable(last));
}

void tst_savefaults::renameFails_data()
{
    QTest::addColumn<QString>("failOn");
    QTest::addColumn<QString>("message");
    QTest::newRow("temporary file over the data file") << u"/bookmarks.xzbt"_s << u"injected rename failure"_s;
    QTest::newRow("data file to backup 1") << u"/bookmarks.BackupOnSave1.xzbt"_s << u"BackupOnSave1"_s;
    QTest::newRow("backup 1 to backup 2") << u"/bookmarks.BackupOnSave2.xzbt"_s << u"BackupOnSave1"_s;
}

void tst_savefaults::renameFails()
{
    QFETCH(QString, failOn);
    QFETCH(QString, message);
    m_app->saveEnabled = true;
    fill(10, u"first"_s);
    QVERIFY(m_app->SaveData(saveNormal));
    fill(10, u"second"_s);
    QVERIFY(m_app->SaveData(saveNormal)); // backup 1 exists from here on
    const QByteArray old = fileBytes(dataPath());
    const QByteArray oldBackup = fileBytes(TAppData::backupName(dataPath(), u".BackupOnSave"_s, 1));
    fill(10, u"third"_s);
    g_failRenameTo = failOn;
    SafeFile::setRenameHook(&failingRename);
    QVERIFY(!m_app->SaveData(saveNormal));
    QCOMPARE(m_msgs->keys(), QStringList {u"msgCouldNotCopyFromTmp"_s});
    QVERIFY2(m_msgs->shown.last().text.contains(message), qPrintable(m_msgs->shown.last().text));
    QVERIFY(m_app->dataModified());
    checkOldDataKept(old);
    // The earlier state of backup 1 is still there: as backup 1, or shifted to backup 2 when the new backup 1
    // could not be made; a backup 1 that exists is complete.
    const QByteArray backup1 = fileBytes(TAppData::backupName(dataPath(), u".BackupOnSave"_s, 1));
    const QByteArray backup2 = fileBytes(TAppData::backupName(dataPath(), u".BackupOnSave"_s, 2));
    QVERIFY(backup1 == oldBackup || backup2 == oldBackup);
    QVERIFY(backup1.isEmpty() || backup1 == oldBackup || backup1 == old);
    // Once the file system works again the next save goes through.
    SafeFile::setRenameHook(nullptr);
    QVERIFY(m_app->SaveData(saveNormal));
    TDM back;
    QVERIFY(back.xmlLoadData(true, dataPath(), 0).ok());
    QCOMPARE(back.countActiveBMs(), 30);
}

void tst_savefaults::backupNameUnwritable()
{
    m_app->saveEnabled = true;
    fill(5, u"first"_s);
    QVERIFY(m_app->SaveData(saveNormal));
    const QByteArray old = fileBytes(dataPath());
    // A folder (with something in it) where backup 1 belongs: neither a link nor a rename can replace it; one
    // backup copy, so that it is not shifted away first.
    writeOption(u"NumberOfBackupCopies"_s, 1);
    const QString backup1 = TAppData::backupName(dataPath(), u".BackupOnSave"_s, 1);
    QVERIFY(QDir().mkpath(backup1 + u"/inside"_s));
    fill(5, u"second"_s);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"^Could not make backup 1"_s));
    QVERIFY(!m_app->SaveData(saveNormal));
    QCOMPARE(m_msgs->keys(), QStringList {u"msgCouldNotCopyFromTmp"_s});
    checkOldDataKept(old);
}

void tst_savefaults::folderReplacedDuringSave_data()
{
    QTest::addColumn<QString>("swapAt");
    QTest::addColumn<bool>("theirFile");
    for (const bool theirs : {false, true}) {
        const char *with = theirs ? ", their data file in the new folder" : ", the new folder empty";
        QTest::addRow("at the backup shift%s", with) << u"/bookmarks.BackupOnSave2.xzbt"_s << theirs;
        QTest::addRow("at backup 1%s", with) << u"/bookmarks.BackupOnSave1.xzbt"_s << theirs;
        QTest::addRow("at the replace%s", with) << u"/bookmarks.xzbt"_s << theirs;
    }
}

void tst_savefaults::folderReplacedDuringSave()
{
    QFETCH(QString, swapAt);
    QFETCH(bool, theirFile);
    m_app->saveEnabled = true;
    fill(10, u"first"_s);
    QVERIFY(m_app->SaveData(saveNormal));
    fill(10, u"second"_s);
    QVERIFY(m_app->SaveData(saveNormal));
    const QByteArray old = fileBytes(dataPath());
    QByteArray theirs;
    if (theirFile) {
        TDM other;
        StoreBuilder(other).bm(u"https://theirs.example/"_s, {u"synced"_s});
        theirs = QByteArray::fromStdString(other.xmlDataText(false));
    }
    fill(10, u"third"_s);
    g_swapAt = swapAt;
    g_folder = folder();
    g_theirs = theirs;
    SafeFile::setRenameHook(&swapFolder);
    QVERIFY(!m_app->SaveData(saveNormal));
    QVERIFY(g_swapAt.isEmpty()); // the swap happened
    QCOMPARE(m_msgs->keys(), QStringList {u"msgCouldNotCopyFromTmp"_s});
    QVERIFY(m_app->dataModified());
    // Neither folder lost or gained a data file, and neither keeps our temporary file.
    const QString moved = m_dir->filePath(u"data-moved/"_s);
    QCOMPARE(fileBytes(moved + u"bookmarks.xzbt"_s), old);
    QCOMPARE(fileBytes(dataPath()), theirs);
    for (const QString &dir : {moved, folder()}) {
        for (const QString &e : QDir(dir).entryList(QDir::Files | QDir::Hidden))
            QVERIFY2(!e.endsWith(u".tmp"_s), qPrintable(dir + e));
    }
    // The next save writes into the folder that is there now, and keeps their bookmark too.
    SafeFile::setRenameHook(nullptr);
    m_msgs->shown.clear();
    QVERIFY(m_app->SaveData(saveNormal));
    TDM back;
    QVERIFY(back.xmlLoadData(true, dataPath(), 0).ok());
    QCOMPARE(back.countActiveBMs(), theirFile ? 31 : 30);
}

void tst_savefaults::fullDiskOnSmallFileSystem()
{
    // A 64 KiB file system for the data folder (root may mount one; elsewhere the save child's file-size
    // limit in tst_crkAppData covers the full disk).
    if (geteuid() != 0)
        QSKIP("mounting a small file system needs root");
    const QByteArray target = QFile::encodeName(folder());
    if (::mount("zbt-faults", target.constData(), "tmpfs", 0, "size=64k,mode=0755") != 0)
        QSKIP(qPrintable(u"cannot mount a tmpfs here: "_s + QString::fromLocal8Bit(strerror(errno))));
    auto unmount = qScopeGuard([&] { ::umount2(target.constData(), MNT_DETACH); });
    m_app->saveEnabled = true;
    fill(20, u"small"_s);
    QVERIFY(m_app->SaveData(saveNormal));
    const QByteArray old = fileBytes(dataPath());
    fill(3000, u"large"_s);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"^Could not write a temporary file"_s));
    QVERIFY(!m_app->SaveData(saveNormal));
    QCOMPARE(m_msgs->keys(), QStringList {u"msgCouldNotSaveDataToTmp"_s});
    QVERIFY2(m_msgs->shown.last().text.contains(QString::fromLocal8Bit(strerror(ENOSPC))),
        qPrintable(m_msgs->shown.last().text));
    checkOldDataKept(old);
}

void tst_savefaults::killedSavesLeaveNoTemporaryFileAfterStart()
{
    // The save child writes generation after generation into DIR/data; killed with SIGKILL at some point of
    // a save, it may leave its temporary file. The next start removes it, and the data file loads whole.
    const QString dir = m_dir->path();
    for (int round = 0; round < 4; ++round) {
        QProcess child;
        child.setProgram(QStringLiteral(ZBT_SAVECHILD));
        child.setArguments({u"loop"_s, dir});
        child.start();
        QVERIFY(child.waitForStarted(10000));
        QTRY_VERIFY_WITH_TIMEOUT(child.canReadLine() || child.state() != QProcess::Running, 30000);
        QTest::qWait(17 * (round + 1));
        ::kill(pid_t(child.processId()), SIGKILL);
        QVERIFY(child.waitForFinished(10000));
        m_app->LoadData(dataPath());
        QVERIFY(m_app->saveEnabled);
        QVERIFY(m_dm->countActiveBMs() == 2000 || m_dm->countActiveBMs() == 3000);
        for (const QString &e : QDir(folder()).entryList(QDir::Files | QDir::Hidden))
            QVERIFY2(!e.endsWith(u".tmp"_s), qPrintable(u"round %1: %2"_s.arg(round).arg(e)));
    }
}

QTEST_GUILESS_MAIN(tst_savefaults)
#include "tst_savefaults.moc"
