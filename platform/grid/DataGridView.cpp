/*
 * Shows a dataset as a table whose first columns can stay in place at the left, with a footer
 * strip under the rows. The frozen columns are a second table laid over the first: it shares the
 * model and the selection, its vertical scroll bar is tied to the grid's, and its widths are
 * copied from the grid. Cursor moves pass between selection and dataset both ways, and m_syncing
 * stops one direction from setting off the other. Cells are edited in the grid itself; its
 * delegate keeps the open editor and the value first shown in it, from which commitEditor decides
 * whether to write.
 */
#include "platform/grid/DataGridView.h"

#include "platform/grid/BandedHeader.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHeaderView>
#include <QMetaProperty>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QStyleOptionHeader>
#include <QStyledItemDelegate>

#include <algorithm>

namespace lumora::grid {

// The grid's item delegate; it knows the open editor, whether the operator changed its value, and
// whether its write is running.
class GridDelegate : public QStyledItemDelegate {
public:
    explicit GridDelegate(DataGridView* grid)
        : QStyledItemDelegate(grid)
        , m_grid(grid)
    {
    }

    QWidget* editor() const { return m_editor; }
    bool committing() const { return m_committing; }
    // Compares with the value read back from the editor after loading, not with the field's value.
    // A two-decimal spin box loaded with 1.234 holds 1.23, and left untouched it still counts as
    // unchanged.
    bool changed() const { return m_editor && valueOf(m_editor) != m_shown; }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        // Only editors placed in the grid's own viewport are tracked. editorOpened may scroll the
        // grid, so the geometry the view sets afterwards is measured again in
        // updateEditorGeometry.
        if (editor && parent == m_grid->viewport()) {
            m_editor = editor;
            m_grid->editorOpened(index);
        }
        return editor;
    }

    // Each load sets a new baseline for changed(), read only after the base class has filled the
    // editor.
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        QStyledItemDelegate::setEditorData(editor, index);
        if (editor == m_editor)
            m_shown = valueOf(editor);
    }

    // While the flag is set commitEditor returns at once, so a call for pending input that arrives
    // from inside this write does not start a second write of the same editor. The local guard
    // clears the flag on every way out, an exception included.
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        m_committing = true;
        struct Done {
            bool& flag;
            ~Done() { flag = false; }
        } done{m_committing};
        QStyledItemDelegate::setModelData(editor, model, index);
        // The write may have closed the editor, and then m_editor is null and nothing is read.
        // Otherwise the written value becomes the new baseline.
        if (editor == m_editor)
            m_shown = valueOf(editor);
    }

    // The cell may have scrolled since the view measured it (a frozen column being edited).
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem current = option;
        if (editor == m_editor)
            current.rect = m_grid->visualRect(index);
        QStyledItemDelegate::updateEditorGeometry(editor, current, index);
    }

    void destroyEditor(QWidget* editor, const QModelIndex& index) const override
    {
        // The pointer is cleared before editorClosed runs, so that code reached from there finds
        // no open editor.
        if (editor == m_editor) {
            m_editor = nullptr;
            m_grid->editorClosed();
        }
        QStyledItemDelegate::destroyEditor(editor, index);
    }

private:
    // Reads the property that the editor class marks as USER, such as the text of a line edit. An
    // editor class without one yields an invalid value each time and so never counts as changed; a
    // custom editor has to declare it.
    static QVariant valueOf(QWidget* editor)
    {
        const QMetaProperty property = editor->metaObject()->userProperty();
        return property.isValid() ? property.read(editor) : QVariant();
    }

    DataGridView* m_grid;
    // Mutable because the delegate functions that open, fill and close editors are const in Qt.
    // The QPointer turns null by itself if the editor is deleted some other way.
    mutable QPointer<QWidget> m_editor;
    mutable QVariant m_shown;
    mutable bool m_committing = false;
};

DataGridView::DataGridView(QWidget* parent)
    : QTableView(parent)
    , m_delegate(new GridDelegate(this))
    , m_frozen(new QTableView(this))
    , m_footer(new FooterBar(this))
{
    auto* titles = new BandedHeader(this);
    titles->setHighlightSections(true);
    // Installed before the connections below, since the table view deletes its default header
    // here. Both tables need a BandedHeader, because setFrozenColumns casts to it without a check.
    setHorizontalHeader(titles);
    setItemDelegate(m_delegate);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setSectionsMovable(true);
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column, int, int size) {
        if (column < m_frozenCount) {
            m_frozen->setColumnWidth(column, size);
            updateFrozenGeometry();
        }
        m_footer->update();
    });
    // The footer takes its cell positions from the header, so it is repainted on sideways
    // scrolling as well as on resizing.
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, m_footer, qOverload<>(&QWidget::update));
    // The table view's corner button (a click selects every row) is where the row-number title shows.
    m_corner = findChild<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly);
    // The search covers direct children only, so the corner button inside m_frozen cannot be
    // picked. The filter lets eventFilter paint the title; if no button was found, the title is
    // not drawn.
    if (m_corner)
        m_corner->installEventFilter(this);

    auto* frozenTitles = new BandedHeader(m_frozen);
    frozenTitles->setLevelSource(titles);
    m_frozen->setHorizontalHeader(frozenTitles);
    m_frozen->setFocusPolicy(Qt::NoFocus);
    m_frozen->verticalHeader()->hide();
    // The operator cannot drag widths in the overlay; they arrive from the grid's header through
    // sectionResized and setFrozenColumns.
    m_frozen->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_frozen->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Hiding the bar leaves its value working, which the link between the two vertical bars
    // depends on.
    m_frozen->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_frozen->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_frozen->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_frozen->setStyleSheet(QStringLiteral("QTableView { border: none; }"));
    // Cells of the frozen columns are edited in the grid itself (see editorOpened).
    m_frozen->setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(m_frozen, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        Q_EMIT doubleClicked(index);
        // Passing the trigger makes the grid's own edit triggers decide whether an editor opens.
        // The index is valid in both tables because they share one model.
        edit(index, DoubleClicked, nullptr);
    });
    m_frozen->hide();
    // The frozen columns' titles lie over the grid's own: a click on either sorts.
    for (QHeaderView* header : {horizontalHeader(), m_frozen->horizontalHeader()})
        connect(header, &QHeaderView::sectionClicked, this, [this](int column) {
            if (m_model)
                m_model->clickSortColumn(column, QApplication::keyboardModifiers() & Qt::ControlModifier);
        });
    // The two connections do not loop: setting a bar to the value it already has emits nothing.
    connect(m_frozen->verticalScrollBar(), &QAbstractSlider::valueChanged, verticalScrollBar(), &QAbstractSlider::setValue);
    connect(verticalScrollBar(), &QAbstractSlider::valueChanged, m_frozen->verticalScrollBar(), &QAbstractSlider::setValue);
}

DataGridView::~DataGridView() = default;

// The model and its dataset must not be null. The old dataset's pending input is removed while
// m_model still points to the old model.
void DataGridView::setDataSetModel(DataSetModel* model)
{
    if (m_model && m_model->dataSet())
        m_model->dataSet()->removePendingInput(this);
    m_model = model;
    model->dataSet()->addPendingInput(this, [this] { commitEditor(); });
    setModel(model);
    m_frozen->setModel(model);
    // setModel gives each view a new selection model, so sharing it, and connecting to it below,
    // has to come after both setModel calls.
    m_frozen->setSelectionModel(selectionModel());
    connect(model->dataSet(), &data::DataSet::currentChanged, this, &DataGridView::syncFromDataSet);
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { syncToDataSet(current); });
    connect(model, &DataSetModel::footerChanged, m_footer, qOverload<>(&QWidget::update));
    // Connected after setModel, so the views' own reset handling has run by then. A reset drops
    // the current index, which is why the row is set again from the dataset's position.
    connect(model, &QAbstractItemModel::modelReset, this, [this] {
        applyColumnLayout();
        syncFromDataSet(m_model->dataSet()->recNo());
    });
    applyColumnLayout();
    syncFromDataSet(model->dataSet()->recNo());
}

bool DataGridView::commitEditor()
{
    QWidget* editor = m_delegate->editor();
    if (!editor || m_delegate->committing())
        return false;
    // Asked before writing, because the write makes the new value the baseline and may close the
    // editor.
    const bool changed = m_delegate->changed();
    if (changed)
        commitData(editor);
    // The write may have closed it already (the rows were reloaded).
    if (m_delegate->editor() == editor)
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    return changed;
}

void DataGridView::editorOpened(const QModelIndex& index)
{
    if (index.column() >= m_frozenCount || !m_frozen->isVisible())
        return;
    // Set before the scroll and the hide, so that a setFrozenColumns call during the edit does not
    // bring the overlay back. Scrolling to 0 puts the grid's own copy of the frozen columns in
    // view.
    m_frozenSteppedAside = true;
    horizontalScrollBar()->setValue(0);
    m_frozen->hide();
}

void DataGridView::editorClosed()
{
    if (!m_frozenSteppedAside)
        return;
    // Cleared first, or setFrozenColumns would return before showing the overlay. Going through it
    // also copies widths and hidden columns that changed during the edit.
    m_frozenSteppedAside = false;
    setFrozenColumns(m_frozenCount);
}

void DataGridView::applyColumnLayout()
{
    if (!m_model)
        return;
    const auto& columns = m_model->columns();
    for (int i = 0; i < columns.size(); ++i) {
        setColumnHidden(i, !columns[i].visible);
        // A width of zero or less means none is given, and 90 is used. With a title that needs 84,
        // an unsaved width of 60 becomes 84, while a saved 60 stays 60.
        const int width = columns[i].width > 0 ? columns[i].width : 90;
        // Widths are chosen for the Chinese titles: a longer title (English) widens its column.
        setColumnWidth(i, columns[i].widthSaved ? width : std::max(width, horizontalHeader()->sectionSizeHint(i)));
    }
    // Limits the count to the new model's columns and copies the widths just set to the overlay.
    setFrozenColumns(m_frozenCount);
}

void DataGridView::widenToContents(int column)
{
    // The hint measures the rows in view and further ones up to the header's
    // resizeContentsPrecision, so a wide cell far down a long list may not count.
    const int needed = sizeHintForColumn(column);
    if (needed > columnWidth(column))
        setColumnWidth(column, needed);
}

void DataGridView::setFrozenColumns(int count)
{
    // Without a model the count is kept as asked and limited later by applyColumnLayout: 5 set
    // early becomes 3 once a model with three columns arrives.
    m_frozenCount = m_model ? qBound(0, count, m_model->columnCount()) : qMax(0, count);
    // A band over titles of several levels never reaches from the frozen columns into the others.
    for (QTableView* view : {static_cast<QTableView*>(this), m_frozen})
        static_cast<BandedHeader*>(view->horizontalHeader())->setBandBreak(m_frozenCount);
    if (!m_model || m_frozenCount == 0) {
        m_frozen->hide();
        return;
    }
    if (m_frozenSteppedAside)
        return;
    for (int i = 0; i < m_model->columnCount(); ++i) {
        // The overlay holds all the model's columns, so those past the frozen ones are hidden in
        // it, along with any the grid hides.
        m_frozen->setColumnHidden(i, i >= m_frozenCount || isColumnHidden(i));
        if (i < m_frozenCount)
            m_frozen->setColumnWidth(i, columnWidth(i));
    }
    m_frozen->show();
    m_frozen->raise();
    updateFrozenGeometry();
}

void DataGridView::updateFrozenGeometry()
{
    if (m_frozenCount == 0)
        return;
    // Equal title heights keep the overlay's rows level with the grid's.
    m_frozen->horizontalHeader()->setFixedHeight(horizontalHeader()->height());
    int width = 0;
    for (int i = 0; i < m_frozenCount; ++i) {
        if (!isColumnHidden(i))
            width += columnWidth(i);
    }
    // Begins right of the row numbers, inside the frame, and reaches from the titles to the bottom
    // of the viewport, so it ends above the footer. Frozen widths of 80, 120 (hidden) and 60 give
    // 140.
    m_frozen->setGeometry(verticalHeader()->width() + frameWidth(), frameWidth(), width,
                          viewport()->height() + horizontalHeader()->height());
}

void DataGridView::setFooterVisible(bool visible)
{
    m_footerVisible = visible;
    updateGeometries();
}

void DataGridView::setRowNumberTitle(const QString& title)
{
    m_rowNumberTitle = title;
    QHeaderView* rows = verticalHeader();
    const int margin = style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, rows);
    // Text width plus four header margins: 40 pixels of text with a margin of 4 need 56. The base
    // updateGeometries reads this minimum when it sizes the row-number column.
    rows->setMinimumWidth(title.isEmpty() ? 0 : rows->fontMetrics().horizontalAdvance(title) + 4 * margin);
    updateGeometries();
    if (m_corner)
        m_corner->update();
}

bool DataGridView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_corner || event->type() != QEvent::Paint || m_rowNumberTitle.isEmpty())
        return QTableView::eventFilter(watched, event);
    // The corner drawn as a title cell, as the corner button draws itself, with the title in it.
    QStyleOptionHeader option;
    option.initFrom(m_corner);
    if (m_corner->isDown())
        option.state |= QStyle::State_Sunken;
    option.position = QStyleOptionHeader::OnlyOneSection;
    option.text = m_rowNumberTitle;
    option.textAlignment = Qt::AlignCenter;
    option.palette.setColor(QPalette::ButtonText, Qt::black);
    QPainter painter(m_corner);
    m_corner->style()->drawControl(QStyle::CE_Header, &option, &painter, m_corner);
    // Returning true keeps the button's own painting from running over the title.
    return true;
}

void DataGridView::updateGeometries()
{
    // Has to run first, because it sets the margins anew and would drop the room for the footer.
    // With a font height of 16 the footer gets 24 pixels; the margin is set only when it differs,
    // since a change lays out the viewport again.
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
    // QRect::bottom() is the last row inside the rectangle: a viewport from y 30 with height 200
    // has bottom 229, so the footer starts at 230. The height must equal the margin reserved in
    // updateGeometries.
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
        // Places the target cell just right of the overlay. With the scroll at 300, the cell at x
        // 150 and an overlay 200 wide, the new value is 250 and the cell lands at 200. This relies
        // on scrolling per pixel.
        const int newValue = horizontalScrollBar()->value() + visualRect(current).topLeft().x() - m_frozen->width();
        horizontalScrollBar()->setValue(newValue);
    }
    return current;
}

// A frozen column needs no sideways scroll. Vertically, the visible overlay shares the selection
// model and scrolls to a new current row itself, and the linked bars carry the grid along.
void DataGridView::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    if (index.column() >= m_frozenCount || m_frozenCount == 0)
        QTableView::scrollTo(index, hint);
}

// A position outside the rows leaves the current row as it is. When the row already matches, the
// selection is not touched, so several selected rows survive; otherwise the column is kept and
// only the new row is selected.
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

// Row numbers and dataset positions are the same zero-based number. The flag is set around
// setRecNo so that the dataset's currentChanged does not come back into the selection.
void DataGridView::syncToDataSet(const QModelIndex& current)
{
    if (m_syncing || !m_model || !current.isValid())
        return;
    if (m_model->dataSet()->isMutating()) {
        // A change of the dataset is running (a change handler, say): its cursor is not moved from
        // here; the grid shows it again, and follows it once the change has been announced.
        syncFromDataSet(m_model->dataSet()->recNo());
        return;
    }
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
    // Before a model is set the row list is empty, so m_model is not used.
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

// Works through columns in logical order, so the frozen ones come first and are packed from the
// left, whatever the scroll position. With row numbers 40 wide and frozen widths of 100 and 60,
// they are drawn at 40 and 140, and frozenRight ends at 200. A later column starting at 150 is
// left out whole; one starting at 200 is drawn.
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
        // Header positions count from the right edge of the row numbers, while this widget begins
        // at their left edge.
        int x = offset + header->sectionViewportPosition(column);
        if (column < m_grid->frozenColumns()) {
            x = frozenRight;
            frozenRight += header->sectionSize(column);
        } else if (x < frozenRight) {
            continue;
        }
        const QRect cell(x, 0, header->sectionSize(column), height());
        // A one-pixel outline reaches one pixel past the rectangle's width and height, so it is
        // shrunk to stay in its cell.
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
