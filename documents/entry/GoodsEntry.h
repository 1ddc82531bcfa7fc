#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

#include "documents/state/DocumentTraits.h"
#include "platform/dataset/DataSet.h"
#include "platform/db/Connection.h"

// How goods get into a document line: typed into the goods code or name, scanned with a quantity,
// or chosen in the goods picker. Plain functions over the line dataset (its current row), the
// header dataset and the account connection; the document window shows what they report and runs
// its own steps through LineSteps. Typed and scanned texts are bound.
namespace lumora::documents {

// The steps of the document window a goods line runs through; an empty one is skipped.
struct LineSteps {
    // Default prices of the line just filled from the goods row.
    std::function<void(data::DataSet& lines, const data::DataSet& goods)> setDefaultPrices;
    // Recalculation of the current line after a change of the field (its Quantity after a scan).
    std::function<void(data::Field& changed)> detailCalc;
    // The window's own defaults at the end of FillGoods.
    std::function<void()> afterFillGoods;
    // The window's FillGoods, when it has its own; the goods entry then fills lines through it.
    std::function<qlonglong(const data::DataSet& goods, const QString& barcode)> fillGoods;
};

// The line fields whose change handlers a scan detaches while it writes the line.
QStringList ScanDetachedFields();

// The active goods item (StopFlag not 1) a typed text names, looked for in this order: its goods
// code, its main barcode, its name (the lowest code among goods of one name), an auxiliary
// barcode. On a hit `goods` holds the item's JBGoods row and the result is the barcode the line
// takes: the item's own BarCode, or the auxiliary barcode typed. No hit (or an empty text): no
// value, `goods` holds no row.
std::optional<QString> FindTypedGoods(db::Connection& connection, const QString& text, data::DataSet& goods);

// A scanned code resolved to an active goods item and the unit the code stands for.
struct ScannedGoods {
    int unitType = 0;        // 0 the base unit, 1 the small package, 2 the big package
    QString unit;            // the unit's name (BaseUnit, SmallUnit or BigUnit of the goods)
    double unitRate = 1.0;   // UnitQuantity per Quantity, as the unit picker sets it: 1, SmallUnitQty, 1 / BigUnitQty
    // Base units (Quantity) per scanned unit, 0 when the goods item lacks the package's quantity.
    double baseFactor() const { return unitRate > 0 ? 1.0 / unitRate : 0.0; }
};

// Looks a scanned code up among the active goods: as a main barcode, as a goods code, as an
// auxiliary barcode with its unit type (JBGoodsBarCode.UnitType 0 base, 1 small, else big package).
// On a hit `goods` holds the JBGoods row.
std::optional<ScannedGoods> FindScannedGoods(db::Connection& connection, const QString& code, data::DataSet& goods);

// Fills the current line from a goods row: the goods columns, `barcode` (the row's own BarCode
// when empty), CKPrice from the goods' cost, the base unit (UnitRate 1, MixUnit "1" + unit),
// UnitQuantity and Quantity 1, Discount 100, the default prices, the warehouse of the header; then
// afterFillGoods. The change handlers of GoodsCode, GoodsName, Unit (and of the line's StoreName
// while the warehouse is written) are detached meanwhile; the others run on the writes, so a bound
// line recalculates. A goods dataset without a row clears the line's goods instead and gives 0;
// otherwise the result is the line's SerialNo.
qlonglong FillGoods(data::DataSet& lines, const data::DataSet& header, const data::DataSet& goods, const QString& barcode,
                    const LineSteps& steps);

// Typed goods entry (a change of GoodsCode or GoodsName): fills the current line with the goods
// the text names (FindTypedGoods). False when nothing was found: the window opens the goods picker.
bool EnterTypedGoods(db::Connection& connection, data::DataSet& lines, const data::DataSet& header, const QString& text,
                     const LineSteps& steps);

// One scan of `quantity` units of a code. Goods already on a line get the quantity added to that
// line (the cursor moves there); otherwise the current line is filled and takes it. A package code
// enters its quantity converted to base units (the unit picker's factors), and a new line shows the
// package as its unit. Stock-count lines add to RealQuantity and keep Quantity the difference to
// AccountQuantity. The scan detaches ScanDetachedFields while it writes, then recalculates the line
// from its Quantity. Returns the message for the operator, empty on success: "没找到该商品" for an
// unknown code, a missing package quantity; the lines are then untouched.
QString EnterBarcodeGoods(db::Connection& connection, data::DataSet& lines, const data::DataSet& header, const QString& code,
                          double quantity, const DocumentTraits& traits, const LineSteps& steps);

// The barcode panel: a code and a quantity typed, Enter pressed.
struct BarcodeInput {
    QString code;
    QString quantityText;
    bool editing = false; // the document is being entered or edited
};
struct BarcodeOutcome {
    QString message;           // for the information box; empty when the scan went in
    bool focusQuantity = false; // the quantity edit gets the focus, else the barcode edit
    bool clearCode = false;    // the barcode edit is emptied
};
// Checks the input (code, quantity, a number, a document being edited), puts the cursor on the
// first line without goods (appending one when there is none), enters the scan and, when it went
// in, moves to the next line (appending one past the last).
BarcodeOutcome ScanBarcode(db::Connection& connection, data::DataSet& lines, const data::DataSet& header,
                           const BarcodeInput& input, const DocumentTraits& traits, const LineSteps& steps);

// One goods item handed over by the goods picker (`batchFlag` masterdata::kGoodsMoreFollow while
// more follow, else the last one): fills the current line, then moves to the next line (appending
// past the last) or, after the last item, appends a blank line and stays on the line just filled,
// in edit state.
void ReceivePickedGoods(db::Connection& connection, data::DataSet& lines, const data::DataSet& header, const QString& goodsNo,
                        int batchFlag, const LineSteps& steps);

// The general number text of a quantity, as MixUnit shows it.
QString NumberText(double value);

} // namespace lumora::documents
