/*
 * Turns the rows of an embedded table into DocumentNames records and answers lookups on them.
 * DeclaredDocuments() reads the table on its first call and keeps the list; DeclaredDocument()
 * makes its hash from that list, also once, so the references both return last until static
 * objects are destroyed. ParseDocumentRow() takes a single row through the same namesOf() and
 * traitsOf(), so it meets the same rules. An exception during either first call leaves that static
 * unmade, and the next call tries again.
 */
#include "documents/state/DocumentNames.h"

#include <QHash>

#include <stdexcept>

#include "platform/core/TsvTable.h"

// Resources of a static library are registered by hand before first use: a program may ask for a
// kind while its static objects are still being made, before the resource registers itself.
static void initDocumentKindsResource()
{
    Q_INIT_RESOURCE(doc_kinds_data);
}

namespace lumora::documents {

namespace {

// The order of the cells in a row. ColumnCount must stay last: its value, 11, is the width a row
// is required to have.
enum Column { Class, Module, Caption, HeaderTable, LineTable, Counter, HeaderDataNo, LineDataNo, PickList, Side, Traits, ColumnCount };

QString cell(const QStringList& cells, Column column)
{
    // A lone "-" stands for an empty cell, so a row can leave a name out and still keep its width.
    return cells[column] == QLatin1String("-") ? QString() : cells[column];
}

[[noreturn]] void refuse(const QString& what, const QStringList& cells)
{
    // value() gives an empty text for an index out of range, so a list of any width can be
    // reported.
    throw std::invalid_argument((what + QStringLiteral(" in the declaration of ") + cells.value(Class)).toStdString());
}

DocumentTraits traitsOf(const QStringList& cells)
{
    DocumentTraits traits;
    traits.moduleNo = cell(cells, Module);
    const QString side = cell(cells, Side);
    if (side == QLatin1String("purchase"))
        traits.tradeSide = TradeSide::Purchase;
    else if (side == QLatin1String("sales"))
        traits.tradeSide = TradeSide::Sales;
    else if (!side.isEmpty())
        refuse(QStringLiteral("unknown side ") + side, cells);
    const QHash<QString, bool DocumentTraits::*> flags{
        {QStringLiteral("returnOrder"), &DocumentTraits::returnOrder},
        {QStringLiteral("stockCount"), &DocumentTraits::stockCount},
        {QStringLiteral("transferPrices"), &DocumentTraits::transferPrices},
        {QStringLiteral("openingStock"), &DocumentTraits::openingStock},
        {QStringLiteral("incomeItems"), &DocumentTraits::incomeItems},
        {QStringLiteral("checksMaxBuyPrice"), &DocumentTraits::checksMaxBuyPrice},
        {QStringLiteral("costMasked"), &DocumentTraits::costMasked},
    };
    const QString list = cell(cells, Traits);
    for (const QString& name : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        // Names match exactly, case included, once trimmed: "returnOrder, costMasked" sets two
        // flags, "ReturnOrder" is refused.
        const auto flag = flags.constFind(name.trimmed());
        if (flag == flags.cend())
            refuse(QStringLiteral("unknown trait ") + name, cells);
        traits.*(*flag) = true;
    }
    return traits;
}

DocumentNames namesOf(const QStringList& cells)
{
    return {cell(cells, Class),      cell(cells, Module),     cell(cells, Caption),  cell(cells, HeaderTable),
            cell(cells, LineTable),  cell(cells, Counter),    cell(cells, HeaderDataNo), cell(cells, LineDataNo),
            cell(cells, PickList),   traitsOf(cells)};
}

QList<DocumentNames> readDeclarations()
{
    initDocumentKindsResource();
    QList<DocumentNames> kinds;
    for (const QStringList& cells : ReadTsvRows(QStringLiteral(":/documents/DocumentKinds.tsv"), ColumnCount))
        kinds.append(namesOf(cells));
    return kinds;
}

QHash<QString, DocumentNames> byClass()
{
    QHash<QString, DocumentNames> kinds;
    for (const DocumentNames& names : DeclaredDocuments()) {
        // Without this test insert() would silently replace the earlier declaration of the class.
        if (kinds.contains(names.className))
            throw std::runtime_error("document kind declared twice: " + names.className.toStdString());
        kinds.insert(names.className, names);
    }
    return kinds;
}

} // namespace

const QList<DocumentNames>& DeclaredDocuments()
{
    static const QList<DocumentNames> kinds = readDeclarations();
    return kinds;
}

const DocumentNames& DeclaredDocument(const QString& className)
{
    static const QHash<QString, DocumentNames> kinds = byClass();
    const auto found = kinds.constFind(className);
    if (found == kinds.cend())
        throw std::out_of_range("no document kind declared for " + className.toStdString());
    return *found;
}

DocumentNames ParseDocumentRow(const QString& row)
{
    const QStringList cells = row.split(QLatin1Char('\t'));
    // Tested before namesOf(), which indexes the cells without a range check.
    if (cells.size() != ColumnCount)
        refuse(QStringLiteral("%1 cells instead of %2").arg(cells.size()).arg(int(ColumnCount)), cells);
    return namesOf(cells);
}

} // namespace lumora::documents
