/*
 * Parses the zbt command line and runs each command on a data file loaded into a TDM. zbtRun
 * strips --cancel and installs a CliSink for the whole run, so message boxes print to standard
 * error and get a fixed answer. It then dispatches on the first argument; import, convert-legacy,
 * bookmarklets and the browser commands go to functions of their own. The listing commands share
 * parseListOptions and loadAndFilter, which set the filter tags and search state and run the
 * filter cycle; afterwards the bookmarks with active and passesFilter set are the result. Commands
 * that change the file record it as LastLoadedFile and save through TAppData. Most commands return
 * 2 after printing usage for malformed arguments, and 1 after a message when a file, tag, address
 * or save fails.
 */
#include "zbt/zbtCli.h"

#include "app/crkAppData.h"
#include "app/zbtTakeOver.h"
#include "base/crkMessages.h"
#include "base/zbtOptions.h"
#include "importexport/zbtExport.h"
#include "mainwin/zbtCopyText.h"
#include "store/crkDB.h"
#include "tagsui/zbtTagNames.h"
#include "zbt/zbtCli_bmlets.h"
#include "zbt/zbtCli_browser.h"
#include "zbt/zbtCli_import.h"

#include <QDate>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Questions go to standard error with their text and get the answer chosen on the command line.
class CliSink final : public IMessageSink
{
public:
    // err is only written to, never closed here; cancel picks the negative answer for every
    // two-button question.
    CliSink(FILE *err, bool cancel)
        : m_err(err)
        , m_cancel(cancel)
    { }
    // The question text may use CRLF line ends; it is printed with plain LF ends before the answer
    // is chosen.
    TMsgAnswer show(const TMsgRequest &r) override
    {
        std::fprintf(m_err, "%s\n", qUtf8Printable(QString(r.text).replace(u"\r\n"_s, u"\n"_s)));
        // An Ok-only box always answers Ok. With --cancel, OkCancel answers Cancel and YesNo
        // answers No; without it, they answer Ok and Yes.
        switch (r.buttons) {
        case TMsgButtons::Ok:
            return TMsgAnswer::Ok;
        case TMsgButtons::OkCancel:
            return m_cancel ? TMsgAnswer::Cancel : TMsgAnswer::Ok;
        case TMsgButtons::YesNo:
            return m_cancel ? TMsgAnswer::No : TMsgAnswer::Yes;
        }
        // Reached only for a button value outside the three cases above, which also answers Ok.
        return TMsgAnswer::Ok;
    }

private:
    FILE *m_err;
    bool m_cancel;
};

// Installs a sink for its own lifetime and puts back the sink that was installed before when
// destroyed, so the previous sink returns on every return path of zbtRun, early ones included.
struct SinkGuard
{
    explicit SinkGuard(IMessageSink *s)
        : previous(Messages::sink())
    {
        Messages::setSink(s);
    }
    ~SinkGuard() { Messages::setSink(previous); }
    IMessageSink *previous;
};

// Prints the full synopsis; callers follow it with exit code 2.
void usage(FILE *err)
{
    std::fputs(
        "usage: zbt [--cancel] info FILE\n"
        "       zbt [--cancel] resave FILE OUT\n"
        "       zbt [--cancel] convert-legacy SRC.crk OUT\n"
        "       zbt [--cancel] list FILE [--and TAG]... [--or TAG]... [--not TAG]... [--home]\n"
        "                [--search TEXT] [--words-only] [--in tags,title,url,comment] [--count] [--sections]\n"
        "       zbt [--cancel] tags FILE [--order a2z|top|assigned|assoc:TAG]\n"
        "       zbt [--cancel] tag FILE --add TAG|--remove TAG [--url URL]... [--create]\n"
        "       zbt [--cancel] take FILE --url URL [--title T] [--comment C] [--tags TAGS]\n"
        "       zbt [--cancel] import FILE --KIND SRC [--tag TAG]   (zbt import names the kinds)\n"
        "       zbt [--cancel] export FILE --html OUT [--ascii] [filter options of list]\n"
        "       zbt [--cancel] export FILE --tags-as-text OUT [filter options of list]\n"
        "       zbt [--cancel] sets FILE [--assign]\n"
        "       zbt [--cancel] tag-rename FILE OLD NEW\n"
        "       zbt [--cancel] delete FILE --url URL [--url URL]... [--for-good]\n"
        "       zbt [--cancel] delete-tag FILE TAG\n"
        "       zbt [--cancel] copy FILE --kind url|title|title-url|all [filter options of list]\n"
        "       zbt browsers [-ini SETTINGS] [--defs PATH]\n"
        "       zbt current-page [-ini SETTINGS]\n"
        "       zbt open FILE [filter options of list] [--url URL]... [-ini SETTINGS] [--slot N] [--kind 1|2|3]\n"
        "       zbt bookmarklets OUT [-ini SETTINGS]\n",
        err);
}

// The path is checked to be a regular file before parsing, so a missing path or a directory gets
// "file not found" rather than a loader error. A failed load prints the loader's errorText after
// the path. Returns true only when xmlLoadData reports ok.
bool load(TDM &dm, const QString &file, FILE *err)
{
    if (!QFileInfo(file).isFile()) {
        std::fprintf(err, "zbt: %s: file not found\n", qUtf8Printable(file));
        return false;
    }
    const TXmlLoadResult r = dm.xmlLoadData(true, file, kNoId);
    if (!r.ok()) {
        std::fprintf(err, "zbt: %s: %s\n", qUtf8Printable(file), qUtf8Printable(r.errorText));
        return false;
    }
    return true;
}

// Counts the sets whose kind is not Deleted; deleted entries stay in the lists, and runSets skips
// them in the same way.
qsizetype countSets(const QList<TtagZset> &sets)
{
    return std::count_if(sets.begin(), sets.end(), [](const TtagZset &s) { return s.kind != TZSKind::Deleted; });
}

// tags keeps each --and, --or and --not in command-line order together with its group. The four
// search areas start on, and --in replaces them. searchGiven records that --search appeared at
// all.
struct ListOptions
{
    QString file;
    QList<QPair<TFilterGroup, QString>> tags;
    bool home = false;
    bool count = false;
    bool sections = false;
    bool searchGiven = false;
    QString search;
    bool wordsOnly = false;
    bool inTags = true, inTitle = true, inUrl = true, inComment = true;
};

// Returns false on a usage error (message written).
bool parseListOptions(const QStringList &args, ListOptions &o, FILE *err)
{
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        // value takes the argument after the current option and advances i past it, so that
        // argument is never read as an option or as FILE. When the option is the last argument, it
        // prints an error and returns false.
        auto value = [&](QString &out) {
            if (i + 1 >= args.size()) {
                std::fprintf(err, "zbt: %s needs a value\n", qUtf8Printable(a));
                return false;
            }
            out = args[++i];
            return true;
        };
        QString v;
        // Each tag option adds one entry; for example "--and a --not b" gives [(And, a), (Not,
        // b)].
        if (a == u"--and"_s || a == u"--or"_s || a == u"--not"_s) {
            if (!value(v))
                return false;
            const TFilterGroup g = a == u"--and"_s ? TFilterGroup::And
                : a == u"--or"_s                   ? TFilterGroup::Or
                                                   : TFilterGroup::Not;
            o.tags.append({g, v});
        } else if (a == u"--search"_s) {
            if (!value(o.search))
                return false;
            o.searchGiven = true;
        } else if (a == u"--in"_s) {
            if (!value(v))
                return false;
            // --in first clears all four areas, so only the listed ones stay on: "--in title,url"
            // searches titles and addresses only. Items are trimmed and lowercased, and empty
            // items between commas are skipped. A second --in replaces the first.
            o.inTags = o.inTitle = o.inUrl = o.inComment = false;
            for (const QString &area : v.split(u',', Qt::SkipEmptyParts)) {
                const QString n = area.trimmed().toLower();
                if (n == u"tags"_s)
                    o.inTags = true;
                else if (n == u"title"_s)
                    o.inTitle = true;
                else if (n == u"url"_s)
                    o.inUrl = true;
                else if (n == u"comment"_s)
                    o.inComment = true;
                else {
                    std::fprintf(err, "zbt: unknown search area: %s\n", qUtf8Printable(area));
                    return false;
                }
            }
        } else if (a == u"--words-only"_s) {
            o.wordsOnly = true;
        } else if (a == u"--home"_s) {
            o.home = true;
        } else if (a == u"--count"_s) {
            o.count = true;
        } else if (a == u"--sections"_s) {
            o.sections = true;
        } else if (a.startsWith(u"--"_s) || !o.file.isEmpty()) {
            std::fprintf(err, "zbt: unexpected argument: %s\n", qUtf8Printable(a));
            return false;
        } else {
            o.file = a;
        }
    }
    if (o.file.isEmpty()) {
        std::fputs("zbt: list needs a FILE\n", err);
        return false;
    }
    return true;
}

// Loads the file and runs the filters of the options; returns the exit code on failure, else -1.
int loadAndFilter(TDM &dm, const ListOptions &o, int &passing, FILE *err)
{
    // A failed load returns 1, and the message is already written.
    if (!load(dm, o.file, err))
        return 1;

    // Tag options or --home start from the empty tag set, so the filter holds only the given tags;
    // without either, the current filter set is left unchanged.
    if (!o.tags.isEmpty() || o.home)
        dm.setAktFilterSet(dm.emptyTagSet, true);
    for (const auto &[group, name] : std::as_const(o.tags)) {
        // Names are looked up as given, not trimmed. The first unknown name stops with exit code 1
        // before the search state is touched.
        const TId tag = dm.arrayLocateKWinKWs(name);
        if (tag == kNoId) {
            std::fprintf(err, "zbt: unknown tag: %s\n", qUtf8Printable(name));
            return 1;
        }
        dm.setTagAsFilterTag(tag, false, group, -1);
    }

    // All search fields are assigned on every run, so leaving out --search clears the filter text.
    // wordsOnlyChecked and wordsOnly always get the same value.
    TSearchState &s = dm.searchState;
    s.searchInTags = o.inTags;
    s.searchInDescr = o.inTitle;
    s.searchInURL = o.inUrl;
    s.searchInComment = o.inComment;
    s.wordsOnlyChecked = s.wordsOnly = o.wordsOnly;
    s.filterText = o.searchGiven ? o.search : QString();
    // FilterText2List is called after filterText is assigned and before runFilterCycle, the same
    // order runTags uses.
    dm.FilterText2List();

    // The update cycle outside the Properties tab.
    passing = dm.runFilterCycle();
    // -1 marks success; callers treat any rc >= 0 as the exit code to return.
    return -1;
}

// Prints one line per passing bookmark: address, tab, title, tab, then its tags' titles sorted A
// to Z and joined with '+'. --count prints only the number the filter cycle returned. --sections
// takes its rows from defaultListRows and prints a "## " heading line for each section row.
int runList(const QStringList &args, FILE *out, FILE *err)
{
    ListOptions o;
    if (!parseListOptions(args, o, err)) {
        usage(err);
        return 2;
    }
    TDM dm;
    int n = 0;
    // On failure loadAndFilter returns 1, which is passed on; -1 continues.
    if (const int rc = loadAndFilter(dm, o, n, err); rc >= 0)
        return rc;

    if (o.count) {
        std::fprintf(out, "%d\n", n);
        return 0;
    }
    // Caches the joined tag text per keysetID, so bookmarks that share a keyset fetch and sort its
    // tags only once. For example, a keyset tagged "web" and "dev" gives "dev+web".
    QHash<TId, QByteArray> ksTags;
    auto writeBookmark = [&](TId bm) {
        const TBMarrayData &b = dm.BM(bm);
        auto it = ksTags.find(b.keysetID);
        if (it == ksTags.end()) {
            TIdList tags = dm.getKWsOfKSconst(b.keysetID);
            dm.sortArrayKWsByKeywordA2Z(tags);
            QStringList titles;
            for (TId t : std::as_const(tags))
                titles << dm.KW(t).title;
            it = ksTags.insert(b.keysetID, titles.join(u'+').toUtf8());
        }
        const QByteArray line = b.url.toUtf8() + '\t' + b.title.toUtf8() + '\t' + *it + '\n';
        std::fwrite(line.constData(), 1, size_t(line.size()), out);
    };
    // Without sections the bookmarks are printed in slot order starting at slot 1; a slot must be
    // both active and passing the filter.
    if (!o.sections) {
        for (TId bm = 1; bm < dm.countBMslots(); ++bm)
            if (dm.BM(bm).active && dm.BM(bm).passesFilter)
                writeBookmark(bm);
        return 0;
    }
    // Grouped as the main list shows them: one section per keyset, sections by their titles A to Z.
    for (const TListRow &row : defaultListRows(dm, true)) {
        if (!row.section) {
            writeBookmark(row.id);
            continue;
        }
        // The heading is "## " followed by the top and rest parts of the section title joined and
        // trimmed, then a space and secTitleCount when that text is not empty.
        QString head = u"## "_s + QString(dm.KS(row.id).secTitleTop + dm.KS(row.id).secTitleRest).trimmed();
        if (!dm.KS(row.id).secTitleCount.isEmpty())
            head += u' ' + dm.KS(row.id).secTitleCount;
        const QByteArray line = head.toUtf8() + '\n';
        std::fwrite(line.constData(), 1, size_t(line.size()), out);
    }
    return 0;
}

// The passing bookmarks as a Netscape-format file (sections as folders) or as a tags-as-text file.
int runExport(const QStringList &argsIn, FILE *err)
{
    // --html, --tags-as-text and --ascii are taken out first, together with the values of the
    // first two. Everything else goes to parseListOptions, so the filter options are the same as
    // for list.
    QStringList args;
    QString html, tagsAsText;
    bool ascii = false;
    for (qsizetype i = 0; i < argsIn.size(); ++i) {
        const QString &a = argsIn[i];
        if (a == u"--html"_s && i + 1 < argsIn.size())
            html = argsIn[++i];
        else if (a == u"--tags-as-text"_s && i + 1 < argsIn.size())
            tagsAsText = argsIn[++i];
        else if (a == u"--ascii"_s)
            ascii = true;
        else
            args << a;
    }
    ListOptions o;
    // Exactly one of --html and --tags-as-text must be given: equal isEmpty results mean both or
    // neither. --count and --sections are refused here.
    if (html.isEmpty() == tagsAsText.isEmpty() || !parseListOptions(args, o, err) || o.count || o.sections) {
        usage(err);
        return 2;
    }
    TDM dm;
    int n = 0;
    if (const int rc = loadAndFilter(dm, o, n, err); rc >= 0)
        return rc;
    // The tags-as-text output is written by xmlSaveData. A failure prints the output path with the
    // error text and returns 1.
    if (!tagsAsText.isEmpty()) {
        const TXmlSaveResult r = dm.xmlSaveData(true, tagsAsText);
        if (!r.ok) {
            std::fprintf(err, "zbt: %s: %s\n", qUtf8Printable(tagsAsText), qUtf8Printable(r.errorText));
            return 1;
        }
        return 0;
    }
    // The HTML is UTF-8 unless --ascii is given. The date text is today's date in the current
    // locale's short format.
    TExportOptions eo;
    eo.utf8 = !ascii;
    eo.dateText = QLocale().toString(QDate::currentDate(), QLocale::ShortFormat);
    QString why;
    // Gets the same rows from defaultListRows(dm, true) that "list --sections" prints.
    if (!writeNetscapeExport(dm, defaultListRows(dm, true), eo, html, &why)) {
        std::fprintf(err, "zbt: %s: %s\n", qUtf8Printable(html), qUtf8Printable(why));
        return 1;
    }
    return 0;
}

// Home filter run and counting, then one tag per line: title, totalCount, usedCount.
int runTags(const QStringList &args, FILE *out, FILE *err)
{
    // order defaults to a2z. Any other --option, an --order with no value, or a second file is a
    // usage error.
    QString file, order = u"a2z"_s;
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == u"--order"_s && i + 1 < args.size())
            order = args[++i];
        else if (!args[i].startsWith(u"--"_s) && file.isEmpty())
            file = args[i];
        else {
            usage(err);
            return 2;
        }
    }
    if (file.isEmpty()) {
        usage(err);
        return 2;
    }
    TDM dm;
    if (!load(dm, file, err))
        return 1;
    // Saved filters do not restrict this listing: it starts from the empty tag set with no search
    // text. The cycle then runs with recountTotals set before the counts are printed.
    dm.setAktFilterSet(dm.emptyTagSet, true);
    dm.searchState.filterText.clear();
    dm.FilterText2List();
    TFilterCycleOptions cycle;
    cycle.recountTotals = true;
    dm.runFilterCycle(cycle);

    TIdList ids;
    // "top" lists getSortedTopKWsByA2Z(true) first, then appends every tag without topTag in A to
    // Z order. "assigned" passes the largest int to getSortedKWsByAssignDate.
    if (order == u"a2z"_s) {
        ids = dm.tagsA2Z;
    } else if (order == u"top"_s) {
        ids = dm.getSortedTopKWsByA2Z(true);
        for (TId t : std::as_const(dm.tagsA2Z))
            if (!dm.KW(t).topTag)
                ids.append(t);
    } else if (order == u"assigned"_s) {
        ids = dm.getSortedKWsByAssignDate(std::numeric_limits<int>::max());
    } else if (order.startsWith(u"assoc:"_s)) {
        // The tag name is whatever follows the six characters of "assoc:"; for example,
        // "assoc:web" looks up "web".
        const QString name = order.mid(6);
        const TId tag = dm.arrayLocateKWinKWs(name);
        if (tag == kNoId) {
            std::fprintf(err, "zbt: unknown tag: %s\n", qUtf8Printable(name));
            return 1;
        }
        dm.getSortedTagsAssocToSingleTag(tag, false, ids);
    } else {
        // An unknown order is a usage error (2), reported only after the file has loaded.
        std::fprintf(err, "zbt: unknown order: %s\n", qUtf8Printable(order));
        return 2;
    }
    // Each line is title, tab, totalCount, tab, usedCount.
    for (TId t : std::as_const(ids)) {
        const TKWarrayData &k = dm.KW(t);
        const QByteArray line = k.title.toUtf8() + '\t' + QByteArray::number(k.totalCount) + '\t'
            + QByteArray::number(k.usedCount) + '\n';
        std::fwrite(line.constData(), 1, size_t(line.size()), out);
    }
    return 0;
}

// Adds or removes a tag on the bookmarks with the given addresses and saves the file safely.
int runTag(const QStringList &args, FILE *err)
{
    QString file, addName, removeName;
    QStringList urls;
    bool create = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == u"--add"_s && hasValue)
            addName = args[++i];
        else if (a == u"--remove"_s && hasValue)
            removeName = args[++i];
        else if (a == u"--url"_s && hasValue)
            urls << args[++i];
        else if (a == u"--create"_s)
            create = true;
        else if (!a.startsWith(u"--"_s) && file.isEmpty())
            file = a;
        else {
            usage(err);
            return 2;
        }
    }
    // Exactly one of --add and --remove must be given. --url is optional: with no addresses
    // nothing is tagged, but the file is still saved, and --add with --create still makes the tag.
    if (file.isEmpty() || addName.isEmpty() == removeName.isEmpty()) {
        usage(err);
        return 2;
    }
    TDM dm;
    if (!load(dm, file, err))
        return 1;
    // The data file life cycle's save checks, before writing, that nobody changed the file since this load.
    TAppData data(dm);
    data.rememberLoadedFile(file);
    const QString name = addName.isEmpty() ? removeName : addName;
    // The name is trimmed only for the lookup. A missing tag is an error unless --create comes
    // with --add, so --remove never creates a tag.
    TId tag = dm.arrayLocateKWinKWs(name.trimmed());
    if (tag == kNoId && !(create && !addName.isEmpty())) {
        std::fprintf(err, "zbt: unknown tag: %s\n", qUtf8Printable(name));
        return 1;
    }
    TIdList ids;
    // Every address is resolved before anything changes, so one unknown address exits with 1 while
    // the store is unchanged and nothing has been saved.
    for (const QString &u : std::as_const(urls)) {
        const TId bm = dm.locateURL(u);
        if (bm == kNoId) {
            std::fprintf(err, "zbt: unknown address: %s\n", qUtf8Printable(u));
            return 1;
        }
        ids.append(bm);
    }
    // newKW receives the name as typed, not trimmed. A kNoId result means the name was refused,
    // and the run exits before any bookmark is tagged.
    if (tag == kNoId) {
        tag = dm.newKW(name, false, false, nowDate(), 0, 0, {});
        if (tag == kNoId) {
            std::fprintf(err, "zbt: not a tag name: \"%s\"\n", qUtf8Printable(name));
            return 1;
        }
    }
    if (!ids.isEmpty()) {
        // addRemoveKWfromBMs takes the tag to add first and the tag to remove second, with 0 for
        // none.
        if (addName.isEmpty())
            dm.addRemoveKWfromBMs(0, tag, ids);
        else
            dm.addRemoveKWfromBMs(tag, 0, ids);
    }
    // The data file life cycle's save: temporary file beside it, backups rotated, atomic replace.
    writeOption(u"LastLoadedFile"_s, QFileInfo(file).absoluteFilePath());
    data.saveEnabled = true;
    // An exit code of 0 needs a successful save.
    if (!data.SaveData(saveNormal)) {
        std::fprintf(err, "zbt: %s: could not save\n", qUtf8Printable(file));
        return 1;
    }
    return 0;
}

// Saves the changed store over FILE as the program does: backups rotated, temporary file, atomic replace.
bool saveAs(TDM &dm, const QString &file, FILE *err)
{
    TAppData data(dm);
    // FILE is recorded as LastLoadedFile and saveEnabled is set before SaveData, the same order
    // runTag, runTake and runTagRename use.
    writeOption(u"LastLoadedFile"_s, QFileInfo(file).absoluteFilePath());
    data.saveEnabled = true;
    if (!data.SaveData(saveNormal)) {
        std::fprintf(err, "zbt: %s: could not save\n", qUtf8Printable(file));
        return false;
    }
    return true;
}

// Moves bookmarks into the recycle bin (or, for good, deletes them), as the window's delete command does.
int runDelete(const QStringList &args, FILE *err)
{
    QString file;
    QStringList urls;
    bool forGood = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        if (a == u"--url"_s && i + 1 < args.size())
            urls << args[++i];
        else if (a == u"--for-good"_s)
            forGood = true;
        else if (!a.startsWith(u"--"_s) && file.isEmpty())
            file = a;
        else {
            usage(err);
            return 2;
        }
    }
    // FILE and at least one --url are required.
    if (file.isEmpty() || urls.isEmpty()) {
        usage(err);
        return 2;
    }
    TDM dm;
    if (!load(dm, file, err))
        return 1;
    TIdList ids;
    // An address is resolved before any change. An id already collected is not added again, so a
    // repeated address or two addresses of one bookmark give a single entry.
    for (const QString &u : std::as_const(urls)) {
        const TId bm = dm.locateURL(u);
        if (bm == kNoId) {
            std::fprintf(err, "zbt: unknown address: %s\n", qUtf8Printable(u));
            return 1;
        }
        if (!ids.contains(bm))
            ids.append(bm);
    }
    // Without --for-good the bookmarks get the recycle-bin tag added and stay in the store; with
    // it, deleteBMs takes them out.
    if (forGood)
        dm.deleteBMs(ids);
    else
        dm.addRemoveKWfromBMs(dm.getKWrecBinID(), 0, ids);
    return saveAs(dm, file, err) ? 0 : 1;
}

// Removes a tag from every bookmark (recycle bin included), from the filter and the saved sets, and deletes it.
int runDeleteTag(const QStringList &args, FILE *out, FILE *err)
{
    // Takes exactly FILE and TAG, in that order; FILE may not look like an option.
    if (args.size() != 2 || args[0].startsWith(u"--"_s)) {
        usage(err);
        return 2;
    }
    const QString &file = args[0];
    TDM dm;
    if (!load(dm, file, err))
        return 1;
    const TId tag = dm.arrayLocateKWinKWs(args[1].trimmed());
    if (tag == kNoId) {
        std::fprintf(err, "zbt: unknown tag: %s\n", qUtf8Printable(args[1]));
        return 1;
    }
    // The recycle-bin tag is refused before anything changes.
    if (dm.checkKWidIsRecBin(tag)) {
        std::fprintf(err, "zbt: the recycle bin tag cannot be deleted: %s\n", qUtf8Printable(dm.KW(tag).title));
        return 1;
    }
    // The number of carriers is taken before the removal, while bookmarks still have the tag. It
    // is printed only after the save succeeds.
    const int carriers = dm.countBMsWithKW(tag);
    dm.removeTagFromAllBMs(tag);
    dm.deleteKW(tag);
    if (!saveAs(dm, file, err))
        return 1;
    std::fprintf(out, "removed from %d bookmarks\n", carriers);
    return 0;
}

// What the list's Copy entries put on the clipboard, for the bookmarks passing the filter options.
int runCopy(const QStringList &argsIn, FILE *out, FILE *err)
{
    QStringList args;
    QString kindName;
    for (qsizetype i = 0; i < argsIn.size(); ++i) {
        if (argsIn[i] == u"--kind"_s && i + 1 < argsIn.size())
            kindName = argsIn[++i];
        else
            args << argsIn[i];
    }
    // kind is the position of the --kind value in this list: url 0, title 1, title-url 2, all 3. A
    // missing or unknown kind gives -1 and a usage error.
    const QStringList kinds {u"url"_s, u"title"_s, u"title-url"_s, u"all"_s};
    const int kind = int(kinds.indexOf(kindName));
    ListOptions o;
    if (kind < 0 || !parseListOptions(args, o, err) || o.count || o.sections) {
        usage(err);
        return 2;
    }
    TDM dm;
    int n = 0;
    if (const int rc = loadAndFilter(dm, o, n, err); rc >= 0)
        return rc;
    TIdList ids;
    // The ids are collected in slot order from slot 1, with the same test list uses.
    for (TId bm = 1; bm < dm.countBMslots(); ++bm)
        if (dm.BM(bm).active && dm.BM(bm).passesFilter)
            ids.append(bm);
    const QByteArray text = bmCopyText(dm, ids, kind).toUtf8();
    // An empty text prints nothing, not even a newline.
    if (!text.isEmpty()) {
        std::fwrite(text.constData(), 1, size_t(text.size()), out);
        std::fputc('\n', out);
    }
    return 0;
}

// The silent take-over of the program on a data file: no dialog, whatever the command's mode would ask.
int runTake(const QStringList &args, FILE *out, FILE *err)
{
    QString file;
    TTakeOverRequest req;
    bool urlGiven = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == u"--url"_s && hasValue) {
            // The address is trimmed, so an address of spaces only counts as blank below.
            req.url = args[++i].trimmed();
            urlGiven = true;
        } else if (a == u"--title"_s && hasValue)
            req.title = args[++i];
        else if (a == u"--comment"_s && hasValue)
            req.comment = args[++i];
        else if (a == u"--tags"_s && hasValue)
            req.tags = args[++i];
        else if (!a.startsWith(u"--"_s) && file.isEmpty())
            file = a;
        else {
            usage(err);
            return 2;
        }
    }
    if (file.isEmpty()) {
        usage(err);
        return 2;
    }
    // A missing or blank --url exits with 1, not with the usage code 2.
    if (!urlGiven || req.url.isEmpty()) {
        std::fprintf(err, "zbt: take needs a non-blank --url\n");
        return 1;
    }
    // A blank title becomes the address in parentheses: for "--url U" the title is "(U)".
    if (req.title.trimmed().isEmpty())
        req.title = u'(' + req.url + u')';
    TDM dm;
    if (!load(dm, file, err))
        return 1;
    TBMpropsData rec;
    fillTakeOverRecord(dm, req, rec);
    // mode is read from the filled record before silentTakeOverStore. The output line gives
    // "added-tags", "edited" or "new" for it, then rec.BMid, for example "new 42".
    const quint8 mode = rec.mode;
    silentTakeOverStore(dm, rec, {});
    TAppData data(dm);
    writeOption(u"LastLoadedFile"_s, QFileInfo(file).absoluteFilePath());
    data.saveEnabled = true;
    if (!data.SaveData(saveNormal)) {
        std::fprintf(err, "zbt: %s: could not save\n", qUtf8Printable(file));
        return 1;
    }
    const char *what = mode == pmAddTags ? "added-tags" : (mode == pmURLexists ? "edited" : "new");
    std::fprintf(out, "%s %d\n", what, int(rec.BMid));
    return 0;
}

// The saved filter sets (or assign sets) in file order: name, tab, the set as the menus describe it.
int runSets(const QStringList &args, FILE *out, FILE *err)
{
    QString file;
    bool assign = false;
    for (const QString &a : args) {
        // --assign may appear once; a second one is a usage error.
        if (a == u"--assign"_s && !assign) {
            assign = true;
        } else if (!a.startsWith(u"--"_s) && file.isEmpty()) {
            file = a;
        } else {
            usage(err);
            return 2;
        }
    }
    if (file.isEmpty()) {
        usage(err);
        return 2;
    }
    TDM dm;
    if (!load(dm, file, err))
        return 1;
    // The current filter is not among the saved sets; deleted sets are not shown anywhere.
    for (const TtagZset &s : std::as_const(assign ? dm.savedAssignSets : dm.savedFilterSets)) {
        if (s.kind == TZSKind::Deleted)
            continue;
        // Each line is the set's name, a tab, and buildTZSstring's text for the set.
        const QByteArray line = s.name.toUtf8() + '\t' + dm.buildTZSstring(s).toUtf8() + '\n';
        std::fwrite(line.constData(), 1, size_t(line.size()), out);
    }
    return 0;
}

// Renames a tag with the tag dialog's rules; a refusal leaves the file untouched.
int runTagRename(const QStringList &args, FILE *err)
{
    // Takes exactly FILE, OLD and NEW. OLD is found ignoring case, and NEW is trimmed before
    // renameTag checks it.
    if (args.size() != 3 || args[0].startsWith(u"--"_s)) {
        usage(err);
        return 2;
    }
    const QString &file = args[0];
    TDM dm;
    if (!load(dm, file, err))
        return 1;
    const TId tag = findTagIgnoringCase(dm, args[1]);
    if (tag == kNoId) {
        std::fprintf(err, "zbt: unknown tag: %s\n", qUtf8Printable(args[1]));
        return 1;
    }
    const QString newName = args[2].trimmed();
    // Every refusal returns 1 before TAppData is made, so nothing is saved.
    switch (renameTag(dm, tag, newName)) {
    case TTagNameCheck::Ok:
        break;
    case TTagNameCheck::TooShort:
        std::fprintf(
            err, "zbt: a tag name needs at least %d characters: \"%s\"\n", kTagNameMin, qUtf8Printable(newName));
        return 1;
    case TTagNameCheck::TooLong:
        std::fprintf(err, "zbt: a tag name has at most %d characters: \"%s\"\n", kTagNameMax, qUtf8Printable(newName));
        return 1;
    case TTagNameCheck::Taken:
        std::fprintf(err, "zbt: another tag is named \"%s\"\n", qUtf8Printable(newName));
        return 1;
    case TTagNameCheck::RecycleBin:
        std::fputs("zbt: the recycle-bin tag cannot be renamed, nor can a tag take its name\n", err);
        return 1;
    }
    TAppData data(dm);
    writeOption(u"LastLoadedFile"_s, QFileInfo(file).absoluteFilePath());
    data.saveEnabled = true;
    if (!data.SaveData(saveNormal)) {
        std::fprintf(err, "zbt: %s: could not save\n", qUtf8Printable(file));
        return 1;
    }
    return 0;
}

} // namespace

int zbtFilteredBookmarks(const QStringList &listArgs, TDM &dm, TIdList &ids, FILE *err, QString *file)
{
    ListOptions o;
    // Uses list's parsing but refuses --count and --sections. The caller's dm stays loaded and
    // filtered after the return, so the ids can be used against it.
    if (!parseListOptions(listArgs, o, err) || o.count || o.sections) {
        usage(err);
        return 2;
    }
    int n = 0;
    if (const int rc = loadAndFilter(dm, o, n, err); rc >= 0)
        return rc;
    if (file)
        *file = o.file;
    // ids is cleared first, then filled in slot order from slot 1 with the active, passing
    // bookmarks.
    ids.clear();
    for (TId bm = 1; bm < dm.countBMslots(); ++bm)
        if (dm.BM(bm).active && dm.BM(bm).passesFilter)
            ids.append(bm);
    return -1;
}

int zbtRun(const QStringList &argsIn, FILE *out, FILE *err)
{
    QStringList args = argsIn;
    // --cancel is removed wherever it stands, so it may come before or after the command, and
    // several copies count as one.
    const bool cancel = args.removeAll(u"--cancel"_s) > 0;
    CliSink sink(err, cancel);
    // The sink is declared before the guard, so the guard restores the previous sink before the
    // sink is destroyed.
    SinkGuard guard(&sink);

    if (args.isEmpty()) {
        usage(err);
        return 2;
    }
    const QString cmd = args.takeFirst();
    // These three commands run before any store is created here.
    if (cmd == u"import"_s)
        return zbtImportCommand(args, out, err);
    if (cmd == u"convert-legacy"_s)
        return zbtConvertLegacyCommand(args, out, err);
    if (cmd == u"bookmarklets"_s)
        return zbtBookmarkletsCommand(args, out, err);
    TDM dm;
    // info needs exactly one argument; any other count falls through to the usage message at the
    // end.
    if (cmd == u"info"_s && args.size() == 1) {
        if (!load(dm, args[0], err))
            return 1;
        std::fprintf(out, "bookmarks: %d\ntags: %d\nkeysets: %d\nfilterSets: %lld\nassignSets: %lld\n",
            dm.countActiveBMs(), dm.countActiveKWs(), dm.countActiveKSs(),
            static_cast<long long>(countSets(dm.savedFilterSets)),
            static_cast<long long>(countSets(dm.savedAssignSets)));
        return 0;
    }
    if (cmd == u"list"_s)
        return runList(args, out, err);
    if (cmd == u"tags"_s)
        return runTags(args, out, err);
    if (cmd == u"export"_s)
        return runExport(args, err);
    if (cmd == u"tag"_s)
        return runTag(args, err);
    if (cmd == u"take"_s)
        return runTake(args, out, err);
    if (cmd == u"sets"_s)
        return runSets(args, out, err);
    if (cmd == u"tag-rename"_s)
        return runTagRename(args, err);
    // All three browser commands go to one handler that receives the command name.
    if (cmd == u"browsers"_s || cmd == u"current-page"_s || cmd == u"open"_s)
        return zbtBrowserCommand(cmd, args, out, err);
    if (cmd == u"delete"_s)
        return runDelete(args, err);
    if (cmd == u"delete-tag"_s)
        return runDeleteTag(args, out, err);
    if (cmd == u"copy"_s)
        return runCopy(args, out, err);
    // resave needs exactly SOURCE and OUT. It writes the loaded store to OUT through xmlSaveData
    // with false as its first argument.
    if (cmd == u"resave"_s && args.size() == 2) {
        if (!load(dm, args[0], err))
            return 1;
        const TXmlSaveResult r = dm.xmlSaveData(false, args[1]);
        if (!r.ok) {
            std::fprintf(err, "zbt: %s: %s\n", qUtf8Printable(args[1]), qUtf8Printable(r.errorText));
            return 1;
        }
        return 0;
    }
    // Reached for an unknown command, and for info or resave with the wrong number of arguments.
    usage(err);
    return 2;
}
