#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>
#include <vector>

#include "framework/session/LoginContext.h"
#include "masterdata/categories/CategoryTree.h"
#include "masterdata/import/ImportSource.h"
#include "platform/db/Connection.h"

// The rules of the base-data import apart from its window: the eight destinations, the fields they
// offer, the mapping of source columns to fields, and the import of the rows.
namespace lumora::masterdata {

// One destination table of the import.
struct ImportDestination {
    QString item;          // the key text of the destination combo ("商品资料")
    QString dataNo;        // the field list ("SQLGoods")
    QString table;         // JBGoods
    QString keyField;      // GoodsNo
    int keyWidth = 6;      // digits of the key serial after the organisation code
    QString nameField;     // the column named in the result lines
    QString codeField;     // the required code field and its caption
    QString codeCaption;
    QString requiredNameField; // the required name field and its caption
    QString requiredNameCaption;
    // A name field whose value is turned into the key of a category, created when missing.
    QString categoryNameField;           // "GoodsTypeName"
    const CategoryTable* category = nullptr; // the category table
    QString categoryKeyColumn;           // the destination column receiving the key ("GoodsTypeNo")
    bool brand = false;       // BrandName looked up into BrandNo (goods)
    bool downLogNo = false;   // DownLogNo raised per row (goods)
    bool isCategory = false;  // the destination is a category tree: ParentNo "0", AutoCode = key
    bool cards = false;       // member cards: defaults filled after the import
};

// The eight destinations, in the order of the destination combo.
const std::vector<ImportDestination>& ImportDestinations();
// The destination of a key text; null when none has it.
const ImportDestination* FindImportDestination(const QString& item);

// A field the destination offers: the stored field name and its caption as the field list holds it
// (Chinese); shown translated.
struct DestinationField {
    QString field;
    QString caption;
};

// The visible fields of a field list (XTSqlField rows of the data number with ClientVisibleFlag set),
// in SerialNo order.
std::vector<DestinationField> DestinationFields(db::Connection& connection, const QString& dataNo);

// One row of the mapping: a source column and the destination field it goes to (empty: not
// imported).
struct FieldPair {
    QString source;
    QString destination;
};

// One mapping row per source column; a column whose name is a field's caption, in Chinese or in
// English (compared trimmed and without regard to case), goes to that field.
std::vector<FieldPair> AutoMapFields(const QStringList& sourceColumns, const std::vector<DestinationField>& fields);

// The pairs whose source and destination are both filled, in mapping order.
std::vector<FieldPair> CollectFieldMap(const std::vector<FieldPair>& mapping);

// The caption given when the field is not mapped; none when it is.
std::optional<QString> CheckFieldPair(const std::vector<FieldPair>& map, const QString& field, const QString& caption);
// The caption of the first required field (code, then name) the mapping lacks; none when both are
// mapped.
std::optional<QString> CheckRequiredFields(const ImportDestination& destination, const std::vector<FieldPair>& map);

// The insert of `rows` rows: the columns by name, one bound value each in every row.
QString BuildInsertSql(const QString& table, const QStringList& columns, int rows = 1);

// What one import did.
struct ImportOutcome {
    bool started = false; // false: nothing mapped, or a required field is missing (nothing written)
    int imported = 0;
    int failed = 0;
};

// Imports the rows of a source table into the destination. Every value is checked against its
// destination column's type and length before anything is written, so that both engines refuse
// the same rows; the reason of each refused row goes to the result lines. `memo` receives every
// line of the result, translated, once the batch of its row is written.
//
// The rows are written in batches of `batchRows`: each batch in one transaction, its keys and
// change counters taken at once, its rows inserted a statement for many. A batch the database
// refuses (a code already there, a category that cannot be made) is undone and written again one
// row at a time, each row with the categories it creates in a transaction of its own: a refused
// row is refused alone, and the stored rows, keys and counters are those of an import row by row.
// Partners whose opening amount starts their balance are written row by row.
class BaseInfoImport {
public:
    static constexpr int kBatchRows = 500;

    BaseInfoImport(db::Connection& connection, const TAccountOptions& options, const ImportDestination& destination,
                   int batchRows = kBatchRows);

    // The message of a missing required field (also given to the memo); empty when the import can
    // start.
    QString checkRequired(const std::vector<FieldPair>& map) const;

    ImportOutcome run(const SourceRows& source, const std::vector<FieldPair>& mapping,
                      const std::function<void(const QString&)>& memo);

    // Fills empty card types, sales types and zero discounts of every card with the defaults.
    static void FixCardDefaults(db::Connection& connection);

private:
    // The rows, batch by batch, with their result lines.
    ImportOutcome ImportRows(const SourceRows& source, const std::vector<FieldPair>& map,
                             const std::function<void(const QString&)>& memo);

    db::Connection& m_connection;
    TAccountOptions m_options;
    const ImportDestination& m_destination;
    int m_batchRows;
};

} // namespace lumora::masterdata
