/*
 * Checks the rights helpers against a real account database, once per configured backend. The
 * fixture adds two operators to the seeded tables; the tests then insert their own clients, goods,
 * orders and grants and compare what the helpers return with values worked out by hand. Operator
 * checks, the client visibility filter, suggested prices, stock and goods flags are read straight
 * from the connection. The cost price test goes one step further: a query result passes through
 * the mask into a grid model, and both the displayed text and the untouched values are checked.
 */
#include <gtest/gtest.h>

#include "framework/rights/Rights.h"
#include "platform/dataset/DataSet.h"
#include "platform/grid/DataSetModel.h"
#include "tests/support/AccountDatabaseTest.h"

using namespace lumora;

namespace {

class RightsTest : public test::AccountDatabaseTest {
protected:
    void SetUp() override
    {
        test::AccountDatabaseTest::SetUp();
        // A skip or fatal failure in the base SetUp ends only that function, so it has to be
        // tested here before the connection is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The doubled quote in SQL stores the name Boss's. Operator 13 has SystemFlag 1 and
        // operator 12 has 0, which is the difference the administrator checks rely on.
        conn().execute(QStringLiteral("INSERT INTO JBUser (UserNo, UserCode, UserName, Password, SystemFlag) VALUES "
                                      "('12', 'u12', 'Clerk', 'pw', 0), ('13', 'u13', 'Boss''s', '', 1)"));
    }

    // Runs a filter the way a caller would, pasted into a WHERE clause, so a malformed condition
    // shows up as a failing query. The ORDER BY keeps the result comparable with a fixed list.
    QStringList visibleClients(const QString& condition)
    {
        QSqlQuery q = conn().exec(QStringLiteral("SELECT ClientNo FROM JBClient WHERE %1 ORDER BY ClientNo").arg(condition));
        QStringList out;
        while (q.next())
            out << q.value(0).toString();
        return out;
    }

    const TSessionUser admin{QStringLiteral("001"), QStringLiteral("system"), QStringLiteral("系统管理员")};
    // Number and code match the row for operator 12 inserted in SetUp, so database lookups and
    // session data speak of the same person.
    const TSessionUser clerk{QStringLiteral("12"), QStringLiteral("u12"), QStringLiteral("Clerk")};
};

TEST_P(RightsTest, OperatorsAndGrantedRights)
{
    EXPECT_TRUE(CheckUserPassword(conn(), QStringLiteral("u12"), QStringLiteral("pw")));
    // The quotes must be compared as part of the password. Spliced into the statement, the text
    // would turn the condition into one that holds for every row.
    EXPECT_FALSE(CheckUserPassword(conn(), QStringLiteral("u12"), QStringLiteral("' OR '1'='1")));
    EXPECT_TRUE(IsSystemAdmin(conn(), QStringLiteral("system")));
    EXPECT_FALSE(IsSystemAdmin(conn(), QStringLiteral("u12")));
    EXPECT_TRUE(IsSystemAdminName(conn(), QStringLiteral("Boss's")));
    EXPECT_FALSE(IsSystemAdminName(conn(), QStringLiteral("Clerk")));

    // frmUserInfo is module 1, bAdd right type 02 in the seed rows.
    EXPECT_TRUE(UserHasRight(conn(), admin, admin.UserNo, QStringLiteral("NoSuchModule"), QStringLiteral("bAdd")));
    // No grant row exists yet, so both the single right and the module right are refused. The
    // insert below is what changes the answers.
    EXPECT_FALSE(UserHasRight(conn(), clerk, clerk.UserNo, QStringLiteral("frmUserInfo"), QStringLiteral("bAdd")));
    EXPECT_FALSE(UserHasModuleRight(conn(), clerk, QStringLiteral("frmUserInfo")));
    conn().execute(QStringLiteral("INSERT INTO XTOPRight (UserNo, ModuleId, RightTypeNo) VALUES ('12', 1, '02')"));
    EXPECT_TRUE(UserHasRight(conn(), clerk, clerk.UserNo, QStringLiteral("frmUserInfo"), QStringLiteral("bAdd")));
    // A grant covers one right type: '02' opens bAdd and leaves bEdit closed, while the module
    // check below is satisfied by that single row.
    EXPECT_FALSE(UserHasRight(conn(), clerk, clerk.UserNo, QStringLiteral("frmUserInfo"), QStringLiteral("bEdit")));
    EXPECT_TRUE(UserHasModuleRight(conn(), clerk, QStringLiteral("frmUserInfo")));
    EXPECT_TRUE(UserHasModuleRight(conn(), admin, QStringLiteral("CostPriceView")));
}

TEST_P(RightsTest, ClientVisibilityFollowsTheOperatorTokens)
{
    // Operator 12 is stored as the token P12P, and tokens follow each other without a separator.
    // P3PP12P therefore contains the operator, while P120P and P1P do not; the closing P is what
    // keeps 12 from matching 120. Null and the empty text stand for a client without any
    // restriction.
    const struct {
        const char* client;
        QVariant right;
    } clients[] = {
        {"c1", QVariant()}, {"c2", QStringLiteral("")}, {"c3", QStringLiteral("P12P")}, {"c4", QStringLiteral("P3PP12P")},
        {"c5", QStringLiteral("P120P")}, {"c6", QStringLiteral("P1P")},
    };
    for (const auto& c : clients)
        conn().execute(QStringLiteral("INSERT INTO JBClient (ClientNo, ClientCode, ClientName, OperatorRight) VALUES (?, ?, ?, ?)"),
                       {QString::fromLatin1(c.client), QString::fromLatin1(c.client), QString::fromLatin1(c.client), c.right});

    // An administrator gets a condition that is true for every row, so callers can join it with
    // AND without a special case.
    EXPECT_EQ(ClientRightFilter(conn(), QStringLiteral("001"), QStringLiteral("system"), 0), QStringLiteral(" 1=1 "));
    const QString filter = ClientRightFilter(conn(), QStringLiteral("12"), QStringLiteral("u12"), 0);
    EXPECT_EQ(visibleClients(filter), (QStringList{QStringLiteral("c1"), QStringLiteral("c2"), QStringLiteral("c3"), QStringLiteral("c4")}))
        << "an empty OperatorRight is visible to everyone, like Null";
    // Embedded in a quoted SQL text the quotes are doubled: unquoting gives the plain condition.
    QString embedded = ClientRightFilter(conn(), QStringLiteral("12"), QStringLiteral("u12"), 1);
    // replace() changes embedded in place and returns it, so the comparison sees the text with its
    // quotes halved again.
    EXPECT_EQ(embedded.replace(QStringLiteral("''"), QStringLiteral("'")), filter);
    // An operator number containing quotes selects nothing at all, not even c1 and c2, which are
    // open to ordinary operators.
    EXPECT_EQ(visibleClients(ClientRightFilter(conn(), QStringLiteral("1' OR '1'='1"), QStringLiteral("x"), 0)), QStringList());

    SetClientOperator(conn(), QStringLiteral("c6"), QStringLiteral("12"), 0);
    // The second call must not add a second token: P1P becomes P1PP12P once and then stays as it
    // is.
    SetClientOperator(conn(), QStringLiteral("c6"), QStringLiteral("12"), 0);
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT OperatorRight FROM JBClient WHERE ClientNo='c6'")).toString(), QStringLiteral("P1PP12P"));
    // Starting from Null the result has to be the bare token. Plain SQL concatenation with Null
    // could yield Null and lose the assignment.
    SetClientOperator(conn(), QStringLiteral("c1"), QStringLiteral("12"), 0);
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT OperatorRight FROM JBClient WHERE ClientNo='c1'")).toString(), QStringLiteral("P12P"));
    // The token to remove sits between two others, so the check shows that both neighbours
    // survive: P3P and P5P close up to P3PP5P.
    conn().execute(QStringLiteral("UPDATE JBClient SET OperatorRight='P3PP12PP5P' WHERE ClientNo='c4'"));
    // Removing takes the token of the operator named, whoever asks (an administrator moving a clerk's client).
    SetClientOperator(conn(), QStringLiteral("c4"), QStringLiteral("12"), 1);
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT OperatorRight FROM JBClient WHERE ClientNo='c4'")).toString(), QStringLiteral("P3PP5P"));
    SetClientOperator(conn(), QStringLiteral("c4"), QStringLiteral("1"), 1);
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT OperatorRight FROM JBClient WHERE ClientNo='c4'")).toString(), QStringLiteral("P3PP5P"))
        << "the token P1P is not part of P3P or P5P";
}

TEST_P(RightsTest, SuggestedPricesStockAndGoodsFlags)
{
    // g1 carries prices and flags of each state (1, 0 and Null), g2 has Null in all three price
    // columns. That gives the price and flag checks below both a filled and an empty source.
    conn().execute(QStringLiteral("INSERT INTO JBGoods (GoodsNo, GoodsCode, GoodsName, CostPrice, MaxBPrice, MinSPrice, StopFlag, "
                                  "DiscountFlag, NewFlag) VALUES ('g1', 'g1', 'Goods 1', 7.5, 9, 11, 1, 0, NULL), "
                                  "('g2', 'g2', 'Goods 2', NULL, NULL, NULL, 0, 1, 1)"));
    conn().execute(QStringLiteral("INSERT INTO JBStore (StoreNo, StoreCode, StoreName) VALUES ('w1', 'w1', 'Store 1'), ('w2', 'w2', 'Store 2')"));
    conn().execute(QStringLiteral("INSERT INTO JBSupplier (SupplierNo, SupplierCode, SupplierName) VALUES ('s1', 's1', 'Supplier 1'), "
                                  "('s2', 's2', 'Supplier 2')"));
    conn().execute(QStringLiteral("INSERT INTO JBClient (ClientNo, ClientCode, ClientName) VALUES ('c1', 'c1', 'Client 1'), "
                                  "('c2', 'c2', 'Client 2')"));
    // J2 is the latest purchase of all and J1 the latest from s1, although J3 is inserted after
    // them; insertion order must not decide. The zero and Null prices in J3 are there to be passed
    // over when the lowest price is sought.
    conn().execute(QStringLiteral("INSERT INTO CKJHCheck (OrderNo, SupplierNo, OrderDate) VALUES "
                                  "('J1', 's1', '2024-03-01 00:00:00'), ('J2', 's2', '2024-03-05 00:00:00'), ('J3', 's1', '2024-02-01 00:00:00')"));
    conn().execute(QStringLiteral("INSERT INTO CKJHCheckDetail (OrderNo, SerialNo, GoodsNo, Price) VALUES "
                                  "('J1', 1, 'g1', 5), ('J2', 1, 'g1', 6), ('J3', 1, 'g1', 4), ('J3', 2, 'g1', 0), ('J3', 3, 'g1', NULL)"));
    // The later sale X1 has the lower price, 12 against 14, so the latest and the highest selling
    // price give different results.
    conn().execute(QStringLiteral("INSERT INTO CKXSCheck (OrderNo, ClientNo, OrderDate) VALUES ('X1', 'c1', '2024-03-02 00:00:00'), "
                                  "('X2', 'c2', '2024-01-02 00:00:00')"));
    conn().execute(QStringLiteral("INSERT INTO CKXSCheckDetail (OrderNo, SerialNo, GoodsNo, Price) VALUES ('X1', 1, 'g1', 12), ('X2', 1, 'g1', 14)"));
    conn().execute(QStringLiteral("INSERT INTO CKCurrStore (StoreNo, GoodsNo, Quantity) VALUES ('w1', 'g1', 3), ('w2', 'g1', 4.5), ('w1', 'g2', 10)"));

    struct Case {
        // A supplier for the purchase types 2 to 4, a client for the sales types 5 and 6; empty
        // means no restriction to one partner.
        const char* partner;
        const char* goods;
        int type;
        double expected;
    };
    // Type 1 reads CostPrice, with Null giving 0. Types 2 and 3 give 6 from J2, or 5 from J1 once
    // s1 is named. Type 4 gives 4, the lowest price above zero. Type 5 takes the latest sale (12),
    // type 6 the highest (14) and type 7 the lowest (12). Types 8 and 9 read MaxBPrice and
    // MinSPrice. An unknown type such as 10, or goods that match no row, gives 0.
    const Case cases[] = {
        {"", "g1", 1, 7.5}, {"", "g2", 1, 0},   {"", "g1", 2, 6},    {"s1", "g1", 2, 5},  {"", "g2", 2, 0},
        {"", "g1", 3, 6},   {"s1", "g1", 3, 5}, {"", "g1", 4, 4},    {"s1", "g1", 4, 4},  {"", "g1", 5, 12},
        {"c2", "g1", 5, 14}, {"", "g1", 6, 14}, {"c1", "g1", 6, 12}, {"", "g1", 7, 12},   {"", "g1", 8, 9},
        {"", "g1", 9, 11},  {"", "g1", 10, 0},  {"", "g1' OR '1'='1", 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.partner) + "/" + c.goods + "/" + std::to_string(c.type));
        EXPECT_DOUBLE_EQ(GetSuggestedPrice(conn(), QString::fromLatin1(c.partner), QString::fromLatin1(c.goods), c.type), c.expected);
    }

    // An empty store or goods number drops that restriction: 3 + 4.5 + 10 = 17.5 overall, 3 + 10 =
    // 13 for w1, 3 + 4.5 = 7.5 for g1.
    EXPECT_DOUBLE_EQ(GetStockQuantity(conn(), QString(), QString()), 17.5);
    EXPECT_DOUBLE_EQ(GetStockQuantity(conn(), QStringLiteral("w1"), QString()), 13);
    EXPECT_DOUBLE_EQ(GetStockQuantity(conn(), QString(), QStringLiteral("g1")), 7.5);
    EXPECT_DOUBLE_EQ(GetStockQuantity(conn(), QStringLiteral("w1"), QStringLiteral("g1")), 3);
    // A sum over no rows is Null in SQL; the helper has to turn it into 0.
    EXPECT_DOUBLE_EQ(GetStockQuantity(conn(), QString(), QStringLiteral("none")), 0);

    EXPECT_TRUE(GetGoodsFlag(conn(), QStringLiteral("g1"), 1));
    EXPECT_FALSE(GetGoodsFlag(conn(), QStringLiteral("g1"), 2));
    EXPECT_FALSE(GetGoodsFlag(conn(), QStringLiteral("g1"), 5)) << "Null is not set";
    EXPECT_TRUE(GetGoodsFlag(conn(), QStringLiteral("g2"), 2));
    EXPECT_FALSE(GetGoodsFlag(conn(), QStringLiteral("none"), 2));
    // An unknown flag type is an error, unlike unknown goods, which merely have no flag set.
    EXPECT_THROW(GetGoodsFlag(conn(), QStringLiteral("g1"), 6), db::DbException);
}

// What a grid and a print-out show of the cost columns, for operators with and without the right
// to see cost prices; the values themselves never change. With the right a cost price keeps its
// decimals and a cost amount shows as money.
TEST_P(RightsTest, CostPricesAreMaskedWithoutTheRight)
{
    conn().execute(QStringLiteral("INSERT INTO JBGoods (GoodsNo, GoodsCode, GoodsName, CostPrice, MaxBPrice, MinSPrice) VALUES "
                                  "('g1', '00001', 'Goods 1', 12.5, 3, 8.125), ('g2', '00002', 'Goods 2', 2.25, NULL, 1)"));
    const TSessionUser withRight{QStringLiteral("14"), QStringLiteral("u14"), QStringLiteral("Buyer")};
    conn().execute(QStringLiteral("INSERT INTO JBUser (UserNo, UserCode, UserName, Password, SystemFlag) VALUES ('14', 'u14', 'Buyer', '', 0)"));
    // CostPriceView is module 6 of the seed rows; any right on it lets the operator see cost prices.
    conn().execute(QStringLiteral("INSERT INTO XTOPRight (UserNo, ModuleId, RightTypeNo) VALUES ('14', 6, '01')"));

    const struct {
        const TSessionUser* user;
        // The rows are ordered by GoodsNo, so index 0 is g1 and index 1 is g2 in all three lists.
        QStringList costShown;  // CostPrice of g1, g2 in the grid
        // g2 has no MaxBPrice. Its cell stays empty even for the clerk, so the mask covers
        // existing values and leaves Null blank.
        QStringList maxShown;   // MaxBPrice
        QStringList amountShown; // CKAmount
        QString costFooter;
        QString amountFooter;
    } cases[] = {
        {&clerk, {"******", "******"}, {"******", ""}, {"******", "******"}, "******", "******"},
        {&withRight, {"12.5", "2.25"}, {"3", ""}, {"1,982.79", "356.90"}, "14.75", "2,339.69"},
        {&admin, {"12.5", "2.25"}, {"3", ""}, {"1,982.79", "356.90"}, "14.75", "2,339.69"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.user->UserCode.toStdString());
        data::DataSet goods;
        // The factor gives amounts with more than two decimals, which makes the money format
        // visible: 12.5 * 158.62328 = 1982.791 shows as 1,982.79 and 2.25 * 158.62328 = 356.90238
        // as 356.90. The footer sums to 2339.69338 and shows 2,339.69.
        goods.open(conn(),
                   QStringLiteral("SELECT GoodsNo, GoodsCode, CostPrice, MaxBPrice, MinSPrice, CostPrice * 158.62328 AS CKAmount "
                                  "FROM JBGoods ORDER BY GoodsNo"));
        // The second name is given in lower case although the query says MaxBPrice, so this also
        // checks that field names are matched without regard to case.
        ApplyCostPriceMask(conn(), *c.user, goods, QStringLiteral("CostPrice"), QStringLiteral("maxbprice"), QStringLiteral("CKAmount"));
        grid::DataSetModel model(&goods);
        auto column = [](const char* name, grid::FooterKind footer = grid::FooterKind::None) {
            grid::ColumnSpec columnSpec;
            columnSpec.fieldName = QLatin1String(name);
            columnSpec.footer = footer;
            return columnSpec;
        };
        // The position in this list is the column number used below: 1 is CostPrice, 2 MaxBPrice,
        // 3 MinSPrice and 4 CKAmount. Inserting a column shifts the numbers in the checks and
        // footers.
        model.setColumns({column("GoodsNo"), column("CostPrice", grid::FooterKind::Sum), column("MaxBPrice"), column("MinSPrice"),
                          column("CKAmount", grid::FooterKind::Sum)});
        for (int row = 0; row < 2; ++row) {
            EXPECT_EQ(model.data(model.index(row, 1), Qt::DisplayRole).toString(), c.costShown[row]);
            EXPECT_EQ(model.data(model.index(row, 2), Qt::DisplayRole).toString(), c.maxShown[row]);
            EXPECT_EQ(model.data(model.index(row, 4), Qt::DisplayRole).toString(), c.amountShown[row]);
        }
        EXPECT_EQ(model.footerText(1), c.costFooter);
        EXPECT_EQ(model.footerText(4), c.amountFooter);
        EXPECT_EQ(model.data(model.index(0, 3), Qt::DisplayRole).toString(), QStringLiteral("8.125")) << "a field not named is left alone";
        // Masking concerns display alone. The current record is still g1 with 12.5, the sum is
        // still 12.5 + 2.25, and no pending change may arise, since that could later write masked
        // data back.
        EXPECT_DOUBLE_EQ(goods.field(QStringLiteral("CostPrice")).asDouble(), 12.5);
        EXPECT_DOUBLE_EQ(goods.sum(QStringLiteral("CostPrice")), 14.75);
        EXPECT_FALSE(goods.hasPendingChanges());
    }

    data::DataSet goods;
    goods.open(conn(), QStringLiteral("SELECT GoodsNo, CostPrice FROM JBGoods"));
    // A misspelt field name must raise an error. Ignoring it would leave the column meant to be
    // hidden in plain view.
    EXPECT_THROW(ApplyCostPriceMask(conn(), clerk, goods, QStringLiteral("CostPrice"), QString(), QStringLiteral("CostPirce")),
                 data::DataSetError);
}

// TEST_P merely defines the tests; this line supplies the backends they run on.
LUMORA_INSTANTIATE_BACKENDS(RightsTest);

} // namespace
