#pragma once
// Small pictures drawn in code, so the program needs no image files: the take-over triangle (also on the
// "Take Over" tool button), the open-all and set-as-filter pictures of section titles, the filter marker.

#include <QPixmap>

QPixmap takeOverPixmap();
QPixmap openAllPixmap();
QPixmap setAsFilterPixmap();
QPixmap filterMarkerPixmap();
