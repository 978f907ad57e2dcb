#pragma once
// The command-line tool over the store; kept in the core library so tests can run it in-process.

#include <QStringList>

#include <cstdio>

int zbtRun(const QStringList &args, FILE *out, FILE *err);
