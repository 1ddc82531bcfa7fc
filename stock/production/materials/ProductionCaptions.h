#pragma once

#include <QString>

namespace lumora::stock {
class TfrmStockDocument;
}

namespace lumora::stock::production {

// The common edits of a production document: the department is the producing one ("部门车间") and
// the person its own (employeeCaption), looked up among the employees.
void RecaptionProductionEdits(TfrmStockDocument& window, const QString& employeeCaption);

} // namespace lumora::stock::production
