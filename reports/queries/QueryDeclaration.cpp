#include "reports/queries/QueryDeclaration.h"

#include <QHash>

#include <stdexcept>

#include "platform/core/TsvTable.h"

namespace lumora::reports {

namespace {

QString cell(const QString& text)
{
    return text == QLatin1String("-") ? QString() : text;
}

QStringList list(const QString& text)
{
    return cell(text).isEmpty() ? QStringList() : cell(text).split(QLatin1Char(','));
}

[[noreturn]] void refuse(const QString& table, const QStringList& row, const char* why)
{
    throw std::runtime_error((table + QStringLiteral(": ") + row.join(QLatin1Char('\t')) + QStringLiteral(": ") + QLatin1String(why))
                                 .toStdString());
}

int number(const QString& table, const QStringList& row, const QString& text)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok)
        refuse(table, row, "not a number");
    return value;
}

QList<QueryDeclaration> readDeclarations()
{
    const QString windowsTable = QStringLiteral(":/reports/queries/QueryWindows.tsv");
    const QString panelsTable = QStringLiteral(":/reports/queries/QueryPanels.tsv");
    const QString drillsTable = QStringLiteral(":/reports/queries/QueryDrills.tsv");
    const QString chartsTable = QStringLiteral(":/reports/queries/QueryCharts.tsv");
    QList<QueryDeclaration> out;
    QHash<QString, qsizetype> byClass;
    for (const QStringList& row : ReadTsvRows(windowsTable, 10)) {
        QueryDeclaration d;
        d.className = row[0];
        d.formName = row[1];
        d.caption = row[2];
        d.dataNo = row[3];
        d.dateField = cell(row[4]);
        if (row[5] == QLatin1String("month"))
            d.period = QueryPeriod::ThisMonth;
        else if (row[5] == QLatin1String("edits"))
            d.period = QueryPeriod::EditsOnly;
        else if (row[5] == QLatin1String("none"))
            d.period = QueryPeriod::None;
        else
            refuse(windowsTable, row, "unknown period");
        if (d.period != QueryPeriod::None && d.dateField.isEmpty())
            refuse(windowsTable, row, "a period without a date field");
        d.fixedCondition = cell(row[6]);
        if (!cell(row[7]).isEmpty()) {
            const QStringList parts = row[7].split(QLatin1Char(';'));
            if (parts.size() != 2)
                refuse(windowsTable, row, "sums are label;columns");
            d.sumFields << parts[0] << list(parts[1]);
        }
        d.viewFormType = number(windowsTable, row, row[8]);
        d.maskedFields = list(row[9]);
        if (d.maskedFields.size() > 3)
            refuse(windowsTable, row, "more than three masked columns");
        if (byClass.contains(d.className))
            refuse(windowsTable, row, "declared twice");
        byClass.insert(d.className, out.size());
        out.append(d);
    }
    for (const QStringList& row : ReadTsvRows(panelsTable, 6)) {
        const auto at = byClass.constFind(row[0]);
        if (at == byClass.constEnd())
            refuse(panelsTable, row, "no such window");
        out[*at].panel.append({row[1], row[2], row[3], number(panelsTable, row, row[4]), number(panelsTable, row, row[5])});
    }
    for (const QStringList& row : ReadTsvRows(drillsTable, 5)) {
        const auto at = byClass.constFind(row[0]);
        if (at == byClass.constEnd())
            refuse(drillsTable, row, "no such window");
        QueryDrill& drill = out[*at].drill;
        if (row[1] == QLatin1String("document"))
            drill.rule = QueryDrill::Rule::Document;
        else if (row[1] == QLatin1String("query"))
            drill.rule = QueryDrill::Rule::Query;
        else
            refuse(drillsTable, row, "unknown rule");
        drill.target = row[2];
        for (const QString& pair : list(row[3])) {
            const QStringList sides = pair.split(QLatin1Char('='));
            if (sides.size() != 2)
                refuse(drillsTable, row, "keys are column=field");
            drill.keys.append({sides[0], sides[1]});
        }
        if (drill.rule == QueryDrill::Rule::Query && drill.keys.isEmpty())
            refuse(drillsTable, row, "a query drill without keys");
        drill.copiedEdits = list(row[4]);
    }
    for (const QStringList& row : ReadTsvRows(chartsTable, 3)) {
        const auto at = byClass.constFind(row[0]);
        if (at == byClass.constEnd())
            refuse(chartsTable, row, "no such window");
        if (cell(row[1]).isEmpty() || cell(row[2]).isEmpty())
            refuse(chartsTable, row, "a chart names its label and value columns");
        out[*at].chartX = row[1];
        out[*at].chartY = row[2];
    }
    return out;
}

} // namespace

const QList<QueryDeclaration>& QueryDeclarations()
{
    static const QList<QueryDeclaration> declarations = readDeclarations();
    return declarations;
}

const QueryDeclaration* FindQueryDeclaration(const QString& className)
{
    for (const QueryDeclaration& d : QueryDeclarations())
        if (d.className == className)
            return &d;
    return nullptr;
}

} // namespace lumora::reports
