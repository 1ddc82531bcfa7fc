/*
 * Plays one manufacture order through its material cycle to fill demonstration data: buy what is
 * short, issue, return, complete, receive. One warehouse serves all the documents, and each step
 * builds on the one before: the return is computed from the lines issued, the receipt drafted from
 * what the order then holds. The purchase has to precede the issue, which may be refused for lack
 * of stock, and the return has to precede the receipt. A refused step throws with its message;
 * nothing here undoes the steps already done.
 */
#include "stock/production/materials/MaterialsDemo.h"

#include <QSqlQuery>

#include <QDate>

#include <cmath>
#include <stdexcept>

#include "documents/service/DocumentService.h"
#include "platform/db/Connection.h"
#include "stock/production/materials/ManuOrderLines.h"
#include "stock/production/materials/ManuReceipt.h"
#include "stock/production/materials/MaterialDocumentKind.h"
#include "stock/production/orders/ProductionOrders.h"
#include "trade/checks/CheckService.h"
#include "trade/checks/CheckKind.h"

namespace lumora::stock::production {

namespace {

// The maker of the set's stationery (a key of accountdb/demo), from whom its materials are bought.
const QString kStationerySupplier = QStringLiteral("1111000005");
// Of the order's sets, the workshop makes all but these; what they would have taken goes back.
constexpr double kSetsNotMade = 2;

// What the warehouse holds of the goods.
double stockOf(db::Connection& connection, const QString& storeNo, const QVariant& goodsNo)
{
    // SUM over no rows gives NULL, which COALESCE turns into 0 for goods without a stock row in
    // this warehouse.
    return connection
        .scalar(QStringLiteral("SELECT COALESCE(SUM(Quantity),0) FROM CKCurrStore WHERE StoreNo=? AND GoodsNo=?"), {storeNo, goodsNo})
        .toDouble();
}

// The materials the issue needs beyond the warehouse's stock, bought from their maker the day the
// order is approved, in packs of fifty at the goods' purchase price.
void buyMissingMaterials(db::Connection& connection, const TAccountOptions& options, const QString& userName, const QString& storeNo,
                         const QList<QVariantMap>& needed)
{
    const QString employeeNo =
        connection.scalar(QStringLiteral("SELECT EmployeeNo FROM JBSupplier WHERE SupplierNo=?"), {kStationerySupplier}).toString();
    const QString departmentNo =
        connection.scalar(QStringLiteral("SELECT DepartmentNo FROM JBEmployee WHERE EmployeeNo=?"), {employeeNo}).toString();
    // An empty number becomes a null value, so a supplier without an employee, or an employee
    // without a department, does not put an empty string into a key field.
    const auto key = [](const QString& value) { return value.isEmpty() ? QVariant() : QVariant(value); };
    const QVariantMap header{{QStringLiteral("OrderDate"), QDate(2026, 11, 29).startOfDay()},
                             {QStringLiteral("InOutTypeNo"), trade::kCheckForward},
                             {QStringLiteral("CollateType"), 0},
                             {QStringLiteral("RePayType"), QVariant()},
                             {QStringLiteral("SupplierNo"), kStationerySupplier},
                             {QStringLiteral("StoreNo"), storeNo},
                             {QStringLiteral("DepartmentNo"), key(departmentNo)},
                             {QStringLiteral("EmployeeNo"), key(employeeNo)},
                             {QStringLiteral("Memo"), QString()}};
    QList<QVariantMap> lines;
    for (const QVariantMap& line : needed) {
        const QVariant goodsNo = line.value(QStringLiteral("GoodsNo"));
        // Only the shortfall is bought, in full packs: 120 needed with 30 in stock leaves 90, 90 /
        // 50 = 1.8 rounds up to 2, so 100 are bought. Goods the stock covers are skipped.
        const double missing = line.value(QStringLiteral("Quantity")).toDouble() - stockOf(connection, storeNo, goodsNo);
        if (missing <= 0)
            continue;
        const double price =
            connection.scalar(QStringLiteral("SELECT COALESCE(BRefPrice,0) FROM JBGoods WHERE GoodsNo=?"), {goodsNo}).toDouble();
        lines << trade::ReceiptKind().completeLine({{QStringLiteral("GoodsNo"), goodsNo.toString()},
                                                    {QStringLiteral("Quantity"), std::ceil(missing / 50) * 50},
                                                    {QStringLiteral("OrigPrice"), price},
                                                    {QStringLiteral("TaxRate"), 0.0},
                                                    {QStringLiteral("Memo"), QString()}});
    }
    if (lines.isEmpty())
        return;
    const documents::SaveResult bought =
        documents::DocumentService(connection, options, userName, trade::ReceiptKind()).CreateAndApprove(header, lines);
    if (!bought.saved())
        throw std::runtime_error(bought.error.toStdString());
}

} // namespace

void AddDemoProductionMaterials(db::Connection& connection, const TAccountOptions& options, const QString& userName)
{
    QString orderNo;
    QString departmentNo;
    {
        // The lowest order number is taken. The query has its own block so that it is gone before
        // the statements below use the connection.
        QSqlQuery order = connection.exec(
            QStringLiteral("SELECT OrderNo, DepartmentNo FROM SCManuOrder WHERE CheckFlag=1 AND COALESCE(InAllFlag,0)=0 ORDER BY OrderNo"));
        if (!order.next())
            throw std::runtime_error("no approved manufacture order to issue materials to");
        orderNo = order.value(0).toString();
        departmentNo = order.value(1).toString();
    }
    const std::optional<ManuOrderHead> order = ReadManuOrderHead(connection, orderNo);
    QList<QVariantMap> issued = OfferedDocumentLines(connection, orderNo, ManuOffer::ToIssue);
    // Two sets stay unmade, so an order of two or fewer would leave nothing to receive, and a
    // receipt's quantity must be above zero.
    if (!order || order->quantity <= kSetsNotMade || issued.isEmpty())
        throw std::runtime_error("the manufacture order has no materials");
    // The first material picks the warehouse for the whole run, with StoreNo deciding between
    // equal quantities. Other materials may be short there, which the purchase makes up for.
    const QString storeNo = connection
                                .scalar(QStringLiteral("SELECT StoreNo FROM CKCurrStore WHERE GoodsNo=? ORDER BY Quantity DESC, StoreNo"),
                                        {issued.first().value(QStringLiteral("GoodsNo"))})
                                .toString();
    buyMissingMaterials(connection, options, userName, storeNo, issued);
    // The return lines are copies of these with a smaller quantity, so an amount kept here would
    // still be that of the whole issue.
    for (QVariantMap& line : issued)
        line.remove(QStringLiteral("CKAmount"));
    const QVariantMap header{{QStringLiteral("StoreNo"), storeNo}, {QStringLiteral("DepartmentNo"), departmentNo}};
    const auto dated = [&header](const char* time) {
        QVariantMap values = header;
        values.insert(QStringLiteral("OrderDate"), QString::fromLatin1(time));
        return values;
    };

    // The whole bill is issued in the morning.
    documents::DocumentService issues(connection, options, userName, MaterialDocumentKindOf(MaterialKind::Issue));
    const documents::SaveResult issueNo = issues.CreateAndApprove(dated("2026-11-30 08:30:00"), issued);
    if (!issueNo.saved())
        throw std::runtime_error(issueNo.error.toStdString());

    // What the sets not made would have taken goes back, in whole units of the bill.
    QList<QVariantMap> returned;
    for (QVariantMap line : issued) {
        // The quantity per set times the sets not made: 30 pieces for 10 sets are 3 per set, so 6
        // go back and 24 stay issued.
        line.insert(QStringLiteral("Quantity"), line.value(QStringLiteral("Quantity")).toDouble() / order->quantity * kSetsNotMade);
        returned << line;
    }
    documents::DocumentService returns(connection, options, userName, MaterialDocumentKindOf(MaterialKind::Return));
    const documents::SaveResult returnNo = returns.CreateAndApprove(dated("2026-11-30 15:00:00"), returned);
    if (!returnNo.saved())
        throw std::runtime_error(returnNo.error.toStdString());

    // The receipt covers fewer sets than ordered, so it would not mark the order complete by
    // itself. An empty text means success.
    const QString completion = SetManuFinished(connection, orderNo);
    if (!completion.isEmpty())
        throw std::runtime_error(completion.toStdString());

    // The complete order's receipt consumes all that was issued and kept, for the sets made: the
    // bill's quantity of each material per set.
    ReceiptDraft receipt = DraftReceipt(connection, orderNo, order->toReceive);
    // The draft is taken for all that is left to receive, so its lines keep their full quantities,
    // and only the header is cut to the sets made. With 10 sets ordered and 24 pieces kept, 8 sets
    // consume 3 each; a draft for 8 would have rescaled the line to 24 * 8 / 10 = 19.2.
    receipt.header.insert(QStringLiteral("Quantity"), order->quantity - kSetsNotMade);
    receipt.header.insert(QStringLiteral("StoreNo"), storeNo);
    receipt.header.insert(QStringLiteral("OrderDate"), QStringLiteral("2026-11-30 17:00:00"));
    // Saving sets CKAmount and CKPrice from the lines; the order's InStoreQty and UsedQty move
    // only with the approval that follows.
    const documents::SaveResult receiptNo = SaveManuReceipt(connection, options, userName, receipt.header, receipt.lines);
    if (!receiptNo.saved())
        throw std::runtime_error(receiptNo.error.toStdString());
    const documents::StepResult received = documents::DocumentService(connection, options, userName, ManuReceiptType()).Approve(receiptNo.orderNo);
    if (!received.done)
        throw std::runtime_error(received.errorText.toStdString());
}

} // namespace lumora::stock::production
