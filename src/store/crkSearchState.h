#pragma once
// The inputs of the text and date filters, written by the main window and read by
// the filter engine. Plain data; the store owns one instance (TDM::searchState).

#include "store/crkDefs.h"

#include <QString>
#include <QStringList>

enum class TSearchDateKind : int { Created = 0, Imported = 1, Visited = 2 };

struct TSearchState
{
    // The one search text shared by the direct filter and the Properties search box.
    QString filterText;
    // Derived from filterText by TDM::FilterText2List; never empty entries except the phrase case ("\"" alone).
    QStringList words;

    // Areas searched (check boxes ChkBx_Beschreibung, ChkBx_URL, ChkBx_Kommentar, ChkBx_Tags).
    bool searchInDescr = true;
    bool searchInURL = true;
    bool searchInComment = true;
    bool searchInTags = true;
    // Word-start matching as the engine applies it: a copy of the check box, switched off by the "**" rule.
    bool wordsOnly = false;

    // The check box ChkBx_WordsOnly. The main window writes wordsOnlyChecked when the user clicks it (and copies
    // it to wordsOnly); FilterText2List writes both fields back when the "**" rule changes what the box shows,
    // and the main window then shows them (checked, enabled) without running its click handling.
    bool wordsOnlyChecked = false;
    bool wordsOnlyEnabled = true;
    // The "**" rule switched wordsOnly off and must switch it on again once the stars are gone.
    bool wordsOnlyOffByStars = false;

    // Date condition (ChkBx_SearchByDate, CmbBx_SearchDatumArt index, ChkBx_SearchNotIn, the computed limit).
    bool dateFilterOn = false;
    int dateKind = int(TSearchDateKind::Created); // 0 created, 1 imported, 2 visited; other values fail
    bool dateInvert = false;
    TDateTime dateLimit = 0;
};
