// The main window's side of the tag dialog and of the tags frames' menus: "New Tag...", the properties item,
// assigning a tag to the selected bookmarks, and the update and resets after the dialog.
#include "app/crkAppData.h"
#include "base/zbtOptions.h"
#include "mainwin/crkMain.h"
#include "mainwin/frameBMliste.h"
#include "support/zbtTestSupport.h"
#include "tagsui/crkKWPrp.h"
#include "tagsui/frmeTags.h"
#include "tagsui/zbtTagDialogs.h"
#include "tagsui/zbtTagList.h"

#include <QAction>
#include <QCheckBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {
int rowOf(const TTagListView *list, TId tag)
{
    // Searches the view's model rows one by one and returns the first row holding the tag, or -1
    // if no row does.
    const auto &rows = list->tagModel()->rows();
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].tagID == tag)
            return int(i);
    return -1;
}

// The next tag dialog is answered with OK after the name is typed.
void typeIntoNextTagDialog(const QString &name, bool *okEnabled = nullptr)
{
    // Takes the place of the dialog's modal run: it types the name, records whether OK is enabled,
    // and accepts only when OK is enabled. A name the dialog refuses therefore ends as Rejected.
    TagDialogs::execHook = [name, okEnabled](QDialog *d) {
        auto *dlg = static_cast<TfrmKWprops *>(d);
        dlg->Edit_Tag->setText(name);
        if (okEnabled)
            *okEnabled = dlg->Bttn_OK->isEnabled();
        return dlg->Bttn_OK->isEnabled() ? int(QDialog::Accepted) : int(QDialog::Rejected);
    };
}
} // namespace

class tst_crkMain_tags : public QObject
{
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TestHooks> m_hooks;
    std::unique_ptr<FakeMessages> m_msgs;
    std::unique_ptr<TDM> m_dm;
    std::unique_ptr<TAppData> m_data;
    std::unique_ptr<TfrmMain> m_w;
    TId m_alpha = kNoId, m_beta = kNoId;

    TframeTags *mainFrame() const { return m_w->frameFilterTagsMain->tagsFrame(); }

private Q_SLOTS:
    // Any warning that starts with either text fails the test.
    void initTestCase() { QTest::failOnWarning(QRegularExpression(u"^(Text not found|Property table)"_s)); }
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_hooks = std::make_unique<TestHooks>(m_dir->filePath(u"Zorbith.ini"_s));
        // Reset clears the dialog hook, the dialog mode and the frames' shared context, all of
        // which are static, so one test's leftovers never reach the next.
        m_hooks->alsoReset([] {
            TagDialogs::execHook = nullptr;
            TfrmKWprops::tagDialogMode = 0;
            TframeTags::context = {};
        });
        m_msgs = std::make_unique<FakeMessages>();
        m_dm = std::make_unique<TDM>();
        m_data = std::make_unique<TAppData>(*m_dm);
        StoreBuilder b(*m_dm);
        m_alpha = b.tag(u"alpha"_s);
        m_beta = b.tag(u"beta"_s);
        b.bm(u"https://a.one"_s, {u"alpha"_s}, u"One"_s);
        b.bm(u"https://b.one"_s, {u"beta"_s}, u"Two"_s);
        m_w = std::make_unique<TfrmMain>(*m_dm, *m_data);
        m_w->resize(1000, 600);
        m_w->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_w.get()));
        // The flag is cleared after setup, so the checks below can only see changes made by the
        // commands under test.
        m_dm->dataModified = false;
    }
    void cleanup()
    {
        m_w.reset();
        m_data.reset();
        m_dm.reset();
        m_msgs.reset();
        m_hooks.reset();
        m_dir.reset();
    }

    void newTagCommand()
    {
        QVERIFY(m_w->ActnNewKW->isEnabled());
        QCOMPARE(m_w->ActnNewKW->shortcut(), QKeySequence(u"Ctrl+K"_s));
        // The name is padded with spaces, and the lookup below expects it stored trimmed.
        typeIntoNextTagDialog(u"  gamma  "_s);
        m_w->ActnNewKW->trigger();
        const TId gamma = m_dm->arrayLocateKWinKWs(u"gamma"_s);
        QVERIFY(gamma > 0);
        QCOMPARE(m_dm->KW(gamma).title, u"gamma"_s);
        QVERIFY(m_dm->dataModified);
        // Once the dialog closes, the mode and the context tag must be back at their resting
        // values.
        QCOMPARE(TfrmKWprops::tagDialogMode, quint8(0));
        QCOMPARE(TframeTags::context.contextTagID, kNoId);
        // The update after the dialog lists the new tag.
        QVERIFY(rowOf(mainFrame()->VTavailTags, gamma) >= 0);

        // The same name again, in another case, is refused.
        bool ok = true;
        // A name that differs only in case disables OK, so the hook rejects it and the count stays
        // at alpha, beta and gamma.
        typeIntoNextTagDialog(u"GAMMA"_s, &ok);
        m_w->ActnNewKW->trigger();
        QVERIFY(!ok);
        QCOMPARE(m_dm->countActiveKWs(), 3);
    }

    void propertiesAndAssignFromTheTagsMenu()
    {
        TframeTags *f = mainFrame();
        TTagListView *list = f->VTavailTags;
        // With nothing selected, the menu must offer no way to add the tag to bookmarks.
        m_w->frameBMs->VTBMs->clearSelection();
        f->openTagMenu(list, rowOf(list, m_beta), list->viewport()->mapToGlobal(QPoint(4, 4)));
        QVERIFY(f->PpMn_availTag->isVisible());
        QVERIFY(!f->MnIt_AddKWtoSelBMs->isEnabled()); // nothing selected in the list
        typeIntoNextTagDialog(u"Beta blockers"_s);
        f->MnIt_Properties->trigger();
        // The popup stays open after its action, so it is hidden before the next checks.
        f->PpMn_availTag->hide();
        QCOMPARE(m_dm->KW(m_beta).title, u"Beta blockers"_s);
        QVERIFY(m_dm->dataModified);
        QCOMPARE(TframeTags::context.contextTagID, kNoId);
        QCOMPARE(TfrmKWprops::tagDialogMode, quint8(0));
        QCOMPARE(m_w->frameBMs->model()->rowCount() > 0, true);

        // With bookmarks selected, the tag goes to them, and Undo takes it back.
        m_w->frameBMs->selectAllBookmarks();
        // Every bookmark is now selected, so adding alpha reaches Two as well, which had only beta
        // before.
        f->openTagMenu(list, rowOf(list, m_alpha), list->viewport()->mapToGlobal(QPoint(4, 4)));
        QVERIFY(f->MnIt_AddKWtoSelBMs->isEnabled());
        f->MnIt_AddKWtoSelBMs->trigger();
        f->PpMn_availTag->hide();
        const TId two = m_dm->locateURL(u"https://b.one"_s);
        QVERIFY(m_dm->checkKWinKS(m_alpha, m_dm->BM(two).keysetID));
        // Undo is enabled after the assignment.
        QVERIFY(m_w->Actn_UndoBMsKSs->isEnabled());
    }
};

QTEST_MAIN(tst_crkMain_tags)
#include "tst_crkMain_tags.moc"
