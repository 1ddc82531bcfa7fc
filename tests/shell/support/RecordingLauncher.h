#pragma once

#include <QStringList>

#include "shell/menu/ShellLauncher.h"

namespace lumora::test {

// A launcher that starts nothing and records what it was asked to open and start; `succeeds`
// decides what it answers.
class RecordingLauncher : public shell::ShellLauncher {
public:
    bool openDocument(const QString& pathOrUrl) override
    {
        opened << pathOrUrl;
        return succeeds;
    }
    bool startProgram(const QString& commandLine) override
    {
        started << commandLine;
        return succeeds;
    }

    QStringList opened;
    QStringList started;
    bool succeeds = true;
};

} // namespace lumora::test
