#pragma once

#include <memory>
#include <vector>

#include "platform/report/DefaultTemplate.h"

namespace lumora::grid {
class DataGridView;
}

namespace lumora::forms {

// The grid's columns as a default print template lays them out, in the operator's order.
std::vector<report::GridColumnInfo> GridPrintColumns(const grid::DataGridView& grid);

} // namespace lumora::forms
