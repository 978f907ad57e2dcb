/*
 * Keeps the bookmark, tag and keyset tables in one model, as vectors indexed by id with slot 0
 * unused. Each table tracks its active count and highest active id through setSlotActive. The
 * setters keep three hash indexes in step: bookmark URL and tag title under a case-folding FNV-1a
 * hash, and keyset tag lists under a list hash. It also keeps, for each tag, the row of keysets
 * that contain it. Setters must go through the index remove and add steps around any change to a
 * keyed field, and the URL index may instead be marked stale and rebuilt on the next lookup. The
 * import functions reuse matches by URL, title or tag list and fall back to creating new records.
 */
#include "store/crkDB.h"

#include "base/zbtText.h"

#include <algorithm>

namespace {
// The 64-bit FNV-1a offset basis and prime; both hashes below XOR each unit in and then multiply.
constexpr quint64 kFnvOffset = 1469598103934665603ULL;
constexpr quint64 kFnvPrime = 1099511628211ULL;

// Hash of the case-folded text, equal for texts that compare equal ignoring case.
quint64 foldedHash(QStringView s)
{
    // Only a hash bucket: lookups still compare the real texts, so collisions cost time but never
    // give wrong matches.
    quint64 h = kFnvOffset;
    const qsizetype n = s.size();
    for (qsizetype i = 0; i < n; ++i) {
        char32_t cp = s[i].unicode();
        // ASCII takes a fast path that only lowers A to Z; other code points are case-folded.
        if (cp < 0x80) { // ASCII folds to lower case
            if (cp >= 'A' && cp <= 'Z')
                cp += 'a' - 'A';
            h = (h ^ quint64(cp)) * kFnvPrime;
            continue;
        }
        // A valid surrogate pair is folded as one code point; a lone surrogate is folded on its
        // own.
        if (QChar::isHighSurrogate(cp) && i + 1 < n && s[i + 1].isLowSurrogate()) {
            cp = QChar::surrogateToUcs4(s[i].unicode(), s[i + 1].unicode());
            ++i;
        }
        h = (h ^ quint64(QChar::toCaseFolded(cp))) * kFnvPrime;
    }
    return h;
}

// Order matters, so equal tag sets give the same hash only when both lists are sorted the same
// way.
quint64 listHash(const TIdList &list)
{
    quint64 h = kFnvOffset;
    for (TId v : list)
        h = (h ^ quint64(quint32(v))) * kFnvPrime;
    return h;
}

// Returned by reference for tags outside the table, so it must live as long as the program.
const TIdList kEmptyIdList;

// Slot bookkeeping shared by the bookmark, tag and keyset arrays: the active flag with the count of active
// records and the highest active id, the length cut back to that id, and room reserved in parallel arrays.
template <class Record>
bool setSlotActive(std::vector<Record> &rows, TId id, bool active, qint32 &activeCount, TId &highest)
{
    // id must already be a valid slot; callers grow the array or assert before calling.
    Record &r = rows[size_t(id)];
    // Setting a slot to the state it already has changes no counter and returns false, so callers
    // skip their index updates.
    if (r.active == active)
        return false;
    r.active = active;
    if (active) {
        ++activeCount;
        highest = std::max(highest, id);
    } else {
        --activeCount;
        // Walks down to the next active slot, e.g. with active ids 1, 3 and 7, clearing 7 moves
        // highest to 3; slot 0 is never checked.
        while (highest > 0 && !rows[size_t(highest)].active)
            --highest;
    }
    return true;
}

// Length that keeps slots up to highest: highest 3 gives 4 slots including the unused slot 0, and
// highest 0 gives an empty array.
size_t slotLength(TId highest)
{
    return highest > 0 ? size_t(highest) + 1 : 0;
}

// Reserves the same count in every array passed, via a fold expression.
template <class... Arrays> void reserveSlots(qsizetype n, Arrays &...arrays)
{
    (arrays.reserve(size_t(n)), ...);
}
} // namespace

// The working filter set starts out under the reserved active-set name.
TDM::TDM()
{
    currentFilterSet.name = kActiveFilterSetName;
}

// ---- setters that keep the indexes ----------------------------------------------------------

namespace {
// Recounts from slot 1 upward and checks the kept counter and highest id against the real flags.
template <class Record> bool slotsAgree(const std::vector<Record> &rows, qint32 activeCount, TId highest)
{
    qint32 active = 0;
    TId high = 0;
    // Inactive slots beyond the highest id are allowed; only the count and the top active id must
    // agree.
    for (size_t id = 1; id < rows.size(); ++id) {
        if (rows[id].active) {
            ++active;
            high = TId(id);
        }
    }
    return active == activeCount && high == highest;
}
} // namespace

// A consistency check: all three tables' counters must agree and every active bookmark must point
// at a keyset id of at least 1.
bool TDM::invariantsHold() const
{
    if (!slotsAgree(m_bms, m_activeBMs, m_highBM) || !slotsAgree(m_kws, m_activeKWs, m_highKW)
        || !slotsAgree(m_kss, m_activeKSs, m_highKS))
        return false;
    // Bookmarks beyond m_highBM are inactive by the check above, so they need no look.
    for (TId bm = 1; bm <= m_highBM; ++bm) {
        const TBMarrayData &r = m_bms[size_t(bm)];
        if (r.active && r.keysetID < 1)
            return false;
    }
    return true;
}

// bm must be a valid slot; an inactive bookmark gets its URL without entering the index.
void TDM::setBMurl(TId bm, const QString &url)
{
    // The old entry is erased under the old URL's hash before the text changes; erasing afterwards
    // would look under the new hash and leave a stale entry.
    TBMarrayData &r = m_bms[size_t(bm)];
    if (r.active)
        indexRemoveURL(bm);
    r.url = url;
    if (r.active)
        indexAddURL(bm);
    // Cached folded forms of the bookmark are dropped so they are rebuilt from the new URL.
    invalidateBMfold(bm);
}

// The index follows the active flag only when the flag really changes, so repeated calls do not
// add duplicate entries.
void TDM::setBMactive(TId bm, bool active)
{
    Q_ASSERT(bm >= 1 && bm < countBMslots());
    // countBMslots() bounds the id, so the array must already be long enough.
    if (!setSlotActive(m_bms, bm, active, m_activeBMs, m_highBM))
        return;
    if (active)
        indexAddURL(bm);
    else
        indexRemoveURL(bm);
}

// The generation counter moves on every title change so caches built from tag titles can see they
// are out of date.
void TDM::setKWtitle(TId kw, const QString &title)
{
    TKWarrayData &r = m_kws[size_t(kw)];
    if (r.active)
        indexRemoveTitle(kw);
    r.title = title;
    if (r.active)
        indexAddTitle(kw);
    invalidateKWfold(kw);
    // Incremented even when the tag is inactive and the index is untouched.
    ++m_kwGen;
}

void TDM::setKWactive(TId kw, bool active)
{
    Q_ASSERT(kw >= 1 && kw < countKWslots());
    if (!setSlotActive(m_kws, kw, active, m_activeKWs, m_highKW))
        return;
    ++m_kwGen;
    if (active)
        indexAddTitle(kw);
    else
        indexRemoveTitle(kw);
}

// Keysets keep no active-dependent index here, so only the slot counters change.
void TDM::setKSactive(TId ks, bool active)
{
    Q_ASSERT(ks >= 1 && ks < countKSslots());
    setSlotActive(m_kss, ks, active, m_activeKSs, m_highKS);
}

// While the URL index is stale it is not kept up to date; ensureURLIndex rebuilds it from the
// active bookmarks on the next lookup.
void TDM::indexAddURL(TId bm)
{
    // Skipping while stale is sound because the rebuild reads the current URLs anyway.
    if (m_urlIndexStale)
        return;
    m_urlIndex.insert(foldedHash(m_bms[size_t(bm)].url), bm);
}

// Must run while the bookmark still holds the URL it was indexed under.
void TDM::indexRemoveURL(TId bm)
{
    if (m_urlIndexStale)
        return;
    m_urlIndex.erase(foldedHash(m_bms[size_t(bm)].url), bm);
}

// Unlike the URL index, the title index has no stale mode and is always kept in step.
void TDM::indexAddTitle(TId kw)
{
    m_titleIndex.insert(foldedHash(m_kws[size_t(kw)].title), kw);
}

void TDM::indexRemoveTitle(TId kw)
{
    m_titleIndex.erase(foldedHash(m_kws[size_t(kw)].title), kw);
}

// Removes the old list's entry before storing the new one, so each keyset appears once in the
// index under its current list.
void TDM::ksIndexSet(TId ks, const TIdList &sortedTags)
{
    // Uses the list still stored for ks; for a new slot that is the empty list.
    ksIndexRemove(ks);
    m_ksTags[size_t(ks)] = sortedTags;
    m_ksIndex.insert(listHash(sortedTags), ks);
}

// The tag list itself stays in m_ksTags; only its index entry goes.
void TDM::ksIndexRemove(TId ks)
{
    m_ksIndex.erase(listHash(m_ksTags[size_t(ks)]), ks);
}

// Holes left by tagKeysetsRemove are reused before the row grows; m_tagKSfree counts the holes in
// each row.
void TDM::tagKeysetsAdd(TId tag, TId ks)
{
    checkSetLengthTagsTagsets(tag);
    TIdList &row = m_tagKSs[size_t(tag)];
    qint32 &freeCells = m_tagKSfree[size_t(tag)];
    // A positive count guarantees at least one kNoId cell, so the find always hits.
    if (freeCells > 0) {
        *std::find(row.begin(), row.end(), kNoId) = ks;
        --freeCells;
    } else {
        row.append(ks);
    }
}

// Every cell holding ks is cleared and counted as free; tags outside the table are ignored.
void TDM::tagKeysetsRemove(TId tag, TId ks)
{
    // Tag 0 and tags beyond the row array have no row to clear.
    if (tag < 1 || size_t(tag) >= m_tagKSs.size())
        return;
    for (qint32 &cell : m_tagKSs[size_t(tag)]) {
        if (cell == ks) {
            cell = kNoId;
            ++m_tagKSfree[size_t(tag)];
        }
    }
}

// Rows may contain kNoId holes, which readers must skip.
const TIdList &TDM::tagKeysetsRow(TId tag) const
{
    if (tag < 1 || size_t(tag) >= m_tagKSs.size())
        return kEmptyIdList;
    return m_tagKSs[size_t(tag)];
}

// ---- checks and lookups ---------------------------------------------------------------------

bool TDM::checkBMinBMs(TId id) const
{
    return id >= 1 && size_t(id) < m_bms.size() && m_bms[size_t(id)].active;
}

bool TDM::checkKWinKWs(TId id) const
{
    return id >= 1 && size_t(id) < m_kws.size() && m_kws[size_t(id)].active;
}

bool TDM::checkKSinKSs(TId id) const
{
    return id >= 1 && size_t(id) < m_kss.size() && m_kss[size_t(id)].active;
}

// A keyset's tag list is kept ascending, which the binary search needs.
bool TDM::checkKWinKS(TId tag, TId ks) const
{
    if (!checkKSinKSs(ks))
        return false;
    // checkKSinKSs above has bounded ks, and m_ksTags grows together with m_kss.
    const TIdList &row = m_ksTags[size_t(ks)];
    return std::binary_search(row.begin(), row.end(), tag);
}

// The root keyset is made on first request, so asking for its tags always gives a valid, empty
// list.
TIdList TDM::getKWsOfKS(TId ks)
{
    // newKS with an empty list creates and activates the root keyset.
    if (ks == kRootKS && !checkKSinKSs(kRootKS))
        newKS({});
    return getKWsOfKSconst(ks);
}

// A copy of the tag list; an inactive or unknown keyset gives an empty list.
TIdList TDM::getKWsOfKSconst(TId ks) const
{
    if (!checkKSinKSs(ks))
        return {};
    return m_ksTags[size_t(ks)];
}

// Case-insensitive title lookup that returns the lowest matching id, or kNoId.
TId TDM::arrayLocateKWinKWs(const QString &title) const
{
    TId best = kNoId;
    // The bucket may hold other titles with the same hash, so each candidate is compared for real.
    m_titleIndex.forEach(foldedHash(title), [&](TId id) {
        if ((best == kNoId || id < best) && m_kws[size_t(id)].title.compare(title, Qt::CaseInsensitive) == 0)
            best = id;
    });
    return best;
}

// Rebuilds only when marked stale; it is const because the index counts as a cache (the members
// are mutable).
void TDM::ensureURLIndex() const
{
    if (!m_urlIndexStale)
        return;
    // Cleared first so the index add calls made during the rebuild are no longer skipped.
    m_urlIndexStale = false;
    m_urlIndex.clear();
    m_urlIndex.reserve(size_t(m_activeBMs));
    for (TId id = 1; id <= m_highBM; ++id)
        if (m_bms[size_t(id)].active)
            m_urlIndex.insert(foldedHash(m_bms[size_t(id)].url), id);
}

// Among bookmarks whose URLs match ignoring case, the lowest id wins.
TId TDM::lookupURL(const QString &url) const
{
    ensureURLIndex();
    TId best = kNoId;
    m_urlIndex.forEach(foldedHash(url), [&](TId id) {
        if ((best == kNoId || id < best) && m_bms[size_t(id)].url.compare(url, Qt::CaseInsensitive) == 0)
            best = id;
    });
    return best;
}

TId TDM::locateURL(const QString &url) const
{
    const TId id = lookupURL(url);
    // An empty URL is never retried as "/".
    if (id != kNoId || url.isEmpty())
        return id;
    // An address and the same address with a trailing "/" find each other.
    if (url.endsWith(QLatin1Char('/')))
        return lookupURL(url.chopped(1));
    // Only one extra "/" is tried; "x//" and "x" do not find each other.
    return lookupURL(url + QLatin1Char('/'));
}

// Scans the active tags in id order and returns the first one flagged as the recycle bin, or
// kNoId.
TId TDM::recBinIDnoCreate() const
{
    for (TId id = 1; id <= m_highKW; ++id)
        if (m_kws[size_t(id)].active && m_kws[size_t(id)].recBinTag)
            return id;
    return kNoId;
}

// Makes the recycle-bin tag when none exists, as a top tag with a localised name and today's date.
TId TDM::getKWrecBinID()
{
    const TId id = recBinIDnoCreate();
    if (id != kNoId)
        return id;
    // newKW gives kNoId if the localised name is blank.
    return newKW(getText(QStringLiteral("txtRecycleBin")), true, true, nowDate(), 0, 0, {});
}

bool TDM::checkKWidIsRecBin(TId tag) const
{
    return checkKWinKWs(tag) && m_kws[size_t(tag)].recBinTag;
}

bool TDM::checkKSinRecBin(TId ks) const
{
    return checkKSinKSs(ks) && m_kss[size_t(ks)].inRecBin;
}

bool TDM::checkBMinRecBin(TId bm) const
{
    return checkBMinBMs(bm) && checkKSinRecBin(m_bms[size_t(bm)].keysetID);
}

// True when any id in the list is an active recycle-bin tag; ids that are not active tags count as
// false.
bool TDM::checkArrayForRecBinKW(const TIdList &tags) const
{
    return std::any_of(tags.begin(), tags.end(), [this](TId t) { return checkKWidIsRecBin(t); });
}

// sortedTags must be ascending and free of duplicates, as newKS makes it, because stored lists are
// compared cell for cell.
TId TDM::arrayLocateKSbyKWs(const TIdList &sortedTags)
{
    TId ks = kNoId;
    m_ksIndex.forEach(listHash(sortedTags), [&](TId id) {
        if ((ks == kNoId || id < ks) && m_ksTags[size_t(id)] == sortedTags)
            ks = id;
    });
    // A matching keyset that was deactivated is brought back and its tag rows rebuilt, so callers
    // always get an active keyset.
    if (ks != kNoId && !m_kss[size_t(ks)].active) {
        setKSactive(ks, true);
        writeKSsKWs(ks, sortedTags);
    }
    return ks;
}

// ---- creating and writing -------------------------------------------------------------------

TId TDM::newBM(TId id, TId keyset, const QString &title, const QString &url, const QString &comment, TDateTime created,
    TDateTime imported, TDateTime visited, qint32 visits)
{
    // An id below 1 means "next after the highest active bookmark".
    if (id < 1)
        id = getHighestAktivBMid() + 1;
    // An id already active is returned as it is and its data is not changed.
    if (checkBMinBMs(id))
        return id;
    TBMpropsData p;
    p.BMid = id;
    p.newKSid = keyset;
    p.newDescr = title;
    p.newURL = url;
    p.newComment = comment;
    p.created = created;
    p.imported = imported;
    p.visited = visited;
    p.visits = visits;
    setBMdata(p);
    return id;
}

// Creates or overwrites bookmark props.BMid, growing the array as needed; ids below 1 are ignored.
void TDM::setBMdata(const TBMpropsData &props)
{
    const TId id = props.BMid;
    if (id < 1)
        return;
    // The slot must exist before the reference below is taken.
    checkSetLengthDBarrayBMs(id);
    TBMarrayData &r = m_bms[size_t(id)];
    if (r.active)
        indexRemoveURL(id);
    r.title = props.newDescr;
    r.url = props.newURL;
    r.comment = props.newComment;
    r.created = props.created;
    r.imported = props.imported;
    r.visited = props.visited;
    r.visits = props.visits;
    r.keysetID = props.newKSid;
    r.undoKeysetID = kNoId;
    invalidateBMfold(id);
    // An active bookmark is re-indexed under its new URL; an inactive one gets indexed when
    // setBMactive activates it.
    if (r.active) {
        indexAddURL(id);
    } else {
        setBMactive(id, true);
    }
    dataModified = true;
}

// Titles are trimmed; a blank title creates nothing and returns kNoId.
TId TDM::newKW(const QString &title, bool topTag, bool recBinTag, TDateTime created, TDateTime imported,
    TDateTime assigned, const QString &note)
{
    const QString t = title.trimmed();
    if (t.isEmpty())
        return kNoId;
    // New tags always go after the highest active id, so slots freed above it get reused.
    const TId id = getHighestAktivKWid() + 1;
    checkSetLengthDBarrayKWs(id);
    checkSetLengthTagsTagsets(id);
    TKWarrayData &r = m_kws[size_t(id)];
    r = TKWarrayData {};
    r.title = t;
    r.topTag = topTag;
    r.recBinTag = recBinTag;
    r.created = created;
    r.imported = imported;
    r.assigned = assigned;
    r.note = note;
    // A reused slot must not keep keysets of the tag that had it before.
    m_tagKSs[size_t(id)].clear();
    m_tagKSfree[size_t(id)] = 0;
    setKWactive(id, true);
    dataModified = true;
    tagCountsDirty = true;
    return id;
}

// An empty list, or one with only ids below 1, means the root keyset, which is made ready and
// returned.
TId TDM::newKS(const TIdList &tagsIn)
{
    // all_of is true for an empty list, so newKS({}) lands here.
    if (std::all_of(tagsIn.begin(), tagsIn.end(), [](TId t) { return t < 1; })) {
        checkSetLengthDBarrayKSs(kRootKS);
        m_kss[kRootKS].inRecBin = false;
        writeKSsKWs(kRootKS, {});
        setKSactive(kRootKS, true);
        return kRootKS;
    }
    // Duplicates and cells below 1 go; the list is kept ascending.
    TIdList &tags = m_ksScratch;
    // m_ksScratch is a member buffer, reused from call to call.
    tags.clear();
    for (TId t : tagsIn)
        if (t >= 1)
            tags.append(t);
    // Sorted and deduplicated so that {5, 2, 5} and {2, 5} give the same list and the same hash.
    std::sort(tags.begin(), tags.end());
    tags.erase(std::unique(tags.begin(), tags.end()), tags.end());

    // An existing keyset with exactly this tag list is reused, and reactivated if it was inactive.
    const TId found = arrayLocateKSbyKWs(tags);
    if (found != kNoId)
        return found;

    // New keysets go after the highest active id.
    const TId id = getHighestAktivKSid() + 1;
    checkSetLengthDBarrayKSs(id);
    TKSarrayData &r = m_kss[size_t(id)];
    r = TKSarrayData {};
    // A keyset that holds the recycle-bin tag is marked as being in the bin.
    r.inRecBin = checkArrayForRecBinKW(tags);
    setKSactive(id, true);
    writeKSsKWs(id, tags);
    dataModified = true;
    return id;
}

// Builds a keyset from the first tag of each non-empty row of the current assign set.
TId TDM::newKSfromAssignTZS()
{
    TIdList tags;
    for (const TfilterZeile &row : std::as_const(currentAssignSet.rows))
        if (!row.tags.isEmpty())
            tags.append(row.tags.first());
    return newKS(tags);
}

// Replaces ks's tag list, keeping the list index and every tag's keyset row in step; the array
// grows to ks when needed.
void TDM::writeKSsKWs(TId ks, const TIdList &sortedTags)
{
    checkSetLengthDBarrayKSs(ks);
    // A rewritten row leaves the tagKeysets rows of the tags it no longer holds.
    for (TId t : std::as_const(m_ksTags[size_t(ks)]))
        tagKeysetsRemove(t, ks);
    TIdList row;
    row.reserve(sortedTags.size());
    for (TId t : sortedTags) {
        if (t < 1)
            break; // readers stop at the first cell below 1
        row.append(t);
    }
    // m_ksTagsWidth only grows; it records the longest tag list ever written.
    m_ksTagsWidth = std::max(m_ksTagsWidth, qint32(row.size()));
    // The stored list is the cut row, so a list with a cell below 1 keeps only the tags before it.
    ksIndexSet(ks, row);
    for (TId t : std::as_const(row))
        tagKeysetsAdd(t, ks);
}

// Matches by URL (with or without a trailing "/"); an unknown URL makes a new bookmark, and a
// known one is merged into a keyset holding both sets of tags.
TId TDM::ImportNewBM(TId keyset, const QString &title, const QString &url, const QString &comment, TDateTime created,
    TDateTime imported, TDateTime visited, qint32 visits)
{
    TId id = locateURL(url);
    // A new bookmark takes the next free id after the highest active one.
    if (id == kNoId) {
        id = newBM(kNoId, keyset, title, url, comment, created, imported, visited, visits);
        ++importCounters.bmCreated;
    } else {
        TBMarrayData &r = m_bms[size_t(id)];
        // Same URL and same keyset counts as a duplicate and is ignored, though a later visit date
        // is still taken over below.
        if (r.keysetID == keyset) {
            ++importCounters.bmIgnored;
        } else {
            // The two lists may overlap; newKS sorts them and drops duplicates.
            TIdList tags = getKWsOfKS(keyset);
            tags += getKWsOfKS(r.keysetID);
            // An import takes a bookmark out of the recycle bin. The bin tag is looked up (a scan of all tags)
            // only when the list holds a tag flagged as one: merging many bookmarks stays linear.
            if (std::any_of(tags.begin(), tags.end(), [this](TId t) { return checkKWidIsRecBin(t); })) {
                const TId bin = recBinIDnoCreate();
                if (bin != kNoId)
                    removeValueFromArray(bin, tags);
            }
            const TId ks = newKS(tags);
            m_bms[size_t(id)].keysetID = ks;
            ++importCounters.bmMerged;
            dataModified = true;
        }
        TBMarrayData &rr = m_bms[size_t(id)];
        // Only a later visit moves the visited time; the visit count is not changed on merging.
        if (visited > rr.visited) {
            rr.visited = visited;
            dataModified = true;
        }
    }
    // Called once per imported bookmark, whatever the outcome.
    if (onImportProgress)
        onImportProgress();
    return id;
}

// A tag matching the trimmed title ignoring case is reused; otherwise a new one is made and
// counted under its origin.
TId TDM::ImportNewKW(const QString &title, bool topTag, bool recBinTag, TDateTime created, TDateTime imported,
    TDateTime assigned, const QString &note, TImportOrigin origin)
{
    const TId found = arrayLocateKWinKWs(title.trimmed());
    if (found != kNoId) {
        TKWarrayData &r = m_kws[size_t(found)];
        // A match can become a top tag but is never demoted.
        if (topTag)
            r.topTag = true;
        // Reusing a tag stamps it as assigned today, whatever date the import carries.
        r.assigned = nowDate();
        dataModified = true;
        return found;
    }
    const TId id = newKW(title, topTag, recBinTag, created, imported, assigned, note);
    if (id != kNoId)
        ++importCounters.kwCreated[int(origin)];
    return id;
}

// Empties every table, index and set; afterwards the first new record of each kind gets id 1.
void TDM::DatenTabulaRasa()
{
    m_bms.clear();
    m_kws.clear();
    m_kss.clear();
    m_ksTags.clear();
    m_tagKSs.clear();
    m_tagKSfree.clear();
    m_ksTagsWidth = 0;
    m_highBM = m_highKW = m_highKS = 0;
    m_activeBMs = m_activeKWs = m_activeKSs = 0;
    m_urlIndex.clear();
    m_urlIndexStale = false;
    m_titleIndex.clear();
    m_ksIndex.clear();
    currentFilterSet.rows.clear();
    currentAssignSet.rows.clear();
    currentSelectSet.rows.clear();
    // The emptied sets are normalised again so they keep the form the rest of the code expects.
    normalizeTZS(currentFilterSet, kNoId);
    normalizeTZS(currentAssignSet, kNoId);
    normalizeTZS(currentSelectSet, kNoId);
    savedFilterSets.clear();
    savedAssignSets.clear();
    tagsA2Z.clear();
    m_a2zRank.clear();
    // The tag generation moves on so caches built from the old tags count as stale.
    ++m_kwGen;
    clearFilterCaches();
}

// ---- growth ---------------------------------------------------------------------------------

void TDM::checkSetLengthDBarrayBMs(TId id)
{
    // Grows so that id is a valid index; it never shrinks, and negative ids are ignored.
    if (id >= 0 && size_t(id) >= m_bms.size())
        m_bms.resize(size_t(id) + 1);
}

void TDM::checkSetLengthDBarrayKWs(TId id)
{
    if (id >= 0 && size_t(id) >= m_kws.size())
        m_kws.resize(size_t(id) + 1);
}

// The keyset table and its tag lists always grow together so that ids index both.
void TDM::checkSetLengthDBarrayKSs(TId id)
{
    if (id >= 0 && size_t(id) >= m_kss.size()) {
        m_kss.resize(size_t(id) + 1);
        m_ksTags.resize(size_t(id) + 1);
    }
}

// The tag-to-keyset rows and their free-cell counts grow together, index for index with tag ids.
void TDM::checkSetLengthTagsTagsets(TId id)
{
    if (id >= 0 && size_t(id) >= m_tagKSs.size()) {
        m_tagKSs.resize(size_t(id) + 1);
        m_tagKSfree.resize(size_t(id) + 1);
    }
}

// The URL index gets the same reserve as the bookmark table.
void TDM::reserveBMs(qsizetype n)
{
    reserveSlots(n, m_bms, m_urlIndex);
}

void TDM::reserveKWs(qsizetype n)
{
    reserveSlots(n, m_kws, m_tagKSs, m_tagKSfree, m_titleIndex);
}

void TDM::reserveKSs(qsizetype n)
{
    reserveSlots(n, m_kss, m_ksTags, m_ksIndex);
}

// Cuts the table back to the highest active bookmark; inactive slots above it are dropped.
void TDM::resetLengthDBarrayBMs()
{
    m_bms.resize(slotLength(m_highBM));
}

// The tag-to-keyset rows are only shortened, never grown here.
void TDM::resetLengthDBarrayKWs()
{
    m_kws.resize(slotLength(m_highKW));
    // Rows for tags above the new length would point at removed tags, so they go too.
    if (m_tagKSs.size() > m_kws.size()) {
        m_tagKSs.resize(m_kws.size());
        m_tagKSfree.resize(m_kws.size());
    }
}

// Index entries of the slots being cut are erased first, while their tag lists still exist to
// compute the hash.
void TDM::resetLengthDBarrayKSs()
{
    const size_t n = slotLength(m_highKS);
    // Runs from the new length up to the old one; nothing happens when the table does not shrink.
    for (size_t ks = n; ks < m_kss.size(); ++ks)
        ksIndexRemove(TId(ks));
    m_kss.resize(n);
    m_ksTags.resize(n);
}

// ---- work-data resets -----------------------------------------------------------------------

void TDM::resetDBarrayBMsWorkData(TId bm)
{
    // Clears the filter and selection marks and the undo keyset; the stored data stays.
    TBMarrayData &r = m_bms[size_t(bm)];
    r.passesFilter = r.sameDomainHit = r.propsSearchHit = r.isSelected = false;
    r.undoKeysetID = kNoId;
}

void TDM::resetDBarrayKWsWorkData(TId tag)
{
    TKWarrayData &r = m_kws[size_t(tag)];
    r.common = false;
    r.usedCount = r.recBinCount = r.filteredCount = r.assocCount = r.totalCount = 0;
}

void TDM::resetDBarrayKSsWorkData(TId ks)
{
    TKSarrayData &r = m_kss[size_t(ks)];
    r.secTitleTop.clear();
    r.secTitleRest.clear();
    r.secTitleTopUnfiltered.clear();
    r.secTitleRestUnfiltered.clear();
    r.secTitleCount.clear();
    r.passesTagFilter = r.assocPass = r.shownInList = r.sameDomainHit = r.propsSearchHit = false;
    r.bmCount = r.filteredCount = r.assocCount = 0;
    // The keyset also leaves the keyset rows of its tags, while its own tag list in m_ksTags stays
    // as it is.
    for (TId t : std::as_const(m_ksTags[size_t(ks)]))
        tagKeysetsRemove(t, ks);
}

// ---- id lists -------------------------------------------------------------------------------

TIdList EinzelwertToArray(qint32 v)
{
    return TIdList {v};
}

// Returns the list's new length.
qsizetype addValueToArray(TIdList &list, qint32 v)
{
    list.append(v);
    return list.size();
}

bool checkIntValueInArray(qint32 v, const TIdList &list)
{
    return list.contains(v);
}

void removeValueFromArray(qint32 v, TIdList &list)
{
    list.removeAll(v);
}

// Grows the list so index i fits, with room to spare: i = 5 on a list of 3 gives 10 cells, and i =
// 0 on an empty list gives 1.
void checkSetArrayLength2(TIdList &list, qsizetype i)
{
    // New cells are zero-filled by resize, and a list already long enough is left unchanged.
    if (i >= list.size())
        list.resize(std::max(2 * i, i + 1));
}
