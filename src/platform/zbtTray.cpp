#include "platform/zbtTray.h"

#include <QLoggingCategory>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QSystemTrayIcon>

Q_LOGGING_CATEGORY(lcTray, "zbt.platform", QtWarningMsg)

SystemTrayIcon::SystemTrayIcon(QObject *parent)
    : QObject(parent)
{ }

SystemTrayIcon::~SystemTrayIcon() = default;

bool SystemTrayIcon::isAvailable() const
{
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void SystemTrayIcon::showMessage(const QString &title, const QString &text)
{
    if (m_icon && m_icon->isVisible())
        m_icon->showMessage(title, text, QSystemTrayIcon::Information, 4000);
}

void SystemTrayIcon::activate(const QString &hint, QMenu *menu)
{
    if (!m_icon) {
        m_icon = std::make_unique<QSystemTrayIcon>(zbtAppIcon());
        connect(m_icon.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
            if (r == QSystemTrayIcon::Trigger && onLeftClick)
                onLeftClick();
        });
    }
    m_icon->setToolTip(hint);
    m_icon->setContextMenu(menu);
    if (!isAvailable()) {
        qCInfo(lcTray, "No notification area on this desktop: the tray icon is not shown");
        return;
    }
    m_icon->show();
}

void SystemTrayIcon::deactivate()
{
    if (m_icon)
        m_icon->hide();
}

QIcon zbtAppIcon()
{
    QIcon icon;
    for (int size : {16, 22, 32, 48, 64}) {
        QPixmap pm(size, size);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath tri;
        tri.moveTo(size * 0.08, size * 0.12);
        tri.lineTo(size * 0.92, size * 0.12);
        tri.lineTo(size * 0.5, size * 0.9);
        tri.closeSubpath();
        p.fillPath(tri, QColor(0xE0, 0x7A, 0x1F));
        p.setPen(QPen(QColor(0x5A, 0x2E, 0x08), std::max(1.0, size / 16.0)));
        p.drawPath(tri);
        p.end();
        icon.addPixmap(pm);
    }
    return icon;
}
