// Tag counters, tag orderings, common and associated tags, section titles.
#include "store/crkDB.h"

#include <QCollator>
#include <QCollatorSortKey>
#include <QVarLengthArray>

#include <algorithm>

using namespace Qt::StringLiterals;

// Returns one shared collator, built on the first call from the default locale. Every A-to-Z
// ordering in this file goes through it, so changing its settings reorders all tag lists. Numeric
// mode is off, so digit runs compare character by character and a title ending in 10 sorts before
// one ending in 9.
QCollator &a2zCollator()
{
    static QCollator c = [] {
        // The C locale compares code points and ignores the case setting: sort as in English then.
        QLocale loc;
        if (loc.language() == QLocale::C)
            loc = QLocale(QLocale::English, QLocale::UnitedStates);
        QCollator col(loc);
        col.setCaseSensitivity(Qt::CaseInsensitive);
        col.setNumericMode(false);
        col.setIgnorePunctuation(false);
        return col;
    }();
    return c;
}

namespace {
// Pairs a tag id with its title and the collator's precomputed sort key, so a sort compares keys
// instead of collating the titles again on every comparison.
struct TitleKey
{
    TId id;
    QString title;
    QCollatorSortKey key;
};

// Proper prefixes first; titles equal ignoring case by the decimal text of their ids.
bool a2zLess(const TitleKey &a, const TitleKey &b)
{
    // A title that is a case-insensitive proper prefix of the other comes first whatever the
    // collator says, e.g. "Go" before "Golf". Past that the collation key decides, then the
    // case-insensitive text, and last the ids as decimal text, so ids 10 and 9 with equal titles
    // order 10 before 9.
    if (a.title.size() != b.title.size()) {
        if (a.title.size() < b.title.size() && b.title.startsWith(a.title, Qt::CaseInsensitive))
            return true;
        if (b.title.size() < a.title.size() && a.title.startsWith(b.title, Qt::CaseInsensitive))
            return false;
    }
    const int c = a.key.compare(b.key);
    if (c != 0)
        return c < 0;
    if (a.title.compare(b.title, Qt::CaseInsensitive) != 0) // collation-equal but different: keep it stable
        return a.title.compare(b.title, Qt::CaseInsensitive) < 0;
    return QString::number(a.id) < QString::number(b.id);
}
} // namespace

// ---- counters -------------------------------------------------------------------------------

template <class Visit> void TDM::forEachUsedKeyset(Visit &&visit)
{
    // Visits keysets 1 to m_highKS. An active keyset with no bookmarks is deleted during the walk
    // instead of being visited, so each counting pass also prunes empty keysets. The visitor gets
    // read-only views of the keyset record and its tag list.
    for (TId ks = 1; ks <= m_highKS; ++ks) {
        if (!m_kss[size_t(ks)].active)
            continue;
        if (m_kss[size_t(ks)].bmCount == 0) {
            deleteTagset(ks);
            continue;
        }
        visit(std::as_const(m_kss[size_t(ks)]), std::as_const(m_ksTags[size_t(ks)]));
    }
}

void TDM::countKWsUsed()
{
    const bool home = checkAtHome();
    // Clears the four counters in every slot, inactive ones included, so tags found in no keyset
    // end at zero.
    for (TKWarrayData &t : m_kws)
        t.usedCount = t.filteredCount = t.assocCount = t.recBinCount = 0;
    forEachUsedKeyset([this, home](const TKSarrayData &k, const TIdList &tags) {
        for (TId t : tags) {
            if (!checkKWinKWs(t))
                continue;
            TKWarrayData &tag = m_kws[size_t(t)];
            // Each tag of a keyset receives the keyset's bookmark totals: a keyset with 5
            // bookmarks, 3 of them filtered, that passes the tag filter and holds tags 4 and 7
            // adds 5 to usedCount and 3 to filteredCount of both. recBinCount grows only when
            // checkAtHome held at the start.
            if (k.passesTagFilter) {
                tag.usedCount += k.bmCount;
                tag.filteredCount += k.filteredCount;
            }
            if (k.assocPass)
                tag.assocCount += k.assocCount;
            if (home && k.inRecBin)
                tag.recBinCount += k.bmCount;
        }
    });
}

void TDM::updateTagsCntrAll()
{
    for (TKWarrayData &t : m_kws)
        t.totalCount = 0;
    // Rec-bin keysets add nothing. The totals of the others are summed per tag with a bounds check
    // rather than an activity check.
    forEachUsedKeyset([this](const TKSarrayData &k, const TIdList &tags) {
        if (k.inRecBin)
            return;
        for (TId t : tags)
            if (t >= 1 && size_t(t) < m_kws.size())
                m_kws[size_t(t)].totalCount += k.bmCount;
    });
    // Marks the totals as current for whatever reads tagCountsDirty.
    tagCountsDirty = false;
}

// Counts active tags with no use in any keyset, rec-bin uses included; relies on the counters from
// countKWsUsed being current.
int TDM::getAnzahlNotAssignedKWs() const
{
    int n = 0;
    for (TId t = 1; t <= m_highKW; ++t) {
        const TKWarrayData &k = m_kws[size_t(t)];
        if (k.active && k.usedCount + k.recBinCount == 0)
            ++n;
    }
    return n;
}

// Scans every active bookmark directly, independent of the counters, so its cost grows with the
// bookmark count.
int TDM::countBMsWithKW(TId tag) const
{
    if (!checkKWinKWs(tag))
        return 0;
    int n = 0;
    for (TId b = 1; b <= m_highBM; ++b) {
        const TBMarrayData &r = m_bms[size_t(b)];
        if (r.active && checkKWinKS(tag, r.keysetID))
            ++n;
    }
    return n;
}

void TDM::deleteNotAssignedKWs()
{
    // Deletes by the same test that getAnzahlNotAssignedKWs counts, walking ids from the highest
    // down. The counters must come from a recent countKWsUsed.
    for (TId t = m_highKW; t >= 1; --t) {
        const TKWarrayData &k = m_kws[size_t(t)];
        if (k.active && k.usedCount + k.recBinCount == 0)
            deleteKW(t);
    }
}

void TDM::setTagsAvailMode(const TtagZset &set, bool assigning)
{
    // Every active tag starts at mode 2. Tags named in a row of the set get 0, or 1 when assigning
    // and the row is partly. A tag in several rows keeps the mode of the last one.
    for (TKWarrayData &t : m_kws)
        if (t.active)
            t.availMode = 2;
    for (const TfilterZeile &row : set.rows)
        for (TId t : row.tags)
            if (checkKWinKWs(t))
                m_kws[size_t(t)].availMode = (assigning && row.partly) ? 1 : 0;
}

// ---- A to Z ---------------------------------------------------------------------------------

void TDM::buildArrayKWsA2Z()
{
    // Nothing that decides the order changed since the last build (titles change through setKWtitle).
    if (m_a2zRankGen == m_kwGen && m_a2zRank.size() == m_kws.size() && tagsA2Z.size() == m_activeKWs)
        return;
    // Collects every active tag with its sort key, sorts them, and rebuilds tagsA2Z together with
    // m_a2zRank, which maps a tag id to its position and holds -1 for inactive slots. Stamping
    // m_a2zRankGen with m_kwGen lets other methods tell whether the ranks still fit the current
    // tags.
    std::vector<TitleKey> keys;
    keys.reserve(size_t(m_activeKWs));
    QCollator &col = a2zCollator();
    for (TId t = 1; t <= m_highKW; ++t)
        if (m_kws[size_t(t)].active)
            keys.push_back({t, m_kws[size_t(t)].title, col.sortKey(m_kws[size_t(t)].title)});
    std::sort(keys.begin(), keys.end(), a2zLess);
    tagsA2Z.clear();
    tagsA2Z.reserve(qsizetype(keys.size()));
    m_a2zRank.assign(m_kws.size(), -1);
    for (const TitleKey &k : keys) {
        m_a2zRank[size_t(k.id)] = qint32(tagsA2Z.size());
        tagsA2Z.append(k.id);
    }
    m_a2zRankGen = m_kwGen;
}

void TDM::sortArrayKWsByKeywordA2Z(TIdList &list) const
{
    // Drops ids that are not valid tags first, so the result can be shorter than the input. When
    // the ranks are current, sorting compares ranks only; otherwise only the listed titles are
    // keyed and sorted. Both sorts are stable, so duplicate ids stay in input order.
    list.erase(std::remove_if(list.begin(), list.end(), [this](TId t) { return !checkKWinKWs(t); }), list.end());
    if (m_a2zRankGen == m_kwGen && m_a2zRank.size() == m_kws.size()) {
        std::stable_sort(
            list.begin(), list.end(), [this](TId a, TId b) { return m_a2zRank[size_t(a)] < m_a2zRank[size_t(b)]; });
        return;
    }
    std::vector<TitleKey> keys;
    keys.reserve(size_t(list.size()));
    QCollator &col = a2zCollator();
    for (TId t : std::as_const(list))
        keys.push_back({t, m_kws[size_t(t)].title, col.sortKey(m_kws[size_t(t)].title)});
    std::stable_sort(keys.begin(), keys.end(), a2zLess);
    for (qsizetype i = 0; i < list.size(); ++i)
        list[i] = keys[size_t(i)].id;
}

// Gives null when the ranks are stale, so a caller must rebuild with buildArrayKWsA2Z or sort by
// title instead.
const std::vector<qint32> *TDM::a2zRanks() const
{
    if (m_a2zRankGen == m_kwGen && m_a2zRank.size() == m_kws.size())
        return &m_a2zRank;
    return nullptr;
}

TIdList TDM::getSortedTopKWsByA2Z(bool includeRecBin) const
{
    TIdList out;
    // Follows tagsA2Z order and skips ids that are no longer valid, because tagsA2Z may predate a
    // deletion.
    for (TId t : tagsA2Z) {
        if (!checkKWinKWs(t))
            continue;
        const TKWarrayData &k = m_kws[size_t(t)];
        if (k.topTag && (includeRecBin || !k.recBinTag))
            out.append(t);
    }
    return out;
}

TIdList TDM::getSortedKWsByFirstLetter(QChar letter, int recBinMask, bool markZero, bool markCommon) const
{
    TIdList out;
    bool inRun = false;
    // Compares the case-folded first characters of trimmed titles. Matching tags form one
    // contiguous run in tagsA2Z, so the loop stops at the first mismatch after the run. Bit 0 of
    // recBinMask admits rec-bin tags, and a marked tag is returned with its id negated, e.g. 12
    // becomes -12.
    const QString l = QString(letter).toCaseFolded();
    for (TId t : tagsA2Z) {
        if (!checkKWinKWs(t))
            continue;
        const TKWarrayData &k = m_kws[size_t(t)];
        const QString title = k.title.trimmed();
        if (title.isEmpty())
            continue;
        const bool match = QString(title.at(0)).toCaseFolded() == l;
        if (!match) {
            if (inRun)
                break; // the list is sorted: the letter's run is over
            continue;
        }
        inRun = true;
        if (k.recBinTag && !(recBinMask & 1))
            continue;
        // The zero mark needs a tag outside the rec bin with totalCount 0, so totals from
        // updateTagsCntrAll must be current.
        const bool mark = (markZero && !k.recBinTag && k.totalCount == 0) || (markCommon && k.common);
        out.append(mark ? -t : t);
    }
    return out;
}

TIdList TDM::getSortedKWsByFirstLetterReste(
    const QString &letters, int recBinMask, bool markZero, bool markCommon) const
{
    TIdList out;
    // Keeps tags whose lowercased first title character is not among the given letters. The whole
    // list is scanned because these tags are not contiguous. markZero here marks any tag with
    // totalCount 0, and marked ids are negated the same way.
    const QString lower = letters.toLower();
    for (TId t : tagsA2Z) {
        if (!checkKWinKWs(t))
            continue;
        const TKWarrayData &k = m_kws[size_t(t)];
        const QString title = k.title.trimmed();
        if (title.isEmpty() || lower.contains(title.at(0).toLower()))
            continue;
        if (k.recBinTag && !(recBinMask & 1))
            continue;
        const bool mark = (markZero && k.totalCount == 0) || (markCommon && k.common);
        out.append(mark ? -t : t);
    }
    return out;
}

TIdList TDM::getSortedKWsByAssignDate(int maximum) const
{
    // Most recently assigned first; never assigned last; equal dates by id text, the larger first.
    TIdList ids;
    // Only active tags outside the rec bin are considered.
    for (TId t = 1; t <= m_highKW; ++t)
        if (m_kws[size_t(t)].active && !m_kws[size_t(t)].recBinTag)
            ids.append(t);
    // Ties on the date compare ids as text, larger first, so ids 9 and 10 with equal dates give 9
    // before 10.
    std::sort(ids.begin(), ids.end(), [this](TId a, TId b) {
        const TDateTime da = m_kws[size_t(a)].assigned, db = m_kws[size_t(b)].assigned;
        if (da != db)
            return da > db;
        return QString::number(a) > QString::number(b);
    });
    // A negative maximum keeps every tag; zero returns an empty list.
    if (maximum >= 0 && ids.size() > maximum)
        ids.resize(maximum);
    return ids;
}

// ---- associated and common tags -------------------------------------------------------------

TIdList TDM::getTagsAssocToTags(const TIdList &tagsIn, bool includeRecBin) const
{
    // Input ids below 1 and duplicates are dropped first, and an empty remainder gives an empty
    // list. Only keysets that are valid, have bookmarks and are outside the rec bin count.
    TIdList out;
    TIdList tags;
    for (TId t : tagsIn)
        if (t >= 1 && !tags.contains(t))
            tags.append(t);
    if (tags.isEmpty())
        return out;
    auto usable
        = [this](TId ks) { return checkKSinKSs(ks) && m_kss[size_t(ks)].bmCount > 0 && !m_kss[size_t(ks)].inRecBin; };
    // With one tag, every other tag of each usable keyset holding it is taken as is, with no
    // validity or rec-bin check. A tag shared by several such keysets appears once per keyset.
    if (tags.size() == 1) {
        const TId tag = tags.first();
        for (TId ks : tagKeysetsRow(tag)) {
            if (ks < 1 || !usable(ks))
                continue;
            for (TId t : m_ksTags[size_t(ks)])
                if (t != tag)
                    out.append(t);
        }
        return out;
    }
    // With several tags, a keyset counts only if it holds all of them, and the binary search
    // expects each m_ksTags row to be sorted ascending. Such a keyset is reached once through each
    // input tag, so its tags repeat in the output; uniqueA2Z removes the repeats.
    for (TId tag : std::as_const(tags)) {
        for (TId ks : tagKeysetsRow(tag)) {
            if (ks < 1 || !usable(ks))
                continue;
            const TIdList &row = m_ksTags[size_t(ks)];
            const bool holdsAll = std::all_of(
                tags.begin(), tags.end(), [&row](TId g) { return std::binary_search(row.begin(), row.end(), g); });
            if (!holdsAll)
                continue;
            for (TId t : row)
                if (!tags.contains(t) && checkKWinKWs(t) && (includeRecBin || !m_kws[size_t(t)].recBinTag))
                    out.append(t);
        }
    }
    return out;
}

TIdList TDM::uniqueA2Z(const TIdList &ids) const
{
    TIdList out;
    // Keeps the first occurrence of each in-range id, dropping ids below 1 or beyond m_kws, then
    // sorts the result from A to Z.
    std::vector<bool> seen(m_kws.size(), false);
    for (TId t : ids) {
        if (t >= 1 && size_t(t) < seen.size() && !seen[size_t(t)]) {
            seen[size_t(t)] = true;
            out.append(t);
        }
    }
    sortArrayKWsByKeywordA2Z(out);
    return out;
}

TIdList TDM::getSortedKWsFullyAssoc(const TIdList &tags, bool includeRecBin) const
{
    return uniqueA2Z(getTagsAssocToTags(tags, includeRecBin));
}

int TDM::getSortedTagsAssocToSingleTag(TId tag, bool includeRecBin, TIdList &out) const
{
    // Returns the count of sorted associated tags, which are also written into out.
    out = getSortedKWsFullyAssoc({tag}, includeRecBin);
    return int(out.size());
}

int TDM::getKSsOfDBselectedBMs(TIdList &out) const
{
    out.clear();
    // Collects the distinct keysets of the active selected bookmarks in bookmark id order. Keyset
    // ids outside m_kss are skipped.
    std::vector<bool> seen(m_kss.size(), false);
    for (TId b = 1; b <= m_highBM; ++b) {
        const TBMarrayData &r = m_bms[size_t(b)];
        if (!r.active || !r.isSelected)
            continue;
        const TId ks = r.keysetID;
        if (ks >= 1 && size_t(ks) < seen.size() && !seen[size_t(ks)]) {
            seen[size_t(ks)] = true;
            out.append(ks);
        }
    }
    return int(out.size());
}

int TDM::getSortedKWsOfBMsByA2Z(const TIdList &keysets, TIdList &out) const
{
    TIdList all;
    // Concatenates the tag lists of the valid keysets, then removes duplicates and sorts them.
    for (TId ks : keysets)
        if (checkKSinKSs(ks))
            all += m_ksTags[size_t(ks)];
    out = uniqueA2Z(all);
    return int(out.size());
}

void TDM::markMainVTsCommonTags()
{
    TIdList shown;
    // Gathers the active keysets flagged shownInList and hands them to getKSsCommonKWs in keyset
    // id order.
    for (TId ks = 1; ks <= m_highKS; ++ks)
        if (m_kss[size_t(ks)].active && m_kss[size_t(ks)].shownInList)
            shown.append(ks);
    getKSsCommonKWs(shown);
}

int TDM::TagsOfKSsToAktAssignTZS(const TIdList &keysets)
{
    // Replaces the current assign set with one And row per distinct tag of the keysets, in A-to-Z
    // order. With several keysets, a tag whose common flag is clear is marked partly. The return
    // value is the tag count minus one: 3 tags give 2, and no tags give -1.
    currentAssignSet.rows.clear();
    TIdList tags;
    getSortedKWsOfBMsByA2Z(keysets, tags);
    const bool several = keysets.size() > 1;
    for (TId t : std::as_const(tags)) {
        TfilterZeile z;
        z.group = TFilterGroup::And;
        z.tags = {t};
        z.partly = several && !m_kws[size_t(t)].common;
        currentAssignSet.rows.append(z);
    }
    normalizeTZS(currentAssignSet);
    return int(tags.size()) - 1;
}

void TDM::TagsToAktAssignTZS(const TIdList &tags)
{
    // Replaces the current assign set with one And row per given tag, then normalises it like the
    // keyset variant; no row is marked partly.
    currentAssignSet.rows.clear();
    for (TId t : tags) {
        TfilterZeile z;
        z.group = TFilterGroup::And;
        z.tags = {t};
        currentAssignSet.rows.append(z);
    }
    normalizeTZS(currentAssignSet);
}

// ---- section titles -------------------------------------------------------------------------

void TDM::buildSecTitel(TId ks)
{
    // Ids outside m_kss and inactive keysets leave the stored titles unchanged.
    if (ks < 1 || size_t(ks) >= m_kss.size())
        return;
    TKSarrayData &r = m_kss[size_t(ks)];
    if (!r.active)
        return;
    // Small fixed buffers: this runs for every shown section on every update.
    QVarLengthArray<TId, 16> top, rest, topUnf, restUnf;
    const TtagZset &filter = currentFilterSet;
    // True when the tag appears in any row of the current filter, whatever that row's group.
    auto inFilter = [&filter](TId t) {
        for (const TfilterZeile &row : filter.rows)
            if (row.tags.contains(t))
                return true;
        return false;
    };
    QString binTitle;
    // Splits the keyset's valid tags into top tags and other tags, each with a copy that leaves
    // out tags used by the current filter. A rec-bin tag only supplies binTitle, and the last one
    // seen wins.
    for (TId t : std::as_const(m_ksTags[size_t(ks)])) {
        if (!checkKWinKWs(t))
            continue;
        const TKWarrayData &k = m_kws[size_t(t)];
        if (k.recBinTag) {
            binTitle = k.title;
        } else if (k.topTag) {
            top.append(t);
            if (!inFilter(t))
                topUnf.append(t);
        } else {
            rest.append(t);
            if (!inFilter(t))
                restUnf.append(t);
        }
    }
    // The ranks are used only when current; otherwise sortArrayKWsByKeywordA2Z sorts by title. All
    // ids here passed checkKWinKWs, so that call removes nothing and the copy back writes as many
    // ids as it took.
    const bool ranked = m_a2zRankGen == m_kwGen && m_a2zRank.size() == m_kws.size();
    auto sortA2Z = [&](QVarLengthArray<TId, 16> &ids) {
        if (ids.size() < 2)
            return;
        if (ranked) {
            std::sort(
                ids.begin(), ids.end(), [this](TId a, TId b) { return m_a2zRank[size_t(a)] < m_a2zRank[size_t(b)]; });
            return;
        }
        TIdList l(ids.begin(), ids.end());
        sortArrayKWsByKeywordA2Z(l);
        std::copy(l.begin(), l.end(), ids.begin());
    };
    // Appends "+ title " for each tag. The reserve adds three characters per title for the prefix
    // and the trailing space.
    auto joined = [this](const QVarLengthArray<TId, 16> &ids, QString &s) {
        qsizetype len = s.size();
        for (TId t : ids)
            len += m_kws[size_t(t)].title.size() + 3;
        s.reserve(len);
        for (TId t : ids) {
            s += u"+ ";
            s += m_kws[size_t(t)].title;
            s += u' ';
        }
    };
    sortA2Z(top);
    sortA2Z(rest);
    QString topText, restText;
    if (!binTitle.trimmed().isEmpty())
        topText = u"+ "_s + binTitle + u" "_s;
    joined(top, topText);
    joined(rest, restText);
    // Strips the leading "+ " from whichever text begins the section title. With top tag A and
    // other tags B and C, topText is "A " and restText "+ B + C ", which read together as "A + B +
    // C ".
    if (topText.isEmpty())
        restText.remove(0, 2);
    else
        topText.remove(0, 2);

    // The unfiltered texts differ only for a non-empty, non-complex filter, and they keep their
    // leading "+ ". Otherwise they copy the filtered texts.
    if (!filter.rows.isEmpty() && !filter.complex) {
        sortA2Z(topUnf);
        sortA2Z(restUnf);
        QString topUnfText, restUnfText;
        joined(topUnf, topUnfText);
        joined(restUnf, restUnfText);
        r.secTitleTopUnfiltered = std::move(topUnfText);
        r.secTitleRestUnfiltered = std::move(restUnfText);
    } else {
        r.secTitleTopUnfiltered = topText;
        r.secTitleRestUnfiltered = restText;
    }
    r.secTitleTop = std::move(topText);
    r.secTitleRest = std::move(restText);
    // Shows a count such as "(3 of 10)" only when the filter hides some of the keyset's bookmarks.
    if (r.filteredCount < r.bmCount)
        r.secTitleCount = u"(%1 of %2)"_s.arg(r.filteredCount).arg(r.bmCount);
    else
        r.secTitleCount.clear();
}
