// TfrmMain: the tag dialog, deleting tags, and what the tags frames' menus ask of the main window.
#include "mainwin/crkMain.h"

#include "app/crkTools.h"
#include "base/crkMessages.h"
#include "tagsui/crkKWPrp.h"

#include <QAction>
#include <QScopeGuard>

using namespace Qt::StringLiterals;

void TfrmMain::connectTagCommands()
{
    ActnNewKW->setEnabled(true);
    connect(ActnNewKW, &QAction::triggered, this, [this] {
        TfrmKWprops::tagDialogMode = TfrmKWprops::kModeNewTag;
        callKWprops();
    });
}

bool TfrmMain::hasSelectedBMs() const
{
    return !frameBMs->selectedBMs().isEmpty();
}

void TfrmMain::callKWprops()
{
    // The update and the resets run after an error in the dialog too.
    const auto done = qScopeGuard([this] {
        UpdateAll(smKeepOrCenter);
        TfrmKWprops::tagDialogMode = 0;
        TframeTags::context = {};
    });
    if (runKWprops(m_dm, this) != kNoId)
        m_dm.dataModified = true;
}

void TfrmMain::deleteTag(TId tag)
{
    const auto resetContext = qScopeGuard([] { TframeTags::context = {}; });
    if (!m_dm.checkKWinKWs(tag) || tag == m_dm.getKWrecBinID() || recBinView()) {
        showText(u"msgKWinRecBnichtzuloeschen"_s);
        return;
    }
    // Every carrier counts, the recycle bin's too, whatever the filter: the removal cannot be undone.
    const int n = m_dm.countBMsWithKW(tag);
    if (n == 0 ? !askOkCancel(u"qKWloeschen"_s) : !askOkCancel(u"qKWassignedDelete"_s, QString::number(n)))
        return;
    m_dm.removeTagFromAllBMs(tag);
    m_dm.deleteKW(tag);
    enableUndoRedoActions();
    UpdateAll(smKeep);
}

void TfrmMain::deleteNotAssignedKWs()
{
    // The counts include the recycle bin only at home.
    if (!m_dm.checkAtHome())
        return;
    UpdateAll(smKeep);
    const int n = m_dm.getAnzahlNotAssignedKWs();
    if (n == 0) {
        showText(u"msgNoUnassignedKWsFound"_s);
        return;
    }
    const QString text = QString::number(n) + u' ' + getText(u"qDelUnassignedKWs"_s);
    if (!Messages::isPositive(Messages::show(u"qDelUnassignedKWs"_s, text, TMsgButtons::OkCancel)))
        return;
    m_dm.deleteNotAssignedKWs();
    // An older Undo must not bring back a keyset that holds one of the deleted tags.
    m_dm.endTransaktion();
    enableUndoRedoActions();
    m_dm.dataModified = true;
    UpdateAll(smKeep);
}
