#pragma once
// TfrmBrowserDetails: edits one configured browser beyond the preferences dialog's browsers page. It works
// on that page's state of the slot (TBrowserSlotPage): loads it when shown, writes it back on OK.

#include "base/zbtPaths.h"

#include <QDialog>

#include <memory>

namespace Ui {
class TfrmBrowserDetails;
}
class QComboBox;
class QRadioButton;
class TBrowserDefinitions;

// The browsers page's state of one slot.
struct TBrowserSlotPage
{
    QString nickname;
    QString path; // compact form
    QString methodOpen;
    QString methodOpenNewT;
    QString methodOpenNewW;
    QString methodGetURL;
    int dfltOpen = 0; // 0 to 3
};

// BrowserTypeAbhaengigkeiten for the "Default" radio button of a slot: usable only with an existing program
// file and a default way of opening.
bool BrowserTypeAbhaengigkeiten(const TBrowserSlotPage &page, const TAppPaths &paths);

class TfrmBrowserDetails : public QDialog
{
    Q_OBJECT
public:
    TfrmBrowserDetails(const TBrowserDefinitions &defs, const TAppPaths &paths, QWidget *parent = nullptr);
    ~TfrmBrowserDetails() override;

    // Set by the "Details" button before showing.
    void setSlot(int slot, const QString &typeName, const TBrowserSlotPage &page);
    // FormShow: the lists, selections and texts from the slot's page state.
    void FormShow();
    // ApplyChanges: the dialog's values into the page state.
    void ApplyChanges(TBrowserSlotPage &page) const;
    QString workingPath() const { return m_path; }
    void browseForExecutable();

    QComboBox *CmbBx_MethodOpen() const;
    QComboBox *CmbBx_MethodOpenNewT() const;
    QComboBox *CmbBx_MethodOpenNewW() const;
    QComboBox *CmbBx_MethodGetURL() const;

Q_SIGNALS:
    void helpRequested(int context);

public Q_SLOTS:
    void accept() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void methodChanged(QComboBox *list, QRadioButton *button);
    void checkDfltOpen();
    void fillList(QComboBox *list, const QString &methods, const QString &selected);

    std::unique_ptr<Ui::TfrmBrowserDetails> ui;
    const TBrowserDefinitions &m_defs;
    const TAppPaths &m_paths;
    int m_slot = 1;
    QString m_type;
    TBrowserSlotPage m_page;
    QString m_path;
    bool m_localized = false;
};
