#pragma once

#include "shell/bridge/LumoraMainWindow.h"

namespace lumora::forms {
class PrintService;
}

namespace lumora::app {

// The composition root: installs the print service and registers the windows and pickers of
// every subsystem with the program's session, once at start.
void AssembleLumora(shell::LumoraMainWindow& shell, forms::PrintService& print);

} // namespace lumora::app
