// The main routine: the text module, the store and the hidden application form, in this order.
#include "app/crkApp.h"
#include "app/crkDM.h"
#include "app/crkMessageBox.h"
#include "app/zbtApplication.h"
#include "base/crkMessages.h"
#include "platform/zbtPlatform.h"
#include "platform/zbtTray.h"
#include "store/crkDB.h"

#include <cstdio>
#include <cstring>

using namespace Qt::StringLiterals;

int main(int argc, char **argv)
{
    // Answered before any window system, settings or data file is touched, so it works anywhere.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("Zorbith %s\n", ZBT_VERSION);
            return 0;
        }
    }
    TZbtApplication app(argc, argv);
    QApplication::setApplicationName(u"Zorbith"_s);
    QApplication::setApplicationVersion(QStringLiteral(ZBT_VERSION));
    QApplication::setWindowIcon(zbtAppIcon());
    QApplication::setQuitOnLastWindowClosed(false); // the program lives in the notification area
    MessageBoxSink sink;
    Messages::setSink(&sink);

    ToldDM::instance();
    TDM dm;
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
            code = code ? code : frmApp.exitCode();
        }
    }
    Messages::setSink(nullptr);
    return code;
}
