/*
 * Reads dates from database text and serves an item model's rows to the grid export. Export
 * columns and model columns are paired by position, and a negative model column gives an empty
 * cell. The model is held by reference, so it must outlive the source.
 */
#include "framework/export/ExportSource.h"

#include <stdexcept>

namespace lumora::gridexport {

QDateTime DateOfText(const QString& text)
{
    const QString s = text.trimmed();
    // A plain number is no date, though the ISO reader would take "2026" for one.
    if (s.size() < 10 || s[4] != QLatin1Char('-'))
        return {};
    // A date alone, such as 2026-11-02, becomes the start of that day. The patterns below are
    // tried only while no valid date was found.
    QDateTime dt = QDateTime::fromString(s, Qt::ISODateWithMs);
    if (!dt.isValid())
        dt = QDateTime::fromString(s, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!dt.isValid())
        dt = QDateTime::fromString(s, QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    return dt;
}

ItemModelExportSource::ItemModelExportSource(const QAbstractItemModel& model, std::vector<ExportColumn> columns,
                                             std::vector<int> modelColumns)
    : m_model(model), m_columns(std::move(columns)), m_modelColumns(std::move(modelColumns))
{
    if (m_columns.size() != m_modelColumns.size())
        throw std::invalid_argument("every export column needs its model column");
}

int ItemModelExportSource::rowCount() const
{
    return m_model.rowCount();
}

QVariant ItemModelExportSource::value(int row, int column) const
{
    const int c = m_modelColumns[std::size_t(column)];
    return c < 0 ? QVariant() : m_model.data(m_model.index(row, c), Qt::EditRole);
}

QString ItemModelExportSource::displayText(int row, int column) const
{
    const int c = m_modelColumns[std::size_t(column)];
    return c < 0 ? QString() : m_model.data(m_model.index(row, c), Qt::DisplayRole).toString();
}

bool ItemModelExportSource::hasFooter() const
{
    // The visible flag is not consulted, so a footer value on a hidden column counts too.
    for (const ExportColumn& c : m_columns)
        if (!c.footerValue.isNull())
            return true;
    return false;
}

} // namespace lumora::gridexport
