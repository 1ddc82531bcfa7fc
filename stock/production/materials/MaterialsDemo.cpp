#include "stock/production/materials/MaterialsDemo.h"

#include <QSqlQuery>

#include <algorithm>
#include <stdexcept>

#include "documents/service/DocumentService.h"
#include "platform/db/Connection.h"
#include "stock/production/materials/ManuOrderLines.h"
#include "stock/production/materials/ManuReceipt.h"
#include "stock/production/materials/MaterialSide.h"
#include "stock/production/orders/ProductionOrders.h"

namespace lumora::stock::production {

void AddDemoProductionMaterials(db::Connection& connection, const TAccountOptions& options, const QString& userName)
{
    QString orderNo;
    QString departmentNo;
    {
        QSqlQuery order = connection.exec(
            QStringLiteral("SELECT OrderNo, DepartmentNo FROM SCManuOrder WHERE CheckFlag=1 AND COALESCE(InAllFlag,0)=0 ORDER BY OrderNo"));
        if (!order.next())
            throw std::runtime_error("no approved manufacture order to issue materials to");
        orderNo = order.value(0).toString();
        departmentNo = order.value(1).toString();
    }
    QList<QVariantMap> issued = OfferedDocumentLines(connection, orderNo, ManuOffer::ToIssue);
    if (issued.isEmpty())
        throw std::runtime_error("the manufacture order has no materials");
    const QString storeNo = connection
                                .scalar(QStringLiteral("SELECT StoreNo FROM CKCurrStore WHERE GoodsNo=? ORDER BY Quantity DESC, StoreNo"),
                                        {issued.first().value(QStringLiteral("GoodsNo"))})
                                .toString();
    // What the warehouse has of each material, no more.
    for (QVariantMap& line : issued) {
        const double stock = connection.scalar(QStringLiteral("SELECT COALESCE(SUM(Quantity),0) FROM CKCurrStore WHERE StoreNo=? AND GoodsNo=?"),
                                               {storeNo, line.value(QStringLiteral("GoodsNo"))})
                                 .toDouble();
        line.insert(QStringLiteral("Quantity"), std::max(0.0, std::min(stock, line.value(QStringLiteral("Quantity")).toDouble())));
        line.remove(QStringLiteral("CKAmount"));
    }
    issued.erase(std::remove_if(issued.begin(), issued.end(), [](const QVariantMap& line) { return line.value(QStringLiteral("Quantity")).toDouble() <= 0; }),
                 issued.end());
    const QVariantMap header{{QStringLiteral("StoreNo"), storeNo}, {QStringLiteral("DepartmentNo"), departmentNo}};
    const auto dated = [&header](const char* time) {
        QVariantMap values = header;
        values.insert(QStringLiteral("OrderDate"), QString::fromLatin1(time));
        return values;
    };

    const MaterialSide& issue = MaterialSideOf(MaterialKind::Issue);
    documents::DocumentService issues(connection, options, userName, issue.type());
    const documents::SaveResult issueNo = issues.CreateAndApprove(dated("2026-11-30 08:30:00"), issued);
    if (!issueNo.saved())
        throw std::runtime_error(issueNo.error.toStdString());

    QVariantMap returned = issued.first();
    returned.insert(QStringLiteral("Quantity"), returned.value(QStringLiteral("Quantity")).toDouble() / 10);
    documents::DocumentService returns(connection, options, userName, MaterialSideOf(MaterialKind::Return).type());
    const documents::SaveResult returnNo = returns.CreateAndApprove(dated("2026-11-30 15:00:00"), {returned});
    if (!returnNo.saved())
        throw std::runtime_error(returnNo.error.toStdString());

    const QString completion = SetManuFinished(connection, orderNo);
    if (!completion.isEmpty())
        throw std::runtime_error(completion.toStdString());

    const double toReceive = ReadManuOrderHead(connection, orderNo)->toReceive;
    ReceiptDraft receipt = DraftReceipt(connection, orderNo, toReceive);
    receipt.header.insert(QStringLiteral("StoreNo"), storeNo);
    receipt.header.insert(QStringLiteral("OrderDate"), QStringLiteral("2026-11-30 17:00:00"));
    const documents::SaveResult receiptNo = SaveManuReceipt(connection, options, userName, receipt.header, receipt.lines);
    if (!receiptNo.saved())
        throw std::runtime_error(receiptNo.error.toStdString());
    const documents::StepResult received = documents::DocumentService(connection, options, userName, ManuReceiptType()).Approve(receiptNo.orderNo);
    if (!received.done)
        throw std::runtime_error(received.errorText.toStdString());
}

} // namespace lumora::stock::production
