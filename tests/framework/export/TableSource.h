/*
 * Gives export tests a grid held in plain vectors: a test fills columns and rows, and the
 * overrides answer an exporter straight from them. Cells are looked up by row first and then by
 * column, so a row needs a value for each column asked of it.
 */
#pragma once

#include "framework/export/ExportSource.h"

#include <functional>

namespace lumora::gridexport::testing {

// A grid for the tests: columns and rows of stored values; the display text is the value's text
// unless a column gives its own.
struct TableSource : ExportSource {
    std::vector<ExportColumn> columns;
    std::vector<std::vector<QVariant>> rows;
    std::function<QString(int row, int column)> display;
    bool footer = false;

    int columnCount() const override { return int(columns.size()); }
    ExportColumn column(int index) const override { return columns[std::size_t(index)]; }
    int rowCount() const override { return int(rows.size()); }
    QVariant value(int row, int column) const override { return rows[std::size_t(row)][std::size_t(column)]; }
    QString displayText(int row, int column) const override
    {
        // An unset std::function tests false, so a test that sets no display function gets the
        // stored value's own toString() text.
        if (display)
            return display(row, column);
        return value(row, column).toString();
    }
    bool hasFooter() const override { return footer; }
};

inline ExportColumn col(const char* field, const char* caption, FieldKind kind, const char* displayFormat = "",
                        int width = 80, bool visible = true)
{
    ExportColumn c;
    c.fieldName = QString::fromUtf8(field);
    c.caption = QString::fromUtf8(caption);
    c.kind = kind;
    c.displayFormat = QString::fromUtf8(displayFormat);
    c.width = width;
    c.visible = visible;
    return c;
}

} // namespace lumora::gridexport::testing
