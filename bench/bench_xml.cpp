// Loading and saving the data file, with pugixml's bare parse of the same file as the yardstick.
#include "zbtGenerate.h"

#include "base/crkMessages.h"
#include "importexport/zbtExport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <memory>

using namespace Qt::StringLiterals;

namespace {
QTemporaryDir &tempDir()
{
    static QTemporaryDir dir;
    return dir;
}

QString dataFile(qsizetype n)
{
    const QString path = tempDir().filePath(u"gen-%1.xzbt"_s.arg(n));
    if (!QFile::exists(path))
        generateDataFile(path, {n, 42});
    return path;
}

void BM_BareParse(benchmark::State &state)
{
    QFile f(dataFile(state.range(0)));
    if (!f.open(QIODevice::ReadOnly)) {
        state.SkipWithError("cannot read the data file");
        return;
    }
    const QByteArray bytes = f.readAll();
    for (auto _ : state) {
        QByteArray copy = bytes;
        pugi::xml_document doc;
        // The same options as the data file reader.
        benchmark::DoNotOptimize(
            doc.load_buffer_inplace(copy.data(), size_t(copy.size()), pugi::parse_default | pugi::parse_embed_pcdata));
    }
    state.counters["MB"] = double(bytes.size()) / 1e6;
}

// pugixml reading the file itself and parsing it: the yardstick that includes the file read, as a load does.
void BM_BareLoadFile(benchmark::State &state)
{
    const QByteArray path = QFile::encodeName(dataFile(state.range(0)));
    for (auto _ : state) {
        pugi::xml_document doc;
        benchmark::DoNotOptimize(doc.load_file(path.constData(), pugi::parse_default | pugi::parse_embed_pcdata));
    }
}

void BM_Load(benchmark::State &state)
{
    const QString path = dataFile(state.range(0));
    for (auto _ : state) {
        auto dm = std::make_unique<TDM>();
        const TXmlLoadResult r = dm->xmlLoadData(true, path, kNoId);
        if (!r.ok())
            state.SkipWithError("load failed");
        benchmark::DoNotOptimize(dm->countActiveBMs());
        state.PauseTiming(); // freeing the store is not part of loading
        dm.reset();
        state.ResumeTiming();
    }
}

void BM_Save(benchmark::State &state)
{
    TDM dm;
    dm.skip1000TagsWarning = true;
    if (!dm.xmlLoadData(true, dataFile(state.range(0)), kNoId).ok()) {
        state.SkipWithError("load failed");
        return;
    }
    const QString out = tempDir().filePath(u"out.xzbt"_s);
    for (auto _ : state) {
        if (!dm.xmlSaveData(false, out).ok)
            state.SkipWithError("save failed");
    }
}
// Export of every bookmark of a generated store as the list shows them (one folder per section), written to disk.
void BM_ExportHTML(benchmark::State &state)
{
    TDM dm;
    generateStore(dm, {state.range(0), 42});
    dm.runFilterCycle();
    const QList<TListRow> rows = defaultListRows(dm, true);
    const QString out = tempDir().filePath(u"export.htm"_s);
    TExportOptions o;
    o.utf8 = state.range(1) != 0;
    for (auto _ : state) {
        if (!writeNetscapeExport(dm, rows, o, out, nullptr))
            state.SkipWithError("export failed");
    }
}
} // namespace

BENCHMARK(BM_ExportHTML)->Args({100000, 1})->Args({100000, 0})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareParse)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareLoadFile)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Load)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Save)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
