// zbt import: merge a Netscape bookmarks file or an own data file (or a tags-as-text file) into a data file.
#include "zbt/zbtCli_import.h"

#include "app/crkAppData.h"
#include "importexport/zbtImport.h"
#include "store/crkDB.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

using namespace Qt::StringLiterals;

namespace {

void importUsage(FILE *err)
{
    std::fputs("usage: zbt import FILE --netscape SRC [--tag TAG]\n"
               "       zbt import FILE --data SRC [--tag TAG]\n"
               "Merges SRC (a Netscape/Mozilla bookmarks HTML file, or a Zorbith data file or tags-as-text file)\n"
               "into FILE. FILE is first copied to its import backup (NAME.BackupOnImport.EXT beside it); TAG is\n"
               "added to every imported bookmark. FILE is created when it does not exist.\n"
               "Exit status: 0 imported, 1 nothing imported (error or declined), 3 aborted (the part read is saved).\n",
        err);
}

// The import backup: FILE's bytes copied to its BackupOnImport name through a temporary file.
bool copyToBackup(const QString &file, FILE *err)
{
    if (!QFileInfo(file).isFile())
        return true; // a new data file has nothing to back up
    const QString backup = importBackupFileName(file);
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) {
        std::fprintf(err, "zbt: %s: %s\n", qUtf8Printable(file), qUtf8Printable(in.errorString()));
        return false;
    }
    const QByteArray bytes = in.readAll();
    if (in.error() != QFileDevice::NoError) {
        std::fprintf(err, "zbt: %s: %s\n", qUtf8Printable(file), qUtf8Printable(in.errorString()));
        return false;
    }
    QSaveFile outFile(backup);
    if (!outFile.open(QIODevice::WriteOnly) || outFile.write(bytes) != bytes.size() || !outFile.commit()) {
        std::fprintf(err, "zbt: %s: %s\n", qUtf8Printable(backup), qUtf8Printable(outFile.errorString()));
        return false;
    }
    return true;
}

} // namespace

int zbtImportCommand(const QStringList &argsIn, FILE *out, FILE *err)
{
    QString file, source, tag;
    TImportSource type = TImportSource::Netscape;
    bool haveSource = false;
    for (qsizetype i = 0; i < argsIn.size(); ++i) {
        const QString &a = argsIn[i];
        const bool hasNext = i + 1 < argsIn.size();
        if ((a == u"--netscape"_s || a == u"--data"_s) && hasNext && !haveSource) {
            type = a == u"--netscape"_s ? TImportSource::Netscape : TImportSource::OwnFile;
            source = argsIn[++i];
            haveSource = true;
        } else if (a == u"--tag"_s && hasNext) {
            tag = argsIn[++i];
        } else if (!a.startsWith(u"--"_s) && file.isEmpty()) {
            file = a;
        } else {
            importUsage(err);
            return 2;
        }
    }
    if (file.isEmpty() || !haveSource) {
        importUsage(err);
        return 2;
    }

    TDM dm;
    TAppData data(dm);
    if (QFileInfo::exists(file)) {
        const TXmlLoadResult r = dm.xmlLoadData(true, file, kNoId);
        if (!r.ok()) {
            std::fprintf(err, "zbt: %s: %s\n", qUtf8Printable(file), qUtf8Printable(r.errorText));
            return 1;
        }
        data.rememberLoadedFile(file);
    }

    TImportRun run(dm);
    run.backupSave = [&] { return copyToBackup(file, err); };
    TImportRequest request;
    request.source = type;
    request.path = source;
    request.additionalTag = tag;
    const TImportResult result = run.run(request);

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

    for (const auto &[label, value] : importStatistics(dm.importCounters))
        std::fprintf(out, "%s: %d\n", qUtf8Printable(label), value);
    if (result.skippedQueries > 0)
        std::fprintf(out, "Skipped Firefox queries (place:): %d\n", result.skippedQueries);
    if (result.skippedEmptyUrls > 0)
        std::fprintf(out, "Skipped entries without address: %d\n", result.skippedEmptyUrls);
    if (result.foldersTooDeep > 0)
        std::fprintf(out, "Folders nested deeper than %d (no tag added): %d\n", kMaxFolderDepth, result.foldersTooDeep);

    // Changed by someone else while the import ran: their version is kept beside it and merged in first.
    QString changed;
    if (!data.takeExternalChanges(false, &changed)) {
        std::fprintf(err, "zbt: %s: changed while importing: %s\n", qUtf8Printable(file), qUtf8Printable(changed));
        return 1;
    }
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
