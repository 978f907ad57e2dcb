// Tag changes on bookmarks, deleting, applying edited bookmarks, and undo.
#include "zbtTestSupport.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// Stands in for the bookmark list: the bookmarks it has selected, its focus and scroll offset.
class FakeList final : public IEditHost
{
public:
    // Registers this object as dm's edit host, so the TDM calls made while it lives read
    // selection, focus and scroll offset from it.
    FakeList(TDM &dm)
        : m_dm(dm)
    {
        dm.setEditHost(this);
    }
    // Clears the host again, because dm is declared before the list in each test and so outlives
    // it.
    ~FakeList() override { m_dm.setEditHost(nullptr); }
    // Walks every bookmark slot from 1 up to countBMslots and sets isSelected from the selected
    // list. Slots that checkBMinBMs rejects are left untouched, so ids like 99 in selected do no
    // harm.
    void merkeSelBMs() override
    {
        for (TId b = 1; b < m_dm.countBMslots(); ++b)
            if (m_dm.checkBMinBMs(b))
                m_dm.BMw(b).isSelected = selected.contains(b);
    }
    TId focusedBMid() const override { return focus; }
    qint32 listScrollOffset() const override { return offset; }
    // Undo and redo call this with the position they noted. The tests read focus and offset
    // afterwards to see where the list was put back.
    void restoreListPosition(TId f, qint32 o) override
    {
        focus = f;
        offset = o;
    }
    // Bookmark ids the fake list reports as selected; ids that are no bookmark are allowed.
    TIdList selected;
    TId focus = kNoId;
    qint32 offset = 0;

private:
    // Not owned: the TDM must outlive this object.
    TDM &m_dm;
};

// Titles of the tags in the bookmark's current keyset, in the order getKWsOfKS yields them.
QStringList tagsOf(TDM &dm, TId bm)
{
    QStringList out;
    for (TId t : dm.getKWsOfKS(dm.BM(bm).keysetID))
        out << dm.KW(t).title;
    return out;
}

// A filter cycle is what drops keysets no bookmark uses any more.
// undoRevivesKeysetDeletedByCounters needs this to make the old keyset vanish before undoing.
void recount(TDM &dm)
{
    dm.runFilterCycle();
}
} // namespace

class tst_crkDB_edit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before every test function. The pattern matches any text, so any warning fails the
    // test.
    void init() { QTest::failOnWarning(QRegularExpression(u".*"_s)); }

    void addTagAndUndoRedo()
    {
        FakeClock clock;
        TDM dm;
        StoreBuilder sb(dm);
        FakeList list(dm);
        const TId b1 = sb.bm(u"http://1/"_s, {u"A"_s});
        const TId b2 = sb.bm(u"http://2/"_s, {u"A"_s, u"X"_s});
        const TId b3 = sb.bm(u"http://3/"_s, {u"A"_s});
        const TId x = dm.arrayLocateKWinKWs(u"X"_s);
        const TId ksA = dm.BM(b1).keysetID, ksAX = dm.BM(b2).keysetID;
        list.selected = {b1, b2};
        list.focus = b2;
        list.offset = 40;

        // The second argument 0 removes no tag. Three ids are passed, and the hint counts all
        // three, although 99 is no bookmark and b2 already had X.
        dm.addRemoveKWfromBMs(x, 0, {b1, b2, 99});
        // b1 moves onto the existing A+X keyset instead of getting a new one.
        QCOMPARE(dm.BM(b1).keysetID, ksAX);
        QCOMPARE(dm.BM(b2).keysetID, ksAX);
        QCOMPARE(dm.BM(b3).keysetID, ksA);
        QCOMPARE(dm.KW(x).assigned, nowDate());
        QCOMPARE(dm.BM(b1).undoKeysetID, ksA);
        QCOMPARE(dm.BM(b3).undoKeysetID, kNoId); // not selected: nothing to undo
        QVERIFY(dm.undoEnabled() && !dm.redoEnabled());
        QCOMPARE(dm.undoHint(), u"Undo (assign tag \"X\" to 3 bookmark(s))"_s);
        QVERIFY(dm.dataModified && dm.tagCountsDirty);

        // Moves the list away so the checks below can see undo put back the position noted when
        // the edit was made.
        list.focus = b3;
        list.offset = 0;
        // undoRedoBMsKSs toggles between the two states: this call undoes, the next redoes, the
        // third undoes again. Each returns true.
        QVERIFY(dm.undoRedoBMsKSs());
        QCOMPARE(dm.BM(b1).keysetID, ksA);
        // b2 already had X, so its saved keyset is A+X either way.
        QCOMPARE(dm.BM(b2).keysetID, ksAX);
        QVERIFY(dm.redoEnabled());
        QCOMPARE(list.focus, b2); // the list goes back to where it was
        QCOMPARE(list.offset, 40);
        QVERIFY(dm.undoRedoBMsKSs());
        QCOMPARE(dm.BM(b1).keysetID, ksAX);
        QVERIFY(dm.undoEnabled());
        // Redo restores the position the list had just before the undo (b3, offset 0), not the one
        // from the edit.
        QCOMPARE(list.focus, b3);
        QVERIFY(dm.undoRedoBMsKSs());
        QCOMPARE(dm.BM(b1).keysetID, ksA);
        // b1 was in list.selected and b3 was not, which is what merkeSelBMs copies into
        // isSelected.
        QVERIFY(dm.BM(b1).isSelected && !dm.BM(b3).isSelected);
    }

    void addAndRemoveSameTag()
    {
        TDM dm;
        StoreBuilder sb(dm);
        FakeList list(dm);
        const TId b = sb.bm(u"http://1/"_s, {u"A"_s, u"X"_s});
        const TId x = dm.arrayLocateKWinKWs(u"X"_s);
        // Passing the same tag to add and remove ends with the tag removed, as the deassign
        // description shows.
        dm.addRemoveKWfromBMs(x, x, {b});
        QCOMPARE(tagsOf(dm, b), QStringList {u"A"_s});
        QCOMPARE(dm.transaction.description, u" (deassign tag \"X\" from 1 bookmark(s))"_s);
        // newKS of no tags yields keyset 1. The 2 in the hint counts both ids passed, including 7,
        // which is no bookmark.
        dm.setKSforBMs(dm.newKS({}), {b, 7});
        QCOMPARE(dm.BM(b).keysetID, 1);
        QCOMPARE(dm.redoHint(), u"Redo (tag changes for 2 bookmark(s))"_s);
    }

    void undoRevivesKeysetDeletedByCounters()
    {
        TDM dm;
        StoreBuilder sb(dm);
        FakeList list(dm);
        const TId b = sb.bm(u"http://1/"_s, {u"old"_s});
        sb.bm(u"http://2/"_s, {u"other"_s});
        const TId oldKS = dm.BM(b).keysetID;
        list.selected = {b};
        // b moves from {old} to {other}, the keyset the second bookmark already uses, so nothing
        // refers to oldKS any more.
        dm.addRemoveKWfromBMs(dm.arrayLocateKWinKWs(u"other"_s), dm.arrayLocateKWinKWs(u"old"_s), {b});
        recount(dm);
        QVERIFY(!dm.checkKSinKSs(oldKS));
        QVERIFY(dm.undoRedoBMsKSs());
        QCOMPARE(dm.BM(b).keysetID, oldKS);
        QVERIFY(dm.checkKSinKSs(oldKS));
        QCOMPARE(tagsOf(dm, b), QStringList {u"old"_s});
        // Undo must also put the revived keyset back into the per-tag keyset row of "old", not
        // only onto the bookmark.
        QVERIFY(dm.tagKeysetsRow(dm.arrayLocateKWinKWs(u"old"_s)).contains(oldKS));
    }

    void deleteWithAndWithoutRecycleBin()
    {
        FakeClock clock;
        // Runs the same steps once with the recycle bin and once without. Each pass builds its own
        // store.
        for (bool useBin : {true, false}) {
            TDM dm;
            StoreBuilder sb(dm);
            FakeList list(dm);
            // useRecycleBin is a callable asked at delete time. useBin is captured by value so
            // each pass keeps its own setting.
            dm.useRecycleBin = [useBin] { return useBin; };
            const TId b = sb.bm(u"http://1/"_s, {u"A"_s});
            list.selected = {b};
            dm.silentDeleteBM(b);
            if (useBin) {
                QVERIFY(dm.checkBMinRecBin(b));
                // With the bin, the bookmark stays and its keyset gains the Recycle Bin tag; undo
                // takes it out again.
                QCOMPARE(tagsOf(dm, b), (QStringList {u"A"_s, u"Recycle Bin"_s}));
                QVERIFY(dm.undoRedoBMsKSs());
                QVERIFY(!dm.checkBMinRecBin(b));
            } else {
                // Without the bin, the bookmark and its URL are gone and no undo step is offered.
                QVERIFY(!dm.checkBMinBMs(b));
                QVERIFY(!dm.undoEnabled());
                QCOMPARE(dm.locateURL(u"http://1/"_s), kNoId);
            }
        }
    }

    void removeTagFromAllEndsUndo()
    {
        TDM dm;
        StoreBuilder sb(dm);
        FakeList list(dm);
        const TId b1 = sb.bm(u"http://1/"_s, {u"A"_s, u"X"_s});
        const TId b2 = sb.bm(u"http://2/"_s, {u"X"_s});
        const TId b3 = sb.bm(u"http://3/"_s, {u"A"_s});
        list.selected = {b3};
        // Opens an undo step on b3 so the check below can show removeTagFromAllBMs clears it.
        dm.addRemoveKWfromBMs(dm.arrayLocateKWinKWs(u"X"_s), 0, {b3});
        QVERIFY(dm.undoEnabled());
        // Removes X from every bookmark, selected or not, and clears both undo and redo. b2 is
        // left with no tags.
        dm.removeTagFromAllBMs(dm.arrayLocateKWinKWs(u"X"_s));
        QCOMPARE(tagsOf(dm, b1), QStringList {u"A"_s});
        QCOMPARE(tagsOf(dm, b2), QStringList {});
        QCOMPARE(tagsOf(dm, b3), QStringList {u"A"_s});
        QVERIFY(!dm.undoEnabled() && !dm.redoEnabled());
    }

    void applyChangesNewBookmark_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("visitedNow");
        // The mode enum is carried as int and cast back to quint8 for TBMpropsData.
        QTest::newRow("new empty") << int(pmNewEmpty) << false;
        QTest::newRow("new from data, visited") << int(pmNewFromData) << true;
        QTest::newRow("add tags to new") << int(pmAddTagsNewBM) << true;
    }

    void applyChangesNewBookmark()
    {
        QFETCH(int, mode);
        QFETCH(bool, visitedNow);
        FakeClock clock;
        TDM dm;
        StoreBuilder sb(dm);
        // One bookmark exists already, so the new one must get id 2.
        sb.bm(u"http://old/"_s);
        const TIdList t = sb.tagIds({u"a"_s, u"b"_s});
        // The new bookmark's tags come from the current assign set, not from TBMpropsData.
        dm.TagsToAktAssignTZS(t);
        TBMpropsData p;
        p.mode = quint8(mode);
        p.newDescr = u"Title"_s;
        p.newURL = u"http://new/"_s;
        p.newComment = u"c"_s;
        p.visitedNow = visitedNow;
        dm.applyChangesBM(p);
        // applyChangesBM writes the id of the created bookmark back into p.BMid.
        QCOMPARE(p.BMid, 2);
        QCOMPARE(dm.BM(2).url, u"http://new/"_s);
        QCOMPARE(dm.BM(2).created, nowDate());
        // visited and visits are set only when visitedNow is true; otherwise they stay 0. created
        // and the tag's assigned stamp always take FakeClock's now.
        QCOMPARE(dm.BM(2).visited, visitedNow ? nowDate() : 0.0);
        QCOMPARE(dm.BM(2).visits, visitedNow ? 1 : 0);
        QCOMPARE(tagsOf(dm, 2), (QStringList {u"a"_s, u"b"_s}));
        QCOMPARE(dm.KW(t[0]).assigned, nowDate());
    }

    void applyChangesExistingWithReplace()
    {
        FakeClock clock;
        TDM dm;
        StoreBuilder sb(dm);
        FakeList list(dm);
        const TId keep = sb.bm(u"http://keep/"_s, {u"a"_s});
        const TId dup = sb.bm(u"http://dup/"_s, {u"b"_s});
        // Tag 1 is "a", the first tag created. Setting its assigned stamp to 5 shows whether
        // applying the edit rewrites it.
        dm.KWw(1).assigned = 5;
        dm.TagsToAktAssignTZS(sb.tagIds({u"a"_s, u"c"_s}));
        TBMpropsData p;
        p.mode = pmEdit;
        p.BMid = keep;
        p.oldKSid = dm.BM(keep).keysetID;
        p.newDescr = u"kept"_s;
        // Gives keep the URL of dup and names dup as the bookmark it replaces. The replaced
        // bookmark goes to the recycle bin and the URL lookup then finds keep.
        p.newURL = u"http://dup/"_s;
        p.replacedBMid = dup;
        dm.applyChangesBM(p);
        QCOMPARE(dm.BM(keep).title, u"kept"_s);
        QCOMPARE(tagsOf(dm, keep), (QStringList {u"a"_s, u"c"_s}));
        QCOMPARE(dm.KW(1).assigned, 5.0); // a was there already
        QCOMPARE(dm.KW(dm.arrayLocateKWinKWs(u"c"_s)).assigned, nowDate());
        QVERIFY(dm.checkBMinRecBin(dup));
        QCOMPARE(dm.locateURL(u"http://dup/"_s), keep);
    }

    void deletedTagLeavesNoTrace()
    {
        TDM dm;
        StoreBuilder sb(dm);
        FakeList list(dm);
        const TIdList t = sb.tagIds({u"a"_s, u"b"_s, u"gone"_s});
        const TId b = sb.bm(u"http://1/"_s, {u"a"_s});
        TtagZset saved;
        saved.name = u"only gone"_s;
        // A saved set whose only row holds the tag that will be deleted.
        saved.rows = {{TFilterGroup::And, false, {t[2]}, false}};
        dm.savedFilterSets << saved;
        saved.name = u"mixed"_s;
        // A saved set where "gone" shares an OR row with b, so deleting it must shrink that row
        // instead of dropping the whole set.
        saved.rows = {{TFilterGroup::And, false, {t[0]}, false}, {TFilterGroup::Or, false, {t[1], t[2]}, false}};
        dm.savedFilterSets << saved;
        // Puts "gone" into every place a tag id can sit: the current filter, the history entry
        // noted by merkeFilterSet, the assign and select sets, and the return point.
        dm.setTagAsFilterTag(t[2], true, TFilterGroup::And, -1);
        dm.merkeFilterSet();
        dm.setTagAsAssignedTag(t[2], false, false);
        dm.setTagAsSelectedTag(t[2], false);
        dm.returnPunkt.valid = true;
        dm.returnPunkt.filterSet = dm.currentFilterSet;
        list.selected = {b};
        // Opens an undo step so the check below can show deleteKW ends it.
        dm.addRemoveKWfromBMs(t[1], 0, {b});

        dm.deleteKW(t[2]);
        QVERIFY(!dm.undoEnabled()); // deleting tags ends the transaction
        // The new tag takes over the freed id, so each check below proves the old id was removed
        // rather than left to point at the new tag.
        const TId reused = sb.tag(u"new tag"_s);
        QCOMPARE(reused, t[2]);
        QVERIFY(!dm.checkTagIDinTagZset(reused, dm.currentFilterSet));
        QVERIFY(!dm.checkTagIDinTagZset(reused, dm.currentAssignSet));
        QVERIFY(!dm.checkTagIDinTagZset(reused, dm.currentSelectSet));
        QVERIFY(!dm.checkTagIDinTagZset(reused, dm.returnPunkt.filterSet));
        for (const TbackFwdData &e : dm.backFwdHistory)
            QVERIFY(!dm.checkTagIDinTagZset(reused, e.filterSet));
        // The set that held only "gone" is marked Deleted rather than taken out of the list, so
        // the mixed set keeps index 1.
        QCOMPARE(dm.savedFilterSets[0].kind, TZSKind::Deleted);
        QCOMPARE(dm.savedFilterSets[1].kind, TZSKind::Filter);
        QCOMPARE(dm.savedFilterSets[1].rows.size(), 2); // the OR row shrank to a single tag
        QVERIFY(!dm.checkTagIDinTagZset(reused, dm.savedFilterSets[1]));
    }

    void undoNeverRevivesDeletedTag()
    {
        TDM dm;
        StoreBuilder sb(dm);
        FakeList list(dm);
        const TId b = sb.bm(u"http://1/"_s, {u"gone"_s});
        const TId gone = dm.arrayLocateKWinKWs(u"gone"_s);
        list.selected = {b};
        // The first argument 0 adds no tag. Removing "gone" leaves b on keyset 1, with the keyset
        // holding "gone" saved for undo.
        dm.addRemoveKWfromBMs(0, gone, {b});
        dm.deleteKW(gone);
        dm.tauscheBMsKeysetIDs4undo(); // even when called directly
        // Even a direct swap leaves b on keyset 1 and does not bring back the keyset that held the
        // deleted tag.
        QCOMPARE(dm.BM(b).keysetID, 1);
        QVERIFY(!dm.checkKSinRecBin(dm.BM(b).keysetID));
    }
};

// Builds a main without a GUI application. The .moc include is needed because Q_OBJECT is declared
// in this .cpp.
QTEST_GUILESS_MAIN(tst_crkDB_edit)
#include "tst_crkDB_edit.moc"
