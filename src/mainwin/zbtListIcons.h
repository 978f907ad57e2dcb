#pragma once
// Small pictures drawn in code, so the program needs no image files: the take-over triangle (also on the
// "Take Over" tool button), the open-all and set-as-filter pictures of section titles, the filter marker.

#include <QIcon>
#include <QPixmap>

QPixmap takeOverPixmap();
QPixmap openAllPixmap();
QPixmap setAsFilterPixmap();
QPixmap filterMarkerPixmap();
// Take-over menu entries: the mark for an address that is new (green) or already stored (red).
QIcon takeOverLinkIcon(bool known);
// Bookmark menu: a tag that not all selected bookmarks carry (a grey check mark).
QIcon partlyAssignedIcon();
