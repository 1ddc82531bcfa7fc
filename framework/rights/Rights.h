#pragma once

#include <QString>

#include "framework/session/LoginContext.h"
#include "platform/db/Connection.h"

namespace lumora::data {
class DataSet;
}

// Questions about the logged-in operator's rights, customer visibility, suggested prices, stock and
// goods flags. Every value is bound; a missing row gives false, 0 or an empty text; database
// errors propagate.
namespace lumora {

// Operators and rights.
bool CheckUserPassword(db::Connection& connection, const QString& userCode, const QString& password);
bool IsSystemAdmin(db::Connection& connection, const QString& userCode);
bool IsSystemAdminName(db::Connection& connection, const QString& userName);
// True at once for a logged-in administrator; otherwise whether the operator holds the right
// (an XTSysRight.AsRightName such as "bAdd") on the module (XTModule.ModuleNo).
bool UserHasRight(db::Connection& connection, const TSessionUser& sessionUser, const QString& userNo,
                  const QString& moduleNo, const QString& rightName);
// True at once for an administrator; otherwise whether the logged-in operator holds any right on
// the (pseudo-)module, such as "CostPriceView".
bool UserHasModuleRight(db::Connection& connection, const TSessionUser& sessionUser, const QString& moduleNo);
// Cost prices in grids and print-outs: with the right on "CostPriceView" the named fields (up to
// three; empty names are unused) show "0.###", money fields (data::IsMoneyFieldName: cost amounts,
// margins) "#,##0.00"; without it "******"; the values stay as they are.
// A name that is not a field of the dataset throws data::DataSetError.
void ApplyCostPriceMask(db::Connection& connection, const TSessionUser& sessionUser, data::DataSet& dataSet,
                        const QString& field1, const QString& field2 = {}, const QString& field3 = {});
// The cost price and cost amount of stock documents (CKPrice, CKAmount), those the dataset has,
// through ApplyCostPriceMask.
void ApplyCostMask(db::Connection& connection, const TSessionUser& sessionUser, data::DataSet& dataSet);

// Customer visibility: JBClient.OperatorRight holds tokens "P" + UserNo + "P" run together.
// mode 1 removes the given operator's token from the customer (an administrator moving another
// operator's customer takes it from that operator); any other mode adds the token once.
void SetClientOperator(db::Connection& connection, const QString& clientNo, const QString& userNo, int mode);
// The WHERE condition on JBClient for an operator: " 1=1 " for an administrator; otherwise the
// customers whose OperatorRight is empty (Null or "") or holds the operator's token. quoting mode 1
// doubles the quotes, for a condition embedded in a quoted SQL text. An operator number that is not
// plain letters and digits sees no customer (" 1=0 ").
QString ClientRightFilter(db::Connection& connection, const QString& userNo, const QString& userCode, int quotingMode);

// Prices, stock and goods flags.
// Types: 1 cost price, 2 last purchase price, 3/4 highest/lowest positive purchase price,
// 5 last sales price, 6/7 highest/lowest positive sales price, 8 MaxBPrice, 9 MinSPrice; the
// partner (supplier for 2-4, customer for 5-7) restricts the lines when given. 0 when none.
double GetSuggestedPrice(db::Connection& connection, const QString& partnerNo, const QString& goodsNo, int priceType);
// Sum of CKCurrStore.Quantity, by warehouse and/or goods item when given; 0 without rows.
double GetStockQuantity(db::Connection& connection, const QString& storeNo, const QString& goodsNo);
// Flag 1 StopFlag, 2 DiscountFlag, 3 StoreFlag, 4 CombineFlag, 5 NewFlag of JBGoods; true when
// the value is 1. Another flag number throws DbException.
bool GetGoodsFlag(db::Connection& connection, const QString& goodsNo, int flag);

} // namespace lumora
