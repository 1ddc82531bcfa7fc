#pragma once

#include "platform/report/ReportExpression.h"

namespace lumora::reports {

// The registry print templates are evaluated with: the engine's standard functions plus the
// amounts in words of the system — "ChangeToCh"(amount), "ChangeToEn"(amount, unit, sub-unit) and
// "DToCC"(amount), the Chinese capital form.
report::ReportFunctionRegistry SystemReportFunctions();

} // namespace lumora::reports
