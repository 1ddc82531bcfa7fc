/*
 * Gives the template tests their table by creating a whole account database, and inserts single
 * rows by SQL without going through the store.
 */
#include "tests/reports/templates/XTReportTable.h"

#include "accountdb/AccountDatabase.h"

namespace lumora::test {

void createXTReportTable(db::Connection& connection)
{
    accountdb::CreateAccountDatabase(connection);
}

QString insertTemplateRow(db::Connection& connection, const QString& moduleNo, const QString& name, const QByteArray& bytes, bool isDefault)
{
    // A template that is not a default gets NULL in IsDefault, not 0.
    return connection
        .scalar(QStringLiteral("INSERT INTO XTReport (ReportName, ModuleNo, Report, IsDefault) VALUES (?,?,?,?) RETURNING ReportNo"),
                {name, moduleNo, bytes, isDefault ? 1 : QVariant()})
        .toString();
}

} // namespace lumora::test
