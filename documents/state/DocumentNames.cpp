#include "documents/state/DocumentNames.h"

#include <QHash>

#include <stdexcept>

#include "platform/core/TsvTable.h"

namespace lumora::documents {

namespace {

enum Column { Class, Module, Caption, HeaderTable, LineTable, Counter, HeaderDataNo, LineDataNo, PickList, ColumnCount };

QString cell(const QStringList& cells, Column column)
{
    return cells[column] == QLatin1String("-") ? QString() : cells[column];
}

QList<DocumentNames> readDeclarations()
{
    QList<DocumentNames> kinds;
    for (const QStringList& cells : ReadTsvRows(QStringLiteral(":/documents/DocumentKinds.tsv"), ColumnCount))
        kinds.append({cell(cells, Class), cell(cells, Module), cell(cells, Caption), cell(cells, HeaderTable), cell(cells, LineTable),
                      cell(cells, Counter), cell(cells, HeaderDataNo), cell(cells, LineDataNo), cell(cells, PickList)});
    return kinds;
}

QHash<QString, DocumentNames> byClass()
{
    QHash<QString, DocumentNames> kinds;
    for (const DocumentNames& names : DeclaredDocuments()) {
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

} // namespace lumora::documents
