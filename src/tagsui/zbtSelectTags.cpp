/*
 * Modal dialog that holds one TframeTags in select mode to pick a tag set. runSelectTags copies
 * the caller's set into the store's currentSelectSet and records a centre point in statics. It
 * then calls prepareShow, which initialises the frame once and places the dialog, and copies the
 * set back only when the dialog is accepted. The dialog is either a shared instance from
 * TagDialogs or a local one destroyed on return.
 */
#include "tagsui/zbtSelectTags.h"

#include "app/crkApp.h"
#include "app/crkTools_localize.h"
#include "base/zbtOptions.h"
#include "tagsui/zbtTagDialogs.h"

#include "ui_zbtSelectTags.h"

#include <QGuiApplication>
#include <QScreen>

using namespace Qt::StringLiterals;

// -1 means no centre was given, and placeDialog then leaves that coordinate alone.
int TfrmSelectTags::centreX = -1;
int TfrmSelectTags::centreY = -1;
// 0 means unknown; placeDialog then falls back to the stored right-panel width.
int TfrmSelectTags::propsButtonPanelWidth = 0;
int TfrmSelectTags::propsRightPanelWidth = 0;

namespace {
const QString kPropsSection = u"frmBMProps"_s;
}

TfrmSelectTags::TfrmSelectTags(TDM &dm, QWidget *parent)
    : QDialog(parent)
    , m_dm(dm)
    , m_ui(std::make_unique<Ui::TfrmSelectTags>())
{
    m_ui->setupUi(this);
    Lbl_Tags = m_ui->Lbl_Tags;
    Bttn_OK = m_ui->Bttn_OK;
    Bttn_Cancel = m_ui->Bttn_Cancel;
    Bttn_Help = m_ui->Bttn_Help;
    // With the dialog as host, the frame's refreshes reach updateAll, which ignores the scroll
    // mode and refreshes the frame.
    frameTags = new TframeTags(dm, m_ui->Pnl_Tags);
    frameTags->setObjectName(u"frameTags"_s);
    frameTags->setHost(this);
    m_ui->Pnl_TagsLayout->addWidget(frameTags);
    if (const TfrmApp *app = TfrmApp::instance())
        frameTags->setFonts(app->listFont(), app->vtDefaultNodeHeight());
    connect(Bttn_OK, &QPushButton::clicked, this, &QDialog::accept);
    connect(Bttn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(Bttn_Help, &QPushButton::clicked, this, [] {
        if (TfrmApp *app = TfrmApp::instance())
            app->showHelp();
    });
}

TfrmSelectTags::~TfrmSelectTags() = default;

void TfrmSelectTags::updateAll(TScrollMode)
{
    frameTags->UpdateAll();
}

void TfrmSelectTags::prepareShow()
{
    // Localisation and Initialisieren run only on the first showing and must precede vorZeigen.
    if (!m_initialised) {
        localizeForm(this);
        frameTags->showSpecialTags = true;
        frameTags->Initialisieren(tfmSelect, tfhSelectTags);
        m_initialised = true;
    }
    placeDialog();
    // Every showing starts on the first sort tab; the tab the assigning frames use stays as it was.
    const int keep = TframeTags::lastSortTab();
    frameTags->changeSortierTab(0);
    TframeTags::setLastSortTab(keep);
    frameTags->vorZeigen();
    frameTags->jumpIn(true);
}

void TfrmSelectTags::placeDialog()
{
    QSize size = this->size();
    if (const auto p = readPlacement(settingsStore(), kPropsSection); p && p->height > 0)
        size.setHeight(p->height);
    const int rightPanel
        = propsRightPanelWidth > 0 ? propsRightPanelWidth : readWindowInt(kPropsSection, u"Pnl_Rechts_Width"_s, 0);
    // Example: a button panel width of 300 and a right panel of 350 give 358. The result never
    // goes below minimumSizeHint.
    const int width = std::max(propsButtonPanelWidth, rightPanel > 0 ? rightPanel + 8 : 0);
    if (width > 0)
        size.setWidth(width);
    size = size.expandedTo(minimumSizeHint());
    resize(size);

    QRect r = frameGeometry();
    // Adds the window frame's extra size to the new client size.
    r.setSize(r.size() - this->size() + size);
    // Example: centreX 800 and a width of 400 put the left edge at 600.
    if (centreX >= 0)
        r.moveLeft(centreX - r.width() / 2);
    if (centreY >= 0)
        r.moveTop(centreY - r.height() / 2);
    // Kept on the screen the centre lies on.
    const QScreen *screen = QGuiApplication::screenAt(r.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen) {
        const QRect area = screen->availableGeometry();
        // Example: an area of 0 to 1919 and a width of 400 cap the left edge at 1520. std::max
        // keeps the upper bound at least the lower one when the window is wider than the screen,
        // as std::clamp requires.
        r.moveLeft(std::clamp(r.left(), area.left(), std::max(area.left(), area.right() - r.width() + 1)));
        r.moveTop(std::clamp(r.top(), area.top(), std::max(area.top(), area.bottom() - r.height() + 1)));
    }
    move(r.topLeft());
    setProperty("zbtPlaced", true);
}

bool runSelectTags(TDM &dm, TtagZset &set, QWidget *parent, QPoint centre)
{
    TfrmSelectTags *dialog = TagDialogs::frmSelectTags(dm);
    std::unique_ptr<TfrmSelectTags> local;
    if (!dialog) {
        local = std::make_unique<TfrmSelectTags>(dm, parent);
        dialog = local.get();
    }
    // The centre is stored before prepareShow because placeDialog reads it. On cancel the caller's
    // set is left untouched, though currentSelectSet has already been overwritten.
    TDM::copyTZS(set, dm.currentSelectSet);
    TfrmSelectTags::centreX = centre.x();
    TfrmSelectTags::centreY = centre.y();
    dialog->prepareShow();
    if (execTagDialog(dialog, parent) != QDialog::Accepted)
        return false;
    TDM::copyTZS(dm.currentSelectSet, set);
    return true;
}
