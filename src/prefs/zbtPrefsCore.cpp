/*
 * Text rules for the character groups of the A-Z buttons, which the preferences dialog uses to
 * read, show, compare and name their options, plus the count of icons shown in a section title,
 * computed from an option set.
 */
#include "prefs/zbtPrefsCore.h"

#include "base/zbtOptions.h"

using namespace Qt::StringLiterals;

TCharGroup splitCharGroup(const QString &value)
{
    // Splits at the first ";" only, so "Ab;cd;e" gives caption "Ab" and additional "cd;e"; with no
    // ";" all of it is the caption.
    const qsizetype semi = value.indexOf(u';');
    if (semi < 0)
        return {value, {}};
    return {value.left(semi), value.mid(semi + 1)};
}

QString charGroupValue(const TCharGroup &g)
{
    // The caption is kept as it is, so "Ab;cd;e" normalises to "Ab;cde", and "A;XY" to "A;xy".
    return g.caption + u';' + g.additional.toLower().remove(u';');
}

QString charGroupItemText(const TCharGroup &g)
{
    return g.caption + u" + "_s + g.additional;
}

QString charGroupOption(int groups, int n)
{
    // Any count other than 12 uses the 26-group option names.
    return (groups == 12 ? u"CharacterGroup"_s : u"A2ZMenuCharacter"_s) + QString::number(n);
}

int getAnzSecTsIcons(const OptionSet &o)
{
    if (!o.boolValue(u"showButtonsInSectionTitles"_s, true))
        return 0;
    // All three options default to true, so with no options set the count is 3.
    return 1 + (o.boolValue(u"showOpenAllInSecTs"_s, true) ? 1 : 0)
        + (o.boolValue(u"showSetAsFilterInSecTs"_s, true) ? 1 : 0);
}
