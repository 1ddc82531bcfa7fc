#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "framework/translation/SessionLanguage.h"
#include "reports/labels/LabelList.h"
#include "reports/labels/ScaleExport.h"

using namespace lumora;
using namespace lumora::reports;

namespace {

// 洁宜消毒液 in GBK, spelled out so the expected bytes do not come from the encoder under test.
const QByteArray kNameGbk = QByteArray::fromHex("bde0d2cbcffbb6bed2ba");
const QString kName = QString::fromUtf8("洁宜消毒液");

struct ListRow {
    const char* code;
    QString name;
    double price;
    const char* barCode;
    int num;
};

void FillList(data::DataSet& list, const std::vector<ListRow>& rows)
{
    OpenLabelList(list);
    int i = 1;
    for (const ListRow& row : rows) {
        list.append();
        list.setValue(QStringLiteral("GoodsCode"), QString::fromUtf8(row.code));
        list.setValue(QStringLiteral("GoodsName"), row.name);
        list.setValue(QStringLiteral("SRefPrice"), row.price);
        list.setValue(QStringLiteral("BRefPrice"), row.price / 2);
        list.setValue(QStringLiteral("BarCode"), QString::fromUtf8(row.barCode));
        list.setValue(QStringLiteral("Num"), row.num);
        list.setValue(QStringLiteral("i"), ++i);
        list.post();
    }
}

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

QStringList Column(const data::DataSet& rows, const char* field)
{
    QStringList values;
    for (int row = 0; row < rows.recordCount(); ++row)
        values << rows.valueAt(row, rows.fieldIndex(QString::fromLatin1(field))).toString();
    return values;
}

// The record of every maker for one goods, exactly as the scale programs read it: GBK text, each
// record ending CR CR LF.
struct MakerRecord {
    ScaleMaker maker;
    const char* record; // "N" stands for the goods name
};

std::string MakerName(ScaleMaker maker)
{
    static const char* const names[] = {"Tuoliduo", "Dingjian", "DigiSm80", "Taihang", "Shitian", "Dahua"};
    return names[int(maker)];
}

void PrintTo(const MakerRecord& c, std::ostream* os)
{
    *os << MakerName(c.maker);
}

std::string MakerCaseName(const ::testing::TestParamInfo<MakerRecord>& info)
{
    return MakerName(info.param.maker);
}

class ScaleRecordBytes : public ::testing::TestWithParam<MakerRecord> {};

TEST_P(ScaleRecordBytes, OneRecordPerListRowInTheMakersFormat)
{
    ScopedSessionLanguage chinese(LanguageChinese);
    QTemporaryDir dir;
    data::DataSet list;
    // Three labels of the goods are still one scale record.
    FillList(list, {{"00027", kName, 12.5, "2001090000275", 3}});
    const QString path = dir.filePath(QStringLiteral("scale.out"));
    const ScaleFileResult result = WriteScaleFile(GetParam().maker, path, list);
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    EXPECT_EQ(result.records, 1);
    QByteArray expected(GetParam().record);
    expected.replace("N", kNameGbk);
    EXPECT_EQ(ReadAll(path), expected + "\r\r\n");
}

INSTANTIATE_TEST_SUITE_P(Makers, ScaleRecordBytes,
                         ::testing::Values(MakerRecord{ScaleMaker::Tuoliduo, "00027,00027,0,12.5,0,0,0,0,0,0,0,0,0,N,"},
                                           MakerRecord{ScaleMaker::Dingjian, "1,N,0,00027,0,0001250,4,0,0.000,0,0,0.000,0,0,0,0,0,0,0"},
                                           MakerRecord{ScaleMaker::DigiSm80, "0000270001250013900027000120000N@ @"},
                                           MakerRecord{ScaleMaker::Taihang, "00027,3900027,N,12.5,0,0,0,0,0,22,0,0,0,0,0,????????"},
                                           MakerRecord{ScaleMaker::Shitian, "00027,0,39,1250,0,00027,2,N"}),
                         MakerCaseName);

// Prices as the records carry them: whole cents from the stored decimals, and fixed-width
// records refusing what their seven digits cannot hold, naming the goods.
TEST(ScaleRecord, PricesAreWholeCentsAndFixedWidthsRefuseWhatTheyCannotHold)
{
    ScopedSessionLanguage chinese(LanguageChinese);
    const struct {
        ScaleMaker maker;
        int serial;
        double price;
        const char* record; // null: refused
    } cases[] = {
        {ScaleMaker::Shitian, 1, 0.29, "00027,0,39,29,0,00027,2,A"},
        {ScaleMaker::Dingjian, 2, 0.29, "2,A,0,00027,0,0000029,4,0,0.000,0,0,0.000,0,0,0,0,0,0,0"},
        {ScaleMaker::DigiSm80, 1, 12.345, "0000270001235013900027000120000A@ @"},
        {ScaleMaker::DigiSm80, 1, 99999.99, "0000279999999013900027999990000A@ @"},
        {ScaleMaker::DigiSm80, 1, 100000, nullptr},
        {ScaleMaker::Dingjian, 1, 99999.995, nullptr},
        {ScaleMaker::Dingjian, 1, -0.5, nullptr},
        {ScaleMaker::Tuoliduo, 1, 100000, "00027,00027,0,100000,0,0,0,0,0,0,0,0,0,A,"},
        {ScaleMaker::Taihang, 1, 3, "00027,3900027,A,3,0,0,0,0,0,22,0,0,0,0,0,????????"},
        {ScaleMaker::Shitian, 1, 100000, "00027,0,39,10000000,0,00027,2,A"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.price);
        QString error;
        const std::optional<QString> record = ScaleRecord(c.maker, c.serial, {QStringLiteral("00027"), QStringLiteral("A"), c.price},
                                                          &error);
        if (c.record) {
            ASSERT_TRUE(record) << error.toStdString();
            EXPECT_EQ(*record, QString::fromLatin1(c.record));
        } else {
            EXPECT_FALSE(record);
            EXPECT_EQ(error, QString::fromUtf8("【00027 A】售价超出电子秤的范围"));
        }
    }
}

// A writer that cannot finish leaves the named file as it was and no temporary file behind, and
// says why.
TEST(ScaleFile, AFailedExportLeavesTheEarlierFileAndSaysWhy)
{
    ScopedSessionLanguage chinese(LanguageChinese);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("scale.csv"));
    const struct {
        ScaleMaker maker;
        const char* secondCode;
        double secondPrice;
        QString error;
    } cases[] = {
        {ScaleMaker::Dingjian, "00028", 100000, QString::fromUtf8("【00028 B】售价超出电子秤的范围")},
        {ScaleMaker::Tuoliduo, "0002B", 1, QString::fromUtf8("电子秤货品代码只能用数字编码.")},
        {ScaleMaker::Dahua, "00028", 1, QString::fromUtf8("【大华】没有电子秤导出格式")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(FormatOf(c.maker).entry.toStdString());
        {
            QFile earlier(path);
            ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
            earlier.write("earlier export\r\n");
        }
        data::DataSet list;
        FillList(list, {{"00027", QStringLiteral("A"), 1, "", 1}, {c.secondCode, QStringLiteral("B"), c.secondPrice, "", 1}});
        const ScaleFileResult result = WriteScaleFile(c.maker, path, list);
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.error, c.error);
        EXPECT_EQ(ReadAll(path), QByteArray("earlier export\r\n"));
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("scale.csv")});
    }
    // A folder that does not exist: the reason names the file.
    data::DataSet list;
    FillList(list, {{"00027", QStringLiteral("A"), 1, "", 1}});
    const QString nowhere = dir.filePath(QStringLiteral("missing/scale.txt"));
    const ScaleFileResult result = WriteScaleFile(ScaleMaker::Shitian, nowhere, list);
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.error.startsWith(nowhere)) << result.error.toStdString();
}

// The first code that is not five digits stops the export with its own message; an empty list
// stops it without one.
TEST(ScaleCodes, TheFirstCodeThatIsNotFiveDigitsStopsTheExport)
{
    const struct {
        std::vector<const char*> codes;
        int language;
        bool ok;
        QString message;
    } cases[] = {
        {{}, LanguageChinese, false, QString()},
        {{"00027", "00001"}, LanguageChinese, true, QString()},
        {{"00027", "0027", "0002A"}, LanguageChinese, false, QString::fromUtf8("0027 长度不为5位，不能导出！")},
        {{"0002A", "0027"}, LanguageChinese, false, QString::fromUtf8("0002A 必须是数字")},
        {{"000271"}, LanguageEnglish, false, QStringLiteral("000271 is not 5 characters long and cannot be exported!")},
        {{"-1234"}, LanguageEnglish, false, QStringLiteral("-1234 must be a number")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        ScopedSessionLanguage language(c.language);
        std::vector<ListRow> rows;
        for (const char* code : c.codes)
            rows.push_back({code, QStringLiteral("A"), 1, "", 1});
        data::DataSet list;
        FillList(list, rows);
        const ScaleCodeCheck check = ValidateScaleCodes(list);
        EXPECT_EQ(check.ok, c.ok);
        EXPECT_EQ(check.message, c.message);
    }
}

// Printing makes one row per label, a goods without barcode labelled with its code, ordered by
// barcode; the workbook keeps the list's order and the barcodes as they are.
TEST(LabelRows, OneRowPerLabelForPrintAndWorkbook)
{
    data::DataSet list;
    FillList(list,
             {{"00027", kName, 12.5, "2001090000275", 3},
              {"00005", QStringLiteral("B"), 3, "  ", 1},
              {"00009", QStringLiteral("C"), 9.9, "1000", 0},
              {"00027", kName, 12.5, "2001090000275", 1}});
    EXPECT_EQ(LabelCount(list), 5);

    data::DataSet print;
    ExpandLabelRows(list, print, LabelRowsFor::Print);
    EXPECT_EQ(Column(print, "BarCode"),
              (QStringList{QStringLiteral("00005"), QStringLiteral("2001090000275"), QStringLiteral("2001090000275"),
                           QStringLiteral("2001090000275"), QStringLiteral("2001090000275")}));
    EXPECT_EQ(Column(print, "Num"), QStringList(5, QStringLiteral("1")));
    EXPECT_EQ(Column(print, "GoodsName").count(kName), 4);
    EXPECT_EQ(Column(print, "SRefPrice").first(), QStringLiteral("3"));

    data::DataSet workbook;
    ExpandLabelRows(list, workbook, LabelRowsFor::Workbook);
    EXPECT_EQ(Column(workbook, "GoodsCode"),
              (QStringList{QStringLiteral("00027"), QStringLiteral("00027"), QStringLiteral("00027"), QStringLiteral("00005"),
                           QStringLiteral("00027")}));
    EXPECT_EQ(Column(workbook, "BarCode").at(3), QStringLiteral("  "));

    OpenLabelList(list);
    ExpandLabelRows(list, print, LabelRowsFor::Print);
    EXPECT_TRUE(print.isEmpty());
}

// The three files of the outside label program: line n of each is label n, GBK, CR LF.
TEST(LabelFiles, LineNOfTheThreeFilesIsLabelN)
{
    QTemporaryDir dir;
    data::DataSet list;
    FillList(list, {{"00027", kName, 12.5, "2001090000275", 3}, {"00005", QStringLiteral("B"), 0.29, "", 1}});
    const LabelFilesResult result = WriteLabelPrintFiles(dir.path(), list);
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    EXPECT_EQ(result.written, 4);
    EXPECT_EQ(ReadAll(dir.filePath(QStringLiteral("Style.txt"))), QByteArray("00027\r\n00027\r\n00027\r\n00005\r\n"));
    EXPECT_EQ(ReadAll(dir.filePath(QStringLiteral("Price.txt"))), QByteArray("12.5\r\n12.5\r\n12.5\r\n0.29\r\n"));
    EXPECT_EQ(ReadAll(dir.filePath(QStringLiteral("BarCode.txt"))), QByteArray("2001090000275\r\n2001090000275\r\n2001090000275\r\n\r\n"));
    EXPECT_EQ(EncodeGbk(kName), kNameGbk);

    // A folder that cannot be written is reported and nothing is counted.
    const LabelFilesResult failed = WriteLabelPrintFiles(dir.filePath(QStringLiteral("missing")), list);
    EXPECT_FALSE(failed.ok);
    EXPECT_EQ(failed.written, 0);
    EXPECT_TRUE(failed.error.contains(QStringLiteral("Style.txt"))) << failed.error.toStdString();
}

} // namespace
