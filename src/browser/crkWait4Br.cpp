/*
 * Shows a non-modal, stay-on-top waiting window that is driven by TBrTools signals. waitStarted
 * sizes the window and centres it on the primary screen, and waitEnded hides it. Cancel, Escape
 * and the close box hide it and tell the tools to cancel the wait.
 */
#include "browser/crkWait4Br.h"

#include "app/crkTools_localize.h"
#include "browser/crkBrTools.h"
#include "ui_crkWait4Br.h"

#include <QGuiApplication>
#include <QScreen>

TfrmWait4Br::TfrmWait4Br(TBrTools &tools, QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::TfrmWait4Br>())
    , m_tools(tools)
{
    ui->setupUi(this);
    setModal(false);
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    localizeForm(this);
    connect(ui->Bttn_Cancel, &QPushButton::clicked, this, &TfrmWait4Br::reject);
    connect(&m_tools, &TBrTools::waitStarted, this, &TfrmWait4Br::showWaiting);
    connect(&m_tools, &TBrTools::waitEnded, this, &QWidget::hide);
}

TfrmWait4Br::~TfrmWait4Br() = default;

QPushButton *TfrmWait4Br::Bttn_Cancel() const
{
    return ui->Bttn_Cancel;
}

void TfrmWait4Br::showWaiting()
{
    adjustSize();
    // Without a primary screen, the window keeps its previous position.
    if (const QScreen *s = QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
    show();
}

void TfrmWait4Br::reject()
{
    hide();
    m_tools.cancelWait();
}
