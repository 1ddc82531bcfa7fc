#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace lumora::data {
class DataSet;
}

namespace lumora::masterdata {

// A main-menu item that a list's report drop-down copies: its name, caption and window class;
// an item without a name is a separator.
struct ReportItem {
    QString menuItem;
    QString caption;
    QString windowClass;
    bool isSeparator() const { return menuItem.isEmpty(); }
};

// Values of a list translated after it opens: the kind (Fields, Accounts, Subjects, ItemKinds, Admin) and
// the fields.
struct ListTranslation {
    QString kind;
    QStringList fields;
};

// What a master-data list window is: its data number, table, key, category tree, quick query,
// translations, edit dialog and report items (masterdata/bases/lists.tsv, report-items.tsv).
struct ListDeclaration {
    QString className;
    QString formName;
    QString caption;
    QString dataNo;
    QString table;
    QString key;
    QString typeTable;      // empty: no category tree
    QString quickCodeField; // empty: no quick-query panel
    QString quickNameField;
    QString quickCodeLabel;
    QString quickNameLabel;
    QString queryCaption;   // empty: the default caption
    QList<ListTranslation> translations;
    QString dialogClass;
    bool clientRight = false; // only the clients the operator may see
    bool modal = false;       // shown as a modal dialog
    QList<ReportItem> reportItems;

    bool hasQuickQuery() const { return !quickCodeField.isEmpty(); }
};

// The declared lists, in file order.
const QList<ListDeclaration>& MasterDataLists();
// The list of that class; null when none is declared.
const ListDeclaration* FindListDeclaration(const QString& className);

// Applies the declared translations to an open dataset (fields it lacks are left out).
void ApplyListTranslations(const QList<ListTranslation>& translations, data::DataSet& dataSet);

} // namespace lumora::masterdata
