// The row mapping of the bookmark list and its sorting.
#include "mainwin/frameBMliste.h"

#include <QFont>

#include <algorithm>

using namespace Qt::StringLiterals;

// The model is created as a child of the frame, so Qt's parent ownership deletes it with the
// frame; the data manager and frame are held by reference and must outlive it.
TBMlistModel::TBMlistModel(TDM &dm, TfrmeBMliste &frame)
    : QAbstractTableModel(&frame)
    , m_dm(dm)
    , m_frame(frame)
{ }

int TBMlistModel::rowCount(const QModelIndex &parent) const
{
    // While a fill is open the model reports no rows, so a view that asks between beginResetModel
    // and endResetModel never reaches rows that are still being collected; the list is flat, so a
    // valid parent has no children.
    return parent.isValid() || m_filling ? 0 : int(m_rows.size());
}

int TBMlistModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : kColumns;
}

QVariant TBMlistModel::data(const QModelIndex &index, int role) const
{
    // Rows past the end give no data rather than reading outside m_rows.
    if (!index.isValid() || index.row() >= int(m_rows.size()))
        return {};
    const TBMnodeData &n = m_rows[size_t(index.row())];
    const int col = index.column();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        // A section row shows its whole title (bold part and rest, count included) in column 0 and
        // leaves every other column empty.
        if (n.isKeyset) {
            if (col != 0)
                return QString();
            QString first, second;
            sectionTitle(n.KSid, first, second);
            return QString(first + second);
        }
        return m_frame.cellText(n, col);
    case Qt::TextAlignmentRole:
        // Only the visits column is right-aligned; all columns are vertically centred.
        return QVariant::fromValue(Qt::AlignVCenter | (col == colVisits ? Qt::AlignRight : Qt::AlignLeft));
    case Qt::UserRole:
        // The user role gives the id that identifies the row: the keyset id for a section row, the
        // bookmark id otherwise.
        return n.isKeyset ? n.KSid : n.BMid;
    default:
        return {};
    }
}

bool TBMlistModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !index.isValid())
        return false;
    // The frame decides whether the edit is stored; on refusal nothing changes and no signal is
    // sent.
    if (!m_frame.writeCell(index.row(), index.column(), value.toString()))
        return false;
    Q_EMIT dataChanged(index, index);
    return true;
}

QVariant TBMlistModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Only the horizontal header has data; vertical sections and out-of-range columns give
    // nothing.
    if (orientation != Qt::Horizontal || section < 0 || section >= kColumns)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return m_headers[size_t(section)];
    case Qt::ToolTipRole:
        // An empty hint returns an invalid value, so the header shows no tooltip at all instead of
        // an empty one.
        return m_headerHints[size_t(section)].isEmpty() ? QVariant() : m_headerHints[size_t(section)];
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::AlignVCenter | (section == colVisits ? Qt::AlignRight : Qt::AlignLeft));
    case Qt::DecorationRole:
        // The filter marker icon appears only on columns switched on with setFilterMarker.
        return m_marker[size_t(section)] ? QVariant(m_frame.filterMarkerIcon()) : QVariant();
    default:
        return {};
    }
}

bool TBMlistModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant &value, int role)
{
    if (orientation != Qt::Horizontal || section < 0 || section >= kColumns)
        return false;
    // Display and edit roles write the same header text; any other role is refused without a
    // signal.
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        m_headers[size_t(section)] = value.toString();
    else if (role == Qt::ToolTipRole)
        m_headerHints[size_t(section)] = value.toString();
    else
        return false;
    Q_EMIT headerDataChanged(orientation, section, section);
    return true;
}

void TBMlistModel::setFilterMarker(int column, bool on)
{
    // An unchanged marker returns early, so no header repaint is requested.
    if (column < 0 || column >= kColumns || m_marker[size_t(column)] == on)
        return;
    m_marker[size_t(column)] = on;
    Q_EMIT headerDataChanged(Qt::Horizontal, column, column);
}

Qt::ItemFlags TBMlistModel::flags(const QModelIndex &index) const
{
    if (!index.isValid() || index.row() >= int(m_rows.size()))
        return Qt::NoItemFlags;
    const TBMnodeData &n = m_rows[size_t(index.row())];
    // Section rows are painted by the view; they take neither focus nor selection.
    if (n.isKeyset)
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    // Editing is allowed only in the main form and only in columns 0 to 2, the text columns that
    // textRanks also covers.
    if (m_frame.inMainForm() && index.column() <= 2)
        f |= Qt::ItemIsEditable;
    return f;
}

int TBMlistModel::rowOfBM(TId bm) const
{
    // m_rowOfBM is rebuilt only by sortRows, so this lookup reflects the last sort; ids outside
    // the table give -1, and listed-but-absent bookmarks hold -1 too.
    if (bm < 1 || size_t(bm) >= m_rowOfBM.size())
        return -1;
    return m_rowOfBM[size_t(bm)];
}

void TBMlistModel::sectionTitle(TId ks, QString &first, QString &second) const
{
    first.clear();
    second.clear();
    // An unknown keyset leaves both parts empty, which sortRows ranks as an empty title.
    if (!m_dm.checkKSinKSs(ks))
        return;
    const TKSarrayData &r = m_dm.KS(ks);
    // Relative titles need the main form, an owner and its relativeSectionTitles setting; they
    // switch both parts to the unfiltered variants.
    const bool relative = m_frame.inMainForm() && m_frame.owner() && m_frame.owner()->relativeSectionTitles();
    first = relative ? r.secTitleTopUnfiltered : r.secTitleTop;
    // The count is appended to the second part only; sortRows strips it again so counts do not
    // affect the order.
    second = (relative ? r.secTitleRestUnfiltered : r.secTitleRest) + r.secTitleCount;
}

// ---- filling ---------------------------------------------------------------------------------------

void TBMlistModel::beginFill()
{
    // Repeated calls open only one reset, matching the single endResetModel in commitFill; the
    // rows are cleared every time.
    if (!m_filling) {
        beginResetModel();
        m_filling = true;
    }
    m_rows.clear();
}

void TBMlistModel::addBookmarkRows(int count)
{
    // Bookmark ids are scanned from 1 to the highest active id, so rows are appended in id order;
    // the displayed order comes later from sortRows.
    const TId high = m_dm.getHighestAktivBMid();
    // A negative count reserves nothing, and the loop condition then adds no rows.
    m_rows.reserve(m_rows.size() + size_t(std::max(count, 0)));
    const TListKind kind = m_frame.listKind();
    int added = 0;
    for (TId bm = 1; bm <= high && added < count; ++bm) {
        const TBMarrayData &r = m_dm.BM(bm);
        if (!r.active)
            continue;
        // Which precomputed flag selects a bookmark depends on the list kind: the filter result,
        // the same-domain hit, or the properties search hit.
        const bool flagged = kind == lkMain ? r.passesFilter
            : kind == lkSameDomain          ? r.sameDomainHit
                                            : r.propsSearchHit;
        if (!flagged)
            continue;
        TBMnodeData n;
        n.BMid = bm;
        n.KSid = r.keysetID;
        m_rows.push_back(n);
        ++added;
    }
}

// A section row carries only its keyset id; its position among the bookmarks is set by sortRows at
// commit.
void TBMlistModel::addSectionRow(TId keyset)
{
    TBMnodeData n;
    n.isKeyset = true;
    n.KSid = keyset;
    m_rows.push_back(n);
}

void TBMlistModel::commitFill()
{
    // Without an open fill there is no reset to end, so the call does nothing.
    if (!m_filling)
        return;
    // Sorting happens before endResetModel, so views see the final order and m_rowOfBM is already
    // rebuilt.
    sortRows();
    m_filling = false;
    endResetModel();
}

void TBMlistModel::setSortColumnAndOrder(int column, Qt::SortOrder order)
{
    // A column outside the table is stored as -1, which leaves rows ordered only by section,
    // section-row-first and id.
    m_sortColumn = (column >= 0 && column < kColumns) ? column : -1;
    m_sortOrder = order;
}

void TBMlistModel::sort(int column, Qt::SortOrder order)
{
    setSortColumnAndOrder(column, order);
    // During a fill only the settings are stored.
    if (m_filling)
        return; // the fill sorts when it is committed
    // Views are told before m_rows changes so persistent indexes can be remapped afterwards.
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // The old rows are copied because each persistent index still names an old row number.
    const std::vector<TBMnodeData> old = m_rows;
    std::vector<qint32> oldRowOfBM = m_rowOfBM;
    sortRows();
    // Section rows have no bookmark: map them through their keyset.
    std::vector<qint32> newRowOfKS;
    for (size_t i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].isKeyset) {
            const size_t ks = size_t(m_rows[i].KSid);
            // The table grows to the largest keyset id seen; slots without a section row stay -1.
            if (newRowOfKS.size() <= ks)
                newRowOfKS.resize(ks + 1, -1);
            newRowOfKS[ks] = qint32(i);
        }
    }
    const QModelIndexList from = persistentIndexList();
    QModelIndexList to;
    to.reserve(from.size());
    for (const QModelIndex &i : from) {
        const TBMnodeData &n = old[size_t(i.row())];
        // Bookmark rows are found through m_rowOfBM, which sortRows has just rebuilt for the new
        // order.
        const int row = n.isKeyset ? newRowOfKS[size_t(n.KSid)] : rowOfBM(n.BMid);
        // A row that cannot be found maps to an invalid index, which drops that persistent index.
        to.append(row < 0 ? QModelIndex() : index(row, i.column()));
    }
    changePersistentIndexList(from, to);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// ---- sorting ----------------------------------------------------------------------------------------
// The order is computed on plain numbers: the keyset's place among the shown sections, section row before
// its bookmarks, the column's value (for texts their place in a case-folded order of all bookmarks, kept
// between fills while the texts are unchanged), and the bookmark id, so no two rows compare equal.

const QString &TBMlistModel::columnText(const TBMarrayData &r, int column)
{
    // Any column other than title and URL yields the comment; callers pass only columns 0 to 2.
    return column == colTitle ? r.title : column == colURL ? r.url : r.comment;
}

const std::vector<qint32> &TBMlistModel::textRanks(int column)
{
    // Each text column keeps its own cached ranks.
    TextRank &c = m_textRank[size_t(column)];
    const size_t slots = size_t(m_dm.countBMslots());
    // A cache built for another number of bookmark slots is never reused.
    bool valid = c.built && c.src.size() == slots;
    if (valid) {
        for (const TBMnodeData &n : m_rows) {
            if (n.isKeyset)
                continue;
            const QString &now = columnText(m_dm.BM(n.BMid), column);
            const QString &seen = c.src[size_t(n.BMid)];
            // The cache stored copies of the texts, and implicitly shared QStrings keep the same
            // data pointer until reassigned, so an equal pointer and size means the text is
            // unchanged; a rank of -1 means the bookmark was inactive at build time.
            if (now.constData() != seen.constData() || now.size() != seen.size() || c.rank[size_t(n.BMid)] < 0) {
                valid = false;
                break;
            }
        }
    }
    if (valid)
        return c.rank;
    // Rebuilt for every active bookmark, so the next fills with other filters find their texts ranked.
    c.src.assign(slots, QString());
    c.rank.assign(slots, -1);
    std::vector<QString> folded(slots);
    std::vector<qint32> ids;
    ids.reserve(slots);
    for (size_t bm = 1; bm < slots; ++bm) {
        const TBMarrayData &r = m_dm.BM(TId(bm));
        if (!r.active)
            continue;
        c.src[bm] = columnText(r, column);
        folded[bm] = c.src[bm].toCaseFolded();
        ids.push_back(qint32(bm));
    }
    // Ties in folded text are broken by id, so the order is the same on every rebuild.
    std::sort(ids.begin(), ids.end(), [&folded](qint32 a, qint32 b) {
        const int cmp = QStringView(folded[size_t(a)]).compare(QStringView(folded[size_t(b)]));
        return cmp != 0 ? cmp < 0 : a < b;
    });
    // Equal folded texts share a rank: for "Apple", "apple" and "Banana" the ranks are 0, 0 and 1,
    // so only the bookmark id separates the first two.
    qint32 rank = 0;
    for (size_t i = 0; i < ids.size(); ++i) {
        if (i > 0 && folded[size_t(ids[i])] != folded[size_t(ids[i - 1])])
            ++rank;
        c.rank[size_t(ids[i])] = rank;
    }
    c.built = true;
    return c.rank;
}

void TBMlistModel::sortRows()
{
    const size_t n = m_rows.size();
    // Keyset order: empty titles first, then titles with top tags, then by text ignoring case.
    std::vector<qint32> ksRank;
    if (m_grouped) {
        struct K
        {
            TId ks;
            int cls;
            QString folded;
        };
        std::vector<K> keys;
        // Each keyset is ranked once; the extra slot lets an id equal to the slot count still be
        // indexed.
        std::vector<bool> seen(size_t(m_dm.countKSslots()) + 1, false);
        for (const TBMnodeData &r : m_rows) {
            // Invalid ids and keysets already seen are skipped.
            if (r.KSid < 1 || size_t(r.KSid) >= seen.size() || seen[size_t(r.KSid)])
                continue;
            seen[size_t(r.KSid)] = true;
            QString first, second;
            sectionTitle(r.KSid, first, second);
            // The count suffix is not part of the title that is compared.
            const TKSarrayData *ks = m_dm.checkKSinKSs(r.KSid) ? &m_dm.KS(r.KSid) : nullptr;
            if (ks && !ks->secTitleCount.isEmpty() && second.endsWith(ks->secTitleCount))
                second.chop(ks->secTitleCount.size());
            const QString title = first + second;
            // Class 0 is an empty title, 1 a title with a first (top) part, 2 a title with only a
            // rest part; e.g. an empty first and a rest of "news" gives class 2.
            const int cls = title.isEmpty() ? 0 : (!first.isEmpty() ? 1 : 2);
            keys.push_back({r.KSid, cls, title.toCaseFolded()});
        }
        std::sort(keys.begin(), keys.end(), [](const K &a, const K &b) {
            if (a.cls != b.cls)
                return a.cls < b.cls;
            const int cmp = QStringView(a.folded).compare(QStringView(b.folded));
            return cmp != 0 ? cmp < 0 : a.ks < b.ks;
        });
        ksRank.assign(seen.size(), 0);
        // ksRank holds each keyset's position among the sorted sections; keysets not listed keep
        // 0.
        for (size_t i = 0; i < keys.size(); ++i)
            ksRank[size_t(keys[i].ks)] = qint32(i);
    }

    const std::vector<qint32> *ranks = nullptr;
    // Only text columns need ranks, and fetching them may rebuild the cache.
    if (m_sortColumn >= 0 && m_sortColumn <= 2)
        ranks = &textRanks(m_sortColumn);
    const bool desc = m_sortOrder == Qt::DescendingOrder;

    struct Key
    {
        qint32 group;
        qint32 sect; // 0 section row, 1 bookmark
        double value;
        qint32 id;
        qint32 row;
    };
    std::vector<Key> keys(n);
    for (size_t i = 0; i < n; ++i) {
        const TBMnodeData &r = m_rows[i];
        Key &k = keys[i];
        k.row = qint32(i);
        // When not grouped every row is in group 0, so sections no longer keep their bookmarks
        // together.
        k.group = (m_grouped && r.KSid >= 1 && size_t(r.KSid) < ksRank.size()) ? ksRank[size_t(r.KSid)] : 0;
        k.sect = r.isKeyset ? 0 : 1;
        k.id = r.isKeyset ? r.KSid : r.BMid;
        double v = 0;
        // Section rows and unknown bookmarks keep value 0, so within their group they follow only
        // section and id.
        if (!r.isKeyset && m_dm.checkBMinBMs(r.BMid)) {
            const TBMarrayData &b = m_dm.BM(r.BMid);
            switch (m_sortColumn) {
            case colTitle:
            case colURL:
            case colComment:
                v = (*ranks)[size_t(r.BMid)];
                break;
            case colVisited:
                v = b.visited;
                break;
            case colVisits:
                v = b.visits;
                break;
            case colImported:
                v = b.imported;
                break;
            case colCreated:
                v = b.created;
                break;
            default:
                break;
            }
        }
        // Descending order negates the value so one ascending comparator serves both: visits 3 and
        // 7 become -3 and -7, putting 7 first, while groups, sections and ids stay ascending.
        k.value = desc ? -v : v;
    }
    std::sort(keys.begin(), keys.end(), [](const Key &a, const Key &b) {
        if (a.group != b.group)
            return a.group < b.group;
        if (a.sect != b.sect)
            return a.sect < b.sect;
        if (a.value != b.value)
            return a.value < b.value;
        return a.id < b.id;
    });
    // Each key remembers its original row, so the rows are permuted without being rebuilt.
    std::vector<TBMnodeData> sorted(n);
    for (size_t i = 0; i < n; ++i)
        sorted[i] = m_rows[size_t(keys[i].row)];
    m_rows.swap(sorted);
    // The lookup is rebuilt for all slots; bookmarks not in the list keep -1.
    m_rowOfBM.assign(size_t(m_dm.countBMslots()) + 1, -1);
    for (size_t i = 0; i < n; ++i) {
        const TBMnodeData &r = m_rows[i];
        if (!r.isKeyset && r.BMid >= 1 && size_t(r.BMid) < m_rowOfBM.size())
            m_rowOfBM[size_t(r.BMid)] = qint32(i);
    }
}
