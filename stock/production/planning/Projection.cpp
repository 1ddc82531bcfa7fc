/*
 * Projects a goods' stock over time from the balance rows of a planning run. OpenProjectedStock
 * ties the steps together: it reads the opening row, cuts the time around the run date into
 * periods, then sums the balance rows of each period and carries the stock forward. The opening
 * row supplies both the run date and the starting stock, so without one there is no projection.
 */
#include "stock/production/planning/Projection.h"

#include <QSqlQuery>

#include "framework/settings/Settings.h"
#include "platform/db/Connection.h"
#include "stock/production/planning/PlanningProcedures.h"

namespace lumora::stock::production::planning {

namespace {

QString dayLabel(const QDateTime& moment)
{
    return moment.toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace

QString FindGoodsNo(db::Connection& connection, const QString& goodsCode, const QString& goodsName)
{
    // Each text given adds an exact match, so two texts must fit the same goods. With both empty
    // the lowest GoodsNo in the table comes back, so callers pass at least one.
    QString sql = QStringLiteral("SELECT GoodsNo FROM JBGoods WHERE 1=1");
    QVariantList values;
    if (!goodsCode.isEmpty()) {
        sql += QStringLiteral(" AND GoodsCode=?");
        values << goodsCode;
    }
    if (!goodsName.isEmpty()) {
        sql += QStringLiteral(" AND GoodsName=?");
        values << goodsName;
    }
    sql += QStringLiteral(" ORDER BY GoodsNo LIMIT 1");
    const QVariant goodsNo = connection.scalar(sql, values);
    return goodsNo.isValid() && !goodsNo.isNull() ? goodsNo.toString() : QString();
}

ProjectionOpening ReadProjectionOpening(db::Connection& connection, const QString& goodsNo, int isZhenghe, const QString& runKey)
{
    // The left join keeps an opening row whose goods has no JBGoods record. A null IsZhenghe
    // counts as 0.
    QString sql = QStringLiteral("SELECT a.WorkDate, a.Quantity, a.IsSafe, b.MinStorage, b.Model, b.BaseUnit FROM SCMrpPlanBala a "
                                 "LEFT JOIN JBGoods b ON b.GoodsNo=a.GoodsNo "
                                 "WHERE a.OrderName=? AND a.GoodsNo=? AND COALESCE(a.IsZhenghe,0)=?");
    QVariantList values{QString::fromUtf8(kOpeningRow), goodsNo, isZhenghe};
    if (!runKey.isEmpty()) {
        sql += QStringLiteral(" AND a.RunKey=?");
        values << runKey;
    }
    // When several opening rows match, the highest BalaNo wins.
    sql += QStringLiteral(" ORDER BY a.BalaNo DESC");
    QSqlQuery query = connection.exec(sql, values);
    ProjectionOpening opening;
    if (!query.next())
        return opening;
    opening.found = true;
    opening.runDate = QDateTime::fromString(query.value(0).toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    opening.stock = query.value(1).toDouble();
    opening.isSafe = query.value(2).toInt() == 1;
    opening.minStorage = query.value(3).toDouble();
    opening.model = query.value(4).toString();
    opening.baseUnit = query.value(5).toString();
    return opening;
}

QList<ProjectionRow> ProjectionPeriods(const QDateTime& runDate, ProjectionPeriod period)
{
    QList<ProjectionRow> rows;
    QDateTime t = runDate;
    // For a run on 2024-01-15 the limit is 2024-04-01: days stop at 03-31, months end on 02-01,
    // 03-01 and 04-01.
    const QDateTime end = MonthStart(3, t);
    rows.append({QStringLiteral("已经超期"), QDateTime(QDate(1888, 10, 10), QTime(0, 0)), t.addDays(-1)});
    rows.append({dayLabel(t), t, t});
    switch (period) {
    case ProjectionPeriod::Day:
        for (QDateTime d = t.addDays(1); d < end; d = d.addDays(1))
            rows.append({dayLabel(d), d, d});
        break;
    case ProjectionPeriod::Week:
        // The limit is tested before t moves, so the last week may end after it.
        while (t < end) {
            const QDateTime from = t.addDays(1);
            t = WeekStart(1, t);
            rows.append({dayLabel(t), from, t});
        }
        break;
    case ProjectionPeriod::Month:
        while (t < end) {
            const QDateTime from = t.addDays(1);
            t = MonthStart(1, t);
            rows.append({dayLabel(t), from, t});
        }
        break;
    }
    return rows;
}

QList<ProjectionRow> OpenProjectedStock(db::Connection& connection, const QString& goodsNo, int isZhenghe, ProjectionPeriod period,
                                        const QString& runKey)
{
    const ProjectionOpening opening = ReadProjectionOpening(connection, goodsNo, isZhenghe, runKey);
    if (!opening.found)
        return {};
    QList<ProjectionRow> rows = ProjectionPeriods(opening.runDate, period);
    double stock = opening.stock;
    for (ProjectionRow& row : rows) {
        const PeriodQuantities sums = SumBalanceRows(connection, goodsNo, row.from, row.to, isZhenghe, runKey);
        row.orderNeedQty = sums.orderNeedQty;
        row.otherNeedQty = sums.otherNeedQty;
        row.planReciveQty = sums.planReciveQty;
        row.scQty = sums.scQty;
        // Each row builds on the one before, so the rows must stay in date order. Opening stock
        // 100 with 30 ordered in the overdue row gives 70; 20 received on the run's day gives 90.
        // A shortage stays negative.
        stock = stock - sums.orderNeedQty - sums.otherNeedQty + sums.planReciveQty + sums.scQty;
        row.projectedQty = stock;
    }
    return rows;
}

} // namespace lumora::stock::production::planning
