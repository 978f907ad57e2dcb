// TfrmMain: the file commands, the Edit menu, deleting, properties, help and opening bookmarks.
#include "mainwin/crkMain.h"

#include "app/crkApp.h"
#include "app/crkAppData.h"
#include "app/crkTools.h"
#include "app/zbtFileDialogs.h"
#include "base/crkMessages.h"
#include "base/zbtClock.h"
#include "base/zbtOptions.h"
#include "importexport/zbtImport.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QMenu>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QToolButton>
#include <QUrl>
#include <QWhatsThis>

using namespace Qt::StringLiterals;

namespace {
// Option key that holds the last loaded file; Actn_SaveAsExecute reads its old value before
// writing the new one.
const QString kLastLoadedFile = u"lastLoadedFile"_s;
// Opened by MnIt_HomepageClick, and named in the message when no browser takes it.
const QString kHomepage = u"https://zorbith.org/"_s;
} // namespace

// ---- file commands ---------------------------------------------------------------------------------------

bool TfrmMain::saveData()
{
    // dataModified is cleared only when SaveData(saveNormal) reports success; after a failure the
    // flag is left as it was.
    if (!m_data.SaveData(saveNormal))
        return false;
    m_dm.dataModified = false;
    return true;
}

QString TfrmMain::SaveAsDialog(const QString &title)
{
    // The dialog proposes the folder and file name of the default data file, expanded against the
    // application path; callers treat an empty trimmed result as no choice.
    const QFileInfo proposed(m_data.expandAppPath(m_data.defaultDataFileName()));
    return askSaveFileName(
        this, title, proposed.absolutePath(), proposed.fileName(), qtFileFilter(u"Zorbith files (*.xzbt)|*.xzbt"_s))
        .trimmed();
}

void TfrmMain::Actn_SaveAsExecute()
{
    const QString chosen = SaveAsDialog(getText(u"txtSaveFileAs"_s));
    if (chosen.isEmpty())
        return;
    // The name the loader accepts; the file written, the title and LastLoadedFile all use it.
    const QString target = m_data.dataFileNameFor(m_data.compactAppPath(chosen));
    // The current value is kept before it is overwritten, so the title can fall back to it;
    // "(none)" when the option is missing.
    const QString previous = readOptionText(kLastLoadedFile, u"(none)"_s);
    writeOption(kLastLoadedFile, target);
    if (saveData())
        m_data.setLastLoadedFile(target);
    else
        m_data.setLastLoadedFile(previous); // the data still belong to the file they came from
    // The title shows the new name after a successful save, otherwise the previous one.
    setUeberschrift();
}

void TfrmMain::clearStoreAndHistory()
{
    // The list holds ids of the store: it is emptied first.
    frameBMs->beginBulkUpdate();
    frameBMs->clearList();
    frameBMs->commitFill();
    frameBMs->endBulkUpdate();
    m_dm.DatenTabulaRasa();
    // The undo transaction, return point and back/forward history all hold ids of the emptied
    // store, so each is reset and Back/Forward are disabled.
    m_dm.transaction = {};
    m_dm.returnPunkt = {};
    m_dm.backFwdHistory = {};
    m_dm.backFwdIndex = 0;
    m_dm.backEnabled = m_dm.forwardEnabled = false;
    m_dm.followDone = m_dm.directAssignDone = false;
    m_dm.dataModified = false;
    lastShownKSs.clear();
    // The undo, redo, follow and return controls are refreshed from the reset state.
    enableUndoRedoActions();
    setFollowReturnButtons();
}

// With saveEnabled false no save is tried and the store is cleared at once; with a failed save and
// Cancel the method returns false and nothing is cleared.
bool TfrmMain::CloseCurrentFile()
{
    // A failed save must not lose the data: the user decides whether to close anyway.
    if (m_data.saveEnabled && !saveData() && !askOkCancel(u"qCouldNotSaveCloseAnyway"_s))
        return false;
    clearStoreAndHistory();
    // Refills the list from the empty store, scrolled to the top.
    UpdateAll(smTop);
    setUeberschrift();
    m_data.saveEnabled = false; // nothing is written until a file is loaded or created
    return true;
}

void TfrmMain::Actn_newFileExecute()
{
    // The name is asked for before the current file is closed, so cancelling the dialog leaves the
    // loaded data untouched.
    const QString chosen = SaveAsDialog(getText(u"txtSaveNewFileAs"_s));
    if (chosen.isEmpty() || !CloseCurrentFile())
        return;
    clearStoreAndHistory();
    // A new file starts with section titles on, the direct filter reset, and tag counts marked
    // dirty so UpdateAll recounts them.
    Actn_ToggleSectionTitles->setChecked(true);
    internalDTFreset(true);
    m_dm.tagCountsDirty = true;
    UpdateAll(smTop);
    // Saving is enabled and the chosen name is set before saveData, so the empty store is written
    // right away under that name.
    m_data.saveEnabled = true;
    m_data.setLastLoadedFile(m_data.dataFileNameFor(m_data.compactAppPath(chosen)));
    saveData();
    setUeberschrift();
}

void TfrmMain::Actn_LoadFileExecute()
{
    const QFileInfo proposed(m_data.expandAppPath(m_data.defaultDataFileName()));
    // Offers Zorbith (*.xzbt), crannock (*.xcrk) and all files.
    const QString file = askOpenFileName(this, getText(u"txtLoadFile"_s), proposed.absolutePath(), proposed.fileName(),
        qtFileFilter(u"Zorbith files (*.xzbt)|*.xzbt|crannock files (*.xcrk)|*.xcrk|All files (*.*)|*.*"_s))
                             .trimmed();
    // A name that is not an existing file is rejected before CloseCurrentFile runs, so a bad
    // choice keeps the current data.
    if (file.isEmpty() || !QFileInfo(file).isFile() || !CloseCurrentFile())
        return;
    // The absolute path is stored in its compacted, application-relative form.
    m_data.LoadData(m_data.compactAppPath(QFileInfo(file).absoluteFilePath()));
    Actn_ToggleSectionTitles->setChecked(true);
    internalDTFreset(true);
    m_dm.tagCountsDirty = true;
    UpdateAll(smTop);
    setUeberschrift();
}

// ---- the Edit menu -----------------------------------------------------------------------------------------

void TfrmMain::MnGr_EditClick()
{
    // The captions change for the menu only: the tool buttons keep their short texts (iconText).
    Actn_Delete->setText(Actn_deleteBM->text());
    // Defaults for every focus: these stay disabled or hidden unless the list has focus below.
    Actn_Delete->setEnabled(false);
    Actn_RestoreFromRecB->setVisible(false);
    ActnBMProperties->setEnabled(false);
    // The transaction description is appended to Undo and Redo only while that action is enabled.
    Actn_UndoBMsKSs->setText(
        getText(u"mnUndo"_s) + (Actn_UndoBMsKSs->isEnabled() ? m_dm.transaction.description : QString()));
    Actn_UndoUndoBMsKSs->setText(
        getText(u"mnRedo"_s) + (Actn_UndoUndoBMsKSs->isEnabled() ? m_dm.transaction.description : QString()));
    if (QApplication::focusWidget() == frameBMs->VTBMs) {
        const int selected = frameBMs->selectedCount();
        ActnBMProperties->setEnabled(selected == 1);
        // Real deletion happens in the recycle-bin view or when the recycle bin is switched off;
        // otherwise the entry reads "move to recycle bin".
        const bool reallyDelete = recBinView() || !readOptionBool(u"UseRecycleBin"_s, true);
        Actn_Delete->setText(getText(reallyDelete ? u"mnDelete"_s : u"mnMoveToRecB"_s));
        Actn_Delete->setEnabled(selected > 0);
        Actn_RestoreFromRecB->setVisible(recBinView());
        Actn_RestoreFromRecB->setEnabled(recBinView() && selected > 0);
    }
    // Deleting tags without bookmarks is offered only when checkAtHome is true.
    Actn_DeleteNotAssignedKWs->setEnabled(m_dm.checkAtHome());
}

void TfrmMain::editMenuClosed()
{
    // The keys of these actions work outside the menu; their handlers check the situation themselves.
    Actn_Delete->setEnabled(true);
    ActnBMProperties->setEnabled(true);
    Actn_RestoreFromRecB->setEnabled(true);
    Actn_DeleteNotAssignedKWs->setEnabled(true);
}

// ---- deleting and properties ---------------------------------------------------------------------------------

void TfrmMain::deleteSelectedBMs()
{
    // Nothing is deleted while a cell of the list is being edited.
    if (frameBMs->editing())
        return;
    const int selected = frameBMs->selectedCount();
    if (selected == 0)
        return;
    // Only real deletion asks first. Example: three selected, UseRecycleBin true, not in the bin
    // view: no question, the three get the recycle-bin tag and the list is refreshed.
    const bool ask = recBinView() || !readOptionBool(u"UseRecycleBin"_s, true);
    if (ask && !askOkCancel(u"qBMsLoeschen"_s, QString::number(selected)))
        return;
    // Taken before the change, so focus can land on the row after the last selected bookmark once
    // these are gone.
    const TId next = frameBMs->getNodeIDafterLastSelected();
    const TIdList ids = frameBMs->selectedBMs();
    // The guard runs after either branch, so undo/redo states and the list are always refreshed.
    const auto refresh = qScopeGuard([this, next] {
        enableUndoRedoActions();
        UpdateAll(smKeep, 0, false, next);
    });
    if (ask)
        m_dm.deleteBMs(ids);
    else
        m_dm.addRemoveKWfromBMs(m_dm.getKWrecBinID(), 0, ids);
}

void TfrmMain::ActnBMPropertiesExecute()
{
    // Exactly one bookmark opens the properties dialog; any other count goes to the direct tags
    // panel.
    if (frameBMs->selectedCount() == 1) {
        editSelectedBM();
        return;
    }
    // Several bookmarks (or none): their tags are edited in the direct tags panel.
    if (!getDirectTagsVisible())
        setDirectTagsVisible(true);
    if (QWidget *t = frameAssignTags->focusTarget(); t && t->isVisible() && t->isEnabled())
        t->setFocus();
}

void TfrmMain::Actn_PropertiesExecute()
{
    // Only acts while the bookmark list has focus.
    if (frameBMs->VTBMs->hasFocus())
        ActnBMPropertiesExecute();
}

// ---- help -----------------------------------------------------------------------------------------------------

void TfrmMain::MnIt_HomepageClick()
{
    // The browser layer is used when present; otherwise the desktop's default handler.
    const bool opened
        = browserOpen ? browserOpen->openURLInDefaultBrowser(kHomepage) : openURLinSysDefaultBrowser(kHomepage);
    if (!opened)
        showText1(u"msgCouldNotOpenURL"_s, kHomepage);
}

void TfrmMain::MnIt_WhatsThisClick()
{
    QWhatsThis::enterWhatsThisMode();
}

// ---- opening -----------------------------------------------------------------------------------------------------

bool TfrmMain::openURLinSysDefaultBrowser(const QString &url)
{
    // An installed opener replaces the desktop completely, including the xdg-open fallback.
    if (urlOpener)
        return urlOpener->openURL(url);
    // Handed to the desktop as an address, never through a shell.
    const QUrl u = QUrl::fromUserInput(url);
    if (!u.isValid())
        return false;
    if (QDesktopServices::openUrl(u))
        return true;
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    // Platforms without desktop services of their own (offscreen, some Wayland setups): the desktop's opener,
    // given the address as its one argument.
    if (const QString opener = QStandardPaths::findExecutable(u"xdg-open"_s); !opener.isEmpty())
        return QProcess::startDetached(opener, {QString::fromUtf8(u.toEncoded())});
#endif
    // Reached when the address is invalid or no opener could be started.
    return false;
}

void TfrmMain::openURLsInCrkDefaultBrowser(const TIdList &bookmarks)
{
    // Without a browser layer every bookmark goes to the system's default browser.
    if (browserOpen)
        browserOpen->openURLsInCrkDefaultBrowser(bookmarks);
    else
        openURLsInSysDefaultBrowser(bookmarks);
}

void TfrmMain::bookmarksOpened()
{
    // Repaints the list so visit data show.
    frameBMs->VTBMs->viewport()->update();
    if (Actn_ToggleAutoHide->isChecked())
        Verstecken();
}

int TfrmMain::openURLsInSysDefaultBrowser(const TIdList &bookmarks)
{
    int opened = 0;
    QString failed;
    // Example: three ids, one no longer in the store, one with a blank address and one opened:
    // returns 1, and only the last gains a visit.
    for (TId bm : bookmarks) {
        if (!m_dm.checkBMinBMs(bm))
            continue;
        const QString url = m_dm.BM(bm).url;
        if (url.trimmed().isEmpty())
            continue;
        if (!openURLinSysDefaultBrowser(url)) {
            // Only the first failed address is kept for the single message after the loop.
            if (failed.isEmpty())
                failed = url;
            continue;
        }
        // A visit counts only when the desktop took the address.
        TBMarrayData &r = m_dm.BMw(bm);
        r.visited = nowDate();
        ++r.visits;
        m_data.visitsModified = true;
        ++opened;
    }
    frameBMs->VTBMs->viewport()->update();
    if (!failed.isEmpty())
        showText1(u"msgCouldNotOpenURL"_s, failed);
    // Auto-hide applies only when at least one bookmark was opened.
    if (opened > 0 && Actn_ToggleAutoHide->isChecked())
        Verstecken();
    return opened;
}

void TfrmMain::openBookmarks(const TIdList &ids)
{
    // The list's Open command follows the same path as the bookmark menu's default open entry.
    openURLsInCrkDefaultBrowser(ids);
}
