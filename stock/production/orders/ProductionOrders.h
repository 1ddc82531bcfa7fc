#pragma once

#include <QString>

#include "documents/kind/DocumentType.h"

namespace lumora::db {
class Connection;
}

// Master production plans and manufacture orders as kinds of the one document service: their
// descriptions and the plan and order quantities their steps keep.
namespace lumora::stock::production {

// The plan (TfrmSCMPlan): a quantity of one product to finish by a date, its header alone. It posts
// nothing; its un-approval is refused while approved manufacture orders hold part of it
// ("该单已加工，不能反审核！"). No red reversal.
const documents::DocumentType& SCMPlanType();
// The manufacture order (TfrmSCManuOrder): a department makes a quantity of one product between
// two dates from the material lines of its bill. Approval books its quantity against its plan,
// which must be approved then; un-approval, refused once a quantity was received
// ("该单已入库，不能反审核！"), takes the booking back and leaves the order not complete. No red
// reversal.
const documents::DocumentType& SCManuOrderType();

// Whether the stored plan is (partly) in approved manufacture orders: ManuQuantity other than 0.
bool IsPlanInProduction(db::Connection& connection, const QString& planNo);
// Adds quantity (negative: takes it back) to the plan's ManuQuantity, inside the caller's
// transaction, sent with its next statement that needs an answer.
void AddPlanManuQuantity(db::Connection& connection, const QString& planNo, double quantity);
// The approval's booking: adds quantity to the plan's ManuQuantity as AddPlanManuQuantity does,
// and refuses the step, with the plan's state read under the booking's lock of its row, when the
// plan is missing ("该单引用的主生产计划单不存在，不能审核！") or not approved
// ("该单引用的主生产计划单未审核，不能审核！").
void BookOnApprovedPlan(db::Connection& connection, const QString& planNo, double quantity);
// Refuses the step ("该单已入库，不能反审核！") when finished goods of the stored order were received
// (InStoreQty other than 0): a statement of the open transaction whose check raises the refusal
// when its answer comes back (Connection::executeLater).
void RefuseReceivedManuOrderLater(db::Connection& connection, const QString& orderNo);
// Marks the stored order complete ("完工") by one conditional UPDATE of its row, which must be
// approved and not complete; the refusal otherwise, read from the row as it stands: "该单未审核" or
// "该单已完工，不需再完工". Empty when done.
QString SetManuFinished(db::Connection& connection, const QString& orderNo);
// What SetManuFinished would refuse the stored order with now; empty when it may be completed.
QString ManuFinishRefusal(db::Connection& connection, const QString& orderNo);

} // namespace lumora::stock::production
