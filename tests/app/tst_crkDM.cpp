// Text lookups: keys without regard to case, line breaks, parameters, the not-found text.
#include "app/crkDM.h"
#include "app/crkTools.h"
#include "base/crkMessages.h"
#include "support/zbtTestSupport.h"

#include <QTest>

using namespace Qt::StringLiterals;

class tst_crkDM : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Every test fails on any warning at all, so a lookup that logs "Text not found" or anything
    // else unexpected is caught; a test that expects a warning declares it first with
    // ignoreMessage.
    void init() { QTest::failOnWarning(QRegularExpression(u".*"_s)); }
    void lookup_data();
    void lookup();
    void missingKeyWarnsAndShowsNotFound();
    void sourceTableComplete();
    void propertyTable();
    void showTextAndQuestions();
};

// Each row gives a key, zero to two parameters and the exact text expected. The first rows show
// that one entry is found whatever the key's case ("QCOULDNOTSAVECLOSEANYWAY",
// "MsgDateiNotFound"), and that the stored texts come back with "\r\n" line breaks.
void tst_crkDM::lookup_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QStringList>("params");
    QTest::addColumn<QString>("expected");
    QTest::newRow("key in capitals") << u"QCOULDNOTSAVECLOSEANYWAY"_s << QStringList {}
                                     << u"Could not save data, close anyway?"_s;
    QTest::newRow("key in another case") << u"msgDateiNotFoundEmptyLists"_s << QStringList {}
                                         << u"File \"(p1)\" not found.\r\nStarting with empty lists."_s;
    QTest::newRow("key as in the table") << u"msgDateiNotFound"_s << QStringList {} << u"File \"(p1)\" not found."_s;
    QTest::newRow("key capitalised") << u"MsgDateiNotFound"_s << QStringList {} << u"File \"(p1)\" not found."_s;
    QTest::newRow("line breaks")
        << u"qFileNotFoundButAutoSaveFile"_s << QStringList {}
        << u"File (p1) not found!\r\nBut corresponding autosave file exists.\r\nRestore from autosave file?"_s;
    QTest::newRow("one parameter") << u"msgCouldNotSaveDirNotFound"_s << QStringList {u"/home/ann/gone/"_s}
                                   << u"Could not save data, folder not found:\r\n/home/ann/gone/"_s;
    QTest::newRow("two parameters") << u"tabSameDomain"_s << QStringList {u"example.com"_s, u"3"_s}
                                    << u"Same domain (example.com, 3)"_s;
    // Pins the order of substitution: (p1) is replaced before (p2), so a "(p2)" carried in by the
    // first parameter is replaced too. Here "a(p2)b" first becomes part of the text, then both
    // (p2) places take "X", which gives "(aXb, X)".
    QTest::newRow("first parameter holding (p2)")
        << u"tabSameDomain"_s << QStringList {u"a(p2)b"_s, u"X"_s} << u"Same domain (aXb, X)"_s;
    // Parameters go in exactly as given: markup and entities are neither escaped nor decoded.
    QTest::newRow("parameters not escaped")
        << u"MsgDateiNotFound"_s << QStringList {u"<b>&amp;</b>"_s} << u"File \"<b>&amp;</b>\" not found."_s;
    QTest::newRow("parameter case ignored") << u"txtPropsBMfrmHeader"_s << QStringList {u"T"_s} << u"Zorbith - T"_s;
}

// The number of parameters picks getText, getText1 or getText2. The size check comes first because
// there is no lookup for three or more parameters.
void tst_crkDM::lookup()
{
    QFETCH(QString, key);
    QFETCH(QStringList, params);
    QFETCH(QString, expected);
    QVERIFY(params.size() <= 2);
    const QString text = params.isEmpty() ? getText(key)
        : params.size() == 1              ? getText1(key, params.at(0))
                                          : getText2(key, params.at(0), params.at(1));
    QCOMPARE(text, expected);
}

// A missing key logs "Text not found: <key>" and returns a visible fallback with a space before
// the colon. A "<CRLF>" in the key is expanded to "\r\n" in the returned text but not in the
// warning. With getText1, the parameter is not inserted into the fallback.
void tst_crkDM::missingKeyWarnsAndShowsNotFound()
{
    QTest::ignoreMessage(QtWarningMsg, "Text not found: abc");
    QCOMPARE(getText(u"abc"_s), u"(Sorry! Text not found : abc)"_s);
    QTest::ignoreMessage(QtWarningMsg, "Text not found: x<CRLF>y");
    QCOMPARE(getText(u"x<CRLF>y"_s), u"(Sorry! Text not found : x\r\ny)"_s);
    QTest::ignoreMessage(QtWarningMsg, "Text not found: nokey");
    QCOMPARE(getText1(u"nokey"_s, u"P"_s), u"(Sorry! Text not found : nokey)"_s);
}

// Pins the exact size of the source table, so adding or removing an entry means changing 269 here.
// The test also checks that each listed key is present and that no source text is empty.
void tst_crkDM::sourceTableComplete()
{
    const ToldDM &dm = ToldDM::instance();
    // The 152 source keys plus the texts added with the import dialog and readers, the main window, taking over,
    // the browsers, the pzbt: handler registration, the data file life cycle and the tag dialogs and menus, the
    // bookmarklets (page not written, "+" in a tag, the system default browser entry) and the preferences
    // (autostart entry not written or removed, unknown browser type), the AccessTriangle's "Open in" entries, and
    // the bookmark list's opening texts (submenu, failed opening, many addresses at once, new tab and window).
    QCOMPARE(dm.sourceCount(), 269);
    const QStringList quotedElsewhere {u"msgDateiNotFound"_s, u"qHeaderNotCrkTryAnyway"_s, u"msgMoreThan1000Tags"_s,
        u"msgUnknownKWanBMinXML"_s, u"msgTagMissingForTagSet"_s, u"msgInvalidTag"_s, u"qUseSettingsFromCrk"_s,
        u"qAutoSaveFileIsYounger"_s, u"qFileNotFoundButAutoSaveFile"_s, u"MsgDateiNotFoundEmptyLists"_s,
        u"msgPrblOnLoad-SaveDisabled"_s, u"msgCouldNotSaveDataToTmp"_s, u"msgCouldNotSaveDirNotFound"_s,
        u"msgCouldNotCopyFromTmp"_s, u"qCouldNotSaveCloseAnyway"_s, u"msgAutoTakeOverInvalid"_s,
        u"msgShowMainInvalidData"_s, u"msgShortcutBrNotRecognized"_s, u"txtImportHeaderSQlite"_s,
        u"txtFindMozSQliteFileTitel"_s, u"msgBMletsDateiNotFound"_s, u"mnNoURLfromBrowser"_s, u"mnNoURLfromClipboard"_s,
        u"mnOpenInBrowser"_s, u"msgCouldNotOpenURL"_s, u"qOpenManyURLs"_s};
    for (const QString &k : quotedElsewhere)
        QVERIFY2(dm.hasSourceKey(k), qPrintable(k));
    for (const QString &k : dm.sourceKeys())
        QVERIFY2(!dm.sourceText(k).isEmpty(), qPrintable(k));
    // msgVTdataToXML must keep exactly three line breaks after the lookup.
    QCOMPARE(getText(u"msgVTdataToXML"_s).count(u"\r\n"_s), 3);
}

// Property rows are looked up by form name, here given in capitals as "FRMMAIN" while the localize
// tests name the widget "frmMain". The first row of the main form is the applied combo item
// "Hours", and the first row of "frameTags" is not applied.
void tst_crkDM::propertyTable()
{
    const ToldDM &dm = ToldDM::instance();
    const auto rows = dm.propertyRows(u"FRMMAIN"_s);
    QVERIFY(rows.size() >= 5);
    QCOMPARE(rows.at(0).komponente, u"CmbBx_SearchDatumEinheit"_s);
    QCOMPARE(rows.at(0).kompZusatz, u"Item[0]"_s);
    QCOMPARE(rows.at(0).textE, u"Hours"_s);
    QVERIFY(rows.at(0).applied());
    const auto tags = dm.propertyRows(u"frameTags"_s);
    QVERIFY(!tags.isEmpty());
    QVERIFY(!tags.at(0).applied());
}

// FakeMessages records each shown request with its text and buttons, and answers with what
// sink.answer queued. showText1 fills (p1) and uses an Ok button, and askOkCancel turns a Cancel
// answer into false.
void tst_crkDM::showTextAndQuestions()
{
    FakeMessages sink;
    showText1(u"MsgDateiNotFound"_s, u"/x"_s);
    QCOMPARE(sink.shown.size(), 1);
    QCOMPARE(sink.shown.at(0).text, u"File \"/x\" not found."_s);
    QCOMPARE(sink.shown.at(0).buttons, TMsgButtons::Ok);
    sink.answer(TMsgAnswer::Cancel);
    QVERIFY(!askOkCancel(u"qCouldNotSaveCloseAnyway"_s));
    QCOMPARE(sink.shown.at(1).buttons, TMsgButtons::OkCancel);
    // The preset hook answers before the sink sees the question.
    Messages::presetAnswers({TMsgAnswer::No});
    // The preset No is used up by this question, so the sink's list stays at two entries. The next
    // question then reaches the sink and is answered yes.
    QVERIFY(!askYesNo(u"qUseSettingsFromCrk"_s));
    QCOMPARE(sink.shown.size(), 2);
    QVERIFY(askYesNo(u"qUseSettingsFromCrk"_s));
    Messages::takeShown();
}

// No widgets are needed here, so no GUI application is created.
QTEST_GUILESS_MAIN(tst_crkDM)
#include "tst_crkDM.moc"
