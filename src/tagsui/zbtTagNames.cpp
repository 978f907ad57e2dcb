/*
 * Applies the tag naming rules to the store's active tags by scanning ids 1 up to the highest
 * active id and skipping ids not in use. checkTagName tests the length in code points, then looks
 * for another tag with the name in any letter case, then for the recycle-bin name. renameTag adds
 * the rules for the tag itself before it stores the trimmed name.
 */
#include "tagsui/zbtTagNames.h"

#include "base/zbtText.h"

using namespace Qt::StringLiterals;

int tagNameLength(const QString &name)
{
    int n = 0;
    for (auto it = name.cbegin(); it != name.cend(); ++it) {
        // A surrogate pair counts as one character, and a lone surrogate counts as one. Example: a
        // letter followed by a character outside the Basic Multilingual Plane counts 2, although
        // it is 3 UTF-16 units.
        if (it->isHighSurrogate() && it + 1 != name.cend() && (it + 1)->isLowSurrogate())
            ++it;
        ++n;
    }
    return n;
}

TId findTagIgnoringCase(const TDM &dm, const QString &name)
{
    TId found = kNoId;
    for (TId t = 1; t <= dm.getHighestAktivKWid(); ++t) {
        if (!dm.checkKWinKWs(t))
            continue;
        const QString &title = dm.KW(t).title;
        if (title == name)
            return t;
        // Only the lowest id that matches ignoring case is kept. Example: with tag 3 "Work" and
        // tag 7 "work", searching "work" gives 7 and searching "WORK" gives 3.
        if (found == kNoId && title.compare(name, Qt::CaseInsensitive) == 0)
            found = t;
    }
    return found;
}

TTagNameCheck checkTagName(const TDM &dm, const QString &nameIn, TId ownTag)
{
    const QString name = nameIn.trimmed();
    const int n = tagNameLength(name);
    if (n < kTagNameMin)
        return TTagNameCheck::TooShort;
    if (n > kTagNameMax)
        return TTagNameCheck::TooLong;
    for (TId t = 1; t <= dm.getHighestAktivKWid(); ++t)
        if (t != ownTag && dm.checkKWinKWs(t) && dm.KW(t).title.compare(name, Qt::CaseInsensitive) == 0)
            return TTagNameCheck::Taken;
    // Without a recycle-bin tag its name stays free for the one created later.
    const bool ownIsBin = ownTag > 0 && dm.checkKWidIsRecBin(ownTag);
    if (!ownIsBin && name.compare(getText(u"txtRecycleBin"_s), Qt::CaseInsensitive) == 0)
        return TTagNameCheck::RecycleBin;
    return TTagNameCheck::Ok;
}

TTagNameCheck renameTag(TDM &dm, TId tag, const QString &name)
{
    // An unknown tag is reported as Taken, and the recycle-bin tag as RecycleBin, before any test
    // of the name.
    if (!dm.checkKWinKWs(tag))
        return TTagNameCheck::Taken;
    if (dm.checkKWidIsRecBin(tag))
        return TTagNameCheck::RecycleBin;
    const TTagNameCheck c = checkTagName(dm, name, tag);
    if (c != TTagNameCheck::Ok)
        return c;
    dm.setKWtitle(tag, name.trimmed());
    // Marks the store as changed; the rename is not saved here.
    dm.dataModified = true;
    return TTagNameCheck::Ok;
}
