/*
 * Keeps the bookmark store in TDM in step with its data file on disk. Loading can restore a
 * younger autosave file and can take over data paths named in older options. Saving writes the
 * whole store to a temporary file beside the target and renames it over the target, after rotating
 * numbered backups. A stamp (path, size, modification time, content hash without the save date),
 * set by loading and full saves, lets activation and full saves notice writes by others and merge
 * or load them. saveEnabled, the modified flags and the save times are shared by all of these
 * paths, and a busy counter reports the long operations.
 */
#include "app/crkAppData.h"

#include "base/crkMessages.h"
#include "base/zbtOptions.h"
#include "base/zbtSafeFile.h"
#include "base/zbtText.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {
// Option key holding the compact path of the last loaded data file; defaultDataFileName reads it
// and setLastLoadedFile writes it.
const QString kLastLoadedFile = u"lastLoadedFile"_s;

// replaceFile: nothing when source is missing; else target is replaced by source (a rename).
bool replaceFile(const QString &source, const QString &target)
{
    // A missing source counts as success, so a backup chain with gaps still rotates without
    // reporting a failure.
    if (!QFileInfo::exists(source))
        return true;
    return SafeFile::replaceAtomically(source, target);
}
} // namespace

// Only a reference to the store is kept, so the TDM must outlive this object.
TAppData::TAppData(TDM &dm)
    : m_dm(dm)
{ }

// ---- busy ----------------------------------------------------------------------------------------

void TAppData::BeginBusy()
{
    // Nested calls are counted; only the step from 0 to 1 reports busy, so two nested BeginBusy
    // calls give one onBusyChanged(true).
    if (m_busy++ == 0 && onBusyChanged)
        onBusyChanged(true);
}

void TAppData::EndBusy()
{
    // An EndBusy without a matching BeginBusy is ignored, so the counter never goes below zero.
    if (m_busy == 0)
        return;
    // Only the step back to 0 reports not busy.
    if (--m_busy == 0 && onBusyChanged)
        onBusyChanged(false);
}

// ---- what is on disk -------------------------------------------------------------------------------

QByteArray TAppData::contentHash(QByteArrayView text)
{
    // SHA-256 of the text with the part from "<saved>" up to, not including, "</saved>" left out,
    // so two saves that differ only in their save date hash alike. Example: "<a><saved>X</saved>"
    // hashes as "<a></saved>". Both tags are looked for in the first 4096 bytes only; when either
    // is missing there, the whole text is hashed.
    QCryptographicHash h(QCryptographicHash::Sha256);
    // The save date stands in the header, near the start.
    const QByteArrayView head = text.first(std::min<qsizetype>(text.size(), 4096));
    const qsizetype from = head.indexOf("<saved>");
    const qsizetype to = from < 0 ? -1 : head.indexOf("</saved>", from);
    if (to < 0) {
        h.addData(text);
    } else {
        h.addData(text.first(from));
        h.addData(text.sliced(to));
    }
    return h.result();
}

// Compares path, size and modification time only; the content hash is left to the callers.
bool TAppData::stampMatches(const QString &path) const
{
    const QFileInfo fi(path);
    return fi.isFile() && diskStamp.path == fi.absoluteFilePath() && diskStamp.size == fi.size()
        && diskStamp.modified == fi.lastModified();
}

// The hash is taken as given, not read from the file; a missing file gets size -1, which no
// existing file matches.
void TAppData::rememberDisk(const QString &path, const QByteArray &hash)
{
    const QFileInfo fi(path);
    diskStamp.path = fi.absoluteFilePath();
    diskStamp.size = fi.exists() ? fi.size() : -1;
    diskStamp.modified = fi.lastModified();
    diskStamp.contentHash = hash;
}

// Each name is passed to SafeFile::removeLeftoverTemps, which looks for temporary files made for
// that name.
void TAppData::removeLeftovers(const QString &target)
{
    // Temporary files of saves that were killed, beside the data file and beside the files made from it.
    for (const QString &f : {target, autoSaveName(target), backupName(target, u".BackupOnSave"_s, 1),
             backupName(target, u".BackupOnImport"_s, 0), backupName(target, u".BackupFormat10"_s, 0)})
        SafeFile::removeLeftoverTemps(f);
}

// The path of the current data file after expanding the compact form and following symbolic links.
QString TAppData::dataFilePath() const
{
    return QFileInfo(SafeFile::resolveLinks(expandAppPath(defaultDataFileName()))).absoluteFilePath();
}

// Every notice is logged, and also handed to onNotice when a handler is set.
void TAppData::notice(const QString &text)
{
    qInfo("%s", qUtf8Printable(text));
    if (onNotice)
        onNotice(text);
}

// The hash is read from the file the link points to; when it cannot be opened, the stamp keeps its
// earlier value. m_stampTime is reset either way.
void TAppData::rememberLoadedFile(const QString &path)
{
    const QString file = SafeFile::resolveLinks(path);
    QFile f(file);
    if (f.open(QIODevice::ReadOnly))
        rememberDisk(file, contentHash(f.readAll()));
    m_stampTime = nowDate();
}

// Changed is judged from size and modification time alone; whether the content really differs is
// decided by takeExternalChanges through the hash.
TAppData::TDiskState TAppData::diskState() const
{
    if (diskStamp.path.isEmpty())
        return TDiskState::Unknown;
    const QFileInfo fi(diskStamp.path);
    if (!fi.isFile())
        return TDiskState::Missing;
    return diskStamp.size == fi.size() && diskStamp.modified == fi.lastModified() ? TDiskState::Unchanged
                                                                                  : TDiskState::Changed;
}

// Bookmarks the store held when it last agreed with the disk that the other version lacks or shows with
// another title or comment: a merge would keep ours and drop theirs.
int TAppData::countConflictsWith(const TDM &theirs) const
{
    // Ids run from 1 to the highest active id; ids not in the bookmark list are skipped.
    int n = 0;
    for (TId id = 1; id <= m_dm.getHighestAktivBMid(); ++id) {
        if (!m_dm.checkBMinBMs(id))
            continue;
        const TBMarrayData &b = m_dm.BM(id);
        // Bookmarks created or imported at or after the last agreement with the disk exist only
        // here and cannot conflict.
        if (std::max(b.created, b.imported) >= m_stampTime)
            continue; // new here since then
        const TId t = theirs.locateURL(b.url);
        // A bookmark whose URL is missing in their version, or whose title or comment differs
        // there, counts as one conflict.
        if (t == kNoId || theirs.BM(t).title != b.title || theirs.BM(t).comment != b.comment)
            ++n;
    }
    return n;
}

// True when the disk needs nothing or the change was taken; false when the changed file cannot be
// read or their copy cannot be kept, with the reason in what. On success what receives the notice
// text.
bool TAppData::takeExternalChanges(bool mayAsk, QString *what)
{
    if (diskState() != TDiskState::Changed)
        return true;
    const QString file = diskStamp.path;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        if (what)
            *what = f.errorString();
        return false;
    }
    const QByteArray bytes = f.readAll();
    f.close();
    const QByteArray hash = contentHash(bytes);
    // Same content apart from the save date: only the stamp is renewed, the store stays as it is.
    if (hash == diskStamp.contentHash) {
        rememberDisk(file, hash); // touched, not changed
        return true;
    }
    // Their version stays beside the data file whatever happens next.
    const TSplitName s = splitFileName(file);
    const QString stamp = QDateTime::currentDateTime().toString(u"yyyyMMdd-HHmmss"_s);
    QString external = s.folder + s.name + u".External-"_s + stamp + s.ext;
    // Names already taken get a counter: name.External-<stamp>-2<ext>, then -3, and so on.
    for (int k = 2; QFileInfo::exists(external); ++k)
        external = s.folder + s.name + u".External-"_s + stamp + u'-' + QString::number(k) + s.ext;
    QString why;
    if (!SafeFile::writeAtomically(external, bytes, &why, file)) {
        qWarning("Could not keep the changed data file as %s: %s", qUtf8Printable(external), qUtf8Printable(why));
        if (what)
            *what = why;
        return false;
    }
    const QString externalShown = QDir::toNativeSeparators(external);

    enum class Take { Merge, Mine, Theirs };
    // With unsaved changes the default is a merge; without, their version simply replaces the
    // store.
    const bool unsaved = dataModified() || visitsModified;
    Take take = unsaved ? Take::Merge : Take::Theirs;
    // Questions come only when asking is allowed and changes are unsaved; their copy is loaded
    // into a separate TDM just for counting. When it is unreadable or nothing conflicts, the merge
    // goes ahead unasked; a declined merge leads to a choice between theirs and mine.
    if (unsaved && mayAsk) {
        TDM theirs;
        const bool readable = theirs.xmlLoadData(true, external, 0).ok();
        if (readable && countConflictsWith(theirs) > 0
            && !askYesNo(u"qExternalChangeMerge"_s, QDir::toNativeSeparators(file), externalShown))
            take = askYesNo(u"qExternalChangeLoadTheirs"_s, externalShown) ? Take::Theirs : Take::Mine;
    }
    QString text;
    switch (take) {
    case Take::Theirs:
        // Loaded as LoadDataPur loads a file, so the store matches the disk and counts as
        // unmodified.
        if (m_dm.xmlLoadData(true, external, 0).ok()) {
            setDataModified(false);
            visitsModified = false;
            text = getText1(u"txtExternalChangeLoaded"_s, externalShown);
            break;
        }
        [[fallthrough]]; // not readable: ours stays and is saved over it; theirs is kept beside
    case Take::Mine:
        setDataModified(true);
        text = getText1(u"txtExternalChangeKeptMine"_s, externalShown);
        break;
    case Take::Merge:
        // Merged with the same false flag the conflict copies use; the store is marked modified,
        // so the next save writes the combined data.
        m_dm.xmlLoadData(false, external, 0);
        setDataModified(true);
        text = getText1(u"txtExternalChangeMerged"_s, externalShown);
        break;
    }
    // Their hash becomes the stamp and the agreement time is now, so later conflict counts treat
    // every present bookmark as old.
    rememberDisk(file, hash);
    m_stampTime = nowDate();
    notice(text);
    if (what)
        *what = text;
    return true;
}

// After taking an external change, the store is saved at once when it still differs from the disk
// (kept or merged), then new conflict copies are offered.
void TAppData::applicationActivated()
{
    if (!saveEnabled)
        return;
    if (diskState() == TDiskState::Changed && takeExternalChanges(true) && dataModified())
        SaveData(saveNormal);
    offerConflictCopies();
}

// Files in the data file's folder whose names start with the data file's base name and carry one
// of the conflict-copy markers sync tools add; sorted by name, the data file itself excluded.
QStringList TAppData::conflictCopies() const
{
    const QFileInfo fi(dataFilePath());
    const TSplitName s = splitFileName(fi.absoluteFilePath());
    const QStringList patterns {
        s.name + u"*.sync-conflict-*"_s, s.name + u" (*conflicted copy*"_s, s.name + u"*_conflict-*"_s};
    QStringList out;
    for (const QFileInfo &c : QDir(fi.absolutePath()).entryInfoList(patterns, QDir::Files, QDir::Name)) {
        if (c.absoluteFilePath() != fi.absoluteFilePath())
            out << c.absoluteFilePath();
    }
    return out;
}

// Each copy is offered only once while the program runs: it is recorded before the question, so a
// declined copy is not asked about again.
void TAppData::offerConflictCopies()
{
    if (!saveEnabled)
        return;
    QStringList fresh;
    for (const QString &c : conflictCopies()) {
        if (!m_conflictsOffered.contains(c))
            fresh << c;
    }
    if (fresh.isEmpty())
        return;
    m_conflictsOffered += fresh;
    QStringList shown;
    for (const QString &c : std::as_const(fresh))
        shown << QDir::toNativeSeparators(c);
    if (!askYesNo(u"qMergeConflictCopies"_s, shown.join(u"\n"_s)))
        return;
    // The copies are merged one after another with results unchecked, then saved once.
    for (const QString &c : std::as_const(fresh))
        m_dm.xmlLoadData(false, c, 0);
    setDataModified(true);
    notice(getText1(u"txtConflictCopiesMerged"_s, QString::number(fresh.size())));
    SaveData(saveNormal);
}

// ---- names ---------------------------------------------------------------------------------------

QString TAppData::defaultDataFileName() const
{
    // "(none)" is passed on when the option was never written.
    return ::defaultDataFileName(paths, readOptionText(kLastLoadedFile, u"(none)"_s), m_fs);
}

QString TAppData::dataFileNameFor(const QString &compactPath) const
{
    return ::defaultDataFileName(paths, compactPath, m_fs);
}

QString TAppData::newDataFileNameFor(const QString &p) const
{
    return ::newDataFileNameFor(paths, p, m_fs);
}

QString TAppData::autoSaveName(const QString &dataFile)
{
    return backupName(dataFile, u".AutoSave"_s, 0);
}

// Folder, name and extension come from splitFileName; k 0 adds no number, so autoSaveName gives
// name.AutoSave<ext> and k 2 gives name<suffix>2<ext>.
QString TAppData::backupName(const QString &dataFile, const QString &suffix, int k)
{
    const TSplitName s = splitFileName(dataFile);
    return s.folder + s.name + suffix + (k > 0 ? QString::number(k) : QString()) + s.ext;
}

void TAppData::setLastLoadedFile(const QString &compactPath)
{
    // The option is always set in memory; the settings file is written only when the store has a
    // writable path.
    writeOption(kLastLoadedFile, compactPath);
    IniFile &store = settingsStore();
    if (store.path().isEmpty() || store.isReadOnly())
        return; // reaches the own settings file when the store is pointed at it (start-up step 13)
    // Written when the file does not hold this value yet: also after a "save as" that set the option first.
    if (store.value(OptionSet::kSection + u'\\' + kLastLoadedFile) == compactPath && store.fileExisted())
        return;
    appOptions().saveOne(store, kLastLoadedFile);
    store.save();
}

// ---- loading -------------------------------------------------------------------------------------

int TAppData::LoadData(const QString &pathIn)
{
    // A blank parameter means the last loaded file, or the default name.
    QString path = pathIn.trimmed().isEmpty() ? defaultDataFileName() : pathIn;
    QString expanded = expandAppPath(path);
    const QString autoSave = autoSaveName(SafeFile::resolveLinks(expanded));
    // Leftover temporary files are removed only when the target's folder exists.
    if (QFileInfo(SafeFile::resolveLinks(expanded)).absoluteDir().exists())
        removeLeftovers(SafeFile::resolveLinks(expanded));

    // An autosave file is offered when it is more than 20 seconds younger than the data file, or
    // always when the data file is missing. Example: data file written at 10:00:00, autosave at
    // 10:00:30 gives 30 > 20 and the question.
    if (QFileInfo::exists(autoSave)) {
        bool restore = false;
        if (QFileInfo::exists(expanded)) {
            // More than ten units of the two-second file-time resolution older than the autosave file.
            const qint64 secs = QFileInfo(expanded).lastModified().secsTo(QFileInfo(autoSave).lastModified());
            if (secs > 20)
                restore = askYesNo(u"qAutoSaveFileIsYounger"_s, QDir::toNativeSeparators(expanded));
        } else {
            restore = askYesNo(u"qFileNotFoundButAutoSaveFile"_s, QDir::toNativeSeparators(expanded));
        }
        if (restore) {
            QString why;
            // The data file is replaced by a link or copy of the autosave file; a failure is only
            // logged, and the older data file is loaded below.
            if (!SafeFile::linkOrCopy(autoSave, SafeFile::resolveLinks(expanded), &why))
                qWarning(
                    "Could not restore %s from the autosave file: %s", qUtf8Printable(expanded), qUtf8Printable(why));
        }
    }

    if (QFileInfo::exists(expanded)) {
        LoadDataPur(expanded);
    } else if (!portableMode()) {
        const QString xmlPath = readOptionText(u"crkDataPathXML"_s, u"(undefined)"_s);
        const QString oldPath = readOptionText(u"crannockDataPath"_s, u"(undefined)"_s);
        // A value counts as a path when it is not blank and equals none of the markers, compared
        // without case.
        auto isPath = [](const QString &v, const QStringList &markers) {
            for (const QString &m : markers) {
                if (v.compare(m, Qt::CaseInsensitive) == 0)
                    return false;
            }
            return !v.trimmed().isEmpty();
        };
        if (isPath(xmlPath, {u"(undefined)"_s, u"(already used)"_s})) {
            path = xmlPath;
            expanded = expandAppPath(path);
            LoadDataPur(expanded);
            const QString newName = newDataFileNameFor(path);
            // Mended: LastLoadedFile names the new file before the save, so the data are written straight
            // under the new name (saving under the name of the moment and switches afterwards, which
            // lets a kill before the next save lose the take-over).
            if (saveEnabled) {
                setLastLoadedFile(compactAppPath(newName));
                SaveData(saveNormal);
            }
            // Both keys are marked as used whatever the load gave, so this take-over is not tried
            // again.
            writeOption(u"crkDataPathXML"_s, u"(already used)"_s);
            writeOption(u"crannockDataPath"_s, u"(crkXML already used)"_s);
        } else if (isPath(oldPath, {u"(undefined)"_s, u"(already used)"_s, u"(crkXML already used)"_s})) {
            path = oldPath;
            expanded = expandAppPath(path);
            const QString newName = newDataFileNameFor(path);
            if (QFileInfo::exists(expanded) && loadOldVTData)
                loadOldVTData(expanded, newName);
        }
    }

    // Still no file: the lists start empty and saving is enabled so the first save creates the
    // file; the message is skipped on the first run. A file that failed to load exists and leaves
    // saving disabled.
    if (!QFileInfo::exists(expanded)) {
        if (!firstRun)
            showText1(u"MsgDateiNotFoundEmptyLists"_s, QDir::toNativeSeparators(path));
        saveEnabled = true;
        lastFullSaveTime = nowDate();
    }
    return 0;
}

int TAppData::LoadDataPur(const QString &path)
{
    // Not a regular file: nothing changes and 0 is returned.
    if (!QFileInfo(path).isFile())
        return 0;
    const TBusyGuard busy(*this);
    // Saving is off and the stamp cleared while loading, so a failed load leaves saving disabled
    // and no stamp of an older file.
    saveEnabled = false;
    diskStamp = {};
    const TXmlLoadResult r = m_dm.xmlLoadData(true, path, 0);
    if (r.ok()) {
        saveEnabled = true;
        exitSaveDone = false;
        setLastLoadedFile(compactAppPath(path));
        setDataModified(false);
        visitsModified = false;
        lastFullSaveTime = nowDate();
        rememberLoadedFile(path);
        // A read-only file loads normally but disables saving.
        if (SafeFile::isReadOnlyFile(SafeFile::resolveLinks(path))) {
            saveEnabled = false;
            showText1(u"msgDataFileReadOnly-SaveDisabled"_s, QDir::toNativeSeparators(path));
        }
    } else {
        // On failure saving stays disabled, which keeps the unreadable file from being overwritten
        // by an empty or partial store.
        if (!r.errorText.isEmpty())
            qWarning("Could not load %s: %s", qUtf8Printable(path), qUtf8Printable(r.errorText));
        showText1(u"msgPrblOnLoad-SaveDisabled"_s, r.errorText);
    }
    return int(r.status);
}

// ---- saving --------------------------------------------------------------------------------------

bool TAppData::rotateBackups(const QString &suffix)
{
    const QString dataFile = SafeFile::resolveLinks(expandAppPath(defaultDataFileName()));
    // With the default of 3 backups, 2 moves to 3 and then 1 to 2, the oldest first so none
    // overwrites one not yet moved. The chain moves only when backup 1 exists.
    const int n = readOptionInt(u"NumberOfBackupCopies"_s, 3);
    bool ok = true;
    if (QFileInfo::exists(backupName(dataFile, suffix, 1))) {
        for (int k = n - 1; k >= 1; --k)
            ok = replaceFile(backupName(dataFile, suffix, k), backupName(dataFile, suffix, k + 1)) && ok;
    }
    if (!ok)
        return false; // backup 1 was not moved on: replacing it now would lose its state
    // For the import suffix only the chain moves; no backup 1 is made from the data file.
    if (suffix.compare(u".BackupOnImport"_s, Qt::CaseInsensitive) != 0 && QFileInfo::exists(dataFile)) {
        // The data file stays where it is until the new one replaces it; backup 1 is a link or copy of it.
        QString why;
        if (!SafeFile::linkOrCopy(dataFile, backupName(dataFile, suffix, 1), &why)) {
            qWarning("Could not make backup 1 of %s: %s", qUtf8Printable(dataFile), qUtf8Printable(why));
            ok = false;
        }
    }
    return ok;
}

bool TAppData::backupDataFile(int reason)
{
    const QString dataFile = SafeFile::resolveLinks(expandAppPath(defaultDataFileName()));
    const TSplitName s = splitFileName(dataFile);
    if (!QFileInfo(s.folder).isDir()) {
        showText1(u"msgCouldNotSaveDirNotFound"_s, QDir::toNativeSeparators(s.folder));
        return false;
    }
    // Reason 3 adds a link or copy under the .BackupFormat10 name; its result is not checked, and
    // only a missing folder makes this fail.
    if (reason == 3 && QFileInfo::exists(dataFile))
        SafeFile::linkOrCopy(dataFile, backupName(dataFile, u".BackupFormat10"_s, 0));
    return true;
}

bool TAppData::SaveData(TSaveMode mode)
{
    // Saving disabled after a failed or read-only load: false without a message.
    if (!saveEnabled)
        return false;
    const TBusyGuard busy(*this);
    exitSaveDone = false;
    const QString compactTarget = defaultDataFileName();
    // A data file that is a symbolic link: the file it points to is replaced, with the backups beside it.
    const QString target = SafeFile::resolveLinks(expandAppPath(compactTarget));
    const TSplitName s = splitFileName(target);

    if (!QFileInfo(s.folder).isDir()) {
        showText1(u"msgCouldNotSaveDirNotFound"_s, QDir::toNativeSeparators(s.folder));
        return false;
    }

    removeLeftovers(target);

    // saveNormal is always a full save; an autosave becomes one when AutoBackupCopyDaily is on and
    // the last full save is more than a day old (times count in days). The import mode is never
    // full.
    bool full = mode == saveNormal;
    if (mode == saveAutoSave && readOptionBool(u"AutoBackupCopyDaily"_s, true) && nowDate() - lastFullSaveTime > 1.0)
        full = true;
    // Written elsewhere since we loaded or saved it: never overwritten silently.
    if (full && diskStamp.path == QFileInfo(target).absoluteFilePath()) {
        QString why;
        if (!takeExternalChanges(true, &why)) {
            showText1(u"msgCouldNotCopyFromTmp"_s, QDir::toNativeSeparators(target) + u": "_s + why);
            return false;
        }
    }
    // Only full saves go to the data file itself, so only they are stopped by a read-only file.
    if (full && SafeFile::isReadOnlyFile(target)) {
        showText1(u"msgDataFileReadOnly-SaveDisabled"_s, QDir::toNativeSeparators(target));
        return false;
    }

    const std::string text = m_dm.xmlDataText(false);
    const QByteArrayView bytes(text.data(), qsizetype(text.size()));
    const QByteArray hash = contentHash(bytes);
    // The file already holds this store: nothing is written, so the backups keep older states.
    if (full && hash == diskStamp.contentHash && stampMatches(target)) {
        // The file holds this store already: not written again, so the backups keep older states.
        setLastLoadedFile(compactTarget);
        lastFullSaveTime = nowDate();
        setDataModified(false);
        visitsModified = false;
        lastSaveTime = nowDate();
        exitSaveDone = true;
        return true;
    }

    // 1. The whole store into a unique temporary file beside the target, flushed and synced, with the data
    //    file's permissions and group.
    QString why;
    // Held open, so that a folder a sync tool replaces meanwhile is noticed and keeps no temporary file.
    const SafeFile::HeldFolder held(s.folder);
    // The temporary file lies in the target's folder, so the final replace is a rename within one
    // folder.
    const QString tmp = SafeFile::createTempBeside(target, &why);
    bool written = !tmp.isEmpty();
    if (written) {
        // Without a target there is no mode to copy, so an empty name is passed.
        SafeFile::takeModeOf(tmp, QFileInfo::exists(target) ? target : QString());
        written = SafeFile::writeSynced(tmp, bytes, &why);
    }
    // On failure the target is untouched and any temporary file is removed.
    if (!written) {
        qWarning("Could not write a temporary file beside %s: %s", qUtf8Printable(target), qUtf8Printable(why));
        if (!tmp.isEmpty())
            held.removeFile(tmp);
        showText1(u"msgCouldNotSaveDataToTmp"_s, why);
        return false;
    }

    // 2. The backups, then the atomic replace.
    bool copied = false;
    QString finalName;
    if (mode == saveNormal || mode == saveAutoSave) {
        if (full) {
            // Without a fresh backup 1 the replace would leave no copy of the previous data: stop here.
            if (!rotateBackups(u".BackupOnSave"_s) && QFileInfo::exists(target)) {
                held.removeFile(tmp);
                showText1(
                    u"msgCouldNotCopyFromTmp"_s, QDir::toNativeSeparators(backupName(target, u".BackupOnSave"_s, 1)));
                return false;
            }
            finalName = target;
            copied = held.replace(tmp, finalName, &why);
            setLastLoadedFile(compactTarget);
            lastFullSaveTime = nowDate();
            if (copied) {
                // The stamp is set only after a successful replace, from the hash of the text
                // written, so the next activation finds the disk unchanged.
                rememberDisk(target, hash);
                m_stampTime = nowDate();
            }
        } else {
            // A plain autosave goes to the .AutoSave file only; data file, backups and stamp stay
            // as they are, and the next LoadData offers it when it is younger.
            finalName = autoSaveName(target);
            copied = held.replace(tmp, finalName, &why);
        }
        if (copied) {
            setDataModified(false);
            visitsModified = false;
            lastSaveTime = nowDate();
        }
    } else {
        // The import mode's file goes to the .BackupOnImport name; the rotation result is not
        // checked and the modified flags stay set.
        rotateBackups(u".BackupOnImport"_s);
        finalName = backupName(target, u".BackupOnImport"_s, 0);
        copied = held.replace(tmp, finalName, &why);
    }

    if (copied) {
        // exitSaveDone marks that this call wrote its file successfully.
        exitSaveDone = true;
    } else {
        held.removeFile(tmp);
        qWarning("Could not rename the temporary file over %s: %s", qUtf8Printable(finalName), qUtf8Printable(why));
        showText1(u"msgCouldNotCopyFromTmp"_s, QDir::toNativeSeparators(finalName) + u": "_s + why);
    }
    return copied;
}

void TAppData::applicationDeactivated()
{
    // SaveOnDeactivate defaults to true.
    if (!readOptionBool(u"SaveOnDeactivate"_s, true))
        return;
    // Changed data are autosaved at once; that autosave is a full save when the daily rule
    // applies.
    if (dataModified()) {
        SaveData(saveAutoSave);
        return;
    }
    if (!visitsModified)
        return;
    // More than 60 whole minutes since the last save.
    const double minutes = std::floor((nowDate() - lastSaveTime) * 24.0 * 60.0 + 1e-9);
    if (minutes > 60)
        SaveData(saveAutoSave);
}
