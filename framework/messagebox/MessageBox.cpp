/*
 * Routes the program's message boxes through one replaceable service. The Show and Ask helpers
 * build a request and hand it to CurrentMessageService, which picks the installed service or else
 * the modal dialog; the answer travels back as a number plus the state of the remember box. The
 * installed service is one pointer shared by the whole process, set without any locking.
 */
#include "framework/messagebox/MessageBox.h"

#include "framework/messagebox/MessageBoxDialog.h"
#include "framework/translation/Translate.h"
#include "platform/db/Connection.h"

#include <QApplication>

namespace lumora {

namespace {
// Not owned; null means the modal dialog is used.
ui::MessageService* g_installed = nullptr;

// Translates only the caption, which arrives as a UTF-8 literal; title and detail pass through
// unchanged.
ui::MessageRequest message(int kind, const char* caption, const QString& title, const QString& detail)
{
    ui::MessageRequest request;
    request.kind = kind;
    request.caption = Translate(QString::fromUtf8(caption));
    request.title = title;
    request.detail = detail;
    return request;
}
} // namespace

ui::MessageService& CurrentMessageService()
{
    // Created on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static DialogMessageService dialog;
    return g_installed ? *g_installed : dialog;
}

void SetMessageService(ui::MessageService* service)
{
    g_installed = service;
}

// Remembers the service it displaces, which may be null. Nested scopes must end in reverse order,
// or an outer service would be put back at the wrong time.
ScopedMessageService::ScopedMessageService(ui::MessageService& service)
    : m_previous(g_installed)
{
    g_installed = &service;
}

ScopedMessageService::~ScopedMessageService()
{
    g_installed = m_previous;
}

ui::MessageAnswer DialogMessageService::show(const ui::MessageRequest& request)
{
    Q_ASSERT_X(db::Connection::openTransactionCount() == 0, "DialogMessageService::show",
               "a modal message while a database transaction is open");
    // The active window becomes the parent; it may be null, and the dialog is then a top-level
    // window.
    TfrmMessageBoxDialog dialog(QApplication::activeWindow());
    // Countdown and kind must be set before exec, since the dialog reads them while it is being
    // shown.
    dialog.SecondsCountdown = request.countdownSeconds;
    dialog.setWindowTitle(request.caption);
    dialog.DialogType = request.kind;
    dialog.setTitle(request.title);
    dialog.setDetail(request.detail);
    dialog.setRememberVisible(request.showRemember);
    dialog.exec();
    // A box that was not offered never reports a tick.
    return {dialog.intReturn, request.showRemember && dialog.rememberTicked()};
}

int ShowMessageDialog(int kind, const QString& caption, const QString& title, int countdownSeconds, bool& remember,
                      const QString& detail)
{
    ui::MessageRequest request;
    request.kind = kind;
    request.caption = caption;
    request.title = title;
    request.detail = detail;
    request.countdownSeconds = countdownSeconds;
    request.showRemember = remember;
    const ui::MessageAnswer answer = CurrentMessageService().show(request);
    // Without a tick the caller's flag is left alone. With one, true becomes false, and passing
    // the same variable again shows no check box.
    if (answer.rememberTicked)
        remember = false;
    return answer.result;
}

int ShowMessageDialog(int kind, const QString& caption, const QString& title, const QString& detail)
{
    // A throwaway flag: false on entry means no check box, and the zero below means no countdown.
    bool remember = false;
    return ShowMessageDialog(kind, caption, title, 0, remember, detail);
}

ui::MessageRequest InfoMessage(const QString& title, const QString& detail)
{
    return message(ui::MessageInformation, "提示", title, detail);
}

ui::MessageRequest WarningMessage(const QString& title, const QString& detail)
{
    return message(ui::MessageWarning, "警告", title, detail);
}

ui::MessageRequest ErrorMessage(const QString& title, const QString& detail)
{
    return message(ui::MessageError, "错误", title, detail);
}

void ShowInfo(const QString& title, const QString& detail)
{
    CurrentMessageService().show(InfoMessage(title, detail));
}

void ShowInfoBrief(const QString& title, const QString& detail)
{
    bool remember = false;
    // With a countdown of 1 the dialog's first timer tick reaches zero and closes it.
    ShowMessageDialog(ui::MessageInformation, Translate(QStringLiteral("提示")), title, 1, remember, detail);
}

void ShowWarning(const QString& title, const QString& detail)
{
    CurrentMessageService().show(WarningMessage(title, detail));
}

void ShowError(const QString& title, const QString& detail)
{
    CurrentMessageService().show(ErrorMessage(title, detail));
}

int AskYesNo(const QString& question, const QString& detail)
{
    return ShowMessageDialog(ui::MessageQuestion, Translate(QStringLiteral("询问")), question, detail);
}

int AskYesNoRemember(const QString& question, bool& ask, const QString& detail)
{
    return ShowMessageDialog(ui::MessageQuestion, Translate(QStringLiteral("询问")), question, 0, ask, detail);
}

} // namespace lumora
