#pragma once
// Starting with the desktop session: an autostart desktop entry, $XDG_CONFIG_HOME/autostart/Zorbith.desktop.

#include <QString>

// The entry for the program at exe; portable mode starts it with its settings file.
QString autostartDesktopEntry(const QString &exe, bool portable, const QString &settingsPath);
// $XDG_CONFIG_HOME/autostart/Zorbith.desktop (XDG_CONFIG_HOME not absolute: ~/.config).
QString autostartPath(const QString &xdgConfigHome, const QString &home);
QString systemAutostartPath();
// Writes or removes the entry; false with the reason on failure.
bool writeAutostartEntry(const QString &path, const QString &content, QString *error);
bool removeAutostartEntry(const QString &path, QString *error);
