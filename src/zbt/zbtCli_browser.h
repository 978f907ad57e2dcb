#pragma once
// zbt browsers, zbt current-page and zbt open.

#include <QStringList>

#include <cstdio>

struct TBrowserOs;

// The operating-system services the browser commands use; the program sets the system's, tests fakes.
// Without any, the commands say so and fail.
void zbtSetBrowserOs(TBrowserOs *os);
// cmd: "browsers", "current-page" or "open"; args without the command word.
int zbtBrowserCommand(const QString &cmd, const QStringList &args, FILE *out, FILE *err);
