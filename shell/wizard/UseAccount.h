#pragma once

#include <QDialog>

#include "framework/session/LoginContext.h"
#include "shell/startup/Startup.h"

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class QTableWidget;

namespace lumora::shell {

// "系统配置": the way in. Page 0 chooses the data store (the embedded store, or a PostgreSQL server
// with its login), page 1 an account set of the catalogue (and creates, deletes, hides or shows
// account sets), page 2 logs an operator in.
class TfrmUseAccount : public QDialog {
    Q_OBJECT
public:
    explicit TfrmUseAccount(TStartup& startup, QWidget* parent = nullptr);

    void setPage(int page);
    int page() const;
    void setLanguageEnabled(bool enabled);

    bool Loginflag = false;
    bool SelectAccountFlag = false;

    QStackedWidget* pageControl;
    // Page 0.
    QRadioButton* rbEmbedded;
    QRadioButton* rbServer;
    QLineEdit* suiSerName;
    QSpinBox* spnPort;
    QLineEdit* suiSaName;
    QLineEdit* suiSAPasssword;
    QPushButton* suibtCheckSave;
    QPushButton* suiButton5;
    QPushButton* suiButton6;
    QPushButton* Image7;
    // Page 1.
    QTableWidget* dbgAccount;
    QPushButton* suibtCreateAccount;
    QPushButton* suibtDeleteAccount;
    QPushButton* suibtLast;
    QPushButton* suibtNext;
    QPushButton* suibtCancel;
    // Page 2.
    QLabel* imgLogo;
    QLabel* lblLanguage;
    QGroupBox* suiRadioGroupLanguage;
    QButtonGroup* languageButtons;
    QComboBox* suicmbName;
    QLineEdit* suidbPassWord;
    QPushButton* suiLgLast;
    QPushButton* suibtLogin;
    QPushButton* suiLgCancel;

    // The server name as ConfigServer.ini keeps it: "." for the embedded store, else host[:port].
    QString serverNameText() const;

    void suibtCheckSaveClick();
    void suiButton5Click();
    void suibtNextClick();
    void suibtLastClick();
    void suibtCreateAccountClick();
    void suibtDeleteAccountClick();
    void hideCurrentAccountSet();  // Ctrl+Alt+Shift+Y
    void showAllAccountSets();     // Ctrl+Alt+Shift+X
    void suibtLoginClick();
    void suiLgLastClick();
    void suiRadioGroupLanguageClick(int language);

    // The catalogue rows listed on page 1.
    const QList<TAccountOptions>& listedAccountSets() const { return m_rows; }
    void selectAccountSet(const QString& dbName);

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void done(int result) override;

private:
    void IniForm();
    void IniOperator();
    void loadServerPage();
    const TAccountOptions* currentRow() const;

    TStartup& m_startup;
    QList<TAccountOptions> m_rows;
    TStartup::SavedSession m_saved;
    bool m_hadLogin = false;
};

// Shows the wizard modally on a page and reports its flags.
WizardOutcome RunUseAccountWizard(TStartup& startup, int page, bool languageEnabled);

} // namespace lumora::shell
