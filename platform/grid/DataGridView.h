#pragma once

#include <QTableView>

#include "platform/dataset/DataSet.h"
#include "platform/grid/DataSetModel.h"

class QAbstractButton;

namespace lumora::grid {

class FooterBar;
class GridDelegate;

// The data grid: a table view over a DataSetModel that keeps the dataset's cursor and its own
// current row in step, sorts on title clicks (Ctrl adds a column to the sort), keeps its first N
// columns in place while scrolling sideways, and shows the model's footer under the rows.
//
// The grid's cell editor is pending input of the dataset: text typed into it is written before the
// dataset posts or moves (see DataSet::addPendingInput) and by commitEditor.
class DataGridView : public QTableView {
    Q_OBJECT
public:
    explicit DataGridView(QWidget* parent = nullptr);
    ~DataGridView() override;

    // Takes the model (not owned); widths and visibility come from its column descriptions.
    void setDataSetModel(DataSetModel* model);
    // Writes the text of an open cell editor to its field when the operator changed it, and closes
    // the editor; true when a value was written. Nothing happens while the editor's own write runs.
    bool commitEditor();
    DataSetModel* dataSetModel() const { return m_model; }
    // Re-reads widths and visibility from the column descriptions; a column whose width the operator
    // did not save is at least as wide as its title.
    void applyColumnLayout();
    // Widens a column to what its cells need to show whole; a wider column stays as it is.
    void widenToContents(int column);

    void setFrozenColumns(int count);
    int frozenColumns() const { return m_frozenCount; }
    // The view that draws the frozen columns over the left edge (null without frozen columns).
    QTableView* frozenView() const { return m_frozenCount > 0 ? m_frozen : nullptr; }

    void setFooterVisible(bool visible);
    bool footerVisible() const { return m_footerVisible; }
    FooterBar* footerBar() const { return m_footer; }

    // The title over the row numbers (the caller passes it translated); the row-number column is
    // at least as wide as the title. Empty: no title.
    void setRowNumberTitle(const QString& title);
    QString rowNumberTitle() const { return m_rowNumberTitle; }

    // The selected rows in list order (not in the order they were clicked), and their bookmarks.
    QList<int> selectedRowsInListOrder() const;
    QList<data::DataSet::Bookmark> selectedBookmarks() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    void updateGeometries() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class GridDelegate;
    void syncFromDataSet(int position);
    void syncToDataSet(const QModelIndex& current);
    void updateFrozenGeometry();
    void updateFooterGeometry();
    void editorOpened(const QModelIndex& index);
    void editorClosed();

    DataSetModel* m_model = nullptr;
    GridDelegate* m_delegate = nullptr;
    QTableView* m_frozen = nullptr;
    FooterBar* m_footer = nullptr;
    // The button where the title row meets the row numbers; the row-number title is drawn on it.
    QAbstractButton* m_corner = nullptr;
    QString m_rowNumberTitle;
    int m_frozenCount = 0;
    bool m_footerVisible = true;
    bool m_syncing = false;
    bool m_resyncQueued = false;
    // The frozen columns are drawn over the grid: while one of them is edited the overlay steps
    // aside, so the editor is seen.
    bool m_frozenSteppedAside = false;
};

// The footer row under a DataGridView, one cell per visible column, aligned with the header.
class FooterBar : public QWidget {
    Q_OBJECT
public:
    explicit FooterBar(DataGridView* grid);
    QString cellText(int column) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    DataGridView* m_grid;
};

} // namespace lumora::grid
