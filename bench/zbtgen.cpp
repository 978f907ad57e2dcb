// Writes a generated data file: zbtgen N FILE [SEED]
#include "zbtGenerate.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    bool ok = false;
    // N is read only when both N and FILE are given; a missing or non-numeric N leaves ok false
    // and leads to the usage text and exit code 2.
    const qsizetype n = args.size() >= 3 ? args[1].toLongLong(&ok) : 0;
    if (!ok || n < 1) {
        std::fputs("usage: zbtgen N FILE [SEED]\n", stderr);
        return 2;
    }
    GenerateOptions opt;
    opt.bookmarks = n;
    if (args.size() >= 4)
        opt.seed = args[3].toUInt();
    if (!generateDataFile(args[2], opt)) {
        std::fprintf(stderr, "zbtgen: cannot write %s\n", qUtf8Printable(args[2]));
        return 1;
    }
    return 0;
}
