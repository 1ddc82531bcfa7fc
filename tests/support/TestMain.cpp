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
    return RUN_ALL_TESTS();
}
