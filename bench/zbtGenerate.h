#pragma once
// Realistic generated stores for benchmarks and manual testing.

#include "store/crkDB.h"

#include <QString>

struct GenerateOptions
{
    qsizetype bookmarks = 10000;
    quint32 seed = 42;
};

// Fills an empty store: tags from a Zipf-like vocabulary of N/20, about N/5 keysets of 1-5 tags,
// titles, addresses and comments of realistic lengths with some non-ASCII text, dates over ten years.
void generateStore(TDM &dm, const GenerateOptions &opt);

// Writes a generated data file; returns false when it could not be written.
bool generateDataFile(const QString &path, const GenerateOptions &opt);
