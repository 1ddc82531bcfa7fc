#include "trade/orders/OrderSteps.h"

#include "documents/postings/ledger/GeneratedDocuments.h"
#include "documents/postings/ledger/Ledger.h"
#include "documents/postings/stock/StateReads.h"
#include "documents/postings/stock/Stock.h"
#include "documents/state/DocumentState.h"
#include "documents/state/SaveError.h"
#include "framework/dbhelpers/DbHelpers.h"
#include "framework/keys/Keys.h"
#include "framework/translation/Translate.h"
#include "platform/dataset/DataSetHelpers.h"
#include "platform/db/Connection.h"
#include "platform/db/Posting.h"

namespace lumora::trade {

using namespace lumora::documents;

namespace {

const QString kOrderNo = QStringLiteral("OrderNo");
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

int settleTypeOf(const data::DataSet& header)
{
    const data::Field* field = header.findField(kSettleTypeFlag);
    return field ? static_cast<int>(field->asInteger()) : kSettleNone;
}

bool movesStock(int settleType)
{
    return settleType == kSettleStock || settleType == kSettleStockAndPay;
}

QString takeNumber(db::Connection& connection, const TAccountOptions& options, const QString& counter)
{
    // A missing counter is refused here: the numbering's own message may not be shown while the
    // step's transaction is open.
    if (!connection.scalar(QStringLiteral("SELECT BillName FROM JBBill WHERE BillName=?"), {counter}).isValid())
        throw DocumentRefused(Translate("取单号") + Translate("失败") + QStringLiteral("！"));
    // Generated documents are numbered by their counter whatever the numbering mode.
    TAccountOptions numbering = options;
    if (numbering.GetBillType == 2)
        numbering.GetBillType = 1;
    const QString number = NewOrderNo(connection, numbering, counter, 1);
    if (number.isEmpty())
        throw DocumentRefused(Translate("取单号") + Translate("失败") + QStringLiteral("！"));
    return number;
}

// Approval, and the red copy's reversal: the copy's negated figures take the approval back.
void postOrder(const OrderKind& kind, const TAccountOptions& options, const PostingContext& context, data::DataSet& header,
               data::DataSet& lines)
{
    const int settleType = settleTypeOf(header);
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
            SetHasRed(c, table, GetOrderFieldText(c, kind.headerTable, linkColumn, context.reversedOrderNo));
    };

    QString stockNo;
    if (movesStock(settleType)) {
        if (!reversedAlready(ledger.stockTable)) {
            stockNo = takeNumber(c, options, side.stockCounter);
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
        const QString payNo = takeNumber(c, options, side.payCounter);
        InsertPayment(ledger, context, header, payNo, true, 2, memo);
        markReversed(ledger.payTable, side.payLinkColumn);
        SetOrderField(c, kind.headerTable, context.orderNo, payNo, side.payLinkColumn);
        UpdateAccountAmount(c, rePayType, side.paymentRaisesAccount, preAmount);
        UpdatePartnerAmount(ledger, c, partnerNo, true, true, preAmount);
    }
    if (settleType == kSettleStockAndPay && !reversedAlready(ledger.payTable)) {
        const QString payNo = takeNumber(c, options, side.payCounter);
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
    const int settleType = settleTypeOf(header);
    db::Connection& c = context.connection;
    if (settleType == kSettleNone) {
        if (HasStockedLines(c, kind, context.orderNo))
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

documents::StepResult refused(const QString& sentence)
{
    documents::StepResult result;
    result.refusal = Translate(sentence);
    result.errorText = SaveErrorText(DocumentRefused(sentence));
    return result;
}

} // namespace

DocumentKind OrderDocumentKind(const OrderKind& kind)
{
    DocumentKind documentKind;
    documentKind.traits = kind.traits;
    documentKind.headerTable = kind.headerTable;
    documentKind.lineTable = kind.lineTable;
    documentKind.counterKey = kind.counterKey;
    documentKind.redCopy = kind.redCopy;
    return documentKind;
}

Postings OrderApprovePostings(const OrderKind& kind, const TAccountOptions& options)
{
    return [&kind, options](const PostingContext& context, data::DataSet& header, data::DataSet& lines) {
        postOrder(kind, options, context, header, lines);
    };
}

Postings OrderUnApprovePostings(const OrderKind& kind)
{
    return [&kind](const PostingContext& context, data::DataSet& header, data::DataSet& lines) { unpostOrder(kind, context, header, lines); };
}

bool HasStockedLines(db::Connection& connection, const OrderKind& kind, const QString& orderNo)
{
    db::Dialect::requireSafeIdentifier(kind.lineTable);
    db::Dialect::requireSafeIdentifier(kind.side->progressColumn);
    return connection
        .scalar(QStringLiteral("SELECT OrderNo FROM %1 WHERE OrderNo=? AND COALESCE(%2,0)<>0").arg(kind.lineTable, kind.side->progressColumn),
                {orderNo})
        .isValid();
}

void OpenOrderRows(db::Connection& connection, const OrderKind& kind, const QString& orderNo, OrderRows& rows)
{
    db::Dialect::requireSafeIdentifier(kind.headerTable);
    db::Dialect::requireSafeIdentifier(kind.lineTable);
    rows.header.open(connection, QStringLiteral("SELECT * FROM %1 WHERE OrderNo=?").arg(kind.headerTable), {orderNo});
    // The goods' names name a line priced below cost.
    rows.lines.open(connection,
                    QStringLiteral("SELECT d.*, g.GoodsName FROM %1 d LEFT JOIN JBGoods g ON g.GoodsNo=d.GoodsNo "
                                   "WHERE d.OrderNo=? AND d.GoodsNo IS NOT NULL ORDER BY d.SerialNo")
                        .arg(kind.lineTable),
                    {orderNo});
}

StepResult ApproveOrder(db::Connection& connection, const TAccountOptions& options, const QString& userName, const OrderKind& kind,
                        const QString& orderNo, QString* belowCost)
{
    OrderRows rows;
    OpenOrderRows(connection, kind, orderNo, rows);
    if (kind.sales() && !GetOrderFlag(connection, kind.headerTable, QStringLiteral("CheckFlag"), orderNo)) {
        if (const std::optional<BelowCostLine> line = CheckBelowCostSale(connection, options.UnderCostSale, rows.lines)) {
            if (belowCost)
                *belowCost = BelowCostSaleMessage(*line);
            return refused(QStringLiteral("不允许单价低于成本销售"));
        }
    }
    DocumentStep step(connection, options, userName, OrderDocumentKind(kind));
    return step.Approve(rows.header, rows.lines, OrderApprovePostings(kind, options));
}

StepResult UnApproveOrder(db::Connection& connection, const TAccountOptions& options, const QString& userName, const OrderKind& kind,
                          const QString& orderNo)
{
    OrderRows rows;
    OpenOrderRows(connection, kind, orderNo, rows);
    DocumentStep step(connection, options, userName, OrderDocumentKind(kind));
    return step.UnApprove(rows.header, rows.lines, OrderUnApprovePostings(kind));
}

StepResult RedReverseOrder(db::Connection& connection, const TAccountOptions& options, const QString& userName, const OrderKind& kind,
                           const QString& orderNo)
{
    OrderRows rows;
    OpenOrderRows(connection, kind, orderNo, rows);
    DocumentStep step(connection, options, userName, OrderDocumentKind(kind));
    return step.Red(rows.header, rows.lines, OrderApprovePostings(kind, options));
}

OrderCheck CheckOrderInput(const OrderKind& kind, const data::DataSet& header, const data::DataSet& lines, const QString& prepaidText)
{
    const int settleType = settleTypeOf(header);
    if (text(header, QStringLiteral("OrderDate")).isEmpty())
        return {Translate(QStringLiteral("开单日期不能为空！")), QStringLiteral("OrderDate")};
    if (text(header, kind.side->partnerColumn).isEmpty())
        return {QStringLiteral("【") + Translate(kind.side->partnerWord) + QStringLiteral("】") + Translate("不能为空") + QStringLiteral("！"),
                kind.side->partnerNameColumn};
    if (movesStock(settleType) && text(header, QStringLiteral("StoreNo")).isEmpty())
        return {Translate(QStringLiteral("清货或货款结清时请选择仓库")), QStringLiteral("StoreName")};
    if (lines.isEmpty())
        return {Translate(QStringLiteral("单据明细不能为空！")), QString()};
    if (settleType == kSettlePrepay && prepaidText.trimmed().isEmpty())
        return {Translate(QStringLiteral("预付时，请先输入预付金额")), QStringLiteral("RePayName")};
    if ((settleType == kSettlePrepay || settleType == kSettleStockAndPay) && text(header, QStringLiteral("RePayType")).isEmpty())
        return {Translate(kind.rePayMissing), QStringLiteral("RePayName")};
    return {};
}

QString CreateOrder(db::Connection& connection, const TAccountOptions& options, const QString& userName, const OrderKind& kind,
                    const OrderDraft& draft)
{
    const TradeSide& side = *kind.side;
    data::DataSet header;
    data::DataSet lines;
    header.open(connection, QStringLiteral("SELECT * FROM %1 WHERE 1=2").arg(kind.headerTable));
    lines.open(connection, QStringLiteral("SELECT * FROM %1 WHERE 1=2").arg(kind.lineTable));

    Currency total;
    Currency totalBeforeTax;
    Currency totalTax;
    int serial = 0;
    for (const OrderDraftLine& draftLine : draft.lines) {
        const double price = draftLine.origPrice * draftLine.discount / 100;
        const Currency beforeTax = Currency::fromDouble(draftLine.quantity * price);
        const Currency tax = Currency::fromDouble(beforeTax.toDouble() * draftLine.taxRate / 100);
        const Currency amount = beforeTax + tax;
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
        lines.setValue(side.amountColumn, beforeTax.toDouble());
        lines.setValue(QStringLiteral("TaxAmount"), tax.toDouble());
        lines.setValue(QStringLiteral("Amount"), amount.toDouble());
        lines.setValue(side.progressColumn, 0.0);
        lines.setValue(QStringLiteral("ReturnQty"), 0.0);
        for (const char* cost : {"CKPrice", "CKAmount"})
            if (lines.findField(QLatin1String(cost)))
                lines.setValue(QLatin1String(cost), 0.0);
        lines.post();
        total += amount;
        totalBeforeTax += beforeTax;
        totalTax += tax;
    }

    header.append();
    header.setValue(QStringLiteral("OrderDate"),
                    (draft.orderDate.isValid() ? draft.orderDate : GetServerTime(connection).date()).startOfDay());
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
    header.setValue(QStringLiteral("Amount"), total.toDouble());
    header.setValue(side.amountColumn, totalBeforeTax.toDouble());
    header.setValue(QStringLiteral("TaxAmount"), totalTax.toDouble());
    // Every column is inserted: the flags and links are written as a new order has them.
    for (const char* flag : {"CheckFlag", "RedFlag", "HasRed", "FinishFlag", "StopFlag", "RecordCount"})
        header.setValue(QLatin1String(flag), 0);
    header.setValue(QStringLiteral("Discount"), 100.0);
    header.setValue(QStringLiteral("TaxRate"), 0.0);
    if (header.findField(QStringLiteral("CKAmount")))
        header.setValue(QStringLiteral("CKAmount"), 0.0);
    header.setValue(side.stockLinkColumn, QString());
    header.setValue(side.payLinkColumn, QString());
    header.post();

    const OrderCheck check = CheckOrderInput(kind, header, lines, draft.settleType == kSettlePrepay ? QString::number(draft.preAmount) : QString());
    if (!check)
        throw DocumentRefused(check.message);

    QString orderNo;
    db::RunTransactionStep(connection, [&](db::Connection& c) {
        orderNo = takeNumber(c, options, kind.counterKey);
        header.edit();
        header.setValue(kOrderNo, orderNo);
        header.post();
        for (lines.first(); !lines.eof(); lines.next())
            lines.setValue(kOrderNo, orderNo);
        lines.checkBrowseMode();
        data::ExecInsertRows(c, data::MakeInsertSql(c, kind.headerTable, header), header);
        data::ExecInsertRows(c, data::MakeInsertSql(c, kind.lineTable, lines), lines);
    });
    return orderNo;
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
