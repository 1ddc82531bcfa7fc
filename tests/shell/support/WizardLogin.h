#pragma once

#include "shell/startup/Startup.h"
#include "shell/wizard/UseAccount.h"

namespace lumora::test {

// The account-set wizard answered as the administrator answers it: the account set of that
// database on the page the start shows, then the login with an empty password.
inline shell::WizardOutcome LoginAdministrator(shell::TStartup& startup, int page, const QString& database)
{
    shell::TfrmUseAccount w(startup);
    w.setPage(page);
    w.show();
    w.selectAccountSet(database);
    w.suibtNextClick();
    w.suidbPassWord->clear();
    w.suibtLoginClick();
    return {w.Loginflag, w.SelectAccountFlag};
}

} // namespace lumora::test
