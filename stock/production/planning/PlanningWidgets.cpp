/*
 * Builds the grids, buttons and edits that planning windows are put together from, with the row
 * helpers that go with them. makeGrid lays a model over the caller's dataset and gives the column
 * btSelect a delegate that writes 1 or 0 through that model. setEveryRow and ticked reach the same
 * field straight in the dataset, so ticks set by hand and by code are read alike. failureText
 * turns a caught exception into the sentence to show.
 */
#include "stock/production/planning/PlanningWidgets.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyledItemDelegate>

#include "documents/state/DocumentState.h"
#include "framework/dbhelpers/DbHelpers.h"
#include "framework/translation/Translate.h"
#include "platform/grid/DataGridView.h"
#include "platform/grid/DataSetModel.h"

namespace lumora::stock::production::planning {

namespace {

// The tick column "btSelect": a check box, ticked while the value is not 0, that one click on its
// cell (or the space key) ticks or clears; it takes no typed input.
class TickDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget* createEditor(QWidget*, const QStyleOptionViewItem&, const QModelIndex&) const override { return nullptr; }

    // Flips the value itself instead of opening an editor: 0 becomes 1, and 1 or another non-zero
    // value becomes 0. Returning true tells the view that the event is used up. A double click
    // flips once, since Qt sends its second press as another event type.
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem&, const QModelIndex& index) override
    {
        if (!(index.flags() & Qt::ItemIsEditable))
            return false;
        const bool click = event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
        const bool space = event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space;
        if (!click && !space)
            return false;
        model->setData(index, index.data(Qt::EditRole).toInt() != 0 ? 0 : 1, Qt::EditRole);
        return true;
    }

protected:
    // The base call fills the option from the model, the value's text included, so the check state
    // and the empty text must be set after it. Otherwise the cell would show the number beside its
    // box.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        option->features |= QStyleOptionViewItem::HasCheckIndicator;
        option->checkState = index.data(Qt::EditRole).toInt() != 0 ? Qt::Checked : Qt::Unchecked;
        option->text.clear();
    }
};

} // namespace

// A grid over the dataset with its columns in the operator's language; only the editable ones take
// input, the tick column "btSelect" by its check box.
grid::DataGridView* makeGrid(QWidget* parent, const char* name, data::DataSet& dataSet, const QList<Column>& columns)
{
    auto* model = new grid::DataSetModel(&dataSet, parent);
    QList<grid::ColumnSpec> gridColumns;
    for (const Column& column : columns) {
        grid::ColumnSpec shown;
        shown.fieldName = QLatin1String(column.field);
        shown.caption = Translate(QString::fromUtf8(column.caption));
        shown.width = column.width;
        shown.readOnly = !column.editable;
        gridColumns.append(shown);
    }
    model->setColumns(gridColumns);
    auto* view = new grid::DataGridView(parent);
    view->setObjectName(QLatin1String(name));
    view->setDataSetModel(model);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    // A grid without btSelect gives a negative index and keeps the default delegate for its
    // columns.
    const int tick = model->columnOfField(QStringLiteral("btSelect"));
    if (tick >= 0)
        view->setItemDelegateForColumn(tick, new TickDelegate(view));
    return view;
}

QPushButton* makeButton(QWidget* parent, QLayout* layout, const char* name, const char* caption)
{
    auto* button = new QPushButton(QString::fromUtf8(caption), parent);
    button->setObjectName(QLatin1String(name));
    layout->addWidget(button);
    return button;
}

QLineEdit* makeEdit(QWidget* parent, QLayout* layout, const char* name, const char* caption)
{
    layout->addWidget(new QLabel(QString::fromUtf8(caption), parent));
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    layout->addWidget(edit);
    return edit;
}

void setEveryRow(data::DataSet& dataSet, const QString& field, const QVariant& value)
{
    if (!dataSet.isActive())
        return;
    // Kept because the loop leaves the cursor behind the last row, while the operator's current
    // row should stay current.
    const data::DataSet::Bookmark here = dataSet.bookmark();
    for (dataSet.first(); !dataSet.eof(); dataSet.next()) {
        dataSet.edit();
        dataSet.setValue(field, value);
        dataSet.post();
    }
    dataSet.gotoBookmark(here);
}

bool ticked(const data::DataSet& dataSet)
{
    return dataSet.value(QStringLiteral("btSelect")).toInt() != 0;
}

QString failureText(const std::exception& error)
{
    // The particular types are tried before what(). A pointer cast gives null for another type
    // instead of throwing, so the next test is reached.
    if (const auto* refused = dynamic_cast<const documents::DocumentRefused*>(&error))
        return Translate(refused->text());
    if (const auto* failure = dynamic_cast<const db::DbException*>(&error))
        return failure->errorText();
    return QString::fromUtf8(error.what());
}

QList<Column> SalesOrderLineColumns()
{
    return {{"btSelect", "选择", 40, true},         {"OrderDate", "开单日期", 90, false}, {"DeliveryDate", "送货日期", 90, false},
            {"OrderNo", "单据编号", 110, false},    {"GoodsCode", "商品编号", 90, false}, {"GoodsName", "商品名称", 140, false},
            {"Model", "规格", 70, false},           {"BaseUnit", "单位", 50, false},      {"Quantity", "订货量", 70, false}};
}

} // namespace lumora::stock::production::planning
