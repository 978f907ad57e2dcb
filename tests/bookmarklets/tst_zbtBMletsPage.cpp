// The bookmarklets page builder: the page byte for byte, the template rules, escaping and the tag encoding
// through the decodings a bookmarklet meets, and the rows kept in the settings file.
#include "zbtTestSupport.h"

#include "base/zbtIniFile.h"
#include "base/zbtProtocol.h"
#include "bookmarklets/zbtBMletsPage.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {
// The first cell of every row keeps its link on one line; the second takes the remaining width and
// holds the description.
const QString kC1 = u"<TD ALIGN=\"left\" vALIGN=\"top\" bgcolor=\"#E0E0E0\" NOWRAP=\"nowrap\">"_s;
const QString kC2 = u"<TD ALIGN=\"left\" vALIGN=\"top\" bgcolor=\"#E0E0E0\" width=\"100%\">"_s;
// The separators test finds separator rows only by comparing whole lines to this string, so it
// must match the page's separator row exactly.
const QString kSeparator = u"<TR>"_s + kC1 + u"&nbsp;"_s + kC2 + u"&nbsp;</TR>"_s;

// Builds one table row as the page is expected to write it; href, text and description are
// inserted as given, so callers pass them already in page form.
QString row(const QString &href, const QString &text, const QString &descr)
{
    return u"<TR>"_s + kC1 + u"<A HREF=\""_s + href + u"\">"_s + text + u"</A></td>"_s + kC2 + descr + u"</td></TR>"_s;
}

// The nine basic rows as the page must hold them.
QStringList basicRows()
{
    // Common head of both take-over scripts: the address is encoded once and the title twice; the
    // two rows differ only in what follows the last %20.
    const QString to = u"javascript:document.location.href='pzbt:<to%20url='+encodeURIComponent('%22'+location.href+"
                       u"'%22')+'%20title='+encodeURIComponent(encodeURIComponent('%22'+document.title+'%22'))+'%20"_s;
    // The order is part of the contract: tests compare the first nine table lines to this list and
    // pick entries 0 and 7 by index.
    return {
        row(u"javascript:document.location.href='pzbt:<sm%20%20/>';"_s, u"zBT"_s,
            u"Show Zorbith' main window (unchanged)"_s),
        row(u"javascript:document.location.href='pzbt:<sm%20%20tags=%22%22/>';"_s, u"zBT (Home)"_s,
            u"Show main window, at Home (no FilterTags)"_s),
        row(u"javascript:document.location.href='pzbt:<sm%20%20filtertab=%22Props%22%20/>';"_s, u"zBT (Props)"_s,
            u"Show main window, tab Properties"_s),
        row(u"javascript:document.location.href='pzbt:<sm%20%20quickFilter=%22Accessed%22%20/>';"_s,
            u"zBT (Accessed)"_s, u"Show main window, Quick Filter \"Accessed in last 24 hours\""_s),
        row(u"javascript:document.location.href='pzbt:<sm%20%20quickFilter=%22Created%22%20/>';"_s, u"zBT (Created)"_s,
            u"Show main window, Quick Filter \"Created in last 24 hours\""_s),
        row(u"javascript:document.location.href='pzbt:<sm%20%20quickFilter=%22Imported%22%20/>';"_s,
            u"zBT (Imported)"_s, u"Show main window, Quick Filter \"Imported in last 24 hours\""_s),
        row(u"javascript:document.location.href='pzbt:<sp%20%20/>';"_s, u"zBT Popup"_s,
            u"Show AccessTriangle's popup menu, even if AccessTriangle is off"_s),
        row(to + u"/>';"_s, u"TO zbt"_s,
            u"Take over current URL as bookmark in zBT, opens the new bookmark's properties dialog."_s),
        row(to + u"silent=%22True%22%20/>';"_s, u"silent TO zbt"_s, u"Take over in zBT, skip dialog"_s),
    };
}

// Builds the expected page bytes: the FF FE byte-order mark, then each UTF-16 code unit with its
// low byte first.
QByteArray utf16le(const QString &s)
{
    QByteArray b("\xFF\xFE", 2);
    for (QChar c : s) {
        b.append(char(c.unicode() & 0xFF));
        b.append(char(c.unicode() >> 8));
    }
    return b;
}

// What a browser does with a javascript: address before running it.
QString browserDecode(const QString &script)
{
    // Decodes every %XX once after reading the script as UTF-8, so for example %2520 becomes %20
    // and %2522 becomes %22.
    return QUrl::fromPercentEncoding(script.toUtf8());
}

// The value of attribute name="..." in an element text; empty when missing.
QString attribute(const QString &element, const QString &name)
{
    // The leading word boundary keeps a longer attribute name ending in the wanted one from
    // matching; only the first occurrence is captured.
    const QRegularExpression re(u"\\b"_s + name + u"=\"([^\"]*)\""_s);
    const auto m = re.match(element);
    return m.hasMatch() ? m.captured(1) : QString();
}

// The tag part of a script as the browser hands it to the page's JavaScript: between tags=%22 and %22.
QString tagsInScript(const QString &decodedScript)
{
    // Returns empty when the script has no tags attribute at all.
    const qsizetype a = decodedScript.indexOf(u"tags=\""_s);
    if (a < 0)
        return {};
    // a + 6 skips the six characters of tags=" itself; for tags="+a+z" the result is +a+z.
    const qsizetype b = decodedScript.indexOf(u'"', a + 6);
    return decodedScript.mid(a + 6, b - a - 6);
}

// Makes n user rows titled prefix plus index, each with the single tag t plus index and both flags
// false; the separators test reads these titles back from the link texts.
QList<TbmletDefData> rows(int n, const QString &prefix)
{
    QList<TbmletDefData> r;
    for (int i = 0; i < n; ++i)
        r.append({prefix + QString::number(i), {u"t"_s + QString::number(i)}, false, false});
    return r;
}
} // namespace

// Each test slot runs against a fresh temporary directory shared by the class, and builds pages
// either fully through generateBMletsFile or only as lines through buildBMletsPageLines.
class tst_zbtBMletsPage : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    // Rebuilt in init and dropped in cleanup, so the messages a case reads through m_msgs->shown
    // or keys() are only the ones raised in that case.
    std::unique_ptr<TestHooks> m_hooks;
    std::unique_ptr<FakeMessages> m_msgs;

    QString writeTemplate(const QString &name, const QByteArray &bytes)
    {
        const QString p = m_dir.filePath(name);
        writeWholeFile(p, bytes);
        return p;
    }

private Q_SLOTS:
    void init()
    {
        m_hooks = std::make_unique<TestHooks>();
        m_msgs = std::make_unique<FakeMessages>();
    }
    void cleanup()
    {
        m_msgs.reset();
        m_hooks.reset();
    }

    // The marker sits in the middle of a line, so that line is split into before and after text
    // around the table.
    void basicPageByteForByte()
    {
        const QString tmpl
            = writeTemplate(u"t1.htm"_s, "<html>\r\n<p>before%includeBookmarklets%after</p>\r\n</html>\r\n");
        const QString logo = writeTemplate(u"logo.gif"_s, "GIF89a-logo");
        // The page goes into a subfolder so the test can check that the logo lands beside the page
        // rather than beside the template.
        QDir(m_dir.path()).mkdir(u"out"_s);
        const QString page = m_dir.filePath(u"out/zbtBookmarklets.htm"_s);
        // Returns the page path on success; with two empty row lists the table holds only the nine
        // basic rows.
        QCOMPARE(generateBMletsFile(tmpl, logo, page, {}, {}), page);
        QVERIFY(m_msgs->shown.isEmpty());

        QStringList expected {
            u"<html>"_s, u"<p>before"_s, u"<table WIDTH=\"100%\" BORDER=\"0\" CELLSPACING=\"5\"><tBody>"_s};
        expected << basicRows() << u"</tBody></table>"_s << u"after</p>"_s << u"</html>"_s;
        QCOMPARE(readWholeFile(page).toUtf8().isEmpty(), false);
        QFile f(page);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        // Lines are joined with CRLF, the last one included, and written as UTF-16LE with a
        // byte-order mark, although the template was plain UTF-8 bytes.
        QCOMPARE(bytes, utf16le(expected.join(u"\r\n"_s) + u"\r\n"_s));
        // The logo beside the page.
        QFile l(m_dir.filePath(u"out/zbtLogo50.gif"_s));
        QVERIFY(l.open(QIODevice::ReadOnly));
        QCOMPARE(l.readAll(), QByteArray("GIF89a-logo"));
    }

    void separators_data()
    {
        // Number of show-main user rows; the next column is the number of take-over user rows.
        QTest::addColumn<int>("sm");
        QTest::addColumn<int>("to");
        QTest::addColumn<QList<int>>("separatorAt"); // row index in the table, counted from 0
        QTest::newRow("basic only") << 0 << 0 << QList<int> {};
        // A separator appears only before a group that has rows; index 9 is the first line after
        // the nine basic rows.
        QTest::newRow("show-main only") << 2 << 0 << QList<int> {9};
        QTest::newRow("take-over only") << 0 << 3 << QList<int> {9};
        // The second separator comes after the first separator and the two show-main rows: 9 + 1 +
        // 2 = 12.
        QTest::newRow("both") << 2 << 1 << QList<int> {9, 12};
        // With one show-main row the take-over separator is at 9 + 1 + 1 = 11.
        QTest::newRow("one of each") << 1 << 1 << QList<int> {9, 11};
    }
    void separators()
    {
        QFETCH(int, sm);
        QFETCH(int, to);
        QFETCH(QList<int>, separatorAt);
        // A template of just the marker, so the text before and after the table are both empty
        // lines.
        QStringList lines {kBMletsMarker};
        QCOMPARE(buildBMletsPageLines(lines, rows(sm, u"S"_s), rows(to, u"T"_s)), TBMletsPageStatus::Ok);
        // Empty text before, the table opening, rows, the closing, empty text after.
        QCOMPARE(lines.size(), 1 + 1 + 9 + sm + to + separatorAt.size() + 1 + 1);
        // Drops the before line and the table opening at the front and the closing and after line
        // at the end; for sm = 2 and to = 1 that leaves 14 of 18 lines.
        const QStringList table = lines.mid(2, lines.size() - 4);
        QList<int> seen;
        for (int i = 0; i < table.size(); ++i)
            if (table.at(i) == kSeparator)
                seen << i;
        QCOMPARE(seen, separatorAt);
        QCOMPARE(table.mid(0, 9), basicRows());
        // The user rows in list order, show-main first.
        QStringList titles;
        for (const QString &l : table.mid(9))
            if (l != kSeparator)
                titles << l.section(u"\">"_s, 2, 2).section(u"</A>"_s, 0, 0);
        QStringList want;
        for (int i = 0; i < sm; ++i)
            want << u"S"_s + QString::number(i);
        for (int i = 0; i < to; ++i)
            want << u"T"_s + QString::number(i);
        QCOMPARE(titles, want);
    }

    void markerRules_data()
    {
        QTest::addColumn<QStringList>("templ");
        QTest::addColumn<int>("markerLine");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        // One marker line becomes thirteen lines: before, the opening, nine rows, the closing and
        // after.
        QTest::newRow("marker alone") << QStringList {u"a"_s, kBMletsMarker, u"z"_s} << 1 << QString() << QString();
        QTest::newRow("text around") << QStringList {u"x<b>"_s + kBMletsMarker + u"</b>y"_s} << 0 << u"x<b>"_s
                                     << u"</b>y"_s;
        // Only the first marker is replaced; a later marker stays as plain text.
        QTest::newRow("second marker stays")
            << QStringList {u"1"_s, kBMletsMarker + u"A"_s, u"B"_s + kBMletsMarker} << 1 << QString() << u"A"_s;
        // The second marker on the same line survives inside the after text.
        QTest::newRow("two on one line") << QStringList {u"p"_s + kBMletsMarker + u"q"_s + kBMletsMarker} << 0 << u"p"_s
                                         << u"q"_s + kBMletsMarker;
    }
    void markerRules()
    {
        QFETCH(QStringList, templ);
        QFETCH(int, markerLine);
        QFETCH(QString, before);
        QFETCH(QString, after);
        QStringList lines = templ;
        QCOMPARE(buildBMletsPageLines(lines, {}, {}), TBMletsPageStatus::Ok);
        QCOMPARE(lines.mid(0, markerLine), templ.mid(0, markerLine));
        QCOMPARE(lines.at(markerLine), before);
        // After the marker line come the opening, nine rows at +2 to +10, the closing at +11 and
        // the after text at +12; template lines after the marker follow unchanged.
        QCOMPARE(lines.at(markerLine + 1).left(6), u"<table"_s);
        QCOMPARE(lines.at(markerLine + 11), u"</tBody></table>"_s);
        QCOMPARE(lines.at(markerLine + 12), after);
        QCOMPARE(lines.mid(markerLine + 13), templ.mid(markerLine + 1));
        // A marker in another case is no marker.
        QStringList lower {u"%includebookmarklets%"_s};
        // Marker matching is case-sensitive and reported as NoMarker, not as an empty page.
        QCOMPARE(buildBMletsPageLines(lower, {}, {}), TBMletsPageStatus::NoMarker);
    }

    void templateEncodings_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // Mixes non-ASCII characters with one outside the Basic Multilingual Plane (a surrogate
        // pair in UTF-16), uses CRLF, and has no line end after the last line.
        const QString text = u"Zorbith ü € 😀\r\n%includeBookmarklets%\r\nend"_s;
        // Big-endian form: the FE FF mark, then each code unit with its high byte first.
        QByteArray be("\xFE\xFF", 2);
        for (QChar c : text) {
            be.append(char(c.unicode() >> 8));
            be.append(char(c.unicode() & 0xFF));
        }
        QTest::newRow("utf-16le") << utf16le(text);
        QTest::newRow("utf-16be") << be;
        QTest::newRow("utf-8 bom") << QByteArray("\xEF\xBB\xBF") + text.toUtf8();
        QTest::newRow("utf-8") << text.toUtf8();
        // LF-only line ends must give the same three lines.
        QTest::newRow("lf only") << QString(text).replace(u"\r\n"_s, u"\n"_s).toUtf8();
    }
    void templateEncodings()
    {
        QFETCH(QByteArray, bytes);
        const QStringList lines = bmletTemplateLines(bytes);
        // Every encoding gives the same lines: the byte-order mark is dropped, line ends are
        // removed, and no trailing empty line is added.
        QCOMPARE(lines, (QStringList {u"Zorbith ü € 😀"_s, kBMletsMarker, u"end"_s}));
    }

    void templateFaults_data()
    {
        QTest::addColumn<QByteArray>("bytes"); // empty name: no file at all
        QTest::addColumn<bool>("exists");
        QTest::addColumn<QString>("message");
        // A missing file, an empty file, a file holding only a byte-order mark, and a file without
        // a marker each give their own message key; the mark alone counts as empty.
        QTest::newRow("missing") << QByteArray() << false << u"msgTmpltNotFound"_s;
        QTest::newRow("empty") << QByteArray() << true << u"msgTmpltNotLoaded"_s;
        QTest::newRow("only a byte-order mark") << QByteArray("\xFF\xFE", 2) << true << u"msgTmpltNotLoaded"_s;
        QTest::newRow("no marker") << QByteArray("<html>\r\n</html>\r\n") << true << u"msgTmpltProblem"_s;
    }
    void templateFaults()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, exists);
        QFETCH(QString, message);
        const QString tmpl = m_dir.filePath(u"fault.htm"_s);
        // Removed first so a file left by an earlier data row cannot turn the missing case into an
        // existing one.
        QFile::remove(tmpl);
        if (exists)
            writeTemplate(u"fault.htm"_s, bytes);
        const QString page = m_dir.filePath(u"fault-page.htm"_s);
        // Every fault returns an empty string, shows exactly one message and writes no page.
        QCOMPARE(generateBMletsFile(tmpl, {}, page, {}, {}), QString());
        QCOMPARE(m_msgs->keys(), QStringList {message});
        QVERIFY(!QFile::exists(page));
    }

    void unwritablePageIsReported()
    {
        const QString tmpl = writeTemplate(u"ok.htm"_s, "%includeBookmarklets%");
        // The parent folders do not exist; the outcome is an empty result and the
        // msgBMletsNotWritten message.
        const QString page = m_dir.filePath(u"no/such/folder/p.htm"_s);
        QCOMPARE(generateBMletsFile(tmpl, {}, page, {}, {}), QString());
        QCOMPARE(m_msgs->keys(), QStringList {u"msgBMletsNotWritten"_s});
    }

    void scriptsOfRows()
    {
        // A take-over row without tags, neither silent nor adding, is basic entry 8.
        QCOMPARE(buildBMletTO({}, false, false).script, bmletPageEntries({}, {}).at(7).script);
        // A show-main row without tags is basic entry 1.
        const TbmletData sm0 = buildBMletSM({});
        QCOMPARE(sm0.script, bmletPageEntries({}, {}).at(0).script);
        QCOMPARE(sm0.description, u"Show main window"_s);
        const TbmletData to = buildBMletTO({u"a"_s, u"b"_s}, true, false);
        // When tags are added, each name gets an encoded + (%2B) in front, including the first;
        // names that are assigned are only joined by %2B, with no leading one.
        QVERIFY(to.script.contains(u"%20tags=%22%2Ba%2Bb%22%20/>';"_s));
        QCOMPARE(to.description, u"Take over in zBT, add tag(s): a + b"_s);
        QCOMPARE(buildBMletTO({u"a"_s}, false, true).description, u"Take over in zBT, skip dialog, assign tag(s): a"_s);
        const TbmletData sm = buildBMletSM({u"a"_s, u"b"_s});
        QCOMPARE(sm.script, u"javascript:document.location.href='pzbt:<sm%20%20tags=%22a%2Bb%22%20/>';"_s);
        QCOMPARE(sm.description, u"Show main window, FilterTag(s): a + b"_s);
    }

    void suggestedTitles_data()
    {
        QTest::addColumn<bool>("takeOver");
        QTest::addColumn<QStringList>("tags");
        QTest::addColumn<bool>("add");
        QTest::addColumn<QString>("title");
        // Take-over titles put a + before each name only when adding; without tags the title is
        // the bare prefix, and spaces inside a name are kept.
        QTest::newRow("to add") << true << QStringList {u"a"_s, u"b"_s} << true << u"TO (+a+b)"_s;
        QTest::newRow("to assign") << true << QStringList {u"news"_s, u"tech"_s} << false << u"TO (news+tech)"_s;
        QTest::newRow("to no tags") << true << QStringList {} << true << u"TO"_s;
        QTest::newRow("sm") << false << QStringList {u"x y"_s} << false << u"zBT (x y)"_s;
        QTest::newRow("sm no tags") << false << QStringList {} << false << u"zBT"_s;
    }
    void suggestedTitles()
    {
        QFETCH(bool, takeOver);
        QFETCH(QStringList, tags);
        QFETCH(bool, add);
        QFETCH(QString, title);
        QCOMPARE(buildSuggTitel(takeOver, tags, add), title);
    }

    void tagEncoding_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("inPage"); // the encoded form in the page's script
        QTest::newRow("plain") << u"news"_s << u"news"_s;
        // Three levels of encoding: ' becomes %27, then %2527, then %252527 in the page; the
        // browser, the program and the receiver each remove one level.
        QTest::newRow("quotes and percent") << u"a'b\"c%d"_s << u"a%252527b%252522c%252525d"_s;
        QTest::newRow("markup") << u"<img src=x onerror=alert(1)>"_s
                                << u"%25253Cimg%252520src%25253Dx%252520onerror%25253Dalert(1)%25253E"_s;
        QTest::newRow("umlaut") << u"ü"_s << u"%2525C3%2525BC"_s;
        QTest::newRow("ampersand and hash") << u"R&D #1"_s << u"R%252526D%252520%252523"_s + u"1"_s;
        // These characters pass through every level of encoding unchanged.
        QTest::newRow("unreserved") << u"a-b_c.d!e~f*(g)"_s << u"a-b_c.d!e~f*(g)"_s;
    }
    void tagEncoding()
    {
        QFETCH(QString, name);
        QFETCH(QString, inPage);
        QCOMPARE(bmletEncodeTagName(name), inPage);
        // Both row kinds are checked with a second tag z; the take-over rows add their tags, so
        // their tag part starts with +.
        for (const bool takeOver : {true, false}) {
            const QString script
                = takeOver ? buildBMletTO({name, u"z"_s}, true, true).script : buildBMletSM({name, u"z"_s}).script;
            // The browser decodes the address once: valid JavaScript, one string literal, the name still encoded.
            const QString js = browserDecode(script);
            // The show-main script has only the two quotes around its string; the take-over head
            // contributes seven quoted pieces, 14 quotes in all, so no quote comes from the name.
            QCOMPARE(js.count(u'\''), takeOver ? 14 : 2);
            const QString tagPart = tagsInScript(js);
            // After the browser's decoding, the tag part must hold no quote, angle bracket or
            // space that could end the string or the element.
            for (const QChar c : {u'\'', u'"', u'<', u'>', u' '})
                QVERIFY2(!tagPart.contains(c), qPrintable(tagPart));
            QCOMPARE(tagPart, (takeOver ? u"+"_s : QString()) + bmletPercentEncode(bmletPercentEncode(name)) + u"+z"_s);
            // The program decodes its parameter once; the element holds the attribute whole, and the receiver's
            // decoding of the tags gives the names back.
            const qsizetype from = js.indexOf(u"tags="_s);
            const QString command
                = decodeUtf8Percent(u"<to "_s + js.mid(from, js.indexOf(u"/>"_s, from) - from) + u"/>"_s);
            const QString tags = attribute(command, u"tags"_s);
            QVERIFY2(!tags.isEmpty(), qPrintable(command));
            QCOMPARE(decodeUtf8Percent(tags), (takeOver ? u"+"_s : QString()) + name + u"+z"_s);
        }
        // Every name in the data table must be accepted as usable in a bookmarklet.
        QVERIFY(bmletTagNameUsable(name));
    }

    void plusRefused()
    {
        // A + is rejected because + joins names in the tag list; a name of only spaces is rejected
        // too.
        QVERIFY(!bmletTagNameUsable(u"c++"_s));
        QVERIFY(!bmletTagNameUsable(u"  "_s));
    }

    void textsEscaped()
    {
        const QString evil = u"<img src=x onerror=alert(1)>"_s;
        QStringList lines {kBMletsMarker};
        // Both the title and the single tag carry markup; with both flags false, the description
        // uses the assign wording.
        const QList<TbmletDefData> to {{evil + u" & \"q\""_s, {evil}, false, false}};
        QCOMPARE(buildBMletsPageLines(lines, {}, to), TBMletsPageStatus::Ok);
        // The marker-only template puts the closing line and an empty after line below the last
        // user row.
        const QString last = lines.at(lines.size() - 3);
        QVERIFY(!last.contains(u"<img"_s));
        // In element text, <, > and & are escaped, but the double quote is left as it is.
        QVERIFY(last.contains(u"\">&lt;img src=x onerror=alert(1)&gt; &amp; \"q\"</A>"_s));
        QVERIFY(last.contains(u"assign tag(s): &lt;img src=x onerror=alert(1)&gt;</td>"_s));
        // The address attribute: a double quote or an ampersand cannot end or change it.
        QCOMPARE(htmlEscapeAttribute(u"a\"b&c<d"_s), u"a&quot;b&amp;c<d"_s);
    }

    void shippedTemplateHasNoScripts()
    {
        // ZBT_RESOURCES_DIR is a compile-time path to the shipped resources.
        QFile f(QStringLiteral(ZBT_RESOURCES_DIR "/zbtBMletsTemplate.htm"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QStringList lines = bmletTemplateLines(f.readAll());
        // With one user row of each kind, the table holds 9 + 2 = 11 javascript links, counted at
        // the end.
        QCOMPARE(buildBMletsPageLines(lines, {{u"S"_s, {u"a"_s}, false, false}}, {{u"T"_s, {u"b"_s}, true, true}}),
            TBMletsPageStatus::Ok);
        const QString page = lines.join(u'\n');
        QVERIFY(!page.contains(u"<script"_s, Qt::CaseInsensitive));
        // Matches any attribute whose name starts with on inside a tag, preceded by whitespace, in
        // any case.
        const QRegularExpression handler(u"<[^>]*\\son[a-z]+\\s*="_s, QRegularExpression::CaseInsensitiveOption);
        QVERIFY2(!handler.match(page).hasMatch(), qPrintable(handler.match(page).captured()));
        QVERIFY(page.contains(u"src=\"zbtLogo50.gif\""_s));
        QCOMPARE(page.count(u"<A HREF=\"javascript:"_s), 11);
    }

    void settingsRows()
    {
        // SM1Tags is split on + into "a" and "b c"; SM2Title is empty but present, and the missing
        // SM3Title ends reading, so SM4 is ignored; TO2 leaves AddTags and Tags unset.
        IniFile ini;
        ini.parse("[Bookmarklets]\r\nSM1Title=zBT (a)\r\nSM1Tags=a+b c\r\nSM2Title=\r\nSM4Title=skipped\r\n"
                  "TO1Title=TO\r\nTO1Tags=x\r\nTO1AddTags=True\r\nTO1Silent=False\r\n"
                  "TO2Title=T2\r\nTO2Silent=True\r\n");
        QList<TbmletDefData> sm, to;
        readBMletRows(ini, sm, to);
        QCOMPARE(sm.size(), 2); // up to the first missing title; an empty title counts
        QCOMPARE(sm.at(0).tags, (QStringList {u"a"_s, u"b c"_s}));
        QCOMPARE(sm.at(1).title, QString());
        QCOMPARE(to.size(), 2);
        QVERIFY(to.at(0).addTags && !to.at(0).silent);
        QVERIFY(!to.at(1).addTags && to.at(1).silent && to.at(1).tags.isEmpty());

        // Unchanged rows leave the file as it was; changed ones renumber from 1.
        const QByteArray before = ini.toBytes();
        // Writing unchanged rows leaves the bytes as they were, even the ignored SM4Title entry.
        writeBMletRows(ini, sm, to);
        QCOMPARE(ini.toBytes(), before);
        to.removeFirst();
        // A new row with a non-ASCII tag must come back from the file unchanged.
        sm.append({u"new"_s, {u"ü"_s}, false, false});
        writeBMletRows(ini, sm, to);
        QList<TbmletDefData> sm2, to2;
        readBMletRows(ini, sm2, to2);
        QCOMPARE(sm2, sm);
        QCOMPARE(to2, to);
        // After the change there is one take-over row, so the TO2 keys are gone; with three
        // show-main rows, SM3 holds the new row and the old SM4Title is removed.
        QVERIFY(!ini.hasValue(u"Bookmarklets\\TO2Title"_s));
        QCOMPARE(ini.readString(u"Bookmarklets\\SM3Title"_s), u"new"_s);
        QVERIFY(!ini.hasValue(u"Bookmarklets\\SM4Title"_s));
    }
};

// Runs without a GUI application object; only the page builder and settings code are exercised.
QTEST_GUILESS_MAIN(tst_zbtBMletsPage)
#include "tst_zbtBMletsPage.moc"
