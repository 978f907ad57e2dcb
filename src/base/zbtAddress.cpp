/*
 * Splits an address into host and domain, parsing it again with an http scheme when it was typed
 * without one.
 */
#include "base/zbtAddress.h"

#include <QUrl>

using namespace Qt::StringLiterals;

namespace {
constexpr qsizetype kMaxHostLength = 256;

QString hostOf(const QString &address)
{
    const QUrl url(address, QUrl::TolerantMode);
    return url.isValid() ? url.host() : QString();
}
} // namespace

TAddressParts splitAddress(const QString &address)
{
    TAddressParts parts;
    if (address.left(5).compare(u"file:"_s, Qt::CaseInsensitive) == 0) {
        parts.host = parts.domain = u"file:"_s;
        return parts;
    }
    QString host = hostOf(address);
    if (host.isEmpty())
        host = hostOf(u"http://"_s + address);
    if (host.isEmpty()) {
        parts.host = u"(not found)"_s;
        return parts;
    }
    host.truncate(kMaxHostLength);
    parts.host = host;
    // Host a.b.c has its last dot at 3 and the one before at 1, so the domain is b.c. A host whose
    // only dot leads, such as .x, stays whole as the domain.
    const qsizetype last = host.lastIndexOf(u'.');
    if (last < 0) {
        parts.domain = u"."_s + host;
    } else {
        const qsizetype secondLast = last > 0 ? host.lastIndexOf(u'.', last - 1) : -1;
        parts.domain = secondLast < 0 ? host : host.mid(secondLast + 1);
    }
    return parts;
}
