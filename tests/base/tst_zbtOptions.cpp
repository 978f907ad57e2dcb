// The option set: every key, type and default, reading rules, writing back.
#include "base/zbtOptions.h"
#include "support/zbtTestSupport.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class tst_zbtOptions : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs before each test; the catch-all pattern turns any Qt warning into a failure, so reading
    // malformed values must stay silent.
    void init() { QTest::failOnWarning(QRegularExpression(u".*"_s)); }
    void defaults_data();
    void defaults();
    void tableIsComplete();
    void characterGroupsAndLetters();
    void lowerCaseKeyIsRead();
    void yesReadsTrueAndIsWrittenTrue();
    void emptyHotKeyIsZero();
    void nonNumericGivesDefault();
    void textOptionKeepsBooleanText();
    void readOptionUndeclaredGivesDefault();
    void writeOptionAddsUndeclared();
    void wasStored();
    void keysWrittenAsSpelled();
    void listFont();
    void savedFileRoundTripsExisting();
    void processWideFunctions();
    void windowSections();
};

void tst_zbtOptions::defaults_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVariant>("dflt");
    QTest::newRow("BrowsersIni") << u"BrowsersIni"_s << QVariant(QString());
    QTest::newRow("Browser3Nickname") << u"Browser3Nickname"_s << QVariant(QString());
    QTest::newRow("Browser5neww") << u"Browser5neww"_s << QVariant(true);
    QTest::newRow("Browser2dfltOpen") << u"Browser2dfltOpen"_s << QVariant(0);
    QTest::newRow("Browser4MethodgetURL") << u"Browser4MethodgetURL"_s << QVariant(u"(none)"_s);
    QTest::newRow("Browser1MethodOpenNewT") << u"Browser1MethodOpenNewT"_s << QVariant(u"(none)"_s);
    QTest::newRow("OpenInBrowser") << u"OpenInBrowser"_s << QVariant(0);
    QTest::newRow("VisitCountVisible") << u"VisitCountVisible"_s << QVariant(true);
    // CreateDateVisible is a Text option whose default is the text "True", not a bool.
    QTest::newRow("CreateDateVisible") << u"CreateDateVisible"_s << QVariant(u"True"_s);
    QTest::newRow("AssocKWsColor") << u"AssocKWsColor"_s << QVariant(u"clInfoBk"_s);
    QTest::newRow("Submenu4Browsers") << u"Submenu4Browsers"_s << QVariant(false);
    QTest::newRow("SaveOnDeactivate") << u"SaveOnDeactivate"_s << QVariant(true);
    // The two hot keys are spelled "HotKey" and "Hotkey" in the table; both spellings must be
    // looked up as given.
    QTest::newRow("GlobalHotKey_ShowMain") << u"GlobalHotKey_ShowMain"_s << QVariant(23);
    QTest::newRow("GlobalHotkey_DirectTakeOver") << u"GlobalHotkey_DirectTakeOver"_s << QVariant(23);
    QTest::newRow("crannockDataPath") << u"crannockDataPath"_s << QVariant(u"(undefined)"_s);
    QTest::newRow("crkDataPathXML") << u"crkDataPathXML"_s << QVariant(u"(undefined)"_s);
    QTest::newRow("showHints") << u"showHints"_s << QVariant(false);
    // The row passes "LastLoadedFile" while the table spells it "lastLoadedFile" (see
    // keysWrittenAsSpelled), so lookup ignores case.
    QTest::newRow("lastLoadedFile") << u"LastLoadedFile"_s << QVariant(u"(none)"_s);
    QTest::newRow("showSetAsFilterInSecTs") << u"showSetAsFilterInSecTs"_s << QVariant(false);
    QTest::newRow("ShowTlBttnHideWindow") << u"ShowTlBttnHideWindow"_s << QVariant(true);
    QTest::newRow("NumberOfBackupCopies") << u"NumberOfBackupCopies"_s << QVariant(3);
    QTest::newRow("AutoBackupCopyDaily") << u"AutoBackupCopyDaily"_s << QVariant(true);
    QTest::newRow("PreferAnyRunningBrowser") << u"PreferAnyRunningBrowser"_s << QVariant(false);
    QTest::newRow("OptionsVersion") << u"OptionsVersion"_s << QVariant(0);
}

void tst_zbtOptions::defaults()
{
    QFETCH(QString, name);
    QFETCH(QVariant, dflt);
    OptionSet o;
    QVERIFY(o.isDeclared(name));
    QCOMPARE(o.value(name), dflt);
    // Reading an empty file gives the same.
    IniFile ini;
    // Keys missing from the file leave every option at its default.
    o.restore(ini);
    QCOMPARE(o.value(name), dflt);
}

void tst_zbtOptions::tableIsComplete()
{
    // 5 x 10 browser keys + 58 single options (BrowsersIni among them) + 12 groups + 26 letters.
    const auto &d = OptionSet::declarations();
    QCOMPARE(d.size(), 50 + 58 + 12 + 26);
    // Lowercasing and removing duplicates checks that no two names differ only by case, which
    // case-insensitive lookup needs.
    QStringList lower;
    for (const auto &o : d)
        lower << o.name.toLower();
    lower.removeDuplicates();
    QCOMPARE(lower.size(), d.size());
    int bools = 0, ints = 0, texts = 0;
    for (const auto &o : d) {
        bools += o.type == TOptionType::Bool;
        ints += o.type == TOptionType::Int;
        texts += o.type == TOptionType::Text;
    }
    // The three type counts add up to the table size: 11 ints + 46 bools + 89 texts = 146 = 50 +
    // 58 + 12 + 26.
    QCOMPARE(ints, 5 + 6); // dfltOpen x 5; OpenInBrowser, three hot keys, NumberOfBackupCopies, OptionsVersion
    QCOMPARE(bools, 5 + 41); // neww x 5; 41 single flags
    // Texts are 8 per browser times 5, 11 single options, the 12 groups and the 26 letters.
    QCOMPARE(texts, 40 + 11 + 12 + 26);
}

void tst_zbtOptions::characterGroupsAndLetters()
{
    OptionSet o;
    const QStringList groups {u"ab;ä"_s, u"cd"_s, u"ef"_s, u"gh"_s, u"ij"_s, u"kl"_s, u"mn"_s, u"opq;ö"_s, u"rs"_s,
        u"tu;ü"_s, u"vw"_s, u"xyz"_s};
    for (int i = 0; i < 12; ++i)
        QCOMPARE(o.textValue(u"CharacterGroup"_s + QString::number(i + 1)), groups.at(i));
    QString letters;
    // A '|' closes each entry so entry boundaries stay visible; a letter with an umlaut carries it
    // after ';'.
    for (int i = 1; i <= 26; ++i)
        letters += o.textValue(u"A2ZMenuCharacter"_s + QString::number(i)) + u'|';
    QCOMPARE(letters, u"a;ä|b|c|d|e|f|g|h|i|j|k|l|m|n|o;ö|p|q|r|s|t|u;ü|v|w|x|y|z|"_s);
    // The numbering stops at 12 groups and 26 letters.
    QVERIFY(!o.isDeclared(u"CharacterGroup13"_s));
    QVERIFY(!o.isDeclared(u"A2ZMenuCharacter27"_s));
}

void tst_zbtOptions::lowerCaseKeyIsRead()
{
    IniFile ini;
    ini.parse("[preferences]\r\nlastloadedfile=D:\\data\\mine.xzbt\r\n");
    OptionSet o;
    o.restore(ini);
    QCOMPARE(o.textValue(u"LastLoadedFile"_s), u"D:\\data\\mine.xzbt"_s);
    // Saving writes into the existing line and keeps both the lowercase key and the lowercase
    // section name.
    o.save(ini);
    QVERIFY(ini.toBytes().startsWith("[preferences]\r\nlastloadedfile=D:\\data\\mine.xzbt\r\n"));
}

void tst_zbtOptions::yesReadsTrueAndIsWrittenTrue()
{
    IniFile ini;
    // Bool text is read case-insensitively: "NO" gives false, and both "YES" and "1" give true.
    ini.parse("[Preferences]\r\nShowAtStart=NO\r\nHideOnURL=YES\r\nAutoStart=1\r\n");
    OptionSet o;
    o.restore(ini);
    QCOMPARE(o.value(u"HideOnURL"_s), QVariant(true));
    QCOMPARE(o.value(u"ShowAtStart"_s), QVariant(false));
    QCOMPARE(o.value(u"AutoStart"_s), QVariant(true));
    o.save(ini);
    // Bools are always written back as "True" or "False", whatever text was read.
    QCOMPARE(ini.readString(u"Preferences\\HideOnURL"_s), u"True"_s);
    QCOMPARE(ini.readString(u"Preferences\\ShowAtStart"_s), u"False"_s);
    QCOMPARE(ini.readString(u"Preferences\\AutoStart"_s), u"True"_s);
}

void tst_zbtOptions::emptyHotKeyIsZero()
{
    IniFile ini;
    ini.parse(
        "[Preferences]\r\nGlobalHotKey_ShowMain=\r\nGlobalHotKey_AccPopup=x\r\nGlobalHotkey_DirectTakeOver=16449\r\n");
    OptionSet o;
    o.restore(ini);
    // An empty hot key reads as 0, not as the default, and the -1 passed by the caller is ignored
    // for declared options.
    QCOMPARE(o.intValue(u"GlobalHotKey_ShowMain"_s, -1), 0);
    // Non-numeric hot-key text falls back to the declared default 23.
    QCOMPARE(o.intValue(u"GlobalHotKey_AccPopup"_s, -1), 23);
    QCOMPARE(o.intValue(u"GlobalHotkey_DirectTakeOver"_s, -1), 16449);
}

void tst_zbtOptions::nonNumericGivesDefault()
{
    IniFile ini;
    // Unlike hot keys, an empty or non-numeric int gives its declared default, and an unreadable
    // bool gives its default too.
    ini.parse("[Preferences]\r\nNumberOfBackupCopies=many\r\nSaveOnDeactivate=perhaps\r\nOpenInBrowser=\r\n");
    OptionSet o;
    o.restore(ini);
    QCOMPARE(o.value(u"NumberOfBackupCopies"_s), QVariant(3));
    QCOMPARE(o.value(u"SaveOnDeactivate"_s), QVariant(true));
    QCOMPARE(o.value(u"OpenInBrowser"_s), QVariant(0));
}

void tst_zbtOptions::textOptionKeepsBooleanText()
{
    IniFile ini;
    ini.parse("[Preferences]\r\nCreateDateVisible=YES\r\n");
    OptionSet o;
    o.restore(ini);
    // A Text option keeps the raw text it read; boolValue interprets it, and setValue with a bool
    // stores "False" as text.
    QCOMPARE(o.value(u"CreateDateVisible"_s), QVariant(u"YES"_s));
    QCOMPARE(o.boolValue(u"CreateDateVisible"_s, false), true);
    o.setValue(u"CreateDateVisible"_s, false);
    QCOMPARE(o.value(u"CreateDateVisible"_s), QVariant(u"False"_s));
}

void tst_zbtOptions::readOptionUndeclaredGivesDefault()
{
    OptionSet o;
    QCOMPARE(o.value(u"NoSuchOption"_s, 17), QVariant(17));
    QCOMPARE(o.boolValue(u"NoSuchOption"_s, true), true);
    // A declared option gives its in-memory value, whatever default the caller names.
    QCOMPARE(o.intValue(u"NumberOfBackupCopies"_s, 9), 3);
}

void tst_zbtOptions::writeOptionAddsUndeclared()
{
    OptionSet o;
    // setValue on an undeclared name adds it to memory, later found case-insensitively and saved
    // with the spelling given here.
    o.setValue(u"MyNewFlag"_s, true);
    o.setValue(u"MyNewText"_s, u"t"_s);
    QVERIFY(!o.isDeclared(u"MyNewFlag"_s));
    QCOMPARE(o.value(u"mynewflag"_s), QVariant(true));
    IniFile ini;
    o.save(ini);
    QCOMPARE(ini.readString(u"Preferences\\MyNewFlag"_s), u"True"_s);
    QCOMPARE(ini.readString(u"Preferences\\MyNewText"_s), u"t"_s);
    // reset drops the added options, so the caller's default comes back.
    o.reset();
    QCOMPARE(o.value(u"MyNewFlag"_s, 5), QVariant(5));
}

void tst_zbtOptions::wasStored()
{
    IniFile ini;
    ini.parse("[Preferences]\r\nGlobalHotKey_ShowMain=\r\n");
    OptionSet o;
    o.restore(ini);
    // A key that is present but empty still counts as stored.
    QVERIFY(o.wasStored(u"GlobalHotKey_ShowMain"_s));
    QVERIFY(!o.wasStored(u"GlobalHotKey_AccPopup"_s));
    // IniFile lookups ignore case too.
    QVERIFY(ini.hasValue(u"Preferences\\globalhotkey_showmain"_s));
}

void tst_zbtOptions::keysWrittenAsSpelled()
{
    OptionSet o;
    IniFile ini;
    o.save(ini);
    const QByteArray out = ini.toBytes();
    // An empty set saves in table order under "[Preferences]" with CRLF line ends, writing each
    // key as spelled in the table.
    QVERIFY(out.startsWith("[Preferences]\r\nBrowsersIni=\r\nBrowser1Type=\r\nBrowser1Path=\r\nBrowser1Nickname=\r\n"
                           "Browser1neww=True\r\nBrowser1dfltOpen=0\r\nBrowser1MethodOpen=(none)\r\n"));
    QVERIFY(out.contains("\r\nlastLoadedFile=(none)\r\n"));
    QVERIFY(out.contains("\r\nGlobalHotkey_DirectTakeOver=23\r\n"));
    // The umlaut in the eighth group is written UTF-8 encoded.
    QVERIFY(out.contains("\r\nCharacterGroup8=opq;\xC3\xB6\r\n"));
    QVERIFY(out.endsWith("\r\nOptionsVersion=0\r\n"));
    // No font section is written while listFont is unset.
    QVERIFY(!out.contains("Lbl_FontExample_Font"));
}

void tst_zbtOptions::listFont()
{
    IniFile ini;
    // The list font lives in its own subsection; Style is a bracketed list of style names.
    ini.parse("[Preferences\\Lbl_FontExample_Font]\r\nCharset=1\r\nColor=clWindowText\r\nHeight=-11\r\nName=Tahoma\r\n"
              "Size=8\r\nStyle=[fsBold,fsItalic]\r\n");
    OptionSet o;
    o.restore(ini);
    QVERIFY(o.listFont.has_value());
    QCOMPARE(o.listFont->name, u"Tahoma"_s);
    QCOMPARE(o.listFont->size, 8);
    QVERIFY(o.listFont->bold());
    QVERIFY(o.listFont->italic());
    QVERIFY(!o.listFont->underline());
    const QByteArray before = ini.toBytes();
    o.save(ini);
    // Unchanged font values keep their lines; the Height line written by the predecessor stays.
    QVERIFY(ini.toBytes().startsWith(before));
    IniFile none;
    // Restoring from a file without the font section clears listFont.
    o.restore(none);
    QVERIFY(!o.listFont.has_value());
    o.listFont = TFontData {u"DejaVu Sans"_s, 10, TFontData::styleText(false, false, true, false), u"clRed"_s, 0};
    o.save(none);
    // A new font section is written as Charset, Color, Name, Size, Style, with no Height line.
    QVERIFY(none.toBytes().contains("[Preferences\\Lbl_FontExample_Font]\r\nCharset=0\r\nColor=clRed\r\n"
                                    "Name=DejaVu Sans\r\nSize=10\r\nStyle=[fsUnderline]\r\n"));
}

void tst_zbtOptions::savedFileRoundTripsExisting()
{
    // A full settings file as the program writes it reads back and writes again byte for byte.
    OptionSet o;
    IniFile ini;
    o.setValue(u"LastLoadedFile"_s, u"[AppPath]\\bookmarks.xzbt"_s);
    o.save(ini);
    // A section the option set does not own is added to check that restore and save leave it
    // untouched.
    ini.writeString(u"frmMain\\VTBMsColumn0Width"_s, u"200"_s);
    const QByteArray bytes = ini.toBytes();
    IniFile again;
    again.parse(bytes);
    OptionSet o2;
    o2.restore(again);
    o2.save(again);
    // Saving values identical to those just read does not mark the file modified.
    QVERIFY(!again.isModified());
    QCOMPARE(again.toBytes(), bytes);
}

void tst_zbtOptions::processWideFunctions()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"Zorbith.ini"_s);
    QVERIFY(writeWholeFile(path, "[Preferences]\r\nNumberOfBackupCopies=5\r\n[Other]\r\nx=1\r\n"));
    QVERIFY(settingsStore().load(path));
    // settingsStore() and appOptions() are process-wide, so this test resets both at its end to
    // leave later tests clean.
    appOptions().restore(settingsStore());
    QCOMPARE(readOptionInt(u"NumberOfBackupCopies"_s, 3), 5);
    QCOMPARE(readOption(u"numberofbackupcopies"_s, 3), QVariant(5));
    QCOMPARE(readOptionText(u"nothing"_s, u"d"_s), u"d"_s);
    // writeOption changes only the in-memory option set.
    writeOption(u"LastLoadedFile"_s, u"/home/ann/b.xzbt"_s);
    // Only in memory until the option set is saved.
    QVERIFY(!readWholeFile(path).contains(u"b.xzbt"_s));
    // saveOptionSet writes to the path loaded above and keeps the file's other sections.
    QVERIFY(saveOptionSet());
    const QString text = readWholeFile(path);
    QVERIFY(text.contains(u"\r\nlastLoadedFile=/home/ann/b.xzbt\r\n"_s));
    QVERIFY(text.contains(u"[Other]\r\nx=1\r\n"_s));
    appOptions().reset();
    settingsStore().load({});
}

void tst_zbtOptions::windowSections()
{
    QCOMPARE(frmMainDefault(u"VTBMsColumn0Width"_s), u"200"_s);
    QCOMPARE(frmMainDefault(u"VTBMsColumn4Width"_s), u"100"_s);
    QCOMPARE(frmMainDefault(u"BMsSortDirection"_s), u"1"_s);
    QCOMPARE(frmMainDefault(u"TagsExtPanelWidth"_s), u"400"_s);
    QCOMPARE(frmMainDefault(u"SectionTitlesVisible"_s), u"True"_s);
    QCOMPARE(frmMainDefault(u"DirectTagsVisible"_s), u"False"_s);
    // The frmMain defaults table holds 13 keys.
    QCOMPARE(frmMainKeyDefaults().size(), 13);
    settingsStore().parse("[frmMain]\r\nBMsSortColumn=3\r\nDirectTagsVisible=YES\r\nTagsPanelWidth=wide\r\n");
    QCOMPARE(readWindowInt(u"frmMain"_s, u"BMsSortColumn"_s, 0), 3);
    // Window section names are matched case-insensitively, and "YES" reads as true.
    QCOMPARE(readWindowBool(u"FRMMAIN"_s, u"DirectTagsVisible"_s, false), true);
    // Non-numeric window values give the caller's default.
    QCOMPARE(readWindowInt(u"frmMain"_s, u"TagsPanelWidth"_s, 200), 200);
    writeWindowBool(u"frmMain"_s, u"SectionTitlesVisible"_s, false);
    QCOMPARE(settingsStore().readString(u"frmMain\\SectionTitlesVisible"_s), u"False"_s);
    // No placement stored means an empty optional.
    QVERIFY(!readPlacement(settingsStore(), u"frmMain"_s));
    const TWindowPlacement p {10, 20, 800, 600, 2};
    writePlacement(settingsStore(), u"frmBMProps"_s, p);
    // A placement reads back under a section name of different case.
    QCOMPARE(readPlacement(settingsStore(), u"frmbmprops"_s), std::optional<TWindowPlacement>(p));
    // Clears the shared store so later tests see no window data.
    settingsStore().clear();
}

QTEST_GUILESS_MAIN(tst_zbtOptions)
#include "tst_zbtOptions.moc"
