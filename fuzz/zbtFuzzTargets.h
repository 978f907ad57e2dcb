#pragma once
// The bodies of the fuzz targets: each takes one input and returns an empty text when everything held, else
// what went wrong. libFuzzer drives them (fuzz_*.cpp, built with ZBT_FUZZ), and a normal test replays the
// seed corpora and the saved crash inputs through them.

#include <QString>

#include <cstddef>
#include <cstdint>

namespace ZbtFuzz {
using Target = QString (*)(const uint8_t *data, size_t size);

// The data file reader into an empty store; what loaded must survive a save and a load unchanged.
QString dataFile(const uint8_t *data, size_t size);
// The HTML tag scanner, the entity decoder, the Netscape reader and the PowerMarks reader (the same scanner);
// the store stays consistent.
QString netscape(const uint8_t *data, size_t size);
// The Opera hotlist reader and the ".url" shortcut reader (a Favorites folder holding the input as one file).
QString operaUrl(const uint8_t *data, size_t size);
// The predecessor's ".crk" reader into an empty store.
QString legacy(const uint8_t *data, size_t size);
// The INI reader: writing what it read and reading that again gives the same text.
QString ini(const uint8_t *data, size_t size);
// The browser session-store reader: the "mozLz40" decoder (a file and its bytes alike; what decodes is
// encoded and decoded again unchanged) and the session's selected-page search, on the decoded text and on
// the input itself.
QString lz4Session(const uint8_t *data, size_t size);
// The pzbt: command dispatch, the command-line hand-over and the percent decoders.
QString command(const uint8_t *data, size_t size);

// Removes the scratch files the targets wrote for this process.
void removeScratch();

struct NamedTarget
{
    const char *name;
    Target run;
};
inline constexpr NamedTarget kTargets[] = {
    {"fuzz_datafile", &dataFile},
    {"fuzz_netscape", &netscape},
    {"fuzz_ini", &ini},
    {"fuzz_opera_url", &operaUrl},
    {"fuzz_legacy", &legacy},
    {"fuzz_command", &command},
    {"fuzz_lz4session", &lz4Session},
};
} // namespace ZbtFuzz
