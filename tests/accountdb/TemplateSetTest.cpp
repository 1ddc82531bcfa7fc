#include <gtest/gtest.h>

#include <QRegularExpression>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSqlQuery>
#include <QSqlRecord>

#include "accountdb/AccountDatabase.h"
#include "platform/dataset/DataSet.h"
#include "platform/db/Dialect.h"
#include "reports/queries/NamedParameters.h"
#include "tests/support/RestoredDatabase.h"
#include "tests/support/ScratchDatabase.h"

using namespace lumora;
using namespace lumora::db;

namespace {

QString templatePath(const QString& fileName = QStringLiteral("Vesk.dat"))
{
    return QDir(QStringLiteral(LUMORA_BUILD_DATA_DIR)).filePath(fileName);
}

// The SELECT text of a data number with a condition: lists and queries hold "%s" for it, documents
// and pick lists take a WHERE clause appended. The days a document is open are counted to a fixed
// day, bound as a value.
reports::BoundStatement withCondition(const QString& dataSql, const QString& condition, const db::Dialect& dialect)
{
    QString sql = dataSql;
    reports::BoundStatement out;
    if (reports::ExpandDaysOpen(sql, dialect))
        out = reports::BindNamedParameters(sql, {{reports::kDaysOpenToday, QStringLiteral("2026-11-15 09:00:00")}});
    else
        out.sql = sql;
    if (out.sql.contains(QLatin1String("%s")))
        out.sql.replace(QLatin1String("%s"), condition);
    else
        out.sql += QStringLiteral(" where ") + condition;
    return out;
}

// "name:type, …" of the fields of an open dataset; names in lower case, as PostgreSQL folds those
// of "a.*".
std::string fieldTypes(const data::DataSet& dataSet)
{
    QStringList types;
    for (int i = 0; i < dataSet.fieldCount(); ++i)
        types << dataSet.fieldAt(i).name().toLower() + QLatin1Char(':') + data::fieldTypeName(dataSet.fieldAt(i).type());
    return types.join(QStringLiteral(", ")).toStdString();
}

class TemplateSetTest : public test::BackendTest {
protected:
    void TearDown() override
    {
        m_restored.reset();
        test::BackendTest::TearDown();
    }

    Connection* restoreTemplate(const QString& fileName = QStringLiteral("Vesk.dat"))
    {
        m_restored = std::make_unique<test::RestoredDatabase>(conn(), templatePath(fileName), QStringLiteral("Vesk"));
        return &m_restored->connection();
    }

    std::unique_ptr<test::RestoredDatabase> m_restored;
};

TEST_P(TemplateSetTest, RestoredTemplateOpensEveryDataNumber)
{
    ASSERT_TRUE(QFileInfo::exists(templatePath())) << templatePath().toStdString();
    auto db = restoreTemplate();
    ASSERT_TRUE(db->isOpen());

    // The template file itself, an SQLite store, opened as it ships.
    ConnectionParams templateParams = ConnectionParams::sqliteFile(templatePath());
    templateParams.readOnly = true;
    Connection shipped(templateParams);
    QString error;
    ASSERT_TRUE(shipped.open(&error)) << error.toStdString();

    // The list is read whole first: on PostgreSQL a query run while another is still being read
    // discards the rest of the other's rows.
    QList<std::pair<QString, QString>> statements;
    {
        QSqlQuery rows = db->exec(QStringLiteral("SELECT DataNo, DataSql FROM XTSqlData ORDER BY DataNo"));
        while (rows.next())
            statements.append({rows.value(0).toString(), rows.value(1).toString()});
    }
    int opened = 0;
    int withRows = 0;
    for (const auto& [dataNo, dataSql] : statements) {
        SCOPED_TRACE(dataNo.toStdString());
        // The group rows of the column-settings tree carry no statement.
        if (dataSql.trimmed().isEmpty())
            continue;
        // A statement of named parameters runs unchanged, its parameters bound: the declarations'
        // test opens it so.
        static const QRegularExpression namedParameter(QStringLiteral("[^:]:[A-Za-z]"));
        if (!dataSql.contains(QLatin1String("%s")) && dataSql.contains(namedParameter))
            continue;
        const reports::BoundStatement none = withCondition(dataSql, QStringLiteral("1=2"), db->dialect());
        try {
            // A new document opens its statement "where 1=2": typed fields, the same on both engines.
            data::DataSet empty;
            empty.open(*db, none.sql, none.values);
            EXPECT_TRUE(empty.isEmpty());
            data::DataSet onSqlite;
            const reports::BoundStatement onTemplate = withCondition(dataSql, QStringLiteral("1=2"), shipped.dialect());
            onSqlite.open(shipped, onTemplate.sql, onTemplate.values);
            EXPECT_EQ(fieldTypes(empty), fieldTypes(onSqlite));
            // Every grid column of the data number is a column of its result.
            QStringList columns;
            QSqlQuery fields = db->exec(QStringLiteral("SELECT SqFieldName FROM XTSqlField WHERE DataNo=?"), {dataNo});
            while (fields.next())
                columns << fields.value(0).toString();
            for (const QString& column : columns)
                EXPECT_NE(empty.findField(column), nullptr) << column.toStdString();
            // Where the set has rows for it, they come in the same types.
            data::DataSet full;
            const reports::BoundStatement all = withCondition(dataSql, QStringLiteral("1=1"), db->dialect());
            full.open(*db, all.sql, all.values);
            if (!full.isEmpty()) {
                EXPECT_EQ(fieldTypes(full), fieldTypes(empty));
                ++withRows;
            }
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
        }
        ++opened;
    }
    EXPECT_GT(opened, 0);
    EXPECT_GT(withRows, 0);

    EXPECT_EQ(GetDatabaseVersion(*db), accountdb::ProgramVersion());
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT UserName FROM JBUser WHERE UserNo='001' AND SystemFlag=1")).toString(),
              QStringLiteral("系统管理员"));
    // New rows of numbered tables follow the restored ones.
    db->execute(QStringLiteral("INSERT INTO XTReport (ReportName, ModuleNo, Report) VALUES (?, ?, ?)"),
                {QStringLiteral("O'Neil"), QStringLiteral("frmUserInfo"), QByteArray("\x00\x01", 2)});
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT Report FROM XTReport WHERE ReportName=?"), {QStringLiteral("O'Neil")}).toByteArray(),
              QByteArray("\x00\x01", 2));
}

// The demonstration set is the empty one plus operators with rights, unread messages for them
// (a welcome each, two of November 2026 for 张三), notices and the memos of November 2026.
TEST_P(TemplateSetTest, DemonstrationSetAddsItsRowsToTheEmptyOne)
{
    ASSERT_TRUE(QFileInfo::exists(templatePath(QStringLiteral("yszt.dat"))));
    auto db = restoreTemplate(QStringLiteral("yszt.dat"));
    ASSERT_TRUE(db->isOpen());
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT COUNT(*) FROM JBUser")).toInt(), 3);
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT UserName FROM JBUser WHERE UserCode=?"), {QStringLiteral("zhangsan")}).toString(),
              QStringLiteral("张三"));
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT COUNT(*) FROM XTOPRight WHERE UserNo='002'")).toInt(), 11);
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT COUNT(*) FROM FZOAInfo WHERE ReceiveOperaterID IN ('002','003') AND Flag=0")).toInt(), 4);
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT COUNT(*) FROM FZAffiche WHERE AfficheUserNo IS NOT NULL")).toInt(), 3);
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT COUNT(*) FROM FZMemory WHERE ExcutDate LIKE '2026-11-%' GROUP BY ExcuteFlag ORDER BY ExcuteFlag")).toInt(), 3)
        << "open memos, besides one done";
    // Numbered rows added later follow the demonstration rows.
    db->execute(QStringLiteral("INSERT INTO FZOAInfo (SendOperaterID, ReceiveOperaterID, SendSubject) VALUES ('002','001','ok')"));
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT COUNT(DISTINCT OAInfoNo) FROM FZOAInfo")).toInt(), 5);
}

// A master table of the demonstration set: its key and, for category trees, the parent column.
struct MasterTable {
    const char* table;
    const char* key;
    int serialWidth;  // digits after the organisation code
    int minimumRows;  // rows of the demonstration set, beyond those supplied with every set
};

const MasterTable kMasterTables[] = {
    {"JBGoodsType", "GoodsTypeNo", 4, 8},   {"JBClientType", "TypeNo", 4, 4},   {"JBSupplierType", "SupplierTypeNo", 4, 4},
    {"JBDepartMent", "DepartmentNo", 4, 4}, {"JBBrand", "BrandNo", 6, 5},       {"JBGoods", "GoodsNo", 6, 35},
    {"JBEmployee", "EmployeeNo", 6, 6},     {"JBClientLevel", "ClientLevelNo", 6, 3}, {"JBClient", "ClientNo", 6, 8},
    {"JBSupplier", "SupplierNo", 6, 5},     {"JBStore", "StoreNo", 6, 2},       {"JBAccountDetail", "AccSubjectNo", 6, 2},
    {"JBExpense", "ExpenseNo", 6, 6},
};

// The GS1 check digit (EAN-13, ITF-14): weights 3 and 1 from the right, the check digit excluded.
bool validGs1(const QString& code)
{
    if (code.size() < 8)
        return false;
    int sum = 0;
    for (qsizetype i = code.size() - 2, weight = 3; i >= 0; --i, weight = 4 - weight) {
        if (!code.at(i).isDigit())
            return false;
        sum += code.at(i).digitValue() * weight;
    }
    return code.back().digitValue() == (10 - sum % 10) % 10;
}

// Every demonstration key carries the organisation code of the set's company row and a serial of
// the width the key counter gives out; category paths chain from the parents' paths; the code is
// locked because such data exist.
TEST_P(TemplateSetTest, DemonstrationMasterRowsCarryTheOrganisationCode)
{
    auto db = restoreTemplate(QStringLiteral("yszt.dat"));
    ASSERT_TRUE(db->isOpen());
    const QString organ = db->scalar(QStringLiteral("SELECT OrganCode FROM JBOrgan")).toString();
    ASSERT_EQ(organ.size(), 4);
    ASSERT_NE(organ.front(), QLatin1Char('0'));
    for (const MasterTable& t : kMasterTables) {
        SCOPED_TRACE(t.table);
        const QString table = QString::fromLatin1(t.table);
        const QString key = QString::fromLatin1(t.key);
        // System rows: the seeded ones, and the retail client the day-end posts the counters' sales to.
        QString demoRows = QStringLiteral("FROM %1 WHERE SUBSTR(%2, 1, 4) <> '0000'").arg(table, key);
        if (table == QLatin1String("JBClient"))
            demoRows += QStringLiteral(" AND ClientNo <> '0'");
        EXPECT_GE(db->scalar(QStringLiteral("SELECT COUNT(*) ") + demoRows).toInt(), t.minimumRows);
        EXPECT_EQ(db->scalar(QStringLiteral("SELECT COUNT(*) ") + demoRows
                                 + QStringLiteral(" AND (SUBSTR(%1, 1, 4) <> ? OR LENGTH(%1) <> ?)").arg(key),
                             {organ, 4 + t.serialWidth})
                      .toInt(),
                  0);
    }
    EXPECT_GT(db->scalar(QStringLiteral("SELECT COUNT(*) FROM V_CheckUsedFlag")).toInt(), 0);

    const struct {
        const char* table;
        const char* key;
    } trees[] = {{"JBGoodsType", "GoodsTypeNo"}, {"JBClientType", "TypeNo"}, {"JBSupplierType", "SupplierTypeNo"},
                 {"JBDepartMent", "DepartmentNo"}, {"JBExpenseType", "TypeNo"}};
    for (const auto& tree : trees) {
        SCOPED_TRACE(tree.table);
        EXPECT_EQ(db->scalar(QStringLiteral("SELECT COUNT(*) FROM %1 c LEFT JOIN %1 p ON p.%2 = c.ParentNo "
                                            "WHERE (c.ParentNo <> '0' AND p.%2 IS NULL) OR c.AutoCode <> CASE WHEN "
                                            "c.ParentNo = '0' THEN c.%2 ELSE COALESCE(p.AutoCode, '') || c.%2 END")
                                 .arg(QString::fromLatin1(tree.table), QString::fromLatin1(tree.key)))
                      .toInt(),
                  0);
    }
    // Two levels: the goods hang below subcategories, and every top category has some.
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT COUNT(*) FROM JBGoods g JOIN JBGoodsType t ON t.GoodsTypeNo = g.GoodsTypeNo "
                                        "WHERE t.ParentNo = '0'"))
                  .toInt(),
              0);
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT COUNT(*) FROM JBGoods WHERE (GoodsTypeNo IS NULL OR BrandNo IS NULL) AND GoodsCode <> 'LayBy001'"))
                  .toInt(),
              0);
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT COUNT(*) FROM JBGoodsType t WHERE ParentNo = '0' AND NOT EXISTS "
                                        "(SELECT 1 FROM JBGoodsType c WHERE c.ParentNo = t.GoodsTypeNo)"))
                  .toInt(),
              0);
}

// References the database does not enforce: salesmen are sales staff, keepers are not stopped,
// settlement accounts hang directly below "货币资金", expense items below the supplied kinds, and
// partners and staff have their categories (the day-end's retail client "0" is a system row).
TEST_P(TemplateSetTest, DemonstrationPartnersStaffAndAccountsReferToFittingRows)
{
    auto db = restoreTemplate(QStringLiteral("yszt.dat"));
    ASSERT_TRUE(db->isOpen());
    const struct {
        const char* what;
        const char* sql;
    } misfits[] = {
        {"client salesman", "SELECT COUNT(*) FROM JBClient c LEFT JOIN JBEmployee e ON e.EmployeeNo = c.EmployeeNo "
                            "WHERE c.ClientNo <> '0' AND (e.EmployeeNo IS NULL OR e.CountermanFlag <> 1 OR e.StopFlag <> 0)"},
        {"supplier buyer", "SELECT COUNT(*) FROM JBSupplier s LEFT JOIN JBEmployee e ON e.EmployeeNo = s.EmployeeNo "
                           "WHERE e.EmployeeNo IS NULL OR e.CountermanFlag <> 1 OR e.StopFlag <> 0"},
        {"client category and level", "SELECT COUNT(*) FROM JBClient WHERE ClientNo <> '0' AND (TypeNo IS NULL OR ClientLevelNo IS NULL)"},
        {"supplier category", "SELECT COUNT(*) FROM JBSupplier WHERE SupplierTypeNo IS NULL"},
        {"employee department", "SELECT COUNT(*) FROM JBEmployee WHERE DepartmentNo IS NULL"},
        {"keeper", "SELECT COUNT(*) FROM JBStore s LEFT JOIN JBEmployee e ON e.EmployeeNo = s.EmployeeNo "
                   "WHERE e.EmployeeNo IS NULL OR e.StopFlag <> 0"},
        {"account subject", "SELECT COUNT(*) FROM JBAccountDetail WHERE TypeNo NOT IN (SELECT TypeNo FROM JBAccountObj "
                            "WHERE ParentNo IN (SELECT TypeNo FROM JBAccountObj WHERE TypeName = '货币资金'))"},
        {"expense kind", "SELECT COUNT(*) FROM JBExpense WHERE SUBSTR(TypeNo, 1, 4) <> '0000'"},
    };
    for (const auto& misfit : misfits)
        EXPECT_EQ(db->scalar(QString::fromUtf8(misfit.sql)).toInt(), 0) << misfit.what;
    // Both sides of the staff: sales staff to choose from, and others.
    EXPECT_GT(db->scalar(QStringLiteral("SELECT COUNT(*) FROM JBEmployee WHERE CountermanFlag = 1")).toInt(), 1);
    EXPECT_GT(db->scalar(QStringLiteral("SELECT COUNT(*) FROM JBEmployee WHERE CountermanFlag = 0")).toInt(), 0);
    // Income items as well as expense items.
    EXPECT_GT(db->scalar(QStringLiteral("SELECT COUNT(*) FROM JBExpense WHERE TypeNo = '00000001'")).toInt(), 0);
    EXPECT_GT(db->scalar(QStringLiteral("SELECT COUNT(*) FROM JBExpense WHERE TypeNo <> '00000001'")).toInt(), 0);
}

// Before its documents are stored, every balance of the demonstration set equals its opening
// amount; some are not zero.
TEST_P(TemplateSetTest, DemonstrationBalancesEqualTheirOpeningAmounts)
{
    auto db = restoreTemplate(QStringLiteral(LUMORA_DEMO_MASTERDATA));
    ASSERT_TRUE(db->isOpen());
    const struct {
        const char* table;
        const char* opening;
        const char* balance;
    } balances[] = {{"JBClient", "PreAmount", "NeedRecive"}, {"JBSupplier", "PreAmount", "NeedPay"},
                    {"JBAccountDetail", "BeginAmount", "Amount"}};
    for (const auto& b : balances) {
        SCOPED_TRACE(b.table);
        const QString table = QString::fromLatin1(b.table);
        const QString opening = QString::fromLatin1(b.opening);
        const QString balance = QString::fromLatin1(b.balance);
        EXPECT_EQ(db->scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE COALESCE(%2, 0) <> COALESCE(%3, 0)").arg(table, opening, balance))
                      .toInt(),
                  0);
        EXPECT_GT(db->scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 > 0").arg(table, opening)).toInt(), 1);
        EXPECT_EQ(db->scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 < 0").arg(table, opening)).toInt(), 0);
    }
}

// Goods: units in pairs with their quantities, prices that agree with each other per unit,
// barcodes with valid check digits that the barcode check accepts, kits of other goods, and
// pictures that decode as JPEG.
TEST_P(TemplateSetTest, DemonstrationGoodsAreConsistent)
{
    auto db = restoreTemplate(QStringLiteral("yszt.dat"));
    ASSERT_TRUE(db->isOpen());
    const struct {
        const char* what;
        const char* sql;
    } misfits[] = {
        {"base unit", "SELECT COUNT(*) FROM JBGoods WHERE COALESCE(BaseUnit, '') = ''"},
        {"small unit pair", "SELECT COUNT(*) FROM JBGoods WHERE (COALESCE(SmallUnit, '') = '') <> (COALESCE(SmallUnitQty, 0) = 0)"},
        {"big unit pair", "SELECT COUNT(*) FROM JBGoods WHERE (COALESCE(BigUnit, '') = '') <> (COALESCE(BigUnitQty, 0) = 0)"},
        {"reference prices", "SELECT COUNT(*) FROM JBGoods WHERE NOT (BRefPrice > 0 AND SRefPrice > BRefPrice AND CostPrice > 0 "
                             "AND MinSPrice < SRefPrice AND MaxBPrice >= BRefPrice)"},
        {"price levels", "SELECT COUNT(*) FROM JBGoods WHERE NOT (SPriceLevel1 >= SPriceLevel2 AND SPriceLevel2 >= SPriceLevel3 "
                         "AND SPriceLevel3 >= SPriceLevel4 AND SPriceLevel4 > BPriceLevel1 AND BPriceLevel4 > 0)"},
        {"big unit prices", "SELECT COUNT(*) FROM JBGoods WHERE BigUnitQty > 0 AND (ABS(BUBRefPrice - BRefPrice * BigUnitQty) > 0.01 "
                            "OR ABS(BUSRefPrice - SRefPrice * BigUnitQty) > 0.01)"},
        {"small unit prices", "SELECT COUNT(*) FROM JBGoods WHERE SmallUnitQty > 0 AND (ABS(SUBRefPrice * SmallUnitQty - BRefPrice) > 0.05 "
                              "OR ABS(SUSRefPrice * SmallUnitQty - SRefPrice) > 0.05)"},
        {"main barcode", "SELECT COUNT(*) FROM JBGoods WHERE BarCode IS NULL"},
        {"auxiliary barcode equal to a main one", "SELECT COUNT(*) FROM JBGoodsBarCode a JOIN JBGoods g ON g.BarCode = a.BarCode"},
        {"auxiliary barcode of a missing unit",
         "SELECT COUNT(*) FROM JBGoodsBarCode a JOIN JBGoods g ON g.GoodsNo = a.GoodsNo WHERE (a.UnitType = 1 AND "
         "COALESCE(g.SmallUnit, '') = '') OR (a.UnitType = 2 AND COALESCE(g.BigUnit, '') = '') OR a.UnitType NOT IN (0, 1, 2)"},
        {"components of a goods item that is no kit",
         "SELECT COUNT(*) FROM JBGoodsCombine c JOIN JBGoods g ON g.GoodsNo = c.GoodsNo WHERE g.CombineFlag <> 1"},
        {"component", "SELECT COUNT(*) FROM JBGoodsCombine c JOIN JBGoods g ON g.GoodsNo = c.CGoodsNo "
                      "WHERE c.CGoodsNo = c.GoodsNo OR c.Quantity <= 0 OR (g.CombineFlag <> 0 AND NOT EXISTS "
                      "(SELECT 1 FROM JBGoodsCombine h WHERE h.GoodsNo = c.CGoodsNo))"},
    };
    // The "LayBy" goods marks the lay-by tickets (every set gets it at its first login): it is no
    // merchandise, so none of these hold for it.
    const QString merchandise = QStringLiteral("(SELECT * FROM JBGoods WHERE GoodsCode <> 'LayBy001')");
    for (const auto& misfit : misfits)
        EXPECT_EQ(db->scalar(QString::fromUtf8(misfit.sql)
                                 .replace(QStringLiteral("FROM JBGoods WHERE"), QStringLiteral("FROM %1 m WHERE").arg(merchandise))
                                 .replace(QStringLiteral("JBGoods g "), merchandise + QStringLiteral(" g ")))
                      .toInt(),
                  0)
            << misfit.what;
    EXPECT_GT(db->scalar(QStringLiteral("SELECT COUNT(*) FROM JBGoods WHERE SmallUnitQty > 0 AND BigUnitQty > 0")).toInt(), 3);
    for (int unitType = 0; unitType <= 2; ++unitType)
        EXPECT_GT(db->scalar(QStringLiteral("SELECT COUNT(*) FROM JBGoodsBarCode WHERE UnitType = ?"), {unitType}).toInt(), 0) << unitType;

    QStringList barcodes;
    {
        QSqlQuery rows =
            db->exec(QStringLiteral("SELECT BarCode FROM JBGoods WHERE GoodsCode <> 'LayBy001' UNION ALL SELECT BarCode FROM JBGoodsBarCode"));
        while (rows.next())
            barcodes << rows.value(0).toString();
    }
    for (const QString& barcode : barcodes)
        EXPECT_TRUE(validGs1(barcode)) << barcode.toStdString();

    // Two kits, of several components: the gift box holds the stationery set, a bill of three levels.
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT COUNT(*) FROM JBGoods WHERE CombineFlag = 1")).toInt(), 2);
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT COUNT(*) FROM JBGoodsCombine c JOIN JBGoodsCombine h ON h.GoodsNo = c.CGoodsNo")).toInt(), 5);
    EXPECT_GE(db->scalar(QStringLiteral("SELECT COUNT(*) FROM JBGoodsCombine c JOIN JBGoods g ON g.GoodsNo = c.GoodsNo "
                                        "WHERE g.CombineFlag = 1"))
                  .toInt(),
              2);

    QList<std::pair<QString, QByteArray>> pictures;
    {
        QSqlQuery rows = db->exec(QStringLiteral("SELECT GoodsNo, Picture FROM JBGoodsPicture WHERE DownLogNo > 0"));
        while (rows.next())
            pictures.append({rows.value(0).toString(), rows.value(1).toByteArray()});
    }
    EXPECT_GE(pictures.size(), 3);
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT COUNT(*) FROM JBGoodsPicture")).toInt(), pictures.size());
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT COUNT(DISTINCT DownLogNo) FROM JBGoodsPicture")).toInt(), pictures.size());
    for (const auto& [goodsNo, bytes] : pictures) {
        SCOPED_TRACE(goodsNo.toStdString());
        EXPECT_TRUE(bytes.startsWith("\xFF\xD8\xFF"));
        const QImage image = QImage::fromData(bytes, "JPEG");
        EXPECT_FALSE(image.isNull());
        EXPECT_GE(qMin(image.width(), image.height()), 100);
    }
}

// Every document of the demonstration set is dated in its November, whatever day the set was built:
// its date, and the stamps its steps left (approved, reversed, counted from and to).
TEST_P(TemplateSetTest, DemonstrationDocumentsAreDatedInTheSetsMonth)
{
    auto db = restoreTemplate(QStringLiteral("yszt.dat"));
    QStringList tables;
    {
        QSqlQuery list = db->exec(db->dialect().listTablesSql());
        while (list.next())
            tables << list.value(0).toString();
    }
    int approved = 0;
    for (const QString& table : tables) {
        const QSqlRecord columns = db->exec(QStringLiteral("SELECT * FROM %1 WHERE 1=2").arg(table)).record();
        if (columns.indexOf(QStringLiteral("OrderDate")) < 0 || columns.indexOf(QStringLiteral("CheckDate")) < 0)
            continue;
        SCOPED_TRACE(table.toStdString());
        approved += db->scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE CheckFlag=1").arg(table)).toInt();
        for (const char* column : {"OrderDate", "CheckDate", "RedDate", "BeginTime", "EndTime"}) {
            if (columns.indexOf(QLatin1String(column)) < 0)
                continue;
            const QString outside = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 IS NOT NULL AND SUBSTR(%2,1,10) NOT BETWEEN '2026-11-01' AND '2026-11-30'")
                                        .arg(table, QLatin1String(column));
            EXPECT_EQ(db->scalar(outside).toInt(), 0) << column;
        }
        EXPECT_EQ(db->scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE CheckFlag=1 AND (CheckDate IS NULL OR CheckDate < SUBSTR(OrderDate,1,10))")
                                 .arg(table))
                      .toInt(),
                  0)
            << "approved, not before its date";
    }
    EXPECT_GT(approved, 100);
}

// The shipped files are single files in the rollback-journal mode: a WAL file is not read whole
// from a read-only folder, and a copy of it alone may lack its latest pages. Bytes 18 and 19 of
// the header say the mode (1: rollback journal, 2: WAL).
TEST(ShippedSets, AreInTheSameJournalModeAsTheEmptySet)
{
    for (const char* name : {"Vesk.dat", "yszt.dat", "Upgrade.dat"}) {
        SCOPED_TRACE(name);
        QFile file(templatePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray header = file.read(20);
        ASSERT_EQ(header.size(), 20);
        EXPECT_EQ(header.at(18), 1);
        EXPECT_EQ(header.at(19), 1);
        EXPECT_FALSE(QFileInfo::exists(file.fileName() + QStringLiteral("-wal")));
    }
}

LUMORA_INSTANTIATE_BACKENDS(TemplateSetTest);

} // namespace
