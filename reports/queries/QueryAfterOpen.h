#pragma once

#include <QList>

#include "reports/queries/QueryDeclaration.h"

namespace lumora::data {
class DataSet;
}

namespace lumora::reports {

// Runs a declaration's after-open steps on the rows, in order. The balances change the rows shown
// only; nothing is written back. The cursor ends on the first row.
void RunAfterOpenSteps(data::DataSet& rows, const QList<QueryAfterOpenStep>& steps);

} // namespace lumora::reports
