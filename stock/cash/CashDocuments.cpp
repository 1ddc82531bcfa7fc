#include "stock/cash/CashDocuments.h"

#include <map>
#include <stdexcept>

#include "documents/postings/ledger/Ledger.h"
#include "documents/state/DocumentState.h"
#include "framework/dbhelpers/DbHelpers.h"
#include "framework/keys/Keys.h"
#include "framework/translation/Translate.h"
#include "platform/dataset/DataSet.h"
#include "platform/dataset/DataSetHelpers.h"
#include "platform/db/Connection.h"

namespace lumora::stock::cash {

namespace {

const QString kAmount = QStringLiteral("Amount");

CashDocumentSide makeSide(CashKind kind)
{
    CashDocumentSide side;
    side.kind = kind;
    switch (kind) {
    case CashKind::Expense:
        side.className = QStringLiteral("TfrmCWExpense");
        side.caption = QString::fromUtf8("其他费用单");
        side.headerTable = QStringLiteral("CWExpense");
        side.headerDataNo = QStringLiteral("SQLCWExpense");
        side.lineDataNo = QStringLiteral("SQLCWExpenseDetail");
        side.selectClass = QStringLiteral("TfrmSelectCWExpense");
        side.countingFields = {QStringLiteral("ExpenseCode")};
        side.approvalRaisesAccount = false;
        break;
    case CashKind::Income:
        side.className = QStringLiteral("TfrmCWIncome");
        side.caption = QString::fromUtf8("其他收入单");
        side.headerTable = QStringLiteral("CWInCome");
        side.headerDataNo = QStringLiteral("SQLCWIncome");
        side.lineDataNo = QStringLiteral("SQLCWIncomeDetail");
        side.selectClass = QStringLiteral("TfrmSelectCWInCome");
        side.countingFields = {QStringLiteral("ExpenseCode")};
        side.approvalRaisesAccount = true;
        break;
    case CashKind::Bank:
        side.className = QStringLiteral("TfrmCWBank");
        side.caption = QString::fromUtf8("银行存取款单");
        side.headerTable = QStringLiteral("CWBank");
        side.headerDataNo = QStringLiteral("SQLCWBank");
        side.lineDataNo = QStringLiteral("SQLCWBankDetail");
        side.selectClass = QStringLiteral("TfrmSelectCWBank");
        side.countingFields = {QStringLiteral("OutRePayName"), QStringLiteral("InRePayName")};
        break;
    }
    side.moduleNo = side.className.mid(1);
    side.lineTable = side.headerTable + QStringLiteral("Detail");
    side.counterKey = side.headerTable;
    return side;
}

bool filled(const QVariant& value)
{
    return !value.isNull() && !value.toString().isEmpty();
}

// The account's key, refused when it names no settlement account.
void requireAccount(db::Connection& connection, const QString& accSubjectNo)
{
    if (accSubjectNo.isEmpty()
        || !connection.scalar(QStringLiteral("SELECT 1 FROM JBAccountDetail WHERE AccSubjectNo=?"), {accSubjectNo}).isValid())
        throw documents::DocumentRefused(UnknownAccountText());
}

QString moduleSql(db::Connection& connection, const QString& dataNo)
{
    const QString sql = connection.scalar(QStringLiteral("SELECT DataSql FROM XTSqlData WHERE DataNo=?"), {dataNo}).toString();
    if (sql.trimmed().isEmpty())
        throw std::runtime_error("no statement for " + dataNo.toStdString());
    return sql;
}

// The stored document as its window shows it: the header row and its counting lines (filtered).
void openDocument(db::Connection& connection, const CashDocumentSide& side, const QString& orderNo, data::DataSet& header,
                  data::DataSet& lines)
{
    header.open(connection, moduleSql(connection, side.headerDataNo) + QStringLiteral(" where a.OrderNo=?"), {orderNo});
    lines.open(connection, moduleSql(connection, side.lineDataNo) + QStringLiteral(" where OrderNo=? Order By SerialNo"), {orderNo});
    data::SetDataSetFilter(lines, side.lineFilter());
}

using StepRun = documents::StepResult (documents::DocumentStep::*)(data::DataSet&, data::DataSet&, const documents::Postings&);

documents::StepResult runStep(db::Connection& connection, const TAccountOptions& options, const QString& userName,
                              const CashDocumentSide& side, const QString& orderNo, StepRun run)
{
    data::DataSet header;
    data::DataSet lines;
    openDocument(connection, side, orderNo, header, lines);
    documents::DocumentStep step(connection, options, userName, side.documentKind());
    return (step.*run)(header, lines, [&side](const documents::PostingContext& context, data::DataSet& h, data::DataSet& l) {
        PostCashDocument(side, context, h, l);
    });
}

} // namespace

QString CashDocumentSide::lineFilter() const
{
    QStringList parts;
    for (const QString& field : countingFields)
        parts << field + QStringLiteral("<>Null");
    return parts.join(QStringLiteral(" And "));
}

documents::DocumentKind CashDocumentSide::documentKind() const
{
    documents::DocumentKind kind;
    kind.traits = documents::TraitsOfModule(moduleNo);
    kind.headerTable = headerTable;
    kind.lineTable = lineTable;
    kind.counterKey = counterKey;
    kind.redCopy.negatedHeader = {kAmount};
    kind.redCopy.negatedLines = {kAmount};
    // The window's lines end in blank rows; a stored line always has its first counting field.
    kind.redCopy.goodsColumn = countingFields.first();
    return kind;
}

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

bool CashLineCounts(const CashDocumentSide& side, const data::DataSet& lines)
{
    for (const QString& field : side.countingFields)
        if (!filled(lines.value(field)))
            return false;
    return true;
}

void DropUncountedLines(const CashDocumentSide& side, data::DataSet& lines)
{
    lines.checkBrowseMode();
    for (int row = lines.recordCount() - 1; row >= 0; --row) {
        lines.setRecNo(row);
        if (!CashLineCounts(side, lines))
            lines.remove();
    }
    lines.first();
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
            if (!CashLineCounts(side, lines))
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
    if (!side.bank() && input.rePayType.isEmpty())
        throw documents::DocumentRefused(QString::fromUtf8("【结算帐户】不能为空！"));
    QList<CashLineInput> counting;
    Currency total;
    for (const CashLineInput& line : input.lines) {
        const bool counts = side.bank() ? !line.outRePayType.isEmpty() && !line.inRePayType.isEmpty() : !line.expenseNo.isEmpty();
        if (!counts)
            continue;
        counting << line;
        total += line.amount;
    }
    if (counting.isEmpty())
        throw documents::DocumentRefused(QString::fromUtf8("单据明细不能为空！"));

    // The number is taken first, as the window takes it: a failed insert leaves a gap.
    const QString orderNo = NewOrderNo(connection, options, side.counterKey, 1);
    if (orderNo.isEmpty())
        throw documents::DocumentRefused(QString::fromUtf8("取单号失败！"));
    db::Transaction transaction(connection);
    const QString orderDate = input.orderDate.isEmpty() ? GetServerTime(connection).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                                                        : input.orderDate;
    const auto orNull = [](const QString& text) { return text.isEmpty() ? QVariant() : QVariant(text); };
    if (side.bank()) {
        connection.execute(QStringLiteral("INSERT INTO CWBank (OrderNo, OrderDate, Operator, DepartmentNo, EmployeeNo, Amount, Memo, "
                                          "CheckFlag, RedFlag, HasRed) VALUES (?, ?, ?, ?, ?, ?, ?, 0, 0, 0)"),
                           {orderNo, orderDate, userName, orNull(input.departmentNo), orNull(input.employeeNo), total.toDouble(), input.memo});
    } else {
        connection.execute(QStringLiteral("INSERT INTO %1 (OrderNo, OrderDate, Operator, DepartmentNo, EmployeeNo, RePayType, Amount, "
                                          "Memo, CheckFlag, RedFlag, HasRed) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 0, 0, 0)")
                               .arg(side.headerTable),
                           {orderNo, orderDate, userName, orNull(input.departmentNo), orNull(input.employeeNo), input.rePayType,
                            total.toDouble(), input.memo});
    }
    int serialNo = 0;
    for (const CashLineInput& line : counting) {
        ++serialNo;
        if (side.bank())
            connection.execute(QStringLiteral("INSERT INTO CWBankDetail (OrderNo, SerialNo, OutRePayType, InRePayType, Amount, Memo) "
                                              "VALUES (?, ?, ?, ?, ?, ?)"),
                               {orderNo, serialNo, line.outRePayType, line.inRePayType, line.amount.toDouble(), line.memo});
        else
            connection.execute(
                QStringLiteral("INSERT INTO %1 (OrderNo, SerialNo, ExpenseNo, Amount, Memo) VALUES (?, ?, ?, ?, ?)").arg(side.lineTable),
                {orderNo, serialNo, line.expenseNo, line.amount.toDouble(), line.memo});
    }
    transaction.commit();
    return orderNo;
}

documents::StepResult ApproveCashDocument(db::Connection& connection, const TAccountOptions& options, const QString& userName,
                                          const CashDocumentSide& side, const QString& orderNo)
{
    return runStep(connection, options, userName, side, orderNo, &documents::DocumentStep::Approve);
}

documents::StepResult UnApproveCashDocument(db::Connection& connection, const TAccountOptions& options, const QString& userName,
                                            const CashDocumentSide& side, const QString& orderNo)
{
    return runStep(connection, options, userName, side, orderNo, &documents::DocumentStep::UnApprove);
}

documents::StepResult RedCashDocument(db::Connection& connection, const TAccountOptions& options, const QString& userName,
                                      const CashDocumentSide& side, const QString& orderNo)
{
    return runStep(connection, options, userName, side, orderNo, &documents::DocumentStep::Red);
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
