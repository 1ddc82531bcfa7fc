/*
 * Connects the change events of a line dataset's fields to the pure calculation steps. A change on
 * the current row runs a handler, which reads the row into a LineValues, passes it to a step of
 * the same or a similar name, and writes back only the fields the result lists as assigned. Writes
 * raise change events themselves, so each handler first detaches those it must not trigger. Unit
 * changes and default prices rely on the opposite: they leave calculation events attached so that
 * their writes recompute the line, which needs SetCalcEvents to have run before.
 */
#include "documents/lines/LineArithmetic.h"

#include "documents/lines/LinePrices.h"
#include "framework/messagebox/MessageBox.h"
#include "framework/rights/Rights.h"
#include "framework/translation/Translate.h"

namespace lumora::documents::lines {

namespace {

// A missing field reads as an empty string, so callers testing isEmpty treat a dataset without the
// column like a blank value.
QString textOf(const data::DataSet& dataSet, const QString& name)
{
    const data::Field* field = dataSet.findField(name);
    return field ? field->asString() : QString();
}

// The type of GetSuggestedPrice that gives the goods' highest purchase price.
constexpr int kMaxBuyPrice = 8;
// The GetGoodsFlag number of DiscountFlag.
constexpr int kNotDiscountable = 2;

} // namespace

QStringList DetailCalcFields()
{
    return {QStringLiteral("Quantity"), QStringLiteral("OrigPrice"),  QStringLiteral("UnitQuantity"),
            QStringLiteral("UnitPrice"), QStringLiteral("Price"),     QStringLiteral("Discount"),
            QStringLiteral("BuyAmount"), QStringLiteral("SaleAmount"), QStringLiteral("Amount")};
}

QStringList TaxCalcFields()
{
    return {QStringLiteral("TaxRate"), QStringLiteral("TaxAmount")};
}

QStringList CalcEventFields()
{
    return DetailCalcFields() + TaxCalcFields();
}

// Each empty handler is filled on its own, so a caller may replace one step and keep the others.
// The defaults capture this object, which must therefore live as long as the fields they are bound
// to can still change.
LineArithmetic::LineArithmetic(LineEnvironment environment, data::DataSet& lines, LineStepHandlers handlers)
    : m_environment(std::move(environment))
    , m_lines(lines)
    , m_handlers(std::move(handlers))
{
    if (!m_handlers.detailCalc)
        m_handlers.detailCalc = [this](data::Field& f) { DetailCalc(f); };
    if (!m_handlers.taxCalc)
        m_handlers.taxCalc = [this](data::Field& f) { TaxCalc(f); };
    if (!m_handlers.collateCalc)
        m_handlers.collateCalc = [this](data::Field& f) { CollateCalc(f); };
    if (!m_handlers.unitChange)
        m_handlers.unitChange = [this](data::Field& f) { UnitChange(f); };
}

// Fields the lines lack are skipped, so purchase, sales and other layouts can share the same
// lists.
void LineArithmetic::SetCalcEvents()
{
    for (const QString& name : DetailCalcFields())
        if (data::Field* f = m_lines.findField(name))
            f->setOnChange(m_handlers.detailCalc);
    for (const QString& name : TaxCalcFields())
        if (data::Field* f = m_lines.findField(name))
            f->setOnChange(m_handlers.taxCalc);
}

void LineArithmetic::BindUnitChange()
{
    if (data::Field* f = m_lines.findField(QStringLiteral("Unit")))
        f->setOnChange(m_handlers.unitChange);
}

void LineArithmetic::BindCollateCalc()
{
    for (const char* name : {"NowCollated", "Adjust"})
        if (data::Field* f = m_lines.findField(QLatin1String(name)))
            f->setOnChange(m_handlers.collateCalc);
}

// A field the dataset lacks stays nullopt, and that absence is what later stops a step from
// assigning it and writeBack from looking it up. The two texts are read apart because
// LineNumberFields covers numbers only.
LineValues LineArithmetic::currentValues() const
{
    LineValues values;
    for (const QString& name : LineNumberFields()) {
        const data::Field* f = m_lines.findField(name);
        if (!f)
            continue;
        // A Null rate is the base unit's (the column's default).
        const double nullValue = name == QLatin1String("UnitRate") ? 1.0 : 0.0;
        // The member pointer is never null here, because the names come from the same table the
        // lookup searches.
        values.*LineNumberMember(name) = f->isNull() ? nullValue : f->asDouble();
    }
    if (const data::Field* f = m_lines.findField(QStringLiteral("Unit")))
        values.Unit = f->asString();
    if (const data::Field* f = m_lines.findField(QStringLiteral("MixUnit")))
        values.MixUnit = f->asString();
    return values;
}

// Dereferencing is sound because a step records a name only after finding a value in that member.
// The values come from the result, not from the row, so a handler fired by an earlier write does
// not alter what is written later. The order of the list matters when events are attached, as in
// UnitChange.
void LineArithmetic::writeBack(const CalcResult& result)
{
    for (const QString& name : result.assigned) {
        data::Field& f = m_lines.field(name);
        if (name == QLatin1String("MixUnit"))
            f.setValue(result.line.MixUnit.value_or(QString()));
        else
            f.setValue(*(result.line.*LineNumberMember(name)));
    }
}

// A division by zero is passed over without a message. The discount message is tested apart from
// the note, since a step that put Discount back still ends as Done.
void LineArithmetic::reportNote(const CalcResult& result)
{
    switch (result.note) {
    case CalcNote::QuantityZero:
        ShowError(TranslatePieces({QStringLiteral("【"), QStringLiteral("数量"), QStringLiteral("】"), QStringLiteral("不能为0")}));
        break;
    case CalcNote::TaxRateNotPositive:
        ShowError(TranslatePieces({QStringLiteral("【"), QStringLiteral("税率"), QStringLiteral("】"), QStringLiteral("不能为负数")}));
        break;
    case CalcNote::Done:
    case CalcNote::DivisionByZero:
        break;
    }
    if (result.discountReset)
        ShowInfo(Translate("该商品为非折扣商品，不能打折扣") + Translate("！"));
}

// The row is read once, before anything is written, so the step sees the typed value beside the
// old values of the other fields. A step that ended early assigns nothing, which makes writeBack
// harmless in that case.
void LineArithmetic::DetailCalc(data::Field& changed)
{
    data::ChangeEventsDetached detached(m_lines, CalcEventFields());
    const LineValues values = currentValues();
    const QString goodsNo = textOf(m_lines, QStringLiteral("GoodsNo"));

    CalcOptions options;
    options.stockCount = m_environment.traits.stockCount;
    // Only a discount that changes the price asks whether the goods may be discounted.
    if (LineNumberMember(changed.name()) == &LineValues::Discount && values.Discount.value_or(0) != 100.0 && !goodsNo.isEmpty())
        options.discountable = !GetGoodsFlag(*m_environment.connection, goodsNo, kNotDiscountable);

    const CalcResult result = lines::DetailCalc(values, changed.name(), options);
    writeBack(result);
    // Unit holds a value only when the lines have that field. SyncUnitFields reads the row afresh,
    // so it works from the line as just written.
    if (result.completed() && LineNumberMember(changed.name()) == &LineValues::Quantity && values.Unit)
        SyncUnitFields();
    reportNote(result);

    // This runs after a change to any bound field, since an amount or a discount can raise Price
    // too. Price is read back from the row, so the computed value is compared. A limit of 0 means
    // there is none.
    if (result.completed() && m_environment.traits.checksMaxBuyPrice && !goodsNo.isEmpty()) {
        const double limit = GetSuggestedPrice(*m_environment.connection, QString(), goodsNo, kMaxBuyPrice);
        const data::Field* price = m_lines.findField(QStringLiteral("Price"));
        if (price && limit != 0.0 && price->asDouble() > limit)
            ShowInfo(TranslatePieces({QStringLiteral("价格大于最高进价"), QStringLiteral("。"), QStringLiteral("最高进价"),
                                      QStringLiteral("："), NumberText(limit)}));
    }
}

void LineArithmetic::TaxCalc(data::Field& changed)
{
    data::ChangeEventsDetached detached(m_lines, CalcEventFields());
    writeBack(lines::TaxCalc(currentValues(), changed.name()));
}

// Amount is not among the detached fields, so where SetCalcEvents has bound it too, writing the
// sum runs that handler.
void LineArithmetic::CollateCalc(data::Field& changed)
{
    data::ChangeEventsDetached detached(m_lines, {QStringLiteral("NowCollated"), QStringLiteral("Adjust")});
    writeBack(lines::CollateCalc(currentValues(), changed.name()));
}

namespace {

// The goods' units, with the big package's factor the line carries where it has one.
std::optional<GoodsUnits> lineUnits(db::Connection& connection, const data::DataSet& lines)
{
    std::optional<GoodsUnits> units = ReadGoodsUnits(connection, textOf(lines, QStringLiteral("GoodsNo")));
    // The line's own factor wins over the one read for the goods, even when it is Null. Null
    // becomes 0, for which UnitRateOf gives no rate, so a line in the big unit then keeps its unit
    // fields.
    if (units)
        if (const data::Field* big = lines.findField(QStringLiteral("BigUnitQty")))
            units->BigUnitQty = big->isNull() ? 0.0 : big->asDouble();
    return units;
}

UnitPriceSide priceSide(const DocumentTraits& traits)
{
    if (traits.purchase())
        return UnitPriceSide::Purchase;
    if (traits.sales())
        return UnitPriceSide::Sales;
    return UnitPriceSide::None;
}

} // namespace

// With 24 base units to the big unit and a purchase price of 20.4 for it, UnitRate is written as
// 1/24. Writing UnitPrice 20.4 then runs DetailCalc, which sets Price to 0.85. For a Quantity of
// 48, UnitQuantity 2 follows and leads back to 48.
void LineArithmetic::UnitChange(data::Field& unit)
{
    // Unit is detached because writing the choice below would otherwise enter this handler again.
    data::ChangeEventsDetached detached(m_lines, {unit.name()});
    const std::optional<GoodsUnits> units = lineUnits(*m_environment.connection, m_lines);
    if (!units)
        return;
    if (m_environment.chooseUnit) {
        QStringList names;
        for (const QString& name : {units->BaseUnit, units->SmallUnit, units->BigUnit})
            if (!name.isEmpty())
                names << name;
        const std::optional<QString> choice = m_environment.chooseUnit(names);
        if (choice && !choice->isEmpty())
            unit.setValue(*choice);
    }
    // Written with the calculation bound: UnitPrice and UnitQuantity recompute the line.
    writeBack(UnitFieldsForUnit(currentValues(), *units, priceSide(m_environment.traits)));
}

// The events must be off: a UnitQuantity write would recompute Quantity from a rounded number. One
// base unit in packages of 7 is 0.142857, which would come back as 0.999999.
void LineArithmetic::SyncUnitFields()
{
    data::ChangeEventsDetached detached(m_lines, CalcEventFields());
    const std::optional<GoodsUnits> units = lineUnits(*m_environment.connection, m_lines);
    if (units)
        writeBack(lines::SyncUnitFields(currentValues(), *units));
}

void LineArithmetic::GiveBaseUnit()
{
    data::Field* unit = m_lines.findField(QStringLiteral("Unit"));
    if (!unit)
        return;
    const std::optional<GoodsUnits> units = lineUnits(*m_environment.connection, m_lines);
    if (!units)
        return;
    // Unit is detached as well, so that setting it opens no picker.
    data::ChangeEventsDetached detached(m_lines, CalcEventFields() << unit->name());
    // Unit must be set before currentValues is read, because the step takes the unit from those
    // values. At the base unit's rate of 1, UnitPrice equals Price and UnitQuantity equals
    // Quantity.
    unit->setValue(units->BaseUnit);
    writeBack(UnitFieldsForUnit(currentValues(), *units, UnitPriceSide::None));
}

void GiveBaseUnit(db::Connection& connection, data::DataSet& lines)
{
    LineEnvironment environment;
    environment.connection = &connection;
    // A temporary is enough, since nothing here binds its handlers to the lines.
    LineArithmetic(environment, lines).GiveBaseUnit();
}

QString LineArithmetic::partnerNo() const
{
    if (!m_environment.header)
        return {};
    if (m_environment.traits.purchase())
        return textOf(*m_environment.header, QStringLiteral("SupplierNo"));
    if (m_environment.traits.sales())
        return textOf(*m_environment.header, QStringLiteral("ClientNo"));
    return {};
}

void LineArithmetic::SetDefaultPrices(const data::DataSet& goods)
{
    db::Connection& connection = *m_environment.connection;
    const DocumentTraits& traits = m_environment.traits;
    const QString goodsNo = textOf(goods, QStringLiteral("GoodsNo"));
    const auto write = [this](const char* name, double value) {
        if (data::Field* f = m_lines.findField(QLatin1String(name)))
            f->setValue(value);
    };

    if (traits.purchase() || traits.sales()) {
        const QString partner = partnerNo();
        const double price = traits.purchase() ? DefaultBuyPrice(connection, m_environment.options, partner, goodsNo)
                                               : DefaultSalePrice(connection, m_environment.options, partner, goodsNo);
        // OrigPrice goes first because the Price write computes Discount from it. In this order
        // Discount becomes 100; reversed, the new price would be measured against the previous
        // OrigPrice.
        write("OrigPrice", price);
        write("Price", price);
        write("LastPrice", LastTradePrice(connection, traits.tradeSide, partner, goodsNo));
    } else if (traits.transferPrices) {
        // A goods row that carries the column saves the query. A Null price, or a query without a
        // result, ends as 0.
        const data::Field* ref = goods.findField(QStringLiteral("SRefPrice"));
        const QVariant price = ref ? ref->value()
                                   : connection.scalar(QStringLiteral("SELECT SRefPrice FROM JBGoods WHERE GoodsNo=?"), {goodsNo});
        write("Price", price.isNull() ? 0.0 : price.toDouble());
    } else {
        return;
    }
    // Price is read back after its handler has run. UnitPrice receives the price per base unit,
    // which fits a line whose UnitRate is 1 or Null: with events attached, this write sets Price
    // to UnitPrice × UnitRate.
    const data::Field* price = m_lines.findField(QStringLiteral("Price"));
    if (price && m_lines.findField(QStringLiteral("UnitPrice")))
        write("UnitPrice", price->asDouble());
}

} // namespace lumora::documents::lines
