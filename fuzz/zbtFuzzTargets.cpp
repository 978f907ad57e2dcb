/*
 * Each target first calls quiet, then feeds its input to one or more readers, either directly as
 * bytes or through a scratch file named after the process id, and returns the first problem as
 * text or an empty string. checkStore is the shared check after a store was filled: the store's
 * own invariants, then every active bookmark's keyset and each tag in it must be active. The data
 * file, INI and session decoders are also checked by round trips: what was read is written again
 * and must read back to the same result. removeScratch deletes the files these targets left
 * behind.
 */
#include "zbtFuzzTargets.h"

#include "app/crkTools_legacy.h"
#include "app/zbtTakeOver.h"
#include "base/crkMessages.h"
#include "base/zbtIniFile.h"
#include "base/zbtProtocol.h"
#include "browser/crkBrTools.h"
#include "importexport/zbtHtmlParser.h"
#include "importexport/zbtImport.h"
#include "store/crkDB.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <lz4.h>

#include <cstdio>
#include <cstdlib>

using namespace Qt::StringLiterals;

namespace {

// Questions are answered Yes or OK, as a user who goes on would; nothing is shown.
class YesSink final : public IMessageSink
{
public:
    TMsgAnswer show(const TMsgRequest &r) override
    {
        // A YesNo question gets Yes; any other request gets Ok.
        return r.buttons == TMsgButtons::YesNo ? TMsgAnswer::Yes : TMsgAnswer::Ok;
    }
};

void quiet()
{
    static YesSink sink;
    // The static lambda runs once per process, so sink and handler are installed on the first
    // target call only.
    static const bool once = [] {
        Messages::setSink(&sink);
        // The readers' warnings are expected for hostile input.
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &msg) {
            // Every message is swallowed except fatal ones, which are printed and abort so the
            // fuzzer records a finding.
            if (type == QtFatalMsg) {
                fprintf(stderr, "%s\n", qPrintable(msg));
                abort();
            }
        });
        return true;
    }();
    Q_UNUSED(once);
}

// One file per process for the readers that take a path.
QString scratch(const QString &suffix)
{
    // The pid keeps parallel fuzz processes apart and the suffix selects the reader, e.g.
    // "/tmp/zbt-fuzz-1234.html".
    return QDir::tempPath() + u"/zbt-fuzz-"_s + QString::number(QCoreApplication::applicationPid()) + suffix;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // True only when the file opened and every byte was written.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// The document without its save date.
QByteArray withoutDate(const std::string &text)
{
    QByteArray b = QByteArray::fromStdString(text);
    // Only the first "<saved>" is handled; the text from it up to, but not including, "</saved>"
    // is removed, so "<a><saved>x</saved></a>" becomes "<a></saved></a>". Without a closing tag
    // the text stays unchanged.
    const qsizetype from = b.indexOf("<saved>");
    const qsizetype to = from < 0 ? -1 : b.indexOf("</saved>", from);
    if (to >= 0)
        b.remove(from, to - from);
    return b;
}

QString checkStore(const TDM &dm)
{
    if (!dm.invariantsHold())
        return u"store invariants broken"_s;
    // Ids run from 1 to the highest active one; inactive ids are skipped.
    for (TId b = 1; b <= dm.getHighestAktivBMid(); ++b) {
        if (!dm.checkBMinBMs(b))
            continue;
        const TId ks = dm.BM(b).keysetID;
        if (!dm.checkKSinKSs(ks))
            return u"bookmark %1 has inactive keyset %2"_s.arg(b).arg(ks);
        for (TId t : dm.getKWsOfKSconst(ks))
            if (!dm.checkKWinKWs(t))
                return u"keyset %1 holds inactive tag %2"_s.arg(ks).arg(t);
    }
    return {};
}

// One import of the file into an empty store through the common import run.
QString importInto(TImportSource source, const QString &path)
{
    // A fresh store for each import; the run's outcome is not looked at, only the consistency of
    // what it left.
    TDM dm;
    TImportRun run(dm);
    TImportRequest request;
    request.source = source;
    request.path = path;
    request.additionalTag = u"fuzz"_s;
    run.run(request);
    return checkStore(dm);
}

} // namespace

namespace ZbtFuzz {

void removeScratch()
{
    // Matches this process's scratch files and the "-favorites" folder, which is removed with its
    // contents.
    const QString prefix = u"zbt-fuzz-"_s + QString::number(QCoreApplication::applicationPid());
    for (const QFileInfo &f : QDir(QDir::tempPath()).entryInfoList({prefix + u"*"_s}, QDir::Files | QDir::Dirs)) {
        if (f.isDir())
            QDir(f.absoluteFilePath()).removeRecursively();
        else
            QFile::remove(f.absoluteFilePath());
    }
}

QString dataFile(const uint8_t *data, size_t size)
{
    quiet();
    const QString first = scratch(u"-a.xzbt"_s);
    const QString second = scratch(u"-b.xzbt"_s);
    if (!writeFile(first, QByteArray(reinterpret_cast<const char *>(data), qsizetype(size))))
        return u"cannot write the input"_s;
    TDM dm;
    const TXmlLoadResult r = dm.xmlLoadData(true, first, 0);
    QString why = checkStore(dm);
    // A rejected input whose store is still consistent is no finding; only a successful load goes
    // on to the round trip.
    if (!why.isEmpty() || !r.ok())
        return why;
    // A save and a load give the same store: the same document again.
    const std::string text = dm.xmlDataText(false);
    if (!writeFile(second, QByteArray::fromStdString(text)))
        return u"cannot write the saved store"_s;
    TDM back;
    if (!back.xmlLoadData(true, second, 0).ok())
        return u"the saved store does not load"_s;
    why = checkStore(back);
    if (!why.isEmpty())
        return u"after the cycle: "_s + why;
    if (back.countActiveBMs() != dm.countActiveBMs() || back.countActiveKWs() != dm.countActiveKWs())
        return u"a save and load changed the counts"_s;
    if (withoutDate(back.xmlDataText(false)) != withoutDate(text))
        return u"a save and load changed the store"_s;
    return {};
}

QString netscape(const uint8_t *data, size_t size)
{
    quiet();
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    {
        THtmlParser parser(bytes);
        TTag tag;
        qsizetype last = -1;
        // The 100000-tag cap bounds the run; after the first tag the position must strictly grow,
        // or the scanner would loop.
        for (int n = 0; parser.next(tag) && n < 100000; ++n) {
            if (parser.position() <= last && n > 0)
                return u"the scanner does not move on"_s;
            last = parser.position();
            // The decoded texts are dropped; the calls are there to surface crashes and sanitizer
            // reports.
            decodeHtmlEntities(tag.text());
            for (const auto &a : tag.attributes)
                decodeHtmlEntities(QString::fromUtf8(a.value));
        }
    }
    const QString file = scratch(u".html"_s);
    if (!writeFile(file, bytes))
        return u"cannot write the input"_s;
    // Both readers take the same file; the first inconsistency stops the loop.
    for (TImportSource source : {TImportSource::Netscape, TImportSource::PowerMarks}) {
        const QString why = importInto(source, file);
        if (!why.isEmpty())
            return why;
    }
    return {};
}

QString operaUrl(const uint8_t *data, size_t size)
{
    quiet();
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString file = scratch(u".adr"_s);
    if (!writeFile(file, bytes))
        return u"cannot write the input"_s;
    QString why = importInto(TImportSource::Opera, file);
    if (!why.isEmpty())
        return u"Opera: "_s + why;
    const QString folder = scratch(u"-favorites"_s);
    // The folder is cleared first so files from earlier inputs cannot take part in this import.
    QDir(folder).removeRecursively();
    if (!QDir().mkpath(folder + u"/Links"_s) || !writeFile(folder + u"/Links/page.url"_s, bytes))
        return u"cannot write the input"_s;
    why = importInto(TImportSource::Favorites, folder);
    // The prefix tells which reader left the store inconsistent.
    return why.isEmpty() ? why : u".url: "_s + why;
}

QString legacy(const uint8_t *data, size_t size)
{
    quiet();
    const QString file = scratch(u".crk"_s);
    if (!writeFile(file, QByteArray(reinterpret_cast<const char *>(data), qsizetype(size))))
        return u"cannot write the input"_s;
    TDM dm;
    // Only the store's consistency counts, not whether the conversion succeeded.
    convertLegacyFile(dm, file, false);
    return checkStore(dm);
}

QString lz4Session(const uint8_t *data, size_t size)
{
    quiet();
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString file = scratch(u".jsonlz4"_s);
    if (!writeFile(file, bytes))
        return u"cannot write the input"_s;
    const QByteArray decoded = BrowserFiles::readMozLz4(file);
    // The path reader and the byte decoder must return the same bytes for the same input.
    if (decoded != BrowserFiles::decodeMozLz4(bytes))
        return u"the file and its bytes decode differently"_s;
    if (!decoded.isEmpty()) {
        // Encoded again with a size header of our own, the text decodes to itself.
        QByteArray again("mozLz40", 8);
        const quint32 n = quint32(decoded.size());
        for (int shift = 0; shift < 32; shift += 8)
            again += char((n >> shift) & 0xff);
        // The buffer is grown to LZ4's worst-case bound and then trimmed to the bytes actually
        // written.
        const int bound = LZ4_compressBound(int(decoded.size()));
        const qsizetype head = again.size();
        again.resize(head + bound);
        const int packed = LZ4_compress_default(decoded.constData(), again.data() + head, int(decoded.size()), bound);
        if (packed <= 0)
            return u"the decoded text cannot be encoded"_s;
        again.resize(head + packed);
        if (BrowserFiles::decodeMozLz4(again) != decoded)
            return u"encoding and decoding changed the text"_s;
    }
    // The page search on the decoded session and on the input read as the session's text.
    for (const QByteArray &json : {decoded, bytes}) {
        for (const QString &title : {QString(), u"Example"_s}) {
            QString url;
            QString found;
            if (BrowserFiles::firefoxSessionPage(json, title, url, found) && url.isEmpty())
                return u"a page was found without an address"_s;
        }
    }
    return {};
}

QString ini(const uint8_t *data, size_t size)
{
    quiet();
    IniFile a;
    // The first parse may normalise the input, so the second write is compared with the first
    // write, not with the input.
    a.parse(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    const QByteArray once = a.toBytes();
    IniFile b;
    b.parse(once);
    if (b.toBytes() != once)
        return u"writing what was read and reading it again differs"_s;
    return {};
}

QString command(const uint8_t *data, size_t size)
{
    quiet();
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    urlDecode(text);
    const QString decoded = decodeUtf8Percent(text);
    TPzbtHandlers h;
    int calls = 0;
    h.takeOver = [&](const QString &) { ++calls; };
    h.showMain = [&](const QString &) { ++calls; };
    h.accessPopup = [&] { ++calls; };
    // The result must lie between pzbtKeepMainWindow and pzbtShowMainWindow, and a single command
    // may run at most one handler.
    const int result = pzbtAktionen(decoded, h);
    if (result < pzbtKeepMainWindow || result > pzbtShowMainWindow)
        return u"unknown command result %1"_s.arg(result);
    if (calls > 1)
        return u"one command ran %1 handlers"_s.arg(calls);
    // The hand-over is run with both flag values and with the raw and decoded texts.
    cmdLineReceivedAction({u"pzbt:"_s + text}, true);
    cmdLineReceivedAction({text, u"pzbt:"_s + decoded}, false);
    // The tolerant element reader and the take-over's tag lists against a small store.
    TCommandElement element;
    // The element is not checked; the call only has to survive the input.
    parseCommandElement(decoded, u"sm"_s, element);
    TTakeOverRequest request;
    if (parseTakeOverCommand(decoded, request) == TTakeOverParse::Ok) {
        // A small store with one tag "news" and one bookmark using a keyset of it, so tag lists
        // can resolve against existing data.
        TDM dm;
        const TId tag = dm.newKW(u"news"_s, true, false, 0, 0, 0, {});
        dm.newBM(kNoId, dm.newKS({tag}), u"stored"_s, u"https://stored.example/"_s, {}, 0, 0, 0, 0);
        // A leading '+' in the tag list is passed on as the plus flag.
        const bool plus = request.tags.startsWith(u'+');
        // Tags are parsed for the request's address and for the stored bookmark's; each returned
        // id must be active before a keyset is made of them.
        for (const QString &url : {request.url, u"https://stored.example/"_s}) {
            const TIdList tags = parseTagList(dm, request.tags, url, plus, true);
            for (TId t : tags)
                if (!dm.checkKWinKWs(t))
                    return u"parseTagList gave the inactive tag %1"_s.arg(t);
            dm.newKS(tags);
        }
        TBMpropsData record;
        // The record is filled and then the store, changed by the keysets above, must still pass
        // checkStore.
        fillTakeOverRecord(dm, request, record);
        const QString why = checkStore(dm);
        if (!why.isEmpty())
            return why;
    }
    return {};
}

} // namespace ZbtFuzz
