// Tag statistics of one update: counting, section titles of the shown keysets, the A-to-Z array;
// and the associated-tags query for one tag at 20,000 tags.
#include "zbtGenerate.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

namespace {
// 100,000 bookmarks, 5,000 tags, 20,000 keysets; filtered home, as after a filter run.
TDM &store(qsizetype n)
{
    static std::map<qsizetype, std::unique_ptr<TDM>> stores;
    auto &dm = stores[n];
    if (!dm) {
        dm = std::make_unique<TDM>();
        generateStore(*dm, {n, 42});
        TFilterCycleOptions o;
        o.recountTotals = true;
        dm->runFilterCycle(o);
    }
    return *dm;
}

void BM_TagStatistics(benchmark::State &state)
{
    TDM &dm = store(state.range(0));
    for (auto _ : state) {
        dm.buildArrayKWsA2Z();
        dm.countKWsUsed();
        for (TId ks = 1; ks < dm.countKSslots(); ++ks)
            if (dm.KS(ks).active && dm.KS(ks).shownInList)
                dm.buildSecTitel(ks);
    }
    state.counters["tags"] = dm.countActiveKWs();
    state.counters["keysets"] = dm.countActiveKSs();
}

// The same with the A-to-Z array rebuilt each time, as after a tag was added or renamed.
void BM_TagStatisticsFreshA2Z(benchmark::State &state)
{
    TDM &dm = store(state.range(0));
    for (auto _ : state) {
        dm.setKWtitle(1, dm.KW(1).title);
        dm.buildArrayKWsA2Z();
        dm.countKWsUsed();
        for (TId ks = 1; ks < dm.countKSslots(); ++ks)
            if (dm.KS(ks).active && dm.KS(ks).shownInList)
                dm.buildSecTitel(ks);
    }
}

void BM_AssocOneTag(benchmark::State &state)
{
    TDM &dm = store(state.range(0));
    TIdList out;
    TId tag = 1;
    for (auto _ : state) {
        dm.getSortedTagsAssocToSingleTag(tag, false, out);
        benchmark::DoNotOptimize(out.size());
        tag = tag % 50 + 1; // the popular tags: the longest keyset lists
    }
    state.counters["tags"] = dm.countActiveKWs();
}
} // namespace

BENCHMARK(BM_TagStatistics)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TagStatisticsFreshA2Z)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AssocOneTag)->Arg(400000)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
