#pragma once
// TfrmTSprops: the name (menu text) under which a filter set or an assign set is saved, or its new name. The
// dialog works on filter sets when its caption contains "FilterSet", otherwise on assign sets.

#include "store/crkDB.h"

#include <QDialog>

#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;

namespace Ui {
class TfrmTSprops;
}

class TfrmTSprops : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmTSprops(TDM &dm, QWidget *parent = nullptr);
    ~TfrmTSprops() override;

    // Set by the caller before showing: the text the entry starts with, and the set's display string.
    static QString proposedSetName;
    static QString setDescription;

    // The steps of showing with the caller's caption and hint line. Renaming: the proposed name is the set's own
    // name and stays allowed; a new set may not take a name in use, the proposed one included.
    void prepareShow(const QString &caption, const QString &hint, bool renaming);
    // The entry's change handler.
    void editSetNameChanged();
    // The entered name as stored: trimmed.
    QString enteredName() const;
    bool forFilterSets() const;

    QLabel *Lbl_Hint = nullptr;
    QLabel *Lbl_Description = nullptr;
    QLineEdit *Edit_SetName = nullptr;
    QLabel *Lbl_NameInUse = nullptr;
    QPushButton *Bttn_OK = nullptr;
    QPushButton *Bttn_Cancel = nullptr;
    QPushButton *Bttn_Help = nullptr;

private:
    TDM &m_dm;
    std::unique_ptr<Ui::TfrmTSprops> m_ui;
    bool m_renaming = false;
    bool m_localized = false;
};

// Shows the tag set dialog; the entered name (trimmed), or an empty string after Cancel.
QString runTSprops(TDM &dm, QWidget *parent, const QString &caption, const QString &hint, bool renaming);
