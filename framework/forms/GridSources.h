#pragma once

#include <memory>
#include <vector>

#include "framework/export/ExportSource.h"
#include "platform/report/DefaultTemplate.h"
#include "platform/report/ReportDataSource.h"

namespace lumora::data {
class DataSet;
}
namespace lumora::grid {
class DataGridView;
}

namespace lumora::forms {

// The grid as the export reads it: its columns in the order the operator arranged them, with their
// captions, widths, visibility, kinds and footer cells.
std::unique_ptr<gridexport::ExportSource> GridExportSource(const grid::DataGridView& grid);

// The grid's columns as a default print template lays them out, in the operator's order.
std::vector<report::GridColumnInfo> GridPrintColumns(const grid::DataGridView& grid);

// The visible rows of a dataset as the report engine reads them.
class DataSetReportSource final : public report::ReportDataSource {
public:
    explicit DataSetReportSource(const data::DataSet& dataSet) : m_dataSet(dataSet) {}
    QStringList fieldNames() const override;
    int rowCount() const override;
    QVariant value(int row, const QString& field) const override;
    QString displayFormat(const QString& field) const override;

private:
    const data::DataSet& m_dataSet;
};

} // namespace lumora::forms
