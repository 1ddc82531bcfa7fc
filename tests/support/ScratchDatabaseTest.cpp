#include <gtest/gtest.h>

#include <QUuid>

#include <stdexcept>

#include "tests/support/ScratchDatabase.h"

using namespace lumora;

namespace {

// A template is made once per server and key; a make that fails leaves nothing that passes for a
// made template, so the next caller makes it again; scratch databases over it hold what it holds.
TEST(PostgresTemplates, MadeOnceAfterAFailedMakeAndCopiedWhole)
{
    QString host;
    int port = 0;
    QString why;
    if (!test::postgresServer(&host, &port, &why))
        GTEST_SKIP() << why.toStdString();
    const QString key = QStringLiteral("t") + QUuid::createUuid().toString(QUuid::Id128).left(12);
    int made = 0;
    const auto fill = [&](db::Connection& connection) {
        ++made;
        connection.execute(QStringLiteral("CREATE TABLE Filled (Id INTEGER)"));
        connection.execute(QStringLiteral("INSERT INTO Filled (Id) VALUES (7)"));
    };

    EXPECT_THROW(test::PostgresTemplate(key,
                                        [](db::Connection& server, const QString& name) {
                                            server.execute(QStringLiteral("CREATE DATABASE %1").arg(name));
                                            throw std::runtime_error("killed half-way");
                                        }),
                 std::runtime_error);
    for (int i = 0; i < 2; ++i) {
        test::ScratchDatabase scratch(db::Backend::Postgres, {key, fill});
        EXPECT_EQ(scratch.connect()->scalar(QStringLiteral("SELECT Id FROM Filled")).toInt(), 7);
    }
    EXPECT_EQ(made, 1);

    db::Connection server(db::ConnectionParams::postgres(host, port, QStringLiteral("postgres"), QStringLiteral("adm"), QStringLiteral("admpsw")));
    ASSERT_TRUE(server.open(&why)) << why.toStdString();
    server.execute(QStringLiteral("DROP DATABASE lumora_tpl_%1").arg(key.toLower()));
}

} // namespace
