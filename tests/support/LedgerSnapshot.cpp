#include "tests/support/LedgerSnapshot.h"

#include <QHash>
#include <QLocale>
#include <QSqlQuery>

#include <algorithm>
#include <utility>

namespace lumora::test {

namespace {

QStringList words(const char* text)
{
    return QString::fromLatin1(text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// The rows of one table (joined to its header where the header decides which rows count).
struct Section {
    QStringList tables; // the first names the lines; the section is passed over unless all exist
    QString from;       // FROM … [WHERE …]
    QStringList keys;
    QStringList figures;
    QString orderBy;      // the keys when empty
    QStringList holdings; // the row is left out when each of these is zero or Null; never when empty
};

Section figuresOf(const QString& table, const char* keys, const char* figures)
{
    return {{table}, table, words(keys), words(figures), {}, {}};
}

// A red copy records a reversal: its figures are the negation of the reversed document's.
const QString kNotRedCopy = QStringLiteral("COALESCE(RedFlag,0)<>1");

QList<Section> sections()
{
    Section stock = figuresOf(QStringLiteral("CKCurrStore"), "StoreNo GoodsNo", "Quantity OccupyQty LoseQty CostPrice Amount");
    stock.holdings = words("Quantity OccupyQty LoseQty Amount");
    Section costSteps = figuresOf(QStringLiteral("CKCostLog"), "TableName OrderNo SerialNo GoodsNo", "CostBefore CostAfter");
    costSteps.orderBy = QStringLiteral("TableName, OrderNo, LogNo");
    QList<Section> all{stock,
                       figuresOf(QStringLiteral("JBGoods"), "GoodsNo", "CostPrice"),
                       costSteps,
                       figuresOf(QStringLiteral("JBSupplier"), "SupplierNo", "NeedPay AdvanceAmount"),
                       figuresOf(QStringLiteral("JBClient"), "ClientNo", "NeedRecive AdvanceAmount"),
                       figuresOf(QStringLiteral("JBAccountDetail"), "AccSubjectNo", "Amount")};
    for (const char* table : {"CKJHCheck", "CKXSCheck", "JHExpense", "XSExpense"}) {
        Section settled = figuresOf(QLatin1String(table), "OrderNo", "PayAmount AdjustAmount");
        settled.from += QStringLiteral(" WHERE %1 AND COALESCE(HasRed,0)<>1").arg(kNotRedCopy);
        settled.holdings = settled.figures;
        all << settled;
    }
    for (const auto& [header, progress] :
         {std::pair{"JHOrder", "d.InStoreQty d.ReturnQty"}, std::pair{"XSOrder", "d.OutStoreQty d.ReturnQty"},
          std::pair{"JHReOrder", "d.InStoreQty"}, std::pair{"XSReOrder", "d.OutStoreQty"}}) {
        Section lines = figuresOf(QLatin1String(header) + QStringLiteral("Detail"), "d.OrderNo d.SerialNo", progress);
        lines.tables << QLatin1String(header);
        lines.from = QStringLiteral("%1 d JOIN %2 h ON h.OrderNo=d.OrderNo WHERE COALESCE(h.RedFlag,0)<>1")
                         .arg(lines.tables.first(), QLatin1String(header));
        lines.holdings = lines.figures;
        Section finished = figuresOf(QLatin1String(header), "OrderNo", "FinishFlag");
        finished.from += QStringLiteral(" WHERE ") + kNotRedCopy;
        finished.holdings = finished.figures;
        all << lines << finished;
    }
    // The manufacture orders' progress: issued and consumed material, received product. Its
    // columns start Null, which the postings read as 0 and leave as 0.
    Section manuLines =
        figuresOf(QStringLiteral("SCManuOrderDetail"), "OrderNo SerialNo", "COALESCE(TakeQuantity,0) COALESCE(UsedQty,0)");
    manuLines.holdings = manuLines.figures;
    Section manuOrders = figuresOf(QStringLiteral("SCManuOrder"), "OrderNo", "COALESCE(InStoreQty,0) COALESCE(InAllFlag,0)");
    manuOrders.holdings = manuOrders.figures;
    all << manuLines << manuOrders;
    return all;
}

// "d.InStoreQty" is shown as "InStoreQty", "COALESCE(UsedQty,0)" as "UsedQty".
QString columnName(const QString& expression)
{
    QString column = expression;
    if (column.startsWith(QLatin1String("COALESCE(")))
        column = column.mid(9, column.indexOf(QLatin1Char(',')) - 9);
    return column.mid(column.indexOf(QLatin1Char('.')) + 1);
}

// Every stored digit: a double in the shortest text that reads back as the same double (without
// the sign of a zero), an exact numeric as the engine's own text.
QString valueText(const QVariant& value)
{
    if (value.isNull())
        return QStringLiteral("Null");
    if (value.typeId() == QMetaType::Double) {
        const double d = value.toDouble();
        return QString::number(d == 0 ? 0.0 : d, 'f', QLocale::FloatingPointShortest);
    }
    return value.toString();
}

bool holdsNothing(const QVariant& value)
{
    return value.isNull() || value.toDouble() == 0;
}

bool tableExists(db::Connection& connection, const QString& table)
{
    return connection.scalar(connection.dialect().objectExistsSql(), {table}).isValid();
}

void appendSection(db::Connection& connection, const Section& section, QStringList& lines)
{
    const QStringList columns = section.keys + section.figures;
    const QString sql = QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                            .arg(columns.join(QStringLiteral(", ")), section.from,
                                 section.orderBy.isEmpty() ? section.keys.join(QStringLiteral(", ")) : section.orderBy);
    // Exact numerics come as the engine's text.
    db::CachedQuery statement = connection.cached(sql, QSql::HighPrecision);
    QSqlQuery& rows = statement.run({});
    const auto keyCount = section.keys.size();
    while (rows.next()) {
        bool empty = !section.holdings.isEmpty();
        QStringList keys;
        QStringList figures;
        for (qsizetype i = 0; i < columns.size(); ++i) {
            const QVariant value = rows.value(static_cast<int>(i));
            if (i < keyCount) {
                keys << valueText(value);
                continue;
            }
            figures << columnName(columns[i]) + QLatin1Char('=') + valueText(value);
            if (section.holdings.contains(columns[i]) && !holdsNothing(value))
                empty = false;
        }
        if (!empty)
            lines << section.tables.first() + QLatin1Char(' ') + keys.join(QLatin1Char('|')) + QLatin1Char(' ')
                    + figures.join(QLatin1Char(' '));
    }
}

} // namespace

LedgerSnapshot TakeLedgerSnapshot(db::Connection& connection)
{
    LedgerSnapshot snapshot;
    for (const Section& section : sections()) {
        if (std::all_of(section.tables.begin(), section.tables.end(), [&](const QString& table) { return tableExists(connection, table); }))
            appendSection(connection, section, snapshot.lines);
    }
    return snapshot;
}

void PrintTo(const LedgerSnapshot& snapshot, std::ostream* os)
{
    for (const QString& line : snapshot.lines)
        *os << '\n' << line.toStdString();
}

::testing::AssertionResult SameFigures(const LedgerSnapshot& before, const LedgerSnapshot& after)
{
    QHash<QString, int> unmatched;
    for (const QString& line : before.lines)
        ++unmatched[line];
    QStringList added;
    for (const QString& line : after.lines) {
        if (unmatched.value(line) > 0)
            --unmatched[line];
        else
            added << QStringLiteral("+ ") + line;
    }
    QStringList removed;
    for (const QString& line : before.lines) {
        if (unmatched.value(line) > 0) {
            --unmatched[line];
            removed << QStringLiteral("- ") + line;
        }
    }
    if (removed.isEmpty() && added.isEmpty())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the figures differ:\n" << (removed + added).join(QLatin1Char('\n')).toStdString();
}

} // namespace lumora::test
