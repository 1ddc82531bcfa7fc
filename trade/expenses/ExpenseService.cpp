#include "trade/expenses/ExpenseService.h"

#include <QDateTime>

#include "documents/postings/ledger/GeneratedDocuments.h"
#include "documents/postings/ledger/Ledger.h"
#include "documents/postings/stock/StateReads.h"
#include "documents/state/DocumentState.h"
#include "framework/dbhelpers/DbHelpers.h"
#include "framework/keys/Keys.h"
#include "framework/translation/Translate.h"
#include "platform/dataset/DataSetHelpers.h"
#include "platform/db/Connection.h"
#include "platform/db/Posting.h"

namespace lumora::trade {

namespace {

const QString kAmount = QStringLiteral("Amount");
const QString kExpenseCode = QStringLiteral("ExpenseCode");

bool hasRow(const data::DataSet& dataSet)
{
    return dataSet.isActive() && !dataSet.isEmpty();
}

QString text(const data::DataSet& dataSet, const QString& name)
{
    const data::Field* field = dataSet.findField(name);
    return field && hasRow(dataSet) ? field->asString().trimmed() : QString();
}

// +1 the partner advanced the cost, -1 we did, 0 our own cost (or a type of no meaning).
int typeSign(ExpenseType type)
{
    switch (type) {
    case ExpenseType::PartnerAdvanced:
        return 1;
    case ExpenseType::WeAdvanced:
        return -1;
    case ExpenseType::OwnCost:
    case ExpenseType::Unknown:
        break;
    }
    return 0;
}

// Generates the approved payment or receipt that settles `header` (the expense, or its red copy)
// at once and returns its number.
QString generatePayment(const ExpenseKind& kind, const TAccountOptions& options, const documents::PostingContext& context,
                        const data::DataSet& header, bool positive, const QString& memo)
{
    const QString number = NewOrderNo(context.connection, options, kind.payCounterKey, 1);
    if (number.isEmpty())
        throw documents::DocumentRefused(Translate("取单号") + Translate("失败") + QStringLiteral("！"));
    const documents::LedgerSide& ledger = *kind.side->ledger;
    const QString expenseNo = header.value(QStringLiteral("OrderNo")).toString();
    documents::InsertPayment(ledger, context, header, number, positive, 1, memo);
    documents::InsertPaymentLine(ledger, context, header, number, positive, memo, expenseNo, documents::PaidTable::Expense);
    return number;
}

} // namespace

bool IsExpensePaid(db::Connection& connection, const ExpenseKind& kind, const QString& orderNo)
{
    db::Dialect::requireSafeIdentifier(kind.headerTable);
    return connection
        .scalar(QStringLiteral("SELECT OrderNo FROM %1 WHERE OrderNo=? AND (COALESCE(PayAmount,0)<>0 OR COALESCE(AdjustAmount,0)<>0)")
                    .arg(kind.headerTable),
                {orderNo})
        .isValid();
}

documents::Postings ExpensePostings(const ExpenseKind& kind, const TAccountOptions& options)
{
    return [&kind, options](const documents::PostingContext& context, data::DataSet& header, data::DataSet&) {
        db::Connection& connection = context.connection;
        const documents::LedgerSide& ledger = *kind.side->ledger;
        const QString number = header.value(QStringLiteral("OrderNo")).toString();
        const QString partner = header.value(kind.side->partnerColumn).toString();
        const QString account = header.value(QStringLiteral("RePayType")).toString();
        // On a red reversal the copy's Amount, already negated.
        const Currency amount = db::moneyFromDatabase(header.value(kAmount));
        const int sign = typeSign(ExpenseTypeOf(header.value(QStringLiteral("ExpenseType")).toString()));
        const bool settled = header.value(QStringLiteral("CollateType")).toInt() == 1;
        // The partner's balance moves as on approval: the partner's advance is owed to it.
        const bool partnerGains = kind.balanceSign * sign > 0;
        const auto memo = [&](const QString& lead, const QString& named) {
            return lead + kind.memoWord + QStringLiteral("《") + named + (sign > 0 ? kind.partnerAdvancedEnding : kind.weAdvancedEnding);
        };

        switch (context.kind) {
        case documents::PostingKind::Approve:
            if (!settled) {
                if (sign != 0)
                    documents::UpdatePartnerAmount(ledger, connection, partner, false, partnerGains, amount);
                return;
            }
            if (sign == 0) {
                documents::SetOrderField(connection, kind.headerTable, number, QString(), kind.linkColumn);
                return;
            }
            {
                const QString payment =
                    generatePayment(kind, options, context, header, partnerGains, memo(QStringLiteral("由"), number));
                documents::SetOrderField(connection, kind.headerTable, number, payment, kind.linkColumn);
            }
            documents::SetDocPayAmount(connection, kind.headerTable, number, true, amount);
            documents::UpdateAccountAmount(connection, account, sign < 0, amount);
            return;

        case documents::PostingKind::UnApprove:
            if (!settled) {
                if (IsExpensePaid(connection, kind, number))
                    throw documents::DocumentRefused(QStringLiteral("该单已结款，不能反审核。"));
                if (sign != 0)
                    documents::UpdatePartnerAmount(ledger, connection, partner, false, !partnerGains, amount);
                return;
            }
            if (sign != 0) {
                documents::DeleteGeneratedDocuments(
                    context, {documents::GeneratedLink{kind.linkColumn, ledger.payTable, ledger.payLineTable, nullptr,
                                                       documents::PaidTable::Expense}});
                documents::SetDocPayAmount(connection, kind.headerTable, number, true, Currency());
                documents::UpdateAccountAmount(connection, account, sign > 0, amount);
            }
            documents::SetOrderField(connection, kind.headerTable, number, QString(), kind.linkColumn);
            return;

        case documents::PostingKind::RedCopy: {
            if (!settled) {
                if (sign != 0)
                    documents::UpdatePartnerAmount(ledger, connection, partner, false, partnerGains, amount);
                return;
            }
            if (sign == 0)
                return;
            const QString reversed = context.reversedOrderNo;
            if (documents::IsFlagSetByBillOrderNo(connection, ledger.payTable, QStringLiteral("HasRed"), reversed)) {
                // The generated payment was reversed on its own, which moved the partner's balance.
                documents::UpdatePartnerAmount(ledger, connection, partner, false, partnerGains, amount);
            } else {
                const QString payment = generatePayment(kind, options, context, header, partnerGains,
                                                        memo(QStringLiteral("由冲红"), kind.redMemoNamesCopy ? number : reversed));
                documents::SetOrderField(connection, kind.headerTable, number, payment, kind.linkColumn);
                documents::SetDocPayAmount(connection, kind.headerTable, number, true, amount);
                documents::UpdateAccountAmount(connection, account, sign < 0, amount);
            }
            const QString original = documents::GetOrderFieldText(connection, kind.headerTable, kind.linkColumn, reversed);
            if (!original.isEmpty())
                documents::SetHasRed(connection, ledger.payTable, original);
            return;
        }
        }
    };
}

std::optional<DocumentRefusal> ValidateExpense(const ExpenseKind& kind, const data::DataSet& header, const data::DataSet& lines)
{
    const auto fieldWord = [](const QString& word) {
        return QStringLiteral("【") + Translate(word) + QStringLiteral("】") + Translate("不能为空") + QStringLiteral("！");
    };
    if (!hasRow(header) || text(header, QStringLiteral("OrderDate")).isEmpty())
        return DocumentRefusal{Translate("开单日期不能为空！"), QStringLiteral("OrderDate")};
    if (text(header, kind.side->partnerColumn).isEmpty())
        return DocumentRefusal{fieldWord(kind.side->partnerWord), kind.side->partnerNameColumn};
    if (text(header, QStringLiteral("ExpenseType")).isEmpty())
        return DocumentRefusal{fieldWord(QStringLiteral("费用类型")), QStringLiteral("ExpenseType")};
    const int code = lines.isActive() ? lines.fieldIndex(kExpenseCode) : -1;
    bool anyLine = false;
    for (int row = 0; code >= 0 && row < lines.recordCount() && !anyLine; ++row)
        anyLine = !lines.valueAt(row, code).toString().isEmpty();
    if (!anyLine)
        return DocumentRefusal{Translate("单据明细不能为空！"), QString()};
    if (header.value(QStringLiteral("CollateType")).toInt() == 1 && text(header, QStringLiteral("RePayType")).isEmpty())
        return DocumentRefusal{Translate("结款时，请选择结算帐户！"), QStringLiteral("RePayName")};
    return std::nullopt;
}

QString CreateExpense(db::Connection& connection, const TAccountOptions& options, const QString& userName, const ExpenseKind& kind,
                      const ExpenseInput& input)
{
    data::DataSet header;
    data::DataSet lines;
    OpenDocument(connection, {kind.headerDataNo, kind.lineDataNo}, QString(), header, lines);
    const auto keyValue = [](const QString& key) { return key.isEmpty() ? QVariant() : QVariant(key); };
    header.append();
    documents::SetNewDocumentState(header);
    header.setValue(QStringLiteral("OrderDate"), input.orderDate.isEmpty()
                                                     ? GetServerTime(connection)
                                                     : QDateTime::fromString(input.orderDate, QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    header.setValue(QStringLiteral("Operator"), userName);
    header.setValue(kind.side->partnerColumn, keyValue(input.partnerNo));
    header.setValue(QStringLiteral("ExpenseType"), input.expenseType);
    header.setValue(QStringLiteral("CollateType"), input.settleNow ? 1 : 0);
    header.setValue(QStringLiteral("RePayType"), input.settleNow ? keyValue(input.rePayType) : QVariant());
    header.setValue(QStringLiteral("DepartmentNo"), keyValue(input.departmentNo));
    header.setValue(QStringLiteral("EmployeeNo"), keyValue(input.employeeNo));
    header.setValue(QStringLiteral("Memo"), input.memo);
    header.setValue(kind.linkColumn, QString());
    int serial = 0;
    Currency total;
    for (const ExpenseLineInput& line : input.lines) {
        const QVariant code = connection.scalar(QStringLiteral("SELECT ExpenseCode FROM JBExpense WHERE ExpenseNo=?"), {line.expenseNo});
        if (!code.isValid())
            continue;
        lines.append();
        lines.setValue(QStringLiteral("SerialNo"), ++serial);
        lines.setValue(QStringLiteral("ExpenseNo"), line.expenseNo);
        lines.setValue(kExpenseCode, code);
        lines.setValue(kAmount, line.amount.toDouble());
        lines.setValue(QStringLiteral("Memo"), line.memo);
        lines.post();
        total += line.amount;
    }
    header.setValue(kAmount, total.toDouble());
    header.post();
    if (const std::optional<DocumentRefusal> refusal = ValidateExpense(kind, header, lines))
        throw documents::DocumentRefused(refusal->message);
    return StoreNewDocument(connection, options, kind.headerTable, kind.lineTable, kind.counterKey, header, lines);
}

documents::StepResult RunExpenseStep(db::Connection& connection, const TAccountOptions& options, const QString& userName,
                                     const ExpenseKind& kind, const QString& orderNo, StepKind step)
{
    return RunDocumentStep(connection, options, userName, ExpenseDocumentKind(kind), {kind.headerDataNo, kind.lineDataNo}, orderNo, step,
                           ExpensePostings(kind, options), QStringLiteral("ExpenseCode<>Null"));
}

QString CreateApprovedExpense(db::Connection& connection, const TAccountOptions& options, const QString& userName,
                              const ExpenseKind& kind, const ExpenseInput& input)
{
    const QString number = CreateExpense(connection, options, userName, kind, input);
    const documents::StepResult approved = RunExpenseStep(connection, options, userName, kind, number, StepKind::Approve);
    if (!approved)
        throw documents::DocumentRefused(approved.errorText);
    return number;
}

} // namespace lumora::trade
