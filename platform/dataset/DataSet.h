#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <unordered_map>
#include <vector>

#include "platform/dataset/ColumnStore.h"
#include "platform/dataset/Field.h"
#include "platform/db/Connection.h"

namespace lumora::data {

class RowFilter;

enum class DataSetState { Inactive, Browse, Edit, Insert };
// Pending-change status of a row since it was fetched (or since the last applied batch).
enum class RowStatus { Unchanged, Modified, Inserted, Deleted };

struct FieldDef {
    QString name;
    FieldType type = FieldType::Text;
};

// A client-side rowset with the semantics of a batch-optimistic recordset: every row is fetched at
// open, changes stay in memory with their original values until a batch is applied to one base
// table, and a filter and a sort order act on the rows locally. The values are kept by column in
// their field's type (see ColumnStore).
//
// A dataset may read its rows in pages (setFetchInPages): open returns with the first page and the
// rest is read in the event loop, a slice each turn, while views show the rows read so far. Whatever
// needs every row reads the rest first, so callers see the rows as if all had come at open.
//
// The cursor moves over the visible rows (not deleted, passing the filter, in sort order). Writing a
// field in browse state starts an edit of the current row (on an empty dataset it appends one);
// moving off an edited row posts it; moving off an appended row that was never written drops it.
class DataSet : public QObject {
    Q_OBJECT
public:
    using Event = std::function<void(DataSet&)>;
    // A row and the generation of the rows it was taken in: a bookmark taken before the rows were
    // replaced or renumbered (open, reopen, close, a batch applied or cancelled, loadFrom) is stale.
    using Bookmark = qint64;
    static constexpr Bookmark kNoBookmark = -1;

    explicit DataSet(QObject* parent = nullptr);
    ~DataSet() override;

    // Opens the rows of a SELECT with bound values; throws db::DbException when the statement fails.
    // A field's type is its declaration (setFieldType), else the engine's type of its column.
    // SQLite types an expression only by its values, so there what the select list declares (an
    // outer CAST, a literal number or text) counts first: an empty result is typed as one with rows.
    void open(db::Connection& connection, const QString& sql, const QVariantList& values = {});
    // Opens an empty local dataset with a declared schema.
    void openLocal(const QList<FieldDef>& fields);
    // Opens again with the same connection, text and values (a local dataset becomes empty).
    void reopen();
    void close();
    bool isActive() const { return m_state != DataSetState::Inactive; }
    DataSetState state() const { return m_state; }
    db::Connection* connection() const { return m_connection; }
    const QString& sql() const { return m_sql; }
    const QVariantList& sqlValues() const { return m_sqlValues; }

    // From the next open on, reads only the first `firstRows` rows at open and the rest in the event
    // loop (0, the default: every row at open). Until the last row is read, the record count, the
    // last row, moving past the rows read, reading a row not read yet, locate, sums, filter, sort,
    // appending, batches and copies read the rest first; so does whatever the connection runs that
    // the statement being read must not see or disturb (see Connection::execOpenRead).
    void setFetchInPages(int firstRows) { m_pageRows = firstRows; }
    int fetchInPages() const { return m_pageRows; }
    bool isFetching() const { return m_fetch != nullptr; }
    // A read in pages that failed in the event loop (fetchFailed): the rows read before it stay,
    // but they are not all the statement's, until the next open or close.
    bool readIncomplete() const { return m_readIncomplete; }
    // Reads every row not read yet.
    void fetchAll();
    // The visible rows read so far: what views show while the rest is read (the record count once
    // every row is read).
    int fetchedCount() const { return static_cast<int>(m_view.size()); }

    // Declarations kept across opens: the type a column is read as (for example a date kept as text
    // in SQLite), and the money columns rounded to 4 decimals before they are written.
    void setFieldType(const QString& name, FieldType type);
    void setMoneyFields(const QStringList& names);

    int fieldCount() const { return static_cast<int>(m_fields.size()); }
    Field& fieldAt(int index) const { return *m_fields[static_cast<size_t>(index)]; }
    // Case-insensitive; null for a missing field.
    Field* findField(const QString& name) const;
    // Case-insensitive; throws DataSetError for a missing field.
    Field& field(const QString& name) const;
    int fieldIndex(const QString& name) const;
    QStringList fieldNames() const;

    QVariant value(const QString& fieldName) const { return field(fieldName).value(); }
    void setValue(const QString& fieldName, const QVariant& value) { field(fieldName).setValue(value); }

    // Cursor over the visible rows.
    int recordCount() const;
    bool isEmpty() const;
    // Position of the current row among the visible rows, -1 when there is none.
    int recNo() const { return m_pos; }
    bool setRecNo(int position);
    void first();
    void last();
    void next();
    void prior();
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }
    Bookmark bookmark() const;
    Bookmark bookmarkAt(int position) const;
    // False for a stale bookmark and for a row that is deleted or hidden by the filter.
    bool bookmarkValid(Bookmark bookmark) const;
    bool gotoBookmark(Bookmark bookmark);
    // Moves to the first visible row whose fields equal the values; false leaves the cursor alone.
    bool locate(const QStringList& fields, const QVariantList& values, bool caseInsensitive = false);
    bool locate(const QString& fieldName, const QVariant& value, bool caseInsensitive = false)
    {
        return locate(QStringList{fieldName}, QVariantList{value}, caseInsensitive);
    }
    // Reads a visible row without moving the cursor (for views and sums).
    QVariant valueAt(int position, int fieldIndex) const;
    RowStatus rowStatus() const;
    RowStatus rowStatusAt(int position) const;
    QVariant originalValueAt(int position, int fieldIndex) const;
    // The text a visible row shows for a field: the value formatted (by `displayFormat`, else by the
    // field's own) and passed through the field's display translator. Empty when there is no such
    // row.
    QString displayTextAt(int position, int fieldIndex, const QString& displayFormat = {}) const;

    // Replaces a value of a visible row as if it had been read so: a figure the rows give for
    // themselves (a running balance) rather than a change of them. No edit, no pending change, no
    // change handler; on a row changed before, the value is part of its pending change. Browse state
    // only (throws DataSetError otherwise, or for a row or field that is not there).
    void setValueAsRead(int position, int fieldIndex, const QVariant& value);

    // Editing.
    void append();
    // Edits the current row; on an empty dataset appends one. Throws DataSetError when the dataset
    // has rows but no current row.
    void edit();
    // Takes the pending input first (see addPendingInput), then posts an edited or appended row.
    void post();
    void cancel();
    // Deletes the current row (an appended row is dropped outright).
    void remove();
    // True while an edited or appended row has been written since edit/append.
    bool isModified() const { return m_modified; }
    // Takes the pending input, then posts an edit or drops an untouched appended row: what moving
    // off the row does.
    void checkBrowseMode();

    // Controls bound to this dataset hold typed text they have not written yet (a line edit being
    // edited, an open grid editor). Each registers a callback that writes it; the dataset runs them
    // before every post and every move off the row, so no typed text is lost. A source is dropped
    // when it is destroyed.
    void addPendingInput(QObject* source, std::function<void()> flush);
    void removePendingInput(QObject* source);
    void flushPendingInput();

    // True while a change of the dataset (a write with its change handler, a move, an append, an
    // open with its after-open event, ...) is running. The view signals are held back meanwhile and
    // sent when the outermost change returns, so views only ever see the dataset in a consistent
    // state; views ignore cursor moves of their own while it is true.
    bool isMutating() const { return m_mutating > 0; }

    // Events. The change handlers live on the fields (Field::setOnChange).
    void setAfterOpen(Event handler) { m_afterOpen = std::move(handler); }
    void setAfterInsert(Event handler) { m_afterInsert = std::move(handler); }
    void setBeforePost(Event handler) { m_beforePost = std::move(handler); }
    void setAfterPost(Event handler) { m_afterPost = std::move(handler); }
    const Event& afterOpen() const { return m_afterOpen; }
    const Event& afterInsert() const { return m_afterInsert; }
    const Event& beforePost() const { return m_beforePost; }
    const Event& afterPost() const { return m_afterPost; }

    // Nesting counter that pauses the view signals only (events and change handlers still run);
    // the last enableControls tells the views to reload once.
    void disableControls();
    void enableControls();
    bool controlsDisabled() const { return m_controlsDisabled > 0; }

    // Filter text: comparisons "F=Null", "F<>Null", "F=''", "F=value" (also <>, <, >, <=, >=) joined
    // by And/Or, with parentheses. Empty shows every row. Throws DataSetError for a bad text.
    void setFilter(const QString& filterText);
    const QString& filter() const { return m_filterText; }
    // Sort text "F1 ASC,F2 DESC"; empty restores the fetched order.
    void setSort(const QString& sortText);
    const QString& sort() const { return m_sortText; }
    // While sorted, rows whose `fieldName` is Null or '' stay after the others, in their order,
    // whatever the sort (the blank entry rows below a document's lines). Kept over opens; a field
    // the rows lack, or an empty name, keeps no row last.
    void setBlankRowsLast(const QString& fieldName);
    // Sum of a field over the visible rows (Null counts as 0).
    double sum(const QString& fieldName) const;

    // Pending changes.
    bool hasPendingChanges() const;
    // Writes the pending changes to one base table inside a transaction (joining an open one):
    // deleted rows by key, modified rows (their changed columns) by their original key, inserted
    // rows; only columns the table has. A row that cannot be located fails the whole batch.
    // The rows take what was written (no longer pending, deleted rows gone, the numbers the engine
    // gave) only once the transaction has committed: at once when the batch owns it, else when its
    // owner commits; after a rollback every change is still pending, to be saved again. A change
    // made between a joined batch and the commit stays pending. While a batch of this dataset
    // awaits its commit, another one in the same transaction throws DataSetError.
    void applyBatch(db::Connection& connection, const QString& table, const QStringList& keyFields);
    // Drops every pending change: edits undone, appended rows gone, deleted rows back.
    void cancelBatch();

    // An in-memory copy of the visible rows (statuses and original values included), the pending
    // deletes and the fields.
    std::unique_ptr<DataSet> clone() const;
    // Replaces this dataset's fields and rows by a copy of the source's visible rows and pending
    // deletes (a row in edit counts as changed); fields of the same name keep their handlers and
    // settings. Runs after-open.
    void loadFrom(const DataSet& source);
    // A dataset of this one's fields (their types and settings, no handlers) and statement, holding
    // `rows` as read: rows its statement gave again by another route (a step reading, inside its
    // transaction, the document it was given). A row gives a value per field, in the fields' order
    // (throws DataSetError otherwise); a value of another type than its field's is converted as a
    // read converts it. No change is pending.
    std::unique_ptr<DataSet> withReadRows(const QList<QVariantList>& rows) const;

Q_SIGNALS:
    // The view signals, sent in the order the changes happened once the outermost change has
    // returned. Positions of rowInserted and rowRemoved are those at the time of the change, so a
    // view that replays them in order stays in step; rowChanged and currentChanged carry the
    // positions as they are when sent. After layoutReset the view reads everything again.
    // Fields or rows were replaced (open, close, filter, sort, batch, controls enabled again).
    void layoutReset();
    void rowChanged(int position);
    void rowInserted(int position);
    void rowRemoved(int position);
    void currentChanged(int position);
    // Rows read in pages were added at the end of the visible rows, at these positions.
    void rowsFetched(int first, int last);
    // The last row of a statement read in pages has been read.
    void fetchFinished();
    // Reading the rest of a statement read in pages failed in the event loop (errorText is the
    // database's); no fetchFinished follows.
    void fetchFailed(const QString& errorText);

private:
    friend class Field;
    struct RowState {
        RowStatus status = RowStatus::Unchanged;
        bool dropped = false; // an appended row deleted or cancelled before any batch
    };
    struct PendingFetch;
    // What a batch wrote, by row index: the rows take it once its transaction has committed.
    struct WrittenBatch {
        struct Written {
            size_t row;
            std::vector<QVariant> values; // as the table now holds them, the engine's number included
        };
        quint64 serial = 0;
        std::vector<Written> written;     // inserted and modified rows
        std::vector<size_t> deleted;
        int numberIndex = -1;             // the field the engine numbers, -1 for none
    };

    // Holds the view signals back for the length of a change (see isMutating).
    class Mutation {
    public:
        explicit Mutation(DataSet& dataSet);
        ~Mutation();
        Mutation(const Mutation&) = delete;
        Mutation& operator=(const Mutation&) = delete;

    private:
        DataSet& m_dataSet;
    };
    enum class Notice { Inserted, Removed, Changed, Current, Reset, Fetched, Finished };

    void resetFields(const QList<FieldDef>& defs, const QStringList& canonicalNames);
    // Takes the display settings, read-only and money flags and translators of the source's fields,
    // which has the same fields in the same order.
    void copyFieldSettings(const DataSet& source);
    void applyDeclarations(Field& field) const;
    // The rows were renumbered (a batch applied or cancelled): a new generation of bookmarks.
    void rebuildView(qint64 keepRow);
    // Filters and sorts the rows again, keeping the row of that index current when it is shown.
    void arrangeView(qint64 keepRow);
    bool rowVisible(size_t row) const;
    // Empties the rows, with columns of the fields' types.
    void resetStore();
    // Keeps the rows whose flag is set (statuses and original values with them); returns the new
    // index of the tracked row, -1 when it is gone.
    qint64 keepRows(const std::vector<bool>& keep, qint64 trackedRow);
    void setCurrent(int position);
    // Index among all rows of the current row, -1 when there is none.
    qint64 currentRowIndex() const;
    // Index among all rows of a bookmark of the current generation, -1 for a stale or foreign one.
    qint64 rowOfBookmark(Bookmark bookmark) const;
    void writeField(Field& field, const QVariant& value);
    void dropCurrentInsert();
    void finishOpen();
    // Reads rows of the pending statement: all of them, or up to the visible position, or for a
    // slice of time; the pending statement ends with its last row.
    void fetchRows(qint64 untilPosition, int sliceMilliseconds);
    // SQLite: steps onto the next row (false at the end, or on an error the fetch then holds) and
    // stores its cells.
    bool nextSqliteRow(PendingFetch& fetch);
    void readSqliteRow(PendingFetch& fetch);
    // PostgreSQL: stores the cells of the row Qt's result stands on from libpq's text of them
    // (false when the result is not libpq's; the row is then read through Qt).
    bool readPostgresRow(PendingFetch& fetch);
    // Stores a value read for the column: as it is where it has the column's type (integers and
    // doubles without a QVariant), a date text as its date, anything else converted.
    void storeRead(PendingFetch& fetch, int column, const QVariant& value);
    void storeRead(PendingFetch& fetch, int column, qint64 value);
    void storeRead(PendingFetch& fetch, int column, double value);
    void fetchUntil(int position) const;
    void scheduleFetch();
    void dropFetch();
    // The values a row had when fetched (or at the last applied batch); its values when unchanged.
    std::vector<QVariant> originalValues(size_t row) const;
    void acceptBatch(const WrittenBatch& batch);
    void notifyReset();
    void notifyRow(void (DataSet::*signal)(int), int position);
    void notify(Notice notice, qint64 value);
    void sendNotices();
    int viewIndexOfRow(qint64 row) const;
    void newGeneration();

    DataSetState m_state = DataSetState::Inactive;
    db::Connection* m_connection = nullptr;
    QString m_sql;
    QVariantList m_sqlValues;
    bool m_local = false;
    QList<FieldDef> m_localDefs;

    std::vector<std::unique_ptr<Field>> m_fields;
    // Hash of the lower-cased name -> index: a name is found in any case without a lower-cased
    // copy of it (PostgreSQL names the columns of "SELECT *" in lower case, the program in its own).
    QMultiHash<size_t, int> m_fieldIndex;
    QHash<QString, FieldType> m_declaredTypes;
    QStringList m_moneyFields;

    ColumnStore m_store;
    std::vector<RowState> m_rowStates;
    // The values of a row when it was first modified or deleted, by row index.
    std::unordered_map<size_t, std::vector<QVariant>> m_originals;
    std::vector<qint64> m_view; // row indexes of the visible rows, in order
    int m_pageRows = 0;
    std::unique_ptr<PendingFetch> m_fetch;
    bool m_readIncomplete = false;
    int m_pos = -1;
    bool m_eof = true;
    bool m_bof = true;
    bool m_modified = false;
    std::vector<QVariant> m_editBackup;

    QString m_filterText;
    std::unique_ptr<RowFilter> m_filter;
    QString m_sortText;
    std::vector<std::pair<int, bool>> m_sortKeys; // field index, descending
    QString m_blankLastField;

    Event m_afterOpen;
    Event m_afterInsert;
    Event m_beforePost;
    Event m_afterPost;
    int m_controlsDisabled = 0;
    bool m_viewDirty = false;

    qint64 m_generation = 0;
    int m_mutating = 0;
    bool m_sending = false;
    // Held-back view signals: the kind and a position (Inserted, Removed) or a row index (Changed).
    std::vector<std::pair<Notice, qint64>> m_notices;
    int m_sentPos = -1; // the current position the views were last told

    std::vector<std::pair<QObject*, std::function<void()>>> m_pendingInputs;
    bool m_flushingInput = false;

    // A batch written inside a caller's transaction that has not committed yet.
    std::unique_ptr<WrittenBatch> m_awaitingCommit;
    quint64 m_batchSerial = 0;
};

// Detaches the change handlers of the named fields (those the dataset has) for a scope and binds the
// same handlers again when it ends, also when it ends by an exception.
class ChangeEventsDetached {
public:
    ChangeEventsDetached(DataSet& dataSet, const QStringList& fieldNames);
    ~ChangeEventsDetached();
    ChangeEventsDetached(const ChangeEventsDetached&) = delete;
    ChangeEventsDetached& operator=(const ChangeEventsDetached&) = delete;

private:
    std::vector<std::pair<Field*, Field::ChangeHandler>> m_saved;
};

// Disables the controls of a dataset for a scope.
class ControlsDisabled {
public:
    explicit ControlsDisabled(DataSet& dataSet)
        : m_dataSet(dataSet)
    {
        m_dataSet.disableControls();
    }
    ~ControlsDisabled() { m_dataSet.enableControls(); }
    ControlsDisabled(const ControlsDisabled&) = delete;
    ControlsDisabled& operator=(const ControlsDisabled&) = delete;

private:
    DataSet& m_dataSet;
};

// The columns of a table (or view) in the table's order and spelling, as the connection reports them.
QStringList tableColumns(db::Connection& connection, const QString& table);

} // namespace lumora::data
