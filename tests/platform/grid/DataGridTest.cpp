#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>

#include "platform/grid/DataGridView.h"
#include "platform/grid/DataSetModel.h"
#include "platform/grid/FieldBinder.h"

using namespace lumora;
using namespace lumora::grid;
using data::DataSet;
using data::FieldType;

namespace {

// Document lines shown in a grid: label column, a hidden key, quantities and money with footers.
class GridFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        lines.openLocal({{QStringLiteral("GoodsName"), FieldType::Text},
                         {QStringLiteral("GoodsNo"), FieldType::Text},
                         {QStringLiteral("Quantity"), FieldType::Integer},
                         {QStringLiteral("Amount"), FieldType::Double},
                         {QStringLiteral("Memo"), FieldType::Text}});
        const struct {
            const char* name;
            int qty;
            double amount;
        } rows[] = {{"b-bolt", 2, 1.00005}, {"a-nut", 5, 2.5}, {"c-screw", 1, 10}, {"a-nut", 3, 0.25}};
        for (const auto& r : rows) {
            lines.append();
            lines.setValue(QStringLiteral("GoodsName"), QString::fromUtf8(r.name));
            lines.setValue(QStringLiteral("GoodsNo"), QString::fromUtf8(r.name).left(1));
            lines.setValue(QStringLiteral("Quantity"), r.qty);
            lines.setValue(QStringLiteral("Amount"), r.amount);
            lines.post();
        }
        lines.first();
        model = std::make_unique<DataSetModel>(&lines);
        model->setColumns({{QStringLiteral("GoodsName"), QStringLiteral("商品"), 120, true, {}, FooterKind::Label},
                           {QStringLiteral("GoodsNo"), QStringLiteral("编号"), 60, false, {}, FooterKind::None},
                           {QStringLiteral("Quantity"), QStringLiteral("数量"), 70, true, {}, FooterKind::Sum},
                           {QStringLiteral("Amount"), QStringLiteral("金额"), 80, true, QStringLiteral("#,##0.00"), FooterKind::Sum, true},
                           {QStringLiteral("Memo"), QStringLiteral("备注"), 300, true, {}, FooterKind::Count}});
        model->setFooterLabel(QStringLiteral("合计"));
    }

    DataSet lines;
    std::unique_ptr<DataSetModel> model;
};

TEST_F(GridFixture, FooterShowsLabelSumsAndCountOverVisibleRows)
{
    EXPECT_EQ(model->footerText(0), QStringLiteral("合计"));
    EXPECT_EQ(model->footerText(1), QString());
    EXPECT_EQ(model->footerText(2), QStringLiteral("11"));
    EXPECT_EQ(model->footerText(3), QStringLiteral("13.75")); // 13.75005 rounded to 4 decimals, shown with 2
    EXPECT_EQ(model->footerText(4), QStringLiteral("4"));

    lines.setFilter(QStringLiteral("GoodsNo='a'"));
    EXPECT_EQ(model->rowCount(), 2);
    EXPECT_EQ(model->footerText(2), QStringLiteral("8"));
    EXPECT_EQ(model->footerText(4), QStringLiteral("2"));

    // A write through the grid changes the sum and runs the field's change handler.
    int handled = 0;
    lines.field(QStringLiteral("Quantity")).setOnChange([&](data::Field&) { ++handled; });
    EXPECT_TRUE(model->setData(model->index(1, 2), 10, Qt::EditRole));
    EXPECT_EQ(handled, 1);
    EXPECT_EQ(model->footerText(2), QStringLiteral("15"));
    EXPECT_EQ(model->data(model->index(1, 2), Qt::DisplayRole).toString(), QStringLiteral("10"));
    EXPECT_EQ(model->data(model->index(0, 3), Qt::DisplayRole).toString(), QStringLiteral("2.50"));

    // Read-only columns and a read-only grid refuse edits.
    EXPECT_FALSE(model->flags(model->index(0, 3)) & Qt::ItemIsEditable);
    EXPECT_FALSE(model->setData(model->index(0, 3), 1.0, Qt::EditRole));
    model->setReadOnly(true);
    EXPECT_FALSE(model->flags(model->index(0, 2)) & Qt::ItemIsEditable);
    EXPECT_EQ(model->headerData(1, Qt::Vertical, Qt::DisplayRole).toInt(), 2);
}

TEST_F(GridFixture, TitleClicksSortTheDatasetInMarkingOrder)
{
    model->clickSortColumn(0, false);
    EXPECT_EQ(lines.sort(), QStringLiteral("GoodsName ASC"));
    model->clickSortColumn(3, true);
    EXPECT_EQ(lines.sort(), QStringLiteral("GoodsName ASC,Amount ASC"));
    model->clickSortColumn(3, true);
    EXPECT_EQ(lines.sort(), QStringLiteral("GoodsName ASC,Amount DESC"));
    EXPECT_EQ(model->data(model->index(0, 3), Qt::DisplayRole).toString(), QStringLiteral("2.50"));
    EXPECT_EQ(model->data(model->index(1, 3), Qt::DisplayRole).toString(), QStringLiteral("0.25"));
    EXPECT_TRUE(model->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString().startsWith(QStringLiteral("商品 \u25B2")));
    EXPECT_TRUE(model->headerData(3, Qt::Horizontal, Qt::DisplayRole).toString().startsWith(QStringLiteral("金额 \u25BC")));

    model->clickSortColumn(0, false); // the only marker now, order toggled
    EXPECT_EQ(lines.sort(), QStringLiteral("GoodsName DESC"));
    EXPECT_EQ(model->data(model->index(0, 0), Qt::DisplayRole).toString(), QStringLiteral("c-screw"));

    model->setSortEnabled(false);
    model->clickSortColumn(2, false);
    EXPECT_EQ(lines.sort(), QStringLiteral("GoodsName DESC"));
    model->clearSort();
    EXPECT_TRUE(lines.sort().isEmpty());
    EXPECT_EQ(model->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("商品"));
}

TEST_F(GridFixture, ViewKeepsCursorSelectionFrozenColumnsAndFooter)
{
    DataGridView view;
    view.resize(400, 300);
    view.setDataSetModel(model.get());
    view.setFrozenColumns(2);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));

    // Cursor in step both ways.
    lines.setRecNo(2);
    EXPECT_EQ(view.currentIndex().row(), 2);
    view.setCurrentIndex(model->index(1, 0));
    EXPECT_EQ(lines.recNo(), 1);

    // Hidden column, frozen columns: the overlay shows the first two columns (one hidden).
    EXPECT_TRUE(view.isColumnHidden(1));
    QTableView* frozen = view.frozenView();
    ASSERT_NE(frozen, nullptr);
    EXPECT_TRUE(frozen->isVisible());
    EXPECT_FALSE(frozen->isColumnHidden(0));
    EXPECT_TRUE(frozen->isColumnHidden(1));
    EXPECT_TRUE(frozen->isColumnHidden(2));
    EXPECT_EQ(frozen->width(), 120);
    const int frozenX = frozen->x();
    view.horizontalScrollBar()->setValue(view.horizontalScrollBar()->maximum());
    QCoreApplication::processEvents();
    EXPECT_GT(view.horizontalScrollBar()->value(), 0);
    EXPECT_EQ(frozen->x(), frozenX);
    EXPECT_EQ(frozen->columnWidth(0), view.columnWidth(0));

    // Multi-selection comes back in list order, whatever the click order.
    view.selectionModel()->clearSelection();
    for (int row : {3, 0, 2})
        view.selectionModel()->select(model->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    EXPECT_EQ(view.selectedRowsInListOrder(), (QList<int>{0, 2, 3}));
    EXPECT_EQ(view.selectedBookmarks(), (QList<DataSet::Bookmark>{lines.bookmarkAt(0), lines.bookmarkAt(2), lines.bookmarkAt(3)}));

    // Footer under the rows, with the model's texts.
    ASSERT_TRUE(view.footerBar()->isVisible());
    EXPECT_GE(view.footerBar()->y(), view.viewport()->geometry().bottom());
    EXPECT_EQ(view.footerBar()->cellText(2), QStringLiteral("11"));
    view.setFooterVisible(false);
    EXPECT_FALSE(view.footerBar()->isVisible());

    // A title click sorts; the cursor row follows the dataset.
    view.horizontalHeader()->sectionClicked(2);
    EXPECT_EQ(lines.sort(), QStringLiteral("Quantity ASC"));
    EXPECT_EQ(view.currentIndex().row(), lines.recNo());
}

TEST_F(GridFixture, BinderShowsTheCurrentRowAndWritesChanges)
{
    lines.close();
    lines.openLocal({{QStringLiteral("ClientName"), FieldType::Text},
                     {QStringLiteral("StoreNo"), FieldType::Text},
                     {QStringLiteral("OrderDate"), FieldType::DateTime},
                     {QStringLiteral("SettleFlag"), FieldType::Integer},
                     {QStringLiteral("Memo"), FieldType::Text},
                     {QStringLiteral("Amount"), FieldType::Double}});
    for (const char* client : {"c1", "c2"}) {
        lines.append();
        lines.setValue(QStringLiteral("ClientName"), QLatin1String(client));
        lines.setValue(QStringLiteral("OrderDate"), QStringLiteral("2024-03-04"));
        lines.post();
    }
    lines.first();

    QWidget panel;
    auto* name = new QLineEdit(&panel);
    auto* store = new QComboBox(&panel);
    store->addItem(QStringLiteral("总仓"), QStringLiteral("S01"));
    store->addItem(QStringLiteral("分仓"), QStringLiteral("S02"));
    auto* date = new QDateEdit(&panel);
    auto* settle = new QCheckBox(&panel);
    auto* memo = new QPlainTextEdit(&panel);
    auto* amount = new QLineEdit(&panel);
    FieldBinder binder(&lines);
    binder.bind(name, QStringLiteral("ClientName"));
    binder.bind(store, QStringLiteral("StoreNo"));
    binder.bind(date, QStringLiteral("OrderDate"));
    binder.bind(settle, QStringLiteral("SettleFlag"));
    binder.bind(memo, QStringLiteral("Memo"));
    binder.bind(amount, QStringLiteral("Amount"));
    EXPECT_EQ(name->text(), QStringLiteral("c1"));
    EXPECT_EQ(date->date(), QDate(2024, 3, 4));

    QStringList lookups;
    lines.field(QStringLiteral("ClientName")).setOnChange([&](data::Field& f) { lookups << f.asString(); });
    name->setText(QStringLiteral("O'Neil"));
    name->setModified(true);
    Q_EMIT name->editingFinished();
    Q_EMIT name->editingFinished(); // unchanged text is not written again
    EXPECT_EQ(lookups, QStringList{QStringLiteral("O'Neil")});
    store->setCurrentIndex(1);
    Q_EMIT store->activated(1);
    date->setDate(QDate(2024, 5, 6));
    settle->setChecked(true);
    memo->setPlainText(QStringLiteral("备注"));
    amount->setText(QString());
    amount->setModified(true);
    Q_EMIT amount->editingFinished();
    EXPECT_EQ(lines.value(QStringLiteral("ClientName")).toString(), QStringLiteral("O'Neil"));
    EXPECT_EQ(lines.value(QStringLiteral("StoreNo")).toString(), QStringLiteral("S02"));
    EXPECT_EQ(lines.value(QStringLiteral("OrderDate")).toDateTime(), QDateTime(QDate(2024, 5, 6), QTime(0, 0)));
    EXPECT_EQ(lines.value(QStringLiteral("SettleFlag")).toLongLong(), 1);
    EXPECT_EQ(lines.value(QStringLiteral("Memo")).toString(), QStringLiteral("备注"));
    EXPECT_TRUE(lines.field(QStringLiteral("Amount")).isNull());

    // Moving posts the edit and shows the next row; a write from code shows at once.
    lines.next();
    EXPECT_EQ(lines.rowStatusAt(0), data::RowStatus::Inserted);
    EXPECT_EQ(name->text(), QStringLiteral("c2"));
    EXPECT_FALSE(settle->isChecked());
    EXPECT_EQ(store->currentIndex(), -1);
    lines.setValue(QStringLiteral("StoreNo"), QStringLiteral("S01"));
    EXPECT_EQ(store->currentIndex(), 0);

    binder.setReadOnly(true);
    EXPECT_TRUE(name->isReadOnly());
    EXPECT_FALSE(settle->isEnabled());
}

} // namespace
