// Decoding of pzbt: parameters, the second-instance rule and the dispatch results.
#include "base/zbtProtocol.h"
#include "support/zbtTestSupport.h"

#include <QTest>

using namespace Qt::StringLiterals;

class tst_zbtProtocol : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { QTest::failOnWarning(QRegularExpression(u".*"_s)); }
    void urlDecodeCases_data();
    void urlDecodeCases();
    void decodeUtf8PercentCases_data();
    void decodeUtf8PercentCases();
    void bothPathsDecodeACommandAlike();
    void dispatch_data();
    void dispatch();
    void handlersCalled();
    void secondInstanceRule();
};

// Rows for urlDecode: a '%' not followed by two hex digits stays literal, '+' becomes a space, and
// bytes that are not valid UTF-8 fall back to cp1252, so %E4%80 yields "ä€" instead of replacement
// characters.
void tst_zbtProtocol::urlDecodeCases_data()
{
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    QTest::newRow("plain") << u"abc"_s << u"abc"_s;
    QTest::newRow("hex both cases") << u"%3c%3E"_s << u"<>"_s;
    QTest::newRow("plus is space") << u"a+b"_s << u"a b"_s;
    QTest::newRow("percent at end") << u"100%"_s << u"100%"_s;
    QTest::newRow("percent one digit at end") << u"x%4"_s << u"x%4"_s;
    QTest::newRow("percent not hex") << u"%zz%2"_s << u"%zz%2"_s;
    // The first '%' is followed by "%4", which is not a hex pair, so it is kept; then %41 decodes,
    // giving "%A".
    QTest::newRow("percent percent") << u"%%41"_s << u"%A"_s;
    QTest::newRow("no NUL from bad digits") << u"%g0"_s << u"%g0"_s;
    QTest::newRow("utf8") << u"%C3%A4"_s << u"ä"_s;
    QTest::newRow("invalid utf8 falls back to cp1252") << u"%E4%80"_s << u"ä€"_s;
    QTest::newRow("empty") << QString() << QString();
}

// Each row also checks that the result holds no NUL character, so digits that are not hex, as in
// "%g0", never turn into a zero byte.
void tst_zbtProtocol::urlDecodeCases()
{
    QFETCH(QString, in);
    QFETCH(QString, out);
    const QString r = urlDecode(in);
    QCOMPARE(r, out);
    QVERIFY(!r.contains(QChar(0)));
}

// decodeUtf8Percent differs from urlDecode: '+' stays a plus, and an encoded %00 does become a NUL
// character. Invalid UTF-8 such as the lone %E9 still falls back to a single-byte reading and
// gives é.
void tst_zbtProtocol::decodeUtf8PercentCases_data()
{
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    QTest::newRow("plus kept") << u"news+sport"_s << u"news+sport"_s;
    QTest::newRow("utf8 letter") << u"Caf%C3%A9"_s << u"Café"_s;
    QTest::newRow("invalid utf8") << u"Caf%E9"_s << u"Café"_s;
    QTest::newRow("percent at end") << u"50%"_s << u"50%"_s;
    QTest::newRow("percent one char at end") << u"50%a"_s << u"50%a"_s;
    QTest::newRow("percent not hex") << u"%xy"_s << u"%xy"_s;
    QTest::newRow("encoded NUL stays a byte") << u"a%00b"_s << QString(u"a"_s + QChar(0) + u"b"_s);
    QTest::newRow("wide text passes") << u"日本"_s << u"日本"_s;
}

void tst_zbtProtocol::decodeUtf8PercentCases()
{
    QFETCH(QString, in);
    QFETCH(QString, out);
    QCOMPARE(decodeUtf8Percent(in), out);
}

// The same parameter goes through the first-instance path (parseCommandLine) and the handed-over
// path (cmdLineReceivedAction with true), and both must give the identical command. The expected
// text keeps the '+' in "a=1+2" and reads %C3%A9 as é, which matches the decodeUtf8Percent rules
// rather than urlDecode's plus-to-space.
void tst_zbtProtocol::bothPathsDecodeACommandAlike()
{
    const QString param = u"pzbt:%3Cto%20url=%22http://x/?a=1+2%22%20title=%22Caf%C3%A9%22/%3E"_s;
    const TCommandLine own = parseCommandLine({param});
    const TCmdLineAction handed = cmdLineReceivedAction({param}, true);
    QVERIFY(own.startCommand.has_value());
    QCOMPARE(handed.kind, TCmdLineAction::Kind::RunCommand);
    QCOMPARE(*own.startCommand, handed.command);
    QCOMPARE(handed.command, u"<to url=\"http://x/?a=1+2\" title=\"Café\"/>"_s);
}

// Expected pzbtAktionen results: "to" in any case, and "top", give 0, as does "sp". "sm" gives 2.
// Empty, all-blank and unknown elements give 1. A blank before '<' also gives 1, even for "sm".
void tst_zbtProtocol::dispatch_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("result");
    QTest::newRow("empty") << QString() << 1;
    QTest::newRow("blanks") << u"   "_s << 1;
    QTest::newRow("to") << u"<to url=\"x\"/>"_s << 0;
    QTest::newRow("TO upper") << u"<TO url=\"x\"/>"_s << 0;
    QTest::newRow("top counts as to") << u"<top/>"_s << 0;
    QTest::newRow("sm") << u"<sm FilterTab=\"Props\"/>"_s << 2;
    QTest::newRow("sp") << u"<sp/>"_s << 0;
    QTest::newRow("other") << u"<xx/>"_s << 1;
    QTest::newRow("leading blank") << u" <sm/>"_s << 1;
}

void tst_zbtProtocol::dispatch()
{
    QFETCH(QString, command);
    QFETCH(int, result);
    // Empty braces pass default TPzbtHandlers, so only the returned value is checked and no
    // handler is set.
    QCOMPARE(pzbtAktionen(command, {}), result);
}

// Each handler appends to calls. takeOver and showMain receive the whole command text, and
// accessPopup receives nothing. The blank command reaches no handler, so exactly three entries are
// expected, in call order.
void tst_zbtProtocol::handlersCalled()
{
    QStringList calls;
    TPzbtHandlers h;
    h.takeOver = [&](const QString &c) { calls << u"to:"_s + c; };
    h.showMain = [&](const QString &c) { calls << u"sm:"_s + c; };
    h.accessPopup = [&] { calls << u"sp"_s; };
    pzbtAktionen(u"<to a=\"1\"/>"_s, h);
    pzbtAktionen(u"<sm/>"_s, h);
    pzbtAktionen(u"<sp/>"_s, h);
    pzbtAktionen(u"  "_s, h);
    QCOMPARE(calls, QStringList({u"to:<to a=\"1\"/>"_s, u"sm:<sm/>"_s, u"sp"_s}));
}

// No arguments, more than one argument, or one argument without the pzbt: prefix all give Nothing.
// A single pzbt: argument is matched without regard to case ("PZBT:") and is run with the prefix
// stripped. With false as the second argument, the same argument gives DropAndShow.
void tst_zbtProtocol::secondInstanceRule()
{
    QCOMPARE(cmdLineReceivedAction({}, true).kind, TCmdLineAction::Kind::Nothing);
    QCOMPARE(cmdLineReceivedAction({u"pzbt:<sp/>"_s, u"x"_s}, true).kind, TCmdLineAction::Kind::Nothing);
    QCOMPARE(cmdLineReceivedAction({u"-p"_s}, true).kind, TCmdLineAction::Kind::Nothing);
    const auto run = cmdLineReceivedAction({u"PZBT:<sp/>"_s}, true);
    QCOMPARE(run.kind, TCmdLineAction::Kind::RunCommand);
    QCOMPARE(run.command, u"<sp/>"_s);
    QCOMPARE(cmdLineReceivedAction({u"pzbt:<sp/>"_s}, false).kind, TCmdLineAction::Kind::DropAndShow);
}

QTEST_GUILESS_MAIN(tst_zbtProtocol)
#include "tst_zbtProtocol.moc"
