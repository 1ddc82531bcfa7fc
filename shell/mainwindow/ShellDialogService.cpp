/*
 * Runs Qt's standard dialogs modally and turns the outcome into a value the caller can test. A
 * cancelled file or folder dialog gives an empty string, a cancelled text or colour dialog gives
 * nullopt. No state is kept between calls.
 */
#include "shell/mainwindow/ShellDialogService.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QInputDialog>

namespace lumora::shell {

QString ShellDialogService::openFileName(QWidget* owner, const QString& title, const QString& filter)
{
    QFileDialog dialog(owner, title, QString(), filter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().constFirst() : QString();
}

QString ShellDialogService::saveFileName(QWidget* owner, const QString& title, const QString& filter, const QString& proposedName,
                                         const QString& defaultSuffix)
{
    QFileDialog dialog(owner, title, QString(), filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // The suffix is added only to a name typed without one: with "csv", "report" comes back as
    // "report.csv".
    dialog.setDefaultSuffix(defaultSuffix);
    if (!proposedName.isEmpty())
        dialog.selectFile(proposedName);
    return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().constFirst() : QString();
}

QString ShellDialogService::folderName(QWidget* owner, const QString& title)
{
    return QFileDialog::getExistingDirectory(owner, title);
}

std::optional<QString> ShellDialogService::inputText(QWidget* owner, const QString& title, const QString& label, const QString& text)
{
    QInputDialog dialog(owner);
    dialog.setWindowTitle(title);
    dialog.setLabelText(label);
    dialog.setTextValue(text);
    // An empty text confirmed with OK is a real answer and must stay distinct from a cancel, hence
    // nullopt.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}

std::optional<QColor> ShellDialogService::chooseColour(QWidget* owner, const QColor& initial, const QString& title)
{
    QColorDialog dialog(initial, owner);
    // An empty title leaves the dialog with Qt's own.
    if (!title.isEmpty())
        dialog.setWindowTitle(title);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.selectedColor();
}

} // namespace lumora::shell
