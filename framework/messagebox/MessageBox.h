#pragma once

#include "platform/ui/MessageService.h"

#include <QString>

namespace lumora {

// The message service the helpers below use: the one installed with SetMessageService, else the
// modal dialog.
ui::MessageService& CurrentMessageService();
// Installs a service (nullptr puts the dialog back); the caller keeps it alive while installed.
void SetMessageService(ui::MessageService* service);

// Installs a service for a scope (tests drive windows with scripted answers this way).
class ScopedMessageService {
public:
    explicit ScopedMessageService(ui::MessageService& service);
    ~ScopedMessageService();
    ScopedMessageService(const ScopedMessageService&) = delete;
    ScopedMessageService& operator=(const ScopedMessageService&) = delete;

private:
    ui::MessageService* m_previous;
};

// The modal dialog behind the message service. Debug builds assert that no database transaction is
// open: a box waiting for the operator would keep its rows locked.
class DialogMessageService : public ui::MessageService {
public:
    ui::MessageAnswer show(const ui::MessageRequest& request) override;
};

// Title and detail are shown as passed (callers translate them); the helpers translate only the
// window caption and the buttons. Questions return 6 for yes and 7 for anything else; the other
// kinds always return 7.
//
// Long form: shows the remember check box exactly when remember is true on entry, and sets
// remember to false when the operator ticked it.
int ShowMessageDialog(int kind, const QString& caption, const QString& title, int countdownSeconds, bool& remember,
                      const QString& detail);
int ShowMessageDialog(int kind, const QString& caption, const QString& title, const QString& detail = {});

// Messages with their translated window caption, for a ui::MessageCollector that shows them once
// the transaction has ended.
ui::MessageRequest InfoMessage(const QString& title, const QString& detail = {});
ui::MessageRequest WarningMessage(const QString& title, const QString& detail = {});
ui::MessageRequest ErrorMessage(const QString& title, const QString& detail = {});

void ShowInfo(const QString& title, const QString& detail = {});
// An information box that closes itself after one second (the confirmation after a save).
void ShowInfoBrief(const QString& title, const QString& detail = {});
void ShowWarning(const QString& title, const QString& detail = {});
void ShowError(const QString& title, const QString& detail = {});
int AskYesNo(const QString& question, const QString& detail = {});
// For loops over many rows: asks while ask is true; ticking "remember" sets ask to false, after
// which the caller reuses the last answer.
int AskYesNoRemember(const QString& question, bool& ask, const QString& detail = {});

} // namespace lumora
