/*
 * Supplies the shared product window with the plan's description and quantity caption; it adds no
 * behaviour of its own.
 */
#include "stock/production/orders/TfrmSCMPlan.h"

#include "stock/production/orders/ProductionOrders.h"

namespace lumora::stock::production {

TfrmSCMPlan::TfrmSCMPlan(const forms::FormContext& context, QWidget* parent)
    : TfrmProductDocument(context, SCMPlanType(), ProductSection{0, QStringLiteral("计划生产数")}, parent)
{
}

} // namespace lumora::stock::production
