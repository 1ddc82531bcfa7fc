#pragma once

#include <QString>

#include <optional>

namespace lumora::db {
class Connection;
}
namespace lumora::data {
class DataSet;
}

// What the sales side checks of a client and of the prices it sells at: the client's credit
// figures and sales below cost. A client that does not exist reads as 0.
namespace lumora::trade {

// Kinds of GetClientCreditValue.
inline constexpr int kClientReceivable = 0;  // NeedRecive
inline constexpr int kClientCreditDays = 1;  // SDayMax
inline constexpr int kClientCreditAmount = 2; // SAmountMax

// The client's receivable, credit days or credit amount, to 2 decimals; 0 for any other kind.
double GetClientCreditValue(db::Connection& connection, const QString& clientNo, int kind);

// The first line priced below its goods' cost (JBGoods.CostPrice).
struct BelowCostLine {
    int row = -1; // visible row of the lines
    QString goodsNo;
    QString goodsName; // the line's GoodsName
    double price = 0;
    double cost = 0;
};

// The check of a sales approval: when below-cost sales are not allowed, the first line whose Price
// is below its goods' cost (a price equal to the cost passes); nothing when they are allowed
// (without reading the lines) or no line is below cost. The lines' cursor is not moved.
std::optional<BelowCostLine> CheckBelowCostSale(db::Connection& connection, bool allowed, const data::DataSet& lines);

// The message the caller shows for the line, translated: "商品【name】的销售价低于成本价！", a line
// break, "本帐套不允许低于成本销售,若允许低于成本销售请在帐套选项设置.".
QString BelowCostSaleMessage(const BelowCostLine& line);

} // namespace lumora::trade
