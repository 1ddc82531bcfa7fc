/*
 * Restores the demonstration set for each test and points a form context at it. The context's
 * organisation code is read from the restored JBOrgan table.
 */
#include "tests/support/DemoSetTest.h"

#include <QDir>

#include <gtest/gtest.h>

#include "tests/support/OperatorForms.h"

namespace lumora::test {

QString BuiltDataFile(const QString& name)
{
    return QDir(QStringLiteral(LUMORA_BUILD_DATA_DIR)).filePath(name);
}

void DemoSetTest::SetUp()
{
    BackendTest::SetUp();
    if (IsSkipped() || HasFatalFailure())
        return;
    restored = std::make_unique<RestoredDatabase>(conn(), BuiltDataFile(QStringLiteral("yszt.dat")), QStringLiteral("Demo"));
    ASSERT_FALSE(HasFailure());
    demo = &restored->connection();
    AsAdministrator(form, *demo);
    form.AccountOptions.OrgDptNo = demo->scalar(QStringLiteral("SELECT OrganCode FROM JBOrgan")).toString();
    form.strClientRightFilter = QStringLiteral(" 1=1 ");
}

void DemoSetTest::TearDown()
{
    // The destructor drops the database through the base fixture's connection, so it runs before
    // the base tears down.
    restored.reset();
    BackendTest::TearDown();
}

} // namespace lumora::test
