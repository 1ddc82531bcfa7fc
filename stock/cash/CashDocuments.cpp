#include "stock/cash/CashDocuments.h"

#include <QDateTime>
#include <QVariantMap>

#include <map>
#include <stdexcept>

#include "documents/postings/ledger/Ledger.h"
#include "documents/state/DocumentState.h"
#include "platform/dataset/DataSet.h"
#include "platform/db/Connection.h"
#include "documents/service/DocumentService.h"

namespace lumora::stock::cash {

namespace {

const QString kAmount = QStringLiteral("Amount");
// The settlement account's lookup Tag of the document base.

const CashDocumentSide& sideOf(CashKind kind)
{
    switch (kind) {
    case CashKind::Income:
        return CWIncomeSide();
    case CashKind::Bank:
        return CWBankSide();
    case CashKind::Expense:
        break;
    }
    return CWExpenseSide();
}

QString windowClass(CashKind kind)
{
    switch (kind) {
    case CashKind::Income:
        return QStringLiteral("TfrmCWIncome");
    case CashKind::Bank:
        return QStringLiteral("TfrmCWBank");
    case CashKind::Expense:
        break;
    }
    return QStringLiteral("TfrmCWExpense");
}

CashDocumentSide makeSide(CashKind kind)
{
    CashDocumentSide side{kind, kind == CashKind::Income, documents::DocumentType(windowClass(kind))};
    documents::DocumentType& type = side.type;
    const QString accountEdit = QStringLiteral("suidbRePayType");
    if (side.bank()) {
        type.lineKeys = {QStringLiteral("OutRePayType"), QStringLiteral("InRePayType")};
        type.headerEdits = {{QStringLiteral("suiDbAmount"), QStringLiteral("金   额"), kAmount, documents::LookupTag::None, true}};
    } else {
        type.lineKeys = {QStringLiteral("ExpenseNo")};
        type.footer = {QStringLiteral("ExpenseName"), kAmount};
        type.headerEdits = {{accountEdit, QStringLiteral("结算账户"), QStringLiteral("RePayName"), documents::LookupTag::Account}};
        type.checks = {documents::RequiredField(QStringLiteral("RePayType"), QStringLiteral("结算帐户"), accountEdit)};
    }
    type.totals = {{kAmount, kAmount}};
    type.calculatedLines = false;
    type.copyOffered = true;
    type.redCopy.negatedHeader = {kAmount};
    type.redCopy.negatedLines = {kAmount};
    type.redCopy.goodsColumn = type.lineKeys.first();
    // One posting for every step: its direction follows the step (see PostCashDocument).
    const documents::Postings post = [kind](const documents::PostingContext& context, data::DataSet& header, data::DataSet& lines) {
        PostCashDocument(sideOf(kind), context, header, lines);
    };
    type.postings = {post, post, post};
    return side;
}

// The account's key, refused when it names no settlement account.
void requireAccount(db::Connection& connection, const QString& accSubjectNo)
{
    if (accSubjectNo.isEmpty()
        || !connection.scalar(QStringLiteral("SELECT 1 FROM JBAccountDetail WHERE AccSubjectNo=?"), {accSubjectNo}).isValid())
        throw documents::DocumentRefused(UnknownAccountText());
}

QVariant orNull(const QString& text)
{
    return text.isEmpty() ? QVariant() : QVariant(text);
}

} // namespace

const CashDocumentSide& CWExpenseSide()
{
    static const CashDocumentSide side = makeSide(CashKind::Expense);
    return side;
}

const CashDocumentSide& CWIncomeSide()
{
    static const CashDocumentSide side = makeSide(CashKind::Income);
    return side;
}

const CashDocumentSide& CWBankSide()
{
    static const CashDocumentSide side = makeSide(CashKind::Bank);
    return side;
}

const QList<const CashDocumentSide*>& CashDocumentSides()
{
    static const QList<const CashDocumentSide*> sides{&CWExpenseSide(), &CWIncomeSide(), &CWBankSide()};
    return sides;
}

QString UnknownAccountText()
{
    return QString::fromUtf8("【结算帐户】不存在！");
}

void PostCashDocument(const CashDocumentSide& side, const documents::PostingContext& context, data::DataSet& header,
                      data::DataSet& lines)
{
    db::Connection& connection = context.connection;
    connection.requireTransaction();
    // Approval and the red copy (negative amounts) go the approval's way; un-approval back.
    const bool approvalWay = context.kind != documents::PostingKind::UnApprove;
    // Net change per account, applied in ascending key order.
    std::map<QString, Currency> changes;
    const auto book = [&](const QString& account, bool raise, Currency amount) {
        requireAccount(connection, account);
        changes[account] += raise ? amount : -amount;
    };
    if (side.bank()) {
        for (lines.first(); !lines.eof(); lines.next()) {
            if (!documents::LineCounts(side.type, lines))
                continue;
            const Currency amount = Currency::fromVariant(lines.value(kAmount));
            book(lines.value(QStringLiteral("OutRePayType")).toString(), !approvalWay, amount);
            book(lines.value(QStringLiteral("InRePayType")).toString(), approvalWay, amount);
        }
        lines.first();
    } else {
        book(header.value(QStringLiteral("RePayType")).toString(), side.approvalRaisesAccount == approvalWay,
             Currency::fromVariant(header.value(kAmount)));
    }
    for (const auto& [account, change] : changes)
        documents::UpdateAccountAmount(connection, account, true, change);
}

QString SaveNewCashDocument(db::Connection& connection, const TAccountOptions& options, const QString& userName,
                            const CashDocumentSide& side, const CashDocumentInput& input)
{
    QVariantMap header{{QStringLiteral("DepartmentNo"), orNull(input.departmentNo)},
                       {QStringLiteral("EmployeeNo"), orNull(input.employeeNo)},
                       {QStringLiteral("Memo"), input.memo}};
    if (!input.orderDate.isEmpty())
        header.insert(QStringLiteral("OrderDate"), QDateTime::fromString(input.orderDate, QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    if (!input.orderNo.isEmpty())
        header.insert(QStringLiteral("OrderNo"), input.orderNo);
    if (!side.bank())
        header.insert(QStringLiteral("RePayType"), orNull(input.rePayType));
    QList<QVariantMap> lines;
    for (const CashLineInput& line : input.lines) {
        QVariantMap values{{kAmount, line.amount.toDouble()}, {QStringLiteral("Memo"), line.memo}};
        if (side.bank()) {
            values.insert(QStringLiteral("OutRePayType"), orNull(line.outRePayType));
            values.insert(QStringLiteral("InRePayType"), orNull(line.inRePayType));
        } else {
            values.insert(QStringLiteral("ExpenseNo"), orNull(line.expenseNo));
        }
        lines << values;
    }
    const documents::SaveResult saved = documents::DocumentService(connection, options, userName, side.type).Save(header, lines);
    if (saved.saved())
        return saved.orderNo;
    // A check names the control a window would focus; the counter and the database do not.
    if (!saved.control.isEmpty())
        throw documents::DocumentRefused(saved.error);
    throw std::runtime_error(saved.error.toStdString());
}

documents::StepResult ApproveCashDocument(db::Connection& connection, const TAccountOptions& options, const QString& userName,
                                          const CashDocumentSide& side, const QString& orderNo)
{
    return documents::DocumentService(connection, options, userName, side.type).Approve(orderNo);
}

documents::StepResult UnApproveCashDocument(db::Connection& connection, const TAccountOptions& options, const QString& userName,
                                            const CashDocumentSide& side, const QString& orderNo)
{
    return documents::DocumentService(connection, options, userName, side.type).UnApprove(orderNo);
}

documents::StepResult RedCashDocument(db::Connection& connection, const TAccountOptions& options, const QString& userName,
                                      const CashDocumentSide& side, const QString& orderNo)
{
    return documents::DocumentService(connection, options, userName, side.type).Red(orderNo);
}

QString CreateApprovedCashDocument(db::Connection& connection, const TAccountOptions& options, const QString& userName,
                                   const CashDocumentSide& side, const CashDocumentInput& input)
{
    const QString orderNo = SaveNewCashDocument(connection, options, userName, side, input);
    const documents::StepResult result = ApproveCashDocument(connection, options, userName, side, orderNo);
    if (!result.refusal.isEmpty())
        throw documents::DocumentRefused(result.refusal);
    if (!result)
        throw std::runtime_error(result.errorText.toStdString());
    return orderNo;
}

} // namespace lumora::stock::cash
