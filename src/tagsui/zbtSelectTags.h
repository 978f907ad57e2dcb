#pragma once
// TfrmSelectTags: a free set of tags chosen with a tags frame in select mode (the bookmarklets page). The caller
// copies the set into the current select set, and back on OK.

#include "tagsui/frmeTags.h"

#include <QDialog>

#include <memory>

class QLabel;
class QPushButton;

namespace Ui {
class TfrmSelectTags;
}

class TfrmSelectTags : public QDialog, public ITagsFrameHost
{
    Q_OBJECT
public:
    explicit TfrmSelectTags(TDM &dm, QWidget *parent = nullptr);
    ~TfrmSelectTags() override;

    // The point the dialog is centred on; negative keeps the position.
    static int centreX;
    static int centreY;
    // The bookmark properties dialog's right-hand button panel and right-hand panel widths, which set this
    // dialog's width; 0 while unknown (the panel width is then read from that dialog's settings).
    static int propsButtonPanelWidth;
    static int propsRightPanelWidth;

    // The steps of showing: size from the properties dialog's placement, centring, the frame's vorZeigen.
    void prepareShow();

    TframeTags *frameTags = nullptr;
    QLabel *Lbl_Tags = nullptr;
    QPushButton *Bttn_OK = nullptr;
    QPushButton *Bttn_Cancel = nullptr;
    QPushButton *Bttn_Help = nullptr;

    // ITagsFrameHost: the frame's changes only refresh the frame.
    void updateAll(TScrollMode scroll) override;

private:
    void placeDialog();

    TDM &m_dm;
    std::unique_ptr<Ui::TfrmSelectTags> m_ui;
    bool m_initialised = false;
};

// Lets the user edit set with the select-tags dialog centred on centre (negative coordinates keep the position);
// true and set changed after OK.
bool runSelectTags(TDM &dm, TtagZset &set, QWidget *parent, QPoint centre);
