// zbt bookmarklets, run as users run it: no display, the template and logo found beside the binary.
#include "zbtTestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
ProgramRun zbt(const QStringList &args)
{
    return runProgram(QStringLiteral(ZBT_BIN), args);
}

// Returns an empty string when the file cannot be opened or does not begin with the bytes FF FE,
// the UTF-16 little-endian byte order mark; the check keeps a page written in another encoding
// from passing as text.
QString pageText(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray b = f.readAll();
    if (!b.startsWith("\xFF\xFE"))
        return {};
    // Decodes everything after the two mark bytes as UTF-16 code units, so 22 bytes in all give
    // (22 - 2) / 2 = 10 units; an odd trailing byte is dropped by the integer division.
    return QString::fromUtf16(reinterpret_cast<const char16_t *>(b.constData() + 2), (b.size() - 2) / 2);
}
} // namespace

class tst_zbtBookmarklets : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

private Q_SLOTS:
    // The page is written into a subdirectory, and the logo is expected to be copied beside the
    // page there rather than beside the binary or the working directory.
    void basicPage()
    {
        const QString out = m_dir.filePath(u"a/page.htm"_s);
        // The target directory has to exist beforehand: the "unwritable target" row of errors
        // shows that a missing directory makes the command fail with exit code 1.
        QDir().mkpath(m_dir.filePath(u"a"_s));
        qunsetenv("DISPLAY");
        const ProgramRun r = zbt({u"bookmarklets"_s, out});
        QCOMPARE(r.err, QString());
        QCOMPARE(r.code, 0);
        const QString page = pageText(out);
        QVERIFY(page.contains(u"\r\n</tBody></table>\r\n"_s));
        // Nine links make up the page when the settings add no rows of their own.
        QCOMPARE(page.count(u"<A HREF="_s), 9);
        QVERIFY(!page.contains(u"&nbsp;"_s)); // no separator without user rows
        QVERIFY(QFileInfo(m_dir.filePath(u"a/zbtLogo50.gif"_s)).size() > 0);
    }

    // Adds one SM row and one TO row through the settings file, so the link count rises from 9 to
    // 11.
    void userRowsFromSettings()
    {
        const QString ini = m_dir.filePath(u"Zorbith.ini"_s);
        QVERIFY(writeWholeFile(ini,
            "[Preferences]\r\nShowAtStart=True\r\n[Bookmarklets]\r\nSM1Title=News only\r\nSM1Tags=news\r\n"
            "TO1Title=TO (+a+b)\r\nTO1Tags=a+b\r\nTO1AddTags=True\r\nTO1Silent=True\r\n"));
        // Taken before the run so the file can be compared afterwards byte for byte.
        const QByteArray before = readWholeFile(ini).toUtf8();
        const QString out = m_dir.filePath(u"rows.htm"_s);
        const ProgramRun r = zbt({u"bookmarklets"_s, out, u"-ini"_s, ini});
        QCOMPARE(r.code, 0);
        const QString page = pageText(out);
        QCOMPARE(page.count(u"<A HREF="_s), 11);
        QCOMPARE(page.count(u"&nbsp;"_s), 4); // two separator rows
        QVERIFY(page.contains(u"<sm%20%20tags=%22news%22%20/>';\">News only</A>"_s));
        // The "+" signs of the TO1Tags value appear percent-encoded as %2B inside the link, and
        // TO1Silent shows up as silent=%22True%22.
        QVERIFY(page.contains(u"silent=%22True%22%20tags=%22%2Ba%2Bb%22%20/>';\">TO (+a+b)</A>"_s));
        QCOMPARE(readWholeFile(ini).toUtf8(), before); // only read
    }

    void errors_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        // A missing target is a usage error with exit code 2; a missing settings file or an
        // unwritable page gives 1.
        QTest::newRow("no target") << QStringList {u"bookmarklets"_s} << 2 << u"usage: zbt bookmarklets"_s;
        QTest::newRow("missing settings") << QStringList {u"bookmarklets"_s, u"x.htm"_s, u"-ini"_s,
            u"/nonexistent/z.ini"_s} << 1 << u"file not found"_s;
        QTest::newRow("unwritable target") << QStringList {u"bookmarklets"_s, u"/nonexistent/dir/p.htm"_s} << 1
                                           << u"Could not write the bookmarklets page"_s;
    }
    void errors()
    {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        QFETCH(QString, message);
        const ProgramRun r = zbt(args);
        QCOMPARE(r.code, code);
        // On failure the whole standard error of the run is printed, which shows which message was
        // given instead.
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
    }
};

QTEST_GUILESS_MAIN(tst_zbtBookmarklets)
#include "tst_zbtBookmarklets.moc"
