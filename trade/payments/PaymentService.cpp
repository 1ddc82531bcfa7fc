/*
 * Carries a payment or receipt from picking its documents to posting it. Outstanding documents
 * become lines, an amount can be spread over them, NormalisePayment derives each line's Amount,
 * CheckPaymentFigures compares their total with the header, and PostPayment moves the ledgers. The
 * PayTypeRule of the header's PayType decides which of these steps apply, so saving and posting
 * must read the same rule. The check relies on line amounts that normalising has already brought
 * up to date.
 */
#include "trade/payments/PaymentService.h"

#include "documents/postings/ledger/Ledger.h"
#include "documents/state/DocumentMessages.h"
#include "framework/dbhelpers/DbHelpers.h"
#include "framework/metadata/ConditionBuilder.h"
#include "framework/translation/Translate.h"
#include "platform/dataset/DataSetHelpers.h"
#include "platform/db/Connection.h"
#include "platform/db/Posting.h"
#include "trade/expenses/ExpenseKind.h"
#include "trade/side/TradeDocument.h"

#include <QHash>

#include <array>
#include <memory>

namespace lumora::trade {

namespace {

const QString kPayOrderNo = QStringLiteral("PayOrderNo");
const QString kNowCollated = QStringLiteral("NowCollated");
const QString kAdjust = QStringLiteral("Adjust");
const QString kAmount = QStringLiteral("Amount");

// Reads the current row; a missing column counts as zero, so optional columns need no test by the
// caller.
Currency money(const data::DataSet& dataSet, const QString& name)
{
    const data::Field* field = dataSet.findField(name);
    return field ? db::moneyFromDatabase(field->value()) : Currency();
}

// Reads a given row without moving the cursor, which lets the checks walk a const dataset.
Currency moneyAt(const data::DataSet& dataSet, int row, const QString& name)
{
    const int index = dataSet.fieldIndex(name);
    return index < 0 ? Currency() : db::moneyFromDatabase(dataSet.valueAt(row, index));
}

QString textAt(const data::DataSet& dataSet, int row, const QString& name)
{
    const int index = dataSet.fieldIndex(name);
    return index < 0 ? QString() : dataSet.valueAt(row, index).toString();
}

bool hasRow(const data::DataSet& dataSet)
{
    return dataSet.isActive() && !dataSet.isEmpty();
}

// An empty or closed dataset gives an empty string, the same answer as a blank field, so
// required-field tests cover both. The result is trimmed, unlike that of textAt.
QString text(const data::DataSet& dataSet, const QString& name)
{
    const data::Field* field = dataSet.findField(name);
    return field && hasRow(dataSet) ? field->asString().trimmed() : QString();
}

// Skips columns the dataset does not have, so one field list can fill datasets of different shape.
void setIfPresent(data::DataSet& dataSet, const QString& name, const QVariant& value)
{
    if (dataSet.findField(name))
        dataSet.setValue(name, value);
}

// The fields an outstanding document hands a payment line: line field, field of the list.
const QList<std::pair<QString, QString>>& OutstandingFields()
{
    static const QList<std::pair<QString, QString>> fields{
        {QStringLiteral("PayOrderNo"), QStringLiteral("PDOrderNo")},       {QStringLiteral("PDOrderDate"), QStringLiteral("ORderDate")},
        {QStringLiteral("PDRelateOrderNo"), QStringLiteral("BillOrderNo")}, {QStringLiteral("CollateType"), QStringLiteral("CollateType")},
        {QStringLiteral("StoreName"), QStringLiteral("StoreName")},         {QStringLiteral("PDOperator"), QStringLiteral("Operator")},
        {QStringLiteral("PDCheckMan"), QStringLiteral("CheckMan")},         {QStringLiteral("PDCheckDate"), QStringLiteral("CheckDate")},
        {QStringLiteral("PDDptNAme"), QStringLiteral("DepartMentName")},    {QStringLiteral("PDEployName"), QStringLiteral("EmployeeName")},
        {QStringLiteral("TableType"), QStringLiteral("TableType")},         {QStringLiteral("NeedPayAmount"), QStringLiteral("NeedPayAmount")},
        {QStringLiteral("RealPayAmount"), QStringLiteral("RealPayAmount")},
    };
    return fields;
}

// What a picked line carries into the payment besides its NowCollated.
const QStringList& PickedLineFields()
{
    // Taken from the line side of OutstandingFields, so a field added there is also carried over
    // by AddPickedLines.
    static const QStringList fields = [] {
        QStringList names;
        for (const auto& [line, list] : OutstandingFields())
            names << line;
        names << kNowCollated;
        return names;
    }();
    return fields;
}

// Refuses the approval when a document it settles no longer takes the settlement: it is gone, not
// approved, a red copy or reversed, or what is settled on it (paid and written off, this payment's
// lines included) passes what is due on it, in magnitude: the amount of a receipt or delivery, of
// an expense the partner or the company advanced, nothing of an expense of the company's own. Read
// after the settlement added to them, under the locks it took (the settled documents' turn of the
// lock order); the statements go with the posting's next one that needs an answer, which raises
// the refusal naming the first such document in line order.
void refuseUnsettleableLater(const documents::LedgerSide& ledger, db::Connection& connection, const data::DataSet& lines)
{
    const int type = lines.field(QStringLiteral("TableType")).index();
    const int paid = lines.field(kPayOrderNo).index();
    // The documents in line order, each once, with the table that holds them.
    QList<std::pair<QString, bool>> order;
    QStringList stock;
    QStringList expenses;
    for (int row = 0; row < lines.recordCount(); ++row) {
        const QString number = lines.valueAt(row, paid).toString();
        const bool expense = lines.valueAt(row, type).toInt() == static_cast<int>(documents::PaidTable::Expense);
        // Stock documents and expenses are told apart by table, so the same number in both lists
        // means two documents, while a repeat within one list is read and judged once.
        QStringList& numbers = expense ? expenses : stock;
        if (numbers.contains(number))
            continue;
        numbers << number;
        order << std::pair(number, expense);
    }
    struct Settled {
        QVariantList state; // CheckFlag, RedFlag, HasRed
        Currency due;
        Currency settled;
    };
    // Shared by the callbacks, which run after this function has returned and its locals are gone.
    // Index 0 holds stock documents, index 1 expenses.
    const auto found = std::make_shared<std::array<QHash<QString, Settled>, 2>>();
    QList<std::pair<QString, bool>> reads;
    // Leaves out a table without documents; otherwise the last read, which triggers the verdict,
    // could not be recognised by its position.
    for (const bool expense : {false, true})
        if (!(expense ? expenses : stock).isEmpty())
            reads << std::pair(expense ? ledger.expenseTable : ledger.stockTable, expense);
    for (qsizetype r = 0; r < reads.size(); ++r) {
        const auto& [table, expense] = reads[r];
        const QStringList& numbers = expense ? expenses : stock;
        for (qsizetype from = 0; from < numbers.size(); from += db::kKeySlice) {
            const QStringList slice = db::PaddedSlice(numbers, from);
            const QVariantList keys(slice.cbegin(), slice.cend());
            // Marks the final statement over both tables. With one more stock document than a
            // slice holds and a single expense, three statements are queued and the third one
            // judges. This relies on the answers arriving in the order they were queued.
            const bool last = r == reads.size() - 1 && from + db::kKeySlice >= numbers.size();
            // The callback copies the document order and shares ownership of the results, so it
            // holds no reference to this function's locals.
            connection.executeLater(
                QStringLiteral(
                    "SELECT OrderNo, CheckFlag, RedFlag, HasRed, Amount, PayAmount, AdjustAmount%1 FROM %2 WHERE OrderNo IN (%3)")
                    .arg(expense ? QStringLiteral(", ExpenseType") : QString(), table, db::Placeholders(slice.size())),
                keys, [found, expense, last, order](const db::StatementRows& read) {
                    for (const QVariantList& row : read.rows) {
                        // Nothing is due on an expense of the company's own.
                        const ExpenseType carried = expense ? ExpenseTypeOf(row.value(7).toString()) : ExpenseType::PartnerAdvanced;
                        // Stock rows have no expense type and are treated as PartnerAdvanced
                        // above, so their full amount is due. For other expense types the due
                        // amount becomes zero, and any settlement other than zero is refused.
                        const bool owes = carried == ExpenseType::PartnerAdvanced || carried == ExpenseType::WeAdvanced;
                        Settled& document = (*found)[expense ? 1 : 0][row.value(0).toString()];
                        document.state = row.mid(1, 3);
                        document.due = owes ? db::moneyFromDatabase(row.value(4)).abs() : Currency();
                        // The sign is kept until the two parts are added. A document of -500 with
                        // -450 paid and -50 written off gives -500, whose magnitude equals the 500
                        // due and passes; -510 would be refused.
                        document.settled = db::moneyFromDatabase(row.value(5)) + db::moneyFromDatabase(row.value(6));
                    }
                    // Earlier answers only collect, because a document can be called absent only
                    // after all slices have been read.
                    if (!last)
                        return;
                    // Follows the line order rather than the order of the reads, which takes stock
                    // documents before expenses.
                    for (const auto& [number, inExpenses] : order) {
                        const auto document = (*found)[inExpenses ? 1 : 0].constFind(number);
                        if (document == (*found)[inExpenses ? 1 : 0].cend())
                            throw documents::DocumentRefused(Translate("单据【%1】不存在，不能结算。").arg(number));
                        if (!documents::IsFlagSet(document->state.value(0)))
                            throw documents::DocumentRefused(Translate("单据【%1】未审核，不能结算。").arg(number));
                        if (documents::IsFlagSet(document->state.value(1)) || documents::IsFlagSet(document->state.value(2)))
                            throw documents::DocumentRefused(Translate("单据【%1】已冲红，不能结算。").arg(number));
                        if (document->settled.abs() > document->due)
                            throw documents::DocumentRefused(Translate("本次结算超过单据【%1】的未结金额，不能审核。").arg(number));
                    }
                });
        }
    }
}

} // namespace

void PostPayment(const PaymentKind& kind, const documents::PostingContext& context, data::DataSet& header, data::DataSet& lines)
{
    const PayTypeRule* rule = PayTypeRuleOf(header.value(QStringLiteral("PayType")).toInt());
    if (!rule)
        throw documents::DocumentRefused(kind.typeWord + QStringLiteral("不正确"));
    // An un-approval takes back what the approval moved; a red copy posts its negated amounts.
    const bool positive = context.kind != documents::PostingKind::UnApprove;
    const documents::LedgerSide& ledger = *kind.side->ledger;
    db::Connection& connection = context.connection;
    const Currency amount = money(header, kAmount);
    if (rule->settlesLines && lines.isActive()) {
        // The lines are applied before the check is queued, since the check expects this payment
        // to be included in the paid and written-off amounts it reads.
        documents::ApplyPaymentLines(ledger, connection, lines, positive);
        // Un-approval and red copies skip this check; it guards new settlements only.
        if (context.kind == documents::PostingKind::Approve)
            refuseUnsettleableLater(ledger, connection, lines);
    }
    const QString partner = header.value(kind.side->partnerColumn).toString();
    // Comparing the sign with the direction flips the movement for un-approval. For pay type 1 the
    // sign is -1: approval gives false == true, so the balance is lowered, and un-approval gives
    // false == false, so it is raised. A red copy keeps the approval's direction and reverses
    // through its negative amount.
    if (rule->balanceSign != 0)
        documents::UpdatePartnerAmount(ledger, connection, partner, false, (rule->balanceSign > 0) == positive, amount);
    // The flag true selects the advance, where the call above selects the balance. Pay type 3
    // lowers both, pay type 4 raises both, and pay type 1 has no advance movement.
    if (rule->advanceSign != 0)
        documents::UpdatePartnerAmount(ledger, connection, partner, true, (rule->advanceSign > 0) == positive, amount);
    if (rule->movesAccount) {
        // Written-off amounts settle documents without money moving.
        const Currency moved = rule->accountLessAdjust ? amount - money(header, QStringLiteral("TAdjustAmount")) : amount;
        // The same comparison sets the account's direction. Where a payment lowers the account,
        // approval lowers it and un-approval raises it. For pay type 1, an Amount of 1000 with 50
        // written off moves 950.
        documents::UpdateAccountAmount(connection, header.value(QStringLiteral("RePayType")).toString(),
                                       kind.side->paymentRaisesAccount == positive, moved);
    }
}

// Brings header and lines into the shape the pay type allows. An unknown pay type has no rule, so
// its account and lines are not cleared here; CheckPaymentFigures refuses it.
void NormalisePayment(data::DataSet& header, data::DataSet& lines)
{
    if (!hasRow(header))
        return;
    header.edit();
    const PayTypeRule* rule = PayTypeRuleOf(header.value(QStringLiteral("PayType")).toInt());
    // Pay types 3 and 4 only shift money between balance and advance, so an account left over from
    // an earlier choice of pay type is cleared.
    if (rule && !rule->keepsAccount) {
        setIfPresent(header, QStringLiteral("RePayType"), QVariant());
        setIfPresent(header, QStringLiteral("BankNo"), QVariant());
        setIfPresent(header, QStringLiteral("RePayName"), QString());
    }
    if (!lines.isActive())
        return;
    lines.checkBrowseMode();
    data::DeleteBlankRows(lines, kPayOrderNo);
    // Pay types 2, 4 and 5 keep no lines, so the loop below then finds nothing to do.
    if (rule && !rule->settlesLines)
        data::DeleteAllRows(lines);
    for (int row = 0; row < lines.recordCount(); ++row) {
        // Values are written to the current row, so the cursor has to move along with the loop.
        lines.setRecNo(row);
        // Overwrites whatever Amount held: 300 collated and 20 adjusted give 320. The header total
        // is compared with these sums.
        lines.setValue(kAmount, (money(lines, kNowCollated) + money(lines, kAdjust)).toDouble());
    }
    lines.checkBrowseMode();
    lines.first();
}

// Returns the first failure with the name of the control it concerns; an empty result means the
// figures pass. The pay type comes first because the later tests depend on its rule.
documents::DocumentValidation CheckPaymentFigures(const PaymentKind& kind, const data::DataSet& header, const data::DataSet& lines)
{
    const PayTypeRule* rule = PayTypeRuleOf(header.value(QStringLiteral("PayType")).toInt());
    if (!rule)
        return {documents::RequiredText(kind.typeWord), QStringLiteral("suicmbPayType")};
    if (rule->keepsAccount && text(header, QStringLiteral("RePayType")).isEmpty())
        return {documents::RequiredText(QStringLiteral("结算帐户")), QStringLiteral("suidbRePayType")};
    // Only a missing amount is refused here; a zero gets past this test.
    if (header.value(kAmount).isNull())
        return {documents::RequiredText(kind.amountWord), QStringLiteral("suidbPayAmount")};
    // Without settled lines there is no total to compare, so the account and amount tests above
    // were enough.
    if (!rule->settlesLines)
        return {};
    int named = 0;
    Currency total;
    // Closed lines skip the loop and end in the refusal for missing lines.
    for (int row = 0; lines.isActive() && row < lines.recordCount(); ++row) {
        if (textAt(lines, row, kPayOrderNo).isEmpty())
            continue;
        ++named;
        total += moneyAt(lines, row, kAmount);
    }
    if (named == 0)
        return {documents::LinesRequiredText(), QStringLiteral("dbgDetail")};
    // The comparison has no tolerance: lines of 300 and 200 need a header amount of exactly 500.
    if (total != money(header, kAmount))
        return {Translate(kind.mismatchText), QStringLiteral("suidbPayAmount")};
    return {};
}

// Spreads the amount over the lines in row order and returns what no line took. With 1000 and
// lines open for 500 and 800, the first gets 500, the second the remaining 500 and a third 0, so
// nothing is returned.
Currency AutoAllocate(data::DataSet& lines, Currency amount)
{
    Currency rest = amount;
    for (int row = 0; row < lines.recordCount(); ++row) {
        lines.setRecNo(row);
        // A row without a document number keeps its values and takes no money.
        if (text(lines, kPayOrderNo).isEmpty())
            continue;
        // Stays zero once the rest is used up, so a later line loses any NowCollated it held
        // before.
        Currency collated;
        if (!rest.isZero()) {
            const Currency need = money(lines, QStringLiteral("NeedPayAmount"));
            const Currency settled = money(lines, QStringLiteral("RealPayAmount"));
            const Currency open = need.abs() - settled.abs();
            // A line takes its whole open amount with its own sign, or the rest if that is
            // smaller. A return needing -200 against a rest of 1000 takes -200 and raises the rest
            // to 1200 for the lines after it.
            collated = open > rest.abs() ? rest : need - settled;
            rest -= collated;
        }
        lines.setValue(kNowCollated, collated.toDouble());
        // An adjustment already on the line is kept and added to Amount, but it does not use up
        // the rest.
        lines.setValue(kAmount, (collated + money(lines, kAdjust)).toDouble());
        lines.post();
    }
    if (!lines.isEmpty())
        lines.first();
    return rest;
}

QString OpenDocumentsCondition()
{
    // Empty red flags count as not reversed, while an empty CheckFlag fails the test. Magnitudes
    // make returns comparable: -300 needed with -100 settled is still open, with -300 settled it
    // is not. The outer spaces let the text be joined to other conditions.
    return QStringLiteral(" CheckFlag=1 AND COALESCE(RedFlag,0)<>1 AND COALESCE(HasRed,0)<>1 AND "
                          "ABS(COALESCE(NeedPayAmount,0))>ABS(COALESCE(PayAmount,0)+COALESCE(AdjustAmount,0)) ");
}

QString OutstandingCondition(const PaymentKind& kind, const QString& where, const QString& partnerNo, const QString& beginDate,
                             const QString& endDate, const QString& numberText)
{
    // The placeholder 1=1 gives the first AND something to attach to when the caller passes no
    // condition.
    QString condition = where.trimmed().isEmpty() ? QStringLiteral(" 1=1 ") : where;
    // An empty partner or number drops its own filter, while the date range below is added in
    // every case.
    if (!partnerNo.isEmpty())
        condition += QStringLiteral(" AND ") + metadata::cond::textCompare(kind.side->partnerColumn, metadata::Compare::Equal, partnerNo);
    condition += QStringLiteral(" AND ") + metadata::cond::dateBetween(QStringLiteral("ORderDate"), beginDate, endDate);
    if (!numberText.isEmpty())
        condition += QStringLiteral(" AND ") + metadata::cond::textLike(QStringLiteral("PDOrderNo"), metadata::TextMatch::Contains, numberText);
    return condition;
}

void AppendOutstandingRows(const data::DataSet& documents, const QList<int>& rows, data::DataSet& lines)
{
    // Keeps change handling of StoreName off while rows are copied; the object has to stay in
    // scope for the whole loop.
    data::ChangeEventsDetached detached(lines, {QStringLiteral("StoreName")});
    for (const int row : rows) {
        lines.append();
        for (const auto& [lineField, listField] : OutstandingFields()) {
            const int index = documents.fieldIndex(listField);
            // A list without one of the mapped columns leaves that line field as append created
            // it.
            if (index >= 0)
                setIfPresent(lines, lineField, documents.valueAt(row, index));
        }
        const int settledField = documents.fieldIndex(QStringLiteral("RealPayAmount"));
        const QVariant settled = settledField < 0 ? QVariant() : documents.valueAt(row, settledField);
        const Currency need = moneyAt(documents, row, QStringLiteral("NeedPayAmount"));
        // A missing or null settled amount means nothing has been paid yet. A need of 800 with 300
        // settled proposes 500, while no settled value proposes the full 800. Amount is not set
        // here; NormalisePayment derives it.
        const Currency open = settled.isNull() ? need : need - db::moneyFromDatabase(settled);
        setIfPresent(lines, kNowCollated, open.toDouble());
        setIfPresent(lines, kAdjust, 0.0);
        lines.post();
    }
}

// Returns the numbers that were left out because the payment already has them, so the caller can
// report them.
QStringList AddPickedLines(const data::DataSet& picked, data::DataSet& lines)
{
    QStringList already;
    for (int row = 0; row < picked.recordCount(); ++row) {
        const QString number = textAt(picked, row, kPayOrderNo);
        bool present = false;
        // Searches the lines as they grow, so a number picked twice is added once and reported the
        // second time.
        for (int line = 0; line < lines.recordCount() && !present; ++line)
            present = textAt(lines, line, kPayOrderNo) == number;
        if (present) {
            already << number;
            continue;
        }
        lines.append();
        // NowCollated comes from the picked row as it stands and is not worked out again from the
        // open amount; only the adjustment starts at zero.
        for (const QString& name : PickedLineFields()) {
            const int index = picked.fieldIndex(name);
            if (index >= 0)
                setIfPresent(lines, name, picked.valueAt(row, index));
        }
        setIfPresent(lines, kAdjust, 0.0);
        lines.post();
    }
    return already;
}

} // namespace lumora::trade
