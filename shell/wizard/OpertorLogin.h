#pragma once

#include <QDialog>

#include "platform/db/Connection.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace lumora::shell {

// Confirms a system administrator of an account set before that account set is deleted.
class TfrmOpertorLogin : public QDialog {
    Q_OBJECT
public:
    // `account` is a connection to the account set concerned.
    explicit TfrmOpertorLogin(db::Connection& account, QWidget* parent = nullptr);

    QComboBox* suicmbName;
    QLineEdit* suicmbPassword;
    QPushButton* suibtLogin;
    QPushButton* suibtCancel;
    bool Loginflag = false;

    void suibtLoginClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    db::Connection& m_account;
};

} // namespace lumora::shell
