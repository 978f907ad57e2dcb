#pragma once
// Saving and restoring a window's placement in its section of the settings file (Parts 2.2, 3.1, 3.4, 7.1).

class QWidget;
class QString;

void saveWindowPlacement(const QWidget *window, const QString &section);
// False when the section holds no placement (the window keeps its design-time geometry).
bool restoreWindowPlacement(QWidget *window, const QString &section);
