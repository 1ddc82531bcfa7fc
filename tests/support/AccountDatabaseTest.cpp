#include "tests/support/AccountDatabaseTest.h"

#include "accountdb/AccountDatabase.h"

namespace lumora::test {

void AccountDatabaseTest::SetUp()
{
    BackendTest::SetUp();
    if (IsSkipped() || HasFatalFailure())
        return;
    accountdb::CreateAccountDatabase(conn());
}

int AccountDatabaseTest::count(const QString& sql, const QVariantList& values)
{
    return conn().scalar(sql, values).toInt();
}

} // namespace lumora::test
