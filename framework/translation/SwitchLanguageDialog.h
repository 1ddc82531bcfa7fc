#pragma once

#include <QDialog>

#include <functional>

class QButtonGroup;
class QGroupBox;
class QPushButton;
class QRadioButton;

namespace lumora {

// Starts the program anew and ends the running one.
using RestartLauncher = std::function<void()>;

// The default launcher: starts this program's executable detached and quits the application.
RestartLauncher ProgramRestartLauncher();

// The language-switch dialog: stores the chosen language in ConfigServer.ini (effective after a
// restart) and offers to restart at once. The running session keeps its language.
class TfrmSwitchLanguage : public QDialog {
    Q_OBJECT
public:
    TfrmSwitchLanguage(QString configIniPath, RestartLauncher restart, QWidget* parent = nullptr);

    QGroupBox* suiRadioGroupLanguage = nullptr;
    QRadioButton* rbChinese = nullptr;
    QRadioButton* rbEnglish = nullptr;
    QPushButton* suibtSave = nullptr;
    QPushButton* suibtCancel = nullptr;

    // The selected item: 0 Chinese, 1 English, -1 none.
    int selectedLanguage() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void suibtSaveClick();

    QString m_configIniPath;
    RestartLauncher m_restart;
    QButtonGroup* m_items = nullptr;
};

} // namespace lumora
