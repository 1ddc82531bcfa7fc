#pragma once

#include <QList>
#include <QString>

#include "platform/db/Connection.h"
#include "platform/grid/DataSetModel.h"

namespace lumora::data {
class DataSet;
}

// The module metadata of the account set: statements (XTSqlData), their grid columns (XTSqlField)
// and what the windows build from them.
namespace lumora::metadata {

// The stored statement of a data number. No row: the information box "该模块没有SQL语句！" and an
// empty text; a text holding more than one statement: "SQL语句只能有一条语句！" and an empty text; a
// database error: "SQL语句存在语法错误！" and an empty text.
QString OpenModuleSql(db::Connection& connection, const QString& dataNo);
// The refusal of a statement text holding more than one statement, untranslated.
inline constexpr const char* kOneStatementOnly = "SQL语句只能有一条语句";

// Opens the column rows of a data number in SerialNo order into the dataset. No rows: the
// information box "该模块没有SQL语句！"; a database error: the error box "SQL语句存在语法错误" (the
// dataset is then closed). Returns whether rows were found.
bool OpenModuleFields(db::Connection& connection, const QString& dataNo, data::DataSet& fields);

// The key column (first row with KeyFlag) of a data number; "该模块的SQL语句没有设置主键!" and an
// empty text when none is marked.
QString GetModuleKeyField(db::Connection& connection, const QString& dataNo);

// One grid column built from the client values of a column row, with its row's SerialNo.
struct ModuleColumn {
    grid::ColumnSpec columnSpec;
    int serialNo = 0;
};

// The grid columns of a data number from its client values: caption translated, width ClientWidth
// (90 below 1, widened to 6 pixels per character of the part after the first "|" of the caption;
// saved when it differs from the design width FieldWidth), read-only ReadFlag, visibility
// ClientVisibleFlag. Empty (after OpenModuleFields' message) when the
// module has no rows.
QList<ModuleColumn> ModuleGridColumns(db::Connection& connection, const QString& dataNo);
// The same from rows already open.
QList<ModuleColumn> ModuleGridColumns(data::DataSet& fields);

// A grid column as the operator arranged it: the SerialNo it was built from (0 for a column not
// built from the metadata) and its current width.
struct ArrangedColumn {
    int serialNo = 0;
    int width = 0;
};

// Stores the operator's column order and widths: the rows of the arranged columns are numbered
// 1..n in the given order with their widths as ClientWidth; rows the grid does not show keep
// their values and follow in their previous order. Captions and visibility are not touched. One
// transaction. Returns, per arranged column, its new SerialNo (0 for a column without a row).
QList<int> SaveGridLayout(db::Connection& connection, const QString& dataNo, const QList<ArrangedColumn>& columns);

// Column settings of the operators (client values).
// Fills empty client values of every module from the design values; set values stay.
void FillClientDefaults(db::Connection& connection);
// The non-fixed columns of a module that allows client settings, in SerialNo order.
void OpenModuleColumns(db::Connection& connection, const QString& dataNo, data::DataSet& columns);
// Writes the changed client values of the columns (CClientName, ClientWidth, ClientVisibleFlag).
void SaveModuleColumns(db::Connection& connection, data::DataSet& columns);
// Client values of one module := its design values.
void RestoreDefaultColumns(db::Connection& connection, const QString& dataNo);

// A grid column of a window's own layout.
grid::ColumnSpec MakeColumn(const QString& fieldName, const QString& caption, int width, bool visible = true, bool readOnly = false);

// A node of the module tree of the column settings.
struct ModuleNode {
    QString ParentName; // the row's DataType
    QString SonName;    // DataNo
    QString Soncaption; // Name, translated
    QList<ModuleNode> children;
};
// The modules that allow client settings: rows of DataType "0" first, under each the rows whose
// DataType is that row's (untranslated) Name, recursively.
QList<ModuleNode> BuildModuleTree(db::Connection& connection);

} // namespace lumora::metadata
