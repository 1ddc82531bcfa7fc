#pragma once

#include "framework/windows/DialogService.h"

namespace lumora::shell {

// Qt's standard dialogs (file, input box, colour); their own buttons speak the interface
// language once Qt's translations are loaded.
class ShellDialogService : public windows::DialogService {
public:
    QString openFileName(QWidget* owner, const QString& title, const QString& filter) override;
    QString saveFileName(QWidget* owner, const QString& title, const QString& filter, const QString& proposedName = {},
                         const QString& defaultSuffix = {}) override;
    QString folderName(QWidget* owner, const QString& title) override;
    std::optional<QString> inputText(QWidget* owner, const QString& title, const QString& label, const QString& text = {}) override;
    std::optional<QColor> chooseColour(QWidget* owner, const QColor& initial, const QString& title = {}) override;
};

} // namespace lumora::shell
