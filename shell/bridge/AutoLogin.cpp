/*
 * Puts one automatic login attempt in front of an interactive wizard runner. The first request for
 * the account-set page drives a real wizard: it selects an account set, goes on to the login page,
 * tries an administrator with an empty password and presses the login button. If a step stops
 * short, that wizard is dismissed and the interactive runner gets the same arguments.
 */
#include "shell/bridge/AutoLogin.h"

#include <QComboBox>
#include <QLineEdit>

#include "framework/settings/Settings.h"
#include "shell/startup/OperatorLogin.h"
#include "shell/wizard/UseAccount.h"

namespace lumora::shell {

namespace {

// True when the administrator logged in without a word typed.
bool tryAdministrator(TStartup& startup, TfrmUseAccount& wizard)
{
    const QList<TAccountOptions>& rows = wizard.listedAccountSets();
    if (rows.isEmpty())
        return false;
    QString dbName = IniReadString(startup.paths().configIniPath(), QStringLiteral("UserHistory"), QStringLiteral("DBName"));
    // A remembered name that is no longer listed gives end(), and the first row is taken instead.
    auto last = std::find_if(rows.begin(), rows.end(), [&](const TAccountOptions& row) { return row.DBName == dbName; });
    wizard.selectAccountSet(last != rows.end() ? last->DBName : rows.first().DBName);
    wizard.suibtNextClick();
    // Any other page means that the wizard did not accept the account set, so the operators are
    // not queried.
    if (wizard.page() != tbsLogin)
        return false;
    const QList<OperatorChoice> admins = OperatorChoices(startup.PADOConnetion1(), true);
    if (admins.isEmpty())
        return false;
    TSessionUser found;
    // Checked ahead of the wizard's login, so that a password in use ends the attempt before the
    // button is pressed.
    if (CheckOperator(startup.PADOConnetion1(), admins.first().key, QString(), &found) != LoginCheck::Ok)
        return false;
    wizard.suicmbName->setCurrentIndex(wizard.suicmbName->findData(admins.first().key));
    wizard.suidbPassWord->clear();
    // The wizard's own login checks the operator once more and completes the login.
    wizard.suibtLoginClick();
    return wizard.Loginflag;
}

} // namespace

WizardRunner AdministratorAutoLogin(WizardRunner interactive)
{
    // Shared rather than captured by value, so that copies of the runner agree on whether the
    // attempt is spent.
    auto used = std::make_shared<bool>(false);
    return [interactive, used](TStartup& startup, int page, bool languageEnabled) {
        if (*used || page != tbsSelectAccount)
            return interactive(startup, page, languageEnabled);
        *used = true;
        {
            TfrmUseAccount wizard(startup);
            wizard.setPage(page);
            wizard.setLanguageEnabled(languageEnabled);
            wizard.show();
            if (tryAdministrator(startup, wizard))
                return WizardOutcome{wizard.Loginflag, wizard.SelectAccountFlag};
            wizard.reject();
        }
        return interactive(startup, page, languageEnabled);
    };
}

} // namespace lumora::shell
