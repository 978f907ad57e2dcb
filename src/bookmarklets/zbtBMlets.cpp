/*
 * Runs the bookmarklets dialog: one tab holds show-main rows (m_sm), another take-over rows
 * (m_to), each with its own editing controls. FormShow loads the rows from the settings store and
 * fills the browser list. Edits flow from the title edit and check boxes into the current tab's
 * row through setDataFromEditFelder, and back into the list through refillList. VTBMletsChange
 * copies a newly selected row into the controls, and the m_filling flag keeps that copying from
 * writing back. When the dialog finishes, the rows are written to the store; Open in Browser
 * writes the page and asks for it to be opened.
 */
#include "bookmarklets/zbtBMlets.h"

#include "app/crkTools_localize.h"
#include "app/zbtResources.h"
#include "base/crkMessages.h"
#include "base/zbtOptions.h"
#include "base/zbtText.h"
#include "ui_zbtBMlets.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {
QString cellText(const QString &t)
{
    return t.isEmpty() ? u"(none)"_s : t;
}
} // namespace

TfrmBMlets::TfrmBMlets(QWidget *parent)
    : QDialog(parent)
    , m_ui(std::make_unique<Ui::TfrmBMlets>())
{
    m_ui->setupUi(this);
    for (QTreeWidget *t : {m_ui->VTBMletsSM, m_ui->VTBMletsTO}) {
        t->setSelectionMode(QAbstractItemView::SingleSelection);
        // Both lists share one handler; getTabSeite decides inside which list and rows it works
        // on.
        connect(t, &QTreeWidget::itemSelectionChanged, this, [this] { VTBMletsChange(); });
    }
    connect(m_ui->Bttn_AddSM, &QPushButton::clicked, this, &TfrmBMlets::Bttn_AddClick);
    connect(m_ui->Bttn_AddTO, &QPushButton::clicked, this, &TfrmBMlets::Bttn_AddClick);
    connect(m_ui->Bttn_DeleteSM, &QPushButton::clicked, this, &TfrmBMlets::Bttn_DeleteClick);
    connect(m_ui->Bttn_DeleteTO, &QPushButton::clicked, this, &TfrmBMlets::Bttn_DeleteClick);
    connect(m_ui->Bttn_SelectTagsSM, &QPushButton::clicked, this, &TfrmBMlets::Bttn_SelectTagsClick);
    connect(m_ui->Bttn_SelectTagsTO, &QPushButton::clicked, this, &TfrmBMlets::Bttn_SelectTagsClick);
    for (QLineEdit *e : {m_ui->Edit_TitelSM, m_ui->Edit_TitelTO})
        connect(e, &QLineEdit::textChanged, this, [this] {
            // Skipped while setEditFelderFromVTitem fills the controls, so showing a row does not
            // write it back into itself.
            if (!m_filling)
                setDataFromEditFelder(true); // Edit_TitelChange
        });
    for (QCheckBox *c : {m_ui->ChkBx_addTags, m_ui->ChkBx_silent})
        connect(c, &QCheckBox::clicked, this, [this] {
            if (!m_filling)
                setDataFromEditFelder(false);
        });
    connect(m_ui->PgCtrl_BMlets, &QTabWidget::currentChanged, this, [this] { VTBMletsChange(); });
    connect(m_ui->Bttn_OpenInBrowser, &QPushButton::clicked, this, &TfrmBMlets::Bttn_OpenInBrowserClick);
    connect(m_ui->Bttn_Hilfe, &QPushButton::clicked, this, &TfrmBMlets::helpRequested);
    connect(m_ui->Bttn_Close, &QPushButton::clicked, this, &QDialog::reject);
    // finished is emitted however the dialog ends, including the Close button's reject, so the
    // rows are stored on every path.
    connect(this, &QDialog::finished, this, [this] { storeRows(); });
}

TfrmBMlets::~TfrmBMlets() = default;

void TfrmBMlets::FormShow(const QList<TBMletBrowser> &browsers, int openInBrowser)
{
    // Localized on the first show only.
    if (!m_localized) {
        m_localized = true;
        localizeForm(this);
    }
    readBMletRows(settingsStore(), m_sm, m_to);
    refillList(false);
    refillList(true);
    m_ui->CmbBx_Browsers->clear();
    int selected = -1;
    m_folders.clear();
    for (const TBMletBrowser &b : browsers) {
        // Each entry's data is its slot. The system default is added last with slot 0; when no
        // browser has slot openInBrowser, that last entry is selected.
        m_ui->CmbBx_Browsers->addItem(b.nickname, b.slot);
        m_folders.insert(b.slot, b.pageFolder);
        if (b.slot == openInBrowser)
            selected = m_ui->CmbBx_Browsers->count() - 1;
    }
    m_ui->CmbBx_Browsers->addItem(getText(u"txtSysDefaultBrowser"_s), 0);
    m_ui->CmbBx_Browsers->setMaxVisibleItems(m_ui->CmbBx_Browsers->count());
    m_ui->CmbBx_Browsers->setCurrentIndex(selected >= 0 ? selected : m_ui->CmbBx_Browsers->count() - 1);
    VTBMletsChange();
}

void TfrmBMlets::storeRows()
{
    writeBMletRows(settingsStore(), m_sm, m_to);
    // Saved only when writeBMletRows changed something and the store has a file it may write.
    if (settingsStore().isModified() && !settingsStore().path().isEmpty() && !settingsStore().isReadOnly())
        settingsStore().save();
}

void TfrmBMlets::closeEvent(QCloseEvent *event)
{
    QDialog::closeEvent(event);
}

bool TfrmBMlets::getTabSeite() const
{
    // Tab index 2 holds the take-over list; every other index works on the show-main rows.
    return m_ui->PgCtrl_BMlets->currentIndex() == 2;
}

QTreeWidget *TfrmBMlets::currentList() const
{
    return getTabSeite() ? m_ui->VTBMletsTO : m_ui->VTBMletsSM;
}

QList<TbmletDefData> &TfrmBMlets::currentRows()
{
    return getTabSeite() ? m_to : m_sm;
}

int TfrmBMlets::currentRow() const
{
    const QTreeWidget *t = currentList();
    const auto sel = t->selectedItems();
    // This index is used directly on currentRows(), so list order and row order must stay the
    // same.
    return sel.isEmpty() ? -1 : t->indexOfTopLevelItem(sel.first());
}

void TfrmBMlets::refillList(bool takeOver)
{
    QTreeWidget *t = takeOver ? m_ui->VTBMletsTO : m_ui->VTBMletsSM;
    const QList<TbmletDefData> &rows = takeOver ? m_to : m_sm;
    // Blocking signals keeps the rebuild from emitting itemSelectionChanged and re-entering
    // VTBMletsChange. Items are reused: extra ones are deleted from the end and missing ones
    // created, so 5 items for 3 rows leaves the first 3 with new text.
    const QSignalBlocker block(t);
    while (t->topLevelItemCount() > rows.size())
        delete t->takeTopLevelItem(t->topLevelItemCount() - 1);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        QTreeWidgetItem *it = t->topLevelItem(int(i));
        if (!it)
            it = new QTreeWidgetItem(t);
        const TbmletDefData &r = rows.at(i);
        it->setText(0, cellText(r.title));
        it->setText(1, cellText(bmletTagsText(r.tags)));
        if (takeOver) {
            // Only the take-over list has the AddTags and Silent columns.
            it->setText(2, r.addTags ? u"True"_s : QString());
            it->setText(3, r.silent ? u"True"_s : QString());
        }
    }
}

void TfrmBMlets::enableItemButtons(bool on)
{
    // Only the current tab's controls change; the check boxes belong to the take-over tab only.
    const bool to = getTabSeite();
    (to ? m_ui->Edit_TitelTO : m_ui->Edit_TitelSM)->setEnabled(on);
    (to ? m_ui->Bttn_SelectTagsTO : m_ui->Bttn_SelectTagsSM)->setEnabled(on);
    (to ? m_ui->Bttn_DeleteTO : m_ui->Bttn_DeleteSM)->setEnabled(on);
    if (to) {
        m_ui->ChkBx_addTags->setEnabled(on);
        m_ui->ChkBx_silent->setEnabled(on);
    }
}

void TfrmBMlets::setEditFelderFromVTitem()
{
    const int i = currentRow();
    const bool to = getTabSeite();
    // While this is set, the textChanged handler ignores the setText below.
    m_filling = true;
    if (i >= 0) {
        const TbmletDefData &r = currentRows().at(i);
        (to ? m_ui->Edit_TitelTO : m_ui->Edit_TitelSM)->setText(r.title);
        if (to) {
            m_ui->ChkBx_addTags->setChecked(r.addTags);
            m_ui->ChkBx_silent->setChecked(r.silent);
        }
    } else {
        (to ? m_ui->Edit_TitelTO : m_ui->Edit_TitelSM)->clear();
        if (to) {
            m_ui->ChkBx_addTags->setChecked(false);
            m_ui->ChkBx_silent->setChecked(false);
        }
    }
    m_filling = false;
}

void TfrmBMlets::VTBMletsChange()
{
    setEditFelderFromVTitem();
    enableItemButtons(currentRow() >= 0);
}

void TfrmBMlets::setDataFromEditFelder(bool titleOnly)
{
    const int i = currentRow();
    if (i < 0)
        return;
    const bool to = getTabSeite();
    TbmletDefData &r = currentRows()[i];
    r.title = (to ? m_ui->Edit_TitelTO : m_ui->Edit_TitelSM)->text();
    if (to) {
        r.addTags = m_ui->ChkBx_addTags->isChecked();
        r.silent = m_ui->ChkBx_silent->isChecked();
    }
    // Refilled so the shown title and check marks match the changed row.
    refillList(to);
    if (!titleOnly) // the suggestion becomes the title through the edit's change
        (to ? m_ui->Edit_TitelTO : m_ui->Edit_TitelSM)->setText(buildSuggTitel(to, r.tags, r.addTags));
}

void TfrmBMlets::Bttn_AddClick()
{
    const bool to = getTabSeite();
    // A new row starts with the bare suggestion title "TO" or "zBT", no tags and both flags off.
    // The tag chooser opens at once, and a chosen tag set turns the title into something like "zBT
    // (a+b)".
    currentRows().append({to ? u"TO"_s : u"zBT"_s, {}, false, false});
    refillList(to);
    QTreeWidget *t = currentList();
    t->setCurrentItem(t->topLevelItem(t->topLevelItemCount() - 1));
    VTBMletsChange();
    Bttn_SelectTagsClick();
}

void TfrmBMlets::Bttn_DeleteClick()
{
    // The row selected now is the one removed: noted before the selection moves on.
    const int i = currentRow();
    if (i < 0)
        return;
    const bool to = getTabSeite();
    QTreeWidget *t = currentList();
    const int count = t->topLevelItemCount();
    // Example with rows 0, 1 and 2: deleting 1 gives next 2, deleting 2 gives next 1, and deleting
    // the only row gives -1, leaving nothing selected.
    const int next = i + 1 < count ? i + 1 : i - 1;
    currentRows().removeAt(i);
    refillList(to);
    const QSignalBlocker block(t);
    t->clearSelection();
    if (next >= 0) {
        // After the removal the row that followed has the removed one's index.
        t->setCurrentItem(t->topLevelItem(next > i ? i : next));
    }
    // Called directly because the blocker kept the selection change silent.
    VTBMletsChange();
}

void TfrmBMlets::Bttn_SelectTagsClick()
{
    const int i = currentRow();
    if (i < 0 || !tagChooser)
        return;
    // The chooser is placed around this dialog's centre: its position plus half its size, rounded.
    const QPoint centre(x() + qRound(width() / 2.0), y() + qRound(height() / 2.0));
    const std::optional<QStringList> chosen = tagChooser->chooseTags(currentRows().at(i).tags, centre);
    if (!chosen)
        return;
    // A single unusable name rejects the whole choice; the message names it, and the row's tags
    // stay as they were.
    for (const QString &name : *chosen) {
        if (!bmletTagNameUsable(name)) {
            showText1(u"msgBMletTagWithPlus"_s, name);
            return;
        }
    }
    currentRows()[i].tags = *chosen;
    refillList(getTabSeite());
    // Replaces the title with the suggestion for the new tags; for example, {a, b} with AddTags on
    // the take-over tab gives "TO (+a+b)".
    setDataFromEditFelder(false);
}

QString TfrmBMlets::generateBMletsFile()
{
    // Slot 0, the system default, has no entry in m_folders. Like a browser without its own
    // folder, it falls back to pageFolder.
    const QString own = m_folders.value(selectedBrowserSlot());
    const QString folder = own.isEmpty() ? pageFolder : own;
    // The program's template and logo come from the one lookup of delivered files, which reports a missing
    // template once.
    const RealFileSystem fs;
    // A template path set on the dialog bypasses the lookup; an empty lookup result ends here,
    // since the lookup has already reported it.
    const QString tmpl = templatePath.isEmpty()
        ? appResources().findOrReport(kBMletsTemplateName, u"msgTmpltNotFound"_s, fs)
        : templatePath;
    if (tmpl.isEmpty())
        return {};
    const QString logo = logoPath.isEmpty() ? appResources().find(kBMletsLogoName, fs).path : logoPath;
    QDir().mkpath(folder);
    return ::generateBMletsFile(tmpl, logo, QDir(folder).filePath(kBMletsPageName), m_sm, m_to);
}

int TfrmBMlets::selectedBrowserSlot() const
{
    // No current entry (index -1) counts as the system default.
    return m_ui->CmbBx_Browsers->currentIndex() < 0 ? 0 : m_ui->CmbBx_Browsers->currentData().toInt();
}

void TfrmBMlets::Bttn_OpenInBrowserClick()
{
    const QString page = generateBMletsFile();
    // The page is opened only when it exists as a file after writing.
    if (page.isEmpty() || !QFileInfo(page).isFile()) {
        showText1(u"msgBMletsDateiNotFound"_s, QDir::toNativeSeparators(page));
        return;
    }
    Q_EMIT openPageRequested(page, selectedBrowserSlot());
}
