/*
 * Edits one browser slot in a modal tool dialog. setSlot stores the slot number, type name and
 * page state, each showing rebuilds the controls from that copy through FormShow, and ApplyChanges
 * copies the controls back into a caller's TBrowserSlotPage. The method lists come from the
 * browser definitions for the type name, and each list always ends with a kNone entry. Each of the
 * three open-method lists is paired with a radio button for the default way of opening: choosing
 * kNone disables that button, and checkDfltOpen then checks the first enabled button if none is
 * checked. The working path is kept in m_path in compact form, and OK is refused unless that path
 * expands to an existing file.
 */
#include "browser/crkBrwDet.h"

#include "app/crkTools.h"
#include "app/crkTools_localize.h"
#include "app/zbtFileDialogs.h"
#include "base/crkMessages.h"
#include "browser/crkBrDefs.h"
#include "ui_crkBrwDet.h"

#include <QFileInfo>
#include <QPushButton>
#include <QShowEvent>

using namespace Qt::StringLiterals;

bool BrowserTypeAbhaengigkeiten(const TBrowserSlotPage &page, const TAppPaths &paths)
{
    // True only when the compact path expands to an existing file and dfltOpen is not 0, so the
    // slot has a default way of opening.
    return QFileInfo(expandAppPath(paths, page.path)).isFile() && page.dfltOpen != 0;
}

TfrmBrowserDetails::TfrmBrowserDetails(const TBrowserDefinitions &defs, const TAppPaths &paths, QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::TfrmBrowserDetails>())
    , m_defs(defs)
    , m_paths(paths)
{
    ui->setupUi(this);
    setWindowFlag(Qt::Tool);
    setModal(true);
    connect(ui->Bttn_OK, &QPushButton::clicked, this, &TfrmBrowserDetails::accept);
    connect(ui->Bttn_Cancel, &QPushButton::clicked, this, &TfrmBrowserDetails::reject);
    connect(ui->Bttn_Help, &QPushButton::clicked, this, [this] { Q_EMIT helpRequested(150); });
    connect(ui->Bttn_BrowsePath, &QToolButton::clicked, this, &TfrmBrowserDetails::browseForExecutable);
    // Each list is tied to the radio button for the same way of opening. QComboBox::activated
    // fires only on a user choice, not on setCurrentIndex, so FormShow calls methodChanged itself
    // after filling the lists.
    const std::pair<QComboBox *, QRadioButton *> pairs[] = {{ui->CmbBx_MethodOpen, ui->RdBttn_DfltDflt},
        {ui->CmbBx_MethodOpenNewT, ui->RdBttn_newTabDflt}, {ui->CmbBx_MethodOpenNewW, ui->RdBttn_newWinDflt}};
    for (const auto &[list, button] : pairs) {
        connect(list, &QComboBox::activated, this, [this, l = list, b = button] { methodChanged(l, b); });
    }
}

TfrmBrowserDetails::~TfrmBrowserDetails() = default;

QComboBox *TfrmBrowserDetails::CmbBx_MethodOpen() const
{
    return ui->CmbBx_MethodOpen;
}
QComboBox *TfrmBrowserDetails::CmbBx_MethodOpenNewT() const
{
    return ui->CmbBx_MethodOpenNewT;
}
QComboBox *TfrmBrowserDetails::CmbBx_MethodOpenNewW() const
{
    return ui->CmbBx_MethodOpenNewW;
}
QComboBox *TfrmBrowserDetails::CmbBx_MethodGetURL() const
{
    return ui->CmbBx_MethodGetURL;
}

void TfrmBrowserDetails::setSlot(int slot, const QString &typeName, const TBrowserSlotPage &page)
{
    m_slot = slot;
    m_type = typeName;
    m_page = page;
}

void TfrmBrowserDetails::showEvent(QShowEvent *event)
{
    // Localizing runs once per dialog, but FormShow runs at every showing. Edits that were
    // cancelled earlier are therefore dropped, and the controls restart from m_page.
    if (!m_localized) {
        m_localized = true;
        localizeForm(this);
    }
    FormShow();
    QDialog::showEvent(event);
}

void TfrmBrowserDetails::fillList(QComboBox *list, const QString &methods, const QString &selected)
{
    list->clear();
    // Each entry is trimmed and blank entries are skipped. Example: methods "Shell, ,DDE" gives
    // Shell, DDE and kNone, and a selected "dde" matches case-insensitively at index 1. An empty
    // methods string leaves only kNone.
    for (const QString &m : methods.split(u',', Qt::SkipEmptyParts)) {
        if (!m.trimmed().isEmpty())
            list->addItem(m.trimmed());
    }
    list->addItem(kNone);
    int found = -1;
    for (int i = 0; i < list->count(); ++i) {
        if (list->itemText(i).compare(selected, Qt::CaseInsensitive) == 0) {
            found = i;
            break;
        }
    }
    // A stored method the type no longer offers gives way to the type's first one.
    list->setCurrentIndex(found >= 0 ? found : 0);
    // A list is enabled only when it offers something besides kNone.
    list->setEnabled(list->count() > 1);
}

void TfrmBrowserDetails::FormShow()
{
    ui->Edit_BrowserPath->setReadOnly(true);
    ui->Lbl_Headline->setText(getText2(u"txtBrDetailsHeadline"_s, QString::number(m_slot), m_type));
    fillList(ui->CmbBx_MethodOpen, m_defs.value(m_type, u"Methods_Open"_s, u"Shell"_s), m_page.methodOpen);
    fillList(ui->CmbBx_MethodOpenNewT, m_defs.value(m_type, u"Methods_OpenNewT"_s, u"Shell"_s), m_page.methodOpenNewT);
    fillList(ui->CmbBx_MethodOpenNewW, m_defs.value(m_type, u"Methods_OpenNewW"_s, u"Shell"_s), m_page.methodOpenNewW);
    // This list has no fallback method, so a type without Methods_GetURL shows only kNone and the
    // list is disabled. The three open lists fall back to Shell.
    fillList(ui->CmbBx_MethodGetURL, m_defs.value(m_type, u"Methods_GetURL"_s, {}), m_page.methodGetURL);
    ui->Edit_Nickname->setText(m_page.nickname);
    m_path = m_page.path;
    ui->Edit_BrowserPath->setText(m_path);
    // The radio buttons start unchecked at every showing; the slot's kind checks one.
    for (QRadioButton *b : {ui->RdBttn_DfltDflt, ui->RdBttn_newTabDflt, ui->RdBttn_newWinDflt}) {
        // A checked auto-exclusive radio button cannot be unchecked with setChecked(false), so
        // exclusivity is lifted for the reset and then restored.
        b->setAutoExclusive(false);
        b->setChecked(false);
        b->setAutoExclusive(true);
    }
    // A dfltOpen of 0, or any value above 3, checks nothing here. The methodChanged calls below
    // then check the first enabled button.
    if (m_page.dfltOpen == 1)
        ui->RdBttn_DfltDflt->setChecked(true);
    else if (m_page.dfltOpen == 2)
        ui->RdBttn_newTabDflt->setChecked(true);
    else if (m_page.dfltOpen == 3)
        ui->RdBttn_newWinDflt->setChecked(true);
    methodChanged(ui->CmbBx_MethodOpen, ui->RdBttn_DfltDflt);
    methodChanged(ui->CmbBx_MethodOpenNewT, ui->RdBttn_newTabDflt);
    methodChanged(ui->CmbBx_MethodOpenNewW, ui->RdBttn_newWinDflt);
    QLabel *comments[] = {ui->Lbl_Comment1, ui->Lbl_Comment2, ui->Lbl_Comment3};
    int widest = 0;
    for (int i = 0; i < 3; ++i) {
        comments[i]->setText(m_defs.value(m_type, u"Comment"_s + QString::number(i + 1), {}));
        widest = std::max(widest, comments[i]->sizeHint().width());
    }
    // The dialog only grows: it widens to the widest comment label's size hint plus 32 pixels, and
    // it never shrinks when the comments are shorter.
    if (width() < widest + 32)
        resize(widest + 32, height());
}

void TfrmBrowserDetails::methodChanged(QComboBox *list, QRadioButton *button)
{
    // A list at kNone offers no way of opening. Its button is unchecked, with exclusivity lifted
    // as in FormShow, and disabled before checkDfltOpen looks for another.
    if (list->currentText() == kNone) {
        button->setAutoExclusive(false);
        button->setChecked(false);
        button->setAutoExclusive(true);
        button->setEnabled(false);
    } else {
        button->setEnabled(true);
    }
    checkDfltOpen();
}

void TfrmBrowserDetails::checkDfltOpen()
{
    // Nothing changes while any button is checked. Otherwise the first enabled button is checked,
    // in the order default, new tab, new window. If all three are disabled, none stays checked and
    // ApplyChanges stores 0.
    QRadioButton *buttons[] = {ui->RdBttn_DfltDflt, ui->RdBttn_newTabDflt, ui->RdBttn_newWinDflt};
    for (QRadioButton *b : buttons) {
        if (b->isChecked())
            return;
    }
    for (QRadioButton *b : buttons) {
        if (b->isEnabled()) {
            b->setChecked(true);
            return;
        }
    }
}

void TfrmBrowserDetails::browseForExecutable()
{
    QString folder = QFileInfo(expandAppPath(m_paths, m_path)).absolutePath();
    // When m_path is blank or gives no folder, the file dialog starts in /usr/bin.
    if (m_path.trimmed().isEmpty() || folder.trimmed().isEmpty())
        folder = u"/usr/bin"_s;
    const QString chosen = askOpenFileName(this, getText1(u"txtFindExeTitel"_s, ui->Edit_Nickname->text()), folder,
        m_defs.value(m_type, u"exeName"_s, {}), getText(u"txtFileFilterAllFiles"_s));
    if (chosen.isEmpty())
        return;
    const QFileInfo fi(chosen);
    // Only a program file can be a browser.
    if (!fi.isFile() || !fi.isExecutable()) {
        showText(u"msgEXEnotFound"_s);
        return;
    }
    // Stored in compact form; accept and BrowserTypeAbhaengigkeiten expand it again before testing
    // for the file.
    m_path = compactAppPath(m_paths, chosen);
    ui->Edit_BrowserPath->setText(m_path);
}

void TfrmBrowserDetails::accept()
{
    // OK keeps the dialog open until the path names an existing file. Cancel is not checked.
    if (!QFileInfo(expandAppPath(m_paths, m_path)).isFile()) {
        showText(u"msgEXEnotFound"_s);
        ui->Edit_BrowserPath->setFocus();
        return;
    }
    QDialog::accept();
}

void TfrmBrowserDetails::ApplyChanges(TBrowserSlotPage &page) const
{
    page.nickname = ui->Edit_Nickname->text();
    page.path = m_path;
    // A list left at kNone stores the kNone entry's text, not an empty string.
    page.methodOpen = ui->CmbBx_MethodOpen->currentText();
    page.methodOpenNewT = ui->CmbBx_MethodOpenNewT->currentText();
    page.methodOpenNewW = ui->CmbBx_MethodOpenNewW->currentText();
    page.methodGetURL = ui->CmbBx_MethodGetURL->currentText();
    // Stays 0 when no radio button is checked, as happens when all three open lists are at kNone.
    page.dfltOpen = 0;
    if (ui->RdBttn_DfltDflt->isChecked())
        page.dfltOpen = 1;
    else if (ui->RdBttn_newTabDflt->isChecked())
        page.dfltOpen = 2;
    else if (ui->RdBttn_newWinDflt->isChecked())
        page.dfltOpen = 3;
}
