// The fuzz targets' seed corpora and every saved finding (tests/data/fuzz/<target>/) run through the same
// entry points, without libFuzzer, in the normal build.
#include "zbtFuzzTargets.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace Qt::StringLiterals;

class tst_fuzzreplay : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void inputs_data();
    void inputs();
    void cleanupTestCase() { ZbtFuzz::removeScratch(); }
};

// Builds one row per file under each target's corpus folder and findings folder, named
// "target/file" and carrying the target's index into kTargets with the file's path; a folder that
// does not exist adds no rows, and name order keeps row order stable between runs.
void tst_fuzzreplay::inputs_data()
{
    QTest::addColumn<int>("target");
    QTest::addColumn<QString>("path");
    int rows = 0;
    for (int i = 0; i < int(std::size(ZbtFuzz::kTargets)); ++i) {
        const QString name = QString::fromLatin1(ZbtFuzz::kTargets[i].name);
        for (const QString &root : {QStringLiteral(ZBT_FUZZ_CORPUS_DIR), QStringLiteral(ZBT_FUZZ_FINDINGS_DIR)}) {
            const QDir dir(root + u'/' + name);
            for (const QString &f : dir.entryList(QDir::Files, QDir::Name)) {
                QTest::newRow(qPrintable(name + u'/' + f)) << i << dir.filePath(f);
                ++rows;
            }
        }
    }
    QVERIFY2(rows >= int(std::size(ZbtFuzz::kTargets)), "every target has a seed corpus");
}

// Hands the file's whole content, empty or not, to the target's run entry point; a non-empty
// returned string fails the row and is shown as its message.
void tst_fuzzreplay::inputs()
{
    QFETCH(int, target);
    QFETCH(QString, path);
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    const QString why
        = ZbtFuzz::kTargets[target].run(reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size()));
    QVERIFY2(why.isEmpty(), qPrintable(why));
}

QTEST_GUILESS_MAIN(tst_fuzzreplay)
#include "tst_fuzzreplay.moc"
