// Import of a generated Firefox places database and a generated Chromium "Bookmarks" file of 100,000 bookmarks
// each: 1,000 folders four deep spread over the roots, 100 bookmarks per folder; in places one bookmark in five
// carries one or two of 500 Firefox tags, every place has two visits and one bookmark in twenty a description.
// Target: at most 1 s per import.
#include "importexport/zbtImport.h"
#include "store/crkDB.h"
#include "zbtPlacesGen.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>

namespace {

// 10 areas × 5 × 4 × 5 folders × 100 bookmarks gives 100,000; runImport counts the store's active
// bookmarks after each import and requires exactly this number.
constexpr int kBookmarks = 100'000;
// Times below are kBase plus an offset per bookmark. Places scales them by 1,000,000 to
// microseconds; Chromium also shifts them to its 1601 epoch.
constexpr qint64 kBase = 1'600'000'000; // Unix seconds

QByteArray url(int n)
{
    return "https://www.example" + QByteArray::number(n % 997) + ".com/path/to/page-" + QByteArray::number(n)
        + "?q=a&r=" + QByteArray::number(n);
}

// The database lives in dir, so the file exists only as long as this object does.
struct Places
{
    QTemporaryDir dir;
    QString path;
    qint64 bytes = 0;
    Places()
    {
        path = dir.filePath(QStringLiteral("places.sqlite"));
        // The fixed seed makes the chosen tags the same on every run.
        std::mt19937 rng(4711);
        PlacesDbBuilder b(path);
        b.begin();
        // Areas take these roots in turn by a % 3: areas 0, 3, 6 and 9 go to the menu, and three
        // areas each go to the toolbar and to unfiled.
        const qint64 roots[] = {PlacesDbBuilder::kMenu, PlacesDbBuilder::kToolbar, PlacesDbBuilder::kUnfiled};
        int n = 0;
        qint64 visitId = 1;
        for (int a = 0; a < 10; ++a) {
            const qint64 fa = b.folder(roots[a % 3], QStringLiteral("Bereich %1").arg(a), (kBase + a) * 1'000'000);
            for (int c = 0; c < 5; ++c) {
                const qint64 fb = b.folder(fa, QStringLiteral("Thema & %1").arg(c));
                for (int d = 0; d < 4; ++d) {
                    const qint64 fc = b.folder(fb, QStringLiteral("Unterthema %1").arg(d));
                    for (int e = 0; e < 5; ++e) {
                        // The number is unique from 0 to 999: a=2, c=1, d=3, e=4 gives 200+20+15+4
                        // = 239.
                        const qint64 fd = b.folder(fc, QStringLiteral("Ordner %1").arg(a * 100 + c * 20 + d * 5 + e));
                        for (int k = 0; k < 100; ++k, ++n) {
                            const qint64 place = b.place(QString::fromLatin1(url(n)), 2);
                            const qint64 item = b.bookmark(fd, place,
                                QStringLiteral("Seite %1 \u2013 M\u00fcnchen & Umgebung").arg(n),
                                (kBase + n * 60) * 1'000'000);
                            // visitId runs across all places, so the two visits per place use ids
                            // 1 to 200,000.
                            b.visit(visitId++, place, (kBase + n * 70) * 1'000'000);
                            b.visit(visitId++, place, (kBase + n * 80) * 1'000'000);
                            // One in five bookmarks (20,000) gets a tag. Only those with n % 10 ==
                            // 0 (10,000) get a second one, which may repeat the first.
                            if (n % 5 == 0) {
                                b.tag(place, QStringLiteral("tag%1").arg(rng() % 500));
                                if (n % 10 == 0)
                                    b.tag(place, QStringLiteral("tag%1").arg(rng() % 500));
                            }
                            // 5,000 bookmarks get a description.
                            if (n % 20 == 0)
                                b.description(item, QStringLiteral("Beschreibung der Seite %1").arg(n));
                        }
                    }
                }
            }
        }
        b.commit();
        // A build error is only printed. The import then fails the count check in runImport and
        // the benchmark is skipped.
        if (!b.error().isEmpty())
            std::fprintf(stderr, "cannot build %s: %s\n", qPrintable(path), qPrintable(b.error()));
        b.close();
        // The size is read after close so that the file on disk is complete.
        bytes = QFileInfo(path).size();
    }
};

struct Chromium
{
    QTemporaryDir dir;
    QString path;
    qint64 bytes = 0;
    Chromium()
    {
        path = dir.filePath(QStringLiteral("Bookmarks"));
        // Chromium's own layout: three-space indentation, ids, GUIDs, times in microseconds since 1601.
        constexpr qint64 k1601 = 11'644'473'600LL;
        QByteArray out;
        out.reserve(40 * 1024 * 1024);
        int id = 100;
        // kBase becomes (1,600,000,000 + 11,644,473,600) × 1,000,000 = 13,244,473,600,000,000.
        auto time = [](qint64 secs) -> QByteArray { return QByteArray::number((secs + k1601) * 1'000'000); };
        // The folder takes its id when it is called, after its children's ids were taken, so ids
        // run child before parent. The guid is "f" plus that id.
        auto folder = [&](const QByteArray &name, const QByteArray &children) -> QByteArray {
            const QByteArray own = QByteArray::number(id++);
            return "{\n   \"children\": [ " + children + " ],\n   \"date_added\": \"" + time(kBase) + "\",\n"
                + "   \"date_last_used\": \"0\",\n   \"date_modified\": \"" + time(kBase) + "\",\n   \"guid\": \"f"
                + own + "\",\n   \"id\": \"" + own + "\",\n   \"name\": \"" + name + "\",\n   \"type\": \"folder\"\n}";
        };
        int n = 0;
        QByteArray rootChildren[3];
        for (int a = 0; a < 10; ++a) {
            QByteArray la;
            for (int c = 0; c < 5; ++c) {
                QByteArray lb;
                for (int d = 0; d < 4; ++d) {
                    QByteArray lc;
                    for (int e = 0; e < 5; ++e) {
                        QByteArray ld;
                        for (int k = 0; k < 100; ++k, ++n) {
                            if (k > 0)
                                ld += ", ";
                            ld += "{\n   \"date_added\": \"" + time(kBase + n * 60) + "\",\n   \"date_last_used\": \""
                                + time(kBase + n * 80) + "\",\n   \"guid\": \"b" + QByteArray::number(n)
                                + "\",\n   \"id\": \"" + QByteArray::number(id++) + "\",\n   \"name\": \"Seite "
                                + QByteArray::number(n) + " \xE2\x80\x93 M\xC3\xBCnchen & Umgebung\",\n"
                                + "   \"type\": \"url\",\n   \"url\": \"" + url(n) + "\"\n}";
                        }
                        // Every level builds its children's text first, then wraps it in its
                        // folder, with commas only between entries.
                        lc += (e > 0 ? ", " : "")
                            + folder("Ordner " + QByteArray::number(a * 100 + c * 20 + d * 5 + e), ld);
                    }
                    lb += (d > 0 ? ", " : "") + folder("Unterthema " + QByteArray::number(d), lc);
                }
                la += (c > 0 ? ", " : "") + folder("Thema & " + QByteArray::number(c), lb);
            }
            QByteArray &r = rootChildren[a % 3];
            // The areas are split over three root folders by a % 3, in the same way as in Places.
            r += (r.isEmpty() ? "" : ", ") + folder("Bereich " + QByteArray::number(a), la);
        }
        out += "{\n   \"checksum\": \"00000000000000000000000000000000\",\n   \"roots\": {\n      \"bookmark_bar\": "
            + folder("Bookmarks bar", rootChildren[0])
            + ",\n      \"other\": " + folder("Other bookmarks", rootChildren[1])
            + ",\n      \"synced\": " + folder("Mobile bookmarks", rootChildren[2]) + "\n   },\n   \"version\": 1\n}\n";
        // The size is the generated buffer, not the file; a short write is only printed.
        bytes = out.size();
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(out) != out.size())
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    }
};

// Every iteration imports into a fresh store, so the count check sees only this import's
// bookmarks.
void runImport(benchmark::State &state, TImportSource type, const QString &path, qint64 bytes)
{
    for (auto _ : state) {
        TDM dm;
        TImportRun run(dm);
        TImportRequest req;
        req.source = type;
        req.path = path;
        req.additionalTag = QStringLiteral("fromBrowser");
        const TImportResult r = run.run(req);
        // A failed status or a wrong count marks the run as skipped and leaves the loop instead of
        // timing a partial import.
        if (r.status != TImportStatus::Done || dm.countActiveBMs() != kBookmarks) {
            std::fprintf(
                stderr, "status %d, %d bookmarks: %s\n", int(r.status), dm.countActiveBMs(), qPrintable(r.errorText));
            state.SkipWithError("import incomplete");
            break;
        }
        benchmark::DoNotOptimize(dm.countActiveBMs());
    }
    // The input size is reported in decimal megabytes, beside the bookmark count.
    state.counters["MB"] = double(bytes) / 1e6;
    state.counters["bookmarks"] = kBookmarks;
}

void BM_PlacesImport100k(benchmark::State &state)
{
    // Static, so the database is built on the first call, before the timed loop, and all
    // repetitions share it.
    static const Places src;
    runImport(state, TImportSource::FirefoxPlaces, src.path, src.bytes);
}

void BM_ChromiumImport100k(benchmark::State &state)
{
    static const Chromium src;
    runImport(state, TImportSource::Chromium, src.path, src.bytes);
}

} // namespace

// Each repetition times one import; of the five repetitions only the mean, median and spread are
// reported.
BENCHMARK(BM_PlacesImport100k)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_ChromiumImport100k)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
