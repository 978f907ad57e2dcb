#pragma once
// The about window, which also serves as the start-up splash.

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;

class TfrmAbout : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmAbout(QWidget *parent = nullptr);
    QLabel *Lbl_Action = nullptr; // what the program is doing while the window serves as splash
    QPushButton *Bttn_OK = nullptr;
};

// The first-start dialog: a read-only text and the buttons OK and Help.
class TfrmFirstStart : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmFirstStart(QWidget *parent = nullptr);
    QPushButton *Bttn_OK = nullptr;
    QPushButton *Bttn_Help = nullptr;
    QCheckBox *ChkBx_RegisterPzbt = nullptr; // open pzbt: links with this program (default yes)
    std::function<void()> onHelp;
};
