/*
 * FakePlatform fills a TPlatform bundle with the four fakes and keeps raw pointers into them, as
 * FakeBrowserOs does for the browser services. Tests drive the code under test by calling receive,
 * click and raise, which forward to onReceived, onLeftClick and onSignal when these are set.
 * Afterwards the test checks what was sent, shown or run.
 */
#pragma once
// Test doubles of the platform services: a single-instance service that is told whether it is the first,
// a tray that records, and termination signals that tests raise by hand.

#include "platform/zbtPlatform.h"

#include <QMenu>

class FakeSingleInstance final : public ISingleInstance
{
public:
    bool primary = true;
    bool sendResult = true;
    QList<QStringList> sent;
    bool becomePrimary() override { return primary; }
    // Records every message, also when sendResult makes it report failure.
    bool sendToPrimary(const QStringList &params) override
    {
        sent.append(params);
        return sendResult;
    }
    // Stands in for a message from a second instance, and does nothing while onReceived is unset.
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
    // Keeps the menu last passed to activate, because deactivate clears only active and leaves
    // hint and menu as they were.
    QMenu *menu = nullptr;
    bool isAvailable() const override { return available; }
    void activate(const QString &h, QMenu *m) override
    {
        active = true;
        hint = h;
        menu = m;
    }
    void deactivate() override { active = false; }
    // Stored as title and text joined by '|', e.g. "Saved|3 files".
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
    // Sets installed and returns true, so installation never fails here.
    bool install() override { return installed = true; }
    void raise(int sig)
    {
        if (onSignal)
            onSignal(sig);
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
        // Any non-zero exitCode comes with the error text "failed", and zero gives an empty one.
        return {exitCode, exitCode ? QStringLiteral("failed") : QString()};
    }
};

struct FakePlatform
{
    TPlatform bundle;
    FakeSingleInstance *instance;
    FakeTrayIcon *tray;
    FakeTerminationSignals *signalHandler;
    FakeProcessRunner *processes;
    FakePlatform()
    {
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
