#pragma once
// SIGTERM, SIGINT and SIGHUP become a call on the user-interface thread (self-pipe and socket notifier), so
// that they run the close query and save like Exit.

#include <QObject>

#include <functional>

class QSocketNotifier;

class ITerminationSignals
{
public:
    virtual ~ITerminationSignals() = default;
    virtual bool install() = 0;
    std::function<void(int signalNumber)> onSignal;
};

class PosixTerminationSignals final : public QObject, public ITerminationSignals
{
    Q_OBJECT
public:
    explicit PosixTerminationSignals(QObject *parent = nullptr);
    ~PosixTerminationSignals() override;
    bool install() override;

private:
    QSocketNotifier *m_notifier = nullptr;
};
