#pragma once

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include "framework/session/LoginContext.h"

namespace lumora::db {
class Connection;
}
namespace lumora::data {
class DataSet;
}

// Production plans from sales orders, the requirement consolidation and the requirements run,
// without a window: each step runs on the caller's connection and takes dates from the caller
// (the windows pass the server's time).
namespace lumora::stock::production::planning {

// ---- Plans from sales-order lines -------------------------------------------------------------

// A sales-order line as the conversion takes it: the plan gets planQuantity by finishDate.
struct SalesLinePlan {
    QString orderNo;
    int serialNo = 0;
    QString goodsNo;
    double orderedQuantity = 0;
    double planQuantity = 0;
    QString finishDate;
};

// What a conversion did: the lines turned into plans, those that failed and why the first did.
struct ConversionOutcome {
    int converted = 0;
    int failed = 0;
    QString firstReason; // untranslated when it is the system's sentence; a check of the plan kind gives it translated
};

// The plan of one sales-order line and the line's PlanFlag 1, in one transaction of the line's
// own; returns the plan's number. The plan is stored as the plan kind (SCMPlanType) stores one: its
// checks refuse it with their text (translated), it is numbered from the kind's counter in every
// numbering mode ("取单号失败！" when the counter gives none). A line planned meanwhile by another
// workstation is refused ("该订单明细已经转成主生产计划！").
QString CreatePlanFromSalesLine(db::Connection& connection, const TAccountOptions& options, const QString& operatorName,
                                const SalesLinePlan& line, const QDateTime& now);

// Every line by CreatePlanFromSalesLine: a failed line is rolled back alone and counted.
ConversionOutcome ConvertSalesLines(db::Connection& connection, const TAccountOptions& options, const QString& operatorName,
                                    const QList<SalesLinePlan>& lines, const QDateTime& now);

// ---- Requirement consolidation ----------------------------------------------------------------

// A proposal of a consolidation run: produce quantity of goodsNo by workDate.
struct Suggestion {
    QString goodsNo;
    QString workDate;
    double quantity = 0;
};

// One consolidation run. Its exclusions (SCMrpOrder_Temp) and balance rows (SCMrpPlanBala) carry
// the run's key, so that operators consolidating at the same time keep their runs apart; its goods
// live in memory. The steps run inside the caller's transaction.
class Consolidation {
public:
    Consolidation(db::Connection& connection, QString runKey);

    db::Connection& connection() const { return m_connection; }
    const QString& runKey() const { return m_runKey; }
    const QStringList& goods() const { return m_goods; }

    // Starts the run afresh: no goods, no exclusions.
    void PrepareMrpTemp();
    // A sales order whose demand the run leaves out (an unchosen line excludes its whole order).
    void ExcludeSalesOrder(const QString& orderNo);
    // A goods to balance, once however many lines name it.
    void AddMrpGoods(const QString& goodsNo);
    // Replaces the run's unconfirmed balance of the goods: the opening row (planning stock at
    // `now`), then the goods' movements by day, each preceded by a proposal dated the day before
    // when the running balance would fall below the safety stock (covering the shortfall exactly,
    // the balance going on from the safety stock).
    void BalanceGoodsRequirement(const QString& goodsNo, bool considerSafety, const QDateTime& now);
    // The proposals of the run, by goods and date.
    QList<Suggestion> OpenSuggestions() const;
    // Sets every sales-order line of the goods in the order that is not planned yet as planned;
    // returns how many it set.
    int MarkSalesLinesPlanned(const QString& orderNo, const QString& goodsNo);
    // The run's balance replaces the confirmed balance of its goods.
    void MarkBalanceConsolidated();
    // Forgets the run: its exclusions and its unconfirmed balance rows.
    void Discard();

private:
    db::Connection& m_connection;
    QString m_runKey;
    QStringList m_goods;
    QSet<QString> m_excluded;
};

// The stock that counts for planning: over the warehouses whose MrpFlag is not 0 (Null counts).
double GetMrpStock(db::Connection& connection, const QString& goodsNo);
// The goods' safety stock (JBGoods.MinStorage; 0 when none).
double GetSafetyStock(db::Connection& connection, const QString& goodsNo);

// The plan of a proposal (Memo "由销售订单需求整合生成"), stored as CreatePlanFromSalesLine stores
// one, inside the caller's transaction; returns its number.
QString CreatePlanFromSuggestion(db::Connection& connection, const TAccountOptions& options, const QString& operatorName,
                                 const Suggestion& suggestion, const QDateTime& now);

// A sales-order line the operator chose (or left out) on the first page.
struct ChosenLine {
    QString orderNo;
    QString goodsNo;
    bool chosen = false;
};

// True when the operator chose any line: a confirmation without one consolidates no sales order.
bool AnyLineChosen(const QList<ChosenLine>& lines);

// The first page's step in one transaction: prepare, exclude the orders of unchosen lines, add the
// goods of the chosen ones, balance each goods; returns the run's proposals.
QList<Suggestion> RunConsolidation(Consolidation& run, const QList<ChosenLine>& lines, bool considerSafety, const QDateTime& now);

// The confirmation in one transaction: a plan per proposal, the chosen lines planned, the run's
// balance confirmed; returns the plans' numbers. A plan refused by its kind refuses the whole
// confirmation, with nothing stored; so does a chosen line that another workstation planned
// meanwhile ("该订单明细已经转成主生产计划！"), marked under the lock of its row.
QStringList ConfirmConsolidation(Consolidation& run, const TAccountOptions& options, const QString& operatorName,
                                 const QList<Suggestion>& suggestions, const QList<ChosenLine>& lines, const QDateTime& now);

// ---- Requirements run -------------------------------------------------------------------------

// A ticked plan: its remainder of goodsNo, needed by finishDate.
struct PlanDemand {
    QString planNo;
    QString goodsNo;
    double quantity = 0;
    QString finishDate;
};

struct MrpRunOptions {
    bool considerSafety = false; // kept as SCMrp.IsSafe
    bool considerLoss = false;   // component quantities × (1 + loss rate ÷ 100)
};

// The run's header inside the caller's transaction, numbered from the counter "MrpCal" (refused
// with "取单号失败！" when it gives none, never asked about while the transaction is open); returns
// the number.
QString CreateMrpRun(db::Connection& connection, const TAccountOptions& options, const QString& operatorName, const QDateTime& now,
                     const MrpRunOptions& runOptions);
// A line of a run: quantity of goodsNo by workDate, from the document billOrderNo.
struct MrpLine {
    QString billOrderNo;
    QString workDate;
    double quantity = 0;
    QString goodsNo;
};

// Appends lines of one kind, demand (inOutFlag 1) or supply (0), to the run in their order,
// SerialNo going on from the run's last, many lines to a statement. Runs in the caller's transaction.
void AddMrpLines(db::Connection& connection, const QString& runNo, const QString& orderName, int inOutFlag, const QList<MrpLine>& lines);
// Explodes each plan through every level of its bills and adds, per plan and component, one line
// "物料需求" of the whole requirement, in the order the components first appear. A bill containing
// its own product refuses the run (BomCycleMessage).
void CalcMrpRequirements(db::Connection& connection, const QString& runNo, const QList<PlanDemand>& demands, bool considerLoss);

// The whole run in one transaction: header, one demand line "计划生产需求" per plan, the
// requirements. Without a plan it is refused ("请选择【主生产计划】"); returns the run's number.
QString RunMrp(db::Connection& connection, const TAccountOptions& options, const QString& operatorName, const QDateTime& now,
               const QList<PlanDemand>& demands, const MrpRunOptions& runOptions);

} // namespace lumora::stock::production::planning
