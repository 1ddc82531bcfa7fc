#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlQuery>

#include <map>

#include "documents/service/DocumentService.h"
#include "framework/translation/SessionLanguage.h"
#include "framework/translation/Translate.h"
#include "framework/windows/WindowLauncher.h"
#include "platform/core/Currency.h"
#include "reports/base/OrderForms.h"
#include "reports/queries/QueryAfterOpen.h"
#include "reports/queries/TfrmDeclaredQuery.h"
#include "stock/cash/CashDocuments.h"
#include "tests/reports/queries/DemoQueryTest.h"
#include "tests/support/Utf8.h"
#include "tests/support/VisibleTexts.h"
#include "trade/payments/PaymentKind.h"
#include "trade/payments/PaymentService.h"

using namespace lumora;
using reports::QueryDeclaration;
using reports::QueryDrill;
using reports::TfrmDeclaredQuery;
using test::u;

namespace {

// "To today": an end after the last document and its red copies.
const QString kLater = QStringLiteral("2099-12-31");

const QRegularExpression kHan(QStringLiteral("[\\x{4e00}-\\x{9fff}]"));

bool holdsChinese(const QString& text)
{
    return text.contains(kHan);
}

// The payables, receivables, account, open-item, expense and income queries, and why a window may
// show no row of the demonstration set's November.
using WindowCase = test::QueryWindowCase;
const WindowCase kWindows[] = {
    {"TfrmQryPayDetail", nullptr},     {"TfrmQryPayTotal", nullptr},      {"TfrmQryRecDetail", nullptr},
    {"TfrmQryRecTotal", nullptr},      {"TfrmQryAccountDetail", nullptr}, {"TfrmQryAccountTotal", nullptr},
    {"TfrmQryClientTotal", nullptr},   {"TfrmQrySupplierTotal", nullptr}, {"TfrmQryExpenseDetail", nullptr},
    {"TfrmQryExpenseTotal", nullptr},  {"TfrmQryInComeDetail", nullptr},  {"TfrmQryInComeTotal", nullptr},
};

class LedgerQueriesTest : public test::DemoQueryTest<> {
protected:
    static Currency money(data::DataSet& rows, int row, const QString& field)
    {
        return Currency::fromVariant(rows.valueAt(row, rows.fieldIndex(field)));
    }
    // The last balance of each key in a ledger's rows as shown.
    static std::map<QString, Currency> lastBalances(data::DataSet& rows, const QString& key, const QString& balance)
    {
        std::map<QString, Currency> out;
        for (int row = 0; row < rows.recordCount(); ++row)
            out[rows.valueAt(row, rows.fieldIndex(key)).toString()] = money(rows, row, balance);
        return out;
    }
    std::map<QString, Currency> figures(const QString& sql)
    {
        std::map<QString, Currency> out;
        QSqlQuery rows = demo->exec(sql);
        while (rows.next())
            out[rows.value(0).toString()] += Currency::fromVariant(rows.value(1));
        return out;
    }
    // What each supplier owes less its advance, from the approved documents as the postings read
    // them: the opening amount, receipts less returns, the expenses it advanced less those advanced
    // for it, less the payments and advances paid (an offset against the advance and its opposite
    // leave it as it is).
    std::map<QString, Currency> payablesFromDocuments()
    {
        std::map<QString, Currency> out = figures(QStringLiteral("SELECT SupplierNo, PreAmount FROM JBSupplier"));
        for (const auto& [key, amount] : figures(QStringLiteral(
                 "SELECT SupplierNo, CASE WHEN InOutTypeNo=2 THEN -Amount ELSE Amount END FROM CKJHCheck WHERE CheckFlag=1 "
                 "UNION ALL SELECT SupplierNo, CASE WHEN ExpenseType='对方垫付' THEN Amount WHEN ExpenseType='我方垫付' THEN -Amount ELSE 0 END "
                 "FROM JHExpense WHERE CheckFlag=1 "
                 "UNION ALL SELECT SupplierNo, -Amount FROM JHPay WHERE CheckFlag=1 AND PayType IN (1,2,5)")))
            out[key] += amount;
        return out;
    }
    std::map<QString, Currency> receivablesFromDocuments()
    {
        std::map<QString, Currency> out = figures(QStringLiteral("SELECT ClientNo, PreAmount FROM JBClient"));
        for (const auto& [key, amount] : figures(QStringLiteral(
                 "SELECT ClientNo, CASE WHEN InOutTypeNo=2 THEN -Amount ELSE Amount END FROM CKXSCheck WHERE CheckFlag=1 "
                 "UNION ALL SELECT ClientNo, CASE WHEN ExpenseType='我方垫付' THEN Amount WHEN ExpenseType='对方垫付' THEN -Amount ELSE 0 END "
                 "FROM XSExpense WHERE CheckFlag=1 "
                 "UNION ALL SELECT ClientNo, -Amount FROM XSReceive WHERE CheckFlag=1 AND PayType IN (1,2,5)")))
            out[key] += amount;
        return out;
    }
    // The balances as the postings stored them: payable or receivable less the advance, and the
    // accounts' amounts.
    std::map<QString, Currency> storedPayables() { return figures(QStringLiteral("SELECT SupplierNo, NeedPay-AdvanceAmount FROM JBSupplier")); }
    std::map<QString, Currency> storedReceivables() { return figures(QStringLiteral("SELECT ClientNo, NeedRecive-AdvanceAmount FROM JBClient")); }
    std::map<QString, Currency> storedAccounts() { return figures(QStringLiteral("SELECT AccSubjectNo, Amount FROM JBAccountDetail")); }

    // The summary's column by key, keys with a zero balance and no row left out like the summary does.
    static std::map<QString, Currency> byKey(data::DataSet& rows, const QString& key, const QString& field)
    {
        return DemoQueryTest::byKey<std::map<QString, Currency>>(rows, key, field);
    }
    static std::map<QString, Currency> withoutZeros(std::map<QString, Currency> figures)
    {
        std::erase_if(figures, [](const auto& entry) { return entry.second.isZero(); });
        return figures;
    }

    QString userName() const { return form.SessionUser.UserName; }
};

// Each window opens on November with rows; its label, sums, drill fields and the columns of its
// steps are columns of its result in any case; each panel control with a value of the rows runs;
// each parameter is named in its statement; its column titles have their English.
TEST_P(LedgerQueriesTest, EachWindowOpensAndEachControlRuns)
{
    for (const WindowCase& c : kWindows) {
        SCOPED_TRACE(c.className);
        auto window = openOver(QString::fromLatin1(c.className), kFirst, kLast);
        ASSERT_NE(window, nullptr);
        const QueryDeclaration& d = window->declaration();
        data::DataSet& rows = window->dtsReport;
        ASSERT_TRUE(rows.isActive());
        EXPECT_EQ(messages.titles(), QStringList());
        if (!c.emptyBecause) {
            EXPECT_GT(rows.recordCount(), 0);
        }

        QStringList fields = d.sumFields;
        for (const reports::QueryDrillKey& key : d.drill.keys)
            fields << key.field;
        for (const reports::QueryDrillRowValue& value : d.drill.rowValues)
            if (!value.field.isEmpty())
                fields << value.field;
        if (d.drill.rule != QueryDrill::Rule::Query)
            fields << d.drill.numberField;
        if (d.drill.rule == QueryDrill::Rule::Kind || d.drill.rule == QueryDrill::Rule::Type)
            fields << d.drill.typeField;
        for (const reports::QueryAfterOpenStep& step : d.afterOpen) {
            if (step.kind != reports::QueryAfterOpenStep::Kind::Sort)
                fields << step.columns.split(QLatin1Char(','));
            for (const auto& term : step.terms)
                fields << term.second;
        }
        for (const QString& field : fields) {
            EXPECT_NE(rows.findField(field.toUpper()), nullptr) << field.toStdString();
            EXPECT_NE(rows.findField(field.toLower()), nullptr) << field.toStdString();
        }
        for (const reports::QueryParameter& parameter : d.parameters)
            EXPECT_TRUE(window->strReportSQL.contains(QLatin1Char(':') + parameter.name, Qt::CaseInsensitive)) << parameter.name.toStdString();

        for (const reports::QueryPanelControl& control : d.panel) {
            SCOPED_TRACE(control.name.toStdString());
            auto* edit = window->findChild<QLineEdit*>(control.name);
            ASSERT_NE(edit, nullptr);
            if (control.hint.isEmpty())
                continue;
            const QString name = control.hint.section(QLatin1Char('.'), -1);
            // A value of the rows (for the days open, the least one, so that a row stays).
            QString sample;
            for (int row = 0; row < rows.recordCount() && rows.findField(name); ++row) {
                const QString value = rows.valueAt(row, rows.fieldIndex(name)).toString();
                if (sample.isEmpty() || (control.tag == 15 && value.toInt() < sample.toInt()))
                    sample = value;
            }
            edit->setText(sample.isEmpty() ? QStringLiteral("X") : sample);
            window->suiBtQuery->click();
            EXPECT_EQ(messages.titles(), QStringList()) << sample.toStdString();
            EXPECT_TRUE(rows.isActive());
            if (!sample.isEmpty() && control.tag != 0) {
                EXPECT_GT(rows.recordCount(), 0) << sample.toStdString();
            }
            edit->clear();
        }
        for (const grid::ColumnSpec& shown : window->dbgReportModel->columns())
            EXPECT_FALSE(holdsChinese(TranslatePhrase(shown.caption, LanguageEnglish))) << shown.caption.toStdString();
    }
}

// A params window whose date edit holds no day says which, or (the two summaries) asks for both,
// and keeps the rows it showed.
TEST_P(LedgerQueriesTest, EachParamsWindowNamesTheMissingDate)
{
    const struct {
        const char* className;
        const char* message;
    } cases[] = {
        {"TfrmQryPayDetail", "请选择【开始日期】"},       {"TfrmQryRecDetail", "请选择【开始日期】"},
        {"TfrmQryAccountDetail", "请选择【开始日期】"},   {"TfrmQryAccountTotal", "请选择【开始日期】"},
        {"TfrmQryPayTotal", "请选择开始日期和结束日期！"}, {"TfrmQryRecTotal", "请选择开始日期和结束日期！"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.className);
        auto window = openOver(QString::fromLatin1(c.className), kFirst, kLast);
        const int shown = window->dtsReport.recordCount();
        ASSERT_GT(shown, 0);
        window->dtBeginDate->clear();
        window->suiBtQuery->click();
        EXPECT_EQ(messages.titles(), QStringList{u(c.message)});
        EXPECT_EQ(window->dtsReport.recordCount(), shown);
        messages.clear();
    }
}

// Each summary's sums over November equal its detail's; its drill opens the detail on the row's
// partner, account or item alone, with the dates and the copied edits, the row's figures equal to
// the detail's sums.
TEST_P(LedgerQueriesTest, SummariesAgreeWithTheirDetails)
{
    for (const char* className : {"TfrmQryPayTotal", "TfrmQryRecTotal", "TfrmQryAccountTotal", "TfrmQryExpenseTotal", "TfrmQryInComeTotal"}) {
        SCOPED_TRACE(className);
        auto summary = openOver(QString::fromLatin1(className), kFirst, kLast);
        const QueryDeclaration& d = summary->declaration();
        const QString detailClass = d.drill.targets.front().className;
        auto detail = openOver(detailClass, kFirst, kLast);
        QStringList compared;
        for (const QString& field : d.sumFields.mid(1))
            if (detail->declaration().sumFields.mid(1).contains(field, Qt::CaseInsensitive))
                compared << field;
        ASSERT_FALSE(compared.isEmpty());
        for (const QString& field : compared)
            EXPECT_EQ(total(summary->dtsReport, field), total(detail->dtsReport, field)) << field.toStdString();

        data::DataSet& rows = summary->dtsReport;
        ASSERT_GT(rows.recordCount(), 0);
        const QString key = d.drill.keys.front().field;
        rows.setRecNo(0);
        const QString value = rows.value(key).toString();
        summary->ViewDetail(1);
        ASSERT_NE(launcher.query, nullptr);
        EXPECT_EQ(launcher.query->declaration().className, detailClass);
        EXPECT_EQ(launcher.query->dtBeginDate->text(), kFirst);
        EXPECT_EQ(launcher.query->dtEndDate->text(), kLast);
        data::DataSet& drilled = launcher.query->dtsReport;
        EXPECT_GT(drilled.recordCount(), 0);
        EXPECT_EQ(column(drilled, key).removeDuplicates(), drilled.recordCount() - 1);
        EXPECT_EQ(column(drilled, key).value(0), value);
        for (const QString& field : compared)
            EXPECT_EQ(total(drilled, field), money(rows, 0, field)) << field.toStdString();
        for (const reports::QueryDrillRowValue& row : d.drill.rowValues)
            EXPECT_EQ(launcher.query->findChild<QLineEdit*>(row.edit)->text(), row.field.isEmpty() ? QString() : rows.value(row.field).toString())
                << row.edit.toStdString();
        EXPECT_EQ(messages.titles(), QStringList());
    }
}

// To today, each partner's and account's last balance in its ledger is the summary's closing
// figure, a sum the test makes from the documents, and the balance the postings stored; each
// summary row's opening plus its movements is its closing figure.
TEST_P(LedgerQueriesTest, ClosingBalancesAreTheDocumentsAndTheStoredBalances)
{
    const struct {
        const char* detail;
        const char* summary;
        const char* key;
        const char* balance;
        const char* opening;
        const char* closing;
        QStringList plus;
        QStringList minus;
    } cases[] = {
        {"TfrmQryPayDetail", "TfrmQryPayTotal", "SupplierNo", "EnAmount", "BeAmount", "EnAmount",
         {QStringLiteral("HKAmount"), QStringLiteral("FYAmount")},
         {QStringLiteral("YFAmount"), QStringLiteral("FKAmount"), QStringLiteral("AdjustAmount")}},
        {"TfrmQryRecDetail", "TfrmQryRecTotal", "ClientNo", "EndAmount", "BeAmount", "EnAmount",
         {QStringLiteral("HKAmount"), QStringLiteral("FYAmount")},
         {QStringLiteral("YSAmount"), QStringLiteral("SKAmount"), QStringLiteral("AdjustAmount")}},
        {"TfrmQryAccountDetail", "TfrmQryAccountTotal", "AccSubjectNo", "EndAmount", "BeginAmount", "EndAmount",
         {QStringLiteral("NowInAmount")}, {QStringLiteral("NowOutAmount")}},
    };
    const std::map<QString, Currency> fromDocuments[] = {payablesFromDocuments(), receivablesFromDocuments(),
                                                         withoutZeros(storedAccounts())};
    const std::map<QString, Currency> stored[] = {storedPayables(), storedReceivables(), storedAccounts()};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.detail);
        auto detail = openOver(QString::fromLatin1(c.detail), kFirst, kLater);
        auto summary = openOver(QString::fromLatin1(c.summary), kFirst, kLater);
        const auto closing = byKey(summary->dtsReport, QString::fromLatin1(c.key), QString::fromLatin1(c.closing));
        EXPECT_EQ(lastBalances(detail->dtsReport, QString::fromLatin1(c.key), QString::fromLatin1(c.balance)), closing);
        // A partner whose documents are all settled at once (the retail client of the day-end) closes at zero.
        EXPECT_EQ(withoutZeros(closing), withoutZeros(fromDocuments[i]));
        for (const auto& [key, amount] : closing)
            EXPECT_EQ(amount, stored[i].at(key)) << key.toStdString();
        data::DataSet& rows = summary->dtsReport;
        for (int row = 0; row < rows.recordCount(); ++row) {
            Currency figure = money(rows, row, QString::fromLatin1(c.opening));
            for (const QString& field : c.plus)
                figure += money(rows, row, field);
            for (const QString& field : c.minus)
                figure -= money(rows, row, field);
            EXPECT_EQ(figure, money(rows, row, QString::fromLatin1(c.closing))) << row;
        }
    }
}

// The open-item statements: each row's open amount is its amount less what was paid and written
// off, its amount the document's own (a return and an advance for the partner counting against
// it), its days open counted to the window's today; a least number of days keeps the rows open as
// long or longer.
TEST_P(LedgerQueriesTest, OpenItemsAndTheirDaysOpen)
{
    const struct {
        const char* className;
        const char* open;
        const char* documents;
    } cases[] = {
        {"TfrmQryClientTotal", "QKAmount",
         "SELECT OrderNo, CASE WHEN InOutTypeNo=2 THEN -Amount ELSE Amount END FROM CKXSCheck "
         "UNION ALL SELECT OrderNo, CASE WHEN ExpenseType='我方垫付' THEN Amount ELSE -Amount END FROM XSExpense"},
        {"TfrmQrySupplierTotal", "FKAmount",
         "SELECT OrderNo, CASE WHEN InOutTypeNo=2 THEN -Amount ELSE Amount END FROM CKJHCheck "
         "UNION ALL SELECT OrderNo, CASE WHEN ExpenseType='对方垫付' THEN Amount ELSE -Amount END FROM JHExpense"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.className);
        const std::map<QString, Currency> amounts = figures(u(c.documents));
        auto window = open(QString::fromLatin1(c.className));
        data::DataSet& rows = window->dtsReport;
        ASSERT_GT(rows.recordCount(), 2);
        const auto check = [&] {
            for (int row = 0; row < rows.recordCount(); ++row) {
                const QString number = rows.valueAt(row, rows.fieldIndex(QStringLiteral("OrderNo"))).toString();
                SCOPED_TRACE(number.toStdString());
                EXPECT_EQ(money(rows, row, QStringLiteral("Amount")), amounts.at(number));
                EXPECT_EQ(money(rows, row, QString::fromLatin1(c.open)),
                          money(rows, row, QStringLiteral("Amount")) - money(rows, row, QStringLiteral("PayAmount"))
                              - money(rows, row, QStringLiteral("AdjustAmount")));
                EXPECT_FALSE(money(rows, row, QString::fromLatin1(c.open)).isZero());
                const QDate day = QDate::fromString(rows.valueAt(row, rows.fieldIndex(QStringLiteral("OrderDate"))).toString().left(10),
                                                    QStringLiteral("yyyy-MM-dd"));
                EXPECT_EQ(rows.valueAt(row, rows.fieldIndex(QStringLiteral("QKDays"))).toInt(), day.daysTo(kNovember.date()));
            }
        };
        check();
        const int all = rows.recordCount();
        window->findChild<QLineEdit*>(QStringLiteral("suiEdtDays"))->setText(QStringLiteral("7"));
        window->suiBtQuery->click();
        EXPECT_EQ(messages.titles(), QStringList());
        EXPECT_GT(rows.recordCount(), 0);
        EXPECT_LT(rows.recordCount(), all);
        for (const QString& days : column(rows, QStringLiteral("QKDays")))
            EXPECT_GE(days.toInt(), 7);
        check();
    }
}

// The expense and income summaries are the sums of the approved documents' lines per item.
TEST_P(LedgerQueriesTest, ExpenseAndIncomeSummariesAreTheirLines)
{
    const struct {
        const char* className;
        const char* lines;
    } cases[] = {
        {"TfrmQryExpenseTotal",
         "SELECT x.ExpenseCode, d.Amount FROM JHExpense a JOIN JHExpenseDetail d ON d.OrderNo=a.OrderNo JOIN JBExpense x ON x.ExpenseNo=d.ExpenseNo "
         "WHERE a.CheckFlag=1 AND a.OrderDate>='2026-11-01' AND a.OrderDate<'2026-12-01' "
         "UNION ALL SELECT x.ExpenseCode, d.Amount FROM XSExpense a JOIN XSExpenseDetail d ON d.OrderNo=a.OrderNo JOIN JBExpense x ON x.ExpenseNo=d.ExpenseNo "
         "WHERE a.CheckFlag=1 AND a.OrderDate>='2026-11-01' AND a.OrderDate<'2026-12-01' "
         "UNION ALL SELECT x.ExpenseCode, d.Amount FROM CWExpense a JOIN CWExpenseDetail d ON d.OrderNo=a.OrderNo JOIN JBExpense x ON x.ExpenseNo=d.ExpenseNo "
         "WHERE a.CheckFlag=1 AND a.OrderDate>='2026-11-01' AND a.OrderDate<'2026-12-01'"},
        {"TfrmQryInComeTotal",
         "SELECT x.ExpenseCode, d.Amount FROM CWInCome a JOIN CWInComeDetail d ON d.OrderNo=a.OrderNo JOIN JBExpense x ON x.ExpenseNo=d.ExpenseNo "
         "WHERE a.CheckFlag=1 AND a.OrderDate>='2026-11-01' AND a.OrderDate<'2026-12-01'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.className);
        auto window = open(QString::fromLatin1(c.className));
        EXPECT_EQ(byKey(window->dtsReport, QStringLiteral("ExpenseCode"), QStringLiteral("Amount")), figures(u(c.lines)));
    }
}

// The payables ledger with a second supplier that paid in November: each supplier's rows together,
// its opening row first; the first row of the second supplier keeps the balance the statement gave
// it whatever its type, and a movement as the very first row counts from nothing. The balances are
// no pending changes of the rows. Clicking a title does not re-sort the ledger.
TEST_P(LedgerQueriesTest, BalancesRunPerSupplierFromTheirOpening)
{
    const QString second = QStringLiteral("1111000002");
    const documents::SaveResult payment =
        documents::DocumentService(*demo, form.AccountOptions, userName(), trade::SupplierPayment())
            .CreateAndApprove({{QStringLiteral("SupplierNo"), second},
                               {QStringLiteral("PayType"), 5},
                               {QStringLiteral("RePayType"), QStringLiteral("1111000001")},
                               {QStringLiteral("Amount"), 300.25},
                               {QStringLiteral("OrderDate"), QDateTime(QDate(2026, 11, 21), QTime(10, 0))}},
                              {});
    ASSERT_TRUE(payment.saved()) << payment.error.toStdString();
    const QString paid = payment.orderNo;

    auto window = openOver(QStringLiteral("TfrmQryPayDetail"), kFirst, kLast);
    data::DataSet& rows = window->dtsReport;
    const QStringList suppliers = column(rows, QStringLiteral("SupplierNo"));
    const QStringList types = column(rows, QStringLiteral("Type"));
    ASSERT_TRUE(suppliers.contains(second));
    QStringList seen;
    for (int row = 0; row < rows.recordCount(); ++row) {
        if (row == 0 || suppliers[row] != suppliers[row - 1]) {
            EXPECT_FALSE(seen.contains(suppliers[row])) << "one supplier's rows together";
            seen << suppliers[row];
            EXPECT_EQ(types[row], u("期初应付"));
        }
    }
    const int paidRow = int(column(rows, QStringLiteral("OrderNo")).indexOf(paid));
    ASSERT_GT(paidRow, 0);
    EXPECT_EQ(money(rows, paidRow, QStringLiteral("EnAmount")), Currency::fromDouble(9020.15));
    EXPECT_FALSE(rows.hasPendingChanges()) << "the balances are shown, not changes of the rows";

    // The declared steps on the shown rows: the second supplier's first row turned into a movement
    // with another stored balance, and the first supplier's opening row gone.
    std::unique_ptr<data::DataSet> copy = rows.clone();
    const int secondFirst = int(suppliers.indexOf(second));
    copy->setRecNo(secondFirst);
    copy->edit();
    copy->setValue(QStringLiteral("Type"), u("直接付款"));
    copy->setValue(QStringLiteral("FKAmount"), 5.0);
    copy->setValue(QStringLiteral("EnAmount"), 1000.0);
    copy->post();
    copy->first();
    copy->remove();
    reports::RunAfterOpenSteps(*copy, window->declaration().afterOpen);
    const int firstMovement = 0;
    const Currency movement = money(*copy, firstMovement, QStringLiteral("HKAmount")) + money(*copy, firstMovement, QStringLiteral("FYAmount"))
                              - money(*copy, firstMovement, QStringLiteral("YFAmount")) - money(*copy, firstMovement, QStringLiteral("FKAmount"))
                              - money(*copy, firstMovement, QStringLiteral("AdjustAmount"));
    EXPECT_EQ(money(*copy, firstMovement, QStringLiteral("EnAmount")), movement) << "a first movement counts from nothing";
    EXPECT_EQ(money(*copy, secondFirst - 1, QStringLiteral("EnAmount")), Currency::fromDouble(1000)) << "kept";
    EXPECT_EQ(money(*copy, secondFirst, QStringLiteral("EnAmount")), Currency::fromDouble(699.75));

    // The order stays the statement's.
    const QStringList before = column(rows, QStringLiteral("OrderNo"));
    window->dbgReport->horizontalHeader()->sectionClicked(window->dbgReportModel->columnOfField(QStringLiteral("OrderNo")));
    EXPECT_EQ(column(rows, QStringLiteral("OrderNo")), before);
}

// On an English screen the ledgers show their types translated and the same balances as on a
// Chinese one, the opening rows known by their stored type; the type drill still finds the
// document window, a transfer into an account opens the bank document and an opening row nothing.
TEST_P(LedgerQueriesTest, EnglishScreenKeepsTheBalancesAndTheDrills)
{
    const struct {
        const char* className;
        const char* balance;
    } ledgers[] = {{"TfrmQryPayDetail", "EnAmount"}, {"TfrmQryRecDetail", "EndAmount"}, {"TfrmQryAccountDetail", "EndAmount"}};
    for (const auto& c : ledgers) {
        SCOPED_TRACE(c.className);
        QStringList chinese;
        {
            ScopedSessionLanguage screen(LanguageChinese);
            auto window = openOver(QString::fromLatin1(c.className), kFirst, kLast);
            chinese = column(window->dtsReport, QString::fromLatin1(c.balance));
        }
        ScopedSessionLanguage screen(LanguageEnglish);
        auto window = openOver(QString::fromLatin1(c.className), kFirst, kLast);
        data::DataSet& rows = window->dtsReport;
        EXPECT_EQ(column(rows, QString::fromLatin1(c.balance)), chinese);
        for (int row = 0; row < rows.recordCount(); ++row) {
            const QString shown = rows.displayTextAt(row, rows.fieldIndex(QStringLiteral("Type")));
            EXPECT_FALSE(holdsChinese(shown)) << shown.toStdString();
        }
        EXPECT_EQ(chineseWords(*window), QStringList());
    }

    ScopedSessionLanguage screen(LanguageEnglish);
    auto accounts = openOver(QStringLiteral("TfrmQryAccountDetail"), kFirst, kLast);
    data::DataSet& rows = accounts->dtsReport;
    const struct {
        const char* type;
        const char* window;
    } drills[] = {{"转帐收入", "TfrmCWBank"}, {"转帐支出", "TfrmCWBank"}, {"其他费用", "TfrmCWExpense"}, {"其他收入", "TfrmCWIncome"},
                  {"采购付款", "TfrmJHPay"},  {"销售收款", "TfrmXSPay"},  {"期初结存", nullptr}};
    for (const auto& d : drills) {
        SCOPED_TRACE(d.type);
        ASSERT_TRUE(rows.locate(QStringLiteral("Type"), u(d.type)));
        EXPECT_EQ(rows.displayTextAt(rows.recNo(), rows.fieldIndex(QStringLiteral("Type"))), Translate(u(d.type)));
        launcher.documents.clear();
        accounts->ViewDetail(2);
        const QString number = rows.value(QStringLiteral("OrderNo")).toString();
        EXPECT_EQ(launcher.documents, d.window ? QStringList{QString::fromLatin1(d.window) + QLatin1Char('/') + number} : QStringList());
    }
}

// Every row of the payables and receivables ledgers and of the open-item and expense statements
// opens the window of its document, whatever its number begins with.
TEST_P(LedgerQueriesTest, EachRowOpensItsDocument)
{
    const std::map<QString, QString> windowOfTable = {
        {QStringLiteral("CKJHCheck"), QStringLiteral("TfrmCKJHOrder")}, {QStringLiteral("JHExpense"), QStringLiteral("TfrmJHExpense")},
        {QStringLiteral("JHPay"), QStringLiteral("TfrmJHPay")},         {QStringLiteral("CKXSCheck"), QStringLiteral("TfrmCKXSOrder")},
        {QStringLiteral("XSExpense"), QStringLiteral("TfrmXSExpense")}, {QStringLiteral("XSReceive"), QStringLiteral("TfrmXSPay")},
        {QStringLiteral("CWExpense"), QStringLiteral("TfrmCWExpense")}, {QStringLiteral("CWInCome"), QStringLiteral("TfrmCWIncome")},
    };
    std::map<QString, QString> windowOfNumber;
    for (const auto& [table, window] : windowOfTable) {
        QSqlQuery numbers = demo->exec(QStringLiteral("SELECT OrderNo FROM %1").arg(table));
        while (numbers.next())
            windowOfNumber[numbers.value(0).toString()] = window;
    }
    for (const char* className : {"TfrmQryPayDetail", "TfrmQryRecDetail", "TfrmQryClientTotal", "TfrmQrySupplierTotal", "TfrmQryExpenseDetail",
                                  "TfrmQryInComeDetail"}) {
        SCOPED_TRACE(className);
        auto window = openOver(QString::fromLatin1(className), kFirst, kLast);
        data::DataSet& rows = window->dtsReport;
        int opened = 0;
        for (int row = 0; row < rows.recordCount(); ++row) {
            rows.setRecNo(row);
            const QString number = rows.value(QStringLiteral("OrderNo")).toString();
            launcher.documents.clear();
            window->ViewDetail(window->declaration().viewFormType);
            if (number.isEmpty()) {
                EXPECT_EQ(launcher.documents, QStringList()) << "an opening row";
                continue;
            }
            EXPECT_EQ(launcher.documents, QStringList{windowOfNumber.at(number) + QLatin1Char('/') + number});
            ++opened;
        }
        EXPECT_GT(opened, 0);
    }
}

// A red reversal of a payment, a receipt and a bank transfer leaves every balance of the payables,
// receivables and accounts as it would be without the reversed document.
TEST_P(LedgerQueriesTest, RedReversalsLeaveTheBalancesAsWithoutTheDocument)
{
    const auto balances = [&] {
        std::map<QString, std::map<QString, Currency>> out;
        for (const auto& [className, key, closing] : {std::tuple{"TfrmQryPayTotal", "SupplierNo", "EnAmount"},
                                                      std::tuple{"TfrmQryRecTotal", "ClientNo", "EnAmount"},
                                                      std::tuple{"TfrmQryAccountTotal", "AccSubjectNo", "EndAmount"}}) {
            auto window = openOver(QString::fromLatin1(className), kFirst, kLater);
            out[QString::fromLatin1(className)] = byKey(window->dtsReport, QString::fromLatin1(key), QString::fromLatin1(closing));
        }
        return out;
    };
    auto expected = balances();
    const QString supplier = QStringLiteral("1111000001");
    const QString client = QStringLiteral("1111000001");
    const QString bank = QStringLiteral("1111000001");
    const QString pettyCash = QStringLiteral("1111000003");
    // Direct payment 1111FK000008 (200 from the bank), direct receipt 1111SK000008 (200 into it),
    // transfer 1111YH000001 (1000 from the bank into the petty cash).
    expected[QStringLiteral("TfrmQryPayTotal")][supplier] += Currency::fromDouble(200);
    expected[QStringLiteral("TfrmQryRecTotal")][client] += Currency::fromDouble(200);
    expected[QStringLiteral("TfrmQryAccountTotal")][bank] += Currency::fromDouble(200) - Currency::fromDouble(200) + Currency::fromDouble(1000);
    expected[QStringLiteral("TfrmQryAccountTotal")][pettyCash] -= Currency::fromDouble(1000);

    const QString user = userName();
    EXPECT_TRUE(documents::DocumentService(*demo, form.AccountOptions, user, trade::SupplierPayment()).Red(QStringLiteral("1111FK000008")));
    EXPECT_TRUE(documents::DocumentService(*demo, form.AccountOptions, user, trade::CustomerReceipt()).Red(QStringLiteral("1111SK000008")));
    EXPECT_TRUE(documents::DocumentService(*demo, form.AccountOptions, user, stock::cash::CWBankKind()).Red(QStringLiteral("1111YH000001")));
    EXPECT_EQ(balances(), expected);
    EXPECT_EQ(expected[QStringLiteral("TfrmQryPayTotal")], withoutZeros(storedPayables()));
    EXPECT_EQ(expected[QStringLiteral("TfrmQryAccountTotal")], withoutZeros(storedAccounts()));
}

// The receivables detail of November in both languages, nothing Chinese left on the English screen.
TEST_P(LedgerQueriesTest, Screenshots)
{
    if (backend() != db::Backend::Sqlite)
        GTEST_SKIP() << "one engine is enough for pictures";
    for (const auto& [language, file] : {std::pair{LanguageChinese, "receivables-detail-zh.png"}, std::pair{LanguageEnglish, "receivables-detail-en.png"}}) {
        ScopedSessionLanguage screen(language);
        auto window = openOver(QStringLiteral("TfrmQryRecDetail"), kFirst, kLast);
        window->resize(1500, 560);
        QCoreApplication::processEvents();
        if (language == LanguageEnglish) {
            EXPECT_EQ(chineseWords(*window), QStringList());
        }
        const QPixmap picture = window->grab();
        EXPECT_FALSE(picture.isNull());
        const QString folder = qEnvironmentVariable("LUMORA_SCREENSHOT_DIR");
        if (!folder.isEmpty()) {
            EXPECT_TRUE(picture.save(QDir(folder).filePath(QString::fromLatin1(file))));
        }
    }
}

LUMORA_INSTANTIATE_BACKENDS(LedgerQueriesTest);

} // namespace
