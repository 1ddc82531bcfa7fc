#include "platform/report/DataSetReportSource.h"

namespace lumora::report {

QVariant DataSetReportSource::value(int row, const QString& field) const
{
    const data::Field* f = m_dataSet.findField(field);
    if (!f || row < 0 || row >= m_dataSet.recordCount())
        return {};
    return m_dataSet.valueAt(row, f->index());
}

QString DataSetReportSource::displayFormat(const QString& field) const
{
    const data::Field* f = m_dataSet.findField(field);
    return f ? f->displayFormat() : QString();
}

} // namespace lumora::report
