#include "trade/demo/TradeDemo.h"

#include <QDate>
#include <QDateTime>
#include <QStringList>
#include <QTime>

#include <cmath>
#include <stdexcept>

#include "documents/service/DocumentService.h"
#include "documents/state/DocumentState.h"
#include "platform/core/Currency.h"
#include "platform/db/Connection.h"
#include "trade/checks/CheckService.h"
#include "trade/expenses/ExpenseService.h"
#include "trade/orders/OrderSteps.h"
#include "trade/payments/PaymentService.h"
#include "trade/returns/ReturnOrderService.h"

namespace lumora::trade {

namespace {

// The master rows of the set the documents name (keys of accountdb/demo).
const QString kStore = QStringLiteral("1111000001");
const QString kAccount = QStringLiteral("1111000001");
const QStringList kGoods{QStringLiteral("1111000001"), QStringLiteral("1111000002"), QStringLiteral("1111000003"),
                         QStringLiteral("1111000004")};
const QString kFreight = QStringLiteral("1111000001");
const QString kOffice = QStringLiteral("1111000002");

// What tells the two sides apart; the documents themselves are one sequence.
struct DemoSide {
    const OrderKind& order;
    const ReturnOrderKind& returns;
    const CheckSide& check;
    const ExpenseKind& expense;
    const PaymentKind& payment;
    QString partnerNo;
    QString departmentNo;
    QString employeeNo;
    QString priceColumn; // the goods' reference price of the side
    double share;        // of the purchased quantities, what the sales side moves
    int firstDay;        // of November 2026
};

[[noreturn]] void fail(const QString& what, const QString& message)
{
    throw std::runtime_error((what + QStringLiteral(": ") + message).toStdString());
}

void require(const documents::StepResult& result, const QString& what)
{
    if (!result)
        fail(what, result.errorText.isEmpty() ? result.refusal : result.errorText);
}

class DemoWriter {
public:
    DemoWriter(db::Connection& connection, const TAccountOptions& options, const QString& userName, const DemoSide& side)
        : m_connection(connection), m_options(options), m_user(userName), m_side(side)
    {
    }

    void write()
    {
        orders();
        checks();
        returns();
        expenses();
        payments();
    }

    // What the mobile client sends: one receipt (delivery) approved, one left unapproved, late in
    // the month after the desktop's documents.
    void writeMobile()
    {
        approvedCheck(check(19, {{0, 20}, {2, 10}}));
        const CheckSaveResult pending = SaveNewCheck(m_connection, m_options, m_user, m_side.check, check(20, {{1, 10}}));
        if (!pending)
            fail(m_side.check.caption, pending.error);
    }

private:
    QDate day(int offset) const { return QDate(2026, 11, m_side.firstDay + offset); }
    QString stamp(int offset) const { return QDateTime(day(offset), QTime(10, 0)).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }

    double price(int goods) const
    {
        return m_connection.scalar(QStringLiteral("SELECT %1 FROM JBGoods WHERE GoodsNo=?").arg(m_side.priceColumn), {kGoods.at(goods)})
            .toDouble();
    }
    double quantity(double purchased) const { return std::round(purchased * m_side.share); }

    OrderDraft order(int offset, int settleType, QList<std::pair<int, double>> goods) const
    {
        OrderDraft draft;
        draft.partnerNo = m_side.partnerNo;
        draft.storeNo = kStore;
        draft.orderDate = day(offset);
        draft.settleType = settleType;
        draft.preAmount = settleType == kSettlePrepay ? 500 : 0;
        draft.rePayType = settleType == kSettlePrepay || settleType == kSettleStockAndPay ? kAccount : QString();
        draft.departmentNo = m_side.departmentNo;
        draft.employeeNo = m_side.employeeNo;
        for (const auto& [index, purchased] : goods)
            draft.lines.append({kGoods.at(index), quantity(purchased), price(index)});
        return draft;
    }

    QString approvedOrder(const OrderDraft& draft)
    {
        const documents::StepResult result = CreateAndApproveOrder(m_connection, m_options, m_user, m_side.order, draft);
        require(result, m_side.order.caption);
        return result.orderNo;
    }

    void orders()
    {
        m_sourceOrder = approvedOrder(order(0, kSettleNone, {{0, 120}, {1, 80}}));
        approvedOrder(order(1, kSettleStock, {{2, 60}, {3, 60}}));
        approvedOrder(order(2, kSettlePrepay, {{3, 40}}));
        approvedOrder(order(3, kSettleStockAndPay, {{0, 50}, {2, 30}}));
        CreateOrder(m_connection, m_options, m_user, m_side.order, order(14, kSettleNone, {{1, 20}, {3, 10}}));
    }

    CheckInput check(int offset, QList<std::pair<int, double>> goods) const
    {
        CheckInput input;
        input.orderDate = day(offset);
        input.partnerNo = m_side.partnerNo;
        input.storeNo = kStore;
        input.departmentNo = m_side.departmentNo;
        input.employeeNo = m_side.employeeNo;
        for (const auto& [index, purchased] : goods) {
            CheckLineInput line;
            line.goodsNo = kGoods.at(index);
            line.quantity = quantity(purchased);
            line.origPrice = price(index);
            input.lines.append(line);
        }
        return input;
    }

    QString approvedCheck(const CheckInput& input)
    {
        const CheckCreateResult created = CreateAndApproveCheck(m_connection, m_options, m_user, m_side.check, input);
        if (!created.saved)
            fail(m_side.check.caption, created.saved.error);
        require(created.approved, m_side.check.caption);
        return created.saved.orderNo;
    }

    void checks()
    {
        // The order without settle type comes in (goes out) through its own document, on account.
        CheckInput imported = check(4, {});
        imported.sourceNo = m_sourceOrder;
        m_importedCheck = approvedCheck(imported);
        m_handCheck = approvedCheck(check(5, {{1, 40}}));
        const CheckSaveResult pending = SaveNewCheck(m_connection, m_options, m_user, m_side.check, check(15, {{0, 10}}));
        if (!pending)
            fail(m_side.check.caption, pending.error);
    }

    ReturnDraft returnDraft(int offset, int settleType, int goods, double count) const
    {
        ReturnDraft draft;
        draft.orderDate = QDateTime(day(offset), QTime(10, 0));
        draft.partnerNo = m_side.partnerNo;
        draft.storeNo = kStore;
        draft.settleType = settleType;
        draft.lines = {{kGoods.at(goods), count, price(goods)}};
        return draft;
    }

    QString returnOrder(const ReturnDraft& draft)
    {
        const CreatedReturnOrder created = CreateReturnOrder(m_connection, m_options, m_user, m_side.returns, draft);
        if (created.orderNo.isEmpty())
            fail(m_side.returns.caption, created.error);
        require(created.approval, m_side.returns.caption);
        return created.orderNo;
    }

    void returns()
    {
        returnOrder(returnDraft(6, kSettleStock, 2, 3));
        // The service approves what it stores; the pending one is taken back to unapproved.
        const QString pending = returnOrder(returnDraft(16, kSettleNone, 3, 2));
        require(documents::DocumentService(m_connection, m_options, m_user, m_side.returns).UnApprove(pending), m_side.returns.caption);
    }

    ExpenseInput expense(int offset, const QString& type, bool settleNow, const QString& item, double amount) const
    {
        ExpenseInput input;
        input.partnerNo = m_side.partnerNo;
        input.expenseType = type;
        input.settleNow = settleNow;
        input.rePayType = settleNow ? kAccount : QString();
        input.departmentNo = m_side.departmentNo;
        input.employeeNo = m_side.employeeNo;
        input.orderDate = stamp(offset);
        input.lines = {{item, Currency::fromDouble(amount), QString()}};
        return input;
    }

    void expenses()
    {
        CreateApprovedExpense(m_connection, m_options, m_user, m_side.expense, expense(7, kPartnerAdvanced, false, kFreight, 120));
        CreateApprovedExpense(m_connection, m_options, m_user, m_side.expense, expense(8, kWeAdvanced, true, kFreight, 80));
        CreateApprovedExpense(m_connection, m_options, m_user, m_side.expense, expense(8, kOwnCost, false, kOffice, 45.5));
        CreateExpense(m_connection, m_options, m_user, m_side.expense, expense(17, kPartnerAdvanced, false, kOffice, 30));
    }

    // Pay types 1 and 3 settle part of a document: the part is half its amount, to the yuan.
    PaymentInput payment(int offset, int payType, const QString& settled = {}) const
    {
        PaymentInput input;
        input.partnerNo = m_side.partnerNo;
        input.payType = payType;
        input.rePayType = payType == 3 || payType == 4 ? QString() : kAccount;
        input.departmentNo = m_side.departmentNo;
        input.employeeNo = m_side.employeeNo;
        input.orderDate = stamp(offset);
        if (settled.isEmpty()) {
            input.amount = Currency::fromDouble(200);
        } else {
            const double amount =
                m_connection.scalar(QStringLiteral("SELECT Amount FROM %1 WHERE OrderNo=?").arg(m_side.check.headerTable), {settled})
                    .toDouble();
            input.amount = Currency::fromDouble(std::floor(amount / 2));
            input.lines = {{settled, 1, input.amount, Currency()}};
        }
        return input;
    }

    void payments()
    {
        CreateApprovedPayment(m_connection, m_options, m_user, m_side.payment, payment(9, 1, m_importedCheck));
        CreateApprovedPayment(m_connection, m_options, m_user, m_side.payment, payment(9, 2));
        CreateApprovedPayment(m_connection, m_options, m_user, m_side.payment, payment(10, 3, m_handCheck));
        CreateApprovedPayment(m_connection, m_options, m_user, m_side.payment, payment(11, 4));
        CreateApprovedPayment(m_connection, m_options, m_user, m_side.payment, payment(12, 5));
        CreatePayment(m_connection, m_options, m_user, m_side.payment, payment(18, 2));
    }

    db::Connection& m_connection;
    const TAccountOptions& m_options;
    const QString& m_user;
    const DemoSide& m_side;
    QString m_sourceOrder;
    QString m_importedCheck;
    QString m_handCheck;
};

// Each side in turn, purchase first, so that the sales find stock.
void writeSides(db::Connection& connection, const TAccountOptions& options, const QString& userName, void (DemoWriter::*part)())
{
    const DemoSide sides[] = {
        {PurchaseOrderKind(), PurchaseReturnKind(), ReceiptSide(), PurchaseExpense(), SupplierPayment(), QStringLiteral("1111000001"),
         QStringLiteral("11110003"), QStringLiteral("1111000006"), QStringLiteral("BRefPrice"), 1.0, 2},
        {SalesOrderKind(), SalesReturnKind(), DeliverySide(), SalesExpense(), CustomerReceipt(), QStringLiteral("1111000001"),
         QStringLiteral("11110006"), QStringLiteral("1111000002"), QStringLiteral("SRefPrice"), 0.4, 6},
    };
    for (const DemoSide& side : sides) {
        try {
            DemoWriter writer(connection, options, userName, side);
            (writer.*part)();
        } catch (const documents::DocumentRefused& refused) {
            throw std::runtime_error(refused.text().toStdString());
        }
    }
}

} // namespace

QString MobileClientOperator()
{
    return QString::fromUtf8("手机端用户");
}

void AddDemoTradeDocuments(db::Connection& connection, const TAccountOptions& options, const QString& userName)
{
    writeSides(connection, options, userName, &DemoWriter::write);
}

void AddDemoMobileDocuments(db::Connection& connection, const TAccountOptions& options)
{
    writeSides(connection, options, MobileClientOperator(), &DemoWriter::writeMobile);
}

} // namespace lumora::trade
