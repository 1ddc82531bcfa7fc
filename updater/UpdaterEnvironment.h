#pragma once

#include <QString>

#include <functional>

#include "updater/Prompter.h"

namespace lumora::updater {

// What the update program's windows work with: the folder they update, the message boxes, the delay
// before each step, and how the program ends. Tests pass scripted boxes and no delay.
struct UpdaterEnvironment {
    QString programFolder;
    Prompter* prompter = nullptr;
    int startDelayMs = 6000;
    std::function<void()> quit;
};

} // namespace lumora::updater
