#pragma once
// getBrowserIcons: the icons of the configured browsers, plain and with a red mark (the shown page is
// stored already) or a green one (it is new).

#include "browser/crkBrDefs.h"

#include <QIcon>
#include <QList>

struct TBrowserIcons
{
    QList<QIcon> plain; // the browsers' own icons
    QList<QIcon> marked; // 16 x 16: take-over triangle, grey check, empty, generic red, generic green, then per slot
    QIcon markedIcon(qint32 index) const { return index >= 0 && index < marked.size() ? marked.at(index) : QIcon(); }
};

// The icon of a browser executable: its desktop entry's theme icon, else the file's icon.
QIcon browserExecutableIcon(const QString &exePath);
// A 16 x 16 copy of icon with a small triangle in pure red or green.
QIcon markedBrowserIcon(const QIcon &icon, bool known);
// Fills icons and the slots' icon indexes (-1 for inactive slots).
void getBrowserIcons(TBrowserArray &data, const TAppPaths &paths, TBrowserIcons &icons);
