// Filter engine at scale: one update cycle's keyset filter + bookmark filter after a tag filter
// change and after a search-text change, on 100,000 and 1,000,000 generated bookmarks with about 20% as many
// keysets. Run: build/bin/bench_filter --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
//
// The store is generated here (not with zbtGenerate) so this file stands alone: tags from a Zipf-like
// vocabulary of N/20, about N/5 keysets of 1-5 tags, titles of 3-7 words in mixed case, addresses with a host
// and a path, a comment on one bookmark in five.

#include "store/crkDB.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <map>
#include <memory>
#include <random>

using namespace Qt::StringLiterals;

namespace {

struct Generated
{
    std::unique_ptr<TDM> dm;
    TId andTag = kNoId; // the most used tag
    TId orTag1 = kNoId, orTag2 = kNoId, notTag = kNoId;
    QString oneWord; // a word found in about 1% of the titles
    QString threeWords;
};

QStringList makeVocabulary(std::mt19937 &rng, int n)
{
    static const char *const syllables[] = {"ka", "lo", "mi", "ne", "ru", "sa", "te", "vi", "do", "ba", "ge", "pi",
        "zo", "fu", "ha", "je", "qu", "xe", "wa", "yo", "ri", "mo", "li", "che", "stra", "ber", "ton", "ges"};
    std::uniform_int_distribution<int> syl(0, int(std::size(syllables)) - 1);
    std::uniform_int_distribution<int> len(2, 4);
    QStringList words;
    QSet<QString> seen;
    while (words.size() < n) {
        QString w;
        const int l = len(rng);
        for (int i = 0; i < l; ++i)
            w += QLatin1StringView(syllables[syl(rng)]);
        if (!seen.contains(w)) {
            seen.insert(w);
            words << w;
        }
    }
    return words;
}

Generated generate(qsizetype nBMs)
{
    Generated g;
    g.dm = std::make_unique<TDM>();
    TDM &dm = *g.dm;
    std::mt19937 rng(4711);
    const QStringList vocab = makeVocabulary(rng, 20000);
    // Zipf-like choice: index = n * u^3 makes low indexes frequent.
    auto zipf = [&rng](qsizetype n) {
        const double u = std::uniform_real_distribution<double>(0, 1)(rng);
        return qsizetype(double(n) * u * u * u);
    };
    auto capital = [](QString w) {
        w[0] = w[0].toUpper();
        return w;
    };

    const qsizetype nTags = std::max<qsizetype>(50, nBMs / 20);
    dm.reserveKWs(nTags + 2);
    TIdList tags;
    for (qsizetype i = 0; i < nTags; ++i)
        tags << dm.newKW(capital(vocab[i % vocab.size()]) + (i >= vocab.size() ? QString::number(i) : QString()),
            i % 50 == 0, false, 40000, 0, 0, {});
    const TId bin = dm.newKW(u"Recycle Bin"_s, true, true, 40000, 0, 0, {});

    const qsizetype nKSs = nBMs / 5;
    dm.reserveKSs(nKSs + 2);
    TIdList keysets;
    std::uniform_int_distribution<int> ksLen(1, 5);
    std::uniform_int_distribution<int> pct(0, 99);
    while (keysets.size() < nKSs) {
        TIdList list;
        const int l = ksLen(rng);
        for (int i = 0; i < l; ++i)
            list << tags[zipf(nTags)];
        if (pct(rng) == 0)
            list << bin; // 1% of the keysets in the recycle bin
        const TId before = dm.getHighestAktivKSid();
        const TId ks = dm.newKS(list);
        if (ks > before)
            keysets << ks;
    }

    dm.reserveBMs(nBMs + 1);
    std::uniform_int_distribution<qsizetype> anyKS(0, keysets.size() - 1);
    std::uniform_int_distribution<int> titleLen(3, 7);
    std::uniform_real_distribution<double> date(38000, 46000);
    for (qsizetype i = 0; i < nBMs; ++i) {
        QString title;
        const int l = titleLen(rng);
        for (int w = 0; w < l; ++w) {
            const QString &word = vocab[zipf(vocab.size())];
            title += (w ? u" "_s : QString()) + (w == 0 || pct(rng) < 30 ? capital(word) : word);
        }
        const QString url = u"https://www."_s + vocab[zipf(vocab.size())] + u".com/"_s + vocab[zipf(vocab.size())]
            + u"/"_s + QString::number(i);
        QString comment;
        if (pct(rng) < 20)
            comment = u"Read later: "_s + vocab[zipf(vocab.size())] + u" and "_s + vocab[zipf(vocab.size())];
        const double created = date(rng);
        dm.newBM(kNoId, keysets[anyKS(rng)], title, url, comment, created, 0, created + 30, 1);
    }

    // Filter tags: the most used tag for AND, two mid-frequency tags for OR, a frequent one for NOT.
    g.andTag = tags[0];
    g.orTag1 = tags[5];
    g.orTag2 = tags[9];
    g.notTag = tags[1];
    // Search words: a mid-frequency vocabulary word; three words of which the first is common.
    g.oneWord = vocab[300].left(5);
    g.threeWords = vocab[2] + u" "_s + vocab[40].left(4) + u" "_s + vocab[7];
    dm.prepareTextCache();
    return g;
}

Generated &store(qsizetype n)
{
    static std::map<qsizetype, Generated> stores;
    auto it = stores.find(n);
    if (it == stores.end())
        it = stores.emplace(n, generate(n)).first;
    return it->second;
}

// One update: the store's filter cycle as UpdateAll runs it.
int runCycle(TDM &dm)
{
    return dm.runFilterCycle();
}

enum TagCase { kAnd = 0, kOrPair = 1, kNot = 2 };

void BM_TagFilterChange(benchmark::State &state)
{
    Generated &g = store(state.range(0));
    TDM &dm = *g.dm;
    dm.searchState = TSearchState {};
    dm.FilterText2List();
    const auto which = TagCase(state.range(1));
    int passing = 0;
    for (auto _ : state) {
        // The change itself, as the tags frame makes it, then the update.
        dm.setAktFilterSet(dm.emptyTagSet, true);
        switch (which) {
        case kAnd:
            dm.setTagAsFilterTag(g.andTag, false, TFilterGroup::And, -1);
            break;
        case kOrPair:
            dm.setTagAsFilterTag(g.orTag1, false, TFilterGroup::Or, -1);
            dm.setTagAsFilterTag(g.orTag2, false, TFilterGroup::Or, -1);
            break;
        case kNot:
            dm.setTagAsFilterTag(g.notTag, false, TFilterGroup::Not, -1);
            break;
        }
        passing = runCycle(dm);
        benchmark::DoNotOptimize(passing);
    }
    state.counters["passing"] = passing;
    state.counters["keysets"] = dm.countActiveKSs();
}

void BM_SearchTextChange(benchmark::State &state)
{
    Generated &g = store(state.range(0));
    TDM &dm = *g.dm;
    dm.setAktFilterSet(dm.emptyTagSet, true);
    const QString text = state.range(1) == 1 ? g.oneWord : g.threeWords;
    int passing = 0;
    for (auto _ : state) {
        dm.searchState.filterText = text;
        dm.FilterText2List();
        passing = runCycle(dm);
        benchmark::DoNotOptimize(passing);
    }
    state.counters["passing"] = passing;
}

// A search with a tag filter set (the usual case: fewer bookmarks reach the text test).
void BM_SearchUnderAndTag(benchmark::State &state)
{
    Generated &g = store(state.range(0));
    TDM &dm = *g.dm;
    dm.setAktFilterSet(dm.emptyTagSet, true);
    dm.setTagAsFilterTag(g.andTag, false, TFilterGroup::And, -1);
    int passing = 0;
    for (auto _ : state) {
        dm.searchState.filterText = g.oneWord;
        dm.FilterText2List();
        passing = runCycle(dm);
        benchmark::DoNotOptimize(passing);
    }
    state.counters["passing"] = passing;
    dm.setAktFilterSet(dm.emptyTagSet, true);
}

// The one-time cost of folding every text (done on the first search after loading, or by prepareTextCache).
void BM_BuildTextCache(benchmark::State &state)
{
    Generated &g = store(state.range(0));
    TDM &dm = *g.dm;
    for (auto _ : state) {
        state.PauseTiming();
        // Invalidate every entry by touching the titles' sharing: a setter per bookmark.
        for (TId bm = 1; bm < dm.countBMslots(); ++bm)
            dm.setBMtitle(bm, dm.BM(bm).title);
        state.ResumeTiming();
        dm.prepareTextCache();
    }
}

void sizes(benchmark::internal::Benchmark *b, int cases)
{
    for (qint64 n : {100000, 1000000})
        for (int c = 0; c < cases; ++c)
            b->Args({n, c});
    b->Unit(benchmark::kMillisecond);
}

} // namespace

BENCHMARK(BM_TagFilterChange)->Apply([](auto *b) { sizes(b, 3); }) -> ArgNames({"bookmarks", "and0_or1_not2"});
BENCHMARK(BM_SearchTextChange)
    ->Apply([](auto *b) {
        for (qint64 n : {100000, 1000000})
            for (int words : {1, 3})
                b->Args({n, words});
        b->Unit(benchmark::kMillisecond);
    }) -> ArgNames({"bookmarks", "words"});
BENCHMARK(BM_SearchUnderAndTag)->Apply([](auto *b) { sizes(b, 1); }) -> ArgNames({"bookmarks", "x"});
BENCHMARK(BM_BuildTextCache)->Apply([](auto *b) { sizes(b, 1); }) -> ArgNames({"bookmarks", "x"}) -> Iterations(2);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
