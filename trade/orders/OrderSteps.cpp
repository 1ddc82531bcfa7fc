#include "trade/orders/OrderSteps.h"

#include "documents/lines/LineArithmetic.h"
#include "documents/postings/ledger/GeneratedDocuments.h"
#include "documents/postings/ledger/Ledger.h"
#include "documents/postings/stock/Stock.h"
#include "documents/state/CounterNumbers.h"
#include "documents/state/DocumentMessages.h"
#include "documents/state/DocumentState.h"
#include "documents/state/SaveError.h"
#include "framework/dbhelpers/DbHelpers.h"
#include "framework/keys/Keys.h"
#include "framework/translation/Translate.h"
#include "platform/db/Connection.h"
#include "platform/db/Posting.h"
#include "trade/side/SalesChecks.h"
#include "trade/side/TradeDocument.h"

namespace lumora::trade {

using namespace lumora::documents;

namespace {

const QString kSettleTypeFlag = QStringLiteral("SettleTypeFlag");
const QString kHasRed = QStringLiteral("HasRed");

Currency money(const data::DataSet& header, const QString& column)
{
    const data::Field* field = header.findField(column);
    return field ? db::moneyFromDatabase(field->value()) : Currency();
}

QString text(const data::DataSet& header, const QString& column)
{
    const data::Field* field = header.findField(column);
    return field ? field->asString() : QString();
}

bool movesStock(int settleType)
{
    return settleType == kSettleStock || settleType == kSettleStockAndPay;
}

// A document made by code is numbered by its counter whatever the numbering mode: nobody types it.
// Approval, and the red copy's reversal: the copy's negated figures take the approval back.
void postOrder(const OrderKind& kind, const PostingContext& context, data::DataSet& header, data::DataSet& lines)
{
    const int settleType = SettleTypeOf(header);
    if (settleType == kSettleNone)
        return;
    const TradeSide& side = *kind.side;
    const LedgerSide& ledger = *side.ledger;
    db::Connection& c = context.connection;
    const bool red = context.kind == PostingKind::RedCopy;
    const QString partnerNo = text(header, side.partnerColumn);
    const QString rePayType = text(header, QStringLiteral("RePayType"));
    const Currency amount = money(header, QStringLiteral("Amount"));
    const QString memoWord = !red ? kind.memoWord : (settleType == kSettlePrepay ? kind.redPrepayMemoWord : kind.redMemoWord);
    const QString memo = memoWord + QStringLiteral("《") + context.orderNo + QStringLiteral("》的<") + kind.settleWord(settleType)
                         + QStringLiteral(">方式生成");
    // On a red copy, a generated document already reversed is passed over.
    const auto reversedAlready = [&](const QString& table) {
        return red && IsFlagSetByBillOrderNo(c, table, kHasRed, context.reversedOrderNo);
    };
    const auto markReversed = [&](const QString& table, const QString& linkColumn) {
        if (red)
            SetLinkedHasRed(c, table, kind.headerTable, linkColumn, context.reversedOrderNo);
    };

    QString stockNo;
    if (movesStock(settleType)) {
        if (!reversedAlready(ledger.stockTable)) {
            stockNo = documents::TakeNumberInStep(c, *context.options, side.stockCounter);
            InsertStockDocument(ledger, context, header, stockNo, memo);
            InsertStockDocumentLines(ledger, context, lines, stockNo);
            markReversed(ledger.stockTable, side.stockLinkColumn);
            SetOrderField(c, kind.headerTable, context.orderNo, stockNo, side.stockLinkColumn);
            PostStock(context, lines, side.stockInOutFlag, side.stockUpdatesCost);
            if (settleType == kSettleStock)
                UpdatePartnerAmount(ledger, c, partnerNo, false, true, amount);
        }
        UpdateOrderFinish(context, lines, 0, side.orderJXFlag, kKeyByOwnLine);
        if (side.updatesLastBuyPrice && !red)
            UpdateLastBuyPrice(c, lines, text(header, QStringLiteral("OrderDate")));
    }
    if (settleType == kSettlePrepay && !reversedAlready(ledger.payTable)) {
        const Currency preAmount = money(header, QStringLiteral("PreAmount"));
        const QString payNo = documents::TakeNumberInStep(c, *context.options, side.payCounter);
        InsertPayment(ledger, context, header, payNo, true, 2, memo);
        markReversed(ledger.payTable, side.payLinkColumn);
        SetOrderField(c, kind.headerTable, context.orderNo, payNo, side.payLinkColumn);
        UpdateAccountAmount(c, rePayType, side.paymentRaisesAccount, preAmount);
        UpdatePartnerAmount(ledger, c, partnerNo, true, true, preAmount);
    }
    if (settleType == kSettleStockAndPay && !reversedAlready(ledger.payTable)) {
        const QString payNo = documents::TakeNumberInStep(c, *context.options, side.payCounter);
        InsertPayment(ledger, context, header, payNo, true, 1, memo);
        markReversed(ledger.payTable, side.payLinkColumn);
        SetOrderField(c, kind.headerTable, context.orderNo, payNo, side.payLinkColumn);
        UpdateAccountAmount(c, rePayType, side.paymentRaisesAccount, amount);
        if (!stockNo.isEmpty()) {
            InsertPaymentLine(ledger, context, header, payNo, true, memo, stockNo, PaidTable::StockDocument);
            SetOrderField(c, ledger.stockTable, stockNo, payNo, side.payLinkColumn);
            AddStockDocumentPayment(ledger, c, stockNo, Currency(), amount);
        }
    }
}

void unpostOrder(const OrderKind& kind, const PostingContext& context, data::DataSet& header, data::DataSet& lines)
{
    const int settleType = SettleTypeOf(header);
    db::Connection& c = context.connection;
    if (settleType == kSettleNone) {
        if (HasStockedLines(c, kind, *kind.side, context.orderNo))
            throw DocumentRefused(kind.stockedRefusal);
        return;
    }
    const TradeSide& side = *kind.side;
    const LedgerSide& ledger = *side.ledger;
    const QString partnerNo = text(header, side.partnerColumn);
    const QString rePayType = text(header, QStringLiteral("RePayType"));
    const Currency amount = money(header, QStringLiteral("Amount"));

    // Payments first: the generated payment settles the generated stock document.
    QList<GeneratedLink> generated;
    if (!movesStock(settleType) || settleType == kSettleStockAndPay)
        generated << GeneratedLink{side.payLinkColumn, ledger.payTable, ledger.payLineTable, nullptr, PaidTable::StockDocument};
    if (movesStock(settleType))
        generated << GeneratedLink{side.stockLinkColumn, ledger.stockTable, ledger.stockLineTable, &ledger, PaidTable::StockDocument};
    DeleteGeneratedDocuments(context, generated);

    if (movesStock(settleType)) {
        PostStock(context, lines, 1 - side.stockInOutFlag, side.stockUpdatesCost);
        UpdateOrderFinish(context, lines, 1, side.orderJXFlag, kKeyByOwnLine);
    }
    switch (settleType) {
    case kSettleStock:
        UpdatePartnerAmount(ledger, c, partnerNo, false, false, amount);
        break;
    case kSettlePrepay: {
        const Currency preAmount = money(header, QStringLiteral("PreAmount"));
        UpdateAccountAmount(c, rePayType, !side.paymentRaisesAccount, preAmount);
        UpdatePartnerAmount(ledger, c, partnerNo, true, false, preAmount);
        break;
    }
    default:
        UpdateAccountAmount(c, rePayType, !side.paymentRaisesAccount, amount);
        break;
    }
}

} // namespace

KindPostings OrderPostings(const OrderKind& (*kind)())
{
    const Postings approve = [kind](const PostingContext& context, data::DataSet& header, data::DataSet& lines) {
        postOrder(kind(), context, header, lines);
    };
    const Postings unApprove = [kind](const PostingContext& context, data::DataSet& header, data::DataSet& lines) {
        unpostOrder(kind(), context, header, lines);
    };
    return {approve, unApprove, approve};
}

bool HasStockedLines(db::Connection& connection, const DocumentType& kind, const TradeSide& side, const QString& orderNo)
{
    db::Dialect::requireSafeIdentifier(kind.lineTable);
    db::Dialect::requireSafeIdentifier(side.progressColumn);
    return connection
        .scalar(QStringLiteral("SELECT OrderNo FROM %1 WHERE OrderNo=? AND COALESCE(%2,0)<>0").arg(kind.lineTable, side.progressColumn),
                {orderNo})
        .isValid();
}

QString BelowCostMessage(db::Connection& connection, const TAccountOptions& options, const OrderKind& kind, const QString& orderNo)
{
    if (!kind.sales() || options.UnderCostSale || orderNo.isEmpty()
        || GetOrderFlag(connection, kind.headerTable, QStringLiteral("CheckFlag"), orderNo))
        return {};
    data::DataSet header;
    data::DataSet lines;
    OpenStoredDocument(connection, kind, orderNo, header, lines);
    const std::optional<BelowCostLine> line = CheckBelowCostSale(connection, options.UnderCostSale, lines);
    return line ? BelowCostSaleMessage(*line) : QString();
}

StepResult ApproveOrder(db::Connection& connection, const TAccountOptions& options, const QString& userName, const OrderKind& kind,
                        const QString& orderNo, QString* belowCost)
{
    const QString message = BelowCostMessage(connection, options, kind, orderNo);
    if (message.isEmpty())
        return DocumentService(connection, options, userName, kind).Approve(orderNo);
    if (belowCost)
        *belowCost = message;
    StepResult refused;
    const QString sentence = QStringLiteral("不允许单价低于成本销售");
    refused.refusal = Translate(sentence);
    refused.errorText = SaveErrorText(DocumentRefused(sentence));
    return refused;
}

QString CreateOrder(db::Connection& connection, const TAccountOptions& options, const QString& userName, const OrderKind& kind,
                    const OrderDraft& draft)
{
    const TradeSide& side = *kind.side;
    data::DataSet header;
    data::DataSet lines;
    header.open(connection, QStringLiteral("SELECT * FROM %1 WHERE 1=2").arg(kind.headerTable));
    lines.open(connection, QStringLiteral("SELECT * FROM %1 WHERE 1=2").arg(kind.lineTable));

    int serial = 0;
    for (const OrderDraftLine& draftLine : draft.lines) {
        const double price = draftLine.origPrice * draftLine.discount / 100;
        // Figures beyond money stay as they are, for the save's checks to refuse.
        const double beforeTax = RoundedFigure(draftLine.quantity * price);
        const double tax = RoundedFigure(beforeTax * draftLine.taxRate / 100);
        lines.append();
        lines.setValue(QStringLiteral("SerialNo"), ++serial);
        lines.setValue(QStringLiteral("GoodsNo"), draftLine.goodsNo);
        lines.setValue(QStringLiteral("StoreNo"), draft.storeNo.isEmpty() ? QVariant() : QVariant(draft.storeNo));
        lines.setValue(QStringLiteral("Quantity"), draftLine.quantity);
        lines.setValue(QStringLiteral("UnitRate"), 1.0);
        lines.setValue(QStringLiteral("UnitQuantity"), draftLine.quantity);
        lines.setValue(QStringLiteral("OrigPrice"), draftLine.origPrice);
        lines.setValue(QStringLiteral("Price"), price);
        lines.setValue(QStringLiteral("UnitPrice"), price);
        lines.setValue(QStringLiteral("DisCount"), draftLine.discount);
        lines.setValue(QStringLiteral("TaxRate"), draftLine.taxRate);
        lines.setValue(side.amountColumn, beforeTax);
        lines.setValue(QStringLiteral("TaxAmount"), tax);
        lines.setValue(QStringLiteral("Amount"), RoundedFigure(beforeTax + tax));
        lines.setValue(side.progressColumn, 0.0);
        lines.setValue(QStringLiteral("ReturnQty"), 0.0);
        for (const char* cost : {"CKPrice", "CKAmount"})
            if (lines.findField(QLatin1String(cost)))
                lines.setValue(QLatin1String(cost), 0.0);
        documents::lines::GiveBaseUnit(connection, lines);
        lines.post();
    }

    header.append();
    header.setValue(QStringLiteral("OrderDate"),
                    (draft.orderDate.isValid() ? draft.orderDate : GetServerTime(connection).date()).startOfDay());
    header.setValue(QStringLiteral("DeliveryDate"), draft.deliveryDate.isValid() ? QVariant(draft.deliveryDate.startOfDay()) : QVariant());
    header.setValue(QStringLiteral("Operator"), userName);
    header.setValue(side.partnerColumn, draft.partnerNo.isEmpty() ? QVariant() : QVariant(draft.partnerNo));
    const auto key = [](const QString& value) { return value.isEmpty() ? QVariant() : QVariant(value); };
    header.setValue(QStringLiteral("StoreNo"), key(draft.storeNo));
    header.setValue(QStringLiteral("DepartmentNo"), key(draft.departmentNo));
    header.setValue(QStringLiteral("EmployeeNo"), key(draft.employeeNo));
    header.setValue(QStringLiteral("RePayType"), key(draft.rePayType));
    header.setValue(QStringLiteral("Memo"), draft.memo);
    header.setValue(kSettleTypeFlag, draft.settleType);
    header.setValue(QStringLiteral("PreAmount"), draft.preAmount);
    // Every column is inserted: the flags and links are written as a new order has them.
    for (const char* flag : {"CheckFlag", "RedFlag", "HasRed", "FinishFlag", "StopFlag", "RecordCount"})
        header.setValue(QLatin1String(flag), 0);
    header.setValue(QStringLiteral("Discount"), 100.0);
    header.setValue(QStringLiteral("TaxRate"), 0.0);
    header.setValue(side.stockLinkColumn, QString());
    header.setValue(side.payLinkColumn, QString());
    header.post();

    const SaveResult stored = StoreEnteredDocument(connection, options, kind, header, lines);
    if (!stored.saved())
        throw DocumentRefused(stored.error);
    return stored.orderNo;
}

StepResult CreateAndApproveOrder(db::Connection& connection, const TAccountOptions& options, const QString& userName,
                                 const OrderKind& kind, const OrderDraft& draft)
{
    const QString orderNo = CreateOrder(connection, options, userName, kind, draft);
    StepResult result = ApproveOrder(connection, options, userName, kind, orderNo);
    if (result.orderNo.isEmpty())
        result.orderNo = orderNo;
    return result;
}

} // namespace lumora::trade
