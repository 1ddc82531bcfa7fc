#include "framework/export/GridExportSource.h"

#include "platform/core/Currency.h"
#include "platform/dataset/DataSet.h"

#include <cmath>

namespace lumora::gridexport {

namespace {

FieldKind kindOf(const data::Field* field)
{
    if (!field)
        return FieldKind::None;
    switch (field->type()) {
    case data::FieldType::Integer:
        return FieldKind::Integer;
    case data::FieldType::Double:
        return FieldKind::Float;
    case data::FieldType::DateTime:
        return FieldKind::DateTime;
    case data::FieldType::Text:
        return FieldKind::Text;
    case data::FieldType::Blob:
        return FieldKind::Other;
    }
    return FieldKind::Text;
}

// A number shown through a format without digit places ("******") is hidden from the operator, as
// cost prices are without the right to see them: the workbook gets what the grid shows.
bool isMasked(const data::Field* field)
{
    if (!field || (field->type() != data::FieldType::Double && field->type() != data::FieldType::Integer))
        return false;
    const QString format = field->displayFormat();
    return !format.isEmpty() && !format.contains(QLatin1Char('0')) && !format.contains(QLatin1Char('#'));
}

// Dates reach some grids as text: SQLite hands back a date computed by an expression, or kept in a
// text column, as its text. A text column whose every filled value reads as a date holds dates and
// is written as dates, as the other engine's typed dates are.
bool holdsDateTexts(const data::DataSet& dataSet, const data::Field& field, const std::vector<int>& rows)
{
    bool any = false;
    for (const int row : rows) {
        const QString text = dataSet.valueAt(row, field.index()).toString();
        if (text.trimmed().isEmpty())
            continue;
        if (!DateOfText(text).isValid())
            return false;
        any = true;
    }
    return any;
}

// Stored figures have at most six decimals (quantities and costs; money four). An amount computed
// in binary floating point (a price times a quantity summed by the engine) carries residue such as
// 374.93999999999994: it is written as the figure it stands for.
QVariant withoutResidue(const QVariant& value)
{
    if (value.typeId() != QMetaType::Double)
        return value;
    const double d = value.toDouble();
    if (!std::isfinite(d) || std::fabs(d) >= 1e12)
        return value;
    return std::round(d * 1e6) / 1e6;
}

} // namespace

GridExportSource::GridExportSource(const grid::DataSetModel& model, std::vector<int> displayOrder, const RowFilter& exported)
    : m_model(model)
{
    for (int row = 0; row < model.rowCount(); ++row)
        if (!exported || exported(row))
            m_rows.push_back(row);
    if (displayOrder.empty())
        for (int c = 0; c < model.columnCount(); ++c)
            displayOrder.push_back(c);
    const data::DataSet* dataSet = model.dataSet();
    for (const int c : displayOrder) {
        const grid::ColumnSpec& columnSpec = model.columns().at(c);
        if (!columnSpec.visible)
            continue;
        const data::Field* field = dataSet ? dataSet->findField(columnSpec.fieldName) : nullptr;
        ExportColumn column;
        column.fieldName = columnSpec.fieldName;
        // A workbook is read by its one title row: the title without the grid's sort marker, every
        // level of it kept, so that the titles stay apart ("期初|数量", "期末|数量").
        column.caption = model.columnTitle(c);
        column.width = columnSpec.width;
        const bool masked = isMasked(field);
        const bool shown = masked || (field && field->displayTranslator());
        column.kind = shown ? FieldKind::Text : kindOf(field);
        if (column.kind == FieldKind::Text && holdsDateTexts(*dataSet, *field, m_rows))
            column.kind = FieldKind::DateTime;
        if (!shown)
            column.displayFormat = model.shownFormat(c);
        const QVariant alignment = model.index(0, c).isValid() ? model.data(model.index(0, c), Qt::TextAlignmentRole) : QVariant();
        column.alignment = alignment.isValid() ? Qt::Alignment(alignment.toInt()) : Qt::Alignment(Qt::AlignLeft);
        if (model.hasFooter()) {
            const QString footer = model.footerText(c);
            if (!footer.isEmpty())
                column.footerValue = columnSpec.footer == grid::FooterKind::Label || masked ? QVariant(footer)
                                                                                       : QVariant(Currency::fromDouble(dataSet->sum(columnSpec.fieldName)).toDouble());
        }
        m_modelColumns.push_back(c);
        m_shown.push_back(shown);
        m_columns.push_back(column);
    }
}

int GridExportSource::rowCount() const
{
    return int(m_rows.size());
}

QVariant GridExportSource::value(int row, int column) const
{
    const QModelIndex index = m_model.index(m_rows[std::size_t(row)], m_modelColumns[std::size_t(column)]);
    if (m_shown[std::size_t(column)])
        return m_model.data(index, Qt::DisplayRole);
    return withoutResidue(m_model.data(index, Qt::EditRole));
}

QString GridExportSource::displayText(int row, int column) const
{
    return m_model.data(m_model.index(m_rows[std::size_t(row)], m_modelColumns[std::size_t(column)]), Qt::DisplayRole).toString();
}

} // namespace lumora::gridexport
