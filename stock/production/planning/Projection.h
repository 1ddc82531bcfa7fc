#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

namespace lumora::db {
class Connection;
}

// The stock projection of a consolidated goods: from the balance's opening row, the demand, the
// receipts and the proposed production of each period, and the stock at each period's end.
namespace lumora::stock::production::planning {

enum class ProjectionPeriod { Day, Week, Month };

// The balance's opening row of a goods for one flag, with the goods' details shown beside it.
struct ProjectionOpening {
    bool found = false;
    QDateTime runDate;
    double stock = 0;
    bool isSafe = false;
    double minStorage = 0;
    QString model;
    QString baseUnit;
};

// The first goods whose code and name are the texts given (either may be empty, not both);
// empty when none is.
QString FindGoodsNo(db::Connection& connection, const QString& goodsCode, const QString& goodsName);

// The opening row of the goods' balance with that flag (the run's own when a run key is given).
ProjectionOpening ReadProjectionOpening(db::Connection& connection, const QString& goodsNo, int isZhenghe, const QString& runKey = {});

struct ProjectionRow {
    QString label; // "已经超期" or the period's last day, "yyyy-MM-dd"
    QDateTime from;
    QDateTime to;
    double orderNeedQty = 0;
    double otherNeedQty = 0;
    double planReciveQty = 0;
    double scQty = 0;
    double projectedQty = 0;
};

// The periods of a projection from the run date: the overdue row, the run's day, then days, weeks
// (ending on Sundays) or months (ending on the 1st) up to the first day of the third month after
// the run. Quantities are left at 0.
QList<ProjectionRow> ProjectionPeriods(const QDateTime& runDate, ProjectionPeriod period);

// The projection of the goods: each period summed from its balance rows and the stock carried on
// from the opening stock. An empty list when the goods has no opening row for the flag.
QList<ProjectionRow> OpenProjectedStock(db::Connection& connection, const QString& goodsNo, int isZhenghe, ProjectionPeriod period,
                                        const QString& runKey = {});

} // namespace lumora::stock::production::planning
