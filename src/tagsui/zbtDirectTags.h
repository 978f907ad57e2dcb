#pragma once
// The store side of a direct tag change on the selected bookmarks (the main window's assignedKWsDirectChange):
// replace all tags, add or remove one tag, or add the first tag of every row of a tag z-set.

#include "store/crkDB.h"

// Replacing is done as one change of keyset, so that a single Undo brings the old tags back.
void applyDirectTagChange(
    TDM &dm, const TIdList &bookmarks, TId addTag, TId removeTag, bool replace, const TtagZset &set);
