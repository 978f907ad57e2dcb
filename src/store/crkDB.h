#pragma once
// The in-memory store: bookmarks, tags and keysets in id-addressed arrays, the tag z-sets,
// and the data file reader and writer.

#include "store/crkDefs.h"
#include "store/crkIdIndex.h"
#include "store/crkSearchState.h"

#include <QHash>
#include <QString>

#include <array>
#include <functional>
#include <string>
#include <vector>

enum class TXmlLoadStatus {
    NotFound = 0, // file does not exist; nothing changed
    Loaded = 1, // file read (its content may have been declined by a question)
    ParseError = 2, // not well-formed XML or unreadable; the store holds what was read before the error
};

struct TXmlLoadResult
{
    TXmlLoadStatus status = TXmlLoadStatus::NotFound;
    QString errorText; // parser message with line, for ParseError
    qint64 errorLine = 0;
    bool ok() const { return status == TXmlLoadStatus::Loaded; }
};

struct TXmlSaveResult
{
    bool ok = false;
    QString errorText;
};

class QCollator;
// The one collation of every A-to-Z ordering: locale-aware, case-insensitive.
QCollator &a2zCollator();

// What the editing operations expect of the bookmark list: the selection, the focused row, the scroll offset.
class IEditHost
{
public:
    virtual ~IEditHost() = default;
    // Sets isSelected on the bookmarks selected in the list and clears it on all others.
    virtual void merkeSelBMs() = 0;
    virtual TId focusedBMid() const = 0;
    virtual qint32 listScrollOffset() const = 0;
    // After undo or redo: bring the list back to this focus and offset.
    virtual void restoreListPosition(TId focusBMid, qint32 scrollOffset) = 0;
};

// How the callers of the filter cycle differ.
struct TFilterCycleOptions
{
    // The main window's Properties tab: every keyset outside the recycle bin passes the tag step, and the date
    // filter applies to the bookmarks.
    bool propertiesTab = false;
    // Recount the tag totals even when no edit marked them stale (a freshly loaded store).
    bool recountTotals = false;
};

class TDM
{
    // The data file's reader and writer work on the arrays directly (crkDB_xmlRead.cpp, crkDB_xmlWrite.cpp).
    friend class TXmlReader;
    friend class TXmlWriter;

public:
    TDM();
    TDM(const TDM &) = delete;
    TDM &operator=(const TDM &) = delete;

    // ---- records --------------------------------------------------------------------------
    // Read access by id; the id must be a valid slot (0 < id < count). Work fields may be written
    // through the W variants; url, title of tags and active flags change only through the setters
    // below, which keep the lookup indexes right.
    const TBMarrayData &BM(TId id) const
    {
        Q_ASSERT(id >= 1 && size_t(id) < m_bms.size());
        return m_bms[size_t(id)];
    }
    const TKWarrayData &KW(TId id) const
    {
        Q_ASSERT(id >= 1 && size_t(id) < m_kws.size());
        return m_kws[size_t(id)];
    }
    const TKSarrayData &KS(TId id) const
    {
        Q_ASSERT(id >= 1 && size_t(id) < m_kss.size());
        return m_kss[size_t(id)];
    }
    TBMarrayData &BMw(TId id)
    {
        Q_ASSERT(id >= 1 && size_t(id) < m_bms.size());
        return m_bms[size_t(id)];
    }
    TKWarrayData &KWw(TId id)
    {
        Q_ASSERT(id >= 1 && size_t(id) < m_kws.size());
        return m_kws[size_t(id)];
    }
    TKSarrayData &KSw(TId id)
    {
        Q_ASSERT(id >= 1 && size_t(id) < m_kss.size());
        return m_kss[size_t(id)];
    }
    // Number of slots including the unused slot 0 (0 when the array is empty).
    TId countBMslots() const { return TId(m_bms.size()); }
    TId countKWslots() const { return TId(m_kws.size()); }
    TId countKSslots() const { return TId(m_kss.size()); }
    qint32 countActiveBMs() const { return m_activeBMs; }
    qint32 countActiveKWs() const { return m_activeKWs; }
    qint32 countActiveKSs() const { return m_activeKSs; }

    // The bookmark, tag and keyset counts and highest ids agree with the active flags, and every active
    // bookmark names a keyset slot. Asserted at the end of each editing operation.
    bool invariantsHold() const;

    void setBMurl(TId bm, const QString &url);
    void setBMactive(TId bm, bool active);
    void setKWtitle(TId kw, const QString &title);
    void setKWactive(TId kw, bool active);
    void setKSactive(TId ks, bool active);

    // ---- checks and lookups ---------------------------------------------------------------
    bool checkBMinBMs(TId id) const;
    bool checkKWinKWs(TId id) const;
    bool checkKSinKSs(TId id) const;
    bool checkKWinKS(TId tag, TId ks) const;
    TIdList getKWsOfKS(TId ks); // creates the root keyset on demand
    TIdList getKWsOfKSconst(TId ks) const;
    TId getHighestAktivBMid() const { return m_highBM; }
    TId getHighestAktivKWid() const { return m_highKW; }
    TId getHighestAktivKSid() const { return m_highKS > 0 ? m_highKS : 1; }
    TId arrayLocateKWinKWs(const QString &title) const;
    TId locateURL(const QString &url) const;
    TId getKWrecBinID();
    bool checkKWidIsRecBin(TId tag) const;
    bool checkKSinRecBin(TId ks) const;
    bool checkBMinRecBin(TId bm) const;
    bool checkArrayForRecBinKW(const TIdList &tags) const;
    TId arrayLocateKSbyKWs(const TIdList &sortedTags);

    // ---- creating and writing -------------------------------------------------------------
    TId newBM(TId id, TId keyset, const QString &title, const QString &url, const QString &comment, TDateTime created,
        TDateTime imported, TDateTime visited, qint32 visits);
    void setBMdata(const TBMpropsData &props);
    TId newKW(const QString &title, bool topTag, bool recBinTag, TDateTime created, TDateTime imported,
        TDateTime assigned, const QString &note);
    TId newKS(const TIdList &tags);
    TId newKSfromAssignTZS();
    void writeKSsKWs(TId ks, const TIdList &sortedTags);
    TId ImportNewBM(TId keyset, const QString &title, const QString &url, const QString &comment, TDateTime created,
        TDateTime imported, TDateTime visited, qint32 visits);
    TId ImportNewKW(const QString &title, bool topTag, bool recBinTag, TDateTime created, TDateTime imported,
        TDateTime assigned, const QString &note, TImportOrigin origin);
    void DatenTabulaRasa();

    // ---- growth ----------------------------------------------------------------------------
    void checkSetLengthDBarrayBMs(TId id);
    void checkSetLengthDBarrayKWs(TId id);
    void checkSetLengthDBarrayKSs(TId id);
    void checkSetLengthTagsTagsets(TId id);
    void reserveBMs(qsizetype n);
    void reserveKWs(qsizetype n);
    void reserveKSs(qsizetype n);
    void resetLengthDBarrayBMs();
    void resetLengthDBarrayKWs();
    void resetLengthDBarrayKSs();

    // ---- work-data resets -----------------------------------------------------------------
    void resetDBarrayBMsWorkData(TId bm);
    void resetDBarrayKWsWorkData(TId tag);
    void resetDBarrayKSsWorkData(TId ks);

    // The keysets that hold a tag (free cells are -1); read by the associated-tags queries.
    const TIdList &tagKeysetsRow(TId tag) const;
    // Widest tag list ever written to a keyset.
    qint32 keysetTagsWidth() const { return m_ksTagsWidth; }

    // ---- tag z-sets -----------------------------------------------------------------------
    // (normalizeTZS, copyTZS, FiltersetsEqual, setAktFilterSet, merkeFilterSet: see the filter engine block.)
    // Lowest active recycle-bin tag or -1, without creating it.
    TId recBinIDnoCreate() const;

    TtagZset currentFilterSet;
    TtagZset currentAssignSet;
    TtagZset currentSelectSet;
    const TtagZset emptyTagSet {};
    QList<TtagZset> savedFilterSets;
    QList<TtagZset> savedAssignSets;

    static constexpr int kHistorySize = 11;
    std::array<TbackFwdData, kHistorySize> backFwdHistory {};
    int backFwdIndex = 0;
    bool backEnabled = false;
    bool forwardEnabled = false;
    qint32 currentScrollOffset = 0;

    TIdList tagsA2Z;

    // ---- flags ----------------------------------------------------------------------------
    bool dataModified = false;
    bool tagCountsDirty = false;
    bool filterChanged = false;
    bool followDone = false;
    bool directAssignDone = false;
    bool skip1000TagsWarning = false;
    TImportCounters importCounters;
    // Called after every merged bookmark, so an import dialog can show its counters.
    std::function<void()> onImportProgress;
    // Asked by the merging loader once per bookmark; true stops it (the import's Abort button).
    std::function<bool()> importAbortRequested;

    // ---- data file ------------------------------------------------------------------------
    // The whole data file (or, tags as text, the passing bookmarks with tag titles) as UTF-8.
    std::string xmlDataText(bool tagsAsText);
    TXmlSaveResult xmlSaveData(bool tagsAsText, const QString &fileName);
    TXmlLoadResult xmlLoadData(bool replace, const QString &fileName, TId extraTag);
    // The stylesheet template; empty means none. Set by the application to "<program folder>/zbtTemplate".
    QString templatePath;
    // File id -> store id of the last load.
    QHash<qint32, TId> tagIdMap;

    // ---- tag statistics and orderings (crkDB_tags.cpp) ------------------------------------
    void countKWsUsed();
    void updateTagsCntrAll();
    int getAnzahlNotAssignedKWs() const;
    // Active bookmarks whose keyset holds the tag, recycle bin included, whatever the filter.
    int countBMsWithKW(TId tag) const;
    void deleteNotAssignedKWs();
    void setTagsAvailMode(const TtagZset &set, bool assigning);
    void buildArrayKWsA2Z();
    void sortArrayKWsByKeywordA2Z(TIdList &list) const;
    // Position of each tag slot in the last A-to-Z build (-1 for inactive slots), or null when a tag was
    // added, removed or renamed since: lists that sort often compare these numbers instead of titles.
    const std::vector<qint32> *a2zRanks() const;
    TIdList getSortedTopKWsByA2Z(bool includeRecBin) const;
    // Negative entries are tags to show marked.
    TIdList getSortedKWsByFirstLetter(QChar letter, int recBinMask, bool markZero, bool markCommon) const;
    TIdList getSortedKWsByFirstLetterReste(
        const QString &letters, int recBinMask, bool markZero, bool markCommon) const;
    TIdList getSortedKWsByAssignDate(int maximum) const;
    TIdList getTagsAssocToTags(const TIdList &tags, bool includeRecBin) const;
    TIdList getSortedKWsFullyAssoc(const TIdList &tags, bool includeRecBin) const;
    int getSortedTagsAssocToSingleTag(TId tag, bool includeRecBin, TIdList &out) const;
    int getKSsOfDBselectedBMs(TIdList &out) const;
    int getSortedKWsOfBMsByA2Z(const TIdList &keysets, TIdList &out) const;
    void markMainVTsCommonTags();
    int TagsOfKSsToAktAssignTZS(const TIdList &keysets);
    void TagsToAktAssignTZS(const TIdList &tags);
    void buildSecTitel(TId ks);

    // ---- editing and undo (crkDB_edit.cpp) -------------------------------------------------
    void setEditHost(IEditHost *host) { m_editHost = host; }
    bool editHostIs(const IEditHost *host) const { return m_editHost == host; }
    void addRemoveKWfromBMs(TId addTag, TId removeTag, const TIdList &ids);
    void setKSforBMs(TId keyset, const TIdList &ids);
    // Adds several tags to the bookmarks as one change (one undo step).
    void addKWsToBMs(const TIdList &tags, const TIdList &ids);
    void removeTagFromAllBMs(TId tag);
    void deleteBMs(const TIdList &ids);
    void silentDeleteBM(TId id);
    void deleteKW(TId tag);
    void deleteTagset(TId ks);
    void applyChangesBM(TBMpropsData &props);
    void setKWsAssignDateNow(TId tag);
    void setKWassignDateNowForKSsKWs(TId ks);
    void setKWassignDateNowForDiffKSsKWs(TId oldKS, TId newKS_);
    void merkeBMsKeysetIDs4undo();
    void tauscheBMsKeysetIDs4undo();
    void resetBMsIsSelected();
    void starteTransaktion();
    void endTransaktion();
    // Undo (state 1) or redo (state 2) of the last tag change; false when there is none.
    bool undoRedoBMsKSs();
    bool undoEnabled() const { return transaction.state == 1; }
    bool redoEnabled() const { return transaction.state == 2; }
    QString undoHint() const;
    QString redoHint() const;

    TtransaktData transaction;
    TreturnPunktData returnPunkt;
    // The option "UseRecycleBin"; unset means on.
    std::function<bool()> useRecycleBin;

private:
    TIdList uniqueA2Z(const TIdList &ids) const;
    IEditHost *m_editHost = nullptr;
    // Position of each tag in the last A-to-Z build; valid while no tag title or tag was added or removed.
    std::vector<qint32> m_a2zRank;
    quint64 m_a2zRankGen = 0;
    quint64 m_kwGen = 1;

    // Calls visit(keyset, tags) for each active keyset that holds bookmarks; empty keysets are deleted on the way.
    template <class Visit> void forEachUsedKeyset(Visit &&visit);
    void indexAddURL(TId bm);
    void indexRemoveURL(TId bm);
    void indexAddTitle(TId kw);
    void indexRemoveTitle(TId kw);
    void ksIndexSet(TId ks, const TIdList &sortedTags);
    void ksIndexRemove(TId ks);
    void tagKeysetsAdd(TId tag, TId ks);
    void tagKeysetsRemove(TId tag, TId ks);
    TId lookupURL(const QString &url) const;
    void ensureURLIndex() const;

    std::vector<TBMarrayData> m_bms;
    std::vector<TKWarrayData> m_kws;
    std::vector<TKSarrayData> m_kss;
    // keysetTags: one sorted tag list per keyset slot (kept for deleted keysets, so they can be revived).
    std::vector<TIdList> m_ksTags;
    // tagKeysets: per tag slot the keysets holding it; -1 marks a free cell.
    std::vector<TIdList> m_tagKSs;
    qint32 m_ksTagsWidth = 0;

    TId m_highBM = 0;
    TId m_highKW = 0;
    TId m_highKS = 0;
    qint32 m_activeBMs = 0;
    qint32 m_activeKWs = 0;
    qint32 m_activeKSs = 0;

    // Lookup indexes keyed by hashes; entries are checked against the records, so no text is stored twice.
    // url (case-folded hash) -> active bookmarks; title (case-folded hash) -> active tags;
    // tag list hash -> keyset slots whose row holds exactly that list (active or not).
    mutable TIdIndex m_urlIndex;
    // Set while a whole file is read: the url index is built on the first lookup instead.
    mutable bool m_urlIndexStale = false;
    TIdIndex m_titleIndex;
    TIdIndex m_ksIndex;
    TIdList m_ksScratch;
    // Free (-1) cells per tagKeysets row, so adding to a long row does not scan it.
    std::vector<qint32> m_tagKSfree;

    // ---- filter engine ---------------------------------------------------------
    // crkDB_filter.cpp: z-set editing, queries, history, tag filter, follow.
    // crkDB_search.cpp: search state, text and date tests, bookmark runs, same-domain and Properties searches.
public:
    // Normal form. The static variant takes the recycle-bin tag id (-1: none).
    static void normalizeTZS(TtagZset &set, TId recBinTag);
    void normalizeTZS(TtagZset &set) const { normalizeTZS(set, recBinIDnoCreate()); }
    static void copyTZS(const TtagZset &source, TtagZset &target) { target = source; }

    // Set editing; each normalises the changed set, and a change of currentFilterSet sets filterChanged.
    void addTagToTZS(TtagZset &set, TId tag, bool onlyTag, bool partly, TFilterGroup group, int row);
    void setTagAsFilterTag(TId tag, bool onlyTag, TFilterGroup group, int row);
    void setTagAsAssignedTag(TId tag, bool onlyTag, bool partly);
    void setTagAsSelectedTag(TId tag, bool onlyTag);
    void removeZeileFromTZS(TtagZset &set, int row);
    void removeZeileFromFilterTZS(int row) { removeZeileFromTZS(currentFilterSet, row); }
    void removeZeileFromAssignTZS(int row) { removeZeileFromTZS(currentAssignSet, row); }
    void removeZeileFromSelectTZS(int row) { removeZeileFromTZS(currentSelectSet, row); }
    void removeTagFromFilterTZSzeile(int row, TId tag);
    void removeTagGroupFromFilterTZS(int which); // 1 plain AND rows, 2 OR and single-OR rows, 3 NOT rows
    void setTagsAsFilterSet(const TIdList &tags, bool dropPresent);
    void setKSasRoot(TId ks, bool dropPresent);
    void setAktFilterSet(const TtagZset &set, bool noHistory);

    // History (11 entries, entry 0 the newest). merkeFilterSet pushes the current filter set.
    void merkeFilterSet();
    // The store side of the main window's stepBackForward: step +1 older, -1 newer; the index is
    // clamped to 0..10, the entry becomes the current filter without a push, the enabled flags are set.
    // Returns the new index; the caller restores backFwdHistory[index].scrollOffset.
    int stepHistory(int step);
    // The main list scrolled: entry 0 follows while it is shown; remembered for the next push.
    void noteListScrollOffset(qint32 offset);

    // Queries.
    static bool FiltersetsEqual(const TtagZset &a, const TtagZset &b);
    int checkFiltersetExists() const;
    int checkAssignSetExists();
    bool checkTSnameExists(bool filterList, const QString &newName, const QString &ownName) const;
    static int getFilterZeileORnr(const TtagZset &set);
    static bool checkTagIDinTagZset(TId tag, const TtagZset &set);
    static void getArrayTagsFromTZS(const TtagZset &set, TIdList &out);
    void getArrayFilterKWs(TIdList &out) const { getArrayTagsFromTZS(currentFilterSet, out); }
    QString buildTZSstring(const TtagZset &set) const;
    void setAktFilterTZSkomplex();
    bool checkAtHome() const;

    // The store's part of the update cycle, in its order: keyset filter, A-to-Z array, bookmark filter, tag
    // counters, keyset visibility, then the tag totals when an edit left them stale. Returns the number of
    // bookmarks that pass. Callers run this, never the single steps below.
    int runFilterCycle(const TFilterCycleOptions &options = {});
    // The single steps (update cycle order: keysets, bookmarks, filterKSsAfterBMfilter).
    int filterDBarrayKSsByFilterSet();
    void setKSassocToFilterKWsForDTF();
    int filterDBarrayBMs(bool withDates);
    void filterKSsAfterBMfilter();
    bool checkBMtextDates(TId bm, bool withDates);
    bool checkBMtexts(TId bm);
    bool checkBMdates(TId bm) const;
    void FilterText2List();
    int filterBMsBySameDomain(const QString &url, bool byDomain, QString &label);
    int filterBMsForPropsDTF();
    void FollowSelBMs();
    bool checkFollowPossible() const;
    // Needed by FollowSelBMs: tags common to all keysets, ascending; sets `common`.
    TIdList getKSsCommonKWs(const TIdList &keysets);

    // Text setters that keep the search cache right (url: setBMurl above).
    void setBMtitle(TId bm, const QString &title);
    void setBMcomment(TId bm, const QString &comment);
    // Builds the case-folded texts of every active bookmark and tag now instead of on the first search.
    void prepareTextCache();
    // Word matching, on texts already case-folded (exposed for tests).
    static bool matchFoldedWord(QStringView foldedText, QStringView foldedWord, bool wordsOnly);

    TSearchState searchState;

private:
    // Case-folded texts of one bookmark; src* share the record's strings, so a change made through BMw() is
    // seen by comparing data pointers (a shared string detaches on every write).
    struct TBMfold
    {
        QString srcTitle, srcUrl, srcComment;
        QString title, url, comment;
        bool valid = false;
    };
    // Host and domain of a bookmark's address for the same-domain search (srcUrl as above).
    struct THostFold
    {
        QString srcUrl;
        QString host, domain;
        bool valid = false;
    };
    struct TKWfold
    {
        QString src;
        QString title;
        bool valid = false;
    };
    // The prepared text test of one run.
    struct TTextRun
    {
        QStringList words; // case-folded
        bool inDescr = false, inURL = false, inComment = false, inTags = false, wordsOnly = false;
        bool empty() const { return words.isEmpty(); }
    };
    const TBMfold &bmFold(TId bm);
    const QString &kwFold(TId kw);
    void invalidateBMfold(TId bm);
    void invalidateKWfold(TId kw);
    void clearFilterCaches();
    TTextRun makeTextRun() const;
    bool ksTagsMatchWord(TId ks, QStringView word, bool wordsOnly);
    // ksWordHits: per keyset slot and word, 1 when a tag of the keyset matches (or null to compute directly).
    bool textRunMatches(const TTextRun &run, TId bm, const std::vector<quint8> *ksWordHits);
    void buildKSwordHits(const TTextRun &run, const std::vector<quint8> &ksWanted, std::vector<quint8> &out);
    const THostFold &bmHost(TId bm);

    std::vector<TBMfold> m_bmFold;
    std::vector<TKWfold> m_kwFold;
    std::vector<THostFold> m_bmHost;
    // Scratch of the bookmark runs, kept to avoid reallocating per keystroke.
    std::vector<quint8> m_ksFlags;
    std::vector<quint8> m_ksWordHits;
    std::vector<qint32> m_ksBmCount, m_ksFiltered, m_ksAssoc;
    // ---- end of filter engine ------------------------------------------------------------
};

// Small id-list helpers.
TIdList EinzelwertToArray(qint32 v);
qsizetype addValueToArray(TIdList &list, qint32 v);
bool checkIntValueInArray(qint32 v, const TIdList &list);
void removeValueFromArray(qint32 v, TIdList &list);
void checkSetArrayLength2(TIdList &list, qsizetype i);
