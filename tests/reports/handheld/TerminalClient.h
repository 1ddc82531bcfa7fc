#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace lumora::test {

// A port nobody listens on at the moment.
inline quint16 FreePort()
{
    QTcpServer probe;
    EXPECT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    return probe.serverPort();
}

// A handheld terminal: connects, sends its bytes, and is done once the server closed the
// connection (the event loop runs meanwhile, so a server on this thread serves it). One connecting
// from another loopback address (127.0.0.2 and up) stands for a terminal behind another address.
class Terminal {
public:
    explicit Terminal(quint16 port, const QString& from = QString())
    {
        // Reusable, so that the port it leaves waiting after it closed does not keep a later
        // server off that port on every address.
        if (!from.isEmpty()) {
            EXPECT_TRUE(m_socket.bind(QHostAddress(from), 0, QAbstractSocket::ReuseAddressHint)) << m_socket.errorString().toStdString();
        }
        m_socket.connectToHost(QHostAddress::LocalHost, port);
        EXPECT_TRUE(m_socket.waitForConnected(3000)) << m_socket.errorString().toStdString();
    }
    void send(const QByteArray& bytes)
    {
        m_socket.write(bytes);
        m_socket.flush();
    }
    bool closedByServer(int timeoutMs = 3000)
    {
        return QTest::qWaitFor([this] { return closed(); }, timeoutMs);
    }
    bool closed() const { return m_socket.state() == QAbstractSocket::UnconnectedState; }
    void leave() { m_socket.disconnectFromHost(); }

private:
    QTcpSocket m_socket;
};

} // namespace lumora::test
