// The AccessTriangle on a real X server with a window manager: its place per edge and size, no task bar entry,
// Shift-drag along its edge, the menu from a right click and from the pop-up point, the hint that lets input
// through. Skipped where Xvfb, openbox or xdotool is missing.
#include "access/crkAccess.h"
#include "base/zbtOptions.h"
#include "platform/zbtWindowState.h"
#include "support/zbtTestSupport.h"
#include "support/zbtXvfb.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>

using namespace Qt::StringLiterals;
using XvfbTest::xdotool;

namespace {
QString num(int v)
{
    return QString::number(v);
}
} // namespace

class tst_crkAccessX11 : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestHooks> m_hooks;
    std::unique_ptr<TfrmAccess> m_w;

    void showAt(const QByteArray &accessBar)
    {
        settingsStore().parse("[AccessBar]\r\n" + accessBar);
        m_w = std::make_unique<TfrmAccess>();
        m_w->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_w.get(), 15000));
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (!XvfbTest::skipReason().isEmpty())
            QSKIP(qPrintable(XvfbTest::skipReason()));
    }
    void init() { m_hooks = std::make_unique<TestHooks>(); }
    void cleanup()
    {
        m_w.reset();
        m_hooks.reset();
    }

    void placePerEdgeAndSize_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<int>("edge");
        QTest::addColumn<int>("size");
        for (int e = 0; e < 4; ++e) {
            const char *names[] = {"Top", "Right", "Bottom", "Left"};
            for (int s : {1, 3, 5}) {
                const QByteArray row = QByteArray(names[e]) + " size " + QByteArray::number(s);
                QTest::newRow(row.constData())
                    << "Position=" + QByteArray(names[e]) + "\r\nSize=" + QByteArray::number(s)
                        + "\r\nPositionOben=300\r\nPositionUnten=300\r\nPositionLinks=200\r\nPositionRechts=200\r\n"
                    << e << s;
            }
        }
    }
    void placePerEdgeAndSize()
    {
        QFETCH(QByteArray, stored);
        QFETCH(int, edge);
        QFETCH(int, size);
        showAt(stored);
        const QRect desk = m_w->screen()->availableGeometry();
        const QRect want = accWindowRect(TAccEdge(edge), size, edge % 2 == 0 ? 300 : 200, desk);
        QTRY_COMPARE(m_w->frameGeometry(), want);
        // Exactly the depth of the size is on the screen.
        const QRect onScreen = m_w->frameGeometry().intersected(desk);
        QCOMPARE(edge % 2 == 0 ? onScreen.height() : onScreen.width(), accDepth(size));
        QCOMPARE(m_w->mask(), QRegion(accTriangle(TAccEdge(edge))));
    }

    void storedPositionOffTheScreenClamped()
    {
        showAt("Position=Top\r\nPositionOben=99999\r\n");
        const QRect desk = m_w->screen()->availableGeometry();
        QTRY_COMPARE(m_w->frameGeometry().right(), desk.right());
        m_w.reset();
        showAt("Position=Left\r\nPositionLinks=-4000\r\n");
        QTRY_COMPARE(m_w->frameGeometry().top(), desk.top());
        QVERIFY(desk.contains(m_w->popupPoint()));
    }

    void noTaskBarEntry()
    {
        showAt("Position=Right\r\n");
        QTRY_VERIFY(hasNetWmState(m_w.get(), "_NET_WM_STATE_SKIP_TASKBAR"));
        QTRY_VERIFY(hasNetWmState(m_w.get(), "_NET_WM_STATE_ABOVE"));
    }

    void shiftDragStaysOnItsEdge()
    {
        showAt("Position=Left\r\nSize=3\r\nPositionLinks=200\r\n");
        const QRect desk = m_w->screen()->availableGeometry();
        QTRY_COMPARE(m_w->frameGeometry().topLeft(), QPoint(desk.left() - 13, 200));
        const QPoint p = m_w->mapToGlobal(QPoint(30, 36)); // on the visible part
        xdotool({u"mousemove"_s, num(p.x()), num(p.y())});
        xdotool({u"keydown"_s, u"shift"_s});
        xdotool({u"mousedown"_s, u"1"_s});
        xdotool({u"mousemove"_s, num(p.x() + 40), num(p.y() + 150)});
        xdotool({u"mousemove"_s, num(p.x() + 400), num(desk.bottom() - 2)});
        xdotool({u"mouseup"_s, u"1"_s});
        xdotool({u"keyup"_s, u"shift"_s});
        // At the bottom of the screen, still on the left edge.
        QTRY_COMPARE(m_w->frameGeometry().bottom(), desk.bottom());
        QCOMPARE(m_w->frameGeometry().left(), desk.left() - 13);
        m_w->FormStorageSavePlacement();
        QCOMPARE(settingsStore().readString(u"AccessBar\\PositionLinks"_s).toInt(), desk.bottom() + 1 - 72);
    }

    void menusByClickAndByPopupPoint()
    {
        showAt("Position=Top\r\nPositionOben=400\r\n");
        QTRY_VERIFY(m_w->frameGeometry().top() < 0);
        // A right click on the triangle: the edge and size entries are there.
        const QPoint p = m_w->popupPoint();
        xdotool({u"mousemove"_s, num(p.x()), num(p.y())});
        xdotool({u"click"_s, u"3"_s});
        QTRY_VERIFY(m_w->PpMn_AccTr->isVisible());
        QVERIFY(m_w->MnGr_Position->menuAction()->isVisible());
        QVERIFY(m_w->MnGr_Size->menuAction()->isVisible());
        m_w->PpMn_AccTr->hide();
        // The hot key's way: opened at the pop-up point, without them.
        m_w->popupAtPopupPoint();
        QTRY_VERIFY(m_w->PpMn_AccTr->isVisible());
        QVERIFY(!m_w->MnGr_Position->menuAction()->isVisible());
        QVERIFY(m_w->PpMn_AccTr->geometry().contains(p) || m_w->PpMn_AccTr->geometry().topLeft() == p);
        m_w->PpMn_AccTr->hide();
        // A left click is the click action.
        QSignalSpy clicked(m_w.get(), &TfrmAccess::mainImageClicked);
        xdotool({u"click"_s, u"1"_s});
        QTRY_COMPARE(clicked.size(), 1);
    }

    void hintDoesNotBlock()
    {
        showAt("Position=Top\r\nPositionOben=400\r\n");
        QTRY_VERIFY(m_w->frameGeometry().top() < 0);
        // A button beside the place of the hint.
        QPushButton button(u"beside the hint"_s);
        button.setWindowFlag(Qt::FramelessWindowHint);
        button.setGeometry(QRect(QPoint(100, 300), QSize(200, 60)));
        button.show();
        QVERIFY(QTest::qWaitForWindowExposed(&button, 15000));
        QSignalSpy clicked(&button, &QPushButton::clicked);
        m_w->showTakeOverSuccessHint(u"Successfully added bookmark\nA page"_s);
        // The call returned at once; the hint is up beside the triangle, below it.
        QVERIFY(m_w->hintLabel()->isVisible());
        const QRect desk = m_w->screen()->availableGeometry();
        QCOMPARE(m_w->hintLabel()->geometry().topLeft(), accHintAnchor(TAccEdge::Top, 3, m_w->frameGeometry(), desk));
        // Input goes on while it shows.
        const QPoint b = button.geometry().center();
        xdotool({u"mousemove"_s, num(b.x()), num(b.y())});
        xdotool({u"click"_s, u"1"_s});
        QTRY_COMPARE(clicked.size(), 1);
        QVERIFY(m_w->hintLabel()->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!m_w->hintLabel()->isVisible(), 5000);
    }
};

int main(int argc, char **argv)
{
    return XvfbTest::run<tst_crkAccessX11>(argc, argv, true);
}
#include "tst_crkAccessX11.moc"
