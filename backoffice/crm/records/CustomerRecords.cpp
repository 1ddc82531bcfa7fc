/*
 * Describes the tabs of the customer window as data and holds the database rules behind their
 * records. The functions keep no state apart from two constant lists built on first use, and the
 * caller supplies the connection. RecalcSaleChanceLine works on a line in memory without rounding;
 * SaveSaleChanceLines rounds the amounts when it writes them. DeleteClientRecord builds its SQL
 * from the table and key names in a page entry.
 */
#include "backoffice/crm/records/CustomerRecords.h"

#include <QSet>

#include "platform/core/Currency.h"
#include "platform/db/Dialect.h"

namespace lumora::crm {

const QList<ClientDetailPage>& ClientDetailPages()
{
    // Entries are filled by position, so a new field in ClientDetailPage must go at the end or be
    // added to each row here. A row's index is its page number. Rows that stop at the title leave
    // builtInNames empty, and the last row has no table, key, dialog class or title, which makes
    // it a list without record actions.
    static const QList<ClientDetailPage> pages{
        {QString::fromUtf8("联 系 记 录"), QStringLiteral("dbgContact"), QStringLiteral("dtsContact"), QStringLiteral("KH_SQLContact"),
         QStringLiteral("KHContact"), QStringLiteral("ContactNo"), QStringLiteral("TfrmContactEdit"), QString::fromUtf8("联系记录"),
         QStringLiteral("CMeansName,CKindNAme")},
        {QString::fromUtf8("联 系 人"), QStringLiteral("dbgContactMAn"), QStringLiteral("dtsContactMan"), QStringLiteral("KH_SQLContactMan"),
         QStringLiteral("KHContactMan"), QStringLiteral("LinkManNo"), QStringLiteral("TfrmContactManEdit"), QString::fromUtf8("联系人")},
        {QString::fromUtf8("销 售 机 会"), QStringLiteral("dbgSaleChance"), QStringLiteral("dtsSaleChance"),
         QStringLiteral("KH_SQLSaleChance"), QStringLiteral("KHSaleChance"), QStringLiteral("SaleChanceNo"),
         QStringLiteral("TfrmKHSaleChance"), QString::fromUtf8("销售机会"), QStringLiteral("ChanceLeveName")},
        {QString::fromUtf8("服 务 记 录"), QStringLiteral("dbgServer"), QStringLiteral("dtsSever"), QStringLiteral("KH_SQLSever"),
         QStringLiteral("KHServer"), QStringLiteral("KHSeverNo"), QStringLiteral("TfrmKHServer"), QString::fromUtf8("服务记录")},
        {QString::fromUtf8("回 访 记 录"), QStringLiteral("dbgInterview"), QStringLiteral("dtsInterview"), QStringLiteral("KH_SQLInterview"),
         QStringLiteral("KHInterview"), QStringLiteral("InteviewNo"), QStringLiteral("TfrmKHInterview"), QString::fromUtf8("回访记录"),
         QStringLiteral("InteviewTypeName")},
        {QString::fromUtf8("相 关 合 同"), QStringLiteral("dbgCompact"), QStringLiteral("dtsCompact"), QStringLiteral("KH_SQLCompact"),
         QStringLiteral("KHCompact"), QStringLiteral("CompactNo"), QStringLiteral("TfrmKHCompact"), QString::fromUtf8("相关合同")},
        {QString::fromUtf8("终 止 客 户"), QStringLiteral("dbgStop"), QStringLiteral("dtsStop"), QStringLiteral("KH_SQLStop"),
         QStringLiteral("KHStop"), QStringLiteral("StopNo"), QStringLiteral("TfrmKHStop"), QString::fromUtf8("终止合作")},
        {QString::fromUtf8("经手人变更记录"), QStringLiteral("dbgChangeOp"), QStringLiteral("dtsChangeOP"), QStringLiteral("KH_SQLOPChange"),
         {}, {}, {}, {}},
    };
    return pages;
}

const QStringList& SaleChanceLineFields()
{
    // Same order as SaleChanceField: ClientPrice is at index 3 here and has the value 3 there.
    // Keep the two in step. CPrice is in neither, so CAmount is recomputed only with the quantity.
    static const QStringList fields{QStringLiteral("Quantity"), QStringLiteral("WePrice"), QStringLiteral("WeAmount"),
                                    QStringLiteral("ClientPrice"), QStringLiteral("ClientAmount")};
    return fields;
}

// With Quantity 4, WePrice 25 and ClientPrice 20, a quantity change gives WeAmount 100,
// ClientAmount 80 and DiffAmount 20. If WeAmount is then set to 90, WePrice becomes 22.5 and
// DiffAmount 10.
void RecalcSaleChanceLine(SaleChanceLine& line, SaleChanceField changed)
{
    switch (changed) {
    case SaleChanceField::Quantity:
        line.CAmount = line.Quantity * line.CPrice;
        line.WeAmount = line.Quantity * line.WePrice;
        line.ClientAmount = line.Quantity * line.ClientPrice;
        break;
    case SaleChanceField::WePrice:
        line.WeAmount = line.Quantity * line.WePrice;
        break;
    case SaleChanceField::ClientPrice:
        line.ClientAmount = line.Quantity * line.ClientPrice;
        break;
    case SaleChanceField::WeAmount:
        // Dividing by a zero quantity would put infinity or NaN into the price; the amount entered
        // still counts in the difference below.
        if (line.Quantity != 0)
            line.WePrice = line.WeAmount / line.Quantity;
        break;
    case SaleChanceField::ClientAmount:
        if (line.Quantity != 0)
            line.ClientPrice = line.ClientAmount / line.Quantity;
        break;
    }
    // Stays after the switch because it reads the amounts that the cases have just changed.
    line.DiffAmount = line.WeAmount - line.ClientAmount;
}

void SaveSaleChanceLines(db::Connection& connection, const QString& saleChanceNo, const QList<SaleChanceLineRow>& lines)
{
    // The whole list is checked before the transaction opens, so a duplicate leaves the stored
    // lines as they were.
    QSet<QString> seen;
    for (const SaleChanceLineRow& line : lines) {
        // Without this skip, two blank lines would count as the same goods item and be refused.
        if (line.GoodsNo.isEmpty())
            continue;
        if (seen.contains(line.GoodsNo))
            throw DuplicateGoodsError(line.GoodsNo);
        seen.insert(line.GoodsNo);
    }
    db::Transaction transaction(connection);
    // Deleting first means that lines removed by the operator disappear too; an empty list leaves
    // the opportunity with no lines.
    connection.execute(QStringLiteral("DELETE FROM KHSaleChanceDetail WHERE SaleChanceNo = ?"), {saleChanceNo});
    for (const SaleChanceLineRow& line : lines) {
        if (line.GoodsNo.isEmpty())
            continue;
        const SaleChanceLine& a = line.amounts;
        // Only the amounts are rounded; quantity and prices go in as entered. An empty memo is
        // stored as NULL, not as an empty string.
        connection.execute(QStringLiteral("INSERT INTO KHSaleChanceDetail (SaleChanceNo, GoodsNo, CPrice, Quantity, CAmount, WePrice, "
                                          "WeAmount, ClientPrice, ClientAmount, DiffAmount, Memo) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                           {saleChanceNo, line.GoodsNo, a.CPrice, a.Quantity, roundMoney(a.CAmount), a.WePrice,
                            roundMoney(a.WeAmount), a.ClientPrice, roundMoney(a.ClientAmount), roundMoney(a.DiffAmount),
                            line.Memo.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(line.Memo)});
    }
    transaction.commit();
}

void DeleteClientRecord(db::Connection& connection, const ClientDetailPage& page, const QString& key)
{
    // Table and column names cannot be bound as parameters and are pasted into the text below, so
    // they are checked first. The key value itself is bound.
    db::Dialect::requireSafeIdentifier(page.table);
    db::Dialect::requireSafeIdentifier(page.key);
    db::Transaction transaction(connection);
    // The goods lines go before their opportunity, in the same transaction, so neither can be left
    // without the other if a statement fails.
    if (page.table == QLatin1String("KHSaleChance"))
        connection.execute(QStringLiteral("DELETE FROM KHSaleChanceDetail WHERE SaleChanceNo = ?"), {key});
    connection.execute(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(page.table, page.key), {key});
    transaction.commit();
}

void MarkClientStopped(db::Connection& connection, const QString& clientNo)
{
    // Repeating the call changes nothing further, so saving an end-of-cooperation record again
    // does no harm.
    connection.execute(QStringLiteral("UPDATE JBClient SET StopFlag = 1 WHERE ClientNo = ?"), {clientNo});
}

} // namespace lumora::crm
