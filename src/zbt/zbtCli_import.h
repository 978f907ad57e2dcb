#pragma once
// zbt import FILE (--netscape SRC | --data SRC) [--tag TAG]

#include <QStringList>

#include <cstdio>

// args without the command word; messages and questions go through the sink zbtRun installed.
int zbtImportCommand(const QStringList &args, FILE *out, FILE *err);
