/*
 * Opens text with the desktop's default handler: an existing local path becomes a file URL, and
 * any other text is parsed as a URL.
 */
#include "platform/zbtDesktop.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace Desktop {
bool openWithDefaultHandler(const QString &urlOrPath)
{
    const QUrl url = QFileInfo::exists(urlOrPath) ? QUrl::fromLocalFile(urlOrPath) : QUrl(urlOrPath);
    return url.isValid() && QDesktopServices::openUrl(url);
}
} // namespace Desktop
