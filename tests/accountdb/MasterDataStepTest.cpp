#include <gtest/gtest.h>

#include <QRegularExpression>

#include "accountdb/AccountDatabase.h"
#include "accountdb/AccountSource.h"
#include "platform/db/DbAdmin.h"
#include "platform/db/SqlScript.h"
#include "tests/accountdb/DatabaseShape.h"
#include "tests/support/ScratchDatabase.h"

using namespace lumora;
using namespace lumora::accountdb;

namespace {

// The master tables of version 1.1, those that name others first.
const QStringList kMasterStepTables = {
    "CKCurrStore", "JBGoodsBarCode", "JBGoodsCombine", "JBGoodsPicture", "JBExpense", "JBAccountDetail", "JBClient", "JBSupplier",
    "JBStore",     "JBGoods",        "JBEmployee",     "JBClientLevel",  "JBBrand",   "JBAccountObj",    "JBExpenseType", "JBDepartMent",
    "JBSupplierType", "JBClientType", "JBGoodsType", "JBSTInOutType"};

// The tables of version 1.2, those that name others first.
const QStringList kShopTables = {"QTShopTem", "QTShop", "QTCards", "KHBSourece", "KHBStatus", "KHBClientKind", "KHBIndustry", "KHBCreditLevel"};

// The tables of version 1.3, those that name others first.
const QStringList kDocumentTables = {"CKCostLog",       "JHOrderDetail", "JHReOrderDetail", "CKJHCheckDetail", "JHExpenseDetail",
                                     "JHPayDetail",     "XSOrderDetail", "XSReOrderDetail", "CKXSCheckDetail", "XSExpenseDetail",
                                     "XSReceiveDetail", "JHOrder",       "JHReOrder",       "CKJHCheck",       "JHExpense",
                                     "JHPay",           "XSOrder",       "XSReOrder",       "CKXSCheck",       "XSExpense",
                                     "XSReceive"};

// The master tables that come with rows.
const QStringList kSuppliedTables = {"JBAccountObj", "JBExpenseType", "JBAccountDetail", "JBSTInOutType"};

// The customer lookups, whose rows reach older account sets with version 1.9.
const QStringList kCustomerLookups = {"KHBSourece",     "KHBStatus",     "KHBClientKind",  "KHBIndustry",     "KHBCreditLevel",
                                      "KHContactMeans", "KHContactKind", "KHBChanceLevel", "KHBInterviewType"};

VersionScripts scriptsOf(const QString& version)
{
    for (const VersionScripts& scripts : AccountSource::builtIn().versionScripts())
        if (scripts.version == version)
            return scripts;
    ADD_FAILURE() << "no scripts of version " << version.toStdString();
    return {};
}

// The tables a version's script creates, those that name others first.
QStringList tablesCreatedBy(const QString& version)
{
    static const QRegularExpression create(QStringLiteral("CREATE TABLE IF NOT EXISTS (\\w+)"));
    QStringList tables;
    for (auto match = create.globalMatch(scriptsOf(version).tableSql); match.hasNext();)
        tables.prepend(match.next().captured(1));
    return tables;
}

void runScripts(db::Connection& connection, const VersionScripts& scripts)
{
    QString error;
    ASSERT_TRUE(db::ExecSqlScript(connection, connection.dialect().expandTypeTokens(scripts.tableSql), &error)) << error.toStdString();
    ASSERT_TRUE(db::ExecSqlScript(connection, connection.dialect().expandTypeTokens(scripts.procedureViewSql), &error))
        << error.toStdString();
}

class MasterDataStepTest : public test::BackendTest {};

// An account set of version 1.0 — without the master tables, or with them still empty (made
// before they were supplied with rows) — reaches the shape and rows of a new account set through
// the scripts of versions 1.1 to 1.91 (1.5 and 1.6 change only rows of the system tables).
TEST_P(MasterDataStepTest, BringsAnAccountSetOfTheFirstVersionToTheNewShape)
{
    CreateAccountDatabase(conn());
    QStringList rowTables = kSuppliedTables + kCustomerLookups;
    rowTables << QStringLiteral("V_CheckUsedFlag");
    const test::DatabaseShape fresh = test::ShapeOf(conn(), rowTables);
    EXPECT_EQ(db::GetDatabaseVersion(conn()), ProgramVersion());

    for (const bool tablesThere : {false, true}) {
        SCOPED_TRACE(tablesThere ? "master tables there, empty" : "no master tables");
        test::ScratchDatabase old(backend());
        const auto connection = old.connect();
        CreateAccountDatabase(*connection);
        connection->execute(QStringLiteral("DROP VIEW V_CheckUsedFlag"));
        connection->execute(QStringLiteral("DROP VIEW V_CKStockMove"));
        connection->execute(QStringLiteral("DROP VIEW V_JXCAllOrder"));
        for (const char* view : {"V_PayLedger", "V_RecLedger", "V_AccountLedger", "V_QTSaleDetail"})
            connection->execute(QStringLiteral("DROP VIEW %1").arg(QLatin1String(view)));
        for (const QString& table :
             tablesCreatedBy(QStringLiteral("1.8")) + tablesCreatedBy(QStringLiteral("1.7")) + tablesCreatedBy(QStringLiteral("1.4")) + kDocumentTables + kShopTables + kMasterStepTables)
            connection->execute(tablesThere ? QStringLiteral("DELETE FROM %1").arg(table) : QStringLiteral("DROP TABLE %1").arg(table));
        if (tablesThere) {
            connection->execute(QStringLiteral("ALTER TABLE XSOrderDetail DROP COLUMN PlanFlag"));
            connection->execute(QStringLiteral("ALTER TABLE CKDepart DROP COLUMN OutCostAmount"));
        }
        connection->execute(QStringLiteral("DELETE FROM XTUpgrade WHERE UpgradeID > 1"));
        ASSERT_EQ(db::GetDatabaseVersion(*connection), QStringLiteral("1.0"));

        runScripts(*connection, scriptsOf(QStringLiteral("1.1")));
        runScripts(*connection, scriptsOf(QStringLiteral("1.2")));
        runScripts(*connection, scriptsOf(QStringLiteral("1.3")));
        runScripts(*connection, scriptsOf(QStringLiteral("1.4")));
        runScripts(*connection, scriptsOf(QStringLiteral("1.7")));
        runScripts(*connection, scriptsOf(QStringLiteral("1.8")));
        runScripts(*connection, scriptsOf(QStringLiteral("1.9")));
        runScripts(*connection, scriptsOf(QStringLiteral("1.91")));
        test::ExpectSameShape(test::ShapeOf(*connection, rowTables), fresh);
    }
}

// Rows supplied with the account set never count as data carrying the organisation code; the
// first row of the organisation does.
TEST_P(MasterDataStepTest, CheckUsedFlagIgnoresTheSuppliedRows)
{
    CreateAccountDatabase(conn());
    EXPECT_GT(conn().scalar(QStringLiteral("SELECT COUNT(*) FROM JBAccountObj")).toInt(), 0);
    EXPECT_EQ(test::QueryRows(conn(), QStringLiteral("SELECT * FROM V_CheckUsedFlag")), QStringList());
    conn().execute(QStringLiteral("INSERT INTO JBExpense (ExpenseNo, ExpenseCode, ExpenseName, TypeNo) VALUES ('11110001', '001', 'Rent', '00000003')"));
    EXPECT_EQ(test::QueryRows(conn(), QStringLiteral("SELECT TableName, KeyNo FROM V_CheckUsedFlag")),
              QStringList{QStringLiteral("JBExpense|11110001")});
}

LUMORA_INSTANTIATE_BACKENDS(MasterDataStepTest);

} // namespace
