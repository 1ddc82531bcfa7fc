#include <gtest/gtest.h>

#include <algorithm>

#include <QLocale>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QToolButton>

#include "backoffice/retail/tickets/PosFrontEnd.h"
#include "framework/translation/SessionLanguage.h"
#include "framework/translation/Translate.h"
#include "framework/windows/WindowLauncher.h"
#include "platform/core/Currency.h"
#include "platform/db/Connection.h"
#include "reports/base/PanelConditions.h"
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
namespace retail_queries {

const char* const kWindows[] = {
    "TfrmQryQTXSGoodsDetail", "TfrmQryQTXSCashierDetail",  "TfrmQryQTXSGoodsTotal",   "TfrmQryQTXSCashierTotal",
    "TfrmQryQTXSEmployeeDetail", "TfrmQryQTXSEmployeeTotal", "TfrmQryQTXSShopTemDetail", "TfrmQryQTXSShopTemTotal",
    "TfrmQryCardsDetail",     "TfrmQryQTCardTotal",        "TfrmQryCardsTotal",       "TfrmQryQTOverTotal",
    "TfrmQryShopSaleT",       "TfrmQryQTDay",              "TfrmQryLayBy",            "TfrmQryQTAddCardPoint",
};

// A summary and its detail over the same tickets: their common sums agree over one period.
const struct {
    const char* summary;
    const char* detail;
} kAgreements[] = {
    {"TfrmQryQTXSGoodsTotal", "TfrmQryQTXSGoodsDetail"},       {"TfrmQryQTXSCashierTotal", "TfrmQryQTXSCashierDetail"},
    {"TfrmQryQTXSEmployeeTotal", "TfrmQryQTXSEmployeeDetail"}, {"TfrmQryQTXSShopTemTotal", "TfrmQryQTXSShopTemDetail"},
    {"TfrmQryQTCardTotal", "TfrmQryCardsDetail"},              {"TfrmQryShopSaleT", "TfrmQryQTXSCashierDetail"},
    {"TfrmQryQTDay", "TfrmQryQTXSGoodsDetail"},
};

// The demonstration set with a small retail week written as the front end writes it: two shops, a
// counter group of one assistant, two cashiers, a member card with point changes, tickets with and
// without assistant and card (a discount, a return, a lay-by), withdrawals, and a ticket of October
// that no November figure may count.
class RetailQueriesTest : public test::DemoQueryTest<> {
protected:
    void SetUp() override
    {
        DemoQueryTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        if (ownWeek)
            writeRetailWeek();
    }

    void writeRetailWeek()
    {
        db::Connection& c = *demo;
        store = c.scalar(QStringLiteral("SELECT MIN(StoreNo) FROM JBStore")).toString();
        // Two goods of different top categories (a category's key begins with its parent's).
        QStringList tops;
        QSqlQuery topRows = c.exec(QStringLiteral("SELECT AutoCode FROM JBGoodsType WHERE ParentNo='0' ORDER BY AutoCode"));
        while (topRows.next())
            tops << topRows.value(0).toString();
        const auto topOf = [&](const QString& key) {
            for (const QString& top : tops)
                if (key.startsWith(top))
                    return top;
            return QString();
        };
        QSqlQuery goodsRows = c.exec(QStringLiteral("SELECT g.GoodsNo, t.AutoCode FROM JBGoods g JOIN JBGoodsType t ON t.GoodsTypeNo=g.GoodsTypeNo "
                                                    "ORDER BY g.GoodsCode"));
        while (goodsRows.next() && goods.size() < 2)
            if (goods.isEmpty() || topOf(goodsRows.value(1).toString()) != categories.first()) {
                goods << goodsRows.value(0).toString();
                categories << topOf(goodsRows.value(1).toString());
            }
        ASSERT_EQ(goods.size(), 2);
        // The set holds the goods that marks a lay-by, as the main window adds it to every set.
        const QString layByGoods = c.scalar(QStringLiteral("SELECT GoodsNo FROM JBGoods WHERE GoodsCode='LayBy001'")).toString();
        ASSERT_FALSE(layByGoods.isEmpty());
        c.execute(QStringLiteral("INSERT INTO QTShop (ShopNo, ShopCode, ShopNAme, StoreNo, TaxRate) VALUES ('RQS1', 'S1', ?, ?, 0), "
                                 "('RQS2', 'S2', ?, ?, 13)"),
                  {u("东门店"), store, u("西门店"), store});
        c.execute(QStringLiteral("INSERT INTO QTShopTem (ShopTemNo, ShopTemCode, ShopTemName, ShopNo) VALUES ('RQT1', 'T1', ?, 'RQS1')"),
                  {u("食品柜")});
        c.execute(QStringLiteral("INSERT INTO QTCashier (CashierNo, CashierCode, CashierName, ShopNo) VALUES ('RQC1', 'C1', ?, 'RQS1'), "
                                 "('RQC2', 'C2', ?, 'RQS2')"),
                  {u("王收银"), u("李收银")});
        guide = c.scalar(QStringLiteral("SELECT MIN(EmployeeNo) FROM JBEmployee")).toString();
        c.execute(QStringLiteral("UPDATE JBEmployee SET ShopTemNo='RQT1' WHERE EmployeeNo=?"), {guide});
        c.execute(QStringLiteral("INSERT INTO QTCards (CardNo, CardsCode, HolderNAme, CardType, SalesType, Amount) VALUES "
                                 "('RQK1', 'K1', ?, ?, ?, 500), ('RQK2', 'K2', ?, ?, ?, 0)"),
                  {u("赵会员"), u("储值卡"), u("会员价消费"), u("钱会员"), u("普通会员卡"), u("累计积分折扣")});

        retail::PosFrontEnd pos(c);
        const auto ticket = [&](const char* number, int day, const char* shop, const char* cashier, bool withGuide, const char* card,
                                QList<retail::PosTicketLine> lines) {
            retail::PosTicket t;
            t.orderNo = QString::fromLatin1(number);
            t.orderDate = QDateTime(QDate(2026, day > 0 ? 11 : 10, day > 0 ? day : 30), QTime(10, 30));
            t.storeNo = store;
            t.shopNo = QString::fromLatin1(shop);
            t.cashierNo = QString::fromLatin1(cashier);
            t.employeeNo = withGuide ? guide : QString();
            t.cardCode = QString::fromLatin1(card);
            t.lines = std::move(lines);
            return t;
        };
        const auto line = [&](int which, double quantity, double price, QVariant discount = {}) {
            return retail::PosTicketLine{goods[which], quantity, price, std::move(discount), {}, 0, {}};
        };
        pos.WriteTicket(ticket("RQ-001", 3, "RQS1", "RQC1", true, "", {line(0, 2, 10.5), line(1, 1, 8, 80.0)}));
        retail::PosTicket byCard = ticket("RQ-002", 4, "RQS1", "RQC1", true, "K1", {line(0, 3, 10.5)});
        byCard.cardAmount = Currency::fromDouble(31.5);
        pos.WriteTicket(byCard);
        retail::PosTicket rounded = ticket("RQ-003", 5, "RQS2", "RQC2", false, "", {line(1, 5, 9.99)});
        rounded.adjustAmount = Currency::fromDouble(0.95);
        rounded.bankCardAmount = Currency::fromDouble(20);
        pos.WriteTicket(rounded);
        pos.WriteTicket(ticket("RQ-004", 6, "RQS2", "RQC2", true, "K1", {line(0, -1, 10.5)}));
        retail::PosTicket layBy = ticket("RQ-005", 7, "RQS1", "RQC1", false, "", {line(1, 10, 12), {layByGoods, 0, 0, {}, {}, 0, {}}});
        layBy.cashAmount = Currency::fromDouble(30);
        layBy.card1Amount = Currency::fromDouble(10);
        pos.WriteTicket(layBy);
        pos.WriteTicket(ticket("RQ-900", 0, "RQS1", "RQC1", true, "K1", {line(0, 100, 1)}));

        for (const auto& [number, cashier, day, amount] :
             {std::tuple{"RQW1", "RQC1", 3, 100.0}, std::tuple{"RQW2", "RQC1", 5, 50.0}, std::tuple{"RQW3", "RQC2", 5, 70.0}}) {
            retail::PosShift shift;
            shift.orderNo = QString::fromLatin1(number);
            shift.shopNo = QStringLiteral("RQS1");
            shift.cashierNo = QString::fromLatin1(cashier);
            // The shift opened in October ends in November: the time taken out counts.
            shift.onTime = QDateTime(QDate(2026, 10, 31), QTime(20, 0));
            shift.overTime = QDateTime(QDate(2026, 11, day), QTime(21, 0));
            shift.getAmount = Currency::fromDouble(amount);
            pos.WriteShift(shift);
        }
        for (const auto& [number, card, point, day] : {std::tuple{"RQP1", "K1", 120.0, 3}, std::tuple{"RQP2", "K1", -20.5, 4},
                                                       std::tuple{"RQP3", "K2", 15.0, 6}, std::tuple{"RQP4", "K2", 5.0, -1}})
            pos.WriteCardPoint({QString::fromLatin1(number), QString::fromLatin1(card), point,
                                QDateTime(QDate(2026, day > 0 ? 11 : 10, day > 0 ? day : 1), QTime(12, 0)), QStringLiteral("RQC1"), {}});
    }

    // A figure per key from a statement of two columns.
    QHash<QString, Currency> byKey(const QString& sql)
    {
        QHash<QString, Currency> out;
        QSqlQuery rows = demo->exec(sql, {kFirst, kLast});
        while (rows.next())
            out.insert(rows.value(0).toString(), Currency::fromVariant(rows.value(1)));
        return out;
    }
    using DemoQueryTest::byKey;

    // A summary's sums over November equal its detail's; a summary that drills opens the detail on
    // the row's key alone, the period and the row's values in its edits, its sums equal to the row's.
    void expectSummariesAgreeWithTheirDetails()
    {
        for (const auto& a : kAgreements) {
            SCOPED_TRACE(a.summary);
            auto summary = open(a.summary);
            auto detail = open(a.detail);
            const QStringList compared = expectSumsAgree(*summary, *detail);
            EXPECT_FALSE(compared.isEmpty());
            const QueryDrill& drill = summary->declaration().drill;
            if (drill.rule != QueryDrill::Rule::Query)
                continue;
            EXPECT_EQ(drill.targets.front().className, QLatin1String(a.detail));
            data::DataSet& rows = summary->dtsReport;
            for (int row = 0; row < rows.recordCount(); ++row) {
                rows.setRecNo(row);
                ASSERT_NO_FATAL_FAILURE(expectCurrentRowDrills(*summary, compared));
                EXPECT_EQ(launcher.query->dtEndDate->text(), kLast);
            }
            EXPECT_EQ(messages.titles(), QStringList());
        }
    }

    bool ownWeek = true;
    QString store;
    QString guide;
    QStringList goods;
    QStringList categories; // the top category of each goods item
};

// Each window opens on November with rows; its label, sums, keys, drill fields and translated
// columns are columns of its result in any case; each panel control with a value of the rows runs and
// keeps rows; a window without a drill opens nothing and shows neither 明细 nor 单据; every caption has
// English.
TEST_P(RetailQueriesTest, EachWindowOpensAndEachControlRuns)
{
    for (const char* className : kWindows) {
        SCOPED_TRACE(className);
        auto window = open(className);
        ASSERT_NE(window, nullptr);
        const QueryDeclaration& d = window->declaration();
        data::DataSet& rows = window->dtsReport;
        if (window->dtBeginDate && d.period != reports::QueryPeriod::ThisMonth) {
            window->dtBeginDate->setDate(day(kFirst));
            window->dtEndDate->setDate(day(kLast));
            window->suiBtQuery->click();
        }
        ASSERT_TRUE(rows.isActive());
        EXPECT_EQ(messages.titles(), QStringList());
        EXPECT_GT(rows.recordCount(), 0);

        QStringList fields = d.sumFields;
        for (const reports::QueryDrillKey& key : d.drill.keys)
            fields << key.field << key.column;
        for (const reports::QueryDrillRowValue& value : d.drill.rowValues)
            fields << value.field;
        if (d.drill.rule == QueryDrill::Rule::Document)
            fields << d.drill.numberField;
        for (const reports::QueryAfterOpenStep& step : d.afterOpen)
            fields << step.columns.split(QLatin1Char(','));
        expectColumns(rows, fields);
        if (d.drill.rule == QueryDrill::Rule::None) {
            window->ViewDetail(1);
            window->ViewDetail(2);
            EXPECT_EQ(launcher.query, nullptr);
            EXPECT_EQ(launcher.documents, QStringList());
            EXPECT_FALSE(window->tbB->isVisibleTo(window.get()));
            EXPECT_FALSE(window->tbC->isVisibleTo(window.get()));
        }

        for (const reports::QueryPanelControl& control : d.panel) {
            SCOPED_TRACE(control.name.toStdString());
            if (control.name == QLatin1String("dtBeginDate") || control.name == QLatin1String("dtEndDate"))
                continue;
            auto* edit = window->findChild<QLineEdit*>(control.name);
            ASSERT_NE(edit, nullptr);
            const QString name = control.hint.section(QLatin1Char('.'), -1);
            QString sample = QStringLiteral("X");
            if (rows.findField(name))
                for (int row = 0; row < rows.recordCount() && sample == QLatin1String("X"); ++row)
                    if (!rows.valueAt(row, rows.fieldIndex(name)).toString().isEmpty())
                        sample = rows.valueAt(row, rows.fieldIndex(name)).toString();
            edit->setText(sample);
            window->suiBtQuery->click();
            EXPECT_EQ(messages.titles(), QStringList()) << sample.toStdString();
            EXPECT_TRUE(rows.isActive());
            if (sample != QLatin1String("X")) {
                EXPECT_GT(rows.recordCount(), 0) << sample.toStdString();
            }
            edit->clear();
            window->suiBtQuery->click();
        }
        for (const grid::ColumnSpec& shown : window->dbgReportModel->columns())
            for (const QString& level : shown.caption.split(QLatin1Char('|')))
                EXPECT_FALSE(test::HasChinese(TranslatePhrase(level, LanguageEnglish))) << level.toStdString();
        for (const reports::QueryPanelControl& control : d.panel)
            EXPECT_FALSE(test::HasChinese(TranslatePhrase(control.label.isEmpty() ? control.caption : control.label, LanguageEnglish)));
        EXPECT_FALSE(test::HasChinese(TranslatePhrase(d.caption, LanguageEnglish)));
    }
}

// Over the test's week and the demonstration week together.
TEST_P(RetailQueriesTest, SummariesAgreeWithTheirDetails)
{
    expectSummariesAgreeWithTheirDetails();
}

// The five details open the row's ticket in the ticket window; the withdrawals, shops, categories,
// lay-bys, points and point changes drill nowhere.
TEST_P(RetailQueriesTest, DetailsOpenTheirTicket)
{
    int drilling = 0;
    for (const char* className : kWindows) {
        auto window = open(className);
        const QueryDeclaration& d = window->declaration();
        if (d.drill.rule != QueryDrill::Rule::Document)
            continue;
        SCOPED_TRACE(className);
        ++drilling;
        EXPECT_EQ(d.viewFormType, 2);
        data::DataSet& rows = window->dtsReport;
        ASSERT_GT(rows.recordCount(), 0);
        rows.setRecNo(rows.recordCount() - 1);
        launcher.documents.clear();
        window->ViewDetail(2);
        EXPECT_EQ(launcher.documents, QStringList(QStringLiteral("TfrmQTSaleOrder/") + rows.value(QStringLiteral("OrderNo")).toString()));
    }
    EXPECT_EQ(drilling, 5);
}

// Independent figures over November: a shop's and a cashier's money are the sums of their tickets,
// a cashier's withdrawals those of the shifts that ended in the month, a card's points the sum of its
// point changes, and the goods lines split the paid amount into the amount before tax and the tax
// of the shop's rate.
TEST_P(RetailQueriesTest, TotalsAreTheSumsOfTheTickets)
{
    const QString tickets = QStringLiteral(" FROM QTSaleORder a %1 WHERE SUBSTR(a.OrderDate,1,10) BETWEEN ? AND ? GROUP BY %2");
    const struct {
        const char* window;
        const char* key;
        const char* figure;
        QString sql;
    } cases[] = {
        {"TfrmQryShopSaleT", "ShopCode", "Amount", QStringLiteral("SELECT p.ShopCode, SUM(a.Amount)") + tickets.arg("JOIN QTShop p ON p.ShopNo=a.ShopNo", "p.ShopCode")},
        {"TfrmQryShopSaleT", "ShopCode", "RealAmount",
         QStringLiteral("SELECT p.ShopCode, SUM(a.RealAmount)") + tickets.arg("JOIN QTShop p ON p.ShopNo=a.ShopNo", "p.ShopCode")},
        {"TfrmQryShopSaleT", "ShopCode", "CashAmount",
         QStringLiteral("SELECT p.ShopCode, SUM(a.CashAmount)") + tickets.arg("JOIN QTShop p ON p.ShopNo=a.ShopNo", "p.ShopCode")},
        {"TfrmQryQTXSCashierTotal", "CashierCode", "Amount",
         QStringLiteral("SELECT c.CashierCode, SUM(a.Amount)") + tickets.arg("JOIN QTCashier c ON c.CashierNo=a.CashierNo", "c.CashierCode")},
        {"TfrmQryQTXSCashierTotal", "CashierCode", "BankCardAmount",
         QStringLiteral("SELECT c.CashierCode, SUM(a.BankCardAmount)") + tickets.arg("JOIN QTCashier c ON c.CashierNo=a.CashierNo", "c.CashierCode")},
        {"TfrmQryQTXSCashierTotal", "CashierCode", "AdjustAmount",
         QStringLiteral("SELECT c.CashierCode, SUM(a.AdjustAmount)") + tickets.arg("JOIN QTCashier c ON c.CashierNo=a.CashierNo", "c.CashierCode")},
        {"TfrmQryQTCardTotal", "CardsCode", "Amount", QStringLiteral("SELECT a.CardCode, SUM(a.Amount)") + tickets.arg("", "a.CardCode HAVING a.CardCode<>''")},
        {"TfrmQryQTOverTotal", "CashierCode", "GetAmount",
         QStringLiteral("SELECT c.CashierCode, SUM(o.GetAmount) FROM QTOnOverORder o JOIN QTCashier c ON c.CashierNo=o.CashierNo "
                        "WHERE SUBSTR(o.OverTime,1,10) BETWEEN ? AND ? GROUP BY c.CashierCode")},
        {"TfrmQryQTAddCardPoint", "CardsCode", "Point",
         QStringLiteral("SELECT CardsCode, SUM(Point) FROM QTAddCardPoint WHERE SUBSTR(AddDate,1,10) BETWEEN ? AND ? GROUP BY CardsCode")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.window) + " " + c.figure);
        auto window = open(c.window);
        window->dtBeginDate->setDate(day(kFirst));
        window->dtEndDate->setDate(day(kLast));
        window->suiBtQuery->click();
        const QHash<QString, Currency> expected = byKey(c.sql);
        ASSERT_FALSE(expected.isEmpty());
        if (std::string(c.window) == "TfrmQryQTAddCardPoint") {
            // One row per change: sum them per card.
            QHash<QString, Currency> shown;
            data::DataSet& rows = window->dtsReport;
            for (int row = 0; row < rows.recordCount(); ++row)
                shown[rows.valueAt(row, rows.fieldIndex(QStringLiteral("CardsCode"))).toString()] +=
                    Currency::fromVariant(rows.valueAt(row, rows.fieldIndex(QStringLiteral("Point"))));
            EXPECT_EQ(shown, expected);
            continue;
        }
        EXPECT_EQ(byKey(window->dtsReport, c.key, c.figure), expected);
    }

    // Points over every day, whatever the period: K1 120 − 20.5, K2 15 + 5 of October; the
    // demonstration cards have what their changes add up to, a card without changes none.
    auto points = open("TfrmQryCardsTotal");
    const QHash<QString, Currency> shown = byKey(points->dtsReport, "CardsCode", "PointTotal");
    EXPECT_EQ(shown.value(QStringLiteral("K1")), Currency::fromDouble(99.5));
    EXPECT_EQ(shown.value(QStringLiteral("K2")), Currency::fromDouble(20));
    QHash<QString, Currency> changed;
    QSqlQuery changes = demo->exec(QStringLiteral("SELECT CardsCode, SUM(Point) FROM QTAddCardPoint GROUP BY CardsCode"));
    while (changes.next())
        changed.insert(changes.value(0).toString(), Currency::fromVariant(changes.value(1)));
    for (auto at = shown.cbegin(); at != shown.cend(); ++at)
        EXPECT_EQ(at.value(), changed.value(at.key())) << at.key().toStdString();

    // RQ-003 at the 13% shop: 49.95 paid is 44.2035 before tax and 5.7465 tax; RQ-001's 80% line gave 2.00 off.
    auto lines = open("TfrmQryQTXSGoodsDetail");
    data::DataSet& rows = lines->dtsReport;
    const auto figure = [&](const char* number, const char* field) {
        for (int row = 0; row < rows.recordCount(); ++row)
            if (rows.valueAt(row, rows.fieldIndex(QStringLiteral("OrderNo"))).toString() == QLatin1String(number)
                && rows.valueAt(row, rows.fieldIndex(QStringLiteral("SerialNo"))).toInt() == (std::string(number) == "RQ-001" ? 2 : 1))
                return Currency::fromVariant(rows.valueAt(row, rows.fieldIndex(QString::fromLatin1(field))));
        ADD_FAILURE() << number;
        return Currency();
    };
    EXPECT_EQ(figure("RQ-003", "AmountIncludeTax"), Currency::fromDouble(49.95));
    EXPECT_EQ(figure("RQ-003", "Amount"), Currency::fromDouble(44.2035));
    EXPECT_EQ(figure("RQ-003", "TaxAmount"), Currency::fromDouble(5.7465));
    EXPECT_EQ(figure("RQ-001", "DisAmount"), Currency::fromDouble(2));
    EXPECT_FALSE(column(rows, QStringLiteral("OrderNo")).contains(QStringLiteral("RQ-900")));
}

// A goods category keeps the goods of that category and of those below it, in the goods windows and
// in the category summary alike.
TEST_P(RetailQueriesTest, ACategoryKeepsItsGoodsByKeyPrefix)
{
    const QString top = categories.first();
    for (const char* className : {"TfrmQryQTXSGoodsDetail", "TfrmQryQTXSGoodsTotal", "TfrmQryQTDay"}) {
        SCOPED_TRACE(className);
        auto window = open(className);
        data::DataSet& rows = window->dtsReport;
        const int all = rows.recordCount();
        window->strGoodsTypeNo = top;
        window->findChild<QLineEdit*>(QStringLiteral("suiEdtGoodsType"))->setText(QStringLiteral("X"));
        window->suiBtQuery->click();
        EXPECT_EQ(messages.titles(), QStringList());
        ASSERT_GT(rows.recordCount(), 0);
        EXPECT_LT(rows.recordCount(), all);
        const bool byCategory = rows.findField(QStringLiteral("AutoCode")) != nullptr;
        for (const QString& value : column(rows, QString::fromLatin1(byCategory ? "AutoCode" : "GoodsCode"))) {
            const QString path = byCategory ? value
                                            : demo->scalar(QStringLiteral("SELECT t.AutoCode FROM JBGoods g JOIN JBGoodsType t ON "
                                                                          "t.GoodsTypeNo=g.GoodsTypeNo WHERE g.GoodsCode=?"),
                                                           {value})
                                                  .toString();
            EXPECT_TRUE(path.startsWith(top)) << value.toStdString();
        }
    }
}

// The guide summary's edits form their conditions as in its detail; the counter-group edits and the
// withdrawals' cashier code are typed, with no picker; the point changes show no 明细.
TEST_P(RetailQueriesTest, EditsFormConditionsAndOfferNoWrongPicker)
{
    const QString code = demo->scalar(QStringLiteral("SELECT EmployeeCode FROM JBEmployee WHERE EmployeeNo=?"), {guide}).toString();
    const QString name = demo->scalar(QStringLiteral("SELECT EmployeeName FROM JBEmployee WHERE EmployeeNo=?"), {guide}).toString();
    const struct {
        const char* window;
        const char* edit;
        QString value;
        const char* column;
    } conditions[] = {
        {"TfrmQryQTXSEmployeeTotal", "suiEdtEmployeeCode", code, "EmployeeCode"},
        {"TfrmQryQTXSEmployeeTotal", "suiEdtEmployeeName", name, "EmployeeName"},
        {"TfrmQryQTXSShopTemTotal", "suiEdtShopTemCode", QStringLiteral("T1"), "ShopTemCode"},
        {"TfrmQryQTXSShopTemDetail", "suiEdtShopTemName", u("食品柜"), "ShopTemName"},
        {"TfrmQryQTOverTotal", "suiEdtCashierCode", QStringLiteral("C2"), "CashierCode"},
    };
    for (const auto& c : conditions) {
        SCOPED_TRACE(std::string(c.window) + " " + c.edit);
        auto window = open(c.window);
        data::DataSet& rows = window->dtsReport;
        ASSERT_GT(rows.recordCount(), 1);
        window->findChild<QLineEdit*>(QString::fromLatin1(c.edit))->setText(c.value);
        window->suiBtQuery->click();
        EXPECT_GT(rows.recordCount(), 0);
        EXPECT_EQ(column(rows, QString::fromLatin1(c.column)), QStringList(rows.recordCount(), c.value));
        EXPECT_TRUE(window->lblExplain->text().contains(c.value));
    }
    for (const auto& [className, editName] : {std::pair{"TfrmQryQTXSShopTemDetail", "suiEdtShopTemName"},
                                              std::pair{"TfrmQryQTXSShopTemDetail", "suiEdtShopTemCode"},
                                              std::pair{"TfrmQryQTXSShopTemTotal", "suiEdtShopTemName"},
                                              std::pair{"TfrmQryQTXSShopTemTotal", "suiEdtShopTemCode"},
                                              std::pair{"TfrmQryQTOverTotal", "suiEdtCashierCode"}}) {
        auto window = open(className);
        EXPECT_EQ(window->findChild<QToolButton*>(QString::fromLatin1(editName) + QStringLiteral("Button")), nullptr) << className << editName;
    }
    auto changes = open("TfrmQryQTAddCardPoint");
    EXPECT_EQ(changes->declaration().viewFormType, 0);
    EXPECT_FALSE(changes->tbB->isVisibleTo(changes.get()));
}

// The point changes open first on every row though their date edits show the month; the query button
// then applies the month. The points summary has no date edits nor period button and shows the card
// type translated. The withdrawals go by the time the money was taken.
TEST_P(RetailQueriesTest, FirstOpeningsAndDateFields)
{
    auto changes = open("TfrmQryQTAddCardPoint");
    EXPECT_EQ(changes->dtBeginDate->text(), kFirst);
    EXPECT_EQ(changes->dtEndDate->text(), kLast);
    EXPECT_EQ(changes->dtsReport.recordCount(), demo->scalar(QStringLiteral("SELECT COUNT(*) FROM QTAddCardPoint")).toInt());
    EXPECT_TRUE(column(changes->dtsReport, QStringLiteral("AddCardNo")).contains(QStringLiteral("RQP4")));
    changes->suiBtQuery->click();
    const QStringList november = column(changes->dtsReport, QStringLiteral("AddCardNo"));
    EXPECT_EQ(november.size(), demo->scalar(QStringLiteral("SELECT COUNT(*) FROM QTAddCardPoint WHERE SUBSTR(AddDate,1,7)='2026-11'")).toInt());
    EXPECT_EQ(november.filter(QStringLiteral("RQP")), QStringList({"RQP1", "RQP2", "RQP3"}));

    auto withdrawals = open("TfrmQryQTOverTotal");
    EXPECT_EQ(withdrawals->declaration().dateField, QLatin1String("OverTime"));
    EXPECT_EQ(total(withdrawals->dtsReport, QStringLiteral("GetAmount")), Currency::fromDouble(220));
    withdrawals->dtBeginDate->setDate(day(QStringLiteral("2026-11-04")));
    withdrawals->suiBtQuery->click();
    EXPECT_EQ(total(withdrawals->dtsReport, QStringLiteral("GetAmount")), Currency::fromDouble(120));

    for (const auto& [language, stored, shown] : {std::tuple{LanguageChinese, "储值卡", "储值卡"}, std::tuple{LanguageEnglish, "储值卡", "Stored-value Card"}}) {
        ScopedSessionLanguage screen(language);
        auto points = open("TfrmQryCardsTotal");
        EXPECT_EQ(points->dtBeginDate, nullptr);
        EXPECT_EQ(points->findChild<QWidget*>(QStringLiteral("dtBeginDate")), nullptr);
        EXPECT_FALSE(points->findChild<QToolButton*>(QStringLiteral("bbtCC"))->isVisibleTo(points.get()));
        data::DataSet& rows = points->dtsReport;
        const int k1 = int(column(rows, QStringLiteral("CardsCode")).indexOf(QStringLiteral("K1")));
        ASSERT_GE(k1, 0);
        EXPECT_EQ(rows.displayTextAt(k1, rows.fieldIndex(QStringLiteral("CardType"))), u(shown)) << stored;
    }
}

// The lay-by summary lists the tickets holding a lay-by line: the money taken is the deposit, the
// rest the balance. Its conditions are named in English (the bill number in the explanation) also on
// a Chinese screen, their labels staying Chinese.
TEST_P(RetailQueriesTest, LayBysShowDepositAndBalanceUnderEnglishConditions)
{
    ScopedSessionLanguage screen(LanguageChinese);
    auto layBys = open("TfrmQryLayBy");
    data::DataSet& rows = layBys->dtsReport;
    // The test's lay-by beside the demonstration set's.
    const QStringList tickets = column(rows, QStringLiteral("OrderNo"));
    EXPECT_EQ(tickets.filter(QStringLiteral("RQ-")), QStringList(QStringLiteral("RQ-005")));
    EXPECT_EQ(tickets.size(), 2);
    ASSERT_GE(tickets.indexOf(QStringLiteral("RQ-005")), 0);
    rows.setRecNo(int(tickets.indexOf(QStringLiteral("RQ-005"))));
    EXPECT_EQ(Currency::fromVariant(rows.value(QStringLiteral("Amount"))), Currency::fromDouble(120));
    EXPECT_EQ(Currency::fromVariant(rows.value(QStringLiteral("Deposit"))), Currency::fromDouble(40));
    EXPECT_EQ(Currency::fromVariant(rows.value(QStringLiteral("Balance"))), Currency::fromDouble(80));
    // The footer totals each way of paying, the stored-value card too.
    for (const char* field : {"CashAmount", "CardAmount", "Card1Amount", "BankCardAmount"}) {
        const int at = layBys->dbgReportModel->columnOfField(QLatin1String(field));
        double total = 0;
        for (int row = 0; row < rows.recordCount(); ++row)
            total += rows.valueAt(row, rows.fieldIndex(QLatin1String(field))).toDouble();
        const QString footer = layBys->dbgReportModel->footerText(at);
        EXPECT_FALSE(footer.isEmpty()) << field;
        EXPECT_DOUBLE_EQ(QLocale::c().toDouble(QString(footer).remove(QLatin1Char(','))), total) << field;
    }

    layBys->findChild<QLineEdit*>(QStringLiteral("suiEdtOrderNo"))->setText(QStringLiteral("RQ-005"));
    layBys->suiBtQuery->click();
    EXPECT_EQ(rows.recordCount(), 1);
    const QString explained = layBys->lblExplain->text();
    EXPECT_TRUE(explained.contains(QStringLiteral("Bill No."))) << explained.toStdString();
    EXPECT_FALSE(explained.contains(u("单号"))) << explained.toStdString();
    for (const auto& [edit, caption] : {std::pair{layBys->dtBeginDate, "Beginning Date"}, std::pair{layBys->dtEndDate, "Ending Date"}})
        EXPECT_EQ(reports::PanelCaption(edit), QLatin1String(caption));
    QStringList labels;
    for (const QLabel* label : layBys->pnlSimpleQuery->findChildren<QLabel*>())
        labels << label->text();
    for (const char* label : {"开始日期", "结束日期", "单号"})
        EXPECT_TRUE(labels.contains(u(label))) << label;
}


// The demonstration set alone, as a user finds it: the shops' week of tickets (a lay-by waiting on
// the last day, a member card earning points, a counter group's assistant) and the cashiers' shifts.
class RetailQueriesOnTheDemoWeek : public RetailQueriesTest {
protected:
    RetailQueriesOnTheDemoWeek() { ownWeek = false; }
};

// Every retail window shows rows of the demonstration set, and its summaries agree with their
// details down to each row's drill.
TEST_P(RetailQueriesOnTheDemoWeek, EveryWindowShowsTheWeek)
{
    for (const char* className : kWindows) {
        SCOPED_TRACE(className);
        auto window = open(className);
        ASSERT_NE(window, nullptr);
        if (window->dtBeginDate && window->declaration().period != reports::QueryPeriod::ThisMonth) {
            window->dtBeginDate->setDate(day(kFirst));
            window->dtEndDate->setDate(day(kLast));
            window->suiBtQuery->click();
        }
        EXPECT_GT(window->dtsReport.recordCount(), 0);
        for (const char* field : {"ShopTemName", "HolderName", "EmployeeName"}) {
            if (!window->dtsReport.findField(QString::fromLatin1(field)))
                continue;
            const QStringList names = column(window->dtsReport, QString::fromLatin1(field));
            EXPECT_TRUE(std::any_of(names.begin(), names.end(), [](const QString& name) { return !name.isEmpty(); })) << field;
        }
    }
    EXPECT_EQ(messages.titles(), QStringList());
    expectSummariesAgreeWithTheirDetails();
}

// Pictures of the retail goods summary of the demonstration week, Chinese and English, nothing Chinese on the
// English screen but the names people gave.
TEST_P(RetailQueriesOnTheDemoWeek, Screenshots)
{
    if (backend() != db::Backend::Sqlite)
        GTEST_SKIP() << "one engine is enough for pictures";
    for (const auto& [language, suffix] : {std::pair{LanguageChinese, "-zh.png"}, std::pair{LanguageEnglish, "-en.png"}}) {
        ScopedSessionLanguage screen(language);
        auto window = open("TfrmQryQTXSGoodsTotal");
        window->resize(1400, 480);
        QCoreApplication::processEvents();
        if (language == LanguageEnglish) {
            QStringList names;
            for (const char* field : {"GoodsName", "GoodsTypeName", "StoreName", "Unit", "Model"})
                names << column(window->dtsReport, QString::fromLatin1(field));
            QStringList left;
            for (const QString& text : test::VisibleChineseTexts(*window))
                if (!names.contains(text))
                    left << text;
            EXPECT_EQ(left, QStringList());
        }
        test::TakePicture(*window, QStringLiteral("retail-goods-summary") + QLatin1String(suffix));
    }
}

LUMORA_INSTANTIATE_BACKENDS(RetailQueriesTest);
LUMORA_INSTANTIATE_BACKENDS(RetailQueriesOnTheDemoWeek);

} // namespace retail_queries
