// AutoSearch of the import dialog on Linux.
#include "importexport/zbtAutoSearch.h"
#include "support/zbtTestSupport.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Keeps files and their folders in memory, so autoSearchSource can run against a layout each test
// builds; every lookup answers only from what file() has recorded.
class FakeFs final : public IImportFileSystem
{
public:
    // Records a file with its content and a modification time of a fixed base plus minutes*60
    // seconds, so a larger minutes value means a newer file; every ancestor folder is recorded
    // too, which lets isDir and subfolders see folders never added by name.
    void file(const QString &path, const QByteArray &content = {}, int minutes = 0)
    {
        m_files.insert(path, {content, QDateTime(QDate(2026, 1, 1), QTime(12, 0)).addSecs(minutes * 60)});
        QString d = path;
        // Strips one trailing component per pass: "/home/u/a/f" yields "/home/u/a", "/home/u" and
        // "/home", then the slash at index 0 ends the loop, so the root "/" is never recorded and
        // isDir("/") is false.
        while (true) {
            const qsizetype slash = d.lastIndexOf(QLatin1Char('/'));
            if (slash <= 0)
                break;
            d = d.left(slash);
            m_dirs.insert(d);
        }
    }
    bool isFile(const QString &path) const override { return m_files.contains(path); }
    bool isDir(const QString &path) const override { return m_dirs.contains(path); }
    // Returns child names, not full paths: a recorded folder counts when it starts with dir plus a
    // slash and the rest has no further slash, so "/home/u/a" is not listed under "/home".
    QStringList subfolders(const QString &dir) const override
    {
        QStringList out;
        for (const QString &d : m_dirs)
            if (d.startsWith(dir + QLatin1Char('/')) && !d.mid(dir.size() + 1).contains(QLatin1Char('/')))
                out << d.mid(dir.size() + 1);
        // QSet has no fixed order; sorting makes the listing, and so the search order, the same on
        // every run.
        out.sort();
        return out;
    }
    // For an unrecorded path QMap::value gives a default File: an invalid QDateTime here and empty
    // bytes in readFile.
    QDateTime lastModified(const QString &path) const override { return m_files.value(path).modified; }
    QByteArray readFile(const QString &path) const override { return m_files.value(path).content; }

private:
    struct File
    {
        QByteArray content;
        QDateTime modified;
    };
    QMap<QString, File> m_files;
    QSet<QString> m_dirs;
};

// Home folder of env(); the fake layouts are built under it.
const QString kHome = u"/home/u"_s;

// The empty second member is the configHome that snapFlatpakAndXdg sets;
// chromiumAndChromeAreReported still finds files under kHome + "/.config" with it left empty.
TAutoSearchEnv env()
{
    return TAutoSearchEnv {kHome, {}};
}

// Pulls out just the paths, so a whole candidate order can be checked in one QCOMPARE.
QStringList paths(const QList<TFoundSource> &l)
{
    QStringList out;
    for (const TFoundSource &s : l)
        out << s.path;
    return out;
}

// Profile1 comes before Profile0 in the text and Profile2 has IsRelative=0; the Install and
// General sections are no profiles, which is why profilesIni expects three entries in file order.
const QByteArray kIni
    = "[Install4F96D1932A9F858E]\nDefault=Profiles/abcd.default-release\nLocked=1\n\n"
      "[Profile1]\nName=default\nIsRelative=1\nPath=Profiles/efgh.default\n\n"
      "[Profile0]\nName=default-release\nIsRelative=1\nPath=Profiles/abcd.default-release\nDefault=1\n\n"
      "[Profile2]\nName=elsewhere\nIsRelative=0\nPath=/data/ff/work\n\n"
      "[General]\nStartWithLastProfile=1\nVersion=2\n";

} // namespace

class tst_autosearch : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void profilesIni()
    {
        // Relative paths are joined to the folder given as second argument; the absolute Profile2
        // path is kept as written.
        const auto profiles = profilesFromIni(kIni, u"/home/u/.mozilla/firefox"_s);
        QCOMPARE(profiles.size(), 3);
        QCOMPARE(profiles[0], qMakePair(u"/home/u/.mozilla/firefox/Profiles/efgh.default"_s, u"default"_s));
        QCOMPARE(
            profiles[1], qMakePair(u"/home/u/.mozilla/firefox/Profiles/abcd.default-release"_s, u"default-release"_s));
        QCOMPARE(profiles[2], qMakePair(u"/data/ff/work"_s, u"elsewhere"_s));
        // CR LF, comments, a Windows-style relative path, no name.
        const auto p2 = profilesFromIni("; comment\r\n[Profile0]\r\nPath=Profiles\\x.default\r\n", u"/f"_s);
        QCOMPARE(p2.size(), 1);
        // The backslash becomes a slash, and the missing Name is taken from the last path
        // component "x.default".
        QCOMPARE(p2[0], qMakePair(u"/f/Profiles/x.default"_s, u"x.default"_s));
        // A section with a Name but no Path gives no profile, and the stray line before it does
        // not stop parsing.
        QVERIFY(profilesFromIni("garbage\n[Profile0]\nName=x\n", u"/f"_s).isEmpty());
    }

    void firefoxProfilesFromIni()
    {
        FakeFs fs;
        const QString ff = kHome + u"/.mozilla/firefox"_s;
        fs.file(ff + u"/profiles.ini"_s, kIni);
        // Minutes after the base: places 50, abcd bookmarks 10, efgh 20, the absolute profile 5;
        // the crash-report file lies in a folder that is no profile.
        fs.file(ff + u"/Profiles/abcd.default-release/places.sqlite"_s, {}, 50);
        fs.file(ff + u"/Profiles/abcd.default-release/bookmarks.html"_s, {}, 10);
        fs.file(ff + u"/Profiles/efgh.default/bookmarks.html"_s, {}, 20);
        fs.file(u"/data/ff/work/bookmarks.html"_s, {}, 5);
        fs.file(ff + u"/Crash Reports/events/x"_s);

        const TAutoSearchResult r = autoSearchSource(TImportSource::Netscape, u"Firefox"_s, env(), fs);
        QCOMPARE(r.chosen, ff + u"/Profiles/efgh.default/bookmarks.html"_s); // the most recently modified
        // Three bookmark files compete, so several is set.
        QVERIFY(r.several);
        // Candidates run newest first: efgh (20), abcd (10), the absolute profile (5); the profile
        // label comes from the ini Name.
        QCOMPARE(paths(r.candidates),
            (QStringList {ff + u"/Profiles/efgh.default/bookmarks.html"_s,
                ff + u"/Profiles/abcd.default-release/bookmarks.html"_s, u"/data/ff/work/bookmarks.html"_s}));
        QCOMPARE(r.candidates[0].profile, u"default"_s);
        QCOMPARE(r.candidates[0].browser, u"Firefox"_s);
        QCOMPARE(r.found.size(), 4); // with the places database

        // With the places source only places.sqlite counts, so the single database is chosen and
        // several stays false.
        const TAutoSearchResult p = autoSearchSource(TImportSource::FirefoxPlaces, {}, env(), fs);
        QCOMPARE(p.chosen, ff + u"/Profiles/abcd.default-release/places.sqlite"_s);
        QVERIFY(!p.several);
    }

    void snapFlatpakAndXdg()
    {
        FakeFs fs;
        // The snap profile is named in its profiles.ini; the Flatpak profile folder has no ini and
        // must still be found by listing; the places file lies under the configHome set below.
        fs.file(kHome + u"/snap/firefox/common/.mozilla/firefox/profiles.ini"_s, "[Profile0]\nPath=s1.default\n");
        fs.file(kHome + u"/snap/firefox/common/.mozilla/firefox/s1.default/bookmarks.html"_s, {}, 1);
        fs.file(kHome + u"/.var/app/org.mozilla.firefox/.mozilla/firefox/f1.default/bookmarks.html"_s, {}, 3);
        fs.file(u"/cfg/mozilla/firefox/x1.default/places.sqlite"_s, {}, 2);
        TAutoSearchEnv e = env();
        e.configHome = u"/cfg"_s;
        const TAutoSearchResult r = autoSearchSource(TImportSource::Netscape, {}, e, fs);
        // The Flatpak file (minute 3) beats the snap file (minute 1); the places file is no
        // Netscape candidate, which leaves two.
        QCOMPARE(r.chosen, kHome + u"/.var/app/org.mozilla.firefox/.mozilla/firefox/f1.default/bookmarks.html"_s);
        QCOMPARE(r.candidates.size(), 2);
        QCOMPARE(r.candidates[0].browser, u"Firefox (Flatpak)"_s);
        QCOMPARE(r.candidates[1].browser, u"Firefox (snap)"_s);
        // The places search also looks in configHome + "/mozilla/firefox".
        QCOMPARE(autoSearchSource(TImportSource::FirefoxPlaces, {}, e, fs).chosen,
            u"/cfg/mozilla/firefox/x1.default/places.sqlite"_s);
    }

    void chromiumAndChromeAreReported()
    {
        FakeFs fs;
        fs.file(kHome + u"/.config/chromium/Default/Bookmarks"_s, "{}", 1);
        fs.file(kHome + u"/.config/chromium/Profile 1/Bookmarks"_s, "{}", 2);
        // A profile folder without a Bookmarks file is not reported.
        fs.file(kHome + u"/.config/chromium/System Profile/Preferences"_s);
        fs.file(kHome + u"/.config/google-chrome/Default/Bookmarks"_s, "{}", 3);
        fs.file(kHome + u"/snap/chromium/common/chromium/Default/Bookmarks"_s, "{}", 4);
        fs.file(kHome + u"/.var/app/com.google.Chrome/config/google-chrome/Default/Bookmarks"_s, "{}", 5);
        // Chromium files land in found even though the Netscape search chooses none of them.
        const TAutoSearchResult r = autoSearchSource(TImportSource::Netscape, u"Firefox"_s, env(), fs);
        QVERIFY(r.chosen.isEmpty()); // nothing of the Netscape format
        QVERIFY(!r.several);
        QCOMPARE(r.found.size(), 5);
        QStringList browsers;
        for (const TFoundSource &s : r.found) {
            QCOMPARE(s.kind, TFoundKind::ChromiumBookmarks);
            browsers << s.browser + u":"_s + s.profile;
        }
        // The order follows the search locations, not file times: the snap copy (minute 4) comes
        // before the Google Chrome profile (minute 3).
        QCOMPARE(browsers,
            (QStringList {u"Chromium:Default"_s, u"Chromium:Profile 1"_s, u"Chromium (snap):Default"_s,
                u"Google Chrome:Default"_s, u"Google Chrome (Flatpak):Default"_s}));
    }

    void mozillaEntryFindsSeaMonkeyAndTheSuite()
    {
        FakeFs fs;
        fs.file(kHome + u"/.mozilla/firefox/a.default/bookmarks.html"_s, {}, 9);
        fs.file(kHome + u"/.mozilla/seamonkey/profiles.ini"_s, "[Profile0]\nName=sm\nPath=q.default\n");
        fs.file(kHome + u"/.mozilla/seamonkey/q.default/bookmarks.html"_s, {}, 1);
        fs.file(kHome + u"/.mozilla/default/k3j4.slt/bookmarks.html"_s, {}, 2);
        // The entry text decides which folders are searched: the .mozilla/firefox profile is left
        // out and the newer default/k3j4.slt file (minute 2) leads.
        const TAutoSearchResult m
            = autoSearchSource(TImportSource::Netscape, u"Mozilla (Netscape/Seamonkey)"_s, env(), fs);
        QCOMPARE(paths(m.candidates),
            (QStringList {kHome + u"/.mozilla/default/k3j4.slt/bookmarks.html"_s,
                kHome + u"/.mozilla/seamonkey/q.default/bookmarks.html"_s}));
        // The label "sm" comes from the Name in that folder's profiles.ini.
        QCOMPARE(m.candidates[1].profile, u"sm"_s);
        // With the "Firefox" entry only the file under .mozilla/firefox is a candidate, so several
        // is false.
        const TAutoSearchResult f = autoSearchSource(TImportSource::Netscape, u"Firefox"_s, env(), fs);
        QCOMPARE(f.chosen, kHome + u"/.mozilla/firefox/a.default/bookmarks.html"_s);
        QVERIFY(!f.several);
    }

    void operaAndNothing()
    {
        FakeFs fs;
        fs.file(kHome + u"/.opera/bookmarks.adr"_s);
        // The .opera/bookmarks.adr file in home is taken for the Opera source.
        QCOMPARE(autoSearchSource(TImportSource::Opera, {}, env(), fs).chosen, kHome + u"/.opera/bookmarks.adr"_s);
        FakeFs empty;
        const TAutoSearchResult r = autoSearchSource(TImportSource::Netscape, {}, env(), empty);
        QVERIFY(r.chosen.isEmpty());
        QVERIFY(r.found.isEmpty());
        // This fake holds only the Opera file, so the Favorites search finds nothing.
        QVERIFY(autoSearchSource(TImportSource::Favorites, {}, env(), fs).chosen.isEmpty());
    }

    // Runs the search through RealImportFileSystem on a temporary home, so real file times and
    // real folder listings are used.
    void realFileSystem()
    {
        QTemporaryDir home;
        QVERIFY(home.isValid());
        const QString ff = home.path() + u"/.mozilla/firefox"_s;
        QVERIFY(QDir().mkpath(ff + u"/p1.default"_s));
        QVERIFY(QDir().mkpath(ff + u"/p2.dev"_s));
        // Only p1.default is named in the ini; p2.dev must be found by listing the folder.
        QVERIFY(writeWholeFile(ff + u"/profiles.ini"_s, "[Profile0]\nName=one\nIsRelative=1\nPath=p1.default\n"));
        QVERIFY(writeWholeFile(ff + u"/p1.default/bookmarks.html"_s, "x"));
        QVERIFY(writeWholeFile(ff + u"/p2.dev/bookmarks.html"_s, "y"));
        QFile older(ff + u"/p1.default/bookmarks.html"_s);
        QVERIFY(older.open(QIODevice::ReadWrite));
        // Backdating p1's file by three days makes p2's file the newer one however fast the writes
        // ran.
        QVERIFY(older.setFileTime(QDateTime::currentDateTime().addDays(-3), QFileDevice::FileModificationTime));
        older.close();
        RealImportFileSystem fs;
        const TAutoSearchResult r = autoSearchSource(TImportSource::Netscape, {}, TAutoSearchEnv {home.path(), {}}, fs);
        QCOMPARE(r.chosen, ff + u"/p2.dev/bookmarks.html"_s);
        QVERIFY(r.several);
        // candidates[1] is p1's file, labelled with its ini Name.
        QCOMPARE(r.candidates[1].profile, u"one"_s);
        // Relies on the process environment giving a home folder.
        QVERIFY(!TAutoSearchEnv::fromProcess().home.isEmpty());
    }
};

// No widgets are made here, so QTEST_GUILESS_MAIN suffices.
QTEST_GUILESS_MAIN(tst_autosearch)
#include "tst_autosearch.moc"
