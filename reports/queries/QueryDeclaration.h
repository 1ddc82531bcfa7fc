#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace lumora::reports {

// One condition control of a declared query window's panel.
struct QueryPanelControl {
    QString name;
    QString hint;
    QString caption;
    int tag = 0;
    int lookupKind = 0;
};

// A pair of a drill's keys: the target's column equals the row's field.
struct QueryDrillKey {
    QString column;
    QString field;
};

struct QueryDrill {
    enum class Rule { None, Document, Query };
    Rule rule = Rule::None;
    QString target;
    QList<QueryDrillKey> keys;
    QStringList copiedEdits;
};

enum class QueryPeriod { ThisMonth, EditsOnly, None };

// A query window as data (reports/queries/*.tsv): what TfrmDeclaredQuery builds and runs.
struct QueryDeclaration {
    QString className;
    QString formName;
    QString caption;
    QString dataNo;
    QString dateField;
    QueryPeriod period = QueryPeriod::None;
    QString fixedCondition;
    QStringList sumFields; // the label column first
    int viewFormType = 0;
    QStringList maskedFields;
    QList<QueryPanelControl> panel;
    QueryDrill drill;
    // A chart window's columns (QueryCharts.tsv): the labels and the values of its bars and
    // slices; both empty for a window without charts.
    QString chartX;
    QString chartY;
};

// Every declared query window, read once from the tables; a table that does not read throws
// std::runtime_error naming the row.
const QList<QueryDeclaration>& QueryDeclarations();
// The declaration of a window class; null for a class not declared.
const QueryDeclaration* FindQueryDeclaration(const QString& className);

} // namespace lumora::reports
