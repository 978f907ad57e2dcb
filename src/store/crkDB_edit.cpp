// Changing tags of bookmarks, deleting, applying an edited bookmark, and the one level of undo.
#include "store/crkDB.h"

#include "base/zbtText.h"

#include <QHash>

#include <algorithm>

using namespace Qt::StringLiterals;

// ---- transaction ----------------------------------------------------------------------------

void TDM::starteTransaktion()
{
    // Clears the previous step's description, state and saved list position, so only one step of
    // undo exists at a time.
    transaction = TtransaktData {};
    if (m_editHost)
        m_editHost->merkeSelBMs();
    // Must run before the caller changes any keysetID: each selected active bookmark saves its
    // current keyset as the undo target, and each unselected one gets kNoId, which
    // tauscheBMsKeysetIDs4undo treats as not part of the step.
    merkeBMsKeysetIDs4undo();
    // State 1 means an undo is available; undoRedoBMsKSs toggles it between 1 and 2.
    transaction.state = 1;
    if (m_editHost) {
        // The list position before the change is kept so that undo can return the list to it.
        transaction.focusBMid = m_editHost->focusedBMid();
        transaction.scrollOffset = m_editHost->listScrollOffset();
    }
}

void TDM::endTransaktion()
{
    // State 0 makes undoRedoBMsKSs refuse, so the step recorded last can no longer be undone or
    // redone.
    transaction.state = 0;
}

void TDM::merkeBMsKeysetIDs4undo()
{
    for (TId b = 1; b <= m_highBM; ++b) {
        TBMarrayData &r = m_bms[size_t(b)];
        if (r.active)
            r.undoKeysetID = r.isSelected ? r.keysetID : kNoId;
    }
}

void TDM::tauscheBMsKeysetIDs4undo()
{
    for (TId b = 1; b <= m_highBM; ++b) {
        TBMarrayData &r = m_bms[size_t(b)];
        if (!r.active)
            continue;
        // Bookmarks outside the step (undo id 0 or below) lose their selection, so afterwards only
        // the swapped bookmarks are selected.
        if (r.undoKeysetID <= 0) {
            r.isSelected = false;
            continue;
        }
        const TId ks = r.undoKeysetID;
        // A keyset id past the table leaves this bookmark's keyset and selection flag as they
        // were.
        if (size_t(ks) >= m_kss.size())
            continue;
        // Undo never brings back a keyset that holds a deleted tag.
        const TIdList &tags = m_ksTags[size_t(ks)];
        if (std::any_of(tags.begin(), tags.end(), [this](TId t) { return !checkKWinKWs(t); }))
            continue;
        // A keyset that is no longer active is made active again with the tags still stored in
        // m_ksTags, and its recycle-bin flag is recomputed from those tags.
        if (!m_kss[size_t(ks)].active) {
            setKSactive(ks, true);
            m_kss[size_t(ks)].inRecBin = checkArrayForRecBinKW(tags);
            writeKSsKWs(ks, TIdList(tags));
        }
        // Swapping instead of copying makes a second call reverse the first, so undo and redo are
        // the same operation. Example: keysetID 7 and undoKeysetID 3 become 3 and 7 after undo,
        // then 7 and 3 after redo.
        std::swap(r.keysetID, r.undoKeysetID);
        r.isSelected = true;
    }
    // Tag counts and follow depend on keyset assignments, so both are flagged as stale.
    dataModified = true;
    tagCountsDirty = true;
    followDone = false;
    Q_ASSERT(invariantsHold());
}

bool TDM::undoRedoBMsKSs()
{
    // Any state other than 1 or 2, such as the 0 set by endTransaktion, means there is nothing to
    // undo or redo.
    if (transaction.state != 1 && transaction.state != 2)
        return false;
    tauscheBMsKeysetIDs4undo();
    // The list returns to where it was before the step; where it is now is kept for the way back.
    const TId focus = transaction.focusBMid;
    const qint32 offset = transaction.scrollOffset;
    if (m_editHost) {
        transaction.focusBMid = m_editHost->focusedBMid();
        transaction.scrollOffset = m_editHost->listScrollOffset();
        m_editHost->restoreListPosition(focus, offset);
    }
    // 1 becomes 2 after an undo and 2 becomes 1 after a redo.
    transaction.state = transaction.state == 1 ? 2 : 1;
    return true;
}

QString TDM::undoHint() const
{
    // The description is set by the tag-changing methods, for example the assigned tag's title
    // followed by the bookmark count.
    return getText(u"mnUndo"_s) + transaction.description;
}

QString TDM::redoHint() const
{
    return getText(u"mnRedo"_s) + transaction.description;
}

void TDM::resetBMsIsSelected()
{
    for (TId b = 1; b <= m_highBM; ++b)
        if (m_bms[size_t(b)].active)
            m_bms[size_t(b)].isSelected = false;
}

// ---- tag changes ----------------------------------------------------------------------------

void TDM::addRemoveKWfromBMs(TId addTag, TId removeTag, const TIdList &ids)
{
    // The undo snapshot has to be taken before any keysetID below changes.
    starteTransaktion();
    // prevOld and prevNew cache only the last keyset mapping: consecutive ids on the same keyset
    // reuse it, but a keyset met again after a different one goes through newKS again.
    TId prevOld = kNoId, prevNew = kNoId;
    for (TId id : ids) {
        if (!checkBMinBMs(id))
            continue;
        const TId old = m_bms[size_t(id)].keysetID;
        if (prevOld == kNoId || old != prevOld) {
            TIdList tags = getKWsOfKS(old);
            if (addTag > 0 && !tags.contains(addTag))
                tags.append(addTag);
            if (removeTag > 0)
                tags.removeAll(removeTag);
            // Keyset tag lists are binary-searched by the filter, so the list is sorted before
            // newKS receives it.
            std::sort(tags.begin(), tags.end());
            const TId fresh = newKS(tags);
            // The assign date is set only when newKS yields a keyset different from the one the
            // bookmark had.
            if (fresh != old && addTag > 0)
                setKWsAssignDateNow(addTag);
            prevOld = old;
            prevNew = fresh;
        }
        // Ids skipped by checkBMinBMs keep their keyset, but they are still counted in the
        // description because it uses ids.size().
        m_bms[size_t(id)].keysetID = prevNew;
    }
    dataModified = true;
    tagCountsDirty = true;
    followDone = false;
    directAssignDone = false;
    QString d;
    if (addTag > 0 && checkKWinKWs(addTag))
        d = getText1(u"mnUndoAssign"_s, m_kws[size_t(addTag)].title);
    // When both tags are given, the removal text replaces the assignment text.
    if (removeTag > 0 && checkKWinKWs(removeTag))
        d = getText1(u"mnUndoDeAssign"_s, m_kws[size_t(removeTag)].title);
    transaction.description = d + getText1(u"mnUndoBMcount"_s, QString::number(ids.size()));
    Q_ASSERT(invariantsHold());
}

void TDM::addKWsToBMs(const TIdList &tags, const TIdList &ids)
{
    // Inactive tags and duplicates are dropped before the transaction starts.
    TIdList adding;
    for (TId t : tags)
        if (checkKWinKWs(t) && !adding.contains(t))
            adding.append(t);
    starteTransaktion();
    QHash<TId, TId> moved; // old keyset -> keyset with the tags added
    for (TId id : ids) {
        if (!checkBMinBMs(id))
            continue;
        const TId old = m_bms[size_t(id)].keysetID;
        // Unlike addRemoveKWfromBMs, the map caches every source keyset met, so bookmarks in any
        // order need only one newKS call per source keyset.
        auto it = moved.constFind(old);
        if (it == moved.constEnd()) {
            TIdList now = getKWsOfKS(old);
            for (TId t : std::as_const(adding))
                if (!now.contains(t))
                    now.append(t);
            std::sort(now.begin(), now.end());
            it = moved.insert(old, newKS(now));
        }
        m_bms[size_t(id)].keysetID = it.value();
    }
    // Every added tag gets the current date, even for bookmarks that already held it and even when
    // no id was valid.
    for (TId t : std::as_const(adding))
        setKWsAssignDateNow(t);
    dataModified = true;
    tagCountsDirty = true;
    followDone = false;
    directAssignDone = false;
    // adding.first() is read only when exactly one tag survived; with none or several, the generic
    // changes text is used.
    transaction.description = (adding.size() == 1 ? getText1(u"mnUndoAssign"_s, m_kws[size_t(adding.first())].title)
                                                  : getText(u"mnUndoKWchanges"_s))
        + getText1(u"mnUndoBMcount"_s, QString::number(ids.size()));
    Q_ASSERT(invariantsHold());
}

void TDM::setKSforBMs(TId keyset, const TIdList &ids)
{
    // The keyset id is written as given; only the bookmark ids are checked, and directAssignDone
    // is left as it was.
    starteTransaktion();
    for (TId id : ids)
        if (checkBMinBMs(id))
            m_bms[size_t(id)].keysetID = keyset;
    dataModified = true;
    tagCountsDirty = true;
    followDone = false;
    transaction.description = getText(u"mnUndoKWchanges"_s) + getText1(u"mnUndoBMcount"_s, QString::number(ids.size()));
    Q_ASSERT(invariantsHold());
}

void TDM::removeTagFromAllBMs(TId tag)
{
    // Every keyset holding the tag maps to the keyset of its tags without it; then bookmarks move in one pass.
    const TId highest = countKSslots() - 1;
    // Filled lazily: when no keyset holds the tag it stays empty, and both the bookmark pass and
    // the dirty flags are skipped.
    std::vector<TId> target;
    // highest is fixed before the loop, so keysets that newKS creates inside it are not scanned;
    // their tag lists lack the tag anyway.
    for (TId ks = 1; ks <= highest; ++ks) {
        if (!checkKWinKS(tag, ks))
            continue;
        if (target.empty())
            target.assign(size_t(highest) + 1, kNoId);
        // A copy is taken so the tag is removed from it and not from the stored keyset.
        TIdList tags = m_ksTags[size_t(ks)];
        tags.removeAll(tag);
        target[size_t(ks)] = newKS(tags);
    }
    if (!target.empty()) {
        for (TId b = 1; b <= m_highBM; ++b) {
            TBMarrayData &r = m_bms[size_t(b)];
            // Only keysets up to highest can be remapped; bookmarks on any other keyset keep it.
            if (r.active && r.keysetID >= 1 && r.keysetID <= highest && target[size_t(r.keysetID)] != kNoId)
                r.keysetID = target[size_t(r.keysetID)];
        }
        dataModified = true;
        tagCountsDirty = true;
        followDone = false;
        directAssignDone = false;
    }
    // No snapshot is taken here; endTransaktion only disables the pending undo.
    endTransaktion();
    Q_ASSERT(invariantsHold());
}

// ---- deleting -------------------------------------------------------------------------------

void TDM::deleteBMs(const TIdList &ids)
{
    for (TId id : ids) {
        if (!checkBMinBMs(id))
            continue;
        setBMactive(id, false);
        resetDBarrayBMsWorkData(id);
    }
    // Deleting is not undoable, so the pending undo step is disabled.
    endTransaktion();
    dataModified = true;
    tagCountsDirty = true;
    Q_ASSERT(invariantsHold());
}

void TDM::silentDeleteBM(TId id)
{
    if (!checkBMinBMs(id))
        return;
    // When useRecycleBin is unset or returns true, the bookmark gets the recycle-bin tag through
    // an undoable tag change; otherwise it is deleted for good.
    if (!useRecycleBin || useRecycleBin())
        addRemoveKWfromBMs(getKWrecBinID(), 0, {id});
    else
        deleteBMs({id});
}

namespace {
// Removes a tag from a z-set; returns true when the set changed.
bool dropTagFromSet(TtagZset &set, TId tag, TId recBin)
{
    bool changed = false;
    for (TfilterZeile &row : set.rows)
        changed |= row.tags.removeAll(tag) > 0;
    if (!changed)
        return false;
    // Rows emptied by the removal are dropped, and normalizeTZS would skip them as well.
    set.rows.removeIf([](const TfilterZeile &r) { return r.tags.isEmpty(); });
    // Passing recBin lets containsRecBinTag be recomputed along with the rows and counts.
    TDM::normalizeTZS(set, recBin);
    return true;
}
} // namespace

void TDM::deleteKW(TId tag)
{
    if (!checkKWinKWs(tag))
        return;
    setKWactive(tag, false);
    resetDBarrayKWsWorkData(tag);
    dataModified = true;
    // The id may go to the next new tag: nothing may keep pointing at it.
    const TId bin = recBinIDnoCreate();
    // Only the active filter set raises filterChanged; the assign and select sets change silently.
    if (dropTagFromSet(currentFilterSet, tag, bin))
        filterChanged = true;
    dropTagFromSet(currentAssignSet, tag, bin);
    dropTagFromSet(currentSelectSet, tag, bin);
    for (QList<TtagZset> *list : {&savedFilterSets, &savedAssignSets}) {
        for (TtagZset &s : *list) {
            // Sets already marked Deleted are left untouched.
            if (s.kind == TZSKind::Deleted)
                continue;
            // A saved set whose last tag was this one is marked Deleted and does not stay behind
            // as an empty set.
            if (dropTagFromSet(s, tag, bin) && s.rows.isEmpty())
                s.kind = TZSKind::Deleted;
        }
    }
    for (TbackFwdData &e : backFwdHistory)
        dropTagFromSet(e.filterSet, tag, bin);
    dropTagFromSet(returnPunkt.filterSet, tag, bin);
    // The pending undo is disabled after a tag is deleted.
    endTransaktion();
    Q_ASSERT(invariantsHold());
}

void TDM::deleteTagset(TId ks)
{
    if (!checkKSinKSs(ks))
        return;
    // Only the keyset record changes here: dataModified is not set, and no bookmark is moved off
    // the keyset.
    setKSactive(ks, false);
    resetDBarrayKSsWorkData(ks);
}

// ---- assigned dates -------------------------------------------------------------------------

void TDM::setKWsAssignDateNow(TId tag)
{
    if (checkKWinKWs(tag))
        m_kws[size_t(tag)].assigned = nowDate();
}

void TDM::setKWassignDateNowForKSsKWs(TId ks)
{
    for (TId t : getKWsOfKSconst(ks))
        setKWsAssignDateNow(t);
}

void TDM::setKWassignDateNowForDiffKSsKWs(TId oldKS, TId newKS_)
{
    // Only tags that are new in newKS_ get the current date, while kept tags keep theirs. Example:
    // old {2,5} and new {5,9} touch only tag 9.
    const TIdList old = getKWsOfKSconst(oldKS);
    for (TId t : getKWsOfKSconst(newKS_))
        if (!old.contains(t))
            setKWsAssignDateNow(t);
}

// ---- applying an edited bookmark ------------------------------------------------------------

void TDM::applyChangesBM(TBMpropsData &props)
{
    // In every mode the keyset comes from currentAssignSet, so that set must already hold the
    // edited tags.
    props.newKSid = newKSfromAssignTZS();
    // The three new-bookmark modes create a record; every other mode updates the existing
    // bookmark.
    if (props.mode == pmNewEmpty || props.mode == pmNewFromData || props.mode == pmAddTagsNewBM) {
        const TDateTime now = nowDate();
        props.created = now;
        // A new bookmark has no import date (0).
        props.imported = 0;
        // Without visitedNow, visited and visits stay as the caller filled them in props.
        if (props.visitedNow) {
            props.visited = now;
            props.visits = 1;
        }
        props.BMid = newBM(
            kNoId, props.newKSid, props.newDescr, props.newURL, props.newComment, now, 0, props.visited, props.visits);
        // Every tag of a new bookmark counts as newly assigned.
        setKWassignDateNowForKSsKWs(props.newKSid);
    } else {
        setBMdata(props);
        setKWassignDateNowForDiffKSsKWs(props.oldKSid, props.newKSid);
        // A replaced bookmark (id 1 or above) goes through silentDeleteBM; when that tags it for
        // the recycle bin, addRemoveKWfromBMs starts a new transaction, which replaces any earlier
        // undo step.
        if (props.replacedBMid >= 1)
            silentDeleteBM(props.replacedBMid);
    }
    dataModified = true;
    tagCountsDirty = true;
    Q_ASSERT(invariantsHold());
}
