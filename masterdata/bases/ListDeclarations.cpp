/*
 * Reads the list declarations and their report items from two tab-separated resources, once, and
 * keeps them until the program ends. Report items are gathered by class name first and then joined
 * to the list row of that class. Lookups hand out references and pointers into this one list, and
 * ApplyListTranslations() routes the parsed translations to the dataset translators by their kind.
 */
#include "masterdata/bases/ListDeclarations.h"

#include <QHash>


#include "framework/translation/DataSetTranslation.h"
#include "platform/core/TsvTable.h"
#include "platform/dataset/DataSet.h"

namespace lumora::masterdata {

namespace {

// A lone "-" stands for an empty cell in the optional columns.
QString value(const QString& cell)
{
    return cell == QLatin1String("-") ? QString() : cell;
}

// "Fields:A,B;Admin:C" gives two entries: Fields with A and B, and Admin with C. A part without a
// colon is dropped.
QList<ListTranslation> parseTranslations(const QString& cell)
{
    QList<ListTranslation> translations;
    for (const QString& part : value(cell).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const qsizetype colon = part.indexOf(QLatin1Char(':'));
        if (colon < 0)
            continue;
        translations.append({part.left(colon), part.mid(colon + 1).split(QLatin1Char(','), Qt::SkipEmptyParts)});
    }
    return translations;
}

QList<ListDeclaration> loadLists()
{
    QHash<QString, QList<ReportItem>> reports;
    // The items of a class keep the order in which they are read, which becomes their menu order;
    // "-" in the second column gives a separator.
    for (const QStringList& cells : ReadTsvRows(QStringLiteral(":/masterdata/report-items.tsv"), 4))
        reports[cells[0]].append({value(cells[1]), value(cells[2]), value(cells[3])});
    QList<ListDeclaration> lists;
    for (const QStringList& c : ReadTsvRows(QStringLiteral(":/masterdata/lists.tsv"), 16)) {
        ListDeclaration list;
        list.className = c[0];
        list.formName = c[1];
        list.caption = c[2];
        list.dataNo = c[3];
        list.table = c[4];
        list.key = c[5];
        list.typeTable = value(c[6]);
        list.quickCodeField = value(c[7]);
        list.quickNameField = value(c[8]);
        list.quickCodeLabel = value(c[9]);
        list.quickNameLabel = value(c[10]);
        list.queryCaption = value(c[11]);
        list.translations = parseTranslations(c[12]);
        list.dialogClass = value(c[13]);
        list.clientRight = c[14] == QLatin1String("1");
        list.modal = c[15] == QLatin1String("1");
        list.reportItems = reports.value(list.className);
        lists << list;
    }
    return lists;
}

} // namespace

const QList<ListDeclaration>& MasterDataLists()
{
    static const QList<ListDeclaration> lists = loadLists();
    return lists;
}

const ListDeclaration* FindListDeclaration(const QString& className)
{
    // The first match wins. The pointer stays valid because the list is static and never changed
    // after loading.
    for (const ListDeclaration& list : MasterDataLists()) {
        if (list.className == className)
            return &list;
    }
    return nullptr;
}

void ApplyListTranslations(const QList<ListTranslation>& translations, data::DataSet& dataSet)
{
    for (const ListTranslation& translation : translations) {
        QStringList present;
        for (const QString& field : translation.fields) {
            if (dataSet.findField(field))
                present << field;
        }
        if (present.isEmpty())
            continue;
        // The translators take the names as one comma-separated string; a kind not named below
        // changes nothing.
        const QString fields = present.join(QLatin1Char(','));
        if (translation.kind == QLatin1String("Fields"))
            TranslateDataSetFields(dataSet, fields);
        else if (translation.kind == QLatin1String("Accounts"))
            TranslateAccountNames(dataSet, fields);
        else if (translation.kind == QLatin1String("Subjects"))
            TranslateSubjectNames(dataSet, fields);
        else if (translation.kind == QLatin1String("ItemKinds"))
            TranslateItemKindNames(dataSet, fields);
        else if (translation.kind == QLatin1String("Admin"))
            TranslateAdminName(dataSet, fields);
    }
}

} // namespace lumora::masterdata
