// localizeForm on Qt widgets named after their components, and the message box.
#include "app/crkMessageBox.h"
#include "app/crkTools_localize.h"
#include "support/zbtTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

// localizeForm takes a widget tree and uses the form's name and each child's object name to pick
// property rows, which set items, headers, tool tips, captions and fonts. The last test shows a
// message request as a real modal QMessageBox.
class tst_crkLocalize : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Only warnings starting with "Text not found" or "Property table" fail a test, so other
    // warnings from Qt widgets don't.
    void init() { QTest::failOnWarning(QRegularExpression(u"^(Text not found|Property table)"_s)); }
    void comboItemsOfMainWindow();
    void frameHeaderColumns();
    void rowWithoutXIsNotApplied();
    void hintAndEmptyCaption();
    void menuItemsAndWindowCaption();
    void fontBold();
    void otherWindowsUntouched();
    void messageBoxIsPlainText();
};

// The combo's German design-time items are replaced one by one with the table's items for this
// component. The property table test shows the row "Item[0]" holding "Hours", so the items are
// matched by index.
void tst_crkLocalize::comboItemsOfMainWindow()
{
    QWidget frmMain;
    frmMain.setObjectName(u"frmMain"_s);
    auto *combo = new QComboBox(&frmMain);
    combo->setObjectName(u"CmbBx_SearchDatumEinheit"_s);
    combo->addItems({u"Stunden"_s, u"Tage"_s, u"Wochen"_s, u"Monate"_s, u"Jahre"_s});
    localizeForm(&frmMain);
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    QCOMPARE(items, QStringList({u"Hours"_s, u"Days"_s, u"Weeks"_s, u"Months"_s, u"Years"_s}));
}

// The frame's object name "frameBMs1" is not the form name; its "zbtFormName" property "frameBMs"
// selects the rows. Header columns are set by index, and column 1 keeps "URL".
void tst_crkLocalize::frameHeaderColumns()
{
    QWidget frmMain;
    frmMain.setObjectName(u"frmMain"_s);
    auto *frame = new QWidget(&frmMain);
    frame->setObjectName(u"frameBMs1"_s);
    frame->setProperty("zbtFormName", u"frameBMs"_s);
    auto *vt = new QTreeWidget(frame);
    vt->setObjectName(u"VTBMs"_s);
    vt->setHeaderLabels({u"Beschreibung"_s, u"URL"_s, u"Kommentar"_s, u"Erstellt"_s});
    localizeForm(frame);
    QCOMPARE(vt->headerItem()->text(0), u"Description"_s);
    QCOMPARE(vt->headerItem()->text(3), u"Last Visit"_s); // the comment in parentheses is ignored
    QCOMPARE(vt->headerItem()->text(1), u"URL"_s);
}

// The rows of "frameTags" are not applied(), so the header keeps its design-time label.
void tst_crkLocalize::rowWithoutXIsNotApplied()
{
    QWidget frame;
    frame.setProperty("zbtFormName", u"frameTags"_s);
    auto *vt = new QTreeWidget(&frame);
    vt->setObjectName(u"VTAvailTags"_s);
    vt->setHeaderLabels({u"Keyword"_s});
    localizeForm(&frame);
    QCOMPARE(vt->headerItem()->text(0), u"Keyword"_s);
}

// The image label's row fills its tool tip, with "\n" breaks, and the form's own row sets the
// window title.
void tst_crkLocalize::hintAndEmptyCaption()
{
    QWidget frmAccess;
    frmAccess.setObjectName(u"frmAccess"_s);
    auto *img = new QLabel(&frmAccess);
    img->setObjectName(u"JvImg_MainImage"_s);
    localizeForm(&frmAccess);
    QCOMPARE(
        img->toolTip(), u"Zorbith\n- click for main window, \n- click right for menu, \n- shift+click+hold to move"_s);
    QCOMPARE(frmAccess.windowTitle(), u"Zorbith AccessTriangle"_s);

    QWidget frmBrowserDetails;
    frmBrowserDetails.setObjectName(u"frmBrowserDetails"_s);
    auto *lbl = new QLabel(u"design time"_s, &frmBrowserDetails);
    lbl->setObjectName(u"Lbl_Comment1"_s);
    localizeForm(&frmBrowserDetails);
    QCOMPARE(lbl->text(), QString()); // an applied row with an empty text clears the property
}

// The QAction is matched through its object name, and the submenu through the object name of the
// QMenu that addMenu returned; in that case the menu's title changes.
void tst_crkLocalize::menuItemsAndWindowCaption()
{
    QWidget frmAccess;
    frmAccess.setObjectName(u"frmAccess"_s);
    auto *menu = new QMenu(&frmAccess);
    menu->setObjectName(u"PpMn_Access"_s);
    auto *exit = menu->addAction(u"Beenden"_s);
    exit->setObjectName(u"MnIt_Exit"_s);
    auto *edge = menu->addMenu(u"Rand"_s);
    edge->setObjectName(u"MnGr_Position"_s);
    localizeForm(&frmAccess);
    QCOMPARE(exit->text(), u"Exit"_s);
    QCOMPARE(edge->title(), u"Screen edge"_s);
}

// The children have no object names. The tool tip "(FontBold)" alone makes a label or check box
// bold, and a child without it keeps its normal font.
void tst_crkLocalize::fontBold()
{
    QWidget frmFirstStart;
    frmFirstStart.setObjectName(u"frmFirstStart"_s);
    auto *l = new QLabel(&frmFirstStart);
    l->setToolTip(u"(FontBold)"_s);
    auto *c = new QCheckBox(&frmFirstStart);
    c->setToolTip(u"(FontBold)"_s);
    auto *plain = new QLabel(&frmFirstStart);
    localizeForm(&frmFirstStart);
    QVERIFY(l->font().bold());
    QVERIFY(c->font().bold());
    QVERIFY(!plain->font().bold());
    QCOMPARE(frmFirstStart.windowTitle(), u"Zorbith - first start"_s);
}

// A form name with no rows changes nothing. This holds even for a child named like a component of
// another form ("MnIt_Exit" belongs to frmAccess), so rows only apply inside their own form.
void tst_crkLocalize::otherWindowsUntouched()
{
    QWidget w;
    w.setObjectName(u"frmNobody"_s);
    w.setWindowTitle(u"design"_s);
    auto *b = new QPushButton(u"design"_s, &w);
    b->setObjectName(u"MnIt_Exit"_s);
    localizeForm(&w);
    QCOMPARE(b->text(), u"design"_s);
    QCOMPARE(w.windowTitle(), u"design"_s);
}

// MessageBoxSink shows the request as a modal QMessageBox and blocks until it closes. A 10 ms poll
// finds the active modal widget, records the box's state and answers it.
void tst_crkLocalize::messageBoxIsPlainText()
{
    MessageBoxSink sink;
    // The box is looked at while it is open and always closed; the checks come after it returned, so a
    // failing one cannot leave the box open and the test hanging.
    struct
    {
        bool seen = false;
        QString title;
        Qt::TextFormat format = Qt::AutoText;
        QString text;
        QMessageBox::StandardButtons buttons;
    } box;
    QTimer poll;
    poll.setInterval(10);
    connect(&poll, &QTimer::timeout, this, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        // Stopping first makes the handler act on only the first modal widget found.
        poll.stop();
        if (auto *mb = qobject_cast<QMessageBox *>(modal)) {
            box = {true, mb->windowTitle(), mb->textFormat(), mb->text(), mb->standardButtons()};
            // Clicking Cancel makes the box return Cancel, which the sink has to map to
            // TMsgAnswer::Cancel.
            if (QAbstractButton *cancel = mb->button(QMessageBox::Cancel)) {
                cancel->click();
                return;
            }
        }
        // Any other modal widget, or a box without a Cancel button, is closed so that sink.show
        // still returns.
        modal->close();
    });
    poll.start();
    const TMsgAnswer a = sink.show(TMsgRequest {u"k"_s, u"<b>x</b>\r\nline"_s, TMsgButtons::OkCancel});
    // The timer may still run if no modal widget ever appeared.
    poll.stop();
    QVERIFY(box.seen);
    QCOMPARE(box.title, u"Zorbith"_s);
    // Plain text means the "<b>" markup is shown literally, and the sink passes the text with
    // "\r\n" turned into "\n".
    QCOMPARE(box.format, Qt::PlainText);
    QCOMPARE(box.text, u"<b>x</b>\nline"_s);
    QCOMPARE(box.buttons, QMessageBox::Ok | QMessageBox::Cancel);
    QCOMPARE(a, TMsgAnswer::Cancel);
}

// QMessageBox and the other widgets need a QApplication, so the test uses a full GUI main.
QTEST_MAIN(tst_crkLocalize)
#include "tst_crkLocalize.moc"
