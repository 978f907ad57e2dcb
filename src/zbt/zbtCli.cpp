#include "zbt/zbtCli.h"

#include "app/crkMessages.h"
#include "store/crkDB.h"
#include "zbt/zbtCli_import.h"

#include <QFileInfo>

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
               "       zbt [--cancel] resave FILE OUT\n",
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
