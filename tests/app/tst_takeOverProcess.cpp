// Two processes: this test runs the first instance with the real single-instance service and starts the built
// program as the second one, as a browser does for a bookmarklet.
#include "app/crkApp.h"
#include "mainwin/crkMain.h"
#include "mainwin/crkProps.h"
#include "platform/zbtPlatform.h"
#include "support/zbtTestSupport.h"

#include <QDeadlineTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

class tst_takeOverProcess : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void silentCommandWhileDialogOpenThenExit();

private:
    // Starts the program with one parameter and waits for it to end while this process keeps serving.
    bool secondStart(const QString &param);

    QTemporaryDir m_dir;
    QProcessEnvironment m_env;
};

// Starts the built program with the test environment and one argument, and gives false if it has
// not started within 10 s. It then polls for up to 20 s with qWait, so this process keeps handling
// events while it waits. The result is true only for a normal exit with code 0.
bool tst_takeOverProcess::secondStart(const QString &param)
{
    QProcess p;
    p.setProcessEnvironment(m_env);
    p.start(QStringLiteral(ZBT_ZORBITH), {param});
    if (!p.waitForStarted(10000))
        return false;
    // Not waitForFinished: the hand-over needs this process's event loop.
    QDeadlineTimer deadline(20000);
    while (p.state() != QProcess::NotRunning && !deadline.hasExpired())
        QTest::qWait(10);
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Builds private runtime and data folders, then seeds a data file with one bookmark. A silent
// command from a second process, arriving while the new-bookmark dialog is open, must not change
// the typed fields and must not store anything. After OK there are two bookmarks. A later silent
// command is stored, and after Ende the file holds three.
void tst_takeOverProcess::silentCommandWhileDialogOpenThenExit()
{
    QVERIFY(m_dir.isValid());
    const QString run = m_dir.filePath(u"run"_s);
    QVERIFY(QDir().mkpath(run));
    QFile::setPermissions(run, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(run));
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir.filePath(u"xdg"_s)));
    // The environment is copied after both qputenv calls, so the second process uses the same
    // runtime and data folders as this one.
    m_env = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the second process start without a display.
    m_env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    const QString data = m_dir.filePath(u"bookmarks.xzbt"_s);
    {
        TDM seed;
        StoreBuilder b(seed);
        b.bm(u"https://one.example/"_s, {u"a"_s}, u"One"_s);
        QVERIFY(seed.xmlSaveData(false, data).ok);
    }
    const QString ini = m_dir.filePath(u"Zorbith.ini"_s);
    // The ini disables ShowAtStart and names the seeded file as lastLoadedFile; its lines end in
    // CR LF.
    QVERIFY(writeWholeFile(ini, "[Preferences]\r\nShowAtStart=False\r\nlastLoadedFile=" + data.toUtf8() + "\r\n"));

    TestHooks hooks;
    TDM dm;
    TPlatform platform = makeSystemPlatform();
    TAppEnvironment env;
    env.params = {u"-ini"_s, ini};
    env.showSplash = false;
    TfrmApp app(dm, platform, env);
    QVERIFY(app.FormCreate());
    TfrmMain *main = app.mainForm();
    QVERIFY(main);
    TfrmBMprops *dlg = main->frmBMprops();

    bool checked = false;
    auto *poll = new QTimer(this);
    poll->setInterval(10);
    // Triggering Actn_NewBM runs the dialog modally, so this 10 ms timer does the checks inside
    // that loop. It acts only once the dialog is the active modal widget, then stops itself, so
    // the checks run once.
    connect(poll, &QTimer::timeout, this, [&] {
        if (!dlg->isVisible() || QApplication::activeModalWidget() != dlg)
            return;
        poll->stop();
        // The inner lambda lets a failing QVERIFY or QCOMPARE return from it alone. The OK click
        // below still runs, the dialog closes, and trigger() returns.
        [&] {
            auto *title = dlg->findChild<QLineEdit *>(u"Edit_Titel"_s);
            auto *url = dlg->findChild<QLineEdit *>(u"Edit_URL"_s);
            QTest::keyClicks(title, u"Typed by hand"_s);
            url->setText(u"https://typed.example/"_s);
            dlg->findChild<QPlainTextEdit *>(u"Memo_Kommentar"_s)->setPlainText(u"my words"_s);
            // A silent take-over arrives from a second process while the dialog is open.
            QVERIFY(secondStart(u"pzbt:%3Cto%20url=%22https://silent.example/%22%20title=%22S%22%20tags=%22%2Bz%22"
                                "%20silent=%22true%22/%3E"_s));
            QCOMPARE(title->text(), u"Typed by hand"_s);
            QCOMPARE(url->text(), u"https://typed.example/"_s);
            QCOMPARE(main->BMpropsData.mode, quint8(pmNewEmpty));
            QCOMPARE(dm.locateURL(u"https://silent.example/"_s), kNoId);
            QCOMPARE(dm.arrayLocateKWinKWs(u"z"_s), kNoId);
            QVERIFY(dlg->isVisible());
            checked = true;
        }();
        dlg->findChild<QPushButton *>(u"Bttn_OK"_s)->click();
        // If OK did not close the dialog, reject still ends the modal loop.
        if (dlg->isVisible())
            dlg->reject();
    });
    poll->start();
    main->Actn_NewBM->trigger();
    // checked is set only when every check inside the dialog has passed.
    QVERIFY(checked);
    const TId typed = dm.locateURL(u"https://typed.example/"_s);
    QVERIFY(typed > 0);
    QCOMPARE(dm.BM(typed).title, u"Typed by hand"_s);
    QCOMPARE(dm.BM(typed).comment, u"my words"_s);
    QCOMPARE(dm.countActiveBMs(), 2);

    // Now commands are accepted again: the same kind of command is stored silently.
    QVERIFY(secondStart(u"pzbt:%3Cto%20url=%22https://h.example/p?x=1&y=2%22%20title=%22Caf%C3%A9%22%20"
                        "tags=%22a+b%22%20silent=%22true%22/%3E"_s));
    // QTRY_VERIFY keeps processing events until the command handed over by the second process has
    // been stored.
    QTRY_VERIFY(dm.locateURL(u"https://h.example/p?x=1&y=2"_s) > 0);
    app.Ende();
    QVERIFY(app.terminating());
    TDM saved;
    // A fresh TDM loads what Ende saved. The percent-encoded "Caf%C3%A9" must come back as the
    // title "Café".
    QVERIFY(saved.xmlLoadData(true, data, kNoId).ok());
    QCOMPARE(saved.countActiveBMs(), 3);
    const TId cafe = saved.locateURL(u"https://h.example/p?x=1&y=2"_s);
    QVERIFY(cafe > 0);
    QCOMPARE(saved.BM(cafe).title, u"Café"_s);
    QCOMPARE(saved.BM(saved.locateURL(u"https://typed.example/"_s)).title, u"Typed by hand"_s);
}

QTEST_MAIN(tst_takeOverProcess)
#include "tst_takeOverProcess.moc"
