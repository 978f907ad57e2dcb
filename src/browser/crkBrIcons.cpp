/*
 * Finds an icon for each active browser slot and builds 16×16 variants with a coloured corner
 * marker. The executable's icon comes from the Icon= of a desktop entry whose Exec starts it;
 * failing that, from the file icon provider. getBrowserIcons fills two lists and stores, per slot,
 * indexes into the marked list, which starts with five fixed entries.
 */
#include "browser/crkBrIcons.h"

#include "browser/crkBrTools.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QProcess>
#include <QStandardPaths>
#include <QStyle>

using namespace Qt::StringLiterals;

namespace {
// A yellow downward triangle with hatch lines at y 6, 8 and 10, each inset 0.66 per pixel below
// y=4, e.g. y=6 runs from x 3.32 to 12.68.
QPixmap triangle16()
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.moveTo(2, 4);
    path.lineTo(14, 4);
    path.lineTo(8, 13);
    path.closeSubpath();
    p.fillPath(path, QColor(230, 200, 0));
    p.setPen(QColor(120, 100, 0));
    for (int y = 6; y < 12; y += 2)
        p.drawLine(QPointF(2 + (y - 4) * 0.66, y), QPointF(14 - (y - 4) * 0.66, y));
    return pm;
}

QPixmap check16()
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(128, 128, 128), 2));
    p.drawLine(3, 8, 7, 12);
    p.drawLine(7, 12, 13, 3);
    return pm;
}

// The Icon= of the desktop entry whose Exec starts this program.
QString desktopIconName(const QString &exePath)
{
    // A desktop entry matches on the full path or on the file name alone, e.g. "firefox".
    const QString name = QFileInfo(exePath).fileName();
    for (const QString &dir : QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation)) {
        QDirIterator it(dir, {u"*.desktop"_s}, QDir::Files);
        while (it.hasNext()) {
            QFile f(it.next());
            // Files that cannot be opened or are larger than 1 MiB are skipped.
            if (!f.open(QIODevice::ReadOnly) || f.size() > 1024 * 1024)
                continue;
            QString icon;
            bool matches = false;
            bool inEntry = false;
            for (const QByteArray &raw : f.readAll().split('\n')) {
                const QString line = QString::fromUtf8(raw).trimmed();
                // Section headers are tracked so only Icon and Exec inside [Desktop Entry] count;
                // both are judged after the whole file is read, so their order does not matter.
                if (line.startsWith(u'['))
                    inEntry = line == u"[Desktop Entry]"_s;
                if (!inEntry)
                    continue;
                if (line.startsWith(u"Icon="_s))
                    icon = line.mid(5).trimmed();
                else if (line.startsWith(u"Exec="_s)) {
                    // Only the first word of Exec is compared, e.g. "/usr/bin/firefox %u" gives
                    // "/usr/bin/firefox".
                    const QStringList args = QProcess::splitCommand(line.mid(5));
                    if (!args.isEmpty() && (args.first() == exePath || QFileInfo(args.first()).fileName() == name))
                        matches = true;
                }
            }
            // The first matching file, in location order, wins.
            if (matches && !icon.isEmpty())
                return icon;
        }
    }
    return {};
}
} // namespace

QIcon browserExecutableIcon(const QString &exePath)
{
    const QString iconName = desktopIconName(exePath);
    if (!iconName.isEmpty()) {
        // An absolute Icon value is loaded as a file and any other value as a theme name. An icon
        // with no available sizes counts as not found and falls through to the file icon.
        QIcon icon = QDir::isAbsolutePath(iconName) ? QIcon(iconName) : QIcon::fromTheme(iconName);
        if (!icon.isNull() && !icon.availableSizes().isEmpty())
            return icon;
    }
    if (!QFileInfo(exePath).isFile())
        return {};
    return QFileIconProvider().icon(QFileInfo(exePath));
}

QIcon markedBrowserIcon(const QIcon &icon, bool known)
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    // Without an icon, the style's computer icon is used as the base.
    if (!icon.isNull())
        icon.paint(&p, QRect(0, 0, 16, 16));
    else
        p.drawPixmap(0, 0, qApp->style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(16, 16));
    QPainterPath path;
    path.moveTo(8, 16);
    path.lineTo(16, 16);
    path.lineTo(16, 8);
    path.closeSubpath();
    // Lower-right triangle from (8,16), (16,16) and (16,8): red for known, green for new.
    p.fillPath(path, known ? QColor(255, 0, 0) : QColor(0, 255, 0));
    p.end();
    return QIcon(pm);
}

void getBrowserIcons(TBrowserArray &data, const TAppPaths &paths, TBrowserIcons &icons)
{
    icons.plain.clear();
    icons.marked.clear();
    // Fixed entries 0 to 4: triangle, check, empty, and the generic known (3) and new (4) marks.
    icons.marked << QIcon(triangle16()) << QIcon(check16());
    QPixmap empty(16, 16);
    empty.fill(Qt::transparent);
    icons.marked << QIcon(empty) << markedBrowserIcon({}, true) << markedBrowserIcon({}, false);
    for (int n = 1; n <= kBrowserSlots; ++n) {
        TBrowserData &d = data[size_t(n)];
        // Reset first, so an inactive slot ends with -1 in all three indexes.
        d.iconIndex = d.iconIndexKnown = d.iconIndexNew = -1;
        if (!d.active)
            continue;
        const QIcon icon = browserExecutableIcon(expandEnvironment(expandAppPath(paths, d.exePath)));
        // A slot with no icon adds nothing to either list, keeps iconIndex at -1 and uses the
        // generic marks.
        if (icon.isNull()) {
            d.iconIndexKnown = 3;
            d.iconIndexNew = 4;
            continue;
        }
        // An icon is appended to plain, and to marked followed by its known and new variants, so
        // the first such slot gets 5, 6 and 7. Indexes into plain therefore do not match those
        // into marked.
        icons.plain << icon;
        icons.marked << icon;
        d.iconIndex = qint32(icons.marked.size() - 1);
        icons.marked << markedBrowserIcon(icon, true);
        d.iconIndexKnown = qint32(icons.marked.size() - 1);
        icons.marked << markedBrowserIcon(icon, false);
        d.iconIndexNew = qint32(icons.marked.size() - 1);
    }
}
