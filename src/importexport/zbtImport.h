#pragma once
// The GUI-free side of the import: source types and their texts, the statistics, the shared
// conversions, the common start and the readers: Favorites folders (type 1), Netscape bookmark files (type 2),
// Opera hotlists (type 3), PowerMarks exports (type 4), the program's own data files and tags-as-text files
// (type 5), Firefox places databases (type 7) and the JSON bookmarks file of Chromium-family browsers (type 8). The
// dialog TfrmImport and the command-line tool both drive a TImportRun; the run reports progress through a callback and
// stops at its abort flag, once per item.

#include "store/crkDB.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

// Import source types (values as the menu items set them).
enum class TImportSource : int {
    Favorites = 1,
    Netscape = 2,
    Opera = 3,
    PowerMarks = 4,
    OwnFile = 5,
    FirefoxPlaces = 7,
    Chromium = 8,
};

// Tag origins under the names the store gives them: 0 the additional tag, 1 a folder name,
// 2 a tag read from the source (a TAGS attribute, a tag of an own data file).
constexpr TImportOrigin kOriginAdditional = TImportOrigin::Browser;
constexpr TImportOrigin kOriginFolder = TImportOrigin::Folder;
constexpr TImportOrigin kOriginSource = TImportOrigin::OwnFile;

// What the dialog shows for a source type Texts are text-table keys unless noted.
struct TImportSourceInfo
{
    TImportSource type = TImportSource::Netscape;
    QString titleKey;
    QString browseTitleKey;
    QString fileFilterKey; // text-table key of the browse filter ("desc|patterns|..."), or empty
    QString fileFilter; // the filter itself when it is no text-table entry; see qtFileFilter
    QString defaultFileName; // empty: none
    bool folderPicker = false;
    bool autoSearch = false; // Bttn_AutoSearch visible
    bool browserChoice = false; // CmbBx_SourceBrowser visible
    bool startInLastLoadedFolder = false; // types 5 and 7: browse from the folder of "LastLoadedFile"
};
const TImportSourceInfo &importSourceInfo(TImportSource type);
// Items of CmbBx_SourceBrowser (type 2): "Firefox", "Mozilla (Netscape/Seamonkey)".
QStringList netscapeBrowserEntries();
// The default additional tag: "fromIE", "from" + browser entry, "fromOpera", "fromPowermarks",
// "ImportedZorbith", "fromFirefoxPlaces".
QString defaultAdditionalTag(TImportSource type, const QString &browserEntry = {});

// A filter in the form "Description|*.a;*.b|..." turned into Qt's "Description (*.a *.b);;...";
// "*.*" becomes "*".
QString qtFileFilter(const QString &filter);

// The statistics in the dialog's order with their English captions.
QList<QPair<QString, qint32>> importStatistics(const TImportCounters &c);

// ---- shared conversions -------------------------------------------------------------------

// Unix seconds to a date through the local time zone (never a fixed offset, so export gives the same date back);
// 0 and negative values give 0.
TDateTime unixSecondsToDate(qint64 secs);
// The inverse: local wall time back to Unix seconds; 0 gives 0. Exact for every date unixSecondsToDate gives,
// except in the hour that repeats when summer time ends (the store keeps wall time without an offset, so
// both instants of that hour read back as the later one).
qint64 dateToUnixSeconds(TDateTime date);
// unixSecondsToDate for many dates, as a reader needs it: the local offset is looked up once per day
// (when it is the same at both ends of the day) instead of once per date. Same results; keep one per run,
// so a change of the time zone between runs is seen.
class TUnixDateConverter
{
public:
    TDateTime operator()(qint64 secs);

private:
    QHash<qint64, int> m_dayOffset; // day since the epoch -> offset in seconds, or kNoOffset
};

// dateToUnixSeconds for many dates, as a writer needs it: the local offset is looked up once per local day
// (when it is the same all day) instead of once per date. Same results.
class TDateUnixConverter
{
public:
    qint64 operator()(TDateTime date);

private:
    QHash<qint64, int> m_dayOffset; // local day since the epoch -> offset in seconds, or kNoOffset
};

// A date attribute of an HTML export: double quotes removed, blanks trimmed; "0", empty, negative or
// non-numeric text gives 0. Values written in milliseconds or microseconds (linkding and others) are
// recognised by their size (at least 10^11 or 10^14) and scaled to seconds.
TDateTime htmlDateAttribute(QStringView text, TUnixDateConverter *converter = nullptr);
// "( )" for an empty folder name.
QString importFolderName(const QString &name);
// "(" + address + ")" for an empty title.
QString importTitle(const QString &title, const QString &url);
// Multi-line clean-up for descriptions: line ends become CR LF, every line is cleaned like
// cleanImportText but keeps its leading blanks; blank lines at the start and the end go.
QString cleanImportMultiline(QStringView text);

// The import backup: folder + name + ".BackupOnImport" + extension of the data file.
QString importBackupFileName(const QString &dataFile);

// Chromium keeps microseconds since 1601-01-01 UTC as text; 0, negative and unreadable values give 0.
TDateTime chromiumDate(QStringView text, TUnixDateConverter *converter = nullptr);

// A private copy of a database a browser may hold open: the file with its "-wal" and "-journal" in a fresh
// folder that only the user can enter, so the history never lands in a shared folder and bookmarks still in
// the write-ahead log are read. The folder goes with the object.
class TPrivateCopy
{
public:
    TPrivateCopy() = default;
    ~TPrivateCopy();
    TPrivateCopy(const TPrivateCopy &) = delete;
    TPrivateCopy &operator=(const TPrivateCopy &) = delete;
    // False with error set when the folder or a copy cannot be made.
    bool make(const QString &source, QString *error);
    QString path() const { return m_path; }
    QString folder() const { return m_folder; }

private:
    QString m_folder;
    QString m_path;
};

// ---- running an import ---------------------------------------------------------------------

struct TImportRequest
{
    TImportSource source = TImportSource::Netscape;
    QString path;
    QString additionalTag; // trimmed; empty: none
    TDateTime minCreated = 0; // bookmarks created before are skipped (0 from the dialog: all)
    bool ratingsToTags = true; // type 4: "Rating1" ... "Rating10" tags from the ratings (ChkBx_Ratings2Tags)
};

enum class TImportStatus : int {
    Done = 0, // read to the end
    Aborted = 1, // stopped by the abort flag; what was imported stays
    SourceNotFound = 2, // "msgDateiNotFound" shown; nothing changed
    Declined = 3, // the user answered Cancel to "not a bookmark file, try anyway?"; nothing changed
    BackupFailed = 4, // the "BackupOnImport" save failed; nothing imported
    ReadError = 5, // the source could not be read or parsed (errorText); for type 5 nothing imported
    Unsupported = 6, // a source type whose reader is not built yet
};

struct TImportProgress
{
    qint64 done = 0; // bytes of the source handled (type 2) or bookmarks read (type 5)
    qint64 total = 0; // of that many; 0 when unknown
};

// A line of the closing report beyond the statistics: a text-table key with its parameters.
struct TImportNote
{
    QString key;
    QString p1;
    QString p2;
    QString text() const; // looked up and filled in
};

struct TImportResult
{
    TImportStatus status = TImportStatus::Done;
    QString errorText;
    TId additionalTag = kNoId; // the id of the additional tag, when one was given
    qint32 skippedQueries = 0; // Firefox "place:" entries (saved searches that only Firefox can open)
    qint32 skippedEmptyUrls = 0; // entries without an address ("msgPrblWithImportItem" answered OK)
    QList<TImportNote> notes; // per-root counts, skipped trash, bookmarks outside every root, ...
    // True when the store may have changed (Done or Aborted).
    bool imported() const { return status == TImportStatus::Done || status == TImportStatus::Aborted; }
};

class TImportRun
{
public:
    explicit TImportRun(TDM &dm);
    TImportRun(const TImportRun &) = delete;
    TImportRun &operator=(const TImportRun &) = delete;

    // The "BackupOnImport" save of the open data (SaveData with saveImportBackup), supplied by the
    // application; false stops the import before anything changed. Not set: no backup is made.
    std::function<bool()> backupSave;
    // Called while a reader runs (about every 128 items and at the end), so a dialog can move its progress
    // bar and process pending events; the counters are in the store's importCounters.
    std::function<void(const TImportProgress &)> onProgress;

    // Bttn_AbortClick: the running reader stops at its next item. Safe from any thread and from onProgress.
    void requestAbort() { m_abort.store(true, std::memory_order_relaxed); }
    bool abortRequested() const { return m_abort.load(std::memory_order_relaxed); }

    // The common start of an import without the dialog: zero the statistics, clear the abort flag, check
    // the source, the backup save, the additional tag, the reader. The store stays consistent whatever
    // happens: every bookmark is merged whole or not at all.
    TImportResult run(const TImportRequest &request);

    // For the readers: the common start after the source was checked (the backup save, then the additional
    // tag); false (status BackupFailed) when the backup failed and nothing may be imported.
    bool startImport(const TImportRequest &request, TImportResult &result);
    void progress(qint64 done, qint64 total);

private:
    TImportStatus prepareNetscape(const TImportRequest &request, TImportResult &result);
    void readNetscape(const TImportRequest &request, TImportResult &result);
    void readOwnFile(const TImportRequest &request, TImportResult &result);

    TDM &m_dm;
    std::atomic<bool> m_abort {false};
    QByteArray m_source; // the source file's bytes between preparing and reading
};

// The readers of zbtImport_<source>.cpp; each checks its source, calls run.startImport and reads.
void importFavorites(TImportRun &run, TDM &dm, const TImportRequest &request, TImportResult &result);
void importOpera(TImportRun &run, TDM &dm, const TImportRequest &request, TImportResult &result);
void importPowerMarks(TImportRun &run, TDM &dm, const TImportRequest &request, TImportResult &result);
void importPlaces(TImportRun &run, TDM &dm, const TImportRequest &request, TImportResult &result);
void importChromium(TImportRun &run, TDM &dm, const TImportRequest &request, TImportResult &result);

// A source file read whole, refused beyond maxBytes; false with error set otherwise.
bool readSourceFile(const QString &path, qint64 maxBytes, QByteArray &bytes, QString *error);
