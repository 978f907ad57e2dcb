#include "app/crkMessageBox.h"

#include <QApplication>
#include <QMessageBox>

using namespace Qt::StringLiterals;

TMsgAnswer MessageBoxSink::show(const TMsgRequest &request)
{
    QMessageBox box(QApplication::activeWindow());
    box.setObjectName(u"zbtMessageBox"_s);
    box.setWindowTitle(u"Zorbith"_s);
    // Parameters come from files and other programs: never interpret them as markup.
    box.setTextFormat(Qt::PlainText);
    // The table's line break is CR LF; Qt's is LF.
    QString text = request.text;
    text.replace(u"\r\n"_s, u"\n"_s);
    box.setText(text);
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
