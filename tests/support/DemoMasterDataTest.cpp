/*
 * Restores the master data through the base fixture's connection, then runs the suite's document
 * steps on the restored database in the order given.
 */
#include "tests/support/DemoMasterDataTest.h"

#include <gtest/gtest.h>

namespace lumora::test {

DemoMasterDataTest::DemoMasterDataTest(const char* prefix, std::vector<DemoStep> steps, bool buildNumbering)
    : m_prefix(QString::fromLatin1(prefix)), m_steps(std::move(steps))
{
    if (buildNumbering) {
        options.GetBillType = 1;
        options.OrderNoLength = 6;
    }
}

void DemoMasterDataTest::SetUp()
{
    BackendTest::SetUp();
    // A skip or fatal failure in the base SetUp returns only from that call.
    if (IsSkipped() || HasFatalFailure())
        return;
    restored = std::make_unique<RestoredDatabase>(conn(), QStringLiteral(LUMORA_DEMO_MASTERDATA), m_prefix);
    ASSERT_FALSE(HasFailure());
    demo = &restored->connection();
    // Must precede the steps, which receive these options.
    options.OrgDptNo = demo->scalar(QStringLiteral("SELECT OrganCode FROM JBOrgan")).toString();
    for (const DemoStep step : m_steps)
        step(*demo, options, QStringLiteral("system"));
}

void DemoMasterDataTest::TearDown()
{
    // Built from conn(), so released before the base fixture is torn down.
    restored.reset();
    BackendTest::TearDown();
}

} // namespace lumora::test
