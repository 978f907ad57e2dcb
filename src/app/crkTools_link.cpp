#include "app/crkTools_link.h"

#include "base/zbtAddress.h"
#include "base/zbtSafeFile.h"
#include "importexport/zbtHtmlParser.h"
#include "store/crkDB.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStringDecoder>

#include <vector>

using namespace Qt::StringLiterals;

namespace {
// Only this many bytes of a file are read and parsed when looking for its title.
constexpr qsizetype kTitleReadLimit = 256 * 1024;
const QString kLongUrlBase = u"zbtLongURL-tmp"_s;
const QString kLongUrlExt = u"htm"_s;
// Date of the last cleanup; zero until cleanupTempFiles first runs, so the first longUrlPage call
// always cleans up.
TDateTime g_lastCleanup = 0;

bool isAsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool isSchemeChar(QChar c)
{
    return isAsciiLetter(c) || (c >= u'0' && c <= u'9') || c == u'+' || c == u'-';
}

bool isBadChar(QChar c)
{
    // Any such character anywhere makes a whole text fail isValidURL.
    return c.isSpace() || c.category() == QChar::Other_Control;
}

// With the scheme ending at colon already checked: the rest is not empty, and not just "//".
bool restOk(QStringView t, qsizetype colon)
{
    const qsizetype rest = t.size() - colon - 1;
    if (rest <= 0)
        return false;
    if (rest <= 2 && t.mid(colon + 1) == QStringView(u"//").left(rest))
        return false;
    return true;
}

// The first p in [1, last] at which w[p..] is an address, -1 when there is none. One pass from the right
// collects, for every position, the next colon and where its run of scheme characters ends.
qsizetype firstValidSuffix(const QString &w, qsizetype last)
{
    const qsizetype n = w.size();
    // nextColon[i] is the first colon at or after i, and runEnd[i] is the first non-scheme
    // character at or after i; index n is the sentinel for both.
    std::vector<qsizetype> nextColon(size_t(n) + 1, -1);
    std::vector<qsizetype> runEnd(size_t(n) + 1, n);
    // A suffix starting at or before the last bad character would still contain it, so only later
    // starts are tried.
    qsizetype lastBad = -1;
    for (qsizetype i = 0; i < n; ++i)
        if (isBadChar(w.at(i)))
            lastBad = i;
    for (qsizetype i = n - 1; i >= 0; --i) {
        nextColon[size_t(i)] = w.at(i) == u':' ? i : nextColon[size_t(i) + 1];
        runEnd[size_t(i)] = isSchemeChar(w.at(i)) ? runEnd[size_t(i) + 1] : i;
    }
    for (qsizetype p = 1; p <= last && p < n; ++p) {
        if (p <= lastBad || !isAsciiLetter(w.at(p)))
            continue;
        const qsizetype c = nextColon[size_t(p)];
        // A colon fewer than two characters after p rejects one-letter schemes such as "C:";
        // runEnd before the colon means a non-scheme character sits inside the scheme.
        if (c < 0 || c - p < 2 || runEnd[size_t(p)] < c)
            continue;
        if (restOk(QStringView(w).mid(p), c - p))
            return p;
    }
    return -1;
}

QString htmlEscape(const QString &text)
{
    // Pure ASCII out: the page reads the same whatever encoding the browser assumes.
    QString out;
    out.reserve(text.size() + 16);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'&')
            out += u"&amp;"_s;
        else if (c == u'<')
            out += u"&lt;"_s;
        else if (c == u'>')
            out += u"&gt;"_s;
        else if (c == u'"')
            out += u"&quot;"_s;
        else if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            out += u' ';
        else if (c.unicode() < 0x80)
            out += c;
        else {
            // A surrogate pair becomes one numeric reference of its code point, e.g. U+1F600 gives
            // "&#128512;" and "é" gives "&#233;".
            char32_t cp = c.unicode();
            if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
                cp = QChar::surrogateToUcs4(c, text.at(++i));
            out += u"&#"_s + QString::number(quint32(cp)) + u';';
        }
    }
    return out;
}

bool regularFileOlderThan(const QFileInfo &fi, double days)
{
    // Symbolic links and anything that is not a regular file never count as old, so cleanup never
    // removes them.
    if (!fi.exists() || fi.isSymLink() || !fi.isFile())
        return false;
    QDateTime t = fi.birthTime();
    if (!t.isValid())
        t = fi.lastModified();
    // The age limit is days in milliseconds: 1 day gives 86400000, 3 days 259200000.
    return t.msecsTo(appClock().now()) > qint64(days * 86400000.0);
}
} // namespace

bool isValidURL(const QString &text)
{
    const qsizetype colon = text.indexOf(u':');
    // A colon at index 0 or 1 means a scheme shorter than two characters, so "C:\x" is rejected
    // here.
    if (colon < 2 || !isAsciiLetter(text.at(0)))
        return false;
    for (qsizetype i = 1; i < colon; ++i)
        if (!isSchemeChar(text.at(i)))
            return false;
    for (QChar c : text)
        if (isBadChar(c))
            return false;
    return restOk(text, colon);
}

QString extractURL(const QString &text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        while (i < n && text.at(i).isSpace())
            ++i;
        qsizetype j = i;
        while (j < n && !text.at(j).isSpace())
            ++j;
        if (j == i)
            break;
        QString w = text.mid(i, j - i);
        i = j;
        // Words without a dot are never taken as addresses, even when isValidURL would accept
        // them.
        if (!w.contains(u'.'))
            continue;
        bool ok = isValidURL(w);
        if (!ok) {
            // The last "://" bounds where firstValidSuffix may start the address.
            const qsizetype last = w.lastIndexOf(u"://"_s);
            if (last >= 0) {
                const qsizetype p = firstValidSuffix(w, last);
                if (p > 0) {
                    w = w.mid(p);
                    ok = true;
                }
            }
        }
        if (!ok) {
            const qsizetype www = w.indexOf(u"www."_s, 0, Qt::CaseInsensitive);
            if (www >= 0) {
                const QString rest = w.mid(www);
                if (rest.size() > 4 && isValidURL(u"http://"_s + rest)) {
                    w = u"http://"_s + rest;
                    ok = true;
                }
            }
        }
        if (!ok)
            continue;
        // The scheme stays as it is while trailing characters go, so only the rest can stop being valid.
        const qsizetype colon = w.indexOf(u':');
        static const QString kTrail = u",.;:?!()[]{}\"-<>"_s;
        qsizetype end = w.size();
        qsizetype candidate = end;
        while (end > 0 && kTrail.contains(w.at(end - 1))) {
            --end;
            if (end > colon && restOk(QStringView(w).left(end), colon))
                candidate = end;
        }
        return w.left(candidate).trimmed();
    }
    return {};
}

std::pair<QString, QString> extractDomain(const QString &address)
{
    const TAddressParts p = splitAddress(address);
    return {p.domain, p.host};
}

QString readHtmlTitle(const QString &path)
{
    const QFileInfo fi(path);
    if (!fi.exists())
        return {};
    QString result = fi.fileName();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return result;
    QByteArray data = f.read(kTitleReadLimit);
    // True when bytes remain after the read limit, meaning the data was cut.
    const bool cut = !f.atEnd();
    {
        // A character cut at the read limit does not make the file non-UTF-8.
        QByteArrayView check(data);
        if (cut)
            check = check.first(std::max<qsizetype>(0, check.size() - 3));
        QStringDecoder dec(QStringDecoder::Utf8);
        (void)QString(dec(check));
        THtmlParser parser(std::move(data));
        parser.setUtf8(!dec.hasError());
        TTag tag, next;
        if (!parser.next(tag))
            return result;
        // A title is only recognised when a TITLE tag is directly followed by a /TITLE tag;
        // otherwise the file name is returned.
        for (;;) {
            if (!parser.next(next))
                break;
            if (tag.is("TITLE") && next.is("/TITLE"))
                return htmlToPlainText(tag.rawText, tag.utf8);
            tag = std::move(next);
        }
    }
    return result;
}

QString replaceNonPrintable(const QString &text)
{
    QString out = text;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const QChar c = out.at(i);
        // A surrogate pair is judged as one code point and both units become spaces, so the length
        // never changes.
        if (c.isHighSurrogate() && i + 1 < out.size() && out.at(i + 1).isLowSurrogate()) {
            if (!QChar::isPrint(QChar::surrogateToUcs4(c, out.at(i + 1)))) {
                out[i] = u' ';
                out[i + 1] = u' ';
            }
            ++i;
        } else if (!c.isPrint()) {
            out[i] = u' ';
        }
    }
    return out;
}

TDateTime incMonths(TDateTime d, int months)
{
    TDateParts p = decodeDateTime(d);
    // Months are counted from year 0 so the addition carries into the year. Example 31 January
    // 2023 plus 1 gives February 2023 with the day clamped to 28.
    const int total = p.year * 12 + (p.month - 1) + months;
    // Floor division for negative totals: total -1 gives year -1 and month -1 - (-12) + 1 = 12.
    p.year = total >= 0 ? total / 12 : -((-total + 11) / 12);
    p.month = total - p.year * 12 + 1;
    p.day = std::min(p.day, QDate(p.year, p.month, 1).daysInMonth());
    TDateTime out = d;
    encodeDateTime(p, out);
    return out;
}

QString dateText(TDateTime d)
{
    // Written as a negation so that NaN also gives an empty text.
    if (!(d > 1.0))
        return {};
    const QDateTime dt = dateTimeToQt(d);
    const QLocale loc = QLocale::system();
    QString s = loc.toString(dt.date(), QLocale::ShortFormat);
    if (dt.time() != QTime(0, 0)) {
        // The long time format without the time zone, which a local date does not have.
        QString fmt = loc.timeFormat(QLocale::LongFormat);
        fmt.remove(u" t"_s);
        fmt.remove(u"t "_s);
        s += u' ' + loc.toString(dt.time(), fmt).trimmed();
    }
    return s;
}

TDateTime fileTimeToDateTime(const QDateTime &utc)
{
    const qint64 ms = utc.toMSecsSinceEpoch();
    // Rounds to the nearest multiple of 2000 ms, halves up: 2999 ms gives 2000, 3000 ms gives
    // 4000.
    const qint64 rounded = (ms + 1000) / 2000 * 2000;
    return dateTimeFromQt(QDateTime::fromMSecsSinceEpoch(rounded).toLocalTime());
}

QString longUrlFolder()
{
    return SafeFile::privateTempFolder();
}

int cleanupTempFiles(const QString &base, const QString &ext, int days)
{
    // Set before the folder check, so an unusable folder is not retried on every longUrlPage call
    // within the day.
    g_lastCleanup = nowDate();
    const QString folder = longUrlFolder();
    if (folder.isEmpty())
        return 0;
    int removed = 0;
    const auto drop = [&](const QString &name, double age) {
        const QFileInfo fi(folder + name);
        if (regularFileOlderThan(fi, age) && QFile::remove(fi.filePath()))
            ++removed;
    };
    // The unnumbered name is given two extra days of age before removal.
    drop(base + u'.' + ext, days + 2);
    for (int k = 0; k <= 99; ++k)
        drop(base + QString::number(k) + u'.' + ext, days);
    return removed;
}

QString longUrlPage(const QString &address, const QString &description, bool stored)
{
    if (g_lastCleanup == 0 || nowDate() - g_lastCleanup > 1.0)
        cleanupTempFiles(kLongUrlBase, kLongUrlExt, 1);
    const QString folder = longUrlFolder();
    if (folder.isEmpty())
        return {};
    // The escaped address is used both in the refresh target and in the link, and escaping keeps
    // the page ASCII so toLatin1 loses nothing.
    const QString a = htmlEscape(address);
    QString body = u"<BODY>Loading long URL from Zorbith<br></BODY>"_s;
    if (stored)
        body = u"<BODY>Loading long URL from Zorbith for<br><A HREF=\""_s + a + u"\">"_s + htmlEscape(description)
            + u"</A></BODY>"_s;
    const QByteArray page = (u"<HTML><HEAD><META HTTP-EQUIV=\"refresh\" CONTENT=\"0; URL="_s + a
        + u"\"><TITLE>Loading long URL from Zorbith</TITLE></HEAD>\r\n"_s + body + u"</HTML>\r\n"_s)
                                .toLatin1();
    // Up to 100 names are tried; a name that already exists or is a link moves on to the next, any
    // other open failure gives up with an empty result.
    for (int k = 0; k <= 99; ++k) {
        const QString name = kLongUrlBase + (k == 0 ? QString() : QString::number(k)) + u'.' + kLongUrlExt;
        QFile f(folder + name);
        // Created exclusively: an existing file (or a link planted under the name) is never written through.
        if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            if (QFileInfo::exists(f.fileName()) || QFileInfo(f.fileName()).isSymLink())
                continue;
            return {};
        }
        // A short write or failed flush counts as failure, and the partial file is removed so it
        // never serves a broken page.
        const bool ok = f.write(page) == page.size() && f.flush();
        f.close();
        if (!ok || f.error() != QFileDevice::NoError) {
            QFile::remove(f.fileName());
            return {};
        }
        return u"file://"_s + QDir::fromNativeSeparators(f.fileName());
    }
    return {};
}

QString longUrlPage(const TDM &dm, const QString &address)
{
    const TId id = dm.locateURL(address);
    // A stored address (positive id) gets its bookmark title in the page; otherwise the page has
    // no link.
    return id > 0 ? longUrlPage(address, dm.BM(id).title, true) : longUrlPage(address, {}, false);
}
