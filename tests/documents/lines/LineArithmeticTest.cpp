#include <gtest/gtest.h>

#include <QMap>

#include "documents/lines/LineArithmetic.h"
#include "documents/lines/LinePrices.h"
#include "framework/messagebox/MessageBox.h"
#include "framework/translation/SessionLanguage.h"
#include "platform/dataset/DataSet.h"
#include "platform/ui/ScriptedMessageService.h"
#include "tests/support/AccountDatabaseTest.h"
#include "tests/support/DeclaredTraits.h"

using namespace lumora;
using namespace lumora::documents;
using namespace lumora::documents::lines;

namespace {

// Goods g1 "box" with 12 "pc" in a box and 10 boxes in a "crate"; g2 may not be discounted; g3
// and g4 have no prices. Supplier s1 buys at level 2, s2 at no level, s5 at a level the goods do
// not have; client c1 sells at level 3. Receipts and deliveries give the last prices.
class LineArithmeticTest : public test::AccountDatabaseTest {
protected:
    void SetUp() override
    {
        AccountDatabaseTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        conn().execute(QStringLiteral(
            "INSERT INTO JBGoods (GoodsNo, GoodsCode, GoodsName, BaseUnit, SmallUnit, SmallUnitQty, BigUnit, BigUnitQty, "
            "BRefPrice, SRefPrice, BPriceLevel2, SPriceLevel3, CostPrice, SUBRefPrice, SUSRefPrice, BUBRefPrice, BUSRefPrice, "
            "MaxBPrice, DiscountFlag) VALUES "
            "('g1', 'G1', 'Goods 1', 'box', 'pc', 12, 'crate', 10, 50, 70, 45, 65, 20, 4.5, 6, 480, 600, 55, 0), "
            "('g2', 'G2', 'Goods 2', 'box', NULL, NULL, NULL, NULL, 50, 70, 0, 0, 20, 0, 0, 0, 0, 0, 1), "
            "('g3', 'G3', 'Goods 3', 'kg', NULL, NULL, NULL, NULL, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0), "
            "('g4', 'G4', 'Goods 4', 'kg', NULL, NULL, NULL, NULL, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0)"));
        conn().execute(QStringLiteral("INSERT INTO JBSupplier (SupplierNo, SupplierCode, SupplierName, PriceLevel) VALUES "
                                      "('s1', 'S1', 'Supplier 1', 2), ('s2', 'S2', 'Supplier 2', NULL), "
                                      "('s3', 'S3', 'Supplier 3', 0), ('s5', 'S5', 'Supplier 5', 5)"));
        conn().execute(QStringLiteral("INSERT INTO JBClient (ClientNo, ClientCode, ClientName, PriceLevel) VALUES "
                                      "('c1', 'C1', 'Client 1', 3), ('c2', 'C2', 'Client 2', 0)"));
        // s1's latest receipt date has two receipts: the higher number and its last line win.
        conn().execute(QStringLiteral("INSERT INTO CKJHCheck (OrderNo, SupplierNo, OrderDate) VALUES "
                                      "('J1', 's1', '2026-01-05 00:00:00'), ('J2', 's1', '2026-01-05 00:00:00'), "
                                      "('J3', 's1', '2026-01-03 00:00:00'), ('J4', 's2', '2026-02-01 00:00:00'), "
                                      "('J5', 's1', NULL)"));
        conn().execute(QStringLiteral("INSERT INTO CKJHCheckDetail (OrderNo, SerialNo, GoodsNo, Price) VALUES "
                                      "('J1', 1, 'g1', 40), ('J2', 1, 'g1', 41), ('J2', 2, 'g1', 42), ('J3', 1, 'g1', 39), "
                                      "('J4', 1, 'g1', 99), ('J5', 1, 'g1', 98), ('J1', 2, 'g3', 7)"));
        conn().execute(QStringLiteral("INSERT INTO CKXSCheck (OrderNo, ClientNo, OrderDate) VALUES "
                                      "('X1', 'c1', '2026-01-02 00:00:00'), ('X2', 'c1', '2026-03-02 00:00:00'), "
                                      "('X3', 'c2', '2026-04-02 00:00:00')"));
        conn().execute(QStringLiteral("INSERT INTO CKXSCheckDetail (OrderNo, SerialNo, GoodsNo, Price) VALUES "
                                      "('X1', 1, 'g1', 71), ('X2', 1, 'g1', 73), ('X3', 1, 'g1', 80)"));
    }

    // A receipt line dataset as a window opens it, with the goods' big factor and a last price.
    void openLines()
    {
        lines.setFieldType(QStringLiteral("LastPrice"), data::FieldType::Double);
        lines.setFieldType(QStringLiteral("BigUnitQty"), data::FieldType::Double);
        lines.open(conn(), QStringLiteral("SELECT a.*, g.BigUnitQty, CAST(NULL AS DOUBLE PRECISION) AS LastPrice "
                                          "FROM CKJHCheckDetail a LEFT JOIN JBGoods g ON g.GoodsNo=a.GoodsNo WHERE 1=2"));
        header.openLocal({{QStringLiteral("SupplierNo"), data::FieldType::Text}, {QStringLiteral("ClientNo"), data::FieldType::Text}});
        header.append();
        header.setValue(QStringLiteral("SupplierNo"), QStringLiteral("s1"));
        header.setValue(QStringLiteral("ClientNo"), QStringLiteral("c1"));
        header.post();
    }

    // Binds the steps through counting handlers (names in lower case: PostgreSQL's spelling may differ), as a window binds its overridable steps.
    void bind(const QString& moduleNo, TAccountOptions options = {})
    {
        LineEnvironment env;
        env.connection = &conn();
        env.options = options;
        env.traits = test::DeclaredTraits(moduleNo);
        env.header = &header;
        env.chooseUnit = [this](const QStringList& offered) {
            offeredUnits = offered;
            return nextUnit;
        };
        LineStepHandlers handlers;
        handlers.detailCalc = [this](data::Field& f) {
            ++calls[QStringLiteral("DetailCalc:") + f.name().toLower()];
            arithmetic->DetailCalc(f);
        };
        handlers.taxCalc = [this](data::Field& f) {
            ++calls[QStringLiteral("TaxCalc:") + f.name().toLower()];
            arithmetic->TaxCalc(f);
        };
        handlers.unitChange = [this](data::Field& f) {
            ++calls[QStringLiteral("UnitChange")];
            arithmetic->UnitChange(f);
        };
        arithmetic = std::make_unique<LineArithmetic>(env, lines, handlers);
    }

    // A filled line of g1: 2 boxes at 50 with 13 % tax.
    void fillLine(const char* goodsNo = "g1")
    {
        lines.append();
        const QVariantMap values{{QStringLiteral("OrderNo"), QStringLiteral("R1")},
                                 {QStringLiteral("SerialNo"), 1},
                                 {QStringLiteral("GoodsNo"), QString::fromLatin1(goodsNo)},
                                 {QStringLiteral("Unit"), QStringLiteral("box")},
                                 {QStringLiteral("UnitRate"), 1},
                                 {QStringLiteral("Quantity"), 2},
                                 {QStringLiteral("UnitQuantity"), 2},
                                 {QStringLiteral("MixUnit"), QStringLiteral("2box")},
                                 {QStringLiteral("OrigPrice"), 50},
                                 {QStringLiteral("Price"), 50},
                                 {QStringLiteral("UnitPrice"), 50},
                                 {QStringLiteral("DisCount"), 100},
                                 {QStringLiteral("TaxRate"), 13},
                                 {QStringLiteral("BuyAmount"), 100},
                                 {QStringLiteral("TaxAmount"), 13},
                                 {QStringLiteral("Amount"), 113},
                                 {QStringLiteral("CKPrice"), 20},
                                 {QStringLiteral("CKAmount"), 40},
                                 {QStringLiteral("BigUnitQty"), 10}};
        for (auto it = values.begin(); it != values.end(); ++it)
            lines.setValue(it.key(), it.value());
    }

    void bindAll()
    {
        arithmetic->SetCalcEvents();
        arithmetic->BindUnitChange();
    }

    double num(const char* field) const { return lines.field(QLatin1String(field)).asDouble(); }
    QString text(const char* field) const { return lines.field(QLatin1String(field)).asString(); }

    void expectBound()
    {
        for (const QString& name : CalcEventFields() + QStringList{QStringLiteral("Unit")}) {
            if (data::Field* f = lines.findField(name)) {
                EXPECT_TRUE(f->onChange()) << name.toStdString() << " lost its change event";
            }
        }
    }

    data::DataSet lines;
    data::DataSet header;
    std::unique_ptr<LineArithmetic> arithmetic;
    QMap<QString, int> calls;
    std::optional<QString> nextUnit;
    QStringList offeredUnits;
    ui::ScriptedMessageService messages;
    ScopedMessageService scopedMessages{messages};
};

// A typed Quantity runs DetailCalc once: its own writes (amounts, cost amount, unit fields) run no
// step, and the events are bound again afterwards, also after an early end.
TEST_P(LineArithmeticTest, QuantityRecomputesOnceWithoutRecursion)
{
    openLines();
    bind(QStringLiteral("frmCKJHOrder"));
    fillLine();
    lines.setValue(QStringLiteral("Unit"), QStringLiteral("pc"));
    lines.setValue(QStringLiteral("UnitRate"), 12);
    bindAll();

    lines.setValue(QStringLiteral("Quantity"), 3);
    EXPECT_EQ(calls, (QMap<QString, int>{{QStringLiteral("DetailCalc:quantity"), 1}}));
    EXPECT_DOUBLE_EQ(num("BuyAmount"), 150);
    EXPECT_DOUBLE_EQ(num("TaxAmount"), 19.5);
    EXPECT_DOUBLE_EQ(num("Amount"), 169.5);
    EXPECT_DOUBLE_EQ(num("CKAmount"), 60);
    EXPECT_DOUBLE_EQ(num("UnitQuantity"), 36);
    EXPECT_EQ(text("MixUnit"), QStringLiteral("36pc"));
    EXPECT_EQ(messages.count(), 0);
    expectBound();

    calls.clear();
    lines.setValue(QStringLiteral("Quantity"), 0);
    EXPECT_EQ(calls.size(), 1);
    EXPECT_EQ(messages.last().title, QStringLiteral("【数量】不能为0"));
    EXPECT_DOUBLE_EQ(num("BuyAmount"), 150) << "the line keeps its amounts";
    expectBound();

    calls.clear();
    lines.setValue(QStringLiteral("TaxRate"), 10);
    EXPECT_EQ(calls, (QMap<QString, int>{{QStringLiteral("TaxCalc:taxrate"), 1}}));
    EXPECT_DOUBLE_EQ(num("Amount"), 165);
    expectBound();
}

// Unit changes both ways in a purchase window: into the small unit the package's purchase price
// becomes the unit price and the line is recomputed through DetailCalc (UnitPrice, then
// UnitQuantity); back to the base unit the price per box stays. Typing a quantity in the package
// gives the base quantity.
TEST_P(LineArithmeticTest, UnitChangeBothWays)
{
    openLines();
    bind(QStringLiteral("frmCKJHOrder"));
    fillLine();
    bindAll();

    nextUnit = QStringLiteral("pc");
    lines.setValue(QStringLiteral("Unit"), QString());
    EXPECT_EQ(offeredUnits, (QStringList{QStringLiteral("box"), QStringLiteral("pc"), QStringLiteral("crate")}));
    EXPECT_EQ(text("Unit"), QStringLiteral("pc"));
    EXPECT_DOUBLE_EQ(num("UnitRate"), 12);
    EXPECT_DOUBLE_EQ(num("UnitPrice"), 4.5);
    EXPECT_DOUBLE_EQ(num("Price"), 54);
    EXPECT_DOUBLE_EQ(num("UnitQuantity"), 24);
    EXPECT_DOUBLE_EQ(num("Quantity"), 2);
    EXPECT_EQ(text("MixUnit"), QStringLiteral("24pc"));
    EXPECT_DOUBLE_EQ(num("BuyAmount"), 108);
    EXPECT_EQ(calls.value(QStringLiteral("UnitChange")), 1);
    EXPECT_EQ(calls.value(QStringLiteral("DetailCalc:unitprice")), 1);
    EXPECT_EQ(calls.value(QStringLiteral("DetailCalc:unitquantity")), 1);
    expectBound();

    lines.setValue(QStringLiteral("UnitQuantity"), 36);
    EXPECT_DOUBLE_EQ(num("Quantity"), 3);
    EXPECT_DOUBLE_EQ(num("BuyAmount"), 162);

    nextUnit = QStringLiteral("box");
    lines.setValue(QStringLiteral("Unit"), QString());
    EXPECT_DOUBLE_EQ(num("UnitRate"), 1);
    EXPECT_DOUBLE_EQ(num("UnitPrice"), 54);
    EXPECT_DOUBLE_EQ(num("Price"), 54);
    EXPECT_DOUBLE_EQ(num("UnitQuantity"), 3);
    EXPECT_EQ(text("MixUnit"), QStringLiteral("3box"));
    EXPECT_DOUBLE_EQ(num("BuyAmount"), 162);

    // The big package as the line knows it: no factor on the line, only the name changes.
    lines.setValue(QStringLiteral("BigUnitQty"), 0);
    nextUnit = QStringLiteral("crate");
    lines.setValue(QStringLiteral("Unit"), QString());
    EXPECT_EQ(text("Unit"), QStringLiteral("crate"));
    EXPECT_DOUBLE_EQ(num("UnitRate"), 1);
    EXPECT_DOUBLE_EQ(num("UnitQuantity"), 3);
    EXPECT_DOUBLE_EQ(num("Price"), 54);
}

// Water bought by the case: 20.4 a case of 24 bottles makes the bottle 0.85, and that is the price
// the line stores, not the 0.8499999999999999 a division leaves.
TEST_P(LineArithmeticTest, CasePriceStoresTheBottlePriceItMeans)
{
    conn().execute(QStringLiteral("INSERT INTO JBGoods (GoodsNo, GoodsCode, GoodsName, BaseUnit, BigUnit, BigUnitQty, BRefPrice, "
                                  "BUBRefPrice) VALUES ('g5', 'G5', 'Water', 'bottle', 'case', 24, 0.85, 20.4)"));
    conn().execute(QStringLiteral("INSERT INTO CKJHCheck (OrderNo, SupplierNo) VALUES ('R1', 's1')"));
    openLines();
    bind(QStringLiteral("frmCKJHOrder"));
    fillLine("g5");
    lines.setValue(QStringLiteral("Unit"), QStringLiteral("bottle"));
    lines.setValue(QStringLiteral("BigUnitQty"), 24);
    lines.setValue(QStringLiteral("Quantity"), 24);
    lines.setValue(QStringLiteral("OrigPrice"), 0.85);
    bindAll();

    nextUnit = QStringLiteral("case");
    lines.setValue(QStringLiteral("Unit"), QString());
    EXPECT_EQ(num("UnitPrice"), 20.4);
    EXPECT_EQ(num("Price"), 0.85) << QString::number(num("Price"), 'g', 17).toStdString();
    EXPECT_EQ(num("DisCount"), 100);
    EXPECT_DOUBLE_EQ(num("BuyAmount"), 20.4);
    lines.post();
    lines.applyBatch(conn(), QStringLiteral("CKJHCheckDetail"), {QStringLiteral("OrderNo"), QStringLiteral("SerialNo")});
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT Price FROM CKJHCheckDetail WHERE OrderNo='R1'")).toDouble(), 0.85);
}

// Outside the trade windows a package keeps the price per base unit (Price / UnitRate); a
// cancelled picker keeps the typed unit.
TEST_P(LineArithmeticTest, UnitChangeOutsideTheTradeWindowsKeepsThePrice)
{
    openLines();
    bind(QStringLiteral("frmCKLose"));
    fillLine();
    bindAll();

    nextUnit.reset();
    lines.setValue(QStringLiteral("Unit"), QStringLiteral("crate"));
    EXPECT_EQ(text("Unit"), QStringLiteral("crate"));
    EXPECT_DOUBLE_EQ(num("UnitRate"), 0.1);
    EXPECT_DOUBLE_EQ(num("UnitPrice"), 500);
    EXPECT_DOUBLE_EQ(num("Price"), 50);
    EXPECT_DOUBLE_EQ(num("UnitQuantity"), 0.2);
    EXPECT_DOUBLE_EQ(num("BuyAmount"), 100);

    // Goods that are gone: nothing more than the typed unit.
    lines.setValue(QStringLiteral("GoodsNo"), QStringLiteral("none"));
    lines.setValue(QStringLiteral("Unit"), QStringLiteral("pc"));
    EXPECT_DOUBLE_EQ(num("UnitRate"), 0.1);
}

// A stored zero rate cannot be divided by: the line stays as it is. A Null rate is the base unit.
TEST_P(LineArithmeticTest, ZeroRateLeavesTheLineAndNullRateIsTheBaseUnit)
{
    openLines();
    bind(QStringLiteral("frmCKJHOrder"));
    fillLine();
    lines.setValue(QStringLiteral("UnitRate"), 0);
    bindAll();
    lines.setValue(QStringLiteral("Price"), 45);
    EXPECT_DOUBLE_EQ(num("BuyAmount"), 100);
    EXPECT_DOUBLE_EQ(num("DisCount"), 100);
    EXPECT_DOUBLE_EQ(num("UnitPrice"), 50);
    EXPECT_EQ(messages.count(), 0);

    lines.setValue(QStringLiteral("UnitRate"), QVariant());
    lines.setValue(QStringLiteral("Price"), 40);
    EXPECT_DOUBLE_EQ(num("UnitPrice"), 40);
    EXPECT_DOUBLE_EQ(num("DisCount"), 80);
    EXPECT_DOUBLE_EQ(num("BuyAmount"), 80);
}

// A discount on goods that may not be discounted goes back to 100 with a message; in the purchase
// order a price above the goods' highest purchase price is pointed out and kept.
TEST_P(LineArithmeticTest, DiscountFlagAndPriceLimit)
{
    openLines();
    bind(QStringLiteral("frmBuyOrder"));
    fillLine("g2");
    bindAll();
    lines.setValue(QStringLiteral("DisCount"), 80);
    EXPECT_DOUBLE_EQ(num("DisCount"), 100);
    EXPECT_DOUBLE_EQ(num("Price"), 50);
    EXPECT_EQ(messages.titles(), QStringList{QStringLiteral("该商品为非折扣商品，不能打折扣！")});
    messages.clear();

    lines.setValue(QStringLiteral("GoodsNo"), QStringLiteral("g1"));
    lines.setValue(QStringLiteral("DisCount"), 80);
    EXPECT_DOUBLE_EQ(num("Price"), 40);
    EXPECT_EQ(messages.count(), 0);
    lines.setValue(QStringLiteral("Price"), 60.5);
    EXPECT_EQ(messages.titles(), QStringList{QStringLiteral("价格大于最高进价。最高进价：55")});
    EXPECT_DOUBLE_EQ(num("Price"), 60.5);
    EXPECT_DOUBLE_EQ(num("BuyAmount"), 121);

    // The English screen reads the same notes in English stops and colons.
    ScopedSessionLanguage english(LanguageEnglish);
    messages.clear();
    lines.setValue(QStringLiteral("Price"), 61);
    lines.setValue(QStringLiteral("GoodsNo"), QStringLiteral("g2"));
    lines.setValue(QStringLiteral("DisCount"), 80);
    EXPECT_EQ(messages.titles(), (QStringList{QStringLiteral("The price is above the highest purchase price. Highest Purchase Price: 55"),
                                              QStringLiteral("This goods item is not discountable!")}));
}

// A new line's default prices: through the bound calculation OrigPrice = Price = UnitPrice, the
// discount 100 and the amounts follow; LastPrice is the partner's last price.
TEST_P(LineArithmeticTest, DefaultPricesOfANewLine)
{
    openLines();
    TAccountOptions options;
    options.BuyPriceType = 2;
    bind(QStringLiteral("frmCKJHOrder"), options);
    fillLine();
    lines.setValue(QStringLiteral("OrigPrice"), 0);
    lines.setValue(QStringLiteral("DisCount"), 70);
    bindAll();
    data::DataSet goods;
    goods.open(conn(), QStringLiteral("SELECT * FROM JBGoods WHERE GoodsNo=?"), {QStringLiteral("g1")});

    arithmetic->SetDefaultPrices(goods);
    EXPECT_DOUBLE_EQ(num("OrigPrice"), 45);
    EXPECT_DOUBLE_EQ(num("Price"), 45);
    EXPECT_DOUBLE_EQ(num("UnitPrice"), 45);
    EXPECT_DOUBLE_EQ(num("DisCount"), 100);
    EXPECT_DOUBLE_EQ(num("BuyAmount"), 90);
    EXPECT_DOUBLE_EQ(num("Amount"), 101.7);
    EXPECT_DOUBLE_EQ(num("LastPrice"), 42);

    // A sales window: the client's last delivery price by rule 1.
    options.SGetPriceType = 1;
    bind(QStringLiteral("frmSaleOrder"), options);
    bindAll();
    arithmetic->SetDefaultPrices(goods);
    EXPECT_DOUBLE_EQ(num("OrigPrice"), 73);
    EXPECT_DOUBLE_EQ(num("Price"), 73);
    EXPECT_DOUBLE_EQ(num("LastPrice"), 73);
    EXPECT_DOUBLE_EQ(num("BuyAmount"), 146);

    // The stock transfer takes the sales reference price; other windows no price.
    bind(QStringLiteral("frmCKMove"));
    bindAll();
    arithmetic->SetDefaultPrices(goods);
    EXPECT_DOUBLE_EQ(num("Price"), 70);
    EXPECT_DOUBLE_EQ(num("UnitPrice"), 70);
    bind(QStringLiteral("frmCKLose"));
    bindAll();
    lines.setValue(QStringLiteral("Price"), 1);
    arithmetic->SetDefaultPrices(goods);
    EXPECT_DOUBLE_EQ(num("Price"), 1);
}

struct PriceCase {
    const char* name;
    bool sales;
    int rule;
    double factor;
    const char* partner;
    const char* goods;
    double expected;
};

// The purchase and sales price rules 0 to 3 with their fall-backs.
TEST_P(LineArithmeticTest, DefaultPriceRules)
{
    const PriceCase cases[] = {
        {"reference", false, 0, 1, "s1", "g1", 50},
        {"last receipt: latest date, highest number, last line", false, 1, 1, "s1", "g1", 42},
        {"no receipt from the supplier", false, 1, 1, "s3", "g1", 0},
        {"no supplier", false, 1, 1, "", "g1", 0},
        {"level 2", false, 2, 1, "s1", "g1", 45},
        {"level price 0 and reference 0: last receipt", false, 2, 1, "s1", "g3", 7},
        {"nothing at all", false, 2, 1, "s1", "g4", 0},
        {"Null level: reference", false, 2, 1, "s2", "g1", 50},
        {"level 5 has no level price: reference", false, 2, 1, "s5", "g1", 50},
        {"cost times factor", false, 3, 1.1, "s1", "g1", 22},
        {"any other rule is cost-based", false, 7, 1, "s1", "g1", 20},
        {"sales reference", true, 0, 1, "c1", "g1", 70},
        {"last delivery to the client", true, 1, 1, "c1", "g1", 73},
        {"client level 3", true, 2, 1, "c1", "g1", 65},
        {"client without level", true, 2, 1, "c2", "g1", 70},
        {"sales cost factor", true, 3, 1.5, "c1", "g1", 30},
    };
    for (const PriceCase& c : cases) {
        SCOPED_TRACE(c.name);
        TAccountOptions options;
        (c.sales ? options.SGetPriceType : options.BuyPriceType) = c.rule;
        (c.sales ? options.CPriceY : options.CPriceX) = c.factor;
        const QString partner = QString::fromLatin1(c.partner);
        const QString goods = QString::fromLatin1(c.goods);
        const double price = c.sales ? DefaultSalePrice(conn(), options, partner, goods) : DefaultBuyPrice(conn(), options, partner, goods);
        EXPECT_NEAR(price, c.expected, 1e-9);
    }
    EXPECT_DOUBLE_EQ(LastTradePrice(conn(), TradeSide::Sales, QStringLiteral("c2"), QStringLiteral("g1")), 80);
    EXPECT_DOUBLE_EQ(LastTradePrice(conn(), TradeSide::Purchase, QStringLiteral("s1' OR '1'='1"), QStringLiteral("g1")), 0);
}

LUMORA_INSTANTIATE_BACKENDS(LineArithmeticTest);

} // namespace
