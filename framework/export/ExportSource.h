#pragma once

#include "platform/workbook/Workbook.h"

#include <QAbstractItemModel>
#include <QColor>
#include <QDateTime>
#include <QString>
#include <QVariant>

#include <vector>

namespace lumora::gridexport {

// The field type of a grid column, as far as the export treats types differently.
enum class FieldKind {
    None,     // a column without field: no value is written
    Text,     // the display text is written
    Integer,
    Float,
    Bcd,
    FmtBcd,   // written as a floating-point number
    Currency, // number format "#,##0.00" unless the column has a display format
    Date,
    Time,
    DateTime,
    Boolean,  // the display text is written, without number format
    Other
};

// A date, or a date with a time of day, written as text the way the databases hand it back
// ("2026-11-02", "2026-11-02 08:30:00", "2026-11-02T08:30:00.000"); invalid for any other text.
QDateTime DateOfText(const QString& text);

// One grid column as the export sees it.
struct ExportColumn {
    QString fieldName;
    QString caption;
    int width = 64; // pixels
    bool visible = true;
    FieldKind kind = FieldKind::Text;
    QString displayFormat; // the grid's display format ("#,##0.00", "yyyy-mm-dd hh:nn:ss"), may be empty
    Qt::Alignment alignment = Qt::AlignLeft;
    Qt::Alignment titleAlignment = Qt::AlignLeft;
    workbook::Font font;
    QColor color; // fill of the data cells; invalid: none
    workbook::Font titleFont;
    QColor titleColor;
    QVariant footerValue; // the footer cell's value (a sum, a count, a caption such as "合计"); null: none
};

// What the grid export reads from a grid: its columns in display order, and per record the stored
// value and the display text of each column. Rows are read by index; the grid's own position is
// not moved.
class ExportSource {
public:
    virtual ~ExportSource() = default;
    virtual int columnCount() const = 0;
    virtual ExportColumn column(int index) const = 0;
    virtual int rowCount() const = 0;
    virtual QVariant value(int row, int column) const = 0;
    virtual QString displayText(int row, int column) const = 0;
    // Whether the grid shows a footer row (its values are the columns' footerValue).
    virtual bool hasFooter() const { return false; }
};

// An export source over any item model: column i of the list reads model column `modelColumns[i]`
// (stored value from the edit role, display text from the display role).
class ItemModelExportSource : public ExportSource {
public:
    ItemModelExportSource(const QAbstractItemModel& model, std::vector<ExportColumn> columns,
                          std::vector<int> modelColumns);

    int columnCount() const override { return int(m_columns.size()); }
    ExportColumn column(int index) const override { return m_columns[std::size_t(index)]; }
    int rowCount() const override;
    QVariant value(int row, int column) const override;
    QString displayText(int row, int column) const override;
    bool hasFooter() const override;

private:
    const QAbstractItemModel& m_model;
    std::vector<ExportColumn> m_columns;
    std::vector<int> m_modelColumns;
};

} // namespace lumora::gridexport
