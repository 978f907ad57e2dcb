/*
 * Shows the program's notification-area icon and forwards its left clicks. The Qt tray icon is
 * created on the first activate(), and later calls reuse it with a new hint and menu. Messages
 * appear only while the icon is visible, and the icon is built from the program's bundled images.
 */
#include "platform/zbtTray.h"

#include <QLoggingCategory>
#include <QMenu>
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
    // Does nothing before activate() and while the icon is hidden. The message stays for 4
    // seconds.
    if (m_icon && m_icon->isVisible())
        m_icon->showMessage(title, text, QSystemTrayIcon::Information, 4000);
}

void SystemTrayIcon::activate(const QString &hint, QMenu *menu)
{
    if (!m_icon) {
        m_icon = std::make_unique<QSystemTrayIcon>(zbtAppIcon());
        // Trigger is the plain click. Other activation reasons, such as a double click or the
        // context menu, do not call onLeftClick.
        connect(m_icon.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
            if (r == QSystemTrayIcon::Trigger && onLeftClick)
                onLeftClick();
        });
    }
    m_icon->setToolTip(hint);
    m_icon->setContextMenu(menu);
    // The hint and menu are set before this check, so only the show() call is skipped.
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
    // One image for each listed size lets Qt pick the closest one for each place it draws the
    // icon.
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/hicolor/%1x%1/apps/zorbith.png").arg(size), QSize(size, size));
    return icon;
}
