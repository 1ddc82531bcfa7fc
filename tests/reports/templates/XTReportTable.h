#pragma once

#include <QByteArray>
#include <QString>

#include "platform/db/Connection.h"

namespace lumora::test {

// The print-template table with the columns the manager uses, until the account schema provides it.
void createXTReportTable(db::Connection& connection);

// A template row as the account-set templates bring it; returns its ReportNo.
QString insertTemplateRow(db::Connection& connection, const QString& moduleNo, const QString& name, const QByteArray& bytes, bool isDefault);

} // namespace lumora::test
