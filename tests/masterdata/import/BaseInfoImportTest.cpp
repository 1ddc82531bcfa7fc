#include <gtest/gtest.h>

#include <QFile>
#include <QSet>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <zip.h>

#include "framework/translation/SessionLanguage.h"
#include "framework/translation/Translate.h"
#include "masterdata/import/BaseInfoImport.h"
#include "tests/accountdb/DatabaseShape.h"
#include "tests/masterdata/MasterDataTest.h"
#include "tests/support/Utf8.h"

using namespace lumora;
using namespace lumora::masterdata;

namespace {

using test::u;

class BaseInfoImportTest : public test::MasterDataTest {
protected:
    // Imports the rows into the destination, mapping each column to the field of its name.
    ImportOutcome import(const char* item, const QStringList& columns, const std::vector<QVariantList>& rows,
                         int batchRows = BaseInfoImport::kBatchRows)
    {
        const ImportDestination* destination = FindImportDestination(u(item));
        EXPECT_NE(destination, nullptr) << item;
        std::vector<FieldPair> mapping;
        for (const QString& column : columns)
            mapping.push_back({column, column});
        memo.clear();
        BaseInfoImport run(conn(), form.AccountOptions, *destination, batchRows);
        return run.run(SourceRows{columns, rows}, mapping, [this](const QString& line) { memo << line; });
    }

    // The last value the key counter gave out for the table and field.
    qint64 counter(const char* table, const char* field)
    {
        return conn()
            .scalar(QStringLiteral("SELECT LastKey FROM XTKeySerial WHERE TableName=? AND FieldName=?"),
                    {QString::fromLatin1(table), QString::fromLatin1(field)})
            .toLongLong();
    }

    // The result line of the row named so (in the brackets of the screen's language).
    QString lineOf(const QString& name) const
    {
        const QStringList lines = memo.filter(Translate("【") + name + Translate("】"));
        return lines.size() == 1 ? lines.first() : QStringLiteral("<%1 lines>").arg(lines.size());
    }

    QStringList memo;
};

// Each value is checked against its column before the row is written, so that SQLite, which would
// keep text in a number column, refuses the same rows as PostgreSQL; the reason names the field.
TEST_P(BaseInfoImportTest, ValuesAreCheckedAgainstTheirColumnsAndTheReasonGoesToTheResult)
{
    struct Case {
        const char* name; // the goods name, which also names the case's result line
        const char* column;
        QVariant value;
        const char* stored; // the column's stored value, or null when the row is refused
        const char* reason; // part of the reason when refused
    };
    const QString longName = QString(100, QChar(0x957f));
    const Case cases[] = {
        {"price-text", "CostPrice", u("abc"), nullptr, "【成本价】不是数字"},
        {"price-blank", "CostPrice", QString(), "0", nullptr},
        {"price-null", "CostPrice", QVariant(), "0", nullptr},
        {"price-spaced", "CostPrice", u(" 7.25 "), "7.25", nullptr},
        {"price-number", "CostPrice", 2.5, "2.5", nullptr},
        {"qty-blank", "SmallUnitQty", QVariant(), "0", nullptr},
        {"model-blank", "Model", u("  "), "<null>", nullptr},
        {"model-long", "Model", QString(101, QLatin1Char('m')), nullptr, "【型号规格】长度不能大于 : 100"},
        {"model-number", "Model", 1001.0, "1001", nullptr},
        {"flag-fraction", "StopFlag", 1.5, nullptr, "不是整数"},
        {"flag-text", "StopFlag", u("yes"), nullptr, "不是整数"},
        {"flag-whole", "StopFlag", u("1"), "1", nullptr},
        {"date-text", "LastBuyDate", u("2024-01-31"), "2024-01-31 00:00:00", nullptr},
        {"date-bad", "LastBuyDate", u("soon"), nullptr, "日期格式不正确"},
        {"date-cell", "LastBuyDate", QDateTime(QDate(2024, 2, 29), QTime(8, 30), Qt::UTC), "2024-02-29 08:30:00", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString code = QStringLiteral("C-") + QString::fromLatin1(c.name);
        const ImportOutcome outcome = import("商品资料", {QStringLiteral("GoodsCode"), QStringLiteral("GoodsName"), QString::fromLatin1(c.column)},
                                             {{code, QString::fromLatin1(c.name), c.value}});
        EXPECT_TRUE(outcome.started);
        const QStringList stored =
            test::QueryRows(conn(), QStringLiteral("SELECT %1 FROM JBGoods WHERE GoodsCode=?").arg(QString::fromLatin1(c.column)), {code});
        if (c.stored) {
            EXPECT_EQ(outcome.imported, 1);
            EXPECT_EQ(stored, QStringList{QString::fromUtf8(c.stored)});
            EXPECT_TRUE(lineOf(QString::fromLatin1(c.name)).endsWith(u("导入 成功！")));
        } else {
            EXPECT_EQ(outcome.failed, 1);
            EXPECT_TRUE(stored.isEmpty()) << "no trace of a refused row";
            EXPECT_TRUE(lineOf(QString::fromLatin1(c.name)).contains(u("失败原因：")));
            EXPECT_TRUE(lineOf(QString::fromLatin1(c.name)).contains(u(c.reason))) << lineOf(QString::fromLatin1(c.name)).toStdString();
        }
    }
    // A text of exactly the column's length fits.
    EXPECT_EQ(import("商品资料", {QStringLiteral("GoodsCode"), QStringLiteral("GoodsName")}, {{u("C-long"), longName}}).imported, 1);
}

// A row and the categories made for it are one piece: a row the database refuses leaves no
// category behind, an empty category cell makes none, and a category named again is found.
TEST_P(BaseInfoImportTest, RowAndItsNewCategoryAreWrittenWholeOrNotAtAll)
{
    goods(QStringLiteral("123400000001"), QStringLiteral("TAKEN"), QStringLiteral("existing"));
    const QStringList columns{QStringLiteral("GoodsCode"), QStringLiteral("GoodsName"), QStringLiteral("GoodsTypeName")};
    const ImportOutcome outcome = import("商品资料", columns,
                                         {{u("TAKEN"), u("clash"), u("Orphan")},
                                          {u("A1"), u("first"), u("Tools")},
                                          {u("A2"), u("second"), u(" Tools ")},
                                          {u("A3"), u("none"), u("")},
                                          {u("A4"), u("null"), QVariant()}});
    EXPECT_EQ(outcome.imported, 4);
    EXPECT_EQ(outcome.failed, 1);
    EXPECT_TRUE(lineOf(u("clash")).contains(u("保存失败，已存在相同编号"))) << lineOf(u("clash")).toStdString();
    EXPECT_EQ(test::QueryRows(conn(), QStringLiteral("SELECT GoodsTypeName, ParentNo, CASE WHEN GoodsTypeCode=GoodsTypeNo AND AutoCode=GoodsTypeNo THEN 1 ELSE 0 END "
                                                     "FROM JBGoodsType ORDER BY GoodsTypeName")),
              (QStringList{QStringLiteral("Tools|0|1")}))
        << "one category, at the top, none for the refused row and none without a name";
    const QString tools = conn().scalar(QStringLiteral("SELECT GoodsTypeNo FROM JBGoodsType")).toString();
    EXPECT_EQ(tools.size(), 8);
    EXPECT_TRUE(tools.startsWith(QStringLiteral("1234")));
    EXPECT_EQ(test::QueryRows(conn(), QStringLiteral("SELECT GoodsCode, COALESCE(GoodsTypeNo,'-') FROM JBGoods WHERE GoodsCode LIKE 'A%' "
                                                     "ORDER BY GoodsCode")),
              (QStringList{u("A1|") + tools, u("A2|") + tools, u("A3|-"), u("A4|-")}));
    // Keys of the organisation's form, one DownLogNo higher per row.
    EXPECT_EQ(test::QueryRows(conn(), QStringLiteral("SELECT LENGTH(GoodsNo), SUBSTR(GoodsNo,1,4), DownLogNo FROM JBGoods "
                                                     "WHERE GoodsCode IN ('A1','A2') ORDER BY GoodsCode")),
              (QStringList{QStringLiteral("10|1234|1"), QStringLiteral("10|1234|2")}));
}

// A workbook of one sheet whose rows are given as the cells' XML, written as some programs write
// them: texts inline, formulas with or without their results.
void writeSheet(const QString& path, const QStringList& rows)
{
    QByteArray sheet = "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>";
    for (int r = 0; r < rows.size(); ++r)
        sheet += QStringLiteral("<row r=\"%1\">%2</row>").arg(r + 1).arg(rows[r]).toUtf8();
    sheet += "</sheetData></worksheet>";
    const std::pair<const char*, QByteArray> parts[] = {
        {"[Content_Types].xml",
         "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
         "<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
         "<Override PartName=\"/xl/worksheets/sheet1.xml\" "
         "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/></Types>"},
        {"_rels/.rels",
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" "
         "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" Target=\"xl/workbook.xml\"/>"
         "</Relationships>"},
        {"xl/workbook.xml",
         "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
         "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>"
         "<sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
        {"xl/_rels/workbook.xml.rels",
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" "
         "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
         "</Relationships>"},
        {"xl/worksheets/sheet1.xml", sheet}};
    zipFile zip = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    ASSERT_NE(zip, nullptr);
    for (const auto& [name, bytes] : parts) {
        ASSERT_EQ(zipOpenNewFileInZip(zip, name, nullptr, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, Z_DEFAULT_COMPRESSION), ZIP_OK);
        zipWriteInFileInZip(zip, bytes.constData(), unsigned(bytes.size()));
        zipCloseFileInZip(zip);
    }
    zipClose(zip, nullptr);
}

QString textCell(const char* text)
{
    return QStringLiteral("<c t=\"inlineStr\"><is><t>%1</t></is></c>").arg(u(text));
}

// A formula kept without its result has no value to import: its row is refused in the import's
// words, naming the field, and leaves nothing behind (no category made for it). A formula with its
// result imports that result, a number as a text.
TEST_P(BaseInfoImportTest, FormulaWithoutItsResultRefusesItsRow)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("formulas.xlsx"));
    const QString header = textCell("GoodsCode") + textCell("GoodsName") + textCell("CostPrice") + textCell("GoodsTypeName");
    writeSheet(path, {header,
                      textCell("F1") + textCell("price-result") + u("<c><f>2*3.75</f><v>7.5</v></c>") + textCell("Tools"),
                      textCell("F2") + u("<c t=\"str\"><f>\"name-\"&amp;\"result\"</f><v>name-result</v></c>") + textCell("") + textCell(""),
                      textCell("F3") + textCell("price-none") + u("<c><f>2*3.75</f></c>") + textCell("Tools"),
                      textCell("F4") + textCell("price-empty") + u("<c><f>C2</f><v></v></c>") + textCell("Tools"),
                      textCell("F5") + textCell("category-none") + u("<c><v>1</v></c><c t=\"str\"><f>\"Spare\"</f></c>")});
    const std::unique_ptr<ImportSource> source = OpenWorkbookSource(path);
    const SourceRows rows = source->rows(QStringLiteral("Sheet1"));
    std::vector<FieldPair> mapping;
    for (const QString& column : rows.columns)
        mapping.push_back({column, column});
    BaseInfoImport run(conn(), form.AccountOptions, *FindImportDestination(u("商品资料")));
    const ImportOutcome outcome = run.run(rows, mapping, [this](const QString& line) { memo << line; });

    EXPECT_EQ(outcome.imported, 2);
    EXPECT_EQ(outcome.failed, 3);
    EXPECT_EQ(test::QueryRows(conn(), QStringLiteral("SELECT GoodsCode, GoodsName, CostPrice FROM JBGoods ORDER BY GoodsCode")),
              (QStringList{u("F1|price-result|7.5"), u("F2|name-result|0")}));
    for (const char* name : {"price-none", "price-empty"})
        EXPECT_TRUE(lineOf(u(name)).endsWith(u("失败原因：【成本价】是没有计算结果的公式"))) << lineOf(u(name)).toStdString();
    EXPECT_TRUE(lineOf(u("category-none")).endsWith(u("失败原因：【商品类别名称】是没有计算结果的公式")))
        << lineOf(u("category-none")).toStdString();
    EXPECT_EQ(test::QueryRows(conn(), QStringLiteral("SELECT GoodsTypeName FROM JBGoodsType")), QStringList{u("Tools")});

    ScopedSessionLanguage english{LanguageEnglish};
    memo.clear();
    BaseInfoImport(conn(), form.AccountOptions, *FindImportDestination(u("商品资料"))).run(rows, mapping, [this](const QString& line) {
        memo << line;
    });
    EXPECT_TRUE(lineOf(u("price-none")).endsWith(u("Failure Reason: [Cost Price] is a formula without a calculated result")))
        << lineOf(u("price-none")).toStdString();
    EXPECT_TRUE(lineOf(u("price-result")).startsWith(u("[price-result] Import Failed!\n"))) << "stored by the first run" << lineOf(u("price-result")).toStdString();
}

// Rows are written in batches, yet every row stands or falls alone: a row refused inside a batch,
// by its values or by the database, leaves the others of its batch stored, and keys, change
// counters and categories follow the stored rows only, as an import row by row leaves them.
TEST_P(BaseInfoImportTest, RowsRefusedInsideABatchAreRefusedAlone)
{
    struct Case {
        const char* name;
        int batchRows;
        // Code, then category: "!" as a code gives a price that is no number.
        std::vector<std::pair<const char*, const char*>> rows;
        const char* refused;     // the codes refused, in order
        const char* categories;  // the categories made, in key order
    };
    const Case cases[] = {
        {"bad value inside a batch", 3, {{"A1", "Tools"}, {"!", "Bad"}, {"A3", "Tools"}, {"A4", "Parts"}, {"A5", ""}}, "!", "Tools,Parts"},
        {"existing code inside a batch", 3, {{"A1", "Tools"}, {"TAKEN", "Orphan"}, {"A3", "Parts"}, {"A4", "Parts"}}, "TAKEN", "Tools,Parts"},
        {"duplicates inside one batch", 4, {{"A1", ""}, {"D", "First"}, {"D", "Second"}, {"A4", "Tools"}}, "D", "First,Tools"},
        {"batch boundary between duplicates", 2, {{"A1", ""}, {"D", "First"}, {"D", "Second"}, {"A4", "Tools"}}, "D", "First,Tools"},
        {"duplicate at the start of the next batch", 2, {{"D", "First"}, {"A2", ""}, {"D", "Second"}, {"A4", "Tools"}, {"A5", "Tools"}},
         "D", "First,Tools"},
        {"a batch wholly refused", 2, {{"!", "Bad"}, {"TAKEN", "Orphan"}, {"A3", "Tools"}}, "!,TAKEN", "Tools"},
        {"every batch one row", 1, {{"A1", "Tools"}, {"TAKEN", "Orphan"}, {"A3", "Parts"}}, "TAKEN", "Tools,Parts"},
        {"one batch for all", 500, {{"A1", "Tools"}, {"D", ""}, {"TAKEN", "Orphan"}, {"D", "Second"}, {"A5", "Parts"}}, "TAKEN,D",
         "Tools,Parts"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* table : {"JBGoods", "JBGoodsType", "XTKeySerial"})
            conn().execute(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
        goods(QStringLiteral("123400000001"), QStringLiteral("TAKEN"), QStringLiteral("existing"));
        std::vector<QVariantList> rows;
        QStringList names;
        for (const auto& [code, category] : c.rows) {
            const bool bad = QLatin1String(code) == QLatin1String("!");
            names << QStringLiteral("row %1").arg(rows.size() + 1);
            rows.push_back({bad ? QStringLiteral("BAD") : u(code), names.last(), u(category), bad ? QVariant(u("abc")) : QVariant(1.5)});
        }
        const ImportOutcome outcome = import("商品资料", {QStringLiteral("GoodsCode"), QStringLiteral("GoodsName"), QStringLiteral("GoodsTypeName"),
                                                      QStringLiteral("CostPrice")},
                                             rows, c.batchRows);

        const QStringList refused = QString::fromLatin1(c.refused).split(QLatin1Char(','));
        const int stored = int(rows.size()) - int(refused.size());
        EXPECT_EQ(outcome.imported, stored);
        EXPECT_EQ(outcome.failed, refused.size());
        // One line per row, in the order of the rows, each with its own outcome.
        ASSERT_EQ(memo.size(), int(rows.size()) + 4);
        QStringList refusedSeen;
        QStringList storedCodes;
        QSet<QString> codes{QStringLiteral("TAKEN")};
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const QString line = memo[int(i) + 3];
            EXPECT_TRUE(line.startsWith(QStringLiteral("【") + names[int(i)] + QStringLiteral("】"))) << line.toStdString();
            const QString code = QString::fromLatin1(c.rows[i].first);
            const bool duplicate = codes.contains(rows[i][0].toString());
            if (code == QLatin1String("!")) {
                EXPECT_TRUE(line.contains(u("【成本价】不是数字"))) << line.toStdString();
                refusedSeen << code;
            } else if (duplicate) {
                EXPECT_TRUE(line.contains(u("保存失败，已存在相同编号"))) << line.toStdString();
                refusedSeen << code;
            } else {
                EXPECT_TRUE(line.endsWith(u("导入 成功！"))) << line.toStdString();
                storedCodes << code;
                codes.insert(code);
            }
        }
        EXPECT_EQ(refusedSeen, refused);

        // The stored rows take the keys and change counters one after the other, in row order.
        QStringList expected;
        for (int k = 0; k < storedCodes.size(); ++k)
            expected << QStringLiteral("%1|%2|%3").arg(storedCodes[k]).arg(1234000001 + k).arg(k + 1);
        EXPECT_EQ(test::QueryRows(conn(), QStringLiteral("SELECT GoodsCode, GoodsNo, DownLogNo FROM JBGoods WHERE GoodsCode<>'TAKEN' "
                                                         "ORDER BY GoodsNo")),
                  expected);
        EXPECT_EQ(counter("JBGOODS", "GOODSNO"), 1234000000 + stored);
        EXPECT_EQ(counter("JBGOODS", "DOWNLOGNO"), stored);
        // No category of a refused row; the others numbered without a gap.
        const QStringList categories = QString::fromLatin1(c.categories).split(QLatin1Char(','));
        expected.clear();
        for (int k = 0; k < categories.size(); ++k)
            expected << QStringLiteral("%1|%2").arg(categories[k]).arg(12340001 + k);
        EXPECT_EQ(test::QueryRows(conn(), QStringLiteral("SELECT GoodsTypeName, GoodsTypeNo FROM JBGoodsType ORDER BY GoodsTypeNo")), expected);
        EXPECT_EQ(counter("JBGOODSTYPE", "GOODSTYPENO"), 12340000 + categories.size());
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM JBGoods g LEFT JOIN JBGoodsType t ON t.GoodsTypeNo=g.GoodsTypeNo "
                                       "WHERE g.GoodsTypeNo IS NOT NULL AND t.GoodsTypeName IS NULL")),
                  0);
    }
}

// Where the keys run past the organisation's last one, or a category can no longer be made, a
// batch ends exactly as the rows one by one end: the same rows, keys, counters and result lines.
TEST_P(BaseInfoImportTest, BatchesEndWhereRowsOneByOneEnd)
{
    struct Case {
        const char* name;
        qint64 goodsCounter;    // the key counter of the goods before the import
        qint64 categoryCounter; // of the categories; 0: none
    };
    const Case cases[] = {
        {"keys running past the last", 1234999998, 0},
        {"keys ending on the last", 1234999996, 0},
        {"categories used up", 0, 12349998},
    };
    const auto state = [this] {
        return test::QueryRows(conn(), QStringLiteral("SELECT GoodsCode, GoodsNo, DownLogNo, COALESCE(GoodsTypeNo,'-') FROM JBGoods "
                                                      "ORDER BY GoodsCode"))
            + test::QueryRows(conn(), QStringLiteral("SELECT GoodsTypeNo, GoodsTypeName FROM JBGoodsType ORDER BY GoodsTypeNo"))
            + test::QueryRows(conn(), QStringLiteral("SELECT TableName, FieldName, LastKey FROM XTKeySerial ORDER BY TableName, FieldName"));
    };
    std::vector<QVariantList> rows;
    for (int i = 1; i <= 5; ++i)
        rows.push_back({QStringLiteral("E%1").arg(i), QStringLiteral("edge %1").arg(i), QStringLiteral("Type %1").arg(i % 3)});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList ends[2];
        QStringList lines[2];
        for (const int batchRows : {1, 4}) {
            for (const char* table : {"JBGoods", "JBGoodsType", "XTKeySerial"})
                conn().execute(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
            if (c.goodsCounter)
                conn().execute(QStringLiteral("INSERT INTO XTKeySerial (TableName, FieldName, LastKey) VALUES ('JBGOODS', 'GOODSNO', ?)"),
                               {c.goodsCounter});
            if (c.categoryCounter)
                conn().execute(QStringLiteral("INSERT INTO XTKeySerial (TableName, FieldName, LastKey) VALUES ('JBGOODSTYPE', 'GOODSTYPENO', ?)"),
                               {c.categoryCounter});
            import("商品资料", {QStringLiteral("GoodsCode"), QStringLiteral("GoodsName"), QStringLiteral("GoodsTypeName")}, rows, batchRows);
            ends[batchRows == 1 ? 0 : 1] = state();
            lines[batchRows == 1 ? 0 : 1] = memo;
        }
        EXPECT_EQ(ends[1], ends[0]);
        EXPECT_EQ(lines[1], lines[0]);
        EXPECT_GT(lines[0].filter(u("导入 成功！")).size(), 0);
    }
}

// Brands are looked up by name and never made; an unknown brand leaves the goods without one.
TEST_P(BaseInfoImportTest, BrandsAreLookedUpNeverCreated)
{
    insert(QStringLiteral("JBBrand"), QStringLiteral("BrandNo"), QStringLiteral("12340001"),
           {{QStringLiteral("BrandCode"), QStringLiteral("B1")}, {QStringLiteral("BrandName"), QStringLiteral("Acme")}});
    import("商品资料", {QStringLiteral("GoodsCode"), QStringLiteral("GoodsName"), QStringLiteral("BrandName")},
           {{u("B-1"), u("known"), u("Acme")}, {u("B-2"), u("unknown"), u("Nobody")}, {u("B-3"), u("blank"), QVariant()}});
    EXPECT_EQ(test::QueryRows(conn(), QStringLiteral("SELECT GoodsCode, COALESCE(BrandNo,'-') FROM JBGoods ORDER BY GoodsCode")),
              (QStringList{u("B-1|12340001"), u("B-2|-"), u("B-3|-")}));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM JBBrand")), 1);
}

// Without the required code or name nothing is written, and the message names the caption.
TEST_P(BaseInfoImportTest, MissingRequiredFieldStopsBeforeAnyWrite)
{
    struct Case {
        const char* item;
        QStringList columns;
        const char* caption;
    };
    const Case cases[] = {
        {"商品资料", {QStringLiteral("GoodsName"), QStringLiteral("GoodsTypeName")}, "商品编号"},
        {"商品资料", {QStringLiteral("GoodsCode"), QStringLiteral("GoodsTypeName")}, "商品名称"},
        {"客户资料", {QStringLiteral("ClientName"), QStringLiteral("TypeName")}, "客户编号"},
        {"供应商类别资料", {QStringLiteral("SupplierTypeCode")}, "类别名称"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        const ImportOutcome outcome = import(c.item, c.columns, {{u("X1"), u("Some type")}});
        EXPECT_FALSE(outcome.started);
        EXPECT_EQ(memo.size(), 2);
        EXPECT_EQ(memo.value(1), u("导入初始化失败！出错原因：在目的字段中没有字段【") + u(c.caption) + u("】。"));
    }
    for (const char* table : {"JBGoods", "JBGoodsType", "JBClient", "JBClientType", "JBSupplierType", "XTKeySerial"})
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QString::fromLatin1(table))), 0) << table;
    // Nothing mapped: nothing happens at all.
    EXPECT_FALSE(import("商品资料", {}, {{}}).started);
    EXPECT_TRUE(memo.isEmpty());
}

// Categories imported as rows of their own trees sit at the top, with key-shaped path codes;
// customers, suppliers and employees find or make their category or department.
TEST_P(BaseInfoImportTest, CategoryTreesAndTheOtherDestinations)
{
    import("客户类别资料", {QStringLiteral("TypeCode"), QStringLiteral("TypeName")}, {{u("K1"), u("Retail")}, {u("K2"), u("Wholesale")}});
    EXPECT_EQ(test::QueryRows(conn(), QStringLiteral("SELECT TypeCode, TypeName, ParentNo, LENGTH(TypeNo), CASE WHEN AutoCode=TypeNo THEN 1 ELSE 0 END FROM JBClientType "
                                                     "ORDER BY TypeCode")),
              (QStringList{QStringLiteral("K1|Retail|0|8|1"), QStringLiteral("K2|Wholesale|0|8|1")}));

    import("客户资料", {QStringLiteral("ClientCode"), QStringLiteral("ClientName"), QStringLiteral("TypeName"), QStringLiteral("PreAmount")},
           {{u("C1"), u("O'Brien & Co"), u("Retail"), 12.345678}, {u("C2"), u("New"), u("Export"), QVariant()}});
    EXPECT_EQ(test::QueryRows(conn(), QStringLiteral("SELECT c.ClientCode, c.ClientName, t.TypeName FROM JBClient c "
                                                     "JOIN JBClientType t ON t.TypeNo=c.TypeNo ORDER BY c.ClientCode")),
              (QStringList{u("C1|O'Brien & Co|Retail"), u("C2|New|Export")}));
    EXPECT_DOUBLE_EQ(conn().scalar(QStringLiteral("SELECT PreAmount FROM JBClient WHERE ClientCode='C1'")).toDouble(), 12.3457)
        << "money rounded to 4 decimals on both engines";
    EXPECT_DOUBLE_EQ(conn().scalar(QStringLiteral("SELECT PreAmount FROM JBClient WHERE ClientCode='C2'")).toDouble(), 0.0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM JBClientType")), 3);

    import("员工资料", {QStringLiteral("EmployeeCode"), QStringLiteral("EmployeeName"), QStringLiteral("DepartmentName")},
           {{u("E1"), u("Li"), u("Sales")}, {u("E2"), u("Wang"), u("Sales")}});
    EXPECT_EQ(test::QueryRows(conn(), QStringLiteral("SELECT e.EmployeeCode, d.DepartmentName, d.ParentNo FROM JBEmployee e "
                                                     "JOIN JBDepartMent d ON d.DepartmentNo=e.DepartmentNo ORDER BY e.EmployeeCode")),
              (QStringList{u("E1|Sales|0"), u("E2|Sales|0")}));

    import("供应商资料", {QStringLiteral("SupplierCode"), QStringLiteral("SupplierName"), QStringLiteral("SupplierTypeName")},
           {{u("S1"), u("Maker"), u("Metal")}});
    EXPECT_EQ(test::QueryRows(conn(), QStringLiteral("SELECT s.SupplierCode, t.SupplierTypeName FROM JBSupplier s "
                                                     "JOIN JBSupplierType t ON t.SupplierTypeNo=s.SupplierTypeNo")),
              QStringList{u("S1|Metal")});
}

// An imported opening amount starts the partner's balance, as a partner entered by hand starts;
// a balance imported with it stays as it came.
TEST_P(BaseInfoImportTest, OpeningAmountStartsTheBalanceUnlessTheBalanceIsImported)
{
    import("客户资料", {QStringLiteral("ClientCode"), QStringLiteral("ClientName"), QStringLiteral("PreAmount")},
           {{u("C1"), u("first"), 500}, {u("C2"), u("blank"), QVariant()}});
    import("客户资料", {QStringLiteral("ClientCode"), QStringLiteral("ClientName"), QStringLiteral("PreAmount"), QStringLiteral("NeedRecive")},
           {{u("C3"), u("moved"), 500, 800}});
    EXPECT_EQ(test::QueryRows(conn(), QStringLiteral("SELECT ClientCode, CAST(PreAmount AS INTEGER), CAST(NeedRecive AS INTEGER) "
                                                     "FROM JBClient ORDER BY ClientCode")),
              (QStringList{u("C1|500|500"), u("C2|0|0"), u("C3|500|800")}));
    import("供应商资料", {QStringLiteral("SupplierCode"), QStringLiteral("SupplierName"), QStringLiteral("PreAmount")}, {{u("S1"), u("maker"), 250.5}});
    EXPECT_EQ(test::QueryRows(conn(), QStringLiteral("SELECT CAST(NeedPay * 10 AS INTEGER) FROM JBSupplier WHERE SupplierCode='S1'")),
              QStringList{u("2505")});
}

// Member cards take the defaults for an empty card type, sales type and a zero discount after the
// import; the cards that were there before get them too, and cards that have them keep theirs.
TEST_P(BaseInfoImportTest, CardsGetTheirDefaultsAndSoDoesEveryOtherCard)
{
    conn().execute(QStringLiteral("INSERT INTO QTCards (CardNo, CardsCode, HolderNAme, CardType, SalesType, Discount) VALUES "
                                  "('123400000900', 'OLD', 'Old', NULL, '', 0), ('123400000901', 'KEPT', 'Kept', ?, ?, 85)"),
                   {u("储值卡"), u("会员价消费")});
    const ImportOutcome outcome = import("会员资料", {QStringLiteral("CardsCode"), QStringLiteral("HolderNAme"), QStringLiteral("CardType"),
                                                  QStringLiteral("Discount")},
                                         {{u("C001"), u("张三"), QVariant(), QVariant()}, {u("C002"), u("李四"), u("储值卡"), 90.0}});
    EXPECT_EQ(outcome.imported, 2);
    EXPECT_EQ(test::QueryRows(conn(), QStringLiteral("SELECT CardsCode, CardType, SalesType, Discount FROM QTCards ORDER BY CardsCode")),
              (QStringList{u("C001|普通会员卡|固定折扣|100"), u("C002|储值卡|固定折扣|90"), u("KEPT|储值卡|会员价消费|85"),
                           u("OLD|普通会员卡|固定折扣|100")}));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM QTCards WHERE LENGTH(CardNo)=10 AND CardNo LIKE '1234%'")), 2);
}

// Captions of the field list map a source column in either language, whatever the screen shows.
TEST_P(BaseInfoImportTest, AutoMapFieldsByCaptionInEitherLanguage)
{
    const std::vector<DestinationField> fields = DestinationFields(conn(), QStringLiteral("SQLGoods"));
    ASSERT_FALSE(fields.empty());
    EXPECT_EQ(fields.front().field, QStringLiteral("GoodsCode")) << "visible fields only, in their order";
    const QStringList columns{u("商品编号"), QStringLiteral(" goods name "), u("商品类别名称"), QStringLiteral("Brand Name"), QStringLiteral("Colour")};
    const QStringList expected{QStringLiteral("GoodsCode"), QStringLiteral("GoodsName"), QStringLiteral("GoodsTypeName"),
                               QStringLiteral("BrandName"), QString()};
    for (const int language : {LanguageChinese, LanguageEnglish}) {
        ScopedSessionLanguage session(language);
        const std::vector<FieldPair> mapping = AutoMapFields(columns, fields);
        ASSERT_EQ(mapping.size(), std::size_t(columns.size()));
        for (int i = 0; i < columns.size(); ++i) {
            EXPECT_EQ(mapping[std::size_t(i)].source, columns[i]);
            EXPECT_EQ(mapping[std::size_t(i)].destination, expected[i]) << columns[i].toStdString();
        }
    }
    for (const char* dataNo : {"SQLGoodsType", "SQLClientType", "SQLSupplierType", "SQLCards"})
        EXPECT_GE(DestinationFields(conn(), QString::fromLatin1(dataNo)).size(), 2u) << dataNo;
}

LUMORA_INSTANTIATE_BACKENDS(BaseInfoImportTest);

} // namespace
