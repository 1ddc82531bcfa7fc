#include <QApplication>

#include <gtest/gtest.h>

#include "platform/core/Hashing.h"
#include "platform/ui/ScriptedMessageService.h"

// Every suite runs with a QApplication, so widgets, timers and image formats work offscreen.
int main(int argc, char** argv)
{
    lumora::UseUnsaltedHashes();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    // A message box shown inside a transaction fails the test, even when the code under test
    // swallows the refusal.
    lumora::ui::ScriptedMessageService::setBreachReporter([](const std::string& breach) { ADD_FAILURE() << breach; });
    const int failed = RUN_ALL_TESTS();
    // A run whose every case was skipped says so to CTest (SKIP_RETURN_CODE), whether it ran one
    // case or a whole suite, in which a skipped case must not hide a failed one.
    const ::testing::UnitTest& run = *::testing::UnitTest::GetInstance();
    if (failed == 0 && run.test_to_run_count() > 0 && run.skipped_test_count() == run.test_to_run_count())
        return 77;
    return failed;
}
