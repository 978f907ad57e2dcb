#pragma once
// The GUI-free rules of the preferences: character groups and the section-title icon count.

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
