#pragma once
// Record types shared by the store and everything that reads it.

#include "base/zbtClock.h"

#include <QList>
#include <QString>

#include <cstdint>

// Ids are 32-bit: 1-based slot indexes, -1 for none.
using TId = qint32;
using TIdList = QList<qint32>;

constexpr TId kNoId = -1;
constexpr TId kRootKS = 1;

// How an update cycle positions the bookmark list; the list and the tags frames ask for it.
enum TScrollMode : int {
    smTop = 0, // first row at the top
    smKeep = 1, // the offset before the update
    smFilterChanged = 2, // with a selection as smCenterSelection, else as smTop
    smKeepOrCenter = 3, // with a selection as smCenterSelection, else as smKeep
    smCenterSelection = 4, // first selected row centred
    smRestoreOffset = 5, // the offset given with the call
    smTabOffset = 6, // the offset remembered for the filter tab now shown
};

struct TBMarrayData
{
    bool active = false;
    QString title;
    QString url;
    QString comment;
    TDateTime created = 0;
    TDateTime imported = 0;
    TDateTime visited = 0;
    qint32 visits = 0;
    qint32 keysetID = kRootKS;
    qint32 undoKeysetID = kNoId;
    bool passesFilter = false;
    bool sameDomainHit = false;
    bool propsSearchHit = false;
    bool isSelected = false;
};

struct TKWarrayData
{
    bool active = false;
    QString title;
    bool topTag = false;
    bool recBinTag = false;
    QString note;
    TDateTime created = 0;
    TDateTime imported = 0;
    TDateTime assigned = 0;
    bool common = false;
    qint32 usedCount = 0;
    qint32 recBinCount = 0;
    qint32 filteredCount = 0;
    qint32 assocCount = 0;
    qint32 totalCount = 0;
    quint8 availMode = 2;
};

struct TKSarrayData
{
    bool active = false;
    bool inRecBin = false;
    QString secTitleTop;
    QString secTitleRest;
    QString secTitleTopUnfiltered;
    QString secTitleRestUnfiltered;
    QString secTitleCount;
    bool passesTagFilter = false;
    bool assocPass = false;
    bool shownInList = false;
    bool sameDomainHit = false;
    bool propsSearchHit = false;
    qint32 bmCount = 0;
    qint32 filteredCount = 0;
    qint32 assocCount = 0;
};

enum class TFilterGroup : quint8 { And = 0, Or = 1, Not = 2 };

struct TfilterZeile
{
    TFilterGroup group = TFilterGroup::And;
    bool singleOR = false;
    TIdList tags;
    bool partly = false;

    friend bool operator==(const TfilterZeile &, const TfilterZeile &) = default;
};

enum class TZSKind : quint8 { Filter = 0, Assign = 1, Deleted = 2 };

struct TtagZset
{
    TZSKind kind = TZSKind::Filter;
    QString name;
    bool complex = false;
    bool containsRecBinTag = false;
    QList<TfilterZeile> rows;
    qint32 andCount = 0;
    qint32 orCount = 0;
    qint32 notCount = 0;
};

inline const QString kActiveFilterSetName = QStringLiteral("activeFilterset");

struct TbackFwdData
{
    TtagZset filterSet;
    qint32 scrollOffset = 0;
};

struct TreturnPunktData
{
    bool valid = false;
    TtagZset filterSet;
    qint32 scrollOffset = 0;
    qint32 focusBMid = kNoId;
};

struct TtransaktData
{
    quint8 state = 0; // 0 nothing to undo, 1 undo available, 2 redo available
    qint32 focusBMid = kNoId;
    qint32 scrollOffset = 0;
    QString description;
};

// The one record through which a bookmark travels from the properties dialog or a take-over to the store.
enum TBMpropsMode : quint8 {
    pmNone = 0,
    pmNewEmpty = 1,
    pmNewFromData = 2,
    pmEdit = 3,
    pmURLexists = 4,
    pmReplace = 5,
    pmAddTags = 6,
    pmAddTagsNewBM = 7,
};

struct TBMpropsData
{
    quint8 mode = pmNone; // 1, 2 and 7 create a new bookmark; other values update BMid
    qint32 BMid = kNoId;
    QString oldDescr;
    QString oldURL;
    QString oldComment;
    QString newDescr;
    QString newURL;
    QString newComment;
    qint32 oldKSid = kNoId;
    qint32 newKSid = kNoId;
    TDateTime created = 0;
    TDateTime imported = 0;
    TDateTime visited = 0;
    qint32 visits = 0;
    bool visitedNow = false;
    qint32 replacedBMid = kNoId;
    bool tagsAdded = false;
};

inline void resetBMpropsData(TBMpropsData &d)
{
    d = TBMpropsData {};
}

// Origins counted by imports.
enum class TImportOrigin : int { Browser = 0, Folder = 1, OwnFile = 2 };

struct TImportCounters
{
    qint32 bmCreated = 0;
    qint32 bmMerged = 0; // address known, tags added
    qint32 bmIgnored = 0; // address known with the same tags
    qint32 kwCreated[3] = {0, 0, 0}; // by origin
    qint32 ignoredFolderNames = 0;
    qint32 totalRead() const { return bmCreated + bmMerged + bmIgnored; }
};
