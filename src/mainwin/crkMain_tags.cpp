// TfrmMain: deleting tags.
#include "mainwin/crkMain.h"

#include "app/crkTools.h"
#include "base/crkMessages.h"

#include <QScopeGuard>

using namespace Qt::StringLiterals;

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
