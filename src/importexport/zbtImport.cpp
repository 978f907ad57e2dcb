// The import framework without the dialog: source table, statistics, conversions, common start
// and the reader of own data files (type 5).
#include "importexport/zbtImport.h"

#include "base/crkMessages.h"
#include "base/zbtText.h"
#include "importexport/zbtHtmlParser.h"

#include <QByteArrayMatcher>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

// ---- source types ---------------------------------------------------------------------------

const TImportSourceInfo &importSourceInfo(TImportSource type)
{
    // Built once on first call. Each entry pairs a TImportSource with its text keys, filters,
    // default file name and flags.
    static const TImportSourceInfo kInfos[] = {
        {TImportSource::Favorites, u"txtImportHeaderFavs"_s, u"txtFindFavsTitel"_s, {}, {}, {}, true, true, false,
            false},
        {TImportSource::Netscape, u"txtImportHeaderNsBMs"_s, u"txtFindNSBMfileTitel"_s, u"txtFileFilterHTML"_s, {},
            u"bookmarks.html"_s, false, true, true, false},
        {TImportSource::Opera, u"txtImportHeaderOpBMs"_s, u"txtFindOpBMfileTitel"_s, u"txtFileFilterOpAdr"_s, {},
            u"opera6.adr"_s, false, true, false, false},
        {TImportSource::PowerMarks, u"txtImportHeaderPMBMs"_s, u"txtFindPMNSexportFileTitel"_s, u"txtFileFilterHTML"_s,
            {}, {}, false, false, false, false},
        {TImportSource::OwnFile, u"txtImportHeaderXML"_s, u"txtFindCrkZbtXMLfileTitel"_s, {},
            u"Zorbith files (*.xzbt)|*.xzbt|crannock files (*.xcrk)|*.xcrk|Zorbith format (TagsAsText) (*.xml)|*.xml|"
            "All files (*.*)|*.*"_s,
            u"bookmarks.xzbt"_s, false, false, false, true},
        {TImportSource::FirefoxPlaces, u"txtImportHeaderSQlite"_s, u"txtFindMozSQliteFileTitel"_s, {},
            u"SQlite files (*.sqlite)|*.sqlite"_s, u"places.sqlite"_s, false, true, false, true},
        {TImportSource::Chromium, u"txtImportHeaderChromium"_s, u"txtFindChromiumFileTitel"_s,
            u"txtFileFilterChromium"_s, {}, u"Bookmarks"_s, false, true, false, false},
    };
    for (const TImportSourceInfo &i : kInfos)
        if (i.type == type)
            return i;
    // An unknown type falls back to kInfos[1], the TImportSource::Netscape entry.
    return kInfos[1];
}

QStringList netscapeBrowserEntries()
{
    return {u"Firefox"_s, u"Mozilla (Netscape/Seamonkey)"_s};
}

QString defaultAdditionalTag(TImportSource type, const QString &browserEntry)
{
    switch (type) {
    case TImportSource::Favorites:
        return u"fromIE"_s;
    case TImportSource::Netscape:
        // An empty browserEntry falls back to the first of netscapeBrowserEntries, prefixed with
        // "from".
        return u"from"_s + (browserEntry.isEmpty() ? netscapeBrowserEntries().first() : browserEntry);
    case TImportSource::Opera:
        return u"fromOpera"_s;
    case TImportSource::PowerMarks:
        return u"fromPowermarks"_s;
    case TImportSource::OwnFile:
        return u"ImportedZorbith"_s;
    case TImportSource::FirefoxPlaces:
        return u"fromFirefoxPlaces"_s;
    case TImportSource::Chromium:
        return u"fromChromium"_s;
    }
    return {};
}

// Turns "description|patterns|description|patterns" into Qt's "description (p1 p2);;..." form. A
// trailing description without patterns is dropped. For example, HTML files (*.htm,
// *.html)|*.htm;*.html becomes HTML files (*.htm *.html).
QString qtFileFilter(const QString &filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        // The patterns in the description ("HTML files (*.htm, *.html)") go; other parentheses
        // ("Zorbith format (TagsAsText) (*.xml)") stay.
        QString desc = parts[i].trimmed();
        const qsizetype paren = desc.lastIndexOf(QLatin1Char('('));
        if (paren > 0 && desc.endsWith(QLatin1Char(')')) && desc.indexOf(QLatin1Char('*'), paren) > 0)
            desc = desc.left(paren).trimmed();
        QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString &p : patterns) {
            p = p.trimmed();
            // "*.*" becomes "*", which also matches names without a dot.
            if (p == u"*.*"_s)
                p = u"*"_s;
        }
        out << desc + u" ("_s + patterns.join(QLatin1Char(' ')) + u")"_s;
    }
    return out.join(u";;"_s);
}

QList<QPair<QString, qint32>> importStatistics(const TImportCounters &c)
{
    return {
        {u"Totally read bookmarks"_s, c.totalRead()},
        {u"Created bookmarks"_s, c.bmCreated},
        {u"URL exists, only tag(s) added"_s, c.bmMerged},
        {u"Ignored, URL exists with same tag(s)"_s, c.bmIgnored},
        {u"Tags created from folder names"_s, c.kwCreated[int(kOriginFolder)]},
        {u"Ignored multiple folder names"_s, c.ignoredFolderNames},
        {u"Imported tags"_s, c.kwCreated[int(kOriginSource)]},
        {u"Additionally created tags"_s, c.kwCreated[int(kOriginAdditional)]},
    };
}

// ---- conversions ----------------------------------------------------------------------------

TDateTime unixSecondsToDate(qint64 secs)
{
    // Zero or negative seconds mean no date and give 0.
    if (secs <= 0)
        return 0;
    return dateTimeFromQt(QDateTime::fromSecsSinceEpoch(secs, Qt::LocalTime));
}

qint64 dateToUnixSeconds(TDateTime date)
{
    if (date == 0)
        return 0;
    const QDateTime dt = dateTimeToQt(date);
    // An invalid conversion gives 0 instead of a meaningless count.
    return dt.isValid() ? dt.toSecsSinceEpoch() : 0;
}

namespace {
constexpr int kNoOffset = std::numeric_limits<int>::min();
constexpr qint64 kSecsPerDay = 86400;

// Rounds toward negative infinity: floorDiv(-1, 86400) is -1, where plain division gives 0.
qint64 floorDiv(qint64 a, qint64 b)
{
    const qint64 q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

int localOffset(qint64 secs)
{
    return QDateTime::fromSecsSinceEpoch(secs, Qt::LocalTime).offsetFromUtc();
}
} // namespace

// Caches each day's UTC offset. On a day whose offset is the same at 00:00 and 23:59:59, the
// result is the naive seconds minus that offset. For example, 1970-01-02 12:00:00 at +3600 gives
// day 1, naive 86400 + 43200 = 129600, and result 126000.
qint64 TDateUnixConverter::operator()(TDateTime date)
{
    if (date == 0)
        return 0;
    const TDateParts p = decodeDateTime(date);
    // A decoded year of 0 is treated as no date.
    if (p.year == 0)
        return 0;
    // Seconds of the wall time read as if it were UTC; the local offset of its day turns it into real seconds.
    const qint64 day = QDate(p.year, p.month, p.day).toJulianDay() - QDate(1970, 1, 1).toJulianDay();
    const qint64 naive = day * kSecsPerDay + (p.hour * 60 + p.minute) * 60 + p.second;
    auto it = m_dayOffset.constFind(day);
    if (it == m_dayOffset.cend()) {
        const QDate d(p.year, p.month, p.day);
        const int start = QDateTime(d, QTime(0, 0), Qt::LocalTime).offsetFromUtc();
        const int end = QDateTime(d, QTime(23, 59, 59), Qt::LocalTime).offsetFromUtc();
        // kNoOffset marks a day whose offset changes. int's minimum is never a real offset, so it
        // cannot be confused with one.
        it = m_dayOffset.insert(day, start == end ? start : kNoOffset);
    }
    if (*it == kNoOffset) // a day with a change of the offset: the exact way
        return dateToUnixSeconds(date);
    return naive - *it;
}

// The reverse of TDateUnixConverter, with its own per-day cache keyed by the UTC day.
TDateTime TUnixDateConverter::operator()(qint64 secs)
{
    if (secs <= 0)
        return 0;
    const qint64 day = floorDiv(secs, kSecsPerDay);
    auto it = m_dayOffset.constFind(day);
    if (it == m_dayOffset.cend()) {
        // The whole cache is dropped past 100,000 days, which bounds its size on long imports.
        if (m_dayOffset.size() > 100'000)
            m_dayOffset.clear();
        const int first = localOffset(day * kSecsPerDay);
        const int last = localOffset(day * kSecsPerDay + kSecsPerDay - 1);
        it = m_dayOffset.insert(day, first == last ? first : kNoOffset);
    }
    if (*it == kNoOffset) // a day with a transition
        return unixSecondsToDate(secs);
    // The arithmetic of encodeDateTime on the local wall time, so the values equal unixSecondsToDate's.
    const qint64 wall = secs + *it;
    const qint64 wallDay = floorDiv(wall, kSecsPerDay);
    const qint64 ms = (wall - wallDay * kSecsPerDay) * 1000;
    // Whole wall days plus the fraction of the day. For example, wall = 90000 gives wallDay 1 and
    // ms 3,600,000, a fraction of 3600000 / 86400000, about 0.0417.
    return double(wallDay + 25569) + double(ms) / double(kSecsPerDay * 1000);
}

// Quotes and outer blanks go first. An integer, or a decimal cut down to its whole part, is read
// as seconds, and values too large for seconds are scaled down.
TDateTime htmlDateAttribute(QStringView text, TUnixDateConverter *converter)
{
    QString t = text.toString();
    t.remove(QLatin1Char('"'));
    t = t.trimmed();
    if (t.isEmpty())
        return 0;
    bool ok = false;
    qint64 v = t.toLongLong(&ok);
    if (!ok) {
        // A fraction ("1616337559.123") is seconds too.
        const double d = t.toDouble(&ok);
        // Rejects non-finite values and values near the qint64 limit before the cast.
        if (!ok || !std::isfinite(d) || d <= 0 || d >= 9.2e18)
            return 0;
        v = qint64(d);
    }
    if (v <= 0)
        return 0;
    // "1616337559123" is at least 1e11, so it is read as milliseconds and becomes 1616337559. From
    // 1e14 up, values are read as microseconds.
    if (v >= 100'000'000'000'000LL)
        v /= 1'000'000; // microseconds
    else if (v >= 100'000'000'000LL)
        v /= 1000; // milliseconds
    return converter ? (*converter)(v) : unixSecondsToDate(v);
}

QString importFolderName(const QString &name)
{
    // An empty folder name becomes "( )".
    return name.isEmpty() ? u"( )"_s : name;
}

QString importTitle(const QString &title, const QString &url)
{
    // An empty title becomes the address in parentheses.
    return title.isEmpty() ? u"("_s + url + u")"_s : title;
}

// Normalizes line ends to \n, cleans each line while keeping its leading blanks, drops empty lines
// at both ends, trims the first line and joins with CRLF. For example, "\r\n  a\tb\r\n    c"
// becomes "a b\r\n    c": the tab turns into a blank and the first line loses its indent.
QString cleanImportMultiline(QStringView text)
{
    QString t = text.toString();
    t.replace(u"\r\n"_s, u"\n"_s);
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = t.split(QLatin1Char('\n'));
    for (QString &line : lines) {
        // Clean like cleanImportText, but keep the indentation of the line.
        qsizetype lead = 0;
        while (lead < line.size() && (line[lead] == QLatin1Char(' ') || line[lead] == QLatin1Char('\t')))
            ++lead;
        const QString body = cleanImportText(QStringView(line).mid(lead));
        // A line of blanks alone becomes empty, so the removal of empty lines at both ends catches
        // it. Leading tabs come back as single blanks.
        line = body.isEmpty() ? QString() : QString(lead, QLatin1Char(' ')) + body;
    }
    while (!lines.isEmpty() && lines.first().isEmpty())
        lines.removeFirst();
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    if (!lines.isEmpty())
        lines.first() = lines.first().trimmed();
    return lines.join(u"\r\n"_s);
}

// Inserts ".BackupOnImport" before the last extension: /d/data.xzbt becomes
// /d/data.BackupOnImport.xzbt. A name with no dot, or only a leading one such as .cfg, gets it
// appended. Only "/" is taken as a folder separator.
QString importBackupFileName(const QString &dataFile)
{
    const qsizetype slash = dataFile.lastIndexOf(QLatin1Char('/'));
    const QString folder = dataFile.left(slash + 1);
    const QString name = dataFile.mid(slash + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0)
        return folder + name + u".BackupOnImport"_s;
    return folder + name.left(dot) + u".BackupOnImport"_s + name.mid(dot);
}

TDateTime chromiumDate(QStringView text, TUnixDateConverter *converter)
{
    bool ok = false;
    const qint64 us = text.trimmed().toLongLong(&ok);
    constexpr qint64 kSecs1601To1970 = 11'644'473'600LL;
    if (!ok || us <= 0)
        return 0;
    // Microseconds since 1601 become whole seconds since 1970. Times at or before 1970 give 0.
    const qint64 secs = us / 1'000'000 - kSecs1601To1970;
    if (secs <= 0)
        return 0;
    return converter ? (*converter)(secs) : unixSecondsToDate(secs);
}

QString TImportNote::text() const
{
    return getText2(key, p1, p2);
}

bool readSourceFile(const QString &path, qint64 maxBytes, QByteArray &bytes, QString *error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = f.errorString();
        return false;
    }
    // Rejects by the reported size before reading. The message shows the limit in whole MiB,
    // rounded down.
    if (f.size() > maxBytes) {
        *error = getText1(u"txtImportTooLarge"_s, QString::number(maxBytes / (1024 * 1024)));
        return false;
    }
    // Read no more than the cap even when the file grows meanwhile (or reports no size).
    bytes = f.read(maxBytes + 1);
    if (f.error() != QFileDevice::NoError) {
        *error = f.errorString();
        bytes.clear();
        return false;
    }
    // The extra byte read above shows that the content went past the cap.
    if (bytes.size() > maxBytes) {
        *error = getText1(u"txtImportTooLarge"_s, QString::number(maxBytes / (1024 * 1024)));
        bytes.clear();
        return false;
    }
    return true;
}

// ---- private copies -------------------------------------------------------------------------

TPrivateCopy::~TPrivateCopy()
{
    // m_folder is set as soon as make creates the folder, so the folder is removed even after a
    // failed make.
    if (!m_folder.isEmpty())
        QDir(m_folder).removeRecursively();
}

// Copies source, plus its -wal and -journal files when they exist, under the same file name into a
// new owner-only temporary folder. It stops at the first failing step with error set, and the
// destructor removes whatever was created.
bool TPrivateCopy::make(const QString &source, QString *error)
{
    // mkdtemp makes the folder with mode 0700; the permissions are set again in case a umask or an
    // unusual file system gave more.
    QTemporaryDir dir(QDir::tempPath() + u"/zbtImport-XXXXXX"_s);
    if (!dir.isValid()) {
        *error = dir.errorString();
        return false;
    }
    // The folder must outlive dir; the destructor removes it instead.
    dir.setAutoRemove(false);
    m_folder = dir.path();
    if (!QFile::setPermissions(m_folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner)) {
        *error = getText1(u"txtImportPrivateFolder"_s, m_folder);
        return false;
    }
    m_path = m_folder + QLatin1Char('/') + QFileInfo(source).fileName();
    // The database file itself is required; the two companion files are copied only when present.
    for (const QString &suffix : {QString(), u"-wal"_s, u"-journal"_s}) {
        const QString from = source + suffix;
        if (!suffix.isEmpty() && !QFileInfo::exists(from))
            continue;
        QFile in(from);
        QFile out(m_path + suffix);
        if (!in.open(QIODevice::ReadOnly)) {
            *error = in.errorString();
            return false;
        }
        // NewOnly fails when the target exists, so nothing in the folder is overwritten.
        if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
            *error = out.errorString();
            return false;
        }
        // In blocks: a places database of a long history can be hundreds of megabytes.
        char buf[1 << 16];
        for (;;) {
            const qint64 n = in.read(buf, sizeof buf);
            if (n < 0) {
                *error = in.errorString();
                return false;
            }
            if (n == 0)
                break;
            if (out.write(buf, n) != n) {
                *error = out.errorString();
                return false;
            }
        }
        if (!out.flush()) {
            *error = out.errorString();
            return false;
        }
        out.close();
        // close flushes again, and a failure there shows only in error().
        if (out.error() != QFileDevice::NoError) {
            *error = out.errorString();
            return false;
        }
    }
    return true;
}

// ---- the run --------------------------------------------------------------------------------

TImportRun::TImportRun(TDM &dm)
    : m_dm(dm)
{ }

void TImportRun::progress(qint64 done, qint64 total)
{
    if (onProgress)
        onProgress(TImportProgress {done, total});
}

// Works in two passes. The first checks the source and changes no data. The second backs up,
// creates the additional tag and reads. The counters and the abort flag are reset first, and the
// scope guard releases m_source on every return.
TImportResult TImportRun::run(const TImportRequest &request)
{
    TImportResult result;
    m_dm.importCounters = TImportCounters {};
    m_abort.store(false, std::memory_order_relaxed);
    m_source.clear();
    const auto releaseSource = qScopeGuard([this] { m_source = QByteArray(); });

    // The source first: a missing or declined source changes nothing, not even the additional tag.
    switch (request.source) {
    case TImportSource::Netscape: {
        const TImportStatus st = prepareNetscape(request, result);
        if (st != TImportStatus::Done) {
            result.status = st;
            return result;
        }
        break;
    }
    case TImportSource::OwnFile:
        if (!QFileInfo(request.path).isFile()) {
            showText1(u"msgDateiNotFound"_s, request.path);
            result.status = TImportStatus::SourceNotFound;
            return result;
        }
        break;
    case TImportSource::Favorites:
    case TImportSource::Opera:
    case TImportSource::PowerMarks:
    case TImportSource::FirefoxPlaces:
    case TImportSource::Chromium:
        break;
    // Any other value returns Unsupported before anything is changed.
    default:
        result.status = TImportStatus::Unsupported;
        return result;
    }

    switch (request.source) {
    case TImportSource::Netscape:
        // When startImport fails (backup declined or failed), the reader is not called and its
        // status stands.
        if (startImport(request, result))
            readNetscape(request, result);
        break;
    case TImportSource::OwnFile:
        if (startImport(request, result))
            readOwnFile(request, result);
        break;
    case TImportSource::Favorites:
        importFavorites(*this, m_dm, request, result);
        break;
    case TImportSource::Opera:
        importOpera(*this, m_dm, request, result);
        break;
    case TImportSource::PowerMarks:
        importPowerMarks(*this, m_dm, request, result);
        break;
    case TImportSource::FirefoxPlaces:
        importPlaces(*this, m_dm, request, result);
        break;
    case TImportSource::Chromium:
        importChromium(*this, m_dm, request, result);
        break;
    }

    // A source that could not be read imports nothing: an additional tag this run created goes again.
    if (result.status == TImportStatus::ReadError && result.additionalTag != kNoId
        && m_dm.importCounters.kwCreated[int(kOriginAdditional)] > 0) {
        // Only an additional tag this run created, and whose tagKeysetsRow holds nothing but
        // kNoId, is deactivated; the counter is taken back and the result forgets the tag.
        const TIdList &row = m_dm.tagKeysetsRow(result.additionalTag);
        if (std::all_of(row.begin(), row.end(), [](TId ks) { return ks == kNoId; })) {
            m_dm.setKWactive(result.additionalTag, false);
            --m_dm.importCounters.kwCreated[int(kOriginAdditional)];
            result.additionalTag = kNoId;
        }
    }
    return result;
}

bool TImportRun::startImport(const TImportRequest &request, TImportResult &result)
{
    if (backupSave && !backupSave()) {
        result.status = TImportStatus::BackupFailed;
        return false;
    }
    // A tag name of blanks alone creates no tag, and additionalTag stays unset.
    const QString extra = request.additionalTag.trimmed();
    if (!extra.isEmpty())
        result.additionalTag = m_dm.ImportNewKW(extra, false, false, nowDate(), 0, 0, {}, kOriginAdditional);
    return true;
}

// Hooks progress and abort into xmlLoadData for its duration, then maps the load status to an
// import status.
void TImportRun::readOwnFile(const TImportRequest &request, TImportResult &result)
{
    // A rough total for the progress bar: the bookmark elements in the file.
    qint64 total = 0;
    {
        QFile f(request.path);
        if (f.open(QIODevice::ReadOnly)) {
            const QByteArray bytes = f.readAll();
            static const QByteArrayMatcher matcher(QByteArrayLiteral("<bookmark"));
            for (qsizetype at = matcher.indexIn(bytes); at >= 0; at = matcher.indexIn(bytes, at + 9)) {
                // A match at the buffer end counts as followed by ">". Requiring a blank or ">"
                // after the match keeps "<bookmarks" out of the count.
                const char c = at + 9 < bytes.size() ? bytes[at + 9] : '>';
                if (c == ' ' || c == '>' || c == '\t' || c == '\r' || c == '\n')
                    ++total;
            }
        }
    }

    // The loader calls onImportProgress after every bookmark; hook in for progress and test the abort flag.
    const auto previousProgress = m_dm.onImportProgress;
    const auto previousAbort = m_dm.importAbortRequested;
    const auto restore = qScopeGuard([&] {
        m_dm.onImportProgress = previousProgress;
        m_dm.importAbortRequested = previousAbort;
    });
    qint64 done = 0;
    m_dm.onImportProgress = [&] {
        if (previousProgress)
            previousProgress();
        // Reports every 128 bookmarks, when the low seven bits of done are zero, and once more
        // after loading.
        if ((++done & 127) == 0)
            progress(done, total);
    };
    m_dm.importAbortRequested = [this] { return abortRequested(); };

    const TXmlLoadResult r = m_dm.xmlLoadData(false, request.path, result.additionalTag);
    progress(done, total);
    switch (r.status) {
    case TXmlLoadStatus::Loaded:
        // A completed load after an abort request is reported as Aborted.
        result.status = abortRequested() ? TImportStatus::Aborted : TImportStatus::Done;
        break;
    case TXmlLoadStatus::NotFound:
        result.status = TImportStatus::SourceNotFound;
        break;
    case TXmlLoadStatus::ParseError:
        result.status = TImportStatus::ReadError;
        result.errorText = r.errorText;
        break;
    }
}
