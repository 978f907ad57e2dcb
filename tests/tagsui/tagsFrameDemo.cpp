// A window with the five tags frames of the main window on a generated store, for looking at them by hand:
// the "Tags" and "extended" filter tabs on the left, the direct tags panel on the right.
//   tagsFrameDemo [--bookmarks N] [--tab 0|1] [--new] [--shot FILE.png]
// --tab picks the filter tab, --new opens the "New" tab of the assigning frame with a typed text, --shot saves
// the window to a picture and quits.

#include "zbtGenerate.h"
#include "zbtTagsTestHost.h"

#include "tagsui/zbtTagList.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {
// The most used tags, most used first.
TIdList topUsed(const TDM &dm, int n)
{
    // Tag ids run from 1 to the highest active id, and inactive and recycle-bin tags are skipped.
    TIdList ids;
    for (TId t = 1; t <= dm.getHighestAktivKWid(); ++t)
        if (dm.KW(t).active && !dm.KW(t).recBinTag)
            ids << t;
    // std::sort is not stable, so tags with equal totalCount come in no fixed order. mid returns
    // fewer than n when fewer tags qualify.
    std::sort(ids.begin(), ids.end(), [&dm](TId a, TId b) { return dm.KW(a).totalCount > dm.KW(b).totalCount; });
    return ids.mid(0, n);
}

class DemoHost : public FakeTagsHost
{
public:
    using FakeTagsHost::FakeTagsHost;
    QTabWidget *tabs = nullptr;
    void selectFilterTab(int step, bool wrap) override
    {
        // With wrap, the step goes around: with two tabs, step -1 from tab 0 gives (-1 + 2) % 2 =
        // 1. Without wrap, a step past either end is ignored. tabs must be set before this runs.
        const int n = tabs->count();
        const int i = tabs->currentIndex() + step;
        if (wrap)
            tabs->setCurrentIndex((i + n) % n);
        else if (i >= 0 && i < n)
            tabs->setCurrentIndex(i);
    }
};
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QCommandLineParser p;
    p.addHelpOption();
    p.addOption({u"bookmarks"_s, u"Number of generated bookmarks."_s, u"N"_s, u"3000"_s});
    p.addOption({u"tab"_s, u"Filter tab: 0 Tags, 1 extended."_s, u"TAB"_s, u"0"_s});
    p.addOption({u"new"_s, u"Show the New tab of the assigning frame."_s});
    p.addOption({u"shot"_s, u"Save the window to this picture and quit."_s, u"FILE"_s});
    p.process(app);

    TDM dm;
    generateStore(dm, {p.value(u"bookmarks"_s).toLongLong(), 7});
    dm.getKWrecBinID();
    DemoHost host(dm);
    host.directButtons = true;
    host.cycle();
    // Counts are refreshed before topUsed ranks the tags by totalCount.
    dm.updateTagsCntrAll();
    const TIdList top = topUsed(dm, 8);
    // The three most used tags become TopTags.
    for (TId t : top.mid(0, 3))
        dm.KWw(t).topTag = true;

    QWidget window;
    window.setWindowTitle(u"Tags frames"_s);
    auto *split = new QSplitter(&window);
    auto *tabs = new QTabWidget(split);
    host.tabs = tabs;
    auto makeFrame = [&](QWidget *parent, TagsFrameMode mode, const QString &name) {
        auto *f = new TframeTags(dm, parent);
        f->setObjectName(name);
        // The host is set before Initialisieren, which is the order every frame here is built in.
        f->setHost(&host);
        f->Initialisieren(mode, tfhMainWindow);
        return f;
    };
    auto *tagsPage = new QWidget;
    auto *tagsLayout = new QHBoxLayout(tagsPage);
    tagsLayout->setContentsMargins(4, 4, 4, 4);
    TframeTags *mainF = makeFrame(tagsPage, tfmFilterMain, u"frameFilterTagsMain"_s);
    tagsLayout->addWidget(mainF);
    auto *extPage = new QWidget;
    auto *extLayout = new QHBoxLayout(extPage);
    extLayout->setContentsMargins(4, 4, 4, 4);
    TframeTags *andF = makeFrame(extPage, tfmFilterAND, u"frameFilterTagsAND"_s);
    TframeTags *orF = makeFrame(extPage, tfmFilterOR, u"frameFilterTagsOR"_s);
    TframeTags *notF = makeFrame(extPage, tfmFilterNOT, u"frameFilterTagsNOT"_s);
    extLayout->addWidget(andF);
    extLayout->addWidget(orF, 1);
    extLayout->addWidget(notF);
    tabs->addTab(tagsPage, u"Tags"_s);
    tabs->addTab(extPage, u"extended"_s);
    TframeTags *assign = makeFrame(split, tfmAssign, u"frameAssignTags"_s);
    split->addWidget(tabs);
    split->addWidget(assign);
    auto *outer = new QHBoxLayout(&window);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(split);
    host.lookup = {mainF, andF, orF, notF};
    host.assignFrame = assign;

    const auto showTab = [&](int i) {
        // Only the frames on the shown page take part in updates. Each is prepared with vorZeigen
        // before updateAll refills them.
        host.frames = i == 0 ? QList<TframeTags *> {mainF} : QList<TframeTags *> {andF, orF, notF};
        for (TframeTags *f : std::as_const(host.frames))
            f->vorZeigen();
        host.updateAll(smTop);
    };
    QObject::connect(tabs, &QTabWidget::currentChanged, tabs, showTab);

    // A filter with every group, and two selected bookmarks with tags in common and apart.
    dm.setTagAsFilterTag(top.value(0), false, TFilterGroup::And, -1);
    // QList::value gives a default id when the store has fewer tags than this index.
    dm.setTagAsFilterTag(top.value(3), false, TFilterGroup::Or, -1);
    dm.setTagAsFilterTag(top.value(4), false, TFilterGroup::Or, -1);
    dm.setTagAsFilterTag(top.value(7), false, TFilterGroup::Not, -1);
    // Stops at two: the first active bookmark with at least two tags, then the next such one whose
    // keyset differs from the first one's.
    for (TId bm = 1; bm <= dm.getHighestAktivBMid() && host.selectedBMs.size() < 2; ++bm)
        if (dm.BM(bm).active && dm.getKWsOfKSconst(dm.BM(bm).keysetID).size() >= 2
            && (host.selectedBMs.isEmpty() || dm.BM(host.selectedBMs.first()).keysetID != dm.BM(bm).keysetID))
            host.selectedBMs << bm;

    window.resize(1000, 640);
    window.show();
    // The assigning frame is prepared once here, because it sits on no tab and showTab never
    // touches it.
    assign->vorZeigen();
    const int tab = p.value(u"tab"_s).toInt();
    tabs->setCurrentIndex(tab);
    // setCurrentIndex emits currentChanged only when the index changes. For --tab 0 this explicit
    // call is what fills the filter frames, and for --tab 1 showTab runs twice.
    showTab(tab);
    if (p.isSet(u"new"_s)) {
        // Tab 3 is the "New" sort tab, and the typed text narrows the available tags.
        assign->changeSortierTab(3);
        assign->Edit_NewTag->setText(u"ne"_s);
    }

    if (p.isSet(u"shot"_s)) {
        const QString file = p.value(u"shot"_s);
        // The grab runs 500 ms after the event loop starts, once the window has been shown. file
        // is captured by value, and window still exists because app.exec only returns after the
        // quit.
        QTimer::singleShot(500, &window, [&window, file] {
            window.grab().save(file);
            QApplication::quit();
        });
    }
    return app.exec();
}
