/*
 * Follows the default print templates from the tab-separated layout table to the single items on
 * paper. A layout row is parsed, joined with the line columns of a grid, built into a template for
 * language 0 (Chinese) or 1 (English) and prepared by the report engine over a few rows held in
 * memory; the tests then read texts, fonts and rectangles of the prepared pages. Some tests build
 * the template themselves, others load the one stored in the shipped database, which is opened
 * read-only. The money test also takes the same values through the screen grid and the spreadsheet
 * export, so that the three places are held to one format.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSqlQuery>

#include <map>
#include <stdexcept>

#include "framework/export/GridExportSource.h"
#include "framework/export/TDBGrid2Excel.h"
#include "framework/translation/Translate.h"
#include "platform/dataset/DataSet.h"
#include "platform/db/Connection.h"
#include "platform/grid/DataSetModel.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/ReportPainter.h"
#include "reports/templates/DocumentTemplates.h"
#include "framework/words/AmountInWords.h"
#include "reports/templates/SystemReportFunctions.h"
#include "tests/support/PrintedText.h"

using namespace lumora;
using namespace lumora::reports;

namespace {

const QString kHeading = QStringLiteral("ModuleNo\tCaption\tLineDataNo\tSumFields\tAmountField\tHeaderFields\n");

// Collects texts from the template itself, before the engine has run. Expressions therefore appear
// as written, in their square brackets, and column captions are included although they are not
// texts of an object.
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
    // The bracketed part is removed first: "Operator: [操作员]" leaves "Operator: " and counts as
    // free of Chinese. The bound 0x3000 also takes in Chinese punctuation and full-width forms, so
    // a forgotten "：" is found as well as a character.
    static const QRegularExpression expressions(QStringLiteral("\\[[^\\]]*\\]"));
    for (QString text : texts)
        for (const QChar c : text.remove(expressions))
            if (c.unicode() >= 0x3000)
                return true;
    return false;
}

DocumentPrintLayout orderLayout()
{
    // The space in "Quantity, Amount" is deliberate input for the parser: the test below expects
    // the two names without it.
    return ParseDocumentPrintLayouts(kHeading + QString::fromUtf8("frmBuyOrder\t采购订单\tSQLJHOrderDetail\tQuantity, Amount\tAmount\t"
                                                                  "OrderNo=单据编号;SupplierName=供应商\n"))
        .front();
}

std::vector<report::GridColumnInfo> orderLines()
{
    // The last column is hidden and its caption has no English translation. It may stay in the
    // list as long as it is hidden; ChineseTemplateAndItsEnglishTwin makes it visible to provoke
    // the failure.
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
    // Stops the test when the number is wrong, since the checks that follow read the second pair
    // by its index.
    ASSERT_EQ(layout.headerFields.size(), 2u);
    EXPECT_EQ(layout.headerFields.at(1).first, QStringLiteral("SupplierName"));
    EXPECT_EQ(layout.headerFields.at(1).second, QString::fromUtf8("供应商"));

    // In order: five columns instead of six, a seventh column with an unknown word, a header field
    // without a caption, and an empty caption in a required column. The second text is a part of
    // the message that has to name the fault.
    const struct {
        const char* row;
        const char* fault;
    } faults[] = {
        {"frmBuyOrder\t采购订单\tSQLJHOrderDetail\tAmount\tAmount", "six or seven columns"},
        {"frmBuyOrder\t采购订单\tSQLJHOrderDetail\tAmount\tAmount\tOrderNo=单据编号\tshop", "partner"},
        {"frmBuyOrder\t采购订单\tSQLJHOrderDetail\tAmount\tAmount\tOrderNo", "Field=caption"},
        {"frmBuyOrder\t\tSQLJHOrderDetail\tAmount\tAmount\t", "required"},
    };
    for (const auto& f : faults) {
        try {
            ParseDocumentPrintLayouts(kHeading + QStringLiteral("\n") + QString::fromUtf8(f.row));
            // Reached only when the parser accepted the row; without it a missing exception would
            // go unnoticed.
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
    DocumentPrintLayout count = layout;
    // The prefix "Lines." says that the amount stands in the lines and not in the header. The
    // expression then has to sum the column, Sum(Lines.CKAmount), instead of reading one header
    // field.
    count.amountField = QStringLiteral("Lines.CKAmount");
    EXPECT_TRUE(textsOf(DocumentDefaultTemplate(count, orderLines(), 0)).contains(QString::fromUtf8("金额大写：[ChangeToCh(Sum(Lines.CKAmount))]")));

    const QStringList english = textsOf(DocumentDefaultTemplate(layout, orderLines(), 1));
    EXPECT_FALSE(hasChinese(english)) << english.join('|').toStdString();
    EXPECT_TRUE(english.contains(QStringLiteral("Amount in words: [ChangeToEn(Header.Amount, 'Yuan', 'Fen')]"))) << english.join('|').toStdString();
    EXPECT_TRUE(english.contains(QStringLiteral("Approved by: [Header.CheckMan]")));
    EXPECT_EQ(DocumentTemplateName(layout, 1), QStringLiteral("Purchase Order"));

    // A printed caption without an English row stops the build of the templates.
    std::vector<report::GridColumnInfo> lines = orderLines();
    // Now the caption without a translation would be printed. The English template has to refuse
    // it, while the Chinese one needs no translation and is still built from the same columns.
    lines.back().visible = true;
    EXPECT_THROW(DocumentDefaultTemplate(layout, lines, 1), std::runtime_error);
    EXPECT_NO_THROW(DocumentDefaultTemplate(layout, lines, 0));
}

// Every layout shipped makes a Chinese and an English system default template of its window in
// the empty account set.
TEST(DocumentTemplates, ShippedInTheAccountSets)
{
    // The layouts come from the source tree and the database from the build's data, so a layout
    // added to the table without building the account sets again is noticed here.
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
        // Ordered by report number, with the Chinese template expected before its English twin.
        // The list must hold exactly these two names, so a missing, doubled or additional default
        // fails as well.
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

// Returns the connection unopened; each test opens it and stops if that fails.
db::Connection shippedSet()
{
    // Read as it ships: a writable connection would turn the shipped file into WAL mode.
    db::ConnectionParams shipped = db::ConnectionParams::sqliteFile(
        QDir(QStringLiteral(LUMORA_BUILD_DATA_DIR)).filePath(QStringLiteral("Vesk.dat")));
    shipped.readOnly = true;
    return db::Connection(shipped);
}

// A figure printed over two lines would read as two other numbers.
bool brokenFigure(const QString& text)
{
    // Only texts with a line break are suspects. "12,3" and "45.00" on two lines join to
    // "12,345.00", which matches and counts as broken, while "Goods" and "Name" join to a word and
    // do not.
    static const QRegularExpression figure(QStringLiteral("^-?[0-9,]+(\\.[0-9]+)?$"));
    return text.contains(QLatin1Char('\n')) && figure.match(QString(text).remove(QLatin1Char('\n'))).hasMatch();
}

using lumora::test::brokenInsideAWord;

bool looksNumeric(const QString& field)
{
    // Matches anywhere in the name and in any case, so "SaleAmount" and "TaxRate" count. It only
    // decides which sample value a field gets, not how the templates treat it.
    static const QRegularExpression money(QStringLiteral("Price|Amount|Quantity|Qty|Rate|DisCount|Collated|Adjust"),
                                          QRegularExpression::CaseInsensitiveOption);
    return money.match(field).hasMatch();
}

// Every shipped default template of a document, in both languages, printed over three lines whose
// codes, dates and amounts are as wide as real ones (and a memo empty on every line): each printed
// value is its field's whole text, no figure is broken over two lines, no text runs past its cell
// in the font it is printed with, and the columns that mean nothing on paper are left out. Cost
// fields masked for the operator stay masked in their column, its total and the amount in words,
// though the header's figures are not masked; a copy handed to a customer or supplier prints no
// cost column at all.
TEST(DocumentTemplates, DefaultTemplatesPrintWholeValuesInsideTheirCells)
{
    QFile file(QStringLiteral(LUMORA_SOURCE_DIR "/data/print/DocumentTemplates.tsv"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const std::vector<DocumentPrintLayout> layouts = ParseDocumentPrintLayouts(QString::fromUtf8(file.readAll()));
    db::Connection set = shippedSet();
    ASSERT_TRUE(set.open());
    // The functions are passed in because the templates call ChangeToCh and ChangeToEn for the
    // amount in words.
    const report::ReportEngine engine(SystemReportFunctions());
    const QString mask = QStringLiteral("******");
    // The documents handed to a customer or a supplier, and those whose amount in words is a cost.
    const QStringList handedOver{QStringLiteral("frmSaleOrder"), QStringLiteral("frmSaleReturnOrder"), QStringLiteral("frmCKXSOrder"),
                                 QStringLiteral("frmBuyOrder"), QStringLiteral("frmBuyReturnOrder")};
    const QStringList costWorded{QStringLiteral("frmInitStoreGoods"), QStringLiteral("frmCKOtherInOut"), QStringLiteral("frmCKLose"),
                                 QStringLiteral("frmCKCombine"),      QStringLiteral("frmCKDepart"),     QStringLiteral("frmCKCheck"),
                                 QStringLiteral("frmCKAllCheck"),     QStringLiteral("frmSCTakeMaterial"), QStringLiteral("frmReturnMaterial"),
                                 QStringLiteral("frmSCInStoreOrder"), QStringLiteral("frmSCManuOrder")};
    for (const DocumentPrintLayout& layout : layouts) {
        EXPECT_EQ(layout.partnerCopy, handedOver.contains(layout.moduleNo)) << layout.moduleNo.toStdString();
        // The same function gives the columns for this check and for the shape of the sample rows,
        // so each field looked up on paper also has a value.
        const std::vector<report::GridColumnInfo> columns = DocumentLineColumns(set, layout.lineDataNo, layout.sumFields);
        QStringList headerFieldNames;
        for (const auto& [field, caption] : layout.headerFields)
            headerFieldNames << field;
        EXPECT_TRUE(headerFieldNames.contains(QStringLiteral("OrderNo")) && headerFieldNames.contains(QStringLiteral("OrderDate")))
            << layout.moduleNo.toStdString() << " prints its number and date";
        // When the words are summed from the lines, the header has no such field and must not be
        // given one below.
        const bool wordsFromLines = layout.amountField.startsWith(QLatin1String("Lines."));
        const bool partnerCopy = handedOver.contains(layout.moduleNo);
        const bool wordsCost = costWorded.contains(layout.moduleNo);
        // The approver is printed by the template although it is no header field of the layout, so
        // the data source has to offer it too.
        QStringList headerSourceFields = headerFieldNames + QStringList{QStringLiteral("CheckMan")};
        if (!layout.amountField.isEmpty() && !wordsFromLines)
            headerSourceFields << layout.amountField;
        report::MemoryDataSource header(headerSourceFields);
        QVariantList headerRow;
        // The first matching rule wins: the amount field is a number whatever its name, then come
        // names that look numeric, then dates, and the rest get a document code. Values are
        // appended in the order of fieldNames().
        for (const QString& field : header.fieldNames())
            headerRow << (field == layout.amountField || looksNumeric(field) ? QVariant(10015.5)
                          : field.endsWith(QLatin1String("Date")) || field.endsWith(QLatin1String("Time")) ? QVariant(QStringLiteral("2026-12-13"))
                                                                                                        : QVariant(QStringLiteral("1111SK000002")));
        header.appendRow(headerRow);
        QStringList lineFields;
        for (const report::GridColumnInfo& c : columns)
            lineFields << c.field;
        report::MemoryDataSource lines(lineFields);
        for (int row = 0; row < 3; ++row) {
            QVariantList values;
            // The order of the rules matters. CK fields are tested before the numeric names,
            // otherwise CKAmount would get 10015.5 like any other amount. With 777.25, 778.25 and
            // 779.25 the costs differ from all other figures and add up to 2334.75, which makes
            // them easy to find on a page. Memo stays null in all rows.
            for (const report::GridColumnInfo& c : columns)
                values << (c.field == QLatin1String("Memo")        ? QVariant()
                           : c.field.startsWith(QLatin1String("CK")) ? QVariant(777.25 + row)
                           : c.sum || looksNumeric(c.field)  ? QVariant(10015.5 + row)
                           : c.field.contains(QLatin1String("Date")) ? QVariant(QStringLiteral("2026-12-13"))
                           : c.field.contains(QLatin1String("Name")) ? QVariant(QString::fromUtf8("华东区域一号供应商的商品 Goods With Name"))
                                                                     : QVariant(QStringLiteral("1111XD00000%1").arg(row)));
            lines.appendRow(values);
        }
        // Documents without a cost column have nothing to mask, so their masked pass is skipped.
        const bool costed = lineFields.contains(QStringLiteral("CKAmount"));
        // The unmasked pass has to come first: the mask is set on the shared lines source and is
        // not taken back before the next document.
        for (bool masked : {false, true}) {
            if (masked && !costed)
                continue;
            if (masked) {
                lines.setDisplayFormat(QStringLiteral("CKPrice"), mask);
                lines.setDisplayFormat(QStringLiteral("CKAmount"), mask);
            }
            for (int language : {0, 1}) {
                SCOPED_TRACE(layout.moduleNo.toStdString() + (language ? " English" : " Chinese") + (masked ? " masked" : ""));
                // Loads the stored template rather than building one, so what is measured here is
                // what a user of the shipped account set prints.
                const QVariant bytes = set.scalar(QStringLiteral("SELECT Report FROM XTReport WHERE ModuleNo=? AND ReportName=? AND IsDefault=1"),
                                                  {layout.moduleNo, DocumentTemplateName(layout, language)});
                const auto layoutTemplate = report::ReportTemplate::fromBytes(bytes.toByteArray());
                ASSERT_TRUE(layoutTemplate.has_value());
                report::ReportInput input;
                input.header = &header;
                input.lines = &lines;
                input.title = DocumentTemplateName(layout, language);
                input.variables.insert(QString::fromUtf8("操作员"), QStringLiteral("clerk"));
                const report::PreparedReport r = engine.prepare(*layoutTemplate, input);
                EXPECT_TRUE(r.warnings.isEmpty()) << r.warnings.join('|').toStdString();
                QStringList printed;
                for (const report::PreparedPage& page : r.pages)
                    for (const report::PreparedItem& item : page.items) {
                        if (item.kind != report::PreparedItem::Kind::Text || item.text.isEmpty())
                            continue;
                        // Line breaks put in by wrapping are taken out, so a value spread over
                        // several lines can still be compared as a whole.
                        printed << QString(item.text).remove(QLatin1Char('\n'));
                        // A framed cell loses its padding on both sides, so less width is left for
                        // the text than the rectangle has. The tiny allowance in the width check
                        // absorbs rounding; the height check allows 0.6.
                        const double room = item.rect.width() - (item.frame ? 2 * report::kFramePaddingMm : 0);
                        EXPECT_LE(report::textWidth(report::toQFont(item.font), item.text), room + 1e-6) << item.text.toStdString();
                        EXPECT_LE(report::textHeight(item.font, item.rect.width(), item.text, item.alignment), item.rect.height() + 0.6)
                            << item.text.toStdString();
                        // A table too narrow for its words at 7 pt sets them smaller, down to
                        // 5 pt, rather than break one: captions (the shaded row), codes and
                        // figures alike break only between words.
                        EXPECT_GE(item.font.pointSize, 5.0) << item.text.toStdString();
                        // Two different faults: a number cut in two, which reads as two numbers,
                        // and a word cut in its middle. A break between words is allowed.
                        EXPECT_FALSE(brokenFigure(item.text)) << item.text.toStdString();
                        EXPECT_FALSE(brokenInsideAWord(item.text)) << item.text.toStdString();
                    }
                const QString all = printed.join(QLatin1Char('|'));
                for (const report::GridColumnInfo& c : columns) {
                    const bool costLeftOut = partnerCopy && IsCostOrMarginColumn(c.field, c.caption);
                    // Keys, the empty memo, hidden columns and, on a partner's copy, costs and
                    // margins are not expected on paper. All other columns must print the value of
                    // each of the three rows.
                    const bool shown = c.visible && !c.key && c.field != QLatin1String("Memo") && !costLeftOut;
                    const bool hidden = masked && (c.field == QLatin1String("CKPrice") || c.field == QLatin1String("CKAmount"));
                    for (int row = 0; row < 3 && shown; ++row) {
                        // A masked cost is expected as the mask itself. Any other value is
                        // formatted with the column's own format, so a template that printed with
                        // another format would not match.
                        const QString value = hidden ? mask : report::formatValue(lines.value(row, c.field), c.displayFormat);
                        EXPECT_TRUE(printed.contains(value)) << c.field.toStdString() << " " << value.toStdString() << " in " << all.toStdString();
                    }
                    // Asked in Chinese only, because c.caption is the Chinese caption and would be
                    // missing from an English page in any case.
                    if (language == 0 && (c.key || c.field == QLatin1String("Memo") || costLeftOut)) {
                        EXPECT_FALSE(printed.contains(c.caption)) << c.field.toStdString() << " is left out";
                    }
                }
                for (const QString& field : headerFieldNames) {
                    const QString value = report::formatValue(header.value(0, field), LineFieldFormat(field));
                    // Label and value share one text, as in a caption followed by the number, so
                    // the value is looked for at its end.
                    EXPECT_TRUE(std::any_of(printed.begin(), printed.end(), [&](const QString& text) { return text.endsWith(value); }))
                        << field.toStdString() << " " << value.toStdString() << " in " << all.toStdString();
                }
                if (masked || partnerCopy) {
                    // "777" is the start of the first cost and "2334" that of the sum 777.25 +
                    // 778.25 + 779.25. Neither may appear in a cell, a total or any other text of
                    // the pages.
                    EXPECT_FALSE(all.contains(QStringLiteral("777")) || all.contains(QStringLiteral("2334"))) << all.toStdString();
                    // A partner's copy has no cost column, so it may not print the mask either;
                    // stars would tell the customer that something was withheld. On the other
                    // documents the mask has to be there.
                    EXPECT_EQ(printed.contains(mask), !partnerCopy);
                }
                // The words are masked only where they spell out a cost. Where they come from the
                // header's own amount they stay readable, even in the masked pass.
                const bool wordsMasked = masked && wordsCost;
                if (wordsMasked) {
                    const QString label = QString::fromUtf8(language ? "words" : "大写");
                    EXPECT_TRUE(std::any_of(printed.begin(), printed.end(), [&](const QString& t) { return t.endsWith(mask) && t.contains(label); }))
                        << all.toStdString();
                } else if (!layout.amountField.isEmpty() && language == 1) {
                    // The sum of the three costs, 2334.75, where the words stand for a cost,
                    // otherwise the header's 10015.5. Only the English words are compared in full.
                    const QString words = ChangeToEn(wordsCost ? 2334.75 : 10015.5, QStringLiteral("Yuan"), QStringLiteral("Fen"));
                    EXPECT_TRUE(all.contains(QStringLiteral("Amount in words: ") + words)) << all.toStdString();
                }
            }
        }
    }
}

// A purchase order's shipped templates print its quantities with the decimals the screen shows,
// in the lines and in their sum alike, amounts with two decimals, every number to the right, and a
// document date without a time of day as a date.
TEST(DocumentTemplates, NumbersAndDatesPrintAsTheScreenShowsThem)
{
    db::Connection set = shippedSet();
    ASSERT_TRUE(set.open());
    const DocumentPrintLayout layout = ParseDocumentPrintLayouts(kHeading + QString::fromUtf8("frmBuyOrder\t采购订单\tSQLJHOrderDetail\tQuantity,Amount\tAmount\t"
                                                                                             "OrderNo=单据编号;OrderDate=单据日期\n"))
                                           .front();
    // Layout and header are written out here, but the line columns and their formats come from the
    // shipped database.
    const std::vector<report::GridColumnInfo> columns = DocumentLineColumns(set, layout.lineDataNo, layout.sumFields);
    QStringList fields;
    for (const report::GridColumnInfo& c : columns)
        fields << c.field;
    report::MemoryDataSource lines(fields);
    // The sums are 12345.678 + 0.5 = 12346.178 for the quantity and 43209.873 + 1.25 = 43211.123
    // for the amount. The first keeps its three decimals, the second prints as "43,211.12".
    const QVariantMap rows[] = {{{"GoodsCode", "G001"}, {"GoodsName", "Bolt"}, {"Quantity", 12345.678}, {"Price", 3.5}, {"Amount", 43209.873}},
                                {{"GoodsCode", "G002"}, {"GoodsName", "Nut"}, {"Quantity", 0.5}, {"Price", 2.25}, {"Amount", 1.25}}};
    for (const QVariantMap& row : rows) {
        QVariantList values;
        // A field the sample row does not name gives an invalid value, which leaves its cell
        // without a figure; the row still has one entry per column, in the order of fields.
        for (const QString& field : fields)
            values << row.value(field);
        lines.appendRow(values);
    }
    report::MemoryDataSource header({"OrderNo", "OrderDate", "SupplierName", "Amount", "CheckMan"});
    // The date carries a time of midnight, which must not be printed. The header's amount differs
    // slightly from the sum of the lines, so "43,211.12" can only come from the table's total.
    header.appendRow({"1111XJ000001", "2026-12-13 00:00:00", "Supplier", 43211.0, "clerk"});
    const report::ReportEngine engine(SystemReportFunctions());
    for (int language : {0, 1}) {
        SCOPED_TRACE(language);
        report::ReportInput input;
        input.header = &header;
        input.lines = &lines;
        const report::PreparedReport r = engine.prepare(DocumentDefaultTemplate(layout, columns, language), input);
        const QStringList printed = r.pages.front().texts();
        for (const char* figure : {"12345.678", "0.5", "12346.178", "43,209.87", "1.25", "43,211.12", "3.5", "2.25"})
            EXPECT_TRUE(printed.contains(QLatin1String(figure))) << figure << " in " << printed.join('|').toStdString();
        // This is what the first quantity would read if it were rounded to two decimals like an
        // amount.
        EXPECT_FALSE(printed.contains(QStringLiteral("12345.68")));
        EXPECT_TRUE(std::any_of(printed.begin(), printed.end(), [](const QString& t) { return t.endsWith(QLatin1String("2026-12-13")); }))
            << printed.join('|').toStdString();
        EXPECT_FALSE(printed.join('|').contains(QStringLiteral("00:00:00")));
        for (const report::PreparedItem& item : r.pages.front().items) {
            // A price and a quantity serve as examples for the alignment; the other figures are
            // checked for their text only.
            if (item.text == QLatin1String("3.5") || item.text == QLatin1String("0.5"))
                EXPECT_TRUE(item.alignment & Qt::AlignRight) << item.text.toStdString();
        }
    }
}

// A query's default template prints the condition on its first page, above the table, and its
// captions of two levels as two header rows with the upper level spanning its columns.
TEST(DocumentTemplates, QueryConditionOnTheFirstPageAndTwoLevelCaptions)
{
    db::Connection set = shippedSet();
    ASSERT_TRUE(set.open());
    const std::vector<report::GridColumnInfo> columns = DocumentLineColumns(set, QStringLiteral("SQLQryCKTotal"), {"BeginQuantity", "BeginAmount"});
    QStringList fields;
    for (const report::GridColumnInfo& c : columns)
        fields << c.field;
    report::MemoryDataSource lines(fields);
    // Enough rows to need a second page, which the assertion on the page count confirms. They also
    // give round totals: 80 times 1.125 is 90, and 80 times 10 is 800.
    for (int row = 0; row < 80; ++row) {
        QVariantList values;
        for (const QString& field : fields)
            values << (field == QLatin1String("GoodsCode")   ? QVariant(QStringLiteral("G%1").arg(row))
                       : field == QLatin1String("GoodsName") ? QVariant(QStringLiteral("Goods %1").arg(row))
                       : field.endsWith(QLatin1String("Quantity")) ? QVariant(1.125)
                       : field.endsWith(QLatin1String("Amount"))   ? QVariant(10.0)
                                                                  : QVariant());
        lines.appendRow(values);
    }
    for (int language : {0, 1}) {
        SCOPED_TRACE(language);
        report::ReportInput input;
        input.lines = &lines;
        // The condition reaches the template as a variable under its Chinese name, in both
        // languages. Its label is translated, its content is printed as it was handed in.
        input.variables.insert(QString::fromUtf8("查询条件"), QString::fromUtf8("【时间段:本月】"));
        const report::PreparedReport r = report::ReportEngine().prepare(QueryDefaultTemplate(columns, language), input);
        ASSERT_GT(r.pageCount(), 1);
        const QString condition = (language ? QStringLiteral("Condition: ") : QString::fromUtf8("查询条件: ")) + QString::fromUtf8("【时间段:本月】");
        for (int p = 0; p < r.pageCount(); ++p) {
            const QStringList texts = r.pages[size_t(p)].texts();
            // One comparison for both rules: the condition must be on page 0 and must be missing
            // on all others.
            EXPECT_EQ(texts.contains(condition), p == 0) << "page " << p + 1 << ": " << texts.join('|').toStdString();
            const QString opening = language ? TranslatePhrase(QString::fromUtf8("期初"), 1) : QString::fromUtf8("期初");
            // Exactly once on each page: the header rows repeat on every page, and the upper
            // caption is printed once over its columns instead of once per column.
            EXPECT_EQ(texts.count(opening), 1) << texts.join('|').toStdString();
            // A bar in a printed text would be a caption of two levels that was not split into its
            // two header rows.
            for (const QString& text : texts)
                EXPECT_FALSE(text.contains(QLatin1Char('|'))) << text.toStdString();
        }
        EXPECT_TRUE(r.pages.back().texts().contains(QStringLiteral("90"))) << "the sum of 80 quantities of 1.125";
        EXPECT_TRUE(r.pages.back().texts().contains(QStringLiteral("800.00")));
    }
}

// Money shows with two decimals, grouped, wherever it is shown: the money fields named otherwise
// than "...Amount" (含税金额, 调整金额, the credit limits) as the amounts, on screen, in an export and
// on a query's paper; a price keeps its own decimals. A document's header money prints so too.
TEST(MoneyFields, TwoDecimalsGroupedOnScreenInExportsAndOnPaper)
{
    // Each field name comes with a value and its text. Price is the counter-example: 3.125 keeps
    // three decimals, while the money fields get two, with zero as "0.00" and a minus sign kept
    // before the grouped digits.
    const struct {
        const char* field;
        double value;
        const char* shown;
    } cases[] = {
        {"AmountIncludeTax", 53.4, "53.40"}, {"AmountIncludeTax", 12345.5, "12,345.50"}, {"Adjust", 0.0, "0.00"},
        {"Adjust", -1234.5, "-1,234.50"},    {"SAmountMax", 50000.0, "50,000.00"},     {"PAmountMax", 1234.5, "1,234.50"},
        {"NeedRecive", 670.94, "670.94"},    {"Amount", 0.5, "0.50"},                  {"Price", 3.125, "3.125"},
    };
    for (const auto& c : cases) {
        const QString field = QLatin1String(c.field);
        SCOPED_TRACE(c.field);
        const bool money = data::IsMoneyFieldName(field);
        data::DataSet rows;
        rows.openLocal({{field, data::FieldType::Double}});
        rows.append();
        rows.setValue(field, c.value);
        rows.post();
        grid::DataSetModel model(&rows);
        // The cases share the same field type and the same column settings; only the name of the
        // field can tell a money column from the price.
        model.setColumns({{field, field, 90, true, {}, grid::FooterKind::None, false}});
        EXPECT_EQ(model.data(model.index(0, 0), Qt::DisplayRole).toString(), QLatin1String(c.shown)) << "on screen";

        const gridexport::GridExportSource source(model);
        gridexport::TDBGrid2Excel exporter;
        exporter.DBGrid = &source;
        exporter.ExportDBGrid();
        // Row 1 of the sheet holds the captions, so the value is in row 2. A money cell gets the
        // money format and the price none.
        EXPECT_EQ(exporter.WorkSheet()->format(2, 1).numberFormat, money ? data::kMoneyDisplayFormat : QString()) << "in an export";
        // The cell keeps the full number and leaves the two decimals to the format, so
        // calculations in the spreadsheet do not work with rounded text.
        EXPECT_DOUBLE_EQ(exporter.WorkSheet()->value(2, 1).asNumber(), c.value);

        report::MemoryDataSource lines({field});
        lines.appendRow({c.value});
        // Format and alignment on paper are derived from the field's name, with the same functions
        // for money and price.
        const report::GridColumnInfo column{field, field, 90, true, LineFieldFormat(field), false, false, IsNumericLineField(field)};
        report::ReportInput input;
        input.lines = &lines;
        const QStringList printed = report::ReportEngine().prepare(QueryDefaultTemplate({column}, 0), input).pages.front().texts();
        EXPECT_TRUE(printed.contains(QLatin1String(c.shown))) << "on paper: " << printed.join('|').toStdString();
    }

    // 收款金额 of a customer receipt's header, in both languages.
    QFile file(QStringLiteral(LUMORA_SOURCE_DIR "/data/print/DocumentTemplates.tsv"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const std::vector<DocumentPrintLayout> layouts = ParseDocumentPrintLayouts(QString::fromUtf8(file.readAll()));
    const auto receipt = std::find_if(layouts.begin(), layouts.end(), [](const DocumentPrintLayout& l) { return l.moduleNo == QLatin1String("frmXSPay"); });
    // Without this stop a missing receipt layout would lead to reading through the end iterator
    // below.
    ASSERT_NE(receipt, layouts.end());
    report::MemoryDataSource header({"OrderNo", "Amount", "CheckMan"});
    header.appendRow({"1111SK000001", 1500.0, "clerk"});
    // One line with a single column is enough here, as only the header's amount is looked at.
    report::MemoryDataSource lines({"GoodsName"});
    lines.appendRow({"-"});
    const std::vector<report::GridColumnInfo> lineColumns{{QStringLiteral("GoodsName"), QString::fromUtf8("商品名称"), 80, true, {}, false}};
    for (int language : {0, 1}) {
        report::ReportInput input;
        input.header = &header;
        input.lines = &lines;
        const QStringList printed =
            report::ReportEngine(SystemReportFunctions()).prepare(DocumentDefaultTemplate(*receipt, lineColumns, language), input).pages.front().texts();
        // Label and amount form one text, so 1500.0 has to appear grouped and with two decimals
        // directly after its label. The Chinese label ends in a full-width colon, the English one
        // in a colon and a space.
        const QString expected = QString::fromUtf8(language ? "Receipt Amount: 1,500.00" : "收款金额：1,500.00");
        EXPECT_TRUE(printed.contains(expected)) << printed.join('|').toStdString();
    }
}

// A discount worked out from a price prints as its grid column shows it: at most two decimals.
TEST(DocumentTemplates, DiscountsPrintAsTheGridShowsThem)
{
    const QString field = QStringLiteral("DisCount");
    report::MemoryDataSource lines({field});
    // The first value has more decimals than may be shown and rounds to "94.12". The second shows
    // that two decimals are the most and not the rule: it prints as "100", without zeros added.
    for (double discount : {94.1176470588235, 100.0})
        lines.appendRow({discount});
    const report::GridColumnInfo column{field, field, 90, true, LineFieldFormat(field), false, false, IsNumericLineField(field)};
    report::ReportInput input;
    input.lines = &lines;
    const QStringList printed = report::ReportEngine().prepare(QueryDefaultTemplate({column}, 0), input).pages.front().texts();
    EXPECT_TRUE(printed.contains(QStringLiteral("94.12"))) << printed.join('|').toStdString();
    EXPECT_TRUE(printed.contains(QStringLiteral("100"))) << printed.join('|').toStdString();
}

// A query's line numbers stand to the right on paper, as its other figures do, in both languages.
TEST(DocumentTemplates, QueryLineNumbersStandToTheRight)
{
    db::Connection set = shippedSet();
    ASSERT_TRUE(set.open());
    const std::vector<report::GridColumnInfo> columns = DocumentLineColumns(set, QStringLiteral("SQLQryCKGoodsDetail"), {});
    QStringList fields;
    for (const report::GridColumnInfo& c : columns)
        fields << c.field;
    // If the grid lost its line numbers, the test would have nothing to look at, so it stops here.
    ASSERT_TRUE(fields.contains(QStringLiteral("SerialNo")));
    report::MemoryDataSource lines(fields);
    for (int row = 0; row < 2; ++row) {
        QVariantList values;
        // The line numbers are 17 and 18 and the quantities 5, so each text on the page can be
        // told apart by its content. All other fields stay empty.
        for (const QString& field : fields)
            values << (field == QLatin1String("SerialNo") ? QVariant(row + 17) : field.endsWith(QLatin1String("Quantity")) ? QVariant(5.0) : QVariant());
        lines.appendRow(values);
    }
    for (int language : {0, 1}) {
        report::ReportInput input;
        input.lines = &lines;
        const report::PreparedReport r = report::ReportEngine().prepare(QueryDefaultTemplate(columns, language), input);
        int numbers = 0;
        for (const report::PreparedItem& item : r.pages.front().items) {
            if (item.text == QLatin1String("17") || item.text == QLatin1String("18")) {
                ++numbers;
                EXPECT_TRUE(item.alignment & Qt::AlignRight) << item.text.toStdString();
            }
            if (item.text == QLatin1String("5"))
                EXPECT_TRUE(item.alignment & Qt::AlignRight) << "a quantity";
        }
        // The alignment is checked only on items that are found; the count makes sure that both
        // numbers were printed at all.
        EXPECT_EQ(numbers, 2) << language;
    }
}

// Two columns of one grid never share an English caption when their Chinese captions differ:
// an English reader could not tell 单位单价 from 单价.
TEST(DocumentTemplates, EnglishCaptionsOfAGridStayApart)
{
    db::Connection set = shippedSet();
    ASSERT_TRUE(set.open());
    // Hidden fields are left out, as their captions are not read next to the others. The order by
    // DataNo is needed for counting the grids below.
    QSqlQuery rows = set.exec(QStringLiteral("SELECT DataNo, CClientName FROM XTSqlField WHERE ClientVisibleFlag<>0 ORDER BY DataNo, SerialNo"), {});
    std::map<std::pair<QString, QString>, QString> chineseOf; // (grid, English caption) -> Chinese caption
    int grids = 0;
    QString last;
    while (rows.next()) {
        const QString dataNo = rows.value(0).toString();
        const QString chinese = rows.value(1).toString();
        // Adds one whenever DataNo changes from the row before, which counts each grid once
        // because its rows follow one another.
        grids += dataNo != last;
        last = dataNo;
        if (chinese.isEmpty())
            continue;
        // Compared in lower case, so two captions that differ only in capital letters count as the
        // same for a reader.
        const QString english = TranslatePhrase(chinese, 1).toLower();
        // emplace() keeps the first Chinese caption of a grid's English one and returns it in at
        // when a second arrives. Two fields with the same Chinese caption may share the
        // translation; 单位单价 and 单价 both reading alike in one grid would fail.
        const auto [at, added] = chineseOf.emplace(std::make_pair(dataNo, english), chinese);
        EXPECT_TRUE(added || at->second == chinese)
            << dataNo.toStdString() << ": " << at->second.toStdString() << " and " << chinese.toStdString() << " both read " << english.toStdString();
    }
    // Keeps the test from passing on an empty or nearly empty field table.
    EXPECT_GT(grids, 100);
}

} // namespace
