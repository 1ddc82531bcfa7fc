#include "documents/service/MasterKeys.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <QStringList>

#include <algorithm>
#include <utility>

#include "documents/state/DocumentMessages.h"
#include "platform/dataset/Field.h"
#include "platform/db/Connection.h"

namespace lumora::documents {

namespace {

// Bound values per lookup, well under the smallest limit of parameters of a statement (SQLite's 999).
constexpr int kChunk = 500;

struct MasterKey {
    QString column;
    QString masterTable;
    QString masterColumn;
};

QList<MasterKey> masterKeysOf(db::Connection& connection, const QString& table)
{
    QList<MasterKey> keys;
    QSqlQuery rows = connection.exec(connection.dialect().foreignKeysSql(), {table});
    while (rows.next()) {
        MasterKey key{rows.value(0).toString(), rows.value(1).toString(), rows.value(2).toString()};
        if (!MasterKeyCaption(key.column).isEmpty())
            keys << key;
    }
    return keys;
}

// The distinct values of a column that are not Null, bound as the column's type, in the order first
// seen. An empty text is a value: the foreign key refuses it as it refuses any other unknown key.
QVariantList distinctValues(const data::DataSet& rows, const data::Field& field)
{
    QVariantList values;
    QSet<QString> seen;
    for (int row = 0; row < rows.recordCount(); ++row) {
        const QVariant value = field.bindValue(rows.valueAt(row, field.index()));
        if (!value.isValid() || seen.contains(value.toString()))
            continue;
        seen.insert(value.toString());
        values << value;
    }
    return values;
}

bool allFound(db::Connection& connection, const MasterKey& key, const QVariantList& values)
{
    db::Dialect::requireSafeIdentifier(key.masterTable);
    db::Dialect::requireSafeIdentifier(key.masterColumn);
    for (qsizetype start = 0; start < values.size(); start += kChunk) {
        const QVariantList chunk = values.mid(start, kChunk);
        QStringList marks(chunk.size(), QStringLiteral("?"));
        const QString sql = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 IN (%3)")
                                .arg(key.masterTable, key.masterColumn, marks.join(QLatin1Char(',')));
        if (connection.scalar(sql, chunk).toInt() < chunk.size())
            return false;
    }
    return true;
}

} // namespace

QString MasterKeyCaption(const QString& column)
{
    // The words the document windows label these fields with.
    static const QHash<QString, QString> captions{
        {QStringLiteral("goodsno"), QStringLiteral("商品")},
        {QStringLiteral("cgoodsno"), QStringLiteral("商品")},
        {QStringLiteral("storeno"), QStringLiteral("仓库")},
        {QStringLiteral("outstoreno"), QStringLiteral("调出仓库")},
        {QStringLiteral("instoreno"), QStringLiteral("调入仓库")},
        {QStringLiteral("departmentno"), QStringLiteral("部门")},
        {QStringLiteral("employeeno"), QStringLiteral("业务员")},
        {QStringLiteral("repaytype"), QStringLiteral("结算帐户")},
        {QStringLiteral("outrepaytype"), QStringLiteral("转出账户")},
        {QStringLiteral("inrepaytype"), QStringLiteral("转入账户")},
        {QStringLiteral("supplierno"), QStringLiteral("供应商")},
        {QStringLiteral("clientno"), QStringLiteral("客户")},
        {QStringLiteral("expenseno"), QStringLiteral("费用项目")},
        {QStringLiteral("inouttypeno"), QStringLiteral("出入库类型")},
    };
    return captions.value(column.toLower());
}

DocumentValidation CheckMasterKeys(db::Connection& connection, const QString& table, const data::DataSet& rows, const QString& control)
{
    if (!rows.isActive() || rows.recordCount() == 0)
        return {};
    // Checked in the order of the columns, so that both engines name the same one first.
    QList<std::pair<const data::Field*, MasterKey>> checked;
    for (const MasterKey& key : masterKeysOf(connection, table)) {
        if (const data::Field* field = rows.findField(key.column))
            checked.append({field, key});
    }
    std::sort(checked.begin(), checked.end(), [](const auto& a, const auto& b) { return a.first->index() < b.first->index(); });
    for (const auto& [field, key] : checked) {
        const QVariantList values = distinctValues(rows, *field);
        if (!values.isEmpty() && !allFound(connection, key, values))
            return {UnknownText(MasterKeyCaption(key.column)), control};
    }
    return {};
}

} // namespace lumora::documents
