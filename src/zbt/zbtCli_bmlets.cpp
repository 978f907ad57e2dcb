/*
 * Writes the bookmarklets page to OUT from the template and logo files in the program's directory,
 * filled with bookmarklet rows read from an optional settings file.
 */
#include "zbt/zbtCli_bmlets.h"

#include "base/zbtIniFile.h"
#include "bookmarklets/zbtBMletsPage.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

int zbtBookmarkletsCommand(const QStringList &args, FILE *out, FILE *err)
{
    Q_UNUSED(out);
    QString target;
    QString ini;
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == u"-ini"_s && i + 1 < args.size()) {
            ini = args[++i];
        } else if (target.isEmpty() && !args[i].startsWith(u'-')) {
            target = args[i];
        } else {
            std::fputs("usage: zbt bookmarklets OUT [-ini SETTINGS]\n", err);
            return 2;
        }
    }
    if (target.isEmpty()) {
        std::fputs("usage: zbt bookmarklets OUT [-ini SETTINGS]\n", err);
        return 2;
    }
    // Without -ini both row lists stay empty. A settings file that is missing or cannot be read
    // exits with 1.
    QList<TbmletDefData> sm, to;
    if (!ini.isEmpty()) {
        if (!QFileInfo(ini).isFile()) {
            std::fprintf(err, "zbt: %s: file not found\n", qUtf8Printable(ini));
            return 1;
        }
        IniFile settings;
        if (!settings.load(ini)) {
            std::fprintf(err, "zbt: %s: cannot read\n", qUtf8Printable(ini));
            return 1;
        }
        readBMletRows(settings, sm, to);
    }
    const QDir program(QCoreApplication::applicationDirPath());
    const QString page = generateBMletsFile(program.filePath(kBMletsTemplateName), program.filePath(kBMletsLogoName),
        QFileInfo(target).absoluteFilePath(), sm, to);
    // An empty page returned by generateBMletsFile counts as failure, with exit code 1.
    return page.isEmpty() ? 1 : 0;
}
