#pragma once

#include "shell/menu/MainMenuHost.h"
#include "shell/menu/MenuState.h"

#include <QStringList>

#include <memory>

namespace lumora::test {

// A main window stand-in for the navigation pane and the tiles: the real menu state, and a record
// of every item clicked by name.
class StubMenuHost : public shell::MainMenuHost {
public:
    explicit StubMenuHost(const shell::MenuTable& table = shell::MenuTable::mainMenu())
        : m_state(std::make_unique<shell::MenuState>(table))
    {
    }

    shell::MenuState& menuState() override { return *m_state; }
    void clickMenuItem(const QString& name) override { clicked << name; }

    QStringList clicked;

private:
    std::unique_ptr<shell::MenuState> m_state;
};

} // namespace lumora::test
