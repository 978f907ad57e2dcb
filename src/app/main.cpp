// Interim start-up: loads the data file and shows its counts until the main window exists.
#include "app/crkMessageBox.h"
#include "app/crkMessages.h"
#include "store/crkDB.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QStandardPaths>
#include <QVBoxLayout>
#include <QWidget>

using namespace Qt::StringLiterals;

static QString defaultDataFile()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return base + u"/Zorbith/bookmarks.xzbt"_s;
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(u"Zorbith"_s);
    MessageBoxSink sink;
    Messages::setSink(&sink);

    const QStringList args = QApplication::arguments();
    const QString file = args.size() > 1 ? args.at(1) : defaultDataFile();

    TDM dm;
    dm.templatePath = QApplication::applicationDirPath() + u"/zbtTemplate"_s;
    QString status;
    if (QFileInfo(file).isFile()) {
        const TXmlLoadResult r = dm.xmlLoadData(true, file, kNoId);
        status = r.ok() ? u"Loaded"_s : u"Could not load: "_s + r.errorText;
    } else {
        status = u"No data file yet"_s;
    }

    QWidget w;
    w.setObjectName(u"frmMain"_s);
    w.setWindowTitle(u"Zorbith"_s);
    auto *layout = new QVBoxLayout(&w);
    auto *label = new QLabel(&w);
    label->setTextFormat(Qt::PlainText);
    label->setText(u"%1\n%2\n\nbookmarks: %3\ntags: %4\nkeysets: %5"_s.arg(QDir::toNativeSeparators(file), status)
                       .arg(dm.countActiveBMs())
                       .arg(dm.countActiveKWs())
                       .arg(dm.countActiveKSs()));
    layout->addWidget(label);
    w.resize(480, 200);
    w.show();
    return QApplication::exec();
}
