#include "zbt/zbtCli.h"

#include "app/crkMessages.h"
#include "store/crkDB.h"
#include "zbt/zbtCli_import.h"

#include <QFileInfo>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Questions go to standard error with their text and get the answer chosen on the command line.
class CliSink final : public IMessageSink
{
public:
    CliSink(FILE *err, bool cancel)
        : m_err(err)
        , m_cancel(cancel)
    { }
    TMsgAnswer show(const TMsgRequest &r) override
    {
        std::fprintf(m_err, "%s\n", qUtf8Printable(QString(r.text).replace(u"\r\n"_s, u"\n"_s)));
        switch (r.buttons) {
        case TMsgButtons::Ok:
            return TMsgAnswer::Ok;
        case TMsgButtons::OkCancel:
            return m_cancel ? TMsgAnswer::Cancel : TMsgAnswer::Ok;
        case TMsgButtons::YesNo:
            return m_cancel ? TMsgAnswer::No : TMsgAnswer::Yes;
        }
        return TMsgAnswer::Ok;
    }

private:
    FILE *m_err;
    bool m_cancel;
};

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

void usage(FILE *err)
{
    std::fputs("usage: zbt [--cancel] info FILE\n"
               "       zbt [--cancel] resave FILE OUT\n"
               "       zbt [--cancel] list FILE [--and TAG]... [--or TAG]... [--not TAG]... [--home]\n"
               "                [--search TEXT] [--words-only] [--in tags,title,url,comment] [--count]\n",
        err);
}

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

qsizetype countSets(const QList<TtagZset> &sets)
{
    return std::count_if(sets.begin(), sets.end(), [](const TtagZset &s) { return s.kind != TZSKind::Deleted; });
}

struct ListOptions
{
    QString file;
    QList<QPair<TFilterGroup, QString>> tags;
    bool home = false;
    bool count = false;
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
        auto value = [&](QString &out) {
            if (i + 1 >= args.size()) {
                std::fprintf(err, "zbt: %s needs a value\n", qUtf8Printable(a));
                return false;
            }
            out = args[++i];
            return true;
        };
        QString v;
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

int runList(const QStringList &args, FILE *out, FILE *err)
{
    ListOptions o;
    if (!parseListOptions(args, o, err)) {
        usage(err);
        return 2;
    }
    TDM dm;
    if (!load(dm, o.file, err))
        return 1;

    if (!o.tags.isEmpty() || o.home)
        dm.setAktFilterSet(dm.emptyTagSet, true);
    for (const auto &[group, name] : std::as_const(o.tags)) {
        const TId tag = dm.arrayLocateKWinKWs(name);
        if (tag == kNoId) {
            std::fprintf(err, "zbt: unknown tag: %s\n", qUtf8Printable(name));
            return 1;
        }
        dm.setTagAsFilterTag(tag, false, group, -1);
    }

    TSearchState &s = dm.searchState;
    s.searchInTags = o.inTags;
    s.searchInDescr = o.inTitle;
    s.searchInURL = o.inUrl;
    s.searchInComment = o.inComment;
    s.wordsOnlyChecked = s.wordsOnly = o.wordsOnly;
    s.filterText = o.searchGiven ? o.search : QString();
    dm.FilterText2List();

    // The update cycle outside the Properties tab.
    dm.filterDBarrayKSsByFilterSet();
    const int n = dm.filterDBarrayBMs(false);
    dm.filterKSsAfterBMfilter();

    if (o.count) {
        std::fprintf(out, "%d\n", n);
        return 0;
    }
    QHash<TId, QByteArray> ksTags;
    for (TId bm = 1; bm < dm.countBMslots(); ++bm) {
        const TBMarrayData &b = dm.BM(bm);
        if (!b.active || !b.passesFilter)
            continue;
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
    }
    return 0;
}

} // namespace

int zbtRun(const QStringList &argsIn, FILE *out, FILE *err)
{
    QStringList args = argsIn;
    const bool cancel = args.removeAll(u"--cancel"_s) > 0;
    CliSink sink(err, cancel);
    SinkGuard guard(&sink);

    if (args.isEmpty()) {
        usage(err);
        return 2;
    }
    const QString cmd = args.takeFirst();
    if (cmd == u"import"_s)
        return zbtImportCommand(args, out, err);
    TDM dm;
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
    usage(err);
    return 2;
}
