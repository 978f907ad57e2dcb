#pragma once
// TfrmImport: the one import dialog for every source type. The caller sets the type before each showing; the
// dialog asks for the source, runs the common start and the reader of zbtImport.h, shows the statistics while
// it reads and keeps Abort clickable (the reader reports progress, the dialog processes pending events then).

#include "app/crkAppData.h"
#include "importexport/zbtAutoSearch.h"
#include "importexport/zbtImport.h"

#include <QDialog>
#include <QHash>
#include <QList>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QToolButton;

class TfrmImport : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmImport(TAppData &appData, QWidget *parent = nullptr);

    // The source type, set before each showing.
    void setImportType(TImportSource type);
    TImportSource importType() const { return m_type; }
    // True when an import of the current showing may have changed the store; the caller then updates its views.
    bool dataChanged() const { return m_dataChanged; }
    bool importRunning() const { return m_run != nullptr; }
    // The outcome of the last import of the current showing.
    const TImportResult &lastResult() const { return m_lastResult; }

    // Where AutoSearch looks; tests point it at folders of their own.
    TAutoSearchEnv autoSearchEnv = TAutoSearchEnv::fromProcess();
    const IImportFileSystem *autoSearchFs = nullptr; // nullptr: the real file system

    // ---- handlers --------------------------------------------------------------------------------
    void FormShow();
    void Bttn_ImportierenClick();
    void Bttn_AutoSearchClick();
    void Bttn_AbortClick();
    void LMDDckBttn_ImportSourcePfadClick();
    void CmbBx_SourceBrowserChange(int index);
    void Bttn_PMwarnungOKClick();
    void Bttn_HilfeClick();
    // Writes the store's import counters into the statistics labels.
    void refreshStatistik();
    // Closing is refused while an import runs.
    void done(int result) override;

    // ---- components ------------------------------------------------------------------------------
    QWidget *Pnl_PMwarnung = nullptr; // type 4: hints shown before the normal panels
    QLabel *Lbl_PMwarnung = nullptr;
    QCheckBox *ChkBx_Ratings2Tags = nullptr;
    QPushButton *Bttn_PMwarnungOK = nullptr;
    QPushButton *Bttn_PMwarnungHilfe = nullptr;
    QPushButton *Bttn_PMwarnungCancel = nullptr;

    QWidget *Pnl_Import = nullptr; // the normal panels
    QLabel *Lbl_ImportSource = nullptr;
    QLineEdit *Edit_ImportSourcePfad = nullptr;
    QToolButton *LMDDckBttn_ImportSourcePfad = nullptr;
    QPushButton *Bttn_AutoSearch = nullptr;
    QLabel *Lbl_SourceBrowser = nullptr;
    QComboBox *CmbBx_SourceBrowser = nullptr;
    QPlainTextEdit *Memo_AutoSearch = nullptr; // what AutoSearch found
    QLabel *Lbl_addKW = nullptr;
    QLineEdit *Edit_addKW = nullptr;
    QLabel *Lbl_BackupHinweis = nullptr;
    QGroupBox *GrpBx_Statistik = nullptr;
    QList<QLabel *> statistikCaptions; // in the order of importStatistics()
    QList<QLabel *> statistikValues;
    QProgressBar *PrgrssBr_Import = nullptr;
    QLabel *Lbl_ImportStatus = nullptr; // how the last import ended
    QPushButton *Bttn_Importieren = nullptr;
    QPushButton *Bttn_Abort = nullptr;
    QPushButton *Bttn_Close = nullptr;
    QPushButton *Bttn_Hilfe = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildForm();
    void setRunning(bool running);
    void onProgress(const TImportProgress &p);
    void showStatus(const TImportResult &r);
    void showAutoSearchReport(const TAutoSearchResult &r);
    QString browseStartFolder() const;
    QString sourcePath() const;

    TAppData &m_data;
    TImportSource m_type = TImportSource::Netscape;
    QHash<int, QString> m_paths; // the path box of each type, kept while the program runs
    QString m_notFoundText; // the path box's initial text
    TImportRun *m_run = nullptr;
    TImportResult m_lastResult;
    bool m_dataChanged = false;
};

// The import commands of the main window: shows the import dialog for a source type modally (commands of a
// second instance are refused meanwhile) and returns whether the store may have changed.
bool runImportDialog(QWidget *parent, TAppData &data, TImportSource type);
