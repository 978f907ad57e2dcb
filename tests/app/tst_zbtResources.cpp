// Finding delivered files beside the binary or in the installed data folder, reporting a missing one once,
// and the help page of a help context.
#include "app/zbtHelp.h"
#include "app/zbtResources.h"
#include "support/zbtTestSupport.h"

#include <QFileInfo>
#include <QTest>

using namespace Qt::StringLiterals;

class tst_zbtResources : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void installedShareFolderBesideBin();
    void findResource_data();
    void findResource();
    void missingReportedOncePerName();
    void helpTopic_data();
    void helpTopic();
    void helpPagesHoldTheirAnchors();
};

// The share folder is the sibling "share/zorbith/" of the binary's folder: "/opt/zb/bin/" gives
// "/opt/zb/share/zorbith/". An empty folder gives an empty result.
void tst_zbtResources::installedShareFolderBesideBin()
{
    QCOMPARE(installedShareFolder(u"/opt/zb/bin/"_s), u"/opt/zb/share/zorbith/"_s);
    QCOMPARE(installedShareFolder(u"/usr/bin/"_s), u"/usr/share/zorbith/"_s);
    QCOMPARE(installedShareFolder(QString()), QString());
}

// The three places are searched as: beside the binary, the share folder, then the last folder. A
// file beside the binary wins over the share folder, and the share folder wins over the last
// folder. A directory counts as found, as "help" shows. A missing file reports the share-folder
// path when that folder exists, otherwise the path beside the binary.
void tst_zbtResources::findResource_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("dirs");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("found");

    const QString ini = u"zbtBrowsers.ini"_s;
    QTest::newRow("beside the binary") << QStringList {u"/p/bin/zbtBrowsers.ini"_s} << QStringList {} << ini
                                       << u"/p/bin/zbtBrowsers.ini"_s << true;
    QTest::newRow("share folder") << QStringList {u"/p/share/zorbith/zbtBrowsers.ini"_s}
                                  << QStringList {u"/p/share/zorbith/"_s} << ini
                                  << u"/p/share/zorbith/zbtBrowsers.ini"_s << true;
    QTest::newRow("beside wins over share")
        << QStringList {u"/p/bin/zbtBrowsers.ini"_s, u"/p/share/zorbith/zbtBrowsers.ini"_s}
        << QStringList {u"/p/share/zorbith/"_s} << ini << u"/p/bin/zbtBrowsers.ini"_s << true;
    QTest::newRow("folder resource") << QStringList {} << QStringList {u"/p/share/zorbith/help"_s} << u"help"_s
                                     << u"/p/share/zorbith/help"_s << true;
    QTest::newRow("missing, installed: names the share folder")
        << QStringList {} << QStringList {u"/p/share/zorbith/"_s} << ini << u"/p/share/zorbith/zbtBrowsers.ini"_s
        << false;
    QTest::newRow("last folder when the others lack it")
        << QStringList {u"/build/bin/zbtBrowsers.ini"_s} << QStringList {} << ini << u"/build/bin/zbtBrowsers.ini"_s
        << true;
    QTest::newRow("share wins over the last folder")
        << QStringList {u"/build/bin/zbtBrowsers.ini"_s, u"/p/share/zorbith/zbtBrowsers.ini"_s}
        << QStringList {u"/p/share/zorbith/"_s} << ini << u"/p/share/zorbith/zbtBrowsers.ini"_s << true;
    QTest::newRow("missing, build tree: names the binary's folder")
        << QStringList {} << QStringList {} << ini << u"/p/bin/zbtBrowsers.ini"_s << false;
}

void tst_zbtResources::findResource()
{
    QFETCH(QStringList, files);
    QFETCH(QStringList, dirs);
    QFETCH(QString, name);
    FakeFileSystem fs;
    // The rows' files and dirs fill the FakeFileSystem given to findResource.
    fs.files = QSet<QString>(files.cbegin(), files.cend());
    fs.dirs = QSet<QString>(dirs.cbegin(), dirs.cend());
    const TResource r = ::findResource({u"/p/bin/"_s, u"/p/share/zorbith/"_s, u"/build/bin/"_s}, name, fs);
    QTEST(r.path, "path");
    QTEST(r.found, "found");
}

// findOrReport returns the path of a found file. For a missing one it returns an empty text and
// shows the message for the given key, but only the first time per name. Three rounds over two
// missing names therefore give two messages, and the first message names the path that was looked
// for.
void tst_zbtResources::missingReportedOncePerName()
{
    FakeMessages msgs;
    FakeFileSystem fs;
    fs.files.insert(u"/p/bin/zbtLogo50.gif"_s);
    TResources res;
    res.setPlaces({u"/p/bin/"_s, u"/p/share/zorbith/"_s, {}});
    QCOMPARE(res.findOrReport(u"zbtLogo50.gif"_s, u"MsgDateiNotFound"_s, fs), u"/p/bin/zbtLogo50.gif"_s);
    QVERIFY(msgs.shown.isEmpty());
    for (int i = 0; i < 3; ++i) {
        QVERIFY(res.findOrReport(u"zbtBrowsers.ini"_s, u"msgBrowsersIniNotFound"_s, fs).isEmpty());
        QVERIFY(res.findOrReport(u"zbtBMletsTemplate.htm"_s, u"msgTmpltNotFound"_s, fs).isEmpty());
    }
    QCOMPARE(msgs.keys(), (QStringList {u"msgBrowsersIniNotFound"_s, u"msgTmpltNotFound"_s}));
    QVERIFY(msgs.shown.at(0).text.contains(u"/p/bin/zbtBrowsers.ini"_s));
    // Once it is there it is found without a word.
    fs.files.insert(u"/p/share/zorbith/zbtBrowsers.ini"_s);
    QCOMPARE(
        res.findOrReport(u"zbtBrowsers.ini"_s, u"msgBrowsersIniNotFound"_s, fs), u"/p/share/zorbith/zbtBrowsers.ini"_s);
    QCOMPARE(msgs.shown.size(), 2);
}

// Each page has an anchor "hc" plus the context number. Context 0 and unknown numbers give
// "index.html" with no anchor. Numbers above 1000 are divided by ten: 1305 gives 130, that is
// "properties.html" with "hc130". 1000 itself is not divided and stays unknown.
void tst_zbtResources::helpTopic_data()
{
    QTest::addColumn<int>("context");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("anchor");
    QTest::newRow("contents") << 0 << u"index.html"_s << QString();
    QTest::newRow("main window") << HelpContext::kMain << u"main.html"_s << u"hc10"_s;
    QTest::newRow("properties") << 130 << u"properties.html"_s << u"hc130"_s;
    QTest::newRow("browser details") << 150 << u"browserdetails.html"_s << u"hc150"_s;
    QTest::newRow("bookmarklets") << 70 << u"bookmarklets.html"_s << u"hc70"_s;
    QTest::newRow("tag set on the tag dialogs page") << 120 << u"tagdialogs.html"_s << u"hc120"_s;
    QTest::newRow("control number above 1000") << 1305 << u"properties.html"_s << u"hc130"_s;
    QTest::newRow("1000 itself is not divided") << 1000 << u"index.html"_s << QString();
    QTest::newRow("unknown") << 999 << u"index.html"_s << QString();
}

void tst_zbtResources::helpTopic()
{
    QFETCH(int, context);
    const THelpTopic t = ::helpTopic(context);
    QTEST(t.page, "page");
    QTEST(t.anchor, "anchor");
}

// Walks contexts 1 to 999 against the help sources. Each context that has an anchor must find that
// id on its page, and the failure message names the page and anchor.
void tst_zbtResources::helpPagesHoldTheirAnchors()
{
    const QString folder = QStringLiteral(ZBT_HELP_SOURCE_DIR) + u'/';
    QVERIFY(QFileInfo::exists(folder + u"index.html"_s));
    for (int context = 1; context < 1000; ++context) {
        const THelpTopic t = ::helpTopic(context);
        if (t.anchor.isEmpty())
            continue;
        const QString page = readWholeFile(folder + t.page);
        QVERIFY2(page.contains(u"id=\""_s + t.anchor + u'"'), qPrintable(t.page + u'#' + t.anchor));
        // Every page leads back to the contents.
        QVERIFY2(page.contains(u"href=\"index.html\""_s), qPrintable(t.page));
    }
}

QTEST_GUILESS_MAIN(tst_zbtResources)
#include "tst_zbtResources.moc"
