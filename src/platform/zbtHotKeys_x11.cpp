/*
 * Grabs global hot keys on the X11 root window through xcb and turns the matching key presses into
 * activated signals. Each hot key id owns one slot that remembers the key code and modifiers it
 * grabbed. Every grab is made four times, once with each combination of NumLock and CapsLock, so
 * that the key still works while either lock is on. A native event filter compares each key press
 * on the root window with the active slots. Without an X11 connection, every call does nothing and
 * registration returns false.
 */
#include "platform/zbtHotKeys.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QLoggingCategory>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <array>

Q_LOGGING_CATEGORY(lcHotKeys, "zbt.hotkeys", QtInfoMsg)

namespace {
constexpr quint16 kNumLock = XCB_MOD_MASK_2;
constexpr quint16 kCapsLock = XCB_MOD_MASK_LOCK;
// A grab matches the exact modifier state, so each key is grabbed and released once for each of
// these lock combinations.
constexpr std::array<quint16, 4> kLockVariants {0, kNumLock, kCapsLock, kNumLock | kCapsLock};
// Shift, Control and Alt. Press events are masked with this so that the lock bits do not prevent a
// match.
constexpr quint16 kRelevantMods = XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1;

class X11HotKeys final : public IGlobalHotKeys, public QAbstractNativeEventFilter
{
public:
    X11HotKeys()
    {
        // qApp can be null, and the X11 interface is null on other platforms, so m_conn then stays
        // null.
        if (auto *x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr)
            m_conn = x11->connection();
        if (!m_conn)
            return;
        // The first screen's root window receives every grab.
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_conn)).data->root;
        m_symbols = xcb_key_symbols_alloc(m_conn);
        qApp->installNativeEventFilter(this);
    }
    ~X11HotKeys() override
    {
        if (!m_conn)
            return;
        if (qApp)
            qApp->removeNativeEventFilter(this);
        unregisterAll();
        xcb_key_symbols_free(m_symbols);
    }

    bool isAvailable() const override { return m_conn != nullptr; }

    bool registerHotKey(THotKey id, int vclKey) override
    {
        unregisterHotKey(id);
        if (!m_conn || vclKey == 0)
            return false;
        const quint32 sym = virtualKeyToKeysym(vclKey & 0xFF);
        xcb_keycode_t *codes = sym ? xcb_key_symbols_get_keycode(m_symbols, sym) : nullptr;
        // The keycode list from xcb_key_symbols_get_keycode ends with XCB_NO_SYMBOL. Only its
        // first code is grabbed. free() also accepts the null pointer left when there is no key
        // symbol.
        const xcb_keycode_t code = codes ? codes[0] : XCB_NO_SYMBOL;
        free(codes);
        if (code == XCB_NO_SYMBOL) {
            // The stored default (23) names no key here: nothing to report.
            qCInfo(lcHotKeys, "global hot key %d has no key on this keyboard", vclKey);
            return false;
        }
        quint16 mods = 0;
        if (vclKey & kHotKeyShift)
            mods |= XCB_MOD_MASK_SHIFT;
        if (vclKey & kHotKeyCtrl)
            mods |= XCB_MOD_MASK_CONTROL;
        if (vclKey & kHotKeyAlt)
            mods |= XCB_MOD_MASK_1;
        bool refused = false;
        for (const quint16 lock : kLockVariants) {
            // The checked request, followed by xcb_request_check, waits for the server's answer to
            // each variant. This is how a refusal is seen for the combination it concerns.
            const xcb_void_cookie_t c
                = xcb_grab_key_checked(m_conn, 0, m_root, mods | lock, code, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
            if (xcb_generic_error_t *e = xcb_request_check(m_conn, c)) {
                refused = true;
                free(e);
            }
        }
        Grab &g = m_grabs[size_t(id)];
        // The slot is marked active even after a refusal, so that unregisterHotKey releases the
        // variants that did succeed.
        g = {code, mods, true};
        if (refused) {
            // Held by another program (BadAccess): the key stays without effect.
            unregisterHotKey(id);
            reportOnce(vclKey, "is held by another program");
            return false;
        }
        return true;
    }

    void unregisterHotKey(THotKey id) override
    {
        Grab &g = m_grabs[size_t(id)];
        // A slot that was never grabbed, or was already released, is left alone. This makes
        // repeated calls harmless.
        if (!m_conn || !g.active)
            return;
        for (const quint16 lock : kLockVariants)
            xcb_ungrab_key(m_conn, g.code, m_root, g.mods | lock);
        // Ungrab requests are not checked, so they are flushed here to reach the server at once.
        xcb_flush(m_conn);
        g.active = false;
    }

    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        auto *ev = static_cast<xcb_generic_event_t *>(message);
        // Clearing the high bit also matches key presses that were sent by another client.
        if ((ev->response_type & ~0x80) != XCB_KEY_PRESS)
            return false;
        auto *kp = reinterpret_cast<xcb_key_press_event_t *>(ev);
        if (kp->event != m_root)
            return false;
        for (size_t i = 0; i < m_grabs.size(); ++i) {
            const Grab &g = m_grabs[i];
            // The first matching slot wins, and true keeps Qt from handling the press further.
            if (g.active && g.code == kp->detail && (kp->state & kRelevantMods) == g.mods) {
                Q_EMIT activated(THotKey(int(i)));
                return true;
            }
        }
        return false;
    }

private:
    struct Grab
    {
        xcb_keycode_t code = 0;
        quint16 mods = 0;
        bool active = false;
    };

    // Each stored key is warned about at most once per object, however often it is registered
    // again.
    void reportOnce(int vclKey, const char *why)
    {
        if (m_reported.contains(vclKey))
            return;
        m_reported.append(vclKey);
        qCWarning(lcHotKeys, "global hot key %s (%d) %s; it stays without effect",
            qUtf8Printable(vclHotKeyToSequence(vclKey).toString()), vclKey, why);
    }

    xcb_connection_t *m_conn = nullptr;
    xcb_window_t m_root = 0;
    xcb_key_symbols_t *m_symbols = nullptr;
    // Indexed by the THotKey value, one slot for each of the three ids.
    std::array<Grab, 3> m_grabs {};
    QList<int> m_reported;
};
} // namespace

std::unique_ptr<IGlobalHotKeys> makeSystemHotKeys()
{
    return std::make_unique<X11HotKeys>();
}
