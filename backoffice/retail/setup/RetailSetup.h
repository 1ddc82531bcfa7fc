#pragma once

#include <QList>
#include <QString>

#include <array>

#include "platform/db/Connection.h"

namespace lumora::data {
class DataSet;
}

// The records of the retail back office that the point-of-sale front end reads: cashiers with
// their front-end rights, and the single settings rows of the front end and the mobile client.
namespace lumora::retail {

// One front-end right of a cashier: its number in QTCashierRight.RightID, the check box that
// sets it and the box's caption.
struct CashierRightBox {
    int rightId;
    const char* boxName;
    const char* caption;
};

// The twenty rights in the order of their boxes.
const std::array<CashierRightBox, 20>& CashierRightBoxes();

// The rights stored for a cashier, ascending.
QList<int> ReadCashierRights(db::Connection& connection, const QString& cashierNo);
// Rewrites the cashier's rights: every stored row goes, one row per right given comes back.
// Joins the caller's transaction.
void SaveCashierRights(db::Connection& connection, const QString& cashierNo, const QList<int>& rightIds);
// Deletes the cashier and his rights in one transaction; database errors propagate (a cashier
// in use stays with his rights).
void DeleteCashier(db::Connection& connection, const QString& cashierNo);

// The key of the one row of QTSysSet and MB_SysSet: every workstation saves into that row.
inline constexpr int kSettingsRowKey = 1;

// Opens the settings row of the table (QTSysSet or MB_SysSet) into the dataset; false when the
// table has no row yet.
bool OpenSettingsRow(db::Connection& connection, const QString& table, data::DataSet& row);
// Writes the dataset's current row as the settings row, inserting it or replacing the one there
// in one statement, so that two workstations saving the first row at once leave one row.
void StoreSettingsRow(db::Connection& connection, const QString& table, const data::DataSet& row);

} // namespace lumora::retail
