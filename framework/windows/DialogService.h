#pragma once

#include <QColor>
#include <QString>

#include <optional>

class QWidget;

namespace lumora::windows {

// The standard dialogs of the session, behind one interface so that every window can be driven
// in tests with scripted answers. File filters are in Qt's form ("Excel files (*.xlsx)").
class DialogService {
public:
    virtual ~DialogService() = default;
    // The file chosen to open; empty when cancelled.
    virtual QString openFileName(QWidget* owner, const QString& title, const QString& filter) = 0;
    // The file chosen to write, proposing a name; `defaultSuffix` (without the dot) is added to a
    // name typed without an ending. Empty when cancelled.
    virtual QString saveFileName(QWidget* owner, const QString& title, const QString& filter, const QString& proposedName = {},
                                 const QString& defaultSuffix = {}) = 0;
    // The folder chosen; empty when cancelled.
    virtual QString folderName(QWidget* owner, const QString& title) = 0;
    // A line of text; no value when cancelled.
    virtual std::optional<QString> inputText(QWidget* owner, const QString& title, const QString& label,
                                             const QString& text = {}) = 0;
    // A colour, starting from `initial`; no value when cancelled.
    virtual std::optional<QColor> chooseColour(QWidget* owner, const QColor& initial, const QString& title = {}) = 0;
};

} // namespace lumora::windows
