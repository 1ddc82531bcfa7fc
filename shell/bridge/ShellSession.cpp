/*
 * Answers the main window's questions from the start-up object, held by reference, and keeps one
 * form context for new windows. Account options, paths and captions are read from the start-up
 * object at each call, while the form context is a copy that refreshFormContext takes from the
 * login, so it has to be refreshed after a login change. Both login changes go through runWizard,
 * which renews the copy once the wizard reports a login. sessionUser mixes the two sources: the
 * names come from the login, the administrator flag from the copy.
 */
#include "shell/bridge/ShellSession.h"

#include <QPointer>

#include "framework/forms/FormRights.h"
#include "framework/keys/Keys.h"
#include "framework/rights/Rights.h"
#include "framework/settings/Settings.h"
#include "platform/db/DbAdmin.h"
#include "platform/db/DbError.h"
#include "shell/mainwindow/MainForm.h"

namespace lumora::shell {

ShellSession::ShellSession(TStartup& startup, WizardRunner wizard, const forms::FormContext& services)
    : m_startup(startup)
    , m_wizard(std::move(wizard))
    , m_form(services)
    , m_computerName(GetLocalComputerName())
{
    // The form context keeps the address of the connection, so the start-up object has to outlive
    // this session.
    m_form.connection = &m_startup.PADOConnetion1();
    m_form.computerName = m_computerName;
    refreshFormContext();
}

ShellSession::~ShellSession() = default;

// Only the login fields are overwritten; the connection, the computer name, the main window and
// the services stay as they were set. Each refresh with a login asks the database for the
// administrator right.
void ShellSession::refreshFormContext()
{
    const LoginContext& login = m_startup.context();
    m_form.SessionUser.UserNo = login.SessionUser.UserNo;
    m_form.SessionUser.UserCode = login.SessionUser.UserCode;
    m_form.SessionUser.UserName = login.SessionUser.UserName;
    m_form.AccountOptions = login.AccountOptions;
    m_form.strClientRightFilter = login.strClientRightFilter;
    m_form.strProductCaption = login.strProductCaption;
    bool admin = false;
    if (login.loggedIn()) {
        try {
            admin = IsSystemAdmin(m_startup.PADOConnetion1(), login.SessionUser.UserCode);
        } catch (const db::DbException&) {
            // Without an answer the operator gets no administrator rights.
            admin = false;
        }
    }
    m_form.SessionUser.isSystemAdmin = admin;
}

void ShellSession::setMainWindow(TfrmMain* mainWindow)
{
    m_form.mainWindow = mainWindow;
    // The callback may be called after the main window has been destroyed; the QPointer is null by
    // then and the caption is dropped.
    QPointer<TfrmMain> target = mainWindow;
    m_form.setMainCaption = [target](const QString& caption) {
        if (target)
            target->setMainCaption(caption);
    };
}

db::Connection& ShellSession::accountConnection()
{
    return m_startup.PADOConnetion1();
}

MainAccountOptions ShellSession::accountOptions() const
{
    const TAccountOptions& options = m_startup.context().AccountOptions;
    return MainAccountOptions{options.AccountName, options.DBName, options.PosFlag, options.USeOA};
}

// The administrator flag is the one found at the last refresh, so this call needs no query.
MainSessionUser ShellSession::sessionUser() const
{
    const TSessionUser& user = m_startup.context().SessionUser;
    return MainSessionUser{user.UserNo, user.UserCode, user.UserName, m_form.SessionUser.isSystemAdmin};
}

QString ShellSession::configIniPath() const
{
    return m_startup.paths().configIniPath();
}

QString ShellSession::dataFolder() const
{
    return m_startup.paths().installedDataFolder();
}

QString ShellSession::homeFolder() const
{
    return m_startup.paths().home();
}

QString ShellSession::productCaption() const
{
    return m_startup.context().strProductCaption;
}

QString ShellSession::editionName() const
{
    return EditionName(m_startup.config().editionCode);
}

QString ShellSession::databaseVersion()
{
    try {
        return db::GetDatabaseVersion(m_startup.PADOConnetion1());
    } catch (const db::DbException&) {
        // The status bar and the about box show no number rather than fail.
        return {};
    }
}

bool ShellSession::connectionAlive()
{
    return db::ConnectionAlive(m_startup.PADOConnetion1());
}

bool ShellSession::reconnect(QString* errorText)
{
    db::TDMFM& dm = m_startup.DMFM();
    if (!dm.reconnect(errorText))
        return false;
    // The reopened connection must stand on the account set in use.
    const QString dbName = m_startup.context().AccountOptions.DBName;
    // An empty name means that no account set is chosen, and the reopened connection stays as it
    // is. Otherwise the names are compared as databaseParams gives them, and the account set is
    // opened again only when they differ.
    if (dbName.isEmpty() || dm.PADOConnetion1.params().databaseName == dm.settings().databaseParams(dbName).databaseName)
        return true;
    return dm.OpenAccountConnection(dbName, errorText);
}

QString ShellSession::newGoodsKey()
{
    return NextTableSerial(m_startup.PADOConnetion1(), m_startup.context().AccountOptions, QStringLiteral("JBGoods"),
                           QStringLiteral("GoodsNo"), 6);
}

void ShellSession::writeUserLog(const QString& userNo, const QString& text)
{
    forms::WriteUserLog(m_startup.PADOConnetion1(), userNo, m_computerName, text);
}

bool ShellSession::runWizard(int page)
{
    if (!m_wizard)
        return false;
    const WizardOutcome outcome = m_wizard(m_startup, page, false);
    // A wizard left without a login has put the previous account set back: nothing changed.
    if (!outcome.Loginflag)
        return false;
    // The operator, the account set or its options may be new now, so the copy is renewed before
    // the caller hears of the success.
    refreshFormContext();
    return true;
}

bool ShellSession::changeOperator(QWidget*)
{
    return runWizard(tbsLogin);
}

bool ShellSession::changeAccountSet(QWidget*)
{
    return runWizard(tbsSelectAccount);
}

} // namespace lumora::shell
