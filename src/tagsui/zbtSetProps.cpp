/*
 * Asks for the name under which a tag set is saved or renamed, and enables OK only while the
 * trimmed entry is non-empty and not used by another set of the same kind. The caller fills the
 * two static fields first. runTSprops then takes the shared dialog for this store or makes a
 * temporary one, runs prepareShow, shows the dialog modally and repeats the name test on the
 * result. Whether filter sets or assign sets are checked is read from the caption at each test.
 */
#include "tagsui/zbtSetProps.h"

#include "app/crkApp.h"
#include "app/crkTools_localize.h"
#include "tagsui/zbtTagDialogs.h"

#include "ui_zbtSetProps.h"

using namespace Qt::StringLiterals;

QString TfrmTSprops::proposedSetName;
QString TfrmTSprops::setDescription;

TfrmTSprops::TfrmTSprops(TDM &dm, QWidget *parent)
    : QDialog(parent)
    , m_dm(dm)
    , m_ui(std::make_unique<Ui::TfrmTSprops>())
{
    m_ui->setupUi(this);
    Lbl_Hint = m_ui->Lbl_Hint;
    Lbl_Description = m_ui->Lbl_Description;
    Edit_SetName = m_ui->Edit_SetName;
    Lbl_NameInUse = m_ui->Lbl_NameInUse;
    Bttn_OK = m_ui->Bttn_OK;
    Bttn_Cancel = m_ui->Bttn_Cancel;
    Bttn_Help = m_ui->Bttn_Help;
    connect(Edit_SetName, &QLineEdit::textChanged, this, &TfrmTSprops::editSetNameChanged);
    connect(Bttn_OK, &QPushButton::clicked, this, &QDialog::accept);
    connect(Bttn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(Bttn_Help, &QPushButton::clicked, this, [] {
        if (TfrmApp *app = TfrmApp::instance())
            app->showHelp();
    });
}

TfrmTSprops::~TfrmTSprops() = default;

void TfrmTSprops::prepareShow(const QString &caption, const QString &hint, bool renaming)
{
    // The shared dialog is reused across runs, so its texts are localised only on the first
    // showing.
    if (!m_localized) {
        localizeForm(this);
        m_localized = true;
    }
    setWindowTitle(caption);
    Lbl_Hint->setText(hint);
    Lbl_Description->setText(setDescription);
    m_renaming = renaming;
    {
        // The blocker keeps setText from running the handler here. The handler is called once
        // below instead, because textChanged does not fire when the proposed name equals the text
        // already in the entry, and OK and the label must still match that name.
        const QSignalBlocker block(Edit_SetName);
        Edit_SetName->setText(proposedSetName);
    }
    Edit_SetName->setFocus();
    Edit_SetName->selectAll();
    editSetNameChanged();
}

bool TfrmTSprops::forFilterSets() const
{
    return windowTitle().contains(u"FilterSet"_s);
}

QString TfrmTSprops::enteredName() const
{
    return Edit_SetName->text().trimmed();
}

void TfrmTSprops::editSetNameChanged()
{
    // When renaming, the proposed name is passed as the name to exempt from the in-use test, so
    // keeping the set's own name leaves OK enabled; a new set exempts nothing.
    const QString name = enteredName();
    // A blank name would be an invisible menu item; the label shows whenever OK cannot be used.
    const bool ok = !name.isEmpty()
        && !m_dm.checkTSnameExists(forFilterSets(), name, m_renaming ? proposedSetName.trimmed() : QString());
    Bttn_OK->setEnabled(ok);
    Lbl_NameInUse->setVisible(!ok);
}

QString runTSprops(TDM &dm, QWidget *parent, const QString &caption, const QString &hint, bool renaming)
{
    // Null unless TagDialogs::create ran for this same store. The temporary dialog is then owned
    // by local and destroyed when this function returns.
    TfrmTSprops *dialog = TagDialogs::frmTSprops(dm);
    std::unique_ptr<TfrmTSprops> local;
    if (!dialog) {
        local = std::make_unique<TfrmTSprops>(dm, parent);
        dialog = local.get();
    }
    dialog->prepareShow(caption, hint, renaming);
    if (execTagDialog(dialog, parent) != QDialog::Accepted)
        return {};
    const QString name = dialog->enteredName();
    // The same test as the OK button, so that no path stores a name in use or a blank one.
    if (name.isEmpty()
        || dm.checkTSnameExists(
            dialog->forFilterSets(), name, renaming ? TfrmTSprops::proposedSetName.trimmed() : QString()))
        return {};
    return name;
}
