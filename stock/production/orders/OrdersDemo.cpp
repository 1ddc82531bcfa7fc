/*
 * Picks, by order number, the first approved and unstopped plan with at least 200 units left,
 * scales the bill of its product to 200 and hands header and lines to the document service, which
 * saves and approves the order in one call. An approved plan has to exist beforehand, because its
 * product, number and finish date go into the header. A missing plan and a refused save both
 * surface as std::runtime_error.
 */
#include "stock/production/orders/OrdersDemo.h"

#include <QSqlQuery>

#include <stdexcept>

#include "documents/service/DocumentService.h"
#include "platform/db/Connection.h"
#include "stock/common/Components.h"
#include "stock/production/orders/ProductionOrders.h"

namespace lumora::stock::production {

namespace {

// The master rows of the set the order names (keys of accountdb/demo): the storage department,
// which also assembles the office sets, and its warehouse manager.
const QString kStorageDepartment = QStringLiteral("11110004");
const QString kWarehouseManager = QStringLiteral("1111000007");
const double kSetsMade = 200;

} // namespace

void AddDemoManufactureOrder(db::Connection& connection, const TAccountOptions& options, const QString& userName)
{
    QString planNo;
    QString productNo;
    QVariant finishDate;
    {
        // COALESCE counts a plan with nothing booked yet as wholly open: one of 500 with a NULL
        // ManuQuantity leaves 500 and qualifies, one of 300 with 150 booked leaves 150 and does
        // not.
        QSqlQuery plan = connection.exec(QStringLiteral("SELECT OrderNo, GoodsNo, FinishDate FROM SCMPlan WHERE CheckFlag=1 AND COALESCE(StopFlag,0)=0 "
                                                        "AND Quantity-COALESCE(ManuQuantity,0)>=? ORDER BY OrderNo"),
                                         {kSetsMade});
        if (!plan.next())
            throw std::runtime_error("no approved plan leaves the office sets to make");
        planNo = plan.value(0).toString();
        productNo = plan.value(1).toString();
        finishDate = plan.value(2);
    }
    QList<QVariantMap> materials;
    // The bill gives quantities for one product, so a component used twice per set becomes a line
    // of 400; the cost price is per unit and is not scaled.
    for (const ComponentRow& component : ReadComponents(connection, productNo))
        materials.append({{QStringLiteral("GoodsNo"), component.goodsNo},
                          {QStringLiteral("Quantity"), component.quantity * kSetsMade},
                          {QStringLiteral("CKPrice"), component.costPrice}});
    const QVariantMap header{{QStringLiteral("OrderDate"), QStringLiteral("2026-11-29 09:00:00")},
                             {QStringLiteral("DepartmentNo"), kStorageDepartment},
                             {QStringLiteral("EmployeeNo"), kWarehouseManager},
                             {QStringLiteral("GoodsNo"), productNo},
                             {QStringLiteral("Quantity"), kSetsMade},
                             {QStringLiteral("MPlanOrderNo"), planNo},
                             {QStringLiteral("BeginDate"), QStringLiteral("2026-11-30 00:00:00")},
                             {QStringLiteral("EndDate"), finishDate},
                             {QStringLiteral("Memo"), QStringLiteral("年末办公套装首批生产")}};
    const documents::SaveResult order = documents::DocumentService(connection, options, userName, SCManuOrderType()).CreateAndApprove(header, materials);
    if (!order.saved())
        throw std::runtime_error(order.error.toStdString());
}

} // namespace lumora::stock::production
