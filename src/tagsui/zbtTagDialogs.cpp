/*
 * Keeps the three shared tag dialogs made for one store and runs any tag dialog modally. create
 * records the store and the dialogs, and the getters hand a dialog out only for that store;
 * QPointer turns an entry into null once its dialog is destroyed. execTagDialog places a dialog on
 * its first showing, marked by a dynamic property, and then runs it through the application, else
 * the test hook, else exec.
 */
#include "tagsui/zbtTagDialogs.h"

#include "app/crkApp.h"
#include "tagsui/crkKWPrp.h"
#include "tagsui/zbtSelectTags.h"
#include "tagsui/zbtSetProps.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

namespace {
const TDM *g_dm = nullptr;
QPointer<TfrmKWprops> g_kwProps;
QPointer<TfrmTSprops> g_tsProps;
QPointer<TfrmSelectTags> g_selectTags;
} // namespace

std::function<int(QDialog *)> TagDialogs::execHook;

void TagDialogs::create(TDM &dm, QWidget *parent)
{
    g_dm = &dm;
    g_kwProps = new TfrmKWprops(dm, parent);
    g_tsProps = new TfrmTSprops(dm, parent);
    g_selectTags = new TfrmSelectTags(dm, parent);
    // Qt::Window makes each dialog its own top-level window even though it has a parent.
    for (QDialog *d :
        {static_cast<QDialog *>(g_kwProps), static_cast<QDialog *>(g_tsProps), static_cast<QDialog *>(g_selectTags)})
        d->setWindowFlag(Qt::Window);
}

TfrmKWprops *TagDialogs::frmKWprops(const TDM &dm)
{
    return g_dm == &dm ? g_kwProps.data() : nullptr;
}

TfrmTSprops *TagDialogs::frmTSprops(const TDM &dm)
{
    return g_dm == &dm ? g_tsProps.data() : nullptr;
}

TfrmSelectTags *TagDialogs::frmSelectTags(const TDM &dm)
{
    return g_dm == &dm ? g_selectTags.data() : nullptr;
}

int execTagDialog(QDialog *dialog, QWidget *parent)
{
    // The first showing opens over the calling window; later showings keep the place the user left it at.
    if (!dialog->property("zbtPlaced").toBool()) {
        dialog->adjustSize();
        QRect r = dialog->frameGeometry();
        // With a hidden or missing parent the dialog is centred on the primary screen's available
        // area; with no screen it stays where adjustSize left it.
        if (parent && parent->isVisible()) {
            r.moveCenter(parent->window()->frameGeometry().center());
        } else if (const QScreen *s = QGuiApplication::primaryScreen()) {
            r.moveCenter(s->availableGeometry().center());
        }
        dialog->move(r.topLeft());
        // The property lives on the dialog itself, so a shared dialog is centred once, while a
        // temporary dialog is new on each run and is centred every time.
        dialog->setProperty("zbtPlaced", true);
    }
    if (TfrmApp *app = TfrmApp::instance())
        return app->execModal(dialog);
    if (TagDialogs::execHook)
        return TagDialogs::execHook(dialog);
    return dialog->exec();
}
