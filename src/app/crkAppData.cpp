#include "app/crkAppData.h"

#include "base/crkMessages.h"
#include "base/zbtOptions.h"
#include "base/zbtSafeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {
const QString kLastLoadedFile = u"lastLoadedFile"_s;

// replaceFile: nothing when source is missing; else target is replaced by source (a rename).
bool replaceFile(const QString &source, const QString &target)
{
    if (!QFileInfo::exists(source))
        return true;
    return SafeFile::replaceAtomically(source, target);
}
} // namespace

TAppData::TAppData(TDM &dm)
    : m_dm(dm)
{ }

// ---- busy ----------------------------------------------------------------------------------------

void TAppData::BeginBusy()
{
    if (m_busy++ == 0 && onBusyChanged)
        onBusyChanged(true);
}

void TAppData::EndBusy()
{
    if (m_busy == 0)
        return;
    if (--m_busy == 0 && onBusyChanged)
        onBusyChanged(false);
}

// ---- names ---------------------------------------------------------------------------------------

QString TAppData::defaultDataFileName() const
{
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

QString TAppData::backupName(const QString &dataFile, const QString &suffix, int k)
{
    const TSplitName s = splitFileName(dataFile);
    return s.folder + s.name + suffix + (k > 0 ? QString::number(k) : QString()) + s.ext;
}

void TAppData::setLastLoadedFile(const QString &compactPath)
{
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
    QString path = pathIn.trimmed().isEmpty() ? defaultDataFileName() : pathIn;
    QString expanded = expandAppPath(path);
    const QString autoSave = autoSaveName(SafeFile::resolveLinks(expanded));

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
    if (!QFileInfo(path).isFile())
        return 0;
    const TBusyGuard busy(*this);
    saveEnabled = false;
    const TXmlLoadResult r = m_dm.xmlLoadData(true, path, 0);
    if (r.ok()) {
        saveEnabled = true;
        exitSaveDone = false;
        setLastLoadedFile(compactAppPath(path));
        setDataModified(false);
        visitsModified = false;
        lastFullSaveTime = nowDate();
    } else {
        if (!r.errorText.isEmpty())
            qWarning("Could not load %s: %s", qUtf8Printable(path), qUtf8Printable(r.errorText));
        showText(u"msgPrblOnLoad-SaveDisabled"_s);
    }
    return int(r.status);
}

// ---- saving --------------------------------------------------------------------------------------

bool TAppData::rotateBackups(const QString &suffix)
{
    const QString dataFile = SafeFile::resolveLinks(expandAppPath(defaultDataFileName()));
    const int n = readOptionInt(u"NumberOfBackupCopies"_s, 3);
    bool ok = true;
    if (QFileInfo::exists(backupName(dataFile, suffix, 1))) {
        for (int k = n - 1; k >= 1; --k)
            ok = replaceFile(backupName(dataFile, suffix, k), backupName(dataFile, suffix, k + 1)) && ok;
    }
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
    if (reason == 3 && QFileInfo::exists(dataFile))
        SafeFile::linkOrCopy(dataFile, backupName(dataFile, u".BackupFormat10"_s, 0));
    return true;
}

bool TAppData::SaveData(TSaveMode mode)
{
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

    // Temporary files that a killed save left behind (hidden, beside the target) are removed.
    {
        const QFileInfo fi(target);
        const QDateTime old = QDateTime::currentDateTime().addSecs(-600);
        const auto stale
            = QDir(fi.absolutePath()).entryInfoList({u"."_s + fi.fileName() + u".*"_s}, QDir::Files | QDir::Hidden);
        for (const QFileInfo &t : stale) {
            if (t.lastModified() < old)
                QFile::remove(t.absoluteFilePath());
        }
    }

    // 1. The whole store into a unique temporary file beside the target, flushed and synced.
    const QString tmp = SafeFile::createTempBeside(target);
    bool written = !tmp.isEmpty();
    if (written) {
        const std::string text = m_dm.xmlDataText(false);
        QString why;
        written = SafeFile::writeSynced(tmp, QByteArrayView(text.data(), qsizetype(text.size())), &why);
        if (!written)
            qWarning("Could not write %s: %s", qUtf8Printable(tmp), qUtf8Printable(why));
    }
    if (!written) {
        if (!tmp.isEmpty())
            QFile::remove(tmp);
        showText(u"msgCouldNotSaveDataToTmp"_s);
        return false;
    }

    // 2. The backups, then the atomic replace.
    bool copied = false;
    QString finalName;
    if (mode == saveNormal || mode == saveAutoSave) {
        bool full = mode == saveNormal;
        if (!full && readOptionBool(u"AutoBackupCopyDaily"_s, true) && nowDate() - lastFullSaveTime > 1.0)
            full = true;
        if (full) {
            rotateBackups(u".BackupOnSave"_s);
            finalName = target;
            copied = SafeFile::replaceAtomically(tmp, finalName);
            setLastLoadedFile(compactTarget);
            lastFullSaveTime = nowDate();
        } else {
            finalName = autoSaveName(target);
            copied = SafeFile::replaceAtomically(tmp, finalName);
        }
        if (copied) {
            setDataModified(false);
            visitsModified = false;
            lastSaveTime = nowDate();
        }
    } else {
        rotateBackups(u".BackupOnImport"_s);
        finalName = backupName(target, u".BackupOnImport"_s, 0);
        copied = SafeFile::replaceAtomically(tmp, finalName);
    }

    if (copied) {
        exitSaveDone = true;
    } else {
        QFile::remove(tmp);
        qWarning("Could not rename the temporary file over %s", qUtf8Printable(finalName));
        showText(u"msgCouldNotCopyFromTmp"_s);
    }
    return copied;
}

void TAppData::applicationDeactivated()
{
    if (!readOptionBool(u"SaveOnDeactivate"_s, true))
        return;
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
