#pragma once
// The GUI-free half of the application form TfrmApp: application-wide state and the data file
// life cycle (LoadData, LoadDataPur, SaveData with its three modes, rotateBackups, backupDataFile, saving on
// deactivation). TfrmApp owns one and adds the windows, the start-up sequence and shutdown.
//
// Deliberately: the data file is never written in place and never through the shared temporary
// folder. The store goes to a unique temporary file in the target's own folder, which is flushed and synced;
// the previous file becomes backup 1 (as a hard link or copy, so the target exists at every moment); then the
// temporary file is renamed over the target, an atomic replace. LastLoadedFile reaches the settings file at
// once when a load or save changes it.

#include "base/zbtPaths.h"
#include "store/crkDB.h"

#include <QByteArray>
#include <QDateTime>

#include <functional>

enum TSaveMode : int { saveNormal = 0, saveImportBackup = 1, saveAutoSave = 2 };

class TAppData
{
public:
    explicit TAppData(TDM &dm);
    TAppData(const TAppData &) = delete;
    TAppData &operator=(const TAppData &) = delete;

    TDM &dm() { return m_dm; }

    // ---- application-wide state -------------------------------------------
    TAppPaths paths; // portableMode, programFolder and the user application data folder
    bool portableMode() const { return paths.portableMode; }
    QString settingsPath;
    bool firstRun = false;
    bool commandsAccepted = false;
    bool saveEnabled = false;
    bool exitSaveDone = false;
    bool visitsModified = false;
    bool shutdownDone = false;
    TDateTime lastSaveTime = 0;
    TDateTime lastFullSaveTime = 0;
    // dataModified lives in the store, where the editing operations set it.
    bool dataModified() const { return m_dm.dataModified; }
    void setDataModified(bool on) { m_dm.dataModified = on; }

    // ---- busy cursor -----------------------------------------------------------------------------
    void BeginBusy();
    void EndBusy();
    int busyCount() const { return m_busy; }
    // Called with true by the outermost BeginBusy and false by the matching EndBusy (the GUI sets the cursor).
    std::function<void(bool busy)> onBusyChanged;

    // ---- paths -------------------------------------------------------------------------------------
    QString expandAppPath(const QString &p) const { return ::expandAppPath(paths, p); }
    QString compactAppPath(const QString &p) const { return ::compactAppPath(paths, p); }
    QString defaultDataFileName() const; // compact form
    QString newDataFileNameFor(const QString &p) const;
    // The data file a chosen name stands for (compact form): with its extension when that is ".xzbt" or
    // ".xml", else with ".xzbt" and made unique, as for LastLoadedFile.
    QString dataFileNameFor(const QString &compactPath) const;
    // Sets the option LastLoadedFile and, when that changes it, writes it to the settings file at once.
    void setLastLoadedFile(const QString &compactPath);

    // ---- data file -------------------------------------------------------------------------------
    int LoadData(const QString &path);
    int LoadDataPur(const QString &path);
    bool SaveData(TSaveMode mode);
    // Shifts the numbered backups folder+name+suffix+k+ext and (not for ".BackupOnImport") makes the data
    // file backup 1.
    bool rotateBackups(const QString &suffix);
    bool backupDataFile(int reason);
    // Saving when the application loses the focus.
    void applicationDeactivated();

    // converts an old binary data file (path) into newPath; set by the tools module when it exists.
    std::function<void(const QString &path, const QString &newPath)> loadOldVTData;

    // What the data file held when this program last loaded or saved it: size and time stamp as found on disk,
    // and the hash of its content without the save date (contentHash).
    struct TDiskStamp
    {
        QString path;
        qint64 size = -1;
        QDateTime modified;
        QByteArray contentHash;
    };
    TDiskStamp diskStamp;
    // The hash of a data file's text that ignores the save date in its header, so that two saves of the same
    // store compare equal.
    static QByteArray contentHash(QByteArrayView text);

    // ---- a data file changed elsewhere (a sync tool, a second machine, a zbt command) ---------------------
    enum class TDiskState { Unknown, Unchanged, Changed, Missing };
    // The data file on disk against what was last loaded or saved (Unknown before either).
    TDiskState diskState() const;
    // Takes the changes of a data file changed elsewhere: its version is kept beside it as
    // NAME.External-YYYYMMDD-HHMMSS.EXT, then loaded when the store has no unsaved changes, else merged with
    // the reader's merge mode (asking first, with mayAsk, when the store's unsaved changes and theirs touch the
    // same bookmarks). What happened goes to the status bar and the log.
    // False (what says why) when their version could not be kept: then nothing changed.
    bool takeExternalChanges(bool mayAsk, QString *what = nullptr);
    // Remembers the file as what the store now holds (after a load outside LoadDataPur).
    void rememberLoadedFile(const QString &path);
    // The application became active: a changed data file is taken in and saved, conflict copies are offered.
    void applicationActivated();
    // Copies of the data file that sync tools left beside it ("*.sync-conflict-*", "* (conflicted copy *",
    // "*_conflict-*"); each is offered for merging once per run.
    QStringList conflictCopies() const;
    void offerConflictCopies();
    // Status bar texts of the data file life cycle (the GUI shows them; they also go to the log).
    std::function<void(const QString &text)> onNotice;

    // The names the data file life cycle uses, for a data file path (expanded).
    static QString autoSaveName(const QString &dataFile);
    static QString backupName(const QString &dataFile, const QString &suffix, int k); // k = 0: no number

private:
    bool stampMatches(const QString &path) const;
    void rememberDisk(const QString &path, const QByteArray &hash);
    void removeLeftovers(const QString &target);
    QString dataFilePath() const;
    void notice(const QString &text);
    int countConflictsWith(const TDM &theirs) const;

    QStringList m_conflictsOffered;
    TDateTime m_stampTime = 0; // when the store and the disk last agreed

    TDM &m_dm;
    int m_busy = 0;
    RealFileSystem m_fs;
};

// The busy cursor for one scope: BeginBusy now, EndBusy on every way out.
class TBusyGuard
{
public:
    explicit TBusyGuard(TAppData &data)
        : m_data(data)
    {
        m_data.BeginBusy();
    }
    ~TBusyGuard() { m_data.EndBusy(); }
    TBusyGuard(const TBusyGuard &) = delete;
    TBusyGuard &operator=(const TBusyGuard &) = delete;

private:
    TAppData &m_data;
};
