#pragma once

#include <QByteArray>
#include <QString>

#include "platform/db/Connection.h"

namespace lumora::test {

// An account database, whose XTReport table the manager works on.
void createXTReportTable(db::Connection& connection);

// A template row as the account-set templates bring it; returns its ReportNo.
QString insertTemplateRow(db::Connection& connection, const QString& moduleNo, const QString& name, const QByteArray& bytes, bool isDefault);

} // namespace lumora::test
