#pragma once

#include <QList>
#include <QString>

#include "platform/db/Connection.h"

// The code tables the customer records and the client master data refer to (levels, sources,
// statuses, kinds, industries, credit levels, contact methods and kinds, opportunity levels, visit
// kinds), as declared in backoffice/crm/lookups/lookups.tsv.
namespace lumora::crm {

struct LookupPage {
    int page = 0;
    QString item;         // the data-type combo's item
    QString tabCaption;
    QString table;
    QString key;
    QString clientColumn; // the JBClient column naming a row, where no foreign key guards it
    QString dialogClass;
    QString formName;     // empty: a master-data dialog
    QString caption;
    QString codeField;    // empty: the dialog has a name only
    QString codeLabel;
    QString codeTitle;
    QString nameField;
    QString nameLabel;
    QString nameTitle;
    bool hasMemo = false;
    QString duplicateMessage;

    // "SELECT * FROM <table> WHERE %s ORDER BY <code or name>".
    QString selectTemplate() const;
};

// The ten pages in combo order.
const QList<LookupPage>& CustomerLookupPages();
// The page whose dialog is of the class; null when none.
const LookupPage* FindLookupPage(const QString& dialogClass);

enum class LookupDelete { Deleted, SystemRow, InUse };

// Deletes the row of the key in one transaction: a row marked SysFlag 1 stays (SystemRow), and so
// does a row that a client or another record still names (InUse: the JBClient column checked inside
// the transaction, the other tables through their foreign keys). Other database errors propagate,
// with nothing deleted.
LookupDelete DeleteLookupRow(db::Connection& connection, const LookupPage& page, const QString& key);

} // namespace lumora::crm
