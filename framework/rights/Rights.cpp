/*
 * Answers questions about rights, prices and stock with short queries on the caller's connection,
 * and keeps no results between calls, so each rights question goes to the database again. Values
 * are bound as parameters, while table, column and aggregate names are put into the SQL from
 * constants here; ClientRightFilter is different, as it returns SQL text that contains the
 * operator number. The rights checks ask for the administrator first and skip the detailed lookup
 * if that succeeds. SetClientOperator writes the tokens that ClientRightFilter looks for, so both
 * must keep the same token form.
 */
#include "framework/rights/Rights.h"

#include <QRegularExpression>
#include <QSqlError>

#include "platform/dataset/DataSet.h"
#include "platform/db/Dialect.h"

namespace lumora {

namespace {

bool hasRow(db::Connection& connection, const QString& sql, const QVariantList& values)
{
    // A valid result counts as a row found. The callers select the constant 1, so the answer does
    // not depend on the content of a column that may be Null.
    return connection.scalar(sql, values).isValid();
}

QString token(const QString& userNo)
{
    // The P on both sides keeps one number from matching inside another: operator 1 gives P1P,
    // which does not occur in P12P.
    return QStringLiteral("P") + userNo + QStringLiteral("P");
}

QString containsPattern(const QString& userNo)
{
    // The escaping belongs to the ESCAPE clause of the statements in SetClientOperator; both must
    // use the same escape character.
    return QStringLiteral("%") + db::Dialect::escapeLike(token(userNo)) + QStringLiteral("%");
}

double priceOf(const QVariant& value)
{
    // An invalid QVariant is null too, so a missing row and a Null column or sum both end as 0.
    return value.isNull() ? 0.0 : value.toDouble();
}

// Names the two tables and the partner column for one kind of order. The strings become part of
// the SQL text, so they must stay constants and not carry input.
struct PriceSide {
    const char* header;
    const char* lines;
    const char* partner;
};

// The inner query finds the latest OrderDate on which the goods item occurs, the outer one reads
// the price of a line with that date. The partner condition must stand in both: in the outer one
// alone, the latest date could belong to another partner and no line would match. Lines that share
// the date are not ranked by the query.
double lastPrice(db::Connection& connection, const PriceSide& side, const QString& partnerNo, const QString& goodsNo)
{
    const QString partner = partnerNo.isEmpty() ? QString() : QStringLiteral(" AND b.%1=?").arg(QLatin1String(side.partner));
    // The placeholders are positional and the condition occurs twice, so the values repeat in the
    // same order: goods G7 and partner S1 give G7, S1, G7, S1; without a partner, G7, G7.
    QVariantList values{goodsNo};
    if (!partnerNo.isEmpty())
        values << partnerNo;
    values << goodsNo;
    if (!partnerNo.isEmpty())
        values << partnerNo;
    // The aliases a and b inside the subquery hide the outer ones, so the latest date is found
    // independently of the outer row.
    const QString sql = QStringLiteral("SELECT a.Price FROM %1 a LEFT JOIN %2 b ON a.OrderNo=b.OrderNo WHERE a.GoodsNo=?%3 "
                                       "AND b.OrderDate=(SELECT MAX(b.OrderDate) FROM %2 b LEFT JOIN %1 a "
                                       "ON a.OrderNo=b.OrderNo WHERE a.GoodsNo=?%3)")
                            .arg(QLatin1String(side.lines), QLatin1String(side.header), partner);
    return priceOf(connection.scalar(sql, values));
}

double extremePrice(db::Connection& connection, const PriceSide& side, const char* aggregate, const QString& partnerNo,
                    const QString& goodsNo)
{
    QVariantList values{goodsNo};
    QString partner;
    if (!partnerNo.isEmpty()) {
        partner = QStringLiteral(" AND b.%1=?").arg(QLatin1String(side.partner));
        values << partnerNo;
    }
    // Lines priced 0 are left out so that they cannot become the minimum: prices 0, 4 and 7 give
    // MIN 4. Without a matching line the aggregate is Null, which priceOf turns into 0.
    const QString sql = QStringLiteral("SELECT %1(a.Price) FROM %2 a LEFT JOIN %3 b ON a.OrderNo=b.OrderNo "
                                       "WHERE a.GoodsNo=? AND a.Price>0%4")
                            .arg(QLatin1String(aggregate), QLatin1String(side.lines), QLatin1String(side.header), partner);
    return priceOf(connection.scalar(sql, values));
}

// The initialisers follow the member order: header table, lines table, then the partner column,
// which is looked up in the header.
const PriceSide kPurchase{"CKJHCheck", "CKJHCheckDetail", "SupplierNo"};
const PriceSide kSales{"CKXSCheck", "CKXSCheckDetail", "ClientNo"};

} // namespace

bool CheckUserPassword(db::Connection& connection, const QString& userCode, const QString& password)
{
    return hasRow(connection, QStringLiteral("SELECT 1 FROM JBUser WHERE UserCode=? AND Password=?"), {userCode, password});
}

bool IsSystemAdmin(db::Connection& connection, const QString& userCode)
{
    return hasRow(connection, QStringLiteral("SELECT 1 FROM JBUser WHERE UserCode=? AND SystemFlag=1"), {userCode});
}

bool IsSystemAdminName(db::Connection& connection, const QString& userName)
{
    return hasRow(connection, QStringLiteral("SELECT 1 FROM JBUser WHERE UserName=? AND SystemFlag=1"), {userName});
}

bool UserHasRight(db::Connection& connection, const TSessionUser& sessionUser, const QString& userNo,
                  const QString& moduleNo, const QString& rightName)
{
    // The shortcut looks at the logged-in operator, the query below at userNo, and the two may
    // differ: an administrator asking about another operator gets true whatever that operator
    // holds.
    if (IsSystemAdmin(connection, sessionUser.UserCode))
        return true;
    return hasRow(connection,
                  QStringLiteral("SELECT 1 FROM XTOPRight a LEFT JOIN XTModule b ON a.ModuleId=b.ModuleId "
                                 "LEFT JOIN XTSysRight c ON a.RightTypeNo=c.RightTypeNo "
                                 "WHERE a.UserNo=? AND b.ModuleNo=? AND c.AsRightName=?"),
                  {userNo, moduleNo, rightName});
}

bool UserHasModuleRight(db::Connection& connection, const TSessionUser& sessionUser, const QString& moduleNo)
{
    if (IsSystemAdmin(connection, sessionUser.UserCode))
        return true;
    // No right type is tested, so a single row of any kind for this module is enough.
    return hasRow(connection,
                  QStringLiteral("SELECT 1 FROM XTOPRight a LEFT JOIN XTModule b ON a.ModuleId=b.ModuleId "
                                 "WHERE a.UserNo=? AND b.ModuleNo=?"),
                  {sessionUser.UserNo, moduleNo});
}

void ApplyCostPriceMask(db::Connection& connection, const TSessionUser& sessionUser, data::DataSet& dataSet,
                        const QString& field1, const QString& field2, const QString& field3)
{
    // Asked once before the loop, because the answer is the same for each field and can take two
    // queries.
    const bool shown = UserHasModuleRight(connection, sessionUser, QStringLiteral("CostPriceView"));
    for (const QString& name : {field1, field2, field3}) {
        if (name.isEmpty())
            continue;
        data::Field& field = dataSet.field(name);
        // A cost price keeps its decimals; a cost amount or margin is money, shown as money is.
        if (!shown)
            field.setDisplayFormat(QStringLiteral("******"));
        else
            field.setDisplayFormat(data::IsMoneyFieldName(field.name()) ? data::kMoneyDisplayFormat : QStringLiteral("0.###"));
    }
}

void ApplyCostMask(db::Connection& connection, const TSessionUser& sessionUser, data::DataSet& dataSet)
{
    // ApplyCostPriceMask throws on an unknown name, so only fields found in the dataset are passed
    // on. With CKAmount alone, value(0) is CKAmount and value(1) is an empty string, which is
    // skipped there; with neither field, no rights query is made.
    QStringList present;
    for (const QString& name : {QStringLiteral("CKPrice"), QStringLiteral("CKAmount")})
        if (dataSet.findField(name))
            present << name;
    if (!present.isEmpty())
        ApplyCostPriceMask(connection, sessionUser, dataSet, present.value(0), present.value(1));
}

// Removing operator 3 from P3PP12P leaves P12P, and adding 3 again gives P12PP3P. The LIKE
// conditions limit each update to customers where it changes something, so repeating a call has no
// further effect.
void SetClientOperator(db::Connection& connection, const QString& clientNo, const QString& userNo, int mode)
{
    if (mode == 1) {
        connection.execute(QStringLiteral("UPDATE JBClient SET OperatorRight=REPLACE(OperatorRight, ?, '') "
                                          "WHERE ClientNo=? AND COALESCE(OperatorRight,'') LIKE ? ESCAPE '\\'"),
                           {token(userNo), clientNo, containsPattern(userNo)});
        return;
    }
    // COALESCE is needed in both places: Null joined with text stays Null, and NOT LIKE on Null is
    // not true, so a customer with a Null list would never receive a first operator.
    connection.execute(QStringLiteral("UPDATE JBClient SET OperatorRight=COALESCE(OperatorRight,'') || ? "
                                      "WHERE ClientNo=? AND COALESCE(OperatorRight,'') NOT LIKE ? ESCAPE '\\'"),
                       {token(userNo), clientNo, containsPattern(userNo)});
}

QString ClientRightFilter(db::Connection& connection, const QString& userNo, const QString& userCode, int quotingMode)
{
    if (IsSystemAdmin(connection, userCode))
        return QStringLiteral(" 1=1 ");
    // The condition travels as SQL text: only a plain operator number may be placed in it.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9]+$"));
    // An empty number fails as well, since at least one character is required. The pattern also
    // excludes % and _, so the LIKE below needs no escaping.
    if (!plain.match(userNo).hasMatch())
        return QStringLiteral(" 1=0 ");
    const QString q = quotingMode == 1 ? QStringLiteral("''") : QStringLiteral("'");
    // Operator 12 with single quotes gives (COALESCE(OperatorRight,'')='' OR OperatorRight LIKE
    // '%P12P%'). The outer parentheses keep the OR together when the text is joined to other
    // conditions with AND.
    return QStringLiteral(" (COALESCE(OperatorRight,") + q + q + QStringLiteral(")=") + q + q
        + QStringLiteral(" OR OperatorRight LIKE ") + q + QStringLiteral("%P") + userNo + QStringLiteral("P%") + q
        + QStringLiteral(") ");
}

double GetSuggestedPrice(db::Connection& connection, const QString& partnerNo, const QString& goodsNo, int priceType)
{
    // Types 1, 8 and 9 read the goods row and ignore partnerNo. An unknown type gives 0, which a
    // caller cannot tell from a price that was not found.
    switch (priceType) {
    case 1:
        return priceOf(connection.scalar(QStringLiteral("SELECT CostPrice FROM JBGoods WHERE GoodsNo=?"), {goodsNo}));
    case 2:
        return lastPrice(connection, kPurchase, partnerNo, goodsNo);
    case 3:
        return extremePrice(connection, kPurchase, "MAX", partnerNo, goodsNo);
    case 4:
        return extremePrice(connection, kPurchase, "MIN", partnerNo, goodsNo);
    case 5:
        return lastPrice(connection, kSales, partnerNo, goodsNo);
    case 6:
        return extremePrice(connection, kSales, "MAX", partnerNo, goodsNo);
    case 7:
        return extremePrice(connection, kSales, "MIN", partnerNo, goodsNo);
    case 8:
        return priceOf(connection.scalar(QStringLiteral("SELECT MaxBPrice FROM JBGoods WHERE GoodsNo=?"), {goodsNo}));
    case 9:
        return priceOf(connection.scalar(QStringLiteral("SELECT MinSPrice FROM JBGoods WHERE GoodsNo=?"), {goodsNo}));
    default:
        return 0.0;
    }
}

double GetStockQuantity(db::Connection& connection, const QString& storeNo, const QString& goodsNo)
{
    // Each condition is added together with its value, which keeps the positional placeholders in
    // step. If both arguments are empty, the whole table is summed.
    QStringList conditions;
    QVariantList values;
    if (!goodsNo.isEmpty()) {
        conditions << QStringLiteral("GoodsNo=?");
        values << goodsNo;
    }
    if (!storeNo.isEmpty()) {
        conditions << QStringLiteral("StoreNo=?");
        values << storeNo;
    }
    QString sql = QStringLiteral("SELECT SUM(Quantity) AS Quantity FROM CKCurrStore");
    if (!conditions.isEmpty())
        sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    return priceOf(connection.scalar(sql, values));
}

bool GetGoodsFlag(db::Connection& connection, const QString& goodsNo, int flag)
{
    static const char* const columns[] = {"StopFlag", "DiscountFlag", "StoreFlag", "CombineFlag", "NewFlag"};
    // Must come before the array access, which uses flag - 1: flag 3 reads index 2, StoreFlag. A
    // column name cannot be bound, so it is taken from this fixed list.
    if (flag < 1 || flag > 5)
        throw db::DbException(db::DbErrorKind::Other,
                              QSqlError(QStringLiteral("no goods flag %1").arg(flag), {}, QSqlError::StatementError), QString());
    const QVariant value = connection.scalar(
        QStringLiteral("SELECT %1 FROM JBGoods WHERE GoodsNo=?").arg(QLatin1String(columns[flag - 1])), {goodsNo});
    return !value.isNull() && value.toInt() == 1;
}

} // namespace lumora
