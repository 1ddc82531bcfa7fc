#pragma once

#include <QString>

#include <memory>
#include <vector>

#include "framework/session/LoginContext.h"
#include "tests/support/RestoredDatabase.h"
#include "tests/support/ScratchDatabase.h"

namespace lumora::test {

// The demonstration account set as the build makes it before its documents (master data only),
// restored onto the engine under a scratch name, with the documents a suite starts from stored by
// the build's own steps, in the build's order.
class DemoMasterDataTest : public BackendTest {
public:
    // A step of the build that stores documents of the set.
    using DemoStep = void (*)(db::Connection& connection, const TAccountOptions& options, const QString& userName);

protected:
    // `prefix` names the restored database. The set is numbered as the build numbers it (numbers of
    // six digits by type); `buildNumbering` false keeps a new account set's numbering.
    explicit DemoMasterDataTest(const char* prefix, std::vector<DemoStep> steps = {}, bool buildNumbering = true);

    void SetUp() override;
    void TearDown() override;

    std::unique_ptr<RestoredDatabase> restored;
    db::Connection* demo = nullptr;
    TAccountOptions options;

private:
    QString m_prefix;
    std::vector<DemoStep> m_steps;
};

} // namespace lumora::test
