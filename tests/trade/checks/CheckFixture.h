#pragma once

#include <QString>

#include "framework/session/LoginContext.h"
#include "platform/db/Connection.h"
#include "trade/checks/CheckSide.h"

// The masters and source documents of the receipt and delivery suites, on either side:
//   warehouse "W1"; supplier "S1"; client "C1"; goods "G1" and "G2" with cost 5 and 100 of each
//   in stock at that cost; settlement accounts "00000001" and "00000002" (the account set's);
//   per side an approved order "O1" (line 1: 10 × G1 at 8, 10 % tax; line 2: 4 × G2 at 6) and an
//   approved return order "R1" returning 2 of the order's line 1 at 8 (sales: "SO1", "SR1").
namespace lumora::test {

void CreateCheckMasters(db::Connection& connection);

// The source numbers of a side.
QString OrderOf(const trade::CheckSide& side);
QString ReturnOrderOf(const trade::CheckSide& side);

TAccountOptions CheckOptions();

} // namespace lumora::test
