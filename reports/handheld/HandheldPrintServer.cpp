#include "reports/handheld/HandheldPrintServer.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <QScopeGuard>

#include <algorithm>
#include <memory>

#include "framework/translation/Translate.h"

namespace lumora::reports {

QString PdaRefusalText(PdaRefusal refusal)
{
    switch (refusal) {
    case PdaRefusal::TooLong:
        return Translate("拒绝请求：超过256字节");
    case PdaRefusal::ControlCharacter:
        return Translate("拒绝请求：含有控制字符");
    case PdaRefusal::NoLineEnd:
        return Translate("拒绝请求：5秒内未收到回车换行");
    case PdaRefusal::NotGbk:
        return Translate("拒绝请求：不是GBK文本");
    case PdaRefusal::TooManyConnections:
        return Translate("拒绝连接：同时打开的连接过多");
    }
    return {};
}

HandheldPrintServer::HandheldPrintServer(Handler handle, Refused refused, QObject* parent, int lineTimeoutMs, int silentTimeoutMs)
    : QObject(parent)
    , m_handle(std::move(handle))
    , m_refused(std::move(refused))
    , m_lineTimeoutMs(lineTimeoutMs)
    , m_silentTimeoutMs(silentTimeoutMs)
    , m_server(new QTcpServer(this))
{
    connect(m_server, &QTcpServer::newConnection, this, &HandheldPrintServer::accept);
}

HandheldPrintServer::~HandheldPrintServer()
{
    // The open connections go first, silently: closing them later, as children, would signal a
    // server already taken apart.
    for (QTcpSocket* socket : findChildren<QTcpSocket*>(Qt::FindDirectChildrenOnly)) {
        socket->disconnect();
        delete socket;
    }
}

bool HandheldPrintServer::start(const QString& address, const QString& port, QString* error)
{
    stop();
    const QString host = address.trimmed();
    QHostAddress bound = host == QLatin1String("0.0.0.0") ? QHostAddress(QHostAddress::AnyIPv4) : QHostAddress(host);
    if (bound.isNull()) {
        if (error)
            *error = Translate("无效的IP地址") + Translate("：") + address;
        return false;
    }
    bool number = false;
    const uint value = port.trimmed().toUInt(&number);
    if (!number || value == 0 || value > 65535) {
        if (error)
            *error = Translate("无效的端口") + Translate("：") + port;
        return false;
    }
    if (!m_server->listen(bound, quint16(value))) {
        if (error)
            *error = m_server->errorString();
        return false;
    }
    return true;
}

void HandheldPrintServer::stop()
{
    if (m_server->isListening())
        m_server->close();
}

bool HandheldPrintServer::isListening() const { return m_server->isListening(); }

quint16 HandheldPrintServer::serverPort() const { return m_server->serverPort(); }

namespace {

// A connection is finished once its line was taken or refused; later signals of it do nothing.
bool finished(const QTcpSocket* socket) { return socket->property("finished").toBool(); }

const char* const kPeer = "peer";

} // namespace

void HandheldPrintServer::finish(QTcpSocket* socket)
{
    socket->setProperty("finished", true);
    socket->deleteLater();
    const auto held = heldOf(socket);
    if (held == m_held.end())
        return;
    const bool gavePlace = !held->waiting;
    m_held.erase(held);
    if (gavePlace)
        admitWaitingLater();
}

std::vector<HandheldPrintServer::Held>::iterator HandheldPrintServer::heldOf(const QTcpSocket* socket)
{
    return std::find_if(m_held.begin(), m_held.end(), [socket](const Held& held) { return held.socket == socket; });
}

int HandheldPrintServer::waitingForPlaces() const
{
    return int(std::count_if(m_held.begin(), m_held.end(), [](const Held& held) { return held.waiting; }));
}

int HandheldPrintServer::placed(const QString& peer) const
{
    return int(std::count_if(m_held.begin(), m_held.end(),
                             [&peer](const Held& held) { return !held.waiting && (peer.isNull() || held.peer == peer); }));
}

int HandheldPrintServer::waiting(const QString& peer) const
{
    return int(std::count_if(m_held.begin(), m_held.end(), [&peer](const Held& held) { return held.waiting && held.peer == peer; }));
}

bool HandheldPrintServer::fits(const QString& peer) const
{
    return placed() < kPdaMaxConnections && placed(peer) < kPdaMaxConnectionsPerAddress;
}

void HandheldPrintServer::accept()
{
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        const QString peer = socket->peerAddress().toString();
        socket->setProperty(kPeer, peer);
        socket->setParent(this);
        auto received = std::make_shared<QByteArray>();
        // Judged below, once what it sent is read: until then it holds no place.
        m_held.push_back({socket, peer, received, QElapsedTimer(), true});
        m_held.back().age.start();
        auto* deadline = new QTimer(socket);
        deadline->setSingleShot(true);
        // A coarse timer may fire up to 5% early: a terminal is given its whole five seconds.
        deadline->setTimerType(Qt::PreciseTimer);
        // The deadline runs from the connection, so a line trickled in slowly is refused as well.
        connect(deadline, &QTimer::timeout, socket, [this, socket, received] { deadlinePassed(socket, *received, true); });
        auto* silence = new QTimer(socket);
        silence->setSingleShot(true);
        // Precise as well: it is also the moment the connection may give its place to another.
        silence->setTimerType(Qt::PreciseTimer);
        connect(silence, &QTimer::timeout, socket, [this, socket, received] { deadlinePassed(socket, *received, false); });
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket, received] { receive(socket, *received); });
        connect(socket, &QTcpSocket::disconnected, socket, [this, socket, received] {
            if (finished(socket))
                return;
            receive(socket, *received);
            if (finished(socket))
                return;
            // A terminal that sent part of a line and went away; a bare probe of the port is no request.
            if (received->isEmpty())
                finish(socket);
            else
                refuse(socket, PdaRefusal::NoLineEnd);
        });
        deadline->start(m_lineTimeoutMs);
        silence->start(m_silentTimeoutMs);
        // Judged only after what it sent is read: a terminal that sent its line is served, however
        // many places are taken.
        readNow(socket);
        if (finished(socket))
            continue;
        if (fits(peer)) {
            heldOf(socket)->waiting = false;
            m_reportedThisRun.clear();
            continue;
        }
        if (makeRoom(socket, peer, true))
            continue;
        // Counted among the waiting already.
        if (waitingForPlaces() <= kPdaMaxWaiting && waiting(peer) <= kPdaMaxWaitingPerAddress)
            continue;
        const bool holdsNoPlace = holdings().value(peer) == 1;
        finish(socket);
        socket->abort();
        // An address refused while it holds no place is always logged: a terminal shut out must be
        // found in the log, however many flooding addresses were reported before it.
        if (holdsNoPlace) {
            if (m_refused)
                m_refused(PdaRefusal::TooManyConnections, peer);
        } else {
            reportClosedForRoom(peer);
        }
    }
}

void HandheldPrintServer::readNow(QTcpSocket* socket)
{
    // A wait of no time reads what has arrived and signals it, as the event loop would.
    if (!finished(socket) && socket->state() == QAbstractSocket::ConnectedState)
        socket->waitForReadyRead(0);
}

QHash<QString, int> HandheldPrintServer::holdings() const
{
    QHash<QString, int> counts;
    for (const Held& held : m_held)
        ++counts[held.peer];
    return counts;
}

bool HandheldPrintServer::makeRoom(QTcpSocket* newcomer, const QString& peer, bool arriving)
{
    while (!fits(peer)) {
        const QHash<QString, int> holding = holdings();
        const bool ownFull = placed(peer) >= kPdaMaxConnectionsPerAddress;
        const auto holder = [&](const Held& held) {
            if (held.waiting || held.socket == newcomer)
                return false;
            const bool hadItsTime = held.age.elapsed() >= m_silentTimeoutMs;
            // A place of the newcomer's own address is what it lacks when that address is full.
            if (ownFull)
                return hadItsTime && held.peer == peer;
            // Within its time a connection keeps its place against those waiting and against a
            // newcomer of its own or a busier address; a flood from many addresses would otherwise
            // shut out a terminal of another one that holds fewer.
            return hadItsTime || (arriving && holding.value(held.peer) > holding.value(peer));
        };
        // Iterated oldest first: of addresses holding as many, the one with the oldest connection.
        QString busiest;
        int most = 0;
        for (const Held& held : m_held) {
            const int count = holder(held) ? holding.value(held.peer) : 0;
            if (count > most) {
                most = count;
                busiest = held.peer;
            }
        }
        if (most == 0)
            return false;
        std::vector<QTcpSocket*> ofBusiest;
        for (const Held& held : m_held)
            if (held.socket != newcomer && held.peer == busiest)
                ofBusiest.push_back(held.socket);
        // Lines that arrived meanwhile are served before a place is taken back; the places held
        // are counted again then.
        const std::size_t before = m_held.size();
        for (QTcpSocket* socket : ofBusiest)
            readNow(socket);
        if (m_held.size() != before)
            continue;
        QTcpSocket* victim = nullptr;
        for (const Held& held : m_held) {
            if (held.peer != busiest || !holder(held))
                continue;
            if (held.received->isEmpty()) {
                victim = held.socket;
                break;
            }
            if (!victim)
                victim = held.socket;
        }
        // The places were counted with the same connections: the busiest still holds one it may
        // give. Should none be left, the newcomer waits rather than a place being freed twice.
        if (!victim)
            return false;
        finish(victim);
        victim->abort();
        reportClosedForRoom(busiest);
    }
    heldOf(newcomer)->waiting = false;
    return true;
}

void HandheldPrintServer::admitWaitingLater()
{
    if (m_admitPending)
        return;
    // From an event of the server's own: a place is given back inside the handling of another
    // connection, whose signals must not take places in turn.
    m_admitPending = true;
    QMetaObject::invokeMethod(this, &HandheldPrintServer::admitWaiting, Qt::QueuedConnection);
}

void HandheldPrintServer::admitWaiting()
{
    m_admitPending = false;
    std::vector<QTcpSocket*> waitingOnes;
    for (const Held& held : m_held)
        if (held.waiting)
            waitingOnes.push_back(held.socket);
    for (QTcpSocket* socket : waitingOnes) {
        if (finished(socket))
            continue;
        const QString peer = socket->property(kPeer).toString();
        if (fits(peer))
            heldOf(socket)->waiting = false;
        else
            makeRoom(socket, peer, false);
    }
}

void HandheldPrintServer::reportClosedForRoom(const QString& peer)
{
    if (m_reportedThisRun.contains(peer) || m_reportedThisRun.size() >= kPdaReportedAddresses)
        return;
    m_reportedThisRun.insert(peer);
    if (m_refused)
        m_refused(PdaRefusal::TooManyConnections, peer);
}

void HandheldPrintServer::deadlinePassed(QTcpSocket* socket, const QByteArray& received, bool lineDeadline)
{
    // A line that arrived with the deadline is still taken.
    readNow(socket);
    if (finished(socket))
        return;
    if (received.isEmpty()) {
        finish(socket);
        socket->abort();
    } else if (lineDeadline) {
        refuse(socket, PdaRefusal::NoLineEnd);
    } else {
        // Still in the middle of its line, it has had its time: its place may go to one waiting.
        admitWaitingLater();
    }
}

void HandheldPrintServer::receive(QTcpSocket* socket, QByteArray& received)
{
    if (finished(socket))
        return;
    received += socket->readAll();
    const PdaLine line = ReadPdaLine(received);
    switch (line.state) {
    case PdaLineState::Incomplete:
        return;
    case PdaLineState::TooLong:
        refuse(socket, PdaRefusal::TooLong);
        return;
    case PdaLineState::ControlCharacter:
        refuse(socket, PdaRefusal::ControlCharacter);
        return;
    case PdaLineState::Complete:
        break;
    }
    const std::optional<QString> text = DecodeGbk(line.line);
    if (!text) {
        refuse(socket, PdaRefusal::NotGbk);
        return;
    }
    finish(socket);
    socket->disconnectFromHost();
    handleInTurn(*text);
}

void HandheldPrintServer::refuse(QTcpSocket* socket, PdaRefusal refusal)
{
    if (finished(socket))
        return;
    finish(socket);
    const QString peer = socket->property(kPeer).toString();
    socket->abort();
    if (m_refused)
        m_refused(refusal, peer);
}

void HandheldPrintServer::handleInTurn(const QString& line)
{
    m_waiting.push_back(line);
    if (m_handling || m_drainPending)
        return;
    // Handled from an event of the server's own, never inside the signal of the connection, which
    // an event loop run by the handling may already have deleted.
    m_drainPending = true;
    QMetaObject::invokeMethod(this, &HandheldPrintServer::drain, Qt::QueuedConnection);
}

void HandheldPrintServer::drain()
{
    m_drainPending = false;
    if (m_handling)
        return;
    m_handling = true;
    const auto done = qScopeGuard([this] { m_handling = false; });
    while (!m_waiting.empty()) {
        const QString next = m_waiting.front();
        m_waiting.pop_front();
        if (m_handle)
            m_handle(next);
    }
}

} // namespace lumora::reports
