#pragma once
// Single instance: the first process holds a lock file and listens on a local socket; a second
// process hands its parameters over and ends. Both live in a folder only this user can enter
// ($XDG_RUNTIME_DIR/zorbith-<uid>, mode 0700), so the name is per user and other users cannot connect.
// When that folder is not ours or open to others (another user may create it first in a shared temporary
// folder), the user's cache folder serves; when no safe folder exists, the check fails safe: no process
// counts as the running instance, so two of them never write one data file.

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>

class ISingleInstance
{
public:
    virtual ~ISingleInstance() = default;
    // True when this process is the running instance (it then receives the parameters of later starts).
    // A lock left by a process that no longer runs is taken over.
    virtual bool becomePrimary() = 0;
    // Hands the parameters (without the program path) to the running instance; true when it took them.
    virtual bool sendToPrimary(const QStringList &params) = 0;
    // Why the check could not be made (then becomePrimary and sendToPrimary return false); empty when it works.
    virtual QString problem() const { return {}; }
    // Called in the running instance, on the user-interface thread, with the parameters of a later start.
    std::function<void(const QStringList &params)> onReceived;
};

class LocalSingleInstance final : public QObject, public ISingleInstance
{
    Q_OBJECT
public:
    static constexpr qint32 kMaxMessageBytes = 1 << 20; // a hand-over larger than this is refused
    static constexpr int kTimeoutMs = 5000;

    // folder: where the lock file and the socket live; empty: the per-user private folder.
    explicit LocalSingleInstance(const QString &folder = {}, QObject *parent = nullptr);
    ~LocalSingleInstance() override;

    bool becomePrimary() override;
    bool sendToPrimary(const QStringList &params) override;
    QString problem() const override { return m_problem; }

    QString socketPath() const { return m_folder + QStringLiteral("zorbith.sock"); }
    QString lockPath() const { return m_folder + QStringLiteral("zorbith.lock"); }

    // The wire format, exposed for tests: "ZBT1", a 32-bit big-endian length, then the parameters.
    static QByteArray encode(const QStringList &params);
    // Complete message: true and params set; more bytes needed: false, error empty; bad message: error set.
    static bool decode(const QByteArray &buffer, QStringList &params, QString &error);

private:
    void onNewConnection();

    QString m_folder;
    QString m_problem;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer m_server;
};
