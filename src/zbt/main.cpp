#include "zbt/zbtCli.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zbt"));
    return zbtRun(QCoreApplication::arguments().mid(1), stdout, stderr);
}
