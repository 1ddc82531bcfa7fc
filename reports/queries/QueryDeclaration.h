#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace lumora::reports {

// One condition control of a declared query window's panel.
struct QueryPanelControl {
    // Types: a drop-down of the document-type names, shown translated, compared as stored.
    // Month: a month picker ("yyyy-MM") set to the server's day, read by the parameters only.
    enum class Kind { Edit, Check, Hidden, Types, Month };
    QString name;
    Kind kind = Kind::Edit;
    QString hint;
    QString caption; // also the condition's name in the explanation
    int tag = 0;
    int lookupKind = 0;
    QString label; // shown beside the control when it differs from the caption
};

// A named parameter of a params-mode statement and where its value comes from.
struct QueryParameter {
    enum class Source {
        Date,      // the edit's text read as a day (a month picker: its day), bound as "yyyy-MM-dd" (Null when it is not one)
        Text,      // the edit's text as typed
        Trimmed,   // the edit's text without leading and trailing blanks
        Empty,     // the empty text, always
        Checked,   // "1" when the check box is ticked, else "0"
        Number,    // the edit's trimmed text as a number; Null when empty, refused naming its caption when not a number
        Condition, // the first value of the panel's condition row on the column named in control
    };
    QString name;
    Source source = Source::Text;
    QString control;
};

// A step run on the rows after every open of the result, in the declared order.
struct QueryAfterOpenStep {
    enum class Kind {
        Translate, // the columns' values shown in the screen's language, on the rows matching condition only when given
        Sort,      // the rows in a fixed order ("F1 ASC,F2 DESC")
        Balance,   // a running balance per key (below)
    };
    Kind kind = Kind::Translate;
    QString columns;   // translate: the columns; sort: the order; balance: "key column,balance column"
    QString condition; // translate: the rows translated ("GoodsNo<>null"), empty for all
    // Balance: a row whose key differs from the row before, or whose type is the opening type (in
    // the screen's language), keeps its balance column and starts the balance from it; every other
    // row's balance column becomes the balance plus its formula's terms.
    QString openingType;
    QList<QPair<int, QString>> terms; // sign (+1 or -1) and column
    bool money = true;                // four decimals, else floating point
};

// Where a drill goes: the class, or, with a marker, the class for a number holding the marker
// (document and type rules) or starting with it (prefix rule).
struct QueryDrillTarget {
    QString marker;
    QString className;
};

// The document window of one group of type names.
struct QueryDrillType {
    QStringList names;
    QList<QueryDrillTarget> targets;
};

// A pair of a drill's keys: the target's column equals the row's field.
struct QueryDrillKey {
    QString column;
    QString field;
};

// A target edit and the row's field it receives (empty: the edit is emptied).
struct QueryDrillRowValue {
    QString edit;
    QString field;
};

struct QueryDrill {
    enum class Rule {
        None,
        Document, // the document window of the row's number
        Prefix,   // the window of the number's first two characters
        Type,     // the window of the row's type name, from the window's own type table
        Kind,     // the window of the row's document-type name (the all-documents names)
        Query,    // the target query window runs this window's condition and the row's keys
    };
    Rule rule = Rule::None;
    QList<QueryDrillTarget> targets;
    QString numberField = QStringLiteral("OrderNo");
    QString typeField = QStringLiteral("Type");
    QList<QueryDrillType> types;
    QList<QueryDrillKey> keys;
    // The panel edits whose text the target receives in its edit of the same name, or, written
    // "target=source", in an edit of another name.
    QStringList copiedEdits;
    QList<QueryDrillRowValue> rowValues;

    // The query target, or the document window of a number (document and prefix rules); empty
    // when none applies.
    QString targetOfNumber(const QString& number) const;
    // The type rule's window of a type name (trimmed; the Chinese name or its translation) and number.
    QString targetOfType(const QString& typeName, const QString& number) const;
};

// The first period: this month in the date edits, the condition and the explanation; in the date
// edits only; in the date edits and the explanation (a params window whose statement takes the
// dates); none.
enum class QueryPeriod { ThisMonth, EditsOnly, EditsExplained, None };
enum class QueryMode { Where, Params };
// The message of a params-mode query whose date edit does not hold a day: none checked, each end
// named ("请选择【开始日期】"), or one message for both.
enum class QueryDateMessage { None, EachEnd, BothEnds };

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
    QueryMode mode = QueryMode::Where;
    QueryDateMessage dateMessage = QueryDateMessage::None;
    QStringList hiddenButtons;
    bool sortByTitles = true;
    QList<QueryPanelControl> panel;
    QList<QueryParameter> parameters;
    QList<QueryAfterOpenStep> afterOpen;
    QueryDrill drill;
    // A chart window's columns (QueryCharts.tsv): the labels and the values of its bars and
    // slices; both empty for a window without charts.
    QString chartX;
    QString chartY;
};

// The tables a set of declarations is read from.
struct QueryTables {
    QString windows = QStringLiteral(":/reports/queries/QueryWindows.tsv");
    QString panels = QStringLiteral(":/reports/queries/QueryPanels.tsv");
    QString parameters = QStringLiteral(":/reports/queries/QueryParameters.tsv");
    QString steps = QStringLiteral(":/reports/queries/QuerySteps.tsv");
    QString drills = QStringLiteral(":/reports/queries/QueryDrills.tsv");
    QString drillTypes = QStringLiteral(":/reports/queries/QueryDrillTypes.tsv");
    QString charts = QStringLiteral(":/reports/queries/QueryCharts.tsv");
};

// The declarations of a set of tables; a table that does not read throws std::runtime_error
// naming the row.
QList<QueryDeclaration> ReadQueryDeclarations(const QueryTables& tables);
// Every declared query window, read once from the program's tables.
const QList<QueryDeclaration>& QueryDeclarations();
// The declaration of a window class; null for a class not declared.
const QueryDeclaration* FindQueryDeclaration(const QString& className);

} // namespace lumora::reports
