/*
 * Runs the browser commands of zbt: zbtBrowserCommand needs the operating-system services that
 * zbtSetBrowserOs stored, then sends "browsers" and "current-page" to their runners and every
 * other command word to runOpen. Each runner first takes -ini and --defs out of its arguments into
 * a Setup. loadSetup then reads the settings, restores the options and picks the browser
 * definitions file. Only after that is a TBrTools built on the shared g_os. Listings go to out as
 * tab-separated lines, and usage errors return 2.
 */
#include "zbt/zbtCli_browser.h"

#include "app/crkAppData.h"
#include "app/zbtResources.h"
#include "base/zbtIniFile.h"
#include "base/zbtOptions.h"
#include "base/zbtPaths.h"
#include "browser/crkBrTools.h"
#include "store/crkDB.h"
#include "zbt/zbtCli.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {
// Null until zbtSetBrowserOs is called; zbtBrowserCommand refuses to run while it is null, so the
// runners can dereference it.
TBrowserOs *g_os = nullptr;

// One record per line: the fields are joined with tabs, encoded as UTF-8 and written raw. Callers
// pass values through field() so that columns cannot shift.
void writeLine(FILE *out, const QStringList &fields)
{
    const QByteArray line = fields.join(u'\t').toUtf8() + '\n';
    std::fwrite(line.constData(), 1, size_t(line.size()), out);
}

// Tabs and line breaks inside a field would break the line format.
QString field(QString s)
{
    // Replaced in place, so "a\tb" becomes "a b" and the string keeps its length.
    for (QChar &c : s) {
        if (c == u'\t' || c == u'\n' || c == u'\r')
            c = u' ';
    }
    return s;
}

// The settings and the definitions the commands work with.
struct Setup
{
    QString settingsPath;
    QString defsPath;
    // Set only by --defs. loadSetup then skips its own search, and current-page and open treat the
    // option as a usage error.
    bool defsGiven = false;
    IniFile ini;
    OptionSet opts;
    TAppPaths paths;
};

// Takes "-ini PATH" and "--defs PATH" out of args.
bool takeSetupOptions(QStringList &args, Setup &s, FILE *err)
{
    // i advances only past arguments that are not taken, because remove(i, 2) moves the next
    // argument into slot i. Example: {"x", "-ini", "s.ini", "y"} leaves {"x", "y"} with
    // settingsPath "s.ini". A repeated option keeps its last value, and an option as the last
    // argument fails.
    for (qsizetype i = 0; i < args.size();) {
        const QString a = args.at(i);
        if (a == u"-ini"_s || a == u"--defs"_s) {
            if (i + 1 >= args.size()) {
                std::fprintf(err, "zbt: %s needs a value\n", qUtf8Printable(a));
                return false;
            }
            (a == u"-ini"_s ? s.settingsPath : s.defsPath) = args.at(i + 1);
            if (a == u"--defs"_s)
                s.defsGiven = true;
            args.remove(i, 2);
        } else {
            ++i;
        }
    }
    return true;
}

void loadSetup(Setup &s)
{
    s.paths.programFolder = withTrailingSeparator(QCoreApplication::applicationDirPath());
    s.paths.appDataFolder = platformAppDataFolder();
    if (s.settingsPath.isEmpty())
        s.settingsPath = s.paths.userFolder() + u"Zorbith.ini"_s;
    // A settings file in the program folder is the portable one.
    s.paths.portableMode = QFileInfo(s.settingsPath).absolutePath() + u'/' == s.paths.programFolder;
    s.ini.load(s.settingsPath);
    // Reset before restoring, so the options depend only on this settings file.
    s.opts.reset();
    s.opts.restore(s.ini);
    if (!s.defsGiven) {
        const QString stored = expandAppPath(s.paths, s.opts.textValue(u"BrowsersIni"_s));
        // Beside the program (build or portable tree), else in the installed data folder.
        const TResourcePlaces places {s.paths.programFolder, installedShareFolder(s.paths.programFolder), {}};
        // A stored path is used only when it is non-empty and names an existing file; otherwise
        // the resource search decides.
        s.defsPath = !stored.isEmpty() && QFileInfo(stored).isFile()
            ? stored
            : findResource(places, u"zbtBrowsers.ini"_s, RealFileSystem()).path;
    }
}

// Prints each browser definition's type and path, with "-" for an empty path. Any argument left
// after the setup options is a usage error, and unreadable definitions give 1.
int runBrowsers(QStringList args, FILE *out, FILE *err)
{
    Setup s;
    if (!takeSetupOptions(args, s, err) || !args.isEmpty()) {
        std::fputs("usage: zbt browsers [-ini SETTINGS] [--defs PATH]\n", err);
        return 2;
    }
    loadSetup(s);
    TBrTools tools(*g_os);
    tools.paths = s.paths;
    if (!tools.readBrowserIni(s.defsPath))
        return 1;
    // Runs after the definitions are read and before the rows are listed.
    tools.Browserpaths2mtbl();
    for (const BrowserDefinition &row : tools.defs.rows())
        writeLine(out, {field(row.BrowserTyp), row.Path.isEmpty() ? u"-"_s : field(row.Path)});
    return 0;
}

int runCurrentPage(QStringList args, FILE *out, FILE *err)
{
    Setup s;
    if (!takeSetupOptions(args, s, err) || !args.isEmpty() || s.defsGiven) {
        std::fputs("usage: zbt current-page [-ini SETTINGS]\n", err);
        return 2;
    }
    loadSetup(s);
    TBrTools tools(*g_os);
    tools.paths = s.paths;
    tools.readBrowserIni(s.defsPath);
    tools.arrayBrDataFromOpts(s.opts);
    tools.readURLsFromBrowsers();
    // Slots are numbered from 1 to kBrowserSlots, and each number indexes brData directly. Only
    // slots with a non-blank current address are printed, and the result is 0 even when none has
    // one.
    for (int n = 1; n <= kBrowserSlots; ++n) {
        const TBrowserData &d = tools.brData[size_t(n)];
        if (!d.currentURL.trimmed().isEmpty())
            writeLine(out, {QString::number(n), field(d.currentURL), field(d.currentTitle)});
    }
    return 0;
}

// Arguments are parsed in two passes: takeSetupOptions removes -ini and --defs, then this loop
// takes --url, --slot and --kind. Everything else, including a flag with no value after it, goes
// to zbtFilteredBookmarks as list filters.
int runOpen(QStringList args, FILE *err)
{
    Setup s;
    if (!takeSetupOptions(args, s, err) || s.defsGiven) {
        std::fputs("usage: zbt open FILE [filter options of list] [--url URL]... [-ini SETTINGS] [--slot N] "
                   "[--kind 1|2|3]\n",
            err);
        return 2;
    }
    QStringList urls;
    QStringList listArgs;
    int slot = -1;
    int kind = okCurrent;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &a = args.at(i);
        const bool hasValue = i + 1 < args.size();
        bool ok = true;
        if (a == u"--url"_s && hasValue) {
            urls << args.at(++i);
        } else if (a == u"--slot"_s && hasValue) {
            slot = args.at(++i).toInt(&ok);
            // Slot 0 is accepted here as well as 1 to kBrowserSlots.
            ok = ok && slot >= 0 && slot <= kBrowserSlots;
        } else if (a == u"--kind"_s && hasValue) {
            kind = args.at(++i).toInt(&ok);
            ok = ok && kind >= okCurrent && kind <= okNewWindow;
        } else {
            listArgs << a;
        }
        if (!ok) {
            std::fprintf(err, "zbt: bad value for %s\n", qUtf8Printable(a));
            return 2;
        }
    }
    TDM dm;
    TIdList ids;
    QString file;
    // A non-negative result is returned as the exit status. Only a negative one lets the command
    // go on with dm, ids and file filled in.
    if (const int rc = zbtFilteredBookmarks(listArgs, dm, ids, err, &file); rc >= 0)
        return rc;
    loadSetup(s);
    TBrTools tools(*g_os);
    tools.paths = s.paths;
    tools.readBrowserIni(s.defsPath);
    tools.arrayBrDataFromOpts(s.opts);
    // Still -1 when no --slot was given.
    if (slot < 0) {
        // The program's default rule; it opens with kind 1 unless asked otherwise.
        slot = s.opts.intValue(u"OpenInBrowser"_s, 0);
        if (s.opts.boolValue(u"PreferAnyRunningBrowser"_s, false)) {
            const int running = tools.firstRunningBrowser(slot);
            // A negative answer means no running browser was found, so the configured slot stays.
            if (running >= 0)
                slot = running;
        }
    }

    int opened = 0;
    bool visits = false;
    // Connected before any request starts, so results that arrive during the wait below are
    // counted. Only TOpenResult::Opened raises the count.
    QObject::connect(&tools, &TBrTools::visitsChanged, [&visits] { visits = true; });
    QObject::connect(&tools, &TBrTools::requestFinished, [&opened](quint64, TOpenResult r) {
        if (r == TOpenResult::Opened)
            ++opened;
    });
    if (urls.isEmpty()) {
        if (!ids.isEmpty())
            tools.openBMsInBrowser(dm, ids, slot, kind);
    } else {
        // A stored address names its bookmark, whose visit then counts; others are opened as given.
        for (const QString &u : std::as_const(urls)) {
            // Looked up trimmed, but when no bookmark matches, the address is opened as given.
            const TId bm = dm.locateURL(u.trimmed());
            if (bm != kNoId)
                tools.openBMsInBrowser(dm, {bm}, slot, kind);
            else
                tools.openURLinBrowser(u, slot, kind, true);
        }
    }
    // Requests may finish later. The loop waits until the tools report idle and is entered only
    // while they are busy, so it does not wait for a signal that never comes.
    if (tools.busy()) {
        QEventLoop loop;
        QObject::connect(&tools, &TBrTools::idle, &loop, &QEventLoop::quit);
        loop.exec();
    }
    // The data file is written only when a visit changed, with LastLoadedFile set to its absolute
    // path first.
    if (visits) {
        TAppData data(dm);
        data.saveEnabled = true;
        data.visitsModified = true;
        writeOption(u"LastLoadedFile"_s, QFileInfo(file).absoluteFilePath());
        if (!data.SaveData(saveNormal)) {
            std::fprintf(err, "zbt: %s: could not save\n", qUtf8Printable(file));
            return 1;
        }
    }
    // 0 needs at least one page opened; a successful save alone still gives 1.
    return opened > 0 ? 0 : 1;
}
} // namespace

void zbtSetBrowserOs(TBrowserOs *os)
{
    g_os = os;
}

int zbtBrowserCommand(const QString &cmd, const QStringList &args, FILE *out, FILE *err)
{
    if (!g_os) {
        std::fputs("zbt: no access to processes and windows here\n", err);
        return 1;
    }
    if (cmd == u"browsers"_s)
        return runBrowsers(args, out, err);
    if (cmd == u"current-page"_s)
        return runCurrentPage(args, out, err);
    return runOpen(args, err);
}
