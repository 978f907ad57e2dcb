// The Favorites reader, source type 1: a folder tree of ".url" Internet shortcuts; folders become tags.
#include "importexport/zbtImport.h"

#include "base/crkMessages.h"
#include "base/zbtIniFile.h"
#include "importexport/zbtHtmlParser.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

// Shortcut files are a few hundred bytes; anything far larger is no shortcut.
constexpr qint64 kMaxShortcutBytes = 1024 * 1024;

// Converts a file time to a store date in local time; a time that is not valid gives 0.
TDateTime fileDate(const QDateTime &t)
{
    return t.isValid() ? dateTimeFromQt(t.toLocalTime()) : 0;
}

// The creation date of a file or folder: its birth time where the file system records one, else
// its last-modified time.
TDateTime createdOf(const QFileInfo &fi)
{
    const QDateTime birth = fi.birthTime();
    return fileDate(birth.isValid() ? birth : fi.lastModified());
}

// The URL of a shortcut, read with our INI reader: [InternetShortcut] URL=.
QString shortcutUrl(const QString &path)
{
    // Reading is capped at kMaxShortcutBytes and the error text is dropped; a file that
    // readSourceFile rejects yields an empty URL, which the caller counts and reports like a
    // shortcut without one.
    QByteArray bytes;
    QString error;
    if (!readSourceFile(path, kMaxShortcutBytes, bytes, &error))
        return {};
    IniFile ini;
    ini.parse(bytes);
    // The key is given as section, backslash, entry name.
    return cleanImportText(ini.readString(u"InternetShortcut\\URL"_s));
}

class FavoritesReader
{
public:
    // Holds references only, so run, store, request and result must outlive the reader.
    FavoritesReader(TImportRun &run, TDM &dm, const TImportRequest &request, TImportResult &result)
        : m_run(run)
        , m_dm(dm)
        , m_request(request)
        , m_result(result)
    { }

    void read(const QString &root)
    {
        // Taken once, so every bookmark of one import gets the same import date.
        m_now = nowDate();
        readFolder(root, {}, true);
        // A final progress call with the full count, which the every-128 updates in readFolder may
        // have skipped.
        m_run.progress(m_items, 0);
    }

private:
    void readFolder(const QString &folder, const TIdList &path, bool isRoot);

    TImportRun &m_run;
    TDM &m_dm;
    const TImportRequest &m_request;
    TImportResult &m_result;
    TDateTime m_now = 0;
    qint64 m_items = 0;
};

void FavoritesReader::readFolder(const QString &folder, const TIdList &path, bool isRoot)
{
    const QDir dir(folder);
    // Hidden entries are listed so that a file or folder whose name begins with "." is skipped by name
    // below, as on every system; symbolic links to folders are not followed (they can loop).
    const QFileInfoList files
        = dir.entryInfoList({u"*.url"_s}, QDir::Files | QDir::Hidden, QDir::Name | QDir::IgnoreCase);
    // The folder's keyset is made on the first shortcut that passes the date filter, so a folder
    // with no imported shortcut makes none, and all its shortcuts share it.
    TId keyset = kNoId;
    for (const QFileInfo &fi : files) {
        if (m_run.abortRequested())
            return;
        // Names starting with "." are skipped, and the extension is checked again without regard
        // to case, so only names like "x.url" or "x.URL" go on.
        if (fi.fileName().startsWith(QLatin1Char('.')) || !fi.fileName().endsWith(u".url"_s, Qt::CaseInsensitive))
            continue;
        const TDateTime created = createdOf(fi);
        if (created < m_request.minCreated)
            continue;
        if (keyset == kNoId) {
            TIdList tags = path;
            if (m_result.additionalTag != kNoId)
                tags.append(m_result.additionalTag);
            keyset = m_dm.newKS(tags);
        }
        // chopped(4) drops the ".url" suffix: "News.url" gives the title "News".
        const QString title = importTitle(cleanImportText(fi.fileName().chopped(4)), {});
        const QString url = shortcutUrl(fi.filePath());
        if (url.isEmpty()) {
            ++m_result.skippedEmptyUrls;
            // Cancel requests an abort; the loop stops at the next entry's abortRequested check,
            // and the sub-folder loop below returns before entering any folder.
            if (!askOkCancel(u"msgPrblWithImportItem"_s, title, url))
                m_run.requestAbort();
            continue;
        }
        // No description; created is the birth or modified date, then the import date, then the
        // last access time as the last visit.
        m_dm.ImportNewBM(keyset, title, url, {}, created, m_now, fileDate(fi.lastRead()), 0);
        // Progress every 128 items: the mask is zero when the count reaches 128, 256 and so on.
        if ((++m_items & 127) == 0)
            m_run.progress(m_items, 0);
    }

    // Sub-folders are read only after the folder's own shortcuts, so a folder's bookmarks are
    // imported before those of its sub-folders.
    const QFileInfoList folders
        = dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo &fi : folders) {
        if (m_run.abortRequested())
            return;
        // Folders named with a leading "." and symbolic links are not entered, so a link back up
        // the tree cannot recurse without end.
        if (fi.fileName().startsWith(QLatin1Char('.')) || fi.isSymLink())
            continue;
        const QString name = importFolderName(cleanImportText(fi.fileName()));
        // isRoot makes the folders directly below the chosen root top-level tags.
        const TId tag = m_dm.ImportNewKW(name, isRoot, false, createdOf(fi), m_now, 0, {}, kOriginFolder);
        TIdList sub = path;
        // When no tag could be made the sub-folder is still read, its shortcuts tagged with the
        // parent's path only.
        if (tag != kNoId)
            sub.append(tag);
        readFolder(fi.filePath(), sub, false);
    }
}

} // namespace

void importFavorites(TImportRun &run, TDM &dm, const TImportRequest &request, TImportResult &result)
{
    QString root = request.path;
    // Trailing slashes are cut but a lone "/" is kept: "/home/a/Favorites//" becomes
    // "/home/a/Favorites".
    while (root.size() > 1 && root.endsWith(QLatin1Char('/')))
        root.chop(1);
    if (root.isEmpty() || !QFileInfo(root).isDir()) {
        showText1(u"msgDateiNotFound"_s, request.path);
        result.status = TImportStatus::SourceNotFound;
        return;
    }
    // When startImport returns false nothing is read and result.status is not set here.
    if (!run.startImport(request, result))
        return;
    FavoritesReader(run, dm, request, result).read(root);
    result.status = run.abortRequested() ? TImportStatus::Aborted : TImportStatus::Done;
}
