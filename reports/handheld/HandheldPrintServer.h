#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>

#include "reports/handheld/PdaRequest.h"

class QTcpServer;
class QTcpSocket;

namespace lumora::reports {

enum class PdaRefusal { TooLong, ControlCharacter, NoLineEnd, NotGbk, TooManyConnections };

// Connections held open at once, in all and from one address: idle ones cannot starve the
// terminals, and one address cannot take every place.
constexpr int kPdaMaxConnections = 64;
constexpr int kPdaMaxConnectionsPerAddress = 8;

// The text a refusal is logged with, translated.
QString PdaRefusalText(PdaRefusal refusal);

// The TCP server of the handheld terminals, on the thread that owns it (the user-interface
// thread): each connection delivers one request line, then is closed; nothing is sent back. The
// lines are handled one at a time in the order they were completed, also when the handling runs
// an event loop of its own (a modal box, a printer dialog) during which further lines arrive.
// A connection beyond the limits is closed at once; a run of them is reported once, with the
// address of the first.
class HandheldPrintServer : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(const QString& line)>;
    using Refused = std::function<void(PdaRefusal refusal, const QString& peer)>;

    HandheldPrintServer(Handler handle, Refused refused, QObject* parent = nullptr, int lineTimeoutMs = kPdaLineTimeoutMs);
    ~HandheldPrintServer() override;

    // Stops a running server, then listens on the address and port; false with the reason (an
    // address or port that is not one, or cannot be bound), the server then stopped.
    bool start(const QString& address, const QString& port, QString* error);
    void stop();
    bool isListening() const;
    quint16 serverPort() const;
    int lineTimeoutMs() const { return m_lineTimeoutMs; }

private:
    void accept();
    // Reads what the connection has sent: a complete line is handled, a faulty one refused.
    void receive(QTcpSocket* socket, QByteArray& received);
    void refuse(QTcpSocket* socket, PdaRefusal refusal);
    // The connection is done with: its place is given back.
    void finish(QTcpSocket* socket);
    void handleInTurn(const QString& line);
    void drain();

    Handler m_handle;
    Refused m_refused;
    int m_lineTimeoutMs;
    QTcpServer* m_server;
    std::deque<QString> m_waiting;
    bool m_handling = false;
    bool m_drainPending = false;
    int m_open = 0;
    QHash<QString, int> m_openByAddress;
    bool m_overflowReported = false;
};

} // namespace lumora::reports
