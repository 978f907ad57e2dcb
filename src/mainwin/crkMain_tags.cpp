// TfrmMain: the tag dialog and what the tags frames' menus ask of the main window.
#include "mainwin/crkMain.h"

#include "tagsui/crkKWPrp.h"

#include <QAction>
#include <QScopeGuard>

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
