#pragma once
// The notification-area icon. A desktop without a notification area is normal: the icon then
// simply is not shown.

#include <QIcon>
#include <QObject>

#include <functional>
#include <memory>

class QMenu;
class QSystemTrayIcon;

class ITrayIcon
{
public:
    virtual ~ITrayIcon() = default;
    virtual bool isAvailable() const = 0;
    // Shows the icon with its hint and context menu (when a notification area exists).
    virtual void activate(const QString &hint, QMenu *menu) = 0;
    virtual void deactivate() = 0;
    // A short message beside the icon; nothing where there is no notification area.
    virtual void showMessage(const QString & /*title*/, const QString & /*text*/) { }
    // A click with the left mouse button.
    std::function<void()> onLeftClick;
};

class SystemTrayIcon final : public QObject, public ITrayIcon
{
    Q_OBJECT
public:
    explicit SystemTrayIcon(QObject *parent = nullptr);
    ~SystemTrayIcon() override;
    bool isAvailable() const override;
    void activate(const QString &hint, QMenu *menu) override;
    void deactivate() override;
    void showMessage(const QString &title, const QString &text) override;

private:
    std::unique_ptr<QSystemTrayIcon> m_icon;
};

// The program's icon in every rendered size (the same set the install puts into the icon theme).
QIcon zbtAppIcon();
