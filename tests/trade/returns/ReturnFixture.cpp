/*
 * Fills an account database with the masters, stock and approved orders the return-order suites
 * work on, and stores return orders from short drafts. The orders are inserted with plain SQL, so
 * their figures are set by hand and owe nothing to the services under test. A draft naming a
 * source order goes through LoadSourceOrder into empty data sets and from there into maps; a typed
 * draft has its lines completed by the kind. Both paths end in DocumentService::Save, and the
 * first one needs CreateReturnFixture to have run.
 */
#include "tests/trade/returns/ReturnFixture.h"

#include "framework/rights/Rights.h"
#include "trade/returns/ReturnOrderService.h"
#include "trade/side/TradeDocument.h"

namespace lumora::test {

void CreateReturnFixture(db::Connection& c)
{
    c.execute(QStringLiteral("INSERT INTO JBStore (StoreNo, StoreCode, StoreName) VALUES ('W1', 'W1', 'Store W1')"));
    c.execute(QStringLiteral("INSERT INTO JBSupplier (SupplierNo, SupplierCode, SupplierName) VALUES ('S1', 'S1', 'Supplier S1')"));
    c.execute(QStringLiteral("INSERT INTO JBClient (ClientNo, ClientCode, ClientName) VALUES ('C1', 'C1', 'Client C1')"));
    for (const auto& [goods, cost] : {std::pair{"G1", 5.0}, std::pair{"G2", 2.0}}) {
        c.execute(QStringLiteral("INSERT INTO JBGoods (GoodsNo, GoodsCode, GoodsName, BaseUnit, CostPrice) VALUES (?, ?, ?, 'pcs', ?)"),
                  {QLatin1String(goods), QStringLiteral("C") + QLatin1String(goods), QStringLiteral("Goods ") + QLatin1String(goods), cost});
        // Amount is quantity times cost: 100 of G1 at 5 give 500, 100 of G2 at 2 give 200.
        c.execute(QStringLiteral("INSERT INTO CKCurrStore (StoreNo, GoodsNo, Quantity, CostPrice, Amount) VALUES ('W1', ?, 100, ?, ?)"),
                  {QLatin1String(goods), cost, cost * 100});
    }
    // Table and column names cannot be bound as parameters, so what differs between the sides is
    // put into the statement text, while order and partner numbers are bound.
    struct Order {
        const char* header;
        const char* lines;
        const char* number;
        const char* partnerColumn;
        const char* partner;
        const char* amountColumn;
        const char* progressColumn;
    };
    for (const Order& o : {Order{"JHOrder", "JHOrderDetail", "PO1", "SupplierNo", "S1", "BuyAmount", "InStoreQty"},
                           Order{"XSOrder", "XSOrderDetail", "SO1", "ClientNo", "C1", "SaleAmount", "OutStoreQty"}}) {
        c.execute(QStringLiteral("INSERT INTO %1 (OrderNo, OrderDate, %2, StoreNo, Discount, TaxRate, CheckFlag, CheckMan) "
                                 "VALUES (?, '2026-12-01 09:00:00', ?, 'W1', 95, 13, 1, 'boss')")
                      .arg(QLatin1String(o.header), QLatin1String(o.partnerColumn)),
                  {QLatin1String(o.number), QLatin1String(o.partner)});
        // The literal 100 fills DisCount, so the bound values run from UnitPrice straight on to
        // TaxRate; each value list below depends on that order.
        const QString insert = QStringLiteral("INSERT INTO %1 (OrderNo, SerialNo, GoodsNo, Quantity, Unit, UnitRate, UnitQuantity, OrigPrice, "
                                              "Price, UnitPrice, DisCount, TaxRate, %2, Amount, %3, ReturnQty) "
                                              "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 100, ?, ?, ?, ?, ?)")
                                   .arg(QLatin1String(o.lines), QLatin1String(o.amountColumn), QLatin1String(o.progressColumn));
        const QString number = QLatin1String(o.number);
        // 10 at 8 make 80, with 13 % tax 90.4. With 6 moved and 2 returned earlier, a load that
        // subtracted the earlier return would give 4 instead of 6.
        c.execute(insert, {number, 1, QStringLiteral("G1"), 10.0, QStringLiteral("pcs"), 1.0, 10.0, 8.0, 8.0, 8.0, 13.0, 80.0, 90.4, 6.0, 2.0});
        c.execute(insert, {number, 2, QStringLiteral("G2"), 5.0, QStringLiteral("pcs"), 1.0, 5.0, 3.0, 3.0, 3.0, 0.0, 15.0, 15.0, 0.0, 0.0});
        // The gap up to serial 7 shows whether a load keeps the order's numbering. Four boxes at
        // UnitRate 0.5 are 2 units, and 2.5 a box is 5 a unit.
        c.execute(insert, {number, 7, QStringLiteral("G2"), 4.0, QStringLiteral("box"), 0.5, 2.0, 2.5, 2.5, 5.0, 0.0, 10.0, 10.0, 4.0, 0.0});
    }
}

QString SourceOrderOf(const trade::ReturnOrderKind& kind)
{
    return kind.side->purchase() ? QStringLiteral("PO1") : QStringLiteral("SO1");
}

TAccountOptions ReturnOptions()
{
    TAccountOptions options;
    options.GetBillType = 1;
    options.OrderNoLength = 6;
    options.MinusStorage = false;
    options.StorageCountType = 0;
    return options;
}

documents::SaveResult SaveReturnOrder(db::Connection& connection, const TAccountOptions& options, const QString& userName,
                                      const trade::ReturnOrderKind& kind, const ReturnDraft& draft)
{
    QVariantMap header = trade::NewOrderHeader(*kind.side);
    QList<QVariantMap> lines;
    if (!draft.sourceOrderNo.isEmpty()) {
        data::DataSet headerRows;
        data::DataSet lineRows;
        // No row satisfies 1=2, so these sets bring the columns of the return's tables without
        // data. The header row appended below is the one read back as row 0.
        headerRows.open(connection, QStringLiteral("SELECT * FROM %1 WHERE 1=2").arg(kind.headerTable));
        lineRows.open(connection, QStringLiteral("SELECT * FROM %1 WHERE 1=2").arg(kind.lineTable));
        headerRows.append();
        trade::LoadSourceOrder(connection, kind, draft.sourceOrderNo, headerRows, lineRows);
        headerRows.post();
        // Lays the fields that hold a value over those already in the map. Null fields are
        // skipped, so the defaults of the new header and the progress of 0 survive where the load
        // left nothing.
        const auto given = [](const data::DataSet& rows, int row, QVariantMap values) {
            for (const QString& name : rows.fieldNames()) {
                const QVariant value = rows.valueAt(row, rows.fieldIndex(name));
                if (!value.isNull())
                    values.insert(name, value);
            }
            return values;
        };
        header = given(headerRows, 0, header);
        for (int row = 0; row < lineRows.recordCount(); ++row)
            lines << given(lineRows, row, {{kind.side->progressColumn, 0.0}});
    }
    const auto key = [](const QString& value) { return value.isEmpty() ? QVariant() : QVariant(value); };
    // Partner and warehouse come after the load, so a draft that names them overrides the order;
    // left empty, the order's own values stay.
    if (!draft.partnerNo.isEmpty())
        header.insert(kind.side->partnerColumn, draft.partnerNo);
    if (!draft.storeNo.isEmpty())
        header.insert(QStringLiteral("StoreNo"), draft.storeNo);
    header.insert({{QStringLiteral("SettleTypeFlag"), draft.settleType},
                   {QStringLiteral("PreAmount"), documents::RoundedFigure(draft.preAmount)},
                   {QStringLiteral("RePayType"), key(draft.rePayType)}});
    // Typed lines are used only when no source order is named; otherwise the draft's lines are
    // ignored.
    for (const ReturnDraftLine& line : draft.sourceOrderNo.isEmpty() ? draft.lines : QList<ReturnDraftLine>()) {
        QVariantMap values{{QStringLiteral("GoodsNo"), line.goodsNo}, {QStringLiteral("Quantity"), line.quantity},
                           {QStringLiteral("OrigPrice"), line.price},  {QStringLiteral("Price"), line.price},
                           {QStringLiteral("TaxRate"), line.taxRate}};
        if (kind.linesCarryCost)
            values.insert(QStringLiteral("CKPrice"), GetSuggestedPrice(connection, draft.partnerNo, line.goodsNo, 1));
        lines << kind.completeLine(values);
    }
    header.insert(QStringLiteral("RecordCount"), lines.size());
    return documents::DocumentService(connection, options, userName, kind).Save(header, lines);
}

} // namespace lumora::test
