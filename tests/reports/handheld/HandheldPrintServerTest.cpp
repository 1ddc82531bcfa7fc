#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <deque>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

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

// A flood of idle connections, all within their time to send: no more than eight hold places from
// one address and 64 in all, as many again wait, and the newest beyond them are refused, each
// address logged once a run. A connection within its time is closed to make room only for a
// newcomer of an address that holds fewer, waiting ones included. A terminal is still answered at
// once, and a connection that goes away gives its place to one waiting.
TEST_F(HandheldPrintServerTest, AFloodOfIdleConnectionsIsCapped)
{
    std::vector<std::pair<PdaRefusal, QString>> refusals;
    // Deadlines that do not pass during the test: only the places close connections.
    server = std::make_unique<HandheldPrintServer>([this](const QString& line) { handled << line; },
                                                   [&](PdaRefusal refusal, const QString& peer) { refusals.emplace_back(refusal, peer); },
                                                   nullptr, 60000, 60000);
    QString error;
    ASSERT_TRUE(server->start(QStringLiteral("127.0.0.1"), QString::number(test::FreePort()), &error)) << error.toStdString();
    const quint16 port = server->serverPort();
    std::vector<std::unique_ptr<QTcpSocket>> idle;
    const auto connectFrom = [&](const QString& address, int count) {
        for (int i = 0; i < count; ++i) {
            auto socket = std::make_unique<QTcpSocket>();
            EXPECT_TRUE(socket->bind(QHostAddress(address), 0, QAbstractSocket::ReuseAddressHint)) << socket->errorString().toStdString();
            socket->connectToHost(QHostAddress::LocalHost, port);
            idle.push_back(std::move(socket));
            // Taken in one by one: the server sees them in the order they connected.
            QCoreApplication::processEvents();
        }
    };
    const auto closedOnes = [&] {
        QList<int> closed;
        for (int i = 0; i < int(idle.size()); ++i)
            if (idle[i]->state() == QAbstractSocket::UnconnectedState)
                closed << i;
        return closed;
    };
    const auto range = [](int from, int to) {
        QList<int> numbers;
        for (int i = from; i < to; ++i)
            numbers << i;
        return numbers;
    };
    const auto settle = [&](const QList<int>& expectedClosed) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return closedOnes().size() == expectedClosed.size(); }, 3000)) << closedOnes().size();
        QTest::qWait(100);
        EXPECT_EQ(closedOnes(), expectedClosed);
    };

    connectFrom(QStringLiteral("127.0.0.2"), 40);
    settle(range(2 * kPdaMaxConnectionsPerAddress, 40));
    EXPECT_EQ(server->connections(), 2 * kPdaMaxConnectionsPerAddress);
    EXPECT_EQ(server->waitingForPlaces(), kPdaMaxWaitingPerAddress);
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

    // Eight more addresses of eight each: seven take the 56 places left; the last one's eight, each
    // as it comes, take back the places of 127.0.0.2, which holds more with its waiting ones, its
    // oldest first, logged once in a new run. 127.0.0.2 keeps its eight waiting.
    for (int host = 3; host <= 10; ++host)
        connectFrom(QStringLiteral("127.0.0.%1").arg(host), 8);
    settle(range(0, 8) << range(16, 40));
    EXPECT_EQ(server->connections(), kPdaMaxConnections + kPdaMaxWaitingPerAddress);
    EXPECT_EQ(server->waitingForPlaces(), kPdaMaxWaitingPerAddress);
    ASSERT_EQ(refusals.size(), 2u) << "a new run after places were free again";
    EXPECT_EQ(refusals.back().second, QStringLiteral("127.0.0.2"));
    // A ninth of that address waits, as its own places are within their time; one more of
    // 127.0.0.2 finds its waiting places taken and no address holding more: refused, and not
    // logged again in the run.
    connectFrom(QStringLiteral("127.0.0.10"), 1);
    connectFrom(QStringLiteral("127.0.0.2"), 1);
    const int refusedOne = int(idle.size()) - 1;
    settle(range(0, 8) << range(16, 40) << refusedOne);
    EXPECT_EQ(server->waitingForPlaces(), kPdaMaxWaitingPerAddress + 1);
    EXPECT_EQ(refusals.size(), 2u);

    // A place given back goes to the oldest waiting connection whose address may take it, the
    // first waiting one of 127.0.0.2; the others keep waiting, as none takes a place within its
    // time once it waits.
    idle[40]->disconnectFromHost();
    EXPECT_TRUE(QTest::qWaitFor([&] { return server->waitingForPlaces() == kPdaMaxWaitingPerAddress; }, 3000));
    settle(range(0, 8) << range(16, 41) << refusedOne);
    EXPECT_EQ(server->connections(), kPdaMaxConnections + kPdaMaxWaitingPerAddress);
    EXPECT_TRUE(handled.size() == 1 && refusals.size() == 2u);
}

// Twelve terminals behind one gateway connect at once and send their lines at once, or a moment
// later, all within their time to send: every one is served, although only eight connections of
// one address hold places. None is closed to make room for another that came later.
TEST(HandheldOneAddressTest, TwelveTerminalsBehindOneAddressAreAllServed)
{
    for (const int delayMs : {0, 30, 50, 300}) {
        SCOPED_TRACE(delayMs);
        QStringList handled;
        std::vector<PdaRefusal> refused;
        HandheldPrintServer server([&](const QString& line) { handled << line; },
                                   [&](PdaRefusal refusal, const QString&) { refused.push_back(refusal); });
        QString error;
        ASSERT_TRUE(server.start(QStringLiteral("127.0.0.1"), QString::number(test::FreePort()), &error)) << error.toStdString();
        std::vector<std::unique_ptr<test::Terminal>> terminals;
        QStringList sent;
        for (int i = 0; i < 12; ++i) {
            terminals.push_back(std::make_unique<test::Terminal>(server.serverPort()));
            sent << QStringLiteral("31111PD%1").arg(i, 6, 10, QLatin1Char('0'));
        }
        if (delayMs > 0) {
            QTest::qWait(delayMs);
            EXPECT_EQ(server.connections(), 12);
            EXPECT_EQ(server.waitingForPlaces(), 12 - kPdaMaxConnectionsPerAddress);
        }
        for (int i = 0; i < 12; ++i)
            terminals[i]->send(sent[i].toLatin1() + "\r\n");
        EXPECT_TRUE(QTest::qWaitFor([&] { return handled.size() == 12; }, 3000)) << handled.join(u'|').toStdString();
        for (const auto& terminal : terminals)
            EXPECT_TRUE(terminal->closedByServer());
        QStringList sorted = handled;
        sorted.sort();
        EXPECT_EQ(sorted.join(u' ').toStdString(), sent.join(u' ').toStdString());
        EXPECT_TRUE(refused.empty());
    }
}

// Addresses 127.0.1.1 and up that keep opening connections to the port and send nothing, about
// `perSecond` in all, each closing its older ones as it opens new ones; on a thread of their own, as
// machines on the network are.
class SilentFlood {
public:
    SilentFlood(quint16 port, int addresses, int perSecond)
        : m_thread([this, port, addresses, perSecond] { run(port, addresses, perSecond); })
    {
    }
    ~SilentFlood()
    {
        m_stop = true;
        m_thread.join();
    }
    SilentFlood(const SilentFlood&) = delete;
    SilentFlood& operator=(const SilentFlood&) = delete;

private:
    void run(quint16 port, int addresses, int perSecond)
    {
        // More than an address may hold or wait with, so that every place and waiting place is taken.
        constexpr std::size_t kOpenPerAddress = 2 * kPdaMaxConnectionsPerAddress;
        std::vector<std::deque<int>> open(static_cast<std::size_t>(addresses));
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const auto round = std::chrono::microseconds(1000000LL * addresses / perSecond);
        auto next = std::chrono::steady_clock::now();
        while (!m_stop) {
            for (int a = 0; a < addresses; ++a) {
                const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
                if (fd < 0)
                    continue;
                sockaddr_in from{};
                from.sin_family = AF_INET;
                from.sin_addr.s_addr = htonl((127u << 24) | (1u << 8) | unsigned(a + 1));
                ::bind(fd, reinterpret_cast<const sockaddr*>(&from), sizeof from);
                ::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to);
                std::deque<int>& mine = open[std::size_t(a)];
                mine.push_back(fd);
                if (mine.size() > kOpenPerAddress) {
                    ::close(mine.front());
                    mine.pop_front();
                }
            }
            // Behind on a busy machine: on from now rather than in a burst.
            next = std::max(next + round, std::chrono::steady_clock::now());
            std::this_thread::sleep_until(next);
        }
        for (const std::deque<int>& mine : open)
            for (const int fd : mine)
                ::close(fd);
    }

    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// Forty addresses flood the server with connections that send nothing, every place and waiting
// place taken by connections within their time to send. A terminal of another address whose line
// comes 50 ms after it connected takes back a place of the busiest address and is served, every
// time; none of the flood's connections can take its place back, its address holding fewer.
TEST(HandheldFloodTest, ATerminalWhoseLineComesLateIsServedBesideAFlood)
{
    QStringList handled;
    QStringList refusedPeers;
    HandheldPrintServer server([&](const QString& line) { handled << line; },
                               [&](PdaRefusal, const QString& peer) { refusedPeers << peer; });
    QString error;
    ASSERT_TRUE(server.start(QStringLiteral("127.0.0.1"), QString::number(test::FreePort()), &error)) << error.toStdString();
    SilentFlood flood(server.serverPort(), 40, 2000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.waitingForPlaces() == kPdaMaxWaiting; }, 5000)) << server.waitingForPlaces();
    const QString terminalAddress = QStringLiteral("127.0.0.2");
    QStringList sent;
    for (int attempt = 1; attempt <= 6; ++attempt) {
        SCOPED_TRACE(attempt);
        sent << QStringLiteral("31111PD%1").arg(attempt, 6, 10, QLatin1Char('0'));
        QTcpSocket terminal;
        ASSERT_TRUE(terminal.bind(QHostAddress(terminalAddress), 0, QAbstractSocket::ReuseAddressHint))
            << terminal.errorString().toStdString();
        // Connected while the server's loop runs, as it takes the connection in.
        terminal.connectToHost(QHostAddress::LocalHost, server.serverPort());
        ASSERT_TRUE(QTest::qWaitFor([&] { return terminal.state() == QAbstractSocket::ConnectedState; }, 5000));
        QTest::qWait(50);
        terminal.write(sent.back().toLatin1() + "\r\n");
        terminal.flush();
        EXPECT_TRUE(QTest::qWaitFor([&] { return terminal.state() == QAbstractSocket::UnconnectedState; }, 5000));
        EXPECT_TRUE(QTest::qWaitFor([&] { return handled.contains(sent.back()); }, 1000)) << handled.join(u'|').toStdString();
    }
    EXPECT_EQ(handled.join(u' ').toStdString(), sent.join(u' ').toStdString());
    EXPECT_FALSE(refusedPeers.contains(terminalAddress));
}

// A server whose deadlines do not pass during a test, recording the address of every refusal.
class HandheldPlacesTest : public ::testing::Test {
protected:
    void SetUp() override { startServer(60000); }
    // A server whose connections have `silentTimeoutMs` to send before they may give their places.
    void startServer(int silentTimeoutMs)
    {
        server = std::make_unique<HandheldPrintServer>([this](const QString& line) { handled << line; },
                                                       [this](PdaRefusal refusal, const QString& peer) {
                                                           EXPECT_EQ(refusal, PdaRefusal::TooManyConnections);
                                                           refusedPeers << peer;
                                                       },
                                                       nullptr, 60000, silentTimeoutMs);
        QString error;
        ASSERT_TRUE(server->start(QStringLiteral("127.0.0.1"), QString::number(test::FreePort()), &error)) << error.toStdString();
    }

    // A terminal from the address that sends nothing yet, taken in by the server before the next
    // one connects: the order of connecting is the order of age.
    test::Terminal& connectFrom(const QString& address)
    {
        terminals.push_back(std::make_unique<test::Terminal>(server->serverPort(), address));
        QCoreApplication::processEvents();
        return *terminals.back();
    }
    // Eight addresses from 127.0.0.2 on, eight connections each: every place is taken.
    void fillEveryPlace()
    {
        for (int host = 2; host <= 9; ++host)
            for (int i = 0; i < kPdaMaxConnectionsPerAddress; ++i)
                connectFrom(QStringLiteral("127.0.0.%1").arg(host));
        ASSERT_TRUE(QTest::qWaitFor([this] { return server->connections() == kPdaMaxConnections; }, 3000)) << server->connections();
    }
    QList<int> closedOnes() const
    {
        QList<int> closed;
        for (int i = 0; i < int(terminals.size()); ++i)
            if (terminals[i]->closed())
                closed << i;
        return closed;
    }

    std::unique_ptr<HandheldPrintServer> server;
    std::vector<std::unique_ptr<test::Terminal>> terminals;
    QStringList handled;
    QStringList refusedPeers;
};

// While eight addresses hold every place with idle connections within their time, a terminal of a
// ninth address is served: one that sent its line at once needs no place; one whose line comes
// later takes back the place of the oldest of the busiest address (of equals, the one holding the
// oldest), which is logged, and is served when its line comes.
TEST_F(HandheldPlacesTest, ANinthAddressIsServedWhileEightHoldEveryPlace)
{
    for (const bool sendsAtOnce : {true, false}) {
        SCOPED_TRACE(sendsAtOnce ? "line sent at once" : "line sent later");
        terminals.clear();
        handled.clear();
        refusedPeers.clear();
        ASSERT_TRUE(QTest::qWaitFor([this] { return server->connections() == 0; }, 3000));
        fillEveryPlace();
        if (HasFatalFailure())
            return;
        test::Terminal terminal(server->serverPort());
        const QList<int> closed = sendsAtOnce ? QList<int>{} : QList<int>{0};
        if (!sendsAtOnce) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return closedOnes() == closed; }, 3000));
            EXPECT_EQ(server->waitingForPlaces(), 0);
            QTest::qWait(100);
        }
        terminal.send(QByteArray("2CK-0001\r\n"));
        EXPECT_TRUE(terminal.closedByServer());
        EXPECT_TRUE(QTest::qWaitFor([this] { return !handled.isEmpty(); }, 3000));
        QTest::qWait(100);
        EXPECT_EQ(handled, QStringList{QStringLiteral("2CK-0001")});
        EXPECT_EQ(closedOnes(), closed);
        EXPECT_EQ(refusedPeers, sendsAtOnce ? QStringList{} : QStringList{QStringLiteral("127.0.0.2")});
        EXPECT_EQ(server->connections(), kPdaMaxConnections - int(closed.size()));
        EXPECT_EQ(server->waitingForPlaces(), 0);
    }
}

// A ninth connection of one address waits while the address's eight are within their time to
// send, also those in the middle of their lines. Once they have had their time, it takes the place
// of the oldest, logged; the others keep theirs and are served when their lines end, and so is
// the newcomer, which began its line while it waited.
TEST_F(HandheldPlacesTest, AnAddressBeyondItsPlacesWaitsUntilTheirTimeHasPassed)
{
    startServer(400);
    const QString gateway = QStringLiteral("127.0.0.2");
    for (int i = 0; i < kPdaMaxConnectionsPerAddress; ++i)
        connectFrom(gateway).send(QByteArray("2CK-%1").replace("%1", QByteArray::number(i)));
    ASSERT_TRUE(QTest::qWaitFor([this] { return server->connections() == kPdaMaxConnectionsPerAddress; }, 3000));
    test::Terminal& newcomer = connectFrom(gateway);
    newcomer.send(QByteArray("2CK-"));
    EXPECT_TRUE(QTest::qWaitFor([this] { return server->waitingForPlaces() == 1; }, 3000));
    QTest::qWait(150);
    EXPECT_EQ(closedOnes(), QList<int>{});
    EXPECT_EQ(refusedPeers, QStringList{});

    EXPECT_TRUE(terminals.front()->closedByServer(3000)) << "the oldest gives its place once it has had its time";
    QTest::qWait(100);
    EXPECT_EQ(closedOnes(), QList<int>{0});
    EXPECT_EQ(refusedPeers, QStringList{gateway});
    EXPECT_EQ(server->waitingForPlaces(), 0);

    QStringList sent;
    for (int i = 1; i < kPdaMaxConnectionsPerAddress; ++i) {
        terminals[i]->send(QByteArray("\r\n"));
        sent << QStringLiteral("2CK-%1").arg(i);
    }
    newcomer.send(QByteArray("9\r\n"));
    sent << QStringLiteral("2CK-9");
    EXPECT_TRUE(QTest::qWaitFor([&] { return handled.size() == sent.size(); }, 3000)) << handled.join(u'|').toStdString();
    handled.sort();
    EXPECT_EQ(handled.join(u' ').toStdString(), sent.join(u' ').toStdString());
}

// Every address whose connection was closed for want of places is logged, once a run and at most
// kPdaReportedAddresses of them; a connection that finds its place free ends the run. An address
// refused while it holds no place is logged however many were before it: a terminal shut out by a
// flood is found in the log.
TEST_F(HandheldPlacesTest, EveryAddressClosedForPlacesIsLoggedBounded)
{
    // 127.0.0.2 and up, then 127.0.1.2 and up.
    const auto host = [](int n) { return QStringLiteral("127.0.%1.%2").arg(n / 200).arg(n % 200 + 2); };
    // One idle connection from each of 64 addresses holds every place and one from each of 64 more
    // waits: no address holds more than another, so no place can be taken back.
    for (int n = 0; n < kPdaMaxConnections + kPdaMaxWaiting; ++n)
        connectFrom(host(n));
    ASSERT_TRUE(QTest::qWaitFor([this] { return server->waitingForPlaces() == kPdaMaxWaiting; }, 3000));
    // Twenty newcomers of twenty of those addresses are refused, the first kPdaReportedAddresses
    // of them logged; then twenty of addresses holding nothing, each logged.
    for (int n = 0; n < 20; ++n)
        connectFrom(host(n));
    for (int n = 150; n < 170; ++n)
        connectFrom(host(n));
    EXPECT_TRUE(QTest::qWaitFor([this] { return closedOnes().size() == 40; }, 3000)) << closedOnes().size();
    QStringList expected;
    for (int n = 0; n < kPdaReportedAddresses; ++n)
        expected << host(n);
    for (int n = 150; n < 170; ++n)
        expected << host(n);
    EXPECT_EQ(refusedPeers, expected);
    EXPECT_EQ(closedOnes().front(), kPdaMaxConnections + kPdaMaxWaiting);

    // The waiting ones go, then one holding a place: the next connection finds its place free,
    // which ends the run. Once every place and waiting place is taken again, a newcomer of an
    // address logged before is logged again.
    for (int i = kPdaMaxConnections; i < kPdaMaxConnections + kPdaMaxWaiting; ++i)
        terminals[i]->leave();
    terminals[40]->leave();
    ASSERT_TRUE(QTest::qWaitFor([this] { return server->connections() == kPdaMaxConnections - 1; }, 3000));
    for (int n = 200; n < 201 + kPdaMaxWaiting; ++n)
        connectFrom(host(n));
    ASSERT_TRUE(QTest::qWaitFor([this] { return server->waitingForPlaces() == kPdaMaxWaiting; }, 3000));
    connectFrom(host(1));
    EXPECT_TRUE(QTest::qWaitFor([this] { return terminals.back()->closed(); }, 3000));
    expected << host(1);
    EXPECT_EQ(refusedPeers, expected) << "a new run";
}

// A connection that has sent nothing by the short deadline is closed without a log line; one that
// has sent part of its line keeps its place until the line deadline and is refused then.
TEST(HandheldSilenceTest, ASilentConnectionIsClosedQuietly)
{
    std::vector<PdaRefusal> refused;
    HandheldPrintServer server([](const QString&) {}, [&](PdaRefusal refusal, const QString&) { refused.push_back(refusal); }, nullptr,
                               1000, 100);
    QString error;
    ASSERT_TRUE(server.start(QStringLiteral("127.0.0.1"), QString::number(test::FreePort()), &error)) << error.toStdString();
    QElapsedTimer clock;
    clock.start();
    test::Terminal silent(server.serverPort());
    test::Terminal partial(server.serverPort());
    partial.send(QByteArray("2CK-"));
    EXPECT_TRUE(silent.closedByServer(900));
    EXPECT_LT(clock.elapsed(), 900);
    EXPECT_FALSE(partial.closed());
    EXPECT_TRUE(refused.empty());
    EXPECT_TRUE(partial.closedByServer(3000));
    EXPECT_GE(clock.elapsed(), 950);
    EXPECT_EQ(refused, std::vector<PdaRefusal>{PdaRefusal::NoLineEnd});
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
