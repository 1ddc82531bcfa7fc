#include "tests/reports/templates/XTReportTable.h"

namespace lumora::test {

void createXTReportTable(db::Connection& connection)
{
    const db::Dialect& d = connection.dialect();
    connection.exec(QStringLiteral("CREATE TABLE XTReport (ReportNo %1, ReportName VARCHAR(100), ModuleNo VARCHAR(50), Report %2, IsDefault INTEGER)")
                        .arg(d.identityColumnType(), d.blobType()));
}

QString insertTemplateRow(db::Connection& connection, const QString& moduleNo, const QString& name, const QByteArray& bytes, bool isDefault)
{
    return connection
        .scalar(QStringLiteral("INSERT INTO XTReport (ReportName, ModuleNo, Report, IsDefault) VALUES (?,?,?,?) RETURNING ReportNo"),
                {name, moduleNo, bytes, isDefault ? 1 : QVariant()})
        .toString();
}

} // namespace lumora::test
