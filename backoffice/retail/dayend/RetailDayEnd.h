#pragma once

#include <QString>
#include <QStringList>

#include <functional>

#include "framework/session/LoginContext.h"

namespace lumora::db {
class Connection;
}

// The day-end of the point-of-sale tickets, callable without a window: the settlement turns every
// pending ticket into approved sales deliveries with their generated customer receipts, one pair
// per sign (sales, returns), day, warehouse and shop assistant, exactly once; the check reports
// tickets naming master rows that are gone and goods the pending tickets would take below zero.
namespace lumora::retail {

// The retail client and the retail settlement account the day-end posts to (the account is found
// by its code; it is created under the key "003" when no account has that code).
inline constexpr const char* kRetailClientNo = "0";
inline constexpr const char* kRetailAccountCode = "003";
// The goods code of the "LayBy" goods: a ticket with a line of it is a lay-by, whose payments may
// fall short of its amount due until the customer collects the goods.
inline constexpr const char* kLayByGoodsCode = "LayBy001";

// How one settlement ended. `message` is what the window shows, translated: "零售数据日结完毕",
// "没有汇总的零售数据" when no pending ticket has lines, or the failure ("零售数据日结失败！出错原因:"
// and the reason). Nothing is changed unless settled.
struct DayEndResult {
    bool settled = false;
    QString message;
    int tickets = 0;          // tickets settled
    QStringList deliveries;   // CKXSCheck numbers stored, sales groups first
    QStringList receipts;     // their XSReceive numbers, in the same order
};

// What the check found, each finding as the window shows it (translated), in the order of the tests.
struct DayEndCheck {
    bool nothingPending = false; // no pending ticket has lines: "没有汇总的零售数据。"
    QStringList findings;        // missing warehouses, shops, assistants, goods; negative stock last
    bool negativeStock = false;  // the negative-stock list has rows (looked at only without negative stock allowed)
};

class RetailDayEnd {
public:
    RetailDayEnd(db::Connection& connection, const TAccountOptions& options, QString userName);

    // The settlement, one transaction step: the pending tickets are claimed by one conditional
    // UPDATE; their lines are grouped; the deliveries and receipts are stored approved and posted
    // (stock out of the warehouse, returns back in; the settlement account up by the money taken);
    // what a lay-by leaves unpaid is not money taken: the retail client owes it and the delivery
    // stays open by it. The claimed tickets are marked settled, their remarks untouched. A ticket
    // written meanwhile stays pending. Refused (rolled back whole) when a claimed ticket names a warehouse, goods or
    // assistant that is gone, a sales price is below cost where the account set forbids it, stock
    // would go below zero where it is not allowed, or a counter is missing.
    // `progress` receives 10 … 100 while the step runs.
    DayEndResult Settle(const std::function<void(int percent)>& progress = {});

    // The check (reads only).
    DayEndCheck Check();

    // The negative-stock list: per warehouse and goods whose stock less the pending quantity ends
    // below zero: StoreCode, StoreName, GoodsCode, GoodsName, Model, BaseUnit, QTQuantity (pending),
    // STQuantity (in stock), Quantity (what would be left). The statement of data number SQLQTSaleCheck.
    static QString NegativeStockSql();

private:
    db::Connection& m_connection;
    TAccountOptions m_options;
    QString m_userName;
};

} // namespace lumora::retail
