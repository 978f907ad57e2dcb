#pragma once
// Every open, save and folder dialog goes through here, so that tests can answer them in advance
// (like the questions of crkMessages.h) and see what was asked.

#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

struct TFileDialogRequest
{
    enum class Kind { Open, Save, Folder };
    Kind kind = Kind::Open;
    QString title;
    QString folder; // where the dialog starts
    QString fileName; // the name proposed in it; empty: none
    QString filter; // Qt's form: "HTML files (*.htm *.html);;All files (*)"
};

// What actually shows a file dialog: the platform's dialogs in the program, a fake in tests.
class IFileDialogSink
{
public:
    virtual ~IFileDialogSink() = default;
    // The chosen path; empty when the user cancelled.
    virtual QString ask(QWidget *parent, const TFileDialogRequest &request) = 0;
};

namespace FileDialogs {
// nullptr restores the default sink, the platform's dialogs.
void setSink(IFileDialogSink *sink);
// Test hook: the next dialogs get these answers, in order, without being shown; an empty text is Cancel.
void presetAnswers(const QStringList &answers);
void clearPresetAnswers();
// The requests asked since the last call (bounded).
QList<TFileDialogRequest> takeAsked();

QString ask(QWidget *parent, const TFileDialogRequest &request);
} // namespace FileDialogs

QString askOpenFileName(
    QWidget *parent, const QString &title, const QString &folder, const QString &fileName, const QString &filter);
QString askSaveFileName(
    QWidget *parent, const QString &title, const QString &folder, const QString &fileName, const QString &filter);
QString askFolderName(QWidget *parent, const QString &title, const QString &folder);
