/*
 * FakeBrowserOs fills a TBrowserOs bundle with one fake of each service and keeps raw pointers to
 * them. A test hands the bundle to the code under test, sets lists, results and hooks through the
 * pointers, and reads back what was started, opened or activated. The bundle owns the fakes, so
 * the pointers stay valid only while it holds them.
 */
#pragma once
// Test doubles of the browser's operating-system services: process and window lists set by hand, a launcher
// that records what it was asked to start and can make a "browser" appear.

#include "platform/zbtBrowserOs.h"

#include <QHash>
#include <QPair>

#include <functional>

class FakeProcessList final : public IProcessList
{
public:
    QList<TProcessInfo> list;
    QList<TProcessInfo> processes() const override { return list; }
};

class FakeWindowList final : public IWindowList
{
public:
    bool isAvailable = true;
    QList<TWindowInfo> list;
    std::optional<TWindowInfo> foreground;
    QList<quint32> activated;
    bool available() const override { return isAvailable; }
    // Unavailable hides the list but not the foreground window, which foregroundWindow() returns
    // either way.
    QList<TWindowInfo> windows() const override { return isAvailable ? list : QList<TWindowInfo>(); }
    std::optional<TWindowInfo> foregroundWindow() const override { return foreground; }
    bool activate(quint32 id) override
    {
        activated.append(id);
        return true;
    }
};

class FakeLauncher final : public ILauncher
{
public:
    bool result = true;
    QList<QPair<QString, QStringList>> started;
    QStringList opened; // by the default handler
    std::function<void(const QString &, const QStringList &)> onStart;
    bool startDetached(const QString &program, const QStringList &arguments) override
    {
        // A failing launch records nothing and runs no onStart hook, while openWithDefaultHandler
        // records the address even when it reports failure.
        if (!result)
            return false;
        started.append({program, arguments});
        if (onStart)
            onStart(program, arguments);
        return true;
    }
    bool openWithDefaultHandler(const QString &address) override
    {
        opened.append(address);
        return result;
    }
};

class FakeLookup final : public IExecutableLookup
{
public:
    QHash<QString, QString> found;
    // Unknown names give an empty string, as QHash::value does for a missing key.
    QString findExecutable(const QString &name) const override { return found.value(name); }
};

struct FakeBrowserOs
{
    TBrowserOs bundle;
    FakeProcessList *processes;
    FakeWindowList *windows;
    FakeLauncher *launcher;
    FakeLookup *lookup;
    FakeBrowserOs()
    {
        auto p = std::make_unique<FakeProcessList>();
        auto w = std::make_unique<FakeWindowList>();
        auto l = std::make_unique<FakeLauncher>();
        auto k = std::make_unique<FakeLookup>();
        // The pointers are taken before the moves, because the moves leave the unique_ptrs empty.
        processes = p.get();
        windows = w.get();
        launcher = l.get();
        lookup = k.get();
        bundle.processes = std::move(p);
        bundle.windows = std::move(w);
        bundle.launcher = std::move(l);
        bundle.lookup = std::move(k);
    }
};
