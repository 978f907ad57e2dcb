#pragma once
// zbt bookmarklets OUT [-ini SETTINGS]

#include <QStringList>

#include <cstdio>

// args without the command word; messages go through the sink zbtRun installed.
int zbtBookmarkletsCommand(const QStringList &args, FILE *out, FILE *err);
