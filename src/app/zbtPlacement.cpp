/*
 * Stores a window's normal rectangle and its state (0 normal, 1 minimized, 2 maximized) in a
 * settings section and puts them back. A rectangle that no screen shows is pulled onto the primary
 * screen.
 */
#include "app/zbtPlacement.h"

#include "base/zbtOptions.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

void saveWindowPlacement(const QWidget *w, const QString &section)
{
    // A maximized or minimized window saves its normal geometry, so a restore gives back the size
    // it returns to when un-maximized.
    const QRect g = w->isMaximized() || w->isMinimized() ? w->normalGeometry() : w->geometry();
    TWindowPlacement p;
    p.left = g.x();
    p.top = g.y();
    p.width = g.width();
    p.height = g.height();
    p.state = w->isMaximized() ? 2 : (w->isMinimized() ? 1 : 0);
    writePlacement(settingsStore(), section, p);
}

bool restoreWindowPlacement(QWidget *w, const QString &section)
{
    const auto p = readPlacement(settingsStore(), section);
    if (!p)
        return false;
    QRect r(p->left, p->top, p->width, p->height);
    // A placement on a screen that is gone is moved onto the primary screen.
    bool onScreen = false;
    for (const QScreen *s : QGuiApplication::screens())
        onScreen = onScreen || s->availableGeometry().intersects(r);
    if (!onScreen && QGuiApplication::primaryScreen())
        r.moveTopLeft(QGuiApplication::primaryScreen()->availableGeometry().topLeft());
    w->setGeometry(r);
    // Only the maximized state is restored; a saved minimized state opens as a normal window.
    if (p->state == 2)
        w->setWindowState(w->windowState() | Qt::WindowMaximized);
    return true;
}
