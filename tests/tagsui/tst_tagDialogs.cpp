// The tag dialog, the tag set dialog and the select-tags dialog, found by their component names.
#include "zbtTagsTestHost.h"

#include "base/zbtOptions.h"
#include "tagsui/crkKWPrp.h"
#include "tagsui/zbtA2ZButton.h"
#include "tagsui/zbtSelectTags.h"
#include "tagsui/zbtSetProps.h"
#include "tagsui/zbtTagDialogs.h"
#include "tagsui/zbtTagList.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {
// Collects the texts of the rows that are not hidden, in row order. Hidden rows are left out but
// still counted by count(), so a test can tell rows that were filtered out from rows that were
// removed.
QStringList visibleRows(const QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        if (!list->item(i)->isHidden())
            out << list->item(i)->text();
    return out;
}

// Runs the next tag dialog with a "user" who does what act says and then answers.
void answerNextDialog(std::function<void(QDialog *)> act, int answer = QDialog::Accepted)
{
    // Installs TagDialogs::execHook. The lambda owns act (moved in) and a copy of answer, so it
    // stays valid after this function returns. When called with the dialog, it runs act and then
    // returns answer as the dialog's result. init's reset sets the hook back to nullptr.
    TagDialogs::execHook = [act = std::move(act), answer](QDialog *d) {
        act(d);
        return answer;
    };
}

// Scans every id from 1 up to and including getHighestAktivKWid, skipping ids for which
// checkKWinKWs is false. It compares titles case-sensitively, so "(New Tag)" would not be counted
// as "(new tag)".
TId countNamed(const TDM &dm, const QString &name)
{
    TId n = 0;
    for (TId t = 1; t <= dm.getHighestAktivKWid(); ++t)
        if (dm.checkKWinKWs(t) && dm.KW(t).title == name)
            ++n;
    return n;
}
} // namespace

// Each test function gets a fresh TestHooks from init, and cleanup destroys it. The temporary
// directory belongs to the test object, so every init points at the same Zorbith.ini path inside
// it.
class tst_tagDialogs : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestHooks> m_hooks;
    QTemporaryDir m_dir;

private Q_SLOTS:
    void init()
    {
        // A new TestHooks is made per test function, using the settings file in the temporary
        // directory.
        m_hooks = std::make_unique<TestHooks>(m_dir.filePath(u"Zorbith.ini"_s));
        // The registered lambda puts back every static that the tests below change: the exec hook,
        // the tag dialog mode, the frame context, the right panel width and the stored centre. A
        // hook or mode left by one test therefore cannot affect the next. TfrmTSprops' statics are
        // not part of it.
        m_hooks->alsoReset([] {
            TagDialogs::execHook = nullptr;
            TfrmKWprops::tagDialogMode = 0;
            TframeTags::context = {};
            TfrmSelectTags::propsRightPanelWidth = 0;
            TfrmSelectTags::centreX = TfrmSelectTags::centreY = -1;
        });
        // Any warning beginning "Text not found" or "Property table" fails the running test, so a
        // component without a matching table entry shows up as a failure rather than a log line.
        QTest::failOnWarning(QRegularExpression(u"^(Text not found|Property table)"_s));
    }
    void cleanup() { m_hooks.reset(); }

    void componentNames();
    void okRule_data();
    void okRule();
    void similarTagsAndDates();
    void createTrimsAndRefusesTakenNames();
    void renameKeepsEveryAssignment();
    void recycleBinTagKeepsItsName();
    void setNameDialog_data();
    void setNameDialog();
    void selectTagsDialog();
};

// Components are found by objectName and checked by class with inherits(). Renaming a component or
// changing its type breaks these lookups.
void tst_tagDialogs::componentNames()
{
    TDM dm;
    TfrmKWprops kw(dm);
    TfrmTSprops ts(dm);
    TfrmSelectTags sel(dm);
    QCOMPARE(kw.objectName(), u"frmKWprops"_s);
    QCOMPARE(ts.objectName(), u"frmTSprops"_s);
    QCOMPARE(sel.objectName(), u"frmSelectTags"_s);
    // QVERIFY2 inside the lambda returns only from the lambda. A missing name stops checking that
    // one list, and the message names it as form.component, for example "frmKWprops.Lbl_Tag".
    const auto has = [](QWidget *form, const char *cls, const QStringList &names) {
        for (const QString &n : names) {
            QObject *o = form->findChild<QObject *>(n);
            QVERIFY2(o && o->inherits(cls), qPrintable(form->objectName() + u'.' + n));
        }
    };
    has(&kw, "QLabel",
        {u"Lbl_Hint"_s, u"Lbl_Tag"_s, u"Lbl_TopTag"_s, u"Lbl_CreateDate"_s, u"Lbl_ImportDate"_s,
            u"Lbl_CreateDateValue"_s, u"Lbl_ImportDateValue"_s, u"Lbl_SimilarTags"_s});
    has(&kw, "QLineEdit", {u"Edit_Tag"_s});
    has(&kw, "QCheckBox", {u"ChkBx_TopTag"_s});
    has(&kw, "QListWidget", {u"VTsimilarTags"_s});
    has(&kw, "QPushButton", {u"Bttn_OK"_s, u"Bttn_OKandNew"_s, u"Bttn_Cancel"_s, u"Bttn_Help"_s});
    has(&ts, "QLabel", {u"Lbl_Hint"_s, u"Lbl_Description"_s, u"Lbl_MenuText"_s, u"Lbl_NameInUse"_s});
    has(&ts, "QLineEdit", {u"Edit_SetName"_s});
    has(&ts, "QPushButton", {u"Bttn_OK"_s, u"Bttn_Cancel"_s, u"Bttn_Help"_s});
    has(&sel, "TframeTags", {u"frameTags"_s});
    has(&sel, "QLabel", {u"Lbl_Tags"_s});
    has(&sel, "QPushButton", {u"Bttn_OK"_s, u"Bttn_Cancel"_s, u"Bttn_Help"_s});
    // The property table's texts reach the components on the first showing.
    TfrmKWprops::tagDialogMode = TfrmKWprops::kModeNewTag;
    // The texts are only checked after prepareShow in new-tag mode, because the property table's
    // texts reach the components on the first showing.
    kw.prepareShow();
    QCOMPARE(kw.findChild<QLabel *>(u"Lbl_SimilarTags"_s)->text(), u"Existing similar tags"_s);
    QCOMPARE(kw.VTsimilarTags->toolTip(), u"Tags containing the entered sequence of characters"_s);
    QCOMPARE(kw.findChild<QLabel *>(u"Lbl_Hint"_s)->text(),
        u"Hint: Modifying a tag's properties does not change it's assignment to bookmarks."_s);
}

// Each row types text into the tag dialog and states whether OK must be enabled. Names are judged
// after trimming and compared case-insensitively against stored tags. "  a  " therefore counts as
// one letter, and "NEWS" clashes with News.
void tst_tagDialogs::okRule_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("newTagStored"); // a tag named "(new tag)" exists
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    // In edit mode, the dialog edits the stored tag News.
    const int create = TfrmKWprops::kModeNewTag, edit = TfrmKWprops::kModeEditTag; // edit: the tag News
    QTest::newRow("new: one letter") << create << false << u"a"_s << false;
    QTest::newRow("new: two letters") << create << false << u"ab"_s << true;
    QTest::newRow("new: blanks do not count") << create << false << u"  a  "_s << false;
    QTest::newRow("new: name in use, other case") << create << false << u"NEWS"_s << false;
    // "(new tag)" can be typed back as long as no tag with that name is stored; the next row shows
    // it being refused once one is.
    QTest::newRow("new: (new tag) typed back") << create << false << u"(new tag)"_s << true;
    QTest::newRow("new: (new tag) typed back, stored") << create << true << u"(new tag)"_s << false;
    QTest::newRow("new: the recycle bin's name") << create << false << u"recycle bin"_s << false;
    QTest::newRow("new: 40 letters") << create << false << QString(40, u'x') << true;
    QTest::newRow("edit: own name") << edit << false << u"News"_s << true;
    QTest::newRow("edit: own name, other case") << edit << false << u"nEWS"_s << true;
    QTest::newRow("edit: another tag's name") << edit << false << u"sport"_s << false;
    QTest::newRow("edit: one letter") << edit << false << u"N"_s << false;
    QTest::newRow("edit: a new name") << edit << false << u"Newsletters"_s << true;
    // In edit mode, "(New Tag)" clashes with the stored "(new tag)" despite the different case,
    // because that tag is not the one being edited.
    QTest::newRow("edit: (new tag) stored elsewhere") << edit << true << u"(New Tag)"_s << false;
}

void tst_tagDialogs::okRule()
{
    QFETCH(int, mode);
    QFETCH(bool, newTagStored);
    QFETCH(QString, text);
    QFETCH(bool, ok);
    TDM dm;
    StoreBuilder sb(dm);
    const TId news = sb.tag(u"News"_s);
    sb.tag(u"Sport"_s);
    if (newTagStored)
        sb.tag(u"(new tag)"_s);
    dm.getKWrecBinID();

    TfrmKWprops dlg(dm);
    TfrmKWprops::tagDialogMode = quint8(mode);
    // Only edit mode names a context tag; new-tag mode uses kNoId.
    TframeTags::context.contextTagID = mode == TfrmKWprops::kModeEditTag ? news : kNoId;
    dlg.prepareShow();
    // Before any typing, OK is enabled only in edit mode, where the entry still holds the tag's
    // own name. In new-tag mode the entry starts empty.
    QCOMPARE(dlg.Bttn_OK->isEnabled(), mode == TfrmKWprops::kModeEditTag); // unchanged name / empty entry
    // Ctrl+A selects the prefilled text, so keyClicks replaces "News" instead of appending to it.
    QTest::keyClick(dlg.Edit_Tag, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(dlg.Edit_Tag, text);
    // Confirms nothing was cut off by the entry's limit. The 40-letter row sits exactly at
    // maxLength 40.
    QCOMPARE(dlg.Edit_Tag->text(), text);
    QCOMPARE(dlg.Bttn_OK->isEnabled(), ok);
    QVERIFY(dlg.Bttn_OK->isDefault());
    // The dialog is never shown, so isVisible() is false anyway. isHidden() proves the button was
    // explicitly hidden.
    QVERIFY(!dlg.Bttn_OKandNew->isVisible() && dlg.Bttn_OKandNew->isHidden());
}

void tst_tagDialogs::similarTagsAndDates()
{
    // The clock is faked here as in createTrimsAndRefusesTakenNames; the date values this test
    // checks are set explicitly on the tag.
    FakeClock clock;
    TDM dm;
    StoreBuilder sb(dm);
    // The second argument makes News a TopTag, which later shows as the checked box and the bold
    // first row.
    const TId news = sb.tag(u"News"_s, true);
    sb.tag(u"Sport"_s);
    sb.tag(u"newsletter"_s);
    dm.KWw(news).created = dateTimeFromQt(QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)));
    // Per the comment, an import value of 1.0 counts as no date, so its label must stay empty.
    dm.KWw(news).imported = 1.0; // day 1 counts as no date

    TfrmKWprops dlg(dm);
    TfrmKWprops::tagDialogMode = TfrmKWprops::kModeEditTag;
    TframeTags::context.contextTagID = news;
    dlg.prepareShow();
    QCOMPARE(dlg.windowTitle(), u"Zorbith - tag \"News\""_s);
    QCOMPARE(dlg.Edit_Tag->maxLength(), 40);
    // The creation date is checked loosely because the date format depends on the locale: the year
    // may show as 2024 or 24, and the hour as 07 or 7.
    QVERIFY(dlg.Lbl_CreateDateValue->text().contains(u"2024"_s) || dlg.Lbl_CreateDateValue->text().contains(u"24"_s));
    QVERIFY(dlg.Lbl_CreateDateValue->text().contains(u"07:08:09"_s)
        || dlg.Lbl_CreateDateValue->text().contains(u"7:08:09"_s));
    QVERIFY(dlg.Lbl_ImportDateValue->text().isEmpty());
    QCOMPARE(dlg.ChkBx_TopTag->isChecked(), true);
    // The list holds every tag in id order, greyed; TopTags bold; typing hides rows, it does not rebuild them.
    QCOMPARE(visibleRows(dlg.VTsimilarTags), (QStringList {u"News"_s, u"newsletter"_s}));
    QCOMPARE(dlg.VTsimilarTags->count(), 3);
    QVERIFY(dlg.VTsimilarTags->item(0)->font().bold());
    QVERIFY(!(dlg.VTsimilarTags->item(0)->flags() & Qt::ItemIsEnabled));
    QListWidgetItem *first = dlg.VTsimilarTags->item(0);
    // "o" appears in neither "News" nor "newsletter", so only Sport stays visible.
    dlg.Edit_Tag->setText(u"o"_s);
    QCOMPARE(visibleRows(dlg.VTsimilarTags), (QStringList {u"Sport"_s}));
    // Surrounding blanks are ignored and case does not matter, so " NEWS " shows the same two rows
    // as "News".
    dlg.Edit_Tag->setText(u" NEWS "_s);
    QCOMPARE(visibleRows(dlg.VTsimilarTags), (QStringList {u"News"_s, u"newsletter"_s}));
    // The same item pointer proves that typing hid rows and did not rebuild the list.
    QCOMPARE(dlg.VTsimilarTags->item(0), first);

    // Mode 2 starts empty, with its own caption and no dates.
    TfrmKWprops::tagDialogMode = TfrmKWprops::kModeNewTag;
    // prepareShow is called again on the same dialog object, so every field must be reset for
    // new-tag mode and not kept from the edit.
    dlg.prepareShow();
    QCOMPARE(dlg.windowTitle(), u"Zorbith - Create New Tag"_s);
    QVERIFY(dlg.Edit_Tag->text().isEmpty());
    QVERIFY(dlg.Lbl_CreateDateValue->text().isEmpty());
    QVERIFY(!dlg.ChkBx_TopTag->isChecked());
    // With an empty entry, no row is filtered out.
    QCOMPARE(visibleRows(dlg.VTsimilarTags).size(), 3);
    QVERIFY(!dlg.Bttn_OK->isEnabled());
    // In new-tag mode, the name the entry is compared with is the "(new tag)" text.
    QCOMPARE(TfrmKWprops::compareTagName, u"(new tag)"_s);
}

void tst_tagDialogs::createTrimsAndRefusesTakenNames()
{
    FakeClock clock;
    TDM dm;
    StoreBuilder sb(dm);
    sb.tag(u"(new tag)"_s);

    TfrmKWprops::tagDialogMode = TfrmKWprops::kModeNewTag;
    answerNextDialog([](QDialog *d) {
        auto *dlg = static_cast<TfrmKWprops *>(d);
        dlg->Edit_Tag->setText(u"  Fresh tag  "_s);
        dlg->ChkBx_TopTag->setChecked(true);
        QVERIFY(dlg->Bttn_OK->isEnabled());
    });
    // With the hook's Accepted answer, runKWprops returns the id of the tag it created.
    const TId fresh = runKWprops(dm, nullptr);
    QVERIFY(dm.checkKWinKWs(fresh));
    QCOMPARE(dm.KW(fresh).title, u"Fresh tag"_s);
    QVERIFY(dm.KW(fresh).topTag);
    QCOMPARE(dm.KW(fresh).created, nowDate());
    // A newly created tag gets today's date as its creation date and 0.0 as its import date.
    QCOMPARE(dm.KW(fresh).imported, 0.0);

    // A second "(new tag)" is not made, not even by a caller that goes past the disabled OK button.
    answerNextDialog([](QDialog *d) {
        auto *dlg = static_cast<TfrmKWprops *>(d);
        dlg->Edit_Tag->setText(u"(new tag)"_s);
        QVERIFY(!dlg->Bttn_OK->isEnabled());
    });
    // The hook still answers Accepted, yet runKWprops returns kNoId, so the name rule is applied
    // again and not just by the disabled button.
    QCOMPARE(runKWprops(dm, nullptr), kNoId);
    QCOMPARE(countNamed(dm, u"(new tag)"_s), 1);

    // Cancel creates nothing.
    const int before = dm.countActiveKWs();
    answerNextDialog(
        [](QDialog *d) { static_cast<TfrmKWprops *>(d)->Edit_Tag->setText(u"Other"_s); }, QDialog::Rejected);
    QCOMPARE(runKWprops(dm, nullptr), kNoId);
    QCOMPARE(dm.countActiveKWs(), before);
}

void tst_tagDialogs::renameKeepsEveryAssignment()
{
    TSmallStore s;
    s.dm.KWw(s.banana).note = u"old note"_s;
    // banana becomes a NOT filter tag. merkeFilterSet then records the current filter, and
    // backFwdHistory[0] is checked after the rename.
    s.dm.setTagAsFilterTag(s.banana, false, TFilterGroup::Not, -1);
    s.dm.merkeFilterSet();
    TtagZset saved;
    saved.kind = TZSKind::Assign;
    saved.name = u"fruit"_s;
    // A saved assign set whose rows hold apple and banana by id. After the rename it must render
    // with the new title.
    saved.rows = {TfilterZeile {TFilterGroup::And, false, {s.apple}, false},
        TfilterZeile {TFilterGroup::And, false, {s.banana}, false}};
    s.dm.savedAssignSets.append(saved);
    // The bookmarks' tag lists are captured before the rename, so the test can show that no
    // assignment changes.
    const TIdList b1 = s.keysetTags(s.b1), b3 = s.keysetTags(s.b3);

    TfrmKWprops::tagDialogMode = TfrmKWprops::kModeEditTag;
    TframeTags::context.contextTagID = s.banana;
    answerNextDialog([](QDialog *d) { static_cast<TfrmKWprops *>(d)->Edit_Tag->setText(u"  Plantain "_s); });
    QCOMPARE(runKWprops(s.dm, nullptr), s.banana);
    QCOMPARE(s.dm.KW(s.banana).title, u"Plantain"_s);
    // After a rename the tag's old note is gone.
    QVERIFY(s.dm.KW(s.banana).note.isEmpty());
    // Lookup by title ignores case and finds only the new name.
    QCOMPARE(s.dm.arrayLocateKWinKWs(u"plantain"_s), s.banana);
    QCOMPARE(s.dm.arrayLocateKWinKWs(u"banana"_s), kNoId);
    QCOMPARE(s.keysetTags(s.b1), b1);
    QCOMPARE(s.keysetTags(s.b3), b3);
    // The current filter, the history entry and the saved set all hold banana's id, so each
    // renders the new title without being edited.
    QCOMPARE(s.dm.buildTZSstring(s.dm.currentFilterSet), u"NOT Plantain"_s);
    QCOMPARE(s.dm.buildTZSstring(s.dm.backFwdHistory[0].filterSet), u"NOT Plantain"_s);
    QCOMPARE(s.dm.buildTZSstring(s.dm.savedAssignSets[0]), u"apple + Plantain"_s);
    QVERIFY(s.dm.dataModified);

    // Another letter case of the own name is a rename too.
    answerNextDialog([](QDialog *d) { static_cast<TfrmKWprops *>(d)->Edit_Tag->setText(u"PLANTAIN"_s); });
    // A change of case only is accepted and stored as the new title.
    QCOMPARE(runKWprops(s.dm, nullptr), s.banana);
    QCOMPARE(s.dm.KW(s.banana).title, u"PLANTAIN"_s);
}

void tst_tagDialogs::recycleBinTagKeepsItsName()
{
    TSmallStore s;
    TfrmKWprops::tagDialogMode = TfrmKWprops::kModeEditTag;
    TframeTags::context.contextTagID = s.bin;
    const bool top = s.dm.KW(s.bin).topTag;
    answerNextDialog([](QDialog *d) {
        auto *dlg = static_cast<TfrmKWprops *>(d);
        // For the recycle-bin tag, the name entry is disabled and OK is enabled from the start.
        // Only the TopTag box is changed, and the toggle must be saved.
        QVERIFY(!dlg->Edit_Tag->isEnabled());
        QCOMPARE(dlg->Edit_Tag->text(), u"Recycle Bin"_s);
        QVERIFY(dlg->Bttn_OK->isEnabled());
        dlg->ChkBx_TopTag->toggle();
    });
    QCOMPARE(runKWprops(s.dm, nullptr), s.bin);
    QCOMPARE(s.dm.KW(s.bin).title, u"Recycle Bin"_s);
    QCOMPARE(s.dm.KW(s.bin).topTag, !top);
    // No other tag can take its name.
    TframeTags::context.contextTagID = s.apple;
    answerNextDialog([](QDialog *d) {
        auto *dlg = static_cast<TfrmKWprops *>(d);
        dlg->Edit_Tag->setText(u"RECYCLE BIN"_s);
        QVERIFY(!dlg->Bttn_OK->isEnabled());
    });
    // The rename is refused, and apple keeps its title.
    QCOMPARE(runKWprops(s.dm, nullptr), kNoId);
    QCOMPARE(s.dm.KW(s.apple).title, u"apple"_s);
}

// Rows for the set-name dialog. filterKind chooses the caption and which saved list the name is
// checked against. Deleted sets still hold their names, "ACTIVEFILTERSET" is taken in any case,
// and a blank name counts as in use. Renaming lets a set keep its own name in another case.
void tst_tagDialogs::setNameDialog_data()
{
    QTest::addColumn<bool>("filterKind");
    QTest::addColumn<bool>("renaming");
    QTest::addColumn<QString>("proposed");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<bool>("inUse"); // "(Name already in use)" shown: exactly when OK is disabled
    // Saved: filter sets "Work" and "Old" (deleted); assign set "Home".
    QTest::newRow("free name") << true << false << u"a + b"_s << u"Fresh"_s << true << false;
    QTest::newRow("saved name, other case") << true << false << u"a + b"_s << u"work "_s << false << true;
    QTest::newRow("name of a deleted set") << true << false << u"a + b"_s << u"OLD"_s << false << true;
    QTest::newRow("the current filter's name") << true << false << u"a + b"_s << u"ACTIVEFILTERSET"_s << false << true;
    QTest::newRow("blank") << true << false << u"a + b"_s << u"   "_s << false << true;
    // Without renaming, a proposed name that is already saved is refused. The next row accepts it
    // when renaming.
    QTest::newRow("proposed name in use") << true << false << u"Work"_s << u"Work"_s << false << true;
    QTest::newRow("rename: own name, other case") << true << true << u"Work"_s << u"WORK"_s << true << false;
    QTest::newRow("rename: to a deleted set's name") << true << true << u"Work"_s << u"old"_s << false << true;
    // An assign set is checked only against savedAssignSets, so the filter set name "Work" is free
    // for it.
    QTest::newRow("assign set: filter set names are free") << false << false << u"x"_s << u"Work"_s << true << false;
    QTest::newRow("assign set: its own list") << false << false << u"x"_s << u"home"_s << false << true;
}

void tst_tagDialogs::setNameDialog()
{
    QFETCH(bool, filterKind);
    QFETCH(bool, renaming);
    QFETCH(QString, proposed);
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(bool, inUse);
    TDM dm;
    auto set = [](TZSKind kind, const QString &name) {
        TtagZset s;
        s.kind = kind;
        s.name = name;
        return s;
    };
    // A set of kind Deleted is kept in savedFilterSets; the "OLD" rows expect its name to stay
    // taken.
    dm.savedFilterSets = {set(TZSKind::Filter, u"Work"_s), set(TZSKind::Deleted, u"Old"_s)};
    dm.savedAssignSets = {set(TZSKind::Assign, u"Home"_s)};

    // Every row sets both statics before the run, since init's reset does not cover them.
    TfrmTSprops::proposedSetName = proposed;
    TfrmTSprops::setDescription = u"a + b"_s;
    const QString caption = filterKind ? u"Add FilterSet"_s : u"Add AssignSet"_s;
    // The lambda captures locals by reference; it is called while runTSprops runs, inside this
    // scope.
    answerNextDialog([&](QDialog *d) {
        auto *dlg = static_cast<TfrmTSprops *>(d);
        QCOMPARE(dlg->windowTitle(), caption);
        QCOMPARE(dlg->Lbl_Hint->text(), u"hint"_s);
        QCOMPARE(dlg->Lbl_Description->text(), u"a + b"_s);
        QCOMPARE(dlg->Edit_SetName->text(), proposed);
        QCOMPARE(dlg->Edit_SetName->maxLength(), 80);
        QVERIFY(dlg->Lbl_NameInUse->font().bold());
        dlg->Edit_SetName->setText(text);
        QCOMPARE(dlg->Bttn_OK->isEnabled(), ok);
        // isVisibleTo(dlg) is used because the dialog is never shown, so plain isVisible() would
        // always be false.
        QCOMPARE(dlg->Lbl_NameInUse->isVisibleTo(dlg), inUse);
    });
    const QString entered = runTSprops(dm, nullptr, caption, u"hint"_s, renaming);
    // What the caller gets is the trimmed name, and nothing when OK was not possible.
    QCOMPARE(entered, ok ? text.trimmed() : QString());
}

void tst_tagDialogs::selectTagsDialog()
{
    TSmallStore s;
    TWindowPlacement props;
    props.left = 10;
    props.top = 10;
    props.width = 700;
    props.height = 460;
    // The stored placement of "frmBMProps" supplies the height, 460, that the select dialog takes.
    writePlacement(settingsStore(), u"frmBMProps"_s, props);
    // The dialog's width is this panel width plus 8: 292 + 8 = 300.
    TfrmSelectTags::propsRightPanelWidth = 292;
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QPoint centre = screen.center();

    TtagZset chosen;
    chosen.rows = {TfilterZeile {TFilterGroup::And, false, {s.apple}, false}};
    answerNextDialog([&](QDialog *d) {
        auto &dlg = *static_cast<TfrmSelectTags *>(d);
        // The dialog is shown so that its size and geometry are real when checked.
        d->show();
        QCOMPARE(dlg.windowTitle(), u"Select Tags"_s);
        QCOMPARE(dlg.Lbl_Tags->text(), u"Tags"_s);
        // The properties dialog's height, its right panel's width plus 8, centred on the point given.
        QCOMPARE(dlg.height(), 460);
        QCOMPARE(dlg.width(), 300);
        // A 1-pixel tolerance allows for integer rounding when centring 300 by 460 on the point.
        QVERIFY2(std::abs(dlg.geometry().center().x() - centre.x()) <= 1, qPrintable(QString::number(dlg.x())));
        QVERIFY2(std::abs(dlg.geometry().center().y() - centre.y()) <= 1, qPrintable(QString::number(dlg.y())));
        TframeTags *f = dlg.frameTags;
        QCOMPARE(f->frameMode(), tfmSelect);
        QCOMPARE(f->frameHost(), tfhSelectTags);
        QCOMPARE(f->sortMode(), tsmTop);
        QVERIFY(!f->SpdBttn_Sets->isVisibleTo(f));
        // The recycle-bin tag is offered here; the select set holds what the caller gave.
        bool binListed = false;
        for (const TagNodeData &n : f->VTavailTags->tagModel()->rows())
            binListed = binListed || n.tagID == s.bin;
        QVERIFY(binListed);
        // The available list offers 7 rows, the recycle-bin tag among them. The selected list
        // holds only apple, from chosen.
        QCOMPARE(f->VTavailTags->tagModel()->rows().size(), size_t(7));
        QCOMPARE(f->VTselectedTags->tagModel()->rows().size(), size_t(1));
        // Adding the bin to the select set while the dialog runs should reach chosen once the
        // dialog is accepted.
        s.dm.setTagAsSelectedTag(s.bin, false);
    });
    // runSelectTags returns true when the dialog is accepted and writes the selection back into
    // chosen.
    QVERIFY(runSelectTags(s.dm, chosen, nullptr, centre));
    QCOMPARE(s.dm.buildTZSstring(chosen), u"apple + Recycle Bin"_s);

    // Cancel leaves the caller's set; a negative centre keeps the position; the sort tabs start on "Top" again.
    answerNextDialog(
        [&](QDialog *d) {
            auto &dlg = *static_cast<TfrmSelectTags *>(d);
            // The sort tabs are back on Top when the dialog opens again.
            QCOMPARE(dlg.frameTags->sortMode(), tsmTop);
            // date is added, but since the dialog is rejected, chosen must stay as it was.
            s.dm.setTagAsSelectedTag(s.date, true);
        },
        QDialog::Rejected);
    QVERIFY(!runSelectTags(s.dm, chosen, nullptr, QPoint(-1, -1)));
    QCOMPARE(s.dm.buildTZSstring(chosen), u"apple + Recycle Bin"_s);

    // Centred on a point near the screen's corner, the dialog stays on the screen.
    QRect placed;
    // The frame geometry is captured from inside the hook, while the dialog is placed.
    answerNextDialog([&placed](QDialog *d) { placed = d->frameGeometry(); }, QDialog::Rejected);
    // Centring on a point 5 pixels from the corner would push the dialog off the screen. It is
    // moved so that its frame's top-left meets the screen's available top-left.
    runSelectTags(s.dm, chosen, nullptr, screen.topLeft() + QPoint(5, 5));
    QCOMPARE(placed.topLeft(), screen.topLeft());
}

// QTEST_MAIN makes the application object this GUI test needs and runs every private slot as a
// test.
QTEST_MAIN(tst_tagDialogs)
#include "tst_tagDialogs.moc"
