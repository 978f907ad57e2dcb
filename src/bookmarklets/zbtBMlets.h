#pragma once
// TfrmBMlets: the bookmarklets dialog. The user defines show-main and take-over bookmarklets (kept in the
// settings file), and the transfer page is written and opened in a browser of the user's choice.

#include "bookmarklets/zbtBMletsPage.h"

#include <QDialog>
#include <QHash>

#include <memory>
#include <optional>

class QTreeWidget;

namespace Ui {
class TfrmBMlets;
}

// Chooses the tags of a row (the select-tags dialog in the program, a fake in tests); nothing on Cancel.
class IBMletTagChooser
{
public:
    virtual ~IBMletTagChooser() = default;
    virtual std::optional<QStringList> chooseTags(const QStringList &current, const QPoint &centre) = 0;
};

// One entry of the browser list: a configured browser slot (1 to 5) with its nickname.
struct TBMletBrowser
{
    int slot = 0;
    QString nickname;
    QString pageFolder; // where this browser can read the page; empty: pageFolder of the dialog
};

class TfrmBMlets : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmBMlets(QWidget *parent = nullptr);
    ~TfrmBMlets() override;

    IBMletTagChooser *tagChooser = nullptr;
    // The template and logo (empty: the delivered ones, through the program's lookup), and the folder the page
    // is written to.
    QString templatePath;
    QString logoPath;
    QString pageFolder;

    // Showing: rows from the settings file, the browser list (active slots, then the system default).
    void FormShow(const QList<TBMletBrowser> &browsers, int openInBrowser);
    // Close: the rows into the settings file.
    void storeRows();

    const QList<TbmletDefData> &rowsSM() const { return m_sm; }
    const QList<TbmletDefData> &rowsTO() const { return m_to; }

    bool getTabSeite() const;
    void Bttn_AddClick();
    void Bttn_DeleteClick();
    void Bttn_SelectTagsClick();
    void Bttn_OpenInBrowserClick();
    QString generateBMletsFile();
    // The slot the selected browser entry stands for; 0 the system default browser.
    int selectedBrowserSlot() const;

Q_SIGNALS:
    // The written page is to be opened in slot (0: the system default browser).
    void openPageRequested(const QString &page, int slot);
    void helpRequested();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QTreeWidget *currentList() const;
    QList<TbmletDefData> &currentRows();
    int currentRow() const;
    void refillList(bool takeOver);
    void setEditFelderFromVTitem();
    void setDataFromEditFelder(bool titleOnly);
    void VTBMletsChange();
    void enableItemButtons(bool on);

    std::unique_ptr<Ui::TfrmBMlets> m_ui;
    QList<TbmletDefData> m_sm;
    QList<TbmletDefData> m_to;
    QHash<int, QString> m_folders; // page folder by browser slot
    bool m_filling = false;
    bool m_localized = false;
};
