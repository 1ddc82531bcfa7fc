#include <QCoreApplication>
#include <QFile>

#include <cstdio>
#include <exception>

#include "backoffice/retail/demo/RetailDemo.h"
#include "framework/session/LoginContext.h"
#include "platform/db/Connection.h"
#include "stock/demo/StockDemo.h"
#include "stock/production/materials/MaterialsDemo.h"
#include "stock/production/orders/OrdersDemo.h"
#include "stock/production/planning/PlanningDemo.h"
#include "trade/demo/TradeDemo.h"

using namespace lumora;

// Stores the documents of the demonstration account set (Data/yszt.dat) through the documents'
// own services, so that its stock, costs and balances are those the postings give: first the
// opening stock and the warehouse and finance documents, then purchasing and sales (the mobile client's
// last), then a week of the shops' counters settled by the day-end, then production planning and the
// manufacture order of its plan. A failure removes the file, so that no
// half-filled set is shipped.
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
        // Shipped like the empty set: one self-contained file that a read-only folder can serve.
        connection.execute(QStringLiteral("PRAGMA journal_mode=DELETE"));
    } catch (const std::exception& e) {
        QFile::remove(path);
        std::fprintf(stderr, "%s: %s\n", qPrintable(path), e.what());
        return 1;
    }
    return 0;
}
