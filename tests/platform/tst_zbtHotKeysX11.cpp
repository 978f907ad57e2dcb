// The X11 hot keys on a real X server: Xvfb, keys pressed with xdotool. Skipped when Xvfb or xdotool is not
// installed. ZBT_TEST_DISPLAY picks the display number; else Xvfb takes a free one.
#include "platform/zbtHotKeys.h"

#include "support/zbtXvfb.h"

#include <QSignalSpy>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

using namespace Qt::StringLiterals;

using XvfbTest::xdotool;

// One hot key object serves all test functions. It is made once in initTestCase, so registrations
// left by one test stay active into the next unless that test calls unregisterAll.
class tst_zbtHotKeysX11 : public QObject
{
    Q_OBJECT
    std::unique_ptr<IGlobalHotKeys> m_keys;

private Q_SLOTS:
    void initTestCase()
    {
        // A skip in initTestCase skips every test in the class, which happens when Xvfb or xdotool
        // is missing.
        if (!XvfbTest::skipReason().isEmpty())
            QSKIP(qPrintable(XvfbTest::skipReason()));
        m_keys = makeSystemHotKeys();
        // On the Xvfb display an X11 connection exists, so grabbing must be possible.
        QVERIFY(m_keys->isAvailable());
    }
    void cleanupTestCase() { m_keys.reset(); }

    void eachKeyItsAction()
    {
        // The spy is attached before registering, and each activated signal carries the THotKey as
        // its first argument.
        QSignalSpy spy(m_keys.get(), &IGlobalHotKeys::activated);
        QVERIFY(m_keys->registerHotKey(
            THotKey::ShowMain, 0x4000 | 0x8000 | 0x5A)); // Ctrl+Alt+Z (Ctrl+Alt+F keys switch consoles)
        QVERIFY(m_keys->registerHotKey(THotKey::AccPopup, 0x2000 | 0x79)); // Shift+F10
        QVERIFY(m_keys->registerHotKey(THotKey::DirectTakeOver, 0x4000 | 0x2000 | 0x4B)); // Ctrl+Shift+K
        xdotool({u"key"_s, u"ctrl+alt+z"_s});
        // Each press is awaited before the next, so the spy order matches the press order checked
        // below.
        QTRY_COMPARE(spy.size(), 1);
        xdotool({u"key"_s, u"shift+F10"_s});
        QTRY_COMPARE(spy.size(), 2);
        xdotool({u"key"_s, u"ctrl+shift+k"_s});
        QTRY_COMPARE(spy.size(), 3);
        QCOMPARE(spy.at(0).at(0).value<THotKey>(), THotKey::ShowMain);
        QCOMPARE(spy.at(1).at(0).value<THotKey>(), THotKey::AccPopup);
        QCOMPARE(spy.at(2).at(0).value<THotKey>(), THotKey::DirectTakeOver);
    }

    // Num Lock and Caps Lock add modifier bits to key events, and the hot key must still fire with
    // each one on.
    void withNumLockAndCapsLock()
    {
        QSignalSpy spy(m_keys.get(), &IGlobalHotKeys::activated);
        QVERIFY(m_keys->registerHotKey(THotKey::ShowMain, 0x4000 | 0x8000 | 0x5A));
        xdotool({u"key"_s, u"Num_Lock"_s});
        xdotool({u"key"_s, u"ctrl+alt+z"_s});
        QTRY_COMPARE(spy.size(), 1);
        xdotool({u"key"_s, u"Caps_Lock"_s});
        xdotool({u"key"_s, u"ctrl+alt+z"_s});
        QTRY_COMPARE(spy.size(), 2);
        // Both locks are toggled off again, so later tests run with neither lock on.
        xdotool({u"key"_s, u"Num_Lock"_s, u"Caps_Lock"_s});
    }

    void releasedAndReregistered()
    {
        QSignalSpy spy(m_keys.get(), &IGlobalHotKeys::activated);
        QVERIFY(m_keys->registerHotKey(THotKey::ShowMain, 0x4000 | 0x8000 | 0x5A));
        QVERIFY(m_keys->registerHotKey(THotKey::AccPopup, 0x2000 | 0x79));
        // Re-registering ShowMain on another key releases the first one.
        QVERIFY(m_keys->registerHotKey(THotKey::ShowMain, 0x4000 | 0x8000 | 0x59)); // Ctrl+Alt+Y
        xdotool({u"key"_s, u"ctrl+alt+z"_s}); // released: no effect
        // Once the spy holds one entry and it is AccPopup, any signal from the released
        // Ctrl+Alt+Z, pressed earlier, would have taken index 0 instead.
        xdotool({u"key"_s, u"shift+F10"_s}); // arrives after the first press would have
        QTRY_COMPARE(spy.size(), 1);
        QCOMPARE(spy.at(0).at(0).value<THotKey>(), THotKey::AccPopup);
        xdotool({u"key"_s, u"ctrl+alt+y"_s});
        QTRY_COMPARE(spy.size(), 2);
        QCOMPARE(spy.at(1).at(0).value<THotKey>(), THotKey::ShowMain);
        m_keys->unregisterAll();
        // This press comes after unregisterAll. Entry 2 being DirectTakeOver proves it fired
        // nothing.
        xdotool({u"key"_s, u"ctrl+alt+y"_s});
        QVERIFY(m_keys->registerHotKey(THotKey::DirectTakeOver, 0x4000 | 0x2000 | 0x4B));
        xdotool({u"key"_s, u"ctrl+shift+k"_s});
        QTRY_COMPARE(spy.size(), 3);
        QCOMPARE(spy.at(2).at(0).value<THotKey>(), THotKey::DirectTakeOver);
        m_keys->unregisterAll();
    }

    void keyHeldByAnotherProgram()
    {
        // Another client grabs Ctrl+Alt+J first.
        xcb_connection_t *other = xcb_connect(nullptr, nullptr);
        QVERIFY(!xcb_connection_has_error(other));
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(other)).data->root;
        xcb_key_symbols_t *syms = xcb_key_symbols_alloc(other);
        // 0x6a is the keysym of lowercase j, and the first keycode found for it is grabbed.
        xcb_keycode_t *codes = xcb_key_symbols_get_keycode(syms, 0x6a);
        QVERIFY(codes);
        // The checked grab reports its error at once. It must succeed so the key is held before
        // this program tries to register it.
        xcb_generic_error_t *e = xcb_request_check(other,
            xcb_grab_key_checked(other, 0, root, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1, codes[0], XCB_GRAB_MODE_ASYNC,
                XCB_GRAB_MODE_ASYNC));
        QVERIFY(!e);
        free(codes);
        xcb_key_symbols_free(syms);

        // 49226 is the stored form of Ctrl+Alt+J: 0x4000|0x8000|0x4A = 16384 + 32768 + 74.
        QTest::ignoreMessage(
            QtWarningMsg, "global hot key Ctrl+Alt+J (49226) is held by another program; it stays without effect");
        // The grab fails while the other client holds the key, and registerHotKey reports this by
        // returning false.
        QVERIFY(!m_keys->registerHotKey(THotKey::AccPopup, 0x4000 | 0x8000 | 0x4A));
        // Reported once only.
        QVERIFY(!m_keys->registerHotKey(THotKey::AccPopup, 0x4000 | 0x8000 | 0x4A));
        // The other keys still work.
        QSignalSpy spy(m_keys.get(), &IGlobalHotKeys::activated);
        QVERIFY(m_keys->registerHotKey(THotKey::ShowMain, 0x4000 | 0x8000 | 0x5A));
        xdotool({u"key"_s, u"ctrl+alt+z"_s});
        QTRY_COMPARE(spy.size(), 1);
        // Disconnecting drops the other client's grab on the server. QTRY_VERIFY retries the
        // registration until the server lets it through.
        xcb_disconnect(other);
        // Free again: it can be registered now.
        QTRY_VERIFY(m_keys->registerHotKey(THotKey::AccPopup, 0x4000 | 0x8000 | 0x4A));
        m_keys->unregisterAll();
    }
};

int main(int argc, char **argv)
{
    // The test class runs under Xvfb with a 640x480 screen at 24-bit depth.
    return XvfbTest::run<tst_zbtHotKeysX11>(argc, argv, false, "640x480x24");
}
#include "tst_zbtHotKeysX11.moc"
