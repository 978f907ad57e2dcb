// TframeTags: which tags the two lists hold, in which state and order.
#include "tagsui/frmeTags.h"

#include "tagsui/zbtTagList.h"

#include <QLineEdit>

#include <algorithm>

namespace {
// Rows sort by primary, with the tag's alphabetical rank breaking ties.
struct SortItem
{
    double primary;
    qint32 rank;
    TagNodeData node;
};

void sortByKeys(std::vector<SortItem> &items, std::vector<TagNodeData> &rows)
{
    // std::sort is not stable, so items equal in both keys keep no set order. The sorted nodes
    // overwrite rows, which has the same length as items.
    std::sort(items.begin(), items.end(), [](const SortItem &a, const SortItem &b) {
        if (a.primary != b.primary)
            return a.primary < b.primary;
        return a.rank < b.rank;
    });
    for (size_t i = 0; i < items.size(); ++i)
        rows[i] = items[i].node;
}
} // namespace

const std::vector<qint32> &TframeTags::a2zRanks()
{
    // Stale after a tag was added or renamed outside the update cycle (the new-tag entry, a dialog).
    const std::vector<qint32> *ranks = m_dm.a2zRanks();
    // A null array means the ranks are not built; they are built once and fetched again. The
    // reference points into the store's array.
    if (!ranks) {
        m_dm.buildArrayKWsA2Z();
        ranks = m_dm.a2zRanks();
    }
    return *ranks;
}

void TframeTags::buildAvailRows(std::vector<TagNodeData> &rows)
{
    const bool assigning = m_mode == tfmAssign || m_mode == tfmSelect;
    m_dm.setTagsAvailMode(*m_zset, assigning);
    // The NOT frame also marks common tags, and those are dropped from its list below.
    if (m_mode == tfmFilterNOT)
        m_dm.markMainVTsCommonTags();
    const bool home = m_dm.checkAtHome();
    const TagSortMode sort = m_sortFilterMode.sortMode;
    // Only the New sort filters by name: the entry text, trimmed and lower-cased.
    const QString needle = sort == tsmNew ? Edit_NewTag->text().trimmed().toLower() : QString();
    const TId high = m_dm.getHighestAktivKWid();
    rows.clear();
    rows.reserve(size_t(m_dm.countActiveKWs()));
    for (TId t = 1; t <= high; ++t) {
        const TKWarrayData &k = m_dm.KW(t);
        if (!k.active)
            continue;
        const bool special = k.recBinTag;
        bool listed = false;
        // The mode decides membership. The main frame lists every tag at home; otherwise the main
        // and AND frames list tags with filtered bookmarks, or the bin tag when the bin holds any.
        // OR lists associated tags but never the bin. NOT lists filtered tags that are not common.
        // Assign shows the bin only in the New sort; select shows it only with showSpecialTags.
        switch (m_mode) {
        case tfmFilterMain:
            listed = home || k.filteredCount > 0 || (special && k.recBinCount > 0);
            break;
        case tfmFilterAND:
            listed = k.filteredCount > 0 || (special && k.recBinCount > 0);
            break;
        case tfmFilterOR:
            listed = k.assocCount > 0 && !special;
            break;
        case tfmFilterNOT:
            listed = k.filteredCount > 0 && !k.common;
            break;
        case tfmAssign:
            listed = !special || sort == tsmNew;
            break;
        case tfmSelect:
            listed = !special || showSpecialTags;
            break;
        }
        if (!listed)
            continue;
        // The New sort keeps tags already in the set, shown disabled, and matches a substring
        // without regard to case.
        if (sort == tsmNew) {
            if (!needle.isEmpty() && !k.title.toLower().contains(needle))
                continue;
        } else if (k.availMode == 0) {
            continue; // it stands in the selected list
        }
        // At home a filter frame disables tags with no filtered bookmarks, except the bin tag
        // while it holds bookmarks. Tags in the set, every row of a bin-locked assign frame, and
        // the bin tag in the New sort are all disabled.
        bool enabled = !home || assigning || k.filteredCount > 0 || (special && k.recBinCount > 0);
        if (k.availMode == 0)
            enabled = false;
        if (m_mode == tfmAssign && m_lockedByRecycleBin)
            enabled = false;
        if (special && sort == tsmNew)
            enabled = false;
        TagNodeData n;
        n.tagID = t;
        n.enabled = enabled;
        // availMode 1 in assign or select frames marks a tag only part of the bookmarks carry.
        n.partly = assigning && k.availMode == 1;
        rows.push_back(n);
    }
}

void TframeTags::applyMarks(std::vector<TagNodeData> &rows)
{
    // Every assoc mark is cleared first, so an empty set leaves all rows unmarked.
    for (TagNodeData &n : rows)
        n.assoc = 0;
    TIdList ids;
    TDM::getArrayTagsFromTZS(*m_zset, ids);
    if (ids.isEmpty())
        return;
    // Ids outside the slot count are ignored when the marks are set.
    std::vector<quint8> mark(size_t(m_dm.countKWslots()), 0);
    for (TId t : m_dm.getSortedKWsFullyAssoc(ids, true))
        if (t > 0 && size_t(t) < mark.size())
            mark[size_t(t)] = 1;
    for (TagNodeData &n : rows)
        n.assoc = mark[size_t(n.tagID)];
}

void TframeTags::sortAvailRows(std::vector<TagNodeData> &rows)
{
    const std::vector<qint32> &rank = a2zRanks();
    const TagSortMode sort = m_sortFilterMode.sortMode;
    std::vector<SortItem> items;
    items.reserve(rows.size());
    for (const TagNodeData &n : rows) {
        const TKWarrayData &k = m_dm.KW(n.tagID);
        double primary = 0;
        // Top and New put top tags first. Recent negates the assigned value, so higher values come
        // first. Assoc puts fully associated tags first. Ties go by alphabetical rank.
        switch (sort) {
        case tsmTop:
        case tsmNew:
            primary = k.topTag ? 0 : 1;
            break;
        case tsmRecent:
            primary = -k.assigned;
            break;
        case tsmAssoc:
            primary = n.assoc ? 0 : 1;
            break;
        }
        items.push_back({primary, rank[size_t(n.tagID)], n});
    }
    sortByKeys(items, rows);
}

void TframeTags::sortSelectedRows(std::vector<TagNodeData> &rows)
{
    const std::vector<qint32> &rank = a2zRanks();
    std::vector<SortItem> items;
    items.reserve(rows.size());
    for (const TagNodeData &n : rows) {
        const TKWarrayData &k = m_dm.KW(n.tagID);
        // The bin tag comes first, then rows by group, then top tags before others. For example,
        // the bin tag as a top tag in group 0 scores 0, and an ordinary tag in group 2 that is not
        // a top tag scores 100+20+1 = 121.
        const double primary = (k.recBinTag ? 0 : 100) + n.group * 10 + (k.topTag ? 0 : 1);
        items.push_back({primary, rank[size_t(n.tagID)], n});
    }
    sortByKeys(items, rows);
}

void TframeTags::focusFirstRow(TTagListView *list)
{
    if (list->rowCountShown() > 0)
        list->focusRow(0);
}

void TframeTags::fillVTavailTags()
{
    std::vector<TagNodeData> rows;
    buildAvailRows(rows);
    // Only select frames and unlocked assign frames recompute the marks; other frames sort on
    // whatever assoc the rows already carry.
    if (m_mode == tfmSelect || (m_mode == tfmAssign && !m_lockedByRecycleBin))
        applyMarks(rows);
    sortAvailRows(rows);
    VTavailTags->tagModel()->setRows(std::move(rows));
    // Only a list with rows takes part in tab traversal.
    VTavailTags->setFocusPolicy(VTavailTags->rowCountShown() > 0 ? Qt::StrongFocus : Qt::ClickFocus);
    focusFirstRow(VTavailTags);
}

void TframeTags::markFullyAssocTags()
{
    // Re-marks and re-sorts a copy of the current rows without rebuilding which tags are listed.
    std::vector<TagNodeData> rows = VTavailTags->tagModel()->rows();
    applyMarks(rows);
    sortAvailRows(rows);
    VTavailTags->tagModel()->setRows(std::move(rows));
    focusFirstRow(VTavailTags);
}

bool TframeTags::takesSelectedRow(const TfilterZeile &z) const
{
    // AND takes AND rows that are not singleOR. OR takes OR rows and singleOR rows. NOT takes NOT
    // rows. Assign and select take every row.
    switch (m_mode) {
    case tfmFilterAND:
        return z.group == TFilterGroup::And && !z.singleOR;
    case tfmFilterOR:
        return z.group == TFilterGroup::Or || z.singleOR;
    case tfmFilterNOT:
        return z.group == TFilterGroup::Not;
    default:
        return true;
    }
}

void TframeTags::fillVTselectedTags()
{
    std::vector<TagNodeData> rows;
    const bool locked = m_mode == tfmAssign && m_lockedByRecycleBin;
    for (qsizetype i = 0; i < m_zset->rows.size(); ++i) {
        const TfilterZeile &z = m_zset->rows[i];
        if (!takesSelectedRow(z))
            continue;
        for (TId t : z.tags) {
            // Tags no longer in the store are skipped.
            if (!m_dm.checkKWinKWs(t))
                continue;
            TagNodeData n;
            n.tagID = t;
            // The set row index is kept so the click handlers can remove that row or a tag from
            // it.
            n.row = qint32(i);
            n.group = quint8(z.group);
            // In a bin-locked assign frame only the recycle-bin tag stays enabled.
            n.enabled = !(locked && t != m_recycleBinTagID);
            n.partly = z.partly;
            rows.push_back(n);
        }
    }
    sortSelectedRows(rows);
    VTselectedTags->tagModel()->setRows(std::move(rows));
    focusFirstRow(VTselectedTags);
}
