// The main window's update cycle at 100,000 generated bookmarks, without painting: keyset filter, A-to-Z
// array, bookmark filter and tag counting, the list model rebuild with section rows and sorting, focus,
// selection and the status labels. Run: build/bin/bench_mainwin --benchmark_repetitions=5
//   --benchmark_report_aggregates_only=true
// (the offscreen platform is chosen when none is set).

#include "app/crkAppData.h"
#include "base/zbtOptions.h"
#include "mainwin/crkMain.h"
#include "zbtGenerate.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

struct Fixture
{
    QTemporaryDir dir;
    TDM dm;
    std::unique_ptr<TAppData> data;
    std::unique_ptr<TfrmMain> window;
    TIdList tagsByUse; // most used first
};

// Released before the application object goes.
std::unique_ptr<Fixture> g_fixture;

Fixture &fixture()
{
    std::unique_ptr<Fixture> &f = g_fixture;
    if (f)
        return *f;
    f = std::make_unique<Fixture>();
    settingsStore().load(f->dir.filePath(u"Zorbith.ini"_s));
    writeOption(u"lastLoadedFile"_s, f->dir.filePath(u"bookmarks.xzbt"_s));
    generateStore(f->dm, {100000, 42});
    std::vector<int> uses(size_t(f->dm.countKWslots()), 0);
    for (TId bm = 1; bm <= f->dm.getHighestAktivBMid(); ++bm) {
        if (!f->dm.checkBMinBMs(bm))
            continue;
        for (TId t : f->dm.getKWsOfKSconst(f->dm.BM(bm).keysetID))
            ++uses[size_t(t)];
    }
    for (TId t = 1; t < f->dm.countKWslots(); ++t)
        if (f->dm.checkKWinKWs(t))
            f->tagsByUse << t;
    std::sort(
        f->tagsByUse.begin(), f->tagsByUse.end(), [&uses](TId a, TId b) { return uses[size_t(a)] > uses[size_t(b)]; });
    f->data = std::make_unique<TAppData>(f->dm);
    f->window = std::make_unique<TfrmMain>(f->dm, *f->data);
    f->window->resize(1200, 800);
    f->window->show(); // the first update runs here
    return *f;
}

// A tag filter change: one tag of the given popularity rank, alternating with its neighbour so that every
// iteration really changes the filter.
void BM_TagFilterChange(benchmark::State &state)
{
    Fixture &f = fixture();
    const int rank = int(state.range(0));
    const TId tags[2] = {f.tagsByUse.value(rank), f.tagsByUse.value(rank + 1)};
    int i = 0;
    for (auto _ : state) {
        f.dm.setTagAsFilterTag(tags[i++ & 1], true, TFilterGroup::And, -1);
        f.window->UpdateAll(smFilterChanged);
    }
    state.counters["rows"] = f.window->frameBMs->model()->rowCount();
    state.counters["bookmarks"] = f.window->filteredBMcount;
}

// Back to no filter and again to the most used tag: the whole store goes through the list every other time.
void BM_HomeAndBack(benchmark::State &state)
{
    Fixture &f = fixture();
    int i = 0;
    for (auto _ : state) {
        f.dm.setTagAsFilterTag((i++ & 1) ? f.tagsByUse.value(0) : kNoId, true, TFilterGroup::And, -1);
        f.window->UpdateAll(smFilterChanged);
    }
}

// An edit that keeps the filter (smKeep), as after assigning a tag.
void BM_KeepUpdateAtHome(benchmark::State &state)
{
    Fixture &f = fixture();
    f.dm.setTagAsFilterTag(kNoId, true, TFilterGroup::And, -1);
    f.window->UpdateAll(smTop);
    for (auto _ : state)
        f.window->UpdateAll(smKeep);
    state.counters["rows"] = f.window->frameBMs->model()->rowCount();
}

// One search text set at once: one update (what every keystroke cost when each ran its own update).
void BM_SearchTextUpdate(benchmark::State &state)
{
    Fixture &f = fixture();
    f.dm.setTagAsFilterTag(kNoId, true, TFilterGroup::And, -1);
    f.window->changeFilterTab(2);
    int i = 0;
    for (auto _ : state)
        f.window->Edit_Suchtext->setText((i++ & 1) ? u"exam"_s : u"examp"_s);
    state.counters["bookmarks"] = f.window->filteredBMcount;
}

// Five keys typed quickly into the search box (queued before the window gets to them), until the list
// shows the last one: the keys are collected into one update instead of five.
void BM_TypeAheadFiveKeys(benchmark::State &state)
{
    Fixture &f = fixture();
    f.dm.setTagAsFilterTag(kNoId, true, TFilterGroup::And, -1);
    f.window->changeFilterTab(2);
    QLineEdit *edit = f.window->Edit_Suchtext;
    for (auto _ : state) {
        state.PauseTiming();
        edit->setText(QString());
        state.ResumeTiming();
        for (const QChar c : u"examp"_s) {
            QCoreApplication::postEvent(edit, new QKeyEvent(QEvent::KeyPress, 0, Qt::NoModifier, QString(c)));
            QCoreApplication::postEvent(edit, new QKeyEvent(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c)));
        }
        const int before = f.window->updateCount;
        do
            QCoreApplication::processEvents();
        while (edit->text().size() < 5 || f.window->searchUpdatePending());
        state.counters["updates"] = f.window->updateCount - before;
    }
    state.counters["bookmarks"] = f.window->filteredBMcount;
}

} // namespace

BENCHMARK(BM_SearchTextUpdate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TypeAheadFiveKeys)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TagFilterChange)->Arg(0)->Arg(10)->Arg(100)->ArgName("tagRank")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HomeAndBack)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeepUpdateAtHome)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_fixture.reset();
    return 0;
}
