/*
 * Prepares an account set with several operators for the customer tests, and writes and reads
 * clients directly in JBClient, without going through a window.
 */
#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include "tests/backoffice/admin/AdminTestSupport.h"

namespace lumora::test {

// An account set with the administrator (001), li "李明" (002) and two more operators, "Operator 3"
// (003) and "Operator 4" (004), and a way to add clients with their visibility tokens.
class CrmTest : public AdminTest {
protected:
    void SetUp() override
    {
        AdminTest::SetUp();
        // A skip or fatal failure in the base SetUp returns from that function alone, so it is
        // checked again before the connection is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        OperatorBuilder(conn(), 3).insertMany(2);
    }

    // Rights are joined tokens: P002PP003P names operators 002 and 003. Keys in more are column
    // names and must not repeat the four fixed ones.
    void addClient(const QString& clientNo, const QString& code, const QString& name, const QVariant& rights,
                   const QVariantMap& more = {})
    {
        QStringList columns{QStringLiteral("ClientNo"), QStringLiteral("ClientCode"), QStringLiteral("ClientName"),
                            QStringLiteral("OperatorRight")};
        QVariantList values{clientNo, code, name, rights};
        for (auto it = more.begin(); it != more.end(); ++it) {
            // Column and value are appended together, which keeps every placeholder matched to its
            // column.
            columns << it.key();
            values << it.value();
        }
        conn().execute(QStringLiteral("INSERT INTO JBClient (%1) VALUES (%2)")
                           .arg(columns.join(QLatin1Char(',')), QStringList(columns.size(), QStringLiteral("?")).join(QLatin1Char(','))),
                       values);
    }

    QString rightsOf(const QString& clientNo)
    {
        // A NULL and an empty column both come back as an empty string.
        return conn().scalar(QStringLiteral("SELECT OperatorRight FROM JBClient WHERE ClientNo=?"), {clientNo}).toString();
    }
};

} // namespace lumora::test
