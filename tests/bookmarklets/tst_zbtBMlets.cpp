// The bookmarklets dialog offscreen: adding rows with chosen tags, suggested titles, deleting the middle row,
// the refused "+" tag, rows kept in the settings file, the browser list and opening the page.
#include "base/zbtOptions.h"
#include "bookmarklets/zbtBMlets.h"
#include "support/zbtTestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

namespace {
// Stands in for the tag dialog. Each call to chooseTags counts in asked and takes the front of
// answers. Once the queue is empty it returns nullopt, which the dialog treats as a cancelled
// selection (a row without tags).
class FakeChooser final : public IBMletTagChooser
{
public:
    QList<std::optional<QStringList>> answers;
    int asked = 0;
    std::optional<QStringList> chooseTags(const QStringList &, const QPoint &) override
    {
        ++asked;
        return answers.isEmpty() ? std::nullopt : answers.takeFirst();
    }
};
} // namespace

class tst_zbtBMlets : public QObject
{
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> m_dir;
    // cleanup resets these in reverse order of creation, dialog first and temporary folder last,
    // so the folder holding the settings file outlives everything created from it.
    std::unique_ptr<TestHooks> m_hooks;
    std::unique_ptr<FakeMessages> m_msgs;
    std::unique_ptr<TfrmBMlets> m_dlg;
    // This is a plain member that the dialog reaches through a pointer. init assigns it afresh so
    // that queued answers and the call count never carry over between tests.
    FakeChooser m_chooser;

    // findChild looks the widget up by object name and returns null when no child has that name.
    template <typename T> T *w(const QString &name) { return m_dlg->findChild<T *>(name); }
    // Collects column 0 of every top-level item of the named tree, in display order.
    QStringList titles(const QString &list)
    {
        QStringList t;
        auto *tree = w<QTreeWidget>(list);
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            t << tree->topLevelItem(i)->text(0);
        return t;
    }

private Q_SLOTS:
    // Runs before each test and builds a fresh setup: a temporary folder, a minimal settings file
    // read through TestHooks, a FakeMessages that records message keys, and a dialog wired to the
    // fake chooser, the resource files and a page folder inside the temporary folder.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        const QString ini = m_dir->filePath(u"Zorbith.ini"_s);
        writeWholeFile(ini, "[Preferences]\r\nShowAtStart=True\r\n");
        m_hooks = std::make_unique<TestHooks>(ini);
        m_msgs = std::make_unique<FakeMessages>();
        m_dlg = std::make_unique<TfrmBMlets>();
        m_dlg->tagChooser = &m_chooser;
        m_dlg->templatePath = QStringLiteral(ZBT_RESOURCES_DIR "/zbtBMletsTemplate.htm");
        m_dlg->logoPath = QStringLiteral(ZBT_RESOURCES_DIR "/zbtLogo50.gif");
        m_dlg->pageFolder = m_dir->filePath(u"page"_s);
        m_chooser = {};
    }
    void cleanup()
    {
        m_dlg.reset();
        m_msgs.reset();
        m_hooks.reset();
        m_dir.reset();
    }

    // Delete starts disabled while no row exists. Add asks the chooser at once, and the title is
    // built from the tags joined by '+' ("TO (a+b)"). Ticking add-tags changes that suggestion to
    // "TO (+a+b)". A typed title replaces the suggestion. The columns then show the tags joined
    // with " + ", "True" for add-tags and an empty silent column.
    void addTakeOverRows()
    {
        m_dlg->FormShow({}, 0);
        w<QTabWidget>(u"PgCtrl_BMlets"_s)->setCurrentIndex(2);
        QVERIFY(m_dlg->getTabSeite());
        QVERIFY(!w<QPushButton>(u"Bttn_DeleteTO"_s)->isEnabled());
        m_chooser.answers = {QStringList {u"a"_s, u"b"_s}};
        QTest::mouseClick(w<QPushButton>(u"Bttn_AddTO"_s), Qt::LeftButton);
        QCOMPARE(m_chooser.asked, 1); // the tag selection runs at once
        QCOMPARE(titles(u"VTBMletsTO"_s), QStringList {u"TO (a+b)"_s});
        // Add mode: the suggestion follows; a typed title stays.
        QTest::mouseClick(w<QCheckBox>(u"ChkBx_addTags"_s), Qt::LeftButton);
        QCOMPARE(m_dlg->rowsTO().at(0).title, u"TO (+a+b)"_s);
        QVERIFY(m_dlg->rowsTO().at(0).addTags);
        auto *edit = w<QLineEdit>(u"Edit_TitelTO"_s);
        edit->clear();
        QTest::keyClicks(edit, u"News"_s);
        QCOMPARE(m_dlg->rowsTO().at(0).title, u"News"_s);
        QCOMPARE(w<QTreeWidget>(u"VTBMletsTO"_s)->topLevelItem(0)->text(1), u"a + b"_s);
        QCOMPARE(w<QTreeWidget>(u"VTBMletsTO"_s)->topLevelItem(0)->text(2), u"True"_s);
        QCOMPARE(w<QTreeWidget>(u"VTBMletsTO"_s)->topLevelItem(0)->text(3), QString());
        // Cancelled selection: a row without tags, shown as "(none)".
        QTest::mouseClick(w<QPushButton>(u"Bttn_AddTO"_s), Qt::LeftButton);
        QCOMPARE(w<QTreeWidget>(u"VTBMletsTO"_s)->topLevelItem(1)->text(1), u"(none)"_s);
        QCOMPARE(m_dlg->rowsTO().at(1).title, u"TO"_s);
    }

    // Three rows, one deleted by index. The selection moves to the row that follows, or to the new
    // last row when the last row was deleted, and the title edit follows the selection.
    void deleteTheMiddleRow_data()
    {
        QTest::addColumn<int>("selected");
        QTest::addColumn<QStringList>("left");
        QTest::addColumn<QString>("selectedAfter");
        QTest::newRow("middle") << 1 << QStringList {u"zBT (one)"_s, u"zBT (three)"_s} << u"zBT (three)"_s;
        QTest::newRow("last") << 2 << QStringList {u"zBT (one)"_s, u"zBT (two)"_s} << u"zBT (two)"_s;
        QTest::newRow("first") << 0 << QStringList {u"zBT (two)"_s, u"zBT (three)"_s} << u"zBT (two)"_s;
    }
    void deleteTheMiddleRow()
    {
        QFETCH(int, selected);
        QFETCH(QStringList, left);
        QFETCH(QString, selectedAfter);
        m_dlg->FormShow({}, 0);
        w<QTabWidget>(u"PgCtrl_BMlets"_s)->setCurrentIndex(1);
        for (const QString &t : {u"one"_s, u"two"_s, u"three"_s}) {
            m_chooser.answers = {QStringList {t}};
            m_dlg->Bttn_AddClick();
        }
        auto *tree = w<QTreeWidget>(u"VTBMletsSM"_s);
        tree->setCurrentItem(tree->topLevelItem(selected));
        QTest::mouseClick(w<QPushButton>(u"Bttn_DeleteSM"_s), Qt::LeftButton);
        QCOMPARE(titles(u"VTBMletsSM"_s), left);
        QCOMPARE(tree->selectedItems().size(), 1);
        QCOMPARE(tree->selectedItems().first()->text(0), selectedAfter);
        QCOMPARE(w<QLineEdit>(u"Edit_TitelSM"_s)->text(), selectedAfter);
        // Down to none: the controls are emptied and disabled.
        m_dlg->Bttn_DeleteClick();
        m_dlg->Bttn_DeleteClick();
        QCOMPARE(tree->topLevelItemCount(), 0);
        QVERIFY(!w<QLineEdit>(u"Edit_TitelSM"_s)->isEnabled());
        QVERIFY(!w<QPushButton>(u"Bttn_DeleteSM"_s)->isEnabled());
        QCOMPARE(w<QLineEdit>(u"Edit_TitelSM"_s)->text(), QString());
    }

    // The first answer creates a row tagged "x". The second answer, used to reselect that row's
    // tags, contains "c++", so it is refused with msgBMletTagWithPlus and the row keeps "x".
    void tagWithPlusRefused()
    {
        m_dlg->FormShow({}, 0);
        w<QTabWidget>(u"PgCtrl_BMlets"_s)->setCurrentIndex(1);
        m_chooser.answers = {QStringList {u"x"_s}, QStringList {u"c++"_s, u"y"_s}};
        m_dlg->Bttn_AddClick();
        m_dlg->Bttn_SelectTagsClick();
        QCOMPARE(m_msgs->keys(), QStringList {u"msgBMletTagWithPlus"_s});
        QCOMPARE(m_dlg->rowsSM().at(0).tags, QStringList {u"x"_s});
    }

    // Closing writes the rows into the [Bookmarklets] section with numbered keys, CRLF line ends
    // and False/True for flags. A second dialog reading the same settings file shows the row
    // again, silent flag included.
    void rowsKeptInTheSettingsFile()
    {
        m_dlg->FormShow({}, 0);
        w<QTabWidget>(u"PgCtrl_BMlets"_s)->setCurrentIndex(2);
        m_chooser.answers = {QStringList {u"ü"_s}};
        m_dlg->Bttn_AddClick();
        QTest::mouseClick(w<QCheckBox>(u"ChkBx_silent"_s), Qt::LeftButton);
        m_dlg->reject(); // Close
        const QString ini = readWholeFile(settingsStore().path());
        QVERIFY2(
            ini.contains(u"[Bookmarklets]\r\nTO1Title=TO (ü)\r\nTO1Tags=ü\r\nTO1AddTags=False\r\nTO1Silent=True\r\n"_s),
            qPrintable(ini));
        // Shown again (or after a restart): the rows come back.
        TfrmBMlets again;
        again.FormShow({}, 0);
        QCOMPARE(again.rowsTO().size(), 1);
        QVERIFY(again.rowsTO().at(0).silent);
        QCOMPARE(again.findChild<QTreeWidget *>(u"VTBMletsTO"_s)->topLevelItemCount(), 1);
    }

    void browserList()
    {
        // Each entry is slot, name and folder. The combo lists the given browsers and then a
        // system-default entry, so four browsers give five items with the default last. The
        // current item is found by slot (3 selects "Chr").
        m_dlg->FormShow({{1, u"Fx"_s, {}}, {3, u"Chr"_s, {}}, {4, u"Op"_s, {}}, {5, u"Br"_s, {}}}, 3);
        auto *cb = w<QComboBox>(u"CmbBx_Browsers"_s);
        QCOMPARE(cb->count(), 5);
        QCOMPARE(cb->currentText(), u"Chr"_s);
        QCOMPARE(m_dlg->selectedBrowserSlot(), 3);
        QCOMPARE(cb->itemText(4), u"(Sys Default Browser)"_s);
        // A slot missing from the list selects the system-default entry, here at index 1 after the
        // one browser, and selectedBrowserSlot reports it as 0.
        m_dlg->FormShow({{1, u"Fx"_s, {}}}, 2); // slot 2 not in the list: the system default browser
        QCOMPARE(cb->currentIndex(), 1);
        QCOMPARE(m_dlg->selectedBrowserSlot(), 0);
    }

    // openPageRequested carries the page path and the browser slot. The page and a copy of the
    // logo are written into the chosen browser's folder. The default entry uses pageFolder and
    // slot 0. With the template missing, two message keys are recorded and no third signal is
    // emitted.
    void openPage()
    {
        // Each browser has the folder it can read.
        m_dlg->FormShow({{2, u"Chr"_s, m_dir->filePath(u"chr"_s)}}, 2);
        QSignalSpy spy(m_dlg.get(), &TfrmBMlets::openPageRequested);
        QTest::mouseClick(w<QPushButton>(u"Bttn_OpenInBrowser"_s), Qt::LeftButton);
        QCOMPARE(spy.size(), 1);
        const QString page = spy.at(0).at(0).toString();
        QCOMPARE(page, m_dir->filePath(u"chr/zbtBookmarklets.htm"_s));
        QCOMPARE(spy.at(0).at(1).toInt(), 2);
        QVERIFY(QFile::exists(m_dir->filePath(u"chr/zbtLogo50.gif"_s)));
        // The system default browser: the dialog's own folder.
        w<QComboBox>(u"CmbBx_Browsers"_s)->setCurrentIndex(1);
        m_dlg->Bttn_OpenInBrowserClick();
        QCOMPARE(spy.at(1).at(0).toString(), m_dir->filePath(u"page/zbtBookmarklets.htm"_s));
        QCOMPARE(spy.at(1).at(1).toInt(), 0);
        // Without the template: both messages, nothing opened.
        m_dlg->templatePath = m_dir->filePath(u"missing.htm"_s);
        m_dlg->Bttn_OpenInBrowserClick();
        QCOMPARE(spy.size(), 2);
        QCOMPARE(m_msgs->keys(), (QStringList {u"msgTmpltNotFound"_s, u"msgBMletsDateiNotFound"_s}));
    }

    // Snap and flatpak paths count as sandboxed, while /usr/bin does not. The private folder has
    // no group or other read bit. The shared folder is computed with HOME set to the temporary
    // folder, has no hidden path component, and sits under a "Zorbith-" parent that denies group
    // read and other read and execute.
    void pageFolders()
    {
        QVERIFY(isSandboxedBrowser(u"/snap/bin/chromium"_s));
        QVERIFY(isSandboxedBrowser(u"/var/lib/flatpak/exports/bin/org.mozilla.firefox"_s));
        QVERIFY(!isSandboxedBrowser(u"/usr/bin/chromium"_s));
        const QString priv = bmletsPageFolder(false);
        QVERIFY(!priv.isEmpty());
        QCOMPARE(QFileInfo(priv).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
            QFileDevice::Permissions());
        qputenv("HOME", QFile::encodeName(m_dir->path()));
        const QString shared = bmletsPageFolder(true);
        qunsetenv("HOME");
        QVERIFY2(!shared.contains(u"/."_s), qPrintable(shared)); // no hidden folder on the way
        const QFileInfo parent(QFileInfo(shared).absolutePath());
        QCOMPARE(parent.permissions() & (QFileDevice::ReadOther | QFileDevice::ExeOther | QFileDevice::ReadGroup),
            QFileDevice::Permissions());
        QVERIFY(parent.fileName().startsWith(u"Zorbith-"_s));
    }
};

QTEST_MAIN(tst_zbtBMlets)
#include "tst_zbtBMlets.moc"
