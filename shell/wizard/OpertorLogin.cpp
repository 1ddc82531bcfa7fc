/*
 * Asks for an administrator's name and password for one account set and reports the outcome in
 * Loginflag. Each showing resets the flag and refills the name list through the account
 * connection, and the OK button closes the dialog only when CheckAdministrator accepts the entry.
 * The caller reads Loginflag after exec() and must keep the connection alive as long as the
 * dialog, which holds only a reference to it.
 */
#include "shell/wizard/OpertorLogin.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

#include "framework/messagebox/MessageBox.h"
#include "framework/translation/ControlTranslator.h"
#include "shell/startup/OperatorLogin.h"

namespace lumora::shell {

TfrmOpertorLogin::TfrmOpertorLogin(db::Connection& account, QWidget* parent)
    : QDialog(parent)
    , suicmbName(new QComboBox(this))
    , suicmbPassword(new QLineEdit(this))
    , suibtLogin(new QPushButton(QStringLiteral("确定"), this))
    , suibtCancel(new QPushButton(QStringLiteral("取消"), this))
    , m_account(account)
{
    setObjectName(QStringLiteral("frmOpertorLogin"));
    setWindowTitle(QStringLiteral("登陆"));
    suicmbPassword->setEchoMode(QLineEdit::Password);
    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("用户名"), suicmbName);
    form->addRow(QStringLiteral("密码"), suicmbPassword);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(suibtLogin);
    buttons->addWidget(suibtCancel);
    form->addRow(buttons);
    suibtLogin->setDefault(true);
    connect(suibtLogin, &QPushButton::clicked, this, &TfrmOpertorLogin::suibtLoginClick);
    connect(suibtCancel, &QPushButton::clicked, this, &QDialog::reject);
    TranslateComponent(this);
}

void TfrmOpertorLogin::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    Loginflag = false;
    suicmbName->clear();
    for (const OperatorChoice& choice : OperatorChoices(m_account, true))
        suicmbName->addItem(choice.shown, choice.key);
    // With no operators the index is -1; currentData() then yields an empty name, which
    // suibtLoginClick still passes to the check.
    suicmbName->setCurrentIndex(suicmbName->count() > 0 ? 0 : -1);
}

void TfrmOpertorLogin::suibtLoginClick()
{
    const QString name = suicmbName->currentData().toString().trimmed();
    const QString password = suicmbPassword->text().trimmed();
    const LoginCheck check = CheckAdministrator(m_account, name, password);
    // A refused entry leaves the dialog open for another try. An operator without administrator
    // rights gets an information box, other refusals an error box.
    if (check != LoginCheck::Ok) {
        if (check == LoginCheck::NotAdministrator)
            ShowInfo(LoginCheckMessage(check));
        else
            ShowError(LoginCheckMessage(check));
        return;
    }
    Loginflag = true;
    accept();
}

} // namespace lumora::shell
