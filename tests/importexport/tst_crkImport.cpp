// The import dialog, offscreen: source types, browsing and AutoSearch through preset answers, the statistics of a
// real import, Abort while the reader runs, a failing backup save, own data files, the modal entry.
#include "app/crkAppData.h"
#include "app/zbtFileDialogs.h"
#include "base/zbtOptions.h"
#include "importexport/crkImport.h"
#include "importexport/zbtImportTestUtil.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {
// Folders Work and Work/News, a second Work with News inside, TAGS, a Firefox query, an entry at the top.
const QByteArray kNetscape = R"(<!DOCTYPE NETSCAPE-Bookmark-file-1>
<META HTTP-EQUIV="Content-Type" CONTENT="text/html; charset=UTF-8">
<meta http-equiv="Content-Security-Policy" content="default-src 'self'">
<TITLE>Bookmarks</TITLE>
<H1>Bookmarks Menu</H1>
<DL><p>
    <DT><A HREF="https://top.example/" ADD_DATE="1700000000">Top</A>
    <DT><A HREF="place:sort=8&maxResults=10">Most Visited</A>
    <DT><H3 ADD_DATE="1700000000">Work</H3>
    <DL><p>
        <DT><A HREF="https://a.example/" TAGS="alpha,beta">A &amp; co</A>
        <DT><H3>News</H3>
        <DL><p>
            <DT><A HREF="https://b.example/">B</A>
            <DT><A HREF="https://known.example/">Known</A>
        </DL><p>
    </DL><p>
    <DT><H3>Work</H3>
    <DL><p>
        <DT><A HREF="https://a.example/">A again</A>
        <DT><H3>News</H3>
        <DL><p>
            <DT><A HREF="https://b.example/">B again</A>
        </DL><p>
    </DL><p>
</DL><p>
)";

// folders x perFolder bookmarks, enough for many progress reports.
QByteArray bigNetscape(int folders, int perFolder)
{
    // Each folder holds perFolder entries whose addresses are built from folder and entry index,
    // so no two merge and all folders*perFolder bookmarks are created.
    QByteArray out = "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n<DL><p>\n";
    for (int f = 0; f < folders; ++f) {
        out += "<DT><H3>Folder" + QByteArray::number(f) + "</H3>\n<DL><p>\n";
        for (int i = 0; i < perFolder; ++i)
            out += "<DT><A HREF=\"https://f" + QByteArray::number(f) + ".example/" + QByteArray::number(i)
                + "\" ADD_DATE=\"1700000000\">Bookmark " + QByteArray::number(i) + "</A>\n";
        out += "</DL><p>\n";
    }
    return out + "</DL><p>\n";
}

// Label texts in list order, so a whole statistics column is compared at once.
QStringList texts(const QList<QLabel *> &labels)
{
    QStringList out;
    for (const QLabel *l : labels)
        out << l->text();
    return out;
}

// The values of importStatistics as strings, in caption order, so the dialog's labels can be
// matched against the store's counters.
QStringList numbers(const TImportCounters &c)
{
    QStringList out;
    for (const auto &s : importStatistics(c))
        out << QString::number(s.second);
    return out;
}

// Walks ids 1 up to and including the highest active bookmark id and counts those checkBMinBMs
// accepts.
int activeBookmarks(const TDM &dm)
{
    int n = 0;
    for (TId id = 1; id <= dm.getHighestAktivBMid(); ++id)
        n += dm.checkBMinBMs(id) ? 1 : 0;
    return n;
}

// Creates the folder, writes bytes, then sets the modification time so AutoSearch sees a chosen
// age; false if writing, opening or setting the time fails.
bool touch(const QString &path, const QByteArray &bytes, const QDateTime &modified)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (!writeWholeFile(path, bytes))
        return false;
    QFile f(path);
    return f.open(QIODevice::ReadWrite) && f.setFileTime(modified, QFileDevice::FileModificationTime);
}
} // namespace

class tst_crkImport : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void sourceTypes_data();
    void sourceTypes();
    void captionsBrowserChoiceAndPaths();
    void netscapeImportShowsStatistics();
    void abortWhileReading_data();
    void abortWhileReading();
    void failedBackupImportsNothing_data();
    void failedBackupImportsNothing();
    void ownDataFile();
    void operaImportWithClosingNote();
    void powerMarksRatingsFollowTheCheckBox_data();
    void powerMarksRatingsFollowTheCheckBox();
    void autoSearch_data();
    void autoSearch();
    void autoSearchChromiumAndFavorites();
    void powerMarksHintsFirst();
    void modalEntry();

private:
    // The file named in LastLoadedFile; the BackupOnImport name is derived from it and the
    // own-file and places browse dialogs start in its folder.
    QString dataPath() const { return m_dir->filePath(u"appdata/Zorbith/bookmarks.xzbt"_s); }
    // Home folder handed to AutoSearch, so only files the test makes are found.
    QString home() const { return m_dir->filePath(u"home"_s); }
    // Sets the source type before showing, so the showing already uses that type.
    void show(TImportSource type);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TestHooks> m_hooks;
    std::unique_ptr<FakeMessages> m_msgs;
    std::unique_ptr<TDM> m_dm;
    std::unique_ptr<TAppData> m_app;
    // Built last in init and freed first in cleanup, since it is made from m_app, which is made
    // from m_dm.
    std::unique_ptr<TfrmImport> m_dlg;
};

void tst_crkImport::init()
{
    // A warning matching either text fails the current test.
    QTest::failOnWarning(QRegularExpression(u"Text not found|Property table"_s));
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QDir(m_dir->path()).mkpath(u"appdata/Zorbith"_s);
    QDir(m_dir->path()).mkpath(u"home"_s);
    // The ini path lies in the temporary folder, so writeOption stores options there.
    m_hooks = std::make_unique<TestHooks>(m_dir->filePath(u"appdata/Zorbith/Zorbith.ini"_s));
    // Preset answers are dropped again when the hooks reset, so unused answers of one test cannot
    // reach the next.
    m_hooks->alsoReset([] { FileDialogs::clearPresetAnswers(); });
    m_msgs = std::make_unique<FakeMessages>();
    // failedBackupImportsNothing overrides this with a path whose folder does not exist.
    writeOption(u"LastLoadedFile"_s, dataPath());
    m_dm = std::make_unique<TDM>();
    m_app = std::make_unique<TAppData>(*m_dm);
    m_app->paths.appDataFolder = m_dir->filePath(u"appdata/"_s);
    m_app->paths.programFolder = m_dir->filePath(u"prog/"_s);
    // Lets the backup before each import be written; failedBackupImportsNothing turns it off for
    // one row.
    m_app->saveEnabled = true;
    // modalEntry checks this is false while the modal dialog runs and true again after.
    m_app->commandsAccepted = true;
    FileDialogs::clearPresetAnswers();
    // Discards requests recorded earlier, so takeAsked in a test sees only its own browse dialogs.
    FileDialogs::takeAsked();
    m_dlg = std::make_unique<TfrmImport>(*m_app);
    // The search covers only the temporary home, with an empty configHome.
    m_dlg->autoSearchEnv = TAutoSearchEnv {home(), {}};
}

void tst_crkImport::cleanup()
{
    // Freed in the reverse order of creation.
    m_dlg.reset();
    m_app.reset();
    m_dm.reset();
    m_msgs.reset();
    m_hooks.reset();
    m_dir.reset();
}

void tst_crkImport::show(TImportSource type)
{
    m_dlg->setImportType(type);
    m_dlg->show();
}

// One row per source type; the number is the TImportSource value, and 6 has no row.
void tst_crkImport::sourceTypes_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("tag");
    QTest::addColumn<bool>("autoSearch");
    QTest::addColumn<bool>("browserChoice");
    QTest::addColumn<bool>("folderPicker");
    QTest::addColumn<QString>("browseTitle");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<bool>("fromLastLoaded");

    // Favorites picks a folder, so it has no filter and no file name.
    QTest::newRow("1 Favorites") << 1 << u"Zorbith - Import Favorites"_s << u"fromIE"_s << true << false << true
                                 << u"Internet Explorer Favorites"_s << QString() << QString() << false;
    QTest::newRow("2 Netscape") << 2 << u"Zorbith - Import Netscape/Mozilla bookmarks"_s << u"fromFirefox"_s << true
                                << true << false << u"Netscape/Mozilla bookmark file"_s
                                << u"HTML files (*.htm *.html)"_s << u"bookmarks.html"_s << false;
    QTest::newRow("3 Opera") << 3 << u"Zorbith - Import Opera bookmarks"_s << u"fromOpera"_s << true << false << false
                             << u"Opera bookmark file"_s << u"Opera adr files (*.adr)"_s << u"opera6.adr"_s << false;
    QTest::newRow("4 PowerMarks") << 4 << u"Zorbith - Import Powermarks bookmarks"_s << u"fromPowermarks"_s << false
                                  << false << false << u"Powermarks Netscape format export file"_s
                                  << u"HTML files (*.htm *.html)"_s << QString() << false;
    // The own-file and places rows start browsing in the folder of the last loaded data file, not
    // of the path in the box.
    QTest::newRow("5 own data") << 5 << u"Zorbith - Import *.xcrk or Zorbith file"_s << u"ImportedZorbith"_s << false
                                << false << false << u"crannock/Zorbith XML format file"_s
                                << u"Zorbith files (*.xzbt);;crannock files (*.xcrk);;Zorbith format (TagsAsText) "
                                   "(*.xml);;All files (*)"_s
                                << u"bookmarks.xzbt"_s << true;
    QTest::newRow("7 places") << 7 << u"Zorbith - Import Bookmarks from places.sqlite"_s << u"fromFirefoxPlaces"_s
                              << true << false << false << u"Firefox places database (places.sqlite)"_s
                              << u"SQlite files (*.sqlite)"_s << u"places.sqlite"_s << true;
    QTest::newRow("8 Chromium") << 8 << u"Zorbith - Import Chromium-family bookmarks"_s << u"fromChromium"_s << true
                                << false << false << u"Bookmarks file of a Chromium-family browser (Bookmarks)"_s
                                << u"Chromium bookmarks (Bookmarks);;All files (*)"_s << u"Bookmarks"_s << false;
}

void tst_crkImport::sourceTypes()
{
    QFETCH(int, type);
    QFETCH(QString, title);
    QFETCH(QString, tag);
    QFETCH(bool, autoSearch);
    QFETCH(bool, browserChoice);
    QFETCH(bool, folderPicker);
    QFETCH(QString, browseTitle);
    QFETCH(QString, filter);
    QFETCH(QString, fileName);
    QFETCH(bool, fromLastLoaded);

    show(TImportSource(type));
    QCOMPARE(m_dlg->windowTitle(), title);
    QCOMPARE(m_dlg->Edit_addKW->text(), tag);
    // PowerMarks first shows its hints panel; OK must be clicked before the import panel and its
    // buttons become visible.
    if (type == 4)
        m_dlg->Bttn_PMwarnungOK->click();
    QCOMPARE(m_dlg->Bttn_AutoSearch->isVisible(), autoSearch);
    QCOMPARE(m_dlg->CmbBx_SourceBrowser->isVisible(), browserChoice);

    // The browse dialog starts in the folder of the path in the box, or of the last loaded data file.
    const QString entered = m_dir->filePath(u"some/folder/x.html"_s);
    m_dlg->Edit_ImportSourcePfad->setText(entered);
    const QString chosen = m_dir->filePath(u"chosen/source"_s);
    // The first browse takes chosen; the empty second answer acts as Cancel.
    FileDialogs::presetAnswers({chosen, QString()});
    m_dlg->LMDDckBttn_ImportSourcePfad->click();
    QCOMPARE(m_dlg->Edit_ImportSourcePfad->text(), chosen);
    m_dlg->LMDDckBttn_ImportSourcePfad->click(); // cancelled: the box keeps the path
    QCOMPARE(m_dlg->Edit_ImportSourcePfad->text(), chosen);

    // takeAsked empties the record, so both requests are read from this one list.
    const QList<TFileDialogRequest> asked = FileDialogs::takeAsked();
    QCOMPARE(asked.size(), 2);
    const TFileDialogRequest &r = asked.first();
    QCOMPARE(r.kind, folderPicker ? TFileDialogRequest::Kind::Folder : TFileDialogRequest::Kind::Open);
    QCOMPARE(r.title, browseTitle);
    QCOMPARE(r.filter, filter);
    QCOMPARE(r.fileName, fileName);
    // The first browse starts from the folder of the path typed into the box.
    QCOMPARE(r.folder, fromLastLoaded ? m_dir->filePath(u"appdata/Zorbith"_s) : m_dir->filePath(u"some/folder"_s));
    // The second starts from "chosen", the folder of what the first put in the box, unless the
    // type uses the last loaded data file both times.
    QCOMPARE(asked.at(1).folder, fromLastLoaded ? r.folder : m_dir->filePath(u"chosen"_s));
}

void tst_crkImport::captionsBrowserChoiceAndPaths()
{
    show(TImportSource::Netscape);
    // Captions come straight from importStatistics of empty counters, so their text and order stay
    // tied to that function.
    QStringList expected;
    for (const auto &s : importStatistics({}))
        expected << s.first;
    QCOMPARE(texts(m_dlg->statistikCaptions), expected);
    // Eight statistics, all zero before any import.
    QCOMPARE(texts(m_dlg->statistikValues), QStringList(8, u"0"_s));
    QCOMPARE(m_dlg->Edit_ImportSourcePfad->text(), u"(not found)"_s);
    QCOMPARE(m_dlg->Bttn_AutoSearch->text(), u"AutoSearch for Source"_s);
    QCOMPARE(m_dlg->Bttn_Importieren->text(), u"Import"_s);
    QCOMPARE(m_dlg->Bttn_Abort->text(), u"Abort"_s);
    QCOMPARE(m_dlg->Bttn_Abort->toolTip(), u"Abort running import\n(does NOT remove already imported items)"_s);
    QCOMPARE(m_dlg->Bttn_Close->text(), u"Close"_s);
    QCOMPARE(m_dlg->Bttn_Hilfe->text(), u"Help"_s);
    QCOMPARE(m_dlg->Lbl_BackupHinweis->text(), u"(Data before import saved to file with extension BackupOnImport)"_s);
    QVERIFY(m_dlg->Bttn_Importieren->isEnabled());
    QVERIFY(m_dlg->Bttn_Close->isEnabled());
    // Abort is enabled only while a reader runs.
    QVERIFY(!m_dlg->Bttn_Abort->isEnabled());

    // The browser entry decides the additional tag; every showing starts with the first entry.
    QCOMPARE(m_dlg->CmbBx_SourceBrowser->count(), 2);
    QCOMPARE(m_dlg->CmbBx_SourceBrowser->currentText(), u"Firefox"_s);
    m_dlg->CmbBx_SourceBrowser->setCurrentIndex(1);
    // setCurrentIndex alone does not emit activated, which Qt sends only for user choices, so the
    // signal is emitted by hand.
    Q_EMIT m_dlg->CmbBx_SourceBrowser->activated(1);
    // The tag is "from" followed by the entry's text.
    QCOMPARE(m_dlg->Edit_addKW->text(), u"fromMozilla (Netscape/Seamonkey)"_s);
    m_dlg->hide();
    m_dlg->show();
    // Showing again reset the combo box to its first entry, and the tag with it.
    QCOMPARE(m_dlg->Edit_addKW->text(), u"fromFirefox"_s);

    // Each source type keeps its own path.
    m_dlg->Edit_ImportSourcePfad->setText(u"/a/bookmarks.html"_s);
    m_dlg->setImportType(TImportSource::OwnFile);
    // OwnFile has no path of its own yet.
    QCOMPARE(m_dlg->Edit_ImportSourcePfad->text(), u"(not found)"_s);
    QCOMPARE(m_dlg->windowTitle(), u"Zorbith - Import *.xcrk or Zorbith file"_s);
    m_dlg->Edit_ImportSourcePfad->setText(u"/a/b.xzbt"_s);
    m_dlg->setImportType(TImportSource::Netscape);
    // Switching back restores the Netscape path, then the OwnFile one.
    QCOMPARE(m_dlg->Edit_ImportSourcePfad->text(), u"/a/bookmarks.html"_s);
    m_dlg->setImportType(TImportSource::OwnFile);
    QCOMPARE(m_dlg->Edit_ImportSourcePfad->text(), u"/a/b.xzbt"_s);
}

void tst_crkImport::netscapeImportShowsStatistics()
{
    // The store already holds one of the source's addresses, tagged Old, so the import has
    // something to merge with.
    StoreBuilder(*m_dm).bm(u"https://known.example/"_s, {u"Old"_s}, u"Known"_s);
    const QString source = writeTemp(m_dir->path(), u"bookmarks.html"_s, kNetscape);
    show(TImportSource::Netscape);
    // The browse dialog answers with the source file, which puts it into the path box.
    FileDialogs::presetAnswers({source});
    m_dlg->LMDDckBttn_ImportSourcePfad->click();
    m_dlg->Bttn_Importieren->click();

    // Six are read although the file has seven links: the place: query is skipped and reported in
    // the status text instead.
    QCOMPARE(m_dlg->lastResult().status, TImportStatus::Done);
    // read 6, created 3 (top, a, b), merged 2 (known, a again), ignored 1 (b again), folder tags Work and News,
    // both met twice, imported tags alpha and beta, the additional tag.
    QCOMPARE(
        texts(m_dlg->statistikValues), (QStringList {u"6"_s, u"3"_s, u"2"_s, u"1"_s, u"2"_s, u"2"_s, u"2"_s, u"1"_s}));
    QCOMPARE(m_dlg->Lbl_ImportStatus->text(),
        u"Import finished.\n1 saved searches of Firefox (\"place:\" addresses) skipped: they open only in Firefox."_s);
    // A finished import leaves the progress bar full.
    QCOMPARE(m_dlg->PrgrssBr_Import->value(), m_dlg->PrgrssBr_Import->maximum());
    QVERIFY(m_dlg->dataChanged());
    QVERIFY(m_dlg->Bttn_Importieren->isEnabled() && m_dlg->Bttn_Close->isEnabled());
    QVERIFY(!m_dlg->Bttn_Abort->isEnabled());

    const auto bms = bookmarksByUrl(*m_dm);
    QCOMPARE(bms.size(), 4);
    QCOMPARE(bms[u"https://top.example/"_s].tags, QStringList {u"fromFirefox"_s});
    // Both Work folders give Work; the later title "A again" does not replace the first, whose
    // entity is decoded.
    QCOMPARE(bms[u"https://a.example/"_s].tags, (QStringList {u"alpha"_s, u"beta"_s, u"fromFirefox"_s, u"Work"_s}));
    QCOMPARE(bms[u"https://a.example/"_s].title, u"A & co"_s);
    // Old from the store is kept beside the imported tags.
    QCOMPARE(bms[u"https://known.example/"_s].tags, (QStringList {u"fromFirefox"_s, u"News"_s, u"Old"_s, u"Work"_s}));
    // Work lies directly in the top list, so it becomes a TopTag; News lies inside Work.
    QVERIFY(m_dm->KW(tagId(*m_dm, u"Work"_s)).topTag);
    QVERIFY(!m_dm->KW(tagId(*m_dm, u"News"_s)).topTag);

    // The backup holds the store as it was before the import.
    TDM before;
    // Loading the backup into a separate store shows it holds only the bookmark that existed
    // before the import.
    QCOMPARE(before.xmlLoadData(true, TAppData::backupName(dataPath(), u".BackupOnImport"_s, 0), kNoId).status,
        TXmlLoadStatus::Loaded);
    QCOMPARE(bookmarksByUrl(before).keys(), QStringList {u"https://known.example/"_s});

    // The same file again: nothing new, the bookmarks that carry more tags than the source gives count as merged.
    m_dm->tagCountsDirty = false;
    m_dlg->Bttn_Importieren->click();
    // The flag was cleared just before, so this shows the second run itself marked the counts.
    QVERIFY(m_dm->tagCountsDirty); // the tag lists recount
    QCOMPARE(
        texts(m_dlg->statistikValues), (QStringList {u"6"_s, u"0"_s, u"2"_s, u"4"_s, u"0"_s, u"2"_s, u"0"_s, u"0"_s}));
    QCOMPARE(bookmarksByUrl(*m_dm).size(), 4);
    // Neither run raised a message.
    QVERIFY(m_msgs->keys().isEmpty());
}

void tst_crkImport::abortWhileReading_data()
{
    QTest::addColumn<bool>("byHiding");
    QTest::newRow("Abort button") << false;
    QTest::newRow("window hidden by the program") << true;
}

void tst_crkImport::abortWhileReading()
{
    QFETCH(bool, byHiding);
    // 30 folders of 100 bookmarks.
    constexpr int kTotal = 30 * 100;
    const QString source = writeTemp(m_dir->path(), u"big.html"_s, bigNetscape(30, 100));
    show(TImportSource::Netscape);
    m_dlg->Edit_ImportSourcePfad->setText(source);

    // Defaults are the opposite of what the checks expect, so they fail if the callback never ran.
    struct Seen
    {
        bool called = false, abortEnabled = false, importEnabled = true, closeEnabled = true, stillShown = false;
        int progress = 0;
        QString created;
    } seen;
    // A zero-delay timer fires only when events are processed, so it cannot run before the click
    // below starts the reader.
    QTimer::singleShot(0, m_dlg.get(), [&] {
        // Runs inside the reader, at its first progress report.
        seen.called = true;
        seen.abortEnabled = m_dlg->Bttn_Abort->isEnabled();
        seen.importEnabled = m_dlg->Bttn_Importieren->isEnabled();
        seen.closeEnabled = m_dlg->Bttn_Close->isEnabled();
        seen.progress = m_dlg->PrgrssBr_Import->value();
        // Index 1 is the created count, already above zero mid-run.
        seen.created = m_dlg->statistikValues.at(1)->text();
        // Reject, close and Escape are each tried while the reader runs; stillShown shows none of
        // them closed the dialog.
        m_dlg->reject();
        m_dlg->close();
        QTest::keyClick(m_dlg.get(), Qt::Key_Escape);
        seen.stillShown = m_dlg->isVisible();
        // Either path must stop the reader: hiding the window from code or pressing Abort.
        if (byHiding)
            m_dlg->hide();
        else
            m_dlg->Bttn_Abort->click();
    });
    m_dlg->Bttn_Importieren->click();

    QVERIFY(seen.called);
    QVERIFY(seen.abortEnabled);
    QVERIFY(!seen.importEnabled);
    QVERIFY(!seen.closeEnabled);
    QVERIFY(seen.stillShown);
    QVERIFY(seen.progress > 0);
    QVERIFY(seen.created.toInt() > 0);

    QCOMPARE(m_dlg->lastResult().status, TImportStatus::Aborted);
    const int created = m_dm->importCounters.bmCreated;
    // Some but not all 3000 were created, so the abort cut the run short; the count is printed on
    // failure.
    QVERIFY2(created > 0 && created < kTotal, qPrintable(QString::number(created)));
    // Every counted bookmark exists, and storeConsistent finds no half-written entry.
    QCOMPARE(activeBookmarks(*m_dm), created);
    QString why;
    QVERIFY2(storeConsistent(*m_dm, &why), qPrintable(why));
    // The labels show the counters as they stood when the run stopped.
    QCOMPARE(texts(m_dlg->statistikValues), numbers(m_dm->importCounters));
    QCOMPARE(m_dlg->Lbl_ImportStatus->text(), u"Import aborted. The bookmarks imported so far are kept."_s);
    QVERIFY(m_dlg->Bttn_Importieren->isEnabled() && m_dlg->Bttn_Close->isEnabled());
    QVERIFY(!m_dlg->Bttn_Abort->isEnabled());
    QVERIFY(m_dlg->dataChanged());

    // The rest comes with the next run; what the first one took is recognised.
    if (byHiding)
        m_dlg->show();
    // The second run reads all 3000 again.
    m_dlg->Bttn_Importieren->click();
    QCOMPARE(m_dlg->lastResult().status, TImportStatus::Done);
    QCOMPARE(activeBookmarks(*m_dm), kTotal);
    // Those made in the first run are now met as present and counted as ignored, so created plus
    // ignored is 3000.
    QCOMPARE(m_dm->importCounters.bmCreated, kTotal - created);
    QCOMPARE(m_dm->importCounters.bmIgnored, created);
    // Close is enabled again and hides the dialog.
    m_dlg->Bttn_Close->click();
    QVERIFY(!m_dlg->isVisible());
}

void tst_crkImport::failedBackupImportsNothing_data()
{
    QTest::addColumn<bool>("folderMissing");
    QTest::addColumn<QStringList>("messages");
    // A LastLoadedFile in a missing folder makes the backup save fail with this message.
    QTest::newRow("data folder missing") << true << QStringList {u"msgCouldNotSaveDirNotFound"_s};
    // With saving disabled the backup is refused without a message.
    QTest::newRow("saving disabled after a failed load") << false << QStringList();
}

void tst_crkImport::failedBackupImportsNothing()
{
    QFETCH(bool, folderMissing);
    QFETCH(QStringList, messages);
    if (folderMissing)
        writeOption(u"LastLoadedFile"_s, m_dir->filePath(u"nowhere/b.xzbt"_s));
    else
        m_app->saveEnabled = false;
    StoreBuilder(*m_dm).bm(u"https://known.example/"_s, {u"Old"_s});
    // Cleared so the check below shows the failed import did not mark counts for recount.
    m_dm->tagCountsDirty = false;
    // Kept so the check below proves no tag was created.
    const TId highestTag = m_dm->getHighestAktivKWid();
    const QString source = writeTemp(m_dir->path(), u"bookmarks.html"_s, kNetscape);
    show(TImportSource::Netscape);
    m_dlg->Edit_ImportSourcePfad->setText(source);
    m_dlg->Bttn_Importieren->click();

    // The import stops before reading when the backup cannot be written.
    QCOMPARE(m_dlg->lastResult().status, TImportStatus::BackupFailed);
    QCOMPARE(m_msgs->keys(), messages);
    QCOMPARE(m_dlg->Lbl_ImportStatus->text(),
        u"Nothing imported: the data could not be saved to the BackupOnImport file first."_s);
    QCOMPARE(activeBookmarks(*m_dm), 1);
    QCOMPARE(m_dm->getHighestAktivKWid(), highestTag); // not even the additional tag
    QCOMPARE(tagId(*m_dm, u"fromFirefox"_s), kNoId);
    QCOMPARE(texts(m_dlg->statistikValues), QStringList(8, u"0"_s));
    // Nothing changed, so the dialog reports no data change.
    QVERIFY(!m_dlg->dataChanged());
    QVERIFY(!m_dm->tagCountsDirty);
    QVERIFY(m_dlg->Bttn_Importieren->isEnabled() && m_dlg->Bttn_Close->isEnabled());
    QVERIFY(!m_dlg->Bttn_Abort->isEnabled());
}

void tst_crkImport::ownDataFile()
{
    // Written inside its own scope, so the second store is gone before the import starts.
    const QString source = m_dir->filePath(u"other.xzbt"_s);
    {
        TDM other;
        StoreBuilder b(other);
        b.bm(u"https://x1.example/"_s, {u"a"_s}, u"X1"_s);
        b.bm(u"https://x2.example/"_s, {u"a"_s, u"b"_s}, u"X2"_s);
        b.bm(u"https://x3.example/"_s, {}, u"X3"_s);
        // Three bookmarks; the first shares address and tag with the store below.
        QVERIFY(other.xmlSaveData(false, source).ok);
    }
    StoreBuilder(*m_dm).bm(u"https://x1.example/"_s, {u"a"_s}, u"X1"_s);
    show(TImportSource::OwnFile);
    FileDialogs::presetAnswers({source});
    m_dlg->LMDDckBttn_ImportSourcePfad->click();
    // Own data files are browsed from the folder of LastLoadedFile.
    QCOMPARE(FileDialogs::takeAsked().at(0).folder, m_dir->filePath(u"appdata/Zorbith"_s));
    m_dlg->Bttn_Importieren->click();

    QCOMPARE(m_dlg->lastResult().status, TImportStatus::Done);
    // read 3, created x2 and x3, x1 merged (it gets the additional tag), tag b imported, ImportedZorbith added.
    QCOMPARE(
        texts(m_dlg->statistikValues), (QStringList {u"3"_s, u"2"_s, u"1"_s, u"0"_s, u"0"_s, u"0"_s, u"1"_s, u"1"_s}));
    const auto bms = bookmarksByUrl(*m_dm);
    QCOMPARE(bms.size(), 3);
    // x1 gains only the additional tag; its tag a is kept.
    QCOMPARE(bms[u"https://x1.example/"_s].tags, (QStringList {u"a"_s, u"ImportedZorbith"_s}));
    QCOMPARE(bms[u"https://x2.example/"_s].tags, (QStringList {u"a"_s, u"b"_s, u"ImportedZorbith"_s}));
    QCOMPARE(bms[u"https://x3.example/"_s].tags, QStringList {u"ImportedZorbith"_s});
    // A backup is written before an own-file import too.
    QVERIFY(QFile::exists(TAppData::backupName(dataPath(), u".BackupOnImport"_s, 0)));
    QVERIFY(m_dlg->dataChanged());

    // A file that is no data file: reported in the dialog, nothing imported, the additional tag gone again.
    const QString broken = writeTemp(m_dir->path(), u"broken.xzbt"_s, "<zorbithBookmarks><bookmark");
    m_dlg->Edit_ImportSourcePfad->setText(broken);
    // A new additional tag for this run, to check it is removed when reading fails.
    m_dlg->Edit_addKW->setText(u"fromBroken"_s);
    m_dlg->Bttn_Importieren->click();
    QCOMPARE(m_dlg->lastResult().status, TImportStatus::ReadError);
    QVERIFY(m_dlg->Lbl_ImportStatus->text().startsWith(u"Could not read the source: "_s));
    // The store keeps the three bookmarks of the first import.
    QCOMPARE(bookmarksByUrl(*m_dm).size(), 3);
    QCOMPARE(tagId(*m_dm, u"fromBroken"_s), kNoId);
}

void tst_crkImport::operaImportWithClosingNote()
{
    // Folder Work holds one link, a folder marked TRASH FOLDER=YES holds another; each "-" line
    // closes a folder.
    const QString source = writeTemp(m_dir->path(), u"opera6.adr"_s,
        "Opera Hotlist version 2.0\r\n\r\n#FOLDER\r\n\tNAME=Work\r\n\r\n#URL\r\n\tNAME=A\r\n"
        "\tURL=https://a.example/\r\n\r\n-\r\n#FOLDER\r\n\tNAME=Trash\r\n\tTRASH FOLDER=YES\r\n\r\n"
        "#URL\r\n\tNAME=Old\r\n\tURL=https://old.example/\r\n\r\n-\r\n");
    show(TImportSource::Opera);
    m_dlg->Edit_ImportSourcePfad->setText(source);
    m_dlg->Bttn_Importieren->click();
    QCOMPARE(m_dlg->lastResult().status, TImportStatus::Done);
    // The trashed bookmark is left out and counted in the closing note.
    QCOMPARE(
        m_dlg->Lbl_ImportStatus->text(), u"Import finished.\nOpera's trash folder was skipped (1 bookmarks in it)."_s);
    // One bookmark read: the trashed one does not count.
    QCOMPARE(texts(m_dlg->statistikValues).first(), u"1"_s);
    QCOMPARE(bookmarksByUrl(*m_dm).value(u"https://a.example/"_s).tags, (QStringList {u"fromOpera"_s, u"Work"_s}));
    // Opera imports also save a backup first.
    QVERIFY(QFile::exists(TAppData::backupName(dataPath(), u".BackupOnImport"_s, 0)));
    QVERIFY(m_dlg->dataChanged());
}

void tst_crkImport::powerMarksRatingsFollowTheCheckBox_data()
{
    QTest::addColumn<bool>("checked");
    QTest::newRow("checked") << true;
    QTest::newRow("unchecked") << false;
}

void tst_crkImport::powerMarksRatingsFollowTheCheckBox()
{
    QFETCH(bool, checked);
    // One link whose mdata comment carries 7 in its last field; the checked case expects Rating7
    // from it.
    const QString source = writeTemp(m_dir->path(), u"pm.html"_s,
        "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n<!--Powermarks Format 3.5-->\n<DL><p>\n"
        "<DT><A HREF=\"https://a.example/\">A</A>\n<DD><!--mdata=[x][0][0][0][0][0][0][0][0][0][0][7]--><BR>\n");
    show(TImportSource::PowerMarks);
    // The checkbox is set while the hints panel is shown, then OK opens the import panel.
    m_dlg->ChkBx_Ratings2Tags->setChecked(checked);
    m_dlg->Bttn_PMwarnungOK->click();
    m_dlg->Edit_ImportSourcePfad->setText(source);
    m_dlg->Bttn_Importieren->click();
    QCOMPARE(m_dlg->lastResult().status, TImportStatus::Done);
    // Unchecked, only the additional tag remains.
    QCOMPARE(bookmarksByUrl(*m_dm).value(u"https://a.example/"_s).tags,
        checked ? (QStringList {u"fromPowermarks"_s, u"Rating7"_s}) : QStringList {u"fromPowermarks"_s});
}

void tst_crkImport::autoSearch_data()
{
    QTest::addColumn<QStringList>("files"); // relative to the home folder; the later ones are newer
    QTest::addColumn<QString>("chosen"); // relative; empty: not found
    // True when more than one candidate competed, which raises msgMehrereBMfiles.
    QTest::addColumn<bool>("several");
    QTest::addColumn<QStringList>("reportHas");

    // The ini names p1.default "default" and p2.work "work"; it is listed first in each row, so
    // later files are newer.
    const QString ini = u".mozilla/firefox/profiles.ini"_s;
    // Nothing found: the box shows "(Sorry, not found)" and the report says so.
    QTest::newRow("nothing") << QStringList() << QString() << false << QStringList {u"No bookmark files of Firefox"_s};
    QTest::newRow("one profile") << QStringList {ini, u".mozilla/firefox/p1.default/bookmarks.html"_s}
                                 << u".mozilla/firefox/p1.default/bookmarks.html"_s << false
                                 << QStringList {u"Found in the browsers' folders:"_s,
                                        u"Firefox (default): "_s
                                            + u"HOME/.mozilla/firefox/p1.default/bookmarks.html  (chosen)"_s};
    // p2.work's file is an hour newer than p1's, so it is chosen and the several-files message
    // appears.
    QTest::newRow("two profiles, the newer wins")
        << QStringList {ini, u".mozilla/firefox/p1.default/bookmarks.html"_s,
               u".mozilla/firefox/p2.work/bookmarks.html"_s}
        << u".mozilla/firefox/p2.work/bookmarks.html"_s << true
        << QStringList {u"Firefox (default): HOME/.mozilla/firefox/p1.default/bookmarks.html\n"_s,
               u"Firefox (work): HOME/.mozilla/firefox/p2.work/bookmarks.html  (chosen)"_s};
    // The places database and the Chromium Bookmarks file are listed with hints on where those
    // browsers keep bookmarks, but none is chosen for the Netscape source.
    QTest::newRow("only places and Chromium")
        << QStringList {ini, u".mozilla/firefox/p1.default/places.sqlite"_s, u".config/chromium/Default/Bookmarks"_s}
        << QString() << false
        << QStringList {u"Firefox (default): HOME/.mozilla/firefox/p1.default/places.sqlite\n"_s,
               u"Chromium (Default): HOME/.config/chromium/Default/Bookmarks\n"_s,
               u"Firefox keeps its bookmarks in places.sqlite"_s, u"Chromium, Chrome, Edge, Brave and Vivaldi keep"_s};
}

void tst_crkImport::autoSearch()
{
    QFETCH(QStringList, files);
    QFETCH(QString, chosen);
    QFETCH(bool, several);
    QFETCH(QStringList, reportHas);
    const QByteArray ini = "[Profile0]\nName=default\nIsRelative=1\nPath=p1.default\n\n"
                           "[Profile1]\nName=work\nIsRelative=1\nPath=p2.work\n";
    // Each file is one hour newer than the one listed before it.
    QDateTime t(QDate(2025, 5, 1), QTime(10, 0));
    for (const QString &f : files) {
        // Files ending in .ini get the two-profile text, all others one byte.
        QVERIFY(touch(QDir(home()).filePath(f), f.endsWith(u".ini"_s) ? ini : QByteArray("x"), t));
        t = t.addSecs(3600);
    }
    show(TImportSource::Netscape);
    m_dlg->Bttn_AutoSearch->click();

    // An empty expected path means the box must show "(Sorry, not found)".
    QCOMPARE(m_dlg->Edit_ImportSourcePfad->text(),
        chosen.isEmpty() ? u"(Sorry, not found)"_s : QDir(home()).filePath(chosen));
    QCOMPARE(m_msgs->keys(), several ? QStringList {u"msgMehrereBMfiles"_s} : QStringList());
    QVERIFY(m_dlg->Memo_AutoSearch->isVisible());
    const QString report = m_dlg->Memo_AutoSearch->toPlainText();
    // part is a copy, so replacing HOME with home() leaves the data row unchanged.
    for (QString part : reportHas) {
        part.replace(u"HOME"_s, home());
        QVERIFY2(report.contains(part), qPrintable(report));
    }
}

void tst_crkImport::autoSearchChromiumAndFavorites()
{
    QDateTime t(QDate(2025, 5, 1), QTime(10, 0));
    // Brave at t, Chrome a minute later, places two minutes later: the places file is newest but
    // no Bookmarks file, so Chrome's wins.
    QVERIFY(touch(QDir(home()).filePath(u".config/BraveSoftware/Brave-Browser/Default/Bookmarks"_s), "{}", t));
    QVERIFY(touch(QDir(home()).filePath(u".config/google-chrome/Profile 1/Bookmarks"_s), "{}", t.addSecs(60)));
    QVERIFY(touch(QDir(home()).filePath(u".mozilla/firefox/p1/places.sqlite"_s), "x", t.addSecs(120)));
    show(TImportSource::Chromium);
    m_dlg->Bttn_AutoSearch->click();
    QCOMPARE(
        m_dlg->Edit_ImportSourcePfad->text(), QDir(home()).filePath(u".config/google-chrome/Profile 1/Bookmarks"_s));
    QCOMPARE(m_msgs->keys(), QStringList {u"msgMehrereBMfiles"_s});
    const QString report = m_dlg->Memo_AutoSearch->toPlainText();
    QVERIFY2(report.contains(u"Brave (Default): "_s), qPrintable(report));
    // With Bookmarks files found, the report has no hint about their file name.
    QVERIFY2(!report.contains(u"keep their bookmarks in a file named"_s), qPrintable(report));

    // Favorites: the folder of a Windows user under Wine fills the empty path box when the dialog is shown.
    QVERIFY(QDir().mkpath(QDir(home()).filePath(u".wine/drive_c/users/ann/Favorites"_s)));
    // Two user folders under Wine; the test expects ann's, not Public's.
    QVERIFY(QDir().mkpath(QDir(home()).filePath(u".wine/drive_c/users/Public/Favorites"_s)));
    // Showing with the Favorites type fills the box, since that type's path is still empty.
    m_dlg->hide();
    show(TImportSource::Favorites);
    QCOMPARE(m_dlg->Edit_ImportSourcePfad->text(), QDir(home()).filePath(u".wine/drive_c/users/ann/Favorites"_s));
}

void tst_crkImport::powerMarksHintsFirst()
{
    show(TImportSource::PowerMarks);
    QVERIFY(m_dlg->Pnl_PMwarnung->isVisible());
    QVERIFY(!m_dlg->Pnl_Import->isVisible());
    QVERIFY(m_dlg->Lbl_PMwarnung->text().contains(u"Some hints before importing from Powermarks"_s));
    QCOMPARE(m_dlg->ChkBx_Ratings2Tags->text(), u"Create tags like \"Rating1\" from ratings in Powermarks"_s);
    // The ratings checkbox starts checked.
    QVERIFY(m_dlg->ChkBx_Ratings2Tags->isChecked());
    m_dlg->Bttn_PMwarnungOK->click();
    QVERIFY(!m_dlg->Pnl_PMwarnung->isVisible());
    QVERIFY(m_dlg->Pnl_Import->isVisible());

    // Every showing starts with the hints; Cancel closes the dialog.
    m_dlg->hide();
    m_dlg->show();
    QVERIFY(m_dlg->Pnl_PMwarnung->isVisible());
    m_dlg->Bttn_PMwarnungCancel->click();
    // Cancel on the hints hides the dialog with result Rejected.
    QVERIFY(!m_dlg->isVisible());
    QCOMPARE(m_dlg->result(), int(QDialog::Rejected));

    m_dlg->setImportType(TImportSource::Netscape);
    m_dlg->show();
    // Other source types skip the hints panel.
    QVERIFY(!m_dlg->Pnl_PMwarnung->isVisible());
    QVERIFY(m_dlg->Pnl_Import->isVisible());
}

void tst_crkImport::modalEntry()
{
    const QString source = writeTemp(m_dir->path(), u"bookmarks.html"_s, kNetscape);
    // Starts true so the check below fails if the callback never ran.
    bool acceptedInside = true;
    QString title;
    // runImportDialog runs its own modal loop; the zero-delay timer lets the test act inside it,
    // where activeModalWidget is the dialog.
    QTimer::singleShot(0, this, [&] {
        auto *dlg = qobject_cast<TfrmImport *>(QApplication::activeModalWidget());
        QVERIFY(dlg);
        // Read while the modal dialog runs, when commandsAccepted must be false.
        acceptedInside = m_app->commandsAccepted;
        title = dlg->windowTitle();
        dlg->Edit_ImportSourcePfad->setText(source);
        dlg->Bttn_Importieren->click();
        // Close ends the modal loop so runImportDialog returns.
        dlg->Bttn_Close->click();
    });
    // True because the import changed the data.
    QVERIFY(runImportDialog(nullptr, *m_app, TImportSource::Netscape));
    QVERIFY(!acceptedInside);
    QCOMPARE(title, u"Zorbith - Import Netscape/Mozilla bookmarks"_s);
    QVERIFY(m_app->commandsAccepted);
    // Four bookmarks from kNetscape, as in netscapeImportShowsStatistics.
    QCOMPARE(bookmarksByUrl(*m_dm).size(), 4);

    // Closed without importing: nothing changed.
    QTimer::singleShot(0, this, [&] {
        auto *dlg = qobject_cast<TfrmImport *>(QApplication::activeModalWidget());
        QVERIFY(dlg);
        dlg->Bttn_Close->click();
    });
    // Closed without importing, runImportDialog returns false.
    QVERIFY(!runImportDialog(nullptr, *m_app, TImportSource::OwnFile));
    // commandsAccepted is restored after the dialog in both cases.
    QVERIFY(m_app->commandsAccepted);
}

// QTEST_MAIN makes a QApplication, which the widgets need.
QTEST_MAIN(tst_crkImport)
#include "tst_crkImport.moc"
