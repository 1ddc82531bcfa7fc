/*
 * Moves receipts and deliveries between a source document, the stored document and the ledgers. An
 * import copies the source's header and open lines and stamps each line with RelatedOrderNo and
 * OrderSerialNo; approval later reads those two columns back to find the source lines it draws on.
 * PostCheck runs approval, un-approval and red reversal through one sequence: refusals, payment
 * number, stock, money, source progress. Stock type and side together decide every direction, so
 * the flags derived near its top must stay consistent with each other. Some refusals are only
 * queued and surface as DocumentRefused when their statement is answered.
 */
#include "trade/checks/CheckService.h"

#include <QDateTime>
#include <QSqlQuery>

#include "documents/lines/LineArithmetic.h"
#include "documents/picklist/TfrmRootSelectOrder.h"
#include "documents/postings/ledger/GeneratedDocuments.h"
#include "documents/postings/ledger/Ledger.h"
#include "documents/postings/stock/Stock.h"
#include "documents/service/DocumentService.h"
#include "documents/state/CounterNumbers.h"
#include "documents/state/DocumentMessages.h"
#include "documents/state/DocumentState.h"
#include "documents/state/SaveError.h"
#include "framework/dbhelpers/DbHelpers.h"
#include "framework/keys/Keys.h"
#include "framework/translation/Translate.h"
#include "platform/core/Currency.h"
#include "platform/dataset/DataSetHelpers.h"
#include "platform/db/Connection.h"
#include "trade/side/SalesChecks.h"
#include "trade/side/TradeDocument.h"

namespace lumora::trade {

using documents::DocumentRefused;
using documents::PostingContext;
using documents::PostingKind;

namespace {

const QString kOrderNo = QStringLiteral("OrderNo");

// A missing field and a dataset without rows both read as an empty string, so callers test only
// for emptiness. The value is trimmed, which makes a number of blanks count as none.
QString text(const data::DataSet& dataSet, const QString& name)
{
    const data::Field* field = dataSet.findField(name);
    return field && !dataSet.isEmpty() ? field->asString().trimmed() : QString();
}

// Missing field, empty dataset, Null and non-numeric text all come back as 0; callers therefore
// treat 0 as "not set".
int integer(const data::DataSet& dataSet, const QString& name)
{
    const data::Field* field = dataSet.findField(name);
    return field && !dataSet.isEmpty() ? field->value().toInt() : 0;
}

// Lets one import fill datasets with different columns: a column the dataset lacks is skipped
// without an error.
void setIfPresent(data::DataSet& dataSet, const QString& name, const QVariant& value)
{
    if (dataSet.findField(name))
        dataSet.setValue(name, value);
}

// What a document generated from another carries as its memo, in the screen's language: on an
// English screen with English signs ("Generated from This Document: Purchase Order [CG…]").
QString generatedMemo(const QString& word, const QString& number)
{
    return JoinPhrases({Translate("由此单生成"), QStringLiteral(":"), Translate(word), Translate("【"), number, Translate("】")});
}

// What the approval draws on: the source of the stock type (an order or a return order) its header
// names, and the source lines its lines receive or deliver.
SourceDraw sourceDraw(const CheckKind& kind, int type, const data::DataSet& header, const data::DataSet& lines)
{
    // Anything but type 1 selects the return tables. PostCheck has already left for a document
    // without a type, so here that means type 2.
    const bool fromOrder = type == kCheckForward;
    SourceDraw draw{fromOrder ? kind.orderTable : kind.returnTable,
                    fromOrder ? kind.orderLineTable : kind.returnLineTable,
                    {},
                    {},
                    kind.finishedMessage,
                    kind.stoppedMessage};
    const QString billOrderNo = text(header, QStringLiteral("BillOrderNo"));
    // The header's source is listed even if no line refers to it, so it is checked along with the
    // sources the lines name.
    if (!billOrderNo.isEmpty())
        draw.orders << billOrderNo;
    const int goodsNo = lines.fieldIndex(QStringLiteral("GoodsNo"));
    const int relatedOrderNo = lines.fieldIndex(QStringLiteral("RelatedOrderNo"));
    const int serialNo = lines.fieldIndex(QStringLiteral("OrderSerialNo"));
    // Without all three columns no line can be tied to a source line, and the draw holds the
    // header's source alone.
    if (goodsNo < 0 || relatedOrderNo < 0 || serialNo < 0)
        return draw;
    for (int row = 0; row < lines.recordCount(); ++row) {
        const QString orderNo = lines.valueAt(row, relatedOrderNo).toString();
        const QVariant serial = lines.valueAt(row, serialNo);
        // Rows without goods, and goods entered by hand with no source line behind them, draw on
        // nothing. A serial number must be present because toInt would turn Null into 0 and name a
        // line that was not meant.
        if (lines.valueAt(row, goodsNo).toString().isEmpty() || orderNo.isEmpty() || serial.isNull())
            continue;
        // The same order number is added once per line, so the list can hold duplicates: three
        // lines of one order plus the header's reference give it four times.
        draw.orders << orderNo;
        draw.lines << SourceLineDraw{orderNo, serial.toInt()};
    }
    return draw;
}

} // namespace

// A combo without a selection gives -1, which ends up as 0 like any other unknown item.
// CheckItemOfType is the inverse and answers -1 for every type it does not know, which clears the
// combo.
int CheckTypeOfItem(int item)
{
    return item == 0 ? kCheckForward : (item == 1 ? kCheckReturn : 0);
}

int CheckItemOfType(const QVariant& type)
{
    if (type.isNull() || !type.isValid())
        return -1;
    const int value = type.toInt();
    return value == kCheckForward ? 0 : (value == kCheckReturn ? 1 : -1);
}

QString CheckTypeRequiredMessage(const CheckKind& kind)
{
    return TranslatePieces({QStringLiteral("请选择"), QStringLiteral("【"), kind.typeWord, QStringLiteral("】")});
}

// Unknown stored values are folded into 0, so callers need only tell 1, 2 and "no type" apart.
int CheckTypeOf(const data::DataSet& header)
{
    const int type = integer(header, QStringLiteral("InOutTypeNo"));
    return type == kCheckForward || type == kCheckReturn ? type : 0;
}

// The partner column is qualified with the alias a, so the statement the condition is put into
// must give the source table that alias.
QString ImportSourceCondition(const CheckKind& kind, const QString& partnerNo, const QString& storeNo)
{
    return documents::ImportSourceWhere(QStringLiteral("a.") + kind.side->partnerColumn, partnerNo, storeNo, true);
}

bool ImportCheckSource(db::Connection& connection, const CheckKind& kind, int type, const QString& sourceNo, data::DataSet& header,
                       data::DataSet& lines)
{
    const SideDescription& trade = *kind.side;
    const bool fromOrder = type == kCheckForward;
    const QString& table = fromOrder ? kind.orderTable : kind.returnTable;
    const QString& lineTable = fromOrder ? kind.orderLineTable : kind.returnLineTable;
    // Left joins keep the source usable when its partner, warehouse, department or employee row is
    // gone; the name is then Null. The selected columns must stay in the order of headerFields
    // below, which reads them by position.
    QSqlQuery source = connection.exec(
        QStringLiteral("SELECT a.%1, p.%2, a.StoreNo, s.StoreName, a.DepartmentNo, d.DepartmentName, a.EmployeeNo, e.EmployeeName "
                       "FROM %3 a LEFT JOIN %4 p ON a.%1=p.%1 LEFT JOIN JBStore s ON a.StoreNo=s.StoreNo "
                       "LEFT JOIN JBDepartMent d ON a.DepartmentNo=d.DepartmentNo LEFT JOIN JBEmployee e ON a.EmployeeNo=e.EmployeeNo "
                       "WHERE a.OrderNo=?")
            .arg(trade.partnerColumn, trade.partnerNameColumn, table, trade.partnerTable),
        {sourceNo});
    // Both tests come before the first write, so a false result leaves header and lines as they
    // were.
    if ((type != kCheckForward && type != kCheckReturn) || !source.next())
        return false;
    const QStringList headerFields{trade.partnerColumn, trade.partnerNameColumn, QStringLiteral("StoreNo"), QStringLiteral("StoreName"),
                                   QStringLiteral("DepartmentNo"), QStringLiteral("DepartmentName"), QStringLiteral("EmployeeNo"),
                                   QStringLiteral("EmployeeName")};
    for (int i = 0; i < headerFields.size(); ++i)
        setIfPresent(header, headerFields[i], source.value(i));
    setIfPresent(header, QStringLiteral("BillOrderNo"), sourceNo);
    setIfPresent(header, QStringLiteral("Memo"), generatedMemo(fromOrder ? kind.orderWord : kind.returnWord, sourceNo));

    // The stock price: an order's own price on the purchase side, the goods' cost otherwise.
    const bool orderPrice = fromOrder && trade.ledger->orderPricesStock;
    // The first 20 columns of the statement below, in the same order: entry i is filled from
    // column i. Adding or moving a name here means changing the SELECT, and also the fixed
    // positions 13 (Price), 15 (TaxRate) and 18 (UnitRate) read in the loop.
    const QStringList copied{QStringLiteral("GoodsNo"),     QStringLiteral("GoodsCode"),    QStringLiteral("GoodsName"),
                             QStringLiteral("BarCode"),     QStringLiteral("Model"),        QStringLiteral("BaseUnit"),
                             QStringLiteral("SmallUnit"),   QStringLiteral("BigUnit"),      QStringLiteral("BigUnitQty"),
                             QStringLiteral("SmallUnitQty"), QStringLiteral("ProduceArea"), QStringLiteral("ProduceName"),
                             QStringLiteral("OrigPrice"),   QStringLiteral("Price"),        QStringLiteral("DisCount"),
                             QStringLiteral("TaxRate"),     QStringLiteral("Unit"),         QStringLiteral("MixUnit"),
                             QStringLiteral("UnitRate"),    QStringLiteral("UnitPrice")};
    // Only what is still open is read: 10 ordered with 4 already received gives a line of 6, and a
    // line received in full is left out. The filter compares absolute values so that lines with
    // negative quantities are judged by size as well.
    QSqlQuery rows = connection.exec(
        QStringLiteral("SELECT a.GoodsNo, g.GoodsCode, g.GoodsName, COALESCE(a.BarCode, g.BarCode), g.Model, g.BaseUnit, g.SmallUnit, "
                       "g.BigUnit, g.BigUnitQty, g.SmallUnitQty, g.ProduceArea, g.ProduceName, a.OrigPrice, a.Price, a.DisCount, "
                       "a.TaxRate, a.Unit, a.MixUnit, a.UnitRate, a.UnitPrice, a.SerialNo, "
                       "a.Quantity-COALESCE(a.%1,0), COALESCE(g.CostPrice,0) "
                       "FROM %2 a LEFT JOIN JBGoods g ON a.GoodsNo=g.GoodsNo "
                       "WHERE a.OrderNo=? AND ABS(a.Quantity)-ABS(COALESCE(a.%1,0))>0 ORDER BY a.SerialNo")
            .arg(trade.progressColumn, lineTable),
        {sourceNo});
    // The old lines go even if the source has no open line left; the import then returns true with
    // an empty document.
    data::DeleteAllRows(lines);
    int serial = 0;
    // The three columns after the copied ones: 20 is the source line's SerialNo, 21 the open
    // quantity, 22 the goods' cost.
    const int serialColumn = static_cast<int>(copied.size());
    while (rows.next()) {
        lines.append();
        for (int i = 0; i < copied.size(); ++i)
            setIfPresent(lines, copied[i], rows.value(i));
        const double quantity = rows.value(serialColumn + 1).toDouble();
        const double price = rows.value(13).toDouble();
        const double taxRate = rows.value(15).toDouble();
        // A line without a unit rate counts in the base unit. Without this default the Null would
        // read as 0 and give a UnitQuantity of 0.
        const double unitRate = rows.value(18).isNull() ? 1.0 : rows.value(18).toDouble();
        const double stockPrice = orderPrice ? price : rows.value(serialColumn + 2).toDouble();
        // Amounts are worked out afresh from the open quantity, since the source's own amounts
        // cover the full one. Price 5, open quantity 6 and tax rate 13 give 30 before tax, 3.9 tax
        // and 33.9 in all. DisCount is copied but takes no part in this.
        const double before = price * quantity;
        setIfPresent(lines, QStringLiteral("SerialNo"), ++serial);
        setIfPresent(lines, QStringLiteral("Quantity"), quantity);
        setIfPresent(lines, QStringLiteral("UnitQuantity"), quantity * unitRate);
        setIfPresent(lines, QStringLiteral("CKPrice"), stockPrice);
        setIfPresent(lines, trade.amountColumn, before);
        setIfPresent(lines, QStringLiteral("TaxAmount"), taxRate * before / 100);
        setIfPresent(lines, QStringLiteral("Amount"), before + taxRate * before / 100);
        setIfPresent(lines, QStringLiteral("CKAmount"), stockPrice * quantity);
        setIfPresent(lines, QStringLiteral("RelatedOrderNo"), sourceNo);
        setIfPresent(lines, QStringLiteral("OrderSerialNo"), rows.value(serialColumn));
        lines.post();
    }
    lines.first();
    return true;
}

bool ImportCheckSource(db::Connection& connection, const CheckKind& kind, int type, const QString& sourceNo, QVariantMap& header,
                       QList<QVariantMap>& lines)
{
    data::DataSet headerRows;
    data::DataSet lineRows;
    // The condition 1=2 returns no rows but all columns, so the dataset import can run on scratch
    // datasets shaped like the stored tables.
    headerRows.open(connection, QStringLiteral("SELECT * FROM %1 WHERE 1=2").arg(kind.headerTable));
    lineRows.open(connection, QStringLiteral("SELECT * FROM %1 WHERE 1=2").arg(kind.lineTable));
    // The header import writes to the current row, so one has to exist before it is called.
    // Nothing reaches the caller's maps until the import has succeeded.
    headerRows.append();
    if (!ImportCheckSource(connection, kind, type, sourceNo, headerRows, lineRows))
        return false;
    headerRows.post();
    const auto given = [](const data::DataSet& rows, int row) {
        QVariantMap values;
        for (const QString& name : rows.fieldNames()) {
            const QVariant value = rows.valueAt(row, rows.fieldIndex(name));
            if (!value.isNull())
                values.insert(name, value);
        }
        return values;
    };
    // Imported values replace entries of the same name in the caller's header, and entries the
    // import does not give are kept. Lines are appended to those already in the list, not put in
    // their place.
    header.insert(given(headerRows, 0));
    for (int row = 0; row < lineRows.recordCount(); ++row)
        lines << given(lineRows, row);
    return true;
}

// Compared character for character with the stored remark, as the operator below is with the
// stored maker. Changing either text stops existing deliveries from being recognised, and their
// un-approval and red reversal would no longer be refused.
QString RetailSettlementMemo()
{
    return QString::fromUtf8("由(零售)单《日结》的方式生成");
}

QString RetailSettlementOperator()
{
    return QString::fromUtf8("零售收银员");
}

void RefuseRetailSettlementLater(db::Connection& connection, const QString& orderNo)
{
    connection.executeLater(QStringLiteral("SELECT Memo, Operator FROM CKXSCheck WHERE OrderNo=?"), {orderNo},
                            [](const db::StatementRows& read) {
                                // Remark and maker must both match, so a user typing the same
                                // remark does not lock a delivery. A delivery that is not found
                                // passes.
                                if (!read.rows.isEmpty() && read.rows.first().value(0).toString() == RetailSettlementMemo()
                                    && read.rows.first().value(1).toString() == RetailSettlementOperator())
                                    throw DocumentRefused(Translate("该单由零售日结生成，不能反审核或冲红。"));
                            });
}

// The red copy carries negated amounts and quantities and is posted as an approval is; un-approval
// posts every figure of the approval the other way.
void PostCheck(const CheckKind& kind, const PostingContext& context, data::DataSet& header, data::DataSet& lines)
{
    db::Connection& c = context.connection;
    const TAccountOptions& options = *context.options;
    const SideDescription& trade = *kind.side;
    const documents::LedgerSide& ledger = *trade.ledger;
    const int type = CheckTypeOf(header);
    const bool undo = context.kind == PostingKind::UnApprove;
    const bool settleNow = integer(header, QStringLiteral("CollateType")) != 0;

    // A red copy has a number of its own, so the check has to look at the document being reversed.
    // Receipts are left out because only CKXSCheck is read.
    if (context.kind != PostingKind::Approve && !kind.purchase())
        RefuseRetailSettlementLater(c, context.kind == PostingKind::RedCopy ? context.reversedOrderNo : context.orderNo);
    if (context.kind == PostingKind::Approve) {
        // A document without a type would be approved without any posting.
        if (type == 0)
            throw DocumentRefused(CheckTypeRequiredMessage(kind));
        // Returns are exempt: the check is about goods sold, not goods taken back.
        if (kind.belowCostCheck && type == kCheckForward) {
            if (const auto below = CheckBelowCostSale(c, options.UnderCostSale, lines))
                throw DocumentRefused(BelowCostSaleMessage(*below));
        }
    }
    // A document settled at once is excluded because its own generated payment settled it, and
    // un-approval removes that payment further down.
    if (undo && !settleNow)
        RefuseSettled(c, kind.headerTable, context.orderNo);
    // Rows stored without a type before it was required were approved without postings.
    if (type == 0)
        return;

    const bool forward = type == kCheckForward;
    const Currency amount = Currency::fromVariant(header.value(QStringLiteral("Amount")));
    const QString partnerNo = text(header, trade.partnerColumn);
    const QString account = text(header, QStringLiteral("RePayType"));
    // Money leaves the account for a receipt and a client's return, and comes in otherwise.
    const bool accountIn = forward != kind.purchase();

    // Counters are drawn before the goods are locked (the toolkit's lock order).
    QString payNo;
    bool payReversedAlone = false;
    // Looks for a payment already reversed, first under the number of the document being reversed
    // and then, if the header names a source, under the source's number. This matters only for a
    // red copy of a document settled at once; in other cases the flag stays false.
    if (settleNow && context.kind == PostingKind::RedCopy) {
        const QString sourceNo = text(header, QStringLiteral("BillOrderNo"));
        payReversedAlone = documents::IsFlagSetByBillOrderNo(c, ledger.payTable, QStringLiteral("HasRed"), context.reversedOrderNo)
            || (!sourceNo.isEmpty() && documents::IsFlagSetByBillOrderNo(c, ledger.payTable, QStringLiteral("HasRed"), sourceNo));
    }
    // Un-approval deletes a payment and the reversed-alone case creates none, so neither uses up a
    // number.
    if (settleNow && !undo && !payReversedAlone) {
        payNo = documents::TakeNumberInStep(c, options, trade.payCounter);
    }

    // 0 brings goods in and 1 takes them out: a receipt and a client's return give 0, a delivery
    // and a return to the supplier 1. Un-approval passes 1 minus this, so undoing a receipt posts
    // as goods going out.
    const int inOutFlag = kind.purchase() == forward ? 0 : 1;
    // The goods' last prices go with their costs, before the partner's and the order's rows are
    // taken, which other postings wait for.
    const bool lastPrices = trade.updatesLastBuyPrice && forward && !undo;
    const documents::LastPurchasePrices last =
        lastPrices ? documents::LastPurchasePricesOf(lines, text(header, QStringLiteral("OrderDate"))) : documents::LastPurchasePrices{};
    documents::PostStock(context, lines, undo ? 1 - inOutFlag : inOutFlag, trade.stockUpdatesCost, lastPrices ? &last : nullptr);

    if (!settleNow) {
        // Nothing was paid, so the amount goes to the partner's balance. The flag is true for
        // approving a receipt or delivery and false for undoing it; for returns it is the other
        // way round.
        documents::UpdatePartnerAmount(ledger, c, partnerNo, false, forward != undo, amount);
    } else if (undo) {
        // The payment is traced through the link column that approval wrote into the header. The
        // two calls after it mirror the approval branch with the account direction and the paid
        // amount's sign turned round, so a change to one branch needs the same change in the
        // other.
        documents::DeleteGeneratedDocuments(context,
                                            {{trade.payLinkColumn, ledger.payTable, ledger.payLineTable, nullptr,
                                              documents::PaidTable::StockDocument}});
        documents::UpdateAccountAmount(c, account, !accountIn, amount);
        documents::AddStockDocumentPayment(ledger, c, context.orderNo, Currency(), forward ? -amount : amount);
    } else if (payReversedAlone) {
        // The payment was reversed on its own, which put the amount back on the partner's
        // balance: the reversal takes it from there, for a return as for a receipt.
        documents::UpdatePartnerAmount(ledger, c, partnerNo, false, forward, amount);
    } else {
        const QString memo = generatedMemo(kind.payMemoWord, context.orderNo);
        documents::InsertPayment(ledger, context, header, payNo, forward, 1, memo);
        // The condition groups as (always or return): a delivery's payment line gets an empty
        // memo, its return's line the memo, and on the purchase side both types get it.
        documents::InsertPaymentLine(ledger, context, header, payNo, forward, kind.payLineMemoAlways || !forward ? memo : QString(),
                                     context.orderNo, documents::PaidTable::StockDocument);
        // A red copy marks the payment linked to the reversed document as reversed. An approval
        // instead stores the new payment's number in the header, where un-approval looks for it,
        // and records the amount as paid.
        if (context.kind == PostingKind::RedCopy) {
            documents::SetLinkedHasRed(c, ledger.payTable, kind.headerTable, trade.payLinkColumn, context.reversedOrderNo);
        } else {
            documents::SetOrderField(c, kind.headerTable, context.orderNo, payNo, trade.payLinkColumn);
            documents::AddStockDocumentPayment(ledger, c, context.orderNo, Currency(), forward ? amount : -amount);
        }
        documents::UpdateAccountAmount(c, account, accountIn, amount);
    }

    // Only un-approval sets the flag. A red copy is posted with 0 like an approval and relies on
    // its negated quantities to turn the progress back.
    const int addFlag = undo ? 1 : 0;
    // What the document was saved against is checked again at the order lines' turn.
    if (context.kind == PostingKind::Approve)
        RefuseClosedSourcesLater(c, sourceDraw(kind, type, header, lines));
    // Both types move the progress of the source named on each line, told apart by the side's flag
    // for orders or return orders. A return also books its returned quantity by way of the return
    // order, taken back on un-approval.
    if (forward) {
        documents::UpdateOrderFinish(context, lines, addFlag, trade.orderJXFlag, documents::kKeyByRelatedOrder);
    } else {
        documents::UpdateOrderFinish(context, lines, addFlag, trade.returnJXFlag, documents::kKeyByRelatedOrder);
        documents::AddReturnQtyViaReturnOrder(context, kind.returnKind, lines, !undo);
    }
}

} // namespace lumora::trade
