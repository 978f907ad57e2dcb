/*
 * Translates hot keys between the stored 16-bit form, Qt key sequences and X11 key symbols. Digits
 * and letters keep their codes and function keys are found by arithmetic; every other key comes
 * from one shared table. A code or key that matches none of these gives 0 or an empty sequence.
 * The X11 grab code needs the key symbol, and the edit fields need the sequence.
 */
#include "platform/zbtHotKeys.h"

namespace {
// One row of the key table: the same key in the three code spaces.
struct TKeyMap
{
    int vk;
    int qtKey;
    quint32 keysym;
};

// Virtual key codes of the stored form, Qt keys and X11 key symbols (US layout for the punctuation keys).
const TKeyMap kKeys[] = {
    {0x08, Qt::Key_Backspace, 0xff08},
    {0x09, Qt::Key_Tab, 0xff09},
    {0x0D, Qt::Key_Return, 0xff0d},
    {0x13, Qt::Key_Pause, 0xff13},
    {0x1B, Qt::Key_Escape, 0xff1b},
    {0x20, Qt::Key_Space, 0x0020},
    {0x21, Qt::Key_PageUp, 0xff55},
    {0x22, Qt::Key_PageDown, 0xff56},
    {0x23, Qt::Key_End, 0xff57},
    {0x24, Qt::Key_Home, 0xff50},
    {0x25, Qt::Key_Left, 0xff51},
    {0x26, Qt::Key_Up, 0xff52},
    {0x27, Qt::Key_Right, 0xff53},
    {0x28, Qt::Key_Down, 0xff54},
    {0x2C, Qt::Key_Print, 0xff61},
    {0x2D, Qt::Key_Insert, 0xff63},
    {0x2E, Qt::Key_Delete, 0xffff},
    {0xBA, Qt::Key_Semicolon, 0x003b},
    {0xBB, Qt::Key_Equal, 0x003d},
    {0xBC, Qt::Key_Comma, 0x002c},
    {0xBD, Qt::Key_Minus, 0x002d},
    {0xBE, Qt::Key_Period, 0x002e},
    {0xBF, Qt::Key_Slash, 0x002f},
    {0xC0, Qt::Key_QuoteLeft, 0x0060},
    {0xDB, Qt::Key_BracketLeft, 0x005b},
    {0xDC, Qt::Key_Backslash, 0x005c},
    {0xDD, Qt::Key_BracketRight, 0x005d},
    {0xDE, Qt::Key_Apostrophe, 0x0027},
};

// Example: vk 0x72 lies in the function-key range and gives Qt::Key_F1 + 2. Keypad codes (0x60 to
// 0x69) have no range here, so they give 0.
int vkToQtKey(int vk)
{
    if ((vk >= 0x30 && vk <= 0x39) || (vk >= 0x41 && vk <= 0x5A))
        return vk; // digits and letters share their codes
    if (vk >= 0x70 && vk <= 0x87)
        return Qt::Key_F1 + (vk - 0x70);
    for (const TKeyMap &k : kKeys)
        if (k.vk == vk)
            return k.qtKey;
    return 0;
}

// The reverse of vkToQtKey over the same ranges and table. A Qt key outside them, such as a
// keypad-only key, gives 0.
int qtKeyToVk(int key)
{
    if ((key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z))
        return key;
    // Qt::Key_F24 is the 24th key after Key_F1, which matches the 0x70 to 0x87 span used elsewhere
    // in this file.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return 0x70 + (key - Qt::Key_F1);
    for (const TKeyMap &k : kKeys)
        if (k.qtKey == key)
            return k.vk;
    return 0;
}
} // namespace

// Only X11 grabbing uses this. Unlike the Qt conversion, it also covers the keypad digits.
quint32 virtualKeyToKeysym(int vk)
{
    if (vk >= 0x30 && vk <= 0x39)
        return quint32(vk);
    // Example: vk 0x41 gives key symbol 0x61. Grabbing resolves a key code from this symbol, so
    // the lower-case form is what is looked up.
    if (vk >= 0x41 && vk <= 0x5A)
        return quint32(vk + 0x20); // the lower-case letter
    if (vk >= 0x70 && vk <= 0x87)
        return 0xffbe + quint32(vk - 0x70);
    // Example: vk 0x63 gives 0xffb3.
    if (vk >= 0x60 && vk <= 0x69)
        return 0xffb0 + quint32(vk - 0x60); // keypad digits
    for (const TKeyMap &k : kKeys)
        if (k.vk == vk)
            return k.keysym;
    return 0;
}

// Example: 0x4041 has low byte 0x41 and the Ctrl bit set, so it gives the one-key sequence Ctrl+A.
// Only the low byte names the key, and bits other than the three modifiers are ignored.
QKeySequence vclHotKeyToSequence(int vclKey)
{
    const int key = vkToQtKey(vclKey & 0xFF);
    if (key == 0)
        return {};
    Qt::KeyboardModifiers mods;
    if (vclKey & kHotKeyShift)
        mods |= Qt::ShiftModifier;
    if (vclKey & kHotKeyCtrl)
        mods |= Qt::ControlModifier;
    if (vclKey & kHotKeyAlt)
        mods |= Qt::AltModifier;
    return QKeySequence(QKeyCombination(mods, Qt::Key(key)));
}

// Only the first key combination of the sequence is kept, and modifiers other than Shift, Ctrl and
// Alt are dropped. Example: Ctrl+Shift+F5 gives 0x74 | 0x2000 | 0x4000 = 0x6074.
int sequenceToVclHotKey(const QKeySequence &seq)
{
    if (seq.isEmpty())
        return 0;
    const QKeyCombination c = seq[0];
    const int vk = qtKeyToVk(c.key());
    if (vk == 0)
        return 0;
    int v = vk;
    if (c.keyboardModifiers() & Qt::ShiftModifier)
        v |= kHotKeyShift;
    if (c.keyboardModifiers() & Qt::ControlModifier)
        v |= kHotKeyCtrl;
    if (c.keyboardModifiers() & Qt::AltModifier)
        v |= kHotKeyAlt;
    return v;
}
