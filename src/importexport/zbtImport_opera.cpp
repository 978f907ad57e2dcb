// The Opera hotlist reader, source type 3: "opera6.adr" (Opera Hotlist version 2.0); folders become tags.
#include "importexport/zbtImport.h"

#include "base/crkMessages.h"
#include "importexport/zbtHtmlParser.h"

#include <QFileInfo>

#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Upper limit in bytes handed to readSourceFile for the hotlist, 256 MiB.
constexpr qint64 kMaxHotlistBytes = 256LL * 1024 * 1024;

// Folder, Url and Close come from the "#FOLDER", "#URL" and "-" marker lines; any other "#" line
// is Other, whose keys are collected and then ignored.
enum class RecordKind { Folder, Url, Close, Other };

// One record: the kind of marker that opened it and its key=value lines in file order. The values
// are views into the file's bytes, so those bytes must outlive every Record.
struct Record
{
    RecordKind kind = RecordKind::Other;
    std::vector<std::pair<QByteArray, QByteArrayView>> keys; // upper-cased, trimmed key -> raw value

    // Linear search returning the first match; keys must be given upper-case to match, and a
    // missing key gives an empty view.
    QByteArrayView value(const char *key) const
    {
        for (const auto &[k, v] : keys)
            if (k == key)
                return v;
        return {};
    }
    bool has(const char *key) const
    {
        for (const auto &kv : keys)
            if (kv.first == key)
                return true;
        return false;
    }
};

// Splits on LF, CR or CR LF without copying. "a\r\nb\n" gives "a", "b" and a final empty line; an
// empty input gives one empty line.
QList<QByteArrayView> splitLines(const QByteArray &bytes)
{
    QList<QByteArrayView> lines;
    qsizetype start = 0;
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i <= n; ++i) {
        if (i == n || bytes[i] == '\n' || bytes[i] == '\r') {
            lines.append(QByteArrayView(bytes).sliced(start, i - start));
            // A CR directly followed by LF counts as one line end, so CR LF files give no empty
            // line between records.
            if (i + 1 < n && bytes[i] == '\r' && bytes[i + 1] == '\n')
                ++i;
            start = i + 1;
        }
    }
    return lines;
}

RecordKind markerOf(QByteArrayView line)
{
    // Trimmed and upper-cased before comparing, so "  #url " is a Url marker.
    const QByteArray t = line.trimmed().toByteArray().toUpper();
    if (t == "#FOLDER")
        return RecordKind::Folder;
    if (t == "#URL")
        return RecordKind::Url;
    if (t == "-")
        return RecordKind::Close;
    return RecordKind::Other;
}

bool isMarker(QByteArrayView line)
{
    const QByteArrayView t = line.trimmed();
    // Any trimmed line starting with "#" or equal to "-" starts a new record, even one that
    // markerOf calls Other.
    return t == "-" || t.startsWith('#');
}

class OperaReader
{
public:
    // utf8 fixes how names, URLs and descriptions are decoded for the whole file.
    OperaReader(TImportRun &run, TDM &dm, const TImportRequest &request, TImportResult &result, bool utf8)
        : m_run(run)
        , m_dm(dm)
        , m_request(request)
        , m_result(result)
        , m_utf8(utf8)
    { }

    void read(const QList<QByteArrayView> &lines, qsizetype first);

private:
    QString text(QByteArrayView raw) const { return htmlToPlainText(raw, m_utf8); }
    QString description(QByteArrayView raw) const;
    void handle(const Record &r);
    void resetPath();

    TImportRun &m_run;
    TDM &m_dm;
    const TImportRequest &m_request;
    TImportResult &m_result;
    const bool m_utf8;
    TDateTime m_now = 0;
    TUnixDateConverter m_dates;
    TIdList m_path;
    TId m_keyset = kNoId;
    int m_trashDepth = 0; // > 0 while inside the trash folder (and folders within it)
    bool m_trashSeen = false;
    // URL records met inside the trash; reported in a note at the end.
    qint32 m_trashBookmarks = 0;
    qint64 m_items = 0;
};

// Opera writes line breaks of a description as two bytes 0x02.
QString OperaReader::description(QByteArrayView raw) const
{
    QByteArray b = raw.toByteArray();
    // Each pair of 0x02 bytes becomes one "\n"; the bytes are then decoded per m_utf8 and entity
    // references after that.
    b.replace("\x02\x02", "\n");
    return cleanImportMultiline(decodeHtmlEntities(decodeHtmlBytes(b, m_utf8)));
}

void OperaReader::resetPath()
{
    // The path restarts with only the additional tag, when one is given, and the cached keyset is
    // dropped.
    m_path.clear();
    if (m_result.additionalTag != kNoId)
        m_path.append(m_result.additionalTag);
    m_keyset = kNoId;
}

void OperaReader::handle(const Record &r)
{
    // Inside the trash, folders and "-" only move the depth, so the "-" that closes the trash
    // folder itself brings it back to 0; nothing there is imported.
    if (m_trashDepth > 0) {
        if (r.kind == RecordKind::Folder)
            ++m_trashDepth;
        else if (r.kind == RecordKind::Close)
            --m_trashDepth;
        else if (r.kind == RecordKind::Url)
            ++m_trashBookmarks;
        return;
    }
    switch (r.kind) {
    case RecordKind::Folder: {
        // A folder whose "TRASH FOLDER" value is "YES" in any case, spaces ignored, starts the
        // trash; it adds no path entry, as its "-" is consumed by the branch above.
        if (r.value("TRASH FOLDER").trimmed().compare("YES", Qt::CaseInsensitive) == 0) {
            m_trashDepth = 1;
            m_trashSeen = true;
            return;
        }
        QString raw = text(r.value("NAME"));
        // Double quotes are removed from the folder name before it is cleaned.
        raw.remove(QLatin1Char('"'));
        const QString name = importFolderName(raw.trimmed());
        // Top-level means no folder is open yet: the path holds just the additional tag, or
        // nothing.
        const bool top = m_path.size() == (m_result.additionalTag != kNoId ? 1 : 0);
        const TDateTime created = htmlDateAttribute(text(r.value("CREATED")), &m_dates);
        const TId tag = m_dm.ImportNewKW(name, top, false, created, m_now, 0, {}, kOriginFolder);
        // A tag that could not be made still opens a level, so its "-" closes the right one.
        m_path.append(tag);
        // Each change to the path drops the keyset, so the next bookmark builds one for the new
        // path.
        m_keyset = kNoId;
        break;
    }
    case RecordKind::Close: {
        // A "-" with no open folder closes nothing.
        const qsizetype base = m_result.additionalTag != kNoId ? 1 : 0;
        if (m_path.size() > base) {
            m_path.removeLast();
            m_keyset = kNoId;
        }
        break;
    }
    case RecordKind::Url: {
        const QString url = text(r.value("URL"));
        const QString title = importTitle(text(r.value("NAME")), url);
        const TDateTime created = htmlDateAttribute(text(r.value("CREATED")), &m_dates);
        const TDateTime visited = htmlDateAttribute(text(r.value("VISITED")), &m_dates);
        // Records older than the requested minimum are dropped silently, before the empty-URL
        // check, so they never prompt.
        if (created < m_request.minCreated)
            break;
        if (url.isEmpty()) {
            ++m_result.skippedEmptyUrls;
            if (!askOkCancel(u"msgPrblWithImportItem"_s, title, url))
                m_run.requestAbort();
            break;
        }
        // Bookmarks that follow one another under the same path share one keyset.
        if (m_keyset == kNoId)
            m_keyset = m_dm.newKS(m_path);
        m_dm.ImportNewBM(m_keyset, title, url, description(r.value("DESCRIPTION")), created, m_now, visited, 0);
        // Progress every 128 bookmarks, at counts 128, 256 and so on.
        if ((++m_items & 127) == 0)
            m_run.progress(m_items, 0);
        break;
    }
    case RecordKind::Other:
        break;
    }
}

void OperaReader::read(const QList<QByteArrayView> &lines, qsizetype first)
{
    m_now = nowDate();
    resetPath();
    Record current;
    bool open = false;
    for (qsizetype i = first; i < lines.size() && !m_run.abortRequested(); ++i) {
        const QByteArrayView line = lines[i];
        if (isMarker(line)) {
            if (open)
                handle(current);
            // A marker line hands the previous record to handle and opens a new one; a record is
            // handled once, here, at a line without "=", or after the loop.
            current = Record {};
            current.kind = markerOf(line);
            open = true;
            continue;
        }
        const qsizetype eq = line.indexOf('=');
        if (!open || eq < 0) {
            // A line without "=" ends the record's keys.
            if (open)
                handle(current);
            open = false;
            continue;
        }
        // Real hotlists indent their keys with a tab.
        current.keys.emplace_back(line.first(eq).trimmed().toByteArray().toUpper(), line.sliced(eq + 1));
    }
    // The last record is handled when the file ends without a blank line, unless the import was
    // aborted.
    if (open && !m_run.abortRequested())
        handle(current);
    // The note carries the count of trashed bookmarks that were left out.
    if (m_trashSeen)
        m_result.notes.append(TImportNote {u"txtImportOperaTrashSkipped"_s, QString::number(m_trashBookmarks), {}});
    m_run.progress(m_items, 0);
}

} // namespace

void importOpera(TImportRun &run, TDM &dm, const TImportRequest &request, TImportResult &result)
{
    if (!QFileInfo(request.path).isFile()) {
        showText1(u"msgDateiNotFound"_s, request.path);
        result.status = TImportStatus::SourceNotFound;
        return;
    }
    QByteArray bytes;
    if (!readSourceFile(request.path, kMaxHotlistBytes, bytes, &result.errorText)) {
        result.status = TImportStatus::ReadError;
        return;
    }
    // A UTF-8 byte-order mark is removed so it cannot spoil the header test.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    const QList<QByteArrayView> lines = splitLines(bytes);
    // The first line, lowercased; when it lacks "opera hotlist version 2.0" the user is asked, and
    // a refusal declines the import.
    const QByteArray header = lines.value(0).toByteArray().toLower();
    if (!header.contains("opera hotlist version 2.0") && !askOkCancel(u"qKeineOperaBMdatei"_s)) {
        result.status = TImportStatus::Declined;
        return;
    }
    const QByteArray options = lines.value(1).trimmed().toByteArray().toLower();
    const bool hasOptions = options.startsWith("options:");
    // UTF-8 only when the second line starts with "options:" and mentions both "encoding" and
    // "utf8", as in "Options: encoding = utf8, version=3".
    const bool utf8 = hasOptions && options.contains("encoding") && options.contains("utf8");
    if (!run.startImport(request, result))
        return;
    // Records start after the header line and, when present, the options line.
    OperaReader(run, dm, request, result, utf8).read(lines, hasOptions ? 2 : 1);
    result.status = run.abortRequested() ? TImportStatus::Aborted : TImportStatus::Done;
}
