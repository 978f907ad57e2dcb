// TfrmBMprops: filling from the properties record, the OK checks, the description choice, Next and Previous,
// key preview and the hidden additional-data panel.
#include "mainwin/crkProps.h"

#include "app/crkTools.h"
#include "app/crkTools_drop.h"
#include "app/crkTools_link.h"
#include "app/crkTools_localize.h"
#include "app/zbtPlacement.h"
#include "app/zbtTakeOver.h"
#include "base/crkMessages.h"
#include "base/zbtOptions.h"
#include "mainwin/frameBMliste.h"
#include "mainwin/zbtListIcons.h"
#include "ui_crkProps.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QScopeGuard>
#include <QShortcut>
#include <QTabBar>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {
// Section name in the settings, shared by restoreSettings and saveSettings, under which the window
// placement and the right panel's width are stored.
const QString kSection = u"frmBMProps"_s;

// Gives a panel the look of a tooltip: its Window and WindowText roles take the ToolTipBase and
// ToolTipText colours of the same palette, so the notice panels stand apart from the dialog
// background.
void tooltipColours(QWidget *w)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Window, p.color(QPalette::ToolTipBase));
    p.setColor(QPalette::WindowText, p.color(QPalette::ToolTipText));
    w->setPalette(p);
}

// Comments keep CR LF line breaks; the edit works with LF.
QString memoText(QString comment)
{
    // The replace works on the by-value copy, so the record's text keeps its CR LF; ApplyChanges
    // turns the edit's LF back into CR LF when storing.
    return comment.replace(u"\r\n"_s, u"\n"_s);
}

// Draws a 14 by 14 pixel triangle on a transparent background, filled with c and outlined with
// darker(140), which divides the brightness by 1.4; the apex sits at (7, 1.5) and the base runs
// from (1, 12.5) to (13, 12.5), leaving room for the antialiased edge.
QPixmap triangle(const QColor &c)
{
    QPixmap pm(14, 14);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(c.darker(140));
    p.setBrush(c);
    const QPointF pts[3] = {QPointF(7, 1.5), QPointF(13, 12.5), QPointF(1, 12.5)};
    p.drawPolygon(pts, 3);
    return pm;
}
} // namespace

// The dialog keeps references to the store and to the properties record, so both must outlive it;
// host may be null, and every m_host call in this file checks for that. The tags frame, the tab
// bar and the two bookmark lists are built here in code, then buttons, shortcuts and signals are
// wired, and the saved geometry is restored last.
TfrmBMprops::TfrmBMprops(TDM &dm, TBMpropsData &record, IBMpropsHost *host, QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::TfrmBMprops>())
    , m_dm(dm)
    , m_rec(record)
    , m_host(host)
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    tooltipColours(ui->Pnl_TopHinweis);
    tooltipColours(ui->Pnl_schonDaWithDescrChoice);
    // Red marks a warning notice and green an informative one; setNotice shows exactly one of the
    // two.
    ui->Img_redTriangle->setPixmap(triangle(QColor(220, 40, 30)));
    ui->Img_greenTriangle->setPixmap(triangle(QColor(40, 170, 60)));
    for (QLabel *l : {ui->Lbl_OldDescr, ui->Lbl_NewDescr}) {
        QFont f = l->font();
        f.setUnderline(true);
        l->setFont(f);
        // With the filter, a mouse release on either label copies its text into the description
        // edit (see eventFilter).
        l->installEventFilter(this);
    }

    // setHost(this) hands the frame this dialog as its ITagsFrameHost, through which it asks
    // editedBMinRecBin and hostFont.
    frameAssignTags = new TframeTags(dm, ui->Pnl_Rechts);
    frameAssignTags->setObjectName(u"frameAssignTags"_s);
    frameAssignTags->setHost(this);
    ui->Lay_Rechts->addWidget(frameAssignTags);

    // The tab indexes are fixed: 0 is the same-domain list, 1 is "search in all", 2 hides the
    // pages; changeAddDataTab, UpdateVTsameDomain and checkURLnochNichtDa rely on this order.
    TabSet_addData = new QTabBar(ui->Pnl_addData);
    TabSet_addData->setObjectName(u"TabSet_addData"_s);
    TabSet_addData->setDrawBase(true);
    TabSet_addData->setExpanding(false);
    TabSet_addData->addTab(getText(u"tabNoSameDomain"_s));
    TabSet_addData->addTab(getText(u"tabSearchInAll"_s));
    TabSet_addData->addTab(getText(u"tabHidden"_s));
    ui->Lay_addDataTabs->addWidget(TabSet_addData);
    ui->Lay_addDataTabs->addStretch(1);
    frameBMsSameDomain = new TfrmeBMliste(dm, ui->Pnl_SameDomain);
    frameBMsSameDomain->setObjectName(u"frameBMsSameDomain"_s);
    // The list kind decides which hit flag fillList reads for the section rows of this list.
    frameBMsSameDomain->setListKind(lkSameDomain);
    ui->Lay_frameBMsSameDomain->addWidget(frameBMsSameDomain);
    frameBMsPropsDTF = new TfrmeBMliste(dm, ui->Pnl_PropsDTF);
    frameBMsPropsDTF->setObjectName(u"frameBMsPropsDTF"_s);
    frameBMsPropsDTF->setListKind(lkSearchInAll);
    ui->Lay_frameBMsPropsDTF->addWidget(frameBMsPropsDTF);
    // Kept up to date, never shown.
    ui->Pnl_addData->hide();
    // Extra width goes to the left pane only; the right pane keeps its width, which saveSettings
    // stores and restoreSettings reapplies.
    ui->Splitter_Rechts->setStretchFactor(0, 1);
    ui->Splitter_Rechts->setStretchFactor(1, 0);

    // OK does not close directly: tryAccept first asks its questions and runs the duplicate check.
    connect(ui->Bttn_OK, &QPushButton::clicked, this, &TfrmBMprops::tryAccept);
    connect(ui->Bttn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->Bttn_Help, &QPushButton::clicked, this, [this] {
        if (m_host)
            m_host->showHelp(kHelpContext);
    });
    connect(ui->Bttn_NextBM, &QPushButton::clicked, this, [this] { stepBM(+1); });
    connect(ui->Bttn_PreviousBM, &QPushButton::clicked, this, [this] { stepBM(-1); });
    // F12 is a window-wide alternative to OK with the same checks.
    auto *f12 = new QShortcut(QKeySequence(Qt::Key_F12), this);
    f12->setObjectName(u"Shortcut_F12"_s);
    f12->setContext(Qt::WindowShortcut);
    connect(f12, &QShortcut::activated, this, &TfrmBMprops::tryAccept);
    // Next and Previous by key (own shortcuts: a button's caption from the text table would replace its own).
    for (auto [key, button] :
        {std::pair {u"Ctrl+N"_s, ui->Bttn_NextBM}, std::pair {u"Ctrl+P"_s, ui->Bttn_PreviousBM}}) {
        auto *sc = new QShortcut(QKeySequence(key), this);
        sc->setContext(Qt::WindowShortcut);
        // The key only clicks what the user could click: a hidden button (every mode but pmEdit)
        // or a disabled one (no neighbour row) is skipped.
        connect(sc, &QShortcut::activated, button, [button] {
            if (button->isVisible() && button->isEnabled())
                button->click();
        });
    }
    // Each change of the description re-decides which of the two offered descriptions is still
    // clickable.
    connect(ui->Edit_Titel, &QLineEdit::textChanged, this, &TfrmBMprops::setDescrLabelsEnabled);
    // A checked box passes wholeDomain false to the same-domain filter; unchecked means the whole
    // domain.
    connect(ui->ChkBx_SubDomain, &QCheckBox::clicked, this,
        [this] { UpdateVTsameDomain(!ui->ChkBx_SubDomain->isChecked()); });
    // The "search in all" list follows its filter edit on every keystroke.
    connect(ui->Edit_DTF, &QLineEdit::textChanged, this, &TfrmBMprops::UpdateVTallDTF);
    // tabBarClicked also fires for a click on the tab that is already current, so tab 2 can be
    // clicked again; the programmatic setCurrentIndex in changeAddDataTab runs with signals
    // blocked.
    connect(TabSet_addData, &QTabBar::tabBarClicked, this, &TfrmBMprops::changeAddDataTab);
    // Focus changes anywhere in the application set m_keyPreview; the connection is kept so the
    // destructor can end it.
    m_focusConnection
        = connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) { focusChanged(now); });
    // Enter confirms from every control while key preview is on (the tags frame switches it off).
    for (QWidget *w : {static_cast<QWidget *>(ui->Edit_Titel), static_cast<QWidget *>(ui->Edit_URL),
             static_cast<QWidget *>(ui->Memo_Kommentar), static_cast<QWidget *>(ui->Bttn_OK),
             static_cast<QWidget *>(ui->Bttn_Cancel), static_cast<QWidget *>(ui->Bttn_Help),
             static_cast<QWidget *>(ui->Bttn_NextBM), static_cast<QWidget *>(ui->Bttn_PreviousBM)})
        w->installEventFilter(this);
    // Run last, on the fully built dialog, because the splitter sizes are computed from the
    // restored width.
    restoreSettings();
}

TfrmBMprops::~TfrmBMprops()
{
    // Ended first in the destructor, before ui and the child widgets are released.
    disconnect(m_focusConnection);
}

// The right pane gets the saved width (default 260, at least 120), the left pane the rest of the
// width less 24, at least 200. Example: width 800 gives total 776 and sizes {516, 260}; width 300
// gives total 400 (the floor), 400 - 260 = 140, raised to 200.
void TfrmBMprops::restoreSettings()
{
    restoreWindowPlacement(this, kSection);
    const int w = readWindowInt(kSection, u"Pnl_Rechts_Width"_s, 260);
    const int total = std::max(width() - 24, 400);
    ui->Splitter_Rechts->setSizes({std::max(200, total - w), std::max(120, w)});
}

void TfrmBMprops::saveSettings()
{
    // Before the first showing nothing is saved, so a dialog that was never laid out on screen
    // cannot overwrite the stored placement.
    if (!m_firstShowDone)
        return;
    saveWindowPlacement(this, kSection);
    writeWindowInt(kSection, u"Pnl_Rechts_Width"_s, ui->Pnl_Rechts->width());
}

// ---- showing ---------------------------------------------------------------------------------------

void TfrmBMprops::firstShowInit()
{
    QCoreApplication::processEvents();
    // Without a host the lists use the application font and a row height of the font's line height
    // plus 4 pixels.
    const QFont font = m_host ? m_host->listFont() : QApplication::font();
    const int rowHeight = m_host ? m_host->listRowHeight() : QFontMetrics(font).height() + 4;
    frameAssignTags->setFonts(font, rowHeight);
    for (TfrmeBMliste *l : {frameBMsSameDomain, frameBMsPropsDTF})
        l->setFonts(font, rowHeight);
    localizeForm(this);

    frameAssignTags->Initialisieren(tfmAssign, tfhBMprops);
    frameAssignTags->setAssignPossible(true);
    for (TfrmeBMliste *l : {frameBMsSameDomain, frameBMsPropsDTF}) {
        l->Initialisieren();
        // Set after Initialisieren, which picks a selection mode of its own, so the dialog's lists
        // end up with single selection.
        l->VTBMs->setSelectionMode(QAbstractItemView::SingleSelection);
    }
    // A sort tab requested before the first showing is dropped: prepareShowing reads
    // pendingSortTab only after this call.
    pendingSortTab = -1;
    m_firstShowDone = true;
}

void TfrmBMprops::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system (for example when the window is
    // restored) and leave the content as it is.
    if (event->spontaneous())
        return;
    // prepareShowing sets m_prepared; when the caller already ran it before exec it is not
    // repeated, and clearing the flag makes the next showing prepare again.
    if (!m_prepared)
        prepareShowing();
    m_prepared = false;
    raise();
    activateWindow();
    ui->Edit_Titel->setFocus();
    // The beginning of long texts is what tells them apart: the cursor stays at the start, also when the
    // window's activation selects the whole description afterwards.
    const auto toStart = [this] {
        for (QLineEdit *e : {ui->Edit_Titel, ui->Edit_URL}) {
            const qsizetype n = e->text().size();
            // A fully selected text is re-selected backwards, so the selection stays but the
            // cursor ends at position 0; for example, n = 20 gives setSelection(20, -20).
            // Otherwise the cursor just moves home without selecting.
            if (e->hasSelectedText() && e->selectedText().size() == n)
                e->setSelection(int(n), -int(n));
            else
                e->home(false);
        }
    };
    toStart();
    // Run once now and once more after the pending events, because the window's activation can
    // select the whole text again afterwards.
    QTimer::singleShot(0, this, toStart);
    // From here on Enter confirms; focusChanged switches this off while the focus is inside the
    // tags frame.
    m_keyPreview = true;
    // Whether a label is cut off depends on its width on screen, which is known only now;
    // resizeEvent repeats the check.
    for (QLabel *l : {ui->Lbl_OldDescr, ui->Lbl_NewDescr})
        labelHintIfTruncated(l);
}

void TfrmBMprops::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    for (QLabel *l : {ui->Lbl_OldDescr, ui->Lbl_NewDescr})
        labelHintIfTruncated(l);
}

void TfrmBMprops::prepareShowing()
{
    m_prepared = true;
    if (!m_firstShowDone)
        firstShowInit();
    // Read after firstShowInit, which clears pendingSortTab on the first showing.
    const int sortTab = pendingSortTab;
    ui->Pnl_schonDaWithDescrChoice->hide();
    ui->Pnl_TopHinweis->hide();
    // Cleared for every showing; checkURLnochNichtDa sets it again when it finds a duplicate.
    urlExistsBlocked = false;
    // Next and Previous exist only for editing stored bookmarks; in every other mode both buttons
    // are hidden.
    const bool edit = m_rec.mode == pmEdit;
    ui->Bttn_NextBM->setVisible(edit);
    ui->Bttn_PreviousBM->setVisible(edit);
    enableNextPrev();
    frameAssignTags->vorZeigen();
    DBinitializeForBM();
    // The dialog's lists copy the hidden columns and widths of the main list, column by column;
    // without a host or a main list they keep their own layout.
    if (TfrmeBMliste *main = m_host ? m_host->mainList() : nullptr) {
        for (TfrmeBMliste *l : {frameBMsSameDomain, frameBMsPropsDTF}) {
            for (int c = 0; c < TBMlistModel::kColumns; ++c) {
                l->VTBMs->setColumnHidden(c, main->VTBMs->isColumnHidden(c));
                l->VTBMs->header()->resizeSection(c, main->VTBMs->header()->sectionSize(c));
            }
        }
    }
    ui->Edit_Titel->setFocus();
    setDescrLabelsEnabled();
    // The sort tab is applied last, after vorZeigen and DBinitializeForBM have prepared and filled
    // the tags frame, and is consumed once.
    if (sortTab >= 0) {
        frameAssignTags->changeSortierTab(sortTab);
        pendingSortTab = -1;
    }
}

void TfrmBMprops::enableNextPrev()
{
    // Without a host both buttons are disabled.
    ui->Bttn_NextBM->setEnabled(m_host && m_host->hasNeighbourBM(+1));
    ui->Bttn_PreviousBM->setEnabled(m_host && m_host->hasNeighbourBM(-1));
}

void TfrmBMprops::setNotice(const QString &text, bool red)
{
    // The panel stays visible until prepareShowing or DBinitializeForBM hides it again.
    ui->Lbl_TopHinweis->setText(text);
    ui->Img_redTriangle->setVisible(red);
    ui->Img_greenTriangle->setVisible(!red);
    ui->Pnl_TopHinweis->show();
}

// ---- filling --------------------------------------------------------------------------------------

void TfrmBMprops::DBinitializeForBM()
{
    // Both panels start hidden; each mode below shows the ones it needs. k collects the keyset
    // whose tags the frame shows and edits.
    ui->Pnl_schonDaWithDescrChoice->hide();
    ui->Pnl_TopHinweis->hide();
    TId k = kRootKS;
    // A new empty bookmark: no description, a prefilled address, today as the creation date, and a
    // visit line only when visitedNow is set.
    if (m_rec.mode == pmNewEmpty) {
        ui->Edit_Titel->clear();
        ui->Edit_URL->setText(u"http://www."_s);
        ui->Memo_Kommentar->clear();
        const QString created = dateText(nowDate());
        ui->Lbl_DatumAngelegt->setText(created);
        ui->Lbl_DatumImportiert->clear();
        ui->Lbl_DatumLastcalled->setText(m_rec.visitedNow ? created + getText(u"txtOneVisit"_s) : QString());
        // kNoId in the record means the root keyset.
        k = m_rec.newKSid == kNoId ? kRootKS : m_rec.newKSid;
        setWindowTitle(getText(u"txtNewBMfrmHeader"_s));
        initialURL = u"(none)"_s;
    } else {
        const int mode = m_rec.mode;
        // The modes where a stored and a new version of the same address meet: description and
        // comment are merged, the address is the new one.
        if (mode == pmURLexists || mode == pmReplace || mode == pmAddTags) {
            ui->Edit_Titel->setText(mergedDescription(m_rec));
            ui->Edit_URL->setText(m_rec.newURL);
            const bool oldReal = !descriptionIsBareURL(m_rec.oldDescr, m_rec.oldURL);
            const bool newBare = descriptionIsBareURL(m_rec.newDescr, m_rec.newURL);
            // The choice appears only when the descriptions differ ignoring case, the old one is
            // more than its bare URL and the new one is not a bare URL. Example: old "Project
            // home" and new "Welcome" offer both; old "Welcome" and new "welcome" offer none.
            if (m_rec.newDescr.compare(m_rec.oldDescr, Qt::CaseInsensitive) != 0 && oldReal && !newBare) {
                ui->Lbl_OldDescr->setText(m_rec.oldDescr);
                ui->Lbl_NewDescr->setText(m_rec.newDescr);
                ui->Pnl_schonDaWithDescrChoice->show();
            }
            if (mode == pmURLexists) {
                QString notice = getText(u"msgURLexistsEditingIt"_s);
                if (m_rec.tagsAdded)
                    notice += getText(u"msgNewTagsWereAdded"_s);
                setNotice(notice, true);
            }
            // The comments are trimmed in the record itself, not only for the display.
            m_rec.oldComment = m_rec.oldComment.trimmed();
            m_rec.newComment = m_rec.newComment.trimmed();
            ui->Memo_Kommentar->setPlainText(memoText(mergedComment(m_rec.oldComment, m_rec.newComment)));
            // With added tags the command's keyset is shown and applied, so the notice tells the truth.
            const bool useNew = mode == pmAddTags || (mode == pmURLexists && m_rec.tagsAdded);
            // Otherwise the stored bookmark's own keyset is shown.
            k = useNew ? m_rec.newKSid : m_rec.oldKSid;
        } else {
            ui->Edit_Titel->setText(m_rec.newDescr);
            ui->Edit_URL->setText(m_rec.newURL);
            ui->Memo_Kommentar->setPlainText(memoText(m_rec.newComment));
            k = m_rec.newKSid == kNoId ? kRootKS : m_rec.newKSid;
            // In these modes the old keyset is set to the one shown, so old and new start equal.
            m_rec.oldKSid = k;
            if (mode == pmAddTagsNewBM)
                setNotice(getText(u"msgNoSuchURLnewBM"_s), false);
        }
        // Covers a record whose chosen keyset id is kNoId, for example pmAddTags with newKSid
        // kNoId.
        if (k == kNoId)
            k = kRootKS;
        ui->Lbl_DatumAngelegt->setText(dateText(m_rec.created));
        ui->Lbl_DatumImportiert->setText(dateText(m_rec.imported));
        QString visited = dateText(m_rec.visited);
        // The visit count is appended only when there is a visit date.
        if (!visited.isEmpty())
            visited += getText1(u"txtVisitsCount"_s, QString::number(m_rec.visits));
        ui->Lbl_DatumLastcalled->setText(visited);
        // The old address when there is one, else the new one; it also goes into the window title.
        initialURL = m_rec.oldURL.isEmpty() ? m_rec.newURL : m_rec.oldURL;
        setWindowTitle(getText1(u"txtPropsBMfrmHeader"_s, initialURL));
    }
    for (QLabel *l : {ui->Lbl_OldDescr, ui->Lbl_NewDescr})
        labelHintIfTruncated(l);
    ui->Edit_Titel->home(false);
    ui->Edit_URL->home(false);
    // m_shownKS is what editedBMinRecBin checks; the store's current tag assignment is loaded from
    // this one keyset and the frame refreshed from it.
    m_shownKS = k;
    m_dm.TagsOfKSsToAktAssignTZS(EinzelwertToArray(k));
    frameAssignTags->UpdateAll();
    // A bookmark whose keyset is in the recycle bin gets read-only text fields.
    manageRecBinStatus(m_dm.checkKSinRecBin(k));
    // The pages start hidden and the same-domain tab opens only when it has hits; for example,
    // three other bookmarks of the domain open tab 0 with the domain and "3" in its caption.
    changeAddDataTab(2);
    if (UpdateVTsameDomain(!ui->ChkBx_SubDomain->isChecked()) > 0)
        changeAddDataTab(0);
    {
        // With signals blocked, clearing the filter does not run UpdateVTallDTF.
        const QSignalBlocker b(ui->Edit_DTF);
        ui->Edit_DTF->clear();
    }
    setDescrLabelsEnabled();
}

// Read-only rather than disabled, so the texts can still be selected and copied.
void TfrmBMprops::manageRecBinStatus(bool readOnly)
{
    ui->Edit_Titel->setReadOnly(readOnly);
    ui->Edit_URL->setReadOnly(readOnly);
    ui->Memo_Kommentar->setReadOnly(readOnly);
}

bool TfrmBMprops::editedBMinRecBin() const
{
    // Asks about the keyset shown by DBinitializeForBM, not about whatever keyset the record holds
    // later.
    return m_dm.checkKSinRecBin(m_shownKS);
}

QFont TfrmBMprops::hostFont() const
{
    // The tags frame takes the dialog's own font.
    return font();
}

// The description is stored as typed; the address is trimmed.
void TfrmBMprops::ApplyChanges()
{
    m_rec.newDescr = ui->Edit_Titel->text();
    m_rec.newURL = ui->Edit_URL->text().trimmed();
    QString comment = ui->Memo_Kommentar->toPlainText();
    // The first replace keeps existing CR LF pairs from doubling; for example "a\r\nb\nc" becomes
    // "a\nb\nc" and then "a\r\nb\r\nc".
    comment.replace(u"\r\n"_s, u"\n"_s).replace(u'\n', u"\r\n"_s);
    m_rec.newComment = comment;
    m_dm.applyChangesBM(m_rec);
}

// Unknown ids are ignored. The record is refilled in pmNone mode and shown; Next and Previous stay
// disabled until the next prepareShowing or step enables them again.
void TfrmBMprops::jumpToBM(TId bm)
{
    if (!m_dm.checkBMinBMs(bm))
        return;
    propsDataForBM(m_dm, bm, pmNone, m_rec);
    DBinitializeForBM();
    ui->Bttn_NextBM->setEnabled(false);
    ui->Bttn_PreviousBM->setEnabled(false);
}

void TfrmBMprops::stepBM(int step)
{
    // The same duplicate check as OK: Next must not store an address another bookmark has.
    if (!m_host || !checkURLnochNichtDa())
        return;
    // The shown bookmark is stored before moving on; when there is no neighbour the dialog keeps
    // showing it, already applied.
    ApplyChanges();
    if (m_host->jumpToNeighbourBM(step, m_rec))
        DBinitializeForBM();
    // The buttons are re-evaluated after every attempt, whether or not the jump succeeded.
    enableNextPrev();
    ui->Edit_Titel->setFocus();
}

// ---- closing --------------------------------------------------------------------------------------

void TfrmBMprops::tryAccept()
{
    // The checks run in order (a new tag still pending in the tags frame, an empty description, an
    // empty address, then the duplicate); Cancel on any question stops there and the dialog stays
    // open.
    if (frameAssignTags->Bttn_NewTag && frameAssignTags->Bttn_NewTag->isEnabled() && !askOkCancel(u"qOpenKWdialog"_s))
        return;
    if (ui->Edit_Titel->text().trimmed().isEmpty() && !askOkCancel(u"qTitleLeer"_s))
        return;
    if (ui->Edit_URL->text().trimmed().isEmpty() && !askOkCancel(u"qURLleer"_s))
        return;
    if (!checkURLnochNichtDa())
        return;
    accept();
}

bool TfrmBMprops::checkURLnochNichtDa()
{
    // The flag is cleared on every call and set again only on a duplicate.
    urlExistsBlocked = false;
    const QString url = ui->Edit_URL->text().trimmed();
    // An empty address never counts as a duplicate.
    const TId found = url.isEmpty() ? kNoId : m_dm.locateURL(url);
    // The bookmark's own address (in another letter case, with or without a trailing "/") is no duplicate.
    if (found < 1 || found == m_rec.BMid || found == m_rec.replacedBMid)
        return true;
    // On a duplicate the main window's URL search is switched on and the "search in all" tab opens
    // with the address as its filter, so the other bookmark is listed; then the message appears
    // and the focus returns to the address.
    urlExistsBlocked = true;
    if (m_host)
        m_host->setSearchInURL();
    changeAddDataTab(1);
    ui->Edit_DTF->setText(url);
    UpdateVTallDTF();
    showText(u"msgURLschonDa"_s);
    ui->Edit_URL->setFocus();
    return false;
}

// ---- description choice and keys ----------------------------------------------------------------------

void TfrmBMprops::setDescrLabelsEnabled()
{
    // Trimmed on both sides: a click copies the label's text trimmed.
    const QString t = ui->Edit_Titel->text().trimmed();
    // A label is disabled when it already equals the description, ignoring case and outer spaces;
    // clicking it would change nothing. Example: title " Welcome" disables a label reading
    // "welcome".
    ui->Lbl_OldDescr->setEnabled(ui->Lbl_OldDescr->text().trimmed().compare(t, Qt::CaseInsensitive) != 0);
    ui->Lbl_NewDescr->setEnabled(ui->Lbl_NewDescr->text().trimmed().compare(t, Qt::CaseInsensitive) != 0);
}

void TfrmBMprops::focusChanged(QWidget *now)
{
    // Focus that leaves this dialog, or moves to no widget at all, leaves the flag as it is.
    if (!now || now->window() != this)
        return;
    // Inside the tags frame Enter belongs to the frame; everywhere else in the dialog it confirms.
    m_keyPreview = !frameAssignTags->isAncestorOf(now);
}

bool TfrmBMprops::eventFilter(QObject *watched, QEvent *event)
{
    // The release is consumed even for an empty label; only a non-empty text replaces the
    // description, with the cursor at its start.
    if (event->type() == QEvent::MouseButtonRelease && (watched == ui->Lbl_OldDescr || watched == ui->Lbl_NewDescr)) {
        const QString t = static_cast<QLabel *>(watched)->text().trimmed();
        if (!t.isEmpty()) {
            ui->Edit_Titel->setText(t);
            ui->Edit_Titel->home(false);
        }
        return true;
    }
    if (event->type() == QEvent::ShortcutOverride) {
        // The edit fields would keep Ctrl+N and Ctrl+P (line movement on this platform) from Next and Previous.
        const auto *ke = static_cast<QKeyEvent *>(event);
        if (ke->modifiers() == Qt::ControlModifier && (ke->key() == Qt::Key_N || ke->key() == Qt::Key_P)) {
            // Ignoring the override tells the edit not to claim the key, so the window's QShortcut
            // for Ctrl+N or Ctrl+P fires; returning true keeps the edit from seeing the event.
            event->ignore();
            return true;
        }
    }
    if (event->type() == QEvent::KeyPress && m_keyPreview) {
        auto *ke = static_cast<QKeyEvent *>(event);
        // Only a bare Return or a keypad Enter confirms; Shift, Ctrl or Alt with Enter goes on to
        // the control, for example the comment memo.
        if ((ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter)
            && (ke->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            tryAccept();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ---- additional data ---------------------------------------------------------------------------------

void TfrmBMprops::changeAddDataTab(int tab)
{
    // Indexes outside 0 to 2 are ignored.
    if (tab < 0 || tab > 2)
        return;
    {
        // No signals fire from this programmatic change of tab.
        const QSignalBlocker b(TabSet_addData);
        TabSet_addData->setCurrentIndex(tab);
    }
    // Tab 2 hides the pages and is labelled as the hidden state; tabs 0 and 1 relabel it as the
    // button that hides them.
    if (tab == 2) {
        ui->Pnl_addDataPages->hide();
        TabSet_addData->setTabText(2, getText(u"tabHidden"_s));
        return;
    }
    TabSet_addData->setTabText(2, getText(u"tabHide"_s));
    ui->Pnl_addDataPages->show();
    if (tab == 0) {
        ui->Pnl_addDataPages->setCurrentWidget(ui->Pnl_SameDomain);
        const int n = UpdateVTsameDomain(!ui->ChkBx_SubDomain->isChecked());
        // The subdomain box is enabled when there are hits, and stays enabled while checked so it
        // can be unchecked; unchecked with no hits, it is disabled.
        ui->ChkBx_SubDomain->setEnabled(n > 0 || ui->ChkBx_SubDomain->isChecked());
    } else {
        ui->Pnl_addDataPages->setCurrentWidget(ui->Pnl_PropsDTF);
        ui->Edit_DTF->setFocus();
        UpdateVTallDTF();
    }
}

// A zero count just empties the list. Otherwise the given number of bookmark rows is added, then
// one section row for each active keyset that has this list's hit flag; the first bookmark is
// selected once the fill is complete.
void TfrmBMprops::fillList(TfrmeBMliste *frame, int count)
{
    frame->beginBulkUpdate();
    frame->clearList();
    if (count > 0) {
        frame->addBookmarkRows(count);
        const TListKind kind = frame->listKind();
        const TId high = m_dm.getHighestAktivKSid();
        // Keyset ids start at 1, and the loop stops at the lower of the highest active id and the
        // last slot.
        for (TId ks = 1; ks <= high && ks < m_dm.countKSslots(); ++ks) {
            const TKSarrayData &r = m_dm.KS(ks);
            if (r.active && (kind == lkSameDomain ? r.sameDomainHit : r.propsSearchHit)) {
                // The section title is built in the store before its row is added.
                m_dm.buildSecTitel(ks);
                frame->addSectionRow(ks);
            }
        }
    }
    // Committed before endBulkUpdate, whose own commit then finds nothing to do.
    frame->commitFill();
    frame->endBulkUpdate();
    if (count > 0)
        frame->checkSetImmerEinerFokussiert();
}

int TfrmBMprops::UpdateVTsameDomain(bool wholeDomain)
{
    QString domain;
    // domain is an out value filled by the filter; the count goes into the tab caption, for
    // example the domain with "4".
    const int n = m_dm.filterBMsBySameDomain(ui->Edit_URL->text(), wholeDomain, domain);
    fillList(frameBMsSameDomain, n);
    TabSet_addData->setTabText(
        0, n < 1 ? getText(u"tabNoSameDomain"_s) : getText2(u"tabSameDomain"_s, domain, QString::number(n)));
    return n;
}

void TfrmBMprops::UpdateVTallDTF()
{
    const QString search = ui->Edit_DTF->text();
    // An empty filter empties the list without touching the shared search state.
    if (search.isEmpty()) {
        fillList(frameBMsPropsDTF, 0);
        return;
    }
    // The shared search state's filter text is borrowed; the scope guard restores it and reruns
    // FilterText2List on every way out, so the main window's filter is unchanged afterwards.
    TSearchState &s = m_dm.searchState;
    const QString saved = s.filterText;
    const auto restore = qScopeGuard([&] {
        s.filterText = saved;
        m_dm.FilterText2List();
    });
    s.filterText = search;
    m_dm.FilterText2List();
    const int n = m_dm.filterBMsForPropsDTF();
    fillList(frameBMsPropsDTF, n);
}
