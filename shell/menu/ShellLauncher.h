#pragma once

#include <QString>

namespace lumora::shell {

// Starts outside programs: documents and addresses with the desktop's handler, and commands.
class ShellLauncher {
public:
    virtual ~ShellLauncher() = default;
    // A local file path or an address ("https://…").
    virtual bool openDocument(const QString& pathOrUrl) = 0;
    // A command line: the program and its arguments separated by blanks.
    virtual bool startProgram(const QString& commandLine) = 0;
};

// The launcher of the running program: QDesktopServices and detached processes.
class DesktopShellLauncher : public ShellLauncher {
public:
    bool openDocument(const QString& pathOrUrl) override;
    bool startProgram(const QString& commandLine) override;
};

// The vendor's addresses opened by the help menu and the banner links.
inline constexpr const char* VendorWebSite = "https://www.lumora-soft.com/";
inline constexpr const char* VendorForum = "https://forum.lumora-soft.com/";
inline constexpr const char* VendorSupportChat = "https://www.lumora-soft.com/support/chat";

} // namespace lumora::shell
