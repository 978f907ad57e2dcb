// Tags frame refresh (UpdateAll: both lists rebuilt, sorted, focused, scrolled, A-Z buttons evaluated) on a
// generated store of 400,000 bookmarks with 20,000 tags; target 10 ms. The store part of the update cycle runs
// once beforehand, as the main window runs it before refreshing its frames.
// Run: QT_QPA_PLATFORM=offscreen build/bin/bench_tagsframe --benchmark_repetitions=5
//      --benchmark_report_aggregates_only=true

#include "tagsui/frmeTags.h"
#include "tagsui/zbtTagList.h"
#include "zbtGenerate.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <memory>

namespace {
constexpr qsizetype kBookmarks = 400000; // the generator makes N/20 tags

TDM &store()
{
    static std::unique_ptr<TDM> dm = [] {
        auto d = std::make_unique<TDM>();
        generateStore(*d, {kBookmarks, 42});
        return d;
    }();
    return *dm;
}

void cycle(TDM &dm)
{
    TFilterCycleOptions o;
    o.recountTotals = true;
    dm.runFilterCycle(o);
}

// The most used tag: the filter of the filtered case.
TId mostUsedTag(const TDM &dm)
{
    TId best = 1;
    for (TId t = 1; t <= dm.getHighestAktivKWid(); ++t)
        if (dm.KW(t).active && dm.KW(t).totalCount > dm.KW(best).totalCount)
            best = t;
    return best;
}

void refresh(benchmark::State &state, TagsFrameMode mode, bool filtered, bool shown)
{
    TDM &dm = store();
    dm.currentFilterSet = TtagZset {};
    dm.currentAssignSet = TtagZset {};
    cycle(dm);
    if (filtered)
        dm.setTagAsFilterTag(mostUsedTag(dm), true, TFilterGroup::And, -1);
    if (mode == tfmAssign)
        dm.TagsToAktAssignTZS({mostUsedTag(dm)});
    cycle(dm);

    TframeTags frame(dm);
    frame.Initialisieren(mode, tfhMainWindow);
    frame.resize(260, 900);
    if (shown)
        frame.show();
    frame.UpdateAll();
    QApplication::processEvents();
    for (auto _ : state) {
        frame.UpdateAll();
        if (shown)
            frame.repaint();
    }
    state.counters["tags"] = dm.countActiveKWs();
    state.counters["availRows"] = frame.VTavailTags->rowCountShown();
}

void BM_MainFrameAtHome(benchmark::State &state)
{
    refresh(state, tfmFilterMain, false, false);
}
void BM_MainFrameFiltered(benchmark::State &state)
{
    refresh(state, tfmFilterMain, true, false);
}
void BM_AssignFrameWithAssocMarks(benchmark::State &state)
{
    refresh(state, tfmAssign, false, false);
}
void BM_MainFrameAtHomePainted(benchmark::State &state)
{
    refresh(state, tfmFilterMain, false, true);
}
} // namespace

BENCHMARK(BM_MainFrameAtHome)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MainFrameFiltered)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AssignFrameWithAssocMarks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MainFrameAtHomePainted)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
