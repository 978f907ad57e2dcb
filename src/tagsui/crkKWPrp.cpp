/*
 * The tag dialog's logic. prepareShow reads tagDialogMode and the context tag, then fills the
 * caption, the entry, the TopTag box, the dates and a greyed list of all active tags.
 * editTagChanged narrows that list as the user types and decides whether OK is enabled.
 * ApplyChanges writes the result to the store. runKWprops chains these steps: prepare, run the
 * dialog, and apply only after Accept. The static tagDialogMode and compareTagName belong to the
 * class, not to one dialog, so they outlive any single instance.
 */
#include "tagsui/crkKWPrp.h"

#include "app/crkApp.h"
#include "app/crkTools.h"
#include "app/crkTools_localize.h"
#include "tagsui/frmeTags.h"
#include "tagsui/zbtTagDialogs.h"
#include "tagsui/zbtTagNames.h"

#include "ui_crkKWPrp.h"

#include <QLocale>

#include <cmath>

using namespace Qt::StringLiterals;

quint8 TfrmKWprops::tagDialogMode = 0;
QString TfrmKWprops::compareTagName;

namespace {
// Returns an empty text for values of 1.0 or less, so the date labels stay blank. Any other value
// is shown as the system locale's short date, a space, then its long time.
QString dateText(TDateTime d)
{
    if (d <= 1.0)
        return {};
    const QDateTime t = dateTimeToQt(d);
    const QLocale l = QLocale::system();
    return l.toString(t.date(), QLocale::ShortFormat) + u' ' + l.toString(t.time(), QLocale::LongFormat);
}
} // namespace

TfrmKWprops::TfrmKWprops(TDM &dm, QWidget *parent)
    : QDialog(parent)
    , m_dm(dm)
    , m_ui(std::make_unique<Ui::TfrmKWprops>())
{
    // The generated widgets are copied into the public fields, and the rest of the dialog and
    // outside code reach them through these fields.
    m_ui->setupUi(this);
    Lbl_Hint = m_ui->Lbl_Hint;
    Edit_Tag = m_ui->Edit_Tag;
    ChkBx_TopTag = m_ui->ChkBx_TopTag;
    Lbl_CreateDateValue = m_ui->Lbl_CreateDateValue;
    Lbl_ImportDateValue = m_ui->Lbl_ImportDateValue;
    VTsimilarTags = m_ui->VTsimilarTags;
    Bttn_OK = m_ui->Bttn_OK;
    Bttn_OKandNew = m_ui->Bttn_OKandNew;
    Bttn_Cancel = m_ui->Bttn_Cancel;
    Bttn_Help = m_ui->Bttn_Help;
    Bttn_OKandNew->hide();
    connect(Edit_Tag, &QLineEdit::textChanged, this, &TfrmKWprops::editTagChanged);
    // OK only closes the dialog. Nothing is written until runKWprops calls ApplyChanges after
    // Accept.
    connect(Bttn_OK, &QPushButton::clicked, this, &QDialog::accept);
    connect(Bttn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(Bttn_Help, &QPushButton::clicked, this, [] {
        if (TfrmApp *app = TfrmApp::instance())
            app->showHelp();
    });
}

TfrmKWprops::~TfrmKWprops() = default;

void TfrmKWprops::prepareShow()
{
    // Runs on the first show only, so a dialog that is reused is not localized again.
    if (!m_localized) {
        localizeForm(this);
        m_localized = true;
    }
    const TId tag = TframeTags::context.contextTagID;
    // The edit case needs both mode 3 and an active context tag. For example, mode 3 with
    // contextTagID -1 shows the new-tag form with m_tag -1, and ApplyChanges then returns -1
    // because the mode is not kModeNewTag.
    const bool edit = tagDialogMode == kModeEditTag && m_dm.checkKWinKWs(tag);
    m_tag = edit ? tag : kNoId;
    {
        // Blocks textChanged while the entry is filled. editTagChanged then runs once, at the end,
        // after the list exists.
        const QSignalBlocker block(Edit_Tag);
        if (edit) {
            const TKWarrayData &kw = m_dm.KW(tag);
            setWindowTitle(getText1(u"txtPropsKWfrmHeader"_s, kw.title));
            compareTagName = kw.title;
            Edit_Tag->setText(kw.title);
            ChkBx_TopTag->setChecked(kw.topTag);
            Lbl_CreateDateValue->setText(dateText(kw.created));
            Lbl_ImportDateValue->setText(dateText(kw.imported));
            // The recycle-bin tag keeps its name; its TopTag flag can still change.
            Edit_Tag->setEnabled(!kw.recBinTag);
        } else {
            setWindowTitle(getText(u"txtNewKWfrmHeader"_s));
            // editTagChanged reads compareTagName only while m_tag is set, so this value does not
            // take part in the check.
            compareTagName = getText(u"txtDefaultNewKW"_s);
            Edit_Tag->clear();
            ChkBx_TopTag->setChecked(false);
            Lbl_CreateDateValue->clear();
            Lbl_ImportDateValue->clear();
            Edit_Tag->setEnabled(true);
        }
    }
    // The whole name is selected, so typing replaces it. The recycle-bin tag's entry is disabled,
    // so focus goes to the TopTag box instead.
    if (Edit_Tag->isEnabled()) {
        Edit_Tag->setFocus();
        Edit_Tag->selectAll();
    } else {
        ChkBx_TopTag->setFocus();
    }
    fillSimilarTags();
    editTagChanged();
}

void TfrmKWprops::fillSimilarTags()
{
    VTsimilarTags->clear();
    const TfrmApp *app = TfrmApp::instance();
    // Without the app object, the height comes from the font: a 12 px font gives trunc(12 * 1.333)
    // = 15. The size hint below keeps it at least 1.
    const int rowHeight = app ? app->vtDefaultNodeHeight()
                              : int(std::trunc(std::abs(QFontInfo(VTsimilarTags->font()).pixelSize()) * 1.333));
    QFont bold = VTsimilarTags->font();
    bold.setBold(true);
    // Ids are scanned from 1 up to the highest active id, and gaps are skipped. Rows therefore
    // appear in id order, each carrying its id under UserRole.
    for (TId t = 1; t <= m_dm.getHighestAktivKWid(); ++t) {
        if (!m_dm.checkKWinKWs(t))
            continue;
        auto *item = new QListWidgetItem(m_dm.KW(t).title, VTsimilarTags);
        item->setData(Qt::UserRole, t);
        // Shown only: greyed, not selectable.
        item->setFlags(Qt::NoItemFlags);
        item->setSizeHint(QSize(0, std::max(rowHeight, 1)));
        if (m_dm.KW(t).topTag)
            item->setFont(bold);
    }
}

void TfrmKWprops::editTagChanged()
{
    const QString text = Edit_Tag->text().trimmed();
    const QString upper = text.toUpper();
    // Rows are hidden, not rebuilt, on every keystroke.
    for (int i = 0; i < VTsimilarTags->count(); ++i) {
        QListWidgetItem *item = VTsimilarTags->item(i);
        // The match ignores case and finds the text anywhere in the name, so "java" keeps
        // "JavaScript" visible. An empty entry shows every row.
        item->setHidden(!text.isEmpty() && !item->text().toUpper().contains(upper));
    }
    // In mode 3 the tag's own name (in any letter case) is accepted; in mode 2 "(new tag)" is a name like any
    // other and must not exist yet.
    bool ok = false;
    // Editing "Music" and typing "music" enables OK without calling checkTagName. Any other text
    // is judged by checkTagName, with m_tag passed along.
    if (m_tag != kNoId && text.compare(compareTagName, Qt::CaseInsensitive) == 0)
        ok = true;
    else
        ok = checkTagName(m_dm, text, m_tag) == TTagNameCheck::Ok;
    Bttn_OK->setEnabled(ok);
}

TId TfrmKWprops::ApplyChanges()
{
    const QString text = Edit_Tag->text().trimmed();
    if (m_tag == kNoId) {
        // The name is checked again because the state may differ from when OK was enabled. A
        // failed check creates nothing.
        if (tagDialogMode != kModeNewTag || checkTagName(m_dm, text, kNoId) != TTagNameCheck::Ok)
            return kNoId;
        return m_dm.newKW(text, ChkBx_TopTag->isChecked(), false, nowDate(), 0, 0, {});
    }
    if (!m_dm.checkKWinKWs(m_tag))
        return kNoId;
    const QString &old = m_dm.KW(m_tag).title;
    // The recycle-bin tag's name is never written here. A refused rename returns -1 before TopTag
    // is touched, so a failure writes nothing.
    if (!m_dm.checkKWidIsRecBin(m_tag) && text != old) {
        // Another letter case of the own name is always allowed, even for a name the rules would refuse now.
        if (text.compare(old, Qt::CaseInsensitive) == 0)
            m_dm.setKWtitle(m_tag, text);
        else if (renameTag(m_dm, m_tag, text) != TTagNameCheck::Ok)
            return kNoId;
    }
    TKWarrayData &kw = m_dm.KWw(m_tag);
    // Every applied edit clears the tag's note and marks the store as modified.
    kw.note.clear();
    kw.topTag = ChkBx_TopTag->isChecked();
    m_dm.dataModified = true;
    return m_tag;
}

TId runKWprops(TDM &dm, QWidget *parent)
{
    TfrmKWprops *dialog = TagDialogs::frmKWprops(dm);
    // Owns a dialog made only for this call. It is destroyed on return, after ApplyChanges has
    // read its widgets.
    std::unique_ptr<TfrmKWprops> local;
    if (!dialog) {
        local = std::make_unique<TfrmKWprops>(dm, parent);
        dialog = local.get();
    }
    dialog->prepareShow();
    // Cancel or close returns -1 with nothing written.
    if (execTagDialog(dialog, parent) != QDialog::Accepted)
        return kNoId;
    return dialog->ApplyChanges();
}
