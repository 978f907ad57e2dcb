#pragma once
// Export of what the bookmark list shows: a Netscape-format bookmarks file (ASCII-safe or UTF-8).

#include "store/crkDB.h"

#include <QList>
#include <QString>

#include <functional>

// One row of the bookmark list: a section title (keyset id) or a bookmark (bookmark id).
struct TListRow
{
    bool section = false;
    TId id = kNoId;
    friend bool operator==(const TListRow &, const TListRow &) = default;
};

// The rows of the passing bookmarks grouped as the list shows them by default: one section per keyset,
// sections by their titles A to Z, bookmarks in id order. Needs the filter runs done; builds section titles.
QList<TListRow> defaultListRows(TDM &dm, bool withSections);

struct TExportOptions
{
    bool utf8 = true;
    QString dateText; // (p1) of the header: today in the short date format
    // Called after each bookmark with the number written so far.
    std::function<void(int)> progress;
};

// The document in memory. Texts are escaped in both variants; the ASCII-safe one is pure ASCII (named
// entities where they exist, numeric references otherwise). Each A carries TAGS with the tag titles.
QByteArray buildNetscapeExport(const TDM &dm, const QList<TListRow> &rows, const TExportOptions &options);

// Writes through a temporary file; the target is untouched on failure. errorText says why.
bool writeNetscapeExport(
    const TDM &dm, const QList<TListRow> &rows, const TExportOptions &options, const QString &path, QString *errorText);
