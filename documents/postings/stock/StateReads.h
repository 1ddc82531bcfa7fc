#pragma once

#include <QString>

#include <optional>

namespace lumora::db {
class Connection;
}
namespace lumora::data {
class DataSet;
}

// Reads and writes of one column of one document, and the client's credit figures. Table and
// column names come from the calling window (checked against the safe-name pattern); every value
// is bound. A document or client that does not exist reads as false, empty text or 0.
namespace lumora::documents {

// True when the column of the document is 1.
bool GetOrderFlag(db::Connection& connection, const QString& table, const QString& column, const QString& orderNo);

// True when the column is 1 in the first row (by OrderNo) generated from the document billOrderNo.
bool IsFlagSetByBillOrderNo(db::Connection& connection, const QString& table, const QString& column,
                            const QString& billOrderNo);

// The column of the document as text.
QString GetOrderFieldText(db::Connection& connection, const QString& table, const QString& column, const QString& orderNo);

// Writes one text column of one document inside the caller's transaction; an empty value stores
// an empty text, not Null (how an un-approval unlinks a deleted generated document).
void SetOrderField(db::Connection& connection, const QString& table, const QString& orderNo, const QString& value,
                   const QString& column);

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

} // namespace lumora::documents
