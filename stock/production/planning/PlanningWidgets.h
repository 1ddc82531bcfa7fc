#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include <exception>

class QLayout;
class QLineEdit;
class QPushButton;
class QWidget;

namespace lumora::data {
class DataSet;
}
namespace lumora::grid {
class DataGridView;
}

// What the planning windows build their grids and bars from.
namespace lumora::stock::production::planning {

// A column of a planning grid: its field, its Chinese caption, its width, whether it takes input.
struct Column {
    const char* field;
    const char* caption;
    int width;
    bool editable;
};

// A grid over the dataset with its columns in the operator's language; only the editable ones take
// input, the tick column "btSelect" by its check box.
grid::DataGridView* makeGrid(QWidget* parent, const char* name, data::DataSet& dataSet, const QList<Column>& columns);
// The columns of the sales-order lines a planning wizard picks from, its tick column first.
QList<Column> SalesOrderLineColumns();

// A named button, and a labelled named edit, added to the layout.
QPushButton* makeButton(QWidget* parent, QLayout* layout, const char* name, const char* caption);
QLineEdit* makeEdit(QWidget* parent, QLayout* layout, const char* name, const char* caption);

// Writes the value into the field of every row, the cursor kept where it was.
void setEveryRow(data::DataSet& dataSet, const QString& field, const QVariant& value);
// Whether the current row's tick column "btSelect" is ticked.
bool ticked(const data::DataSet& dataSet);
// The sentence to show for a failed step: a refusal translated, a database error's text.
QString failureText(const std::exception& error);

} // namespace lumora::stock::production::planning
