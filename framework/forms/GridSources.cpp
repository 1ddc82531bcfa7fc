#include "framework/forms/GridSources.h"

#include <QHeaderView>

#include "platform/dataset/DataSet.h"
#include "platform/grid/DataGridView.h"

namespace lumora::forms {

namespace {

gridexport::FieldKind kindOf(const data::Field* field)
{
    if (!field)
        return gridexport::FieldKind::None;
    switch (field->type()) {
    case data::FieldType::Integer:
        return gridexport::FieldKind::Integer;
    case data::FieldType::Double:
        return field->isMoney() ? gridexport::FieldKind::Currency : gridexport::FieldKind::Float;
    case data::FieldType::DateTime:
        return gridexport::FieldKind::DateTime;
    case data::FieldType::Blob:
        return gridexport::FieldKind::Other;
    case data::FieldType::Text:
        break;
    }
    return gridexport::FieldKind::Text;
}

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

std::unique_ptr<gridexport::ExportSource> GridExportSource(const grid::DataGridView& grid)
{
    const grid::DataSetModel* model = grid.dataSetModel();
    std::vector<gridexport::ExportColumn> columns;
    std::vector<int> modelColumns;
    if (!model)
        return std::make_unique<gridexport::ItemModelExportSource>(*grid.model(), columns, modelColumns);
    const bool footer = model->hasFooter();
    for (int logical : columnsInViewOrder(grid)) {
        const grid::ColumnSpec& spec = model->columns()[logical];
        gridexport::ExportColumn column;
        column.fieldName = spec.fieldName;
        column.caption = spec.caption;
        column.visible = spec.visible && !grid.isColumnHidden(logical);
        column.width = column.visible ? grid.columnWidth(logical) : spec.width;
        const data::Field* field = model->dataSet() ? model->dataSet()->findField(spec.fieldName) : nullptr;
        column.kind = kindOf(field);
        column.displayFormat = !spec.displayFormat.isEmpty() ? spec.displayFormat : (field ? field->displayFormat() : QString());
        if (footer && spec.footer != grid::FooterKind::None)
            column.footerValue = model->footerText(logical);
        columns.push_back(column);
        modelColumns.push_back(logical);
    }
    return std::make_unique<gridexport::ItemModelExportSource>(*model, std::move(columns), std::move(modelColumns));
}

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

QStringList DataSetReportSource::fieldNames() const
{
    return m_dataSet.fieldNames();
}

int DataSetReportSource::rowCount() const
{
    return m_dataSet.isActive() ? m_dataSet.recordCount() : 0;
}

QVariant DataSetReportSource::value(int row, const QString& field) const
{
    const int index = m_dataSet.fieldIndex(field);
    if (index < 0)
        return {};
    return m_dataSet.valueAt(row, index);
}

QString DataSetReportSource::displayFormat(const QString& field) const
{
    const data::Field* f = m_dataSet.findField(field);
    return f ? f->displayFormat() : QString();
}

} // namespace lumora::forms
