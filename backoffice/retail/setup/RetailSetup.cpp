/*
 * Reads and writes the cashiers' front-end rights and the single settings rows. A cashier's rights
 * are replaced as a whole inside the transaction of the caller who saves the cashier, whereas
 * deleting a cashier and storing settings open their own. Both settings functions accept two table
 * names only and work on the row with key kSettingsRowKey.
 */
#include "backoffice/retail/setup/RetailSetup.h"

#include <QSqlQuery>

#include "platform/dataset/DataSet.h"

namespace lumora::retail {

// Built on the first call and shared afterwards, so the returned reference stays valid. The box
// names become object names exactly as spelled here, and the captions are UTF-8 bytes that must go
// through u8 for display.
const std::array<CashierRightBox, 20>& CashierRightBoxes()
{
    static const std::array<CashierRightBox, 20> boxes{{
        {1, "suichkCurrClass", "前台当班"},      {2, "suichkChangeClass", "前台交班"},   {3, "suichkSale", "前台销售"},
        {4, "siuchkQrySale", "零售查询"},        {5, "suiChkChangePWd", "修改密码"},     {6, "suichkSysSet", "参数设置"},
        {7, "suichkQryGoods", "浏览商品"},       {8, "suichkDiscount", "打折"},          {9, "suichkChangePrice", "修改售价"},
        {10, "suichkReturn", "退货"},            {11, "suichkGive", "赠送"},             {12, "suichkAdd", "充减积分"},
        {13, "suichkOpenBox", "取钱箱款"},       {14, "suichkQryVIPCards", "浏览会员资料"}, {15, "suichkAdjustAmount", "抹零"},
        {16, "suiChkADDAmount", "储值卡充值"},   {17, "suiChkChangeCardPsw", "修改卡密码"}, {18, "suichkDelline", "删除行"},
        {19, "suichkdelbill", "删单"},           {20, "siuchkQryStore", "库存明细"},
    }};
    return boxes;
}

QList<int> ReadCashierRights(db::Connection& connection, const QString& cashierNo)
{
    QList<int> rights;
    QSqlQuery rows = connection.exec(QStringLiteral("SELECT RightID FROM QTCashierRight WHERE CashierNo=? ORDER BY RightID"), {cashierNo});
    while (rows.next())
        rights << rows.value(0).toInt();
    return rights;
}

void SaveCashierRights(db::Connection& connection, const QString& cashierNo, const QList<int>& rightIds)
{
    // The delete and the inserts must stand or fall together, otherwise a failing insert would
    // leave the cashier with part of his rights. An empty list leaves him none.
    connection.requireTransaction();
    connection.execute(QStringLiteral("DELETE FROM QTCashierRight WHERE CashierNo=?"), {cashierNo});
    for (const int right : rightIds)
        connection.execute(QStringLiteral("INSERT INTO QTCashierRight (CashierNo, RightID) VALUES (?, ?)"), {cashierNo, right});
}

void DeleteCashier(db::Connection& connection, const QString& cashierNo)
{
    // When either delete throws, commit is not reached and the rights removed first come back with
    // the rollback.
    db::Transaction transaction(connection);
    connection.execute(QStringLiteral("DELETE FROM QTCashierRight WHERE CashierNo=?"), {cashierNo});
    connection.executeOne(QStringLiteral("DELETE FROM QTCashier WHERE CashierNo=?"), {cashierNo});
    transaction.commit();
}

namespace {

// A table name cannot be bound as a parameter and is put into the SQL text, so anything but the
// two known names throws.
void requireSettingsTable(const QString& table)
{
    if (table != QLatin1String("QTSysSet") && table != QLatin1String("MB_SysSet"))
        throw std::invalid_argument("not a settings table");
}

} // namespace

bool OpenSettingsRow(db::Connection& connection, const QString& table, data::DataSet& row)
{
    requireSettingsTable(table);
    row.open(connection, QStringLiteral("SELECT * FROM %1 WHERE SysSetNo=?").arg(table), {kSettingsRowKey});
    return !row.isEmpty();
}

void StoreSettingsRow(db::Connection& connection, const QString& table, const data::DataSet& row)
{
    requireSettingsTable(table);
    // Columns and values grow in step, key first. The dataset's own SysSetNo is skipped in any
    // letter case, so the key is neither listed twice nor taken from the dataset.
    QStringList columns{QStringLiteral("SysSetNo")};
    QVariantList values{kSettingsRowKey};
    for (int i = 0; i < row.fieldCount(); ++i) {
        const data::Field& field = row.fieldAt(i);
        if (field.name().compare(QLatin1String("SysSetNo"), Qt::CaseInsensitive) == 0)
            continue;
        // Field names also become SQL text and are checked before use; the values are bound.
        db::Dialect::requireSafeIdentifier(field.name());
        columns << field.name();
        values << field.value();
    }
    db::Transaction transaction(connection);
    connection.execute(connection.dialect().upsertSql(table, {QStringLiteral("SysSetNo")}, columns), values);
    transaction.commit();
}

} // namespace lumora::retail
