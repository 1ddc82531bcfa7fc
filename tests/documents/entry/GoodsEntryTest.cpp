#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "documents/entry/GoodsEntry.h"
#include "documents/lineimport/LineImport.h"
#include "platform/workbook/Workbook.h"
#include "platform/workbook/WorkbookWriter.h"
#include "framework/translation/SessionLanguage.h"
#include "masterdata/pickers/GoodsReceiver.h"
#include "platform/dataset/DataSetHelpers.h"
#include "tests/support/AccountDatabaseTest.h"

using namespace lumora;
using namespace lumora::documents;

namespace {

// Goods of one account set: a bottle of tea with small (12 per bottle) and big (10 bottles)
// packages and auxiliary barcodes for each unit; goods whose code, barcode or name equal
// another's; a stopped item; an item whose small package lacks its quantity.
class GoodsEntryTest : public test::AccountDatabaseTest {
protected:
    void SetUp() override
    {
        AccountDatabaseTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        const struct {
            const char *no, *code, *name, *barcode;
            int stop;
        } goods[] = {{"G1", "10001", "Tea", "690001", 0},     {"G2", "690001", "Cup", "690002", 0},
                     {"G3", "30003", "690002", "690003", 0},  {"G4", "20002", "Same", nullptr, 0},
                     {"G5", "20001", "Same", nullptr, 0},      {"G6", "30001", "Old", "690006", 1},
                     {"G7", "40001", "O'Tea", nullptr, 0},     {"G8", "10001x", "10001", nullptr, 0},
                     {"G9", "50001", "Loose", nullptr, 0}};
        for (const auto& g : goods)
            conn().execute(QStringLiteral("INSERT INTO JBGoods (GoodsNo, GoodsCode, GoodsName, BarCode, StopFlag, Model, BaseUnit, "
                                          "SmallUnit, SmallUnitQty, BigUnit, BigUnitQty, ProduceArea, ProduceName, CostPrice) "
                                          "VALUES (?, ?, ?, ?, ?, 'M1', 'bottle', 'cup', 12, 'case', 10, 'Yunnan', 'Maker', 5.5)"),
                           {QLatin1String(g.no), QLatin1String(g.code), QLatin1String(g.name),
                            g.barcode ? QVariant(QLatin1String(g.barcode)) : QVariant(QMetaType::fromType<QString>()), g.stop});
        conn().execute(QStringLiteral("UPDATE JBGoods SET SmallUnitQty=NULL WHERE GoodsNo='G9'"));
        const struct {
            const char *goodsNo, *barcode;
            int unitType;
        } aux[] = {{"G1", "A-BASE", 0}, {"G1", "A-SMALL", 1}, {"G1", "A-BIG", 2}, {"G6", "A-OLD", 0}, {"G9", "A-LOOSE", 1}};
        for (const auto& a : aux)
            conn().execute(QStringLiteral("INSERT INTO JBGoodsBarCode (GoodsNo, BarCode, UnitType) VALUES (?, ?, ?)"),
                           {QLatin1String(a.goodsNo), QLatin1String(a.barcode), a.unitType});

        header.openLocal({{QStringLiteral("StoreNo"), data::FieldType::Text},
                          {QStringLiteral("StoreCode"), data::FieldType::Text},
                          {QStringLiteral("StoreName"), data::FieldType::Text}});
        header.append();
        header.setValue(QStringLiteral("StoreNo"), QStringLiteral("S1"));
        header.setValue(QStringLiteral("StoreCode"), QStringLiteral("001"));
        header.setValue(QStringLiteral("StoreName"), QStringLiteral("Main"));
        header.post();

        resetLines();

        steps.setDefaultPrices = [this](data::DataSet& l, const data::DataSet& g) {
            calls << QStringLiteral("prices:") + g.value(QStringLiteral("GoodsNo")).toString();
            l.setValue(QStringLiteral("OrigPrice"), 8.0);
            l.setValue(QStringLiteral("Price"), 8.0);
            l.setValue(QStringLiteral("UnitPrice"), 8.0);
        };
        steps.detailCalc = [this](data::Field& changed) { calls << QStringLiteral("calc:") + changed.name(); };
        steps.afterFillGoods = [this] { calls << QStringLiteral("after"); };
    }

    // 30 blank lines numbered as the document window numbers them, no handler bound.
    void resetLines()
    {
        QList<data::FieldDef> fields{{QStringLiteral("SerialNo"), data::FieldType::Integer}};
        for (const char* name : {"GoodsNo", "GoodsCode", "GoodsName", "BarCode", "Model", "BaseUnit", "SmallUnit", "BigUnit",
                                 "ProduceArea", "ProduceName", "Unit", "MixUnit", "StoreNo", "StoreCode", "StoreName", "Memo"})
            fields.append({QLatin1String(name), data::FieldType::Text});
        for (const char* name : {"SmallUnitQty", "BigUnitQty", "UnitRate", "UnitQuantity", "Quantity", "RealQuantity",
                                 "AccountQuantity", "OrigPrice", "Price", "UnitPrice", "DisCount", "TaxRate", "BuyAmount",
                                 "TaxAmount", "Amount", "CKPrice"})
            fields.append({QLatin1String(name), data::FieldType::Double});
        lines.close();
        lines.openLocal(fields);
        serial = 0;
        lines.setAfterInsert([this](data::DataSet& d) { d.setValue(QStringLiteral("SerialNo"), ++serial); });
        data::AppendBlankRows(lines, 30);
    }

    // Every write to these fields is recorded while their handlers are bound.
    void recordChanges(const QStringList& fields)
    {
        for (const QString& name : fields)
            lines.field(name).setOnChange([this](data::Field& f) { calls << QStringLiteral("changed:") + f.name(); });
    }
    QVariant line(int row, const char* field) const { return lines.valueAt(row, lines.fieldIndex(QLatin1String(field))); }
    double lineNumber(int row, const char* field) const { return line(row, field).toDouble(); }

    data::DataSet header;
    data::DataSet lines;
    LineSteps steps;
    QStringList calls;
    qlonglong serial = 0;
    ScopedSessionLanguage chinese{LanguageChinese};
};

// A typed text is a goods code before it is a main barcode, a barcode before a name, and among
// goods of one name the lowest code wins; auxiliary barcodes come last; stopped goods never.
TEST_P(GoodsEntryTest, TypedTextIsCodeThenBarcodeThenName)
{
    const struct {
        const char* text;
        const char* goodsNo; // none: nothing found
        const char* barcode;
    } cases[] = {
        {"10001", "G1", "690001"},    // code of G1, name of G8
        {"690001", "G2", "690002"},   // code of G2, main barcode of G1
        {"690002", "G2", "690002"},   // main barcode of G2, name of G3
        {"Same", "G5", ""},           // two goods of that name
        {"O'Tea", "G7", ""},          // a quote is a character like any other
        {"A-SMALL", "G1", "A-SMALL"}, // auxiliary barcode, kept on the line
        {"30001", nullptr, nullptr},  // stopped goods
        {"A-OLD", nullptr, nullptr},  // auxiliary barcode of stopped goods
        {"x' OR '1'='1", nullptr, nullptr},
        {"", nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        data::DataSet goods;
        const std::optional<QString> barcode = FindTypedGoods(conn(), QString::fromUtf8(c.text), goods);
        if (!c.goodsNo) {
            EXPECT_FALSE(barcode.has_value());
            EXPECT_TRUE(goods.isEmpty());
            continue;
        }
        ASSERT_TRUE(barcode.has_value());
        EXPECT_EQ(goods.value(QStringLiteral("GoodsNo")).toString(), QLatin1String(c.goodsNo));
        EXPECT_EQ(*barcode, QLatin1String(c.barcode));
    }
}

// A goods row fills the line: goods columns, base unit, quantity 1, discount 100, cost, default
// prices, the header's warehouse. GoodsCode, GoodsName, Unit and StoreName run no handler on
// these writes and keep theirs afterwards; the calculation fields run theirs.
TEST_P(GoodsEntryTest, FillGoodsFillsTheLine)
{
    recordChanges({QStringLiteral("GoodsCode"), QStringLiteral("GoodsName"), QStringLiteral("Unit"), QStringLiteral("StoreName"),
                   QStringLiteral("Quantity"), QStringLiteral("DisCount")});
    lines.setRecNo(3);
    data::DataSet goods;
    goods.open(conn(), QStringLiteral("SELECT * FROM JBGoods WHERE GoodsNo='G1'"));

    EXPECT_EQ(FillGoods(lines, header, goods, QString(), steps), 4);
    EXPECT_EQ(calls, (QStringList{QStringLiteral("changed:Quantity"), QStringLiteral("changed:DisCount"),
                                  QStringLiteral("prices:G1"), QStringLiteral("after")}));
    const struct {
        const char* field;
        QVariant expected;
    } filled[] = {{"GoodsNo", "G1"},       {"GoodsCode", "10001"},   {"GoodsName", "Tea"},   {"BarCode", "690001"},
                  {"Model", "M1"},         {"BaseUnit", "bottle"},  {"SmallUnit", "cup"},   {"SmallUnitQty", 12.0},
                  {"BigUnit", "case"},     {"BigUnitQty", 10.0},    {"ProduceArea", "Yunnan"}, {"ProduceName", "Maker"},
                  {"CKPrice", 5.5},        {"Unit", "bottle"},      {"UnitRate", 1.0},      {"MixUnit", "1bottle"},
                  {"UnitQuantity", 1.0},   {"Quantity", 1.0},       {"DisCount", 100.0},    {"Price", 8.0},
                  {"StoreNo", "S1"},       {"StoreCode", "001"},    {"StoreName", "Main"}};
    for (const auto& f : filled)
        EXPECT_EQ(line(3, f.field).toString(), f.expected.toString()) << f.field;

    calls.clear();
    lines.setValue(QStringLiteral("GoodsName"), QStringLiteral("typed"));
    lines.setValue(QStringLiteral("StoreName"), QStringLiteral("typed"));
    EXPECT_EQ(calls, (QStringList{QStringLiteral("changed:GoodsName"), QStringLiteral("changed:StoreName")}))
        << "the handlers are bound again";

    // A barcode given is the line's; an empty goods row clears the goods.
    FillGoods(lines, header, goods, QStringLiteral("A-BIG"), steps);
    EXPECT_EQ(line(3, "BarCode").toString(), QStringLiteral("A-BIG"));
    goods.open(conn(), QStringLiteral("SELECT * FROM JBGoods WHERE 1=2"));
    EXPECT_EQ(FillGoods(lines, header, goods, QString(), steps), 0);
    EXPECT_TRUE(line(3, "GoodsNo").isNull());
    EXPECT_TRUE(line(3, "GoodsCode").isNull());
    EXPECT_EQ(line(3, "GoodsName").toString(), QString());
}

// Typed entry fills the current line, or reports that the picker is needed.
TEST_P(GoodsEntryTest, TypedEntryFillsOrAsksForThePicker)
{
    lines.setRecNo(0);
    EXPECT_TRUE(EnterTypedGoods(conn(), lines, header, QStringLiteral("A-SMALL"), steps));
    EXPECT_EQ(line(0, "GoodsNo").toString(), QStringLiteral("G1"));
    EXPECT_EQ(line(0, "BarCode").toString(), QStringLiteral("A-SMALL"));
    lines.setRecNo(1);
    EXPECT_FALSE(EnterTypedGoods(conn(), lines, header, QStringLiteral("nothing"), steps));
    EXPECT_FALSE(EnterTypedGoods(conn(), lines, header, QString(), steps));
    EXPECT_TRUE(line(1, "GoodsNo").isNull());

    // A window with its own FillGoods fills through it.
    LineSteps plain = steps;
    steps.fillGoods = [&](const data::DataSet& goods, const QString& barcode) {
        calls << QStringLiteral("fill:") + barcode;
        return FillGoods(lines, header, goods, barcode, plain);
    };
    calls.clear();
    EXPECT_TRUE(EnterTypedGoods(conn(), lines, header, QStringLiteral("Cup"), steps));
    EXPECT_EQ(calls.value(0), QStringLiteral("fill:690002"));
    EXPECT_EQ(line(1, "GoodsNo").toString(), QStringLiteral("G2"));
}

// Scans convert package units to base units by the unit picker's factors: a cup is 1/12 bottle,
// a case 10 bottles. A new line shows the scanned unit; goods already on a line add there, in
// whatever unit that line shows.
TEST_P(GoodsEntryTest, ScansConvertPackagesToBaseUnits)
{
    const struct {
        const char* name;
        const char* before; // a scan that put the goods on line 0 first, or none
        const char* code;
        double quantity;
        double expectedQuantity;
        const char* unit;
        double unitRate;
        double unitQuantity;
    } cases[] = {
        {"main barcode", nullptr, "690001", 2, 2, "bottle", 1, 1},
        {"goods code", nullptr, "10001", 3, 3, "bottle", 1, 1},
        {"auxiliary base unit", nullptr, "A-BASE", 2, 2, "bottle", 1, 1},
        {"small package", nullptr, "A-SMALL", 24, 2, "cup", 12, 24},
        {"big package", nullptr, "A-BIG", 1, 10, "case", 0.1, 1},
        {"fraction of a package", nullptr, "A-SMALL", 3, 0.25, "cup", 12, 3},
        {"again in base units", "690001", "690001", 2, 3, "bottle", 1, 1},
        {"small onto a base line", "690001", "A-SMALL", 6, 1.5, "bottle", 1, 1},
        {"big onto a base line", "690001", "A-BIG", 2, 21, "bottle", 1, 1},
        {"base onto a small line", "A-SMALL", "690001", 1, 2, "cup", 12, 12},
        {"big onto a small line", "A-SMALL", "A-BIG", 1, 11, "cup", 12, 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        resetLines();
        if (c.before) {
            lines.setRecNo(0);
            ASSERT_EQ(EnterBarcodeGoods(conn(), lines, header, QLatin1String(c.before), c.before == QLatin1String("A-SMALL") ? 12 : 1,
                                        {}, steps),
                      QString());
        }
        recordChanges(ScanDetachedFields().filter(QStringLiteral("Quantity")));
        calls.clear();
        lines.setRecNo(5);
        ASSERT_EQ(EnterBarcodeGoods(conn(), lines, header, QLatin1String(c.code), c.quantity, {}, steps), QString());
        const int row = c.before ? 0 : 5;
        EXPECT_EQ(lines.recNo(), row) << "the cursor is on the scanned line";
        EXPECT_DOUBLE_EQ(lineNumber(row, "Quantity"), c.expectedQuantity);
        EXPECT_EQ(line(row, "Unit").toString(), QLatin1String(c.unit));
        EXPECT_DOUBLE_EQ(lineNumber(row, "UnitRate"), c.unitRate);
        if (!c.before) {
            EXPECT_DOUBLE_EQ(lineNumber(row, "UnitQuantity"), c.expectedQuantity * c.unitRate);
            EXPECT_DOUBLE_EQ(lineNumber(row, "UnitPrice"), 8.0 / c.unitRate);
            EXPECT_EQ(line(row, "BarCode").toString(), QLatin1String(c.code));
        }
        EXPECT_TRUE(line(c.before ? 5 : 0, "GoodsNo").isNull()) << "one line per goods item";
        // No handler of the calculation fields ran; the line is recalculated from Quantity once.
        EXPECT_EQ(calls.filter(QStringLiteral("changed:")), QStringList());
        EXPECT_EQ(calls.filter(QStringLiteral("calc:")), QStringList{QStringLiteral("calc:Quantity")});
    }
}

// Stock counts add the scan to the counted quantity; Quantity is the difference to the book.
TEST_P(GoodsEntryTest, StockCountScansAddToTheCountedQuantity)
{
    DocumentTraits count;
    count.stockCount = true;
    lines.setRecNo(0);
    lines.setValue(QStringLiteral("AccountQuantity"), 3.0);
    ASSERT_EQ(EnterBarcodeGoods(conn(), lines, header, QStringLiteral("A-BIG"), 1, count, steps), QString());
    EXPECT_DOUBLE_EQ(lineNumber(0, "RealQuantity"), 10);
    EXPECT_DOUBLE_EQ(lineNumber(0, "Quantity"), 7);
    ASSERT_EQ(EnterBarcodeGoods(conn(), lines, header, QStringLiteral("A-SMALL"), 6, count, steps), QString());
    EXPECT_DOUBLE_EQ(lineNumber(0, "RealQuantity"), 10.5);
    EXPECT_DOUBLE_EQ(lineNumber(0, "Quantity"), 7.5);
}

// Unknown codes and packages without their quantity enter nothing.
TEST_P(GoodsEntryTest, ScansThatEnterNothing)
{
    const struct {
        const char* code;
        const char* message;
    } cases[] = {{"unknown", "没找到该商品"}, {"A-OLD", "没找到该商品"}, {"690006", "没找到该商品"}, {"A-LOOSE", "【小件内装数】不能为空"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        lines.setRecNo(2);
        EXPECT_EQ(EnterBarcodeGoods(conn(), lines, header, QLatin1String(c.code), 1, {}, steps), QString::fromUtf8(c.message));
        EXPECT_EQ(lines.recNo(), 2);
        EXPECT_EQ(lines.sum(QStringLiteral("Quantity")), 0.0);
        EXPECT_TRUE(calls.isEmpty());
    }
}

// The barcode panel checks its input, fills the first line without goods and moves on; the same
// code again adds to that line.
TEST_P(GoodsEntryTest, BarcodePanel)
{
    const struct {
        const char* code;
        const char* quantity;
        bool editing;
        const char* message;
        bool focusQuantity;
    } refusals[] = {{" ", "1", true, "【条形码】不能为空", false},
                    {"690001", " ", true, "【数量】不能为空", true},
                    {"690001", "1", false, "单据不在编辑状态", false},
                    {"690001", "abc", true, "【数量】不是数字", true},
                    {"690001", "1,5", true, "【数量】不是数字", true}};
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.quantity);
        const BarcodeOutcome outcome =
            ScanBarcode(conn(), lines, header, {QLatin1String(r.code), QLatin1String(r.quantity), r.editing}, {}, steps);
        EXPECT_EQ(outcome.message, QString::fromUtf8(r.message));
        EXPECT_EQ(outcome.focusQuantity, r.focusQuantity);
        EXPECT_FALSE(outcome.clearCode);
    }
    EXPECT_EQ(lines.sum(QStringLiteral("Quantity")), 0.0) << "nothing was entered";

    lines.setRecNo(0);
    lines.setValue(QStringLiteral("GoodsNo"), QStringLiteral("G2"));
    lines.post();
    lines.setRecNo(20);
    BarcodeOutcome outcome = ScanBarcode(conn(), lines, header, {QStringLiteral(" 690001 "), QStringLiteral("2.5"), true}, {}, steps);
    EXPECT_EQ(outcome.message, QString());
    EXPECT_TRUE(outcome.clearCode);
    EXPECT_EQ(line(1, "GoodsNo").toString(), QStringLiteral("G1")) << "the first line without goods";
    EXPECT_DOUBLE_EQ(lineNumber(1, "Quantity"), 2.5);
    EXPECT_EQ(lines.recNo(), 2);
    outcome = ScanBarcode(conn(), lines, header, {QStringLiteral("A-BIG"), QStringLiteral("1"), true}, {}, steps);
    EXPECT_DOUBLE_EQ(lineNumber(1, "Quantity"), 12.5);
    EXPECT_TRUE(line(2, "GoodsNo").isNull());
    outcome = ScanBarcode(conn(), lines, header, {QStringLiteral("unknown"), QStringLiteral("1"), true}, {}, steps);
    EXPECT_EQ(outcome.message, QString::fromUtf8("没找到该商品"));
    EXPECT_TRUE(outcome.clearCode);
    EXPECT_EQ(lines.recordCount(), 30);

    // Every line holds goods: the scan takes a line appended at the end, and the cursor moves to
    // one more.
    for (int row = 0; row < lines.recordCount(); ++row) {
        lines.setRecNo(row);
        if (line(row, "GoodsNo").isNull())
            lines.setValue(QStringLiteral("GoodsNo"), QStringLiteral("G2"));
    }
    lines.post();
    ScanBarcode(conn(), lines, header, {QStringLiteral("20001"), QStringLiteral("1"), true}, {}, steps);
    EXPECT_EQ(line(30, "GoodsNo").toString(), QStringLiteral("G5"));
    EXPECT_EQ(lines.recordCount(), 32);
    EXPECT_EQ(lines.recNo(), 31);
}

// Three goods chosen in the picker fill three lines from the current one; the cursor stays on the
// third, in edit state, with a blank line appended.
TEST_P(GoodsEntryTest, PickerBatchFillsConsecutiveLines)
{
    lines.setRecNo(3);
    ReceivePickedGoods(conn(), lines, header, QStringLiteral("G1"), masterdata::kGoodsMoreFollow, steps);
    ReceivePickedGoods(conn(), lines, header, QStringLiteral("G2"), masterdata::kGoodsMoreFollow, steps);
    ReceivePickedGoods(conn(), lines, header, QStringLiteral("G7"), masterdata::kGoodsLastOne, steps);
    EXPECT_EQ(line(3, "GoodsNo").toString(), QStringLiteral("G1"));
    EXPECT_EQ(line(4, "GoodsNo").toString(), QStringLiteral("G2"));
    EXPECT_EQ(line(5, "GoodsNo").toString(), QStringLiteral("G7"));
    EXPECT_EQ(line(5, "BarCode").toString(), QString()) << "no barcode given: the goods' own";
    EXPECT_EQ(lines.recNo(), 5);
    EXPECT_EQ(lines.state(), data::DataSetState::Edit);
    EXPECT_EQ(lines.recordCount(), 31);
    EXPECT_TRUE(line(30, "GoodsNo").isNull());
    EXPECT_EQ(line(30, "SerialNo").toInt(), 31);

    // A batch ending on the last line appends a line for each item that follows.
    lines.setRecNo(30);
    ReceivePickedGoods(conn(), lines, header, QStringLiteral("G4"), masterdata::kGoodsMoreFollow, steps);
    ReceivePickedGoods(conn(), lines, header, QStringLiteral("G5"), masterdata::kGoodsLastOne, steps);
    EXPECT_EQ(line(31, "GoodsNo").toString(), QStringLiteral("G5"));
    EXPECT_EQ(lines.recNo(), 31);
    EXPECT_EQ(lines.recordCount(), 33);
}

// A workbook's first sheet replaces the lines: known codes (stopped goods too) and created goods,
// asked once when the operator ticks "remember"; totals and rows without a code are skipped; a
// price that is no number is ignored, a discount that is no number stops the import at its row.
TEST_P(GoodsEntryTest, LinesImportedFromAWorkbook)
{
    using workbook::CellValue;
    QTemporaryDir folder;
    const auto writeSheet = [&](const QList<QList<CellValue>>& rows) {
        workbook::Workbook book;
        workbook::Worksheet& sheet = book.addWorksheet(QStringLiteral("Sheet1"));
        for (int r = 0; r < rows.size(); ++r)
            for (int c = 0; c < rows[r].size(); ++c)
                sheet.setValue(r + 1, c + 1, rows[r][c]);
        const QString path = folder.filePath(QStringLiteral("lines.xlsx"));
        EXPECT_EQ(workbook::saveXlsx(book, path).code, 0);
        return path;
    };
    const auto t = [](const char* text) { return CellValue::text(QString::fromUtf8(text)); };
    const auto n = [](double value) { return CellValue::number(value); };
    const QString path = writeSheet({
        {t("商品编号"), t("商品名称"), t("基本单位"), t("数量"), t("单价"), t("折扣"), t("备注")},
        {t("10001"), t("Tea"), {}, n(5), n(7.5), {}, t("first")},
        {t("NEW1"), t("New tea"), t("box"), n(2), t("x"), n(90), {}},
        {t("30001"), {}, {}, n(1), {}, {}, {}},
        {{}, t("no code"), {}, n(9), {}, {}, {}},
        {t("NEW2"), t("Other tea"), {}, n(3), {}, {}, {}},
        {t("合计"), {}, {}, n(11), {}, {}, {}},
    });
    const ImportSheet sheet = ReadImportSheet(path, {});
    ASSERT_EQ(sheet.error, QString());
    EXPECT_EQ(sheet.rows.size(), 4U);

    TAccountOptions options;
    options.OrgDptNo = QStringLiteral("1234");
    QStringList questions;
    ImportSteps import;
    import.askYesNoRemember = [&](const QString& question, bool& ask) {
        questions << question;
        ask = false; // "remember" ticked
        return 6;
    };
    import.addGoods = [&](std::size_t row) { return AddImportGoods(conn(), options, sheet.table, row); };
    import.setFields = [&](std::size_t row) { return SetImportFields(sheet.table, row, lines, {}); };
    import.lineSteps = steps;
    EXPECT_EQ(ImportLines(conn(), lines, header, sheet, import), QString());
    EXPECT_EQ(questions, QStringList{QString::fromUtf8("【NEW1】不存在.是否需要自动添加？")});
    ASSERT_EQ(lines.recordCount(), 30);
    const struct {
        const char* code;
        double quantity;
        const char* memo;
    } expected[] = {{"10001", 5, "first"}, {"NEW1", 2, ""}, {"30001", 1, ""}, {"NEW2", 3, ""}};
    for (int row = 0; row < 4; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(line(row, "GoodsCode").toString(), QLatin1String(expected[row].code));
        EXPECT_DOUBLE_EQ(lineNumber(row, "Quantity"), expected[row].quantity);
        EXPECT_EQ(line(row, "Memo").toString(), QLatin1String(expected[row].memo));
    }
    EXPECT_DOUBLE_EQ(lineNumber(0, "Price"), 7.5);
    EXPECT_DOUBLE_EQ(lineNumber(1, "DisCount"), 90) << "the price read as no number stays the default";
    EXPECT_TRUE(line(4, "GoodsNo").isNull());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM JBGoods WHERE GoodsCode='NEW1' AND GoodsName='New tea' AND BaseUnit='box' "
                                   "AND GoodsNo LIKE '1234%' AND StopFlag=0")),
              1);

    // "No" remembered: unknown codes are skipped; a discount that is no number stops the import.
    resetLines();
    questions.clear();
    import.askYesNoRemember = [&](const QString& question, bool& ask) {
        questions << question;
        ask = false;
        return 7;
    };
    const ImportSheet stops = ReadImportSheet(writeSheet({
        {t("商品编号"), t("折扣")},
        {t("NEW3"), {}},
        {t("10001"), n(95)},
        {t("NEW4"), {}},
        {t("20001"), t("abc")},
        {t("10002x"), {}},
    }), {});
    import.setFields = [&](std::size_t row) { return SetImportFields(stops.table, row, lines, {}); };
    EXPECT_EQ(ImportLines(conn(), lines, header, stops, import), QString::fromUtf8("第5行：【折扣】不是数字"));
    EXPECT_EQ(questions.size(), 1);
    EXPECT_EQ(line(0, "GoodsCode").toString(), QStringLiteral("10001"));
    EXPECT_DOUBLE_EQ(lineNumber(0, "DisCount"), 95);
    EXPECT_EQ(line(1, "GoodsCode").toString(), QStringLiteral("20001"));
    EXPECT_EQ(lines.recordCount(), 30);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM JBGoods WHERE GoodsCode IN ('NEW3', 'NEW4')")), 0);

    EXPECT_NE(ReadImportSheet(writeSheet({{t("编号")}, {t("10001")}}), {}).error, QString()) << "no goods code column";
}

LUMORA_INSTANTIATE_BACKENDS(GoodsEntryTest);

} // namespace
