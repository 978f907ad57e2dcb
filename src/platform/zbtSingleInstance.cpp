/*
 * Lets only one process run per user. The first process takes a lock file and listens on a local
 * socket, and later processes send it their parameters. A message is a 4-byte tag, a 4-byte length
 * and a QDataStream list of strings. The receiver collects the bytes of each connection until
 * decode reports a whole message, answers with one acknowledgement byte, and then calls onReceived
 * from the event loop. The sender retries connecting until the deadline, because the first process
 * takes the lock before it listens.
 */
#include "platform/zbtSingleInstance.h"

#include "base/zbtSafeFile.h"

#include <QDataStream>
#include <QDeadlineTimer>
#include <QLocalSocket>
#include <QPointer>
#include <QThread>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {
constexpr char kMagic[4] = {'Z', 'B', 'T', '1'};
constexpr char kAck = 0x06;
} // namespace

LocalSingleInstance::LocalSingleInstance(const QString &folder, QObject *parent)
    : QObject(parent)
    , m_folder(folder)
{
    // An empty folder means the per-user private folder. When even that cannot be made, m_folder
    // stays empty and becomePrimary then runs without coordination.
    if (m_folder.isEmpty()) {
        QString why;
        m_folder = SafeFile::privateTempFolder(&why);
        if (m_folder.isEmpty())
            qWarning("Single instance: no private folder (%s)", qUtf8Printable(why));
    } else if (!m_folder.endsWith(u'/')) {
        m_folder += u'/';
    }
    connect(&m_server, &QLocalServer::newConnection, this, &LocalSingleInstance::onNewConnection);
}

LocalSingleInstance::~LocalSingleInstance()
{
    m_server.close();
    if (m_lock)
        m_lock->unlock();
}

// The payload is written first so its size is known for the header. Example: a 100-byte payload
// gives a 108-byte message.
QByteArray LocalSingleInstance::encode(const QStringList &params)
{
    QByteArray payload;
    {
        QDataStream s(&payload, QIODevice::WriteOnly);
        // decode reads with the same stream version. Both ends must agree on it, or the list will
        // not read back.
        s.setVersion(QDataStream::Qt_6_0);
        s << params;
    }
    QByteArray out(kMagic, 4);
    QDataStream s(&out, QIODevice::Append);
    s << quint32(payload.size());
    out += payload;
    return out;
}

bool LocalSingleInstance::decode(const QByteArray &buffer, QStringList &params, QString &error)
{
    error.clear();
    // Fewer than 8 bytes is not yet a header, so it counts as "more bytes needed" with no error.
    if (buffer.size() < 8)
        return false;
    if (!buffer.startsWith(QByteArrayView(kMagic, 4))) {
        error = u"not a hand-over message"_s;
        return false;
    }
    quint32 len = 0;
    {
        QDataStream s(buffer.mid(4, 4));
        s >> len;
    }
    // The length is checked before waiting for the rest, so an oversized claim is refused at once
    // instead of being buffered.
    if (len > quint32(kMaxMessageBytes)) {
        error = u"hand-over message too large"_s;
        return false;
    }
    if (buffer.size() < qsizetype(8 + len))
        return false;
    QDataStream s(buffer.mid(8, len));
    s.setVersion(QDataStream::Qt_6_0);
    s >> params;
    if (s.status() != QDataStream::Ok) {
        error = u"damaged hand-over message"_s;
        params.clear();
        return false;
    }
    return true;
}

bool LocalSingleInstance::becomePrimary()
{
    if (m_folder.isEmpty())
        return true; // nowhere to coordinate: run as the only instance
    m_lock = std::make_unique<QLockFile>(lockPath());
    m_lock->setStaleLockTime(0); // only a lock whose process is gone is stale, however old it is
    // A zero timeout returns at once. Only LockFailedError means that another live process holds
    // the lock.
    if (!m_lock->tryLock(0)) {
        if (m_lock->error() == QLockFile::LockFailedError)
            return false;
        qWarning("Single instance: cannot create %s; running without the check", qUtf8Printable(lockPath()));
        return true;
    }
    // This runs only after the lock is held, so the socket removed cannot belong to a running
    // instance.
    QLocalServer::removeServer(socketPath()); // a socket file left by a killed instance
    // UserAccessOption limits connections to this user.
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    m_server.setMaxPendingConnections(16);
    if (!m_server.listen(socketPath()))
        qWarning("Single instance: cannot listen on %s: %s", qUtf8Printable(socketPath()),
            qUtf8Printable(m_server.errorString()));
    return true;
}

bool LocalSingleInstance::sendToPrimary(const QStringList &params)
{
    const QByteArray message = encode(params);
    // The same limit decode enforces, including its 8 header bytes, is checked before connecting.
    if (message.size() > kMaxMessageBytes + 8) {
        qWarning("Single instance: parameters too long to hand over");
        return false;
    }
    QDeadlineTimer deadline(kTimeoutMs);
    QLocalSocket socket;
    // The running instance may still be starting: it takes the lock before it listens.
    while (true) {
        // Each attempt waits up to 500 ms and then pauses 100 ms. The loop ends at the overall
        // kTimeoutMs deadline.
        socket.connectToServer(socketPath());
        if (socket.waitForConnected(500))
            break;
        if (deadline.hasExpired())
            return false;
        QThread::msleep(100);
    }
    socket.write(message);
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(int(deadline.remainingTime())))
            return false;
    }
    while (socket.bytesAvailable() < 1) {
        // The wait is at least 1 ms, so an expired deadline is never passed as 0 or as -1, which
        // would wait without end.
        if (!socket.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime()))))
            return false;
    }
    char ack = 0;
    // Only the acknowledgement byte counts as success. A closed connection or any other byte gives
    // false.
    return socket.read(&ack, 1) == 1 && ack == kAck;
}

void LocalSingleInstance::onNewConnection()
{
    while (QLocalSocket *c = m_server.nextPendingConnection()) {
        // Each connection gets its own buffer, shared with its readyRead handler so that partial
        // reads add up.
        auto buffer = std::make_shared<QByteArray>();
        // A client that does not finish in time is dropped.
        QTimer::singleShot(kTimeoutMs, c, [c] { c->abort(); });
        connect(c, &QLocalSocket::disconnected, c, &QObject::deleteLater);
        connect(c, &QLocalSocket::readyRead, this, [this, c, buffer] {
            buffer->append(c->readAll());
            QStringList params;
            QString error;
            if (decode(*buffer, params, error)) {
                c->write(&kAck, 1);
                c->flush();
                c->disconnectFromServer();
                QPointer<LocalSingleInstance> self(this);
                // onReceived runs after this slot has returned, and not at all if the object was
                // destroyed in the meantime.
                QTimer::singleShot(0, this, [self, params] {
                    if (self && self->onReceived)
                        self->onReceived(params);
                });
                return;
            }
            // An incomplete message without an error keeps the connection open for more bytes,
            // unless it has already passed the size limit.
            if (!error.isEmpty() || buffer->size() > kMaxMessageBytes + 8) {
                qWarning("Single instance: %s", qUtf8Printable(error.isEmpty() ? u"message too large"_s : error));
                c->abort();
            }
        });
    }
}
