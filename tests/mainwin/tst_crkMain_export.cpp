// The main window's export commands: what the list shows goes into the file, in the list's order.
#include "app/crkAppData.h"
#include "app/zbtFileDialogs.h"
#include "base/zbtOptions.h"
#include "mainwin/crkMain.h"
#include "support/zbtTestSupport.h"

#include <QAction>
#include <QLabel>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// Each test builds a new window over its own store and temporary folder, and cleanup tears it all
// down again, so no test sees another's files, options or preset dialog answers.
class tst_crkMain_export : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_hooks = std::make_unique<TestHooks>(m_dir->filePath(u"Zorbith.ini"_s));
        // Preset file-dialog answers are cleared on reset as well, so an answer one test leaves
        // unused cannot reach the next test.
        m_hooks->alsoReset([] { FileDialogs::clearPresetAnswers(); });
        writeOption(u"lastLoadedFile"_s, m_dir->filePath(u"bookmarks.xzbt"_s));
        m_msgs = std::make_unique<FakeMessages>();
        m_dm = std::make_unique<TDM>();
        m_data = std::make_unique<TAppData>(*m_dm);
        StoreBuilder b(*m_dm);
        // Zeta is added before Able, and the two alpha bookmarks share a section, so the export
        // has to follow the list's row order rather than insertion order. The beta title holds
        // each character that HTML must escape, and the last bookmark has no tag at all.
        b.bm(u"https://z.example"_s, {u"alpha"_s}, u"Zeta"_s);
        b.bm(u"https://a.example"_s, {u"alpha"_s}, u"Able"_s);
        b.bm(u"https://b.example"_s, {u"beta"_s}, u"Bee <b> & \"c\""_s);
        b.bm(u"https://n.example"_s, {}, u"Nothing"_s);
        m_w = std::make_unique<TfrmMain>(*m_dm, *m_data);
        m_w->resize(900, 500);
        m_w->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_w.get()));
    }

    void cleanup()
    {
        // Teardown runs in the reverse order of setup: the window, which was built over m_dm and
        // m_data, goes before them, and the folder that holds the ini file goes last.
        m_w.reset();
        m_data.reset();
        m_dm.reset();
        m_msgs.reset();
        m_hooks.reset();
        m_dir.reset();
    }

    void htmlFollowsTheList()
    {
        // The list's rows as the export must show them: section titles and titles, top to bottom.
        QStringList expected;
        const TBMlistModel *m = m_w->frameBMs->model();
        for (int r = 0; r < m->rowCount(); ++r) {
            const TBMnodeData &n = m->node(r);
            // The root keyset's row gets no section heading. Other keyset rows count as sections,
            // with their two title parts joined and trimmed.
            if (n.isKeyset && n.KSid != kRootKS)
                expected << u"S:"_s + QString(m_dm->KS(n.KSid).secTitleTop + m_dm->KS(n.KSid).secTitleRest).trimmed();
            else if (!n.isKeyset)
                expected << m_dm->BM(n.BMid).title;
        }
        // Zeta must appear exactly once, so an empty or doubled list cannot pass the comparison
        // below.
        QCOMPARE(expected.count(u"Zeta"_s), 1);

        const QString path = m_dir->filePath(u"out.htm"_s);
        FileDialogs::presetAnswers({path});
        m_w->findChild<QAction *>(u"MnIt_ExportUTF8"_s)->trigger();
        const QList<TFileDialogRequest> asked = FileDialogs::takeAsked();
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked[0].fileName, u"zbtExportUTF8.htm"_s);
        QCOMPARE(asked[0].title, u"Zorbith - file for export in Netscape/Mozilla format"_s);

        const QString doc = readWholeFile(path);
        QStringList got;
        // The first alternative captures a section heading and the second a link's text. Both use
        // [^<]*, so only escaped text can match.
        static const QRegularExpression item(u"<H3 ADD_DATE=\"0\">([^<]*)</H3>|<A HREF=[^>]*>([^<]*)</A>"_s);
        for (auto it = item.globalMatch(doc); it.hasNext();) {
            const auto mt = it.next();
            got << (mt.captured(1).isEmpty() ? mt.captured(2) : u"S:"_s + mt.captured(1));
        }
        // The &amp; entity is decoded last. Escaped text such as "&amp;lt;" then becomes "&lt;"
        // and not "<".
        got.replaceInStrings(u"&lt;"_s, u"<"_s).replaceInStrings(u"&gt;"_s, u">"_s);
        got.replaceInStrings(u"&quot;"_s, u"\""_s).replaceInStrings(u"&amp;"_s, u"&"_s);
        QCOMPARE(got, expected);
        // The count is 4 because the untagged bookmark is exported too.
        QCOMPARE(m_w->HTMLlbl_Tags->text(), u"4 Bookmarks exported"_s);
    }

    void tagsAsTextOfTheFilteredList()
    {
        // With alpha as an And filter and the list refreshed, the list shows only Zeta and Able.
        m_dm->setTagAsFilterTag(m_dm->arrayLocateKWinKWs(u"alpha"_s), true, TFilterGroup::And, -1);
        m_w->UpdateAll(smTop);
        const QString path = m_dir->filePath(u"t.xml"_s);
        FileDialogs::presetAnswers({path});
        m_w->findChild<QAction *>(u"MnIt_ExportTagsAsText"_s)->trigger();
        // The file is read back into a separate store, so the check rests only on what was
        // written: the two alpha bookmarks and not the beta one.
        TDM back;
        QVERIFY(back.xmlLoadData(true, path, kNoId).ok());
        QCOMPARE(back.countActiveBMs(), 2);
        QVERIFY(back.locateURL(u"https://z.example"_s) != kNoId);
        QCOMPARE(back.locateURL(u"https://b.example"_s), kNoId);
    }

    void cancelAndWriteError()
    {
        // An empty answer stands for a cancelled dialog, which must show no message.
        FileDialogs::presetAnswers({QString()});
        m_w->findChild<QAction *>(u"MnIt_ExportANSI"_s)->trigger();
        QVERIFY(m_msgs->shown.isEmpty());
        // Writing fails because the folders in this path do not exist. That failure must raise
        // exactly the one export message.
        FileDialogs::presetAnswers({m_dir->filePath(u"no/such/dir/x.htm"_s)});
        m_w->findChild<QAction *>(u"MnIt_ExportANSI"_s)->trigger();
        QCOMPARE(m_msgs->keys(), QStringList {u"msgExportNotWritten"_s});
        // After the failed write, the import commands are still enabled.
        QVERIFY(m_w->findChild<QAction *>(u"MnIt_ImportNS"_s)->isEnabled());
        QVERIFY(m_w->findChild<QAction *>(u"MnIt_ImportCrkZbtXML"_s)->isEnabled());
    }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TestHooks> m_hooks;
    std::unique_ptr<FakeMessages> m_msgs;
    std::unique_ptr<TDM> m_dm;
    std::unique_ptr<TAppData> m_data;
    std::unique_ptr<TfrmMain> m_w;
};

QTEST_MAIN(tst_crkMain_export)
#include "tst_crkMain_export.moc"
