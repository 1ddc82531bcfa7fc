/*
 * Posts an expense when it is approved, unapproved or reversed by a red copy. The sign of the
 * expense type, the sign of the kind and the settled flag choose the branch and the direction of
 * each movement. On account, only the partner's balance moves; settled at once, a payment is
 * generated and linked, the paid amount is recorded and the account moves. Unapproving turns the
 * directions round, while a red copy keeps them and relies on its negated amount.
 */
#include "trade/expenses/ExpenseService.h"

#include "documents/postings/ledger/GeneratedDocuments.h"
#include "documents/postings/ledger/Ledger.h"
#include "documents/state/CounterNumbers.h"
#include "framework/dbhelpers/DbHelpers.h"
#include "platform/db/Connection.h"
#include "platform/db/Posting.h"
#include "trade/side/TradeDocument.h"

namespace lumora::trade {

namespace {

const QString kAmount = QStringLiteral("Amount");

// +1 the partner advanced the cost, -1 we did, 0 our own cost (or a type of no meaning).
int typeSign(ExpenseType type)
{
    switch (type) {
    case ExpenseType::PartnerAdvanced:
        return 1;
    case ExpenseType::WeAdvanced:
        return -1;
    // An unknown type therefore posts like an own cost: no balance or account moves and no payment
    // is generated.
    case ExpenseType::OwnCost:
    case ExpenseType::Unknown:
        break;
    }
    return 0;
}

// Generates the approved payment or receipt that settles `header` (the expense, or its red copy)
// at once and returns its number.
QString generatePayment(const ExpenseKind& kind, const documents::PostingContext& context, const data::DataSet& header, bool positive,
                        const QString& memo)
{
    // Taken first because the payment's header and its line both carry this number.
    const QString number = documents::TakeNumberInStep(context.connection, *context.options, kind.side->payCounter);
    const documents::LedgerSide& ledger = *kind.side->ledger;
    const QString expenseNo = header.value(QStringLiteral("OrderNo")).toString();
    documents::InsertPayment(ledger, context, header, number, positive, 1, memo);
    documents::InsertPaymentLine(ledger, context, header, number, positive, memo, expenseNo, documents::PaidTable::Expense);
    return number;
}

} // namespace

// The lines are ignored; what is posted is the header's Amount.
void PostExpense(const ExpenseKind& kind, const documents::PostingContext& context, data::DataSet& header, data::DataSet&)
{
    db::Connection& connection = context.connection;
    const documents::LedgerSide& ledger = *kind.side->ledger;
    const QString number = header.value(QStringLiteral("OrderNo")).toString();
    const QString partner = header.value(kind.side->partnerColumn).toString();
    const QString account = header.value(QStringLiteral("RePayType")).toString();
    // On a red reversal the copy's Amount, already negated.
    const Currency amount = db::moneyFromDatabase(header.value(kAmount));
    // Combined with balanceSign below: the partner's advance (1) gives 1 on the purchase side and
    // -1 on the sales side, so partnerGains is true for the first and false for the second.
    const int sign = typeSign(ExpenseTypeOf(header.value(QStringLiteral("ExpenseType")).toString()));
    const bool settled = header.value(QStringLiteral("CollateType")).toInt() == 1;
    // The partner's balance moves as on approval: the partner's advance is owed to it.
    const bool partnerGains = kind.balanceSign * sign > 0;
    // The ending brings the closing bracket and the rest of the sentence. Sign 0 would get the
    // wording of our own advance, but no branch asks for a memo then.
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
            documents::SetOrderField(connection, kind.headerTable, number, QString(), kind.side->payLinkColumn);
            return;
        }
        {
            const QString payment = generatePayment(kind, context, header, partnerGains, memo(QStringLiteral("由"), number));
            documents::SetOrderField(connection, kind.headerTable, number, payment, kind.side->payLinkColumn);
        }
        documents::SetDocPayAmount(connection, kind.headerTable, number, true, amount);
        // The direction depends on who advanced the cost, not on the side of the trade, so
        // balanceSign plays no part; UnApprove passes the opposite.
        documents::UpdateAccountAmount(connection, account, sign < 0, amount);
        return;

    case documents::PostingKind::UnApprove:
        if (!settled) {
            // Comes before the balance moves, so a refused expense keeps its balance as it was.
            RefuseSettled(connection, kind.headerTable, number);
            if (sign != 0)
                documents::UpdatePartnerAmount(ledger, connection, partner, false, !partnerGains, amount);
            return;
        }
        if (sign != 0) {
            // The generated payment is identified through the link column, so the link is emptied
            // only after this.
            documents::DeleteGeneratedDocuments(context,
                                                {documents::GeneratedLink{kind.side->payLinkColumn, ledger.payTable, ledger.payLineTable,
                                                                          nullptr, documents::PaidTable::Expense}});
            documents::SetDocPayAmount(connection, kind.headerTable, number, true, Currency());
            documents::UpdateAccountAmount(connection, account, sign > 0, amount);
        }
        documents::SetOrderField(connection, kind.headerTable, number, QString(), kind.side->payLinkColumn);
        return;

    case documents::PostingKind::RedCopy: {
        // Same direction as on approval: 120 posted then and -120 now cancel out.
        if (!settled) {
            if (sign != 0)
                documents::UpdatePartnerAmount(ledger, connection, partner, false, partnerGains, amount);
            return;
        }
        if (sign == 0)
            return;
        const QString reversed = context.reversedOrderNo;
        // Asked for the reversed expense, not the copy. If its payment already has a reversal, no
        // second one is generated and the account stays as it is.
        if (documents::IsFlagSetByBillOrderNo(connection, ledger.payTable, QStringLiteral("HasRed"), reversed)) {
            // The generated payment was reversed on its own, which moved the partner's balance.
            documents::UpdatePartnerAmount(ledger, connection, partner, false, partnerGains, amount);
        } else {
            // The memo names the copy on the sales side and the reversed expense on the purchase
            // side.
            const QString payment = generatePayment(kind, context, header, partnerGains,
                                                    memo(QStringLiteral("由冲红"), kind.redMemoNamesCopy ? number : reversed));
            documents::SetOrderField(connection, kind.headerTable, number, payment, kind.side->payLinkColumn);
            documents::SetDocPayAmount(connection, kind.headerTable, number, true, amount);
            documents::UpdateAccountAmount(connection, account, sign < 0, amount);
        }
        // Runs for both branches and has to follow the HasRed query, which would otherwise find
        // the flag set here.
        documents::SetLinkedHasRed(connection, ledger.payTable, kind.headerTable, kind.side->payLinkColumn, reversed);
        return;
    }
    }
}

} // namespace lumora::trade
