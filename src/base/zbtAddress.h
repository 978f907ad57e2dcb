#pragma once
// Address helpers shared by the store and the link data tools.

#include <QString>

struct TAddressParts
{
    QString domain;
    QString host;
};

// The address splitter behind `extractDomain` (same-domain search and link data):
// - an address whose first five characters are "file:" (ignoring case): host and domain "file:";
// - else host = the host name by Qt's URL parser (at most 256 characters), parsed again with "http://" in front
//   when the first parse yields no host; no host at all: host "(not found)", domain empty;
// - domain = the last two dot-separated labels of the host, or "." + host when the host has no dot.
TAddressParts splitAddress(const QString &address);
