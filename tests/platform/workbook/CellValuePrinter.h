#pragma once

#include "platform/workbook/CellValue.h"

#include <ostream>

namespace lumora::workbook {

// Lets failing expectations show a cell value as its type and text.
inline void PrintTo(const CellValue& v, std::ostream* os)
{
    *os << typeName(v.type()) << " '" << v.toString().toStdString() << "'";
}

} // namespace lumora::workbook
