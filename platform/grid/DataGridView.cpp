#include "platform/grid/DataGridView.h"

#include <QApplication>
#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>

namespace lumora::grid {

DataGridView::DataGridView(QWidget* parent)
    : QTableView(parent)
    , m_frozen(new QTableView(this))
    , m_footer(new FooterBar(this))
{
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setSectionsMovable(true);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        if (m_model)
            m_model->clickSortColumn(column, QApplication::keyboardModifiers() & Qt::ControlModifier);
    });
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column, int, int size) {
        if (column < m_frozenCount) {
            m_frozen->setColumnWidth(column, size);
            updateFrozenGeometry();
        }
        m_footer->update();
    });
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, m_footer, qOverload<>(&QWidget::update));

    m_frozen->setFocusPolicy(Qt::NoFocus);
    m_frozen->verticalHeader()->hide();
    m_frozen->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_frozen->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_frozen->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_frozen->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_frozen->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_frozen->setStyleSheet(QStringLiteral("QTableView { border: none; }"));
    m_frozen->hide();
    connect(m_frozen->verticalScrollBar(), &QAbstractSlider::valueChanged, verticalScrollBar(), &QAbstractSlider::setValue);
    connect(verticalScrollBar(), &QAbstractSlider::valueChanged, m_frozen->verticalScrollBar(), &QAbstractSlider::setValue);
}

DataGridView::~DataGridView() = default;

void DataGridView::setDataSetModel(DataSetModel* model)
{
    m_model = model;
    setModel(model);
    m_frozen->setModel(model);
    m_frozen->setSelectionModel(selectionModel());
    connect(model->dataSet(), &data::DataSet::currentChanged, this, &DataGridView::syncFromDataSet);
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { syncToDataSet(current); });
    connect(model, &DataSetModel::footerChanged, m_footer, qOverload<>(&QWidget::update));
    connect(model, &QAbstractItemModel::modelReset, this, [this] {
        applyColumnLayout();
        syncFromDataSet(m_model->dataSet()->recNo());
    });
    applyColumnLayout();
    syncFromDataSet(model->dataSet()->recNo());
}

void DataGridView::applyColumnLayout()
{
    if (!m_model)
        return;
    const auto& columns = m_model->columns();
    for (int i = 0; i < columns.size(); ++i) {
        setColumnWidth(i, columns[i].width > 0 ? columns[i].width : 90);
        setColumnHidden(i, !columns[i].visible);
    }
    setFrozenColumns(m_frozenCount);
}

void DataGridView::setFrozenColumns(int count)
{
    m_frozenCount = m_model ? qBound(0, count, m_model->columnCount()) : qMax(0, count);
    if (!m_model || m_frozenCount == 0) {
        m_frozen->hide();
        return;
    }
    for (int i = 0; i < m_model->columnCount(); ++i) {
        m_frozen->setColumnHidden(i, i >= m_frozenCount || isColumnHidden(i));
        if (i < m_frozenCount)
            m_frozen->setColumnWidth(i, columnWidth(i));
    }
    m_frozen->horizontalHeader()->setFixedHeight(horizontalHeader()->height());
    m_frozen->show();
    m_frozen->raise();
    updateFrozenGeometry();
}

void DataGridView::updateFrozenGeometry()
{
    if (m_frozenCount == 0)
        return;
    int width = 0;
    for (int i = 0; i < m_frozenCount; ++i) {
        if (!isColumnHidden(i))
            width += columnWidth(i);
    }
    m_frozen->setGeometry(verticalHeader()->width() + frameWidth(), frameWidth(), width,
                          viewport()->height() + horizontalHeader()->height());
}

void DataGridView::setFooterVisible(bool visible)
{
    m_footerVisible = visible;
    updateGeometries();
}

void DataGridView::updateGeometries()
{
    QTableView::updateGeometries();
    // The table view sets the header margins; the footer takes room under the rows.
    const int footerHeight = (m_footerVisible && m_model && m_model->hasFooter()) ? fontMetrics().height() + 8 : 0;
    const QMargins margins = viewportMargins();
    if (margins.bottom() != footerHeight)
        setViewportMargins(margins.left(), margins.top(), margins.right(), footerHeight);
    updateFrozenGeometry();
    updateFooterGeometry();
}

void DataGridView::updateFooterGeometry()
{
    const bool show = m_footerVisible && m_model && m_model->hasFooter();
    m_footer->setVisible(show);
    if (!show)
        return;
    const QRect vp = viewport()->geometry();
    m_footer->setGeometry(frameWidth(), vp.bottom() + 1, vp.right() + 1 - frameWidth(), fontMetrics().height() + 8);
    m_footer->update();
}

void DataGridView::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    updateFrozenGeometry();
    updateFooterGeometry();
}

QModelIndex DataGridView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex current = QTableView::moveCursor(cursorAction, modifiers);
    // Moving left into the frozen area scrolls the rest back to the start.
    if (cursorAction == MoveLeft && current.column() >= m_frozenCount && m_frozenCount > 0 &&
        visualRect(current).topLeft().x() < m_frozen->width()) {
        const int newValue = horizontalScrollBar()->value() + visualRect(current).topLeft().x() - m_frozen->width();
        horizontalScrollBar()->setValue(newValue);
    }
    return current;
}

void DataGridView::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    if (index.column() >= m_frozenCount || m_frozenCount == 0)
        QTableView::scrollTo(index, hint);
}

void DataGridView::syncFromDataSet(int position)
{
    if (m_syncing || !m_model)
        return;
    m_syncing = true;
    const QModelIndex current = currentIndex();
    if (position >= 0 && position < m_model->rowCount()) {
        if (current.row() != position) {
            const int column = current.isValid() ? current.column() : 0;
            selectionModel()->setCurrentIndex(m_model->index(position, column),
                                              QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        }
    }
    m_syncing = false;
}

void DataGridView::syncToDataSet(const QModelIndex& current)
{
    if (m_syncing || !m_model || !current.isValid())
        return;
    m_syncing = true;
    if (m_model->dataSet()->recNo() != current.row())
        m_model->dataSet()->setRecNo(current.row());
    m_syncing = false;
}

QList<int> DataGridView::selectedRowsInListOrder() const
{
    QList<int> rows;
    if (!selectionModel())
        return rows;
    for (const QModelIndex& index : selectionModel()->selectedRows())
        rows << index.row();
    std::sort(rows.begin(), rows.end());
    return rows;
}

QList<data::DataSet::Bookmark> DataGridView::selectedBookmarks() const
{
    QList<data::DataSet::Bookmark> marks;
    for (int row : selectedRowsInListOrder())
        marks << m_model->dataSet()->bookmarkAt(row);
    return marks;
}

FooterBar::FooterBar(DataGridView* grid)
    : QWidget(grid)
    , m_grid(grid)
{
    setAutoFillBackground(true);
}

QString FooterBar::cellText(int column) const
{
    return m_grid->dataSetModel() ? m_grid->dataSetModel()->footerText(column) : QString();
}

void FooterBar::paintEvent(QPaintEvent*)
{
    DataSetModel* model = m_grid->dataSetModel();
    if (!model)
        return;
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    const int offset = m_grid->verticalHeader()->isVisible() ? m_grid->verticalHeader()->width() : 0;
    QHeaderView* header = m_grid->horizontalHeader();
    int frozenRight = offset;
    for (int column = 0; column < model->columnCount(); ++column) {
        if (m_grid->isColumnHidden(column))
            continue;
        int x = offset + header->sectionViewportPosition(column);
        if (column < m_grid->frozenColumns()) {
            x = frozenRight;
            frozenRight += header->sectionSize(column);
        } else if (x < frozenRight) {
            continue;
        }
        const QRect cell(x, 0, header->sectionSize(column), height());
        painter.drawRect(cell.adjusted(0, 0, -1, -1));
        const QString text = model->footerText(column);
        if (!text.isEmpty()) {
            const auto kind = model->columns()[column].footer;
            const Qt::Alignment align = kind == FooterKind::Label ? Qt::AlignCenter : (Qt::AlignRight | Qt::AlignVCenter);
            painter.drawText(cell.adjusted(3, 0, -3, 0), align, text);
        }
    }
}

} // namespace lumora::grid
