#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSqlQuery>

#include <stdexcept>

#include "platform/db/Connection.h"
#include "reports/templates/DocumentTemplates.h"

using namespace lumora;
using namespace lumora::reports;

namespace {

const QString kHeading = QStringLiteral("ModuleNo\tCaption\tLineDataNo\tSumFields\tAmountField\tHeaderFields\n");

QStringList textsOf(const report::ReportTemplate& layout)
{
    QStringList texts;
    for (const report::ReportBand& band : layout.bands)
        for (const report::ReportObject& object : band.objects) {
            texts << object.text;
            for (const report::TableColumn& column : object.columns)
                texts << column.caption;
        }
    return texts;
}

// Chinese outside the expressions in square brackets (their variable names are not printed).
bool hasChinese(const QStringList& texts)
{
    static const QRegularExpression expressions(QStringLiteral("\\[[^\\]]*\\]"));
    for (QString text : texts)
        for (const QChar c : text.remove(expressions))
            if (c.unicode() >= 0x3000)
                return true;
    return false;
}

DocumentPrintLayout orderLayout()
{
    return ParseDocumentPrintLayouts(kHeading + QString::fromUtf8("frmBuyOrder\t采购订单\tSQLJHOrderDetail\tQuantity, Amount\tAmount\t"
                                                                  "OrderNo=单据编号;SupplierName=供应商\n"))
        .front();
}

std::vector<report::GridColumnInfo> orderLines()
{
    return {{QStringLiteral("GoodsName"), QString::fromUtf8("商品名称"), 80, true, {}, false},
            {QStringLiteral("Quantity"), QString::fromUtf8("数量"), 60, true, QStringLiteral("0.00"), true},
            {QStringLiteral("Amount"), QString::fromUtf8("金额"), 80, true, QStringLiteral("0.00"), true},
            {QStringLiteral("InnerNote"), QString::fromUtf8("一个没有英文的列"), 80, false, {}, false}};
}

TEST(DocumentTemplates, ReadsLayoutsAndNamesTheFaultyLine)
{
    const DocumentPrintLayout layout = orderLayout();
    EXPECT_EQ(layout.moduleNo, QStringLiteral("frmBuyOrder"));
    EXPECT_EQ(layout.sumFields, (QStringList{QStringLiteral("Quantity"), QStringLiteral("Amount")}));
    ASSERT_EQ(layout.headerFields.size(), 2u);
    EXPECT_EQ(layout.headerFields.at(1).first, QStringLiteral("SupplierName"));
    EXPECT_EQ(layout.headerFields.at(1).second, QString::fromUtf8("供应商"));

    const struct {
        const char* row;
        const char* fault;
    } faults[] = {
        {"frmBuyOrder\t采购订单\tSQLJHOrderDetail\tAmount\tAmount", "six columns"},
        {"frmBuyOrder\t采购订单\tSQLJHOrderDetail\tAmount\tAmount\tOrderNo", "Field=caption"},
        {"frmBuyOrder\t\tSQLJHOrderDetail\tAmount\tAmount\t", "required"},
    };
    for (const auto& f : faults) {
        try {
            ParseDocumentPrintLayouts(kHeading + QStringLiteral("\n") + QString::fromUtf8(f.row));
            ADD_FAILURE() << f.row;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("line 3"), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(f.fault), std::string::npos) << e.what();
        }
    }
}

// The Chinese template prints the total in words and the approver under the table; its English
// twin prints the same in English with the English words function, and nothing Chinese — hidden
// columns included, whose captions are never printed.
TEST(DocumentTemplates, ChineseTemplateAndItsEnglishTwin)
{
    const DocumentPrintLayout layout = orderLayout();
    const QStringList chinese = textsOf(DocumentDefaultTemplate(layout, orderLines(), 0));
    EXPECT_TRUE(chinese.contains(QString::fromUtf8("金额大写：[ChangeToCh(Header.Amount)]"))) << chinese.join('|').toStdString();
    EXPECT_TRUE(chinese.contains(QString::fromUtf8("审核人：[Header.CheckMan]")));
    EXPECT_EQ(DocumentTemplateName(layout, 0), QString::fromUtf8("采购订单"));

    const QStringList english = textsOf(DocumentDefaultTemplate(layout, orderLines(), 1));
    EXPECT_FALSE(hasChinese(english)) << english.join('|').toStdString();
    EXPECT_TRUE(english.contains(QStringLiteral("Amount in words: [ChangeToEn(Header.Amount)]"))) << english.join('|').toStdString();
    EXPECT_TRUE(english.contains(QStringLiteral("Approved by: [Header.CheckMan]")));
    EXPECT_EQ(DocumentTemplateName(layout, 1), QStringLiteral("Purchase Order"));

    // A printed caption without an English row stops the build of the templates.
    std::vector<report::GridColumnInfo> lines = orderLines();
    lines.back().visible = true;
    EXPECT_THROW(DocumentDefaultTemplate(layout, lines, 1), std::runtime_error);
    EXPECT_NO_THROW(DocumentDefaultTemplate(layout, lines, 0));
}

// Every layout shipped makes a Chinese and an English system default template of its window in
// the empty account set.
TEST(DocumentTemplates, ShippedInTheAccountSets)
{
    QFile file(QStringLiteral(LUMORA_SOURCE_DIR "/data/print/DocumentTemplates.tsv"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const std::vector<DocumentPrintLayout> layouts = ParseDocumentPrintLayouts(QString::fromUtf8(file.readAll()));

    // Read as it ships: a writable connection would turn the shipped file into WAL mode.
    db::ConnectionParams shipped = db::ConnectionParams::sqliteFile(
        QDir(QStringLiteral(LUMORA_BUILD_DATA_DIR)).filePath(QStringLiteral("Vesk.dat")));
    shipped.readOnly = true;
    db::Connection set(shipped);
    ASSERT_TRUE(set.open());
    for (const DocumentPrintLayout& layout : layouts) {
        SCOPED_TRACE(layout.moduleNo.toStdString());
        QSqlQuery rows = set.exec(QStringLiteral("SELECT ReportName, Report FROM XTReport WHERE ModuleNo=? AND IsDefault=1 ORDER BY ReportNo"),
                                  {layout.moduleNo});
        QStringList names;
        while (rows.next()) {
            names << rows.value(0).toString();
            EXPECT_TRUE(report::ReportTemplate::fromBytes(rows.value(1).toByteArray()).has_value());
        }
        EXPECT_EQ(names, (QStringList{DocumentTemplateName(layout, 0), DocumentTemplateName(layout, 1)}));
    }
}

} // namespace
