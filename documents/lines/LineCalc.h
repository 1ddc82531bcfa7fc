#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The arithmetic of a goods-and-money line as pure functions: the line's values go in, the values
// a step assigns come out. Nothing here reads a database or a dataset; LineArithmetic binds these
// steps to a line dataset.
//
// Quantity and RealQuantity are in base units, UnitQuantity in the line's Unit. Computed
// quantities are rounded to 6 decimals, computed prices (Price, UnitPrice) to kPriceDecimals and
// computed money (BuyAmount, SaleAmount, TaxAmount, Amount, CKAmount) to 4 (half away from zero),
// as they are stored; amounts follow the rounded price. Rates and discounts stay double.
namespace lumora::documents::lines {

// The values of one line. A field the line does not have is std::nullopt; a field it has but
// holds Null is 0, except UnitRate, whose Null is the base unit's 1.
struct LineValues {
    std::optional<double> Quantity;
    std::optional<double> UnitQuantity;
    std::optional<double> UnitRate;
    std::optional<double> RealQuantity;
    std::optional<double> OrigPrice;
    std::optional<double> Price;
    std::optional<double> UnitPrice;
    std::optional<double> Discount; // per cent charged of OrigPrice: 100 = no discount
    std::optional<double> TaxRate;  // per cent
    std::optional<double> TaxAmount;
    std::optional<double> BuyAmount;  // purchase lines: amount before tax
    std::optional<double> SaleAmount; // sales lines: amount before tax
    std::optional<double> Amount;     // amount with tax (payment lines: NowCollated + Adjust)
    std::optional<double> CKPrice;
    std::optional<double> CKAmount;
    std::optional<double> NowCollated;
    std::optional<double> Adjust;
    std::optional<QString> Unit;
    std::optional<QString> MixUnit;
};

// The numeric fields of LineValues by name (the dataset's spelling may differ in case: DisCount).
QStringList LineNumberFields();
using LineNumber = std::optional<double> LineValues::*;
// A numeric field of the line by name (without regard to case); null for a name that is none.
LineNumber LineNumberMember(const QString& fieldName);

// How a step ended.
enum class CalcNote {
    Done,
    // Quantity 0 where it may not be (every window but the stock count): the error box
    // "【数量】不能为0"; the line keeps its values.
    QuantityZero,
    // Amount typed while 1 + TaxRate / 100 is not above 0: the error box "【税率】不能为负数";
    // nothing is recomputed.
    TaxRateNotPositive,
    // A step that would divide by a zero Quantity or UnitRate: the line keeps its values.
    DivisionByZero,
};

// A step's effect: the line afterwards, the fields it assigned (in the order of assignment; only
// these are written back) and how it ended. `discountReset` tells that a Discount on goods that
// may not be discounted was put back to 100 (the information box "该商品为非折扣商品，不能打折扣！").
struct CalcResult {
    LineValues line;
    QStringList assigned;
    CalcNote note = CalcNote::Done;
    bool discountReset = false;

    // False when the step ended early (QuantityZero, TaxRateNotPositive, DivisionByZero).
    bool completed() const { return note == CalcNote::Done; }
};

// What a step knows of its window and goods besides the line.
struct CalcOptions {
    // The stock count: a zero Quantity is accepted, a typed UnitQuantity sets RealQuantity.
    bool stockCount = false;
    // False for goods marked as not discountable (JBGoods.DiscountFlag 1).
    bool discountable = true;
};

// The line recomputed from the changed field (Quantity, UnitQuantity, UnitPrice, OrigPrice, Price,
// Discount, BuyAmount, SaleAmount or Amount; any other name changes nothing). A Quantity change
// leaves the unit fields to SyncUnitFields, which needs the goods' units.
CalcResult DetailCalc(const LineValues& line, const QString& changedField, const CalcOptions& options = {});
// TaxRate changed: TaxAmount and Amount from the amount before tax; TaxAmount changed: TaxRate and
// Amount from it (nothing with an amount before tax of 0). Any other name changes nothing.
CalcResult TaxCalc(const LineValues& line, const QString& changedField);
// NowCollated or Adjust changed: Amount := NowCollated + Adjust.
CalcResult CollateCalc(const LineValues& line, const QString& changedField);

// The units of a goods item (JBGoods) as the unit steps need them. The package prices are per unit
// of the package: SUBRefPrice/SUSRefPrice purchase/sales price of the small unit, BUBRefPrice/
// BUSRefPrice of the big unit.
struct GoodsUnits {
    QString BaseUnit;
    QString SmallUnit; // a part of the base unit: SmallUnitQty of them make one base unit
    QString BigUnit;   // a package of BigUnitQty base units
    double SmallUnitQty = 0;
    double BigUnitQty = 0;
    double SUBRefPrice = 0;
    double SUSRefPrice = 0;
    double BUBRefPrice = 0;
    double BUSRefPrice = 0;
};

// The factor from Quantity (base units) to a quantity in `unit`: 1 for the base unit, SmallUnitQty
// for the small unit, 1 / BigUnitQty for the big unit. None for a unit the goods does not have and
// for a package whose factor is 0. Names are compared in that order (an empty Unit is the base
// unit of goods without one).
std::optional<double> UnitRateOf(const GoodsUnits& units, const QString& unit);

// Which package prices a unit change takes.
enum class UnitPriceSide { None, Purchase, Sales };

// The unit fields after the line's Unit was set (a unit change): UnitRate, UnitPrice, UnitQuantity,
// MixUnit, in that order. UnitPrice is the package's reference price of the side (the line's Price
// for the base unit), and for a window of neither side the line's Price / UnitRate, so that the
// price per base unit stays. A Unit the goods does not have, or a package whose factor is 0,
// assigns nothing. The caller writes the fields with the calculation bound, so UnitPrice
// recomputes Price and the amounts.
CalcResult UnitFieldsForUnit(const LineValues& line, const GoodsUnits& units, UnitPriceSide side);
// The unit fields kept in step with Quantity in the line's Unit (after a Quantity change):
// UnitRate, MixUnit, UnitQuantity. No price changes.
CalcResult SyncUnitFields(const LineValues& line, const GoodsUnits& units);

// The number as MixUnit and messages show it: the shortest text that reads back as the number,
// without grouping ("24", "0.2", "83.333333").
QString NumberText(double value);

// The decimals a computed price is stored with: a price worked out from a package price, a
// discount or an amount is the decimal the operator meant (20.4 a case of 24 is 0.85, not
// 0.8499999999999999), and as many as a cost price keeps.
inline constexpr int kPriceDecimals = 6;

// Rounding of stored quantities (6 decimals), prices (kPriceDecimals) and money (4 decimals), half
// away from zero.
double RoundQuantity(double value);
double RoundPrice(double value);
double RoundMoney(double value);

} // namespace lumora::documents::lines
