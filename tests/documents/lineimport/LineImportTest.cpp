#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <memory>

#include "documents/lineimport/LineImport.h"
#include "documents/lines/LineArithmetic.h"
#include "framework/messagebox/MessageBox.h"
#include "framework/translation/SessionLanguage.h"
#include "platform/dataset/DataSetHelpers.h"
#include "platform/ui/ScriptedMessageService.h"
#include "tests/support/AccountDatabaseTest.h"
#include "tests/support/DeclaredTraits.h"

using namespace lumora;
using namespace lumora::documents;

namespace {

// The workbooks of fixtures/make_line_fixtures.py, each in both formats.
const char* const kFormats[] = {"xlsx", "xls"};

QString fixture(const char* name, const char* format)
{
    return QStringLiteral(LUMORA_LINE_FIXTURES "/") + QLatin1String(name) + QLatin1Char('.') + QLatin1String(format);
}

// Goods 10001 and 10002, the stopped 30001; lines of a receipt bound to the line arithmetic, whose
// default price is 10.
class LineImportTest : public test::AccountDatabaseTest {
protected:
    void SetUp() override
    {
        AccountDatabaseTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        conn().execute(QStringLiteral("INSERT INTO JBGoods (GoodsNo, GoodsCode, GoodsName, BaseUnit, StopFlag, DiscountFlag) VALUES "
                                      "('G1', '10001', 'Tea', 'bottle', 0, 0), ('G2', '10002', 'Cup', 'pc', 0, 0), "
                                      "('G6', '30001', 'Old', 'bottle', 1, 0)"));
        header.openLocal({{QStringLiteral("StoreNo"), data::FieldType::Text}, {QStringLiteral("StoreName"), data::FieldType::Text}});
        header.append();
        header.setValue(QStringLiteral("StoreNo"), QStringLiteral("S1"));
        header.post();
        options.OrgDptNo = QStringLiteral("1234");
    }

    // 30 blank lines bound to the line arithmetic of the window the traits name.
    void openLines(const char* moduleNo)
    {
        traits = test::DeclaredTraits(QLatin1String(moduleNo));
        arithmetic.reset();
        QList<data::FieldDef> fields{{QStringLiteral("SerialNo"), data::FieldType::Integer}};
        for (const char* name : {"GoodsNo", "GoodsCode", "GoodsName", "BarCode", "Model", "BaseUnit", "Unit", "MixUnit", "StoreNo",
                                 "StoreName", "Memo"})
            fields.append({QLatin1String(name), data::FieldType::Text});
        for (const char* name : {"UnitRate", "UnitQuantity", "Quantity", "RealQuantity", "AccountQuantity", "OrigPrice", "Price",
                                 "UnitPrice", "DisCount", "TaxRate", "BuyAmount", "TaxAmount", "Amount"})
            fields.append({QLatin1String(name), data::FieldType::Double});
        lines.close();
        lines.openLocal(fields);
        int serial = 0;
        lines.setAfterInsert([serial](data::DataSet& d) mutable { d.setValue(QStringLiteral("SerialNo"), ++serial); });
        data::AppendBlankRows(lines, 30);
        lines::LineEnvironment env;
        env.connection = &conn();
        env.traits = traits;
        env.header = &header;
        arithmetic = std::make_unique<lines::LineArithmetic>(env, lines);
        arithmetic->SetCalcEvents();
    }

    // What a window runs: its question, AddImportGoods and SetImportFields; a default price of 10;
    // the stock count's book quantity 3.
    QString runImport(const ImportSheet& sheet)
    {
        ImportSteps steps;
        steps.askYesNoRemember = [](const QString& question, bool& ask) { return AskYesNoRemember(question, ask); };
        steps.addGoods = [&](std::size_t row) { return AddImportGoods(conn(), options, sheet.table, row); };
        steps.setFields = [&](std::size_t row) { return SetImportFields(sheet.table, row, lines, traits); };
        steps.lineSteps.setDefaultPrices = [](data::DataSet& l, const data::DataSet&) {
            l.setValue(QStringLiteral("OrigPrice"), 10.0);
            l.setValue(QStringLiteral("Price"), 10.0);
        };
        steps.lineSteps.detailCalc = [this](data::Field& changed) { arithmetic->DetailCalc(changed); };
        steps.lineSteps.afterFillGoods = [this] {
            if (traits.stockCount)
                lines.setValue(QStringLiteral("AccountQuantity"), 3.0);
        };
        return ImportLines(conn(), lines, header, sheet, steps);
    }

    QVariant line(int row, const char* field) const { return lines.valueAt(row, lines.fieldIndex(QLatin1String(field))); }
    double number(int row, const char* field) const { return line(row, field).toDouble(); }
    QStringList codes() const
    {
        QStringList list;
        for (int row = 0; row < lines.recordCount(); ++row)
            if (!line(row, "GoodsCode").toString().isEmpty())
                list << line(row, "GoodsCode").toString();
        return list;
    }
    int createdGoods() { return count(QStringLiteral("SELECT COUNT(*) FROM JBGoods WHERE GoodsCode LIKE 'NEW%'")); }

    data::DataSet header;
    data::DataSet lines;
    DocumentTraits traits;
    TAccountOptions options;
    std::unique_ptr<lines::LineArithmetic> arithmetic;
    ui::ScriptedMessageService messages;
    ScopedMessageService scopedMessages{messages};
    ScopedSessionLanguage chinese{LanguageChinese};
};

// The first sheet by position replaces the lines: a totals row and a row without a code skipped,
// a stopped goods item imported, three unknown codes asked about once with "remember" ticked:
// Yes creates all three, No skips their rows. Quantity 5 at 8 against a default price of 10 gives
// a discount of 80 and 40 before tax; a quantity that is no number is ignored.
TEST_P(LineImportTest, SheetReplacesTheLines)
{
    const struct {
        bool yes;
        QStringList codes;
    } answers[] = {
        {false, {QStringLiteral("10001"), QStringLiteral("30001"), QStringLiteral("10002")}},
        {true,
         {QStringLiteral("10001"), QStringLiteral("30001"), QStringLiteral("NEW1"), QStringLiteral("NEW2"), QStringLiteral("10002"),
          QStringLiteral("NEW3")}},
    };
    for (const char* format : kFormats) {
        for (const auto& a : answers) {
            SCOPED_TRACE(std::string(format) + (a.yes ? " yes" : " no"));
            conn().execute(QStringLiteral("DELETE FROM JBGoods WHERE GoodsCode LIKE 'NEW%'"));
            openLines("frmCKJHOrder");
            data::DataSet typed;
            typed.open(conn(), QStringLiteral("SELECT * FROM JBGoods WHERE GoodsNo='G2'"));
            lines.first();
            FillGoods(lines, header, typed, QString(), {});
            messages.clear();
            if (a.yes)
                messages.answerYes(true);
            else
                messages.answerNo(true);

            const ImportSheet sheet = ReadImportSheet(fixture("lines", format), traits);
            ASSERT_EQ(sheet.error, QString());
            EXPECT_EQ(runImport(sheet), QString());
            EXPECT_EQ(messages.titles(), QStringList{QString::fromUtf8("【NEW1】不存在.是否需要自动添加？")});
            EXPECT_EQ(codes(), a.codes);
            EXPECT_EQ(lines.recordCount(), 30);
            EXPECT_EQ(createdGoods(), a.yes ? 3 : 0);

            EXPECT_DOUBLE_EQ(number(0, "Quantity"), 5);
            EXPECT_DOUBLE_EQ(number(0, "Price"), 8);
            EXPECT_DOUBLE_EQ(number(0, "DisCount"), 80);
            EXPECT_DOUBLE_EQ(number(0, "BuyAmount"), 40);
            EXPECT_EQ(line(0, "Memo").toString(), QStringLiteral("first"));
            EXPECT_EQ(line(1, "GoodsNo").toString(), QStringLiteral("G6")) << "stopped goods are imported";
            EXPECT_DOUBLE_EQ(number(1, "TaxRate"), 17);
            const int cup = a.yes ? 4 : 2;
            EXPECT_DOUBLE_EQ(number(cup, "Quantity"), 1) << "a quantity that is no number is ignored";
            if (a.yes) {
                EXPECT_DOUBLE_EQ(number(3, "Quantity"), 3) << "a number written as text";
                EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM JBGoods WHERE GoodsCode='NEW1' AND GoodsName='New tea' "
                                               "AND BaseUnit='box' AND Model='M-1' AND GoodsNo LIKE '1234%' AND StopFlag=0 "
                                               "AND DiscountFlag=0 AND CombineFlag=0 AND StoreFlag=0")),
                          1);
                EXPECT_EQ(line(2, "GoodsName").toString(), QStringLiteral("New tea"));
            }
        }
    }
}

// A value that must be a number and is not, or a missing "商品名称" when goods are to be created,
// stops the import at its row; the lines filled before stay, no goods are left half made. A
// decimal text reads with "." whatever the locale.
TEST_P(LineImportTest, StopsAtTheRowNamed)
{
    for (const char* format : kFormats) {
        for (const bool yes : {true, false}) {
            SCOPED_TRACE(std::string(format) + (yes ? " yes" : " no"));
            openLines("frmCKJHOrder");
            messages.clear();
            if (yes)
                messages.answerYes(true);
            else
                messages.answerNo(true);
            const ImportSheet sheet = ReadImportSheet(fixture("stops", format), traits);
            ASSERT_EQ(sheet.error, QString());
            EXPECT_EQ(runImport(sheet), yes ? QString::fromUtf8("第3行：缺少列：商品名称") : QString::fromUtf8("第4行：【折扣】不是数字"));
            const QStringList imported =
                yes ? QStringList{QStringLiteral("10001")} : QStringList{QStringLiteral("10001"), QStringLiteral("10002")};
            EXPECT_EQ(codes(), imported);
            EXPECT_DOUBLE_EQ(number(0, "DisCount"), 95);
            EXPECT_DOUBLE_EQ(number(0, "TaxRate"), 13.5);
            EXPECT_EQ(lines.recordCount(), 30);
            EXPECT_EQ(createdGoods(), 0);
        }
    }
}

// The stock count reads the counted quantity into RealQuantity, Quantity the difference to the book
// quantity, and requires its columns before anything is touched.
TEST_P(LineImportTest, StockCountReadsTheCountedQuantity)
{
    for (const char* format : kFormats) {
        SCOPED_TRACE(format);
        openLines("frmCKCheck");
        const ImportSheet sheet = ReadImportSheet(fixture("count", format), traits);
        ASSERT_EQ(sheet.error, QString());
        EXPECT_EQ(runImport(sheet), QString::fromUtf8("第4行：【盘点数量】不是数字"));
        EXPECT_DOUBLE_EQ(number(0, "RealQuantity"), 7);
        EXPECT_DOUBLE_EQ(number(0, "Quantity"), 4);
        EXPECT_EQ(line(0, "Memo").toString(), QStringLiteral("shelf A"));
        EXPECT_DOUBLE_EQ(number(1, "RealQuantity"), 1.5);
        EXPECT_DOUBLE_EQ(number(1, "Quantity"), -1.5);

        EXPECT_EQ(ReadImportSheet(fixture("lines", format), traits).error,
                  QStringLiteral("【lines.") + QLatin1String(format) + QString::fromUtf8("】缺少列：盘点数量"));
    }
}

// A file that is no workbook, or whose first sheet has no goods code column, gives a message that
// names the file and the reason.
TEST_P(LineImportTest, FilesThatCannotBeImported)
{
    for (const char* format : kFormats)
        EXPECT_EQ(ReadImportSheet(fixture("nocode", format), {}).error,
                  QStringLiteral("【nocode.") + QLatin1String(format) + QString::fromUtf8("】缺少列：商品编号"));
    QTemporaryDir folder;
    const QString notes = folder.filePath(QStringLiteral("notes.xls"));
    QFile file(notes);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("商品编号\t数量\n10001\t1\n");
    file.close();
    const ImportSheet sheet = ReadImportSheet(notes, {});
    EXPECT_TRUE(sheet.error.contains(QStringLiteral("notes.xls"))) << sheet.error.toStdString();
    EXPECT_TRUE(sheet.rows.empty());
}

LUMORA_INSTANTIATE_BACKENDS(LineImportTest);

} // namespace
