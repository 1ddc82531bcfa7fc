/*
 * Describes the ticket as a read-only document kind, and holds the database side of its windows:
 * deleting a pending ticket and composing the shift log's query. DeleteTicket runs in its own
 * transaction and gives a refusal back as text. ShiftLogSql runs nothing itself: the statement it
 * returns and the list it fills belong together, placeholder by placeholder.
 */
#include "backoffice/retail/tickets/Tickets.h"

#include "framework/translation/Translate.h"
#include "platform/db/Connection.h"

namespace lumora::retail {

namespace {

documents::DocumentType makeTicketKind()
{
    documents::DocumentType type(QStringLiteral("TfrmQTSaleOrder"));
    type.footer = {QStringLiteral("GoodsCode"), QStringLiteral("Quantity"), QStringLiteral("Amount")};
    const struct {
        const char* object;
        const char* caption;
        const char* field;
    } edits[] = {{"suiShopName", "零售店", "ShopName"},        {"suidbStoreName", "仓  库", "StoreName"},
                 {"suiDBCashier", "收银员", "CashierName"},    {"suiDBEmployee", "导购员", "EmployeeName"},
                 {"suiDBAmount", "总金额", "Amount"},          {"suiDBRealAmount", "应收金额", "RealAmount"},
                 {"suiDBAdjustAmount", "抹零金额", "AdjustAmount"}, {"suiDBCardCode", "卡  号", "CardCode"},
                 {"suidbMemo", "备  注", "Memo"}};
    for (const auto& edit : edits)
        type.headerEdits.append({QLatin1String(edit.object), QString::fromUtf8(edit.caption), QLatin1String(edit.field),
                                 documents::LookupTag::None, true});
    type.headerEdits.append({QStringLiteral("suiDBTotalFlag"), QString::fromUtf8("是否日结"), QStringLiteral("TotalFlag"),
                             documents::LookupTag::None, true, documents::HeaderControl::Check, 1, 0});
    type.redOffered = false;
    type.readOnly = true;
    return type;
}

} // namespace

const documents::DocumentType& TicketKind()
{
    // Built on the first call and kept until the program ends, so callers may hold the reference;
    // C++ makes this initialization happen once even with several threads.
    static const documents::DocumentType type = makeTicketKind();
    return type;
}

QString DeleteTicket(db::Connection& connection, const QString& orderNo)
{
    db::Transaction transaction(connection);
    // Null and 0 both count as pending. The row count decides: a settled ticket and a number with
    // no row both give 0, so both get this refusal before anything is deleted, and the transaction
    // ends without a commit.
    if (connection.execute(QStringLiteral("UPDATE QTSaleORder SET TotalFlag=COALESCE(TotalFlag,0) WHERE OrderNo=? AND COALESCE(TotalFlag,0)=0"),
                           {orderNo})
        != 1)
        return Translate("该单已日结，不允许删除") + Translate("！");
    // The count of deleted lines is not looked at, so a ticket without lines can be deleted too.
    connection.execute(QStringLiteral("DELETE FROM QTSaleORderDetail WHERE OrderNo=?"), {orderNo});
    connection.executeOne(QStringLiteral("DELETE FROM QTSaleORder WHERE OrderNo=?"), {orderNo});
    transaction.commit();
    return {};
}

QString ShiftLogSql(db::Connection& connection, const ShiftLogFilter& filter, QVariantList& values)
{
    // Left joins keep a shift whose shop or cashier has no row; its names are then Null, and a
    // text filter on such a name drops it.
    QString sql = QStringLiteral("SELECT a.*, b.ShopName, c.CashierCode, c.CashierName FROM QTOnOverORder a "
                                 "LEFT JOIN QTShop b ON a.ShopNo=b.ShopNo LEFT JOIN QTCashier c ON a.CashierNo=c.CashierNo");
    values.clear();
    // Always true, so that each condition below can start with AND whether or not another precedes
    // it.
    sql += QStringLiteral(" WHERE 1=1");
    const auto range = [&](const char* column, const QDate& begin, const QDate& end) {
        if (!begin.isValid() || !end.isValid())
            return;
        // Compares days as text, which works because yyyy-MM-dd sorts like the dates. With
        // 2024-03-05 as both days, a time of "2024-03-05 23:10:00" is cut to "2024-03-05" and
        // kept; compared whole, it would lie past the end day.
        sql += QStringLiteral(" AND SUBSTR(a.%1,1,10)>=? AND SUBSTR(a.%1,1,10)<=?").arg(QLatin1String(column));
        values << begin.toString(QStringLiteral("yyyy-MM-dd")) << end.toString(QStringLiteral("yyyy-MM-dd"));
    };
    range("OnTime", filter.onBegin, filter.onEnd);
    range("OverTime", filter.overBegin, filter.overEnd);
    const auto like = [&](const QString& column, const QString& text) {
        if (text.isEmpty())
            return;
        sql += QStringLiteral(" AND ") + connection.dialect().caseInsensitiveLike(column);
        values << QLatin1Char('%') + db::Dialect::escapeLike(text) + QLatin1Char('%');
    };
    // The calls must stay in step with the values: each appends its condition and its value
    // together, so reordering them is harmless, but splitting the two is not.
    like(QStringLiteral("b.ShopName"), filter.shop);
    like(QStringLiteral("c.CashierName"), filter.cashier);
    return sql;
}

} // namespace lumora::retail
