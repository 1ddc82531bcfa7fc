#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "reports/handheld/PdaRequest.h"

class QTcpServer;
class QTcpSocket;

namespace lumora::reports {

enum class PdaRefusal { TooLong, ControlCharacter, NoLineEnd, NotGbk, TooManyConnections };

// Places for connections held open at once, in all and from one address: idle ones cannot starve
// the terminals, and one address cannot take every place.
constexpr int kPdaMaxConnections = 64;
constexpr int kPdaMaxConnectionsPerAddress = 8;
// Connections that came while every place they could take was held by connections still within
// their time to send: they wait for a place, as many again, in all and from one address.
constexpr int kPdaMaxWaiting = kPdaMaxConnections;
constexpr int kPdaMaxWaitingPerAddress = kPdaMaxConnectionsPerAddress;
// A terminal sends its line as soon as it is connected: a connection that has sent nothing by
// then is closed, without a log line, as it holds no request. Until then it is never closed to
// make room for another.
constexpr int kPdaSilentTimeoutMs = 2000;
// Addresses logged in one run of connections closed for want of places: a flood from many
// addresses cannot flood the log. An address refused while it holds no place is logged beyond them.
constexpr int kPdaReportedAddresses = 16;

// The text a refusal is logged with, translated.
QString PdaRefusalText(PdaRefusal refusal);

// The TCP server of the handheld terminals, on the thread that owns it (the user-interface
// thread): each connection delivers one request line, then is closed; nothing is sent back. The
// lines are handled one at a time in the order they were completed, also when the handling runs
// an event loop of its own (a modal box, a printer dialog) during which further lines arrive.
// What a connection has sent is read before it is judged, so a complete line is always served,
// placed or not. A connection beyond the limits takes the place of one that has had its time to
// send (the silent deadline) and has not ended its line, or, as it arrives, of one still within its
// time whose address holds more places than its own (places held and waiting, itself included):
// of the busiest address among those (most places held and waiting; of equals, the one holding the
// oldest), its oldest that has sent nothing, else its oldest. A connection within its time thus
// keeps its place against newcomers of its own and of busier addresses only. When no place can be
// taken so, it waits for a place (its line is served if it comes meanwhile), the oldest waiting
// first as places come free or their holders' time passes; when the waiting places are taken too,
// it is refused. Each address closed so is reported once a run (a run ends when a connection finds
// its place free), at most kPdaReportedAddresses of them; a refused address that held no place is
// always reported.
class HandheldPrintServer : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(const QString& line)>;
    using Refused = std::function<void(PdaRefusal refusal, const QString& peer)>;

    HandheldPrintServer(Handler handle, Refused refused, QObject* parent = nullptr, int lineTimeoutMs = kPdaLineTimeoutMs,
                        int silentTimeoutMs = kPdaSilentTimeoutMs);
    ~HandheldPrintServer() override;

    // Stops a running server, then listens on the address and port; false with the reason (an
    // address or port that is not one, or cannot be bound), the server then stopped.
    bool start(const QString& address, const QString& port, QString* error);
    void stop();
    bool isListening() const;
    quint16 serverPort() const;
    int lineTimeoutMs() const { return m_lineTimeoutMs; }
    // Connections open now, waiting for their lines.
    int connections() const { return int(m_held.size()); }
    // Of them, those waiting for a place.
    int waitingForPlaces() const;

private:
    // An open connection, oldest first, with the bytes it has sent so far.
    struct Held {
        QTcpSocket* socket;
        QString peer;
        std::shared_ptr<const QByteArray> received;
        QElapsedTimer age;
        bool waiting = false;
    };

    void accept();
    // Takes in the bytes the system holds for the connection now, without waiting for the event
    // loop to deliver them.
    void readNow(QTcpSocket* socket);
    // Reads what the connection has sent: a complete line is handled, a faulty one refused.
    void receive(QTcpSocket* socket, QByteArray& received);
    std::vector<Held>::iterator heldOf(const QTcpSocket* socket);
    // Connections holding a place, in all or of the address.
    int placed(const QString& peer = QString()) const;
    int waiting(const QString& peer) const;
    bool fits(const QString& peer) const;
    // Connections open per address, holding places or waiting for them.
    QHash<QString, int> holdings() const;
    // Gives the connection a place, taking one back where none is free: from a connection that has
    // had its time, or, for one `arriving`, from a busier address; false when none may be taken.
    bool makeRoom(QTcpSocket* newcomer, const QString& peer, bool arriving);
    // The waiting connections, oldest first, take the places there are for them.
    void admitWaiting();
    void admitWaitingLater();
    void reportClosedForRoom(const QString& peer);
    // At either deadline a connection that has sent nothing is closed quietly, as it holds no
    // request; at the line deadline one that has sent part of a line is refused.
    void deadlinePassed(QTcpSocket* socket, const QByteArray& received, bool lineDeadline);
    void refuse(QTcpSocket* socket, PdaRefusal refusal);
    // The connection is done with: its place is given back.
    void finish(QTcpSocket* socket);
    void handleInTurn(const QString& line);
    void drain();

    Handler m_handle;
    Refused m_refused;
    int m_lineTimeoutMs;
    int m_silentTimeoutMs;
    QTcpServer* m_server;
    std::deque<QString> m_waiting;
    bool m_handling = false;
    bool m_drainPending = false;
    bool m_admitPending = false;
    std::vector<Held> m_held;
    QSet<QString> m_reportedThisRun;
};

} // namespace lumora::reports
