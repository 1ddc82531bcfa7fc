#pragma once

#include "framework/export/ExportSource.h"
#include "platform/grid/DataSetModel.h"

#include <functional>

namespace lumora::gridexport {

// What the export reads from one of our grids: the visible columns of its model in display order,
// field kinds from the dataset's field types, and the footer the grid shows. A masked number and a
// field with a display translator (a translated name) export as the text the grid shows.
class GridExportSource final : public ExportSource {
public:
    // Tells whether a row of the model is exported; a grid padded with blank rows for entry leaves
    // them out. The footer stays the grid's.
    using RowFilter = std::function<bool(int modelRow)>;

    // `displayOrder` lists model columns as the view shows them; empty means the model's order.
    // Without a filter every row is exported.
    explicit GridExportSource(const grid::DataSetModel& model, std::vector<int> displayOrder = {}, const RowFilter& exported = {});

    int columnCount() const override { return int(m_modelColumns.size()); }
    ExportColumn column(int index) const override { return m_columns[std::size_t(index)]; }
    int rowCount() const override;
    QVariant value(int row, int column) const override;
    QString displayText(int row, int column) const override;
    bool hasFooter() const override { return m_model.hasFooter(); }

private:
    const grid::DataSetModel& m_model;
    std::vector<int> m_rows; // the model rows exported, in order
    std::vector<int> m_modelColumns;
    std::vector<bool> m_shown; // the value is the shown text
    std::vector<ExportColumn> m_columns;
};

} // namespace lumora::gridexport
