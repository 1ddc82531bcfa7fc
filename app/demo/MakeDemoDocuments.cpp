#include <QCoreApplication>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

#include <cstdio>
#include <exception>
#include <utility>

#include "backoffice/retail/demo/RetailDemo.h"
#include "framework/session/LoginContext.h"
#include "platform/db/Connection.h"
#include "stock/demo/StockDemo.h"
#include "stock/production/materials/MaterialsDemo.h"
#include "stock/production/orders/OrdersDemo.h"
#include "stock/production/planning/PlanningDemo.h"
#include "trade/demo/TradeDemo.h"

using namespace lumora;

namespace {

// The postings stamp an approval (CheckDate), a red reversal (RedDate) and a count's start and end
// (BeginTime, EndTime) with the server's clock. The set's documents are stamped on their own dates
// instead, so that the set is the same whatever day it is built: a document was approved, reversed
// and counted the day it is dated.
void StampOnTheDocumentsDates(db::Connection& connection)
{
    QStringList tables;
    {
        QSqlQuery list = connection.exec(connection.dialect().listTablesSql());
        while (list.next())
            tables << list.value(0).toString();
    }
    for (const QString& table : tables) {
        db::Dialect::requireSafeIdentifier(table);
        const QSqlRecord columns = connection.exec(QStringLiteral("SELECT * FROM %1 WHERE 1=2").arg(table)).record();
        if (columns.indexOf(QStringLiteral("OrderDate")) < 0)
            continue;
        for (const auto& [column, stamp] :
             {std::pair{"CheckDate", "SUBSTR(OrderDate,1,10)"}, std::pair{"RedDate", "SUBSTR(OrderDate,1,10)"},
              std::pair{"BeginTime", "OrderDate"}, std::pair{"EndTime", "OrderDate"}}) {
            if (columns.indexOf(QLatin1String(column)) >= 0)
                connection.execute(
                    QStringLiteral("UPDATE %1 SET %2=%3 WHERE %2 IS NOT NULL").arg(table, QLatin1String(column), QLatin1String(stamp)));
        }
    }
}

} // namespace

// Stores the documents of the demonstration account set (Data/yszt.dat) through the documents'
// own services, so that its stock, costs and balances are those the postings give: first the
// opening stock and the warehouse and finance documents, then purchasing and sales (the mobile client's
// last), then a week of the shops' counters settled by the day-end, then production planning and the
// manufacture order of its plan; every stamp of the clock then takes the document's own date. A
// failure removes the file, so that no half-filled set is shipped.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <demonstration account set>\n", argv[0]);
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    try {
        db::Connection connection(db::ConnectionParams::sqliteFile(path));
        QString error;
        if (!connection.open(&error))
            throw std::runtime_error("cannot open " + path.toStdString() + ": " + error.toStdString());
        // Serial numbers (the set is the same whatever day it is built), moving average cost, no
        // negative stock, no sale below cost; the organisation of the demonstration rows.
        TAccountOptions options;
        options.DBName = QStringLiteral("yszt");
        options.GetBillType = 1;
        options.OrderNoLength = 6;
        options.StorageCountType = 0;
        options.MinusStorage = false;
        options.UnderCostSale = false;
        options.OrgDptNo = connection.scalar(QStringLiteral("SELECT OrganCode FROM JBOrgan")).toString();
        const QString userName = QString::fromUtf8("系统管理员");
        stock::AddDemoStockDocuments(connection, options, userName);
        trade::AddDemoTradeDocuments(connection, options, userName);
        trade::AddDemoMobileDocuments(connection, options);
        retail::AddDemoRetailWeek(connection, options, userName);
        stock::production::planning::AddDemoPlanning(connection, options, userName);
        stock::production::AddDemoManufactureOrder(connection, options, userName);
        stock::production::AddDemoProductionMaterials(connection, options, userName);
        StampOnTheDocumentsDates(connection);
        // Shipped like the empty set: one self-contained file that a read-only folder can serve.
        connection.execute(QStringLiteral("PRAGMA journal_mode=DELETE"));
    } catch (const std::exception& e) {
        QFile::remove(path);
        std::fprintf(stderr, "%s: %s\n", qPrintable(path), e.what());
        return 1;
    }
    return 0;
}
