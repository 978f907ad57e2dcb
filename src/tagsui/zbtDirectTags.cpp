#include "tagsui/zbtDirectTags.h"

void applyDirectTagChange(
    TDM &dm, const TIdList &bookmarks, TId addTag, TId removeTag, bool replace, const TtagZset &set)
{
    if (replace) {
        // Emptying first and adding afterwards would be two undo steps, and Undo would only bring back the
        // empty keyset.
        TIdList tags;
        if (addTag > 0)
            tags.append(addTag);
        else if (removeTag <= 0)
            for (const TfilterZeile &row : set.rows)
                if (!row.tags.isEmpty())
                    tags.append(row.tags.first());
        tags.removeIf([&dm](TId t) { return !dm.checkKWinKWs(t); });
        dm.setKSforBMs(dm.newKS(tags), bookmarks);
        for (TId t : std::as_const(tags))
            dm.setKWsAssignDateNow(t);
        return;
    }
    if (addTag > 0 || removeTag > 0) {
        dm.addRemoveKWfromBMs(addTag, removeTag, bookmarks);
        return;
    }
    // Every row's tag in one change: one Undo takes them all back.
    TIdList tags;
    for (const TfilterZeile &row : set.rows)
        if (!row.tags.isEmpty())
            tags.append(row.tags.first());
    if (!tags.isEmpty())
        dm.addKWsToBMs(tags, bookmarks);
}
