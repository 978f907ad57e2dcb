/*
 * Sets up and restores process-wide state for each test case, records and answers messages, and
 * builds store content by tag title. The file and process helpers return empty or default results
 * on failure rather than failing the test.
 */
#include "zbtTestSupport.h"

#include "base/zbtOptions.h"

#include <QFile>
#include <QProcess>

TestHooks::TestHooks(const QString &iniPath)
{
    appOptions().reset();
    settingsStore().load(iniPath);
    Messages::clearPresetAnswers();
}

TestHooks::~TestHooks()
{
    // Extra resets run first, newest first, before the built-in state goes back to its defaults.
    for (auto it = m_resets.rbegin(); it != m_resets.rend(); ++it)
        (*it)();
    Messages::setSink(nullptr);
    Messages::clearPresetAnswers();
    setAppClock(nullptr);
    settingsStore().load({});
    appOptions().reset();
}

TMsgAnswer FakeMessages::show(const TMsgRequest &r)
{
    shown.append(r);
    // Ok-only messages never consume a queued answer. With answer(No) queued, an Ok note and then
    // a YesNo question give Ok, then No.
    if (r.buttons == TMsgButtons::Ok)
        return TMsgAnswer::Ok;
    if (!m_answers.isEmpty())
        return m_answers.takeFirst();
    return r.buttons == TMsgButtons::YesNo ? TMsgAnswer::Yes : TMsgAnswer::Ok;
}

QStringList FakeMessages::keys() const
{
    QStringList k;
    for (const auto &r : shown)
        k << r.key;
    return k;
}

TId StoreBuilder::tag(const QString &title, bool top)
{
    // An existing title returns its tag unchanged, so top is ignored for it and repeated titles
    // share one id.
    const TId found = m_dm.arrayLocateKWinKWs(title);
    if (found != kNoId)
        return found;
    return m_dm.newKW(title, top, false, 0, 0, 0, {});
}

TIdList StoreBuilder::tagIds(const QStringList &titles)
{
    TIdList ids;
    for (const QString &t : titles)
        ids << tag(t);
    return ids;
}

TId StoreBuilder::bm(const QString &url, const QStringList &tags, const QString &title)
{
    const TId ks = m_dm.newKS(tagIds(tags));
    // Each bookmark gets its own new keyset, and an empty title falls back to the url.
    return m_dm.newBM(kNoId, ks, title.isEmpty() ? url : title, url, {}, 0, 0, 0, 0);
}

QString readWholeFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

bool writeWholeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

ProgramRun runProgram(const QString &program, const QStringList &args, int timeoutMs)
{
    QProcess p;
    p.start(program, args);
    ProgramRun r;
    // This is also false when the program never started, so that case too ends with code -1 and no
    // output.
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}
