/*
 * Searches fixed folders below the home folder for browser bookmark data and picks the file that
 * best fits an import source type. All disk access goes through IImportFileSystem, so
 * RealImportFileSystem serves the real disk while another implementation can serve a prepared
 * tree. findBrowserData drives a Finder over the Firefox, SeaMonkey, old Mozilla suite,
 * Chromium-family, Opera and Wine places in a fixed order, and the Finder drops paths already
 * recorded or absent. autoSearchSource filters that list by source type and sorts it newest first.
 * profilesFromIni parses profiles.ini text on its own.
 */
#include "importexport/zbtAutoSearch.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

using namespace Qt::StringLiterals;

// ---- the real file system -------------------------------------------------------------------

bool RealImportFileSystem::isFile(const QString &path) const
{
    return QFileInfo(path).isFile();
}

bool RealImportFileSystem::isDir(const QString &path) const
{
    return QFileInfo(path).isDir();
}

QStringList RealImportFileSystem::subfolders(const QString &dir) const
{
    // Returns bare names, hidden folders included, sorted by name; a missing folder yields an
    // empty list.
    return QDir(dir).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

QDateTime RealImportFileSystem::lastModified(const QString &path) const
{
    return QFileInfo(path).lastModified();
}

QByteArray RealImportFileSystem::readFile(const QString &path) const
{
    QFile f(path);
    // A missing or unreadable file gives an empty array, which profilesFromIni turns into no
    // profiles.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

TAutoSearchEnv TAutoSearchEnv::fromProcess()
{
    TAutoSearchEnv env;
    env.home = QDir::homePath();
    // Empty when the variable is unset; the root lists then fall back to home + "/.config".
    env.configHome = qEnvironmentVariable("XDG_CONFIG_HOME");
    return env;
}

// ---- profiles.ini ---------------------------------------------------------------------------

QList<QPair<QString, QString>> profilesFromIni(const QByteArray &ini, const QString &iniFolder)
{
    // Collects Name, Path and IsRelative for the current section and emits one (folder, name) pair
    // per section when the section ends.
    QList<QPair<QString, QString>> out;
    QString section, name, path;
    bool relative = true;
    // Runs at every section header and once after the last line, so the final section is not lost;
    // it resets the keys so a section without Path inherits nothing. Example: [Profile0] with
    // Name=default, IsRelative=1, Path=abc.default and iniFolder /h/.mozilla/firefox gives
    // ("/h/.mozilla/firefox/abc.default", "default").
    auto flush = [&] {
        // The case-insensitive "profile" prefix lets [Profile0] through and skips sections such as
        // [General].
        if (section.startsWith(u"profile"_s, Qt::CaseInsensitive) && !path.isEmpty()) {
            QString p = path;
            // Backslashes become slashes first, so paths written with Windows separators pass the
            // absolute check and cleanPath.
            p.replace(QLatin1Char('\\'), QLatin1Char('/'));
            // Joined to the ini's folder only when IsRelative is not "0" and the path is not
            // already absolute; a missing Name falls back to the last path component.
            if (relative && !QDir::isAbsolutePath(p))
                p = iniFolder + QLatin1Char('/') + p;
            out.append({QDir::cleanPath(p), name.isEmpty() ? QFileInfo(p).fileName() : name});
        }
        name.clear();
        path.clear();
        relative = true;
    };
    // Split at '\n' only; the trimmed() below also strips the '\r' of CRLF lines.
    const QStringList lines = QString::fromUtf8(ini).split(QLatin1Char('\n'));
    for (QString line : lines) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            flush();
            section = line.mid(1, line.size() - 2).trimmed();
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Skips lines without '=' and lines whose key would be empty.
        if (eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1).trimmed();
        if (key.compare(u"Name"_s, Qt::CaseInsensitive) == 0)
            name = value;
        else if (key.compare(u"Path"_s, Qt::CaseInsensitive) == 0)
            path = value;
        else if (key.compare(u"IsRelative"_s, Qt::CaseInsensitive) == 0)
            relative = value != u"0"_s;
    }
    flush();
    return out;
}

// ---- searching ------------------------------------------------------------------------------

namespace {

// A folder to search and the browser label given to every file found in it.
struct Root
{
    QString folder;
    QString browser;
};

class Finder
{
public:
    explicit Finder(const IImportFileSystem &fs)
        : m_fs(fs)
    { }

    // Cleaning the path makes two spellings of one file count once; the first sighting wins and
    // keeps its browser and profile name. Favorites must be a folder, every other kind a file.
    void add(const QString &path, TFoundKind kind, const QString &browser, const QString &profile)
    {
        const QString p = QDir::cleanPath(path);
        if (m_seen.contains(p) || !(kind == TFoundKind::Favorites ? m_fs.isDir(p) : m_fs.isFile(p)))
            return;
        m_seen.insert(p);
        found.append(TFoundSource {p, kind, browser, profile, m_fs.lastModified(p)});
    }

    // A Mozilla-family root: the profiles of its profiles.ini, then any other folder holding bookmark data
    // (a profile the ini does not list, or a root without an ini).
    void mozillaRoot(const Root &r)
    {
        if (!m_fs.isDir(r.folder))
            return;
        // Ini profiles go first so their Name is kept over the bare folder name when add later
        // meets the same file again.
        QList<QPair<QString, QString>> profiles;
        const QString ini = r.folder + u"/profiles.ini"_s;
        if (m_fs.isFile(ini))
            profiles = profilesFromIni(m_fs.readFile(ini), r.folder);
        // Every direct subfolder, and every subfolder of Profiles, is also tried; folders without
        // bookmark files are dropped by add.
        for (const QString &sub : m_fs.subfolders(r.folder))
            profiles.append({QDir::cleanPath(r.folder + QLatin1Char('/') + sub), sub});
        const QString profilesDir = r.folder + u"/Profiles"_s;
        if (m_fs.isDir(profilesDir))
            for (const QString &sub : m_fs.subfolders(profilesDir))
                profiles.append({QDir::cleanPath(profilesDir + QLatin1Char('/') + sub), sub});
        // Each profile can contribute up to two files, bookmarks.html before places.sqlite.
        for (const auto &[dir, name] : std::as_const(profiles)) {
            add(dir + u"/bookmarks.html"_s, TFoundKind::NetscapeHtml, r.browser, name);
            add(dir + u"/places.sqlite"_s, TFoundKind::FirefoxPlaces, r.browser, name);
        }
    }

    // Profiles of the old Mozilla suite: ~/.mozilla/<profile>/<salt>.slt/bookmarks.html.
    void mozillaSuite(const QString &dotMozilla)
    {
        if (!m_fs.isDir(dotMozilla))
            return;
        for (const QString &profile : m_fs.subfolders(dotMozilla)) {
            const QString pdir = dotMozilla + QLatin1Char('/') + profile;
            // Only subfolders ending in ".slt" are looked into.
            for (const QString &salt : m_fs.subfolders(pdir))
                if (salt.endsWith(u".slt"_s))
                    add(pdir + QLatin1Char('/') + salt + u"/bookmarks.html"_s, TFoundKind::NetscapeHtml, u"Mozilla"_s,
                        profile);
        }
    }

    // A Chromium-family user data folder: every profile folder with a "Bookmarks" file.
    void chromiumRoot(const Root &r)
    {
        if (!m_fs.isDir(r.folder))
            return;
        // Each direct subfolder, e.g. "Default" or "Profile 1", is tried as a profile and named
        // after its folder.
        for (const QString &sub : m_fs.subfolders(r.folder))
            add(r.folder + QLatin1Char('/') + sub + u"/Bookmarks"_s, TFoundKind::ChromiumBookmarks, r.browser, sub);
    }

    QList<TFoundSource> found;

private:
    const IImportFileSystem &m_fs;
    QSet<QString> m_seen;
};

QList<Root> firefoxRoots(const TAutoSearchEnv &env)
{
    const QString h = env.home;
    // Same XDG fallback as in chromiumRoots: empty configHome means home + "/.config".
    const QString cfg = env.configHome.isEmpty() ? h + u"/.config"_s : env.configHome;
    return {
        {h + u"/.mozilla/firefox"_s, u"Firefox"_s},
        {cfg + u"/mozilla/firefox"_s, u"Firefox"_s}, // newer releases follow the XDG folders
        {h + u"/snap/firefox/common/.mozilla/firefox"_s, u"Firefox (snap)"_s},
        {h + u"/.var/app/org.mozilla.firefox/.mozilla/firefox"_s, u"Firefox (Flatpak)"_s},
        {h + u"/.var/app/org.mozilla.firefox/config/mozilla/firefox"_s, u"Firefox (Flatpak)"_s},
    };
}

QList<Root> seamonkeyRoots(const TAutoSearchEnv &env)
{
    return {{env.home + u"/.mozilla/seamonkey"_s, u"SeaMonkey"_s}};
}

QList<Root> chromiumRoots(const TAutoSearchEnv &env)
{
    const QString h = env.home;
    const QString cfg = env.configHome.isEmpty() ? h + u"/.config"_s : env.configHome;
    return {
        {cfg + u"/chromium"_s, u"Chromium"_s},
        {h + u"/snap/chromium/common/chromium"_s, u"Chromium (snap)"_s},
        {h + u"/.var/app/org.chromium.Chromium/config/chromium"_s, u"Chromium (Flatpak)"_s},
        {cfg + u"/google-chrome"_s, u"Google Chrome"_s},
        {cfg + u"/google-chrome-beta"_s, u"Google Chrome Beta"_s},
        {cfg + u"/google-chrome-unstable"_s, u"Google Chrome Dev"_s},
        {h + u"/.var/app/com.google.Chrome/config/google-chrome"_s, u"Google Chrome (Flatpak)"_s},
        {cfg + u"/microsoft-edge"_s, u"Microsoft Edge"_s},
        {cfg + u"/microsoft-edge-beta"_s, u"Microsoft Edge Beta"_s},
        {cfg + u"/microsoft-edge-dev"_s, u"Microsoft Edge Dev"_s},
        {h + u"/.var/app/com.microsoft.Edge/config/microsoft-edge"_s, u"Microsoft Edge (Flatpak)"_s},
        {cfg + u"/BraveSoftware/Brave-Browser"_s, u"Brave"_s},
        {h + u"/snap/brave/current/.config/BraveSoftware/Brave-Browser"_s, u"Brave (snap)"_s},
        {h + u"/.var/app/com.brave.Browser/config/BraveSoftware/Brave-Browser"_s, u"Brave (Flatpak)"_s},
        {cfg + u"/vivaldi"_s, u"Vivaldi"_s},
        {cfg + u"/vivaldi-snapshot"_s, u"Vivaldi Snapshot"_s},
        {h + u"/.var/app/com.vivaldi.Vivaldi/config/vivaldi"_s, u"Vivaldi (Flatpak)"_s},
    };
}

} // namespace

QList<TFoundSource> findBrowserData(const TAutoSearchEnv &env, const IImportFileSystem &fs)
{
    // The call order fixes the order of found and, through the first-sighting rule in add, which
    // browser label a path gets when two roots lead to the same file.
    Finder f(fs);
    for (const Root &r : firefoxRoots(env))
        f.mozillaRoot(r);
    for (const Root &r : seamonkeyRoots(env))
        f.mozillaRoot(r);
    f.mozillaSuite(env.home + u"/.mozilla"_s);
    for (const Root &r : chromiumRoots(env))
        f.chromiumRoot(r);
    // Opera hotlists carry no profile name.
    for (const QString &name : {u"opera6.adr"_s, u"bookmarks.adr"_s})
        f.add(env.home + u"/.opera/"_s + name, TFoundKind::OperaHotlist, u"Opera"_s, {});
    // The Favorites of the Windows users of the default Wine prefix.
    const QString wineUsers = env.home + u"/.wine/drive_c/users"_s;
    // Each Wine user folder except "Public" (any case) is checked for a Favorites folder.
    if (fs.isDir(wineUsers))
        for (const QString &user : fs.subfolders(wineUsers))
            if (user.compare(u"Public"_s, Qt::CaseInsensitive) != 0)
                f.add(wineUsers + QLatin1Char('/') + user + u"/Favorites"_s, TFoundKind::Favorites, u"Wine"_s, user);
    return f.found;
}

TAutoSearchResult autoSearchSource(
    TImportSource type, const QString &browserEntry, const TAutoSearchEnv &env, const IImportFileSystem &fs)
{
    TAutoSearchResult r;
    r.found = findBrowserData(env, fs);
    // A browserEntry starting with "Mozilla" selects SeaMonkey and Mozilla files; anything else,
    // an empty entry included, selects every Firefox-labelled one, snap and Flatpak too.
    const bool mozillaEntry = browserEntry.startsWith(u"Mozilla"_s, Qt::CaseInsensitive);
    for (const TFoundSource &s : std::as_const(r.found)) {
        bool fits = false;
        switch (type) {
        case TImportSource::Netscape:
            fits = s.kind == TFoundKind::NetscapeHtml
                && (mozillaEntry ? (s.browser == u"SeaMonkey"_s || s.browser == u"Mozilla"_s)
                                 : s.browser.startsWith(u"Firefox"_s));
            break;
        case TImportSource::FirefoxPlaces:
            fits = s.kind == TFoundKind::FirefoxPlaces && s.browser.startsWith(u"Firefox"_s);
            break;
        case TImportSource::Opera:
            fits = s.kind == TFoundKind::OperaHotlist;
            break;
        case TImportSource::Chromium:
            fits = s.kind == TFoundKind::ChromiumBookmarks;
            break;
        case TImportSource::Favorites:
            fits = s.kind == TFoundKind::Favorites;
            break;
        // Other source types get no candidates, so chosen stays empty while found still lists
        // everything.
        default:
            break;
        }
        if (fits)
            r.candidates.append(s);
    }
    // stable_sort keeps search order among files with equal modification times.
    std::stable_sort(r.candidates.begin(), r.candidates.end(),
        [](const TFoundSource &a, const TFoundSource &b) { return a.modified > b.modified; });
    if (!r.candidates.isEmpty())
        r.chosen = r.candidates.first().path;
    r.several = r.candidates.size() > 1;
    return r;
}
