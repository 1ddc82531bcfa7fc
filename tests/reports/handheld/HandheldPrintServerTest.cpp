#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>

#include "reports/handheld/HandheldPrintServer.h"
#include "tests/reports/handheld/TerminalClient.h"

using namespace lumora;
using namespace lumora::reports;

namespace {

// A server on the test's thread that records what it handled and refused.
class HandheldPrintServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        server = std::make_unique<HandheldPrintServer>([this](const QString& line) { handled << line; },
                                                       [this](PdaRefusal refusal, const QString&) { refused.push_back(refusal); },
                                                       nullptr, 300);
        QString error;
        ASSERT_TRUE(server->start(QStringLiteral("127.0.0.1"), QString::number(test::FreePort()), &error)) << error.toStdString();
    }

    std::unique_ptr<HandheldPrintServer> server;
    QStringList handled;
    std::vector<PdaRefusal> refused;
};

TEST_F(HandheldPrintServerTest, TakesOneLinePerConnectionAndClosesIt)
{
    test::Terminal terminal(server->serverPort());
    terminal.send(QByteArray("2CK-0001\r\n3CK-0002\r\n"));
    EXPECT_TRUE(terminal.closedByServer());
    EXPECT_EQ(handled, QStringList{QStringLiteral("2CK-0001")});
    EXPECT_TRUE(refused.empty());
}

TEST_F(HandheldPrintServerTest, ALineSentInPiecesIsOneRequest)
{
    test::Terminal terminal(server->serverPort());
    for (const char* piece : {"2CK", "-00", "01\r", "\n"}) {
        terminal.send(QByteArray(piece));
        QTest::qWait(20);
    }
    EXPECT_TRUE(terminal.closedByServer());
    EXPECT_EQ(handled, QStringList{QStringLiteral("2CK-0001")});
}

struct Refused {
    const char* name;
    QByteArray bytes;
    PdaRefusal refusal;
};

class HandheldRefusalTest : public HandheldPrintServerTest, public ::testing::WithParamInterface<Refused> {};

// Each faulty request is refused, logged once and closed; nothing of it is handled.
TEST_P(HandheldRefusalTest, RefusedLoggedAndClosed)
{
    test::Terminal terminal(server->serverPort());
    terminal.send(GetParam().bytes);
    EXPECT_TRUE(terminal.closedByServer());
    EXPECT_TRUE(handled.isEmpty()) << handled.join(u'|').toStdString();
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused.front(), GetParam().refusal);
}

INSTANTIATE_TEST_SUITE_P(Cases, HandheldRefusalTest,
                         ::testing::Values(Refused{"Long", QByteArray(300, '2') + "\r\n", PdaRefusal::TooLong},
                                           Refused{"LongWithoutLineEnd", QByteArray(4000, '2'), PdaRefusal::TooLong},
                                           Refused{"ControlCharacter", QByteArray("2CK\x02" "01\r\n"), PdaRefusal::ControlCharacter},
                                           Refused{"LfOnly", QByteArray("2CK-0001\n"), PdaRefusal::ControlCharacter},
                                           Refused{"NotGbk", QByteArray("2\x81\x20\r\n"), PdaRefusal::NotGbk},
                                           Refused{"NoLineEnd", QByteArray("2CK-0001"), PdaRefusal::NoLineEnd}),
                         [](const ::testing::TestParamInfo<Refused>& info) { return std::string(info.param.name); });

// The deadline runs from the connection: bytes that keep coming do not extend it.
TEST_F(HandheldPrintServerTest, ASlowTerminalIsRefusedAtTheDeadline)
{
    test::Terminal terminal(server->serverPort());
    QElapsedTimer clock;
    clock.start();
    bool closed = false;
    for (int i = 0; i < 20 && !closed; ++i) {
        terminal.send(QByteArray("2"));
        closed = terminal.closedByServer(50);
    }
    EXPECT_TRUE(closed || terminal.closedByServer());
    EXPECT_GE(clock.elapsed(), 280);
    EXPECT_LT(clock.elapsed(), 900);
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused.front(), PdaRefusal::NoLineEnd);
    EXPECT_TRUE(handled.isEmpty());
}

// A terminal that only connects and leaves is no request; one that leaves in the middle of its
// line is refused.
TEST_F(HandheldPrintServerTest, LeavingBeforeTheLineEnds)
{
    {
        test::Terminal probe(server->serverPort());
    }
    {
        test::Terminal halfway(server->serverPort());
        halfway.send(QByteArray("2CK-00"));
        QTest::qWait(50);
    }
    EXPECT_TRUE(QTest::qWaitFor([this] { return !refused.empty(); }, 2000));
    QTest::qWait(400);
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused.front(), PdaRefusal::NoLineEnd);
    EXPECT_TRUE(handled.isEmpty());
}

// A handler that runs an event loop of its own (a printer dialog, a message box) does not let the
// next request in before it returns: the lines wait and are handled in turn.
TEST_F(HandheldPrintServerTest, HandlesOneLineAtATime)
{
    int running = 0;
    int mostAtOnce = 0;
    server = std::make_unique<HandheldPrintServer>(
        [&](const QString& line) {
            mostAtOnce = std::max(mostAtOnce, ++running);
            QTest::qWait(30);
            handled << line;
            --running;
        },
        [this](PdaRefusal refusal, const QString&) { refused.push_back(refusal); });
    QString error;
    ASSERT_TRUE(server->start(QStringLiteral("127.0.0.1"), QString::number(test::FreePort()), &error)) << error.toStdString();
    std::vector<std::unique_ptr<test::Terminal>> terminals;
    QStringList sent;
    for (int i = 0; i < 8; ++i) {
        terminals.push_back(std::make_unique<test::Terminal>(server->serverPort()));
        sent << QStringLiteral("2CK-%1").arg(i);
    }
    for (int i = 0; i < 8; ++i)
        terminals[i]->send(sent[i].toLatin1() + "\r\n");
    EXPECT_TRUE(QTest::qWaitFor([&] { return handled.size() == 8; }, 5000));
    EXPECT_EQ(mostAtOnce, 1);
    QStringList sorted = handled;
    sorted.sort();
    EXPECT_EQ(sorted, sent);
    EXPECT_TRUE(refused.empty());
}

// A flood of idle connections: no more than eight are held from one address and 64 in all; the
// rest are closed at once, each run of them reported once. A terminal is still answered at once,
// and a connection that goes away gives its place back.
TEST_F(HandheldPrintServerTest, AFloodOfIdleConnectionsIsCapped)
{
    std::vector<std::pair<PdaRefusal, QString>> refusals;
    server = std::make_unique<HandheldPrintServer>([this](const QString& line) { handled << line; },
                                                   [&](PdaRefusal refusal, const QString& peer) { refusals.emplace_back(refusal, peer); });
    QString error;
    ASSERT_TRUE(server->start(QStringLiteral("127.0.0.1"), QString::number(test::FreePort()), &error)) << error.toStdString();
    const quint16 port = server->serverPort();
    std::vector<std::unique_ptr<QTcpSocket>> idle;
    const auto connectFrom = [&](const QString& address, int count) {
        for (int i = 0; i < count; ++i) {
            auto socket = std::make_unique<QTcpSocket>();
            EXPECT_TRUE(socket->bind(QHostAddress(address))) << socket->errorString().toStdString();
            socket->connectToHost(QHostAddress::LocalHost, port);
            idle.push_back(std::move(socket));
        }
    };
    const auto closedOnes = [&] {
        return int(std::count_if(idle.begin(), idle.end(),
                                 [](const auto& socket) { return socket->state() == QAbstractSocket::UnconnectedState; }));
    };
    const auto settle = [&](int expectedClosed) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return closedOnes() == expectedClosed; }, 3000)) << closedOnes();
        QTest::qWait(100);
        EXPECT_EQ(closedOnes(), expectedClosed);
    };

    connectFrom(QStringLiteral("127.0.0.2"), 40);
    settle(32);
    ASSERT_EQ(refusals.size(), 1u);
    EXPECT_EQ(refusals.front().first, PdaRefusal::TooManyConnections);
    EXPECT_EQ(refusals.front().second, QStringLiteral("127.0.0.2"));

    QElapsedTimer clock;
    clock.start();
    test::Terminal terminal(port);
    terminal.send(QByteArray("2CK-0001\r\n"));
    EXPECT_TRUE(terminal.closedByServer(1000));
    EXPECT_LT(clock.elapsed(), 1000);
    EXPECT_TRUE(QTest::qWaitFor([this] { return !handled.isEmpty(); }, 1000));
    EXPECT_EQ(handled, QStringList{QStringLiteral("2CK-0001")});

    // Eight more addresses of eight each: 64 places in all, eight of them taken already.
    for (int host = 3; host <= 10; ++host)
        connectFrom(QStringLiteral("127.0.0.%1").arg(host), 8);
    settle(32 + 8);
    ASSERT_EQ(refusals.size(), 2u) << "a new run after the terminal was served";
    EXPECT_EQ(refusals.back().first, PdaRefusal::TooManyConnections);

    const auto held = std::find_if(idle.begin(), idle.end(), [](const auto& socket) { return socket->state() == QAbstractSocket::ConnectedState; });
    ASSERT_NE(held, idle.end());
    (*held)->disconnectFromHost();
    QTest::qWait(200);
    const int closedBefore = closedOnes();
    connectFrom(QStringLiteral("127.0.0.11"), 2);
    settle(closedBefore + 1);
    EXPECT_TRUE(handled.size() == 1 && refusals.size() == 3u);
}

TEST(HandheldPrintServerStartTest, AddressesAndPortsThatCannotBeUsed)
{
    HandheldPrintServer server([](const QString&) {}, [](PdaRefusal, const QString&) {});
    QTcpServer taken;
    ASSERT_TRUE(taken.listen(QHostAddress::LocalHost, 0));
    const struct {
        const char* address;
        QString port;
    } cases[] = {
        {"127.0.0.1", QString::number(taken.serverPort())}, // in use
        {"127.0.0.1", QStringLiteral("70000")},
        {"127.0.0.1", QStringLiteral("0")},
        {"127.0.0.1", QStringLiteral("port")},
        {"not an address", QStringLiteral("9201")},
        {"192.0.2.77", QString::number(test::FreePort())}, // not an address of this machine
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.address) + " " + c.port.toStdString());
        QString error;
        EXPECT_FALSE(server.start(QLatin1String(c.address), c.port, &error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_FALSE(server.isListening());
    }
    QString error;
    ASSERT_TRUE(server.start(QStringLiteral("0.0.0.0"), QString::number(test::FreePort()), &error)) << error.toStdString();
    EXPECT_TRUE(server.isListening());
    EXPECT_FALSE(server.start(QStringLiteral("127.0.0.1"), QString::number(taken.serverPort()), &error));
    EXPECT_FALSE(server.isListening()) << "a failed start leaves the server stopped";
}

} // namespace
