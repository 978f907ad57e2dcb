/*
 * Routes every event through notify inside a try block, so an exception thrown by a handler is
 * logged and shown in a box instead of ending the process. The event it was thrown for then counts
 * as not handled.
 */
#include "app/zbtApplication.h"

#include "base/crkMessages.h"

#include <exception>

using namespace Qt::StringLiterals;

TZbtApplication::TZbtApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{ }

QString TZbtApplication::unexpectedErrorText(const QString &message)
{
    return u"Sorry, there is an unexpected internal error:\r\n("_s + message
        + u")\r\nYou may want to use the backup data file"_s;
}

void TZbtApplication::reportUnexpectedError(const QString &message)
{
    // This one message is dropped entirely: neither logged nor shown.
    if (message == u"Cannot focus a disabled or invisible window"_s)
        return;
    qCritical("Unexpected internal error: %s", qUtf8Printable(message));
    Messages::show(u"unexpectedInternalError"_s, unexpectedErrorText(message), TMsgButtons::Ok);
}

bool TZbtApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        reportUnexpectedError(QString::fromUtf8(e.what()));
    } catch (...) {
        reportUnexpectedError(u"unknown error"_s);
    }
    return false;
}
