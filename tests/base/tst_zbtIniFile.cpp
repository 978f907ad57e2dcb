// The INI store: byte-for-byte round trips of Windows-style files, lookups, edits that touch one line only.
#include "base/zbtIniFile.h"
#include "support/zbtTestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// Every test parses its own IniFile from kWindowsIni or a short literal, so no test depends on
// another.
class tst_zbtIniFile : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs before every test; any warning at all fails it.
    void init() { QTest::failOnWarning(QRegularExpression(u".*"_s)); }
    void roundTrip_data();
    void roundTrip();
    void roundTripThroughDisk();
    void lookupIgnoresCase();
    void valuesAreVerbatim();
    void booleans_data();
    void booleans();
    void integers();
    void changeTouchesOneLine();
    void newKeyGoesBeforeBlankLines();
    void newSectionAtEnd();
    void newFileUsesCrLf();
    void noFinalLineEnd();
    void subSectionPaths();
    void unknownSectionsKept();
    void hasValueAndDelete();
    void windows1252Fallback();
    void lineBreakInValue();
    void savesAtomicallyAndCreates();
    void pointAtWritesBackOnlyWhenChanged();
    void readOnlyNeverWritten();
};

// A BOM, CRLF lines, a comment, a nested section name, spaces around '=', an empty value, a line
// without '=', a line with no key and a value holding '=' all in one file.
static const QByteArray kWindowsIni = "\xEF\xBB\xBF"
                                      "; written by Zorbith 1.0 on Windows\r\n"
                                      "[Preferences]\r\n"
                                      "Browser1Type=Firefox\r\n"
                                      "Browser1Path=[AppPath]\\..\\Firefox\\firefox.exe\r\n"
                                      "CharacterGroup1=ab;\xC3\xA4\r\n"
                                      "lastloadedfile=C:\\Users\\Ann\\AppData\\Roaming\\Zorbith\\bookmarks.xzbt\r\n"
                                      "AssocKWsColor=clInfoBk\r\n"
                                      "draggedBMsKW=\"quoted, with commas\" ; not a comment\r\n"
                                      "Path2Favorites = C:\\Favorites \r\n"
                                      "ShowAtStart=YES\r\n"
                                      "GlobalHotKey_ShowMain=\r\n"
                                      "\r\n"
                                      "[Preferences\\Lbl_FontExample_Font]\r\n"
                                      "Charset=1\r\n"
                                      "Color=clWindowText\r\n"
                                      "Height=-11\r\n"
                                      "Name=Tahoma\r\n"
                                      "Size=8\r\n"
                                      "Style=[fsBold]\r\n"
                                      "\r\n"
                                      "[frmMain]\r\n"
                                      "VTBMsColumn0Width=200\r\n"
                                      "ChkBx_WordsOnly_Checked=True\r\n"
                                      "# hash comment\r\n"
                                      "a line without equals sign\r\n"
                                      "=no key\r\n"
                                      "\r\n"
                                      "[SomethingElse]\r\n"
                                      "Key=Value=with=equals\r\n";

void tst_zbtIniFile::roundTrip_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("windows with BOM") << kWindowsIni;
    // Drops the three BOM bytes.
    QTest::newRow("windows without BOM") << kWindowsIni.mid(3);
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("unix line ends") << QByteArray("[A]\nx=1\n\n[B]\ny=2\n");
    // Covers CRLF, LF and a lone CR, including an empty line ended by a lone CR; the last line has
    // no line end.
    QTest::newRow("mixed line ends") << QByteArray("[A]\r\nx=1\ny=2\r\rz=3");
    QTest::newRow("no final line end") << QByteArray("[A]\r\nx=1");
    QTest::newRow("keys before any section") << QByteArray("top=1\r\n[A]\r\nx=1\r\n");
    // [A] and [a] differ only in case, and x appears twice in [A].
    QTest::newRow("duplicate section and key") << QByteArray("[A]\r\nx=1\r\nx=2\r\n[a]\r\nX=3\r\n");
    QTest::newRow("blanks and tabs") << QByteArray("  [ A ]  \r\n\tx\t=\t1\t\r\n   \r\n");
    // The bytes are not valid UTF-8, so this row cannot round-trip byte for byte.
    QTest::newRow("not UTF-8") << QByteArray("[A]\r\nx=M\xFCller \x80\r\n");
}

void tst_zbtIniFile::roundTrip()
{
    QFETCH(QByteArray, bytes);
    IniFile ini;
    ini.parse(bytes);
    if (QTest::currentDataTag() == QByteArray("not UTF-8")) {
        // Read as Windows-1252; written back as UTF-8.
        QCOMPARE(ini.readString(u"A\\x"_s), u"Müller €"_s);
        QCOMPARE(ini.toBytes(), QByteArray("[A]\r\nx=M\xC3\xBCller \xE2\x82\xAC\r\n"));
        return;
    }
    // Parsing and writing back reproduce the input exactly, BOM and line ends included, and
    // parsing alone does not set the modified flag.
    QCOMPARE(ini.toBytes(), bytes);
    QVERIFY(!ini.isModified());
    // Writing the values that are already there changes nothing.
    for (const QString &s : ini.sectionNames()) {
        for (const QString &k : ini.keys(s))
            ini.writeString(s + u'\\' + k, ini.readString(s + u'\\' + k));
    }
    QVERIFY(!ini.isModified());
    QCOMPARE(ini.toBytes(), bytes);
}

void tst_zbtIniFile::roundTripThroughDisk()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"Zorbith.ini"_s);
    QVERIFY(writeWholeFile(path, kWindowsIni));
    IniFile ini;
    QVERIFY(ini.load(path));
    QVERIFY(ini.fileExisted());
    QVERIFY(ini.save());
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // A load and an unmodified save leave the file byte for byte as it was.
    QCOMPARE(f.readAll(), kWindowsIni);
}

void tst_zbtIniFile::lookupIgnoresCase()
{
    IniFile ini;
    ini.parse(kWindowsIni);
    QCOMPARE(ini.readString(u"preferences\\LastLoadedFile"_s),
        u"C:\\Users\\Ann\\AppData\\Roaming\\Zorbith\\bookmarks.xzbt"_s);
    QCOMPARE(ini.readString(u"PREFERENCES\\characterGROUP1"_s), u"ab;ä"_s);
    QVERIFY(ini.hasSection(u"FRMMAIN"_s));
    // Keys come in file order; the comment, the line without '=' and the line with no key are not
    // listed.
    QCOMPARE(ini.keys(u"frmmain"_s), QStringList({u"VTBMsColumn0Width"_s, u"ChkBx_WordsOnly_Checked"_s}));
    QCOMPARE(ini.sectionNames(),
        QStringList({u"Preferences"_s, u"Preferences\\Lbl_FontExample_Font"_s, u"frmMain"_s, u"SomethingElse"_s}));
    // The first spelling stays when the value is written through another spelling.
    ini.writeString(u"PREFERENCES\\LASTLOADEDFILE"_s, u"x.xzbt"_s);
    // The key keeps its lowercase spelling from the file.
    QVERIFY(ini.toBytes().contains("\r\nlastloadedfile=x.xzbt\r\n"));
}

void tst_zbtIniFile::valuesAreVerbatim()
{
    IniFile ini;
    ini.parse(kWindowsIni);
    QCOMPARE(ini.readString(u"Preferences\\Browser1Path"_s), u"[AppPath]\\..\\Firefox\\firefox.exe"_s);
    QCOMPARE(ini.readString(u"Preferences\\draggedBMsKW"_s), u"\"quoted, with commas\" ; not a comment"_s);
    // The key is found without its trailing blank, but the value keeps every blank after '='.
    QCOMPARE(ini.readString(u"Preferences\\Path2Favorites"_s), u" C:\\Favorites "_s);
    QCOMPARE(ini.readString(u"SomethingElse\\Key"_s), u"Value=with=equals"_s);
    // A key stored with an empty value returns that empty value, not the default x.
    QCOMPARE(ini.readString(u"Preferences\\GlobalHotKey_ShowMain"_s, u"x"_s), QString());
    QVERIFY(!ini.hasValue(u"frmMain\\a line without equals sign"_s));
}

void tst_zbtIniFile::booleans_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("dflt");
    QTest::addColumn<bool>("expected");
    QTest::newRow("True") << u"True"_s << false << true;
    QTest::newRow("true") << u"true"_s << false << true;
    QTest::newRow("YES") << u"YES"_s << false << true;
    QTest::newRow("y") << u"y"_s << false << true;
    QTest::newRow("False") << u"False"_s << true << false;
    QTest::newRow("no") << u"no"_s << true << false;
    QTest::newRow("N") << u"N"_s << true << false;
    QTest::newRow("1") << u"1"_s << false << true;
    // Any nonzero integer reads as true, not just 1.
    QTest::newRow("-1") << u"-1"_s << false << true;
    QTest::newRow("0") << u"0"_s << true << false;
    QTest::newRow("garbage gives default true") << u"maybe"_s << true << true;
    QTest::newRow("garbage gives default false") << u"maybe"_s << false << false;
    // An empty stored value counts like an unknown one and gives the default.
    QTest::newRow("empty gives default") << QString() << true << true;
}

void tst_zbtIniFile::booleans()
{
    QFETCH(QString, stored);
    QFETCH(bool, dflt);
    QFETCH(bool, expected);
    IniFile ini;
    ini.parse("[S]\r\nb=" + stored.toUtf8() + "\r\n");
    QCOMPARE(ini.readBool(u"S\\b"_s, dflt), expected);
    QCOMPARE(ini.readBool(u"S\\missing"_s, dflt), dflt);
    ini.writeBool(u"S\\b"_s, expected);
    // Whatever spelling was read, writeBool always stores True or False.
    QCOMPARE(ini.readString(u"S\\b"_s), expected ? u"True"_s : u"False"_s);
}

void tst_zbtIniFile::integers()
{
    IniFile ini;
    ini.parse("[S]\r\na=42\r\nb= -7 \r\nc=12abc\r\nd=\r\ne=0x10\r\n");
    QCOMPARE(ini.readInteger(u"S\\a"_s, 1), 42);
    // Blanks around the number are accepted.
    QCOMPARE(ini.readInteger(u"S\\b"_s, 1), -7);
    // Trailing text such as 12abc, an empty value and hex such as 0x10 all give the default.
    QCOMPARE(ini.readInteger(u"S\\c"_s, 1), 1);
    QCOMPARE(ini.readInteger(u"S\\d"_s, 1), 1);
    QCOMPARE(ini.readInteger(u"S\\e"_s, 1), 1);
    QCOMPARE(ini.readInteger(u"S\\none"_s, 5), 5);
}

void tst_zbtIniFile::changeTouchesOneLine()
{
    IniFile ini;
    ini.parse(kWindowsIni);
    ini.writeString(u"Preferences\\Path2Favorites"_s, u"D:\\Fav"_s);
    ini.writeBool(u"Preferences\\ShowAtStart"_s, true);
    QVERIFY(ini.isModified());
    QByteArray expected = kWindowsIni;
    // Only the value after '=' is replaced, with no blank added; the key part, blank included,
    // stays.
    expected.replace("Path2Favorites = C:\\Favorites \r\n", "Path2Favorites =D:\\Fav\r\n");
    expected.replace("ShowAtStart=YES\r\n", "ShowAtStart=True\r\n");
    QCOMPARE(ini.toBytes(), expected);
}

void tst_zbtIniFile::newKeyGoesBeforeBlankLines()
{
    IniFile ini;
    ini.parse(kWindowsIni);
    ini.writeInteger(u"Preferences\\NumberOfBackupCopies"_s, 5);
    QByteArray expected = kWindowsIni;
    // The new key goes after the section's last key and before the blank line that separates it
    // from the next section.
    expected.replace("GlobalHotKey_ShowMain=\r\n\r\n", "GlobalHotKey_ShowMain=\r\nNumberOfBackupCopies=5\r\n\r\n");
    QCOMPARE(ini.toBytes(), expected);
}

void tst_zbtIniFile::newSectionAtEnd()
{
    IniFile ini;
    ini.parse(kWindowsIni);
    ini.writeString(u"AccessBar\\Position"_s, u"Right"_s);
    // A new section goes at the very end, after a blank CRLF line.
    QCOMPARE(ini.toBytes(), kWindowsIni + "\r\n[AccessBar]\r\nPosition=Right\r\n");
}

void tst_zbtIniFile::newFileUsesCrLf()
{
    IniFile ini;
    ini.writeBool(u"Preferences\\ShowAtStart"_s, false);
    ini.writeString(u"Preferences\\CharacterGroup1"_s, u"ab;ä"_s);
    ini.writeInteger(u"frmMain\\BMsSortColumn"_s, 2);
    // Without a parsed file the output is CRLF without a BOM, with a blank line between sections.
    QCOMPARE(ini.toBytes(),
        QByteArray("[Preferences]\r\nShowAtStart=False\r\nCharacterGroup1=ab;\xC3\xA4\r\n\r\n[frmMain]"
                   "\r\nBMsSortColumn=2\r\n"));
}

void tst_zbtIniFile::noFinalLineEnd()
{
    IniFile ini;
    ini.parse("[A]\nx=1");
    ini.writeString(u"A\\y"_s, u"2"_s);
    // The new line takes the file's LF style, and the file still ends without a line end.
    QCOMPARE(ini.toBytes(), QByteArray("[A]\nx=1\ny=2"));
}

void tst_zbtIniFile::subSectionPaths()
{
    IniFile ini;
    ini.parse(kWindowsIni);
    QCOMPARE(ini.readString(u"Preferences\\Lbl_FontExample_Font\\Name"_s), u"Tahoma"_s);
    QCOMPARE(ini.readInteger(u"preferences\\lbl_fontexample_font\\size"_s, 0), 8);
    QString s, k;
    // The split is at the last backslash, so nested section names stay whole.
    IniFile::splitPath(u"A\\B\\C"_s, s, k);
    QCOMPARE(s, u"A\\B"_s);
    QCOMPARE(k, u"C"_s);
    IniFile::splitPath(u"Top"_s, s, k);
    // Without a backslash the section is empty and the whole path is the key.
    QCOMPARE(s, QString());
    QCOMPARE(k, u"Top"_s);
}

void tst_zbtIniFile::unknownSectionsKept()
{
    IniFile ini;
    ini.parse(kWindowsIni);
    ini.writeString(u"Preferences\\Browser1Type"_s, u"Chrome"_s);
    const QByteArray out = ini.toBytes();
    QVERIFY(out.contains("[SomethingElse]\r\nKey=Value=with=equals\r\n"));
    // The comment, the line without '=' and the line with no key all survive the edit.
    QVERIFY(out.contains("# hash comment\r\na line without equals sign\r\n=no key\r\n"));
}

void tst_zbtIniFile::hasValueAndDelete()
{
    IniFile ini;
    ini.parse(kWindowsIni);
    // An empty value still counts as stored.
    QVERIFY(ini.hasValue(u"Preferences\\GlobalHotKey_ShowMain"_s)); // empty, but stored
    QVERIFY(!ini.hasValue(u"Preferences\\GlobalHotKey_AccPopup"_s));
    ini.deleteKey(u"Preferences\\globalhotkey_showmain"_s);
    QVERIFY(!ini.hasValue(u"Preferences\\GlobalHotKey_ShowMain"_s));
    // Erasing frmMain is case-insensitive and leaves the section after it in place.
    ini.eraseSection(u"frmmain"_s);
    QVERIFY(!ini.hasSection(u"frmMain"_s));
    QVERIFY(ini.hasSection(u"SomethingElse"_s));
}

void tst_zbtIniFile::windows1252Fallback()
{
    IniFile ini;
    // A lone E4 byte is not valid UTF-8, so the line is read as Windows-1252.
    ini.parse("[Preferences]\r\nCharacterGroup1=ab;\xE4\r\n");
    QCOMPARE(ini.readString(u"Preferences\\CharacterGroup1"_s), u"ab;ä"_s);
}

void tst_zbtIniFile::lineBreakInValue()
{
    IniFile ini;
    ini.writeString(u"A\\x"_s, u"one\r\ntwo\nthree"_s);
    // Each line break becomes one blank; a CRLF counts as one break, so the value reads back on a
    // single line.
    QCOMPARE(ini.readString(u"A\\x"_s), u"one two three"_s);
    IniFile again;
    again.parse(ini.toBytes());
    // Reparsing finds only the one key, so no break reached the file.
    QCOMPARE(again.keys(u"A"_s), QStringList {u"x"_s});
}

void tst_zbtIniFile::savesAtomicallyAndCreates()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"sub/Zorbith.ini"_s);
    IniFile ini;
    // A missing file, even in a missing folder, loads as an empty INI and still returns true.
    QVERIFY(ini.load(path)); // missing file: empty
    QVERIFY(!ini.fileExisted());
    ini.writeString(u"Preferences\\lastLoadedFile"_s, u"(none)"_s);
    QVERIFY(ini.save());
    // Hidden files are listed too, so no temporary file may be left beside the saved INI.
    QCOMPARE(QDir(dir.filePath(u"sub"_s)).entryList(QDir::Files | QDir::Hidden), QStringList {u"Zorbith.ini"_s});
    IniFile back;
    QVERIFY(back.load(path));
    QCOMPARE(back.readString(u"Preferences\\LastLoadedFile"_s), u"(none)"_s);
}

void tst_zbtIniFile::pointAtWritesBackOnlyWhenChanged()
{
    QTemporaryDir dir;
    const QString a = dir.filePath(u"a.ini"_s);
    const QString b = dir.filePath(u"b.ini"_s);
    QVERIFY(writeWholeFile(a, "[S]\r\nx = 1\r\n"));
    IniFile ini;
    QVERIFY(ini.load(a));
    QVERIFY(ini.pointAt(b));
    // With no change pending, switching the target writes nothing, neither to b nor back to a.
    QVERIFY(!QFile::exists(b)); // nothing written to the new file yet
    QCOMPARE(readWholeFile(a), u"[S]\r\nx = 1\r\n"_s);
    ini.writeString(u"S\\y"_s, u"2"_s);
    QVERIFY(ini.pointAt(a));
    // Switching again writes the pending change to b, the target at the time of the edit; the
    // expected b holds only section S with y.
    QCOMPARE(readWholeFile(b), u"[S]\r\ny=2\r\n"_s);
    // The value read from a is still in memory, blank after '=' included.
    QCOMPARE(ini.readString(u"S\\x"_s), u" 1"_s);
}

void tst_zbtIniFile::readOnlyNeverWritten()
{
    QTemporaryDir dir;
    const QString a = dir.filePath(u"crannock.ini"_s);
    QVERIFY(writeWholeFile(a, "[Preferences]\r\nShowAtStart=N\r\n"));
    IniFile ini;
    QVERIFY(ini.load(a));
    ini.setReadOnly(true);
    ini.writeString(u"Preferences\\ShowAtStart"_s, u"True"_s);
    // A read-only INI refuses to save even with a change pending.
    QVERIFY(!ini.save());
    QVERIFY(ini.pointAt(dir.filePath(u"Zorbith.ini"_s)));
    // Switching the target while read-only still succeeds, and the original file stays untouched.
    QCOMPARE(readWholeFile(a), u"[Preferences]\r\nShowAtStart=N\r\n"_s);
}

QTEST_GUILESS_MAIN(tst_zbtIniFile)
#include "tst_zbtIniFile.moc"
