// The HTML tag scanner and the text conversions of the HTML imports.
#include "importexport/zbtHtmlParser.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// A plain copy of one scanned tag: its name, each attribute as attributeText renders it, and the
// text that follows the tag.
struct Scanned
{
    QString name;
    QStringList attrs;
    QString text;
};

// Runs the parser to the end of html and records every tag; utf8 sets the byte decoding before
// scanning starts.
QList<Scanned> scan(const QByteArray &html, bool utf8 = true)
{
    THtmlParser p(html);
    p.setUtf8(utf8);
    QList<Scanned> out;
    TTag t;
    // next fills t and returns false once no tag is left; the same t is reused for each tag.
    while (p.next(t)) {
        Scanned s;
        s.name = QString::fromLatin1(t.name);
        for (qsizetype i = 0; i < qsizetype(t.attributes.size()); ++i)
            s.attrs << t.attributeText(i);
        s.text = t.text();
        out << s;
    }
    return out;
}
} // namespace

class tst_htmlparser : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void tagsAttributesAndText()
    {
        const auto tags = scan("<!DOCTYPE NETSCAPE-Bookmark-file-1>\n"
                               "<DL><p>\n"
                               "  <DT><A HREF=\"http://a/?x=1&amp;y=2\" ADD_DATE=\"12\" FOLDED>Title one</A>\n"
                               "</DL>");
        // Seven tags: DOCTYPE, DL, P, DT, A, /A and /DL; names and bare words come out upper-case,
        // and attribute values lose their quotes but keep their entities.
        QCOMPARE(tags.size(), 7);
        QCOMPARE(tags[0].name, u"!DOCTYPE"_s);
        QCOMPARE(tags[0].attrs, QStringList {u"NETSCAPE-BOOKMARK-FILE-1"_s});
        QCOMPARE(tags[1].name, u"DL"_s);
        QCOMPARE(tags[2].name, u"P"_s);
        // A tag's text runs up to the next tag, so P carries the newline and indent before DT.
        QCOMPARE(tags[2].text, u"\n  "_s);
        QCOMPARE(tags[3].name, u"DT"_s);
        QCOMPARE(tags[4].name, u"A"_s);
        QCOMPARE(tags[4].attrs, (QStringList {u"HREF=http://a/?x=1&amp;y=2"_s, u"ADD_DATE=12"_s, u"FOLDED"_s}));
        QCOMPARE(tags[4].text, u"Title one"_s);
        QCOMPARE(tags[5].name, u"/A"_s);
        QCOMPARE(tags[6].name, u"/DL"_s);
    }

    void lowerCaseNamesAndQuoting()
    {
        // Lower-case names, an unquoted value, blanks around =, single quotes, a quoted > and an
        // apostrophe inside double quotes must all parse.
        THtmlParser p("<a href=http://x/y add_date = '5' title=\"a > b\" data-x=\"it's\">t</a>");
        TTag t;
        QVERIFY(p.next(t));
        QVERIFY(t.is("A"));
        QCOMPARE(t.value("HREF"), u"http://x/y"_s);
        QCOMPARE(t.value("ADD_DATE"), u"5"_s);
        QCOMPARE(t.value("TITLE"), u"a > b"_s);
        QCOMPARE(t.value("DATA-X"), u"it's"_s);
        QCOMPARE(t.text(), u"t"_s);
        QVERIFY(t.hasAttribute("HREF"));
        QVERIFY(!t.hasAttribute("ICON"));
        // A missing attribute reads as a null QString.
        QCOMPARE(t.value("ICON"), QString());
        QVERIFY(p.next(t));
        QVERIFY(t.is("/A"));
        QVERIFY(!p.next(t));
    }

    void commentsAndStrayLessThan()
    {
        // Everything inside the comment is skipped, and a < that does not start a tag is text; the
        // empty comment <!----> still counts as a tag.
        const auto tags = scan("<!-- a <DT><A HREF=x>not a tag</A> -->text 1 < 2 <3<b>x</b><!---->y");
        // Four tags: the first comment, B, /B and the empty comment.
        QCOMPARE(tags.size(), 4);
        QCOMPARE(tags[0].name, u"!--"_s);
        QCOMPARE(tags[0].text, u"text 1 < 2 <3"_s);
        QCOMPARE(tags[1].name, u"B"_s);
        QCOMPARE(tags[3].name, u"!--"_s);
        QCOMPARE(tags[3].text, u"y"_s);
    }

    void unclosedQuoteEndsAtTheTagEnd()
    {
        // A value whose quote is never closed ends at the ">" so the rest of the file still scans.
        const auto tags = scan("<A HREF=\"http://x>Title</A>");
        QCOMPARE(tags.size(), 2);
        QCOMPARE(tags[0].attrs, QStringList {u"HREF=http://x"_s});
        QCOMPARE(tags[0].text, u"Title"_s);
    }

    void quotedGreaterThanInAttribute()
    {
        // Inside a closed quote a > does not end the tag.
        const auto tags = scan("<A HREF=\"javascript:if(a>b)alert(1)\" X=1>T</A>");
        QCOMPARE(tags.size(), 2);
        QCOMPARE(tags[0].attrs, (QStringList {u"HREF=javascript:if(a>b)alert(1)"_s, u"X=1"_s}));
        QCOMPARE(tags[0].text, u"T"_s);
    }

    void unterminatedTagAtEnd()
    {
        // At the end of input an unfinished tag is still returned with its attributes, an open
        // comment is still one tag, and input without any tag gives none.
        const auto tags = scan("<DL><A HREF=\"x\"");
        QCOMPARE(tags.size(), 2);
        QCOMPARE(tags[1].attrs, QStringList {u"HREF=x"_s});
        const auto tags2 = scan("x<!-- open comment");
        QCOMPARE(tags2.size(), 1);
        QCOMPARE(tags2[0].name, u"!--"_s);
        QVERIFY(scan("").isEmpty());
        QVERIFY(scan("just text").isEmpty());
    }

    void scriptContentIsText()
    {
        // Inside script everything is text until /SCRIPT, giving three tags: SCRIPT, /SCRIPT and
        // DL.
        const auto tags = scan("<script>if (a<b) document.write('<A HREF=x>')</script><DL>");
        QCOMPARE(tags.size(), 3);
        QCOMPARE(tags[0].text, u"if (a<b) document.write('<A HREF=x>')"_s);
        QCOMPARE(tags[1].name, u"/SCRIPT"_s);
    }

    void byteOrderMark()
    {
        // The byte order mark is detected and skipped, so the first tag is DL.
        THtmlParser p("\xEF\xBB\xBF<DL>x");
        QVERIFY(p.hasUtf8Bom());
        TTag t;
        QVERIFY(p.next(t));
        QVERIFY(t.is("DL"));
    }

    void utf8SwitchAppliesToLaterTags()
    {
        // The same two bytes are decoded by whichever mode is in force when each tag is read, so
        // switching after the first tag changes only later ones.
        THtmlParser p("<A>\xC3\xBC</A><B>\xC3\xBC</B>");
        TTag t;
        QVERIFY(p.next(t));
        QCOMPARE(t.text(), u"\u00C3\u00BC"_s); // Windows-1252 until told otherwise
        p.setUtf8(true);
        QVERIFY(p.next(t)); // /A
        QVERIFY(p.next(t));
        QCOMPARE(t.text(), u"\u00FC"_s);
    }

    void windows1252()
    {
        // Bytes that Windows-1252 assigns map to its characters, not to their Latin-1 code points.
        QCOMPARE(decodeHtmlBytes("\x80\x93\x94\x9F\xE4\xFC", false), u"\u20AC\u201C\u201D\u0178\u00E4\u00FC"_s);
        // The five bytes Windows-1252 leaves unassigned pass through as the C1 code points of the
        // same value.
        QCOMPARE(decodeHtmlBytes("\x81\x8D\x8F\x90\x9D", false), u"\u0081\u008D\u008F\u0090\u009D"_s);
        QCOMPARE(decodeHtmlBytes("plain", false), u"plain"_s);
        QCOMPARE(decodeHtmlBytes("\xE2\x82\xAC", true), u"\u20AC"_s);
        // In UTF-8 mode an invalid byte becomes U+FFFD and the rest still decodes.
        QCOMPARE(decodeHtmlBytes("a\xFF"
                                 "b",
                     true),
            u"a\uFFFDb"_s);
    }

    void namedEntities_data()
    {
        // Each in is decoded by decodeHtmlEntities and must equal out.
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        QTest::newRow("html4 basic") << u"&amp;&lt;&gt;&quot;&apos;"_s << u"&<>\"'"_s;
        QTest::newRow("latin1") << u"&uuml;&Auml;&szlig;&nbsp;&copy;&yuml;"_s
                                << u"\u00FC\u00C4\u00DF\u00A0\u00A9\u00FF"_s;
        QTest::newRow("symbols") << u"&euro;&ndash;&mdash;&hellip;&rsquo;&laquo;&raquo;&trade;"_s
                                 << u"\u20AC\u2013\u2014\u2026\u2019\u00AB\u00BB\u2122"_s;
        QTest::newRow("greek and math") << u"&Omega;&alpha;&forall;&infin;&ne;&hearts;&lArr;"_s
                                        << u"\u03A9\u03B1\u2200\u221E\u2260\u2665\u21D0"_s;
        // &fjlig; expands to the two characters f and j.
        QTest::newRow("html5") << u"&NewLine;&Tab;&bigstar;&check;&nbsp;&fjlig;"_s << u"\n\t\u2605\u2713\u00A0fj"_s;
        QTest::newRow("html5 astral") << u"&Afr;&oopf;"_s << u"\U0001D504\U0001D560"_s;
        QTest::newRow("two code points") << u"&NotEqualTilde;"_s << u"\u2242\u0338"_s;
        // Some legacy names decode without their semicolon, as &copy and &amp before a blank.
        QTest::newRow("legacy without semicolon")
            << u"K&auml;se &copy 2024 &amp co"_s << u"K\u00E4se \u00A9 2024 & co"_s;
        // They do not when = or a letter or digit follows, as in query strings, so &copy=, &notify
        // and &amp= stay as written.
        QTest::newRow("no legacy before = or alnum")
            << u"?a=1&copy=2&notify=1&amp=3"_s << u"?a=1&copy=2&notify=1&amp=3"_s;
        QTest::newRow("unknown stays") << u"AT&T &foo; & &; &#; &#x; &"_s << u"AT&T &foo; & &; &#; &#x; &"_s;
        // Names are case-sensitive: &AMP; decodes, while &Amp; and &UUML; stay.
        QTest::newRow("case matters") << u"&AMP;&Amp;&UUML;"_s << u"&&Amp;&UUML;"_s;
        // Decoding is a single pass, so &amp;#8230; yields the literal &#8230;.
        QTest::newRow("double escaped once") << u"&amp;#8230;"_s << u"&#8230;"_s;
    }
    void namedEntities()
    {
        QFETCH(QString, in);
        QFETCH(QString, out);
        QCOMPARE(decodeHtmlEntities(in), out);
    }

    void numericReferences_data()
    {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        QTest::newRow("decimal") << u"&#252;&#8364;"_s << u"\u00FC\u20AC"_s;
        QTest::newRow("hex") << u"&#xFC;&#X20ac;&#x1F600;"_s << u"\u00FC\u20AC\U0001F600"_s;
        // A numeric reference ends at the first non-digit even without a semicolon.
        QTest::newRow("no semicolon") << u"&#252x&#39"_s << u"\u00FCx'"_s;
        // Zero, surrogates and values above U+10FFFF, however long, all become U+FFFD.
        QTest::newRow("zero") << u"&#0;"_s << u"\uFFFD"_s;
        QTest::newRow("surrogate") << u"&#xD800;"_s << u"\uFFFD"_s;
        QTest::newRow("too big") << u"&#x110000;&#99999999999999;"_s << u"\uFFFD\uFFFD"_s;
        // Numbers 128 to 159 are read as Windows-1252 bytes, so &#150; gives an en dash.
        QTest::newRow("windows-1252 range") << u"&#150;&#128;&#x9F;"_s << u"\u2013\u20AC\u0178"_s;
    }
    void numericReferences()
    {
        QFETCH(QString, in);
        QFETCH(QString, out);
        QCOMPARE(decodeHtmlEntities(in), out);
    }

    void entityTable()
    {
        QVERIFY(htmlEntityCount() >= 2000); // the HTML5 set, which holds HTML 4's 252
        char32_t a = 0, b = 0;
        // Each HTML 4 name here must be found when the second argument is false.
        for (const char *n : {"AElig", "Aacute", "thetasym", "upsih", "piv", "zwnj", "zwj", "lrm", "rlm", "sbquo",
                 "bdquo", "permil", "lsaquo", "rsaquo", "oline", "frasl", "weierp", "image", "real", "alefsym", "crarr",
                 "lowast", "sim", "cong", "asymp", "sube", "supe", "oplus", "otimes", "perp", "sdot", "lceil", "rceil",
                 "lfloor", "rfloor", "lang", "rang", "loz", "spades", "clubs", "diams"})
            QVERIFY2(lookupHtmlEntity(n, false, a, b), n);
        // The second argument set to true looks up a name written without its semicolon.
        QVERIFY(lookupHtmlEntity("lang", false, a, b));
        QCOMPARE(a, char32_t(0x27E8)); // HTML5's value
        QVERIFY(!lookupHtmlEntity("lang", true, a, b)); // needs its semicolon
    }

    void cleanUp()
    {
        // Leading and trailing blanks are trimmed, while tab, CR, LF and U+0007 each become one
        // blank, so the CRLF gives two.
        QCOMPARE(cleanImportText(u"  a\tb\r\nc\u0007d  "_s), u"a b  c d"_s);
        // Bidirectional override and pop characters are removed, not turned into blanks.
        QCOMPARE(cleanImportText(u"\u202Eevil\u202C"_s), u"evil"_s);
        // The U+2028 line separator becomes a blank.
        QCOMPARE(cleanImportText(u"x\u2028y"_s), u"x y"_s);
        // Emoji sequences, soft hyphens and astral characters stay.
        const QString family = u"\U0001F468\u200D\U0001F469\u200D\U0001F467 Ge\u00ADschichte \U0001D504"_s;
        QCOMPARE(cleanImportText(family), family);
        // A lone surrogate becomes a blank.
        QString lone = u"a"_s;
        lone.append(QChar(char16_t(0xD800)));
        lone.append(u"b"_s);
        QCOMPARE(cleanImportText(lone), u"a b"_s);
        // No-break spaces count as blanks when trimming.
        QCOMPARE(cleanImportText(u"\u00A0 x \u00A0"_s), u"x"_s);
    }

    void orderBytesEntitiesCleanUp()
    {
        // Raw UTF-8 and references both come out right, and a reference to a control character is cleaned.
        QCOMPARE(htmlToPlainText("M\xC3\xBCnchen &uuml;ber&#10;alles&#9;", true), u"M\u00FCnchen \u00FCber alles"_s);
        // Without UTF-8 the single byte is read as Windows-1252 and gives the same letter as the
        // entity.
        QCOMPARE(htmlToPlainText("M\xFCnchen &uuml;ber", false), u"M\u00FCnchen \u00FCber"_s);
        // "&amp;uuml;" is the text "&uuml;", not a second decoding.
        QCOMPARE(htmlToPlainText("&amp;uuml;", true), u"&uuml;"_s);
    }

    void attributeHelpers()
    {
        // HREF is quoted with blanks and entities inside, and TAGS has a raw quote inside an
        // unquoted value.
        THtmlParser p("<A HREF=\" http://x/?a=1&amp;b=&quot;2&quot; \" TAGS=a\"b>");
        p.setUtf8(true);
        TTag t;
        QVERIFY(p.next(t));
        // value returns the stored attribute text with its blanks and entities kept.
        QCOMPARE(t.value("HREF"), u" http://x/?a=1&amp;b=&quot;2&quot; "_s);
        // Raw double quotes are removed; an encoded one is meant and stays.
        QCOMPARE(t.plainValue("HREF"), u"http://x/?a=1&b=\"2\""_s);
        // value already drops the raw quote, giving ab.
        QCOMPARE(t.value("TAGS"), u"ab"_s);
        // An index past the last attribute gives an empty QString rather than failing.
        QCOMPARE(t.attributeText(5), QString());
    }
};

QTEST_GUILESS_MAIN(tst_htmlparser)
#include "tst_htmlparser.moc"
