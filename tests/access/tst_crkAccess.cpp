// The AccessTriangle's geometry and its stored placement, offscreen.
#include "access/crkAccess.h"
#include "base/zbtOptions.h"
#include "support/zbtTestSupport.h"

#include <QAction>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// Tests run offscreen. The geometry checks are pure functions on a fixed desk, and the rest builds
// TfrmAccess against the settings store.
class tst_crkAccess : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestHooks> m_hooks;

private Q_SLOTS:
    // A fresh TestHooks for each test; cleanup destroys it before the next test starts.
    void init() { m_hooks = std::make_unique<TestHooks>(); }
    void cleanup() { m_hooks.reset(); }

    void geometry_data()
    {
        QTest::addColumn<int>("edge");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("position");
        QTest::addColumn<QRect>("window");
        QTest::addColumn<QPoint>("popup");
        const int top = int(TAccEdge::Top), right = int(TAccEdge::Right), bottom = int(TAccEdge::Bottom),
                  left = int(TAccEdge::Left);
        // The desk is 1600 x 1000 at (0, 0): the visible depth is the size's depth on every edge.
        QTest::newRow("top L") << top << 3 << 800 << QRect(800, -13, 72, 36) << QPoint(836, 12);
        QTest::newRow("top S") << top << 1 << 10 << QRect(10, -20, 72, 36) << QPoint(46, 8);
        QTest::newRow("bottom L") << bottom << 3 << 800 << QRect(800, 977, 72, 36) << QPoint(836, 988);
        QTest::newRow("bottom XXL") << bottom << 5 << 0 << QRect(0, 966, 72, 36) << QPoint(36, 983);
        QTest::newRow("left XXL") << left << 5 << 500 << QRect(-2, 500, 36, 72) << QPoint(17, 536);
        QTest::newRow("left M") << left << 2 << 500 << QRect(-17, 500, 36, 72) << QPoint(10, 536);
        QTest::newRow("right S") << right << 1 << 300 << QRect(1584, 300, 36, 72) << QPoint(1592, 336);
        QTest::newRow("right XL") << right << 4 << 300 << QRect(1572, 300, 36, 72) << QPoint(1586, 336);
        // Remembered positions beyond the desk or negative come back onto it.
        QTest::newRow("top beyond") << top << 3 << 5000 << QRect(1528, -13, 72, 36) << QPoint(1564, 12);
        QTest::newRow("top negative") << top << 3 << -300 << QRect(0, -13, 72, 36) << QPoint(36, 12);
        QTest::newRow("left beyond") << left << 3 << 99999 << QRect(-13, 928, 36, 72) << QPoint(12, 964);
        QTest::newRow("right negative") << right << 3 << -1 << QRect(1577, 0, 36, 72) << QPoint(1588, 36);
    }
    void geometry()
    {
        QFETCH(int, edge);
        QFETCH(int, size);
        QFETCH(int, position);
        QFETCH(QRect, window);
        QFETCH(QPoint, popup);
        const QRect desk(0, 0, 1600, 1000);
        const QRect r = accWindowRect(TAccEdge(edge), size, position, desk);
        QCOMPARE(r, window);
        QCOMPARE(accPopupPoint(TAccEdge(edge), size, r, desk), popup);
        // The pop-up point lies on the visible part of the triangle.
        const QPoint inWindow = popup - r.topLeft();
        QVERIFY(accTriangle(TAccEdge(edge)).containsPoint(inWindow, Qt::OddEvenFill));
        QVERIFY(desk.contains(popup));
        // The hint lies on the desk, beside the visible part, not over it.
        const QRect hint = accHintRect(TAccEdge(edge), size, r, desk, QSize(200, 30));
        QVERIFY(desk.contains(hint));
        QVERIFY(!hint.contains(popup));
    }

    // The desk does not start at x 0. A right-edge position of 2000 clamps to 1024 - 72 = 952, and
    // x = 1600 + 1280 - 23 leaves L's 23 pixels visible.
    void secondScreen()
    {
        // A second monitor right of the first: a position remembered on the first is clamped onto this one.
        const QRect desk(1600, 0, 1280, 1024);
        QCOMPARE(accWindowRect(TAccEdge::Top, 3, 100, desk), QRect(1600, -13, 72, 36));
        QCOMPARE(accWindowRect(TAccEdge::Right, 3, 2000, desk), QRect(2857, 952, 36, 72));
    }

    void storedPlacement_data()
    {
        QTest::addColumn<QByteArray>("section");
        QTest::addColumn<int>("edge");
        QTest::addColumn<int>("size");
        QTest::newRow("left XL") << QByteArray("Position=Left\r\nSize=4\r\n") << int(TAccEdge::Left) << 4;
        // A Size outside 1 to 5, or 0, falls back to 3; an unknown Position, or none, keeps Top.
        QTest::newRow("size 7 keeps L") << QByteArray("Position=Bottom\r\nSize=7\r\n") << int(TAccEdge::Bottom) << 3;
        QTest::newRow("size 0 keeps L") << QByteArray("Size=0\r\n") << int(TAccEdge::Top) << 3;
        QTest::newRow("other edge keeps top")
            << QByteArray("Position=Diagonal\r\nSize=1\r\n") << int(TAccEdge::Top) << 1;
    }
    void storedPlacement()
    {
        QFETCH(QByteArray, section);
        QFETCH(int, edge);
        QFETCH(int, size);
        // PositionLinks is negative so that a left-edge window must also be clamped before its
        // pop-up point lies on the desk.
        settingsStore().parse("[AccessBar]\r\nPositionOben=100\r\nPositionLinks=-500\r\n" + section);
        TfrmAccess w;
        w.FormStorageRestorePlacement();
        QCOMPARE(int(w.edge()), edge);
        QCOMPARE(w.sizeIndex(), size);
        QCOMPARE(w.size(), accWindowSize(TAccEdge(edge)));
        QVERIFY(w.desk().contains(w.popupPoint()));
        // The checked menu items follow.
        const char *edges[] = {"MnIt_Oben", "MnIt_Rechts", "MnIt_Unten", "MnIt_Links"};
        QVERIFY(w.findChild<QAction *>(QString::fromLatin1(edges[edge]))->isChecked());
        const char *sizes[] = {"MnIt_Small", "MnIt_Medium", "MnIt_Large", "MnIt_XL", "MnIt_XXL"};
        QVERIFY(w.findChild<QAction *>(QString::fromLatin1(sizes[size - 1]))->isChecked());
    }

    void placementSavedOnlyWhenShown()
    {
        // First a window that was never shown: saving must leave the stored bytes exactly as
        // parsed.
        settingsStore().parse("[AccessBar]\r\nPositionOben=100\r\n");
        {
            TfrmAccess w;
            w.FormStorageSavePlacement();
        }
        QCOMPARE(settingsStore().toBytes(), QByteArray("[AccessBar]\r\nPositionOben=100\r\n"));
        TfrmAccess w;
        // Once shown, the save writes Position and Size and adds PositionRechts, while the other
        // edge's PositionOben keeps its value.
        w.show();
        w.setEdge(TAccEdge::Right);
        w.setSize(5);
        w.FormStorageSavePlacement();
        QCOMPARE(settingsStore().readString(u"AccessBar\\Position"_s), u"Right"_s);
        QCOMPARE(settingsStore().readString(u"AccessBar\\Size"_s), u"5"_s);
        QCOMPARE(settingsStore().readString(u"AccessBar\\PositionOben"_s), u"100"_s);
        QVERIFY(settingsStore().hasValue(u"AccessBar\\PositionRechts"_s));
    }

    void menuEntries()
    {
        TfrmAccess w;
        QStringList names;
        // A submenu is named by its menu's objectName; actions without a name appear as empty
        // strings.
        for (QAction *a : w.PpMn_AccTr->actions())
            names << (a->menu() ? a->menu()->objectName() : a->objectName());
        QCOMPARE(names,
            (QStringList {u"MnIt_Trenner1"_s, u"MnIt_crannock"_s, u"MnIt_Trenner2"_s, u"MnIt_Trenner3"_s,
                u"MnGr_Position"_s, u"MnGr_Size"_s, QString(), u"MnIt_Preferences"_s, u"MnIt_Hilfe"_s, QString(),
                u"MnIt_Exit"_s}));
        QCOMPARE(w.PpMn_AccTr->defaultAction()->text(), u"Zorbith"_s);
        QCOMPARE(w.findChild<QAction *>(u"MnIt_XXL"_s)->text(), u"XXL"_s);
        QCOMPARE(w.MnGr_Position->title(), u"Screen edge"_s);
    }
};

QTEST_MAIN(tst_crkAccess)
#include "tst_crkAccess.moc"
