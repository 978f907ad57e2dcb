#include "app/crkMessageBox.h"

#include <QApplication>
#include <QMessageBox>

using namespace Qt::StringLiterals;

TMsgAnswer MessageBoxSink::show(const TMsgRequest &request)
{
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(u"Zorbith"_s);
    // Parameters come from files and other programs: never interpret them as markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(request.text);
    switch (request.buttons) {
    case TMsgButtons::Ok:
        box.setIcon(QMessageBox::Information);
        box.setStandardButtons(QMessageBox::Ok);
        box.exec();
        return TMsgAnswer::Ok;
    case TMsgButtons::OkCancel:
        box.setIcon(QMessageBox::Question);
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        return box.exec() == QMessageBox::Ok ? TMsgAnswer::Ok : TMsgAnswer::Cancel;
    case TMsgButtons::YesNo:
        box.setIcon(QMessageBox::Question);
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        return box.exec() == QMessageBox::Yes ? TMsgAnswer::Yes : TMsgAnswer::No;
    }
    return TMsgAnswer::Cancel;
}
