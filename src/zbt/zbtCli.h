#pragma once
// The command-line tool over the store; kept in the core library so tests can run it in-process.

#include "store/crkDefs.h"

#include <QStringList>

#include <cstdio>

int zbtRun(const QStringList &args, FILE *out, FILE *err);

class TDM;
// Loads the FILE of the list arguments and runs their filters; ids are the passing bookmarks. Returns -1 on
// success, else the exit code (message written). file: the FILE argument.
int zbtFilteredBookmarks(const QStringList &listArgs, TDM &dm, TIdList &ids, FILE *err, QString *file = nullptr);
