#pragma once
// The three tag dialogs are made once by the application and reused; code that runs without the application
// (tests, tools) gets a dialog made for the call. Every modal run keeps commands of a second instance out.

#include <functional>

class QDialog;
class QWidget;
class TDM;
class TfrmKWprops;
class TfrmSelectTags;
class TfrmTSprops;

namespace TagDialogs {
// Makes the three dialogs (the application's start-up, after the main window).
void create(TDM &dm, QWidget *parent);
// The dialogs made by create(), null before (or for another store).
TfrmKWprops *frmKWprops(const TDM &dm);
TfrmTSprops *frmTSprops(const TDM &dm);
TfrmSelectTags *frmSelectTags(const TDM &dm);
// Test hook: runs a tag dialog instead of exec() (without the application).
extern std::function<int(QDialog *)> execHook;
} // namespace TagDialogs

// Centres the dialog on parent at its first showing and runs it modally.
int execTagDialog(QDialog *dialog, QWidget *parent);
