#pragma once
// The naming rules of tags, shared by the tag dialog and `zbt tag-rename`: a name is stored trimmed, holds 2 to 40
// characters, is not the name of another tag in any letter case and is not the recycle-bin tag's name.

#include "store/crkDB.h"

enum class TTagNameCheck : quint8 {
    Ok = 0,
    TooShort = 1,
    TooLong = 2,
    Taken = 3, // another tag has this name, ignoring case
    RecycleBin = 4, // the name of the recycle-bin tag
};

constexpr int kTagNameMin = 2;
constexpr int kTagNameMax = 40;

// Characters as the user counts them (code points, not UTF-16 units or bytes).
int tagNameLength(const QString &name);

// The first active tag whose name equals name ignoring case (an exact match wins), -1 when none.
TId findTagIgnoringCase(const TDM &dm, const QString &name);

// Checks name (trimmed here) for the tag ownTag (-1: a tag not yet created). The own name in another letter case is
// allowed.
TTagNameCheck checkTagName(const TDM &dm, const QString &name, TId ownTag);

// Renames the tag to the trimmed name after checkTagName; the recycle-bin tag keeps its name. The tag keeps its id,
// so bookmarks, saved sets, the history and the current sets keep it.
TTagNameCheck renameTag(TDM &dm, TId tag, const QString &name);
