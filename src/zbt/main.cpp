#include "platform/zbtBrowserOs.h"
#include "zbt/zbtCli.h"
#include "zbt/zbtCli_browser.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zbt"));
    TBrowserOs os = makeSystemBrowserOs();
    zbtSetBrowserOs(&os);
    return zbtRun(QCoreApplication::arguments().mid(1), stdout, stderr);
}
