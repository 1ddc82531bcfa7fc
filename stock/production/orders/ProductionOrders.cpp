/*
 * Describes plans and manufacture orders to the shared document service, with lambdas that run
 * when a document is approved or un-approved. The two kinds are tied by the plan's ManuQuantity:
 * approving an order adds its quantity, un-approving takes it off, and a plan with a value other
 * than 0 there cannot be un-approved. The order's checks on stored rows are queued inside the
 * step's transaction, so a refusal is raised when the answer arrives. Completing an order stands
 * apart: it is one direct UPDATE, not a document step.
 */
#include "stock/production/orders/ProductionOrders.h"

#include "documents/postings/procedures/Procedures.h"
#include "documents/state/DocumentState.h"
#include "documents/state/PostingContext.h"
#include "platform/dataset/DataSet.h"
#include "platform/db/Connection.h"

namespace lumora::stock::production {

namespace {

const QString kQuantity = QStringLiteral("Quantity");

// A missing field and a blank value both give an empty string, so callers have one case to test.
QString text(const data::DataSet& header, const char* field)
{
    const data::Field* f = header.findField(QLatin1String(field));
    return f ? f->asString().trimmed() : QString();
}

documents::DocumentCheck required(const char* field, const char* caption, const char* control)
{
    return documents::RequiredField(QLatin1String(field), QString::fromUtf8(caption), QLatin1String(control));
}

// The start of an order cannot come after its end.
documents::DocumentCheck startNotAfterEnd()
{
    return documents::HeaderCheck(QStringLiteral("dbEndDate"), [](const data::DataSet& header) -> QStringList {
        // The first 10 characters are the yyyy-MM-dd part, whose text order is also date order.
        // The time of day is dropped, so a start at 2026-11-30 15:00 with an end at 2026-11-30
        // 00:00 passes.
        const QString begin = text(header, "BeginDate").left(10);
        const QString end = text(header, "EndDate").left(10);
        // An empty date passes here, because the required-field checks on both dates already
        // report it.
        if (begin.isEmpty() || end.isEmpty() || begin <= end)
            return {};
        return {QStringLiteral("开工日期不能大于完工日期！")};
    });
}

documents::DocumentType makePlanType()
{
    documents::DocumentType type(QStringLiteral("TfrmSCMPlan"));
    type.headerEdits = {
        {QStringLiteral("dtDBFinshDate"), QStringLiteral("计划完工日期"), QStringLiteral("FinishDate"), documents::LookupTag::None, false,
         documents::HeaderControl::Date},
        {QStringLiteral("suiDbSaleORder"), QStringLiteral("销售订单"), QStringLiteral("SaleORder"), documents::LookupTag::None, true},
        {QStringLiteral("suidbCHKStop"), QStringLiteral("终止计划"), QStringLiteral("StopFlag"), documents::LookupTag::None, false,
         documents::HeaderControl::Check, 1, 0},
    };
    type.checks = {required("GoodsNo", "商品", "suidbGoodsName"), required("FinishDate", "计划完工日期", "dtDBFinshDate"),
                   required("Quantity", "计划数量", "suidbQuantity")};
    type.redOffered = false;
    // Its progress, which a new plan or a copy starts from 0 (it has no red copy).
    type.redCopy.resetHeader = {QStringLiteral("ManuQuantity")};
    type.postings.unApprove = [](const documents::PostingContext& context, data::DataSet&, data::DataSet&) {
        // Read after the state claim has locked the plan's row: an order approved on it meanwhile
        // has committed its booking by then, one approved later finds the plan un-approved.
        if (IsPlanInProduction(context.connection, context.orderNo))
            throw documents::DocumentRefused(QStringLiteral("该单已加工，不能反审核！"));
    };
    return type;
}

documents::DocumentType makeManuOrderType()
{
    documents::DocumentType type(QStringLiteral("TfrmSCManuOrder"));
    type.headerEdits = {
        {QStringLiteral("suiDBGoodsCode"), QStringLiteral("商品编号"), QStringLiteral("GoodsCode"), documents::LookupTag::None, true},
        {QStringLiteral("suiDBMplanOrder"), QStringLiteral("主生产计划"), QStringLiteral("MPlanOrderNo"), documents::LookupTag::None, true},
        {QStringLiteral("dbBeginDate"), QStringLiteral("开工日期"), QStringLiteral("BeginDate"), documents::LookupTag::None, false,
         documents::HeaderControl::Date},
        {QStringLiteral("dbEndDate"), QStringLiteral("完工日期"), QStringLiteral("EndDate"), documents::LookupTag::None, false,
         documents::HeaderControl::Date},
        {QStringLiteral("suiDBInStoreQty"), QStringLiteral("已入库数"), QStringLiteral("InStoreQty"), documents::LookupTag::None, true},
        {QStringLiteral("suiDBInAll"), QStringLiteral("生产完工"), QStringLiteral("InAllFlag"), documents::LookupTag::None, true,
         documents::HeaderControl::Check, 1, 0},
    };
    type.commonEdits = {QStringLiteral("部门车间"), QStringLiteral("生产工人"), documents::LookupTag::Employee};
    type.footer = {QStringLiteral("GoodsCode"), QStringLiteral("Quantity"), QStringLiteral("CKAmount")};
    type.totals = {{QStringLiteral("CKAmount"), QStringLiteral("CKAmount")}};
    type.lineProducts = {{QStringLiteral("CKAmount"), QStringLiteral("CKPrice")}};
    type.checks = {required("DepartmentNo", "部门车间", "suidbDepartment"), required("GoodsNo", "商品", "suidbGoodsName"),
                   required("Quantity", "生产数量", "suidbQuantity"),        required("BeginDate", "开工日期", "dbBeginDate"),
                   required("EndDate", "完工日期", "dbEndDate"),               startNotAfterEnd()};
    // An order without materials is saved as it is.
    type.headerOnly = true;
    type.redOffered = false;
    // Its progress, which a new order or a copy starts from 0 (it has no red copy): received and
    // complete, its materials issued and consumed.
    type.redCopy.resetHeader = {QStringLiteral("InStoreQty"), QStringLiteral("InAllFlag")};
    type.redCopy.resetLines = {QStringLiteral("TakeQuantity"), QStringLiteral("UsedQty")};
    type.postings.approve = [](const documents::PostingContext& context, data::DataSet& header, data::DataSet&) {
        const QString plan = text(header, "MPlanOrderNo");
        // The plan is optional: an order without one has nothing to book, and nothing to take back
        // when it is un-approved.
        if (!plan.isEmpty())
            BookOnApprovedPlan(context.connection, plan, header.value(kQuantity).toDouble());
    };
    type.postings.unApprove = [](const documents::PostingContext& context, data::DataSet& header, data::DataSet&) {
        // Queued ahead of the two updates below; when it refuses, they are undone with the rest of
        // the step.
        RefuseReceivedManuOrderLater(context.connection, context.orderNo);
        const QString plan = text(header, "MPlanOrderNo");
        // The negated quantity reverses what approval added: an order of 200 added 200 and now
        // adds -200. AddPlanManuQuantity does not look at the plan's state, which matters only
        // when a new booking is made.
        if (!plan.isEmpty())
            AddPlanManuQuantity(context.connection, plan, -header.value(kQuantity).toDouble());
        // A completed order with nothing received can still be un-approved; clearing the mark lets
        // SetManuFinished complete it again after the next approval.
        context.connection.executeLater(QStringLiteral("UPDATE SCManuOrder SET InAllFlag=0 WHERE OrderNo=?"), {context.orderNo});
    };
    return type;
}

} // namespace

const documents::DocumentType& SCMPlanType()
{
    // Built on the first call and kept until the program ends, so the reference handed out stays
    // valid for the forms and services that use it.
    static const documents::DocumentType type = makePlanType();
    return type;
}

const documents::DocumentType& SCManuOrderType()
{
    static const documents::DocumentType type = makeManuOrderType();
    return type;
}

bool IsPlanInProduction(db::Connection& connection, const QString& planNo)
{
    // An order number with no stored plan gives an invalid value, which converts to 0 and so reads
    // as not in production.
    return connection.scalar(QStringLiteral("SELECT COALESCE(ManuQuantity,0) FROM SCMPlan WHERE OrderNo=?"), {planNo}).toDouble() != 0;
}

void AddPlanManuQuantity(db::Connection& connection, const QString& planNo, double quantity)
{
    connection.requireTransaction();
    // The sum is made in the database rather than read and written back, so two workstations
    // booking on one plan do not overwrite each other. COALESCE is needed because NULL plus a
    // number stays NULL.
    connection.executeLater(QStringLiteral("UPDATE SCMPlan SET ManuQuantity=COALESCE(ManuQuantity,0)+? WHERE OrderNo=?"),
                            {documents::RoundQuantity(quantity), planNo});
}

void BookOnApprovedPlan(db::Connection& connection, const QString& planNo, double quantity)
{
    // The lock and the refusal below only work as a unit if the UPDATE runs in the same
    // transaction as the approval it belongs to.
    connection.requireTransaction();
    // The booking's own UPDATE locks the plan's row and returns its state as it stands then, after
    // an un-approval or deletion by another workstation has committed; a refusal takes the booking
    // back with the rest of the step.
    connection.executeLater(
        QStringLiteral("UPDATE SCMPlan SET ManuQuantity=COALESCE(ManuQuantity,0)+? WHERE OrderNo=? RETURNING COALESCE(CheckFlag,0)"),
        {documents::RoundQuantity(quantity), planNo}, [](const db::StatementRows& plan) {
            // An UPDATE that matches no plan returns no rows instead of failing, so the missing
            // plan has to be detected here.
            if (plan.rows.isEmpty())
                throw documents::DocumentRefused(QStringLiteral("该单引用的主生产计划单不存在，不能审核！"));
            if (plan.rows.first().value(0).toInt() != 1)
                throw documents::DocumentRefused(QStringLiteral("该单引用的主生产计划单未审核，不能审核！"));
        });
}

void RefuseReceivedManuOrderLater(db::Connection& connection, const QString& orderNo)
{
    connection.executeLater(QStringLiteral("SELECT COALESCE(InStoreQty,0) FROM SCManuOrder WHERE OrderNo=?"), {orderNo},
                            [](const db::StatementRows& read) {
                                // A missing row passes, and so does an order whose InStoreQty is
                                // NULL, which the query turns into 0.
                                if (!read.rows.isEmpty() && read.rows.first().value(0).toDouble() != 0)
                                    throw documents::DocumentRefused(QStringLiteral("该单已入库，不能反审核！"));
                            });
}

QString SetManuFinished(db::Connection& connection, const QString& orderNo)
{
    // The conditions sit in the UPDATE itself, so of two workstations completing the same order
    // only one changes the row. The other gets a count of 0, and the reason is then read from the
    // row.
    const int changed = connection.execute(
        QStringLiteral("UPDATE SCManuOrder SET InAllFlag=1 WHERE OrderNo=? AND CheckFlag=1 AND COALESCE(InAllFlag,0)<>1"), {orderNo});
    return changed == 1 ? QString() : ManuFinishRefusal(connection, orderNo);
}

QString ManuFinishRefusal(db::Connection& connection, const QString& orderNo)
{
    const QVariant complete =
        connection.scalar(QStringLiteral("SELECT COALESCE(InAllFlag,0) FROM SCManuOrder WHERE OrderNo=? AND CheckFlag=1"), {orderNo});
    // CheckFlag=1 is part of the WHERE clause, so an order that is not stored and one that is not
    // approved both give no value and share this text.
    if (!complete.isValid())
        return QStringLiteral("该单未审核");
    return complete.toInt() == 1 ? QStringLiteral("该单已完工，不需再完工") : QString();
}

} // namespace lumora::stock::production
