#pragma once

#include <QApplication>

#include <exception>
#include <functional>

namespace lumora::shell {

// The application object of the program: an exception that leaves an event handler is handed to
// one handler (the main window's) instead of ending the program.
class ShellApplication : public QApplication {
public:
    using ExceptionHandler = std::function<void(const std::exception&)>;

    ShellApplication(int& argc, char** argv) : QApplication(argc, argv) {}

    void setExceptionHandler(ExceptionHandler handler) { m_handler = std::move(handler); }
    bool notify(QObject* receiver, QEvent* event) override;

private:
    ExceptionHandler m_handler;
};

} // namespace lumora::shell
