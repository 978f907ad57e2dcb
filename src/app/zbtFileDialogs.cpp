/*
 * Funnels every file dialog through FileDialogs::ask. It records the request, hands out a queued
 * preset answer when there is one, and otherwise passes the request to the current sink, by
 * default one that opens Qt's standard dialogs. The three ask* functions only build the request.
 * The sink pointer, the preset queue and the list of asked requests are shared file-wide;
 * takeAsked empties that list.
 */
#include "app/zbtFileDialogs.h"

#include <QDir>
#include <QFileDialog>

#include <utility>

using namespace Qt::StringLiterals;

namespace {
class PlatformSink final : public IFileDialogSink
{
public:
    QString ask(QWidget *parent, const TFileDialogRequest &r) override
    {
        // Open and Save start at the proposed file inside the folder: folder "/home/x" with name
        // "a.htm" gives "/home/x/a.htm". Folder dialogs ignore the name.
        const QString start = r.fileName.isEmpty() ? r.folder : QDir(r.folder).filePath(r.fileName);
        switch (r.kind) {
        case TFileDialogRequest::Kind::Open:
            return QFileDialog::getOpenFileName(parent, r.title, start, r.filter);
        case TFileDialogRequest::Kind::Save:
            return QFileDialog::getSaveFileName(parent, r.title, start, r.filter);
        case TFileDialogRequest::Kind::Folder:
            return QFileDialog::getExistingDirectory(parent, r.title, r.folder);
        }
        // Reached only for a kind outside the enum; the empty result reads as Cancel.
        return {};
    }
};

PlatformSink g_platformSink;
IFileDialogSink *g_sink = &g_platformSink;
QStringList g_preset;
QList<TFileDialogRequest> g_asked;
// Bounds the record for runs that never call takeAsked. Later requests are still answered but no
// longer recorded.
constexpr qsizetype kMaxAsked = 1000;
} // namespace

namespace FileDialogs {
void setSink(IFileDialogSink *sink)
{
    g_sink = sink ? sink : &g_platformSink;
}

void presetAnswers(const QStringList &answers)
{
    g_preset = answers;
}

void clearPresetAnswers()
{
    g_preset.clear();
}

QList<TFileDialogRequest> takeAsked()
{
    return std::exchange(g_asked, {});
}

QString ask(QWidget *parent, const TFileDialogRequest &request)
{
    // The request is recorded even when a preset answer stands in for the dialog.
    if (g_asked.size() < kMaxAsked)
        g_asked.append(request);
    if (!g_preset.isEmpty())
        return g_preset.takeFirst();
    return g_sink->ask(parent, request);
}
} // namespace FileDialogs

QString askOpenFileName(
    QWidget *parent, const QString &title, const QString &folder, const QString &fileName, const QString &filter)
{
    return FileDialogs::ask(parent, {TFileDialogRequest::Kind::Open, title, folder, fileName, filter});
}

QString askSaveFileName(
    QWidget *parent, const QString &title, const QString &folder, const QString &fileName, const QString &filter)
{
    return FileDialogs::ask(parent, {TFileDialogRequest::Kind::Save, title, folder, fileName, filter});
}

QString askFolderName(QWidget *parent, const QString &title, const QString &folder)
{
    return FileDialogs::ask(parent, {TFileDialogRequest::Kind::Folder, title, folder, {}, {}});
}
