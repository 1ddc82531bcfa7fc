#include "framework/forms/GridSources.h"

#include <QHeaderView>

#include "platform/grid/DataGridView.h"

namespace lumora::forms {

namespace {

// Model columns in the order the header shows them.
std::vector<int> columnsInViewOrder(const grid::DataGridView& grid)
{
    std::vector<int> out;
    const QHeaderView* header = grid.horizontalHeader();
    for (int visual = 0; visual < header->count(); ++visual)
        out.push_back(header->logicalIndex(visual));
    return out;
}

} // namespace

std::vector<report::GridColumnInfo> GridPrintColumns(const grid::DataGridView& grid)
{
    std::vector<report::GridColumnInfo> out;
    const grid::DataSetModel* model = grid.dataSetModel();
    if (!model)
        return out;
    for (int logical : columnsInViewOrder(grid)) {
        const grid::ColumnSpec& spec = model->columns()[logical];
        report::GridColumnInfo info;
        info.field = spec.fieldName;
        info.caption = spec.caption;
        info.visible = spec.visible && !grid.isColumnHidden(logical);
        info.width = info.visible ? grid.columnWidth(logical) : spec.width;
        info.displayFormat = spec.displayFormat;
        info.sum = spec.footer == grid::FooterKind::Sum;
        out.push_back(info);
    }
    return out;
}

} // namespace lumora::forms
