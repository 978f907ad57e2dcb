// The preferences dialog offscreen: the binding loops, an unchanged OK, the unknown browser type, character
// groups, hot keys, dependent enabling and the autostart entry.
#include "base/zbtOptions.h"
#include "platform/zbtAutostart.h"
#include "platform/zbtHotKeys.h"
#include "platform/zbtSchemeHandler.h"
#include "prefs/crkPrefs.h"
#include "prefs/zbtPrefsCore.h"
#include "support/zbtTestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// A settings file as the program writes it, with a slot whose type is not in the definitions.
const QByteArray kIni = "[Preferences]\r\nBrowser1Type=Chromium\r\nBrowser1Path=/usr/bin/chromium\r\n"
                        "Browser1Nickname=My Chromium\r\nBrowser1dfltOpen=2\r\nOpenInBrowser=1\r\n"
                        "GlobalHotKey_ShowMain=16449\r\nCreateDateVisible=True\r\nAssocKWsColor=clInfoBk\r\n";
} // namespace

// init makes the fields and cleanup destroys them, the dialog first, so it is gone before the
// messages, hooks and temporary folder it may use.
class tst_crkPrefs : public QObject
{
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TestHooks> m_hooks;
    // FakeMessages records the messages shown, which the tests read through shown and keys().
    std::unique_ptr<FakeMessages> m_msgs;
    std::unique_ptr<TfrmPreferences> m_dlg;
    QString m_ini;

    // Loads kIni, writes it back once as the program does, and shows the dialog.
    QByteArray prepare(const QStringList &types, const QHash<QString, QIcon> &icons = {})
    {
        m_ini = m_dir->filePath(u"Zorbith.ini"_s);
        writeWholeFile(m_ini, kIni);
        settingsStore().load(m_ini);
        appOptions().reset();
        appOptions().restore(settingsStore());
        // One save puts the file into the program's own written form. The bytes returned are that
        // form, not kIni, so later comparisons are not thrown off by formatting.
        saveOptionSet();
        m_dlg = std::make_unique<TfrmPreferences>();
        m_dlg->browserTypes = types;
        m_dlg->browserTypeIcons = icons;
        // The autostart entry goes under the temporary folder, so the test never writes to the
        // user's real config.
        m_dlg->autostartFile = m_dir->filePath(u"config/autostart/Zorbith.desktop"_s);
        m_dlg->programPath = u"/opt/zorbith/zorbith"_s;
        // FormShow fills the controls from the current options.
        m_dlg->FormShow();
        QFile f(m_ini);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
    QByteArray applyAndSave()
    {
        // ApplyChanges copies the controls into the options, and saveOptionSet writes them. The
        // file bytes are returned for comparison.
        m_dlg->ApplyChanges();
        saveOptionSet();
        QFile f(m_ini);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
    // The control is looked up by object name, and nullptr is returned when none matches.
    template <typename T> T *w(const QString &name) { return m_dlg->findChild<T *>(name); }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_hooks = std::make_unique<TestHooks>();
        m_msgs = std::make_unique<FakeMessages>();
    }
    void cleanup()
    {
        m_dlg.reset();
        m_msgs.reset();
        m_hooks.reset();
        m_dir.reset();
    }

    void everyBoundControlNamesAnOption()
    {
        prepare({});
        int bound = 0;
        const auto widgets = m_dlg->findChildren<QWidget *>();
        for (QWidget *x : widgets) {
            if (!TfrmPreferences::isBound(x))
                continue;
            ++bound;
            // Bound names are a prefix, an underscore and the option. section(u'_', 1) keeps
            // everything after the first underscore, so ImgCmbBxOpt_Browser1Type gives
            // Browser1Type.
            const QString name = x->objectName().section(u'_', 1);
            QVERIFY2(appOptions().isDeclared(name), qPrintable(x->objectName()));
            // The grandparent being the tab widget's internal stacked widget means the control
            // sits directly on a page.
            QVERIFY2(x->parentWidget()->parentWidget()->objectName() == u"qt_tabwidget_stackedwidget"_s,
                qPrintable(x->objectName())); // directly on a page
        }
        // Browsers 5 x 7 + 1, Take Over 5, Tag lists 5, BookmarkList 19, Misc 9, System 3.
        QCOMPARE(bound, 36 + 5 + 5 + 19 + 9 + 3);
    }

    void okWithoutChangesLeavesFileUnchanged_data()
    {
        QTest::addColumn<QStringList>("types");
        QTest::newRow("no definitions file") << QStringList {};
        QTest::newRow("definitions") << QStringList {u"Firefox"_s, u"Chromium"_s, u"Opera"_s};
    }
    void okWithoutChangesLeavesFileUnchanged()
    {
        QFETCH(QStringList, types);
        const QByteArray before = prepare(types);
        // Pressing OK with nothing changed must write the file back byte for byte and show no
        // message.
        QCOMPARE(applyAndSave(), before);
        QVERIFY(m_msgs->shown.isEmpty());
    }

    void unknownBrowserTypeKept()
    {
        prepare({u"Firefox"_s});
        auto *cb = w<QComboBox>(u"ImgCmbBxOpt_Browser1Type"_s);
        QCOMPARE(cb->currentData().toString(), u"Chromium"_s);
        // The type from the file that is not in the definitions stays selected with a marked
        // label. The 3 items are (none), Firefox and the kept Chromium.
        QCOMPARE(cb->currentText(), u"Chromium (not in the browser definitions)"_s);
        QCOMPARE(cb->count(), 3);
        QVERIFY(w<QLineEdit>(u"EditOpt_Browser1Nickname"_s)->isEnabled());
        QCOMPARE(w<QLabel>(u"LblOpt_Browser1Path"_s)->text(), u"/usr/bin/chromium"_s);
        // Another slot's type changed by the user; the unknown slot is stored back as it was.
        auto *cb2 = w<QComboBox>(u"ImgCmbBxOpt_Browser2Type"_s);
        cb2->setCurrentIndex(cb2->findData(u"Firefox"_s));
        applyAndSave();
        // readOptionText reads back the values the save above wrote.
        QCOMPARE(readOptionText(u"Browser1Type"_s), u"Chromium"_s);
        QCOMPARE(readOptionText(u"Browser1Path"_s), u"/usr/bin/chromium"_s);
        QCOMPARE(readOptionText(u"Browser1Nickname"_s), u"My Chromium"_s);
        QCOMPARE(readOptionText(u"Browser2Type"_s), u"Firefox"_s);
    }

    // Only Chromium has an icon. Each of the five slots must show it and leave (none) and Firefox
    // without one.
    void typeIconsInEveryList()
    {
        QPixmap px(16, 16);
        px.fill(Qt::blue);
        prepare({u"Chromium"_s, u"Firefox"_s}, {{u"Chromium"_s, QIcon(px)}});
        for (int n = 1; n <= 5; ++n) {
            auto *cb = w<QComboBox>(u"ImgCmbBxOpt_Browser%1Type"_s.arg(n));
            QVERIFY(cb->itemIcon(0).isNull()); // "(none)"
            QVERIFY(!cb->itemIcon(cb->findData(u"Chromium"_s)).isNull());
            QVERIFY(cb->itemIcon(cb->findData(u"Firefox"_s)).isNull()); // not found on this machine
        }
    }

    void typeNoneEmptiesTheSlot()
    {
        prepare({u"Chromium"_s});
        auto *cb = w<QComboBox>(u"ImgCmbBxOpt_Browser1Type"_s);
        QCOMPARE(cb->currentText(), u"Chromium"_s);
        // Index 0 is "(none)". Choosing it clears the path and nickname and disables the nickname,
        // Details button and the slot's radio button.
        cb->setCurrentIndex(0);
        QCOMPARE(w<QLabel>(u"LblOpt_Browser1Path"_s)->text(), QString());
        QCOMPARE(w<QLineEdit>(u"EditOpt_Browser1Nickname"_s)->text(), QString());
        QVERIFY(!w<QLineEdit>(u"EditOpt_Browser1Nickname"_s)->isEnabled());
        QVERIFY(!w<QPushButton>(u"Bttn_Details1"_s)->isEnabled());
        // Its default radio button went with it.
        QVERIFY(!w<QRadioButton>(u"RdBttn_Browser1"_s)->isEnabled());
        QVERIFY(w<QRadioButton>(u"RdBttn_SysDefault"_s)->isChecked());
        applyAndSave();
        // kIni sets OpenInBrowser=1. With slot 1 emptied, the choice moves to the system default,
        // which is stored as 0.
        QCOMPARE(readOptionInt(u"OpenInBrowser"_s, -1), 0);
        QCOMPARE(readOptionText(u"Browser1Type"_s), u"(none)"_s);
    }

    void checkBoxRoundTrip_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("line"); // in the file after unchecking
        // UseRecycleBin is not in kIni, so the box starts checked from its default.
        // CreateDateVisible=True comes from kIni as text. The CRLF on both sides makes the match a
        // whole line.
        QTest::newRow("boolean option") << u"ChkBxOpt_UseRecycleBin"_s << u"\r\nUseRecycleBin=False\r\n"_s;
        QTest::newRow("option kept as text") << u"ChkBxOpt_CreateDateVisible"_s << u"\r\nCreateDateVisible=False\r\n"_s;
    }
    void checkBoxRoundTrip()
    {
        QFETCH(QString, control);
        QFETCH(QString, line);
        prepare({});
        auto *c = w<QCheckBox>(control);
        QVERIFY(c->isChecked());
        c->setChecked(false);
        QVERIFY(QString::fromUtf8(applyAndSave()).contains(line));
        // Showing the form again reloads the controls from the options, proving the stored value
        // reads back.
        m_dlg->FormShow();
        QVERIFY(!c->isChecked());
        c->setChecked(true);
        // The expected line is copied before False is replaced with True.
        QVERIFY(QString::fromUtf8(applyAndSave()).contains(QString(line).replace(u"False"_s, u"True"_s)));
    }

    void characterGroups()
    {
        prepare({});
        QCOMPARE(m_dlg->charGroupCount(), 26);
        w<QCheckBox>(u"ChkBxOpt_A2ZButtonBarsCompact"_s)->setChecked(true);
        // Compact bars lower the number of groups from 26 to 12.
        QCOMPARE(m_dlg->charGroupCount(), 12);
        auto *combo = w<QComboBox>(u"CmbBx_CharGroups"_s);
        auto *edit = w<QLineEdit>(u"Edit_AddChars"_s);
        QCOMPARE(combo->itemText(0), u"ab + ä"_s);
        QCOMPARE(edit->text(), u"ä"_s);
        // Index 7 is the eighth group, stored as CharacterGroup8. Its extra characters appear in
        // the edit.
        combo->setCurrentIndex(7);
        QCOMPARE(edit->text(), u"ö"_s);
        edit->clear();
        QTest::keyClicks(edit, u"Ö;XY"_s);
        // The combo text shows the letters, " + " and the extra characters as typed.
        QCOMPARE(combo->itemText(7), u"opq + Ö;XY"_s);
        applyAndSave();
        // The stored form is the letters, a semicolon and the extra characters in lowercase, so
        // Ö;XY becomes öxy after opq;.
        QCOMPARE(readOptionText(u"CharacterGroup8"_s), u"opq;öxy"_s);
        QCOMPARE(readOptionText(u"CharacterGroup1"_s), u"ab;ä"_s);
        QVERIFY(readOptionBool(u"A2ZButtonBarsCompact"_s, false));
    }

    void hotKeys()
    {
        prepare({});
        // kIni stores ShowMain as 16449, which is 0x4000|0x41, Ctrl+A.
        QCOMPARE(w<QKeySequenceEdit>(u"HtKy_ShowMain"_s)->keySequence(), QKeySequence(u"Ctrl+A"_s));
        // The default 23 names no key here: shown empty, stored back unchanged.
        QVERIFY(w<QKeySequenceEdit>(u"HtKy_AccPopup"_s)->keySequence().isEmpty());
        w<QKeySequenceEdit>(u"HtKy_DirectTakeOver"_s)->setKeySequence(QKeySequence(u"Ctrl+Shift+K"_s));
        applyAndSave();
        QCOMPARE(readOptionInt(u"GlobalHotKey_ShowMain"_s, 0), 0x4000 | 0x41);
        // AccPopup was shown empty and is still stored as 23, because the dialog writes back a
        // value it could not show.
        QCOMPARE(readOptionInt(u"GlobalHotKey_AccPopup"_s, 0), 23);
        // 0x4000|0x2000|0x4B is Ctrl+Shift+K in the stored form.
        QCOMPARE(readOptionInt(u"GlobalHotkey_DirectTakeOver"_s, 0), 0x4000 | 0x2000 | 0x4B);
    }

    void dependentEnabling()
    {
        prepare({});
        auto *buttons = w<QCheckBox>(u"ChkBxOpt_showButtonsInSectionTitles"_s);
        QVERIFY(w<QCheckBox>(u"ChkBx_SecTTakeOver"_s)->isChecked());
        buttons->setChecked(false);
        // Unchecking the section-title buttons also unchecks this box, and the controls below are
        // disabled.
        QVERIFY(!w<QCheckBox>(u"ChkBx_SecTTakeOver"_s)->isChecked());
        for (const QString &n : {u"ChkBxOpt_TakeOverInSecTsSkipMenu"_s, u"ChkBxOpt_showSetAsFilterInSecTs"_s,
                 u"ChkBxOpt_showOpenAllInSecTs"_s})
            QVERIFY(!w<QCheckBox>(n)->isEnabled());
        w<QCheckBox>(u"ChkBxOpt_SaveOnDeactivate"_s)->setChecked(false);
        QVERIFY(!w<QCheckBox>(u"ChkBxOpt_AutoBackupCopyDaily"_s)->isEnabled());
        w<QCheckBox>(u"ChkBxOpt_A2ZButtonBarsVisible"_s)->setChecked(false);
        QVERIFY(!w<QCheckBox>(u"ChkBxOpt_A2ZButtonBarsCompact"_s)->isEnabled());
        // appOptions() changes only through ApplyChanges. Unchecking the controls leaves this at 2
        // until the apply, after which it is 0.
        QCOMPARE(getAnzSecTsIcons(appOptions()), 2);
        applyAndSave();
        QCOMPARE(getAnzSecTsIcons(appOptions()), 0);
    }

    void autostartOnAndOff()
    {
        prepare({});
        // A path with a space checks that Exec quotes it in the autostart entry.
        m_dlg->programPath = u"/opt/my apps/zorbith"_s;
        auto *box = w<QCheckBox>(u"ChkBx_AutoStart"_s);
        QVERIFY(!box->isChecked());
        box->setChecked(true);
        applyAndSave();
        const QString entry = readWholeFile(m_dlg->autostartFile);
        // Unlike the scheme handler entry, this Exec line has no %u.
        QVERIFY2(entry.contains(u"\nExec=\"/opt/my apps/zorbith\"\n"_s), qPrintable(entry));
        QVERIFY(entry.startsWith(u"[Desktop Entry]\n"_s));
        m_dlg->FormShow();
        // After FormShow the box is checked again, because the entry file exists.
        QVERIFY(box->isChecked());
        box->setChecked(false);
        applyAndSave();
        // Unchecking deletes the entry, and neither step shows a message.
        QVERIFY(!QFile::exists(m_dlg->autostartFile));
        QVERIFY(m_msgs->shown.isEmpty());
    }

    void autostartFailureReported()
    {
        prepare({});
        // The folder cannot be made: a file stands where it would be.
        writeWholeFile(m_dir->filePath(u"blocked"_s), "x");
        m_dlg->autostartFile = m_dir->filePath(u"blocked/autostart/Zorbith.desktop"_s);
        w<QCheckBox>(u"ChkBx_AutoStart"_s)->setChecked(true);
        applyAndSave();
        // The failure shows exactly one message, msgAutostartNotWritten.
        QCOMPARE(m_msgs->keys(), QStringList {u"msgAutostartNotWritten"_s});
    }

    void execArguments_data()
    {
        QTest::addColumn<QString>("arg");
        QTest::addColumn<QString>("exec");
        QTest::newRow("plain") << u"/usr/bin/zorbith"_s << u"/usr/bin/zorbith"_s;
        QTest::newRow("space") << u"/a b/z"_s << u"\"/a b/z\""_s;
        QTest::newRow("quote and dollar") << u"/a\"$b"_s << u"\"/a\\\\\"\\\\$b\""_s;
        // The space adds quotes. The backslash is escaped inside the quotes and then doubled,
        // giving four in the file and eight in the literal.
        QTest::newRow("backslash") << u"C:\\p q"_s << u"\"C:\\\\\\\\p q\""_s;
        QTest::newRow("percent") << u"/x%y"_s << u"/x%%y"_s;
    }
    void execArguments()
    {
        QFETCH(QString, arg);
        QFETCH(QString, exec);
        QCOMPARE(desktopExecArgument(arg), exec);
        // With true the Exec line carries -p. The settings path is quoted after -ini because it
        // holds a space.
        QVERIFY(autostartDesktopEntry(u"/z"_s, true, u"/p q/Zorbith.ini"_s)
                    .contains(u"\nExec=/z -p -ini \"/p q/Zorbith.ini\"\n"_s));
    }
};

QTEST_MAIN(tst_crkPrefs)
#include "tst_crkPrefs.moc"
