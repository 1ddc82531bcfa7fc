#pragma once

#include <QString>
#include <QStringList>

#include "backoffice/retail/tickets/PosFrontEnd.h"
#include "framework/session/LoginContext.h"
#include "platform/db/Connection.h"

#include <ostream>

// Texts in the failures of the retail suites, as they read.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

// The masters of the retail suites: warehouses "W1" and "W2", shop "P1", assistant "E1", goods
// "G1", "G2", "G3" at cost 5, 8 and 6 with 100 of each in stock in both warehouses.
namespace lumora::test {

void CreateRetailMasters(db::Connection& connection);
TAccountOptions RetailOptions();

retail::PosTicketLine TicketLine(const QString& goodsNo, double quantity, double price, const QVariant& discount = {},
                                 const QString& memo = {});
retail::PosTicket Ticket(const QString& orderNo, const QString& time, const QString& storeNo, const QString& employeeNo,
                         QList<retail::PosTicketLine> lines, double adjust = 0, const QString& memo = {});

// The golden day: two days, two warehouses, with and without assistant, sale and return lines on
// one ticket, lines that merge and lines that stay apart, rounding-off on both sides, Discount 0.
void WriteGoldenDay(db::Connection& connection);

// Rows of a table as text ("col=value …"), ordered by the given columns: money to 4 decimals,
// doubles in their shortest form, Null as "Null".
QStringList TableRows(db::Connection& connection, const QString& sql);

} // namespace lumora::test
