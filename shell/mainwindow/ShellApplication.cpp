/*
 * Wraps event delivery: without a handler exceptions travel on unchanged, with one the event is
 * reported as unhandled, and exceptions of foreign types arrive as a runtime_error.
 */
#include "shell/mainwindow/ShellApplication.h"

#include <stdexcept>

namespace lumora::shell {

bool ShellApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        if (!m_handler)
            throw;
        m_handler(error);
    } catch (...) {
        if (!m_handler)
            throw;
        m_handler(std::runtime_error("unknown error"));
    }
    return false;
}

} // namespace lumora::shell
