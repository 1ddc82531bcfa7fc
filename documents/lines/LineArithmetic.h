#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

#include "documents/lines/LineCalc.h"
#include "documents/state/DocumentTraits.h"
#include "framework/session/LoginContext.h"
#include "platform/dataset/DataSet.h"
#include "platform/db/Connection.h"

// The line arithmetic bound to a document's line dataset: the change events of the line fields run
// the calculation steps on the current row, and the steps write the fields they compute.
//
// Detach discipline: DetailCalc and TaxCalc detach the events of every calculation field before
// they write and bind the same handlers again when they end, in every case, so their own writes run
// no step. CollateCalc detaches NowCollated and Adjust likewise. UnitChange detaches only Unit:
// its writes of UnitPrice and UnitQuantity run the bound DetailCalc, in that order.
// SetDefaultPrices detaches nothing: Price and UnitPrice recompute the line through DetailCalc.
namespace lumora::documents::lines {

// Offers the goods' unit names (BaseUnit, SmallUnit, BigUnit, each when not empty, in this order)
// and returns the one chosen; none when the operator chose nothing. A window opens the unit picker
// (TfrmSelectUnit); tests answer from a script.
using UnitChooser = std::function<std::optional<QString>(const QStringList& unitNames)>;

// What the steps need besides the lines.
struct LineEnvironment {
    db::Connection* connection = nullptr; // the account connection: goods units, flags and prices
    TAccountOptions options;              // BuyPriceType, SGetPriceType, CPriceX, CPriceY (a copy)
    DocumentTraits traits;                // trade side, stock count, transfer prices, price limit
    // The document header; its SupplierNo (purchase) or ClientNo (sales) is the partner of the
    // default prices. Null: no partner.
    const data::DataSet* header = nullptr;
    UnitChooser chooseUnit; // empty: a unit change keeps the typed unit
};

// The handlers the change events are bound to. A document window passes its overridable steps
// (which call the LineArithmetic ones); empty handlers bind this object's own steps.
struct LineStepHandlers {
    data::Field::ChangeHandler detailCalc;
    data::Field::ChangeHandler taxCalc;
    data::Field::ChangeHandler collateCalc;
    data::Field::ChangeHandler unitChange;
};

// The fields bound to DetailCalc: Quantity, OrigPrice, UnitQuantity, UnitPrice, Price, Discount,
// BuyAmount, SaleAmount, Amount; and to TaxCalc: TaxRate, TaxAmount.
QStringList DetailCalcFields();
QStringList TaxCalcFields();
// Both lists: the fields a programmatic update of a line (a barcode scan) detaches and binds again
// as SetCalcEvents binds them.
QStringList CalcEventFields();

class LineArithmetic {
public:
    // The lines must outlive this object; the environment's connection and header too.
    LineArithmetic(LineEnvironment environment, data::DataSet& lines, LineStepHandlers handlers = {});
    // The default handlers refer to this object.
    LineArithmetic(const LineArithmetic&) = delete;
    LineArithmetic& operator=(const LineArithmetic&) = delete;

    const LineEnvironment& environment() const { return m_environment; }
    data::DataSet& lines() const { return m_lines; }

    // Binds the change events of the calculation fields the lines have: DetailCalcFields() to the
    // detailCalc handler, TaxCalcFields() to taxCalc.
    void SetCalcEvents();
    // Unit → unitChange (when the lines have Unit).
    void BindUnitChange();
    // NowCollated, Adjust → collateCalc (those the lines have).
    void BindCollateCalc();

    // The steps, on the current line. `changed` is a field of the lines.
    //
    // DetailCalc recomputes the line from the changed field (LineCalc's DetailCalc): a zero
    // Quantity shows "【数量】不能为0" as an error (not in the stock count), a negative-enough
    // TaxRate when Amount is typed "【税率】不能为负数", a discount on goods that may not be
    // discounted "该商品为非折扣商品，不能打折扣！" (Discount back to 100), a division by a zero
    // Quantity or UnitRate leaves the line as it is; after a Quantity change the unit fields follow
    // (SyncUnitFields). In a window that checks it (DocumentTraits::checksMaxBuyPrice), a Price
    // above the goods' highest purchase price (MaxBPrice, when not 0) is pointed out with
    // "价格大于最高进价。最高进价：<limit>" and kept.
    void DetailCalc(data::Field& changed);
    void TaxCalc(data::Field& changed);
    void CollateCalc(data::Field& changed);
    // The Unit changed (or was cleared by the column button): the goods' units are read (no goods
    // row: nothing more), the chooser offers them and its choice becomes Unit; then UnitRate,
    // UnitPrice, UnitQuantity and MixUnit follow the unit (LineCalc's UnitFieldsForUnit, package
    // prices by the window's trade side).
    void UnitChange(data::Field& unit);
    // UnitRate, UnitQuantity and MixUnit from Quantity in the line's Unit (no picker, no price);
    // nothing without a goods row or a Unit the goods has.
    void SyncUnitFields();
    // A line filled without a window (a service, a generated document) takes its goods' base unit
    // as the goods entry gives it: Unit the goods' BaseUnit, then UnitRate, UnitPrice (the line's
    // Price), UnitQuantity and MixUnit as a unit change sets them. Nothing without a goods row or
    // a Unit field; the calculation is not run.
    void GiveBaseUnit();
    // The default prices of a goods line just filled from `goods` (a JBGoods row): purchase
    // windows OrigPrice = Price = DefaultBuyPrice and LastPrice = the supplier's last receipt
    // price; sales windows the same with DefaultSalePrice and the client's last delivery price;
    // the stock transfer Price = the goods' SRefPrice; other windows no price. Then UnitPrice :=
    // Price where the line has both.
    void SetDefaultPrices(const data::DataSet& goods);

    // The current line's values as the pure steps take them.
    LineValues currentValues() const;

private:
    // Writes the assigned fields of a step's result into the current line.
    void writeBack(const CalcResult& result);
    void reportNote(const CalcResult& result);
    QString partnerNo() const;

    LineEnvironment m_environment;
    data::DataSet& m_lines;
    LineStepHandlers m_handlers;
};

// GiveBaseUnit on the current line, for a caller without a bound line arithmetic.
void GiveBaseUnit(db::Connection& connection, data::DataSet& lines);

} // namespace lumora::documents::lines
