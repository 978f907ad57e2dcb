#include "app/crkMessageBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>

using namespace Qt::StringLiterals;

TMsgAnswer MessageBoxSink::show(const TMsgRequest &request)
{
    // On the heap behind a guard: a shutdown signal handled in the box's own event loop may close the
    // windows, among them the box's parent.
    QPointer<QMessageBox> box = new QMessageBox(QApplication::activeWindow());
    box->setObjectName(u"zbtMessageBox"_s);
    box->setWindowTitle(u"Zorbith"_s);
    // Parameters come from files and other programs: never interpret them as markup.
    box->setTextFormat(Qt::PlainText);
    // The table's line break is CR LF; Qt's is LF.
    QString text = request.text;
    text.replace(u"\r\n"_s, u"\n"_s);
    box->setText(text);
    TMsgAnswer answer = TMsgAnswer::Cancel;
    switch (request.buttons) {
    case TMsgButtons::Ok:
        box->setIcon(QMessageBox::Information);
        box->setStandardButtons(QMessageBox::Ok);
        box->exec();
        answer = TMsgAnswer::Ok;
        break;
    case TMsgButtons::OkCancel:
        box->setIcon(QMessageBox::Question);
        box->setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        answer = box->exec() == QMessageBox::Ok ? TMsgAnswer::Ok : TMsgAnswer::Cancel;
        break;
    case TMsgButtons::YesNo:
        box->setIcon(QMessageBox::Question);
        box->setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        answer = box->exec() == QMessageBox::Yes ? TMsgAnswer::Yes : TMsgAnswer::No;
        break;
    }
    delete box.data();
    return answer;
}
