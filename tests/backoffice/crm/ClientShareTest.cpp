/*
 * Runs the sharing and moving of clients between operators, and the client list used to choose
 * them, against a real database on each backend that the macro at the end sets up. A test stores
 * clients with a given OperatorRight text, runs the change, and reads the outcome back from two
 * places: the KHOPChange log through log() and the client's tokens through rightsOf(). Tokens have
 * the form P002P and stand side by side, and an empty column leaves the client open to every
 * operator. The failure test checks that both places stay untouched together, and the list test
 * checks filters and visibility on the same kind of data.
 */
#include <gtest/gtest.h>

#include "backoffice/crm/share/ClientOwnerChange.h"
#include "framework/rights/Rights.h"
#include "platform/dataset/DataSet.h"
#include "tests/backoffice/crm/CrmTestSupport.h"

using namespace lumora;
using namespace lumora::crm;

namespace {

class ClientShareTest : public test::CrmTest {
protected:
    struct LogRow {
        QString key, client, oldName, newName, reason, type;
        bool operator==(const LogRow&) const = default;
    };
    // Reads the log by plain SQL, so that a mistake in the code being tested cannot hide itself.
    // Keys have a fixed width with leading zeros, so ordering by key gives the order of numbering,
    // and log().last() is the row numbered last.
    QList<LogRow> log()
    {
        QList<LogRow> rows;
        QSqlQuery q = conn().exec(QStringLiteral("SELECT KHOPChangeNo, ClientNo, OldOpName, NewOpName, Reasons, ChangeType FROM KHOPChange "
                                                 "ORDER BY KHOPChangeNo"));
        while (q.next())
            rows << LogRow{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                           q.value(4).toString(), q.value(5).toString()};
        return rows;
    }
    // Each operator's token appears at most once in the client's column.
    void expectTokensOnce(const QString& clientNo)
    {
        const QString rights = rightsOf(clientNo);
        // The five numbers cover each operator whose token appears in this fixture's tests. An
        // operator added to a test with another number has to be added here too.
        for (const char* user : {"001", "002", "003", "004", "005"}) {
            // The closing P is part of the search text, so a number that merely begins with the
            // same digits is not counted. In P002PP003P each token has its own pair of P's, and
            // P002P is found once.
            const QString token = QStringLiteral("P%1P").arg(QLatin1String(user));
            // Zero also passes, so this catches doubled tokens but not lost ones. The exact
            // comparisons of rightsOf() in the tests cover those.
            EXPECT_LE(rights.count(token), 1) << clientNo.toStdString() << ": " << rights.toStdString();
        }
    }
    // The name is not ASCII on purpose: it has to come back from OldOpName unchanged.
    const OperatorRef li{QStringLiteral("002"), QString::fromUtf8("李明")};
    const OperatorRef three{QStringLiteral("003"), QStringLiteral("Operator 3")};
    const OperatorRef four{QStringLiteral("004"), QStringLiteral("Operator 4")};
};

TEST_P(ClientShareTest, ShareGivesEveryTickedClientToEveryChosenOperatorOnceAndLogsEachPair)
{
    // Three starting states: c1 belongs to the sharing operator alone, c2 already has one of the
    // two destinations, and c3 has no token and is therefore open.
    addClient(QStringLiteral("c1"), QStringLiteral("01"), QStringLiteral("One"), QStringLiteral("P002P"));
    addClient(QStringLiteral("c2"), QStringLiteral("02"), QStringLiteral("Two"), QStringLiteral("P002PP003P"));
    addClient(QStringLiteral("c3"), QStringLiteral("03"), QStringLiteral("Three"), QString());
    // The reason holds a line break, an apostrophe and a percent sign. Pasted into SQL text as it
    // stands, the apostrophe would end the literal, so an unchanged reason in the log shows that
    // it was passed properly.
    OwnerChange share{OwnerChangeKind::Share, li, {three, four}, {QStringLiteral("c1"), QStringLiteral("c2"), QStringLiteral("c3")},
                      QString::fromUtf8("操作员：李明 共享客户资料\nO'Neil's 100%")};
    RunOwnerChange(conn(), options, share);

    const QList<LogRow> rows = log();
    // Three clients times two destinations give six rows. The pairs that change no token, such as
    // c2 with 003 and both pairs of c3, are logged as well.
    ASSERT_EQ(rows.size(), 6);
    QStringList pairs;
    for (int i = 0; i < rows.size(); ++i) {
        // The number is padded to six digits: i = 0 gives 1111000001 and i = 5 gives 1111000006,
        // without gaps.
        EXPECT_EQ(rows[i].key, QStringLiteral("1111%1").arg(i + 1, 6, 10, QLatin1Char('0'))) << "the organisation code and six digits";
        EXPECT_EQ(rows[i].oldName, li.UserName);
        EXPECT_EQ(rows[i].reason, share.reason);
        EXPECT_EQ(rows[i].type, QString::fromUtf8("共享"));
        pairs << rows[i].client + QLatin1Char('>') + rows[i].newName;
    }
    // Sorted before comparing, so the test fixes which pairs are logged but not the order in which
    // a run takes them.
    pairs.sort();
    EXPECT_EQ(pairs, (QStringList{QStringLiteral("c1>Operator 3"), QStringLiteral("c1>Operator 4"), QStringLiteral("c2>Operator 3"),
                                  QStringLiteral("c2>Operator 4"), QStringLiteral("c3>Operator 3"), QStringLiteral("c3>Operator 4")}));
    EXPECT_EQ(rightsOf(QStringLiteral("c1")), QStringLiteral("P002PP003PP004P")) << "the sharing operator keeps the client";
    // c2 already had P003P, so P004P is the one token added.
    EXPECT_EQ(rightsOf(QStringLiteral("c2")), QStringLiteral("P002PP003PP004P"));
    // Adding tokens here would narrow the client from everyone to two operators, the opposite of
    // sharing.
    EXPECT_EQ(rightsOf(QStringLiteral("c3")), QString()) << "a client every operator sees stays so";

    // The same share again changes no token but is logged again.
    RunOwnerChange(conn(), options, share);
    // Six rows from each run. The second run continues the numbering after the first, hence the
    // key ending in 000012.
    EXPECT_EQ(log().size(), 12);
    EXPECT_EQ(log().last().key, QStringLiteral("1111000012"));
    for (const char* client : {"c1", "c2", "c3"})
        expectTokensOnce(QLatin1String(client));
    EXPECT_EQ(rightsOf(QStringLiteral("c1")), QStringLiteral("P002PP003PP004P"));
    EXPECT_EQ(rightsOf(QStringLiteral("c3")), QString());
}

TEST_P(ClientShareTest, MoveLeavesTheClientToItsDestinationsAloneTakenFromTheChosenOwner)
{
    // c1 has li between two other operators, c2 does not name li at all, and c3 is given a null
    // instead of an empty text. All three have to end with the same tokens.
    addClient(QStringLiteral("c1"), QStringLiteral("01"), QStringLiteral("One"), QStringLiteral("P005PP002PP001P"));
    addClient(QStringLiteral("c2"), QStringLiteral("02"), QStringLiteral("Two"), QStringLiteral("P004P"));
    addClient(QStringLiteral("c3"), QStringLiteral("03"), QStringLiteral("Three"), QVariant());
    // An administrator moves li's clients: the source is li, not the administrator.
    OwnerChange move{OwnerChangeKind::Move, li, {three, four}, {QStringLiteral("c1"), QStringLiteral("c2"), QStringLiteral("c3")},
                     QString::fromUtf8("操作员：系统管理员  转移客户")};
    RunOwnerChange(conn(), options, move);
    for (const char* client : {"c1", "c2", "c3"}) {
        // A move replaces the whole column: 005 and 001 lose c1 along with li, c2 keeps P004P
        // without doubling it, and c3 stops being open to everyone.
        EXPECT_EQ(rightsOf(QLatin1String(client)), QStringLiteral("P003PP004P")) << client;
        expectTokensOnce(QLatin1String(client));
    }
    const QList<LogRow> rows = log();
    ASSERT_EQ(rows.size(), 6);
    // This includes the rows of c2, whose column held no token of li: the old operator comes from
    // the request, not from the client.
    for (const LogRow& row : rows) {
        EXPECT_EQ(row.oldName, li.UserName) << "the chosen owner is logged as the old operator";
        EXPECT_EQ(row.type, QString::fromUtf8("转移"));
    }
    // The removal inside takes the token of the operator it is given.
    addClient(QStringLiteral("c4"), QStringLiteral("04"), QStringLiteral("Four"), QStringLiteral("P002PP003P"));
    db::Transaction transaction(conn());
    // One client and one destination are handled directly, inside the transaction opened above.
    // The lists in the OwnerChange stay empty because the client and the destination are passed as
    // arguments of their own.
    ChangeClientOwner(conn(), options, QStringLiteral("c4"), OwnerChange{OwnerChangeKind::Move, li, {}, {}, {}}, four,
                      QDateTime(QDate(2026, 11, 5), QTime(9, 0)));
    transaction.commit();
    // P002P is taken out and P004P added, while P003P stays. Unlike the full run above, this step
    // does not clear the other operators.
    EXPECT_EQ(rightsOf(QStringLiteral("c4")), QStringLiteral("P003PP004P"));
}

TEST_P(ClientShareTest, AFailingRunChangesNothing)
{
    addClient(QStringLiteral("c1"), QStringLiteral("01"), QStringLiteral("One"), QStringLiteral("P002P"));
    // The second client does not exist: its log row is refused by the client key, after c1's rows.
    OwnerChange share{OwnerChangeKind::Share, li, {three}, {QStringLiteral("c1"), QStringLiteral("gone")}, QString()};
    // c1 comes first in the list, so its part is done when the second client fails. The untouched
    // log and column show that the whole run is undone and not just the failing client.
    EXPECT_THROW(RunOwnerChange(conn(), options, share), db::DbException);
    EXPECT_EQ(log().size(), 0);
    EXPECT_EQ(rightsOf(QStringLiteral("c1")), QStringLiteral("P002P"));
    OwnerChange move{OwnerChangeKind::Move, li, {three}, {QStringLiteral("c1"), QStringLiteral("gone")}, QString()};
    EXPECT_THROW(RunOwnerChange(conn(), options, move), db::DbException);
    // Had the part for c1 survived, the column would read P003P here.
    EXPECT_EQ(rightsOf(QStringLiteral("c1")), QStringLiteral("P002P"));
}

TEST_P(ClientShareTest, ClientListTakesTypedFiltersLiterallyAndTheOperatorsVisibility)
{
    // A doubled quote in SQL text stores one quote. Each lookup table gets a name with a quote and
    // a name with a wildcard character, so both kinds can be tried in each filter.
    conn().execute(QStringLiteral("INSERT INTO JBClientType (TypeNo, ParentNo, TypeCode, TypeName) VALUES ('t1', '0', '01', 'Area''s 1'), "
                                  "('t2', '0', '02', 'Area%')"));
    conn().execute(QStringLiteral("INSERT INTO JBClientLevel (ClientLevelNo, LevelCode, LevelName) VALUES ('l1', '01', 'Gold''s'), "
                                  "('l2', '02', '50%')"));
    conn().execute(QStringLiteral("INSERT INTO KHBSourece (KHSoureceNo, KHSoureceCode, KHSoureceName) VALUES ('s1', 'x1', 'Fair''s'), "
                                  "('s2', 'x2', '10%')"));
    conn().execute(QStringLiteral("INSERT INTO KHBStatus (KHStatusNo, KHStatusCode, KHStatusNAme) VALUES ('u1', 'x1', 'Won''t'), "
                                  "('u2', 'x2', '1_0')"));
    addClient(QStringLiteral("c1"), QStringLiteral("A%1"), QStringLiteral("O'Neil & Co"), QString(),
              {{QStringLiteral("TypeNo"), QStringLiteral("t1")}, {QStringLiteral("ClientLevelNo"), QStringLiteral("l1")},
               {QStringLiteral("KHSoureceNo"), QStringLiteral("s1")}, {QStringLiteral("KHStatusNo"), QStringLiteral("u1")},
               {QStringLiteral("ClientKindNo"), QStringLiteral("1111000001")}, {QStringLiteral("Demand"), QStringLiteral("bulk")}});
    addClient(QStringLiteral("c2"), QStringLiteral("A'2"), QStringLiteral("Plain 100%"), QStringLiteral("P003P"),
              {{QStringLiteral("TypeNo"), QStringLiteral("t2")}, {QStringLiteral("ClientLevelNo"), QStringLiteral("l2")},
               {QStringLiteral("KHSoureceNo"), QStringLiteral("s2")}, {QStringLiteral("KHStatusNo"), QStringLiteral("u2")}});
    // This call gives c3 a status but no type, level or source. The case without a filter still
    // expects it, so an absent lookup must not drop a client from the list.
    addClient(QStringLiteral("c3"), QStringLiteral("AB3"), QStringLiteral("Other"), QStringLiteral("P004P"),
              {{QStringLiteral("KHStatusNo"), QStringLiteral("u1")}});

    const QString everyone = ClientRightFilter(conn(), QStringLiteral("001"), QStringLiteral("system"), 0);
    // Operator 003 gets c1, which has no token, and c2, which has his, but not c3, which names
    // 004.
    const QString three = ClientRightFilter(conn(), QStringLiteral("003"), QStringLiteral("user3"), 0);
    struct Case {
        const char* name;
        ClientFilter filter;
        QString rights;
        // Compared in this order with no sorting, so the order of the list is part of the
        // expectation.
        QStringList clients;
    };
    // Builds a filter by position, and an empty text leaves that field unfiltered.
    const auto f = [](const char* code, const char* name, const char* type, const char* level, const char* source, const char* status) {
        return ClientFilter{QString::fromUtf8(code), QString::fromUtf8(name), QString::fromUtf8(type), QString::fromUtf8(level),
                            QString::fromUtf8(source), QString::fromUtf8(status)};
    };
    // Code and name match a part of the text, the other four the whole name. Wildcards count as
    // plain characters: as a pattern, "A_" would match all three codes, yet it finds none. "Area"
    // finds nothing although both categories begin with it. Joined filters must all hold: code "A"
    // fits three clients and the status two, which leaves c1 and c3.
    const QList<Case> cases{
        {"no filter", f("", "", "", "", "", ""), everyone, {"c1", "c2", "c3"}},
        {"code with %", f("%", "", "", "", "", ""), everyone, {"c1"}},
        {"code with a quote", f("'", "", "", "", "", ""), everyone, {"c2"}},
        {"code with _", f("A_", "", "", "", "", ""), everyone, {}},
        {"name with a quote, other case", f("", "o'neil", "", "", "", ""), everyone, {"c1"}},
        {"name with %", f("", "100%", "", "", "", ""), everyone, {"c2"}},
        {"category with a quote", f("", "", "Area's 1", "", "", ""), everyone, {"c1"}},
        {"category with %", f("", "", "Area%", "", "", ""), everyone, {"c2"}},
        {"category equals, no pattern", f("", "", "Area", "", "", ""), everyone, {}},
        {"level with a quote", f("", "", "", "Gold's", "", ""), everyone, {"c1"}},
        {"level with %", f("", "", "", "50%", "", ""), everyone, {"c2"}},
        {"source with a quote", f("", "", "", "", "Fair's", ""), everyone, {"c1"}},
        {"source with %", f("", "", "", "", "10%", ""), everyone, {"c2"}},
        {"status with a quote", f("", "", "", "", "", "Won't"), everyone, {"c1", "c3"}},
        {"status with _", f("", "", "", "", "", "1_0"), everyone, {"c2"}},
        {"filters joined", f("A", "", "", "", "", "Won't"), everyone, {"c1", "c3"}},
        {"an operator sees his and the open clients", f("", "", "", "", "", ""), three, {"c1", "c2"}},
        {"an operator's filter", f("", "", "", "", "", "Won't"), three, {"c1"}},
    };
    // One data set serves all cases, so each call also has to replace the rows of the one before.
    data::DataSet clients;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        P_MoveShareClient(clients, conn(), c.filter, c.rights);
        QStringList found;
        for (clients.first(); !clients.eof(); clients.next())
            found << clients.value(QStringLiteral("ClientNo")).toString();
        EXPECT_EQ(found, c.clients);
    }
    // Leaves c1 as the single record, the client with the most lookups filled in. The column
    // checks and the tick below work on it.
    P_MoveShareClient(clients, conn(), f("%", "", "", "", "", ""), everyone);
    ASSERT_EQ(clients.recordCount(), 1);
    EXPECT_EQ(clients.value(QStringLiteral("SelectFlag")).toInt(), 0);
    const QStringList shown{QStringLiteral("ClientCode"), QStringLiteral("ClientName"), QStringLiteral("TypeName"), QStringLiteral("LevelName"),
                            QStringLiteral("ClientKindName"), QStringLiteral("KHSoureceName"), QStringLiteral("KHStatusNAme"),
                            QStringLiteral("CreaditNAme"), QStringLiteral("IndustryName"), QStringLiteral("Demand")};
    QStringList values;
    for (const QString& field : shown)
        values << clients.value(field).toString();
    // The values follow the order of the field list above. The two empty ones are CreaditNAme and
    // IndustryName, which the client was not given.
    EXPECT_EQ(values, (QStringList{QStringLiteral("A%1"), QStringLiteral("O'Neil & Co"), QStringLiteral("Area's 1"), QStringLiteral("Gold's"),
                                   QString::fromUtf8("批发客户"), QStringLiteral("Fair's"), QStringLiteral("Won't"), QString(), QString(),
                                   QStringLiteral("bulk")}));
    // The tick is written and read back.
    clients.edit();
    clients.setValue(QStringLiteral("SelectFlag"), 1);
    clients.post();
    EXPECT_EQ(clients.value(QStringLiteral("SelectFlag")).toInt(), 1);
}

LUMORA_INSTANTIATE_BACKENDS(ClientShareTest);

} // namespace
