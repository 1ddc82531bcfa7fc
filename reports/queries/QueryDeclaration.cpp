/*
 * Reads the declarations of the query windows from tab-separated tables and answers which window a
 * drill opens. readWindows creates one declaration per class and an index by class name; the other
 * readers find their window through that index and add panels, parameters, steps, drills and
 * charts to it. Rows are checked as they are read, and a bad one throws with its table and text,
 * so no half-read list is returned. The list in use is built once, on first demand, and then
 * shared by all callers.
 */
#include "reports/queries/QueryDeclaration.h"

#include <QHash>
#include <QSet>

#include <stdexcept>

#include "framework/translation/Translate.h"
#include "platform/core/TsvTable.h"

namespace lumora::reports {

namespace {

// A lone "-" stands for an empty cell in the tables. Readers that use a cell directly, such as
// those for the class name and caption, keep a "-" as text.
QString cell(const QString& text)
{
    return text == QLatin1String("-") ? QString() : text;
}

QStringList list(const QString& text)
{
    // The test comes first because splitting an empty text gives one empty item instead of none.
    // Items are neither trimmed nor skipped: "a,,b" gives three.
    return cell(text).isEmpty() ? QStringList() : cell(text).split(QLatin1Char(','));
}

// Joins the table, the whole row and the reason into one message, so that the faulty row can be
// found by its text. It never returns, which lets callers go on without a branch for the failure.
[[noreturn]] void refuse(const QString& table, const QStringList& row, const char* why)
{
    throw std::runtime_error((table + QStringLiteral(": ") + row.join(QLatin1Char('\t')) + QStringLiteral(": ") + QLatin1String(why))
                                 .toStdString());
}

int number(const QString& table, const QStringList& row, const QString& text)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    // toInt also fails for a blank cell and for a number beyond the range of int, so both are
    // refused and not read as 0.
    if (!ok)
        refuse(table, row, "not a number");
    return value;
}

// One word of a closed set, by its position in the list.
int word(const QString& table, const QStringList& row, const QString& text, const QStringList& words, const char* why)
{
    // Callers cast the position to an enum, so each word list must keep the order of its enum's
    // values: "explained" is position 2 and becomes QueryPeriod(2). The match is exact, including
    // case.
    const qsizetype at = words.indexOf(text);
    if (at < 0)
        refuse(table, row, why);
    return int(at);
}

// "PD:TfrmCKCheck,TfrmCKAllCheck": a marker before ":" or none.
QList<QueryDrillTarget> targets(const QString& text)
{
    QList<QueryDrillTarget> out;
    for (const QString& entry : list(text)) {
        const qsizetype colon = entry.indexOf(QLatin1Char(':'));
        // The example gives {PD, TfrmCKCheck} and {empty, TfrmCKAllCheck}; targetOf uses the one
        // without a marker as the default.
        out.append(colon < 0 ? QueryDrillTarget{QString(), entry} : QueryDrillTarget{entry.left(colon), entry.mid(colon + 1)});
    }
    return out;
}

// Splits a formula into signed column names. "In - Out" gives {1, In} and {-1, Out}: each sign
// closes the name before it and holds for the name after it. Spaces are dropped wherever they
// stand.
QList<QPair<int, QString>> terms(const QString& table, const QStringList& row, const QString& formula)
{
    QList<QPair<int, QString>> out;
    int sign = 1;
    QString name;
    const auto flush = [&] {
        if (name.isEmpty())
            refuse(table, row, "a formula is columns joined by + and -");
        out.append({sign, name});
        name.clear();
    };
    for (const QChar c : formula) {
        if (c == QLatin1Char('+') || c == QLatin1Char('-')) {
            // A sign at the very start has no name before it to close, so "-Out" is allowed. Later
            // signs must follow a name: "A--B" is refused here, and "A+" or an empty formula by
            // the last flush.
            if (!out.isEmpty() || !name.isEmpty())
                flush();
            sign = c == QLatin1Char('+') ? 1 : -1;
        } else if (!c.isSpace()) {
            name += c;
        }
    }
    flush();
    return out;
}

QList<QPair<QString, QString>> pairs(const QString& table, const QStringList& row, const QString& text)
{
    QList<QPair<QString, QString>> out;
    for (const QString& pair : list(text)) {
        const qsizetype equals = pair.indexOf(QLatin1Char('='));
        // Refuses a pair without "=" as well as one with nothing before it. The first "=" divides,
        // so "a=b=c" gives the name "a" and the field "b=c".
        if (equals <= 0)
            refuse(table, row, "pairs are name=field");
        out.append({pair.left(equals), pair.mid(equals + 1)});
    }
    return out;
}

// Finds the declaration a row belongs to by its first cell. The reference points into the list and
// holds only as long as nothing is appended, which is why the windows must all be read before the
// other tables.
QueryDeclaration& owner(QList<QueryDeclaration>& out, const QHash<QString, qsizetype>& byClass, const QString& table,
                        const QStringList& row)
{
    const auto at = byClass.constFind(row[0]);
    if (at == byClass.constEnd())
        refuse(table, row, "no such window");
    return out[*at];
}

void readWindows(const QString& table, QList<QueryDeclaration>& out, QHash<QString, qsizetype>& byClass)
{
    for (const QStringList& row : ReadTsvRows(table, 14)) {
        QueryDeclaration d;
        d.className = row[0];
        d.formName = row[1];
        d.caption = row[2];
        d.dataNo = row[3];
        d.dateField = cell(row[4]);
        d.period = QueryPeriod(word(table, row, row[5], {QStringLiteral("month"), QStringLiteral("edits"), QStringLiteral("explained"),
                                                          QStringLiteral("none")},
                                    "unknown period"));
        if (d.period != QueryPeriod::None && d.dateField.isEmpty())
            refuse(table, row, "a period without a date field");
        d.fixedCondition = cell(row[6]);
        if (!cell(row[7]).isEmpty()) {
            const QStringList parts = row[7].split(QLatin1Char(';'));
            if (parts.size() != 2)
                refuse(table, row, "sums are label;columns");
            // The label goes in front of the columns in the same list: "Total;Qty,Amount" becomes
            // Total, Qty, Amount. A reader of sumFields must treat the first item as the label.
            d.sumFields << parts[0] << list(parts[1]);
        }
        d.viewFormType = number(table, row, row[8]);
        d.maskedFields = list(row[9]);
        d.mode = QueryMode(word(table, row, row[10], {QStringLiteral("where"), QStringLiteral("params")}, "unknown mode"));
        // A params window's first rows are the period of its date edits, which the condition line names.
        if (d.mode == QueryMode::Params && d.period == QueryPeriod::EditsOnly)
            refuse(table, row, "a params window's edits are its rows' period: explained");
        d.dateMessage = QueryDateMessage(word(table, row, row[11], {QStringLiteral("-"), QStringLiteral("each"), QStringLiteral("both")},
                                              "unknown date message"));
        if (d.dateMessage != QueryDateMessage::None && d.dateField.isEmpty())
            refuse(table, row, "a date message without date edits");
        d.hiddenButtons = list(row[12]);
        d.sortByTitles = word(table, row, row[13], {QStringLiteral("off"), QStringLiteral("on")}, "sort is on or off") == 1;
        if (byClass.contains(d.className))
            refuse(table, row, "declared twice");
        // The index is taken before the append, when size() is still the position the new
        // declaration will get.
        byClass.insert(d.className, out.size());
        out.append(d);
    }
}

void readPanels(const QString& table, QList<QueryDeclaration>& out, const QHash<QString, qsizetype>& byClass)
{
    for (const QStringList& row : ReadTsvRows(table, 7)) {
        QueryDeclaration& d = owner(out, byClass, table, row);
        const auto kind = QueryPanelControl::Kind(
            word(table, row, row[2],
                 {QStringLiteral("edit"), QStringLiteral("check"), QStringLiteral("hidden"), QStringLiteral("types"), QStringLiteral("month")},
                 "unknown control kind"));
        // "label=caption": the label shown beside the control, the caption naming its condition.
        const QString label = row[4].contains(QLatin1Char('=')) ? row[4].section(QLatin1Char('='), 0, 0) : QString();
        // "A=B" gives the label A and the caption B; a cell without "=" is all caption. With an
        // empty label, as in "=B", the whole cell stays the caption, "=" included.
        const QString caption = label.isEmpty() ? row[4] : row[4].section(QLatin1Char('='), 1);
        d.panel.append({row[1], kind, cell(row[3]), caption, number(table, row, row[5]), number(table, row, row[6]), label});
    }
}

void readParameters(const QString& table, QList<QueryDeclaration>& out, const QHash<QString, qsizetype>& byClass)
{
    const QStringList sources = {QStringLiteral("date"),    QStringLiteral("text"),   QStringLiteral("trimmed"),  QStringLiteral("empty"),
                                 QStringLiteral("checked"), QStringLiteral("number"), QStringLiteral("condition")};
    for (const QStringList& row : ReadTsvRows(table, 4)) {
        QueryDeclaration& d = owner(out, byClass, table, row);
        // Parameters are accepted only for a window in params mode, so the mode must already have
        // been set by readWindows.
        if (d.mode != QueryMode::Params)
            refuse(table, row, "parameters of a where-mode window");
        const auto source = QueryParameter::Source(word(table, row, row[2], sources, "unknown source"));
        const QString control = cell(row[3]);
        // "empty" is the one source that may go without a control; for the others a "-" in the
        // control cell is refused.
        if (source != QueryParameter::Source::Empty && control.isEmpty())
            refuse(table, row, "a parameter without its control");
        d.parameters.append({row[1], source, control});
    }
}

// Appends the steps in the order of the table's rows, which is the order RunAfterOpenSteps runs
// them in. A sort therefore has to stand before a balance that counts on its row order.
void readSteps(const QString& table, QList<QueryDeclaration>& out, const QHash<QString, qsizetype>& byClass)
{
    for (const QStringList& row : ReadTsvRows(table, 7)) {
        QueryDeclaration& d = owner(out, byClass, table, row);
        QueryAfterOpenStep step;
        step.kind = QueryAfterOpenStep::Kind(
            word(table, row, row[1], {QStringLiteral("translate"), QStringLiteral("sort"), QStringLiteral("balance")}, "unknown step"));
        step.columns = cell(row[2]);
        step.condition = cell(row[3]);
        if (step.columns.isEmpty())
            refuse(table, row, "a step without columns");
        if (step.kind == QueryAfterOpenStep::Kind::Balance) {
            // The running balance takes the first column as its key and the second as its balance
            // without a check of its own, so exactly two must be given here.
            if (list(row[2]).size() != 2)
                refuse(table, row, "a balance's columns are key,balance");
            step.openingType = cell(row[4]);
            // The opening type, formula and arithmetic are read for a balance only; in translate
            // and sort rows these cells are ignored.
            step.terms = terms(table, row, cell(row[5]));
            step.money = word(table, row, row[6], {QStringLiteral("float"), QStringLiteral("money")}, "arithmetic is money or float") == 1;
        }
        d.afterOpen.append(step);
    }
}

// Reads the drills in two passes: the first table sets each window's rule, targets and keys, the
// second adds the type groups. The second checks the rule, so it cannot come first.
void readDrills(const QueryTables& tables, QList<QueryDeclaration>& out, const QHash<QString, qsizetype>& byClass)
{
    const QString& table = tables.drills;
    QSet<QString> drilled;
    for (const QStringList& row : ReadTsvRows(table, 6)) {
        QueryDeclaration& d = owner(out, byClass, table, row);
        if (drilled.contains(d.className))
            refuse(table, row, "a second drill");
        drilled.insert(d.className);
        QueryDrill& drill = d.drill;
        // The 1 keeps the value 0 out of reach of the words: "document" becomes Rule 1 and "query"
        // Rule 5.
        drill.rule = QueryDrill::Rule(1
                                      + word(table, row, row[1],
                                             {QStringLiteral("document"), QStringLiteral("prefix"), QStringLiteral("type"),
                                              QStringLiteral("kind"), QStringLiteral("query")},
                                             "unknown rule"));
        drill.targets = targets(row[2]);
        const bool byTable = drill.rule == QueryDrill::Rule::Type || drill.rule == QueryDrill::Rule::Kind;
        // Refuses both wrong pairings in one test: a type or kind drill that names targets, and
        // any other rule that names none. A "document" row with "-" has byTable false and no
        // targets, so it is refused.
        if (byTable != drill.targets.isEmpty())
            refuse(table, row, byTable ? "a type drill names its windows in its type table" : "a drill without a target");
        for (const auto& [name, field] : pairs(table, row, row[3])) {
            // A query drill may use any names and keeps all its pairs as keys. The other rules
            // know just "number" and "type", each filling its own field.
            if (drill.rule == QueryDrill::Rule::Query)
                drill.keys.append({name, field});
            else if (name == QLatin1String("number"))
                drill.numberField = field;
            else if (name == QLatin1String("type"))
                drill.typeField = field;
            else
                refuse(table, row, "a document drill's keys are number= and type=");
        }
        if (drill.rule == QueryDrill::Rule::Query && (drill.keys.isEmpty() || drill.targets.size() != 1))
            refuse(table, row, "a query drill has one target and its keys");
        drill.copiedEdits = list(row[4]);
        for (const auto& [edit, field] : pairs(table, row, row[5]))
            drill.rowValues.append({edit, field});
    }
    for (const QStringList& row : ReadTsvRows(tables.drillTypes, 3)) {
        QueryDeclaration& d = owner(out, byClass, tables.drillTypes, row);
        if (d.drill.rule != QueryDrill::Rule::Type)
            refuse(tables.drillTypes, row, "types of a window that does not drill by type");
        // Cell 2 holds the type names and cell 1 their targets. A window may have several rows,
        // and targetOfType searches them in table order.
        d.drill.types.append({list(row[2]), targets(row[1])});
    }
}

void readCharts(const QString& table, QList<QueryDeclaration>& out, const QHash<QString, qsizetype>& byClass)
{
    for (const QStringList& row : ReadTsvRows(table, 3)) {
        QueryDeclaration& d = owner(out, byClass, table, row);
        if (cell(row[1]).isEmpty() || cell(row[2]).isEmpty())
            refuse(table, row, "a chart names its label and value columns");
        d.chartX = row[1];
        d.chartY = row[2];
    }
}

// Marked targets are tried first wherever they stand, then the first unmarked one serves as the
// default. With "PD:TfrmCKCheck,TfrmCKAllCheck" the number PD0012 gives TfrmCKCheck and XS0012
// gives TfrmCKAllCheck. Without a default the result is empty. With prefix set, the number's first
// two characters must equal the marker; otherwise the marker may stand anywhere in the number.
QString targetOf(const QList<QueryDrillTarget>& targets, const QString& number, bool prefix)
{
    for (const QueryDrillTarget& target : targets) {
        if (target.marker.isEmpty())
            continue;
        if (prefix ? number.left(2) == target.marker : number.contains(target.marker))
            return target.className;
    }
    for (const QueryDrillTarget& target : targets)
        if (target.marker.isEmpty())
            return target.className;
    return {};
}

} // namespace

QString QueryDrill::targetOfNumber(const QString& number) const
{
    return targetOf(targets, number, rule == Rule::Prefix);
}

// Compares the trimmed type with each name as stored and as translated, since rows may hold
// either. The first group that has the name decides, even if none of its targets fits and the
// result is empty. Markers are looked for anywhere in the number here.
QString QueryDrill::targetOfType(const QString& typeName, const QString& number) const
{
    const QString type = typeName.trimmed();
    for (const QueryDrillType& group : types)
        for (const QString& name : group.names)
            if (type == name || type == Translate(name))
                return targetOf(group.targets, number, false);
    return {};
}

QList<QueryDeclaration> ReadQueryDeclarations(const QueryTables& tables)
{
    QList<QueryDeclaration> out;
    QHash<QString, qsizetype> byClass;
    // Must run first: it fills the list and the index that the readers below look their windows up
    // in.
    readWindows(tables.windows, out, byClass);
    readPanels(tables.panels, out, byClass);
    readParameters(tables.parameters, out, byClass);
    readSteps(tables.steps, out, byClass);
    readDrills(tables, out, byClass);
    readCharts(tables.charts, out, byClass);
    return out;
}

const QList<QueryDeclaration>& QueryDeclarations()
{
    // Reads the tables that a default QueryTables names. If a row is refused, the exception leaves
    // the static unset, and the next call reads the tables again.
    static const QList<QueryDeclaration> declarations = ReadQueryDeclarations({});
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
