/*
 * Turns demand into production plans and material requirements. A sales order line can become one
 * plan; a consolidation lays planned movements over stock, proposes a quantity wherever the
 * balance would fall below 0 and, once confirmed, stores the proposals as plans; an MRP run
 * explodes plans through the bill into SCMrpDetail rows. RunConsolidation has to come before
 * ConfirmConsolidation with the same run, since the second marks the balance rows the first wrote
 * under the run key. Each of these operations commits once at its end, so an exception on the way
 * leaves none of its rows behind.
 */
#include "stock/production/planning/Planning.h"

#include <QHash>
#include <QSqlQuery>

#include <algorithm>

#include "documents/postings/procedures/Procedures.h"
#include "documents/service/DocumentService.h"
#include "documents/state/CounterNumbers.h"
#include "documents/state/DocumentState.h"
#include "masterdata/goods/BillOfMaterials.h"
#include "platform/db/Connection.h"
#include "platform/dataset/DataSet.h"
#include "platform/db/Posting.h"
#include "stock/production/BomExplosion.h"
#include "stock/production/orders/ProductionOrders.h"
#include "stock/production/planning/PlanningProcedures.h"

namespace lumora::stock::production::planning {

namespace {

const QString kDateTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

QString stamp(const QDateTime& moment)
{
    return moment.toString(kDateTimeFormat);
}

// The day before a stored date, its time kept; a date that cannot be read stays as it is.
QString dayBefore(const QString& workDate)
{
    QDateTime moment = QDateTime::fromString(workDate, kDateTimeFormat);
    // A value without a readable time is taken as that day at 00:00, so 2026-12-01 becomes
    // 2026-11-30 00:00:00.
    if (!moment.isValid())
        moment = QDateTime(QDate::fromString(workDate.left(10), Qt::ISODate), QTime(0, 0));
    return moment.isValid() ? stamp(moment.addDays(-1)) : workDate;
}

// A plan stored as its kind stores one (SCMPlanType): its checks, then the one store of its rows,
// inside the caller's transaction. Only the columns the wizard fills are written; the table's
// defaults give the rest. The number is drawn from the kind's counter in that transaction (a
// counter that gives none refuses rather than asks) and stored as a typed number is, so that every
// numbering mode numbers the wizard's plans from the counter. A refusal throws DocumentRefused
// with its text (translated).
QString storePlan(db::Connection& connection, const TAccountOptions& options, const QString& operatorName, const QString& goodsNo,
                  double quantity, const QString& finishDate, const QString& memo, const QVariant& salesOrder, const QVariant& orderedQuantity,
                  const QDateTime& now)
{
    connection.requireTransaction();
    const documents::DocumentType& kind = SCMPlanType();
    data::DataSet header;
    header.openLocal({{QStringLiteral("OrderNo")},
                      {QStringLiteral("OrderDate")},
                      {QStringLiteral("Operator")},
                      {QStringLiteral("GoodsNo")},
                      {QStringLiteral("Quantity"), data::FieldType::Double},
                      {QStringLiteral("FinishDate")},
                      {QStringLiteral("Memo")},
                      {QStringLiteral("SaleORder")},
                      {QStringLiteral("SOQuantity"), data::FieldType::Double}});
    header.append();
    header.setValue(QStringLiteral("OrderNo"), documents::TakeNumberInStep(connection, options, kind.counterKey));
    header.setValue(QStringLiteral("OrderDate"), stamp(now));
    header.setValue(QStringLiteral("Operator"), operatorName);
    header.setValue(QStringLiteral("GoodsNo"), goodsNo);
    header.setValue(QStringLiteral("Quantity"), quantity);
    header.setValue(QStringLiteral("FinishDate"), finishDate);
    header.setValue(QStringLiteral("Memo"), memo);
    header.setValue(QStringLiteral("SaleORder"), salesOrder);
    header.setValue(QStringLiteral("SOQuantity"), orderedQuantity);
    header.post();
    TAccountOptions typedNumber = options;
    // Set on a copy, so that the caller's options keep their own numbering mode.
    typedNumber.GetBillType = 2;
    // A plan consists of its header alone; the store still takes a line set, so it gets an empty
    // one.
    data::DataSet noLines;
    const documents::SaveResult stored = documents::ValidateAndStoreDocument(connection, typedNumber, kind, header, noLines);
    if (!stored.saved())
        throw documents::DocumentRefused(stored.error);
    return stored.orderNo;
}

QString reasonOf(const std::exception& error)
{
    // The two specific types come first because they carry their message as a QString; for other
    // exceptions only what() is left, read as UTF-8.
    if (const auto* refused = dynamic_cast<const documents::DocumentRefused*>(&error))
        return refused->text();
    if (const auto* failure = dynamic_cast<const db::DbException*>(&error))
        return failure->errorText();
    return QString::fromUtf8(error.what());
}

} // namespace

// Stores the plan first and marks the sales line second, in one transaction. If the line turns out
// to be planned already, the exception leaves before the commit and the stored plan goes with it,
// along with the number drawn for it.
QString CreatePlanFromSalesLine(db::Connection& connection, const TAccountOptions& options, const QString& operatorName,
                                const SalesLinePlan& line, const QDateTime& now)
{
    db::Transaction transaction(connection);
    const QString planNo = storePlan(connection, options, operatorName, line.goodsNo, line.planQuantity, line.finishDate,
                                      QStringLiteral("由销售订单转主生产计划单生成"), line.orderNo, line.orderedQuantity, now);
    try {
        // Only a line not yet planned matches. If another workstation has marked it meanwhile, no
        // row changes, and the resulting ConcurrentChange is turned into a refusal the operator
        // can understand.
        connection.executeOne(QStringLiteral("UPDATE XSOrderDetail SET PlanFlag=1 WHERE OrderNo=? AND SerialNo=? AND COALESCE(PlanFlag,0)<>1"),
                              {line.orderNo, line.serialNo});
    } catch (const db::ConcurrentChange&) {
        throw documents::DocumentRefused(QStringLiteral("该订单明细已经转成主生产计划！"));
    }
    transaction.commit();
    return planNo;
}

// Each line has its own transaction, so a failing line neither undoes those before it nor stops
// those after it. Three lines of which the second is already planned give converted 2, failed 1
// and the second line's text as firstReason.
ConversionOutcome ConvertSalesLines(db::Connection& connection, const TAccountOptions& options, const QString& operatorName,
                                    const QList<SalesLinePlan>& lines, const QDateTime& now)
{
    ConversionOutcome outcome;
    for (const SalesLinePlan& line : lines) {
        try {
            CreatePlanFromSalesLine(connection, options, operatorName, line, now);
            ++outcome.converted;
        } catch (const std::exception& error) {
            // The post-increment makes this true for the first failure only, so later failures are
            // counted without replacing the reason.
            if (outcome.failed++ == 0)
                outcome.firstReason = reasonOf(error);
        }
    }
    return outcome;
}

Consolidation::Consolidation(db::Connection& connection, QString runKey)
    : m_connection(connection)
    , m_runKey(std::move(runKey))
{
}

void Consolidation::PrepareMrpTemp()
{
    // The members are cleared together with the stored rows, because ExcludeSalesOrder relies on
    // m_excluded to know which orders already have a row under this key.
    m_goods.clear();
    m_excluded.clear();
    m_connection.execute(QStringLiteral("DELETE FROM SCMrpOrder_Temp WHERE RunKey=?"), {m_runKey});
}

void Consolidation::ExcludeSalesOrder(const QString& orderNo)
{
    // An order with several unchosen lines arrives here once per line but gets a single row.
    if (m_excluded.contains(orderNo))
        return;
    m_connection.execute(QStringLiteral("INSERT INTO SCMrpOrder_Temp (RunKey, OrderNo) VALUES (?, ?)"), {m_runKey, orderNo});
    m_excluded.insert(orderNo);
}

void Consolidation::AddMrpGoods(const QString& goodsNo)
{
    // Goods keep the order in which they first appear, which is also the order they are balanced
    // in.
    if (!m_goods.contains(goodsNo))
        m_goods.append(goodsNo);
}

// Walks the movements with a running balance and writes a proposal wherever it would go negative.
// Stock 50 with safety 10 starts at 40; an issue of 60 gives -20, so 20 are proposed and the
// balance returns to 0; a receipt of 30 raises it to 30, and an issue of 40 then proposes 10. The
// movements must come in date order for this to hold.
void Consolidation::BalanceGoodsRequirement(const QString& goodsNo, bool considerSafety, const QDateTime& now)
{
    m_connection.requireTransaction();
    const QList<PlannedMovement> movements = PlannedMovements(m_connection, goodsNo, m_runKey);
    const double stock = GetMrpStock(m_connection, goodsNo);
    const double safety = considerSafety ? GetSafetyStock(m_connection, goodsNo) : 0;
    const int isSafe = considerSafety ? 1 : 0;
    // Clears what an earlier calculation left open for this goods under the same key, and open
    // rows without a key. Consolidated rows and the rows of other runs stay.
    m_connection.execute(QStringLiteral("DELETE FROM SCMrpPlanBala WHERE GoodsNo=? AND COALESCE(IsZhenghe,0)=0 AND (RunKey=? OR RunKey IS NULL)"),
                         {goodsNo, m_runKey});
    const QString insert = QStringLiteral("INSERT INTO SCMrpPlanBala (RunKey, GoodsNo, WorkDate, OrderName, OrderNo, IsZhenghe, InOutFlag, Quantity, IsSafe) "
                                          "VALUES (?, ?, ?, ?, ?, 0, ?, ?, ?)");
    // The opening row shows the full stock; the safety quantity is taken off the running balance
    // only.
    m_connection.execute(insert, {m_runKey, goodsNo, stamp(now), QString::fromUtf8(kOpeningRow), QStringLiteral(""), 0, stock, isSafe});
    // This can start below 0: stock 5 with safety 20 gives -15, and a first issue of 10 then
    // proposes 25, which refills the safety stock as well.
    double balance = stock - safety;
    for (const PlannedMovement& movement : movements) {
        balance += movement.inOutFlag == 0 ? movement.quantity : -movement.quantity;
        if (balance < 0) {
            // Written ahead of the movement that needs it and dated one day earlier, so that the
            // goods are finished before they are used.
            m_connection.execute(insert, {m_runKey, goodsNo, dayBefore(movement.workDate), QString::fromUtf8(kProposalRow), QStringLiteral(""), 0, -balance,
                                          isSafe});
            // The proposal covers the shortfall exactly; a balance left negative would have the
            // same quantity proposed again at the next movement.
            balance = 0;
        }
        m_connection.execute(insert, {m_runKey, goodsNo, movement.workDate, movement.orderName, movement.orderNo, movement.inOutFlag,
                                      movement.quantity, isSafe});
    }
}

QList<Suggestion> Consolidation::OpenSuggestions() const
{
    QList<Suggestion> suggestions;
    QSqlQuery query = m_connection.exec(QStringLiteral("SELECT GoodsNo, WorkDate, Quantity FROM SCMrpPlanBala "
                                                       "WHERE RunKey=? AND OrderName=? AND COALESCE(IsZhenghe,0)=0 ORDER BY BalaNo"),
                                        {m_runKey, QString::fromUtf8(kProposalRow)});
    while (query.next()) {
        const QString goodsNo = query.value(0).toString();
        // An earlier calculation under this key may have left open rows for goods not chosen now,
        // since balancing clears only the goods it is called for; those rows are passed over.
        if (m_goods.contains(goodsNo))
            suggestions.append({goodsNo, query.value(1).toString(), query.value(2).toDouble()});
    }
    return suggestions;
}

// Works by order and goods, not by line, so it marks every unplanned line of the pair and the
// count returned can exceed the number chosen.
int Consolidation::MarkSalesLinesPlanned(const QString& orderNo, const QString& goodsNo)
{
    // Under the condition the conversion marks a line with: a line planned meanwhile by another
    // workstation is not planned twice.
    return m_connection.execute(QStringLiteral(
                                    "UPDATE XSOrderDetail SET PlanFlag=1 WHERE OrderNo=? AND GoodsNo=? AND COALESCE(PlanFlag,0)<>1"),
                                {orderNo, goodsNo});
}

void Consolidation::MarkBalanceConsolidated()
{
    // The older consolidated rows of these goods go first, whatever their run key. In the reverse
    // order the DELETE would remove the rows this run has just marked.
    for (const QString& goodsNo : m_goods)
        m_connection.execute(QStringLiteral("DELETE FROM SCMrpPlanBala WHERE GoodsNo=? AND IsZhenghe=1"), {goodsNo});
    m_connection.execute(QStringLiteral("UPDATE SCMrpPlanBala SET IsZhenghe=1 WHERE RunKey=? AND COALESCE(IsZhenghe,0)=0"), {m_runKey});
}

void Consolidation::Discard()
{
    db::Transaction transaction(m_connection);
    m_connection.execute(QStringLiteral("DELETE FROM SCMrpOrder_Temp WHERE RunKey=?"), {m_runKey});
    m_connection.execute(QStringLiteral("DELETE FROM SCMrpPlanBala WHERE RunKey=? AND COALESCE(IsZhenghe,0)=0"), {m_runKey});
    transaction.commit();
    // Cleared after the commit, so a failed deletion leaves the members in step with the tables.
    m_goods.clear();
    m_excluded.clear();
}

double GetMrpStock(db::Connection& connection, const QString& goodsNo)
{
    // A warehouse whose MrpFlag is NULL counts; only a flag of 0 leaves its stock out. A goods
    // without stock rows gives 0.
    return connection
        .scalar(QStringLiteral("SELECT COALESCE(SUM(c.Quantity),0) FROM CKCurrStore c JOIN JBStore s ON s.StoreNo=c.StoreNo "
                               "WHERE c.GoodsNo=? AND COALESCE(s.MrpFlag,1)<>0"),
                {goodsNo})
        .toDouble();
}

double GetSafetyStock(db::Connection& connection, const QString& goodsNo)
{
    return connection.scalar(QStringLiteral("SELECT COALESCE(MinStorage,0) FROM JBGoods WHERE GoodsNo=?"), {goodsNo}).toDouble();
}

QString CreatePlanFromSuggestion(db::Connection& connection, const TAccountOptions& options, const QString& operatorName,
                                 const Suggestion& suggestion, const QDateTime& now)
{
    // The suggested date becomes the finish date. Sales order and ordered quantity stay null,
    // because a suggestion comes from a goods' balance rather than from one order line. The caller
    // must have a transaction open, as storePlan requires one.
    return storePlan(connection, options, operatorName, suggestion.goodsNo, suggestion.quantity, suggestion.workDate,
                      QStringLiteral("由销售订单需求整合生成"), QVariant(), QVariant(), now);
}

bool AnyLineChosen(const QList<ChosenLine>& lines)
{
    return std::any_of(lines.begin(), lines.end(), [](const ChosenLine& line) { return line.chosen; });
}

QList<Suggestion> RunConsolidation(Consolidation& run, const QList<ChosenLine>& lines, bool considerSafety, const QDateTime& now)
{
    db::Transaction transaction(run.connection());
    // Has to come before the loop, as it empties the goods and exclusions that the loop fills.
    run.PrepareMrpTemp();
    for (const ChosenLine& line : lines) {
        if (line.chosen)
            run.AddMrpGoods(line.goodsNo);
        else
            run.ExcludeSalesOrder(line.orderNo);
    }
    // Balancing waits until all lines are sorted, so the exclusions are complete when the
    // movements are read under the run key, and goods chosen on several lines are balanced once.
    for (const QString& goodsNo : run.goods())
        run.BalanceGoodsRequirement(goodsNo, considerSafety, now);
    QList<Suggestion> suggestions = run.OpenSuggestions();
    transaction.commit();
    return suggestions;
}

// Plans, sales line marks and consolidated balance rows are committed together, so a refusal over
// one sales line also takes back the plans already stored in the loop.
QStringList ConfirmConsolidation(Consolidation& run, const TAccountOptions& options, const QString& operatorName,
                                 const QList<Suggestion>& suggestions, const QList<ChosenLine>& lines, const QDateTime& now)
{
    db::Connection& connection = run.connection();
    db::Transaction transaction(connection);
    QStringList plans;
    for (const Suggestion& suggestion : suggestions)
        plans << CreatePlanFromSuggestion(connection, options, operatorName, suggestion, now);
    // Each chosen line was still to plan when it was listed: the lines of its goods in its order
    // that are marked now must be at least as many as were chosen, or another workstation planned
    // one of them meanwhile and its demand would be planned twice.
    QList<QPair<QString, QString>> orderGoods;
    QHash<QPair<QString, QString>, int> chosen;
    for (const ChosenLine& line : lines) {
        if (!line.chosen)
            continue;
        const QPair<QString, QString> key{line.orderNo, line.goodsNo};
        // Each pair is listed once: marking it a second time would find no unplanned line left and
        // refuse the run wrongly.
        if (chosen[key]++ == 0)
            orderGoods << key;
    }
    for (const QPair<QString, QString>& key : orderGoods) {
        // With two chosen lines of one goods in an order, the count must reach 2; if another
        // workstation has planned one of them, only 1 is marked and the run is refused.
        if (run.MarkSalesLinesPlanned(key.first, key.second) < chosen.value(key))
            throw documents::DocumentRefused(QStringLiteral("该订单明细已经转成主生产计划！"));
    }
    run.MarkBalanceConsolidated();
    connection.execute(QStringLiteral("DELETE FROM SCMrpOrder_Temp WHERE RunKey=?"), {run.runKey()});
    transaction.commit();
    return plans;
}

QString CreateMrpRun(db::Connection& connection, const TAccountOptions& options, const QString& operatorName, const QDateTime& now,
                     const MrpRunOptions& runOptions)
{
    // Drawn inside the transaction RunMrp holds open, so a run that fails later takes back its
    // number and its header row together.
    const QString runNo = documents::TakeNumberInStep(connection, options, QStringLiteral("MrpCal"));
    connection.execute(QStringLiteral("INSERT INTO SCMrp (OrderNo, OrderDate, Operator, IsSafe, IsLoss) VALUES (?, ?, ?, ?, ?)"),
                       {runNo, stamp(now), operatorName, runOptions.considerSafety ? 1 : 0, runOptions.considerLoss ? 1 : 0});
    return runNo;
}

void AddMrpLines(db::Connection& connection, const QString& runNo, const QString& orderName, int inOutFlag, const QList<MrpLine>& lines)
{
    connection.requireTransaction();
    // Numbering goes on from the highest number stored for the run, so the function can be called
    // repeatedly: three plan lines take 1 to 3 and the requirements start at 4.
    int serialNo = connection.scalar(QStringLiteral("SELECT COALESCE(MAX(SerialNo),0) FROM SCMrpDetail WHERE OrderNo=?"), {runNo}).toInt();
    // A statement of many lines, prepared once for the whole run: a run writes tens of thousands.
    // Qt names each placeholder for SQLite, whose lookups by name grow with their number, so a
    // statement binds a few hundred values rather than thousands; what all lines share is bound once.
    constexpr qsizetype kLinesPerStatement = 64;
    // The casts are there because a bare placeholder in a SELECT or VALUES list has no target
    // column to take its type from. The names column1 to column5 are the ones PostgreSQL and
    // SQLite give to the columns of a VALUES list.
    const auto prepareFor = [&](qsizetype count) {
        return connection.prepare(
            QStringLiteral("INSERT INTO SCMrpDetail (OrderNo, OrderName, InOutFlag, SerialNo, GoodsNo, Quantity, BillOrderNo, WorkDate) "
                           "SELECT CAST(? AS VARCHAR(30)), CAST(? AS VARCHAR(40)), CAST(? AS INTEGER), v.column1, v.column2, v.column3, "
                           "v.column4, v.column5 FROM (VALUES %1) AS v")
                .arg(db::Placeholders(count, QStringLiteral("(CAST(? AS INTEGER),CAST(? AS VARCHAR(20)),CAST(? AS DOUBLE PRECISION),"
                                                            "CAST(? AS VARCHAR(30)),CAST(? AS VARCHAR(19)))"))));
    };
    QSqlQuery insert;
    for (qsizetype from = 0; from < lines.size(); from += kLinesPerStatement) {
        const qsizetype count = std::min(kLinesPerStatement, lines.size() - from);
        // The number of placeholders is fixed when preparing, so a shorter last batch needs its
        // own statement: 150 lines go out as 64, 64 and 22, prepared at 0 and again at 128.
        if (from == 0 || count < kLinesPerStatement)
            insert = prepareFor(count);
        insert.bindValue(0, runNo);
        insert.bindValue(1, orderName);
        insert.bindValue(2, inOutFlag);
        // Positions 0 to 2 hold the shared values and each line takes the next five, so a full
        // batch binds 3 + 64 × 5 = 323. The calls below must follow the order of the VALUES
        // columns.
        int p = 3;
        for (qsizetype i = from; i < from + count; ++i) {
            const MrpLine& line = lines[i];
            insert.bindValue(p++, ++serialNo);
            insert.bindValue(p++, line.goodsNo);
            insert.bindValue(p++, line.quantity);
            insert.bindValue(p++, line.billOrderNo);
            insert.bindValue(p++, line.workDate);
        }
        connection.execPrepared(insert);
    }
}

void CalcMrpRequirements(db::Connection& connection, const QString& runNo, const QList<PlanDemand>& demands, bool considerLoss)
{
    connection.requireTransaction();
    // Read once, so all demands of the run are exploded against the same bill.
    const masterdata::BillOfMaterials bill = masterdata::BillOfMaterials::Read(connection);
    ExplodeOptions explode;
    explode.applyLoss = considerLoss;
    // Per unit of a goods, each component once in the order it first appears; a component on
    // several levels of one product adds up to one requirement. Plans of the same goods share it.
    struct PerUnit {
        QStringList order;
        QHash<QString, double> quantity;
    };
    QHash<QString, PerUnit> perUnitOf;
    QList<MrpLine> lines;
    for (const PlanDemand& demand : demands) {
        auto found = perUnitOf.constFind(demand.goodsNo);
        if (found == perUnitOf.cend()) {
            PerUnit perUnit;
            for (const BomRow& row : ExplodeBom(bill, demand.goodsNo, explode)) {
                // Level 0 is the product itself, which is what the plan makes and not a material
                // it needs.
                if (row.level == 0)
                    continue;
                // Tested before the addition below, because operator[] creates the entry and the
                // component would then never enter the order list.
                if (!perUnit.quantity.contains(row.goodsNo))
                    perUnit.order << row.goodsNo;
                // A component needed 2 times directly and 3 times through a subassembly adds up to
                // 5 per product, so a plan of 10 requires 50.
                perUnit.quantity[row.goodsNo] += row.perRoot;
            }
            // The iterator is used up within this pass; a later insert may rehash the table and
            // invalidate it.
            found = perUnitOf.insert(demand.goodsNo, perUnit);
        }
        // Rounding comes after the multiplication, so a per-unit rounding error is not multiplied
        // by the plan quantity: a third per unit for 300 units gives 100. Each plan keeps its own
        // lines, even where plans share a component.
        for (const QString& component : found->order)
            lines.append({demand.planNo, demand.finishDate, documents::RoundQuantity(found->quantity.value(component) * demand.quantity),
                          component});
    }
    AddMrpLines(connection, runNo, QStringLiteral("物料需求"), 1, lines);
}

QString RunMrp(db::Connection& connection, const TAccountOptions& options, const QString& operatorName, const QDateTime& now,
               const QList<PlanDemand>& demands, const MrpRunOptions& runOptions)
{
    // Refused before the transaction starts, so no run number is drawn for an empty selection.
    if (demands.isEmpty())
        throw documents::DocumentRefused(QStringLiteral("请选择【主生产计划】"));
    db::Transaction transaction(connection);
    const QString runNo = CreateMrpRun(connection, options, operatorName, now, runOptions);
    QList<MrpLine> planned;
    for (const PlanDemand& demand : demands)
        planned.append({demand.planNo, demand.finishDate, demand.quantity, demand.goodsNo});
    // Written before the requirements, so the plan lines take the first serial numbers of the run;
    // flag 0 sets them apart from the requirements, which carry 1.
    AddMrpLines(connection, runNo, QStringLiteral("计划生产需求"), 0, planned);
    CalcMrpRequirements(connection, runNo, demands, runOptions.considerLoss);
    transaction.commit();
    return runNo;
}

} // namespace lumora::stock::production::planning
