// The data file life cycle: loading with autosave recovery, the three save modes, backups,
// saving on deactivation with a fake clock, and fault injection (unwritable folder, full disk, kill).
#include "app/crkAppData.h"
#include "base/zbtOptions.h"
#include "support/zbtTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <unistd.h>

using namespace Qt::StringLiterals;

// Each private slot is run by QtTest as one test, with init before it and cleanup after it, so
// every test starts from a new temporary folder, a new fake clock, new message recorder and a
// fresh TAppData.
class tst_crkAppData : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void firstStartNoMessage();
    void firstStartBesideExistingFile();
    void missingFileMessage();
    void lastFileXcrkSavedAsUniqueXzbt();
    // The _data slot supplies rows to the test of the same name, which reads them with QFETCH and
    // runs once per row.
    void autoSaveNewerAsksAfter20Seconds_data();
    void autoSaveNewerAsksAfter20Seconds();
    void autoSaveRestoreYes();
    void dataFileMissingButAutoSave();
    void failedLoadDisablesSaving();
    void loadClearsFlags();
    void backupsRotate();
    void oneBackupReplaced();
    void autoSaveMode();
    void dailyFullSave();
    void deactivationAfter59And61Minutes();
    void deactivationWithDataChanges();
    void importBackup();
    void folderMissing();
    void backupFormat10();
    void lastLoadedFileReachesSettingsAtOnce();
    void predecessorXmlTakeOver();
    void portableSavesCompactPath();
    void busyIsNested();
    void symlinkedDataFileStaysALink();
    void faultUnwritableFolder();
    void faultDiskFull();
    void faultKilledDuringSave();

private:
    void makeApp(bool firstRun = false);
    // Matches what defaultDataFileName returns on a normal first start, as firstStartNoMessage
    // checks.
    QString dataPath() const { return m_dir->filePath(u"appdata/Zorbith/bookmarks.xzbt"_s); }
    // Returns the bytes of a saved store with the given number of bookmarks, or an empty array if
    // saving or reading fails.
    QByteArray savedStore(int bookmarks);
    QStringList folderEntries(const QString &folder) const;

    // The fields are declared in the order they are built; cleanup releases them in reverse, with
    // the folder last so nothing still uses it.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TestHooks> m_hooks;
    std::unique_ptr<FakeClock> m_clock;
    std::unique_ptr<FakeMessages> m_msgs;
    std::unique_ptr<TDM> m_dm;
    std::unique_ptr<TAppData> m_app;
};

void tst_crkAppData::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QDir(m_dir->path()).mkpath(u"appdata/Zorbith"_s);
    QDir(m_dir->path()).mkpath(u"prog"_s);
    m_clock = std::make_unique<FakeClock>();
    // TestHooks gets the ini path inside the app data folder, which is why firstStartNoMessage
    // finds Zorbith.ini beside the data file.
    m_hooks = std::make_unique<TestHooks>(m_dir->filePath(u"appdata/Zorbith/Zorbith.ini"_s));
    m_msgs = std::make_unique<FakeMessages>();
    makeApp();
}

void tst_crkAppData::cleanup()
{
    // m_app goes before m_dm because the TAppData was constructed on *m_dm.
    m_app.reset();
    m_dm.reset();
    m_msgs.reset();
    m_clock.reset();
    m_hooks.reset();
    m_dir.reset();
}

void tst_crkAppData::makeApp(bool firstRun)
{
    // The old TAppData is dropped before m_dm is replaced, so it never outlives the TDM it was
    // constructed on.
    m_app.reset();
    m_dm = std::make_unique<TDM>();
    m_app = std::make_unique<TAppData>(*m_dm);
    // Both folders end in a slash; folderMissing checks that a message ends in such a folder path.
    m_app->paths.programFolder = m_dir->filePath(u"prog/"_s);
    m_app->paths.appDataFolder = m_dir->filePath(u"appdata/"_s);
    m_app->firstRun = firstRun;
}

QByteArray tst_crkAppData::savedStore(int bookmarks)
{
    // A separate TDM is used so building the bytes leaves m_dm and m_app untouched.
    TDM dm;
    StoreBuilder b(dm);
    for (int i = 0; i < bookmarks; ++i)
        b.bm(u"https://e.org/%1"_s.arg(i), {u"t"_s});
    // The scratch file sits at the root of the temporary folder, not in the data folder, and is
    // removed after reading so folder listings never show it.
    const QString tmp = m_dir->filePath(u"store.tmp.xzbt"_s);
    if (!dm.xmlSaveData(false, tmp).ok)
        return {};
    QFile f(tmp);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = f.readAll();
    f.remove();
    return bytes;
}

QStringList tst_crkAppData::folderEntries(const QString &folder) const
{
    // Hidden files are listed too, so a leftover temporary file starting with a dot would be
    // caught; sorting by name makes the lists comparable with QCOMPARE.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

static bool setModified(const QString &path, const QDateTime &t)
{
    QFile f(path);
    // setFileTime needs an open file, so the file is opened read-write first; the result is false
    // if either step fails.
    return f.open(QIODevice::ReadWrite) && f.setFileTime(t, QFileDevice::FileModificationTime);
}

void tst_crkAppData::firstStartNoMessage()
{
    makeApp(true);
    // A first run with no path loads nothing, returns 0 and shows no message.
    QCOMPARE(m_app->LoadData({}), 0);
    QVERIFY(m_msgs->shown.isEmpty());
    QVERIFY(m_app->saveEnabled);
    QCOMPARE(m_app->defaultDataFileName(), dataPath());
    QVERIFY(m_app->SaveData(saveNormal));
    QVERIFY(QFile::exists(dataPath()));
    // Only the ini and the data file exist: the first save had no earlier file to back up.
    QCOMPARE(
        folderEntries(m_dir->filePath(u"appdata/Zorbith"_s)), QStringList({u"Zorbith.ini"_s, u"bookmarks.xzbt"_s}));
}

void tst_crkAppData::firstStartBesideExistingFile()
{
    QVERIFY(writeWholeFile(dataPath(), savedStore(1)));
    makeApp(true);
    // On a first run the default name avoids an existing bookmarks.xzbt by adding 1, and that
    // existing file is not loaded.
    QCOMPARE(m_app->defaultDataFileName(), m_dir->filePath(u"appdata/Zorbith/bookmarks1.xzbt"_s));
    m_app->LoadData({});
    QVERIFY(m_msgs->shown.isEmpty());
    QCOMPARE(m_dm->countActiveBMs(), 0);
}

void tst_crkAppData::missingFileMessage()
{
    writeOption(u"LastLoadedFile"_s, m_dir->filePath(u"gone.xzbt"_s));
    m_app->LoadData({});
    // A missing last file gives exactly one message, naming the file, while saving stays enabled
    // and the full-save time is set to today.
    QCOMPARE(m_msgs->keys(), QStringList {u"MsgDateiNotFoundEmptyLists"_s});
    QVERIFY(m_msgs->shown.at(0).text.contains(u"gone.xzbt"_s));
    QVERIFY(m_app->saveEnabled);
    QCOMPARE(m_app->lastFullSaveTime, nowDate());
}

void tst_crkAppData::lastFileXcrkSavedAsUniqueXzbt()
{
    const QString xcrk = m_dir->filePath(u"old.xcrk"_s);
    QVERIFY(writeWholeFile(xcrk, savedStore(2)));
    QVERIFY(writeWholeFile(m_dir->filePath(u"old.xzbt"_s), "other"));
    writeOption(u"LastLoadedFile"_s, xcrk);
    // A .xcrk file loads like a data file, but saving writes an .xzbt next to it; old.xzbt is
    // taken, so old1.xzbt is used and old.xzbt keeps its content.
    QCOMPARE(m_app->LoadDataPur(xcrk), 1);
    QCOMPARE(m_dm->countActiveBMs(), 2);
    QVERIFY(m_app->SaveData(saveNormal));
    QVERIFY(QFile::exists(m_dir->filePath(u"old1.xzbt"_s)));
    QCOMPARE(readWholeFile(m_dir->filePath(u"old.xzbt"_s)), u"other"_s);
    QCOMPARE(readOptionText(u"LastLoadedFile"_s), m_dir->filePath(u"old1.xzbt"_s));
}

void tst_crkAppData::autoSaveNewerAsksAfter20Seconds_data()
{
    QTest::addColumn<int>("newerBy");
    QTest::addColumn<bool>("asks");
    QTest::newRow("10 s") << 10 << false;
    // Newer by exactly 20 seconds does not ask; only a difference above 20 seconds does.
    QTest::newRow("20 s, the limit") << 20 << false;
    QTest::newRow("21 s") << 21 << true;
    QTest::newRow("30 s") << 30 << true;
}

void tst_crkAppData::autoSaveNewerAsksAfter20Seconds()
{
    QFETCH(int, newerBy);
    QFETCH(bool, asks);
    QVERIFY(writeWholeFile(dataPath(), savedStore(1)));
    QVERIFY(writeWholeFile(TAppData::autoSaveName(dataPath()), savedStore(2)));
    // Both times lie 600 seconds in the past, so even the 30-second row stays before the present.
    const QDateTime t = QDateTime::currentDateTime().addSecs(-600);
    QVERIFY(setModified(dataPath(), t));
    QVERIFY(setModified(TAppData::autoSaveName(dataPath()), t.addSecs(newerBy)));
    // Answering No, or not being asked, means the data file is loaded.
    m_msgs->answer(TMsgAnswer::No);
    m_app->LoadData(dataPath());
    if (asks) {
        QCOMPARE(m_msgs->keys(), QStringList {u"qAutoSaveFileIsYounger"_s});
        QCOMPARE(m_msgs->shown.at(0).buttons, TMsgButtons::YesNo);
    } else {
        QVERIFY(m_msgs->shown.isEmpty());
    }
    QCOMPARE(m_dm->countActiveBMs(), 1); // the data file, not the autosave file
}

void tst_crkAppData::autoSaveRestoreYes()
{
    QVERIFY(writeWholeFile(dataPath(), savedStore(1)));
    QVERIFY(writeWholeFile(TAppData::autoSaveName(dataPath()), savedStore(2)));
    const QDateTime t = QDateTime::currentDateTime().addSecs(-600);
    QVERIFY(setModified(dataPath(), t));
    // 300 seconds newer is well over the limit, and the Yes answer loads the autosave file's two
    // bookmarks.
    QVERIFY(setModified(TAppData::autoSaveName(dataPath()), t.addSecs(300)));
    m_msgs->answer(TMsgAnswer::Yes);
    m_app->LoadData(dataPath());
    QCOMPARE(m_dm->countActiveBMs(), 2);
    QVERIFY(QFile::exists(TAppData::autoSaveName(dataPath()))); // the autosave file stays
}

void tst_crkAppData::dataFileMissingButAutoSave()
{
    QVERIFY(writeWholeFile(TAppData::autoSaveName(dataPath()), savedStore(3)));
    m_msgs->answer(TMsgAnswer::Yes);
    m_app->LoadData(dataPath());
    // With only the autosave file present the app asks, and Yes loads its three bookmarks.
    QCOMPARE(m_msgs->keys(), QStringList {u"qFileNotFoundButAutoSaveFile"_s});
    QCOMPARE(m_dm->countActiveBMs(), 3);
}

void tst_crkAppData::failedLoadDisablesSaving()
{
    QVERIFY(writeWholeFile(dataPath(), "<zorbithBookmarks><header><title>broken"));
    // ignoreMessage both hides the warning and makes the test fail if no warning matching the
    // pattern appears.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"^Could not load"_s));
    QCOMPARE(m_app->LoadData(dataPath()), 0);
    QVERIFY(m_msgs->keys().contains(u"msgPrblOnLoad-SaveDisabled"_s));
    QVERIFY(!m_app->saveEnabled);
    QVERIFY(!m_app->SaveData(saveNormal));
    // With saving disabled the broken file stays byte for byte as written.
    QCOMPARE(readWholeFile(dataPath()), u"<zorbithBookmarks><header><title>broken"_s);
}

void tst_crkAppData::loadClearsFlags()
{
    QVERIFY(writeWholeFile(dataPath(), savedStore(2)));
    m_app->setDataModified(true);
    m_app->visitsModified = true;
    // A successful LoadDataPur returns 1 and clears both modified flags; a missing file returns 0.
    QCOMPARE(m_app->LoadDataPur(dataPath()), 1);
    QVERIFY(!m_app->dataModified());
    QVERIFY(!m_app->visitsModified);
    QVERIFY(m_app->saveEnabled);
    QCOMPARE(m_app->LoadDataPur(m_dir->filePath(u"none.xzbt"_s)), 0);
}

void tst_crkAppData::backupsRotate()
{
    m_app->saveEnabled = true;
    StoreBuilder b(*m_dm);
    // Each round adds one bookmark and saves, so save n holds n bookmarks; saves 2 to 5 each back
    // up the file before them.
    for (int i = 1; i <= 5; ++i) {
        b.bm(u"https://e.org/%1"_s.arg(i));
        QVERIFY(m_app->SaveData(saveNormal));
    }
    const QString folder = m_dir->filePath(u"appdata/Zorbith"_s);
    // Three backups remain: of the four made, the oldest, holding one bookmark, has been dropped.
    QCOMPARE(folderEntries(folder),
        QStringList({u"Zorbith.ini"_s, u"bookmarks.BackupOnSave1.xzbt"_s, u"bookmarks.BackupOnSave2.xzbt"_s,
            u"bookmarks.BackupOnSave3.xzbt"_s, u"bookmarks.xzbt"_s}));
    auto count = [](const QString &p) {
        TDM dm;
        // -1 marks a file that does not load, so a broken backup shows as a mismatch instead of as
        // an empty store.
        return dm.xmlLoadData(true, p, 0).ok() ? dm.countActiveBMs() : -1;
    };
    QCOMPARE(count(dataPath()), 5);
    // Backup 1 is the newest (4 bookmarks) and backup 3 the oldest kept (2).
    QCOMPARE(count(TAppData::backupName(dataPath(), u".BackupOnSave"_s, 1)), 4);
    QCOMPARE(count(TAppData::backupName(dataPath(), u".BackupOnSave"_s, 2)), 3);
    QCOMPARE(count(TAppData::backupName(dataPath(), u".BackupOnSave"_s, 3)), 2);
}

void tst_crkAppData::oneBackupReplaced()
{
    writeOption(u"NumberOfBackupCopies"_s, 1);
    m_app->saveEnabled = true;
    // Three saves with one backup copy allowed: the second and third saves each leave only
    // BackupOnSave1.
    for (int i = 0; i < 3; ++i)
        QVERIFY(m_app->SaveData(saveNormal));
    QCOMPARE(folderEntries(m_dir->filePath(u"appdata/Zorbith"_s)),
        QStringList({u"Zorbith.ini"_s, u"bookmarks.BackupOnSave1.xzbt"_s, u"bookmarks.xzbt"_s}));
}

void tst_crkAppData::autoSaveMode()
{
    m_app->saveEnabled = true;
    // A full save counted as today keeps the later autosave, one hour on, from becoming a daily
    // full save.
    m_app->lastFullSaveTime = nowDate();
    QVERIFY(m_app->SaveData(saveNormal));
    const QString before = readWholeFile(dataPath());
    StoreBuilder(*m_dm).bm(u"https://new.org"_s);
    m_app->setDataModified(true);
    m_clock->advanceSecs(3600);
    QVERIFY(m_app->SaveData(saveAutoSave));
    // An autosave writes only the autosave file and makes no backup, yet it clears dataModified,
    // sets lastSaveTime and marks exitSaveDone.
    QCOMPARE(readWholeFile(dataPath()), before);
    QVERIFY(readWholeFile(TAppData::autoSaveName(dataPath())).contains(u"https://new.org"_s));
    QVERIFY(!m_app->dataModified());
    QCOMPARE(m_app->lastSaveTime, nowDate());
    QVERIFY(m_app->exitSaveDone);
    QVERIFY(!QFile::exists(TAppData::backupName(dataPath(), u".BackupOnSave"_s, 1)));
}

void tst_crkAppData::dailyFullSave()
{
    m_app->saveEnabled = true;
    m_app->lastFullSaveTime = nowDate();
    QVERIFY(m_app->SaveData(saveNormal));
    StoreBuilder(*m_dm).bm(u"https://new.org"_s);
    // Two days after the last full save, saveAutoSave turns into a full save: data file written,
    // backup made, no autosave file, full-save time moved to today.
    m_clock->advanceSecs(2 * 24 * 3600);
    QVERIFY(m_app->SaveData(saveAutoSave));
    QVERIFY(readWholeFile(dataPath()).contains(u"https://new.org"_s));
    QVERIFY(QFile::exists(TAppData::backupName(dataPath(), u".BackupOnSave"_s, 1)));
    QVERIFY(!QFile::exists(TAppData::autoSaveName(dataPath())));
    QCOMPARE(m_app->lastFullSaveTime, nowDate());
    // With AutoBackupCopyDaily off it stays an autosave.
    writeOption(u"AutoBackupCopyDaily"_s, false);
    // Another two days pass, but with AutoBackupCopyDaily off the save stays an autosave.
    m_clock->advanceSecs(2 * 24 * 3600);
    QVERIFY(m_app->SaveData(saveAutoSave));
    QVERIFY(QFile::exists(TAppData::autoSaveName(dataPath())));
}

void tst_crkAppData::deactivationAfter59And61Minutes()
{
    m_app->saveEnabled = true;
    m_app->lastFullSaveTime = nowDate();
    m_app->lastSaveTime = nowDate();
    // Without data changes, deactivation saves only after more than 60 whole minutes since the
    // last save.
    m_app->visitsModified = true; // only a bookmark was opened
    const QString autoSave = TAppData::autoSaveName(dataPath());
    m_clock->advanceSecs(59 * 60);
    m_app->applicationDeactivated();
    QVERIFY(!QFile::exists(autoSave));
    // 59 × 60 + 90 = 3630 seconds counts as 60 whole minutes, which is not yet enough.
    m_clock->advanceSecs(60 + 30); // 60.5 minutes: 60 whole minutes, not more
    m_app->applicationDeactivated();
    QVERIFY(!QFile::exists(autoSave));
    // 3660 seconds makes 61 minutes, so the autosave file is written and visitsModified is
    // cleared.
    m_clock->advanceSecs(30); // 61 minutes
    m_app->applicationDeactivated();
    QVERIFY(QFile::exists(autoSave));
    QVERIFY(!m_app->visitsModified);
}

void tst_crkAppData::deactivationWithDataChanges()
{
    m_app->saveEnabled = true;
    m_app->lastFullSaveTime = nowDate();
    m_app->lastSaveTime = nowDate();
    // With SaveOnDeactivate off, even changed data is not saved on deactivation.
    writeOption(u"SaveOnDeactivate"_s, false);
    m_app->setDataModified(true);
    m_app->applicationDeactivated();
    QVERIFY(!QFile::exists(TAppData::autoSaveName(dataPath())));
    writeOption(u"SaveOnDeactivate"_s, true);
    // With it on, changed data is autosaved at once, with no time advanced, and dataModified is
    // cleared.
    m_app->applicationDeactivated();
    QVERIFY(QFile::exists(TAppData::autoSaveName(dataPath())));
    QVERIFY(!m_app->dataModified());
}

void tst_crkAppData::importBackup()
{
    m_app->saveEnabled = true;
    m_app->setDataModified(true);
    // An import backup writes the .BackupOnImport copy with index 0, does not create the data file
    // and leaves dataModified set.
    QVERIFY(m_app->SaveData(saveImportBackup));
    QVERIFY(QFile::exists(TAppData::backupName(dataPath(), u".BackupOnImport"_s, 0)));
    QVERIFY(!QFile::exists(dataPath()));
    QVERIFY(m_app->dataModified()); // not cleared by an import backup
}

void tst_crkAppData::folderMissing()
{
    writeOption(u"LastLoadedFile"_s, m_dir->filePath(u"nowhere/b.xzbt"_s));
    m_app->saveEnabled = true;
    // Saving into a folder that does not exist fails with one message whose text ends with that
    // folder.
    QVERIFY(!m_app->SaveData(saveNormal));
    QCOMPARE(m_msgs->keys(), QStringList {u"msgCouldNotSaveDirNotFound"_s});
    QVERIFY(m_msgs->shown.at(0).text.endsWith(m_dir->filePath(u"nowhere/"_s)));
    // backupDataFile fails as well when the folder is missing.
    QVERIFY(!m_app->backupDataFile(3));
}

void tst_crkAppData::backupFormat10()
{
    QVERIFY(writeWholeFile(dataPath(), "old format data"));
    writeOption(u"LastLoadedFile"_s, dataPath());
    // backupDataFile(3) copies the data file byte for byte to the .BackupFormat10 name.
    QVERIFY(m_app->backupDataFile(3));
    QCOMPARE(readWholeFile(TAppData::backupName(dataPath(), u".BackupFormat10"_s, 0)), u"old format data"_s);
    QVERIFY(m_app->backupDataFile(1));
}

void tst_crkAppData::lastLoadedFileReachesSettingsAtOnce()
{
    // The settings file is read directly to see what has already been written to disk, not what is
    // held in memory.
    const QString ini = settingsStore().path();
    QVERIFY(writeWholeFile(dataPath(), savedStore(1)));
    m_app->LoadData(dataPath());
    QVERIFY(readWholeFile(ini).contains(u"lastLoadedFile="_s + dataPath()));
    // Save as: the new name reaches the file at once too.
    const QString other = m_dir->filePath(u"other.xzbt"_s);
    writeOption(u"LastLoadedFile"_s, other);
    QVERIFY(m_app->SaveData(saveNormal));
    QVERIFY(readWholeFile(ini).contains(u"lastLoadedFile="_s + other));
    // Only that key: other in-memory options wait for the option set to be saved.
    writeOption(u"ShowAtStart"_s, false);
    QVERIFY(!readWholeFile(ini).contains(u"ShowAtStart"_s));
}

void tst_crkAppData::predecessorXmlTakeOver()
{
    QDir(m_dir->path()).mkpath(u"appdata/crannock"_s);
    const QString xcrk = m_dir->filePath(u"appdata/crannock/data.xcrk"_s);
    QVERIFY(writeWholeFile(xcrk, savedStore(4)));
    writeOption(u"crkDataPathXML"_s, xcrk);
    m_app->LoadData({});
    QCOMPARE(m_dm->countActiveBMs(), 4);
    const QString newName = m_dir->filePath(u"appdata/Zorbith/data.xzbt"_s);
    QVERIFY(QFile::exists(newName));
    QCOMPARE(readOptionText(u"LastLoadedFile"_s), newName);
    QCOMPARE(readOptionText(u"crkDataPathXML"_s), u"(already used)"_s);
    QCOMPARE(readOptionText(u"crannockDataPath"_s), u"(crkXML already used)"_s);
    QVERIFY(QFile::exists(xcrk)); // the source is not modified
    QVERIFY(m_msgs->shown.isEmpty());
}

void tst_crkAppData::portableSavesCompactPath()
{
    // In portable mode the data file goes to the program folder and LastLoadedFile is stored
    // relative to it.
    m_app->paths.portableMode = true;
    m_app->saveEnabled = true;
    QVERIFY(m_app->SaveData(saveNormal));
    // The stored path uses the [AppPath] prefix and a backslash separator.
    QCOMPARE(readOptionText(u"LastLoadedFile"_s), u"[AppPath]\\bookmarks.xzbt"_s);
    QVERIFY(QFile::exists(m_dir->filePath(u"prog/bookmarks.xzbt"_s)));
    // The program folder moves: the stored path follows it.
    QVERIFY(QDir(m_dir->path()).rename(u"prog"_s, u"moved"_s));
    m_app->paths.programFolder = m_dir->filePath(u"moved/"_s);
    // expandAppPath resolves [AppPath] against the current programFolder, so the moved file is
    // still found.
    QCOMPARE(m_app->LoadDataPur(m_app->expandAppPath(m_app->defaultDataFileName())), 1);
}

void tst_crkAppData::busyIsNested()
{
    QList<bool> calls;
    // The callback records each busy change; only the changes from 0 to 1 and from 1 to 0 are
    // expected to reach it.
    m_app->onBusyChanged = [&](bool b) { calls << b; };
    // An EndBusy at zero is ignored: the count stays 0 and no callback fires. The sequence then
    // goes 1 (true), 2, 1, 0 (false), and the last EndBusy is ignored again.
    m_app->EndBusy();
    m_app->BeginBusy();
    m_app->BeginBusy();
    m_app->EndBusy();
    QCOMPARE(m_app->busyCount(), 1);
    m_app->EndBusy();
    m_app->EndBusy();
    QCOMPARE(m_app->busyCount(), 0);
    QCOMPARE(calls, QList<bool>({true, false}));
}

void tst_crkAppData::symlinkedDataFileStaysALink()
{
    QDir(m_dir->path()).mkpath(u"real"_s);
    const QString real = m_dir->filePath(u"real/bookmarks.xzbt"_s);
    QVERIFY(writeWholeFile(real, savedStore(1)));
    const QString link = m_dir->filePath(u"link.xzbt"_s);
    // The saved file is reached only through the link, which is also what LastLoadedFile names.
    QVERIFY(QFile::link(real, link));
    writeOption(u"LastLoadedFile"_s, link);
    QCOMPARE(m_app->LoadDataPur(link), 1);
    StoreBuilder(*m_dm).bm(u"https://two.org"_s);
    QVERIFY(m_app->SaveData(saveNormal));
    // The save writes through the link into the real file, leaves the link a link, and puts the
    // backup beside the real file.
    QVERIFY(QFileInfo(link).isSymLink());
    QVERIFY(readWholeFile(real).contains(u"https://two.org"_s));
    QVERIFY(QFile::exists(m_dir->filePath(u"real/bookmarks.BackupOnSave1.xzbt"_s)));
}

// ---- fault injection in a child process ---------------------------------------------------------------

static QProcess *startChild(const QStringList &args)
{
    // The caller owns the returned process and wraps it in a unique_ptr; the program is the one
    // named by ZBT_SAVECHILD.
    auto *p = new QProcess;
    p->setProgram(QStringLiteral(ZBT_SAVECHILD));
    p->setArguments(args);
    // Channels are kept apart so standard output holds only the child's reports, which the tests
    // read line by line.
    p->setProcessChannelMode(QProcess::SeparateChannels);
    p->start();
    return p;
}

void tst_crkAppData::faultUnwritableFolder()
{
    const QString dir = m_dir->path();
    QDir(dir).mkpath(u"data"_s);
    const QString data = dir + u"/data/bookmarks.xzbt"_s;
    const QByteArray previous = savedStore(5);
    QVERIFY(writeWholeFile(data, previous));
    // Folders others may enter, but the data folder is not writable for the child.
    QFile::setPermissions(dir, QFileDevice::Permissions(0x7755));
    // Only a non-root run has the data folder cut to read and execute for its owner.
    const bool root = geteuid() == 0;
    if (!root)
        QFile::setPermissions(dir + u"/data"_s, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    std::unique_ptr<QProcess> p(startChild({u"save"_s, dir, u"50"_s, u"--nobody"_s}));
    QVERIFY(p->waitForFinished(30000));
    const QString out = QString::fromUtf8(p->readAllStandardOutput());
    // The permissions are restored before any check, so the temporary folder can still be removed
    // if a check below fails and returns early.
    QFile::setPermissions(dir + u"/data"_s, QFileDevice::Permissions(0x7755));
    // Exit code 3 with this message means the temporary file could not be written; the old data
    // file is unchanged and no other file remains.
    QCOMPARE(p->exitCode(), 3);
    QCOMPARE(out.trimmed(), u"msgCouldNotSaveDataToTmp"_s);
    QFile f(data);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), previous);
    QCOMPARE(folderEntries(dir + u"/data"_s), QStringList {u"bookmarks.xzbt"_s});
}

void tst_crkAppData::faultDiskFull()
{
    const QString dir = m_dir->path();
    QDir(dir).mkpath(u"data"_s);
    const QString data = dir + u"/data/bookmarks.xzbt"_s;
    const QByteArray previous = savedStore(5);
    QVERIFY(writeWholeFile(data, previous));
    // Files may grow to 16 KiB: the new store (about 200 KiB) does not fit.
    std::unique_ptr<QProcess> p(startChild({u"save"_s, dir, u"1000"_s, u"--fsize"_s, u"16384"_s}));
    QVERIFY(p->waitForFinished(30000));
    const QString out = QString::fromUtf8(p->readAllStandardOutput());
    QCOMPARE(p->exitCode(), 3);
    QCOMPARE(out.trimmed(), u"msgCouldNotSaveDataToTmp"_s);
    QFile f(data);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), previous);
    QCOMPARE(folderEntries(dir + u"/data"_s), QStringList {u"bookmarks.xzbt"_s});
    // The same store fits without the limit.
    p.reset(startChild({u"save"_s, dir, u"1000"_s}));
    QVERIFY(p->waitForFinished(30000));
    QCOMPARE(p->exitCode(), 0);
}

void tst_crkAppData::faultKilledDuringSave()
{
    const QString dir = m_dir->path();
    QDir(dir).mkpath(u"data"_s);
    const QString data = dir + u"/data/bookmarks.xzbt"_s;
    // A fixed seed, so that a failing run can be repeated; every message names it and the rounds so far.
    constexpr quint32 kSeed = 20261212;
    QRandomGenerator rng(kSeed);
    QStringList found;
    auto where = [&](const QString &what) {
        // Each failure message carries the seed, the round and a summary of every earlier round,
        // so a failing run can be repeated and followed.
        return u"seed %1, round %2: %3; earlier rounds: %4"_s.arg(kSeed)
            .arg(found.size())
            .arg(what, found.join(u"; "_s))
            .toLocal8Bit();
    };
    // The generation a saved store belongs to (every title names it), or -1.
    auto generationOf = [](const TDM &dm) {
        // The generation is read from the first bookmark's title: a title of four words has the
        // number as its second word; any other shape gives -1.
        if (dm.countActiveBMs() == 0)
            return -1;
        const QStringList words = dm.BM(1).title.split(u' ');
        return words.size() == 4 ? words.at(1).toInt() : -1;
    };
    // Twelve rounds, each with a fresh child that saves in a loop until it is killed.
    for (int round = 0; round < 12; ++round) {
        std::unique_ptr<QProcess> p(startChild({u"loop"_s, dir}));
        QVERIFY2(p->waitForStarted(10000), where(u"child not started"_s).constData());
        // Wait for at least one complete save, then kill at a random moment.
        QTRY_VERIFY_WITH_TIMEOUT(p->canReadLine() || p->state() != QProcess::Running, 30000);
        QVERIFY2(p->state() == QProcess::Running, where(u"child ended by itself"_s).constData());
        // A delay of 1 to 119 ms, so kills land at varying points of a save.
        const int delay = int(rng.bounded(1, 120));
        QTest::qWait(delay);
        ::kill(pid_t(p->processId()), SIGKILL);
        QVERIFY2(p->waitForFinished(10000), where(u"child not ended"_s).constData());
        const QStringList lines = QString::fromUtf8(p->readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        QVERIFY2(!lines.isEmpty() && lines.filter(u"failed"_s).isEmpty(), where(lines.join(u", "_s)).constData());
        // The last reported line names its generation as the second word.
        const int lastSaved = lines.last().section(u' ', 1).toInt();
        // The data file is one complete generation: the last one reported, or the next when the kill came
        // between its rename and its report. Odd generations hold 3000 bookmarks, even ones 2000.
        TDM dm;
        QVERIFY2(dm.xmlLoadData(true, data, 0).ok(), where(u"data file unreadable"_s).constData());
        const int gen = generationOf(dm);
        // The kill may come after a new data file is in place but before it is reported, so the
        // next generation is also accepted.
        QVERIFY2(gen == lastSaved || gen == lastSaved + 1,
            where(u"data file generation %1 after save %2 was reported"_s.arg(gen).arg(lastSaved)).constData());
        // A matching count shows the data file is complete: for example generation 7 must hold
        // 3000 bookmarks and generation 8 must hold 2000.
        QVERIFY2(dm.countActiveBMs() == (gen % 2 ? 3000 : 2000), where(u"data file incomplete"_s).constData());
        int backups = 0;
        for (const QString &b : folderEntries(dir + u"/data"_s)) {
            if (!b.startsWith(u"bookmarks.BackupOnSave"_s))
                continue;
            TDM bdm;
            // Every backup must load and hold a whole store of either size, so no backup is half
            // written.
            QVERIFY2(bdm.xmlLoadData(true, dir + u"/data/"_s + b, 0).ok(), where(b + u" unreadable"_s).constData());
            QVERIFY2(
                bdm.countActiveBMs() == 2000 || bdm.countActiveBMs() == 3000, where(b + u" incomplete"_s).constData());
            ++backups;
        }
        found << u"killed after %1 ms with save %2 reported, data generation %3, %4 backups"_s.arg(delay)
                     .arg(lastSaved)
                     .arg(gen)
                     .arg(backups);
    }
    // Only temporary files of the killed saves may be left, hidden beside the data file.
    for (const QString &e : folderEntries(dir + u"/data"_s))
        QVERIFY2(e.startsWith(u"bookmarks."_s) || e.startsWith(u".bookmarks.xzbt."_s), qPrintable(e));
}

// Runs the tests with a core application and no GUI.
QTEST_GUILESS_MAIN(tst_crkAppData)
#include "tst_crkAppData.moc"
