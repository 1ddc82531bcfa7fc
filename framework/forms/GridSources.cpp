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
        const grid::ColumnSpec& columnSpec = model->columns()[logical];
        report::GridColumnInfo info;
        info.field = columnSpec.fieldName;
        info.caption = columnSpec.caption;
        info.visible = columnSpec.visible && !grid.isColumnHidden(logical);
        info.width = info.visible ? grid.columnWidth(logical) : columnSpec.width;
        // The field's own format reaches the printout with the data; a money column without one
        // prints with two decimals, as the grid shows it.
        info.displayFormat = columnSpec.displayFormat.isEmpty() ? model->defaultFormat(logical) : columnSpec.displayFormat;
        info.sum = columnSpec.footer == grid::FooterKind::Sum;
        const data::Field* field = model->dataSet() ? model->dataSet()->findField(columnSpec.fieldName) : nullptr;
        info.numeric = field && (field->type() == data::FieldType::Integer || field->type() == data::FieldType::Double);
        out.push_back(info);
    }
    return out;
}

} // namespace lumora::forms
