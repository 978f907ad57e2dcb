/*
 * Looks up a text of the program's text table by key, falls back to a visible placeholder and a
 * warning when the key has none, then turns "<CRLF>" into line breaks and fills the "(p1)" and
 * "(p2)" markers, matching them without regard to case.
 */
#include "app/crkDM.h"
#include "app/crkTools.h"

#include <QLoggingCategory>

using namespace Qt::StringLiterals;

namespace {
QString replaceNoCase(QString text, const QString &what, const QString &with)
{
    return text.replace(what, with, Qt::CaseInsensitive);
}
} // namespace

QString getText(const QString &key)
{
    QString text = ToldDM::instance().sourceText(key);
    if (text.isEmpty()) {
        qWarning("Text not found: %s", qUtf8Printable(key));
        text = u"(Sorry! Text not found : "_s + key + u")"_s;
    }
    return replaceNoCase(text, u"<CRLF>"_s, u"\r\n"_s);
}

QString getText1(const QString &key, const QString &p1)
{
    return replaceNoCase(getText(key), u"(p1)"_s, p1);
}

// p1 is filled before p2, so a p1 value that itself contains "(p2)" is replaced as well.
QString getText2(const QString &key, const QString &p1, const QString &p2)
{
    return replaceNoCase(getText1(key, p1), u"(p2)"_s, p2);
}
