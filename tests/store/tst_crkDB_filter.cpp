// Filter engine: normal form, set editing, queries, the tag filter per keyset, follow and the history.
#include "zbtTestSupport.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A store with tags named by single words; "R" is the recycle-bin tag.
struct Fx
{
    // dm must be declared before sb, because members are built in declaration order and sb is
    // built from dm.
    TDM dm;
    StoreBuilder sb {dm};

    // Repeated names yield the same id. The tests rely on this when they create tags first and
    // name them again in filter strings.
    TId t(const QString &name)
    {
        if (name == u"R"_s) {
            const TId bin = dm.recBinIDnoCreate();
            // recBinIDnoCreate gives kNoId when no bin tag exists yet; only then is one created.
            return bin != kNoId ? bin : dm.newKW(u"R"_s, true, true, 0, 0, 0, {});
        }
        return sb.tag(name);
    }
    // Empty parts are skipped, so an empty description gives an empty list.
    TIdList tags(const QString &desc)
    {
        TIdList ids;
        for (const QString &n : desc.split(u' ', Qt::SkipEmptyParts))
            ids << t(n);
        return ids;
    }
    // An empty description gives the keyset with no tags.
    TId ks(const QString &desc) { return dm.newKS(tags(desc)); }
    // "x |y |z !w": AND x, OR y and z, NOT w, added through setTagAsFilterTag as the tags frames do.
    void filter(const QString &desc)
    {
        // Starts from the empty set, so each call describes the whole filter rather than adding to
        // the previous one.
        dm.setAktFilterSet(dm.emptyTagSet, true);
        for (const QString &tok : desc.split(u' ', Qt::SkipEmptyParts)) {
            // The first character picks the group and is cut off before the tag is looked up.
            if (tok.startsWith(u'|'))
                dm.setTagAsFilterTag(t(tok.mid(1)), false, TFilterGroup::Or, -1);
            else if (tok.startsWith(u'!'))
                dm.setTagAsFilterTag(t(tok.mid(1)), false, TFilterGroup::Not, -1);
            else
                dm.setTagAsFilterTag(t(tok), false, TFilterGroup::And, -1);
        }
    }
    // Rows as text: "A:x", "A*:x" (singleOR), "A-:x" (partly), "O:y,z", "N:w".
    QString dump(const TtagZset &set) const
    {
        // Ids outside the tag slots are printed as numbers, so a stale id shows up in a failed
        // comparison.
        QStringList out;
        for (const TfilterZeile &z : set.rows) {
            QStringList names;
            for (TId id : z.tags)
                names << (id >= 1 && id < dm.countKWslots() ? dm.KW(id).title : QString::number(id));
            // Any group other than And or Or prints as N.
            QString g = z.group == TFilterGroup::And ? u"A"_s : z.group == TFilterGroup::Or ? u"O"_s : u"N"_s;
            if (z.singleOR)
                g += u'*';
            if (z.partly)
                g += u'-';
            out << g + u':' + names.join(u',');
        }
        return out.join(u' ');
    }
    // Builds a row directly, without normalisation, for tests that feed raw rows to normalizeTZS
    // or compare sets.
    TfilterZeile row(TFilterGroup g, const QString &desc, bool singleOR = false, bool partly = false)
    {
        TfilterZeile z;
        z.group = g;
        z.tags = tags(desc);
        z.singleOR = singleOR;
        z.partly = partly;
        return z;
    }
};

} // namespace

class tst_crkDB_filter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { QTest::failOnWarning(QRegularExpression(u".*"_s)); }

    // ---- the tag filter per keyset ----

    void keysetFilter_data()
    {
        // Each row gives a filter string, one keyset, and the expected passesTagFilter and
        // assocPass for that keyset.
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("keyset");
        QTest::addColumn<bool>("pass");
        QTest::addColumn<bool>("assoc");
        // AND x, OR (y, z), NOT w.
        QTest::newRow("xz passes") << u"x |y |z !w"_s << u"x z"_s << true << false;
        // The keyset holds the NOT tag w, so it fails even though x and z match.
        QTest::newRow("xzw fails") << u"x |y |z !w"_s << u"x z w"_s << false << true;
        // The keyset has x but neither OR tag.
        QTest::newRow("x fails, no assoc") << u"x |y |z !w"_s << u"x"_s << false << false;
        QTest::newRow("xw fails, assoc") << u"x |y |z !w"_s << u"x w"_s << false << true;
        QTest::newRow("xyw assoc via NOT held") << u"x |y |z !w"_s << u"x y w"_s << false << true;
        // Without an OR row assocPass is the pass result.
        QTest::newRow("AND NOT pass") << u"x !w"_s << u"x"_s << true << true;
        QTest::newRow("AND NOT fail") << u"x !w"_s << u"x w"_s << false << false;
        QTest::newRow("AND missing") << u"x y"_s << u"x"_s << false << false;
        // A single OR tag is evaluated as AND; its row is the OR row for assocPass.
        QTest::newRow("single OR held") << u"|y"_s << u"y"_s << true << true;
        QTest::newRow("single OR missing") << u"|y"_s << u"x"_s << false << true;
        QTest::newRow("AND + single OR") << u"x |y"_s << u"x"_s << false << true;
        QTest::newRow("AND + single OR, x missing") << u"x |y"_s << u"y"_s << false << false;
        // Only OR rows: assocPass is set on every keyset.
        QTest::newRow("only OR hit") << u"|y |z"_s << u"z"_s << true << true;
        QTest::newRow("only OR miss") << u"|y |z"_s << u"x"_s << false << true;
        // A keyset holding the bin tag fails even though y matches the OR row.
        QTest::newRow("only OR, recycle bin") << u"|y |z"_s << u"y R"_s << false << true;
        // Empty filter; the recycle bin.
        QTest::newRow("empty filter") << u""_s << u"x"_s << true << true;
        QTest::newRow("empty filter, root") << u""_s << u""_s << true << true;
        // An empty filter still keeps recycle-bin keysets out.
        QTest::newRow("empty filter, recycle bin") << u""_s << u"x R"_s << false << false;
        // A filter that names R shows only keysets holding the bin tag.
        QTest::newRow("recycle-bin view") << u"R"_s << u"x R"_s << true << true;
        QTest::newRow("recycle-bin view, outside") << u"R"_s << u"x"_s << false << false;
        QTest::newRow("AND x, recycle bin") << u"x"_s << u"x R"_s << false << false;
        // A NOT row does not stop the bin view: "y R" lacks x and passes.
        QTest::newRow("NOT R in the view") << u"R !x"_s << u"y R"_s << true << true;
    }
    void keysetFilter()
    {
        QFETCH(QString, filter);
        QFETCH(QString, keyset);
        QFETCH(bool, pass);
        QFETCH(bool, assoc);
        Fx f;
        // Creates the bin tag before any other tag in every row, whether or not the row uses R.
        f.t(u"R"_s);
        const TId ks = f.ks(keyset);
        f.filter(filter);
        // Returns how many keysets passed. Each row expects 1 exactly when the keyset under test
        // passes.
        const int n = f.dm.filterDBarrayKSsByFilterSet();
        QCOMPARE(f.dm.KS(ks).passesTagFilter, pass);
        QCOMPARE(f.dm.KS(ks).assocPass, assoc);
        QCOMPARE(n, pass ? 1 : 0);
    }

    void keysetFilterSkipsInactiveAndEmptyRows()
    {
        Fx f;
        const TId ks1 = f.ks(u"x"_s);
        const TId ks2 = f.ks(u"y"_s);
        // An inactive keyset is skipped: its flag keeps the true set below although it lacks x,
        // and it is not counted.
        f.dm.setKSactive(ks2, false);
        f.dm.KSw(ks2).passesTagFilter = true; // left alone
        TtagZset set;
        set.rows << TfilterZeile {} << f.row(TFilterGroup::And, u"x"_s);
        f.dm.currentFilterSet = set; // not normalised: the empty row is ignored by the evaluation too
        QCOMPARE(f.dm.filterDBarrayKSsByFilterSet(), 1);
        QVERIFY(f.dm.KS(ks1).passesTagFilter);
        QVERIFY(f.dm.KS(ks2).passesTagFilter);
    }

    void propsTabTagFilter()
    {
        Fx f;
        const TId a = f.ks(u"x"_s);
        const TId bin = f.ks(u"x R"_s);
        f.filter(u"y"_s);
        f.dm.filterDBarrayKSsByFilterSet();
        QVERIFY(!f.dm.KS(a).passesTagFilter);
        // After this call the keyset with x counts as passing although filter y rejected it. The
        // keyset holding the bin tag still does not pass.
        f.dm.setKSassocToFilterKWsForDTF();
        QVERIFY(f.dm.KS(a).passesTagFilter);
        QVERIFY(!f.dm.KS(bin).passesTagFilter);
    }

    // ---- normal form and set editing ----

    void normalize_data()
    {
        QTest::addColumn<QString>("ops");
        QTest::addColumn<QString>("rows");
        // Counts of AND, OR and NOT rows, then 1 if the set is complex.
        QTest::addColumn<QList<int>>("counts"); // and, or, not, complex
        // Two OR tags become one OR row, which makes the set complex.
        QTest::newRow("B as OR to single-OR A") << u"|a |b"_s << u"O:a,b"_s << QList<int> {0, 2, 0, 1};
        QTest::newRow("same tag twice as AND") << u"a a"_s << u"A:a"_s << QList<int> {1, 0, 0, 0};
        // A lone OR tag becomes an AND row flagged singleOR (A*).
        QTest::newRow("single OR") << u"|a"_s << u"A*:a"_s << QList<int> {1, 0, 0, 0};
        // Rows come out as AND rows, then the OR row, then NOT rows, whatever order they were
        // added in.
        QTest::newRow("order of groups") << u"!w |z x |y"_s << u"A:x O:y,z N:w"_s << QList<int> {1, 2, 1, 1};
        // Each AND tag gets its own row, sorted by ascending tag id.
        QTest::newRow("AND ascending") << u"c a b"_s << u"A:a A:b A:c"_s << QList<int> {3, 0, 0, 0};
        QTest::newRow("OR tag twice") << u"|a |b |b"_s << u"O:a,b"_s << QList<int> {0, 2, 0, 1};
        QTest::newRow("NOT twice") << u"!a !a"_s << u"N:a"_s << QList<int> {0, 0, 1, 1};
        // The single-OR row sorts among the AND rows by tag id.
        QTest::newRow("AND and single OR") << u"b |a"_s << u"A*:a A:b"_s << QList<int> {2, 0, 0, 0};
    }
    void normalize()
    {
        QFETCH(QString, ops);
        QFETCH(QString, rows);
        QFETCH(QList<int>, counts);
        Fx f;
        // Creating the tags up front makes ids ascend with the names, so id order reads as
        // alphabetical in the dumps.
        f.tags(u"a b c w x y z"_s); // ids in this order
        f.dm.filterChanged = false;
        f.filter(ops);
        // Any change made through setTagAsFilterTag sets filterChanged.
        QVERIFY(f.dm.filterChanged);
        QCOMPARE(f.dump(f.dm.currentFilterSet), rows);
        const TtagZset &s = f.dm.currentFilterSet;
        QCOMPARE((QList<int> {s.andCount, s.orCount, s.notCount, s.complex ? 1 : 0}), counts);
        // Whatever name it had, the live filter set carries kActiveFilterSetName after the change.
        QCOMPARE(s.name, kActiveFilterSetName);
    }

    void normalizeRows_data()
    {
        QTest::addColumn<int>("which");
        QTest::addColumn<QString>("rows");
        // Both OR rows merge into one row with all four tags in ascending id order.
        QTest::newRow("two OR rows merge") << 0 << u"O:a,b,c,d"_s;
        // "a a" shrinks to one tag and leaves no row at all.
        QTest::newRow("OR row shrinking to one tag forms no row") << 1 << u""_s;
        // Rows flagged partly are placed before the others.
        QTest::newRow("partly rows first") << 2 << u"A-:b A:a"_s;
        // The lone OR row becomes A* and the singleOR flag given to a is cleared.
        QTest::newRow("single-OR flag of the last one") << 3 << u"A:a A*:b"_s;
        // The empty row is dropped; the NOT row survives.
        QTest::newRow("rows without tags dropped") << 4 << u"N:a"_s;
    }
    void normalizeRows()
    {
        QFETCH(int, which);
        QFETCH(QString, rows);
        Fx f;
        f.tags(u"a b c d"_s);
        TtagZset set;
        set.kind = TZSKind::Assign;
        set.name = u"keep"_s;
        switch (which) {
        case 0:
            set.rows << f.row(TFilterGroup::Or, u"c d"_s) << f.row(TFilterGroup::Or, u"b a"_s);
            break;
        case 1:
            set.rows << f.row(TFilterGroup::Or, u"a a"_s);
            break;
        case 2:
            set.rows << f.row(TFilterGroup::And, u"a"_s) << f.row(TFilterGroup::And, u"b"_s, false, true);
            break;
        case 3:
            set.rows << f.row(TFilterGroup::And, u"a"_s, true) << f.row(TFilterGroup::Or, u"b"_s);
            break;
        case 4:
            set.rows << TfilterZeile {} << f.row(TFilterGroup::Not, u"a"_s);
            break;
        }
        // normalizeTZS keeps kind and name; only the rows change.
        f.dm.normalizeTZS(set);
        QCOMPARE(f.dump(set), rows);
        QCOMPARE(set.kind, TZSKind::Assign);
        QCOMPARE(set.name, u"keep"_s);
        // Normalising again changes nothing.
        TtagZset again = set;
        f.dm.normalizeTZS(again);
        QCOMPARE(f.dump(again), rows);
    }

    void recycleBinFlag()
    {
        Fx f;
        f.filter(u"R x"_s);
        // containsRecBinTag is set only when R is a positive filter tag, not when it is negated.
        QVERIFY(f.dm.currentFilterSet.containsRecBinTag);
        f.filter(u"!R x"_s);
        QVERIFY(!f.dm.currentFilterSet.containsRecBinTag);
    }

    void rowEditing_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("rows");
        // Row indexes count the normalised rows: AND x, OR y,z, NOT w.
        QTest::newRow("remove row 0") << u"x |y |z !w"_s << u"row 0"_s << u"O:y,z N:w"_s;
        // An index past the end removes the last row, here NOT w.
        QTest::newRow("remove past the end") << u"x |y |z !w"_s << u"row 9"_s << u"A:x O:y,z"_s;
        // A negative index removes nothing.
        QTest::newRow("remove negative") << u"x"_s << u"row -1"_s << u"A:x"_s;
        // Removing z leaves y alone in the OR row, so it becomes a single-OR AND row.
        QTest::newRow("tag from OR row") << u"x |y |z"_s << u"tag 1 z"_s << u"A:x A*:y"_s;
        // Removing a row's only tag removes the row.
        QTest::newRow("only tag of a row") << u"x |y |z"_s << u"tag 0 x"_s << u"O:y,z"_s;
        QTest::newRow("tag not in row") << u"x y"_s << u"tag 0 y"_s << u"A:x A:y"_s;
        // The numbers 1, 2 and 3 remove all AND, OR and NOT rows. The single-OR row y is not taken
        // as part of the AND group.
        QTest::newRow("group AND") << u"x |y !w"_s << u"group 1"_s << u"A*:y N:w"_s;
        QTest::newRow("group OR") << u"x |y |z !w"_s << u"group 2"_s << u"A:x N:w"_s;
        QTest::newRow("group OR single") << u"x |y !w"_s << u"group 2"_s << u"A:x N:w"_s;
        QTest::newRow("group NOT") << u"x |y |z !w"_s << u"group 3"_s << u"A:x O:y,z"_s;
        // A second OR tag turns the single-OR y back into an OR row shared with z.
        QTest::newRow("then OR goes to single OR") << u"x |y"_s << u"or z"_s << u"A:x O:y,z"_s;
        // With the second argument true, w replaces the whole filter.
        QTest::newRow("onlyTag") << u"x |y |z"_s << u"only w"_s << u"A:w"_s;
        // setTagsAsFilterSet replaces the filter with the given tags.
        QTest::newRow("tags as filter") << u"x |y |z"_s << u"set a x"_s << u"A:a A:x"_s;
        // With drop set, given tags already in the filter (x) are left out, and y, which was not
        // given, is gone too.
        QTest::newRow("tags as filter, drop present") << u"x y"_s << u"drop a x"_s << u"A:a"_s;
        // For a complex filter the drop request has no effect.
        QTest::newRow("drop ignored when complex") << u"x !y"_s << u"drop a x"_s << u"A:a A:x"_s;
        // setKSasRoot replaces the filter with the keyset's tags.
        QTest::newRow("keyset as root") << u"x !w"_s << u"root a x"_s << u"A:a A:x"_s;
    }
    void rowEditing()
    {
        QFETCH(QString, start);
        QFETCH(QString, op);
        QFETCH(QString, rows);
        Fx f;
        f.tags(u"a w x y z"_s);
        f.filter(start);
        f.dm.filterChanged = false;
        const QStringList p = op.split(u' ');
        // The first word picks the call; the rest gives its index or tag names.
        if (p[0] == u"row"_s)
            f.dm.removeZeileFromFilterTZS(p[1].toInt());
        else if (p[0] == u"tag"_s)
            f.dm.removeTagFromFilterTZSzeile(p[1].toInt(), f.t(p[2]));
        else if (p[0] == u"group"_s)
            f.dm.removeTagGroupFromFilterTZS(p[1].toInt());
        else if (p[0] == u"or"_s)
            f.dm.setTagAsFilterTag(f.t(p[1]), false, TFilterGroup::Or, -1);
        else if (p[0] == u"only"_s)
            f.dm.setTagAsFilterTag(f.t(p[1]), true, TFilterGroup::And, -1);
        else if (p[0] == u"set"_s || p[0] == u"drop"_s)
            f.dm.setTagsAsFilterSet(f.tags(p.mid(1).join(u' ')), p[0] == u"drop"_s);
        else if (p[0] == u"root"_s)
            f.dm.setKSasRoot(f.ks(p.mid(1).join(u' ')), false);
        QCOMPARE(f.dump(f.dm.currentFilterSet), rows);
        // A call that changes nothing (bad index, tag not in the row) leaves filterChanged alone.
        QCOMPARE(f.dm.filterChanged, op != u"row -1"_s && op != u"tag 0 y"_s);
    }

    void assignAndSelectSets()
    {
        Fx f;
        const TIdList t = f.tags(u"a b c"_s);
        f.dm.filterChanged = false;
        f.dm.setTagAsAssignedTag(t[1], false, false);
        // The third argument true marks the row partly, which sorts it before b.
        f.dm.setTagAsAssignedTag(t[0], false, true);
        QCOMPARE(f.dump(f.dm.currentAssignSet), u"A-:a A:b"_s);
        f.dm.setTagAsSelectedTag(t[2], false);
        // The second argument true replaces the select set, so c is gone.
        f.dm.setTagAsSelectedTag(t[0], true);
        QCOMPARE(f.dump(f.dm.currentSelectSet), u"A:a"_s);
        f.dm.removeZeileFromAssignTZS(0);
        QCOMPARE(f.dump(f.dm.currentAssignSet), u"A:b"_s);
        f.dm.removeZeileFromSelectTZS(0);
        QVERIFY(f.dm.currentSelectSet.rows.isEmpty());
        // Changes to the assign and select sets never touch filterChanged.
        QVERIFY(!f.dm.filterChanged);
        // Invalid tags add no row.
        f.dm.setTagAsAssignedTag(0, false, false);
        QCOMPARE(f.dump(f.dm.currentAssignSet), u"A:b"_s);
    }

    // ---- queries ----

    void queries()
    {
        Fx f;
        const TIdList t = f.tags(u"x y z w"_s);
        f.filter(u"x |y |z !w"_s);
        // getFilterZeileORnr gives the index of the OR row, here 1, or -1 when there is none.
        QCOMPARE(TDM::getFilterZeileORnr(f.dm.currentFilterSet), 1);
        QVERIFY(TDM::checkTagIDinTagZset(t[3], f.dm.currentFilterSet));
        TIdList all;
        f.dm.getArrayFilterKWs(all);
        // getArrayFilterKWs lists every tag in row order, NOT tags included.
        QCOMPARE(all, (TIdList {t[0], t[1], t[2], t[3]}));
        QCOMPARE(f.dm.buildTZSstring(f.dm.currentFilterSet), u"x + (y OR z) + NOT w"_s);
        f.dm.currentFilterSet.complex = false;
        // setAktFilterTZSkomplex recomputes the flag from the rows, so the cleared flag comes
        // back.
        f.dm.setAktFilterTZSkomplex();
        QVERIFY(f.dm.currentFilterSet.complex);
        f.filter(u"x |y"_s);
        // The single-OR row y still counts for getFilterZeileORnr, yet the set is not complex.
        QCOMPARE(TDM::getFilterZeileORnr(f.dm.currentFilterSet), 1);
        f.dm.setAktFilterTZSkomplex();
        QVERIFY(!f.dm.currentFilterSet.complex);
        QCOMPARE(f.dm.buildTZSstring(f.dm.currentFilterSet), u"x + y"_s);
        f.filter(u"x"_s);
        QCOMPARE(TDM::getFilterZeileORnr(f.dm.currentFilterSet), -1);
    }

    void equalAndExisting()
    {
        Fx f;
        const TIdList t = f.tags(u"x y z"_s);
        TtagZset a;
        a.rows << f.row(TFilterGroup::And, u"y"_s) << f.row(TFilterGroup::And, u"x"_s, false, true);
        TtagZset b;
        b.rows << f.row(TFilterGroup::And, u"x"_s, true) << f.row(TFilterGroup::And, u"y"_s);
        // The rows are also listed in a different order, and the sets still compare equal.
        QVERIFY(TDM::FiltersetsEqual(a, b)); // partly and singleOR not compared
        b.rows << f.row(TFilterGroup::Not, u"z"_s);
        QVERIFY(!TDM::FiltersetsEqual(a, b));

        // Index 0 is a copy of b marked Deleted, index 1 a live copy, index 2 is a.
        f.dm.savedFilterSets << b << b << a;
        f.dm.savedFilterSets[0].kind = TZSKind::Deleted;
        f.filter(u"x y !z"_s);
        // The match at index 0 is skipped because that entry is Deleted.
        QCOMPARE(f.dm.checkFiltersetExists(), 1);
        f.filter(u"x"_s);
        QCOMPARE(f.dm.checkFiltersetExists(), -1);

        TtagZset as;
        as.kind = TZSKind::Assign;
        as.rows << f.row(TFilterGroup::And, u"x"_s) << f.row(TFilterGroup::And, u"z"_s);
        f.dm.savedAssignSets << as;
        f.dm.currentAssignSet.rows.clear();
        f.dm.currentAssignSet.rows << f.row(TFilterGroup::And, u"z"_s) << f.row(TFilterGroup::And, u"x"_s, false, true);
        // Normalised first (partly x, then z); only the first tag of each row is compared.
        QCOMPARE(f.dm.checkAssignSetExists(), 0);
        QCOMPARE(f.dump(f.dm.currentAssignSet), u"A-:x A:z"_s);
        f.dm.currentAssignSet.rows.removeLast();
        QCOMPARE(f.dm.checkAssignSetExists(), -1);
        // A Deleted saved assign set never matches, even with the same rows.
        f.dm.savedAssignSets[0].kind = TZSKind::Deleted;
        f.dm.currentAssignSet.rows << f.row(TFilterGroup::And, u"z"_s);
        QCOMPARE(f.dm.checkAssignSetExists(), -1);
        Q_UNUSED(t);
    }

    void tsNames_data()
    {
        QTest::addColumn<bool>("filterList");
        QTest::addColumn<QString>("newName");
        QTest::addColumn<QString>("ownName");
        QTest::addColumn<bool>("exists");
        // The set's own name in other case is not a clash, so a set can be renamed to a new
        // spelling.
        QTest::newRow("own name") << true << u"Work"_s << u"work"_s << false;
        QTest::newRow("live set name") << true << u"ACTIVEFILTERSET"_s << u""_s << true;
        // Names are compared without case: WORK clashes with Work.
        QTest::newRow("saved filter") << true << u"WORK"_s << u""_s << true;
        // Deleted entries still reserve their name.
        QTest::newRow("deleted entry counts") << true << u"old"_s << u""_s << true;
        // With filterList false only the assign list is searched, so Work in the filter list does
        // not count.
        QTest::newRow("other list") << false << u"work"_s << u""_s << false;
        QTest::newRow("assign list") << false << u"Mine"_s << u""_s << true;
        QTest::newRow("free") << true << u"new"_s << u""_s << false;
    }
    void tsNames()
    {
        QFETCH(bool, filterList);
        QFETCH(QString, newName);
        QFETCH(QString, ownName);
        QFETCH(bool, exists);
        TDM dm;
        TtagZset s;
        s.name = u"Work"_s;
        dm.savedFilterSets << s;
        s.name = u"Old"_s;
        s.kind = TZSKind::Deleted;
        dm.savedFilterSets << s;
        s.name = u"mine"_s;
        s.kind = TZSKind::Assign;
        dm.savedAssignSets << s;
        QCOMPARE(dm.checkTSnameExists(filterList, newName, ownName), exists);
    }

    void atHome()
    {
        Fx f;
        QVERIFY(f.dm.checkAtHome());
        // Search text of only spaces still counts as at home.
        f.dm.searchState.filterText = u"  "_s;
        QVERIFY(f.dm.checkAtHome());
        f.dm.searchState.filterText = u" a"_s;
        QVERIFY(!f.dm.checkAtHome());
        f.dm.searchState.filterText.clear();
        f.filter(u"x"_s);
        QVERIFY(!f.dm.checkAtHome());
    }

    // ---- follow ----

    void follow_data()
    {
        // Each string in selected is the tag list of one selected bookmark's keyset.
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("selected"); // keysets of the selected bookmarks
        QTest::addColumn<QString>("rows");
        QTest::addColumn<bool>("changed");
        // An empty filter is left as it is even though the selected keysets share a.
        QTest::newRow("empty filter changes nothing") << u""_s << QStringList {u"a b"_s, u"a c"_s} << u""_s << false;
        QTest::newRow("filter tags common") << u"a"_s << QStringList {u"a b"_s, u"a c"_s} << u"A:a"_s << false;
        // The filter becomes the tags common to all selected keysets.
        QTest::newRow("filter tag not common") << u"b"_s << QStringList {u"a b"_s, u"a c"_s} << u"A:a"_s << true;
        QTest::newRow("one keyset") << u"x"_s << QStringList {u"a b"_s} << u"A:a A:b"_s << true;
        // The root keyset shares no tag with anything, so the filter is emptied.
        QTest::newRow("root keyset selected") << u"a"_s << QStringList {u"a"_s, u""_s} << u""_s << true;
        QTest::newRow("nothing selected") << u"x"_s << QStringList {} << u"A:x"_s << false;
    }
    void follow()
    {
        QFETCH(QString, filter);
        QFETCH(QStringList, selected);
        QFETCH(QString, rows);
        QFETCH(bool, changed);
        Fx f;
        f.tags(u"a b c x"_s);
        // An unselected bookmark with x, so only selected bookmarks feed the common tags.
        f.sb.bm(u"http://unselected"_s, {u"x"_s});
        for (qsizetype i = 0; i < selected.size(); ++i) {
            // Each bookmark gets its own URL u0, u1, so they stay separate bookmarks.
            const TId bm = f.dm.newBM(kNoId, f.ks(selected[i]), u"t"_s, u"u"_s + QString::number(i), {}, 0, 0, 0, 0);
            f.dm.BMw(bm).isSelected = true;
        }
        f.filter(filter);
        f.dm.filterChanged = false;
        f.dm.followDone = false;
        QCOMPARE(f.dm.checkFollowPossible(), !selected.isEmpty());
        f.dm.FollowSelBMs();
        QCOMPARE(f.dump(f.dm.currentFilterSet), rows);
        QCOMPARE(f.dm.filterChanged, changed);
        // followDone is set even when the filter is unchanged. After that, following is no longer
        // possible until something resets the flag.
        QVERIFY(f.dm.followDone);
        QVERIFY(!f.dm.checkFollowPossible());
    }

    void commonTags()
    {
        Fx f;
        const TIdList t = f.tags(u"a b c"_s);
        const TId k1 = f.ks(u"a b"_s);
        const TId k2 = f.ks(u"b c a"_s);
        // The result lists the tags present in every given keyset, in ascending id order, and sets
        // their common flag.
        QCOMPARE(f.dm.getKSsCommonKWs({k1, k2}), (TIdList {t[0], t[1]}));
        QVERIFY(f.dm.KW(t[0]).common && f.dm.KW(t[1]).common && !f.dm.KW(t[2]).common);
        QCOMPARE(f.dm.getKSsCommonKWs({k2}), (TIdList {t[0], t[1], t[2]}));
        QCOMPARE(f.dm.getKSsCommonKWs({}), TIdList {});
        // Adding the keyset with no tags leaves nothing common, and the flags set by the earlier
        // calls are cleared.
        QCOMPARE(f.dm.getKSsCommonKWs({k1, f.ks(u""_s)}), TIdList {});
        QVERIFY(!f.dm.KW(t[0]).common);
    }

    // ---- history ----

    void historyPushAndStep()
    {
        Fx f;
        f.tags(u"a b c d"_s);
        QVERIFY(!f.dm.backEnabled && !f.dm.forwardEnabled);
        // Sets the offset before noting the filter, so the history entry can record it.
        auto push = [&f](const QString &desc, qint32 offset) {
            f.dm.currentScrollOffset = offset;
            f.filter(desc);
            f.dm.merkeFilterSet();
        };
        // History entries that have rows, newest first, joined with " | ".
        auto entries = [&f]() {
            QStringList e;
            for (const TbackFwdData &d : f.dm.backFwdHistory)
                if (!d.filterSet.rows.isEmpty())
                    e << f.dump(d.filterSet);
            return e.join(u" | "_s);
        };
        // The empty filter equals the empty entry 0: nothing is pushed.
        f.dm.merkeFilterSet();
        QCOMPARE(entries(), u""_s);
        push(u"a"_s, 10);
        QVERIFY(!f.dm.backEnabled); // entry 1 is an empty, unnamed entry
        push(u"b"_s, 20);
        QVERIFY(f.dm.backEnabled);
        push(u"c"_s, 30);
        QCOMPARE(entries(), u"A:c | A:b | A:a"_s);
        // Pushing the same filter again does nothing.
        f.dm.merkeFilterSet();
        QCOMPARE(entries(), u"A:c | A:b | A:a"_s);

        // Back twice: F1 with Forward enabled and Back disabled.
        QCOMPARE(f.dm.stepHistory(+1), 1);
        QCOMPARE(f.dump(f.dm.currentFilterSet), u"A:b"_s);
        QVERIFY(f.dm.backEnabled && f.dm.forwardEnabled);
        QCOMPARE(f.dm.stepHistory(+1), 2);
        QCOMPARE(f.dump(f.dm.currentFilterSet), u"A:a"_s);
        QVERIFY(!f.dm.backEnabled && f.dm.forwardEnabled);
        QCOMPARE(f.dm.currentFilterSet.name, kActiveFilterSetName);
        // A step is no push.
        QCOMPARE(entries(), u"A:c | A:b | A:a"_s);
        // The scroll offset noted while an older entry is shown does not touch entry 0.
        f.dm.noteListScrollOffset(77);
        QCOMPARE(f.dm.backFwdHistory[0].scrollOffset, 0);
        QCOMPARE(f.dm.currentScrollOffset, 77);

        // A new filter F4: history F4, F1 and older; F2 and F3 gone; Forward disabled.
        push(u"d"_s, 40);
        QCOMPARE(entries(), u"A:d | A:a"_s);
        QCOMPARE(f.dm.backFwdIndex, 0);
        QVERIFY(!f.dm.forwardEnabled);
        QVERIFY(f.dm.backEnabled);
        QCOMPARE(f.dm.backFwdHistory[1].scrollOffset, 40); // the offset when F4 was chosen, now with F1

        // Forward at the newest entry stays at 0.
        QCOMPARE(f.dm.stepHistory(-1), 0);
        QVERIFY(!f.dm.forwardEnabled);
        QVERIFY(f.dm.backEnabled);
        // Back at the oldest entry with rows stays disabled; entries without rows beyond it are not reached
        // through the button, and the index is clamped to 0..10.
        QCOMPARE(f.dm.stepHistory(+1), 1);
        QVERIFY(!f.dm.backEnabled);
        // The index is clamped to 10, the oldest entry, which has no rows.
        QCOMPARE(f.dm.stepHistory(+20), 10);
        QVERIFY(f.dm.currentFilterSet.rows.isEmpty());
        // Stepping forward past the newest entry stops at 0 and shows d again.
        QCOMPARE(f.dm.stepHistory(-20), 0);
        QCOMPARE(f.dump(f.dm.currentFilterSet), u"A:d"_s);

        // Entry 0 follows the list while it is shown.
        f.dm.noteListScrollOffset(5);
        QCOMPARE(f.dm.backFwdHistory[0].scrollOffset, 5);
    }

    void historyKeepsElevenEntries()
    {
        Fx f;
        QStringList names;
        // Pushes t0 to t13 as fourteen one-tag filters in turn.
        for (int i = 0; i < 14; ++i)
            names << u"t"_s + QString::number(i);
        f.tags(names.join(u' '));
        for (const QString &n : std::as_const(names)) {
            f.filter(n);
            f.dm.merkeFilterSet();
        }
        QCOMPARE(f.dump(f.dm.backFwdHistory[0].filterSet), u"A:t13"_s);
        // Only eleven entries are kept: entry 0 is t13 and entry 10 is t3, so t0 to t2 have fallen
        // off.
        QCOMPARE(f.dump(f.dm.backFwdHistory[10].filterSet), u"A:t3"_s);
        QVERIFY(f.dm.backEnabled);
        QCOMPARE(f.dm.stepHistory(+10), 10);
        QVERIFY(!f.dm.backEnabled);
        QCOMPARE(f.dump(f.dm.currentFilterSet), u"A:t3"_s);
    }

    void setAktFilterSetPushes()
    {
        Fx f;
        f.tags(u"a"_s);
        TtagZset s;
        s.name = u"saved"_s;
        s.rows << f.row(TFilterGroup::And, u"a"_s);
        f.dm.filterChanged = false;
        // With false the set is made current under kActiveFilterSetName and noted in the history.
        f.dm.setAktFilterSet(s, false);
        QVERIFY(f.dm.filterChanged);
        QCOMPARE(f.dm.currentFilterSet.name, kActiveFilterSetName);
        QCOMPARE(f.dump(f.dm.backFwdHistory[0].filterSet), u"A:a"_s);
        // With true the empty set becomes current without a new history entry, so entry 0 still
        // holds a.
        f.dm.setAktFilterSet(f.dm.emptyTagSet, true);
        QCOMPARE(f.dump(f.dm.backFwdHistory[0].filterSet), u"A:a"_s);
        QVERIFY(f.dm.currentFilterSet.rows.isEmpty());
    }
};

// Builds a main without a GUI application. The .moc include is needed because Q_OBJECT is declared
// in this .cpp.
QTEST_GUILESS_MAIN(tst_crkDB_filter)
#include "tst_crkDB_filter.moc"
