#pragma once
// Hand-offs to the desktop: opening addresses and files with their default handler.

#include <QString>

namespace Desktop {
// Opens an address or a local file with the handler the desktop associates with it.
bool openWithDefaultHandler(const QString &urlOrPath);
} // namespace Desktop
