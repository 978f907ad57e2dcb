#pragma once
// Colours stored the way the settings file keeps them: a colour name such as "clInfoBk" or "clSkyBlue", or a
// colour number (decimal, or hexadecimal after "$" or "0x") whose bytes are blue, green, red from high to low;
// numbers with the high byte 0xFF name a system colour, taken from the palette.

#include <QColor>
#include <QPalette>
#include <QString>

// An invalid QColor when the text is neither a known name nor a number.
QColor vclColor(const QString &text, const QPalette &palette);
