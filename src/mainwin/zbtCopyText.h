#pragma once
// The text layouts of copying bookmarks (kinds 0 to 3): shared by the list's Copy entries and `zbt copy`.

#include "store/crkDB.h"

#include <QString>

enum TCopyKind : int { ckURL = 0, ckDescr = 1, ckDescrURL = 2, ckAll = 3, ckShortcut = 4 };

// The bookmarks in the given order, joined by CR LF (kinds 1 to 3: by an empty line as well), nothing after the
// last one. Bookmarks that no longer exist give empty entries; their separators stay.
QString bmCopyText(TDM &dm, const TIdList &bookmarks, int kind);
