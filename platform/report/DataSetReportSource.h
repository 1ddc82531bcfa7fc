#pragma once

#include "platform/dataset/DataSet.h"
#include "platform/report/ReportDataSource.h"

namespace lumora::report {

// A window's dataset as the engine reads it: its visible rows in their current order, with the
// fields' display formats; a field with a display translator (a translated name) gives the text the
// grid shows. The dataset's cursor is not moved.
class DataSetReportSource final : public ReportDataSource {
public:
    explicit DataSetReportSource(const data::DataSet& dataSet)
        : m_dataSet(dataSet)
    {
    }

    QStringList fieldNames() const override { return m_dataSet.fieldNames(); }
    int rowCount() const override { return m_dataSet.recordCount(); }
    QVariant value(int row, const QString& field) const override;
    QString displayFormat(const QString& field) const override;

private:
    const data::DataSet& m_dataSet;
};

} // namespace lumora::report
