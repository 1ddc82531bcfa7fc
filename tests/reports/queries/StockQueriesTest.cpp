#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlQuery>

#include <cmath>

#include "documents/service/DocumentService.h"
#include "framework/export/GridExportSource.h"
#include "framework/metadata/ModuleMetadata.h"
#include "framework/rights/Rights.h"
#include "framework/translation/SessionLanguage.h"
#include "framework/translation/Translate.h"
#include "framework/windows/WindowLauncher.h"
#include "platform/core/Currency.h"
#include "platform/report/ReportEngine.h"
#include "reports/queries/TfrmDeclaredQuery.h"
#include "stock/otherinout/CKOtherInOut.h"
#include "tests/reports/queries/DemoQueryTest.h"
#include "tests/support/Pictures.h"
#include "tests/support/Utf8.h"
#include "tests/support/VisibleTexts.h"

using namespace lumora;
using reports::QueryDeclaration;
using reports::QueryDrill;
using reports::TfrmDeclaredQuery;
using test::u;

// Named: the test files of this folder are compiled together.
namespace stock_queries {

// The warehouse, finance and stock queries, and why a window may show no row of the demonstration
// set's November.
using WindowCase = test::QueryWindowCase;
const WindowCase kWindows[] = {
    {"TfrmQryCKOtherInOutDetail", nullptr}, {"TfrmQryCKOtherInOutTotal", nullptr}, {"TfrmQryCKCombineDetail", nullptr},
    {"TfrmQryCKCombineTotal", nullptr},     {"TfrmQryCKDepartDetail", nullptr},    {"TfrmQryCKDepartTotal", nullptr},
    {"TfrmQryCKLoseDetail", nullptr},       {"TfrmQryCKLoseTotal", nullptr},       {"TfrmQryCKCheckDetail", nullptr},
    {"TfrmQryCKCheckTotal", nullptr},       {"TfrmQryCWExpenseDetail", nullptr},   {"TfrmQryCWExpenseTotal", nullptr},
    {"TfrmQryCWInComeDetail", nullptr},     {"TfrmQryCWInComeTotal", nullptr},     {"TfrmQryCKDetail", nullptr},
    {"TfrmQryCKTotal", nullptr},            {"TfrmQryCKCurrStoreDetail", nullptr},
    {"TfrmQryCKGoodsLack", "no goods of the demonstration set is below its minimum stock"},
    {"TfrmQryCKOverTotal", nullptr},
};

// Sum columns of a summary that mean another figure than the detail's column of the same name.
using OtherFigure = test::QueryOtherFigure;
const OtherFigure kOtherFigures[] = {
    {"TfrmQryCKCombineTotal", "Quantity", "the assembly's Quantity is the products made, a line's the components used"},
    {"TfrmQryCKDepartTotal", "Quantity", "the dismantling's Quantity is the products taken apart, a line's the parts gained"},
};

// Panel edits that compare another column than the result's column of their name.
struct SampleColumn {
    const char* window;
    const char* control;
    const char* column;
};
const SampleColumn kSampleColumns[] = {
    {"TfrmQryCKCombineDetail", "suiEdtGoodsName", "ProductName"}, // the product's name, GoodsName is the component's
    {"TfrmQryCKDepartDetail", "suiEdtGoodsName", "ProductName"},  // the product's name, GoodsName is the part's
};

class StockQueriesTest : public test::DemoQueryTest<> {
protected:
    // The stock summary over a period.
    std::unique_ptr<TfrmDeclaredQuery> summary(const QString& from, const QString& to) { return openOver(QStringLiteral("TfrmQryCKTotal"), from, to); }

    // The day of the last stock document: the end of a period "to today".
    QString lastDocumentDay()
    {
        QString last;
        for (const char* table : {"CKJHCheck", "CKXSCheck", "CKInitStore", "CKMove", "CKOtherInOut", "CKCombine", "CKDepart", "CKCheck",
                                  "CKWholeCheck", "CKLose", "SCTakeMaterial", "SCReturnMaterial", "SCInStoreOrder"})
            last = std::max(last, demo->scalar(QStringLiteral("SELECT MAX(SUBSTR(OrderDate,1,10)) FROM %1").arg(QLatin1String(table))).toString());
        return last;
    }

    static double number(data::DataSet& rows, int row, const char* field)
    {
        return rows.valueAt(row, rows.fieldIndex(QString::fromLatin1(field))).toDouble();
    }

    // The window's default template, as the demonstration set ships it, offered by the print menu;
    // what a print of it puts on paper is collected in `printed`. Returns the menu item's report number.
    QString offerShippedTemplate(const QueryDeclaration& d, QStringList& printed)
    {
        QSqlQuery shipped = demo->exec(QStringLiteral("SELECT ReportNo, ReportName, Report FROM XTReport WHERE ModuleNo=? AND IsDefault=1 "
                                                      "ORDER BY ReportNo"),
                                       {d.formName});
        if (!shipped.next())
            return {};
        const QByteArray layout = shipped.value(2).toByteArray();
        services.print.rows = {{d.formName, {shipped.value(0).toString(), shipped.value(1).toString()}, layout}};
        services.print.onPrint = [layout, &printed](const report::ReportInput& input) {
            for (const report::PreparedPage& page : report::ReportEngine().prepare(*report::ReportTemplate::fromBytes(layout), input).pages)
                printed << page.texts();
        };
        return shipped.value(0).toString();
    }
};

// Each window opens on November with rows; its label, sums, keys, masks, drill fields and translated
// columns are columns of its result in any case; a params window's parameters are all in its
// statement; each panel control with a value of the rows runs; its column captions have English.
TEST_P(StockQueriesTest, EachWindowOpensAndEachControlRuns)
{
    for (const WindowCase& c : kWindows) {
        SCOPED_TRACE(c.className);
        auto window = open(c.className);
        ASSERT_NE(window, nullptr);
        const QueryDeclaration& d = window->declaration();
        data::DataSet& rows = window->dtsReport;
        ASSERT_TRUE(rows.isActive());
        EXPECT_EQ(messages.titles(), QStringList());
        if (!c.emptyBecause) {
            EXPECT_GT(rows.recordCount(), 0);
        }

        QStringList fields = d.sumFields + d.maskedFields;
        for (const reports::QueryDrillKey& key : d.drill.keys)
            fields << key.field;
        for (const reports::QueryDrillRowValue& value : d.drill.rowValues)
            fields << value.field;
        if (d.drill.rule != QueryDrill::Rule::Query && d.drill.rule != QueryDrill::Rule::None)
            fields << d.drill.numberField;
        if (d.drill.rule == QueryDrill::Rule::Type)
            fields << d.drill.typeField;
        for (const reports::QueryAfterOpenStep& step : d.afterOpen) {
            fields << step.columns.split(QLatin1Char(','));
            if (!step.condition.isEmpty())
                fields << step.condition.section(QLatin1Char('<'), 0, 0);
        }
        expectColumns(rows, fields);
        if (d.mode == reports::QueryMode::Params) {
            const QString sql = metadata::OpenModuleSql(*demo, d.dataNo);
            for (const reports::QueryParameter& parameter : d.parameters)
                EXPECT_TRUE(sql.contains(QLatin1Char(':') + parameter.name, Qt::CaseInsensitive)) << parameter.name.toStdString();
        }

        for (const reports::QueryPanelControl& control : d.panel) {
            SCOPED_TRACE(control.name.toStdString());
            if (control.kind == reports::QueryPanelControl::Kind::Check) {
                auto* box = window->findChild<QCheckBox*>(control.name);
                ASSERT_NE(box, nullptr);
                box->setChecked(true);
                window->suiBtQuery->click();
                EXPECT_EQ(messages.titles(), QStringList());
                EXPECT_GT(rows.recordCount(), 0);
                box->setChecked(false);
                continue;
            }
            auto* edit = window->findChild<QLineEdit*>(control.name);
            ASSERT_NE(edit, nullptr);
            if (control.hint.isEmpty() || control.tag == 0)
                continue;
            // A value of the rows: of the compared column (a params window: of the column the
            // edit's parameter restricts, suiEdtGoodsCode: GoodsCode); "X" where the rows hold none.
            const QString compared = control.hint.section(QLatin1Char('.'), -1);
            const QString restricted = control.name.mid(6);
            QStringList names = d.mode == reports::QueryMode::Params ? QStringList{restricted, compared} : QStringList{compared, restricted};
            for (const SampleColumn& other : kSampleColumns)
                if (d.className == QLatin1String(other.window) && control.name == QLatin1String(other.control))
                    names = QStringList{QString::fromLatin1(other.column)};
            QString sample = QStringLiteral("X");
            for (const QString& name : names) {
                if (rows.findField(name) && !rows.isEmpty()) {
                    for (int row = 0; row < rows.recordCount() && sample == QLatin1String("X"); ++row)
                        if (!rows.valueAt(row, rows.fieldIndex(name)).toString().isEmpty())
                            sample = rows.valueAt(row, rows.fieldIndex(name)).toString();
                    break;
                }
            }
            const bool own = sample != QLatin1String("X");
            edit->setText(sample);
            window->suiBtQuery->click();
            EXPECT_EQ(messages.titles(), QStringList()) << sample.toStdString();
            EXPECT_TRUE(rows.isActive());
            if (own) {
                EXPECT_GT(rows.recordCount(), 0) << sample.toStdString();
            }
            edit->clear();
            window->suiBtQuery->click();
        }
        for (const grid::ColumnSpec& shown : window->dbgReportModel->columns())
            for (const QString& level : shown.caption.split(QLatin1Char('|')))
                EXPECT_FALSE(test::HasChinese(TranslatePhrase(level, LanguageEnglish))) << level.toStdString();
    }
}

// A summary's sums over November equal its detail's over the same period, and its drill opens the
// detail on the row's document alone, the row's figures equal to the detail's sums.
TEST_P(StockQueriesTest, SummariesAgreeWithTheirDetails)
{
    int pairs = 0;
    for (const WindowCase& c : kWindows) {
        const QueryDeclaration* d = reports::FindQueryDeclaration(QString::fromLatin1(c.className));
        ASSERT_NE(d, nullptr);
        if (d->drill.rule != QueryDrill::Rule::Query || d->mode != reports::QueryMode::Where)
            continue;
        SCOPED_TRACE(c.className);
        ++pairs;
        auto summary = open(c.className);
        const QString detailClass = d->drill.targets.front().className;
        auto detail = open(detailClass);
        const QStringList detailSums = detail->declaration().sumFields.mid(1);
        QStringList compared;
        for (const QString& field : d->sumFields.mid(1)) {
            const bool other = std::any_of(std::begin(kOtherFigures), std::end(kOtherFigures), [&](const OtherFigure& f) {
                return d->className == QLatin1String(f.summary) && field.compare(QLatin1String(f.column), Qt::CaseInsensitive) == 0;
            });
            if (other || !detailSums.contains(field, Qt::CaseInsensitive))
                continue;
            compared << field;
            EXPECT_EQ(total(summary->dtsReport, field), total(detail->dtsReport, field)) << field.toStdString();
        }
        EXPECT_FALSE(compared.isEmpty());
        summary->dtsReport.setRecNo(summary->dtsReport.recordCount() - 1);
        const QString number = summary->dtsReport.value(QStringLiteral("OrderNo")).toString();
        summary->ViewDetail(1);
        ASSERT_NE(launcher.query, nullptr);
        EXPECT_EQ(launcher.query->objectName(), windows::FormNameOfClass(detailClass));
        data::DataSet& drilled = launcher.query->dtsReport;
        EXPECT_GT(drilled.recordCount(), 0);
        EXPECT_EQ(column(drilled, QStringLiteral("OrderNo")).removeDuplicates(), drilled.recordCount() - 1);
        EXPECT_EQ(column(drilled, QStringLiteral("OrderNo")).value(0), number);
        for (const QString& field : compared)
            EXPECT_EQ(total(drilled, field), Currency::fromVariant(summary->dtsReport.value(field))) << field.toStdString();
        EXPECT_EQ(launcher.query->dtBeginDate->text(), QStringLiteral("2026-11-01"));
        EXPECT_EQ(messages.titles(), QStringList());
    }
    EXPECT_EQ(pairs, 7);
}

// The summary to an end after the last document: each goods' closing stock is its stock in the
// warehouses, and opening + receipts − issues = closing; every goods in stock has its row. Over
// November its opening stock is what the same summary gives to the end of October.
TEST_P(StockQueriesTest, SummaryClosesOnTheStockOfTheWarehouses)
{
    const QHash<QString, double> stock = stockByGoods();
    ASSERT_FALSE(stock.isEmpty());
    auto window = summary(QStringLiteral("2026-11-01"), lastDocumentDay());
    data::DataSet& rows = window->dtsReport;
    QStringList seen;
    for (int row = 0; row < rows.recordCount(); ++row) {
        const QString code = rows.valueAt(row, rows.fieldIndex(QStringLiteral("GoodsCode"))).toString();
        SCOPED_TRACE(code.toStdString());
        seen << code;
        const double end = number(rows, row, "EndQuantity");
        EXPECT_NEAR(end, stock.value(code), 1e-6);
        EXPECT_NEAR(number(rows, row, "BeginQuantity") + number(rows, row, "TBuyQuantity") + number(rows, row, "TNotBuyQuantity")
                        - number(rows, row, "TSaleQuantity") - number(rows, row, "TNotSaleQuantity"),
                    end, 1e-6);
    }
    for (auto it = stock.cbegin(); it != stock.cend(); ++it)
        EXPECT_TRUE(seen.contains(it.key()) || std::abs(it.value()) < 1e-9) << it.key().toStdString();
    // The demonstration set moves goods of every class in November.
    for (const char* moved : {"TBuyQuantity", "TNotBuyQuantity", "TSaleQuantity", "TNotSaleQuantity"})
        EXPECT_GT(std::abs(rows.sum(QString::fromLatin1(moved))), 0) << moved;

    auto october = summary(QStringLiteral("2026-10-01"), QStringLiteral("2026-10-31"));
    QHash<QString, double> closedInOctober;
    for (int row = 0; row < october->dtsReport.recordCount(); ++row)
        closedInOctober.insert(october->dtsReport.valueAt(row, october->dtsReport.fieldIndex(QStringLiteral("GoodsCode"))).toString(),
                               number(october->dtsReport, row, "EndQuantity"));
    for (int row = 0; row < rows.recordCount(); ++row)
        EXPECT_NEAR(number(rows, row, "BeginQuantity"), closedInOctober.value(column(rows, QStringLiteral("GoodsCode"))[row]), 1e-6);

    // Only goods moved in the period when the box is ticked (the opening stock is entered on the
    // first of November: from the tenth on, fewer goods move). A cost adjustment moves value alone.
    window->findChild<QCheckBox*>(QStringLiteral("suiCheckBox1"))->setChecked(true);
    window->dtBeginDate->setDate(day(QStringLiteral("2026-11-10")));
    window->suiBtQuery->click();
    EXPECT_GT(rows.recordCount(), 0);
    EXPECT_LT(rows.recordCount(), seen.size());
    for (int row = 0; row < rows.recordCount(); ++row) {
        double moved = 0;
        for (const char* figure : {"TBuyQuantity", "TNotBuyQuantity", "TSaleQuantity", "TNotSaleQuantity", "TBuyAmount", "TNotBuyAmount",
                                   "TSaleAmount", "TNotSaleAmount"})
            moved += std::abs(number(rows, row, figure));
        EXPECT_GT(moved, 0) << column(rows, QStringLiteral("GoodsCode"))[row].toStdString();
    }
}

// The approved cost adjustment moves the value of its goods: the summary closes on the stock's value
// of each goods it adjusted, and the ledger shows it as its own type, with no quantity.
TEST_P(StockQueriesTest, CostAdjustmentsMoveTheValueOfTheStock)
{
    QHash<QString, Currency> value;
    QSqlQuery stock = demo->exec(QStringLiteral("SELECT g.GoodsCode, SUM(c.Amount) FROM CKCurrStore c JOIN JBGoods g ON g.GoodsNo=c.GoodsNo "
                                                "WHERE c.GoodsNo IN (SELECT b.GoodsNo FROM CKAdjustPcDetail b JOIN CKAdjustPc a ON a.OrderNo=b.OrderNo "
                                                "WHERE a.CheckFlag=1) GROUP BY g.GoodsCode"));
    while (stock.next())
        value.insert(stock.value(0).toString(), Currency::fromVariant(stock.value(1)));
    ASSERT_EQ(value.size(), 2) << "the demonstration set adjusts two goods";

    auto window = summary(QStringLiteral("2026-11-01"), lastDocumentDay());
    const QHash<QString, Currency> closing = byKey(window->dtsReport, QStringLiteral("GoodsCode"), QStringLiteral("EndAmount"));
    for (auto it = value.cbegin(); it != value.cend(); ++it)
        EXPECT_EQ(closing.value(it.key()), it.value()) << it.key().toStdString();

    auto ledger = open("TfrmQryCKDetail");
    data::DataSet& rows = ledger->dtsReport;
    for (auto it = value.cbegin(); it != value.cend(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        ledger->findChild<QLineEdit*>(QStringLiteral("suiEdtGoodsCode"))->setText(it.key());
        ledger->dtEndDate->setDate(day(lastDocumentDay()));
        ledger->suiBtQuery->click();
        const int at = column(rows, QStringLiteral("Type")).indexOf(u("成本调价"));
        ASSERT_GE(at, 0);
        EXPECT_EQ(number(rows, at, "InQuantity") + number(rows, at, "OutQuantity"), 0);
        EXPECT_GT(number(rows, at, "InAmount"), 0) << "the adjustment raised the cost";
        EXPECT_EQ(Currency::fromVariant(rows.valueAt(rows.recordCount() - 1, rows.fieldIndex(QStringLiteral("BalanceAmount")))), it.value());
    }
    EXPECT_EQ(messages.titles(), QStringList());
}

// The summary to an end after the last document closes each goods on the value the stock list shows
// for it in all warehouses: every movement carries the value its posting moved (a dismantling's
// product leaves at its cost, not at the components' total of its header).
TEST_P(StockQueriesTest, SummaryClosesOnTheValueOfTheStockList)
{
    auto list = open("TfrmQryCKCurrStoreDetail");
    data::DataSet& stock = list->dtsReport;
    QHash<QString, Currency> value;
    for (int row = 0; row < stock.recordCount(); ++row)
        value[column(stock, QStringLiteral("GoodsCode"))[row]] += Currency::fromVariant(stock.valueAt(row, stock.fieldIndex(QStringLiteral("Amount"))));
    ASSERT_GT(value.size(), 30);
    ASSERT_GT(demo->scalar(QStringLiteral("SELECT COUNT(*) FROM CKDepart WHERE CheckFlag=1")).toInt(), 0) << "the set dismantles a kit";

    auto window = summary(QStringLiteral("2026-11-01"), lastDocumentDay());
    const QHash<QString, Currency> closing = byKey(window->dtsReport, QStringLiteral("GoodsCode"), QStringLiteral("EndAmount"));
    for (auto it = value.cbegin(); it != value.cend(); ++it)
        EXPECT_EQ(closing.value(it.key()).toString(4), it.value().toString(4)) << it.key().toStdString();
    for (auto it = closing.cbegin(); it != closing.cend(); ++it)
        EXPECT_EQ(value.value(it.key()).toString(4), it.value().toString(4)) << it.key().toStdString();
    EXPECT_EQ(messages.titles(), QStringList());
}

// The ledger of one goods over November: its movement rows are the approved lines that move it,
// counted here table by table; the opening row carries the stock before the period, every row's
// balance follows, and the last balance to an end after the last document is its stock.
TEST_P(StockQueriesTest, LedgerRowsAreTheApprovedLinesOfTheGoods)
{
    // Lines that move a goods, one row per line and direction (a transfer moves it twice).
    const struct {
        const char* sql;
        int rowsPerLine;
    } sources[] = {
        {"SELECT COUNT(*), 0 FROM CKJHCheckDetail b JOIN CKJHCheck a ON a.OrderNo=b.OrderNo WHERE a.CheckFlag=1 AND b.GoodsNo=? AND SUBSTR(a.OrderDate,1,10) BETWEEN ? AND ?", 1},
        {"SELECT COUNT(*), 0 FROM CKXSCheckDetail b JOIN CKXSCheck a ON a.OrderNo=b.OrderNo WHERE a.CheckFlag=1 AND b.GoodsNo=? AND SUBSTR(a.OrderDate,1,10) BETWEEN ? AND ?", 1},
        {"SELECT COUNT(*), 0 FROM CKInitStoreDetail b JOIN CKInitStore a ON a.OrderNo=b.OrderNo WHERE a.CheckFlag=1 AND b.GoodsNo=? AND SUBSTR(a.OrderDate,1,10) BETWEEN ? AND ?", 1},
        {"SELECT COUNT(*), 0 FROM CKMoveDetail b JOIN CKMove a ON a.OrderNo=b.OrderNo WHERE a.CheckFlag=1 AND b.GoodsNo=? AND SUBSTR(a.OrderDate,1,10) BETWEEN ? AND ?", 2},
        {"SELECT COUNT(*), 0 FROM CKOtherInOutDetail b JOIN CKOtherInOut a ON a.OrderNo=b.OrderNo WHERE a.CheckFlag=1 AND b.GoodsNo=? AND SUBSTR(a.OrderDate,1,10) BETWEEN ? AND ?", 1},
        {"SELECT COUNT(*), 0 FROM CKCombine a WHERE a.CheckFlag=1 AND a.GoodsNo=? AND SUBSTR(a.OrderDate,1,10) BETWEEN ? AND ?", 1},
        {"SELECT COUNT(*), 0 FROM CKCombineDetail b JOIN CKCombine a ON a.OrderNo=b.OrderNo WHERE a.CheckFlag=1 AND b.GoodsNo=? AND SUBSTR(a.OrderDate,1,10) BETWEEN ? AND ?", 1},
        {"SELECT COUNT(*), 0 FROM CKDepart a WHERE a.CheckFlag=1 AND a.GoodsNo=? AND SUBSTR(a.OrderDate,1,10) BETWEEN ? AND ?", 1},
        {"SELECT COUNT(*), 0 FROM CKDepartDetail b JOIN CKDepart a ON a.OrderNo=b.OrderNo WHERE a.CheckFlag=1 AND b.GoodsNo=? AND SUBSTR(a.OrderDate,1,10) BETWEEN ? AND ?", 1},
        {"SELECT COUNT(*), 0 FROM CKCheckDetail b JOIN CKCheck a ON a.OrderNo=b.OrderNo WHERE a.CheckFlag=1 AND b.Quantity<>0 AND b.GoodsNo=? AND SUBSTR(a.OrderDate,1,10) BETWEEN ? AND ?", 1},
        {"SELECT COUNT(*), 0 FROM CKWholeCheckDetail b JOIN CKWholeCheck a ON a.OrderNo=b.OrderNo WHERE a.CheckFlag=1 AND b.Quantity<>0 AND b.GoodsNo=? AND SUBSTR(a.OrderDate,1,10) BETWEEN ? AND ?", 1},
        {"SELECT COUNT(*), 0 FROM CKLoseDetail b JOIN CKLose a ON a.OrderNo=b.OrderNo WHERE a.CheckFlag=1 AND b.GoodsNo=? AND SUBSTR(a.OrderDate,1,10) BETWEEN ? AND ?", 1},
        {"SELECT COUNT(*), 0 FROM SCTakeMaterialDetail b JOIN SCTakeMaterial a ON a.OrderNo=b.OrderNo WHERE a.CheckFlag=1 AND b.GoodsNo=? AND SUBSTR(a.OrderDate,1,10) BETWEEN ? AND ?", 1},
        {"SELECT COUNT(*), 0 FROM SCReturnMaterialDetail b JOIN SCReturnMaterial a ON a.OrderNo=b.OrderNo WHERE a.CheckFlag=1 AND b.GoodsNo=? AND SUBSTR(a.OrderDate,1,10) BETWEEN ? AND ?", 1},
        {"SELECT COUNT(*), 0 FROM SCInStoreOrder a WHERE a.CheckFlag=1 AND a.GoodsNo=? AND SUBSTR(a.OrderDate,1,10) BETWEEN ? AND ?", 1},
        {"SELECT COUNT(*), 0 FROM CKAdjustPcDetail b JOIN CKAdjustPc a ON a.OrderNo=b.OrderNo WHERE a.CheckFlag=1 AND b.Amount<>0 AND b.GoodsNo=? AND SUBSTR(a.OrderDate,1,10) BETWEEN ? AND ?", 1},
    };
    const auto linesOf = [&](const QString& goodsNo, const QString& from, const QString& to) {
        int lines = 0;
        for (const auto& source : sources)
            lines += demo->scalar(QString::fromLatin1(source.sql), {goodsNo, from, to}).toInt() * source.rowsPerLine;
        return lines;
    };
    const QHash<QString, double> stock = stockByGoods();
    auto ledger = open("TfrmQryCKDetail");
    data::DataSet& rows = ledger->dtsReport;
    // Goods moved by transfers, assemblies, counts and sales in November.
    QSqlQuery moved = demo->exec(QStringLiteral("SELECT GoodsNo, GoodsCode FROM JBGoods WHERE GoodsNo IN (SELECT GoodsNo FROM CKMoveDetail) "
                                                "OR GoodsNo IN (SELECT GoodsNo FROM CKCombine) OR GoodsNo IN (SELECT GoodsNo FROM CKCheckDetail WHERE Quantity<>0) "
                                                "OR GoodsNo IN (SELECT GoodsNo FROM CKXSCheckDetail) ORDER BY GoodsCode"));
    QList<QPair<QString, QString>> goods;
    while (moved.next())
        goods.append({moved.value(0).toString(), moved.value(1).toString()});
    const QString last = lastDocumentDay();
    int checked = 0;
    for (const auto& [goodsNo, code] : goods) {
        SCOPED_TRACE(code.toStdString());
        ledger->findChild<QLineEdit*>(QStringLiteral("suiEdtGoodsCode"))->setText(code);
        for (const QString& end : {QStringLiteral("2026-11-30"), last}) {
            ledger->dtEndDate->setDate(day(end));
            ledger->suiBtQuery->click();
            ASSERT_GT(rows.recordCount(), 1);
            EXPECT_EQ(column(rows, QStringLiteral("GoodsCode")).removeDuplicates(), rows.recordCount() - 1);
            EXPECT_TRUE(rows.valueAt(0, rows.fieldIndex(QStringLiteral("OrderNo"))).toString().isEmpty()) << "the opening row first";
            EXPECT_EQ(rows.valueAt(0, rows.fieldIndex(QStringLiteral("Type"))).toString(), u("期初结存"));
            EXPECT_EQ(rows.recordCount() - 1, linesOf(goodsNo, QStringLiteral("2026-11-01"), end));
            double balance = number(rows, 0, "BalanceQuantity");
            for (int row = 1; row < rows.recordCount(); ++row) {
                balance += number(rows, row, "InQuantity") - number(rows, row, "OutQuantity");
                EXPECT_NEAR(number(rows, row, "BalanceQuantity"), balance, 1e-6) << row;
                EXPECT_FALSE(rows.valueAt(row, rows.fieldIndex(QStringLiteral("OrderNo"))).toString().isEmpty());
            }
            if (end == last) {
                EXPECT_NEAR(balance, stock.value(code), 1e-6);
            }
        }
        ledger->dtEndDate->setDate(day(QStringLiteral("2026-11-30")));
        ++checked;
    }
    EXPECT_GE(checked, 5);
    EXPECT_EQ(messages.titles(), QStringList());
}

// Picking a goods category keeps the goods of the category and of those below it, in the ledger and
// in the summary alike.
TEST_P(StockQueriesTest, CategoriesKeepTheirGoods)
{
    const QString top = demo->scalar(QStringLiteral("SELECT AutoCode FROM JBGoodsType WHERE ParentNo='0' ORDER BY AutoCode")).toString();
    const QString name = demo->scalar(QStringLiteral("SELECT GoodsTypeName FROM JBGoodsType WHERE AutoCode=?"), {top}).toString();
    ASSERT_FALSE(top.isEmpty());
    for (const char* className : {"TfrmQryCKDetail", "TfrmQryCKTotal"}) {
        SCOPED_TRACE(className);
        auto window = open(className);
        data::DataSet& rows = window->dtsReport;
        const int all = rows.recordCount();
        window->strGoodsTypeNo = top;
        window->findChild<QLineEdit*>(QStringLiteral("suiEdtGoodsTypeName"))->setText(name);
        window->suiBtQuery->click();
        EXPECT_EQ(messages.titles(), QStringList());
        ASSERT_GT(rows.recordCount(), 0);
        EXPECT_LT(rows.recordCount(), all);
        for (const QString& goodsNo : column(rows, QStringLiteral("GoodsNo"))) {
            const QString path = demo->scalar(QStringLiteral("SELECT t.AutoCode FROM JBGoods g JOIN JBGoodsType t ON t.GoodsTypeNo=g.GoodsTypeNo "
                                                             "WHERE g.GoodsNo=?"),
                                              {goodsNo})
                                     .toString();
            EXPECT_TRUE(path.startsWith(top)) << goodsNo.toStdString();
        }
    }
}

// At opening the ledger's and the summary's explanation shows their month as a month window's
// does, their rows coming from the date parameters alone.
TEST_P(StockQueriesTest, TheLedgerOpensWithItsPeriodExplained)
{
    const auto monthWindow = open("TfrmQryCKOtherInOutDetail");
    const QString month = monthWindow->lblExplain->text();
    ASSERT_FALSE(month.isEmpty());
    for (const char* className : {"TfrmQryCKDetail", "TfrmQryCKTotal"}) {
        SCOPED_TRACE(className);
        auto window = open(className);
        EXPECT_EQ(window->lblExplain->text(), month);
        EXPECT_EQ(window->strQueryExplain, window->lblExplain->text());
        // The period is no condition of theirs.
        EXPECT_EQ(window->strQuerystr.trimmed(), QStringLiteral("1=1"));
    }
    EXPECT_EQ(messages.titles(), QStringList());
}

// The current stock list shows each warehouse's stock as the stock lookup reads it.
TEST_P(StockQueriesTest, CurrentStockIsTheStockOfEachWarehouse)
{
    auto window = open("TfrmQryCKCurrStoreDetail");
    data::DataSet& rows = window->dtsReport;
    ASSERT_EQ(rows.recordCount(), demo->scalar(QStringLiteral("SELECT COUNT(*) FROM CKCurrStore")).toInt());
    for (int row = 0; row < rows.recordCount(); ++row) {
        const QString store = demo->scalar(QStringLiteral("SELECT StoreNo FROM JBStore WHERE StoreName=?"),
                                           {rows.valueAt(row, rows.fieldIndex(QStringLiteral("StoreName")))})
                                  .toString();
        const QString goods = demo->scalar(QStringLiteral("SELECT GoodsNo FROM JBGoods WHERE GoodsCode=?"),
                                           {rows.valueAt(row, rows.fieldIndex(QStringLiteral("GoodsCode")))})
                                  .toString();
        EXPECT_NEAR(number(rows, row, "Quantity"), GetStockQuantity(*demo, store, goods), 1e-9) << row;
    }
}

// The alarms list exactly the goods whose stock lies below their minimum or above their maximum,
// with the shortfall and the excess; a warehouse in the panel counts its stock alone.
TEST_P(StockQueriesTest, AlarmsCompareTheStockWithTheGoodsLimits)
{
    // One goods short of stock, one overstocked.
    const QHash<QString, double> stock = stockByGoods();
    demo->execute(QStringLiteral("UPDATE JBGoods SET MinStorage=? WHERE GoodsCode='00001'"), {stock.value(QStringLiteral("00001")) + 5});
    demo->execute(QStringLiteral("UPDATE JBGoods SET MaxStorage=? WHERE GoodsCode='00002'"), {stock.value(QStringLiteral("00002")) - 7});
    const struct {
        const char* window;
        const char* limit;
        const char* figure;
        int sign;
    } cases[] = {{"TfrmQryCKGoodsLack", "MinStorage", "LackQuantity", 1}, {"TfrmQryCKOverTotal", "MaxStorage", "OverQuantity", -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window);
        QHash<QString, double> expected;
        QSqlQuery goods = demo->exec(QStringLiteral("SELECT GoodsCode, COALESCE(%1,0) FROM JBGoods WHERE COALESCE(StopFlag,0)=0").arg(QLatin1String(c.limit)));
        while (goods.next()) {
            const double limit = goods.value(1).toDouble();
            const double difference = (limit - stock.value(goods.value(0).toString())) * c.sign;
            if (limit > 0 && difference > 0)
                expected.insert(goods.value(0).toString(), difference);
        }
        ASSERT_FALSE(expected.isEmpty());
        auto window = open(c.window);
        data::DataSet& rows = window->dtsReport;
        ASSERT_EQ(rows.recordCount(), expected.size());
        for (int row = 0; row < rows.recordCount(); ++row) {
            const QString code = column(rows, QStringLiteral("GoodsCode"))[row];
            EXPECT_NEAR(number(rows, row, c.figure), expected.value(code, -1), 1e-6) << code.toStdString();
            EXPECT_NEAR(number(rows, row, "NowQuantity"), stock.value(code), 1e-6) << code.toStdString();
        }
    }
    // Goods 00001 has stock in the shop as well: the main warehouse alone holds less of it.
    auto lack = open("TfrmQryCKGoodsLack");
    const double inMain = demo->scalar(QStringLiteral("SELECT c.Quantity FROM CKCurrStore c JOIN JBGoods g ON g.GoodsNo=c.GoodsNo "
                                                      "JOIN JBStore s ON s.StoreNo=c.StoreNo WHERE g.GoodsCode='00001' AND s.StoreNo='1111000001'"))
                              .toDouble();
    lack->findChild<QLineEdit*>(QStringLiteral("suiEdtStoreName"))
        ->setText(demo->scalar(QStringLiteral("SELECT StoreName FROM JBStore WHERE StoreNo='1111000001'")).toString());
    lack->findChild<QLineEdit*>(QStringLiteral("suiEdtGoodsCode"))->setText(QStringLiteral("00001"));
    lack->suiBtQuery->click();
    ASSERT_EQ(lack->dtsReport.recordCount(), 1);
    EXPECT_NEAR(number(lack->dtsReport, 0, "NowQuantity"), inMain, 1e-6);
}

// A summary row opens the ledger of its goods over the summary's period and warehouse, the hidden
// edits handed over; the ledger opens each row's document by its type ("PD" in the number: the
// count of method one), the opening row nothing; the count detail chooses the same way.
TEST_P(StockQueriesTest, SummaryDrillsToTheLedgerAndTheLedgerToTheDocuments)
{
    auto window = summary(QStringLiteral("2026-11-01"), QStringLiteral("2026-11-30"));
    const QString store = demo->scalar(QStringLiteral("SELECT StoreName FROM JBStore WHERE StoreNo='1111000001'")).toString();
    window->findChild<QLineEdit*>(QStringLiteral("suiEdtStoreName"))->setText(store);
    window->findChild<QLineEdit*>(QStringLiteral("suiEdtEmployeeName"))->setText(QString());
    window->suiBtQuery->click();
    data::DataSet& rows = window->dtsReport;
    ASSERT_GT(rows.recordCount(), 0);
    // The first goods moved in the main warehouse in November.
    int moving = 0;
    while (moving < rows.recordCount() && number(rows, moving, "BeginQuantity") == number(rows, moving, "EndQuantity"))
        ++moving;
    ASSERT_LT(moving, rows.recordCount());
    rows.setRecNo(moving);
    const QString code = rows.value(QStringLiteral("GoodsCode")).toString();
    const double moved = rows.value(QStringLiteral("EndQuantity")).toDouble() - rows.value(QStringLiteral("BeginQuantity")).toDouble();
    window->tbB->click();
    ASSERT_NE(launcher.query, nullptr);
    TfrmDeclaredQuery& ledger = *launcher.query;
    EXPECT_EQ(ledger.objectName(), QStringLiteral("frmQryCKDetail"));
    EXPECT_EQ(ledger.findChild<QLineEdit*>(QStringLiteral("suiEdtGoodsCode"))->text(), code);
    EXPECT_EQ(ledger.findChild<QLineEdit*>(QStringLiteral("suiEdtStoreName"))->text(), store);
    EXPECT_EQ(ledger.dtEndDate->text(), QStringLiteral("2026-11-30"));
    data::DataSet& lines = ledger.dtsReport;
    ASSERT_GT(lines.recordCount(), 1);
    EXPECT_EQ(column(lines, QStringLiteral("GoodsCode")).removeDuplicates(), lines.recordCount() - 1);
    for (const QString& shown : column(lines, QStringLiteral("StoreName")).mid(1))
        EXPECT_EQ(shown, store);
    EXPECT_NEAR(lines.sum(QStringLiteral("InQuantity")) - lines.sum(QStringLiteral("OutQuantity")), moved, 1e-6);
    EXPECT_EQ(ledger.strPendingQuery, QString());

    // The opening row opens nothing.
    lines.setRecNo(0);
    launcher.documents.clear();
    ledger.ViewDetail(0);
    EXPECT_EQ(launcher.documents, QStringList());
    lines.setRecNo(1);
    ledger.ViewDetail(0);
    ASSERT_EQ(launcher.documents.size(), 1);
    EXPECT_TRUE(launcher.documents[0].endsWith(QLatin1Char('/') + lines.value(QStringLiteral("OrderNo")).toString()));

    const QueryDrill& byType = ledger.declaration().drill;
    const QueryDrill& counts = reports::FindQueryDeclaration(QStringLiteral("TfrmQryCKCheckDetail"))->drill;
    const struct {
        const char* type;
        const char* number;
        const char* target;
    } cases[] = {
        {"盘盈入库", "PD0001", "TfrmCKCheck"}, {"盘亏出库", "XPD01", "TfrmCKCheck"}, {"盘盈入库", "QP0001", "TfrmCKAllCheck"},
        {"盘盈入库", "qpd001", "TfrmCKAllCheck"}, {"进货退货", "PK0001", "TfrmCKJHOrder"}, {"销售出货", "XJ0001", "TfrmCKXSOrder"},
        {"期初录入", "QC0001", "TfrmInitStoreGoods"}, {"生产加工领料", "LL0001", "TfrmSCTakeMaterial"}, {"生产加工退料", "TL0001", "TfrmReturnMaterial"},
        {"生产加工验收入库", "RK0001", "TfrmSCInStoreOrder"}, {"报损出库", "BS0001", "TfrmCKLose"}, {"拆分入库", "CF0001", "TfrmCKDepart"},
        {"期初结存", "QC0001", ""}, {"其它入库", "QT0001", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.number);
        EXPECT_EQ(byType.targetOfType(u(c.type), QString::fromLatin1(c.number)), QString::fromLatin1(c.target));
        if (QString::fromLatin1(c.target).contains(QStringLiteral("Check"))) {
            EXPECT_EQ(counts.targetOfNumber(QString::fromLatin1(c.number)), QString::fromLatin1(c.target));
        }
    }
}

// A date edit without a day stops the query with the window's message; the rows stay.
TEST_P(StockQueriesTest, EachParamsWindowNamesItsMissingDate)
{
    const struct {
        const char* window;
        bool start;
        const char* message;
    } cases[] = {
        {"TfrmQryCKDetail", true, "请选择开始日期和结束日期！"},
        {"TfrmQryCKDetail", false, "请选择开始日期和结束日期！"},
        {"TfrmQryCKTotal", true, "请选择【开始日期】"},
        {"TfrmQryCKTotal", false, "请选择【结束日期】"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.window) + (c.start ? " start" : " end"));
        auto window = open(c.window);
        const int shown = window->dtsReport.recordCount();
        ASSERT_GT(shown, 0);
        (c.start ? window->dtBeginDate : window->dtEndDate)->clear();
        const int before = messages.count();
        window->suiBtQuery->click();
        ASSERT_EQ(messages.count(), before + 1);
        EXPECT_EQ(messages.last().title, u(c.message));
        EXPECT_EQ(window->dtsReport.recordCount(), shown);
    }
}

// Without the cost-price right the cost columns show "******" in every row with a cost, the assembly
// and dismantling summaries included.
TEST_P(StockQueriesTest, CostColumnsAreMaskedWithoutTheCostRight)
{
    form.SessionUser = {QStringLiteral("998"), QStringLiteral("nobody"), u("店员"), true};
    int masked = 0;
    for (const WindowCase& c : kWindows) {
        const QueryDeclaration* d = reports::FindQueryDeclaration(QString::fromLatin1(c.className));
        if (d->maskedFields.isEmpty())
            continue;
        SCOPED_TRACE(c.className);
        auto window = open(c.className);
        data::DataSet& rows = window->dtsReport;
        ASSERT_GT(rows.recordCount(), 0);
        // A cost never set (the "LayBy" goods) shows blank, as every empty number does.
        for (const QString& field : d->maskedFields)
            for (int row = 0; row < rows.recordCount(); ++row)
                if (!rows.valueAt(row, rows.fieldIndex(field)).isNull()) {
                    EXPECT_EQ(rows.displayTextAt(row, rows.fieldIndex(field)), QStringLiteral("******")) << field.toStdString();
                }
        ++masked;
    }
    EXPECT_EQ(masked, 13);
}

// The summary and the ledger value the stock at cost (an amount over its quantity is the cost price):
// an operator without the cost-price right sees the quantities of goods 00001 and not one of its
// amounts, in the rows, the footer, the export or the printout.
TEST_P(StockQueriesTest, StockValuesAreHiddenWithoutTheCostRight)
{
    const QString masked = QStringLiteral("******");
    const QString goods = QStringLiteral("00001");
    // What the administrator sees: the figures to hide.
    auto shown = summary(QStringLiteral("2026-11-01"), lastDocumentDay());
    const QHash<QString, Currency> closing = byKey(shown->dtsReport, QStringLiteral("GoodsCode"), QStringLiteral("EndAmount"));
    const QHash<QString, Currency> closingQuantity = byKey(shown->dtsReport, QStringLiteral("GoodsCode"), QStringLiteral("EndQuantity"));
    ASSERT_GT(closing.value(goods), Currency()) << "the goods is in stock";
    // Its value, the stock's value and its cost price: no printed text reads as one of them.
    const QList<Currency> figures{closing.value(goods), total(shown->dtsReport, QStringLiteral("EndAmount")),
                                  Currency::fromDouble(closing.value(goods).toDouble() / closingQuantity.value(goods).toDouble())};
    shown.reset();

    form.SessionUser = {QStringLiteral("998"), QStringLiteral("nobody"), u("店员"), true};
    const struct {
        const char* window;
        QStringList amounts;
        QStringList quantities;
    } cases[] = {
        {"TfrmQryCKTotal",
         {"BeginAmount", "TBuyAmount", "TNotBuyAmount", "TSaleAmount", "TNotSaleAmount", "EndAmount"},
         {"BeginQuantity", "TBuyQuantity", "TNotBuyQuantity", "TSaleQuantity", "TNotSaleQuantity", "EndQuantity"}},
        {"TfrmQryCKDetail", {"InAmount", "OutAmount", "BalanceAmount"}, {"InQuantity", "OutQuantity", "BalanceQuantity"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window);
        const QueryDeclaration& d = *reports::FindQueryDeclaration(QString::fromLatin1(c.window));
        QStringList printed;
        const QString reportNo = offerShippedTemplate(d, printed);
        ASSERT_FALSE(reportNo.isEmpty());

        auto window = open(c.window);
        window->findChild<QLineEdit*>(QStringLiteral("suiEdtGoodsCode"))->setText(goods);
        window->dtEndDate->setDate(day(lastDocumentDay()));
        window->suiBtQuery->click();
        data::DataSet& rows = window->dtsReport;
        ASSERT_GT(rows.recordCount(), 0);
        const grid::DataSetModel& model = *window->dbgReportModel;
        const gridexport::GridExportSource exported(model);
        QHash<QString, int> exportedColumn;
        for (int at = 0; at < exported.columnCount(); ++at)
            exportedColumn.insert(exported.column(at).fieldName.toLower(), at);
        for (const QString& field : c.amounts) {
            SCOPED_TRACE(field.toStdString());
            const int at = model.columnOfField(field);
            ASSERT_GE(at, 0);
            for (int row = 0; row < rows.recordCount(); ++row) {
                EXPECT_EQ(model.data(model.index(row, at), Qt::DisplayRole).toString(), masked);
                EXPECT_EQ(exported.value(row, exportedColumn.value(field.toLower())).toString(), masked);
            }
            if (d.sumFields.contains(field)) {
                EXPECT_EQ(model.footerText(at), masked);
                EXPECT_EQ(exported.column(exportedColumn.value(field.toLower())).footerValue.toString(), masked);
            }
        }
        // The quantities stay: the operator still sees what is in stock.
        for (const QString& field : c.quantities)
            EXPECT_NE(model.data(model.index(rows.recordCount() - 1, model.columnOfField(field)), Qt::DisplayRole).toString(), masked)
                << field.toStdString();
        EXPECT_EQ(Currency::fromVariant(rows.valueAt(rows.recordCount() - 1, rows.fieldIndex(c.quantities.last()))),
                  closingQuantity.value(goods));

        window->PrintMenuClick(window->suiPrintMenu->findChild<QAction*>(QStringLiteral("Pm") + reportNo));
        ASSERT_EQ(services.print.prints, 1);
        services.print.prints = 0;
        EXPECT_GE(printed.count(masked), c.amounts.size()) << printed.join(QLatin1Char('|')).toStdString();
        for (const QString& text : printed) {
            bool number = false;
            const double read = QString(text).remove(QLatin1Char(',')).toDouble(&number);
            if (number) {
                EXPECT_FALSE(figures.contains(Currency::fromDouble(read))) << text.toStdString();
            }
        }
    }
}

// With the cost-price right the summary's values at cost are money as every amount is: two decimals,
// thousands grouped, in the rows and the footer on screen, in the workbook and on paper.
TEST_P(StockQueriesTest, StockValuesShowAsMoneyWithTheCostRight)
{
    const QueryDeclaration& d = *reports::FindQueryDeclaration(QStringLiteral("TfrmQryCKTotal"));
    QStringList printed;
    const QString reportNo = offerShippedTemplate(d, printed);
    ASSERT_FALSE(reportNo.isEmpty());

    const auto window = summary(QStringLiteral("2026-11-01"), lastDocumentDay());
    data::DataSet& rows = window->dtsReport;
    ASSERT_GT(rows.recordCount(), 0);
    const grid::DataSetModel& model = *window->dbgReportModel;
    const gridexport::GridExportSource exported(model);
    window->PrintMenuClick(window->suiPrintMenu->findChild<QAction*>(QStringLiteral("Pm") + reportNo));
    ASSERT_EQ(services.print.prints, 1);
    const QRegularExpression money(QStringLiteral("^-?\\d{1,3}(,\\d{3})*\\.\\d\\d$"));
    for (const QString& field : d.maskedFields) {
        SCOPED_TRACE(field.toStdString());
        const int at = model.columnOfField(field);
        ASSERT_GE(at, 0);
        for (int row = 0; row < rows.recordCount(); ++row) {
            if (rows.valueAt(row, rows.fieldIndex(field)).isNull())
                continue;
            const QString shown = model.data(model.index(row, at), Qt::DisplayRole).toString();
            EXPECT_TRUE(money.match(shown).hasMatch()) << shown.toStdString();
        }
        const QString footer = model.footerText(at);
        EXPECT_TRUE(money.match(footer).hasMatch()) << footer.toStdString();
        EXPECT_TRUE(printed.contains(footer)) << footer.toStdString() << " in " << printed.join(QLatin1Char('|')).toStdString();
        for (int column = 0; column < exported.columnCount(); ++column)
            if (exported.column(column).fieldName.compare(field, Qt::CaseInsensitive) == 0) {
                EXPECT_EQ(exported.column(column).displayFormat, QStringLiteral("#,##0.00"));
            }
    }
}

// A red reversal of an approved receipt takes its goods out of the ledger and the summary as if it
// had never been approved: the red copy's rows cancel it, and the closing stock stays the stock.
TEST_P(StockQueriesTest, ARedReversalCancelsItsDocument)
{
    const QString receipt = demo->scalar(QStringLiteral("SELECT MIN(OrderNo) FROM CKOtherInOut WHERE CheckFlag=1 AND InOutFlag=0")).toString();
    ASSERT_FALSE(receipt.isEmpty()) << "the demonstration set holds an approved other receipt";
    QHash<QString, double> received;
    QSqlQuery lines = demo->exec(QStringLiteral("SELECT g.GoodsCode, SUM(b.Quantity) FROM CKOtherInOutDetail b JOIN JBGoods g ON g.GoodsNo=b.GoodsNo "
                                                "WHERE b.OrderNo=? GROUP BY g.GoodsCode"),
                                 {receipt});
    while (lines.next())
        received.insert(lines.value(0).toString(), lines.value(1).toDouble());
    ASSERT_FALSE(received.isEmpty());
    const auto closing = [&] {
        QHash<QString, QPair<double, double>> figures;
        auto window = summary(QStringLiteral("2026-11-01"), lastDocumentDay());
        data::DataSet& rows = window->dtsReport;
        for (int row = 0; row < rows.recordCount(); ++row)
            figures.insert(column(rows, QStringLiteral("GoodsCode"))[row], {number(rows, row, "TNotBuyQuantity"), number(rows, row, "EndQuantity")});
        return figures;
    };
    const auto before = closing();
    const documents::StepResult red =
        documents::DocumentService(*demo, form.AccountOptions, QStringLiteral("system"), stock::CKOtherInOutType()).Red(receipt);
    ASSERT_TRUE(red.done) << red.refusal.toStdString() << red.errorText.toStdString();
    const auto after = closing();
    const QHash<QString, double> stock = stockByGoods();
    for (auto it = received.cbegin(); it != received.cend(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        EXPECT_NEAR(after.value(it.key()).first, before.value(it.key()).first - it.value(), 1e-6);
        EXPECT_NEAR(after.value(it.key()).second, before.value(it.key()).second - it.value(), 1e-6);
        EXPECT_NEAR(after.value(it.key()).second, stock.value(it.key()), 1e-6);
    }
    // The ledger shows the receipt and its red copy, which takes the same quantity back.
    auto ledger = open("TfrmQryCKDetail");
    ledger->findChild<QLineEdit*>(QStringLiteral("suiEdtGoodsCode"))->setText(received.cbegin().key());
    ledger->dtEndDate->setDate(day(lastDocumentDay()));
    ledger->suiBtQuery->click();
    data::DataSet& rows = ledger->dtsReport;
    double net = 0;
    int copies = 0;
    for (int row = 1; row < rows.recordCount(); ++row) {
        if (column(rows, QStringLiteral("Type"))[row] != u("其他入库"))
            continue;
        const QString number = column(rows, QStringLiteral("OrderNo"))[row];
        if (number == receipt || demo->scalar(QStringLiteral("SELECT RedFlag FROM CKOtherInOut WHERE OrderNo=?"), {number}).toInt() == 1) {
            net += this->number(rows, row, "InQuantity");
            ++copies;
        }
    }
    EXPECT_EQ(copies, 2);
    EXPECT_NEAR(net, 0, 1e-9);
}

// On an English screen every row of the ledger shows its type in English, the opening rows too
// (they carry their goods key); the stored text stays for the drill.
TEST_P(StockQueriesTest, TheEnglishLedgerTranslatesItsTypes)
{
    ScopedSessionLanguage english(LanguageEnglish);
    auto ledger = open("TfrmQryCKDetail");
    data::DataSet& rows = ledger->dtsReport;
    ASSERT_GT(rows.recordCount(), 1);
    const int type = rows.fieldIndex(QStringLiteral("Type"));
    for (int row = 0; row < rows.recordCount(); ++row) {
        const QString shown = rows.displayTextAt(row, type);
        EXPECT_FALSE(test::HasChinese(shown)) << shown.toStdString();
        if (rows.valueAt(row, rows.fieldIndex(QStringLiteral("OrderNo"))).toString().isEmpty()) {
            EXPECT_EQ(shown, Translate(u("期初结存")));
        }
    }
    rows.setRecNo(1);
    ledger->ViewDetail(0);
    EXPECT_EQ(launcher.documents.size(), 1) << "the English type opens its document";
}

// The stock summary of November in both languages, nothing Chinese left on the English screen.
TEST_P(StockQueriesTest, Screenshots)
{
    if (backend() != db::Backend::Sqlite)
        GTEST_SKIP() << "one engine is enough for pictures";
    for (const auto& [language, file] : {std::pair{LanguageChinese, "stock-summary-zh.png"}, std::pair{LanguageEnglish, "stock-summary-en.png"}}) {
        ScopedSessionLanguage screen(language);
        auto window = summary(QStringLiteral("2026-11-01"), QStringLiteral("2026-11-30"));
        window->findChild<QCheckBox*>(QStringLiteral("suiCheckBox1"))->setChecked(true);
        window->suiBtQuery->click();
        window->resize(1280, 560);
        QCoreApplication::processEvents();
        if (language == LanguageEnglish) {
            EXPECT_EQ(chineseWords(*window), QStringList());
        }
        test::TakePicture(*window, QString::fromLatin1(file));
    }
}

LUMORA_INSTANTIATE_BACKENDS(StockQueriesTest);

} // namespace stock_queries
