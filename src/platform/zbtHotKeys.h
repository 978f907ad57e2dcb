#pragma once
// Global hot keys: keys pressed anywhere on the desktop that reach the program. Stored in the 16-bit form of
// menu shortcuts (low byte a virtual key code, 0x2000 Shift, 0x4000 Ctrl, 0x8000 Alt; 0 none). On X11 a
// key is grabbed on the root window; without an X11 connection (offscreen, pure Wayland) nothing is
// registered. A key another program holds stays without effect and is reported once in the log.

#include <QKeySequence>
#include <QObject>

#include <memory>

enum class THotKey : int { ShowMain = 0, AccPopup = 1, DirectTakeOver = 2 };

inline constexpr int kHotKeyShift = 0x2000;
inline constexpr int kHotKeyCtrl = 0x4000;
inline constexpr int kHotKeyAlt = 0x8000;

// The stored form and the key sequence of an edit field; unmapped keys give 0 and an empty sequence.
QKeySequence vclHotKeyToSequence(int vclKey);
int sequenceToVclHotKey(const QKeySequence &seq);
// The X11 key symbol of a virtual key code (0: none).
quint32 virtualKeyToKeysym(int vk);

class IGlobalHotKeys : public QObject
{
    Q_OBJECT
public:
    // Whether hot keys can be registered at all in this session.
    virtual bool isAvailable() const = 0;
    // Registers key for id, releasing what id held before; 0 releases only. False when the key cannot be
    // registered (no X11, a key without mapping, or another program holds it).
    virtual bool registerHotKey(THotKey id, int vclKey) = 0;
    virtual void unregisterHotKey(THotKey id) = 0;
    void unregisterAll()
    {
        for (THotKey id : {THotKey::ShowMain, THotKey::AccPopup, THotKey::DirectTakeOver})
            unregisterHotKey(id);
    }

Q_SIGNALS:
    void activated(THotKey id);
};

// The X11 implementation; an object without effect where the application has no X11 connection.
std::unique_ptr<IGlobalHotKeys> makeSystemHotKeys();
