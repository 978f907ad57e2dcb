/*
 * Builds two dialogs in code. The about window has a logo, the program name twice the normal size
 * and bold, a tagline, the application version, a status label and OK. The first-start dialog has
 * a welcome label, a read-only text, a checkbox that starts checked, and OK and Help buttons.
 * Every widget gets an object name, so later code can find it and fill it by name. OK accepts
 * either dialog.
 */
#include "app/crkAbout.h"

#include "platform/zbtTray.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TfrmAbout::TfrmAbout(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(u"frmAbout"_s);
    setWindowTitle(u"About Zorbith"_s);
    setWindowIcon(zbtAppIcon());
    auto *icon = new QLabel(this);
    icon->setObjectName(u"Img_Logo"_s);
    icon->setPixmap(zbtAppIcon().pixmap(64, 64));
    auto *product = new QLabel(u"Zorbith"_s, this);
    product->setObjectName(u"Lbl_Product"_s);
    QFont big = product->font();
    // Doubles the inherited point size: a 9-point font becomes 18.
    big.setPointSizeF(big.pointSizeF() * 2.0);
    big.setBold(true);
    product->setFont(big);
    auto *tagline = new QLabel(u"Bookmarks organised by tags"_s, this);
    tagline->setObjectName(u"Lbl_Tagline"_s);
    auto *version = new QLabel(u"Version "_s + QCoreApplication::applicationVersion(), this);
    version->setObjectName(u"Lbl_Version"_s);
    Lbl_Action = new QLabel(this);
    Lbl_Action->setObjectName(u"Lbl_Action"_s);
    // Plain text, so a status message is never read as rich text.
    Lbl_Action->setTextFormat(Qt::PlainText);
    Bttn_OK = new QPushButton(u"OK"_s, this);
    Bttn_OK->setObjectName(u"Bttn_OK"_s);
    connect(Bttn_OK, &QPushButton::clicked, this, &QDialog::accept);

    auto *texts = new QVBoxLayout;
    texts->addWidget(product);
    texts->addWidget(tagline);
    texts->addWidget(version);
    auto *top = new QHBoxLayout;
    top->addWidget(icon, 0, Qt::AlignTop);
    top->addSpacing(12);
    top->addLayout(texts, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(Lbl_Action, 1);
    bottom->addWidget(Bttn_OK);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addSpacing(12);
    layout->addLayout(bottom);
    setMinimumWidth(380);
}

TfrmFirstStart::TfrmFirstStart(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(u"frmFirstStart"_s);
    setWindowIcon(zbtAppIcon());
    auto *welcome = new QLabel(this);
    welcome->setObjectName(u"Lbl_Welcome"_s);
    welcome->setToolTip(u"(FontBold)"_s);
    auto *memo = new QPlainTextEdit(this);
    memo->setObjectName(u"Memo_FirstStart"_s);
    memo->setReadOnly(true);
    ChkBx_RegisterPzbt = new QCheckBox(this);
    ChkBx_RegisterPzbt->setObjectName(u"ChkBx_RegisterPzbt"_s);
    ChkBx_RegisterPzbt->setChecked(true);
    Bttn_OK = new QPushButton(this);
    Bttn_OK->setObjectName(u"Bttn_OK"_s);
    // OK is the default button, so Enter accepts the dialog.
    Bttn_OK->setDefault(true);
    Bttn_Help = new QPushButton(this);
    Bttn_Help->setObjectName(u"Bttn_Help"_s);
    connect(Bttn_OK, &QPushButton::clicked, this, &QDialog::accept);
    connect(Bttn_Help, &QPushButton::clicked, this, [this] {
        // onHelp may be left empty, in which case Help does nothing.
        if (onHelp)
            onHelp();
    });
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Bttn_OK);
    buttons->addWidget(Bttn_Help);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(welcome);
    layout->addWidget(memo, 1);
    layout->addWidget(ChkBx_RegisterPzbt);
    layout->addLayout(buttons);
    resize(520, 340);
}
