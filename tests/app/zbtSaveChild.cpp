// Helper process for the fault-injection tests of SaveData: saves a store under a file-size limit, without
// write permission, or in a loop until it is killed.
//   zbtSaveChild save DIR COUNT [--fsize BYTES] [--nobody]
//   zbtSaveChild loop DIR
// DIR/data/bookmarks.xzbt is the data file. Prints the keys of the messages shown, one a line; exit code 0
// when the save succeeded, 3 when it failed.
#include "app/crkAppData.h"
#include "base/zbtOptions.h"
#include "support/zbtTestSupport.h"

#include <QCoreApplication>
#include <QTextStream>

#include <csignal>
#include <cstdio>
#include <sys/resource.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

static void fill(TDM &dm, int count, int generation)
{
    dm.DatenTabulaRasa();
    StoreBuilder b(dm);
    for (int i = 0; i < count; ++i)
        b.bm(u"https://example.org/%1/%2"_s.arg(generation).arg(i), {u"tag%1"_s.arg(i % 50)},
            u"generation %1 bookmark %2"_s.arg(generation).arg(i));
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3)
        return 2;
    const QString mode = args.at(1);
    const QString dir = args.at(2);
    FakeMessages sink;
    TDM dm;
    TAppData data(dm);
    data.paths.programFolder = dir + u"/"_s;
    data.paths.appDataFolder = dir + u"/appdata/"_s;
    data.saveEnabled = true;
    writeOption(u"LastLoadedFile"_s, dir + u"/data/bookmarks.xzbt"_s);

    if (mode == u"loop"_s) {
        QTextStream out(stdout);
        for (int gen = 1;; ++gen) {
            fill(dm, gen % 2 ? 3000 : 2000, gen);
            const bool ok = data.SaveData(saveNormal);
            out << (ok ? "saved " : "failed ") << gen << Qt::endl;
        }
    }

    const int count = args.value(3).toInt();
    fill(dm, count, 0);
    for (int i = 4; i < args.size(); ++i) {
        if (args.at(i) == u"--fsize"_s && i + 1 < args.size()) {
            std::signal(SIGXFSZ, SIG_IGN); // a write past the limit fails with EFBIG instead of killing us
            rlimit lim {};
            lim.rlim_cur = lim.rlim_max = rlim_t(args.at(++i).toLongLong());
            setrlimit(RLIMIT_FSIZE, &lim);
        } else if (args.at(i) == u"--nobody"_s && geteuid() == 0) {
            if (setgid(65534) != 0 || setuid(65534) != 0)
                return 4;
        }
    }
    const bool ok = data.SaveData(saveNormal);
    for (const QString &k : sink.keys())
        std::printf("%s\n", qPrintable(k));
    return ok ? 0 : 3;
}
