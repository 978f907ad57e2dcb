// The browser details dialog: method lists from the type, the default-opening rule, browsing for the program,
// OK refused with a missing program, and the values written back.

#include "app/zbtFileDialogs.h"
#include "base/zbtIniFile.h"
#include "browser/crkBrDefs.h"
#include "browser/crkBrIcons.h"
#include "browser/crkBrwDet.h"
#include "zbtTestSupport.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class tst_crkBrwDet : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    TBrowserDefinitions m_defs;
    TAppPaths m_paths;
    QString m_exe;
    std::unique_ptr<TestHooks> m_hooks;

    template <typename T> T *find(QWidget &w, const char *name) { return w.findChild<T *>(QString::fromLatin1(name)); }
    static QStringList items(QComboBox *c)
    {
        QStringList out;
        for (int i = 0; i < c->count(); ++i)
            out << c->itemText(i);
        return out;
    }

private Q_SLOTS:
    void initTestCase()
    {
        IniFile ini;
        ini.parse("[Fox]\nexeName=fox\nMethods_Open=Shell,DDE\nMethods_OpenNewT=\nMethods_OpenNewW=Shell\n"
                  "Methods_GetURL=Firefox,Chrome\nComment1="
            + QByteArray(150, 'w') + "\nComment2=second\n");
        QVERIFY(m_defs.load(ini));
        m_exe = m_dir.filePath(u"fox"_s);
        QVERIFY(writeWholeFile(m_exe, "#!/bin/sh\n"));
        QVERIFY(QFile::setPermissions(m_exe, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }

    void init() { m_hooks = std::make_unique<TestHooks>(); }
    void cleanup()
    {
        FileDialogs::clearPresetAnswers();
        FileDialogs::takeAsked();
        m_hooks.reset();
    }

    void showAndDefaults()
    {
        TfrmBrowserDetails dlg(m_defs, m_paths);
        TBrowserSlotPage page {u"Foxy"_s, m_exe, u"dde"_s, u"Shell"_s, u"Gone"_s, u"Chrome"_s, 2};
        dlg.setSlot(3, u"Fox"_s, page);
        dlg.show();
        QCOMPARE(find<QLabel>(dlg, "Lbl_Headline")->text(), u"Details for browser 3, type: Fox"_s);
        QCOMPARE(dlg.windowTitle(), u"Zorbith - Browser Details"_s);
        QCOMPARE(items(dlg.CmbBx_MethodOpen()), (QStringList {u"Shell"_s, u"DDE"_s, kNone}));
        // A stored method differing only in case selects that entry.
        QCOMPARE(dlg.CmbBx_MethodOpen()->currentText(), u"DDE"_s);
        // An empty method list: only "(none)", disabled, and its default button disabled and unchecked.
        QCOMPARE(items(dlg.CmbBx_MethodOpenNewT()), QStringList {kNone});
        QVERIFY(!dlg.CmbBx_MethodOpenNewT()->isEnabled());
        auto *dflt = find<QRadioButton>(dlg, "RdBttn_DfltDflt");
        auto *newTab = find<QRadioButton>(dlg, "RdBttn_newTabDflt");
        auto *newWin = find<QRadioButton>(dlg, "RdBttn_newWinDflt");
        QVERIFY(!newTab->isEnabled());
        QVERIFY(!newTab->isChecked());
        // The stored kind 2 had no method, so the first enabled one took over.
        QVERIFY(dflt->isChecked());
        // A stored method the type no longer offers shows the type's first.
        QCOMPARE(dlg.CmbBx_MethodOpenNewW()->currentText(), u"Shell"_s);
        QCOMPARE(dlg.CmbBx_MethodGetURL()->currentText(), u"Chrome"_s);
        QCOMPARE(find<QLabel>(dlg, "Lbl_Comment2")->text(), u"second"_s);
        QVERIFY(dlg.width() >= find<QLabel>(dlg, "Lbl_Comment1")->sizeHint().width() + 32);

        // "(none)" for the checked one moves the default; all at "(none)" leaves none checked, kind 0.
        dlg.CmbBx_MethodOpen()->setCurrentIndex(2);
        Q_EMIT dlg.CmbBx_MethodOpen()->activated(2);
        QVERIFY(!dflt->isChecked());
        QVERIFY(newWin->isChecked());
        dlg.CmbBx_MethodOpenNewW()->setCurrentIndex(1);
        Q_EMIT dlg.CmbBx_MethodOpenNewW()->activated(1);
        QVERIFY(!dflt->isChecked() && !newTab->isChecked() && !newWin->isChecked());
        TBrowserSlotPage out;
        dlg.ApplyChanges(out);
        QCOMPARE(out.dfltOpen, 0);
        QCOMPARE(out.methodOpen, kNone);
        QCOMPARE(out.nickname, u"Foxy"_s);
        QVERIFY(!BrowserTypeAbhaengigkeiten(out, m_paths));
        out.dfltOpen = 1;
        QVERIFY(BrowserTypeAbhaengigkeiten(out, m_paths));
    }

    void browserIcons()
    {
        TBrowserArray data;
        data[1].typeName = u"Fox"_s;
        data[1].exePath = m_exe;
        data[1].active = true;
        data[2].typeName = u"Fox"_s;
        data[2].exePath = m_dir.filePath(u"gone"_s);
        data[2].iconIndex = 7; // stale from an earlier run
        TBrowserIcons icons;
        getBrowserIcons(data, m_paths, icons);
        // The take-over triangle, the grey check, an empty icon and the generic red and green ones come first.
        QVERIFY(icons.marked.size() >= 5);
        QCOMPARE(data[2].iconIndex, -1);
        QCOMPARE(data[2].iconIndexKnown, -1);
        QVERIFY(data[1].iconIndexKnown >= 3 && data[1].iconIndexNew >= 4);
        QVERIFY(data[1].iconIndexKnown != data[1].iconIndexNew);
        const QImage known = icons.markedIcon(data[1].iconIndexKnown).pixmap(16, 16).toImage();
        const QImage fresh = icons.markedIcon(data[1].iconIndexNew).pixmap(16, 16).toImage();
        QCOMPARE(known.size(), QSize(16, 16));
        QCOMPARE(known.pixelColor(15, 15), QColor(255, 0, 0));
        QCOMPARE(fresh.pixelColor(15, 15), QColor(0, 255, 0));
        QVERIFY(icons.markedIcon(-1).isNull());
    }

    void browseAndOk()
    {
        FakeMessages msgs;
        TfrmBrowserDetails dlg(m_defs, m_paths);
        dlg.setSlot(1, u"Unknown"_s, TBrowserSlotPage {u"N"_s, m_dir.filePath(u"missing"_s), {}, {}, {}, {}, 1});
        dlg.show();
        // A type missing from the definitions: Shell and "(none)" to open, only "(none)" to read.
        QCOMPARE(items(dlg.CmbBx_MethodOpen()), (QStringList {u"Shell"_s, kNone}));
        QCOMPARE(items(dlg.CmbBx_MethodGetURL()), QStringList {kNone});
        // OK with a missing program is refused.
        dlg.accept();
        QVERIFY(dlg.isVisible());
        QCOMPARE(msgs.keys(), QStringList {u"msgEXEnotFound"_s});
        // A file that is not a program is not taken.
        const QString text = m_dir.filePath(u"readme"_s);
        QVERIFY(writeWholeFile(text, "x"));
        FileDialogs::presetAnswers({text, m_exe});
        dlg.browseForExecutable();
        QCOMPARE(dlg.workingPath(), m_dir.filePath(u"missing"_s));
        dlg.browseForExecutable();
        const QList<TFileDialogRequest> asked = FileDialogs::takeAsked();
        QCOMPARE(asked.size(), 2);
        QCOMPARE(asked.first().filter, u"All files (*)"_s);
        QCOMPARE(asked.first().folder, m_dir.path());
        QCOMPARE(asked.first().title, u"N exe-file"_s);
        QCOMPARE(dlg.workingPath(), m_exe);
        QCOMPARE(dlg.findChild<QLineEdit *>(u"Edit_BrowserPath"_s)->text(), m_exe);
        dlg.accept();
        QVERIFY(!dlg.isVisible());
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        TBrowserSlotPage out;
        dlg.ApplyChanges(out);
        QCOMPARE(out.path, m_exe);
        QCOMPARE(out.methodGetURL, kNone);
    }

    void portablePathAndEmptyFolder()
    {
        TAppPaths portable;
        portable.portableMode = true;
        portable.programFolder = m_dir.path() + u'/';
        TfrmBrowserDetails dlg(m_defs, portable);
        dlg.setSlot(1, u"Fox"_s, TBrowserSlotPage {u"N"_s, QString(), {}, {}, {}, {}, 1});
        dlg.show();
        FileDialogs::presetAnswers({m_exe});
        dlg.browseForExecutable();
        QCOMPARE(FileDialogs::takeAsked().first().folder, u"/usr/bin"_s); // no path yet
        QCOMPARE(dlg.workingPath(), u"[AppPath]\\fox"_s);
        QCOMPARE(FileDialogs::takeAsked().size(), 0);
    }
};

QTEST_MAIN(tst_crkBrwDet)
#include "tst_crkBrwDet.moc"
