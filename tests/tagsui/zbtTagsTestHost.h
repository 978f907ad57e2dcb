#pragma once
// A small store and a stand-in for the main window around tags frames: the store part of the update cycle, the
// selection of the bookmark list, and a record of what the frames asked for.

#include "zbtTestSupport.h"

#include "tagsui/frmeTags.h"
#include "tagsui/zbtDirectTags.h"

#include <QList>
#include <QPair>

// Tags apple (TopTag), banana, cherry, date, elder, 3D, unused and the recycle-bin tag; five bookmarks:
// b1 apple banana, b2 apple cherry, b3 banana cherry date, b4 date 3D, b5 elder in the recycle bin.
struct TSmallStore
{
    TDM dm;
    TId apple, banana, cherry, date, elder, threeD, unused, bin;
    TId b1, b2, b3, b4, b5;

    TSmallStore()
    {
        StoreBuilder sb(dm);
        apple = sb.tag(QStringLiteral("apple"), true);
        banana = sb.tag(QStringLiteral("banana"));
        cherry = sb.tag(QStringLiteral("cherry"));
        date = sb.tag(QStringLiteral("date"));
        elder = sb.tag(QStringLiteral("elder"));
        threeD = sb.tag(QStringLiteral("3D"));
        unused = sb.tag(QStringLiteral("unused"));
        bin = dm.getKWrecBinID();
        b1 = sb.bm(QStringLiteral("https://one.example/"), {QStringLiteral("apple"), QStringLiteral("banana")});
        b2 = sb.bm(QStringLiteral("https://two.example/"), {QStringLiteral("apple"), QStringLiteral("cherry")});
        b3 = sb.bm(QStringLiteral("https://three.example/"),
            {QStringLiteral("banana"), QStringLiteral("cherry"), QStringLiteral("date")});
        b4 = sb.bm(QStringLiteral("https://four.example/"), {QStringLiteral("date"), QStringLiteral("3D")});
        b5 = sb.bm(QStringLiteral("https://five.example/"), {QStringLiteral("elder"), QStringLiteral("Recycle Bin")});
    }
    TIdList keysetTags(TId bm) const { return dm.getKWsOfKSconst(dm.BM(bm).keysetID); }
};

class FakeTagsHost : public ITagsFrameHost
{
public:
    explicit FakeTagsHost(TDM &dm)
        : m_dm(dm)
    { }

    // The store part of the main window's update cycle.
    void cycle() { m_dm.runFilterCycle(); }
    // The direct tags panel: the assign set takes the tags of the selected bookmarks.
    void refreshAssignSet()
    {
        markSelected();
        TIdList keysets;
        for (TId bm : std::as_const(selectedBMs)) {
            if (!keysets.contains(m_dm.BM(bm).keysetID))
                keysets.append(m_dm.BM(bm).keysetID);
        }
        std::sort(keysets.begin(), keysets.end());
        m_dm.getKSsCommonKWs(keysets);
        m_dm.TagsOfKSsToAktAssignTZS(keysets);
        if (assignFrame)
            assignFrame->setAssignPossible(!selectedBMs.isEmpty());
    }

    // What merkeSelBMs does: the undo of the store remembers the keysets of these bookmarks.
    void markSelected()
    {
        m_dm.resetBMsIsSelected();
        for (TId bm : std::as_const(selectedBMs))
            m_dm.BMw(bm).isSelected = true;
    }

    void updateAll(TScrollMode scroll) override
    {
        scrolls << scroll;
        cycle();
        for (TframeTags *f : std::as_const(frames))
            f->UpdateAll();
        if (assignFrame) {
            refreshAssignSet();
            assignFrame->UpdateAll();
        }
        TframeTags::endTagClickUpdate();
    }
    void assignedKWsDirectChange(TId addTag, TId removeTag, bool replace, const TtagZset &set) override
    {
        markSelected();
        applyDirectTagChange(m_dm, selectedBMs, addTag, removeTag, replace, set);
        updateAll(smTop);
    }
    bool recBinView() const override { return binView; }
    bool editedBMinRecBin() const override { return editedInBin; }
    void manageRecBinStatus(bool locked) override { recBinStatus << locked; }
    bool a2zBarsVisible() const override { return a2zVisible; }
    bool directButtonsVisible() const override { return directButtons; }
    void setHomeEnabled(bool enabled) override { homeEnabled = enabled; }
    void selectFilterTab(int step, bool wrap) override { tabSteps << qMakePair(step, wrap); }
    TframeTags *filterFrame(TagsFrameMode mode) const override
    {
        for (TframeTags *f : lookup.isEmpty() ? frames : lookup)
            if (f->frameMode() == mode)
                return f;
        return nullptr;
    }
    void deleteTag(TId tag) override { deletedTags << tag; }

    QList<TframeTags *> frames; // refreshed by updateAll
    QList<TframeTags *> lookup; // found by filterFrame; empty: the refreshed ones
    TframeTags *assignFrame = nullptr; // the direct tags panel's frame
    TIdList selectedBMs;
    bool binView = false;
    bool editedInBin = false;
    bool a2zVisible = true;
    bool directButtons = false;

    QList<TScrollMode> scrolls;
    QList<QPair<int, bool>> tabSteps;
    QList<bool> recBinStatus;
    TIdList deletedTags;
    bool homeEnabled = false;

private:
    TDM &m_dm;
};
