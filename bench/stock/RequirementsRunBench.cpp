#include <benchmark/benchmark.h>

#include <QDateTime>
#include <QHash>
#include <QSqlQuery>

#include <cmath>
#include <cstdio>

#include "accountdb/AccountDatabase.h"
#include "bench/support/BenchMain.h"
#include "bench/support/RawWork.h"
#include "bench/support/SideBySide.h"
#include "framework/session/LoginContext.h"
#include "platform/dataset/DataSet.h"
#include "stock/production/planning/Planning.h"
#include "stock/production/planning/PlanningProcedures.h"

// The requirements run over 10,000 goods in five bill levels (components shared by several
// parents, loss rates on some rows, components two levels down on some products) for the few
// hundred plans the run offers, all ticked: the run with its lines written, against the same work
// in bare SQL in one run, on both engines: the run's header, its plan lines, and its requirements
// computed by one recursive statement and written into the same table with its keys and
// constraints (INSERT ... SELECT). The first iteration checks that both wrote the same
// requirements.

using namespace lumora;
using namespace lumora::stock::production::planning;

namespace {

// Goods per bill level, the finished products first and the raw materials last.
const int kLevelSize[] = {bench::Sized(1000, 10), bench::Sized(1500, 15), bench::Sized(2000, 20), bench::Sized(2500, 25),
                          bench::Sized(3000, 30)};
constexpr int kLevels = 5;
constexpr int kComponents = 3; // from the next level down, on every goods above the raw materials
const int kPlans = bench::Sized(480, 16); // three in eight unapproved, stopped or fully ordered: 300 offered

QString goodsKey(int level, int n)
{
    return QStringLiteral("M%1%2").arg(level).arg(n, 4, 10, QLatin1Char('0'));
}

void insertComponent(QSqlQuery& insert, const QString& product, const QString& component, double quantity, double loseRate)
{
    insert.addBindValue(product);
    insert.addBindValue(component);
    insert.addBindValue(quantity);
    insert.addBindValue(loseRate);
    insert.exec();
}

void prepareAccount(db::Connection& c)
{
    accountdb::CreateAccountDatabase(c);
    db::Transaction tx(c);
    QSqlQuery goods(c.database());
    goods.prepare(QStringLiteral("INSERT INTO JBGoods (GoodsNo, GoodsCode, GoodsName) VALUES (?, ?, ?)"));
    for (int level = 0; level < kLevels; ++level)
        for (int n = 0; n < kLevelSize[level]; ++n) {
            const QString key = goodsKey(level, n);
            for (const QString& value : {key, key, key})
                goods.addBindValue(value);
            goods.exec();
        }
    // Neighbouring parents take overlapping runs of components, so most components have several
    // parents; every fifth row loses a few per cent.
    QSqlQuery component(c.database());
    component.prepare(QStringLiteral("INSERT INTO JBGoodsCombine (GoodsNo, CGoodsNo, Quantity, LoseRate) VALUES (?, ?, ?, ?)"));
    const double quantities[] = {1, 2, 3, 0.5};
    for (int level = 0; level + 1 < kLevels; ++level)
        for (int n = 0; n < kLevelSize[level]; ++n) {
            const int below = kLevelSize[level + 1];
            const int first = n * 37 % below;
            for (int k = 0; k < kComponents; ++k)
                insertComponent(component, goodsKey(level, n), goodsKey(level + 1, (first + k) % below), quantities[(n + k) % 4],
                                (n + k) % 5 == 0 ? 2.5 * (1 + k % 2) : 0);
            if (n % 4 == 0 && level + 2 < kLevels)
                insertComponent(component, goodsKey(level, n), goodsKey(level + 2, (n * 53 + 7) % kLevelSize[level + 2]), 2, 1);
        }
    // Plans mostly of finished products (several plans of some), a few of parts.
    QSqlQuery plan(c.database());
    plan.prepare(QStringLiteral("INSERT INTO SCMPlan (OrderNo, OrderDate, GoodsNo, Quantity, ManuQuantity, FinishDate, CheckFlag, StopFlag) "
                                "VALUES (?, '2026-11-02 08:00:00', ?, ?, ?, ?, ?, ?)"));
    for (int p = 0; p < kPlans; ++p) {
        const int level = p % 10 == 3 ? 1 + p % 3 : 0;
        const double quantity = 10 + p % 40;
        const int state = p % 8;
        for (const QVariant& value : QVariantList{QStringLiteral("PL%1").arg(p, 4, 10, QLatin1Char('0')),
                                                  goodsKey(level, p * 7 % (kLevelSize[level] / 4)), quantity,
                                                  state == 7 ? quantity : p % 3 == 0 ? 4.0 : 0.0,
                                                  QStringLiteral("2026-11-%1 00:00:00").arg(10 + p % 20), state == 5 ? 0 : 1,
                                                  state == 6 ? 1 : 0})
            plan.addBindValue(value);
        plan.exec();
    }
    tx.commit();
}

// The plans the run offers (approved, not stopped, not fully made) and the rows of their bills.
const QString kOfferedPlans = QStringLiteral(
    "COALESCE(p.CheckFlag,0)=1 AND COALESCE(p.HasRed,0)=0 AND COALESCE(p.RedFlag,0)=0 AND COALESCE(p.StopFlag,0)=0 "
    "AND COALESCE(p.Quantity,0)>COALESCE(p.ManuQuantity,0)");

// The bare run: its header, one line per plan, then the plans' requirements: every path from a
// plan's goods down its bills, quantities and loss multiplied along the path, summed per plan and
// component, times the plan's remainder and rounded to the quantities' 6 decimals, numbered on.
const QString kBareHeader = QStringLiteral("INSERT INTO SCMrp (OrderNo, OrderDate, Operator, IsSafe, IsLoss) VALUES (?, ?, 'bench', 0, 1)");
const QString kBarePlanLines = QStringLiteral(
    "INSERT INTO SCMrpDetail (OrderNo, OrderName, InOutFlag, SerialNo, GoodsNo, Quantity, BillOrderNo, WorkDate) "
    "SELECT CAST(? AS VARCHAR(30)), '计划生产需求', 0, ROW_NUMBER() OVER (ORDER BY p.FinishDate, p.OrderNo), p.GoodsNo, "
    "COALESCE(p.Quantity,0)-COALESCE(p.ManuQuantity,0), p.OrderNo, p.FinishDate FROM SCMPlan p WHERE ") + kOfferedPlans;
const QString kBareRequirementLines = QStringLiteral(
    "WITH RECURSIVE need (PlanNo, GoodsNo, PerRoot) AS ("
    "SELECT p.OrderNo, c.CGoodsNo, c.Quantity*(1+COALESCE(c.LoseRate,0)/100.0) "
    "FROM SCMPlan p JOIN JBGoodsCombine c ON c.GoodsNo=p.GoodsNo WHERE ") + kOfferedPlans + QStringLiteral(
    " UNION ALL "
    "SELECT n.PlanNo, c.CGoodsNo, n.PerRoot*c.Quantity*(1+COALESCE(c.LoseRate,0)/100.0) "
    "FROM need n JOIN JBGoodsCombine c ON c.GoodsNo=n.GoodsNo), "
    "per_plan (PlanNo, GoodsNo, PerUnit) AS (SELECT PlanNo, GoodsNo, SUM(PerRoot) FROM need GROUP BY PlanNo, GoodsNo) "
    "INSERT INTO SCMrpDetail (OrderNo, OrderName, InOutFlag, SerialNo, GoodsNo, Quantity, BillOrderNo, WorkDate) "
    "SELECT CAST(? AS VARCHAR(30)), '物料需求', 1, CAST(? AS INTEGER) + ROW_NUMBER() OVER (ORDER BY p.FinishDate, p.OrderNo, n.GoodsNo), n.GoodsNo, "
    "ROUND(CAST(n.PerUnit*(COALESCE(p.Quantity,0)-COALESCE(p.ManuQuantity,0)) AS NUMERIC), 6), p.OrderNo, p.FinishDate "
    "FROM per_plan n JOIN SCMPlan p ON p.OrderNo=n.PlanNo");

// Runs the bare work in one transaction; the number of requirement lines written.
qint64 runBare(db::Connection& c, const QString& runNo, const QDateTime& now)
{
    db::Transaction tx(c);
    c.execute(kBareHeader, {runNo, now});
    const qint64 planLines = c.exec(kBarePlanLines, {runNo}).numRowsAffected();
    const qint64 lines = c.exec(kBareRequirementLines, {runNo, planLines}).numRowsAffected();
    tx.commit();
    return lines;
}

using Requirements = QHash<QString, double>; // by plan and component

Requirements readRequirements(db::Connection& c, const QString& sql, const QVariantList& values = {})
{
    QSqlQuery query = c.exec(sql, values);
    Requirements requirements;
    while (query.next())
        requirements.insert(query.value(0).toString() + QLatin1Char('|') + query.value(1).toString(), query.value(2).toDouble());
    return requirements;
}

// Where the run's requirements differ from the bare run's (quantities compared to the run's 6
// decimals); empty when they agree.
QString compare(const Requirements& run, const Requirements& bare)
{
    if (run.size() != bare.size())
        return QStringLiteral("%1 requirements from the run, %2 from the bare run").arg(run.size()).arg(bare.size());
    for (auto it = bare.cbegin(); it != bare.cend(); ++it) {
        const auto found = run.constFind(it.key());
        if (found == run.cend())
            return QStringLiteral("%1 is missing from the run").arg(it.key());
        if (std::abs(found.value() - it.value()) > 1e-6 * std::max(1.0, std::abs(it.value())))
            return QStringLiteral("%1: %2 from the run, %3 from the bare run").arg(it.key()).arg(found.value(), 0, 'g', 12).arg(it.value(), 0, 'g', 12);
    }
    return {};
}

QList<PlanDemand> tickEveryPlan(db::Connection& c)
{
    data::DataSet offered;
    OpenPlansForMrp(offered, c);
    QList<PlanDemand> demands;
    for (offered.first(); !offered.eof(); offered.next())
        demands.append({offered.value(QStringLiteral("OrderNo")).toString(), offered.value(QStringLiteral("GoodsNo")).toString(),
                        offered.value(QStringLiteral("Quantity")).toDouble(), offered.value(QStringLiteral("FinishDate")).toString()});
    return demands;
}

void forgetRun(db::Connection& c, const QString& runNo)
{
    db::Transaction tx(c);
    c.execute(QStringLiteral("DELETE FROM SCMrpDetail WHERE OrderNo=?"), {runNo});
    c.execute(QStringLiteral("DELETE FROM SCMrp WHERE OrderNo=?"), {runNo});
    tx.commit();
}

void BM_RequirementsRun(benchmark::State& state)
{
    db::Connection* c = bench::EngineConnection(state);
    if (!c)
        return;
    TAccountOptions options;
    options.GetBillType = 1;
    options.OrderNoLength = 4;
    const QDateTime now(QDate(2026, 11, 2), QTime(9, 0));
    const MrpRunOptions runOptions{false, true};
    const QList<PlanDemand> demands = tickEveryPlan(*c);
    bench::SideBySide timing;
    bool checked = false;
    qint64 lines = 0;
    const QString bareNo = QStringLiteral("BARE-RUN");
    const QString linesOf = QStringLiteral("SELECT BillOrderNo, GoodsNo, Quantity FROM SCMrpDetail WHERE OrderNo=? AND InOutFlag=1");
    for (auto _ : state) {
        const QString runNo = timing.ours([&] { return RunMrp(*c, options, QStringLiteral("bench"), now, demands, runOptions); });
        const qint64 bareLines = timing.bare([&] { return runBare(*c, bareNo, now); });
        state.SetIterationTime(timing.lastOurs());
        if (!checked) {
            const Requirements run = readRequirements(*c, linesOf, {runNo});
            lines = c->scalar(QStringLiteral("SELECT COUNT(*) FROM SCMrpDetail WHERE OrderNo=? AND InOutFlag=1"), {runNo}).toLongLong();
            const QString difference = lines != run.size() ? QStringLiteral("a plan's component on several lines of the run")
                                       : bareLines != lines ? QStringLiteral("%1 lines from the run, %2 from the bare run").arg(lines).arg(bareLines)
                                                            : compare(run, readRequirements(*c, linesOf, {bareNo}));
            if (!difference.isEmpty()) {
                state.SkipWithError(difference.toStdString().c_str());
                break;
            }
            checked = true;
        }
        forgetRun(*c, runNo);
        forgetRun(*c, bareNo);
    }
    if (!checked)
        return;
    state.counters["plans"] = static_cast<double>(demands.size());
    state.counters["lines"] = static_cast<double>(lines);
    state.counters["ratio"] = timing.ratio();
    state.counters["fastest"] = timing.fastestRatio();
    std::printf("%s: %lld plans, %lld requirement lines; run %.1f ms, bare compute-and-write %.1f ms, ratio %.2f (fastest %.2f)\n",
                state.range(0) == 0 ? "SQLite" : "PostgreSQL", static_cast<long long>(demands.size()), static_cast<long long>(lines),
                timing.oursTotal() * 1000 / state.iterations(), timing.bareTotal() * 1000 / state.iterations(), timing.ratio(),
                timing.fastestRatio());
}

BENCHMARK(BM_RequirementsRun)->ArgName("pg")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    return bench::RunOnBenchDatabases(argc, argv, prepareAccount);
}
