#pragma once

#include "platform/workbook/CellValue.h"

#include <QString>

namespace lumora::workbook {

// Spreadsheet number format codes ("#,##0.00", "0.00%", "yyyy-mm-dd hh:mm:ss", "@").
namespace NumberFormat {

// Whether the code shows its number as a date or a time (it holds d, m, y, h or s outside quoted
// text, escapes and bracketed colours or locales).
bool isDateFormat(const QString& code);

// The code of a built-in format number of the Open XML workbook format (0-49); empty when unknown.
QString builtinCode(int id);

// The text a spreadsheet shows for the value under the code; used by the HTML and RTF writers.
// Covers sections (positive;negative;zero;text), digit placeholders 0 # ?, thousands separators,
// percent, quoted and escaped literals, and the date and time tokens.
QString render(const CellValue& value, const QString& code);

} // namespace NumberFormat

} // namespace lumora::workbook
