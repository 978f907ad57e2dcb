// zbt import: merge a browser's bookmarks, an own data file (or a tags-as-text file) into a data file;
// zbt convert-legacy: the predecessor's ".crk" data into a new data file.
#include "zbt/zbtCli_import.h"

#include "app/crkTools_legacy.h"
#include "importexport/zbtImport.h"
#include "store/crkDB.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <iterator>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// Written to err for every usage error; the caller then returns 2.
void importUsage(FILE *err)
{
    std::fputs("usage: zbt import FILE --netscape SRC [--tag TAG]\n"
               "       zbt import FILE --data SRC [--tag TAG]\n"
               "       zbt import FILE --favorites DIR [--tag TAG]\n"
               "       zbt import FILE --opera SRC [--tag TAG]\n"
               "       zbt import FILE --places SRC [--tag TAG]\n"
               "       zbt import FILE --powermarks SRC [--ratings] [--tag TAG]\n"
               "       zbt import FILE --chromium SRC [--tag TAG]\n"
               "Merges SRC (a Netscape/Mozilla bookmarks HTML file, a Zorbith data file or tags-as-text file, a\n"
               "folder of .url shortcuts, an Opera hotlist, a Firefox places.sqlite, a PowerMarks export or the\n"
               "Bookmarks file of a Chromium-family browser) into FILE. FILE is first copied to its import backup\n"
               "(NAME.BackupOnImport.EXT beside it); TAG is added to every imported bookmark; --ratings makes tags\n"
               "Rating1 to Rating10 from PowerMarks ratings. FILE is created when it does not exist.\n"
               "Exit status: 0 imported, 1 nothing imported (error or declined), 3 aborted (the part read is saved).\n",
        err);
}

// The import backup: FILE's bytes copied to its BackupOnImport name through a temporary file.
bool copyToBackup(const QString &file, FILE *err)
{
    // A missing FILE counts as a successful backup, so importing into a new file can proceed.
    if (!QFileInfo(file).isFile())
        return true; // a new data file has nothing to back up
    const QString backup = importBackupFileName(file);
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) {
        std::fprintf(err, "zbt: %s: %s\n", qUtf8Printable(file), qUtf8Printable(in.errorString()));
        return false;
    }
    const QByteArray bytes = in.readAll();
    // readAll() can return partial data on a read error, so the error is checked before anything
    // is written.
    if (in.error() != QFileDevice::NoError) {
        std::fprintf(err, "zbt: %s: %s\n", qUtf8Printable(file), qUtf8Printable(in.errorString()));
        return false;
    }
    QSaveFile outFile(backup);
    // QSaveFile replaces the backup only on commit(), so a failed write leaves any earlier backup
    // as it was.
    if (!outFile.open(QIODevice::WriteOnly) || outFile.write(bytes) != bytes.size() || !outFile.commit()) {
        std::fprintf(err, "zbt: %s: %s\n", qUtf8Printable(backup), qUtf8Printable(outFile.errorString()));
        return false;
    }
    return true;
}

} // namespace

int zbtImportCommand(const QStringList &argsIn, FILE *out, FILE *err)
{
    // Maps each source flag to its import kind. Only the first source flag is taken: for "--data a
    // --data b" the second flag has a source already, falls to the last branch and ends with usage
    // and status 2.
    static const std::pair<QString, TImportSource> kKinds[] = {
        {u"--netscape"_s, TImportSource::Netscape},
        {u"--data"_s, TImportSource::OwnFile},
        {u"--favorites"_s, TImportSource::Favorites},
        {u"--opera"_s, TImportSource::Opera},
        {u"--places"_s, TImportSource::FirefoxPlaces},
        {u"--powermarks"_s, TImportSource::PowerMarks},
        {u"--chromium"_s, TImportSource::Chromium},
    };
    QString file, source, tag;
    TImportSource type = TImportSource::Netscape;
    bool haveSource = false;
    bool ratings = false;
    for (qsizetype i = 0; i < argsIn.size(); ++i) {
        const QString &a = argsIn[i];
        const bool hasNext = i + 1 < argsIn.size();
        const auto kind
            = std::find_if(std::begin(kKinds), std::end(kKinds), [&a](const auto &k) { return k.first == a; });
        if (kind != std::end(kKinds) && hasNext && !haveSource) {
            type = kind->second;
            source = argsIn[++i];
            haveSource = true;
        } else if (a == u"--ratings"_s) {
            ratings = true;
        } else if (a == u"--tag"_s && hasNext) {
            tag = argsIn[++i];
        } else if (!a.startsWith(u"--"_s) && file.isEmpty()) {
            file = a;
        } else {
            importUsage(err);
            return 2;
        }
    }
    // --ratings is accepted only together with --powermarks.
    if (file.isEmpty() || !haveSource || (ratings && type != TImportSource::PowerMarks)) {
        importUsage(err);
        return 2;
    }

    TDM dm;
    // An existing FILE is loaded first so the import merges into it; a new FILE starts from the
    // empty dm.
    if (QFileInfo::exists(file)) {
        const TXmlLoadResult r = dm.xmlLoadData(true, file, kNoId);
        if (!r.ok()) {
            std::fprintf(err, "zbt: %s: %s\n", qUtf8Printable(file), qUtf8Printable(r.errorText));
            return 1;
        }
    }

    TImportRun run(dm);
    // The backup step captures file and err by reference; both outlive run.run below.
    run.backupSave = [&] { return copyToBackup(file, err); };
    TImportRequest request;
    request.source = type;
    request.path = source;
    request.additionalTag = tag;
    request.ratingsToTags = ratings;
    const TImportResult result = run.run(request);

    // Only Done and Aborted go on to statistics and saving. Every other status returns 1 before
    // xmlSaveData, so FILE on disk is left untouched.
    switch (result.status) {
    case TImportStatus::Done:
    case TImportStatus::Aborted:
        break;
    case TImportStatus::SourceNotFound: // the message has been shown
        return 1;
    case TImportStatus::Declined:
        std::fprintf(err, "zbt: %s: not imported\n", qUtf8Printable(source));
        return 1;
    case TImportStatus::BackupFailed:
        std::fprintf(err, "zbt: import backup failed; nothing imported\n");
        return 1;
    case TImportStatus::ReadError:
    case TImportStatus::Unsupported:
        std::fprintf(err, "zbt: %s: %s\n", qUtf8Printable(source), qUtf8Printable(result.errorText));
        return 1;
    }

    // Statistics and notes go to out; only errors go to err.
    for (const auto &[label, value] : importStatistics(dm.importCounters))
        std::fprintf(out, "%s: %d\n", qUtf8Printable(label), value);
    if (result.skippedQueries > 0)
        std::fprintf(out, "Skipped Firefox queries (place:): %d\n", result.skippedQueries);
    if (result.skippedEmptyUrls > 0)
        std::fprintf(out, "Skipped entries without address: %d\n", result.skippedEmptyUrls);
    for (const TImportNote &note : result.notes)
        std::fprintf(out, "%s\n", qUtf8Printable(note.text()));

    // Also saved when aborted, so the part already read is kept; status 3 follows only after a
    // successful save.
    const TXmlSaveResult saved = dm.xmlSaveData(false, file);
    if (!saved.ok) {
        std::fprintf(err, "zbt: %s: %s\n", qUtf8Printable(file), qUtf8Printable(saved.errorText));
        return 1;
    }
    if (result.status == TImportStatus::Aborted) {
        std::fprintf(err, "zbt: import aborted; the bookmarks read so far are saved\n");
        return 3;
    }
    return 0;
}

int zbtConvertLegacyCommand(const QStringList &args, FILE *out, FILE *err)
{
    // Exactly two arguments, and neither may start with "--".
    if (args.size() != 2 || args[0].startsWith(u"--"_s) || args[1].startsWith(u"--"_s)) {
        std::fputs("usage: zbt convert-legacy SRC.crk OUT\n"
                   "Converts the predecessor's binary data file SRC.crk into the new data file OUT (which must not\n"
                   "exist). SRC.crk is only read. Exit status: 0 converted, 1 not converted (nothing written).\n",
            err);
        return 2;
    }
    const QString &source = args[0];
    const QString &target = args[1];
    if (!QFileInfo(source).isFile()) {
        std::fprintf(err, "zbt: %s: file not found\n", qUtf8Printable(source));
        return 1;
    }
    // Checked before converting, so an existing target is never touched.
    if (QFileInfo::exists(target)) {
        std::fprintf(err, "zbt: %s: exists; not overwritten\n", qUtf8Printable(target));
        return 1;
    }
    TDM dm;
    if (!convertLegacyFile(dm, source)) // the reader has printed why
        return 1;
    // Written beside the target and renamed at the end, so a failed write leaves no half file.
    const QString tmp = target + u".part"_s;
    const TXmlSaveResult saved = dm.xmlSaveData(false, tmp);
    // On a failed save or rename the .part file is removed, and the target is never half-written.
    if (!saved.ok || !QFile::rename(tmp, target)) {
        QFile::remove(tmp);
        std::fprintf(err, "zbt: %s: %s\n", qUtf8Printable(target),
            qUtf8Printable(saved.ok ? u"cannot rename the written file"_s : saved.errorText));
        return 1;
    }
    std::fprintf(
        out, "bookmarks: %d\ntags: %d\nkeysets: %d\n", dm.countActiveBMs(), dm.countActiveKWs(), dm.countActiveKSs());
    return 0;
}
