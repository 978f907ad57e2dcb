// The AccessTriangle's "Open in" entries built by the application from the link sources and the browser slots,
// the bookmark menu's browser entries, a link dropped on the triangle, and the take-over hint's place, with fake
// platform services offscreen.
#include "access/crkAccess.h"
#include "app/crkApp.h"
#include "base/zbtOptions.h"
#include "browser/crkBrTools.h"
#include "mainwin/crkMain.h"
#include "mainwin/crkProps.h"
#include "support/zbtFakePlatform.h"
#include "support/zbtTestSupport.h"

#include <QAction>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class tst_appAccessMenu : public QObject
{
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TestHooks> m_hooks;
    std::unique_ptr<FakeMessages> m_msgs;
    std::unique_ptr<FakePlatform> m_fp;
    std::unique_ptr<TDM> m_dm;
    std::unique_ptr<TfrmApp> m_app;

    // Three configured browsers that open in a new tab; the link sources as given (slot 6: the clipboard).
    void setUp(const QList<int> &withPage, bool clipboard)
    {
        for (int b = 1; b <= 3; ++b) {
            TBrowserData &d = m_app->brTools()->brData[size_t(b)];
            d.active = true;
            d.nickname = u"B"_s + QString::number(b);
            writeOption(u"Browser%1dfltOpen"_s.arg(b), 2);
        }
        auto &links = m_app->mainForm()->linkSlots;
        for (int s = 1; s <= 6; ++s) {
            links[size_t(s)] = {};
            const bool has = s == 6 ? clipboard : withPage.contains(s);
            if (has)
                links[size_t(s)] = {true, u"https://e.org/%1"_s.arg(s), u"Page %1"_s.arg(s), {}};
        }
    }
    // Caption and tag of every entry ("caption=tag"; a submenu as "caption[entries]").
    static QStringList entries(QMenu *menu)
    {
        QStringList out;
        for (QAction *a : menu->actions()) {
            if (a->menu() && a->menu()->objectName().contains(u"OpenInBrowser"_s))
                out << a->text() + u'[' + entries(a->menu()).join(u',') + u']';
            else if (a->objectName().contains(u"OpenInBrowser"_s))
                out << a->text() + u'=' + a->data().toString();
        }
        return out;
    }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_hooks = std::make_unique<TestHooks>();
        m_msgs = std::make_unique<FakeMessages>();
        m_fp = std::make_unique<FakePlatform>();
        m_dm = std::make_unique<TDM>();
        QDir(m_dir->path()).mkpath(u"appdata/Zorbith"_s);
        QDir(m_dir->path()).mkpath(u"prog"_s);
        QVERIFY(writeWholeFile(m_dir->filePath(u"appdata/Zorbith/Zorbith.ini"_s),
            "[Preferences]\r\nShowAtStart=False\r\nRegisterPzbtHandler=False\r\n"));
        TAppEnvironment env;
        env.programFolder = m_dir->filePath(u"prog"_s);
        env.appDataFolder = m_dir->filePath(u"appdata"_s);
        env.showSplash = false;
        m_app = std::make_unique<TfrmApp>(*m_dm, m_fp->bundle, env);
        QVERIFY(m_app->FormCreate());
    }
    void cleanup()
    {
        m_app.reset();
        m_dm.reset();
        m_fp.reset();
        m_msgs.reset();
        m_hooks.reset();
        m_dir.reset();
    }

    void openInEntries_data()
    {
        QTest::addColumn<QList<int>>("pages");
        QTest::addColumn<bool>("clipboard");
        QTest::addColumn<QStringList>("expected");
        // Only the clipboard: every target browser without a page of its own, source 6.
        QTest::newRow("clipboard only") << QList<int> {} << true
                                        << QStringList {u"Open in B1=61"_s, u"Open in B2=62"_s, u"Open in B3=63"_s};
        // One browser shows a page: the others open it.
        QTest::newRow("one browser") << QList<int> {2} << false << QStringList {u"Open in B1=21"_s, u"Open in B3=23"_s};
        // Two browsers and the clipboard: submenus of the other sources; a single source is a plain entry.
        QTest::newRow("two browsers and the clipboard")
            << QList<int> {1, 2} << true
            << QStringList {u"Open in B1[Page 2=21,Page 6=61]"_s, u"Open in B2[Page 1=12,Page 6=62]"_s,
                   u"Open in B3[Page 1=13,Page 2=23,Page 6=63]"_s};
        QTest::newRow("two browsers") << QList<int> {1, 3} << false
                                      << QStringList {u"Open in B1 : Page 3=31"_s, u"Open in B2[Page 1=12,Page 3=32]"_s,
                                             u"Open in B3 : Page 1=13"_s};
        QTest::newRow("nothing") << QList<int> {} << false << QStringList {};
    }
    void openInEntries()
    {
        QFETCH(QList<int>, pages);
        QFETCH(bool, clipboard);
        QFETCH(QStringList, expected);
        setUp(pages, clipboard);
        QMenu *menu = m_app->frmAccess()->PpMn_AccTr;
        const int n = int(pages.size()) + (clipboard ? 1 : 0);
        m_app->PpMn_OpenInItems(menu, 3, n);
        QCOMPARE(entries(menu), expected);
        // Built again, the entries of the last opening are gone first.
        m_app->PpMn_OpenInItems(menu, 3, n);
        QCOMPARE(entries(menu), expected);
        // They stand right after the insert index.
        if (!expected.isEmpty())
            QVERIFY(menu->actions().at(3)->text().startsWith(u"Open in"_s));
    }

    void targetWithoutDefaultOpeningLeftOut()
    {
        setUp({}, true);
        writeOption(u"Browser2dfltOpen"_s, QVariant(0));
        m_app->brTools()->brData[3].active = false;
        m_app->PpMn_OpenInItems(m_app->frmAccess()->PpMn_AccTr, 0, 1);
        QCOMPARE(entries(m_app->frmAccess()->PpMn_AccTr), QStringList {u"Open in B1=61"_s});
    }

    // Per active browser one entry for every manner it has a method for; the default is the user's default
    // browser in its default manner.
    void bookmarkMenuBrowserEntries()
    {
        struct Slot
        {
            const char *name;
            bool active;
            const char *open, *newTab, *newWindow;
            quint8 dflt;
        };
        const Slot slots[]
            = {{"Fox", true, "Shell", "Shell", "Shell", 2}, {"Chrom", true, "Shell", "(none)", "Shell", 0},
                {"Off", false, "Shell", "Shell", "Shell", 1}, {"Bare", true, "(none)", "", "(none)", 1}};
        for (int b = 1; b <= 4; ++b) {
            const Slot &in = slots[b - 1];
            TBrowserData &d = m_app->brTools()->brData[size_t(b)];
            d.nickname = QString::fromLatin1(in.name);
            d.active = in.active;
            d.methodOpen = QString::fromLatin1(in.open);
            d.methodOpenNewT = QString::fromLatin1(in.newTab);
            d.methodOpenNewW = QString::fromLatin1(in.newWindow);
            d.dfltOpen = in.dflt;
        }
        QStringList got;
        auto collect = [&] {
            got.clear();
            for (const TBrowserOpenEntry &e : m_app->browserOpenEntries())
                got << e.caption + u'=' + QString::number(e.tag) + (e.isDefault ? u"*"_s : QString());
        };
        writeOption(u"OpenInBrowser"_s, 1);
        collect();
        QCOMPARE(got,
            (QStringList {u"Open in Fox=-1"_s, u"Open in Fox (new tab)=1*"_s, u"Open in Fox (new window)=11"_s,
                u"Open in Chrom=-2"_s, u"Open in Chrom (new window)=12"_s}));
        // A stored manner of 0 opens as 1; the system's default browser leaves every browser entry plain.
        writeOption(u"OpenInBrowser"_s, 2);
        collect();
        QCOMPARE(got.filter(u"*"_s), QStringList {u"Open in Chrom=-2*"_s});
        writeOption(u"OpenInBrowser"_s, QVariant(0));
        collect();
        QVERIFY(got.filter(u"*"_s).isEmpty());
    }

    // A link dropped on the triangle is taken over like one dropped on the take-over button; a drop beside its
    // shape's box is ignored.
    void linkDroppedOnTriangle()
    {
        TfrmAccess *tri = m_app->frmAccess();
        tri->show();
        auto *mime = new QMimeData;
        const QString s = u"https://tri.example/\nTriangle page"_s;
        mime->setData(u"text/x-moz-url"_s,
            QByteArray(reinterpret_cast<const char *>(s.utf16()), s.size() * qsizetype(sizeof(char16_t))));
        const std::unique_ptr<QMimeData> owner(mime);
        QDragEnterEvent enter(QPoint(1, 1), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(tri, &enter);
        QVERIFY(enter.isAccepted());
        QString title;
        int runs = 0;
        m_app->execDialogHook = [&](QDialog *d) {
            ++runs;
            title = d->findChild<QLineEdit *>(u"Edit_Titel"_s)->text();
            return int(QDialog::Accepted);
        };
        QDropEvent outside(QPointF(tri->width() + 5, 1), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(tri, &outside);
        QCOMPARE(runs, 0);
        // Every drop follows its own drag entering the window.
        QDragEnterEvent again(QPoint(1, 1), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(tri, &again);
        QDropEvent inside(QPointF(1, 1), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(tri, &inside);
        QCOMPARE(runs, 1);
        QCOMPARE(title, u"Triangle page"_s);
        QVERIFY(m_dm->locateURL(u"https://tri.example/"_s) > 0);
    }
};

QTEST_MAIN(tst_appAccessMenu)
#include "tst_appAccessMenu.moc"
