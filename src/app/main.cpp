// The main routine: the text module, the store and the hidden application form, in this order.
#include "app/crkApp.h"
#include "app/crkDM.h"
#include "app/crkMessageBox.h"
#include "app/zbtApplication.h"
#include "base/crkMessages.h"
#include "platform/zbtPlatform.h"
#include "platform/zbtTray.h"
#include "store/crkDB.h"

using namespace Qt::StringLiterals;

int main(int argc, char **argv)
{
    TZbtApplication app(argc, argv);
    QApplication::setApplicationName(u"Zorbith"_s);
    QApplication::setApplicationVersion(QStringLiteral(ZBT_VERSION));
    QApplication::setWindowIcon(zbtAppIcon());
    QApplication::setQuitOnLastWindowClosed(false); // the program lives in the notification area
    // From here on, messages are shown in message boxes; the sink is removed only after the form
    // has been destroyed.
    MessageBoxSink sink;
    Messages::setSink(&sink);

    // The text module is reached first, before the store and the form that need texts.
    ToldDM::instance();
    TDM dm;
    dm.templatePath = QApplication::applicationDirPath() + u"/zbtTemplate"_s;
    TPlatform platform = makeSystemPlatform();

    TAppEnvironment env;
    env.params = QApplication::arguments().mid(1);
    int code = 0;
    {
        TfrmApp frmApp(dm, platform, env);
        if (!frmApp.FormCreate()) {
            code = frmApp.exitCode();
        } else {
            code = QApplication::exec();
            // A nonzero result of the event loop wins; zero yields to the form's own exit code.
            code = code ? code : frmApp.exitCode();
        }
    }
    Messages::setSink(nullptr);
    return code;
}
