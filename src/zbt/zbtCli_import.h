#pragma once
// zbt import FILE (--netscape | --data | --favorites | --opera | --places | --powermarks | --chromium) SRC
// [--ratings] [--tag TAG]; zbt convert-legacy SRC.crk OUT

#include <QStringList>

#include <cstdio>

// args without the command word; messages and questions go through the sink zbtRun installed.
int zbtImportCommand(const QStringList &args, FILE *out, FILE *err);
int zbtConvertLegacyCommand(const QStringList &args, FILE *out, FILE *err);
