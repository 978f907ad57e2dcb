/*
 * Turns a colour text into a QColor. The text may be a known name in any letter case, or a number
 * written with "$", "0x" or in decimal. A plain value holds red in its low byte, then green, then
 * blue. A value whose high byte is 0xFF names a system colour, which is read from the given
 * palette. Unknown names, texts that are not numbers, other high bytes and system indexes above 30
 * all give an invalid QColor.
 */
#include "tagsui/zbtVclColor.h"

#include <array>

using namespace Qt::StringLiterals;

namespace {
struct NamedColor
{
    const char16_t *name;
    // Written in the same form as a parsed number, so names and numbers go through the same
    // fromValue.
    quint32 value; // as stored: 0x00BBGGRR, or 0xFF0000nn for system colour nn
};

constexpr quint32 kSystem = 0xFF000000u;

constexpr std::array<NamedColor, 48> kNames {{
    {u"clBlack", 0x000000},
    {u"clMaroon", 0x000080},
    {u"clGreen", 0x008000},
    {u"clOlive", 0x008080},
    {u"clNavy", 0x800000},
    {u"clPurple", 0x800080},
    {u"clTeal", 0x808000},
    {u"clGray", 0x808080},
    {u"clSilver", 0xC0C0C0},
    {u"clRed", 0x0000FF},
    {u"clLime", 0x00FF00},
    {u"clYellow", 0x00FFFF},
    {u"clBlue", 0xFF0000},
    {u"clFuchsia", 0xFF00FF},
    {u"clAqua", 0xFFFF00},
    {u"clLtGray", 0xC0C0C0},
    {u"clDkGray", 0x808080},
    {u"clWhite", 0xFFFFFF},
    {u"clMoneyGreen", 0xC0DCC0},
    {u"clSkyBlue", 0xF0CAA6},
    {u"clCream", 0xF0FBFF},
    {u"clMedGray", 0xA4A0A0},
    {u"clScrollBar", kSystem | 0},
    {u"clBackground", kSystem | 1},
    {u"clActiveCaption", kSystem | 2},
    {u"clInactiveCaption", kSystem | 3},
    {u"clMenu", kSystem | 4},
    {u"clWindow", kSystem | 5},
    {u"clWindowFrame", kSystem | 6},
    {u"clMenuText", kSystem | 7},
    {u"clWindowText", kSystem | 8},
    {u"clCaptionText", kSystem | 9},
    {u"clActiveBorder", kSystem | 10},
    {u"clInactiveBorder", kSystem | 11},
    {u"clAppWorkSpace", kSystem | 12},
    {u"clHighlight", kSystem | 13},
    {u"clHighlightText", kSystem | 14},
    {u"clBtnFace", kSystem | 15},
    {u"clBtnShadow", kSystem | 16},
    {u"clGrayText", kSystem | 17},
    {u"clBtnText", kSystem | 18},
    {u"clInactiveCaptionText", kSystem | 19},
    {u"clBtnHighlight", kSystem | 20},
    {u"cl3DDkShadow", kSystem | 21},
    {u"cl3DLight", kSystem | 22},
    {u"clInfoText", kSystem | 23},
    {u"clInfoBk", kSystem | 24},
    {u"clMenuBar", kSystem | 30},
}};

// Maps system colour indexes onto palette roles. Indexes with no case of their own, up to 30, give
// the Window colour, and larger ones give an invalid colour.
QColor systemColor(quint32 index, const QPalette &p)
{
    switch (index) {
    case 5:
        return p.color(QPalette::Base);
    case 6:
    case 8:
        return p.color(QPalette::Text);
    case 7:
    case 9:
        return p.color(QPalette::WindowText);
    case 13:
        return p.color(QPalette::Highlight);
    case 14:
        return p.color(QPalette::HighlightedText);
    case 15:
        return p.color(QPalette::Button);
    case 16:
        return p.color(QPalette::Dark);
    case 17:
        return p.color(QPalette::Disabled, QPalette::Text);
    case 18:
        return p.color(QPalette::ButtonText);
    case 20:
        return p.color(QPalette::Light);
    case 21:
        return p.color(QPalette::Shadow);
    case 22:
        return p.color(QPalette::Midlight);
    case 23:
        return p.color(QPalette::ToolTipText);
    case 24:
        return p.color(QPalette::ToolTipBase);
    default:
        return index <= 30 ? p.color(QPalette::Window) : QColor();
    }
}

QColor fromValue(quint32 v, const QPalette &p)
{
    // Example: 0xFF000005 gives system index 5, which is the Base colour.
    if ((v & 0xFF000000u) == kSystem)
        return systemColor(v & 0xFFu, p);
    // Any other non-zero high byte is rejected.
    if (v & 0xFF000000u)
        return {};
    // Example: 0x0000FF gives QColor(255, 0, 0), because the lowest byte is red.
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}
} // namespace

QColor vclColor(const QString &text, const QPalette &palette)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    // Names are tried before numbers.
    for (const NamedColor &n : kNames)
        if (t.compare(QStringView(n.name), Qt::CaseInsensitive) == 0)
            return fromValue(n.value, palette);
    bool ok = false;
    qint64 v = 0;
    // Example: "$0000FF" and "0x0000FF" both give 255, and "255" read in decimal gives the same
    // value.
    if (t.startsWith(u'$'))
        v = t.mid(1).toLongLong(&ok, 16);
    else if (t.startsWith(u"0x"_s, Qt::CaseInsensitive))
        v = t.mid(2).toLongLong(&ok, 16);
    else
        v = t.toLongLong(&ok, 10);
    // Decimal texts of system colours are negative 32-bit numbers.
    if (!ok || v < INT32_MIN || v > qint64(UINT32_MAX))
        return {};
    return fromValue(quint32(v), palette);
}
