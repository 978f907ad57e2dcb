// Tag menus built on real QMenus.
#include "zbtTestSupport.h"

#include "app/crkTools_menus.h"
#include "base/zbtOptions.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// Captions of a menu, "---" for separators, "[x]" for disabled items, "*" for bold, ">" for sub-menus.
QStringList describe(const QMenu &menu)
{
    QStringList out;
    for (QAction *a : menu.actions()) {
        if (a->isSeparator()) {
            out << u"---"_s;
            continue;
        }
        QString s = a->text();
        // A sub-menu reads as ">" plus its caption plus its own items in brackets, for example
        // ">Z(zoo)". The disabled mark wraps outermost, so a disabled bold item reads "[*x]".
        if (a->menu())
            s = u">"_s + s + u"("_s + describe(*a->menu()).join(u',') + u")"_s;
        if (a->font().bold())
            s = u"*"_s + s;
        if (!a->isEnabled())
            s = u"["_s + s + u"]"_s;
        out << s;
    }
    return out;
}
} // namespace

class tst_crkTools_menus : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // shortMenuCaption doubles each "&" so it is not taken as a mnemonic marker. It keeps up to 80
    // characters and cuts a longer text to 77 plus "...". In the emoji row the emoji sits at units
    // 76 and 77; a cut at 77 would keep half of the pair, so only the 76 "x" remain.
    void captions_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shortCaption");
        QTest::newRow("ampersands") << u"R&D && more&"_s << u"R&&D &&&& more&&"_s;
        QTest::newRow("80 stays") << QString(80, u'x') << QString(80, u'x');
        QTest::newRow("81 cut") << QString(81, u'x') << QString(77, u'x') + u"..."_s;
        const QString emoji = QString(76, u'x') + u"😀"_s + QString(10, u'y');
        QTest::newRow("no half pair") << emoji << QString(76, u'x') + u"..."_s;
    }

    void captions()
    {
        QFETCH(QString, text);
        QFETCH(QString, shortCaption);
        QCOMPARE(shortMenuCaption(text), shortCaption);
        QCOMPARE(escapeMenuCaption(u"a&&b"_s), u"a&&&&b"_s);
    }

    // Thirty tags t01 to t30 are created, and t03 gets true as the second argument. The call
    // returns 21, and the menu holds 22 entries: 21 tag items plus a last, disabled "... (Too many
    // items)". d[2] being "*t03" shows that the items keep the list order and that t03 is bold.
    void tagItems()
    {
        TDM dm;
        TIdList ids;
        for (int i = 1; i <= 30; ++i)
            ids << dm.newKW(u"t%1"_s.arg(i, 2, 10, QLatin1Char('0')), i == 3, false, 0, 0, 0, {});
        QMenu menu;
        QCOMPARE(AddMenuItemsTags(dm, ids, true, true, false, &menu, nullptr, 0, false), 21);
        const QStringList d = describe(menu);
        QCOMPARE(d.size(), 22);
        QCOMPARE(d.last(), u"[... (Too many items)]"_s);
        QCOMPARE(d[2], u"*t03"_s);

        QMenu small, parent;
        // The negative id -4 gives tag t04 as a disabled item, and the unknown id 999 is skipped,
        // so 3 items are returned. The parent menu receives the same items.
        QCOMPARE(AddMenuItemsTags(dm, {5, -4, 3, 999}, false, false, true, &small, &parent, 0, false), 3);
        QCOMPARE(describe(small), (QStringList {u"t03"_s, u"t05"_s, u"[t04]"_s})); // TopTags first
        QVERIFY(!small.actions().first()->icon().isNull()); // marked, not bold
        QCOMPARE(describe(parent), describe(small));
    }

    void clickRunsTheKindsHandler()
    {
        TDM dm;
        const TId t = dm.newKW(u"x"_s, false, false, 0, 0, 0, {});
        TId clicked = kNoId;
        // setTagMenuKind registers a pair of handlers for kind 3. Triggering an item built with
        // that kind calls the first handler with the tag's id. The kind is reset at the end so
        // later tests see no handler.
        setTagMenuKind(3, {[&](TId id) { clicked = id; }, {}});
        QMenu menu;
        AddMenuItemsTags(dm, {t}, false, true, false, &menu, nullptr, 3, false);
        menu.actions().first()->trigger();
        QCOMPARE(clicked, t);
        setTagMenuKind(3, {});
    }

    void letters()
    {
        // getA2ZLetters gives the letters of one group, here "a;ä", and "?" for an index out of
        // range. normalizeMenuLetters drops ";" and orders the letters: "ab;ä" becomes "aäb".
        QCOMPARE(getA2ZLetters(1, 26), u"a;ä"_s);
        QCOMPARE(getA2ZLetters(99, 26), u"?"_s);
        QVERIFY(!getA2ZLetters(1, 12).isEmpty());
        QVERIFY(getA2ZLetters(1, 12) != u"?"_s);
        QCOMPARE(normalizeMenuLetters(u"ab;ä"_s), u"aäb"_s);
        QCOMPARE(normalizeMenuLetters(u"bBa;"_s).toLower(), u"abb"_s);
    }

    void letterGroups()
    {
        TDM dm;
        StoreBuilder sb(dm);
        sb.bm(u"http://1/"_s, {u"yak"_s, u"Yeti"_s, u"zoo"_s, u"R&B"_s});
        TFilterCycleOptions o;
        o.recountTotals = true;
        dm.runFilterCycle(o);
        QMenu menu;
        // Titles are matched by first letter in any case, so "yak" and "Yeti" come under y, "zoo"
        // under z, and none under x. A separator precedes each letter group, so three separators
        // come before the 3 counted items.
        QCOMPARE(AddMenuItemsA2Z(dm, u"xyz"_s, false, &menu, nullptr, 0, 1, true, false, {true, false}), 3);
        QCOMPARE(describe(menu), (QStringList {u"---"_s, u"---"_s, u"yak"_s, u"Yeti"_s, u"---"_s, u"zoo"_s}));

        QMenu columns;
        AddMenuItemsA2Z(dm, u"xyz"_s, false, &columns, nullptr, 0, 1, true, false, {true, true});
        // With the second option set, the z group becomes a sub-menu named "Z".
        QCOMPARE(describe(columns), (QStringList {u"---"_s, u"---"_s, u"yak"_s, u"Yeti"_s, u">Z(zoo)"_s}));

        QMenu rest;
        // With true as the third argument, only tags that match none of the letters are listed:
        // "R&B", shown with its "&" doubled.
        QCOMPARE(AddMenuItemsA2Z(dm, u"xyz"_s, true, &rest, nullptr, 0, 1, true, false, {}), 1);
        QCOMPARE(describe(rest), (QStringList {u"---"_s, u"R&&B"_s}));
        // Without a menu: one per letter, or one for the rest.
        QCOMPARE(AddMenuItemsA2Z(dm, u"xyz"_s, false, nullptr, nullptr, 4, 1, true, false, {}), 3);
        QCOMPARE(AddMenuItemsA2Z(dm, u"xyz"_s, true, nullptr, nullptr, 4, 1, true, false, {}), 1);

        // Kinds 1 and 2 disable what the target lists already.
        setTagMenuKind(1, {{}, [&](TId id) { return dm.KW(id).title == u"yak"_s; }});
        QMenu props;
        AddMenuItemsA2Z(dm, u"y"_s, false, &props, nullptr, 1, 0, false, false, {false, false});
        QCOMPARE(describe(props), (QStringList {u"---"_s, u"[yak]"_s, u"Yeti"_s}));
        setTagMenuKind(1, {});
    }
};

QTEST_MAIN(tst_crkTools_menus)
#include "tst_crkTools_menus.moc"
