#include "store/crkDB.h"

#include <algorithm>

namespace {
void dedupSort(TIdList &list)
{
    TIdList out;
    out.reserve(list.size());
    for (TId v : std::as_const(list))
        if (!out.contains(v))
            out.append(v);
    std::sort(out.begin(), out.end());
    list = out;
}
} // namespace

void TDM::normalizeTZS(TtagZset &set, TId recBinTag)
{
    TIdList andList, orList, notList;
    TId singleORtag = 0;
    for (const TfilterZeile &row : std::as_const(set.rows)) {
        if (row.tags.isEmpty())
            continue;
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
    dedupSort(andList);
    dedupSort(orList);
    dedupSort(notList);

    QList<TfilterZeile> rows;
    rows.reserve(andList.size() + notList.size() + 1);
    set.containsRecBinTag = false;
    for (TId v : std::as_const(andList)) {
        TfilterZeile z;
        z.group = TFilterGroup::And;
        z.tags = {v < 0 ? -v : v};
        z.partly = v < 0;
        z.singleOR = z.tags.first() == singleORtag;
        if (recBinTag > 0 && z.tags.first() == recBinTag)
            set.containsRecBinTag = true;
        rows.append(z);
    }
    bool complex = false;
    if (orList.size() >= 2) {
        TfilterZeile z;
        z.group = TFilterGroup::Or;
        z.tags = orList;
        rows.append(z);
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
    set.andCount = qint32(andList.size());
    set.orCount = qint32(orList.size());
    set.notCount = qint32(notList.size());
}

bool TDM::FiltersetsEqual(const TtagZset &a, const TtagZset &b)
{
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

void TDM::setAktFilterSet(const TtagZset &set, bool noHistory)
{
    copyTZS(set, currentFilterSet);
    currentFilterSet.name = kActiveFilterSetName;
    filterChanged = true;
    if (!noHistory)
        merkeFilterSet();
}

void TDM::merkeFilterSet()
{
    if (FiltersetsEqual(currentFilterSet, backFwdHistory[0].filterSet))
        return;
    if (backFwdIndex > 0) {
        for (int i = 0; i < kHistorySize; ++i) {
            const int from = i + backFwdIndex;
            backFwdHistory[size_t(i)] = from < kHistorySize ? backFwdHistory[size_t(from)] : TbackFwdData {};
        }
        backFwdHistory[0].scrollOffset = currentScrollOffset;
    }
    for (int i = kHistorySize - 1; i >= 1; --i)
        backFwdHistory[size_t(i)] = backFwdHistory[size_t(i - 1)];
    backFwdHistory[0] = TbackFwdData {};
    backEnabled = std::any_of(backFwdHistory.begin(), backFwdHistory.end(),
        [](const TbackFwdData &e) { return e.filterSet.name == kActiveFilterSetName; });
    backFwdHistory[0].filterSet = currentFilterSet;
    forwardEnabled = false;
    backFwdIndex = 0;
}
