/*
 * Finds report fields by name without regard to case, and keeps rows in memory for data that has
 * no dataset. Values and formats are stored by field position, which indexOf() gets from the name.
 */
#include "platform/report/ReportDataSource.h"

namespace lumora::report {

// Gives the name in the source's own spelling, or an empty string when there is none.
QString ReportDataSource::resolveField(const QString& field) const
{
    const QStringList names = fieldNames();
    for (const QString& name : names) {
        if (name.compare(field, Qt::CaseInsensitive) == 0)
            return name;
    }
    return {};
}

int MemoryDataSource::indexOf(const QString& field) const
{
    for (int i = 0; i < m_fields.size(); ++i) {
        if (m_fields.at(i).compare(field, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

void MemoryDataSource::setDisplayFormat(const QString& field, const QString& format)
{
    const int index = indexOf(field);
    if (index < 0)
        return;
    // The format list grows only when a format is first set; until then displayFormat() reads past
    // its end as empty.
    while (m_formats.size() < m_fields.size())
        m_formats << QString();
    m_formats[index] = format;
}

// Short rows are filled with invalid values to one per field.
void MemoryDataSource::appendRow(const QVariantList& values)
{
    QVariantList row = values;
    while (row.size() < m_fields.size())
        row << QVariant();
    m_rows.push_back(row);
}

QVariant MemoryDataSource::value(int row, const QString& field) const
{
    const int index = indexOf(field);
    if (index < 0 || row < 0 || row >= rowCount())
        return {};
    return m_rows[size_t(row)].value(index);
}

QString MemoryDataSource::displayFormat(const QString& field) const
{
    const int index = indexOf(field);
    return index < 0 ? QString() : m_formats.value(index);
}

} // namespace lumora::report
