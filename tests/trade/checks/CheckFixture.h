#pragma once

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

#include "framework/session/LoginContext.h"
#include "platform/db/Connection.h"
#include "documents/service/DocumentService.h"
#include "trade/checks/CheckService.h"

// The masters and source documents of the receipt and delivery suites, on either side:
//   warehouse "W1"; supplier "S1"; client "C1"; goods "G1" and "G2" with cost 5 and 100 of each
//   in stock at that cost; settlement accounts "00000001" and "00000002" (the account set's);
//   per side an approved order "O1" (line 1: 10 × G1 at 8, 10 % tax; line 2: 4 × G2 at 6) and an
//   approved return order "R1" returning 2 of the order's line 1 at 8 (sales: "SO1", "SR1").
namespace lumora::test {

void CreateCheckMasters(db::Connection& connection);

// The source numbers of a side.
QString OrderOf(const trade::CheckKind& side);
QString ReturnOrderOf(const trade::CheckKind& side);

TAccountOptions CheckOptions();

// A receipt or delivery as the suites state it. Lines are completed by the kind (CheckKind::
// completeLine), a delivery's stock price its goods' cost unless given; with sourceNo the header and
// lines are imported from that order or return order instead.
struct CheckLineInput {
    QString goodsNo;
    double quantity = 0;
    double origPrice = 0;
    double disCount = 100;
    double taxRate = 0;
    std::optional<double> ckPrice;
    QString memo;
};
struct CheckInput {
    QDate orderDate;
    QString partnerNo;
    QString storeNo;
    QString departmentNo;
    QString employeeNo;
    int type = trade::kCheckForward;
    bool settleNow = false;
    QString rePayType;
    QString memo;
    QString sourceNo;
    QList<CheckLineInput> lines;
};

// A line of goods, quantity and price, the rest as a line entered by hand gives it.
CheckLineInput GoodsLine(const QString& goodsNo, double quantity, double price);

// Stores the document through documents::DocumentService::Save, or, with `editedNo`, as the edit
// of that stored document (SaveEdited).
documents::SaveResult SaveCheck(db::Connection& connection, const TAccountOptions& options, const QString& userName,
                                const trade::CheckKind& side, const CheckInput& input, const QString& editedNo = {});

} // namespace lumora::test
