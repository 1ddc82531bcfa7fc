/*
 * Checks the SQL templates stored in the account database against the rest of the metadata: key
 * names, grid columns, category chains and filter fields. The fixture fills the master tables with
 * linked rows; the tests then fetch a template by its data number, put a condition into its
 * placeholder and open the result. The helpers that build such conditions are tested at the end
 * without a database.
 */
#include <gtest/gtest.h>

#include <QSqlQuery>

#include "framework/metadata/ModuleMetadata.h"
#include "masterdata/bases/Templates.h"
#include "platform/dataset/DataSet.h"
#include "tests/masterdata/MasterDataTest.h"

using namespace lumora;
using namespace lumora::masterdata;

namespace {

// "name:type, …" of the fields of an open dataset, names in lower case.
QString fieldTypes(const data::DataSet& rows)
{
    // Names, types and field order end up in one string, so a single comparison covers them and a
    // failure prints both lists. Lower case removes differences in how engines report names.
    QStringList types;
    for (int i = 0; i < rows.fieldCount(); ++i)
        types << rows.fieldAt(i).name().toLower() + QLatin1Char(':') + data::fieldTypeName(rows.fieldAt(i).type());
    return types.join(QStringLiteral(", "));
}

struct ListCase {
    const char* dataNo;
    // Serves twice: as the expected answer of the key lookup and as a bare column name inside a
    // condition.
    const char* key;
    const char* treeColumn; // empty: the list has no category tree
};

class ListMetadataTest : public test::MasterDataTest {
protected:
    // One row in every master table, each naming the others, so that every join finds its row
    // (the settlement accounts and in/out types a new account set brings make way).
    void fillMasterTables()
    {
        // The order matters. Old rows go first, because the settlement lists are expected to
        // return exactly one record, and a referenced row comes before the rows that name it, such
        // as type 12340001 before goods 1234000001.
        const QStringList statements{
            QStringLiteral("DELETE FROM JBAccountDetail"),
            QStringLiteral("DELETE FROM JBSTInOutType"),
            QStringLiteral("INSERT INTO JBGoodsType (GoodsTypeNo, ParentNo, GoodsTypeCode, GoodsTypeName, AutoCode) VALUES ('12340001', '0', '01', 'T', '12340001')"),
            QStringLiteral("INSERT INTO JBClientType (TypeNo, ParentNo, TypeCode, TypeName, AutoCode) VALUES ('12340001', '0', '01', 'T', '12340001')"),
            QStringLiteral("INSERT INTO JBSupplierType (SupplierTypeNo, ParentNo, SupplierTypeCode, SupplierTypeName, AutoCode) VALUES ('12340001', '0', '01', 'T', '12340001')"),
            QStringLiteral("INSERT INTO JBDepartMent (DepartmentNo, ParentNo, DepartmentCode, DepartmentName, AutoCode) VALUES ('12340001', '0', '01', 'T', '12340001')"),
            QStringLiteral("INSERT INTO JBExpenseType (TypeNo, ParentNo, TypeCode, TypeName, AutoCode) VALUES ('12340001', '0', '01', 'T', '12340001')"),
            QStringLiteral("INSERT INTO JBAccountObj (TypeNo, ParentNo, TypeCode, TypeName, AutoCode) VALUES ('12340001', '0', '01', 'T', '12340001')"),
            QStringLiteral("INSERT INTO JBBrand (BrandNo, BrandCode, BrandName) VALUES ('1234000001', 'B1', 'Brand')"),
            QStringLiteral("INSERT INTO JBGoods (GoodsNo, GoodsCode, GoodsName, GoodsTypeNo, BrandNo, LastBuyDate) VALUES ('1234000001', 'G1', 'Goods', '12340001', '1234000001', '2026-01-02 03:04:05')"),
            QStringLiteral("INSERT INTO JBEmployee (EmployeeNo, EmployeeCode, EmployeeName, DepartmentNo, BirthDay) VALUES ('1234000001', 'E1', 'Emp', '12340001', '1990-01-02 00:00:00')"),
            QStringLiteral("INSERT INTO JBClientLevel (ClientLevelNo, LevelCode, LevelName) VALUES ('1234000001', 'L1', 'Level')"),
            QStringLiteral("INSERT INTO JBClient (ClientNo, ClientCode, ClientName, TypeNo, EmployeeNo, ClientLevelNo, PreAmount) VALUES ('1234000001', 'C1', 'Client', '12340001', '1234000001', '1234000001', 1.5)"),
            QStringLiteral("INSERT INTO JBSupplier (SupplierNo, SupplierCode, SupplierName, SupplierTypeNo, EmployeeNo, PreAmount) VALUES ('1234000001', 'S1', 'Supplier', '12340001', '1234000001', 2.5)"),
            QStringLiteral("INSERT INTO JBStore (StoreNo, StoreCode, StoreName, EmployeeNo) VALUES ('1234000001', '001', 'Store', '1234000001')"),
            QStringLiteral("INSERT INTO JBAccountDetail (AccSubjectNo, AccSubjectCode, AccSubjectName, TypeNo, BeginAmount, Amount) VALUES ('1234000001', 'A1', 'Cash', '12340001', 10, 10)"),
            QStringLiteral("INSERT INTO JBExpense (ExpenseNo, ExpenseCode, ExpenseName, TypeNo) VALUES ('1234000001', 'X1', 'Fee', '12340001')"),
            QStringLiteral("INSERT INTO JBSTInOutType (STInOutTypeNo, Name, InOutFlag, SysFlag) VALUES (91, 'Other', 1, 0)"),
        };
        for (const QString& statement : statements)
            conn().execute(statement);
    }
};

// Each list template opens with and without rows in the same field types, names its key, shows
// the columns of its grid rows, exposes the category chain where a tree filters, and takes its
// condition inside the template (before its ORDER BY).
TEST_P(ListMetadataTest, EveryListTemplateOpensWithItsColumnsOnBothEngines)
{
    // With one row per table, a template that returns two records has a join that multiplies rows,
    // and one that returns none has lost its row in a join.
    fillMasterTables();
    const ListCase cases[] = {
        {"SQLGoods", "GoodsNo", "AutoCode"},       {"SQLStore", "StoreNo", ""},
        {"SQLSupplier", "SupplierNo", "AutoCode"}, {"SQLClient", "ClientNo", "AutoCode"},
        {"SQLEmployee", "EmployeeNo", "AutoCode"}, {"SQLClientLevel", "ClientLevelNo", ""},
        {"SQLBrand", "BrandNo", ""},               {"SQLBalanceType", "AccSubjectNo", ""},
        {"SQLRePayTypeInfo", "AccSubjectNo", ""},  {"SQLExpense", "ExpenseNo", "AutoCode"},
        {"SQLSTInOutType", "STInOutTypeNo", ""},   {"SqlSetGoodsPrice", "GoodsNo", "AutoCode"},
    };
    for (const ListCase& c : cases) {
        const QString dataNo = QLatin1String(c.dataNo);
        SCOPED_TRACE(c.dataNo);
        const QString sql = metadata::OpenModuleSql(conn(), dataNo);
        // FillCondition needs a single place to put the condition; the assertion ends the test
        // here, since the steps below build on it.
        ASSERT_EQ(sql.count(QStringLiteral("%s")), 1);
        EXPECT_EQ(metadata::GetModuleKeyField(conn(), dataNo), QLatin1String(c.key));
        data::DataSet empty;
        // No row can satisfy 1=2, so these field types come from the statement alone and cannot be
        // derived from values.
        empty.open(conn(), FillCondition(sql, QStringLiteral("1=2")));
        data::DataSet full;
        // For goods the condition becomes (1=1) AND (GoodsNo IS NOT NULL). The unqualified key
        // must therefore be unambiguous among the joined tables.
        full.open(conn(), FillCondition(sql, JoinConditions({QStringLiteral("1=1"), QString::fromLatin1(c.key) + QStringLiteral(" IS NOT NULL")})));
        ASSERT_EQ(full.recordCount(), 1);
        EXPECT_EQ(fieldTypes(full), fieldTypes(empty));
        // The grid's columns are described in a table apart from the template, so a column renamed
        // in one place would go unnoticed without this comparison.
        QSqlQuery fields = conn().exec(QStringLiteral("SELECT SqFieldName, ClientVisibleFlag FROM XTSqlField WHERE DataNo=?"), {dataNo});
        int visible = 0;
        QStringList columns;
        while (fields.next()) {
            columns << fields.value(0).toString();
            // A NULL flag counts as 0. The sum must reach 1, otherwise the list would open without
            // a visible column.
            visible += fields.value(1).toInt();
        }
        for (const QString& column : columns)
            EXPECT_NE(full.findField(column), nullptr) << column.toStdString();
        EXPECT_GE(visible, 1);
        // An empty literal starts with the terminating zero, so lists without a tree skip this
        // block.
        if (*c.treeColumn) {
            EXPECT_EQ(full.value(QLatin1String(c.treeColumn)).toString(), QStringLiteral("12340001"));
            data::DataSet byTree;
            // The tree filters by prefix: '1234%' matches the chain 12340001. AutoCode stands in
            // the WHERE clause here, so it must be a column known there and not merely an alias of
            // the result.
            byTree.open(conn(), FillCondition(sql, QStringLiteral("AutoCode LIKE '1234%'")));
            EXPECT_EQ(byTree.recordCount(), 1);
        }
    }
}

// The filter fields of each list are expressions of its template.
TEST_P(ListMetadataTest, EveryFilterFieldIsAnExpressionOfItsList)
{
    fillMasterTables();
    // Filter fields are stored by module and templates by data number; this table joins the two.
    const std::pair<const char*, const char*> lists[] = {
        {"frmGoodsInfo", "SQLGoods"},         {"frmSupplierInfo", "SQLSupplier"},     {"frmClientInfo", "SQLClient"},
        {"frmEmployeeInfo", "SQLEmployee"},   {"frmClientLevelInfo", "SQLClientLevel"}, {"frmStoreInfo", "SQLStore"},
        {"frmBrandInfo", "SQLBrand"},         {"frmBalanceType", "SQLBalanceType"},   {"frmRePayTypeInfo", "SQLRePayTypeInfo"},
        {"frmExpenseInfo", "SQLExpense"},     {"frmInOutTypeInFo", "SQLSTInOutType"}, {"frmSetGoodsPrice", "SqlSetGoodsPrice"},
    };
    for (const auto& [module, dataNo] : lists) {
        SCOPED_TRACE(module);
        const QString sql = metadata::OpenModuleSql(conn(), QLatin1String(dataNo));
        QStringList names;
        QSqlQuery fields = conn().exec(QStringLiteral("SELECT FieldsName FROM XTFCondition WHERE ModuleNo=?"), {QLatin1String(module)});
        while (fields.next())
            names << fields.value(0).toString();
        // Without a field the loop below would run zero times and the case would pass untested.
        EXPECT_FALSE(names.isEmpty());
        for (const QString& name : names) {
            data::DataSet rows;
            // IS NOT NULL suits a column of whatever type, so an exception points to an expression
            // the template cannot resolve. The number of rows does not matter.
            EXPECT_NO_THROW(rows.open(conn(), FillCondition(sql, name + QStringLiteral(" IS NOT NULL")))) << name.toStdString();
        }
    }
}

TEST(TemplatesTest, ConditionsGoIntoTheOnePlaceholder)
{
    // The inserted text holds a %s of its own, which must survive: the condition is not scanned
    // again after the replacement.
    EXPECT_EQ(FillCondition(QStringLiteral("SELECT * FROM t WHERE %s ORDER BY a"), QStringLiteral("x LIKE '%s%'")),
              QStringLiteral("SELECT * FROM t WHERE x LIKE '%s%' ORDER BY a"));
    // The empty part is dropped and blanks are trimmed. The brackets keep the OR inside its part;
    // without them 1=1 AND a=1 OR b=2 would accept a row with b=2 whatever the first part says.
    EXPECT_EQ(JoinConditions({QStringLiteral("1=1"), QString(), QStringLiteral(" a=1 OR b=2 ")}),
              QStringLiteral("(1=1) AND (a=1 OR b=2)"));
    // No conditions still give a valid expression, so WHERE %s never ends up empty.
    EXPECT_EQ(JoinConditions({}), QStringLiteral("1=1"));
}

// A TEST_P runs just for the parameters instantiated here; the plain TEST above needs none.
LUMORA_INSTANTIATE_BACKENDS(ListMetadataTest);

} // namespace
