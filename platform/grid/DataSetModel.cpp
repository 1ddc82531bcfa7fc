/*
 * Presents a dataset as a Qt table by keeping its own row count and replaying the dataset's
 * signals on it. A row signal that does not fit that count falls back to resetRows(), which reads
 * the count again and maps columns to fields anew. Cells, formats and footers reach their field
 * through fieldOf(), which relies on the indexes mapFields() stored. Edits go the other way:
 * setData() moves the dataset to the row and writes the field. Sorting and summing are left to the
 * dataset; the model keeps the markers and formats the totals.
 */
#include "platform/grid/DataSetModel.h"

#include "platform/core/Currency.h"

namespace lumora::grid {

using data::DataSet;
using data::Field;
using data::FieldType;

DataSetModel::DataSetModel(DataSet* dataSet, QObject* parent)
    : QAbstractTableModel(parent)
    , m_dataSet(dataSet)
    , m_rowCount(dataSet->fetchedCount())
{
    connect(dataSet, &DataSet::layoutReset, this, &DataSetModel::resetRows);
    connect(dataSet, &DataSet::rowChanged, this, [this](int row) {
        // Without columns the last index would be column -1, so no cell change is announced. The
        // footer signal still goes out, as a sum may have changed.
        if (row >= 0 && row < m_rowCount && !m_columns.isEmpty())
            Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
        Q_EMIT footerChanged();
    });
    connect(dataSet, &DataSet::rowInserted, this, [this](int row) {
        // A row equal to m_rowCount is an append and fits. Anything beyond it means the two counts
        // have parted, and only a reset brings them together.
        if (row < 0 || row > m_rowCount) {
            resetRows();
            return;
        }
        beginInsertRows({}, row, row);
        ++m_rowCount;
        endInsertRows();
        Q_EMIT footerChanged();
    });
    connect(dataSet, &DataSet::rowsFetched, this, [this](int first, int last) {
        // A page must start right where the model ends: with 50 rows known, first must be 50, and
        // last = 99 then makes the count 100. A gap or overlap resets instead.
        if (first != m_rowCount || last < first) {
            resetRows();
            return;
        }
        beginInsertRows({}, first, last);
        m_rowCount = last + 1;
        endInsertRows();
    });
    connect(dataSet, &DataSet::fetchFinished, this, &DataSetModel::footerChanged);
    connect(dataSet, &DataSet::fetchFailed, this, &DataSetModel::footerChanged);
    connect(dataSet, &DataSet::rowRemoved, this, [this](int row) {
        // Unlike an insertion, a removal at m_rowCount is out of range, since no such row exists.
        if (row < 0 || row >= m_rowCount) {
            resetRows();
            return;
        }
        beginRemoveRows({}, row, row);
        --m_rowCount;
        endRemoveRows();
        Q_EMIT footerChanged();
    });
}

void DataSetModel::resetRows()
{
    // The count and the field indexes change inside the reset, so views do not read cells through
    // indexes of the old layout.
    beginResetModel();
    m_rowCount = m_dataSet ? m_dataSet->fetchedCount() : 0;
    mapFields();
    endResetModel();
    Q_EMIT footerChanged();
}

void DataSetModel::mapFields()
{
    // One entry is kept per column, in column order, because fieldOf() uses the column position to
    // look up this list.
    m_fieldIndexes.clear();
    for (const ColumnSpec& column : std::as_const(m_columns))
        m_fieldIndexes.append(m_dataSet ? m_dataSet->fieldIndex(column.fieldName) : -1);
}

void DataSetModel::setColumns(const QList<ColumnSpec>& columns)
{
    beginResetModel();
    m_columns = columns;
    // Markers hold column positions, which mean nothing in a new column list and which applySort()
    // uses without a range check.
    m_sortMarkers.clear();
    m_rowCount = m_dataSet ? m_dataSet->fetchedCount() : 0;
    mapFields();
    endResetModel();
    Q_EMIT footerChanged();
}

int DataSetModel::columnOfField(const QString& fieldName) const
{
    for (int i = 0; i < m_columns.size(); ++i) {
        // The first match wins when two columns show the same field.
        if (m_columns[i].fieldName.compare(fieldName, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

void DataSetModel::setReadOnly(bool readOnly)
{
    // Nothing is signalled here: flags() reads the value each time it is asked.
    m_readOnly = readOnly;
}

void DataSetModel::setFooterLabel(const QString& text)
{
    m_footerLabel = text;
    Q_EMIT footerChanged();
}

bool DataSetModel::hasFooter() const
{
    return std::any_of(m_columns.begin(), m_columns.end(), [](const ColumnSpec& c) { return c.footer != FooterKind::None; });
}

Field* DataSetModel::fieldOf(int column) const
{
    // A field returned from here also proves the column valid for m_columns, since both lists have
    // the same length. shownFormat() and flags() index m_columns on that ground.
    if (!m_dataSet || column < 0 || column >= m_fieldIndexes.size())
        return nullptr;
    const int fieldIndex = m_fieldIndexes[column];
    if (fieldIndex < 0 || fieldIndex >= m_dataSet->fieldCount())
        return nullptr;
    return &m_dataSet->fieldAt(fieldIndex);
}

QString DataSetModel::footerText(int column) const
{
    if (column < 0 || column >= m_columns.size() || !m_dataSet)
        return {};
    const ColumnSpec& columnSpec = m_columns[column];
    switch (columnSpec.footer) {
    case FooterKind::None: return {};
    case FooterKind::Label: return m_footerLabel;
    case FooterKind::Count:
    case FooterKind::Sum:
        // Counts and sums are of every row: they show once the last row is read.
        if (m_dataSet->isFetching() || m_dataSet->readIncomplete())
            return {};
        // The count needs no field, so it also shows under a column whose field the dataset lacks.
        // Only a sum goes on past the switch.
        if (columnSpec.footer == FooterKind::Count)
            return QString::number(m_dataSet->recordCount());
        break;
    }
    const Field* field = fieldOf(column);
    if (!field)
        return {};
    // Footer sums are totals: four decimals, half away from zero, shown with the column's format.
    const double total = Currency::fromDouble(m_dataSet->sum(field->name())).toDouble();
    // The total is formatted as a Double even for an Integer field, because the sum is held as a
    // double by now.
    return data::formatValue(FieldType::Double, total, shownFormat(column));
}

QString DataSetModel::shownFormat(int column) const
{
    const Field* field = fieldOf(column);
    if (!field)
        return {};
    if (!m_columns[column].displayFormat.isEmpty())
        return m_columns[column].displayFormat;
    if (!field->displayFormat().isEmpty())
        return field->displayFormat();
    return defaultFormat(column);
}

QString DataSetModel::defaultFormat(int column) const
{
    const Field* field = fieldOf(column);
    // An amount the engine summed from whole numbers comes as an integer; it is money all the same.
    const bool number = field && (field->type() == FieldType::Double || field->type() == FieldType::Integer);
    if (!number)
        return {};
    // The money test comes first, so a name that passes it gets the money format whatever follows.
    if (data::IsMoneyFieldName(field->name()))
        return data::kMoneyDisplayFormat;
    // A discount worked out from a price is a per cent of many decimals; its narrow column shows two.
    if (field->name().compare(QLatin1String("Discount"), Qt::CaseInsensitive) == 0)
        return kDiscountDisplayFormat;
    return {};
}

void DataSetModel::clickSortColumn(int column, bool add)
{
    if (!m_sortEnabled || column < 0 || column >= m_columns.size())
        return;
    const auto it = std::find_if(m_sortMarkers.begin(), m_sortMarkers.end(), [column](const SortMarker& m) { return m.column == column; });
    // With A and B both ascending, an adding click on B turns it descending and leaves it second;
    // a plain click on B leaves B alone, descending.
    if (add) {
        if (it != m_sortMarkers.end())
            it->order = it->order == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
        else
            m_sortMarkers.append({column, Qt::AscendingOrder});
    } else {
        // The order is worked out before the list is replaced, since the assignment invalidates
        // the iterator. A column not marked yet, or marked descending, becomes ascending.
        const Qt::SortOrder order =
            (it != m_sortMarkers.end() && it->order == Qt::AscendingOrder) ? Qt::DescendingOrder : Qt::AscendingOrder;
        m_sortMarkers = {{column, order}};
    }
    applySort();
}

void DataSetModel::clearSort()
{
    m_sortMarkers.clear();
    applySort();
}

void DataSetModel::applySort()
{
    QStringList parts;
    for (const SortMarker& m : m_sortMarkers)
        parts << m_columns[m.column].fieldName + (m.order == Qt::AscendingOrder ? QStringLiteral(" ASC") : QStringLiteral(" DESC"));
    if (m_dataSet)
        m_dataSet->setSort(parts.join(QLatin1Char(',')));
    // The whole header is announced, as one click can take markers off other columns or renumber
    // them. qMax keeps the last section at 0 when there are no columns.
    Q_EMIT headerDataChanged(Qt::Horizontal, 0, qMax(0, columnCount() - 1));
}

int DataSetModel::rowCount(const QModelIndex& parent) const
{
    // The model's own count is returned, not the dataset's, so that it changes only between the
    // begin and end calls views rely on. A valid parent has no children in a table.
    return parent.isValid() || !m_dataSet ? 0 : m_rowCount;
}

int DataSetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

QVariant DataSetModel::data(const QModelIndex& index, int role) const
{
    // An invalid index has column -1, for which fieldOf() gives null.
    const Field* field = fieldOf(index.column());
    if (!field || !index.isValid())
        return {};
    const QVariant value = m_dataSet->valueAt(index.row(), field->index());
    switch (role) {
    case Qt::DisplayRole:
        return m_dataSet->displayTextAt(index.row(), field->index(), shownFormat(index.column()));
    case Qt::EditRole:
        return value;
    case Qt::TextAlignmentRole:
        if (field->type() == FieldType::Integer || field->type() == FieldType::Double)
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

bool DataSetModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // The editable flag already implies that the column has a field, so the pointer below is not
    // null.
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    Field* field = const_cast<Field*>(fieldOf(index.column()));
    // Writing in the current row does not move: moving would post it, or drop an appended row
    // that is still untouched, the very row being written.
    if (m_dataSet->recNo() != index.row() && !m_dataSet->setRecNo(index.row()))
        return false;
    // The field writes to the dataset's current row, hence the move before it. No dataChanged is
    // emitted here; it follows from the dataset's rowChanged signal.
    try {
        field->setValue(value);
    } catch (const data::DataSetError&) {
        return false;
    }
    return true;
}

Qt::ItemFlags DataSetModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    const Field* field = fieldOf(index.column());
    // Grid, column and field must all allow writing. A column without a field can be selected but
    // not edited.
    if (field && !m_readOnly && !m_columns[index.column()].readOnly && !field->isReadOnly())
        f |= Qt::ItemIsEditable;
    return f;
}

QString DataSetModel::columnTitle(int column) const
{
    if (column < 0 || column >= m_columns.size())
        return {};
    return m_columns[column].caption.isEmpty() ? m_columns[column].fieldName : m_columns[column].caption;
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical) {
        if (role == Qt::DisplayRole)
            return section + 1;
        return {};
    }
    if (section < 0 || section >= m_columns.size())
        return {};
    if (role == Qt::DisplayRole) {
        QString caption = columnTitle(section);
        for (int i = 0; i < m_sortMarkers.size(); ++i) {
            if (m_sortMarkers[i].column != section)
                continue;
            // The rank is shown only among several markers: a descending second marker gives "Name
            // ▼2", while a single one gives "Name ▼".
            caption += m_sortMarkers[i].order == Qt::AscendingOrder ? QStringLiteral(" \u25B2") : QStringLiteral(" \u25BC");
            if (m_sortMarkers.size() > 1)
                caption += QString::number(i + 1);
        }
        return caption;
    }
    if (role == Qt::TextAlignmentRole)
        return Qt::AlignCenter;
    return {};
}

} // namespace lumora::grid
