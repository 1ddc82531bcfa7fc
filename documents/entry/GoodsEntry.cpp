/*
 * Resolves a typed text, a scanned code or a picked GoodsNo to a JBGoods row and writes it into a
 * document line. Typed and picked goods go straight from lookup to fill; a scan first looks for a
 * line that already holds the goods and fills one only when there is none. The cursor of the lines
 * dataset is the shared state: fill writes wherever it stands, and the scan and the picker
 * hand-over move it. Scans write with change handlers detached and recalculate once at the end.
 */
#include "documents/entry/GoodsEntry.h"

#include <QLocale>

#include "framework/translation/Translate.h"
#include "masterdata/pickers/GoodsReceiver.h"

namespace lumora::documents {

namespace {

const QString kActiveGoods = QStringLiteral("COALESCE(StopFlag,0)=0");

bool has(const data::DataSet& dataSet, const char* field)
{
    return dataSet.findField(QLatin1String(field)) != nullptr;
}

// Writes a line field the line has; other document kinds lack some of them.
void setIfPresent(data::DataSet& lines, const char* field, const QVariant& value)
{
    if (data::Field* f = lines.findField(QLatin1String(field)))
        f->setValue(value);
}

QString text(const data::DataSet& dataSet, const char* field)
{
    const data::Field* f = dataSet.findField(QLatin1String(field));
    return f ? f->asString() : QString();
}

double number(const data::DataSet& dataSet, const char* field)
{
    const data::Field* f = dataSet.findField(QLatin1String(field));
    return f ? f->asDouble() : 0.0;
}

// The where text becomes part of the statement, so build it from constants only; operator input
// belongs in values.
void openGoods(db::Connection& connection, data::DataSet& goods, const QString& where, const QVariantList& values)
{
    goods.open(connection, QStringLiteral("SELECT * FROM JBGoods WHERE ") + where, values);
}

// The unit a scan of that unit type stands for, with the unit picker's factor.
ScannedGoods scannedUnit(const data::DataSet& goods, int unitType)
{
    ScannedGoods scan;
    scan.unitType = unitType <= 0 ? 0 : (unitType == 1 ? 1 : 2);
    switch (scan.unitType) {
    case 0:
        scan.unit = text(goods, "BaseUnit");
        scan.unitRate = 1.0;
        break;
    case 1:
        scan.unit = text(goods, "SmallUnit");
        // A SmallUnitQty of 10 makes the rate 10, so one scanned small package is 1 / 10 = 0.1
        // base units.
        scan.unitRate = number(goods, "SmallUnitQty");
        break;
    default: {
        scan.unit = text(goods, "BigUnit");
        const double bigQty = number(goods, "BigUnitQty");
        // A BigUnitQty of 12 gives the rate 1/12, which baseFactor turns back into 12 base units.
        // A quantity of 0 gives the rate 0, which EnterBarcodeGoods refuses.
        scan.unitRate = bigQty > 0 ? 1.0 / bigQty : 0.0;
        break;
    }
    }
    return scan;
}

// The first visible line whose GoodsNo is that of the goods item, -1 when none.
int lineOfGoods(const data::DataSet& lines, const QString& goodsNo)
{
    // Reads the rows without moving the cursor. An empty goodsNo finds the first blank line, since
    // an unset GoodsNo reads as an empty text; ScanBarcode relies on that.
    const int column = lines.fieldIndex(QStringLiteral("GoodsNo"));
    for (int row = 0; row < lines.recordCount(); ++row)
        if (lines.valueAt(row, column).toString() == goodsNo)
            return row;
    return -1;
}

// Stock counts add the scan to the counted quantity; Quantity is the difference to the book.
void addScannedQuantity(data::DataSet& lines, double baseQuantity, bool stockCount, bool fresh)
{
    if (stockCount) {
        // With a book quantity of 10, a counted 7 and a scan of 2, RealQuantity becomes 9 and
        // Quantity 9 - 10 = -1; at a CKPrice of 5, CKAmount is -5.
        const double real = number(lines, "RealQuantity") + baseQuantity;
        setIfPresent(lines, "RealQuantity", real);
        const double difference = real - number(lines, "AccountQuantity");
        lines.setValue(QStringLiteral("Quantity"), difference);
        // The difference is what the count posts: its value follows it.
        if (has(lines, "CKPrice"))
            setIfPresent(lines, "CKAmount", difference * number(lines, "CKPrice"));
    } else {
        // FillGoods has already put 1 into a fresh line, so the scan replaces it; adding would
        // turn a scan of 3 into 4.
        lines.setValue(QStringLiteral("Quantity"), fresh ? baseQuantity : number(lines, "Quantity") + baseQuantity);
    }
}

qlonglong fill(data::DataSet& lines, const data::DataSet& header, const data::DataSet& goods, const QString& barcode,
               const LineSteps& steps)
{
    // The window's own step may call FillGoods in turn without looping, because FillGoods does not
    // look at steps.fillGoods.
    return steps.fillGoods ? steps.fillGoods(goods, barcode) : FillGoods(lines, header, goods, barcode, steps);
}

void moveToNextLine(data::DataSet& lines)
{
    // Record numbers start at 0, so the last of five lines is 4.
    if (lines.recNo() >= lines.recordCount() - 1)
        lines.append();
    else
        lines.next();
}

} // namespace

QStringList ScanDetachedFields()
{
    return {QStringLiteral("GoodsCode"), QStringLiteral("GoodsName"), QStringLiteral("Unit"),       QStringLiteral("UnitQuantity"),
            QStringLiteral("Quantity"),  QStringLiteral("Discount"),  QStringLiteral("OrigPrice"),  QStringLiteral("Price"),
            QStringLiteral("UnitPrice"), QStringLiteral("TaxRate"),   QStringLiteral("TaxAmount"),  QStringLiteral("BuyAmount"),
            QStringLiteral("SaleAmount"), QStringLiteral("Amount")};
}

QString NumberText(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

// One query tests code, main barcode and name, and its CASE ranks them: when 100 is the code of
// one item and the name of another, rank 0 beats rank 2 and LIMIT 1 keeps the first. Auxiliary
// barcodes are asked only when that finds nothing.
std::optional<QString> FindTypedGoods(db::Connection& connection, const QString& text, data::DataSet& goods)
{
    if (text.isEmpty()) {
        openGoods(connection, goods, QStringLiteral("1=2"), {});
        return std::nullopt;
    }
    // A code names one item; only a text that is no code is taken as a barcode, then as a name.
    openGoods(connection, goods,
              kActiveGoods + QStringLiteral(" AND (GoodsCode=? OR BarCode=? OR GoodsName=?) "
                                            "ORDER BY CASE WHEN GoodsCode=? THEN 0 WHEN BarCode=? THEN 1 ELSE 2 END, GoodsCode "
                                            "LIMIT 1"),
              {text, text, text, text, text});
    if (!goods.isEmpty())
        return goods.value(QStringLiteral("BarCode")).toString();
    openGoods(connection, goods,
              kActiveGoods + QStringLiteral(" AND GoodsNo IN (SELECT GoodsNo FROM JBGoodsBarCode WHERE BarCode=?)"), {text});
    if (!goods.isEmpty())
        return text;
    return std::nullopt;
}

// Tries the barcode before the goods code, the reverse of typed entry, so a text that is one
// item's BarCode and another's GoodsCode scans as the former. Both hits stand for the base unit;
// only an auxiliary barcode can name a package.
std::optional<ScannedGoods> FindScannedGoods(db::Connection& connection, const QString& code, data::DataSet& goods)
{
    for (const char* column : {"BarCode", "GoodsCode"}) {
        openGoods(connection, goods, kActiveGoods + QStringLiteral(" AND %1=?").arg(QLatin1String(column)), {code});
        if (!goods.isEmpty())
            return scannedUnit(goods, 0);
    }
    // COALESCE turns a null UnitType into 0, so a barcode without a type counts as the base unit
    // and is not mistaken for an unknown code.
    const QVariant unitType =
        connection.scalar(QStringLiteral("SELECT COALESCE(a.UnitType,0) FROM JBGoodsBarCode a JOIN JBGoods b ON b.GoodsNo=a.GoodsNo "
                                         "WHERE a.BarCode=? AND COALESCE(b.StopFlag,0)=0"),
                          {code});
    if (!unitType.isValid()) {
        openGoods(connection, goods, QStringLiteral("1=2"), {});
        return std::nullopt;
    }
    openGoods(connection, goods, QStringLiteral("GoodsNo IN (SELECT GoodsNo FROM JBGoodsBarCode WHERE BarCode=?)"), {code});
    return scannedUnit(goods, unitType.toInt());
}

qlonglong FillGoods(data::DataSet& lines, const data::DataSet& header, const data::DataSet& goods, const QString& barcode,
                    const LineSteps& steps)
{
    // With their handlers attached, writing GoodsCode or GoodsName would start typed goods entry
    // again from inside the fill.
    data::ChangeEventsDetached detached(lines, {QStringLiteral("GoodsCode"), QStringLiteral("GoodsName"), QStringLiteral("Unit")});
    lines.edit();
    // The early return leaves Unit, quantities, prices and warehouse as they were and skips the
    // window's steps.
    if (goods.isEmpty()) {
        lines.setValue(QStringLiteral("GoodsNo"), QVariant());
        setIfPresent(lines, "GoodsCode", QVariant());
        for (const char* field : {"GoodsName", "Model", "BaseUnit"})
            setIfPresent(lines, field, QString());
        return 0;
    }
    for (const char* field : {"GoodsNo", "GoodsCode", "GoodsName"})
        setIfPresent(lines, field, goods.value(QLatin1String(field)));
    setIfPresent(lines, "BarCode", barcode.isEmpty() ? goods.value(QStringLiteral("BarCode")) : QVariant(barcode));
    for (const char* field : {"Model", "BaseUnit", "SmallUnit", "SmallUnitQty", "BigUnit", "BigUnitQty", "ProduceArea", "ProduceName"})
        setIfPresent(lines, field, goods.value(QLatin1String(field)));
    setIfPresent(lines, "CKPrice", goods.value(QStringLiteral("CostPrice")));
    if (has(lines, "Unit")) {
        const QString baseUnit = text(goods, "BaseUnit");
        lines.setValue(QStringLiteral("Unit"), baseUnit);
        setIfPresent(lines, "UnitRate", 1.0);
        setIfPresent(lines, "MixUnit", QStringLiteral("1") + baseUnit);
    }
    setIfPresent(lines, "UnitQuantity", 1.0);
    setIfPresent(lines, "Quantity", 1.0);
    setIfPresent(lines, "Discount", 100.0);
    if (steps.setDefaultPrices)
        steps.setDefaultPrices(lines, goods);
    if (has(lines, "StoreNo") && has(lines, "StoreName") && has(header, "StoreNo")) {
        data::ChangeEventsDetached storeDetached(lines, {QStringLiteral("StoreName")});
        lines.setValue(QStringLiteral("StoreNo"), header.value(QStringLiteral("StoreNo")));
        if (has(header, "StoreCode"))
            setIfPresent(lines, "StoreCode", header.value(QStringLiteral("StoreCode")));
        if (has(header, "StoreName"))
            lines.setValue(QStringLiteral("StoreName"), header.value(QStringLiteral("StoreName")));
    }
    if (steps.afterFillGoods)
        steps.afterFillGoods();
    return has(lines, "SerialNo") ? lines.field(QStringLiteral("SerialNo")).asInteger() : 0;
}

// Looks the text up into a local dataset and writes to the line only on a hit, so a false result
// means nothing was changed here.
bool EnterTypedGoods(db::Connection& connection, data::DataSet& lines, const data::DataSet& header, const QString& text,
                     const LineSteps& steps)
{
    if (text.isEmpty())
        return false;
    data::DataSet goods;
    const std::optional<QString> barcode = FindTypedGoods(connection, text, goods);
    if (!barcode)
        return false;
    fill(lines, header, goods, *barcode, steps);
    return true;
}

// Two big packages with a BigUnitQty of 12 give baseFactor 12 and baseQuantity 24. A line that
// already has the goods gets 24 added; a new line gets Quantity 24, UnitQuantity 24 * 1/12 = 2
// and, at a Price of 5, UnitPrice 5 / (1/12) = 60.
QString EnterBarcodeGoods(db::Connection& connection, data::DataSet& lines, const data::DataSet& header, const QString& code,
                          double quantity, const DocumentTraits& traits, const LineSteps& steps)
{
    data::DataSet goods;
    const std::optional<ScannedGoods> scan = FindScannedGoods(connection, code, goods);
    if (!scan)
        return Translate("没找到该商品");
    // Must come before any write: a factor of 0 would enter no quantity, and the new line's
    // UnitPrice is divided by the rate.
    if (scan->unitType != 0 && scan->baseFactor() <= 0)
        return TranslatePieces({QStringLiteral("【"), QString::fromUtf8(scan->unitType == 1 ? "小件内装数" : "大件内装数"), QStringLiteral("】"),
                                QStringLiteral("不能为空")});
    const double baseQuantity = quantity * scan->baseFactor();
    {
        data::ChangeEventsDetached detached(lines, ScanDetachedFields());
        const int existing = lineOfGoods(lines, goods.value(QStringLiteral("GoodsNo")).toString());
        // The line found keeps the unit it already shows, even when another package of the same
        // goods was scanned.
        if (existing >= 0) {
            lines.setRecNo(existing);
            addScannedQuantity(lines, baseQuantity, traits.stockCount, false);
        } else {
            fill(lines, header, goods, code, steps);
            addScannedQuantity(lines, baseQuantity, traits.stockCount, true);
            // The new line shows the scanned unit.
            if (has(lines, "Unit")) {
                lines.setValue(QStringLiteral("Unit"), scan->unit);
                setIfPresent(lines, "UnitRate", scan->unitRate);
                // A count shows the counted quantity in the unit, not the difference.
                const double unitQuantity = number(lines, traits.stockCount ? "RealQuantity" : "Quantity") * scan->unitRate;
                setIfPresent(lines, "UnitQuantity", unitQuantity);
                setIfPresent(lines, "MixUnit", NumberText(unitQuantity) + scan->unit);
                if (has(lines, "UnitPrice"))
                    lines.setValue(QStringLiteral("UnitPrice"), number(lines, "Price") / scan->unitRate);
            }
        }
    }
    // Runs after the block above has ended the detachment. For a line that already existed, it is
    // the one step here that can bring the unit quantity and sale amounts in line with the new
    // Quantity.
    if (steps.detailCalc)
        steps.detailCalc(lines.field(QStringLiteral("Quantity")));
    return {};
}

BarcodeOutcome ScanBarcode(db::Connection& connection, data::DataSet& lines, const data::DataSet& header,
                           const BarcodeInput& input, const DocumentTraits& traits, const LineSteps& steps)
{
    const auto required = [](const char* label) {
        return TranslatePieces({QStringLiteral("【"), QString::fromUtf8(label), QStringLiteral("】"), QStringLiteral("不能为空")});
    };
    const QString code = input.code.trimmed();
    const QString quantityText = input.quantityText.trimmed();
    if (code.isEmpty())
        return {required("条形码"), false, false};
    // Quantity errors send the focus to the quantity edit and keep the code in its own edit, so it
    // need not be scanned again.
    if (quantityText.isEmpty())
        return {required("数量"), true, false};
    if (!input.editing)
        return {Translate("单据不在编辑状态"), false, false};
    bool ok = false;
    const double quantity = QLocale::c().toDouble(quantityText, &ok);
    if (!ok)
        return {TranslatePieces({QStringLiteral("【"), QStringLiteral("数量"), QStringLiteral("】"), QStringLiteral("不是数字")}), true, false};

    // Choosing a blank line first keeps fill from overwriting the line where the operator's cursor
    // stood. EnterBarcodeGoods leaves the blank line again when the goods are already on another
    // one.
    const int blank = lineOfGoods(lines, QString());
    if (blank >= 0)
        lines.setRecNo(blank);
    else
        lines.append();
    // The code edit is cleared even when the lookup fails, but only a scan that went in moves the
    // cursor on.
    BarcodeOutcome outcome{EnterBarcodeGoods(connection, lines, header, code, quantity, traits, steps), false, true};
    if (outcome.message.isEmpty())
        moveToNextLine(lines);
    return outcome;
}

void ReceivePickedGoods(db::Connection& connection, data::DataSet& lines, const data::DataSet& header, const QString& goodsNo,
                        int batchFlag, const LineSteps& steps)
{
    data::DataSet goods;
    // The StopFlag is not tested here; the GoodsNo alone decides. When it has no row nothing is
    // filled, yet the cursor steps below still run.
    openGoods(connection, goods, QStringLiteral("GoodsNo=?"), {goodsNo});
    if (!goods.isEmpty())
        fill(lines, header, goods, QString(), steps);
    // Three items picked on the last line, row 4, fill rows 4, 5 and 6: the first two calls each
    // append the next row, and the third adds the blank row 7 and returns to 6.
    if (batchFlag == masterdata::kGoodsMoreFollow) {
        moveToNextLine(lines);
        return;
    }
    // The filled line is posted before its bookmark is taken, and the blank one before going back,
    // so neither is left pending when the cursor moves.
    lines.post();
    const data::DataSet::Bookmark filled = lines.bookmark();
    {
        data::ControlsDisabled frozen(lines);
        lines.append();
        lines.post();
        if (lines.bookmarkValid(filled))
            lines.gotoBookmark(filled);
    }
    lines.edit();
}

} // namespace lumora::documents
