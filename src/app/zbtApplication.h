#pragma once
// The application object: the one place that catches what escaped a handler and shows the
// "Sorry, there is an unexpected internal error" box; the program keeps running.

#include <QApplication>

class TZbtApplication : public QApplication
{
    Q_OBJECT
public:
    TZbtApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
    // The text of the box for an error message (a fixed text, not from the table).
    static QString unexpectedErrorText(const QString &message);
    static void reportUnexpectedError(const QString &message);
};
