#pragma once
// Window manager hints that Qt has no flag for: a window shown in no task bar and no pager, kept above the
// others. On X11 through _NET_WM_STATE; elsewhere the tool-window flag does it.

class QWidget;

// Call before the window is mapped (it sets the property) and after (it asks the window manager). False where
// no X11 connection exists.
bool setSkipTaskbarAndAbove(QWidget *window);
// Whether the window manager holds the state for the window (tests).
bool hasNetWmState(QWidget *window, const char *atomName);
