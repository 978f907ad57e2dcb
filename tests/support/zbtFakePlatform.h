#pragma once
// Test doubles of the platform services: a single-instance service that is told whether it is the first,
// a tray that records, and termination signals that tests raise by hand.

#include "platform/zbtPlatform.h"

#include <QMap>
#include <QMenu>

class FakeSingleInstance final : public ISingleInstance
{
public:
    bool primary = true;
    bool sendResult = true;
    QList<QStringList> sent;
    bool becomePrimary() override { return primary; }
    bool sendToPrimary(const QStringList &params) override
    {
        sent.append(params);
        return sendResult;
    }
    void receive(const QStringList &params)
    {
        if (onReceived)
            onReceived(params);
    }
};

class FakeTrayIcon final : public ITrayIcon
{
public:
    bool available = false;
    bool active = false;
    QString hint;
    QMenu *menu = nullptr;
    bool isAvailable() const override { return available; }
    void activate(const QString &h, QMenu *m) override
    {
        active = true;
        hint = h;
        menu = m;
    }
    void deactivate() override { active = false; }
    void showMessage(const QString &title, const QString &text) override { messages.append(title + u'|' + text); }
    QStringList messages;
    void click()
    {
        if (onLeftClick)
            onLeftClick();
    }
};

class FakeTerminationSignals final : public ITerminationSignals
{
public:
    bool installed = false;
    bool install() override { return installed = true; }
    void raise(int sig)
    {
        if (onSignal)
            onSignal(sig);
    }
};

// Hot keys that tests press by hand; registrations are recorded, keys in refused are held by "another program",
// keys without a mapping (such as the stored default 23) are refused as the real ones are.
class FakeHotKeys final : public IGlobalHotKeys
{
public:
    bool available = true;
    QMap<THotKey, int> registered;
    QList<int> refused;
    bool isAvailable() const override { return available; }
    bool registerHotKey(THotKey id, int vclKey) override
    {
        unregisterHotKey(id);
        if (!available || vclHotKeyToSequence(vclKey).isEmpty() || refused.contains(vclKey))
            return false;
        registered.insert(id, vclKey);
        return true;
    }
    void unregisterHotKey(THotKey id) override { registered.remove(id); }
    // A press: only a registered key has an effect.
    void press(THotKey id)
    {
        if (registered.contains(id))
            Q_EMIT activated(id);
    }
};

// Records the programs run; answers with the exit code set.
class FakeProcessRunner final : public IProcessRunner
{
public:
    int exitCode = 0;
    QList<QStringList> calls; // program first, then its arguments
    Result run(const QString &program, const QStringList &args) override
    {
        calls.append(QStringList {program} + args);
        return {exitCode, exitCode ? QStringLiteral("failed") : QString()};
    }
};

struct FakePlatform
{
    TPlatform bundle;
    FakeSingleInstance *instance;
    FakeTrayIcon *tray;
    FakeTerminationSignals *signalHandler;
    FakeHotKeys *hotKeys;
    FakeProcessRunner *processes;
    FakePlatform()
    {
        auto h = std::make_unique<FakeHotKeys>();
        hotKeys = h.get();
        bundle.hotKeys = std::move(h);
        auto i = std::make_unique<FakeSingleInstance>();
        auto t = std::make_unique<FakeTrayIcon>();
        auto s = std::make_unique<FakeTerminationSignals>();
        instance = i.get();
        tray = t.get();
        signalHandler = s.get();
        bundle.instance = std::move(i);
        bundle.tray = std::move(t);
        bundle.signalHandler = std::move(s);
        auto r = std::make_unique<FakeProcessRunner>();
        processes = r.get();
        bundle.processes = std::move(r);
    }
};
