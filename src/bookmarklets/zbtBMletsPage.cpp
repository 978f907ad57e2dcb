/*
 * Builds the bookmarklets transfer page and keeps the rows in the settings file. Each row becomes
 * a javascript: link that sends a pzbt: command (show-main or take-over) with its tags
 * percent-encoded. bmletPageEntries puts nine fixed links before the user rows, and
 * buildBMletsPageLines replaces a template's marker with an HTML table of them. generateBMletsFile
 * reads the template (bmletTemplateLines), builds the table, encodes it as UTF-16LE
 * (bmletsPageBytes) and writes it atomically, then copies the logo beside the page. readBMletRows
 * and writeBMletRows map the rows to numbered keys of one settings section.
 */
#include "bookmarklets/zbtBMletsPage.h"

#include "base/crkMessages.h"
#include "base/zbtIniFile.h"
#include "base/zbtSafeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringDecoder>

using namespace Qt::StringLiterals;

namespace {
const QString kScriptStart = u"javascript:document.location.href='pzbt:"_s;
const QString kScriptEnd = u"/>';"_s;
// The take-over command carries the page's URL, passed once through encodeURIComponent, and its
// title, passed twice, each wrapped in encoded quotes (%22); options are appended after this head
// and before kScriptEnd.
const QString kTakeOverHead = kScriptStart
    + u"<to%20url='+encodeURIComponent('%22'+location.href+'%22')+'%20title='+encodeURIComponent("
      u"encodeURIComponent('%22'+document.title+'%22'))+'%20"_s;
// The show-main head ends in two encoded spaces, so an option or kScriptEnd can follow directly.
const QString kShowMainHead = kScriptStart + u"<sm%20%20"_s;

const QString kCell1 = u"<TD ALIGN=\"left\" vALIGN=\"top\" bgcolor=\"#E0E0E0\" NOWRAP=\"nowrap\">"_s;
const QString kCell2 = u"<TD ALIGN=\"left\" vALIGN=\"top\" bgcolor=\"#E0E0E0\" width=\"100%\">"_s;

// Characters that bmletPercentEncode leaves as they are. The apostrophe is not among them, so "'"
// becomes "%27" and cannot close the script's single-quoted string.
bool isUnreserved(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_'
        || c == '.' || c == '!' || c == '~' || c == '*' || c == '(' || c == ')';
}

// The tags attribute of a script: each name encoded, joined by an encoded "+".
QString scriptTags(const QStringList &tags)
{
    QStringList encoded;
    for (const QString &t : tags)
        encoded << bmletEncodeTagName(t);
    // Example: names "a" and "b" give "a%2Bb", so an encoded "+" separates the names in the
    // script.
    return encoded.join(u"%2B"_s);
}

QString row(const TbmletData &e)
{
    // The script goes into a double-quoted href and is attribute-escaped; the link text and
    // description are escaped as element text.
    return u"<TR>"_s + kCell1 + u"<A HREF=\""_s + htmlEscapeAttribute(e.script) + u"\">"_s + htmlEscapeText(e.linkText)
        + u"</A></td>"_s + kCell2 + htmlEscapeText(e.description) + u"</td></TR>"_s;
}
} // namespace

QString bmletPercentEncode(const QString &text)
{
    static const char kHex[] = "0123456789ABCDEF";
    const QByteArray utf8 = text.toUtf8();
    QString out;
    // Reserves up to three characters per UTF-8 byte. Example: "ä" is bytes C3 A4 and becomes
    // "%C3%A4", a space becomes "%20", and letters and digits stay.
    out.reserve(utf8.size() * 3);
    for (const char c : utf8) {
        if (isUnreserved(c)) {
            out += QLatin1Char(c);
        } else {
            const auto b = static_cast<unsigned char>(c);
            out += u'%';
            out += QLatin1Char(kHex[b >> 4]);
            out += QLatin1Char(kHex[b & 15]);
        }
    }
    return out;
}

QString bmletEncodeTagName(const QString &name)
{
    QString s = name;
    // Each pass encodes the "%" of the previous one: "a b" is "a%20b" after one pass and "a%2520b"
    // after two.
    for (int i = 0; i < kBMletTagEncodings; ++i)
        s = bmletPercentEncode(s);
    return s;
}

bool bmletTagNameUsable(const QString &name)
{
    // "+" is refused because writeBMletRows and buildSuggTitel join tag names with it, and
    // readBMletRows splits on it.
    return !name.trimmed().isEmpty() && !name.contains(u'+');
}

QString bmletTagsText(const QStringList &tags)
{
    return tags.join(u" + "_s);
}

TbmletData buildBMletTO(const QStringList &tags, bool addTags, bool silent)
{
    TbmletData d;
    d.script = kTakeOverHead;
    d.description = u"Take over in zBT"_s;
    if (silent) {
        // Quoted: the receiver reads the command as an element.
        d.script += u"silent=%22True%22%20"_s;
        d.description += u", skip dialog"_s;
    }
    if (!tags.isEmpty()) {
        QString t = scriptTags(tags);
        // With addTags the tag list starts with an encoded "+": plain names {x, y} give
        // tags=%22%2Bx%2By%22.
        if (addTags)
            t = u"%2B"_s + t;
        d.script += u"tags=%22"_s + t + u"%22%20"_s;
        d.description += addTags ? u", add tag(s): "_s : u", assign tag(s): "_s;
        d.description += bmletTagsText(tags);
    }
    d.script += kScriptEnd;
    return d;
}

TbmletData buildBMletSM(const QStringList &tags)
{
    TbmletData d;
    d.script = kShowMainHead;
    d.description = u"Show main window"_s;
    if (!tags.isEmpty()) {
        d.script += u"tags=%22"_s + scriptTags(tags) + u"%22%20"_s;
        d.description += u", FilterTag(s): "_s + bmletTagsText(tags);
    }
    d.script += kScriptEnd;
    return d;
}

QString buildSuggTitel(bool takeOverTab, const QStringList &tags, bool addTags)
{
    QString r = takeOverTab ? u"TO"_s : u"zBT"_s;
    if (!tags.isEmpty()) {
        // Example: take-over tab, tags {a, b} and addTags give "TO (+a+b)". On the show-main tab
        // addTags is ignored, giving "zBT (a+b)"; with no tags the result is just "TO" or "zBT".
        QString t = tags.join(u'+');
        if (addTags && takeOverTab)
            t = u'+' + t;
        r += u" ("_s + t + u')';
    }
    return r;
}

QList<TbmletData> bmletPageEntries(const QList<TbmletDefData> &smRows, const QList<TbmletDefData> &toRows)
{
    auto quick = [](const QString &name, const QString &caption) {
        return TbmletData {u"zBT ("_s + name + u')',
            kShowMainHead + u"quickFilter=%22"_s + name + u"%22%20"_s + kScriptEnd,
            u"Show main window, Quick Filter \""_s + caption + u'"'};
    };
    QList<TbmletData> e;
    // Nine fixed entries come first, in this order; buildBMletsPageLines relies on that count when
    // it places a separator before index 9.
    e.append({u"zBT"_s, kShowMainHead + kScriptEnd, u"Show Zorbith' main window (unchanged)"_s});
    e.append({u"zBT (Home)"_s, kShowMainHead + u"tags=%22%22"_s + kScriptEnd,
        u"Show main window, at Home (no FilterTags)"_s});
    e.append({u"zBT (Props)"_s, kShowMainHead + u"filtertab=%22Props%22%20"_s + kScriptEnd,
        u"Show main window, tab Properties"_s});
    e.append(quick(u"Accessed"_s, u"Accessed in last 24 hours"_s));
    e.append(quick(u"Created"_s, u"Created in last 24 hours"_s));
    e.append(quick(u"Imported"_s, u"Imported in last 24 hours"_s));
    e.append({u"zBT Popup"_s, kScriptStart + u"<sp%20%20"_s + kScriptEnd,
        u"Show AccessTriangle's popup menu, even if AccessTriangle is off"_s});
    e.append({u"TO zbt"_s, kTakeOverHead + kScriptEnd,
        u"Take over current URL as bookmark in zBT, opens the new bookmark's properties dialog."_s});
    // The silent link is built like a take-over row with no tags; only its link text is set here.
    TbmletData silent = buildBMletTO({}, false, true);
    silent.linkText = u"silent TO zbt"_s;
    e.append(silent);
    for (const TbmletDefData &r : smRows) {
        TbmletData d = buildBMletSM(r.tags);
        d.linkText = r.title;
        e.append(d);
    }
    for (const TbmletDefData &r : toRows) {
        TbmletData d = buildBMletTO(r.tags, r.addTags, r.silent);
        d.linkText = r.title;
        e.append(d);
    }
    return e;
}

QString htmlEscapeText(const QString &text)
{
    QString r;
    r.reserve(text.size());
    for (const QChar c : text) {
        // Only &, < and > are replaced, which is enough for element text; quotes stay.
        if (c == u'&')
            r += u"&amp;"_s;
        else if (c == u'<')
            r += u"&lt;"_s;
        else if (c == u'>')
            r += u"&gt;"_s;
        else
            r += c;
    }
    return r;
}

QString htmlEscapeAttribute(const QString &text)
{
    QString r;
    r.reserve(text.size());
    for (const QChar c : text) {
        // Inside a double-quoted attribute only & and " need replacing; < and > stay.
        if (c == u'&')
            r += u"&amp;"_s;
        else if (c == u'"')
            r += u"&quot;"_s;
        else
            r += c;
    }
    return r;
}

QStringList bmletTemplateLines(const QByteArray &bytes)
{
    QString text;
    // A byte-order mark selects UTF-16LE, UTF-16BE or UTF-8 and is skipped; without one, the bytes
    // are read as UTF-8.
    if (bytes.startsWith("\xFF\xFE")) {
        text = QStringDecoder(QStringDecoder::Utf16LE).decode(bytes.mid(2));
    } else if (bytes.startsWith("\xFE\xFF")) {
        text = QStringDecoder(QStringDecoder::Utf16BE).decode(bytes.mid(2));
    } else if (bytes.startsWith("\xEF\xBB\xBF")) {
        text = QString::fromUtf8(bytes.mid(3));
    } else {
        text = QString::fromUtf8(bytes);
    }
    if (text.isEmpty())
        return {};
    // CRLF is replaced first, then any lone CR, so "a\r\nb" gives one line break, not two.
    text.replace(u"\r\n"_s, u"\n"_s).replace(u'\r', u'\n');
    QStringList lines = text.split(u'\n');
    // Example: "a\nb\n" splits into "a", "b" and an empty string, and the empty string is dropped.
    if (text.endsWith(u'\n'))
        lines.removeLast(); // the last line's end starts no line
    return lines;
}

TBMletsPageStatus buildBMletsPageLines(
    QStringList &lines, const QList<TbmletDefData> &smRows, const QList<TbmletDefData> &toRows)
{
    // Only the first line holding the marker is used.
    qsizetype at = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines.at(i).contains(kBMletsMarker)) {
            at = i;
            break;
        }
    }
    if (at < 0)
        return TBMletsPageStatus::NoMarker;
    const QString line = lines.at(at);
    const qsizetype m = line.indexOf(kBMletsMarker);
    const QString before = line.left(m);
    // The marker line splits in two: the text before the marker stays in place, and the text after
    // it follows the table as its own line.
    const QString after = line.mid(m + kBMletsMarker.size());

    const QList<TbmletData> entries = bmletPageEntries(smRows, toRows);
    const QString separator = u"<TR>"_s + kCell1 + u"&nbsp;"_s + kCell2 + u"&nbsp;"_s + u"</TR>"_s;
    QStringList table;
    table << u"<table WIDTH=\"100%\" BORDER=\"0\" CELLSPACING=\"5\"><tBody>"_s;
    const bool anyRows = !smRows.isEmpty() || !toRows.isEmpty();
    for (qsizetype i = 0; i < entries.size(); ++i) {
        // A separator row goes before entry 9, the first user row, when there are any user rows.
        // Another goes between the show-main and take-over rows when both exist: with 2 show-main
        // rows and 1 take-over row, separators come before entries 9 and 11.
        if ((i == 9 && anyRows) || (!smRows.isEmpty() && !toRows.isEmpty() && i == 9 + smRows.size()))
            table << separator;
        table << row(entries.at(i));
    }
    table << u"</tBody></table>"_s << after;
    lines[at] = before;
    for (qsizetype k = 0; k < table.size(); ++k)
        lines.insert(at + 1 + k, table.at(k));
    return TBMletsPageStatus::Ok;
}

QByteArray bmletsPageBytes(const QStringList &lines)
{
    QString text;
    for (const QString &l : lines)
        text += l + u"\r\n"_s;
    // UTF-16LE with the FF FE mark, each line ended by CRLF. Each code unit's low byte is appended
    // first, so the result does not depend on the machine's byte order.
    QByteArray out("\xFF\xFE", 2);
    out.reserve(2 + text.size() * 2);
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        out.append(char(u & 0xFF));
        out.append(char(u >> 8));
    }
    return out;
}

QString generateBMletsFile(const QString &templatePath, const QString &logoPath, const QString &pagePath,
    const QList<TbmletDefData> &smRows, const QList<TbmletDefData> &toRows)
{
    const QString shownTemplate = QDir::toNativeSeparators(templatePath);
    // Each failure shows its own message and returns an empty path.
    if (templatePath.isEmpty() || !QFileInfo(templatePath).isFile()) {
        showText1(u"msgTmpltNotFound"_s, shownTemplate);
        return {};
    }
    QFile f(templatePath);
    QStringList lines;
    // A file that cannot be opened and a file that yields no lines both lead to msgTmpltNotLoaded.
    if (f.open(QIODevice::ReadOnly))
        lines = bmletTemplateLines(f.readAll());
    if (lines.isEmpty()) {
        showText1(u"msgTmpltNotLoaded"_s, shownTemplate);
        return {};
    }
    if (buildBMletsPageLines(lines, smRows, toRows) != TBMletsPageStatus::Ok) {
        showText(u"msgTmpltProblem"_s);
        return {};
    }
    QString error;
    if (!SafeFile::writeAtomically(pagePath, bmletsPageBytes(lines), &error)) {
        showText2(u"msgBMletsNotWritten"_s, QDir::toNativeSeparators(pagePath), error);
        return {};
    }
    if (!logoPath.isEmpty() && QFileInfo(logoPath).isFile()) {
        const QString target = QFileInfo(pagePath).absoluteDir().filePath(kBMletsLogoName);
        // Skipped when the logo already is the file beside the page, so it is not rewritten onto
        // itself.
        if (QFileInfo(target).absoluteFilePath() != QFileInfo(logoPath).absoluteFilePath()) {
            QFile logo(logoPath);
            if (logo.open(QIODevice::ReadOnly))
                SafeFile::writeAtomically(target, logo.readAll()); // the picture is decoration only
        }
    }
    return pagePath;
}

bool isSandboxedBrowser(const QString &executable)
{
    if (executable.isEmpty())
        return false;
    const QFileInfo fi(executable);
    // Both the given path and the path its links lead to are checked, for example a launcher in
    // /usr/bin that links into /snap/.
    const QString real = fi.exists() ? fi.canonicalFilePath() : executable;
    for (const QString &p : {executable, real}) {
        // Paths under /snap/ or containing /flatpak/, and the snap and flatpak commands
        // themselves, count as sandboxed.
        if (p.startsWith(u"/snap/"_s) || p.contains(u"/flatpak/"_s) || QFileInfo(p).fileName() == u"flatpak"_s
            || QFileInfo(p).fileName() == u"snap"_s)
            return true;
    }
    return false;
}

QString bmletsPageFolder(bool sandboxed, QString *error)
{
    // Browsers that are not sandboxed read the page from the private temporary folder.
    if (!sandboxed)
        return SafeFile::privateTempFolder(error);
    QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // When Documents is unknown or equals the home folder, "~/Documents" is used.
    if (docs.isEmpty() || docs == QDir::homePath())
        docs = QDir::home().filePath(u"Documents"_s);
    const QString parent = QDir(docs).filePath(u"Zorbith-"_s + qEnvironmentVariable("USER", u"user"_s));
    const QString folder = QDir(parent).filePath(u"bookmarklets"_s);
    // The parent "Zorbith-<USER>" is set to owner-only access; with USER unset it is
    // "Zorbith-user". Unlike privateTempFolder's result, the returned folder has no trailing
    // separator.
    if (!QDir().mkpath(folder)
        || !QFile::setPermissions(parent, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner)) {
        if (error)
            *error = u"cannot create "_s + folder;
        return {};
    }
    return folder;
}

void readBMletRows(const IniFile &ini, QList<TbmletDefData> &smRows, QList<TbmletDefData> &toRows)
{
    smRows.clear();
    toRows.clear();
    auto tagsOf = [&](const QString &key) {
        // Tags are stored joined by "+", and empty parts are skipped: "a++b" gives {a, b}, and an
        // empty value gives no tags.
        return ini.readString(kBMletsSection + u'\\' + key).split(u'+', Qt::SkipEmptyParts);
    };
    // Rows are numbered from 1, and reading stops at the first missing Title: with only SM1 and
    // SM3 present, one row is read. An empty title still counts, since value tells a missing key
    // from an empty one.
    for (int n = 1;; ++n) {
        const QString p = u"SM"_s + QString::number(n);
        const auto title = ini.value(kBMletsSection + u'\\' + p + u"Title"_s);
        if (!title)
            break;
        smRows.append({*title, tagsOf(p + u"Tags"_s), false, false});
    }
    for (int n = 1;; ++n) {
        const QString p = u"TO"_s + QString::number(n);
        const auto title = ini.value(kBMletsSection + u'\\' + p + u"Title"_s);
        if (!title)
            break;
        toRows.append({*title, tagsOf(p + u"Tags"_s), ini.readBool(kBMletsSection + u'\\' + p + u"AddTags"_s, false),
            ini.readBool(kBMletsSection + u'\\' + p + u"Silent"_s, false)});
    }
}

void writeBMletRows(IniFile &ini, const QList<TbmletDefData> &smRows, const QList<TbmletDefData> &toRows)
{
    // Reading the rows back first means an unchanged set of rows leaves the store untouched.
    QList<TbmletDefData> oldSm, oldTo;
    readBMletRows(ini, oldSm, oldTo);
    if (oldSm == smRows && oldTo == toRows)
        return; // an unchanged section stays byte for byte
    // The whole section is erased and rewritten, numbered from 1, so removed rows leave no keys
    // behind and there is no gap for readBMletRows to stop at.
    ini.eraseSection(kBMletsSection);
    const QString s = kBMletsSection + u'\\';
    for (qsizetype i = 0; i < smRows.size(); ++i) {
        const QString p = s + u"SM"_s + QString::number(i + 1);
        ini.writeString(p + u"Title"_s, smRows.at(i).title);
        ini.writeString(p + u"Tags"_s, smRows.at(i).tags.join(u'+'));
    }
    for (qsizetype i = 0; i < toRows.size(); ++i) {
        const QString p = s + u"TO"_s + QString::number(i + 1);
        ini.writeString(p + u"Title"_s, toRows.at(i).title);
        ini.writeString(p + u"Tags"_s, toRows.at(i).tags.join(u'+'));
        ini.writeBool(p + u"AddTags"_s, toRows.at(i).addTags);
        ini.writeBool(p + u"Silent"_s, toRows.at(i).silent);
    }
}
