#include "updater/Prompter.h"

#include <QApplication>
#include <QMessageBox>

namespace lumora::updater {

void WidgetPrompter::showMessage(const QString& text)
{
    QMessageBox::information(QApplication::activeWindow(), applicationTitle(), text, QMessageBox::Ok);
}

bool WidgetPrompter::askYesNo(const QString& caption, const QString& text)
{
    return QMessageBox::question(QApplication::activeWindow(), caption, text, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No)
        == QMessageBox::Yes;
}

} // namespace lumora::updater
