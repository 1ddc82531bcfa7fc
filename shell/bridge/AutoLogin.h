#pragma once

#include "shell/startup/Startup.h"

namespace lumora::shell {

// The development switch LUMORA_AUTOLOGIN: at the start the wizard logs the administrator in on
// the account set used last (else the first one listed) through its own login button, when the
// administrator's password is empty. A password, an empty list or any refusal leaves the choice to
// `interactive`, which also runs every later wizard (changes of operator and account set).
WizardRunner AdministratorAutoLogin(WizardRunner interactive);

} // namespace lumora::shell
