#pragma once
// Link data without a window: recognising addresses in free text, the title of an HTML file, date helpers and
// the redirect pages that let browsers open very long addresses.

#include "store/crkDefs.h"

#include <QDateTime>
#include <QString>

class TDM;

// The first address in a text, or empty. Words are split at white space; a word is tried whole, then without
// leading characters up to a scheme before "://", then as "http://" + the part from "www."; trailing
// punctuation is dropped as long as the rest stays an address.
QString extractURL(const QString &text);
// An absolute address: a scheme of at least two characters (a letter, then letters, digits, "+", "-", "."),
// ":", and a non-empty rest; no white space or control characters anywhere. "C:\x" is not an address.
bool isValidURL(const QString &text);
// (domain, host) of an address: see splitAddress.
std::pair<QString, QString> extractDomain(const QString &address);
// The title of an HTML file (the first 256 KB are read), the file name when it has none, empty when the file
// does not exist.
QString readHtmlTitle(const QString &path);
// Every character that is not printable becomes a space; the length stays.
QString replaceNonPrintable(const QString &text);
// Adds months; the day is clamped to the target month, the time of day stays.
TDateTime incMonths(TDateTime d, int months);
// Date and time in the system's short date and long time format (no time at midnight); empty for <= 1.0.
QString dateText(TDateTime d);
// A file time (UTC) as a local date-time, rounded to the two seconds of file dates.
TDateTime fileTimeToDateTime(const QDateTime &utc);

// A local page that redirects to address, in the private temporary folder; "file:///..." or empty when it
// could not be written. The description is the stored bookmark's (empty when the address is not stored).
QString longUrlPage(const QString &address, const QString &description, bool stored);
QString longUrlPage(const TDM &dm, const QString &address);
// Removes the redirect pages: base + "." + ext older than days + 2, base + k + "." + ext (k 0..99) older
// than days; only regular files in the private temporary folder. Returns the number removed.
int cleanupTempFiles(const QString &base, const QString &ext, int days);
// The folder the pages go to (the private per-user temporary folder); empty when unusable.
QString longUrlFolder();
