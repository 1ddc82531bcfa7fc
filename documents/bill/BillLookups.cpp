/*
 * Runs the lookups that fill a document's header and lines from master data. A pick fetches one
 * master row into a temporary dataset, and its columns are then copied into the document under the
 * document's own column names, passing over those that either side lacks. Header lookups are
 * driven by a table of column mappings chosen by tag, while the line lookups name their columns
 * themselves. A header lookup or a line account lookup that finds nothing clears its target
 * columns, whereas the store and expense lookups leave the line as it was. Change events of the
 * looked-up column are detached while the result is written.
 */
#include "documents/bill/BillLookups.h"

#include "framework/translation/Translate.h"
#include "framework/lookups/Lookups.h"
#include "masterdata/pickers/SelectPickers.h"

namespace lumora::documents {

namespace {

// An empty name counts as a missing column, so a mapping can leave a part out, as the supplier's
// code column does, without a check at each use.
bool has(const data::DataSet& dataSet, const QString& field)
{
    return !field.isEmpty() && dataSet.findField(field) != nullptr;
}

// Copies a column of the master row into the line or header when both have it.
void copyColumn(const data::DataSet& row, const QString& from, data::DataSet& to, const QString& field)
{
    if (has(row, from) && has(to, field))
        to.setValue(field, row.value(from));
}

// Department is the one tag that passes on neither field nor value, so typed text does not narrow
// that pick. The result row comes back through `row`.
bool pick(const forms::FormContext& context, LookupTag tag, const QString& field, const QString& value, data::DataSet& row,
          QWidget* owner)
{
    using namespace lookups;
    switch (tag) {
    case LookupTag::Supplier:
        return PickSupplier(context, field, value, {}, row, owner);
    case LookupTag::Client:
        return PickClient(context, field, value, {}, row, owner);
    case LookupTag::Account:
        return PickRePay(context, field, value, {}, row, owner);
    case LookupTag::Department:
        return PickDepartment(context, row, owner);
    case LookupTag::Salesman:
        return PickSalesman(context, field, value, {}, row, owner);
    case LookupTag::Employee:
        return PickEmployee(context, field, value, {}, row, owner);
    // Store, OutStore and InStore share this branch, since they differ only in the header columns
    // they fill. A tag without a case of its own would also end up here.
    default:
        return PickStore(context, field, value, {}, row, owner);
    }
}

} // namespace

// In each entry the header's number, code and name columns come first, then the columns of the
// picked row they are filled from, then the search column. For OutStore, the row's StoreNo goes
// into OutStoreNo; for Account, AccSubjectNo goes into RePayType.
QList<HeaderLookupKind> HeaderLookupKinds()
{
    const auto kind = [](LookupTag tag, const char* number, const char* code, const char* name, const char* rowNumber,
                         const char* rowCode, const char* rowName, const char* search) {
        return HeaderLookupKind{tag,
                                QLatin1String(number),
                                QLatin1String(code),
                                QLatin1String(name),
                                QLatin1String(rowNumber),
                                QLatin1String(rowCode),
                                QLatin1String(rowName),
                                QLatin1String(search)};
    };
    return {kind(LookupTag::Supplier, "SupplierNo", "", "SupplierName", "SupplierNo", "", "SupplierName", "SupplierCode"),
            kind(LookupTag::Client, "ClientNo", "", "ClientName", "ClientNo", "", "ClientName", "ClientCode"),
            kind(LookupTag::Store, "StoreNo", "StoreCode", "StoreName", "StoreNo", "StoreCode", "StoreName", "StoreCode"),
            kind(LookupTag::Account, "RePayType", "", "RePayName", "AccSubjectNo", "", "AccSubjectName", "AccSubjectCode"),
            kind(LookupTag::Department, "DepartmentNo", "", "DepartmentName", "DepartmentNo", "", "DepartmentName", ""),
            kind(LookupTag::Salesman, "EmployeeNo", "", "EmployeeName", "EmployeeNo", "", "EmployeeName", "EmployeeCode"),
            kind(LookupTag::OutStore, "OutStoreNo", "OutStoreCode", "OutStoreName", "StoreNo", "StoreCode", "StoreName", "StoreCode"),
            kind(LookupTag::InStore, "InStoreNo", "InStoreCode", "InStoreName", "StoreNo", "StoreCode", "StoreName", "StoreCode"),
            kind(LookupTag::Employee, "EmployeeNo", "", "EmployeeName", "EmployeeNo", "", "EmployeeName", "EmployeeCode")};
}

const HeaderLookupKind* HeaderLookupOfTag(LookupTag tag)
{
    // The list is static because the function returns a pointer into it; with a local list that
    // pointer would dangle.
    static const QList<HeaderLookupKind> kinds = HeaderLookupKinds();
    for (const HeaderLookupKind& kind : kinds)
        if (kind.tag == tag)
            return &kind;
    return nullptr;
}

bool RunHeaderLookup(const forms::FormContext& context, const HeaderLookupKind& kind, const QString& value,
                     data::DataSet& header, QWidget* owner)
{
    data::DataSet row;
    // Both conditions count: a pick reported as successful but without a row is handled as nothing
    // found, so no values are read from an empty dataset.
    const bool found = pick(context, kind.tag, kind.searchField, value, row, owner) && !row.isEmpty();
    data::ChangeEventsDetached detached(header, {kind.nameField});
    // Edit mode is entered before the branch because both outcomes write to the header.
    header.edit();
    if (found) {
        copyColumn(row, kind.rowNumberField, header, kind.numberField);
        copyColumn(row, kind.rowCodeField, header, kind.codeField);
        copyColumn(row, kind.rowNameField, header, kind.nameField);
        if (kind.tag == LookupTag::Supplier || kind.tag == LookupTag::Client)
            for (const char* field : {"Address", "SendAddress", "TelePhone", "LinkMan", "NeedRecive"})
                copyColumn(row, QLatin1String(field), header, QLatin1String(field));
        return true;
    }
    // The number becomes null and the texts become empty strings, the state in which
    // NameChangeRunsLookup answers false, so a cleared header does not call for another lookup.
    if (has(header, kind.numberField))
        header.setValue(kind.numberField, QVariant());
    for (const QString& field : {kind.codeField, kind.nameField})
        if (has(header, field))
            header.setValue(field, QString());
    return false;
}

// A name emptied while a number is still stored does run the lookup, which can then replace or
// clear that number. With number 7 and an empty name the answer is true; with a null number and an
// empty name it is false.
bool NameChangeRunsLookup(const data::DataSet& header, const HeaderLookupKind& kind)
{
    if (!has(header, kind.numberField) || !has(header, kind.nameField))
        return false;
    return !header.field(kind.numberField).isNull() || !header.field(kind.nameField).asString().isEmpty();
}

bool LineStoreLookup(const forms::FormContext& context, data::DataSet& lines, QWidget* owner)
{
    data::ChangeEventsDetached detached(lines, {QStringLiteral("StoreName")});
    data::DataSet row;
    if (!lookups::PickStore(context, QStringLiteral("StoreName"), QString(), {}, row, owner) || row.isEmpty())
        return false;
    // The line enters edit mode only once a store is found, so a cancelled pick changes nothing in
    // it.
    lines.edit();
    for (const char* field : {"StoreNo", "StoreCode", "StoreName"})
        copyColumn(row, QLatin1String(field), lines, QLatin1String(field));
    return true;
}

bool LineExpenseLookup(const forms::FormContext& context, data::DataSet& lines, bool incomeItems, QWidget* owner)
{
    data::ChangeEventsDetached detached(lines, {QStringLiteral("ExpenseName")});
    data::DataSet row;
    const QString typed = lines.field(QStringLiteral("ExpenseName")).asString();
    bool found = false;
    if (incomeItems) {
        // The session's expense picker opens on the expense items; the income document needs the
        // income kind preselected.
        row.open(*context.connection, QStringLiteral("SELECT * FROM JBExpense WHERE ExpenseName = ?"), {typed});
        // The picker opens only when no expense has exactly the typed name; an exact match is
        // taken without asking.
        if (row.isEmpty()) {
            masterdata::TfrmSelectExpense picker(context, owner);
            picker.blnPickIncomeItem = true;
            picker.strCodeFieldValue = typed;
            picker.strNameFieldValue = typed;
            picker.exec();
            const std::optional<windows::PickedValue> picked = picker.picked();
            // The picker yields just a key, so the row is read again by ExpenseNo to have the same
            // columns as a match by name.
            row.open(*context.connection, QStringLiteral("SELECT * FROM JBExpense WHERE ExpenseNo = ?"),
                     {picked ? picked->key : QString()});
        }
        found = !row.isEmpty();
    } else {
        found = lookups::PickExpense(context, QStringLiteral("ExpenseName"), typed, {}, row, owner) && !row.isEmpty();
    }
    if (!found)
        return false;
    lines.edit();
    for (const char* field : {"ExpenseNo", "ExpenseCode", "ExpenseName"})
        copyColumn(row, QLatin1String(field), lines, QLatin1String(field));
    return true;
}

// Returns an error text only when both accounts of a transfer would be the same. An empty result
// covers a filled line as well as a pick that found nothing, so it does not prove that an account
// was set.
QString LineAccountLookup(const forms::FormContext& context, data::DataSet& lines, const QString& codeField, QWidget* owner)
{
    // The prefix selects the three columns to write: OutRePayCode leads to OutRePayCode,
    // OutRePayName and OutRePayType, with InRePayCode as the opposite side. Any other code field
    // uses the plain RePay columns and has no opposite side to compare.
    QString side = QStringLiteral("RePay");
    QString otherCode;
    if (codeField.compare(QStringLiteral("OutRePayCode"), Qt::CaseInsensitive) == 0) {
        side = QStringLiteral("OutRePay");
        otherCode = QStringLiteral("InRePayCode");
    } else if (codeField.compare(QStringLiteral("InRePayCode"), Qt::CaseInsensitive) == 0) {
        side = QStringLiteral("InRePay");
        otherCode = QStringLiteral("OutRePayCode");
    }
    const QString code = side + QStringLiteral("Code");
    const QString name = side + QStringLiteral("Name");
    const QString type = side + QStringLiteral("Type");
    data::ChangeEventsDetached detached(lines, {codeField});
    data::DataSet row;
    const bool found = lookups::PickRePay(context, QStringLiteral("AccSubjectName"), QString(), {}, row, owner) && !row.isEmpty();
    lines.edit();
    const auto clearSide = [&] {
        if (has(lines, type))
            lines.setValue(type, QVariant());
        for (const QString& field : {code, name})
            if (has(lines, field))
                lines.setValue(field, QString());
    };
    if (!found) {
        clearSide();
        return {};
    }
    const QString chosenCode = row.value(QStringLiteral("AccSubjectCode")).toString();
    // If InRePayCode holds 1001 and 1001 is picked for the outgoing side, the outgoing columns are
    // cleared and the incoming ones stay. The test comes before the copying, so the same account
    // never stands on both sides through this lookup.
    if (!otherCode.isEmpty() && has(lines, otherCode) && lines.field(otherCode).asString() == chosenCode) {
        clearSide();
        return Translate("转出帐户与转入帐户不能相同");
    }
    copyColumn(row, QStringLiteral("AccSubjectNo"), lines, type);
    copyColumn(row, QStringLiteral("AccSubjectCode"), lines, code);
    copyColumn(row, QStringLiteral("AccSubjectName"), lines, name);
    return {};
}

// Makes the found line the current record; without a match the current record stays where it was.
// The comparison is exact and case-sensitive.
bool FindGoodsLine(data::DataSet& lines, const QString& text)
{
    // All codes are searched before any name. If the text is the name on row 0 and the code on row
    // 3, row 3 is chosen; among equal codes the first row wins.
    for (const char* field : {"GoodsCode", "GoodsName"}) {
        const int column = lines.fieldIndex(QLatin1String(field));
        if (column < 0)
            continue;
        for (int row = 0; row < lines.recordCount(); ++row)
            if (lines.valueAt(row, column).toString() == text) {
                lines.setRecNo(row);
                return true;
            }
    }
    return false;
}

} // namespace lumora::documents
