/*
 * Answers the report engine's reads by row number straight from the dataset, held by reference, so
 * the dataset must outlive this source.
 */
#include "platform/report/DataSetReportSource.h"

namespace lumora::report {

QVariant DataSetReportSource::value(int row, const QString& field) const
{
    const data::Field* f = m_dataSet.findField(field);
    if (!f || row < 0 || row >= m_dataSet.recordCount())
        return {};
    // A null stays null even with a translator; an unknown field or row outside the range gives an
    // invalid value.
    const QVariant value = m_dataSet.valueAt(row, f->index());
    if (f->displayTranslator() && !value.isNull())
        return m_dataSet.displayTextAt(row, f->index());
    return value;
}

QString DataSetReportSource::displayFormat(const QString& field) const
{
    const data::Field* f = m_dataSet.findField(field);
    // A shown text comes formatted.
    return f && !f->displayTranslator() ? f->displayFormat() : QString();
}

} // namespace lumora::report
