#pragma once

#include <QString>

#include "documents/kind/DocumentType.h"
#include "platform/dataset/DataSet.h"

namespace lumora::db {
class Connection;
}

namespace lumora::documents {

// The first value of `rows` (every row in view) naming a master record that does not exist, through
// the foreign keys of `table` to a master (goods, warehouse, account, partner ...): "【" + caption +
// "】" + "不存在" + "！", translated, focusing `control`; an empty validation when every key is known.
// Null values and keys to other documents are left alone. One query per column, for its distinct
// values, so that a document of many lines is looked up at the cost of a few.
DocumentValidation CheckMasterKeys(db::Connection& connection, const QString& table, const data::DataSet& rows,
                                   const QString& control = {});

// The caption a message names a master-key column by (untranslated), empty for a column that names
// no master record.
QString MasterKeyCaption(const QString& column);

} // namespace lumora::documents
