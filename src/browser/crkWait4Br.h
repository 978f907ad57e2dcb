#pragma once
// TfrmWait4Br: the small window shown while a started browser comes up. It is not modal and runs no loop
// of its own: the browser tools check every 100 ms and tell it when to show and hide; Cancel drops the
// request that waits.

#include <QDialog>

#include <memory>

namespace Ui {
class TfrmWait4Br;
}
class TBrTools;
class QPushButton;

class TfrmWait4Br : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmWait4Br(TBrTools &tools, QWidget *parent = nullptr);
    ~TfrmWait4Br() override;
    QPushButton *Bttn_Cancel() const;

protected:
    void reject() override; // Escape and the close box cancel too

private:
    void showWaiting();
    std::unique_ptr<Ui::TfrmWait4Br> ui;
    TBrTools &m_tools;
};
