#pragma once
// Small helpers shared by the tests: a fixed clock, a message sink that records, a store builder.

#include "base/crkMessages.h"
#include "base/zbtPaths.h"
#include "store/crkDB.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

// The process-wide state of one test case: the settings store (loaded from iniPath, or none) and the options
// start fresh; when it ends, they, the message sink and preset answers, the clock and whatever was added with
// alsoReset (the file-dialog hooks of GUI tests) go back to their defaults. Create it in init(), end it in
// cleanup() after the objects that use the hooks.
class TestHooks
{
public:
    explicit TestHooks(const QString &iniPath = {});
    ~TestHooks();
    TestHooks(const TestHooks &) = delete;
    TestHooks &operator=(const TestHooks &) = delete;
    // Run when the hooks end, the last added first.
    void alsoReset(std::function<void()> reset) { m_resets.push_back(std::move(reset)); }

private:
    std::vector<std::function<void()>> m_resets;
};

class FakeClock final : public IClock
{
public:
    explicit FakeClock(QDateTime t = QDateTime(QDate(2026, 3, 14), QTime(9, 26, 53, 589)))
        : m_now(t)
    {
        setAppClock(this);
    }
    ~FakeClock() override { setAppClock(nullptr); }
    QDateTime now() const override { return m_now; }
    void set(const QDateTime &t) { m_now = t; }
    void advanceSecs(qint64 s) { m_now = m_now.addSecs(s); }

private:
    QDateTime m_now;
};

// Records every message; questions get the queued answers, then the positive one.
class FakeMessages final : public IMessageSink
{
public:
    FakeMessages() { Messages::setSink(this); }
    ~FakeMessages() override { Messages::setSink(nullptr); }
    TMsgAnswer show(const TMsgRequest &r) override;
    void answer(TMsgAnswer a) { m_answers.append(a); }
    QStringList keys() const;
    QList<TMsgRequest> shown;

private:
    QList<TMsgAnswer> m_answers;
};

// Builds stores in a line: tags by title, bookmarks with tag titles.
class StoreBuilder
{
public:
    explicit StoreBuilder(TDM &dm)
        : m_dm(dm)
    { }
    TId tag(const QString &title, bool top = false);
    TId bm(const QString &url, const QStringList &tags = {}, const QString &title = {});
    TIdList tagIds(const QStringList &titles);

private:
    TDM &m_dm;
};

QString readWholeFile(const QString &path);
bool writeWholeFile(const QString &path, const QByteArray &bytes);

// A file system of named files and folders, for the path rules.
class FakeFileSystem final : public IFileSystem
{
public:
    bool fileExists(const QString &path) const override { return files.contains(path); }
    bool dirExists(const QString &path) const override { return dirs.contains(path); }
    bool makePath(const QString &path) override
    {
        if (!canCreate)
            return false;
        dirs.insert(path);
        return true;
    }
    QSet<QString> files;
    QSet<QString> dirs;
    bool canCreate = true;
};

// A program run to its end: exit code (-1 timed out, -2 crashed), standard output and error as UTF-8.
struct ProgramRun
{
    int code = -1;
    QString out;
    QString err;
};
ProgramRun runProgram(const QString &program, const QStringList &args, int timeoutMs = 60000);
