/*
 * Builds the import dialog in code and runs one import at a time from it. setImportType picks the
 * source type and keeps one path per type. Each showing started by the program resets the form in
 * FormShow, and the PowerMarks type first shows a hints panel instead of the import panel. Import
 * runs a TImportRun synchronously; its progress callback updates the bar and statistics and pumps
 * events so Abort gets through. While m_run points at that run, closing, type changes, browsing
 * and auto search are refused. runImportDialog reuses the application's dialog when it serves the
 * same data.
 */
#include "importexport/crkImport.h"

#include "app/crkApp.h"
#include "app/crkTools.h"
#include "app/crkTools_localize.h"
#include "app/zbtFileDialogs.h"
#include "base/crkMessages.h"
#include "base/zbtOptions.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

using namespace Qt::StringLiterals;

namespace {
// Component names of the statistics, in the order of importStatistics().
const char *const kStatistikNames[]
    = {"Total", "Created", "Merged", "Ignored", "FolderTags", "MultipleFolders", "ImportedTags", "AdditionalTags"};
// The progress bar counts in thousandths of the total, so even large sources move it in fine
// steps.
constexpr int kProgressRange = 1000;

// With autoDefault off, a focused button does not take over the Enter key. Only Bttn_Importieren
// is made the default button, below.
QPushButton *button(QWidget *parent, const QString &name)
{
    auto *b = new QPushButton(parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

QLabel *label(QWidget *parent, const QString &name)
{
    auto *l = new QLabel(parent);
    l->setObjectName(name);
    return l;
}
} // namespace

TfrmImport::TfrmImport(TAppData &appData, QWidget *parent)
    : QDialog(parent)
    , m_data(appData)
{
    setObjectName(u"frmImport"_s);
    buildForm();
    localizeForm(this);
    // Read after localizeForm, so the path box's localized starting text becomes the marker for
    // "no path yet". FormShow compares the box against it, and setImportType uses it for any type
    // that has no stored path.
    m_notFoundText = Edit_ImportSourcePfad->text();
}

void TfrmImport::buildForm()
{
    // Type 4 shows these hints first.
    Pnl_PMwarnung = new QWidget(this);
    Pnl_PMwarnung->setObjectName(u"Pnl_PMwarnung"_s);
    Lbl_PMwarnung = label(Pnl_PMwarnung, u"Lbl_PMwarnung"_s);
    Lbl_PMwarnung->setTextFormat(Qt::RichText);
    Lbl_PMwarnung->setWordWrap(true);
    ChkBx_Ratings2Tags = new QCheckBox(Pnl_PMwarnung);
    ChkBx_Ratings2Tags->setObjectName(u"ChkBx_Ratings2Tags"_s);
    ChkBx_Ratings2Tags->setChecked(true);
    Bttn_PMwarnungOK = button(Pnl_PMwarnung, u"Bttn_PMwarnungOK"_s);
    Bttn_PMwarnungHilfe = button(Pnl_PMwarnung, u"Bttn_PMwarnungHilfe"_s);
    Bttn_PMwarnungCancel = button(Pnl_PMwarnung, u"Bttn_PMwarnungCancel"_s);
    {
        auto *buttons = new QHBoxLayout;
        buttons->addStretch(1);
        buttons->addWidget(Bttn_PMwarnungOK);
        buttons->addWidget(Bttn_PMwarnungHilfe);
        buttons->addWidget(Bttn_PMwarnungCancel);
        auto *l = new QVBoxLayout(Pnl_PMwarnung);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(Lbl_PMwarnung, 1);
        l->addWidget(ChkBx_Ratings2Tags);
        l->addLayout(buttons);
    }

    Pnl_Import = new QWidget(this);
    Pnl_Import->setObjectName(u"Pnl_Import"_s);

    Lbl_ImportSource = label(Pnl_Import, u"Lbl_ImportSource"_s);
    Edit_ImportSourcePfad = new QLineEdit(Pnl_Import);
    Edit_ImportSourcePfad->setObjectName(u"Edit_ImportSourcePfad"_s);
    // Wide enough to show about 80 average characters of a path.
    Edit_ImportSourcePfad->setMinimumWidth(Edit_ImportSourcePfad->fontMetrics().averageCharWidth() * 80);
    LMDDckBttn_ImportSourcePfad = new QToolButton(Pnl_Import);
    LMDDckBttn_ImportSourcePfad->setObjectName(u"LMDDckBttn_ImportSourcePfad"_s);
    Lbl_ImportSource->setBuddy(Edit_ImportSourcePfad);
    Bttn_AutoSearch = button(Pnl_Import, u"Bttn_AutoSearch"_s);
    Lbl_SourceBrowser = label(Pnl_Import, u"Lbl_SourceBrowser"_s);
    CmbBx_SourceBrowser = new QComboBox(Pnl_Import);
    CmbBx_SourceBrowser->setObjectName(u"CmbBx_SourceBrowser"_s);
    CmbBx_SourceBrowser->addItems(netscapeBrowserEntries());
    Lbl_SourceBrowser->setBuddy(CmbBx_SourceBrowser);
    Memo_AutoSearch = new QPlainTextEdit(Pnl_Import);
    Memo_AutoSearch->setObjectName(u"Memo_AutoSearch"_s);
    Memo_AutoSearch->setReadOnly(true);
    // The height is fixed at six text lines plus 12 pixels, whatever the report's length; longer
    // reports scroll inside the box.
    Memo_AutoSearch->setFixedHeight(Memo_AutoSearch->fontMetrics().lineSpacing() * 6 + 12);
    Memo_AutoSearch->hide();
    Lbl_addKW = label(Pnl_Import, u"Lbl_addKW"_s);
    Edit_addKW = new QLineEdit(Pnl_Import);
    Edit_addKW->setObjectName(u"Edit_addKW"_s);
    Lbl_addKW->setBuddy(Edit_addKW);
    Lbl_BackupHinweis = label(Pnl_Import, u"Lbl_BackupHinweis"_s);
    Lbl_BackupHinweis->setWordWrap(true);

    GrpBx_Statistik = new QGroupBox(Pnl_Import);
    GrpBx_Statistik->setObjectName(u"GrpBx_Statistik"_s);
    // Never squeezed by long closing notes below it.
    GrpBx_Statistik->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto *grid = new QGridLayout(GrpBx_Statistik);
    grid->setColumnStretch(0, 1);
    int row = 0;
    // Each name gets a caption and a right-aligned count, named Lbl_Stat<Name> and
    // Lbl_Stat<Name>Cnt. statistikValues keeps the order of kStatistikNames, and refreshStatistik
    // relies on that order to match importStatistics by index.
    for (const char *name : kStatistikNames) {
        QLabel *caption = label(GrpBx_Statistik, u"Lbl_Stat"_s + QLatin1StringView(name));
        QLabel *value = label(GrpBx_Statistik, u"Lbl_Stat"_s + QLatin1StringView(name) + u"Cnt"_s);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Reserves room for seven digits, so the count column keeps its width for counts of up to
        // seven digits.
        value->setMinimumWidth(value->fontMetrics().horizontalAdvance(u"0000000"_s));
        grid->addWidget(caption, row, 0);
        grid->addWidget(value, row, 1);
        statistikCaptions.append(caption);
        statistikValues.append(value);
        ++row;
    }

    PrgrssBr_Import = new QProgressBar(Pnl_Import);
    PrgrssBr_Import->setObjectName(u"PrgrssBr_Import"_s);
    PrgrssBr_Import->setRange(0, kProgressRange);
    PrgrssBr_Import->setValue(0);
    Lbl_ImportStatus = label(Pnl_Import, u"Lbl_ImportStatus"_s);
    Lbl_ImportStatus->setTextFormat(Qt::PlainText);
    Lbl_ImportStatus->setWordWrap(true);
    // Room for two lines, so the window does not jump when an import ends.
    Lbl_ImportStatus->setMinimumHeight(Lbl_ImportStatus->fontMetrics().lineSpacing() * 2);
    Lbl_ImportStatus->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    Bttn_Importieren = button(Pnl_Import, u"Bttn_Importieren"_s);
    Bttn_Importieren->setDefault(true);
    Bttn_Abort = button(Pnl_Import, u"Bttn_Abort"_s);
    Bttn_Close = button(Pnl_Import, u"Bttn_Close"_s);
    Bttn_Hilfe = button(Pnl_Import, u"Bttn_Hilfe"_s);

    {
        auto *source = new QGridLayout;
        source->addWidget(Lbl_ImportSource, 0, 0, 1, 2);
        source->addWidget(Edit_ImportSourcePfad, 1, 0);
        source->addWidget(LMDDckBttn_ImportSourcePfad, 1, 1);
        auto *search = new QHBoxLayout;
        search->addWidget(Bttn_AutoSearch);
        search->addSpacing(12);
        search->addWidget(Lbl_SourceBrowser);
        search->addWidget(CmbBx_SourceBrowser);
        search->addStretch(1);
        auto *buttons = new QHBoxLayout;
        buttons->addWidget(Bttn_Importieren);
        buttons->addWidget(Bttn_Abort);
        buttons->addStretch(1);
        buttons->addWidget(Bttn_Close);
        buttons->addWidget(Bttn_Hilfe);
        auto *l = new QVBoxLayout(Pnl_Import);
        l->setContentsMargins(0, 0, 0, 0);
        l->addLayout(source);
        l->addLayout(search);
        l->addWidget(Memo_AutoSearch);
        l->addSpacing(6);
        l->addWidget(Lbl_addKW);
        l->addWidget(Edit_addKW);
        l->addWidget(Lbl_BackupHinweis);
        l->addSpacing(6);
        l->addWidget(GrpBx_Statistik);
        l->addWidget(PrgrssBr_Import);
        l->addWidget(Lbl_ImportStatus);
        l->addStretch(1);
        l->addLayout(buttons);
    }
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Pnl_PMwarnung);
    layout->addWidget(Pnl_Import);
    // The window can never be made smaller than its layout's minimum. The adjustSize calls after
    // panel or text changes let it fit its new content.
    layout->setSizeConstraint(QLayout::SetMinimumSize);

    connect(Bttn_Importieren, &QPushButton::clicked, this, &TfrmImport::Bttn_ImportierenClick);
    connect(Bttn_AutoSearch, &QPushButton::clicked, this, &TfrmImport::Bttn_AutoSearchClick);
    connect(Bttn_Abort, &QPushButton::clicked, this, &TfrmImport::Bttn_AbortClick);
    connect(Bttn_Close, &QPushButton::clicked, this, &QDialog::reject);
    connect(Bttn_Hilfe, &QPushButton::clicked, this, &TfrmImport::Bttn_HilfeClick);
    connect(LMDDckBttn_ImportSourcePfad, &QToolButton::clicked, this, &TfrmImport::LMDDckBttn_ImportSourcePfadClick);
    connect(CmbBx_SourceBrowser, &QComboBox::activated, this, &TfrmImport::CmbBx_SourceBrowserChange);
    connect(Bttn_PMwarnungOK, &QPushButton::clicked, this, &TfrmImport::Bttn_PMwarnungOKClick);
    connect(Bttn_PMwarnungHilfe, &QPushButton::clicked, this, &TfrmImport::Bttn_HilfeClick);
    connect(Bttn_PMwarnungCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmImport::setImportType(TImportSource type)
{
    // The type cannot change under a running import.
    if (m_run)
        return;
    // Each type keeps its own path: a bookmarks.html in the box is no data file for type 5.
    m_paths.insert(int(m_type), Edit_ImportSourcePfad->text());
    // The outgoing type's path has just been saved under its own key. Example: switching from
    // Netscape to type 5 and back restores the Netscape path, and a type never selected before
    // shows m_notFoundText.
    m_type = type;
    Edit_ImportSourcePfad->setText(m_paths.value(int(type), m_notFoundText));
    // A hidden dialog is reset later, by showEvent, instead.
    if (isVisible())
        FormShow();
}

void TfrmImport::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous shows come from the window system, such as restoring a minimized window. Only a
    // show by the program resets the form, so a restore keeps the last results on screen.
    if (!event->spontaneous())
        FormShow();
}

void TfrmImport::FormShow()
{
    const TImportSourceInfo &info = importSourceInfo(m_type);
    setWindowTitle(getText(info.titleKey));
    Bttn_AutoSearch->setVisible(info.autoSearch);
    Lbl_SourceBrowser->setVisible(info.browserChoice);
    CmbBx_SourceBrowser->setVisible(info.browserChoice);
    // The browser choice goes back to the first entry before the default tag is derived from it,
    // so the tag and the combo match.
    CmbBx_SourceBrowser->setCurrentIndex(0);
    Edit_addKW->setText(
        defaultAdditionalTag(m_type, info.browserChoice ? CmbBx_SourceBrowser->currentText() : QString()));
    Memo_AutoSearch->clear();
    Memo_AutoSearch->hide();

    // The Favorites folder on Linux: one of Wine's Windows users, when there is one.
    if (m_type == TImportSource::Favorites
        && (Edit_ImportSourcePfad->text().trimmed().isEmpty() || Edit_ImportSourcePfad->text() == m_notFoundText)) {
        // A path that is filled in and is not the marker is left alone. No browser entry is
        // passed, and autoSearchFs, when set, takes the place of the real file system. If nothing
        // is found, the box keeps its text.
        const RealImportFileSystem realFs;
        const TAutoSearchResult r = autoSearchSource(m_type, {}, autoSearchEnv, autoSearchFs ? *autoSearchFs : realFs);
        if (!r.chosen.isEmpty())
            Edit_ImportSourcePfad->setText(QDir::toNativeSeparators(r.chosen));
    }

    // For PowerMarks, the import panel stays hidden until the hints are confirmed with
    // Bttn_PMwarnungOK.
    const bool pmHints = m_type == TImportSource::PowerMarks;
    Pnl_PMwarnung->setVisible(pmHints);
    Pnl_Import->setVisible(!pmHints);

    // Every showing starts from zero: the changed flag, the last result and the shared import
    // counters are all cleared before the statistics are redrawn.
    m_dataChanged = false;
    m_lastResult = TImportResult {};
    m_data.dm().importCounters = TImportCounters {};
    refreshStatistik();
    PrgrssBr_Import->setValue(0);
    Lbl_ImportStatus->clear();
    setRunning(false);
    adjustSize();
}

void TfrmImport::Bttn_PMwarnungOKClick()
{
    Pnl_PMwarnung->hide();
    Pnl_Import->show();
    adjustSize();
}

void TfrmImport::CmbBx_SourceBrowserChange(int index)
{
    // Choosing another browser replaces any tag typed so far with that browser's default tag.
    Edit_addKW->setText(defaultAdditionalTag(m_type, CmbBx_SourceBrowser->itemText(index)));
}

void TfrmImport::refreshStatistik()
{
    const QList<QPair<QString, qint32>> stats = importStatistics(m_data.dm().importCounters);
    // Bounded by both sizes, so a statistics list longer or shorter than the row of labels never
    // indexes past either.
    for (qsizetype i = 0; i < stats.size() && i < statistikValues.size(); ++i)
        statistikValues[i]->setText(QString::number(stats[i].second));
}

void TfrmImport::setRunning(bool running)
{
    Bttn_Importieren->setEnabled(!running);
    Bttn_Close->setEnabled(!running);
    Bttn_Abort->setEnabled(running);
    Bttn_AutoSearch->setEnabled(!running);
    LMDDckBttn_ImportSourcePfad->setEnabled(!running);
    CmbBx_SourceBrowser->setEnabled(!running);
    Edit_ImportSourcePfad->setReadOnly(running);
    Edit_addKW->setReadOnly(running);
    Bttn_Hilfe->setEnabled(!running);
}

QString TfrmImport::sourcePath() const
{
    // Returns the path trimmed and with forward slashes, which is the form the request and
    // browseStartFolder use. The box itself shows native separators.
    return QDir::fromNativeSeparators(Edit_ImportSourcePfad->text().trimmed());
}

void TfrmImport::Bttn_ImportierenClick()
{
    // processEvents in onProgress can deliver clicks during a run, so a second start is refused
    // while m_run is set.
    if (m_run)
        return;
    TImportRequest request;
    request.source = m_type;
    request.path = sourcePath();
    request.additionalTag = Edit_addKW->text().trimmed();
    request.minCreated = 0; // every bookmark
    request.ratingsToTags = ChkBx_Ratings2Tags->isChecked();

    // The run lives in this stack frame. m_run points at it only while run() executes, and the
    // scope guard clears the pointer before the frame ends, even when run() throws.
    TImportRun run(m_data.dm());
    // The run calls back into m_data for the backup save and into onProgress for each progress
    // report.
    run.backupSave = [this] { return m_data.SaveData(saveImportBackup); };
    run.onProgress = [this](const TImportProgress &p) { onProgress(p); };

    // Counters restart at zero for each run, so the statistics show this run alone.
    m_data.dm().importCounters = TImportCounters {};
    refreshStatistik();
    PrgrssBr_Import->setValue(0);
    Lbl_ImportStatus->clear();
    // The path box names the file AutoSearch chose; its report gives way to the closing notes.
    Memo_AutoSearch->hide();
    m_run = &run;
    setRunning(true);
    // Whatever happens inside the reader, the dialog can be used and closed afterwards.
    const auto finished = qScopeGuard([this] {
        m_run = nullptr;
        setRunning(false);
        refreshStatistik();
    });
    m_lastResult = run.run(request);
    // Done, Aborted and ReadError all count as having touched the data, since the last two stop
    // part-way. They mark the data changed and the tag counts dirty; every other status changes
    // neither flag.
    switch (m_lastResult.status) {
    case TImportStatus::Done:
    case TImportStatus::Aborted:
    case TImportStatus::ReadError:
        m_dataChanged = true;
        m_data.dm().tagCountsDirty = true;
        break;
    default:
        break;
    }
    // Only a finished run shows a full bar; an aborted run keeps its last fraction.
    if (m_lastResult.status == TImportStatus::Done)
        PrgrssBr_Import->setValue(kProgressRange);
    showStatus(m_lastResult);
}

void TfrmImport::onProgress(const TImportProgress &p)
{
    // Example: 250 of 1000 items gives 250, and 3 of 7 gives 428 by integer division. A done count
    // beyond the total is clamped at 1000, and a total of zero leaves the bar unchanged.
    if (p.total > 0)
        PrgrssBr_Import->setValue(int(std::min<qint64>(kProgressRange, p.done * kProgressRange / p.total)));
    refreshStatistik();
    // Lets the user click Abort while the reader runs.
    QCoreApplication::processEvents();
}

void TfrmImport::showStatus(const TImportResult &r)
{
    QStringList lines;
    // The text starts with one line for the status. Lines for skipped queries and for empty URLs
    // follow only when those counts are above zero, then each note in order.
    switch (r.status) {
    case TImportStatus::Done:
        lines << getText(u"txtImportDone"_s);
        break;
    case TImportStatus::Aborted:
        lines << getText(u"txtImportAborted"_s);
        break;
    case TImportStatus::SourceNotFound:
    case TImportStatus::Declined:
        lines << getText(u"txtImportNothingImported"_s);
        break;
    case TImportStatus::BackupFailed:
        lines << getText(u"txtImportBackupFailed"_s);
        break;
    case TImportStatus::ReadError:
        lines << getText1(u"txtImportReadError"_s, r.errorText);
        break;
    case TImportStatus::Unsupported:
        lines << getText(u"txtImportNotAvailable"_s);
        break;
    }
    if (r.skippedQueries > 0)
        lines << getText1(u"txtImportSkippedQueries"_s, QString::number(r.skippedQueries));
    if (r.skippedEmptyUrls > 0)
        lines << getText1(u"txtImportSkippedEmptyUrls"_s, QString::number(r.skippedEmptyUrls));
    for (const TImportNote &note : r.notes)
        lines << note.text();
    Lbl_ImportStatus->setText(lines.join(QLatin1Char('\n')));
    // A wrapped label does not raise the window's minimum height by itself: without this, longer closing
    // notes squeeze the statistics.
    adjustSize();
}

void TfrmImport::Bttn_AbortClick()
{
    // Outside a run this button is disabled by setRunning, and the pointer check ignores any stray
    // click.
    if (m_run)
        m_run->requestAbort();
}

void TfrmImport::Bttn_HilfeClick()
{
    // Both help buttons lead here. Without an application window, nothing happens.
    if (TfrmApp *app = TfrmApp::instance())
        app->showHelp();
}

void TfrmImport::done(int result)
{
    // Escape and reject end in done, so refusing here keeps the dialog open as long as m_run is
    // set.
    if (m_run)
        return;
    QDialog::done(result);
}

void TfrmImport::closeEvent(QCloseEvent *event)
{
    // The close box is ignored during a run for the same reason.
    if (m_run) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TfrmImport::hideEvent(QHideEvent *event)
{
    // Hidden by the program while reading (shutdown): the reader stops at its next item.
    if (m_run && !event->spontaneous())
        m_run->requestAbort();
    // A spontaneous hide, such as minimizing, lets the run continue.
    QDialog::hideEvent(event);
}

QString TfrmImport::browseStartFolder() const
{
    // For these types, a stored LastLoadedFile is expanded and its folder is used. An empty value,
    // or "(none)" in any case, leads to the home folder instead.
    if (importSourceInfo(m_type).startInLastLoadedFolder) {
        const QString last = readOptionText(u"LastLoadedFile"_s, u"(none)"_s).trimmed();
        if (!last.isEmpty() && last.compare(u"(none)"_s, Qt::CaseInsensitive) != 0)
            return QFileInfo(m_data.expandAppPath(last)).absolutePath();
        return QDir::homePath();
    }
    // Otherwise the source path decides. An empty or relative path gives the home folder, a
    // directory is opened itself, and a file opens in its folder: /data/exports/bookmarks.html
    // starts in /data/exports.
    const QString p = sourcePath();
    if (!QDir::isAbsolutePath(p))
        return QDir::homePath();
    const QFileInfo fi(p);
    return fi.isDir() ? fi.absoluteFilePath() : fi.absolutePath();
}

void TfrmImport::LMDDckBttn_ImportSourcePfadClick()
{
    if (m_run)
        return;
    const TImportSourceInfo &info = importSourceInfo(m_type);
    const QString title = getText(info.browseTitleKey);
    QString chosen;
    // Folder types ask for a directory. File types use the localized filter when a key is given,
    // else the literal filter, and offer the type's default file name. A cancelled dialog returns
    // an empty string, and the box keeps its text.
    if (info.folderPicker) {
        chosen = askFolderName(this, title, browseStartFolder());
    } else {
        const QString filter
            = qtFileFilter(info.fileFilterKey.isEmpty() ? info.fileFilter : getText(info.fileFilterKey));
        chosen = askOpenFileName(this, title, browseStartFolder(), info.defaultFileName, filter);
    }
    if (!chosen.isEmpty())
        Edit_ImportSourcePfad->setText(QDir::toNativeSeparators(chosen));
}

void TfrmImport::Bttn_AutoSearchClick()
{
    if (m_run)
        return;
    // QList::value returns an empty string for an index outside the list, such as -1 for an empty
    // combo.
    const int entry = CmbBx_SourceBrowser->currentIndex();
    const QString browserEntry = netscapeBrowserEntries().value(entry);
    TAutoSearchResult r;
    {
        // The guard ends the busy state even if the search throws.
        m_data.BeginBusy();
        const auto endBusy = qScopeGuard([this] { m_data.EndBusy(); });
        const RealImportFileSystem realFs;
        r = autoSearchSource(m_type, browserEntry, autoSearchEnv, autoSearchFs ? *autoSearchFs : realFs);
    }
    // A failed search puts the localized not-found text in the path box, and an import started
    // afterwards receives that text as its path.
    Edit_ImportSourcePfad->setText(
        r.chosen.isEmpty() ? getText(u"txtSorryNotFound"_s) : QDir::toNativeSeparators(r.chosen));
    showAutoSearchReport(r);
    // When several files were found, a message follows once the report is already filled in.
    if (r.several)
        showText(u"msgMehrereBMfiles"_s);
}

void TfrmImport::showAutoSearchReport(const TAutoSearchResult &r)
{
    QStringList lines;
    // Each found file gives one line, "browser (profile): path". The profile part is left out when
    // empty, and a marker is appended to the file that was chosen.
    if (r.found.isEmpty()) {
        lines << getText(u"txtAutoSearchNothing"_s);
    } else {
        lines << getText(u"txtAutoSearchFound"_s);
        bool chromium = false;
        bool places = false;
        for (const TFoundSource &s : r.found) {
            QString line = s.browser;
            if (!s.profile.isEmpty())
                line += u" ("_s + s.profile + u")"_s;
            line += u": "_s + QDir::toNativeSeparators(s.path);
            if (s.path == r.chosen)
                line += u"  "_s + getText(u"txtAutoSearchChosen"_s);
            lines << line;
            chromium = chromium || s.kind == TFoundKind::ChromiumBookmarks;
            places = places || s.kind == TFoundKind::FirefoxPlaces;
        }
        // Files this source type cannot read, and how to get them in anyway.
        if (m_type == TImportSource::Netscape && r.candidates.isEmpty() && places)
            lines << getText(u"txtAutoSearchHintPlaces"_s);
        if (chromium && m_type != TImportSource::Chromium)
            lines << getText(u"txtAutoSearchHintChromium"_s);
    }
    Memo_AutoSearch->setPlainText(lines.join(QLatin1Char('\n')));
    Memo_AutoSearch->show();
    adjustSize();
}

bool runImportDialog(QWidget *parent, TAppData &data, TImportSource type)
{
    TfrmApp *app = TfrmApp::instance();
    // The application's own dialog is reused only when it serves this same data object. Otherwise
    // a local dialog is built and destroyed when this function returns.
    TfrmImport *dialog = app && &app->data() == &data ? app->frmImport() : nullptr;
    std::unique_ptr<TfrmImport> local;
    if (!dialog) {
        local = std::make_unique<TfrmImport>(data, parent);
        dialog = local.get();
    }
    dialog->setImportType(type);
    // The dialog is centred on the parent only when the parent is on screen.
    if (parent && parent->isVisible()) {
        dialog->adjustSize();
        dialog->move(parent->geometry().center() - dialog->rect().center());
    }
    // The application's dialog goes through execModal. A local dialog runs exec with
    // data.commandsAccepted set to false, and the old value comes back when exec returns.
    if (app && dialog == app->frmImport()) {
        app->execModal(dialog);
    } else {
        QScopedValueRollback<bool> guard(data.commandsAccepted, false);
        dialog->exec();
    }
    return dialog->dataChanged();
}
