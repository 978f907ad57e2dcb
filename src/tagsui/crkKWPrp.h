#pragma once
// TfrmKWprops: the tag dialog. Mode 2 creates a tag, mode 3 edits the name and TopTag flag of the tag
// TframeTags::context.contextTagID; a greyed list shows the existing tags that contain the typed text.

#include "store/crkDB.h"

#include <QDialog>

#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace Ui {
class TfrmKWprops;
}

class TfrmKWprops : public QDialog
{
    Q_OBJECT
public:
    static constexpr quint8 kModeNewTag = 2;
    static constexpr quint8 kModeEditTag = 3;

    explicit TfrmKWprops(TDM &dm, QWidget *parent = nullptr);
    ~TfrmKWprops() override;

    // Set by the caller before showing; the caller resets it to 0 afterwards.
    static quint8 tagDialogMode;
    // What the entry is compared with: the tag's name in mode 3, "(new tag)" in mode 2.
    static QString compareTagName;

    // The steps of showing: caption, entry, dates and the similar-tags list for tagDialogMode.
    void prepareShow();
    // After OK: creates the tag (mode 2) or writes name and TopTag (mode 3). The tag's id, or -1 when nothing
    // was written.
    TId ApplyChanges();
    // The entry's change handler: filters the similar-tags list and enables OK.
    void editTagChanged();
    // The tag the dialog edits (mode 3), -1 otherwise.
    TId editedTag() const { return m_tag; }

    QLabel *Lbl_Hint = nullptr;
    QLineEdit *Edit_Tag = nullptr;
    QCheckBox *ChkBx_TopTag = nullptr;
    QLabel *Lbl_CreateDateValue = nullptr;
    QLabel *Lbl_ImportDateValue = nullptr;
    QListWidget *VTsimilarTags = nullptr;
    QPushButton *Bttn_OK = nullptr;
    QPushButton *Bttn_OKandNew = nullptr;
    QPushButton *Bttn_Cancel = nullptr;
    QPushButton *Bttn_Help = nullptr;

private:
    void fillSimilarTags();

    TDM &m_dm;
    std::unique_ptr<Ui::TfrmKWprops> m_ui;
    TId m_tag = kNoId;
    bool m_localized = false;
};

// Shows the tag dialog for tagDialogMode (and contextTagID in mode 3) and applies it on OK; the id of the created
// or edited tag, -1 after Cancel. Uses the program's dialog when it exists, else one made for this call.
TId runKWprops(TDM &dm, QWidget *parent);
