#pragma once
// The GUI-free rules of the preferences: character groups, the section-title icon count and the autostart
// desktop entry that starts the program with the desktop session.

#include <QString>
#include <QStringList>

class OptionSet;

// A character group: the caption characters of an A-Z button and the additional characters it also stands
// for, stored as "caption;additional".
struct TCharGroup
{
    QString caption;
    QString additional;
};
TCharGroup splitCharGroup(const QString &value);
// The stored value: the additional characters lower-cased and without ";".
QString charGroupValue(const TCharGroup &g);
// The combo box's entry: "caption + additional".
QString charGroupItemText(const TCharGroup &g);
// The option of group n (1-based): CharacterGroup<n> for 12 groups, A2ZMenuCharacter<n> for 26.
QString charGroupOption(int groups, int n);

// Icons in a section title: 0 without buttons, else 1 plus open-all and set-as-filter.
int getAnzSecTsIcons(const OptionSet &options);

// One argument of an Exec line: quoted when it holds a reserved character, with the desktop-entry string
// escapes applied on top (so a backslash inside quotes is written as four).
QString desktopExecArgument(const QString &arg);
// The autostart entry for the program at exe; portable mode starts it with its settings file.
QString autostartDesktopEntry(const QString &exe, bool portable, const QString &settingsPath);
// $XDG_CONFIG_HOME/autostart/Zorbith.desktop (XDG_CONFIG_HOME empty: ~/.config).
QString autostartPath(const QString &xdgConfigHome, const QString &home);
QString systemAutostartPath();
// Writes or removes the entry; false with the reason on failure.
bool writeAutostartEntry(const QString &path, const QString &content, QString *error);
bool removeAutostartEntry(const QString &path, QString *error);
