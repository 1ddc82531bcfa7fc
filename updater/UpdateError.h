#pragma once

#include <QString>

#include <stdexcept>

namespace lumora::updater {

// A failed step of the check or the installation; the text is shown after the step's own message.
class UpdateError : public std::runtime_error {
public:
    explicit UpdateError(const QString& text)
        : std::runtime_error(text.toStdString())
        , m_text(text)
    {
    }

    const QString& text() const { return m_text; }

private:
    QString m_text;
};

} // namespace lumora::updater
