#include <gtest/gtest.h>

#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QToolButton>
#include <QValueAxis>

#include "framework/metadata/ModuleMetadata.h"
#include "framework/translation/SessionLanguage.h"
#include "framework/translation/Translate.h"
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
namespace customer_queries {

const char* const kMobile = "手机端用户";


// The client distributions: the lookup table each counts the clients by.
struct ChartCase {
    const char* className;
    const char* lookup;    // table, key column, name column
    const char* key;
    const char* name;
    const char* clientKey; // the client's column naming the lookup row
    const char* hidden;    // the tool buttons hidden besides the two panels
};
const ChartCase kCharts[] = {
    {"TfrmQryClientLevel", "JBClientLevel", "ClientLevelNo", "LevelName", "ClientLevelNo", "suitbAdd,bbtCC,bbtBB,bbtAA"},
    {"TfrmQryClientSource", "KHBSourece", "KHSoureceNo", "KHSoureceName", "KHSoureceNo", "suitbAdd,bbtCC,bbtAA"},
    {"TfrmQryClientKind", "KHBClientKind", "ClientKindNo", "ClientKindName", "ClientKindNo", "suitbAdd,bbtCC,bbtAA"},
    {"TfrmQryClientIndustry", "KHBIndustry", "IndustryNo", "IndustryName", "IndustryNo", "suitbAdd,bbtCC,bbtAA"},
    {"TfrmQryClientStatus", "KHBStatus", "KHStatusNo", "KHStatusNAme", "KHStatusNo", "suitbAdd,bbtCC,bbtAA"},
};

// Every window of the customer analyses, the message list and the mobile summaries.
const char* const kWindows[] = {
    "TfrmQryClientLevel",        "TfrmQryClientSource",      "TfrmQryClientKind",      "TfrmQryClientIndustry", "TfrmQryClientStatus",
    "TfrmQryClientChanceDetail", "TfrmQryClientChanceTotal", "TfrmQryClientInterview", "TfrmQryClientLinkDetail",
    "TfrmQryClientLinkTotal",    "TfrmQryOAMSG",             "TfrmMBQryJHTotal",       "TfrmQryMBSaleTotal",
};

class CustomerQueriesTest : public test::DemoQueryTest<> {
protected:
    void SetUp() override
    {
        DemoQueryTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The four client lookups of the keys the demonstration clients name, whatever default rows the
        // account set comes with.
        const struct {
            const char* table;
            const char* columns;
            QList<const char*> names;
        } lookups[] = {
            {"KHBSourece", "KHSoureceNo, KHSoureceCode, KHSoureceName", {"电话营销", "网络推广", "客户介绍", "展会", "主动上门"}},
            {"KHBStatus", "KHStatusNo, KHStatusCode, KHStatusNAme", {"潜在客户", "意向客户", "成交客户", "流失客户"}},
            {"KHBClientKind", "ClientKindNo, ClientKindName", {"批发客户", "零售客户", "企业客户", "机关事业单位"}},
            {"KHBIndustry", "IndustryNo, IndustryName", {"零售业", "批发业", "制造业", "教育", "物流运输", "信息技术"}},
        };
        for (const auto& lookup : lookups) {
            const QString columns = QString::fromLatin1(lookup.columns);
            demo->execute(QStringLiteral("DELETE FROM %1").arg(QLatin1String(lookup.table)));
            for (int at = 0; at < lookup.names.size(); ++at) {
                const QString key = QStringLiteral("11110000%1").arg(at + 1, 2, 10, QLatin1Char('0'));
                QVariantList values{key};
                if (columns.count(QLatin1Char(',')) == 2)
                    values << QStringLiteral("%1").arg(at + 1, 2, 10, QLatin1Char('0'));
                values << u(lookup.names.at(at));
                demo->execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                  .arg(QLatin1String(lookup.table), columns, QStringList(values.size(), QStringLiteral("?")).join(QLatin1Char(','))),
                              values);
            }
        }
        // Messages of the month and of the month before, from the administrator to the two clerks.
        const char* sent[][3] = {{"002", "2026-11-03 08:30:00", "盘点通知"}, {"003", "2026-11-20 16:00:00", "月底结账"}, {"002", "2026-10-28 09:00:00", "十月例会"}};
        for (const auto& message : sent)
            demo->execute(QStringLiteral("INSERT INTO FZOAInfo (SendOperaterID, ReceiveOperaterID, SendTime, SendSubject, SendMsg, Flag) "
                                         "VALUES ('001', ?, ?, ?, ?, 0)"),
                          {QString::fromLatin1(message[0]), QString::fromLatin1(message[1]), u(message[2]), u(message[2])});
    }
    QStringList strings(const QString& sql, const QVariantList& values = {})
    {
        QStringList out;
        QSqlQuery rows = demo->exec(sql, values);
        while (rows.next())
            out << rows.value(0).toString();
        return out;
    }
};

// Each window opens on November with rows; its label, sums, keys, masks, drill fields and translated
// columns are columns of its result in any case; each panel control with a value of the rows runs and
// keeps that value's rows; a window without a drill shows neither 明细 nor 单据; captions have English.
TEST_P(CustomerQueriesTest, EachWindowOpensAndEachControlRuns)
{
    for (const char* className : kWindows) {
        SCOPED_TRACE(className);
        auto window = open(className);
        ASSERT_NE(window, nullptr);
        const QueryDeclaration& d = window->declaration();
        data::DataSet& rows = window->dtsReport;
        ASSERT_TRUE(rows.isActive());
        EXPECT_EQ(messages.titles(), QStringList());
        EXPECT_GT(rows.recordCount(), 0);

        QStringList fields = d.sumFields + d.maskedFields;
        for (const reports::QueryDrillKey& key : d.drill.keys)
            fields << key.field;
        for (const reports::QueryDrillRowValue& value : d.drill.rowValues)
            fields << value.field;
        for (const reports::QueryAfterOpenStep& step : d.afterOpen)
            fields << step.columns.split(QLatin1Char(','));
        if (!d.chartX.isEmpty())
            fields << d.chartX << d.chartY;
        expectColumns(rows, fields);
        EXPECT_EQ(window->tbB->isVisibleTo(window.get()), d.drill.rule == QueryDrill::Rule::Query || !d.chartX.isEmpty());
        EXPECT_FALSE(window->tbC->isVisibleTo(window.get()));

        for (const reports::QueryPanelControl& control : d.panel) {
            SCOPED_TRACE(control.name.toStdString());
            if (control.tag == 31 || control.tag == 32)
                continue;
            auto* edit = window->findChild<QLineEdit*>(control.name);
            ASSERT_NE(edit, nullptr);
            // The message list shows its two user columns under names of their own.
            const QHash<QString, QString> shownAs{{QStringLiteral("b.UserName"), QStringLiteral("SendUserName")},
                                                  {QStringLiteral("c.UserNAme"), QStringLiteral("ReceiveUserName")}};
            const QString field = shownAs.value(control.hint, control.hint.section(QLatin1Char('.'), -1));
            ASSERT_NE(rows.findField(field), nullptr) << field.toStdString();
            const QString sample = rows.valueAt(0, rows.fieldIndex(field)).toString();
            ASSERT_FALSE(sample.isEmpty());
            edit->setText(sample);
            window->suiBtQuery->click();
            EXPECT_EQ(messages.titles(), QStringList()) << sample.toStdString();
            EXPECT_GT(rows.recordCount(), 0) << sample.toStdString();
            edit->clear();
            window->suiBtQuery->click();
        }
        for (const grid::ColumnSpec& shown : window->dbgReportModel->columns())
            for (const QString& level : shown.caption.split(QLatin1Char('|')))
                EXPECT_FALSE(test::HasChinese(TranslatePhrase(level, LanguageEnglish))) << level.toStdString();
        EXPECT_FALSE(test::HasChinese(TranslatePhrase(d.caption, LanguageEnglish)));
        for (const reports::QueryPanelControl& control : d.panel)
            EXPECT_FALSE(test::HasChinese(TranslatePhrase(control.caption, LanguageEnglish))) << control.caption.toStdString();
    }
}

// Each distribution counts the clients of every row of its lookup table, counted here client by
// client; its bars carry the same figures and the footer their sum. The windows take no
// condition: the panels and the listed buttons are hidden, and a refresh shows the same figures.
TEST_P(CustomerQueriesTest, ChartsCountTheClientsPerLookupRow)
{
    for (const ChartCase& c : kCharts) {
        SCOPED_TRACE(c.className);
        QHash<QString, QString> names;
        QSqlQuery lookup = demo->exec(QStringLiteral("SELECT %1, %2 FROM %3").arg(QLatin1String(c.key), QLatin1String(c.name), QLatin1String(c.lookup)));
        while (lookup.next())
            names.insert(lookup.value(0).toString(), lookup.value(1).toString());
        QHash<QString, int> expected;
        for (const QString& name : names)
            expected.insert(name, 0);
        int counted = 0;
        for (const QString& key : strings(QStringLiteral("SELECT %1 FROM JBClient").arg(QLatin1String(c.clientKey)))) {
            if (names.contains(key)) {
                ++expected[names.value(key)];
                ++counted;
            }
        }
        ASSERT_GT(counted, 0) << "the demonstration clients carry the lookup";

        auto window = open(c.className);
        const QueryDeclaration& d = window->declaration();
        data::DataSet& rows = window->dtsReport;
        EXPECT_EQ(rows.recordCount(), expected.size());
        QHash<QString, int> shown;
        for (int row = 0; row < rows.recordCount(); ++row)
            shown.insert(rows.valueAt(row, rows.fieldIndex(d.chartX)).toString(), rows.valueAt(row, rows.fieldIndex(d.chartY)).toInt());
        EXPECT_EQ(shown, expected);
        QHash<QString, int> bars;
        for (QBarSet* set : window->Series2->barSets())
            bars.insert(set->label(), int(set->at(0)));
        EXPECT_EQ(bars, expected);
        // The bars stand on a value axis from zero that holds the highest of them.
        const QList<QAbstractAxis*> axes = window->DBChart2->chart()->axes(Qt::Vertical);
        ASSERT_EQ(axes.size(), 1);
        auto* axis = qobject_cast<QValueAxis*>(axes.first());
        ASSERT_NE(axis, nullptr);
        EXPECT_EQ(axis->min(), 0.0);
        for (const int qty : std::as_const(expected))
            EXPECT_GE(axis->max(), qty);
        EXPECT_EQ(window->dbgReportModel->footerText(window->dbgReportModel->columnOfField(QStringLiteral("Qty"))).toInt(), counted);

        for (const char* panel : {"pnlSimpleQuery", "pnlQueryExplain"})
            EXPECT_FALSE(window->findChild<QWidget*>(QString::fromLatin1(panel))->isVisibleTo(window.get())) << panel;
        QStringList hidden;
        for (QToolButton* button : {window->suitbAdd, window->bbtCC, window->bbtBB, window->bbtAA})
            if (!button->isVisibleTo(window.get()))
                hidden << button->objectName();
        EXPECT_EQ(hidden.join(QLatin1Char(',')), QLatin1String(c.hidden));
        EXPECT_EQ(window->tbB->text(), u("隐藏网格"));
        window->bOtherBExecute();
        EXPECT_EQ(rows.recordCount(), expected.size());
        EXPECT_EQ(messages.titles(), QStringList());
    }
}

// The opportunity and follow-up summaries drill to their detail on the row's key alone, the row's
// client code and name in the detail's client edits; the summaries' figures equal the detail's.
TEST_P(CustomerQueriesTest, CustomerSummariesDrillWithTheClientInTheEdits)
{
    const struct {
        const char* summary;
        const char* detail;
        const char* key;        // the detail's column of the summary row's key
        const char* agreedSum;  // summed alike in both, or counted: the detail's rows
    } cases[] = {
        {"TfrmQryClientChanceTotal", "TfrmQryClientChanceDetail", "SaleChanceNo", "DiffAmount"},
        {"TfrmQryClientLinkTotal", "TfrmQryClientLinkDetail", "ClientCode", "LinkQty"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.summary);
        auto summary = open(c.summary);
        auto detail = open(c.detail);
        data::DataSet& rows = summary->dtsReport;
        ASSERT_GT(rows.recordCount(), 0);
        const QString agreed = QString::fromLatin1(c.agreedSum);
        const bool counted = agreed == QLatin1String("LinkQty");
        if (counted)
            EXPECT_EQ(total(rows, agreed).toDouble(), detail->dtsReport.recordCount());
        else
            EXPECT_EQ(total(rows, agreed), total(detail->dtsReport, agreed));

        for (int row = 0; row < rows.recordCount(); ++row) {
            rows.setRecNo(row);
            const QString key = rows.value(QString::fromLatin1(c.key)).toString();
            summary->ViewDetail(1);
            ASSERT_NE(launcher.query, nullptr);
            EXPECT_EQ(launcher.query->declaration().className, QLatin1String(c.detail));
            EXPECT_EQ(launcher.query->parent(), summary.get());
            data::DataSet& drilled = launcher.query->dtsReport;
            ASSERT_GT(drilled.recordCount(), 0);
            EXPECT_EQ(column(drilled, QString::fromLatin1(c.key)), QStringList(drilled.recordCount(), key));
            EXPECT_EQ(launcher.query->findChild<QLineEdit*>(QStringLiteral("suiEdtClientCode"))->text(), rows.value(QStringLiteral("ClientCode")).toString());
            EXPECT_EQ(launcher.query->findChild<QLineEdit*>(QStringLiteral("suiEdtClientName"))->text(), rows.value(QStringLiteral("ClientName")).toString());
            if (counted)
                EXPECT_EQ(rows.value(agreed).toInt(), drilled.recordCount());
            else
                EXPECT_EQ(total(drilled, agreed), Currency::fromVariant(rows.value(agreed)));
        }
        EXPECT_EQ(messages.titles(), QStringList());
    }
}

// The mobile summaries list the mobile client's documents alone, whatever the panel holds (the
// desktop's documents of the same partner and month stay out); a row drills to the lines of that
// one document, the dates and the partner handed over, the fixed condition not part of the handed
// condition.
TEST_P(CustomerQueriesTest, MobileSummariesListTheMobileDocumentsAlone)
{
    const struct {
        const char* summary;
        const char* detail;
        const char* table;
        const char* partnerEdit;
        const char* partnerName;
    } cases[] = {
        {"TfrmMBQryJHTotal", "TfrmQryCKJHCheckDetail", "CKJHCheck", "suiEdtSupplier", "SupplierName"},
        {"TfrmQryMBSaleTotal", "TfrmQryCKXSCheckDetail", "CKXSCheck", "suiEdtClient", "ClientName"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.summary);
        const QString table = QString::fromLatin1(c.table);
        const QString period = QStringLiteral("SUBSTR(OrderDate,1,10) BETWEEN '%1' AND '%2'").arg(kFirst, kLast);
        const QStringList mobile = strings(QStringLiteral("SELECT OrderNo FROM %1 WHERE Operator=? AND %2 ORDER BY OrderNo").arg(table, period), {u(kMobile)});
        ASSERT_GE(mobile.size(), 2);
        ASSERT_GT(demo->scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE Operator<>? AND %2").arg(table, period), {u(kMobile)}).toInt(), 0);

        auto summary = open(c.summary);
        data::DataSet& rows = summary->dtsReport;
        const auto listed = [&] {
            QStringList numbers = column(rows, QStringLiteral("OrderNo"));
            std::sort(numbers.begin(), numbers.end());
            return numbers;
        };
        EXPECT_EQ(listed(), mobile);
        EXPECT_EQ(column(rows, QStringLiteral("Operator")), QStringList(rows.recordCount(), u(kMobile)));
        // The partner of the desktop's documents too, and the advanced query's conditions.
        auto* partner = summary->findChild<QLineEdit*>(QString::fromLatin1(c.partnerEdit));
        partner->setText(rows.valueAt(0, rows.fieldIndex(QString::fromLatin1(c.partnerName))).toString());
        summary->suiBtQuery->click();
        EXPECT_EQ(listed(), mobile);
        summary->strQuerystr = QStringLiteral(" 1=1 ");
        summary->QueryData();
        EXPECT_EQ(listed(), mobile);
        summary->suiBtQuery->click();

        const int at = int(column(rows, QStringLiteral("OrderNo")).indexOf(mobile.first()));
        rows.setRecNo(at);
        summary->ViewDetail(1);
        ASSERT_NE(launcher.query, nullptr);
        EXPECT_EQ(launcher.query->declaration().className, QLatin1String(c.detail));
        EXPECT_FALSE(launcher.query->strQuerystr.contains(u(kMobile)));
        data::DataSet& lines = launcher.query->dtsReport;
        EXPECT_EQ(lines.recordCount(),
                  demo->scalar(QStringLiteral("SELECT COUNT(*) FROM %1Detail WHERE OrderNo=?").arg(table), {mobile.first()}).toInt());
        EXPECT_EQ(column(lines, QStringLiteral("OrderNo")), QStringList(lines.recordCount(), mobile.first()));
        EXPECT_EQ(launcher.query->dtBeginDate->text(), kFirst);
        EXPECT_EQ(launcher.query->dtEndDate->text(), kLast);
        EXPECT_EQ(launcher.query->findChild<QLineEdit*>(QString::fromLatin1(c.partnerEdit))->text(), partner->text());
        EXPECT_EQ(total(lines, QStringLiteral("Amount")), Currency::fromVariant(rows.value(QStringLiteral("Amount"))));
        EXPECT_EQ(messages.titles(), QStringList());
    }
}

// Without the cost-price right the cost of the mobile sales summary shows "******" in every row.
TEST_P(CustomerQueriesTest, MobileSalesCostIsMaskedWithoutTheCostRight)
{
    for (const bool allowed : {true, false}) {
        SCOPED_TRACE(allowed);
        if (!allowed)
            form.SessionUser = {QStringLiteral("998"), QStringLiteral("nobody"), u("店员"), true};
        auto window = open("TfrmQryMBSaleTotal");
        data::DataSet& rows = window->dtsReport;
        ASSERT_GT(rows.recordCount(), 0);
        for (int row = 0; row < rows.recordCount(); ++row)
            EXPECT_EQ(rows.displayTextAt(row, rows.fieldIndex(QStringLiteral("CKAmount"))) == QLatin1String("******"), !allowed);
    }
}

// The message list opens on the messages sent this month, newest first, without a footer; its date
// edits carry their own captions, and a wider period brings last month's.
TEST_P(CustomerQueriesTest, MessagesOpenOnThisMonthWithoutFooter)
{
    const QStringList november =
        strings(QStringLiteral("SELECT SendSubject FROM FZOAInfo WHERE SUBSTR(SendTime,1,10) BETWEEN ? AND ? ORDER BY SendTime DESC"), {kFirst, kLast});
    ASSERT_GE(november.size(), 2);
    auto window = open("TfrmQryOAMSG");
    data::DataSet& rows = window->dtsReport;
    EXPECT_EQ(column(rows, QStringLiteral("SendSubject")), november);
    EXPECT_FALSE(window->dbgReport->footerVisible());
    EXPECT_EQ(window->dtBeginDate->text(), kFirst);
    QStringList captions;
    for (QLabel* label : window->pnlSimpleQuery->findChildren<QLabel*>())
        captions << label->text();
    EXPECT_TRUE(captions.contains(u("发送开始日期")) && captions.contains(u("发送结束日期"))) << captions.join(u'|').toStdString();

    window->dtBeginDate->setDate(day(QStringLiteral("2026-10-01")));
    window->suiBtQuery->click();
    const QStringList twoMonths = strings(
        QStringLiteral("SELECT SendSubject FROM FZOAInfo WHERE SUBSTR(SendTime,1,10) BETWEEN '2026-10-01' AND ? ORDER BY SendTime DESC"), {kLast});
    EXPECT_GT(twoMonths.size(), november.size());
    EXPECT_EQ(column(rows, QStringLiteral("SendSubject")), twoMonths);
    EXPECT_EQ(messages.titles(), QStringList());
}

// Pictures of the client-level chart, Chinese and English; the English screen's widgets hold no Chinese.
TEST_P(CustomerQueriesTest, Screenshots)
{
    if (backend() != db::Backend::Sqlite)
        GTEST_SKIP() << "one engine is enough for pictures";
    for (const auto& [language, suffix] : {std::pair{LanguageChinese, "-zh.png"}, std::pair{LanguageEnglish, "-en.png"}}) {
        ScopedSessionLanguage screen(language);
        auto window = open("TfrmQryClientLevel");
        window->resize(1100, 700);
        QCoreApplication::processEvents();
        if (language == LanguageEnglish) {
            // No Chinese word; the condition strip keeps its full-width brackets in either language.
            EXPECT_EQ(chineseWords(*window), QStringList());
        }
        test::TakePicture(*window, QStringLiteral("client-level-chart") + QLatin1String(suffix));
    }
}

LUMORA_INSTANTIATE_BACKENDS(CustomerQueriesTest);

} // namespace customer_queries
