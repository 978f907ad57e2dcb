// The stored hot key form against key sequences and X11 key symbols; no hot keys without an X11 connection.
#include "platform/zbtHotKeys.h"

#include <QTest>

using namespace Qt::StringLiterals;

class tst_zbtHotKeys : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The modifier bits go with the sequences in this table: 0x2000 is Shift, 0x4000 Ctrl and
    // 0x8000 Alt, ORed with the key code. For example, Ctrl+A is 0x4000|0x41 = 16449, and its
    // keysym is lowercase a, 0x61.
    void roundTrip_data()
    {
        QTest::addColumn<int>("vcl");
        QTest::addColumn<QString>("sequence");
        QTest::addColumn<uint>("keysym");
        QTest::newRow("ctrl+a") << (0x4000 | 0x41) << u"Ctrl+A"_s << 0x61u;
        QTest::newRow("shift+alt+f12") << (0x2000 | 0x8000 | 0x7B) << u"Shift+Alt+F12"_s << 0xffc9u;
        QTest::newRow("ctrl+alt+shift+7") << (0x2000 | 0x4000 | 0x8000 | 0x37) << u"Ctrl+Alt+Shift+7"_s << 0x37u;
        QTest::newRow("plain f9") << 0x78 << u"F9"_s << 0xffc6u;
        QTest::newRow("alt+space") << (0x8000 | 0x20) << u"Alt+Space"_s << 0x20u;
        QTest::newRow("ctrl+home") << (0x4000 | 0x24) << u"Ctrl+Home"_s << 0xff50u;
        QTest::newRow("ctrl+comma") << (0x4000 | 0xBC) << u"Ctrl+,"_s << 0x2cu;
        QTest::newRow("ctrl+shift+delete") << (0x4000 | 0x2000 | 0x2E) << u"Ctrl+Shift+Del"_s << 0xffffu;
    }
    // Each row is checked three ways: the stored value to a sequence, the sequence back to the
    // same value, and the key code to an X11 keysym.
    void roundTrip()
    {
        QFETCH(int, vcl);
        QFETCH(QString, sequence);
        QFETCH(uint, keysym);
        const QKeySequence seq = vclHotKeyToSequence(vcl);
        QCOMPARE(seq, QKeySequence::fromString(sequence, QKeySequence::PortableText));
        QCOMPARE(sequenceToVclHotKey(seq), vcl);
        // Masking with 0xFF drops the modifier bits and leaves only the key code.
        QCOMPARE(virtualKeyToKeysym(vcl & 0xFF), keysym);
    }

    // Each row must give an empty sequence and keysym 0. With modifiers only, 0x4000|0x8000 masked
    // with 0xFF leaves key code 0.
    void unmapped_data()
    {
        QTest::addColumn<int>("vcl");
        QTest::newRow("none") << 0;
        QTest::newRow("default 23") << 23; // the stored default names no key on these keyboards
        QTest::newRow("modifiers only") << (0x4000 | 0x8000);
    }
    void unmapped()
    {
        QFETCH(int, vcl);
        QVERIFY(vclHotKeyToSequence(vcl).isEmpty());
        QCOMPARE(virtualKeyToKeysym(vcl & 0xFF), 0u);
    }

    // A sequence whose key has no stored code, and an empty sequence, both store as 0.
    void unknownSequenceIsNone()
    {
        QCOMPARE(sequenceToVclHotKey(QKeySequence(Qt::CTRL | Qt::Key_MediaPlay)), 0);
        QCOMPARE(sequenceToVclHotKey(QKeySequence()), 0);
    }

    void nothingWithoutX11()
    {
        // Offscreen: no X11 connection, nothing is grabbed and nothing fails.
        auto keys = makeSystemHotKeys();
        QVERIFY(!keys->isAvailable());
        QVERIFY(!keys->registerHotKey(THotKey::ShowMain, 0x4000 | 0x41));
        // Unregistering with nothing registered and no connection must simply return.
        keys->unregisterAll();
    }
};

QTEST_MAIN(tst_zbtHotKeys)
#include "tst_zbtHotKeys.moc"
