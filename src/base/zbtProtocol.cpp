/*
 * Decodes pzbt: parameters and dispatches their commands. Both decoders percent-decode the
 * parameter's UTF-8 bytes and read the result as UTF-8, falling back to Windows-1252 when that
 * fails. cmdLineReceivedAction applies the "+"-keeping variant to a second start's single
 * parameter, and pzbtAktionen picks a handler by the command's first three letters.
 */
#include "base/zbtProtocol.h"

#include <QStringDecoder>

using namespace Qt::StringLiterals;

namespace {
// Indexed by the byte minus 0x80 for bytes 0x80 to 0x9F; a zero entry means the byte keeps its own
// code.
constexpr char16_t kCp1252High[32] = {0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0, 0x017D, 0, 0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161,
    0x203A, 0x0153, 0, 0x017E, 0x0178};

// Returns -1 for any non-hexadecimal character, so the caller can test both digits with one check
// each.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Percent-decodes bytes; "%" without two hexadecimal digits after it stays as it is.
QByteArray percentDecode(const QByteArray &in, bool plusIsSpace)
{
    QByteArray out;
    out.reserve(in.size());
    const qsizetype n = in.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char c = in.at(i);
        // i + 2 < n makes sure both digits exist: in "ab%4" the "%" is at 2, 4 < 4 fails, and the
        // "%" is copied.
        if (c == '%' && i + 2 < n) {
            const int hi = hexValue(in.at(i + 1));
            const int lo = hexValue(in.at(i + 2));
            if (hi >= 0 && lo >= 0) {
                out.append(char(hi * 16 + lo));
                i += 2;
                continue;
            }
        }
        out.append(plusIsSpace && c == '+' ? ' ' : c);
    }
    return out;
}

QString bytesToText(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return {};
    // Stateless, so the whole buffer is decoded in one call; hasError then reports any invalid
    // sequence, such as a lone byte 0xE9, and the bytes go to Windows-1252 instead.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    if (!utf8.hasError() && !text.isEmpty())
        return text;
    return decodeWindows1252(bytes);
}
} // namespace

QString decodeWindows1252(QByteArrayView bytes)
{
    QString out;
    out.reserve(bytes.size());
    for (const char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        if (b >= 0x80 && b <= 0x9F && kCp1252High[b - 0x80] != 0)
            out.append(QChar(kCp1252High[b - 0x80]));
        else
            out.append(QChar(char16_t(b)));
    }
    return out;
}

QString urlDecode(const QString &text)
{
    return bytesToText(percentDecode(text.toUtf8(), true));
}

QString decodeUtf8Percent(const QString &text)
{
    return bytesToText(percentDecode(text.toUtf8(), false));
}

int pzbtAktionen(const QString &command, const TPzbtHandlers &h)
{
    if (command.trimmed().isEmpty())
        return pzbtNoCommand;
    // Only the first three characters decide, in any case: "<SM tags=..." runs showMain. A missing
    // handler is skipped, but its result is still returned.
    const QString head = command.left(3).toLower();
    if (head == u"<to"_s) {
        if (h.takeOver)
            h.takeOver(command);
        return pzbtKeepMainWindow;
    }
    if (head == u"<sm"_s) {
        if (h.showMain)
            h.showMain(command);
        return pzbtShowMainWindow;
    }
    if (head == u"<sp"_s) {
        if (h.accessPopup)
            h.accessPopup();
        return pzbtKeepMainWindow;
    }
    return pzbtNoCommand;
}

TCmdLineAction cmdLineReceivedAction(const QStringList &params, bool commandsAccepted)
{
    TCmdLineAction a;
    // More than one parameter, or none, gives an empty text and so Nothing.
    const QString text = params.size() == 1 ? decodeUtf8Percent(params.at(0)) : QString();
    if (!text.left(5).toLower().startsWith(u"pzbt:"_s))
        return a;
    if (commandsAccepted) {
        a.kind = TCmdLineAction::Kind::RunCommand;
        a.command = text.mid(5);
    } else {
        a.kind = TCmdLineAction::Kind::DropAndShow;
    }
    return a;
}
