// Filter engine, first half: tag z-sets, their queries, the history, the tag filter and follow.
// The text and date tests and the bookmark runs are in crkDB_search.cpp.

#include "store/crkDB.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {
// Sorts ascending and removes duplicates, which gives normalizeTZS its fixed row order.
void dedupSort(TIdList &list)
{
    std::sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
}

bool isOrRow(const TfilterZeile &row)
{
    // A row counts as OR either in the Or group or as an And row flagged singleOR, which is how
    // normalizeTZS stores a one-tag Or row.
    return row.group == TFilterGroup::Or || row.singleOR;
}
} // namespace

// ---- normal form ----------------------------------------------------------------------------

void TDM::normalizeTZS(TtagZset &set, TId recBinTag)
{
    // And entries are stored signed, a partly row's tag negated, so one sort and dedup handles
    // both kinds and the sign restores partly later. Example: And 4 and partly 7 give {-7, 4},
    // which become the rows 7 (partly) and then 4.
    TIdList andList, orList, notList;
    TId singleORtag = 0; // the last one met wins
    for (const TfilterZeile &row : std::as_const(set.rows)) {
        if (row.tags.isEmpty())
            continue;
        // NOT rows and And rows keep only their first tag.
        if (row.group == TFilterGroup::Not) {
            notList.append(row.tags.first());
        } else if (row.group == TFilterGroup::Or && row.tags.size() == 1) {
            andList.append(row.tags.first());
            singleORtag = row.tags.first();
        } else if (row.group == TFilterGroup::Or) {
            orList.append(row.tags);
        } else {
            andList.append(row.partly ? -row.tags.first() : row.tags.first());
            if (row.singleOR)
                singleORtag = row.tags.first();
        }
    }
    // Removing duplicates and sorting ascending: the result is the same whichever occurrence is kept.
    dedupSort(andList);
    dedupSort(orList);
    dedupSort(notList);

    QList<TfilterZeile> rows;
    rows.reserve(andList.size() + notList.size() + 1);
    // Recomputed from And rows only; the recycle-bin tag inside an OR or NOT row does not set it.
    set.containsRecBinTag = false;
    for (TId v : std::as_const(andList)) {
        TfilterZeile z;
        z.group = TFilterGroup::And;
        z.tags = {v < 0 ? -v : v};
        z.partly = v < 0;
        // Every And row carrying the single OR tag gets the flag, so a partly row and a plain row
        // for that tag both carry it.
        z.singleOR = z.tags.first() == singleORtag;
        if (recBinTag > 0 && z.tags.first() == recBinTag)
            set.containsRecBinTag = true;
        rows.append(z);
    }
    bool complex = false;
    // A lone OR tag yields no row, since only Or rows with several tags feed orList. Example: an
    // Or row {3,3} dedups to {3} and disappears.
    if (orList.size() >= 2) {
        TfilterZeile z;
        z.group = TFilterGroup::Or;
        z.tags = orList;
        rows.append(z);
        // complex marks sets with a real OR group or any NOT row; sets of And rows alone stay
        // simple.
        complex = true;
    }
    for (TId v : std::as_const(notList)) {
        TfilterZeile z;
        z.group = TFilterGroup::Not;
        z.tags = {v};
        rows.append(z);
        complex = true;
    }
    set.rows = rows;
    set.complex = complex;
    // orCount counts distinct OR tags even when a single one produced no row.
    set.andCount = qint32(andList.size());
    set.orCount = qint32(orList.size());
    set.notCount = qint32(notList.size());
}

// ---- set editing ----------------------------------------------------------------------------

void TDM::addTagToTZS(TtagZset &set, TId tag, bool onlyTag, bool partly, TFilterGroup group, int row)
{
    // onlyTag replaces the whole set with the new tag.
    if (onlyTag)
        set.rows.clear();
    // An OR insert without a valid row goes to the existing OR row; getFilterZeileORnr returns -1
    // when there is none, and a new row is then appended.
    if (group == TFilterGroup::Or && (row < 0 || row >= set.rows.size()))
        row = getFilterZeileORnr(set);
    // A tag below 1 adds nothing, but the set is still normalised and flagged.
    if (tag >= 1) {
        // Merging into an OR row turns it into a multi-tag Or row and clears singleOR and partly,
        // even when it was an And row flagged singleOR.
        if (group == TFilterGroup::Or && row >= 0) {
            TfilterZeile &z = set.rows[row];
            z.tags.append(tag);
            z.group = TFilterGroup::Or;
            z.singleOR = false;
            z.partly = false;
        } else {
            TfilterZeile z;
            z.group = group;
            // A new Or row starts as a single OR tag, which normalizeTZS turns into an And row
            // flagged singleOR.
            z.singleOR = group == TFilterGroup::Or;
            z.partly = partly;
            z.tags = {tag};
            set.rows.append(z);
        }
    }
    normalizeTZS(set);
    // An identity check: only edits of the live filter set, not of copies, mark the filter as
    // changed.
    if (&set == &currentFilterSet)
        filterChanged = true;
}

void TDM::setTagAsFilterTag(TId tag, bool onlyTag, TFilterGroup group, int row)
{
    addTagToTZS(currentFilterSet, tag, onlyTag, false, group, row);
}

void TDM::setTagAsAssignedTag(TId tag, bool onlyTag, bool partly)
{
    addTagToTZS(currentAssignSet, tag, onlyTag, partly, TFilterGroup::And, -1);
}

void TDM::setTagAsSelectedTag(TId tag, bool onlyTag)
{
    addTagToTZS(currentSelectSet, tag, onlyTag, false, TFilterGroup::And, -1);
}

void TDM::removeZeileFromTZS(TtagZset &set, int row)
{
    if (set.rows.isEmpty() || row < 0)
        return;
    // At or past the last row: the last row goes.
    set.rows.removeAt(std::min<qsizetype>(row, set.rows.size() - 1));
    normalizeTZS(set);
    if (&set == &currentFilterSet)
        filterChanged = true;
}

void TDM::removeTagFromFilterTZSzeile(int row, TId tag)
{
    if (row < 0 || row >= currentFilterSet.rows.size())
        return;
    TfilterZeile &z = currentFilterSet.rows[row];
    if (!z.tags.contains(tag))
        return;
    // A row holding nothing but this tag, duplicates included, is removed; otherwise every copy of
    // the tag goes and a single remaining tag becomes the single OR tag.
    if (std::all_of(z.tags.cbegin(), z.tags.cend(), [tag](TId t) { return t == tag; })) {
        currentFilterSet.rows.removeAt(row);
    } else {
        z.tags.removeAll(tag);
        if (z.tags.size() == 1)
            z.singleOR = true;
    }
    normalizeTZS(currentFilterSet);
    filterChanged = true;
}

// 1 drops plain And rows, 2 drops OR rows including the single-OR And row, 3 drops NOT rows; any
// other value drops nothing but still normalises and flags the change.
void TDM::removeTagGroupFromFilterTZS(int which)
{
    auto drop = [which](const TfilterZeile &z) {
        switch (which) {
        case 1:
            return z.group == TFilterGroup::And && !z.singleOR;
        case 2:
            return isOrRow(z);
        case 3:
            return z.group == TFilterGroup::Not;
        default:
            return false;
        }
    };
    currentFilterSet.rows.removeIf(drop);
    normalizeTZS(currentFilterSet);
    filterChanged = true;
}

void TDM::setTagsAsFilterSet(const TIdList &tags, bool dropPresent)
{
    TIdList remaining;
    remaining.reserve(tags.size());
    // dropPresent takes tags already in the filter out of it, but only for simple sets. Example:
    // filter {2,5}, tags {2,7} with dropPresent give the filter {7}.
    const bool drop = dropPresent && !currentFilterSet.complex;
    for (TId t : tags)
        if (!(drop && checkTagIDinTagZset(t, currentFilterSet)))
            remaining.append(t);
    currentFilterSet.rows.clear();
    for (TId t : std::as_const(remaining)) {
        // Inactive tags are dropped.
        if (!checkKWinKWs(t))
            continue;
        TfilterZeile z;
        z.tags = {t};
        currentFilterSet.rows.append(z);
    }
    normalizeTZS(currentFilterSet);
    filterChanged = true;
}

void TDM::setKSasRoot(TId ks, bool dropPresent)
{
    setTagsAsFilterSet(getKWsOfKS(ks), dropPresent);
}

void TDM::setAktFilterSet(const TtagZset &set, bool noHistory)
{
    copyTZS(set, currentFilterSet);
    // The copy takes the active-set name, which merkeFilterSet looks for in history entries to
    // decide backEnabled.
    currentFilterSet.name = kActiveFilterSetName;
    // Sets arrive normalised; normalising again refreshes containsRecBinTag for the recycle-bin tag of now.
    normalizeTZS(currentFilterSet);
    filterChanged = true;
    // stepHistory passes noHistory, so moving through the history records no new entry.
    if (!noHistory)
        merkeFilterSet();
}

// ---- history --------------------------------------------------------------------------------

void TDM::merkeFilterSet()
{
    // Re-applying the set already at the front adds no entry.
    if (FiltersetsEqual(currentFilterSet, backFwdHistory[0].filterSet))
        return;
    if (backFwdIndex > 0) {
        // The user had stepped back: the newer entries are dropped (reading ahead of the writes).
        for (int i = 0; i < kHistorySize; ++i) {
            // Example with kHistorySize 5 and backFwdIndex 2: entries 2, 3 and 4 move to 0, 1 and
            // 2, and slots 3 and 4 are cleared.
            const int from = i + backFwdIndex;
            backFwdHistory[size_t(i)] = from < kHistorySize ? backFwdHistory[size_t(from)] : TbackFwdData {};
        }
        // The front entry is now the one the user had stepped back to, and it takes the current
        // scroll offset.
        backFwdHistory[0].scrollOffset = currentScrollOffset;
    }
    // Every entry moves down one slot, and the oldest falls off the end.
    for (int i = kHistorySize - 1; i >= 1; --i)
        backFwdHistory[size_t(i)] = backFwdHistory[size_t(i - 1)];
    backFwdHistory[0] = TbackFwdData {};
    // Tested after the shift and before slot 0 is filled, so only older entries holding an
    // active-named set enable back.
    backEnabled = std::any_of(backFwdHistory.begin(), backFwdHistory.end(),
        [](const TbackFwdData &e) { return e.filterSet.name == kActiveFilterSetName; });
    backFwdHistory[0].filterSet = currentFilterSet;
    forwardEnabled = false;
    backFwdIndex = 0;
}

int TDM::stepHistory(int step)
{
    // Clamped, so a step past either end stays at the last valid entry; index 0 is the newest.
    const int k = std::clamp(backFwdIndex + step, 0, kHistorySize - 1);
    backFwdIndex = k;
    setAktFilterSet(backFwdHistory[size_t(k)].filterSet, true);
    int n = 0;
    // n is the highest index whose set has rows; entries past it are treated as unused, and back
    // stays enabled while k is below n.
    for (int i = kHistorySize - 1; i > 0; --i) {
        if (!backFwdHistory[size_t(i)].filterSet.rows.isEmpty()) {
            n = i;
            break;
        }
    }
    forwardEnabled = k > 0;
    backEnabled = k < n;
    return k;
}

void TDM::noteListScrollOffset(qint32 offset)
{
    // The offset goes into history only while the newest entry is shown; otherwise it waits in
    // currentScrollOffset for merkeFilterSet.
    if (backFwdIndex == 0)
        backFwdHistory[0].scrollOffset = offset;
    currentScrollOffset = offset;
}

// ---- queries --------------------------------------------------------------------------------

bool TDM::FiltersetsEqual(const TtagZset &a, const TtagZset &b)
{
    // Normalised copies are compared on group and tags only, so row order, duplicates, names and
    // the partly and singleOR flags do not count; kNoId leaves the recycle-bin flag out.
    TtagZset na = a, nb = b;
    normalizeTZS(na, kNoId);
    normalizeTZS(nb, kNoId);
    if (na.rows.size() != nb.rows.size())
        return false;
    for (qsizetype i = 0; i < na.rows.size(); ++i)
        if (na.rows[i].group != nb.rows[i].group || na.rows[i].tags != nb.rows[i].tags)
            return false;
    return true;
}

int TDM::checkFiltersetExists() const
{
    // Returns the index of the first saved set that is not deleted and equals the current filter,
    // or -1.
    for (qsizetype i = 0; i < savedFilterSets.size(); ++i)
        if (savedFilterSets[i].kind != TZSKind::Deleted && FiltersetsEqual(savedFilterSets[i], currentFilterSet))
            return int(i);
    return -1;
}

int TDM::checkAssignSetExists()
{
    // The live assign set is normalised in place, so this query also rewrites currentAssignSet's
    // rows.
    normalizeTZS(currentAssignSet);
    const QList<TfilterZeile> &mine = currentAssignSet.rows;
    for (qsizetype i = 0; i < savedAssignSets.size(); ++i) {
        const TtagZset &s = savedAssignSets[i];
        // Saved sets are compared without normalising, row by row on the first tag only, so group
        // and partly are ignored.
        if (s.kind == TZSKind::Deleted || s.rows.size() != mine.size())
            continue;
        bool same = true;
        for (qsizetype r = 0; r < mine.size() && same; ++r)
            same = s.rows[r].tags.value(0, kNoId) == mine[r].tags.value(0, kNoId);
        if (same)
            return int(i);
    }
    return -1;
}

bool TDM::checkTSnameExists(bool filterList, const QString &newName, const QString &ownName) const
{
    // Keeping one's own name, in any case, is never a clash, and the active-set name always is.
    if (newName.compare(ownName, Qt::CaseInsensitive) == 0)
        return false;
    if (newName.compare(kActiveFilterSetName, Qt::CaseInsensitive) == 0)
        return true;
    const QList<TtagZset> &list = filterList ? savedFilterSets : savedAssignSets;
    // Deleted sets are not skipped, so their names stay taken.
    return std::any_of(list.begin(), list.end(),
        [&newName](const TtagZset &s) { return s.name.compare(newName, Qt::CaseInsensitive) == 0; });
}

int TDM::getFilterZeileORnr(const TtagZset &set)
{
    // Returns the index of the first OR row, the single-OR And row included, or -1.
    for (qsizetype i = 0; i < set.rows.size(); ++i)
        if (isOrRow(set.rows[i]))
            return int(i);
    return -1;
}

bool TDM::checkTagIDinTagZset(TId tag, const TtagZset &set)
{
    return std::any_of(set.rows.begin(), set.rows.end(), [tag](const TfilterZeile &z) { return z.tags.contains(tag); });
}

void TDM::getArrayTagsFromTZS(const TtagZset &set, TIdList &out)
{
    out.clear();
    for (const TfilterZeile &z : set.rows)
        out.append(z.tags);
}

QString TDM::buildTZSstring(const TtagZset &set) const
{
    // Ids outside the tag table give an empty title.
    auto title = [this](TId t) { return t >= 1 && t < countKWslots() ? KW(t).title : QString(); };
    QStringList parts;
    for (const TfilterZeile &z : set.rows) {
        if (z.tags.isEmpty())
            continue;
        if (z.group == TFilterGroup::Or) {
            QStringList titles;
            for (TId t : z.tags)
                titles << title(t);
            // Example: And 3, Or {4,6} and Not 9 read as "T3 + (T4 OR T6) + NOT T9", where each T
            // stands for that tag's title.
            parts << u"("_s + titles.join(u" OR "_s) + u")"_s;
        } else if (z.group == TFilterGroup::Not) {
            parts << u"NOT "_s + title(z.tags.first());
        } else {
            parts << title(z.tags.first());
        }
    }
    return parts.join(u" + "_s);
}

void TDM::setAktFilterTZSkomplex()
{
    // The rule of normalizeTZS applied to the rows as they stand: any NOT row, or an Or row with
    // more than one tag.
    currentFilterSet.complex
        = std::any_of(currentFilterSet.rows.begin(), currentFilterSet.rows.end(), [](const TfilterZeile &z) {
              return z.group == TFilterGroup::Not || (z.group == TFilterGroup::Or && z.tags.size() > 1);
          });
}

bool TDM::checkAtHome() const
{
    // Home means no search text (blanks ignored) and an empty tag filter.
    return searchState.filterText.trimmed().isEmpty() && currentFilterSet.rows.isEmpty();
}

// ---- tag filter per keyset ------------------------------------------------------------------

int TDM::runFilterCycle(const TFilterCycleOptions &options)
{
    // The order matters: keyset pass flags must exist before filterDBarrayBMs reads them, and
    // filterKSsAfterBMfilter needs the per-keyset counts that run writes.
    if (options.propertiesTab)
        setKSassocToFilterKWsForDTF();
    else
        filterDBarrayKSsByFilterSet();
    buildArrayKWsA2Z();
    const int passing = filterDBarrayBMs(options.propertiesTab);
    countKWsUsed();
    filterKSsAfterBMfilter();
    // Tag totals are recounted only on request or after tag assignments changed.
    if (options.recountTotals || tagCountsDirty)
        updateTagsCntrAll();
    return passing;
}

int TDM::filterDBarrayKSsByFilterSet()
{
    const TtagZset &f = currentFilterSet;
    const int orRow = getFilterZeileORnr(f);
    // A filter made of OR rows alone associates every keyset.
    const bool onlyOR = f.andCount == 0 && f.notCount == 0 && !f.rows.isEmpty();
    const qsizetype nRows = f.rows.size();
    int passing = 0;
    for (size_t ks = 1; ks < m_kss.size(); ++ks) {
        TKSarrayData &r = m_kss[ks];
        if (!r.active)
            continue;
        bool pass = false;
        bool rowsHit = false;
        // Keysets in the recycle bin fail unless the filter itself holds the recycle-bin tag.
        if (!r.inRecBin || f.containsRecBinTag) {
            pass = true;
            rowsHit = true;
            const TIdList &tags = m_ksTags[ks];
            for (qsizetype i = 0; i < nRows; ++i) {
                const TfilterZeile &z = f.rows[i];
                if (z.tags.isEmpty())
                    continue; // rows without tags are ignored
                bool holds = false;
                for (TId t : z.tags) {
                    // This needs each keyset's tag list to be sorted.
                    if (std::binary_search(tags.cbegin(), tags.cend(), t)) {
                        holds = true;
                        break;
                    }
                }
                // pass needs every row to hold, and a NOT row to not hold. rowsHit needs a present
                // tag in every row except the OR row. Example: for filter A + (B OR C) and keyset
                // {A}, pass is false and rowsHit true, so the keyset is associated.
                pass = pass && (z.group == TFilterGroup::Not ? !holds : holds);
                rowsHit = rowsHit && (holds || i == orRow);
                // Once both are false, no later row can make either true again.
                if (!pass && !rowsHit)
                    break;
            }
        }
        r.passesTagFilter = pass;
        // Without an OR row, association is just the pass result.
        r.assocPass = orRow == -1 ? pass : rowsHit;
        if (onlyOR)
            r.assocPass = true;
        if (pass)
            ++passing;
    }
    return passing;
}

void TDM::setKSassocToFilterKWsForDTF()
{
    for (size_t ks = 1; ks < m_kss.size(); ++ks) {
        TKSarrayData &r = m_kss[ks];
        // Only passesTagFilter is set: inactive and recycle-bin keysets keep the value of the last
        // run, and assocPass is left as it is.
        if (r.active && !r.inRecBin)
            r.passesTagFilter = true;
    }
}

void TDM::filterKSsAfterBMfilter()
{
    for (size_t ks = 1; ks < m_kss.size(); ++ks) {
        TKSarrayData &r = m_kss[ks];
        // Shown only when it passes the tag filter and at least one of its bookmarks passed the
        // bookmark run.
        if (r.active)
            r.shownInList = r.passesTagFilter && r.filteredCount > 0;
    }
}

// ---- follow ---------------------------------------------------------------------------------

TIdList TDM::getKSsCommonKWs(const TIdList &keysets)
{
    // All common flags are cleared first, so an empty result leaves none set.
    for (TKWarrayData &k : m_kws)
        k.common = false;
    TIdList result;
    // A list holding the root keyset gives no common tags.
    if (keysets.isEmpty() || keysets.contains(kRootKS))
        return result;
    std::vector<qint32> count(m_kws.size(), 0);
    for (TId ks : keysets) {
        if (!checkKSinKSs(ks))
            continue;
        // An inactive keyset is skipped but still counts in keysets.size(), so then no tag can be
        // common.
        for (TId t : std::as_const(m_ksTags[size_t(ks)]))
            if (t >= 1 && size_t(t) < count.size())
                ++count[size_t(t)];
    }
    for (size_t t = 1; t < count.size(); ++t) {
        // Example: keyset 2 with tags {1,3} and keyset 5 with tags {3,4} leave only tag 3 reaching
        // the count of 2.
        if (count[t] == keysets.size()) {
            result.append(TId(t));
            m_kws[t].common = true;
        }
    }
    return result;
}

void TDM::FollowSelBMs()
{
    TIdList keysets;
    // Collects the distinct keysets of the selected bookmarks in the order of their first bookmark
    // id.
    std::vector<bool> seen(m_kss.size(), false);
    for (size_t bm = 1; bm < m_bms.size(); ++bm) {
        const TBMarrayData &r = m_bms[bm];
        if (!r.active || !r.isSelected || r.keysetID < 1 || size_t(r.keysetID) >= seen.size())
            continue;
        if (!seen[size_t(r.keysetID)]) {
            seen[size_t(r.keysetID)] = true;
            keysets.append(r.keysetID);
        }
    }
    if (!keysets.isEmpty()) {
        const TIdList common = getKSsCommonKWs(keysets);
        TIdList filterTags;
        getArrayFilterKWs(filterTags);
        // all_of holds on an empty list, so an empty filter is never replaced; it changes only
        // when some filter tag is not shared by all selected bookmarks.
        const bool allCommon
            = std::all_of(filterTags.cbegin(), filterTags.cend(), [&common](TId t) { return common.contains(t); });
        if (!allCommon)
            setTagsAsFilterSet(common, false);
    }
    // Set even when nothing was selected, so checkFollowPossible reports false until a tag change
    // clears followDone.
    followDone = true;
}

bool TDM::checkFollowPossible() const
{
    if (followDone)
        return false;
    return std::any_of(m_bms.begin(), m_bms.end(), [](const TBMarrayData &r) { return r.active && r.isSelected; });
}
