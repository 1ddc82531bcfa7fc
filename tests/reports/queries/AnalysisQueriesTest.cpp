/*
 * Checks declared report windows for purchases, sales, gross profit, stock and order completion
 * against a demonstration database, mostly by opening a window, pressing its query button and
 * comparing its rows with SQL run directly on the same data. Tests share the fixture's open(),
 * which makes sure a period is set, and then read the window's own data set, which later queries
 * refill in place. Messages and drilled windows are caught by recorders, so a test can assert that
 * a query was silent, refused or opened a detail. Much of the expected data depends on November
 * 2026, so moving the demonstration set to another month breaks the literal dates here. Database
 * changes, the session user and the session language have to be set before the window under test
 * is opened.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>
#include <QToolButton>

#include <cmath>

#include "framework/metadata/ModuleMetadata.h"
#include "framework/translation/SessionLanguage.h"
#include "framework/translation/Translate.h"
#include "framework/windows/WindowLauncher.h"
#include "platform/core/Currency.h"
#include "reports/queries/TfrmDeclaredQuery.h"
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
namespace analysis_queries {

// The purchase and sales analyses, and why a window may show no row of the demonstration set's
// November.
using WindowCase = test::QueryWindowCase;
// Two tests walk this table: the one that runs the panel controls and the one that checks masked
// cost columns. A null reason means the window must return at least one row for November, and at
// present that holds for the whole table.
const WindowCase kWindows[] = {
    {"TfrmQryCKSupplierDetail", nullptr},  {"TfrmQryCKSupplierTotal", nullptr},    {"TfrmQryCKGoodsDetail", nullptr},
    {"TfrmQryCKGoodsTotal", nullptr},      {"TfrmQryCKEmployeeDetail", nullptr},   {"TfrmQryCKEmployeeTotal", nullptr},
    {"TfrmQryCKGoodsTypeTotal", nullptr},  {"TfrmQryCKJHStoreTotal", nullptr},     {"TfrmQryCKXSClientDetail", nullptr},
    {"TfrmQryCKXSClientTotal", nullptr},   {"TfrmQryCKXSGoodsDetail", nullptr},    {"TfrmQryCKXSGoodsTotal", nullptr},
    {"TfrmQryCKXSEmployeeDetail", nullptr}, {"TfrmQryCKXSEmployeeTotal", nullptr}, {"TfrmQryCKXSGoodsTypeTotal", nullptr},
    {"TfrmQryCKXSStoreTotal", nullptr},    {"TfrmQryCKXSMonthTotal", nullptr},     {"TfrmQryNewGoodsTotal", nullptr},
    {"TfrmQryXSMLClientTotal", nullptr},   {"TfrmQryXSMLDetail", nullptr},         {"TfrmQryXSMLOrderDetail", nullptr},
    {"TfrmQryXSZSTotal", nullptr},         {"TfrmQryXSMLGoosTotal", nullptr},      {"TfrmQryMaterialAny", nullptr},
    {"TfrmQryJHOrderFinish", nullptr},     {"TfrmQryJHReOrderFinish", nullptr},    {"TfrmQryXSOrderFinish", nullptr},
    {"TfrmQryXSReOrderFinish", nullptr},   {"TfrmQryCKJHCheckAlas", nullptr},      {"TfrmQryCKXSCheckAlas", nullptr},
};

// A summary and a detail over the same lines: the summary's sums equal the detail's over one period.
struct Agreement {
    const char* summary;
    // For a summary that drills by query, this is also the class its first drill target must name,
    // so a changed target fails even where the sums still agree.
    const char* detail;
};
// One detail may serve several summaries: the goods summary and the goods type summary both add up
// the goods detail, and the store summary adds up the supplier detail. The pairing needs the same
// set of lines on both sides, not a similar name.
const Agreement kAgreements[] = {
    {"TfrmQryCKSupplierTotal", "TfrmQryCKSupplierDetail"},   {"TfrmQryCKGoodsTotal", "TfrmQryCKGoodsDetail"},
    {"TfrmQryCKEmployeeTotal", "TfrmQryCKEmployeeDetail"},   {"TfrmQryCKGoodsTypeTotal", "TfrmQryCKGoodsDetail"},
    {"TfrmQryCKJHStoreTotal", "TfrmQryCKSupplierDetail"},    {"TfrmQryCKXSClientTotal", "TfrmQryCKXSClientDetail"},
    {"TfrmQryCKXSGoodsTotal", "TfrmQryCKXSGoodsDetail"},     {"TfrmQryCKXSEmployeeTotal", "TfrmQryCKXSEmployeeDetail"},
    {"TfrmQryCKXSGoodsTypeTotal", "TfrmQryCKXSGoodsDetail"}, {"TfrmQryCKXSStoreTotal", "TfrmQryCKXSClientDetail"},
    {"TfrmQryXSMLClientTotal", "TfrmQryXSMLDetail"},         {"TfrmQryXSMLOrderDetail", "TfrmQryXSMLDetail"},
    {"TfrmQryXSMLGoosTotal", "TfrmQryXSMLDetail"},
};

// Adds two things to the shared base: opening with a guaranteed period, and reading a cell by
// field name. The base supplies the database, the message and launcher recorders and the
// comparison helpers.
class AnalysisQueriesTest : public test::DemoQueryTest<> {
protected:
    // The window over November (a window without a first period gets the month in its date edits).
    std::unique_ptr<TfrmDeclaredQuery> open(const QString& className)
    {
        // The qualified call is required. The overloads declared here hide the base's open(), so
        // an unqualified call with a QString would come back to this method and recurse without
        // end.
        auto window = DemoQueryTest::open(className);
        // A window without date edits is returned as the base opened it, and so is one that
        // already shows a begin date. Only an empty begin date leads to filling both edits and
        // running the query again, because setting the dates alone would leave the earlier rows in
        // place.
        if (window && window->dtBeginDate && window->dtBeginDate->text().trimmed().isEmpty()) {
            window->dtBeginDate->setDate(day(kFirst));
            window->dtEndDate->setDate(day(kLast));
            window->suiBtQuery->click();
        }
        return window;
    }
    std::unique_ptr<TfrmDeclaredQuery> open(const char* className) { return open(QString::fromLatin1(className)); }

    // Looks the field up by name for each call, so tests don't depend on column order. Rows count
    // from 0.
    static QVariant value(data::DataSet& rows, int row, const char* field) { return rows.valueAt(row, rows.fieldIndex(QString::fromLatin1(field))); }
};

// Each window opens on November with rows; its label, sums, keys, masks, drill fields and translated
// columns are columns of its result in any case; a params window's parameters are all in its
// statement; each panel control with a value of the rows runs; a window without a drill opens
// nothing and shows neither 明细 nor 单据; its column captions have English.
TEST_P(AnalysisQueriesTest, EachWindowOpensAndEachControlRuns)
{
    // The windows are opened one after another within a single test, and the message recorder
    // isn't cleared between them. A message raised by one window therefore also fails the checks
    // of those after it; the trace names the window being tested at the time.
    for (const WindowCase& c : kWindows) {
        SCOPED_TRACE(c.className);
        auto window = open(c.className);
        ASSERT_NE(window, nullptr);
        const QueryDeclaration& d = window->declaration();
        // A reference to the window's own data set, not a copy: after each press of the query
        // button further down it shows the new result.
        data::DataSet& rows = window->dtsReport;
        ASSERT_TRUE(rows.isActive());
        EXPECT_EQ(messages.titles(), QStringList());
        if (!c.emptyBecause) {
            EXPECT_GT(rows.recordCount(), 0);
        }

        // Collects the column names the declaration mentions and checks them in one go. A
        // misspelled name in a declaration shows up here even where no row would have made use of
        // it.
        QStringList fields = d.sumFields + d.maskedFields;
        for (const reports::QueryDrillKey& key : d.drill.keys)
            fields << key.field << key.column;
        // The number field has a meaning only under the document rule, so it isn't demanded of
        // windows that drill by query or not at all.
        if (d.drill.rule == QueryDrill::Rule::Document)
            fields << d.drill.numberField;
        // A step may name several columns in one text: "A,B" adds A and B as two separate entries.
        for (const reports::QueryAfterOpenStep& step : d.afterOpen)
            fields << step.columns.split(QLatin1Char(','));
        expectColumns(rows, fields);
        // In params mode the values reach the statement through named placeholders, so a declared
        // parameter MonthDate needs the text :MonthDate in the SQL stored for the window's data
        // number. Letter case is ignored in the comparison.
        if (d.mode == reports::QueryMode::Params) {
            const QString sql = metadata::OpenModuleSql(*demo, d.dataNo);
            for (const reports::QueryParameter& parameter : d.parameters)
                EXPECT_TRUE(sql.contains(QLatin1Char(':') + parameter.name, Qt::CaseInsensitive)) << parameter.name.toStdString();
        }
        // This test calls ViewDetail for windows without a drill and no others, so the launcher
        // must stay empty throughout the loop and needs no reset between windows.
        if (d.drill.rule == QueryDrill::Rule::None) {
            window->ViewDetail(d.viewFormType);
            EXPECT_EQ(launcher.query, nullptr);
            EXPECT_EQ(launcher.documents, QStringList());
            // isVisibleTo asks whether the button would show if the window itself were shown, so
            // the answer doesn't depend on the window being on screen.
            EXPECT_FALSE(window->tbB->isVisibleTo(window.get()));
            EXPECT_FALSE(window->tbC->isVisibleTo(window.get()));
        }

        for (const reports::QueryPanelControl& control : d.panel) {
            SCOPED_TRACE(control.name.toStdString());
            // A month control is a date edit, not a line edit, so it can't take a sample text. Its
            // starting date is checked instead and the loop moves on.
            if (control.kind == reports::QueryPanelControl::Kind::Month) {
                auto* picker = window->findChild<QDateEdit*>(control.name);
                ASSERT_NE(picker, nullptr);
                EXPECT_EQ(picker->date(), kNovember.date());
                continue;
            }
            auto* edit = window->findChild<QLineEdit*>(control.name);
            ASSERT_NE(edit, nullptr);
            // The hint names the column the control is compared with, possibly with a table alias
            // in front: a hint "b.GoodsName" is cut at its last dot to GoodsName, and one without
            // a dot is used whole. A control without a hint gives no column to take a sample from.
            if (control.hint.isEmpty())
                continue;
            // A value of the compared column ("X" where the rows hold none); a number limit gets 0.
            const QString name = control.hint.section(QLatin1Char('.'), -1);
            // A control counts as a number limit when a parameter reads it as a number. A text
            // sample such as "X" would be refused there, so these controls are tried with "0".
            const bool limit = std::any_of(d.parameters.cbegin(), d.parameters.cend(), [&](const reports::QueryParameter& p) {
                return p.control == control.name && p.source == reports::QueryParameter::Source::Number;
            });
            // The search stops at the first row with a text in the column. With the values "", "",
            // "Rice" the sample is "Rice"; a column that is missing or empty throughout leaves
            // "X".
            QString sample = QStringLiteral("X");
            if (limit)
                sample = QStringLiteral("0");
            else if (rows.findField(name))
                for (int row = 0; row < rows.recordCount() && sample == QLatin1String("X"); ++row)
                    if (!rows.valueAt(row, rows.fieldIndex(name)).toString().isEmpty())
                        sample = rows.valueAt(row, rows.fieldIndex(name)).toString();
            // A sample taken from the rows must find at least the row it came from. Neither "X"
            // nor a limit of 0 gives that guarantee, so for them an empty result is accepted and
            // the query merely has to run without a message.
            const bool own = sample != QLatin1String("X") && !limit;
            edit->setText(sample);
            window->suiBtQuery->click();
            EXPECT_EQ(messages.titles(), QStringList()) << sample.toStdString();
            EXPECT_TRUE(rows.isActive());
            if (own) {
                EXPECT_GT(rows.recordCount(), 0) << sample.toStdString();
            }
            // Clearing the edit and querying again brings back the unfiltered rows, so the next
            // control draws its sample from the full month and is tried alone, not combined with
            // this one.
            edit->clear();
            window->suiBtQuery->click();
        }
        // A caption may hold several header levels joined by a bar, and each level is translated
        // as a phrase of its own. Translating the joined text would look for a phrase that need
        // not exist.
        for (const grid::ColumnSpec& shown : window->dbgReportModel->columns())
            for (const QString& level : shown.caption.split(QLatin1Char('|')))
                EXPECT_FALSE(test::HasChinese(TranslatePhrase(level, LanguageEnglish))) << level.toStdString();
        EXPECT_FALSE(test::HasChinese(TranslatePhrase(d.caption, LanguageEnglish)));
    }
}

// A summary's sums over November equal its detail's; a summary that drills opens the detail on the
// row's key alone, with the period handed over, the row's figures equal to the detail's sums.
TEST_P(AnalysisQueriesTest, SummariesAgreeWithTheirDetails)
{
    for (const Agreement& a : kAgreements) {
        SCOPED_TRACE(a.summary);
        auto summary = open(a.summary);
        auto detail = open(a.detail);
        // Returns what was compared, and the same list is used again for the drilled row below.
        // Asking for at least three entries keeps a pair with no figures in common from passing
        // unnoticed.
        const QStringList compared = expectSumsAgree(*summary, *detail);
        EXPECT_GE(compared.size(), 3);
        const QueryDrill& drill = summary->declaration().drill;
        // Summaries that drill to a document, or not at all, are finished once their sums agree.
        if (drill.rule != QueryDrill::Rule::Query)
            continue;
        EXPECT_EQ(drill.targets.front().className, QLatin1String(a.detail));
        // Record numbers start at 0, so count less one is the last row. The drill works on the
        // current row, which makes this move part of the setup.
        summary->dtsReport.setRecNo(summary->dtsReport.recordCount() - 1);
        // A fatal assertion inside a helper leaves just the helper. The wrapper ends the test as
        // well, so the next line doesn't read launcher.query after a drill that opened nothing.
        ASSERT_NO_FATAL_FAILURE(expectCurrentRowDrills(*summary, compared));
        EXPECT_EQ(launcher.query->objectName(), windows::FormNameOfClass(QString::fromLatin1(a.detail)));
        EXPECT_EQ(messages.titles(), QStringList());
    }
}

// A document without its supplier, salesman or client has a summary row of an empty name, and that
// row drills to exactly its lines.
TEST_P(AnalysisQueriesTest, AnEmptyNameDrillsToTheLinesWithoutOne)
{
    // The table is the document head, and the same name with Detail appended holds its lines. The
    // column is the key set to null; the name is the summary's column that must then be empty.
    const struct {
        const char* summary;
        const char* table;
        const char* column;
        const char* name;
    } cases[] = {
        {"TfrmQryCKSupplierTotal", "CKJHCheck", "SupplierNo", "SupplierName"},
        {"TfrmQryCKEmployeeTotal", "CKJHCheck", "EmployeeNo", "EmployeeName"},
        {"TfrmQryCKXSClientTotal", "CKXSCheck", "ClientNo", "ClientName"},
        {"TfrmQryCKXSEmployeeTotal", "CKXSCheck", "EmployeeNo", "EmployeeName"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.summary);
        const QString table = QString::fromLatin1(c.table);
        // Takes the lowest numbered approved document of the period, so that the change below is
        // sure to fall within what the window reads. The empty check stops the test before an
        // update that would match nothing.
        const QString number =
            demo->scalar(QStringLiteral("SELECT MIN(OrderNo) FROM %1 WHERE CheckFlag=1 AND SUBSTR(OrderDate,1,10) BETWEEN ? AND ?").arg(table),
                         {kFirst, kLast})
                .toString();
        ASSERT_FALSE(number.isEmpty());
        // The change stays in the database for the cases that follow. The second case picks the
        // same purchase document again, since neither its approval nor its date was touched, and
        // by then it lacks both supplier and employee.
        demo->execute(QStringLiteral("UPDATE %1 SET %2=NULL WHERE OrderNo=?").arg(table, QLatin1String(c.column)), {number});
        // The lines of every approved document of the month without one (the set may hold others).
        QStringList lines;
        // The join gives one entry for each detail line, so a document with three lines appears
        // three times. The comparison below thus catches missing or doubled lines and not just
        // missing documents.
        QSqlQuery without = demo->exec(QStringLiteral("SELECT a.OrderNo FROM %1 a JOIN %1Detail b ON b.OrderNo=a.OrderNo WHERE a.CheckFlag=1 "
                                                      "AND a.%2 IS NULL AND SUBSTR(a.OrderDate,1,10) BETWEEN ? AND ? ORDER BY a.OrderNo")
                                           .arg(table, QLatin1String(c.column)),
                                       {kFirst, kLast});
        while (without.next())
            lines << without.value(0).toString();
        ASSERT_TRUE(lines.contains(number));

        auto summary = open(c.summary);
        data::DataSet& rows = summary->dtsReport;
        // In Qt a null and an empty QString compare equal, so this finds the unnamed row whichever
        // of the two the data set returns. The index counts from 0, as setRecNo expects, and -1
        // means there is no such row.
        const qsizetype empty = column(rows, QString::fromLatin1(c.name)).indexOf(QString());
        ASSERT_GE(empty, 0);
        rows.setRecNo(int(empty));
        summary->ViewDetail(1);
        ASSERT_NE(launcher.query, nullptr);
        data::DataSet& drilled = launcher.query->dtsReport;
        QStringList drilledNumbers = column(drilled, QStringLiteral("OrderNo"));
        // The detail window has an order of its own. Sorting makes the comparison depend on the
        // numbers and how often they occur, not on how the window arranges them.
        std::sort(drilledNumbers.begin(), drilledNumbers.end());
        EXPECT_EQ(drilledNumbers, lines);
        // The amounts are compared as Currency, so they must match exactly, without the tolerance
        // used for floating point figures elsewhere.
        EXPECT_EQ(total(drilled, QStringLiteral("Amount")), Currency::fromVariant(rows.value(QStringLiteral("Amount"))));
        EXPECT_EQ(messages.titles(), QStringList());
    }
}

// Gross profit is the sale without tax less the cost of the delivery lines, returns deducted, per
// goods item, per client and per document alike.
TEST_P(AnalysisQueriesTest, GrossProfitIsTheSaleLessTheDeliveryCost)
{
    // Document type 2 is a return and counts negatively: a sale of 100 and a return of 30 for the
    // same goods give 70. The sign is applied to sale and cost alike, so a return takes back its
    // profit too.
    const QString sign = QStringLiteral("(CASE WHEN a.InOutTypeNo=2 THEN -1 ELSE 1 END)");
    // Inside the lambda the plain name figures would mean the variable being declared, so the
    // fixture's method has to be reached through this. The argument is the amount column to add up
    // per goods code.
    const auto figures = [&](const QString& amount) {
        return this->figures(QStringLiteral("SELECT g.GoodsCode, SUM(%1*%2) FROM CKXSCheck a JOIN CKXSCheckDetail b ON b.OrderNo=a.OrderNo "
                                            "JOIN JBGoods g ON g.GoodsNo=b.GoodsNo WHERE a.CheckFlag=1 AND SUBSTR(a.OrderDate,1,10) BETWEEN ? AND ? "
                                            "GROUP BY g.GoodsCode")
                                 .arg(sign, amount),
                             {kFirst, kLast});
    };
    const QHash<QString, double> sales = figures(QStringLiteral("b.SaleAmount"));
    const QHash<QString, double> costs = figures(QStringLiteral("b.CKAmount"));
    ASSERT_FALSE(sales.isEmpty());

    auto goods = open("TfrmQryXSMLGoosTotal");
    data::DataSet& rows = goods->dtsReport;
    // There must be as many rows as there are goods with approved sales or returns in the month.
    // Without this check, goods absent from the window would go unnoticed, because the loop looks
    // only at the rows that are there.
    ASSERT_EQ(rows.recordCount(), sales.size());
    double profit = 0;
    for (int row = 0; row < rows.recordCount(); ++row) {
        const QString code = value(rows, row, "GoodsCode").toString();
        SCOPED_TRACE(code.toStdString());
        EXPECT_NEAR(value(rows, row, "Amount").toDouble(), sales.value(code), 1e-4);
        EXPECT_NEAR(value(rows, row, "CKAmount").toDouble(), costs.value(code), 1e-4);
        EXPECT_NEAR(value(rows, row, "ProfitAmount").toDouble(), sales.value(code) - costs.value(code), 1e-4);
        // The total is built from the database figures, not from the window's own profit column,
        // so the three windows below are measured against an independent number.
        profit += sales.value(code) - costs.value(code);
    }
    // These windows group the same lines by client, by document or not at all. Grouping may move
    // profit between rows but can't change the sum: sales of 500 at a cost of 380 must total 120
    // in all three.
    for (const char* className : {"TfrmQryXSMLClientTotal", "TfrmQryXSMLOrderDetail", "TfrmQryXSMLDetail"}) {
        SCOPED_TRACE(className);
        auto window = open(className);
        EXPECT_NEAR(total(window->dtsReport, QStringLiteral("ProfitAmount")).toDouble(), profit, 1e-4);
    }
}

// The monthly report reads the whole day of its picker; its net sales are the month's deliveries
// less the returns from clients, its closing stock (the month of the last movement) the stock of the
// warehouses and its opening stock last month's closing.
TEST_P(AnalysisQueriesTest, MonthlyReportNetSalesAndClosingStock)
{
    // Precondition for the closing stock check: the warehouses hold today's stock, which equals
    // November's closing stock only if nothing moved after November. A later movement in the
    // demonstration set stops the test here instead of giving puzzling differences below.
    ASSERT_EQ(demo->scalar(QStringLiteral("SELECT MAX(SUBSTR(OrderDate,1,7)) FROM V_CKStockMove")).toString(), QStringLiteral("2026-11"));
    // Sums the approved quantities of one document type per goods code, 1 for deliveries and 2 for
    // returns. Goods without such lines are missing from the hash, and value() then gives 0, which
    // is the figure the report should show.
    const auto sold = [&](int inOutType) {
        return figures(QStringLiteral("SELECT g.GoodsCode, SUM(b.Quantity) FROM CKXSCheck a JOIN CKXSCheckDetail b ON b.OrderNo=a.OrderNo "
                                      "JOIN JBGoods g ON g.GoodsNo=b.GoodsNo WHERE a.CheckFlag=1 AND a.InOutTypeNo=? AND SUBSTR(a.OrderDate,1,7)='2026-11' "
                                      "GROUP BY g.GoodsCode"),
                       {inOutType});
    };
    const QHash<QString, double> delivered = sold(1);
    const QHash<QString, double> returned = sold(2);
    const QHash<QString, double> stock = stockByGoods();
    ASSERT_FALSE(delivered.isEmpty());
    ASSERT_FALSE(returned.isEmpty()) << "the demonstration set holds a return from a client";

    auto window = open("TfrmQryCKXSMonthTotal");
    auto* picker = window->findChild<QDateEdit*>(QStringLiteral("dtpMonth"));
    ASSERT_NE(picker, nullptr);
    // The parameter carries the picker's full date, not a month or its first day.
    EXPECT_EQ(window->ParameterValues().value(QStringLiteral("MonthDate")).toString(), QStringLiteral("2026-11-15"));
    data::DataSet& rows = window->dtsReport;
    ASSERT_GT(rows.recordCount(), 0);
    QStringList seen;
    for (int row = 0; row < rows.recordCount(); ++row) {
        const QString code = value(rows, row, "GoodsCode").toString();
        SCOPED_TRACE(code.toStdString());
        seen << code;
        EXPECT_NEAR(value(rows, row, "SaleQuantity").toDouble(), delivered.value(code), 1e-6);
        EXPECT_NEAR(value(rows, row, "SaleReQuantity").toDouble(), returned.value(code), 1e-6);
        // With 12 delivered and 2 returned the net figure must be 10. Returned quantities are
        // stored as positive numbers, so they are subtracted here.
        EXPECT_NEAR(value(rows, row, "RealSaleQuantity").toDouble(), delivered.value(code) - returned.value(code), 1e-6);
        EXPECT_NEAR(value(rows, row, "EnQuantity").toDouble(), stock.value(code), 1e-6);
    }
    // The loop above can't notice goods the report leaves out. This one goes through the stock
    // instead and lets goods be absent only when their stock is zero, within a small rounding
    // margin.
    for (auto it = stock.cbegin(); it != stock.cend(); ++it)
        EXPECT_TRUE(seen.contains(it.key()) || std::abs(it.value()) < 1e-9) << it.key().toStdString();

    // December opens on November's closing stock and sells nothing.
    QHash<QString, double> november;
    // The closing figures must be copied before the picker moves, because rows refers to the
    // window's data set and the next query replaces its contents.
    for (int row = 0; row < rows.recordCount(); ++row)
        november.insert(value(rows, row, "GoodsCode").toString(), value(rows, row, "EnQuantity").toDouble());
    picker->setDate(QDate(2026, 12, 31));
    window->suiBtQuery->click();
    EXPECT_EQ(window->ParameterValues().value(QStringLiteral("MonthDate")).toString(), QStringLiteral("2026-12-31"));
    ASSERT_GT(rows.recordCount(), 0);
    for (int row = 0; row < rows.recordCount(); ++row) {
        const QString code = value(rows, row, "GoodsCode").toString();
        // Goods that had no row in November are expected to open at 0. If 40 were left at the end
        // of November, December must begin with 40.
        EXPECT_NEAR(value(rows, row, "BeQuantity").toDouble(), november.value(code), 1e-6) << code.toStdString();
        EXPECT_EQ(value(rows, row, "SaleQuantity").toDouble(), 0.0);
    }
}

// The stock of the new goods and of the slow movers (their period ending after the last document)
// is the stock of the warehouses; the new goods summary lists the new goods alone.
TEST_P(AnalysisQueriesTest, NewGoodsAndSlowMoversShowTheStockOfTheWarehouses)
{
    const QHash<QString, double> stock = stockByGoods();
    // The query needs a second column to fill the hash's value, and the constant 1 serves for
    // that; only the keys are used. A hash has no fixed order, so both lists are sorted before
    // they are compared.
    const QStringList newGoods = figures(QStringLiteral("SELECT GoodsCode, 1 FROM JBGoods WHERE NewFlag=1")).keys();
    ASSERT_FALSE(newGoods.isEmpty());

    auto fresh = open("TfrmQryNewGoodsTotal");
    QStringList listed = column(fresh->dtsReport, QStringLiteral("GoodsCode"));
    std::sort(listed.begin(), listed.end());
    QStringList expected = newGoods;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(listed, expected);
    auto slow = open("TfrmQryXSZSTotal");
    // With the end in December no movement in the demonstration set falls after the period, so the
    // period's stock and the warehouse stock can be compared directly. The query has to run again
    // for the new date to count.
    slow->dtEndDate->setDate(day(QStringLiteral("2026-12-31")));
    slow->suiBtQuery->click();
    for (TfrmDeclaredQuery* window : {fresh.get(), slow.get()}) {
        SCOPED_TRACE(window->declaration().className.toStdString());
        data::DataSet& rows = window->dtsReport;
        ASSERT_GT(rows.recordCount(), 0);
        for (int row = 0; row < rows.recordCount(); ++row) {
            const QString code = value(rows, row, "GoodsCode").toString();
            EXPECT_NEAR(value(rows, row, "Quantity").toDouble(), stock.value(code), 1e-6) << code.toStdString();
        }
    }
    // The new goods' receipts less their issues are their stock.
    data::DataSet& rows = fresh->dtsReport;
    // Ties the columns of one row together: receipts of 20 and issues of 5 require a quantity of
    // 15. This holds only while the period shown covers all movements of the new goods.
    for (int row = 0; row < rows.recordCount(); ++row)
        EXPECT_NEAR(value(rows, row, "InQuantity").toDouble() - value(rows, row, "OutQuantity").toDouble(), value(rows, row, "Quantity").toDouble(), 1e-6);
}

// What remains of an order line is what it ordered less what the approved receipts (deliveries)
// of its lines moved.
TEST_P(AnalysisQueriesTest, CompletionIsTheOrderLessWhatMoved)
{
    // Order lines are held against receipts or deliveries: moveType 1 belongs to the plain orders
    // and 2 to the return orders. The last two members name the window's columns for the moved and
    // the remaining quantity, which differ between purchase and sales.
    const struct {
        const char* window;
        const char* orders;
        const char* moves;
        int moveType;
        const char* done;
        const char* left;
    } cases[] = {
        {"TfrmQryJHOrderFinish", "JHOrderDetail", "CKJHCheck", 1, "InStoreQty", "NotInQty"},
        {"TfrmQryJHReOrderFinish", "JHReOrderDetail", "CKJHCheck", 2, "InStoreQty", "NotInQty"},
        {"TfrmQryXSOrderFinish", "XSOrderDetail", "CKXSCheck", 1, "OutStoreQty", "NotOutQty"},
        {"TfrmQryXSReOrderFinish", "XSReOrderDetail", "CKXSCheck", 2, "OutStoreQty", "NotOutQty"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window);
        auto window = open(c.window);
        data::DataSet& rows = window->dtsReport;
        ASSERT_GT(rows.recordCount(), 0);
        // If no line had moved, the moved column would only ever be compared with 0. At least one
        // line in each window must have a movement for the case to prove something.
        bool someMoved = false;
        for (int row = 0; row < rows.recordCount(); ++row) {
            const QString number = value(rows, row, "OrderNo").toString();
            const int serial = value(rows, row, "SerialNo").toInt();
            const double ordered =
                demo->scalar(QStringLiteral("SELECT Quantity FROM %1 WHERE OrderNo=? AND SerialNo=?").arg(QLatin1String(c.orders)), {number, serial})
                    .toDouble();
            // A movement line points to its order line by order number and serial number together,
            // so the same goods ordered on two lines stay apart. COALESCE turns the NULL sum of a
            // line without movements into 0, which leaves its whole quantity open.
            const double moved = demo->scalar(QStringLiteral("SELECT COALESCE(SUM(b.Quantity),0) FROM %1 a JOIN %1Detail b ON b.OrderNo=a.OrderNo "
                                                             "WHERE a.CheckFlag=1 AND a.InOutTypeNo=? AND b.RelatedOrderNo=? AND b.OrderSerialNo=?")
                                                  .arg(QLatin1String(c.moves)),
                                              {c.moveType, number, serial})
                                     .toDouble();
            someMoved = someMoved || moved > 0;
            EXPECT_NEAR(value(rows, row, "Quantity").toDouble(), ordered, 1e-6) << number.toStdString();
            EXPECT_NEAR(value(rows, row, c.done).toDouble(), moved, 1e-6) << number.toStdString();
            // Ordered 10 and moved 4 must leave 6. The remainder isn't cut off at zero: 12 moved
            // against 10 ordered is expected to show -2.
            EXPECT_NEAR(value(rows, row, c.left).toDouble(), ordered - moved, 1e-6) << number.toStdString();
        }
        EXPECT_TRUE(someMoved);
    }
}

// The completion status is shown in English in three windows; the sales return one keeps it as stored.
TEST_P(AnalysisQueriesTest, FinishStatusIsTranslatedInThreeWindows)
{
    // Switched before a window is opened and kept for the whole test, so all four windows are
    // opened and read in English.
    ScopedSessionLanguage english(LanguageEnglish);
    const struct {
        const char* window;
        bool translated;
    } cases[] = {
        {"TfrmQryJHOrderFinish", true},
        {"TfrmQryJHReOrderFinish", true},
        {"TfrmQryXSOrderFinish", true},
        {"TfrmQryXSReOrderFinish", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window);
        auto window = open(c.window);
        data::DataSet& rows = window->dtsReport;
        ASSERT_GT(rows.recordCount(), 0);
        // Reads the displayed text, not the stored value, since the translation concerns what the
        // user sees. Each row is checked both ways: a translated window may show no Chinese at
        // all, and the other must still show it in each row.
        for (int row = 0; row < rows.recordCount(); ++row)
            EXPECT_EQ(test::HasChinese(rows.displayTextAt(row, rows.fieldIndex(QStringLiteral("FinishStatus")))), !c.translated);
    }
}

// The slow movers' limits: empty passes Null, "0" the number 0, a text that is no number is refused
// naming its edit, nothing opened and the rows kept; an empty from-date passes Null and still opens.
TEST_P(AnalysisQueriesTest, SlowMoverLimitsAndAnOpenStart)
{
    auto window = open("TfrmQryXSZSTotal");
    data::DataSet& rows = window->dtsReport;
    ASSERT_GT(rows.recordCount(), 0);
    auto* sold = window->findChild<QLineEdit*>(QStringLiteral("suiEdtOutQuantity"));
    auto* stock = window->findChild<QLineEdit*>(QStringLiteral("suiEdtQuantity"));
    ASSERT_TRUE(sold && stock);
    // " 0 " with its blanks must pass as the number 0, while "1e" begins like a number but is
    // incomplete and must be refused just like "abc".
    const struct {
        const char* sold;
        const char* stock;
        const char* refused; // the caption named, none when the query runs
    } cases[] = {
        {"", "", nullptr},
        {"0", "", nullptr},
        {"", " 0 ", nullptr},
        {"abc", "", "实销数量小于"},
        {"", "1e", "库存数量大于"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.sold) + "/" + c.stock);
        // Runs with the texts the previous case left behind, to fix the rows and the condition
        // line that a refusal must not change. In the last case that text is still "abc", so this
        // press is itself refused; its message is dropped by the clear() before the real attempt.
        window->suiBtQuery->click();
        const QStringList before = column(rows, QStringLiteral("GoodsCode"));
        const QString explained = window->lblExplain->text();
        sold->setText(QString::fromLatin1(c.sold));
        stock->setText(QString::fromLatin1(c.stock));
        messages.clear();
        window->suiBtQuery->click();
        if (c.refused) {
            // Exactly one message, built from the caption of the edit at fault, so with two limits
            // on the panel the user can tell which one is meant.
            ASSERT_EQ(messages.count(), 1);
            EXPECT_EQ(messages.titles().front(), u("【") + u(c.refused) + u("】不是数字"));
            EXPECT_EQ(column(rows, QStringLiteral("GoodsCode")), before);
            EXPECT_EQ(window->lblExplain->text(), explained);
            continue;
        }
        EXPECT_EQ(messages.titles(), QStringList());
        const QHash<QString, QVariant> values = window->ParameterValues();
        // Pairs each parameter with the text typed for it. Null and 0 must stay distinct: null
        // means no limit, whereas 0 is a real limit that filters rows.
        for (const auto& [name, text] : {std::pair{"OutQuantity", c.sold}, std::pair{"Quantity", c.stock}}) {
            const QVariant bound = values.value(QString::fromLatin1(name));
            if (QString::fromLatin1(text).trimmed().isEmpty())
                EXPECT_TRUE(bound.isNull()) << name;
            else
                EXPECT_EQ(bound, QVariant(0.0)) << name;
        }
        // Limits of 0: only goods with no net sales, or only goods in stock.
        for (int row = 0; row < rows.recordCount(); ++row) {
            // Tests the first character, so the check applies where a limit was typed. The small
            // margin lets a net sale of exactly 0 pass, and a negative one from returns passes
            // too, while a sale of 1 fails.
            if (*c.sold) {
                EXPECT_LT(value(rows, row, "OutQuantity").toDouble(), 0.0 + 1e-9);
            }
            // Here the bound is strict: goods with a stock of exactly 0 must not be listed.
            if (*c.stock) {
                EXPECT_GT(value(rows, row, "Quantity").toDouble(), 0.0);
            }
        }
    }
    // Both limits are emptied first, as the last case left "1e" in the stock edit and any query
    // would be refused on it. The row count taken next is the baseline for the open start.
    sold->clear();
    stock->clear();
    window->suiBtQuery->click();
    const int withStart = rows.recordCount();
    window->dtBeginDate->clear();
    messages.clear();
    window->suiBtQuery->click();
    EXPECT_EQ(messages.titles(), QStringList());
    EXPECT_TRUE(window->ParameterValues().value(QStringLiteral("BeginDate")).isNull());
    // Dropping the lower bound can only widen the period, so the result may grow or stay as it was
    // but must not shrink.
    EXPECT_GE(rows.recordCount(), withStart);
}

// The price analyses stop on a date edit without a day, each with its own message, the rows kept;
// their footer shows the label alone.
TEST_P(AnalysisQueriesTest, PriceAnalysesAskForTheirDates)
{
    // The purchase window gives one shared message whichever date is missing, while the sales
    // window names the one that is. Each case opens its own window, so a date cleared in one
    // doesn't carry over to the next.
    const struct {
        const char* window;
        const char* cleared;
        const char* message;
    } cases[] = {
        {"TfrmQryCKJHCheckAlas", "dtBeginDate", "请选择开始日期和结束日期！"},
        {"TfrmQryCKJHCheckAlas", "dtEndDate", "请选择开始日期和结束日期！"},
        {"TfrmQryCKXSCheckAlas", "dtBeginDate", "请选择【开始日期】"},
        {"TfrmQryCKXSCheckAlas", "dtEndDate", "请选择【结束日期】"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.window) + " " + c.cleared);
        auto window = open(c.window);
        data::DataSet& rows = window->dtsReport;
        ASSERT_GT(rows.recordCount(), 0);
        EXPECT_EQ(window->declaration().sumFields, QStringList{QStringLiteral("GoodsCode")});
        EXPECT_FALSE(window->suitbAdd->isVisibleTo(window.get()));
        // Taken before the date is cleared. The refused query must leave exactly these goods in
        // this order.
        const QStringList before = column(rows, QStringLiteral("GoodsCode"));
        window->findChild<QDateEdit*>(QString::fromLatin1(c.cleared))->clear();
        messages.clear();
        window->suiBtQuery->click();
        EXPECT_EQ(messages.titles(), QStringList{u(c.message)});
        EXPECT_EQ(column(rows, QStringLiteral("GoodsCode")), before);
    }
}

// The panel's date edits are the documents': a date typed in any usual form runs the query on it
// (the rows those of that date set in the edit, the condition line naming it, the edit showing it);
// one they cannot read is refused with its message and runs nothing, the rows, the condition line
// and the edit as they were. By F5 and by the query button, in a where-mode and a params window.
TEST_P(AnalysisQueriesTest, TypedDatesRunTheQueryOrAreRefused)
{
    const QDate twentyFifth(2026, 11, 25);
    // The refused dates fail in different ways: "abc" is no date at all, "2026-11-31" and
    // "20261132" are well formed but November has 30 days, and "2026-11-3x" breaks off within the
    // day. An empty QDate marks them as refused.
    const struct {
        const char* window;
        const char* edit;
        const char* typed;
        QDate day; // invalid: refused
        bool click; // the query button, else F5
        int language;
    } cases[] = {
        {"TfrmQryCKXSClientTotal", "dtBeginDate", "2026-11-25", twentyFifth, false, LanguageChinese},
        {"TfrmQryCKXSClientTotal", "dtBeginDate", "2026/11/25", twentyFifth, false, LanguageChinese},
        {"TfrmQryCKXSClientTotal", "dtBeginDate", "20261125", twentyFifth, false, LanguageChinese},
        {"TfrmQryCKXSClientTotal", "dtBeginDate", "2026.11.25", twentyFifth, true, LanguageChinese},
        {"TfrmQryCKXSClientTotal", "dtEndDate", "2026/11/20", QDate(2026, 11, 20), false, LanguageChinese},
        {"TfrmQryCKXSClientTotal", "dtBeginDate", "abc", {}, false, LanguageChinese},
        {"TfrmQryCKXSClientTotal", "dtBeginDate", "2026-11-31", {}, true, LanguageChinese},
        {"TfrmQryCKXSClientTotal", "dtEndDate", "20261132", {}, false, LanguageEnglish},
        {"TfrmQryCKXSCheckAlas", "dtBeginDate", "2026/11/25", twentyFifth, false, LanguageChinese},
        {"TfrmQryCKXSCheckAlas", "dtEndDate", "2026-11-3x", {}, true, LanguageChinese},
    };
    // Every value of every row, so that two results compare whole.
    const auto values = [](data::DataSet& rows) {
        QStringList out;
        for (int row = 0; row < rows.recordCount(); ++row) {
            QStringList line;
            for (int field = 0; field < rows.fieldCount(); ++field)
                line << rows.valueAt(row, field).toString();
            out << line.join(QLatin1Char('|'));
        }
        return out;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.window) + " " + c.edit + " " + c.typed + (c.click ? " (button)" : " (F5)"));
        ScopedSessionLanguage screen(c.language);
        auto window = open(c.window);
        data::DataSet& rows = window->dtsReport;
        auto* edit = window->findChild<QDateEdit*>(QString::fromLatin1(c.edit));
        ASSERT_NE(edit, nullptr);
        // The whole month's rows serve twice: a refused date must leave them as they are, and an
        // accepted one must change them.
        const QStringList month = values(rows);
        ASSERT_FALSE(month.isEmpty());
        const QString explained = window->lblExplain->text();
        const QDate shown = edit->date();

        // Keyboard focus exists only in an active window. Without waiting for it, setFocus and the
        // later check of the focus widget would depend on timing.
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        edit->setFocus();
        // With the whole text selected, the typed characters replace the date instead of being
        // inserted into it.
        edit->selectAll();
        QTest::keyClicks(edit, QString::fromLatin1(c.typed));
        messages.clear();
        // Created after the typing and just before the trigger, so it counts only resets caused by
        // the query itself and none from opening the window.
        QSignalSpy opened(&rows, &data::DataSet::layoutReset);
        if (c.click)
            QTest::mouseClick(window->suiBtQuery, Qt::LeftButton);
        else
            QTest::keyClick(edit, Qt::Key_F5);

        if (!c.day.isValid()) {
            // The expected text is translated in the language set for this case, and the typed
            // text follows unchanged: "20261132" is quoted as the user entered it.
            EXPECT_EQ(messages.titles(), QStringList{Translate("日期格式不正确") + Translate("：") + QString::fromLatin1(c.typed)});
            if (c.language == LanguageEnglish) {
                EXPECT_FALSE(test::HasChinese(messages.titles().value(0)));
            }
            EXPECT_EQ(opened.count(), 0) << "no query ran";
            EXPECT_EQ(values(rows), month);
            EXPECT_EQ(window->lblExplain->text(), explained);
            EXPECT_EQ(edit->date(), shown);
            // This holds for the button cases too, where the mouse click goes to another widget:
            // the date edit must still have the focus afterwards so the user can correct it.
            EXPECT_EQ(QApplication::focusWidget(), edit) << "the window stays on the date";
            continue;
        }
        EXPECT_EQ(messages.titles(), QStringList());
        // Whatever form was typed, the edit ends up showing the ISO form: both "20261125" and
        // "2026.11.25" become "2026-11-25".
        EXPECT_EQ(edit->text(), c.day.toString(Qt::ISODate));
        EXPECT_TRUE(window->lblExplain->text().contains(c.day.toString(Qt::ISODate))) << window->lblExplain->text().toStdString();
        // A second window gets the same date through setDate, without typing. Equal results show
        // that typing leads to the same query as setting the date; comparing whole rows also
        // covers their order.
        auto reference = open(c.window);
        reference->findChild<QDateEdit*>(QString::fromLatin1(c.edit))->setDate(c.day);
        reference->suiBtQuery->click();
        EXPECT_EQ(values(rows), values(reference->dtsReport));
        // Without this, a query that ignored the date in both windows would still pass the
        // comparison above.
        EXPECT_NE(values(rows), month) << "the typed date narrows the month";
    }
}

// Picking a goods category shows its name and keeps the goods of the category and of those below it.
TEST_P(AnalysisQueriesTest, CategoriesKeepTheirGoodsByKey)
{
    // Takes the first category directly under the root. AutoCode works as a path in which a
    // child's code begins with its parent's, so a parent "01" would cover "0101", and a prefix
    // test is enough to recognise the goods below it.
    const QString food = demo->scalar(QStringLiteral("SELECT AutoCode FROM JBGoodsType WHERE ParentNo='0' ORDER BY AutoCode")).toString();
    ASSERT_FALSE(food.isEmpty());
    for (const char* className : {"TfrmQryCKGoodsTypeTotal", "TfrmQryCKXSGoodsTypeTotal"}) {
        SCOPED_TRACE(className);
        auto window = open(className);
        data::DataSet& rows = window->dtsReport;
        const int all = rows.recordCount();
        auto* edit = window->findChild<QLineEdit*>(QStringLiteral("suiEdtSupplier"));
        // The key is set directly in place of picking from a list, and the edit receives only the
        // name to be shown.
        window->strGoodsTypeNo = food;
        edit->setText(u("食品饮料"));
        window->suiBtQuery->click();
        EXPECT_EQ(messages.titles(), QStringList());
        for (const QString& code : column(rows, QStringLiteral("GoodsTypeCode"))) {
            // The rows carry the category's own code, not its path, so the path is looked up
            // before it can be compared with the chosen one.
            const QString path = demo->scalar(QStringLiteral("SELECT AutoCode FROM JBGoodsType WHERE GoodsTypeCode=?"), {code}).toString();
            EXPECT_TRUE(path.startsWith(food)) << code.toStdString();
        }
        // The edit still shows the category's name, but the key now matches no category. An empty
        // result shows that the key decides and the displayed name doesn't.
        window->strGoodsTypeNo = QStringLiteral("99999999");
        window->suiBtQuery->click();
        EXPECT_EQ(rows.recordCount(), 0);
        // The test empties the edit without resetting the key itself. An empty edit must be enough
        // to lift the filter and bring back the original number of rows.
        edit->clear();
        window->suiBtQuery->click();
        EXPECT_EQ(rows.recordCount(), all);
    }
}

// Without the cost-price right the cost and profit columns show "******" in every row.
TEST_P(AnalysisQueriesTest, CostColumnsAreMaskedWithoutTheCostRight)
{
    // The user is replaced before any window is opened, since the windows are to be opened and
    // read under this user's rights.
    form.SessionUser = {QStringLiteral("998"), QStringLiteral("nobody"), u("店员"), true};
    int masked = 0;
    for (const WindowCase& c : kWindows) {
        // The declaration is looked up without opening the window, so windows with no masked
        // column are passed over cheaply.
        const QueryDeclaration* d = reports::FindQueryDeclaration(QString::fromLatin1(c.className));
        if (d->maskedFields.isEmpty())
            continue;
        SCOPED_TRACE(c.className);
        ++masked;
        auto window = open(c.className);
        data::DataSet& rows = window->dtsReport;
        // With no rows the loop over the cells would check nothing, so an empty window counts as a
        // failure.
        ASSERT_GT(rows.recordCount(), 0);
        for (const QString& field : d->maskedFields)
            for (int row = 0; row < rows.recordCount(); ++row)
                EXPECT_EQ(rows.displayTextAt(row, rows.fieldIndex(field)), QStringLiteral("******")) << field.toStdString();
    }
    // Guards against the masks vanishing from the declarations: if most windows lost them, the
    // loop would skip those windows and the test would otherwise still pass.
    EXPECT_GE(masked, 7);
}

// Pictures of the gross-profit detail and of the gross profit per document over November, Chinese
// and English, nothing Chinese left on the English screen but the names people gave.
TEST_P(AnalysisQueriesTest, Screenshots)
{
    if (backend() != db::Backend::Sqlite)
        GTEST_SKIP() << "one engine is enough for pictures";
    const struct {
        const char* window;
        const char* file;
    } pictures[] = {{"TfrmQryXSMLDetail", "gross-profit-detail"}, {"TfrmQryXSMLOrderDetail", "order-gross-profit"}};
    for (const auto& picture : pictures) {
        // Two windows in two languages give four pictures, for instance gross-profit-detail-zh.png
        // and gross-profit-detail-en.png. The language is set inside the loop, before the window
        // opens, so each picture comes from a freshly opened window.
        for (const auto& [language, suffix] : {std::pair{LanguageChinese, "-zh.png"}, std::pair{LanguageEnglish, "-en.png"}}) {
            ScopedSessionLanguage screen(language);
            auto window = open(picture.window);
            window->resize(1600, 520);
            // Handles the pending layout and paint events, so the picture shows the window at its
            // new size.
            QCoreApplication::processEvents();
            if (language == LanguageEnglish) {
                data::DataSet& rows = window->dtsReport;
                // The Type column is checked through its displayed text in each row, apart from
                // the general search for Chinese words in the window that follows.
                for (int row = 0; row < rows.recordCount(); ++row)
                    EXPECT_FALSE(test::HasChinese(rows.displayTextAt(row, rows.fieldIndex(QStringLiteral("Type")))));
                EXPECT_EQ(chineseWords(*window), QStringList());
            }
            test::TakePicture(*window, QString::fromLatin1(picture.file) + QLatin1String(suffix));
        }
    }
}

// TEST_P only registers the test bodies. Without an instantiation for this fixture none of them
// would run; the database engine in use then decides, through backend(), whether the pictures are
// taken or skipped.
LUMORA_INSTANTIATE_BACKENDS(AnalysisQueriesTest);

} // namespace analysis_queries
