#pragma once
// Saving and restoring a window's placement in its section of the settings file (main window, dialogs, AccessTriangle).

class QWidget;
class QString;

void saveWindowPlacement(const QWidget *window, const QString &section);
// False when the section holds no placement (the window keeps its design-time geometry).
bool restoreWindowPlacement(QWidget *window, const QString &section);
