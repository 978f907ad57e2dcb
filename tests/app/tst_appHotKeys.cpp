// The application's global hot keys with fake platform services: registered from the options, each key its
// action, released at the end.
#include "app/crkApp.h"
#include "base/zbtOptions.h"
#include "support/zbtFakePlatform.h"
#include "support/zbtTestSupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// Each test gets a fresh temporary folder, hooks, message sink, platform and data module from
// init. start builds the application on them, and cleanup releases them in the reverse order of
// creation, so the application goes before the data module and platform it was built from.
class tst_appHotKeys : public QObject
{
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TestHooks> m_hooks;
    std::unique_ptr<FakeMessages> m_msgs;
    std::unique_ptr<FakePlatform> m_fp;
    std::unique_ptr<TDM> m_dm;
    std::unique_ptr<TfrmApp> m_app;

    // Writes Zorbith.ini under appdata/Zorbith with ShowAtStart=False ahead of the given lines, so
    // the main window starts hidden. It then creates the application on the test's data module,
    // platform bundle and folders, and runs FormCreate.
    void start(const QByteArray &preferences)
    {
        QDir(m_dir->path()).mkpath(u"appdata/Zorbith"_s);
        QDir(m_dir->path()).mkpath(u"prog"_s);
        QVERIFY(writeWholeFile(
            m_dir->filePath(u"appdata/Zorbith/Zorbith.ini"_s), "[Preferences]\r\nShowAtStart=False\r\n" + preferences));
        TAppEnvironment env;
        env.programFolder = m_dir->filePath(u"prog"_s);
        env.appDataFolder = m_dir->filePath(u"appdata"_s);
        env.showSplash = false;
        m_app = std::make_unique<TfrmApp>(*m_dm, m_fp->bundle, env);
        QVERIFY(m_app->FormCreate());
        m_msgs->shown.clear(); // the empty data file's note
    }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_hooks = std::make_unique<TestHooks>();
        m_msgs = std::make_unique<FakeMessages>();
        m_fp = std::make_unique<FakePlatform>();
        m_dm = std::make_unique<TDM>();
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

    void registeredFromOptions()
    {
        // The values are the decimal forms of the codes compared below: 16449 is 0x4041 and 24651
        // is 0x604B. The DirectTakeOver key is spelled with a lower-case k in "Hotkey" and is
        // still registered.
        start("GlobalHotKey_ShowMain=16449\r\nGlobalHotKey_AccPopup=\r\nGlobalHotkey_DirectTakeOver=24651\r\n");
        // An empty text is no hot key.
        QCOMPARE(m_fp->hotKeys->registered,
            (QMap<THotKey, int> {{THotKey::ShowMain, 0x4000 | 0x41}, {THotKey::DirectTakeOver, 0x6000 | 0x4B}}));
        // Suspending releases every registration; the map is empty afterwards, not just smaller.
        m_app->suspendHotKeys();
        QVERIFY(m_fp->hotKeys->registered.isEmpty());
        // registerHotKeys reads the options again. The new AccPopup value, 8313 (0x2079), joins
        // the two keys that were suspended, which gives three entries.
        writeOption(u"GlobalHotKey_AccPopup"_s, 0x2000 | 0x79);
        m_app->registerHotKeys();
        QCOMPARE(m_fp->hotKeys->registered.value(THotKey::AccPopup), 0x2000 | 0x79);
        QCOMPARE(m_fp->hotKeys->registered.size(), 3);
        // Ende releases all three registrations, including the one added after start.
        m_app->Ende();
        QVERIFY(m_fp->hotKeys->registered.isEmpty()); // released on exit
    }

    void eachKeyItsAction()
    {
        // All three keys are set here, so each press below finds its action registered.
        start("GlobalHotKey_ShowMain=16449\r\nGlobalHotKey_AccPopup=8313\r\nGlobalHotkey_DirectTakeOver=24651\r\n");
        QVERIFY(!m_app->frmMain()->isVisible());
        // press delivers the key as if the platform had reported it. ShowMain brings up the hidden
        // main window without any message.
        m_fp->hotKeys->press(THotKey::ShowMain);
        QVERIFY(m_app->frmMain()->isVisible());
        QVERIFY(m_msgs->shown.isEmpty());
        m_app->frmMain()->hide();

        // The hide just above makes the window's visibility here come from the DirectTakeOver
        // press alone.
        m_fp->hotKeys->press(THotKey::DirectTakeOver);
        // No configured browser owns the foreground window: the main window and the message.
        QCOMPARE(m_msgs->keys(), QStringList {u"msgShortcutBrNotRecognized"_s});
        QVERIFY(m_app->frmMain()->isVisible());

        m_fp->hotKeys->press(THotKey::AccPopup);
        // QTRY_VERIFY waits through the event loop, because the tray menu is checked as appearing
        // only after the press returns.
        QTRY_VERIFY(m_app->trayMenu()->isVisible());
        m_app->trayMenu()->hide();
    }

    // Both dialog outcomes are run, so the keys must come back whether the preferences are
    // cancelled or accepted.
    void releasedWhilePreferencesOpen_data()
    {
        QTest::addColumn<int>("result");
        QTest::newRow("cancel") << int(QDialog::Rejected);
        QTest::newRow("ok") << int(QDialog::Accepted);
    }
    void releasedWhilePreferencesOpen()
    {
        QFETCH(int, result);
        start("GlobalHotKey_ShowMain=16449\r\nGlobalHotKey_AccPopup=8313\r\n");
        QCOMPARE(m_fp->hotKeys->registered.size(), 2);
        QStringList seen;
        // The hook takes the place of running the dialog modally. It records the dialog's object
        // name and adds a marker entry if any hot key is still registered while the dialog is
        // open.
        m_app->execDialogHook = [&](QDialog *d) {
            seen << d->objectName();
            if (!m_fp->hotKeys->registered.isEmpty())
                seen << u"hot keys active during the dialog!"_s;
            return result;
        };
        // If the suspension failed, the marker would make seen longer than the single expected
        // name.
        m_app->showPreferences();
        QCOMPARE(seen, QStringList {u"frmPreferences"_s});
        // Afterwards both keys are registered again with their original codes, and no other key is
        // added.
        QCOMPARE(
            m_fp->hotKeys->registered, (QMap<THotKey, int> {{THotKey::ShowMain, 16449}, {THotKey::AccPopup, 8313}}));
    }

    void refusedKeyLeavesTheOthers()
    {
        // refused is set before start, so 16449 is turned down during the first registration at
        // FormCreate.
        m_fp->hotKeys->refused = {16449};
        start("GlobalHotKey_ShowMain=16449\r\nGlobalHotKey_AccPopup=8313\r\n");
        // The refused ShowMain is left out, while AccPopup still gets its code.
        QVERIFY(!m_fp->hotKeys->registered.contains(THotKey::ShowMain));
        QCOMPARE(m_fp->hotKeys->registered.value(THotKey::AccPopup), 8313);
        QVERIFY2(m_msgs->shown.isEmpty(), qPrintable(m_msgs->keys().join(u','))); // the log tells, no message box
    }
};

QTEST_MAIN(tst_appHotKeys)
#include "tst_appHotKeys.moc"
