#pragma once

#include <QString>

namespace lumora::shell {

class MenuState;

// What the navigation pane and the tiles use of the main window: its menu state and the click of
// a menu item by name.
class MainMenuHost {
public:
    virtual ~MainMenuHost() = default;
    virtual MenuState& menuState() = 0;
    // Runs the item exactly as if the operator had chosen it, also when it is hidden in the menu.
    // An unknown name does nothing.
    virtual void clickMenuItem(const QString& name) = 0;
};

} // namespace lumora::shell
