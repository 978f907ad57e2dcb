/*
 * Starts zbt: a lone --version prints the version without starting Qt; otherwise system browser
 * access is installed and the arguments after the program name go to zbtRun.
 */
#include "platform/zbtBrowserOs.h"
#include "zbt/zbtCli.h"
#include "zbt/zbtCli_browser.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("zbt %s\n", ZBT_VERSION);
        return 0;
    }
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zbt"));
    TBrowserOs os = makeSystemBrowserOs();
    zbtSetBrowserOs(&os);
    return zbtRun(QCoreApplication::arguments().mid(1), stdout, stderr);
}
