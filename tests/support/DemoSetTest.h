#pragma once

#include <QString>

#include <memory>

#include "framework/forms/FormContext.h"
#include "tests/support/RestoredDatabase.h"
#include "tests/support/ScratchDatabase.h"

namespace lumora::test {

// The shipped file of the build's installed data folder (Data/…).
QString BuiltDataFile(const QString& name);

// The demonstration account set as it ships (Data/yszt.dat), restored onto the engine, and the
// context of a window opened on it by the administrator under the set's organisation code. A
// suite adds the services its windows use to `form` in its own SetUp.
class DemoSetTest : public BackendTest {
protected:
    void SetUp() override;
    void TearDown() override;

    std::unique_ptr<RestoredDatabase> restored;
    db::Connection* demo = nullptr;
    forms::FormContext form;
};

} // namespace lumora::test
