#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QPointer>
#include <QString>

#include "platform/dataset/DataSet.h"

namespace lumora::grid {

enum class FooterKind { None, Label, Sum, Count };

// A discount (per cent) shows with at most two decimals: "94.12", "85.5", "100".
inline const QString kDiscountDisplayFormat = QStringLiteral("0.##");

// One grid column as the column settings describe it.
struct ColumnSpec {
    QString fieldName;
    QString caption;
    int width = 90;
    bool visible = true;
    QString displayFormat; // empty: the field's own format
    FooterKind footer = FooterKind::None;
    bool readOnly = false;
    // The operator set the width (a saved layout): it is kept even where the title needs more.
    bool widthSaved = false;
};

// A table model over the visible rows of a dataset: one column per column description (hidden
// columns included, for the view to hide), row numbers as vertical header, sort markers in the
// horizontal header, and a footer of labels, sums and counts over the visible rows.
//
// A row inserted or removed in the dataset is inserted or removed in the model (views keep their
// editor, current cell and scroll position); the model resets only when the dataset reloads. Rows
// a dataset reads in pages are added as they come; counts and sums show once the last has come.
class DataSetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit DataSetModel(data::DataSet* dataSet, QObject* parent = nullptr);

    data::DataSet* dataSet() const { return m_dataSet; }
    void setColumns(const QList<ColumnSpec>& columns);
    const QList<ColumnSpec>& columns() const { return m_columns; }
    int columnOfField(const QString& fieldName) const;
    // The column's title as declared (its caption, else its field name), without the sort marker the
    // header shows; a title of several levels keeps them ("期初|数量").
    QString columnTitle(int column) const;
    // The whole grid read-only (a browsing window) or writable.
    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return m_readOnly; }
    // The text of the footer's label column (the caller passes it translated).
    void setFooterLabel(const QString& text);
    // Empty for a count or sum while the dataset is still reading rows.
    QString footerText(int column) const;
    // The format the column shows its values with: its own, else its field's, else the default.
    QString shownFormat(int column) const;
    // Two decimals for a money column (a number field of a money name), at most two for a
    // discount (a number field named Discount, any case: a per cent); empty (the field type's
    // plain text) for any other.
    QString defaultFormat(int column) const;
    bool hasFooter() const;

    // Sort markers in marking order; the dataset is sorted by them ("F1 ASC,F2 DESC").
    struct SortMarker {
        int column;
        Qt::SortOrder order;
    };
    const QList<SortMarker>& sortMarkers() const { return m_sortMarkers; }
    // A click on a column title: without `add` the column becomes the only marker (its order
    // toggles when it already was); with `add` it is added to the markers or toggled among them.
    void clickSortColumn(int column, bool add);
    void clearSort();
    void setSortEnabled(bool enabled) { m_sortEnabled = enabled; }
    bool isSortEnabled() const { return m_sortEnabled; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

Q_SIGNALS:
    void footerChanged();

private:
    data::Field* fieldOf(int column) const;
    void applySort();
    void resetRows();
    void mapFields();

    QPointer<data::DataSet> m_dataSet;
    QList<ColumnSpec> m_columns;
    // The field index of each column (-1 for a column the dataset lacks), kept when the columns
    // or the dataset's fields change, so that reading a cell looks no name up.
    QList<int> m_fieldIndexes;
    // The rows as the views know them: the dataset's changes are replayed in order.
    int m_rowCount = 0;
    QList<SortMarker> m_sortMarkers;
    QString m_footerLabel;
    bool m_readOnly = false;
    bool m_sortEnabled = true;
};

} // namespace lumora::grid
