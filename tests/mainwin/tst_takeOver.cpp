// Taking over bookmarks and the properties dialog, driven by component names on the offscreen platform.
#include "app/crkAppData.h"
#include "app/crkTools.h"
#include "app/crkTools_drop.h"
#include "app/crkTools_link.h"
#include "base/zbtOptions.h"
#include "mainwin/crkMain.h"
#include "mainwin/crkProps.h"
#include "support/zbtTestSupport.h"
#include "tagsui/frmeTags.h"
#include "tagsui/zbtTagList.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {
// Answers the window's browser link queries from the pages array, which each test fills by slot
// number before assigning it to browserLinks.
class FakeBrowserLinks final : public IBrowserLinks
{
public:
    // Indexed by slot number 0 to 6; slots a test does not set keep their default-constructed
    // TLinkSlot.
    std::array<TLinkSlot, 7> pages;
    void readURLsFromBrowsers(std::array<TLinkSlot, 7> &slots) override
    {
        // Copies only slots 1 to 5, so whatever the caller already holds in slots 0 and 6 is left
        // as it was.
        for (int i = 1; i <= 5; ++i)
            slots[size_t(i)] = pages[size_t(i)];
    }
    bool readURLFromBrowser(int slot, TLinkSlot &link) override
    {
        // Copies the slot even when it is inactive; the caller learns from the return value
        // whether the copied link may be used.
        link = pages[size_t(slot)];
        return link.active;
    }
};

// Builds drag data the way a browser offers a link: "url\ntitle" as raw UTF-16 code units (two
// bytes each, e.g. 11 characters give 22 bytes) under text/x-moz-url, plus the URL list. The
// caller owns the returned object.
QMimeData *mozUrl(const QString &url, const QString &title)
{
    auto *m = new QMimeData;
    const QString s = url + u'\n' + title;
    m->setData(u"text/x-moz-url"_s,
        QByteArray(reinterpret_cast<const char *>(s.utf16()), s.size() * qsizetype(sizeof(char16_t))));
    m->setUrls({QUrl(url)});
    return m;
}
} // namespace

class tst_takeOver : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs once, before all tests.
    void initTestCase();
    // Runs before each test and builds the data the test starts from; the window is created later
    // by showWindow.
    void init();
    // Runs after each test and tears down in reverse order of construction.
    void cleanup();

    void newEmptyBookmarkStoresWhatWasTyped();
    void noticesAndShownTags_data();
    void noticesAndShownTags();
    void descriptionChoiceStrip();
    void commentMerge_data();
    void commentMerge();
    void duplicateRefusedOwnAddressAccepted_data();
    void duplicateRefusedOwnAddressAccepted();
    void nextAndPrevious();
    void keyPreviewAndF12();
    void questionsKeepDialogOpen();
    void takeOverWhileDialogOpenChangesNothing();
    void commandWithoutAddressStoresNothing();
    void silentCommandMergesAndHints();
    void takeOverMenuEntries();
    void clipboardEntryAndBrowserEntry();
    void replaceWithClipboardAddress();
    void dropZoneAcceptsLinksOnly();
    void dropLinkDataFormats();
    void clipboardWindowAndCap();
    void showMainCommand();

private:
    void showWindow();
    // The properties dialog belongs to the main window, so this is valid only after showWindow.
    TfrmBMprops *dlg() { return m_w->frmBMprops(); }
    // Looks a dialog component up by object name. A missing name emits a warning, and the filter
    // set in initTestCase turns that warning into a failure.
    template <class T> T *c(const char *name)
    {
        T *w = dlg()->findChild<T *>(QString::fromLatin1(name));
        if (!w)
            qWarning("no component %s", name);
        return w;
    }
    // Runs f while the next modal properties dialog is open; closes it with Cancel if f left it open.
    void inDialog(std::function<void()> f);
    // Makes the bookmark's row the current and only selected row of the bookmark list, which is
    // what the properties action then opens.
    void selectBM(TId bm);
    // Returns kNoId when no stored bookmark has that title.
    TId bmByTitle(const QString &title) const;
    // Tag titles of a keyset, sorted so that comparisons do not depend on storage order.
    QStringList tagsOf(TId ks) const;
    // Returns nullptr when no action of the menu has that object name.
    QAction *menuItem(QMenu *m, const QString &name) const;

    // Members are declared in construction order; cleanup releases them in reverse so nothing
    // outlives what it refers to.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TestHooks> m_hooks;
    std::unique_ptr<FakeMessages> m_msgs;
    std::unique_ptr<FakeClock> m_clock;
    std::unique_ptr<TDM> m_dm;
    std::unique_ptr<TAppData> m_data;
    // The window is given references to the store and app data when it is built, which is why
    // cleanup releases it first.
    std::unique_ptr<TfrmMain> m_w;
    // Counts how often an inDialog callback actually reached the open dialog; tests compare it to
    // prove the dialog did or did not appear.
    int m_dialogRuns = 0;
};

void tst_takeOver::initTestCase()
{
    // Turns the lookup warning from c() and any "Text not found" warning into test failures.
    QTest::failOnWarning(QRegularExpression(u"Text not found|no component"_s));
}

void tst_takeOver::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // Points the hooks at an ini file inside the per-test temporary directory.
    m_hooks = std::make_unique<TestHooks>(m_dir->filePath(u"Zorbith.ini"_s));
    m_msgs = std::make_unique<FakeMessages>();
    // Fixes the clock at one moment so date fields can be compared exactly.
    m_clock = std::make_unique<FakeClock>(QDateTime(QDate(2026, 3, 14), QTime(18, 0)));
    m_dm = std::make_unique<TDM>();
    m_data = std::make_unique<TAppData>(*m_dm);
    // Starts in the accepting state; inDialog checks that it is off while the dialog is open, and
    // the first test checks that it is back on afterwards.
    m_data->commandsAccepted = true;
    // Two tags and three bookmarks: two tagged alpha and one tagged beta.
    StoreBuilder b(*m_dm);
    b.tag(u"alpha"_s);
    b.tag(u"beta"_s);
    b.bm(u"https://a.one"_s, {u"alpha"_s}, u"Zeta"_s);
    b.bm(u"https://a.two"_s, {u"alpha"_s}, u"Mid"_s);
    b.bm(u"https://b.one"_s, {u"beta"_s}, u"Beta one"_s);
    m_dialogRuns = 0;
    // Keeps clipboard text from an earlier test from turning into a take-over source.
    QGuiApplication::clipboard()->clear();
}

void tst_takeOver::cleanup()
{
    // The window goes first because it holds references to the store and app data.
    m_w.reset();
    m_data.reset();
    m_dm.reset();
    m_clock.reset();
    m_msgs.reset();
    m_hooks.reset();
    m_dir.reset();
}

void tst_takeOver::showWindow()
{
    // Built only now, so a test can change the store before the window reads it, as commentMerge
    // does.
    m_w = std::make_unique<TfrmMain>(*m_dm, *m_data);
    m_w->resize(1000, 600);
    m_w->show();
    // Keyboard and mouse input sent later needs a window that is really shown.
    QVERIFY(QTest::qWaitForWindowExposed(m_w.get()));
}

void tst_takeOver::inDialog(std::function<void()> f)
{
    // Polls until the modal loop runs the dialog (its first showing processes events before it is shown).
    auto *t = new QTimer(this);
    // Checks every 5 ms; the timer keeps firing inside the dialog's modal event loop.
    t->setInterval(5);
    // Takes f by value because the timer fires after inDialog has returned. References that f
    // captures from the test stay valid, since the triggering call blocks until the dialog closes.
    connect(t, &QTimer::timeout, this, [this, f, t] {
        // Waiting for both conditions skips the moment when the dialog is already visible but its
        // modal loop has not yet started.
        if (!dlg()->isVisible() || QApplication::activeModalWidget() != dlg())
            return;
        // Stops at the first run, so each inDialog call handles exactly one dialog.
        t->stop();
        t->deleteLater();
        ++m_dialogRuns;
        // The test's key clicks must reach the dialog, not the main window.
        dlg()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(dlg()));
        // A failed QVERIFY returns from the function it sits in. Inside this immediately called
        // lambda, a failure still falls through to the reject below, so the modal loop ends and
        // the test can report.
        [&] {
            QVERIFY(!m_data->commandsAccepted);
            f();
        }();
        // f may have closed the dialog itself with OK or Enter; otherwise Cancel closes it so the
        // blocked trigger returns.
        if (dlg()->isVisible())
            dlg()->reject();
    });
    t->start();
}

void tst_takeOver::selectBM(TId bm)
{
    // A negative row means the bookmark is not shown in the list, and the test fails here.
    const int row = m_w->frameBMs->model()->rowOfBM(bm);
    QVERIFY(row >= 0);
    const QModelIndex i = m_w->frameBMs->model()->index(row, 0);
    // ClearAndSelect with Rows replaces any earlier selection with the whole row.
    m_w->frameBMs->VTBMs->selectionModel()->setCurrentIndex(
        i, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

TId tst_takeOver::bmByTitle(const QString &title) const
{
    // Scans every id from 1 to the highest one and skips ids that are not in the store; the first
    // match wins.
    for (TId id = 1; id <= m_dm->getHighestAktivBMid(); ++id)
        if (m_dm->checkBMinBMs(id) && m_dm->BM(id).title == title)
            return id;
    return kNoId;
}

QStringList tst_takeOver::tagsOf(TId ks) const
{
    QStringList out;
    for (TId t : m_dm->getKWsOfKS(ks))
        out << m_dm->KW(t).title;
    out.sort();
    return out;
}

QAction *tst_takeOver::menuItem(QMenu *m, const QString &name) const
{
    // Compares object names, which stay the same while the visible text changes with the menu
    // kind.
    for (QAction *a : m->actions())
        if (a->objectName() == name)
            return a;
    return nullptr;
}

// ---- the dialog --------------------------------------------------------------------------------------

void tst_takeOver::newEmptyBookmarkStoresWhatWasTyped()
{
    showWindow();
    // Armed before the trigger, which blocks in the dialog's modal loop.
    inDialog([this] {
        QCOMPARE(dlg()->windowTitle(), u"Zorbith - properties of new bookmark"_s);
        // A new empty bookmark starts with this address prefilled.
        QCOMPARE(c<QLineEdit>("Edit_URL")->text(), u"http://www."_s);
        QCOMPARE(c<QLabel>("Lbl_DatumAngelegt")->text(), dateText(nowDate()));
        QVERIFY(c<QLabel>("Lbl_DatumLastcalled")->text().isEmpty());
        QVERIFY(!c<QWidget>("Pnl_TopHinweis")->isVisible());
        QVERIFY(!c<QWidget>("Pnl_schonDaWithDescrChoice")->isVisible());
        QVERIFY(!c<QPushButton>("Bttn_NextBM")->isVisible());
        QVERIFY(!c<QWidget>("Pnl_addData")->isVisible());
        QCOMPARE(dlg()->focusWidget(), c<QLineEdit>("Edit_Titel"));
        QTest::keyClicks(c<QLineEdit>("Edit_Titel"), u"Typed"_s);
        // The surrounding blanks are removed when the bookmark is stored, as the check on url
        // after closing shows.
        c<QLineEdit>("Edit_URL")->setText(u"  https://typed.example/  "_s);
        // The plain line break typed here is stored as CR LF.
        c<QPlainTextEdit>("Memo_Kommentar")->setPlainText(u"line 1\nline 2"_s);
        QTest::mouseClick(c<QPushButton>("Bttn_OK"), Qt::LeftButton);
        QVERIFY(!dlg()->isVisible());
    });
    m_w->Actn_NewBM->trigger();
    QCOMPARE(m_dialogRuns, 1);
    const TId id = bmByTitle(u"Typed"_s);
    QVERIFY(id > 0);
    QCOMPARE(m_dm->BM(id).url, u"https://typed.example/"_s);
    QCOMPARE(m_dm->BM(id).comment, u"line 1\r\nline 2"_s);
    QCOMPARE(m_dm->BM(id).created, nowDate());
    QCOMPARE(m_dm->BM(id).keysetID, kRootKS);
    QVERIFY(m_data->commandsAccepted);
    // The mode is checked after the dialog has closed, when the take-over is finished.
    QCOMPARE(m_w->BMpropsData.mode, quint8(pmNone)); // reset after the take-over
}

void tst_takeOver::noticesAndShownTags_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("notice");
    QTest::addColumn<bool>("red");
    QTest::addColumn<QStringList>("tags");
    QTest::newRow("stored, tags added") << u"<to url=\"https://a.one/\" tags=\"beta\"/>"_s
                                        << u"URL exists in database, editing existing bookmark. New tags were added."_s
                                        << true << QStringList {u"alpha"_s, u"beta"_s};
    // A title alone changes no tags, but the red notice still reports the existing bookmark.
    QTest::newRow("stored, no tags") << u"<to url=\"https://a.one\" title=\"x\"/>"_s
                                     << u"URL exists in database, editing existing bookmark."_s << true
                                     << QStringList {u"alpha"_s};
    // The leading + makes the tags additional ones. fresh is not in the store yet, but both tags
    // are shown and stored for the new bookmark.
    QTest::newRow("new, + tags") << u"<to url=\"https://new.example\" tags=\"+beta+fresh\"/>"_s
                                 << u"URL to assign additional tags to doesn't exist, creating new bookmark."_s << false
                                 << QStringList {u"beta"_s, u"fresh"_s};
}

void tst_takeOver::noticesAndShownTags()
{
    QFETCH(QString, command);
    QFETCH(QString, notice);
    QFETCH(bool, red);
    QFETCH(QStringList, tags);
    showWindow();
    inDialog([&] {
        QVERIFY(c<QWidget>("Pnl_TopHinweis")->isVisible());
        QCOMPARE(c<QLabel>("Lbl_TopHinweis")->text(), notice);
        QCOMPARE(c<QLabel>("Img_redTriangle")->isVisible(), red);
        QCOMPARE(c<QLabel>("Img_greenTriangle")->isVisible(), !red);
        QStringList shown;
        // Each row of the assign set is read by its first tag only.
        for (const TfilterZeile &z : m_dm->currentAssignSet.rows)
            shown << m_dm->KW(z.tags.first()).title;
        shown.sort();
        QCOMPARE(shown, tags);
        c<QPushButton>("Bttn_OK")->click();
    });
    m_w->takeOverCommand(command);
    QCOMPARE(m_dialogRuns, 1);
    // The text between the first and second double quote is the url attribute of every command in
    // the table.
    const TId id = m_dm->locateURL(command.section(u'"', 1, 1));
    QVERIFY(id > 0);
    QCOMPARE(tagsOf(m_dm->BM(id).keysetID), tags); // what the notice promised is what was stored
}

void tst_takeOver::descriptionChoiceStrip()
{
    showWindow();
    inDialog([this] {
        auto *strip = c<QWidget>("Pnl_schonDaWithDescrChoice");
        auto *oldL = c<QLabel>("Lbl_OldDescr");
        auto *newL = c<QLabel>("Lbl_NewDescr");
        auto *edit = c<QLineEdit>("Edit_Titel");
        // The strip appears only when the command's title differs from the stored one. The new
        // title is placed in the edit and its label is disabled.
        QVERIFY(strip->isVisible());
        QCOMPARE(oldL->text(), u"Zeta"_s);
        QCOMPARE(newL->text(), u"New title"_s);
        QCOMPARE(edit->text(), u"New title"_s);
        QVERIFY(oldL->isEnabled());
        QVERIFY(!newL->isEnabled());
        // Clicking the old label copies it into the edit and swaps which label is enabled.
        QTest::mouseClick(oldL, Qt::LeftButton);
        QCOMPARE(edit->text(), u"Zeta"_s);
        QVERIFY(!oldL->isEnabled());
        QVERIFY(newL->isEnabled());
    });
    // f presses no button, so inDialog cancels this run.
    m_w->takeOverCommand(u"<to url=\"https://a.one\" title=\"New title\"/>"_s);
    QCOMPARE(m_dialogRuns, 1);
    // A page without a title keeps the stored description and shows no strip.
    inDialog([this] {
        QVERIFY(!c<QWidget>("Pnl_schonDaWithDescrChoice")->isVisible());
        QCOMPARE(c<QLineEdit>("Edit_Titel")->text(), u"Zeta"_s);
        // For a stored bookmark the window title carries its address.
        QCOMPARE(dlg()->windowTitle(), u"Zorbith - https://a.one"_s);
    });
    m_w->takeOverCommand(u"<to url=\"https://a.one\"/>"_s);
    QCOMPARE(m_dialogRuns, 2);
    QCOMPARE(m_dm->BM(1).title, u"Zeta"_s); // cancelled: nothing changed
}

void tst_takeOver::commentMerge_data()
{
    QTest::addColumn<QString>("newComment");
    QTest::addColumn<QString>("shown");
    // A different comment is appended after a blank line. One that differs only in letter case, or
    // an empty one, leaves "a" alone.
    QTest::newRow("different") << u"b"_s << u"a\n\nb"_s;
    QTest::newRow("same ignoring case") << u"A"_s << u"a"_s;
    QTest::newRow("empty") << QString() << u"a"_s;
}

void tst_takeOver::commentMerge()
{
    QFETCH(QString, newComment);
    QFETCH(QString, shown);
    m_dm->BMw(1).comment = u"a"_s;
    showWindow();
    inDialog([&] {
        QCOMPARE(c<QPlainTextEdit>("Memo_Kommentar")->toPlainText(), shown);
        c<QPushButton>("Bttn_OK")->click();
    });
    m_w->takeOverCommand(u"<to url=\"https://a.one\" comment=\""_s + newComment + u"\"/>"_s);
    // Stored line breaks are CR LF, so the expected text is converted before comparing.
    QCOMPARE(m_dm->BM(1).comment, QString(shown).replace(u"\n"_s, u"\r\n"_s));
}

void tst_takeOver::duplicateRefusedOwnAddressAccepted_data()
{
    QTest::addColumn<QString>("own");
    // Each row gives the bookmark's own address written differently, which must not count as a
    // duplicate.
    QTest::newRow("trailing /") << u"https://a.one/"_s;
    QTest::newRow("letter case") << u"HTTPS://A.ONE"_s;
    QTest::newRow("blanks") << u" https://a.one "_s;
}

void tst_takeOver::duplicateRefusedOwnAddressAccepted()
{
    QFETCH(QString, own);
    showWindow();
    // Address search is switched off both on the check box and in the search state, so the checks
    // after the dialog show that both were switched back on.
    m_w->ChkBx_URL->setChecked(false);
    m_dm->searchState.searchInURL = false;
    selectBM(1);
    bool stillOpen = false;
    inDialog([&] {
        auto *url = c<QLineEdit>("Edit_URL");
        QCOMPARE(url->text(), u"https://a.one"_s);
        url->setText(u"https://B.one/"_s);
        c<QPushButton>("Bttn_OK")->click();
        stillOpen = dlg()->isVisible();
        QVERIFY(dlg()->urlExistsBlocked);
        // The refusal keeps the dialog open, switches the extra data panel to its second tab and
        // shows the conflicting address there.
        QCOMPARE(dlg()->TabSet_addData->currentIndex(), 1);
        QCOMPARE(c<QLineEdit>("Edit_DTF")->text(), u"https://B.one/"_s);
        QCOMPARE(dlg()->focusWidget(), url);
        url->setText(own);
        c<QPushButton>("Bttn_OK")->click();
        QVERIFY(!dlg()->isVisible());
    });
    m_w->ActnBMProperties->trigger();
    // Checked outside the dialog because the callback reads it right after the first OK.
    QVERIFY(stillOpen);
    QCOMPARE(m_msgs->keys(), QStringList {u"msgURLschonDa"_s});
    // The search area switched on in both places, so they agree.
    QVERIFY(m_w->ChkBx_URL->isChecked());
    QVERIFY(m_dm->searchState.searchInURL);
    // The own address is accepted and stored without its blanks; no bookmark is added.
    QCOMPARE(m_dm->BM(1).url, own.trimmed());
    QCOMPARE(m_dm->countActiveBMs(), 3);
}

void tst_takeOver::nextAndPrevious()
{
    showWindow();
    const TBMlistModel *model = m_w->frameBMs->model();
    TIdList order;
    // Collects bookmark ids in display order, skipping keyset rows.
    for (int r = 0; r < model->rowCount(); ++r)
        if (!model->isKeysetRow(r))
            order << model->node(r).BMid;
    QCOMPARE(order.size(), 3);
    selectBM(order.first());
    inDialog([&] {
        auto *next = c<QPushButton>("Bttn_NextBM");
        auto *prev = c<QPushButton>("Bttn_PreviousBM");
        QVERIFY(next->isVisible());
        QVERIFY(next->isEnabled());
        QVERIFY(!prev->isEnabled());
        // Edited before moving on; the check after the dialog shows that moving to the next
        // bookmark stored this edit.
        c<QLineEdit>("Edit_Titel")->setText(u"edited first"_s);
        // Each step loads the next bookmark's title; at the last one Next is disabled, just as
        // Previous is at the first.
        next->click();
        QCOMPARE(c<QLineEdit>("Edit_Titel")->text(), m_dm->BM(order.at(1)).title);
        QVERIFY(prev->isEnabled());
        next->click();
        QCOMPARE(c<QLineEdit>("Edit_Titel")->text(), m_dm->BM(order.at(2)).title);
        QVERIFY(!next->isEnabled());
        // Keys through the window, as the platform delivers them, so that shortcuts apply; the description
        // field has the focus and must not keep Ctrl+P.
        QCOMPARE(dlg()->focusWidget(), c<QLineEdit>("Edit_Titel"));
        dlg()->activateWindow(); // the offscreen platform hands activation to the main window meanwhile
        QVERIFY(QTest::qWaitForWindowActive(dlg()));
        // Sent to the window handle so the shortcut goes through window key handling; Ctrl+P goes
        // back one bookmark.
        QTest::keyClick(dlg()->windowHandle(), Qt::Key_P, Qt::ControlModifier);
        QCOMPARE(c<QLineEdit>("Edit_Titel")->text(), m_dm->BM(order.at(1)).title);
    });
    m_w->ActnBMProperties->trigger();
    QCOMPARE(m_dm->BM(order.first()).title, u"edited first"_s);
}

void tst_takeOver::keyPreviewAndF12()
{
    showWindow();
    inDialog([this] {
        // With the comment field focused, keys reach the dialog first, so Enter confirms instead
        // of adding a line.
        QVERIFY(dlg()->keyPreview());
        auto *memo = c<QPlainTextEdit>("Memo_Kommentar");
        memo->setFocus();
        QTest::keyClick(memo, Qt::Key_Return);
        QVERIFY(!dlg()->isVisible());
    });
    m_w->Actn_NewBM->trigger();
    // Three stored bookmarks plus the one just confirmed.
    QCOMPARE(m_dm->countActiveBMs(), 4); // Enter in the comment confirmed (an empty description was accepted)
    inDialog([this] {
        // In the tags frame Enter is the frame's own key; F12 still confirms.
        TTagListView *avail = dlg()->frameAssignTags->VTavailTags;
        avail->setFocus();
        // Key preview is off while the tag list has the focus, so Enter stays with the list and
        // the dialog remains open.
        QVERIFY(!dlg()->keyPreview());
        QTest::keyClick(avail, Qt::Key_Return);
        QVERIFY(dlg()->isVisible());
        c<QLineEdit>("Edit_URL")->setFocus();
        c<QLineEdit>("Edit_URL")->setText(u"https://second.example/"_s);
        // Moving the focus to the address field turns key preview back on.
        QVERIFY(dlg()->keyPreview());
        avail->setFocus();
        // F12 confirms even though the focus is back in the tag list.
        QTest::keyClick(dlg()->windowHandle(), Qt::Key_F12);
        QVERIFY(!dlg()->isVisible());
    });
    m_w->Actn_NewBM->trigger();
    QCOMPARE(m_dialogRuns, 2);
}

void tst_takeOver::questionsKeepDialogOpen()
{
    showWindow();
    inDialog([this] {
        // Sets the answer to the next question; Cancel to the empty description question keeps the
        // dialog open.
        m_msgs->answer(TMsgAnswer::Cancel);
        c<QPushButton>("Bttn_OK")->click(); // empty description: Cancel keeps it open
        QVERIFY(dlg()->isVisible());
        c<QLineEdit>("Edit_Titel")->setText(u"t"_s);
        // A blank address raises a second question, and Ok accepts it so the dialog closes.
        c<QLineEdit>("Edit_URL")->setText(u"  "_s);
        m_msgs->answer(TMsgAnswer::Ok);
        c<QPushButton>("Bttn_OK")->click();
        QVERIFY(!dlg()->isVisible());
    });
    m_w->Actn_NewBM->trigger();
    // Exactly these two questions, in this order.
    QCOMPARE(m_msgs->keys(), (QStringList {u"qTitleLeer"_s, u"qURLleer"_s}));
}

// ---- taking over -----------------------------------------------------------------------------------

void tst_takeOver::takeOverWhileDialogOpenChangesNothing()
{
    showWindow();
    inDialog([this] {
        QTest::keyClicks(c<QLineEdit>("Edit_Titel"), u"Mine"_s);
        c<QLineEdit>("Edit_URL")->setText(u"https://mine.example/"_s);
        // Snapshots of the dialog's state, compared after the three attempts below.
        const TBMpropsData before = m_w->BMpropsData;
        const TtagZset assign = m_dm->currentAssignSet;
        // A command, a drop on the take-over button, the hot key's browser take-over and Ctrl+N again.
        m_w->takeOverCommand(u"<to url=\"https://other.example/\" title=\"Other\" tags=\"+beta\" silent=\"true\"/>"_s);
        std::unique_ptr<QMimeData> drop(mozUrl(u"https://dropped.example/"_s, u"Dropped"_s));
        m_w->takeOverDropped(drop.get());
        m_w->emptyBMfromMenu();
        QVERIFY(dlg()->isVisible());
        QVERIFY(!m_data->commandsAccepted);
        QCOMPARE(m_w->BMpropsData.mode, before.mode);
        QCOMPARE(m_w->BMpropsData.newURL, before.newURL);
        QCOMPARE(m_w->BMpropsData.newKSid, before.newKSid);
        QVERIFY(m_dm->currentAssignSet.rows == assign.rows);
        QCOMPARE(c<QLineEdit>("Edit_Titel")->text(), u"Mine"_s);
        QCOMPARE(m_dm->countActiveBMs(), 3);
        c<QPushButton>("Bttn_OK")->click();
    });
    m_w->Actn_NewBM->trigger();
    QCOMPARE(m_msgs->keys(), (QStringList {u"msgBMpropsOpen"_s, u"msgBMpropsOpen"_s, u"msgBMpropsOpen"_s}));
    // Only the bookmark from the open dialog was added.
    QCOMPARE(m_dm->countActiveBMs(), 4);
    QCOMPARE(m_dm->BM(m_dm->locateURL(u"https://mine.example/"_s)).title, u"Mine"_s);
    QCOMPARE(m_dm->locateURL(u"https://other.example/"_s), kNoId);
    QCOMPARE(m_dm->locateURL(u"https://dropped.example/"_s), kNoId);
}

void tst_takeOver::commandWithoutAddressStoresNothing()
{
    showWindow();
    // A command with no url, one with an empty url and one cut off each end with
    // msgAutoTakeOverInvalid, without opening the dialog.
    m_w->takeOverCommand(u"<to title=\"no address\" silent=\"true\"/>"_s);
    m_w->takeOverCommand(u"<to url=\"\" silent=\"true\"/>"_s);
    m_w->takeOverCommand(u"<to url=\"https://x.example/"_s); // malformed
    QCOMPARE(m_msgs->keys(),
        (QStringList {u"msgAutoTakeOverInvalid"_s, u"msgAutoTakeOverInvalid"_s, u"msgAutoTakeOverInvalid"_s}));
    QCOMPARE(m_dm->countActiveBMs(), 3);
    QCOMPARE(m_dm->locateURL(u"(not found)"_s), kNoId);
    QCOMPARE(m_dialogRuns, 0);
}

void tst_takeOver::silentCommandMergesAndHints()
{
    m_dm->BMw(1).comment = u"keep me"_s;
    showWindow();
    // Records the success hint that a silent take-over emits.
    QSignalSpy hint(m_w.get(), &TfrmMain::takeOverSucceeded);
    // Silent mode stores without a dialog: the title stays, the empty comment leaves the stored
    // one, and beta is merged into the tags.
    m_w->takeOverCommand(u"<to url=\"https://a.one\" tags=\"+beta\" comment=\"\" silent=\"true\"/>"_s);
    QCOMPARE(m_dialogRuns, 0);
    QCOMPARE(m_dm->BM(1).title, u"Zeta"_s);
    QCOMPARE(m_dm->BM(1).comment, u"keep me"_s);
    QCOMPARE(tagsOf(m_dm->BM(1).keysetID), (QStringList {u"alpha"_s, u"beta"_s}));
    QCOMPARE(hint.size(), 1);
    // The hint names the stored title in quotes between CR LF line breaks.
    QCOMPARE(hint.at(0).at(0).toString(), u"Successfully added bookmark\r\n\"Zeta\"\r\nto Zorbith"_s);
    QVERIFY(m_data->commandsAccepted);
    // Silent and new, with the dialog option on: stored at once, visited now.
    m_w->takeOverCommand(u"<to url=\"https://s.example/\" title=\"S\" tags=\"beta\" silent=\"true\"/>"_s);
    const TId s = m_dm->locateURL(u"https://s.example/"_s);
    QVERIFY(s > 0);
    // A new bookmark taken over silently counts as visited once.
    QCOMPARE(m_dm->BM(s).visits, 1);
    QCOMPARE(tagsOf(m_dm->BM(s).keysetID), QStringList {u"beta"_s});
}

void tst_takeOver::takeOverMenuEntries()
{
    showWindow();
    FakeBrowserLinks browsers;
    // A 121-character title is cut to 77 characters plus "...", so the trailing & does not appear
    // in the entry.
    browsers.pages[2] = {true, u"https://b.one"_s, QString(120, u'x') + u"&"_s, {}};
    // The & is doubled in the entry so the menu shows it instead of taking it as a shortcut
    // marker.
    browsers.pages[4] = {true, u"https://fresh.example/"_s, u"A & B"_s, {}};
    // Inactive browser pages get no entry.
    browsers.pages[5] = {false, u"https://inactive.example/"_s, u"no"_s, {}};
    m_w->browserLinks = &browsers;
    // The clipboard entry shows only the address found inside the text, in parentheses.
    QGuiApplication::clipboard()->setText(u"see https://clip.example/x now"_s);
    QMenu *menu = m_w->PpMn_TakeOverButton;
    // Usable sources: the two active browsers and the clipboard; built twice, the entries are not doubled.
    for (int round = 0; round < 2; ++round)
        QCOMPARE(m_w->PpMn_TakeOverItems(menu, nullptr, 0, tmkNew), 3);
    QStringList names;
    for (QAction *a : menu->actions())
        names << a->objectName();
    QCOMPARE(names,
        (QStringList {u"MnIt_PpMn_TakeOverButtonTakeOverFromBrowser2"_s,
            u"MnIt_PpMn_TakeOverButtonTakeOverFromBrowser4"_s, u"MnIt_PpMn_TakeOverButtonTakeOverFromClipboard"_s,
            u"MnIt_InvisibleDummy"_s}));
    QAction *b2 = menuItem(menu, names.at(0));
    QCOMPARE(b2->text(), QString(77, u'x') + u"..."_s);
    QCOMPARE(menuItem(menu, names.at(1))->text(), u"A && B"_s);
    QCOMPARE(menuItem(menu, names.at(2))->text(), u"(https://clip.example/x)"_s);
    // The clipboard entry carries 6 as its data.
    QCOMPARE(menuItem(menu, names.at(2))->data().toInt(), 6);
    // Replace kind in a popup: the prefix; kind none: only the old entries go.
    QCOMPARE(m_w->PpMn_TakeOverItems(menu, nullptr, 0, tmkReplace), 3);
    QCOMPARE(menuItem(menu, names.at(1))->text(), u"Replace with: A && B"_s);
    QCOMPARE(m_w->PpMn_TakeOverItems(menu, nullptr, 0, tmkNone), 0);
    QCOMPARE(menu->actions().size(), 1);
    // No sources at all: the two disabled entries.
    FakeBrowserLinks closed;
    m_w->browserLinks = &closed;
    QGuiApplication::clipboard()->clear();
    // With no usable source the count is 0, and two disabled placeholder entries, one for browsers
    // and one for the clipboard, are added.
    QCOMPARE(m_w->PpMn_TakeOverItems(menu, nullptr, 0, tmkNew), 0);
    QAction *none = menuItem(menu, u"MnIt_PpMn_TakeOverButtonTakeOverFromBrowserNone"_s);
    QVERIFY(none && !none->isEnabled());
    QCOMPARE(none->text(), u"no URL data found in browsers"_s);
    QVERIFY(!menuItem(menu, u"MnIt_PpMn_TakeOverButtonTakeOverFromClipboardNone"_s)->isEnabled());
}

void tst_takeOver::clipboardEntryAndBrowserEntry()
{
    // Written before the window is built: no dialog for dragged bookmarks, and such bookmarks get
    // the tag dragged.
    writeOption(u"DialogForDraggedBM"_s, false);
    writeOption(u"draggedBMsKW"_s, u"dragged"_s);
    showWindow();
    FakeBrowserLinks browsers;
    browsers.pages[3] = {true, u"https://browser.example/"_s, u"From browser"_s, {}};
    m_w->browserLinks = &browsers;
    QGuiApplication::clipboard()->setText(u"https://clip.example/"_s);
    QMenu *menu = m_w->PpMn_TakeOverButton;
    m_w->PpMn_TakeOverItems(menu, nullptr, 0, tmkNew);
    // The clipboard entry stores at once with the dragged tag and counts the bookmark as never
    // visited.
    menuItem(menu, u"MnIt_PpMn_TakeOverButtonTakeOverFromClipboard"_s)->trigger();
    const TId clip = m_dm->locateURL(u"https://clip.example/"_s);
    QVERIFY(clip > 0);
    QCOMPARE(m_dm->BM(clip).visits, 0);
    QCOMPARE(m_dm->BM(clip).visited, 0.0);
    QCOMPARE(tagsOf(m_dm->BM(clip).keysetID), QStringList {u"dragged"_s});
    m_w->PpMn_TakeOverItems(menu, nullptr, 0, tmkNew);
    // The browser entry also stores at once, but as visited once, at the moment it was created.
    menuItem(menu, u"MnIt_PpMn_TakeOverButtonTakeOverFromBrowser3"_s)->trigger();
    const TId br = m_dm->locateURL(u"https://browser.example/"_s);
    QVERIFY(br > 0);
    QCOMPARE(m_dm->BM(br).visits, 1);
    QCOMPARE(m_dm->BM(br).visited, m_dm->BM(br).created);
    QCOMPARE(m_dialogRuns, 0);
    // A stored address always opens the dialog on the stored bookmark.
    inDialog([this] { QCOMPARE(c<QLineEdit>("Edit_Titel")->text(), u"From browser"_s); });
    // The same browser slot again now finds the stored address, so the dialog opens on that
    // bookmark.
    m_w->BMfromBrowser(3);
    QCOMPARE(m_dialogRuns, 1);
}

void tst_takeOver::replaceWithClipboardAddress()
{
    showWindow();
    const TId mid = bmByTitle(u"Mid"_s);
    selectBM(mid);
    QGuiApplication::clipboard()->setText(u"https://replacement.example/"_s);
    // The replace kind applied to the other popup menu.
    m_w->PpMn_TakeOverItems(m_w->PpMn_TakeOver, nullptr, 0, tmkReplace);
    QAction *entry = menuItem(m_w->PpMn_TakeOver, u"MnIt_PpMn_TakeOverTakeOverFromClipboard"_s);
    QVERIFY(entry);
    QCOMPARE(entry->text(), u"Replace with: (https://replacement.example/)"_s);
    inDialog([this] {
        QCOMPARE(m_w->BMpropsData.mode, quint8(pmReplace));
        QCOMPARE(c<QLineEdit>("Edit_URL")->text(), u"https://replacement.example/"_s);
        c<QPushButton>("Bttn_OK")->click();
    });
    entry->trigger();
    const TId n = m_dm->locateURL(u"https://replacement.example/"_s);
    QVERIFY(n > 0);
    // The new bookmark takes the tags of the one it replaces, dated today and never visited, while
    // the replaced keyset goes to the recycle bin.
    QCOMPARE(tagsOf(m_dm->BM(n).keysetID), QStringList {u"alpha"_s});
    QCOMPARE(m_dm->BM(n).created, nowDate());
    QCOMPARE(m_dm->BM(n).visits, 0);
    QCOMPARE(m_dm->BM(n).visited, 0.0);
    QVERIFY(m_dm->checkKSinRecBin(m_dm->BM(mid).keysetID)); // replaced: in the recycle bin
}

void tst_takeOver::dropZoneAcceptsLinksOnly()
{
    showWindow();
    QToolButton *button = m_w->TlBttn_TakeOver;
    QVERIFY(button->isEnabled());
    QMimeData text;
    // Plain text alone is refused on entry, so it can never be dropped.
    text.setText(u"https://text.example/"_s);
    QDragEnterEvent refused(QPoint(2, 2), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(button, &refused);
    QVERIFY(!refused.isAccepted());
    std::unique_ptr<QMimeData> link(mozUrl(u"https://dropped.example/"_s, u"Dropped page"_s));
    // Link data is accepted on entry.
    QDragEnterEvent enter(QPoint(2, 2), Qt::CopyAction, link.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(button, &enter);
    QVERIFY(enter.isAccepted());
    inDialog([this] {
        QCOMPARE(m_w->BMpropsData.mode, quint8(pmNewFromData));
        QCOMPARE(c<QLineEdit>("Edit_Titel")->text(), u"Dropped page"_s);
        c<QPushButton>("Bttn_OK")->click();
    });
    // The drop opens the dialog in the from-data mode with the link's title; OK stores the
    // address.
    QDropEvent drop(QPointF(2, 2), Qt::CopyAction, link.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(button, &drop);
    QCOMPARE(m_dialogRuns, 1);
    QVERIFY(m_dm->locateURL(u"https://dropped.example/"_s) > 0);
}

void tst_takeOver::dropLinkDataFormats()
{
    // Reused for every call below; each call overwrites the fields it reports.
    TBMpropsData r;
    // Blanks around the address and the title are removed, and the title is read from UTF-16.
    std::unique_ptr<QMimeData> moz(mozUrl(u" https://m.example/ "_s, u" Caf\u00e9 "_s));
    QCOMPARE(dropLinkData(moz.get(), r), int(dkLink));
    QCOMPARE(r.newURL, u"https://m.example/"_s);
    QCOMPARE(r.newDescr, u"Café"_s);
    QMimeData ns;
    // This format carries the address and title as 8-bit text separated by a line break.
    ns.setData(u"_NETSCAPE_URL"_s, "https://n.example/\nN title");
    QCOMPARE(dropLinkData(&ns, r), int(dkLink));
    QCOMPARE(r.newDescr, u"N title"_s);
    // A link without a title is not a link: the file list, else the text.
    QTemporaryDir dir;
    const QString file = dir.filePath(u"PAGE.HTML"_s);
    QVERIFY(writeWholeFile(file, "<html><body>no title</body></html>"));
    QMimeData files;
    // A blank title rejects the link, so the file list decides: the file name becomes the
    // description and the local path the address.
    files.setData(u"_NETSCAPE_URL"_s, "https://n.example/\n   ");
    files.setUrls({QUrl::fromLocalFile(file)});
    QCOMPARE(dropLinkData(&files, r), int(dkFile));
    QCOMPARE(r.newDescr, u"PAGE.HTML"_s);
    QCOMPARE(r.newURL, file);
    QMimeData text;
    // Two blanks and 20000 letters; the result length is expected to be two below kMaxDroppedText.
    text.setText(u"  "_s + QString(20000, u'a'));
    QCOMPARE(dropLinkData(&text, r), int(dkText));
    QCOMPARE(r.newURL.size(), kMaxDroppedText - 2);
}

void tst_takeOver::clipboardWindowAndCap()
{
    TLinkSlot slot;
    // 2000 characters, the address at 1500: a 511-character window centred on it.
    QString text(2000, u'w');
    // Blanks every 100 characters split the text into words.
    for (int i = 100; i < 2000; i += 100)
        text[i] = u' ';
    const QString url = u"https://centre.example/p"_s;
    // The 24-character address fills positions 1501 to 1524, with blanks at 1500 and 1525. Its
    // middle is 1513, so the 511-character window runs from 1258 to 1768.
    text.replace(1501, url.size(), url);
    text[1500] = u' ';
    text[1501 + url.size()] = u' ';
    QMimeData m;
    m.setText(text);
    clipboardLinkData(&m, slot, false);
    QCOMPARE(slot.currentURL, url);
    QCOMPARE(slot.currentTitle, u'(' + url + u')');
    QCOMPARE(slot.comment.size(), 511);
    QCOMPARE(slot.comment, text.mid(1501 + url.size() / 2 - 255, 511));
    // Exactly an address with a line break: taken whole, without context.
    m.setText(url + u"\r\n"_s);
    clipboardLinkData(&m, slot, false);
    QCOMPARE(slot.currentURL, url);
    QVERIFY(slot.comment.isEmpty());
    // Only the first 10,000 characters are read.
    m.setText(QString(15000, u' ') + url);
    clipboardLinkData(&m, slot, false);
    QVERIFY2(slot.currentURL.isEmpty(), qPrintable(slot.currentURL));
    // A link or a file counts only with checkClpb4Files.
    std::unique_ptr<QMimeData> moz(mozUrl(u"https://m.example/"_s, u"M"_s));
    // Removing the URL list leaves the data without a text form, as the next check confirms.
    moz->removeFormat(u"text/uri-list"_s); // without a text form
    QVERIFY(!moz->hasText());
    clipboardLinkData(moz.get(), slot, false);
    QVERIFY(slot.currentURL.isEmpty());
    // The third argument lets link data count; the title then comes from the link format.
    clipboardLinkData(moz.get(), slot, true);
    QCOMPARE(slot.currentTitle, u"M"_s);
}

void tst_takeOver::showMainCommand()
{
    showWindow();
    m_w->hide();
    // Shows the hidden window and selects filter tab 2 with the second quick button checked.
    m_w->showMainCommand(u"<sm QuickFilter=\"Created\"/>"_s);
    QVERIFY(m_w->isVisible());
    QCOMPARE(m_w->currentFilterTab, 2);
    QVERIFY(m_w->SpdBtn_Qprops[1]->isChecked());
    // The unknown tag nope is dropped, leaving one filter row with beta on tab 0.
    m_w->showMainCommand(u"<sm Tags=\"beta+nope\"/>"_s);
    QCOMPARE(m_w->currentFilterTab, 0);
    QCOMPARE(m_dm->currentFilterSet.rows.size(), 1);
    QCOMPARE(m_dm->currentFilterSet.rows.first().tags.first(), m_dm->arrayLocateKWinKWs(u"beta"_s));
    // A cut-off command shows msgShowMainInvalidData.
    m_w->showMainCommand(u"<sm tags=\"x"_s);
    QCOMPARE(m_msgs->keys(), QStringList {u"msgShowMainInvalidData"_s});
}

// The moc include is needed because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(tst_takeOver)
#include "tst_takeOver.moc"
