// Import of a generated 100,000-bookmark Netscape file: folders four deep, half of the bookmarks with TAGS,
// the attributes real exporters write (ADD_DATE, LAST_MODIFIED, ICON_URI, some ICON data and descriptions).
// Target: at most 1.5 s per import.
#include "importexport/zbtImport.h"
#include "store/crkDB.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>

namespace {

constexpr int kBookmarks = 100'000;

QByteArray generate()
{
    std::mt19937 rng(4711);
    QByteArray out;
    out.reserve(40 * 1024 * 1024);
    out += "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n<!-- This is an automatically generated file.\n"
           "     It will be read and overwritten.\n     DO NOT EDIT! -->\n"
           "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=UTF-8\">\n"
           "<meta http-equiv=\"Content-Security-Policy\"\n      content=\"default-src 'self'; script-src 'none'; "
           "img-src data: *; object-src 'none'\"></meta>\n<TITLE>Bookmarks</TITLE>\n<H1>Bookmarks "
           "Menu</H1>\n\n<DL><p>\n";
    const QByteArray icon = "data:image/png;base64," + QByteArray(900, 'A').replace(17, 3, "x+/") + "==";
    // 10 x 5 x 4 x 5 = 1000 folders at depth four, 100 bookmarks each.
    int n = 0;
    const qint64 base = 1600000000;
    for (int a = 0; a < 10; ++a) {
        out += "    <DT><H3 ADD_DATE=\"" + QByteArray::number(base + a) + "\" LAST_MODIFIED=\""
            + QByteArray::number(base + a) + "\">Bereich " + QByteArray::number(a) + "</H3>\n    <DL><p>\n";
        for (int b = 0; b < 5; ++b) {
            out += "        <DT><H3 ADD_DATE=\"" + QByteArray::number(base + b) + "\">Thema &amp; "
                + QByteArray::number(b) + "</H3>\n        <DL><p>\n";
            for (int c = 0; c < 4; ++c) {
                out += "            <DT><H3>Unterthema " + QByteArray::number(c) + "</H3>\n            <DL><p>\n";
                for (int d = 0; d < 5; ++d) {
                    out += "                <DT><H3>Ordner " + QByteArray::number(a * 100 + b * 20 + c * 5 + d)
                        + "</H3>\n                <DL><p>\n";
                    for (int k = 0; k < 100; ++k, ++n) {
                        const QByteArray num = QByteArray::number(n);
                        out += "                    <DT><A HREF=\"https://www.example" + QByteArray::number(n % 997)
                            + ".com/path/to/page-" + num + "?q=a&amp;r=" + num + "\" ADD_DATE=\""
                            + QByteArray::number(base + n * 60) + "\" LAST_MODIFIED=\""
                            + QByteArray::number(base + n * 61) + "\" ICON_URI=\"https://www.example"
                            + QByteArray::number(n % 997) + ".com/favicon.ico\"";
                        if (n % 10 == 0)
                            out += " ICON=\"" + icon + "\"";
                        if (n % 2 == 0)
                            out += " TAGS=\"tag" + QByteArray::number(rng() % 500) + ",tag"
                                + QByteArray::number(rng() % 500) + "\"";
                        out += ">Seite " + num + " \xE2\x80\x93 M\xC3\xBCnchen &amp; Umgebung</A>\n";
                        if (n % 10 == 5)
                            out += "                    <DD>Beschreibung der Seite " + num + " mit &quot;Zitat&quot;\n";
                    }
                    out += "                </DL><p>\n";
                }
                out += "            </DL><p>\n";
            }
            out += "        </DL><p>\n";
        }
        out += "    </DL><p>\n";
    }
    out += "</DL>\n";
    return out;
}

struct Source
{
    QTemporaryDir dir;
    QString path;
    qint64 bytes = 0;
    Source()
    {
        path = dir.filePath(QStringLiteral("bookmarks.html"));
        const QByteArray data = generate();
        bytes = data.size();
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size())
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    }
};

const Source &source()
{
    static const Source s;
    return s;
}

void BM_NetscapeImport100k(benchmark::State &state)
{
    const Source &src = source();
    for (auto _ : state) {
        TDM dm;
        TImportRun run(dm);
        TImportRequest req;
        req.source = TImportSource::Netscape;
        req.path = src.path;
        req.additionalTag = QStringLiteral("fromFirefox");
        const TImportResult r = run.run(req);
        if (r.status != TImportStatus::Done || dm.countActiveBMs() != kBookmarks) {
            state.SkipWithError("import incomplete");
            break;
        }
        benchmark::DoNotOptimize(dm.countActiveBMs());
    }
    state.counters["MB"] = double(src.bytes) / 1e6;
    state.counters["bookmarks"] = kBookmarks;
}

} // namespace

BENCHMARK(BM_NetscapeImport100k)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
