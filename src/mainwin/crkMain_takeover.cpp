// TfrmMain: taking over bookmarks. Every route fills the one properties record and ends in callBMprops, which
// opens the properties dialog or stores the bookmark silently.
#include "mainwin/crkMain.h"

#include "app/crkApp.h"
#include "app/crkAppData.h"
#include "app/crkTools.h"
#include "app/crkTools_menus.h"
#include "app/zbtTakeOver.h"
#include "base/crkMessages.h"
#include "base/zbtOptions.h"
#include "mainwin/zbtListIcons.h"

#include <QAction>
#include <QCheckBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLoggingCategory>
#include <QMenu>
#include <QMimeData>
#include <QScopeGuard>
#include <QToolBar>
#include <QToolButton>

using namespace Qt::StringLiterals;

// Info messages in this category, such as the two stored-bookmark logs below, stay off unless
// logging rules enable them, because the threshold given is QtWarningMsg.
Q_LOGGING_CATEGORY(lcTakeOver, "zbt.takeover", QtWarningMsg)

namespace {
// The drop zone of the take-over button: link and file drags only, the drop point does not matter.
class TDropComboTarget final : public QObject
{
public:
    // The main window is the QObject parent, so the filter is deleted with it; m_main is kept only
    // to hand finished drops to takeOverDropped.
    TDropComboTarget(TfrmMain *main)
        : QObject(main)
        , m_main(main)
    {
        setObjectName(u"DropComboTarget_TakeOver"_s);
    }

protected:
    // Drag events are always consumed (true is returned whether accepted or not), so the watched
    // toolbar and button never handle drags themselves; every other event goes on to the base
    // filter.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            // DragEnter and DragMove events derive from QDropEvent, so this cast reaches the mime
            // data and the accept calls for both.
            auto *e = static_cast<QDropEvent *>(event);
            if (mimeHasLinkOrFiles(e->mimeData())) {
                // A copy action is set so the drag source is not asked to remove what was dragged.
                e->setDropAction(Qt::CopyAction);
                e->accept();
            } else {
                e->ignore();
            }
            return true;
        }
        case QEvent::Drop: {
            auto *e = static_cast<QDropEvent *>(event);
            // The data is checked again at the drop; a drop that holds neither a link nor files is
            // ignored and never reaches takeOverDropped.
            if (!mimeHasLinkOrFiles(e->mimeData())) {
                e->ignore();
                return true;
            }
            e->setDropAction(Qt::CopyAction);
            e->accept();
            // The event is accepted before the hand-off, so the drop counts as taken even if
            // takeOverDropped then refuses because the properties dialog is open.
            m_main->takeOverDropped(e->mimeData());
            return true;
        }
        default:
            return QObject::eventFilter(watched, event);
        }
    }

private:
    TfrmMain *m_main;
};

// Every menu entry that PpMn_TakeOverItems creates has this text in its object name, which is how
// the next rebuild finds and deletes the old ones.
const QString kTakeOverFrom = u"TakeOverFrom"_s;
} // namespace

void TfrmMain::buildTakeOver()
{
    PpMn_TakeOverButton = new QMenu(TlBttn_TakeOver);
    PpMn_TakeOverButton->setObjectName(u"PpMn_TakeOverButton"_s);
    PpMn_TakeOver = new QMenu(frameBMs);
    PpMn_TakeOver->setObjectName(u"PpMn_TakeOver"_s);
    // Each menu starts with one hidden, disabled placeholder; its name lacks kTakeOverFrom, so the
    // rebuilds leave it in place.
    for (QMenu *m : {PpMn_TakeOverButton, PpMn_TakeOver}) {
        QAction *dummy = m->addAction(QString());
        dummy->setObjectName(u"MnIt_InvisibleDummy"_s);
        dummy->setEnabled(false);
        dummy->setVisible(false);
    }
    // The button menu is rebuilt just before each showing, always for new bookmarks (tmkNew) and
    // inserting from index 0.
    connect(PpMn_TakeOverButton, &QMenu::aboutToShow, this,
        [this] { PpMn_TakeOverItems(PpMn_TakeOverButton, nullptr, 0, tmkNew); });
    // The list menu takes its kind from m_listMenuKind, which popupTakeOverMenu sets before it
    // pops this menu up.
    connect(PpMn_TakeOver, &QMenu::aboutToShow, this,
        [this] { PpMn_TakeOverItems(PpMn_TakeOver, nullptr, 0, m_listMenuKind); });
    TlBttn_TakeOver->setMenu(PpMn_TakeOverButton);
    // With InstantPopup a click on the button opens the menu at once instead of triggering an
    // action.
    TlBttn_TakeOver->setPopupMode(QToolButton::InstantPopup);
    TlBttn_TakeOver->setEnabled(true);
    DropComboTarget_TakeOver = new TDropComboTarget(this);
    // The toolbar and its button share one filter, so a link may be dropped anywhere on the
    // toolbar.
    for (QWidget *w : {static_cast<QWidget *>(TlBar_TakeOver), static_cast<QWidget *>(TlBttn_TakeOver)}) {
        w->setAcceptDrops(true);
        w->installEventFilter(DropComboTarget_TakeOver);
    }
    Actn_NewBM->setEnabled(true);
    connect(Actn_NewBM, &QAction::triggered, this, &TfrmMain::emptyBMfromMenu);
    Actn_NewBMwithKS->setEnabled(true);
    // The shortcut does nothing unless the bookmark list has the keyboard focus.
    connect(Actn_NewBMwithKS, &QAction::triggered, this, [this] {
        if (frameBMs->VTBMs->hasFocus())
            emptyBMfromMenuUseCurrentKS();
    });
    Actn_TakeOverWithShortcut->setEnabled(true);
    // When the button is hidden the same menu opens at the window's centre; either way aboutToShow
    // rebuilds it first.
    connect(Actn_TakeOverWithShortcut, &QAction::triggered, this, [this] {
        if (TlBttn_TakeOver->isVisible())
            TlBttn_TakeOver->showMenu();
        else
            PpMn_TakeOverButton->popup(mapToGlobal(rect().center()));
    });
    frameBMs->Actn_ReplaceOnShortcut->setEnabled(true);
    connect(frameBMs->Actn_ReplaceOnShortcut, &QAction::triggered, this, [this] { popupTakeOverMenu(tmkReplace); });
    frameBMs->Actn_TakeOverUseTags->setEnabled(true);
    connect(frameBMs->Actn_TakeOverUseTags, &QAction::triggered, this, [this] { popupTakeOverMenu(tmkUseKeyset); });
    frameBMs->Actn_NewBM_UseKS->setEnabled(true);
    connect(frameBMs->Actn_NewBM_UseKS, &QAction::triggered, this, &TfrmMain::emptyBMfromMenuUseCurrentKS);
    // linksDropped calls this stored function; it stays empty until buildTakeOver has run.
    onLinksDropped = [this](const QList<TDroppedLink> &links, TId keyset) {
        // Links dropped on the list take the keyset of the row under the drop point.
        if (links.isEmpty() || takeOverBlockedByDialog())
            return;
        resetBMpropsData(BMpropsData);
        // Only the first dropped link is taken over; the others are ignored.
        BMpropsData.newURL = links.first().url.trimmed();
        BMpropsData.newDescr = links.first().title.trimmed();
        BMpropsData.newKSid = keyset;
        // The dialog is forced only by the options and the known-URL check in callBMprops; the new
        // bookmark is selected afterwards.
        BMpropsData.mode = checkSetURLschonDaInBMpropsData() ? pmURLexists : pmNewFromData;
        callBMprops(false, false, true);
    };
}

// Created on first use and then reused; the main window is its parent and host, and it is given
// BMpropsData, the record every take-over route fills.
TfrmBMprops *TfrmMain::frmBMprops()
{
    if (!m_props) {
        m_props = new TfrmBMprops(m_dm, BMpropsData, this, this);
        m_props->setWindowFlag(Qt::Dialog);
        m_props->setModal(true);
    }
    return m_props;
}

bool TfrmMain::propsDialogVisible() const
{
    return m_props && m_props->isVisible();
}

// Every route calls this first: while the dialog is open it is brought forward, a message is shown
// and the route stops, so BMpropsData is not reset under the dialog.
bool TfrmMain::takeOverBlockedByDialog()
{
    if (!propsDialogVisible())
        return false;
    m_props->raise();
    m_props->activateWindow();
    showText(u"msgBMpropsOpen"_s);
    return true;
}

// ---- take-over menus ------------------------------------------------------------------------------

int TfrmMain::PpMn_TakeOverItems(QMenu *popup, QMenu *submenu, int start, TakeOverMenuKind kind)
{
    // A popup takes precedence over a submenu; with neither there is nothing to fill and 0 is
    // returned.
    QMenu *target = popup ? popup : submenu;
    if (!target)
        return 0;
    const QString owner = target->objectName();
    const QList<QAction *> old = target->actions();
    // The old entries are found by name and deleted; the hidden placeholder and any other actions
    // stay.
    for (auto it = old.crbegin(); it != old.crend(); ++it) {
        if ((*it)->objectName().contains(kTakeOverFrom)) {
            target->removeAction(*it);
            delete *it;
        }
    }
    // tmkNone only clears the menu.
    if (kind == tmkNone)
        return 0;
    // The browsers are read anew on each build; the busy state is set only for popups, and the
    // guard ends it even if the reading throws.
    if (browserLinks) {
        if (popup)
            m_data.BeginBusy();
        const auto done = qScopeGuard([&] {
            if (popup)
                m_data.EndBusy();
        });
        browserLinks->readURLsFromBrowsers(linkSlots);
    }
    int inserted = 0;
    // In a popup each entry goes before the action at start + inserted, so the entries keep their
    // order from start on: with start 0 and only the placeholder, the first lands at 0 and the
    // second at 1, both before the placeholder. An index out of range appends; a submenu always
    // appends.
    const auto put = [&](QAction *a) {
        if (popup) {
            const QList<QAction *> now = target->actions();
            const int at = start + inserted;
            if (at >= 0 && at < now.size())
                target->insertAction(now.at(at), a);
            else
                target->addAction(a);
        } else {
            target->addAction(a);
        }
        ++inserted;
    };
    int count = 0;
    // The slot number goes into the action's data for the handler to read; the icon shows whether
    // the URL is already stored (locateURL >= 0); the handler is chosen by the kind captured now,
    // and any kind other than tmkNew or tmkUseKeyset replaces.
    const auto entry = [&](int slot, const QString &name) {
        const TLinkSlot &s = linkSlots[size_t(slot)];
        QString caption = shortMenuCaption(s.currentTitle);
        // The replace prefix is added only to popup entries.
        if (kind == tmkReplace && popup)
            caption = getText(u"mnReplaceWithPrefix"_s) + caption;
        auto *a = new QAction(caption, target);
        a->setObjectName(name);
        a->setData(slot);
        a->setIcon(takeOverLinkIcon(m_dm.locateURL(s.currentURL) >= 0));
        connect(a, &QAction::triggered, this, [this, a, kind] {
            if (kind == tmkNew)
                BMfromMenu(a);
            else if (kind == tmkUseKeyset)
                BMfromMenuUseCurrentKS(a);
            else
                BMfromMenuReplaceBM(a);
        });
        put(a);
        ++count;
    };
    // Browser slots are 1 to 5; inactive slots and blank URLs give no entry.
    for (int slot = 1; slot <= 5; ++slot) {
        const TLinkSlot &s = linkSlots[size_t(slot)];
        if (!s.active || s.currentURL.trimmed().isEmpty())
            continue;
        const QString name = u"MnIt_"_s + owner + u"TakeOverFromBrowser"_s + QString::number(slot);
        entry(slot, name);
    }
    // The disabled browser placeholder appears only when no browser slot gave an entry, and it is
    // not counted.
    if (count == 0) {
        auto *a = new QAction(getText(u"mnNoURLfromBrowser"_s), target);
        a->setObjectName(u"MnIt_"_s + owner + u"TakeOverFromBrowserNone"_s);
        a->setEnabled(false);
        put(a);
    }
    // The clipboard slot is refreshed on each build, just like the browser slots.
    clipboardLinkData(linkSlots[kClipboardSlot]);
    if (linkSlots[kClipboardSlot].currentURL.trimmed().isEmpty()) {
        auto *a = new QAction(getText(u"mnNoURLfromClipboard"_s), target);
        a->setObjectName(u"MnIt_"_s + owner + u"TakeOverFromClipboardNone"_s);
        a->setEnabled(false);
        put(a);
    } else {
        entry(kClipboardSlot, u"MnIt_"_s + owner + u"TakeOverFromClipboard"_s);
    }
    // The count covers real entries only, the clipboard's included: two browsers plus a clipboard
    // URL give 3.
    return count;
}

// The kind must be set before popup, because the menu's aboutToShow handler reads m_listMenuKind.
// The menu opens below the focused row, or at the viewport's top-left corner when no row has
// focus.
void TfrmMain::popupTakeOverMenu(TakeOverMenuKind kind)
{
    m_listMenuKind = kind;
    const int row = frameBMs->focusedRow();
    QPoint at = frameBMs->VTBMs->viewport()->rect().topLeft();
    if (row >= 0)
        at = frameBMs->VTBMs->visualRect(frameBMs->model()->index(row, 0)).bottomLeft();
    PpMn_TakeOver->popup(frameBMs->VTBMs->viewport()->mapToGlobal(at));
}

// ---- the take-over operations -----------------------------------------------------------------------

void TfrmMain::setNewBMpropsDataFromBrowserData(int slot)
{
    // Slots outside 1 to kClipboardSlot are ignored and leave the record as it was reset; only
    // browser slots (up to 5) mark the bookmark as visited now.
    if (slot < 1 || slot > kClipboardSlot)
        return;
    const TLinkSlot &s = linkSlots[size_t(slot)];
    BMpropsData.newDescr = s.currentTitle;
    BMpropsData.newURL = s.currentURL;
    BMpropsData.newComment = s.comment;
    if (slot <= 5)
        BMpropsData.visitedNow = true;
}

bool TfrmMain::checkSetURLschonDaInBMpropsData()
{
    return ::checkSetURLschonDaInBMpropsData(m_dm, BMpropsData);
}

// An empty bookmark always opens the dialog and selects nothing afterwards.
void TfrmMain::emptyBMfromMenu()
{
    if (takeOverBlockedByDialog())
        return;
    resetBMpropsData(BMpropsData);
    BMpropsData.mode = pmNewEmpty;
    callBMprops(true, false, false);
}

// The new bookmark takes the keyset of the current row, or kRootKS when there is none, and is
// selected afterwards.
void TfrmMain::emptyBMfromMenuUseCurrentKS()
{
    if (takeOverBlockedByDialog())
        return;
    resetBMpropsData(BMpropsData);
    const int row = frameBMs->getDataOfCurrentBM(false, true);
    BMpropsData.newKSid = row >= 0 ? frameBMs->model()->node(row).KSid : kRootKS;
    BMpropsData.mode = pmNewEmpty;
    callBMprops(true, false, true);
}

// The slot comes from the action's data; newKSid is kNoId, and the dialog is forced only when the
// URL is already stored.
void TfrmMain::BMfromMenu(QAction *item)
{
    if (!item || takeOverBlockedByDialog())
        return;
    resetBMpropsData(BMpropsData);
    BMpropsData.newKSid = kNoId;
    setNewBMpropsDataFromBrowserData(item->data().toInt());
    const bool found = checkSetURLschonDaInBMpropsData();
    BMpropsData.mode = found ? pmURLexists : pmNewFromData;
    callBMprops(found, false, false);
}

// Only browser slots 1 to 5 are accepted; the slot is read fresh, and the call stops when no
// browser reader exists or the read fails.
void TfrmMain::BMfromBrowser(int slot)
{
    if (slot < 1 || slot > 5 || takeOverBlockedByDialog())
        return;
    if (!browserLinks || !browserLinks->readURLFromBrowser(slot, linkSlots[size_t(slot)]))
        return;
    resetBMpropsData(BMpropsData);
    BMpropsData.newKSid = kNoId;
    setNewBMpropsDataFromBrowserData(slot);
    const bool found = checkSetURLschonDaInBMpropsData();
    BMpropsData.mode = found ? pmURLexists : pmNewFromData;
    callBMprops(found, false, false);
}

// With a current row both the old and the new keyset are that row's keyset; without one both keep
// their reset values.
void TfrmMain::BMfromMenuUseCurrentKS(QAction *item)
{
    if (!item || takeOverBlockedByDialog())
        return;
    resetBMpropsData(BMpropsData);
    const int row = frameBMs->getDataOfCurrentBM(false, true);
    if (row >= 0)
        BMpropsData.oldKSid = BMpropsData.newKSid = frameBMs->model()->node(row).KSid;
    setNewBMpropsDataFromBrowserData(item->data().toInt());
    const bool found = checkSetURLschonDaInBMpropsData();
    BMpropsData.mode = found ? pmURLexists : pmNewFromData;
    callBMprops(found, false, true);
}

// The bookmark to be replaced is the current row's; the same URL check as elsewhere decides
// whether the dialog is forced.
void TfrmMain::BMfromMenuReplaceBM(QAction *item)
{
    if (!item || takeOverBlockedByDialog())
        return;
    resetBMpropsData(BMpropsData);
    const int slot = item->data().toInt();
    setNewBMpropsDataFromBrowserData(slot);
    const bool found = checkSetURLschonDaInBMpropsData();
    const int row = frameBMs->getDataOfCurrentBM(false, false);
    const TId c = row >= 0 ? frameBMs->model()->node(row).BMid : kNoId;
    if (!m_dm.checkBMinBMs(c)) {
        // Nothing to replace: an ordinary take-over instead of a record that would store nothing.
        BMpropsData.mode = found ? pmURLexists : pmNewFromData;
    } else {
        // When the URL is already stored, replacedBMid is set only if the record's BMid differs
        // from the current bookmark c.
        if (found) {
            BMpropsData.mode = pmURLexists;
            if (BMpropsData.BMid != c)
                BMpropsData.replacedBMid = c;
        } else {
            // The record keeps c's title, URL, comment and keyset as the old values and gets a
            // fresh id one above the highest active one, e.g. 41 gives 42; a clipboard source
            // leaves visited at 0.
            const TBMarrayData &b = m_dm.BM(c);
            BMpropsData.BMid = m_dm.getHighestAktivBMid() + 1;
            BMpropsData.oldDescr = b.title;
            BMpropsData.oldURL = b.url;
            BMpropsData.oldComment = b.comment;
            BMpropsData.oldKSid = BMpropsData.newKSid = b.keysetID;
            BMpropsData.visited = slot == kClipboardSlot ? 0 : nowDate();
            BMpropsData.created = nowDate();
            BMpropsData.imported = 0;
            BMpropsData.mode = pmReplace;
            BMpropsData.replacedBMid = c;
        }
    }
    // The dialog is forced only when the URL is already stored; the bookmark is selected
    // afterwards.
    callBMprops(found, false, true);
}

void TfrmMain::takeOverDropped(const QMimeData *mime)
{
    // The record is read only when no dialog is editing it.
    if (takeOverBlockedByDialog())
        return;
    // dropLinkData fills BMpropsData from the dropped data before the URL check.
    dropLinkData(mime, BMpropsData);
    handleDroppedBMohneKS();
}

void TfrmMain::handleDroppedBMohneKS()
{
    // Dropped data carries no keyset; the dialog is forced only for a known URL, and nothing is
    // selected afterwards.
    const bool found = checkSetURLschonDaInBMpropsData();
    BMpropsData.mode = found ? pmURLexists : pmNewFromData;
    callBMprops(found, false, false);
}

void TfrmMain::editSelectedBM()
{
    if (takeOverBlockedByDialog())
        return;
    const TIdList sel = frameBMs->selectedBMs();
    // The first selected bookmark is edited, or the focused one when none is selected; an id that
    // is not a bookmark ends the call.
    const TId bm = sel.isEmpty() ? frameBMs->getFocusedBMid() : sel.first();
    if (!m_dm.checkBMinBMs(bm))
        return;
    propsDataForBM(m_dm, bm, pmEdit, BMpropsData);
    callBMprops(true, false, false);
}

// ---- the common finish -------------------------------------------------------------------------------

void TfrmMain::callBMprops(bool forceDialog, bool silent, bool selectAfterwards)
{
    // The check is repeated here because takeOverCommand and the drop and list routes reach this
    // point too.
    if (takeOverBlockedByDialog())
        return;
    // The decision also takes both options, read here with the defaults true and false, and the
    // record's keyset.
    const bool dialog = takeOverNeedsDialog(forceDialog, silent, readOptionBool(u"DialogForDraggedBM"_s, true),
        readOptionBool(u"NoDialogOnTagsKnown"_s, false), BMpropsData.newKSid);
    // The guard runs after the dialog is accepted or cancelled, after a silent store, and on an
    // exception. It selects the stored bookmark if it exists, updates the list and empties
    // BMpropsData, so no take-over leaves a filled record behind.
    const auto finish = qScopeGuard([this, selectAfterwards] {
        m_data.commandsAccepted = true;
        if (selectAfterwards) {
            m_dm.resetBMsIsSelected();
            if (m_dm.checkBMinBMs(BMpropsData.BMid))
                m_dm.BMw(BMpropsData.BMid).isSelected = true;
            UpdateAll(smKeep, 0, true, BMpropsData.BMid);
        } else {
            UpdateAll(smKeep, 0, false, kNoId);
        }
        resetBMpropsData(BMpropsData);
        if (!propsDialogVisible() && m_app)
            m_app->FocusAbgebenIfOnlyAccTr();
    });
    if (dialog) {
        // Commands stay refused while the modal dialog runs and after it returns; only the finish
        // guard allows them again.
        m_data.commandsAccepted = false;
        TfrmBMprops *d = frmBMprops();
        d->prepareShowing();
        // The modal run goes through the application object when there is one, otherwise through
        // the dialog's own exec.
        const int result = m_app ? m_app->execModal(d) : d->exec();
        m_data.commandsAccepted = false;
        if (result == QDialog::Accepted) {
            d->ApplyChanges();
            qCInfo(lcTakeOver, "bookmark %d stored from the properties dialog", int(BMpropsData.BMid));
        }
    } else {
        // A sort tab set by takeOverCommand is dropped on the silent path so it cannot reach a
        // later dialog.
        if (m_props)
            m_props->pendingSortTab = -1;
        silentTakeOverBM();
    }
}

void TfrmMain::silentTakeOverBM()
{
    // The text of the option draggedBMsKW, empty by default, goes to the store together with the
    // record.
    silentTakeOverStore(m_dm, BMpropsData, readOptionText(u"draggedBMsKW"_s, QString()));
    qCInfo(lcTakeOver, "bookmark %d stored silently", int(BMpropsData.BMid));
    // The hint appears only when a hint object exists; the signal is emitted either way.
    const QString text = takeOverSuccessText(BMpropsData.newDescr);
    if (takeOverHint)
        takeOverHint->showTakeOverSuccessHint(text);
    Q_EMIT takeOverSucceeded(text);
}

// ---- commands ----------------------------------------------------------------------------------------

void TfrmMain::takeOverCommand(const QString &command)
{
    TTakeOverRequest req;
    // NoElement ends the call silently; any other parse failure brings the application forward and
    // shows the command.
    const TTakeOverParse r = parseTakeOverCommand(command, req);
    if (r == TTakeOverParse::NoElement)
        return;
    if (r != TTakeOverParse::Ok) {
        // Also without an address: nothing is stored, never a bookmark "(not found)".
        if (m_app)
            m_app->bringAppToFront();
        showText1(u"msgAutoTakeOverInvalid"_s, command);
        return;
    }
    // The dialog check follows the parse, so an invalid command is reported even while the dialog
    // is open.
    if (takeOverBlockedByDialog())
        return;
    // fillTakeOverRecord fills the record and returns whether the dialog must be shown.
    const bool force = fillTakeOverRecord(m_dm, req, BMpropsData);
    // frmBMprops creates the dialog if needed so it can hold the sort tab until it is shown.
    if (req.sortTab >= 0)
        frmBMprops()->pendingSortTab = req.sortTab;
    callBMprops(force, req.silent, false);
}

void TfrmMain::showMainCommand(const QString &command)
{
    TShowMainRequest req;
    const TTakeOverParse r = parseShowMainCommand(command, req);
    if (r == TTakeOverParse::NoElement)
        return;
    if (r != TTakeOverParse::Ok) {
        if (m_app)
            m_app->bringAppToFront();
        showText1(u"msgShowMainInvalidData"_s, command);
        return;
    }
    // Given tags become the filter set, are recorded with merkeFilterSet, and the list is updated
    // as a filter change.
    if (req.tagsGiven && !req.tags.isEmpty()) {
        m_dm.setTagsAsFilterSet(parseTagList(m_dm, req.tags, QString(), false, false), false);
        m_dm.merkeFilterSet();
        UpdateAll(smFilterChanged);
    }
    // The quick filter and the filter tab are only stored here and applied once the window shows;
    // setPredefdFilterTab runs after showing.
    if (req.quickFilter > 0)
        pendingQuickFilter = req.quickFilter;
    if (req.filterTab >= 0)
        pendingFilterTab = req.filterTab;
    if (m_app)
        m_app->showMainAction();
    else
        show();
    if (pendingFilterTab >= 0)
        setPredefdFilterTab();
}

// ---- IBMpropsHost -----------------------------------------------------------------------------------

bool TfrmMain::hasNeighbourBM(int step)
{
    // false only asks whether a neighbour exists; jumpToNeighbourBM passes true to move there,
    // then reads the newly selected bookmark into the record with mode pmNone.
    return frameBMs->findNeighbourBM(step, false);
}

bool TfrmMain::jumpToNeighbourBM(int step, TBMpropsData &record)
{
    if (!frameBMs->findNeighbourBM(step, true))
        return false;
    const TIdList sel = frameBMs->selectedBMs();
    if (sel.isEmpty())
        return false;
    propsDataForBM(m_dm, sel.first(), pmNone, record);
    return true;
}

void TfrmMain::setSearchInURL()
{
    // The check box and the store's search flag are set together so they agree.
    ChkBx_URL->setChecked(true);
    m_dm.searchState.searchInURL = true;
}

void TfrmMain::showHelp(int context)
{
    if (m_app)
        m_app->showHelp(context);
}
