/*
 * Turns a catalogue row into account options. Each column is looked up by name through field and
 * then converted, so a column the row lacks behaves like a Null one and gives 0, false or an empty
 * text instead of an error. The two price factors are the exception and keep their default of 1.
 */
#include "framework/session/LoginContext.h"

#include <QSqlField>

namespace lumora {

namespace {

QVariant field(const QSqlRecord& row, const char* name)
{
    const int index = row.indexOf(QString::fromLatin1(name));
    if (index >= 0)
        return row.value(index);
    // Qt's record lookup is case-insensitive already; PostgreSQL's lower-case names land here too.
    for (int i = 0; i < row.count(); ++i) {
        if (row.fieldName(i).compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return row.value(i);
    }
    return {};
}

int toInt(const QVariant& value)
{
    return value.isNull() ? 0 : value.toInt();
}

} // namespace

bool CatalogueBool(const QVariant& value)
{
    if (value.isNull())
        return false;
    // Text that is not a number converts to 0, so "1", "-1" and "0.5" are true, while "0", "False"
    // and "yes" are false.
    const QString text = value.toString().trimmed();
    if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    return text.toDouble() != 0.0;
}

TAccountOptions TAccountOptions::fromCatalogueRow(const QSqlRecord& row)
{
    TAccountOptions o;
    o.AccountNo = toInt(field(row, "AccountNo"));
    o.AccountName = field(row, "AccountName").toString();
    o.DBName = field(row, "DBName").toString();
    o.SqlPath = field(row, "SqlPath").toString();
    o.StorageCountType = toInt(field(row, "StorageCountType"));
    o.GetBillType = toInt(field(row, "GetBillType"));
    o.OrderNoLength = toInt(field(row, "OrderNoLength"));
    o.MinusStorage = CatalogueBool(field(row, "MinusStorage"));
    o.UnderCostSale = CatalogueBool(field(row, "UnderCostSale"));
    o.PrintPrivew = CatalogueBool(field(row, "PrintPrivew"));
    o.USeOA = CatalogueBool(field(row, "USeOA"));
    o.DayAlarm = CatalogueBool(field(row, "DayAlarm"));
    o.BirthAlarm = CatalogueBool(field(row, "BirthAlarm"));
    o.AlarmBeforeDay = toInt(field(row, "AlarmBeforeDay"));
    o.SGetPriceType = toInt(field(row, "SGetPriceType"));
    o.BuyPriceType = toInt(field(row, "BuyPriceType"));
    o.OrgDptNo = field(row, "OrgDptNo").toString();
    o.PosFlag = CatalogueBool(field(row, "PosFlag"));
    for (auto [factor, column] : {std::pair{&o.CPriceX, "CPriceX"}, std::pair{&o.CPriceY, "CPriceY"}}) {
        const QVariant value = field(row, column);
        if (!value.isNull() && value.isValid())
            *factor = value.toDouble();
    }
    return o;
}

} // namespace lumora
