/*
 * Drives the program from its ini file to the main window. RunLumora calls IniMain, which reads
 * the stored login, opens the server and its account-set catalogue, creates a demo account set if
 * needed and hands over to the wizard callback, whose outcome says whether a login took place.
 * Connections live in m_dm and the facts of the session in m_context; OpenServer and
 * OpenAccountSet update both. OpenServer has to succeed before the catalogue is used. When IniMain
 * returns false, the program ends without a main window.
 */
#include "shell/startup/Startup.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QScreen>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include "accountdb/AccountDatabase.h"
#include "framework/messagebox/MessageBox.h"
#include "framework/session/Scramble.h"
#include "framework/settings/Settings.h"
#include "framework/translation/SessionLanguage.h"
#include "framework/translation/Translate.h"
#include "platform/db/DbAdmin.h"
#include "platform/ini/IniFile.h"
#include "shell/startup/AccountCatalogue.h"
#include "shell/startup/HostedServer.h"
#include "shell/startup/StartWindows.h"

namespace lumora::shell {

namespace {

// Waits in a local event loop, so timers and animations of open windows go on running, which a
// sleep would stop; zero or a negative time returns at once.
void pause(int milliseconds)
{
    if (milliseconds <= 0)
        return;
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

db::DataModuleSettings initialSettings(const RuntimePaths& paths, const StartupConfig& config)
{
    db::DataModuleSettings s = db::DataModuleSettings::fromIni(IniFile(paths.configIniPath()), paths.dataFolder(), UnscrambleText);
    s.catalogueName = config.catalogueName;
    return s;
}

} // namespace

// m_dm is built from the members, since the parameters have already been moved from. Members are
// initialised in declaration order, so m_paths and m_config must stay declared before m_dm.
TStartup::TStartup(RuntimePaths paths, StartupConfig config)
    : m_paths(std::move(paths))
    , m_config(std::move(config))
    , m_dm(initialSettings(m_paths, m_config))
{
    m_context.strConfigIniPath = m_paths.configIniPath();
    m_context.strProductCaption = m_config.productCaption;
}

TStartup::~TStartup() = default;

TfrmLogoImage& TStartup::logoImage()
{
    if (!m_logo)
        m_logo = std::make_unique<TfrmLogoImage>();
    return *m_logo;
}

QString TStartup::iniServerName() const
{
    return IniReadString(m_paths.configIniPath(), QStringLiteral("SysSet"), QStringLiteral("servername"));
}

QString TStartup::iniUser() const
{
    return IniReadString(m_paths.configIniPath(), QStringLiteral("SysSet"), QStringLiteral("adm"));
}

QString TStartup::iniPassword() const
{
    return UnscrambleText(IniReadString(m_paths.configIniPath(), QStringLiteral("SysSet"), QStringLiteral("admpsw")));
}

// Mirrors iniServerName, iniUser and iniPassword: same section, same keys, and ScrambleText as the
// counterpart of UnscrambleText. A change on one side alone makes the stored login unreadable.
void TStartup::writeServerLogin(const QString& server, const QString& user, const QString& password)
{
    const QString ini = m_paths.configIniPath();
    IniWriteString(ini, QStringLiteral("SysSet"), QStringLiteral("servername"), server);
    IniWriteString(ini, QStringLiteral("SysSet"), QStringLiteral("adm"), user);
    IniWriteString(ini, QStringLiteral("SysSet"), QStringLiteral("admpsw"), ScrambleText(password));
}

// Starts from the current settings, so a blank user or an empty password keeps the one in use: ("
// srv ", "", "") changes the server to "srv" and leaves the login alone. The password is not
// trimmed, as spaces may belong to it.
db::DataModuleSettings TStartup::settingsFor(const QString& server, const QString& user, const QString& password) const
{
    db::DataModuleSettings s = m_dm.settings();
    s.serverName = server.trimmed();
    if (!user.trimmed().isEmpty())
        s.user = user.trimmed();
    if (!password.isEmpty())
        s.password = password;
    s.dataFolder = m_paths.dataFolder();
    return s;
}

bool TStartup::TestServerConnection(const QString& server, const QString& user, const QString& password,
                                    const QString& database)
{
    // Copies are needed because ResolveHostedServer overwrites them for a hosted account set. The
    // settings in m_dm are only read, and the result is not stored there, so a test does not
    // switch the session to another server.
    QString db = database;
    QString login = user;
    QString secret = password;
    QString address;
    QString hosted;
    ResolveHostedServer(m_config, server.trimmed().isEmpty() ? QStringLiteral(".") : server.trimmed(), db, login, secret,
                        address, hosted);
    const db::DataModuleSettings s = settingsFor(address, login, secret);
    if (s.backend() == db::Backend::Sqlite) {
        if (!QDir().mkpath(s.dataFolder))
            return false;
        // Opening a missing SQLite file would normally create it, so the test looks for the file
        // instead. An empty database name asks only for a data folder that exists or can be made.
        return db.isEmpty() || QFileInfo::exists(s.databaseParams(db).databaseName);
    }
    // PostgreSQL connects to a database, not to a bare server; without a name the standard
    // "postgres" database serves for the test.
    db::Connection probe(s.databaseParams(db.isEmpty() ? QStringLiteral("postgres") : db, 35));
    const bool ok = probe.open();
    probe.close();
    return ok;
}

// On false the new settings remain in m_dm and strHostedDBName is already rewritten; a caller that
// needs the former server has to open it again.
bool TStartup::OpenServer(const QString& server, const QString& user, const QString& password)
{
    QString database;
    QString login = user;
    QString secret = password;
    QString address;
    ResolveHostedServer(m_config, server.trimmed().isEmpty() ? QStringLiteral(".") : server.trimmed(), database, login,
                        secret, address, m_context.strHostedDBName);
    m_dm.setSettings(settingsFor(address, login, secret));
    // The context keeps the name as entered, while m_dm works with the resolved address, which may
    // differ for a hosted server.
    m_context.strServerName = server.trimmed();
    if (!m_dm.openCatalogue())
        return false;
    try {
        accountdb::EnsureCatalogueTable(m_dm.catalogue());
    } catch (const db::DbException&) {
        return false;
    }
    RecoverInterruptedRestores();
    return true;
}

void TStartup::RecoverInterruptedRestores()
{
    db::Connection& cat = catalogue();
    // The names are collected first so that reading is finished before databases are worked on
    // over the same connection.
    QStringList names;
    try {
        QSqlQuery rows = cat.exec(QStringLiteral("SELECT DBName FROM AccountInfo"));
        while (rows.next())
            names << rows.value(0).toString().trimmed();
    } catch (const db::DbException&) {
        return;
    }
    for (const QString& name : names) {
        if (!db::isValidDatabaseName(name))
            continue;
        try {
            db::RecoverReplacement(cat, name, false);
        } catch (const db::DbException&) {
            // The next restore of the account set tidies it.
        }
    }
}

TStartup::SavedSession TStartup::saveSession()
{
    return SavedSession{m_dm.settings(), m_dm.PADOConnetion1.params(), m_dm.PADOConnetion1.isOpen(), m_context.AccountOptions};
}

void TStartup::restoreSession(const SavedSession& saved)
{
    const db::DataModuleSettings& now = m_dm.settings();
    // The catalogue is reopened only when the server or login differs, which spares its connection
    // after an ordinary failed open. It comes first, so that the account connection is reopened
    // under the settings it belonged to.
    if (now.serverName != saved.settings.serverName || now.user != saved.settings.user || now.password != saved.settings.password) {
        m_dm.setSettings(saved.settings);
        m_dm.openCatalogue();
    }
    if (saved.wasOpen)
        m_dm.PADOConnetion1.open(saved.params);
    else
        m_dm.PADOConnetion1.close();
    m_context.AccountOptions = saved.options;
}

bool TStartup::OpenAccountSet(const TAccountOptions& row, QString* errorText, bool* newerVersion)
{
    const SavedSession saved = saveSession();
    QString error;
    bool newer = false;
    if (m_dm.OpenAccountConnection(row.DBName, &error)) {
        try {
            // This program's statements do not know a newer program's tables and rows.
            const QString version = db::GetDatabaseVersion(m_dm.PADOConnetion1);
            newer = accountdb::IsNewerThanProgram(version);
            if (newer)
                error = Translate("该帐套的版本%1高于本程序的版本%2，请使用新版本的程序").arg(version, accountdb::ProgramVersion());
        } catch (const db::DbException&) {
            // an account set without a version is the upgrade's concern
        }
    }
    if (newerVersion)
        *newerVersion = newer;
    // A newer account set arrives here with its connection open; its error text alone makes it
    // fail and sends the session back to the saved one.
    if (!error.isEmpty() || !m_dm.PADOConnetion1.isOpen()) {
        restoreSession(saved);
        if (errorText)
            *errorText = error;
        return false;
    }
    // Context and history change only now, so a refused account set is not remembered as the last
    // one used.
    m_context.AccountOptions = row;
    IniWriteString(m_paths.configIniPath(), QStringLiteral("UserHistory"), QStringLiteral("DBName"), row.DBName);
    return true;
}

QString TStartup::demoAccountName() const
{
    return EditionName(m_config.editionCode) + QStringLiteral("(") + Translate("默认帐套") + QStringLiteral(")");
}

void TStartup::CreateDemoAccount()
{
    const QString failure = Translate("创建默认帐套") + QStringLiteral(" ") + Translate("失败") + QStringLiteral("! ") + Translate("出错原因")
        + QStringLiteral("：");
    db::Connection& cat = catalogue();
    try {
        accountdb::EnsureCatalogueTable(cat);
        // One row of this edition is enough to stop, a hidden one included, since HideFlag is not
        // tested; hiding the demo therefore does not bring it back at the next start.
        if (cat.scalar(QStringLiteral("SELECT 1 FROM AccountInfo WHERE VersionFlag=?"), {kVersionFlag}).isValid())
            return;
        const QString dbName = m_config.demoDatabaseName;
        const QString name = demoAccountName();
        if (cat.scalar(QStringLiteral("SELECT 1 FROM AccountInfo WHERE DBName=?"), {dbName}).isValid()
            || cat.scalar(QStringLiteral("SELECT 1 FROM AccountInfo WHERE AccountName=?"), {name}).isValid())
            return;
        const QString source = m_paths.installedFile(QStringLiteral("Vesk.dat"));
        if (!QFileInfo::exists(source))
            return;
        // A database of that name outside the catalogue belongs to someone: it is never replaced.
        if (db::DatabaseExists(cat, dbName))
            return;
        std::unique_ptr<TfrmShowMessage> wait;
        if (m_showWindows) {
            wait = std::make_unique<TfrmShowMessage>(Translate("创建默认帐套") + QStringLiteral("......") + Translate("请稍候")
                                                     + QStringLiteral("......"));
            wait->show();
            QApplication::processEvents();
        }
        QString error;
        if (!CreateAccountSet(cat, name, dbName, source, false, m_dm.GetSqlDataPath(), &error))
            ShowError(failure + error);
    } catch (const db::DbException& e) {
        ShowError(failure + e.errorText());
    }
}

void TStartup::EnsureDefaultOrgan()
{
    TAccountOptions& options = m_context.AccountOptions;
    if (!options.OrgDptNo.isEmpty())
        return;
    db::Connection& account = PADOConnetion1();
    const QString defaultCode = QStringLiteral("1111");
    // The lowest OrganNO counts as the company. An empty table gets row "001" with code "1111"; a
    // first row with the code " 2002 " yields "2002" and is not written to.
    QSqlQuery organ = account.exec(QStringLiteral("SELECT OrganNO, OrganCode FROM JBOrgan ORDER BY OrganNO"));
    QString code;
    if (organ.next()) {
        code = organ.value(1).toString().trimmed();
        if (code.isEmpty()) {
            // The company row exists without a code: it gets the default one rather than a second row.
            code = defaultCode;
            account.execute(QStringLiteral("UPDATE JBOrgan SET OrganCode=? WHERE OrganNO=?"), {code, organ.value(0)});
        }
    } else {
        code = defaultCode;
        account.execute(QStringLiteral("INSERT INTO JBOrgan (OrganNO, OrganCode, OrganName) VALUES (?, ?, ?)"),
                        {QStringLiteral("001"), code, QStringLiteral("Tavro")});
    }
    // The catalogue is written before the context: if this throws, OrgDptNo stays empty in memory
    // and the next call tries again.
    catalogue().execute(QStringLiteral("UPDATE AccountInfo SET OrgDptNo=? WHERE AccountNo=?"), {code, options.AccountNo});
    options.OrgDptNo = code;
}

void TStartup::setLanguage(int language)
{
    SetSessionLanguage(language);
    QApplication::setApplicationDisplayName(Translate(m_context.strProductCaption));
}

bool TStartup::IniMain()
{
    const QString server = iniServerName();
    const QString user = iniUser();
    const QString password = iniPassword();
    bool ok = false;
    const int language = IniReadString(m_paths.configIniPath(), QStringLiteral("Language"), QStringLiteral("LanguageFlag"))
                             .trimmed()
                             .toInt(&ok);
    // A missing, unreadable or unknown value falls back to Chinese.
    setLanguage(ok && language == LanguageEnglish ? LanguageEnglish : LanguageChinese);
    m_context.blnWindowsXP = GetWindowsVersionName() == QLatin1String("Windows Xp");
    m_paths.ensureWritableFolders();

    std::unique_ptr<TfrmSplash> splash;
    if (m_showWindows) {
        splash = std::make_unique<TfrmSplash>(logoImage(), m_context.strProductCaption);
        splash->startAnimation(true);
        splash->show();
        splash->repaint();
        QApplication::processEvents();
    }
    if (!m_wizard)
        return false;

    WizardOutcome outcome;
    if (OpenServer(server, user, password)) {
        if (splash)
            pause(m_config.splashMilliseconds);
        splash.reset();
        // Comes after OpenServer, whose catalogue it writes to, and before the wizard, so that the
        // new account set is already there when the wizard starts.
        CreateDemoAccount();
        outcome = m_wizard(*this, tbsSelectAccount, true);
    } else {
        const int answer = AskYesNo(Translate("请确认您是否已经安装SQL SERVER 2000数据库服务器，如果您没有安装SQL SERVER 2000数据库服务器，请下载本公司提供的SQL Server 2000桌面数据库，下载并安装完后请重启计算机再次登陆本系统。"));
        if (answer == ui::MessageResultYes && !m_config.serverDownloadUrl.isEmpty())
            QDesktopServices::openUrl(QUrl(m_config.serverDownloadUrl));
        splash.reset();
        outcome = m_wizard(*this, tbsConnect, true);
    }
    if (!outcome.Loginflag)
        return false;

    // 0 stands for a failed upgrade and 2 for a finished one that needs a new login; both end the
    // start. Other values go on to the main window, as does a missing upgrade callback, which
    // counts as 1.
    const int upgraded = m_upgrade ? m_upgrade(*this) : 1;
    if (upgraded == 0) {
        ShowInfo(JoinPhrases({Translate("系统升级"), Translate("失败"), Translate("！"), Translate("请重新登陆"), Translate("！")}));
        return false;
    }
    if (upgraded == 2) {
        ShowInfo(JoinPhrases({Translate("系统升级"), Translate("完毕"), Translate("！"), Translate("系统将退出"), Translate("！"),
                              Translate("请重新登陆"), Translate("！")}));
        return false;
    }
    return true;
}

int RunLumora(TStartup& startup, const MainWindowFactory& mainWindow)
{
    if (!startup.IniMain())
        return 0;
    // The pointer holds the window until exec() returns, so it lasts through the event loop and is
    // destroyed after it.
    std::unique_ptr<QWidget> window = mainWindow ? mainWindow(startup) : nullptr;
    if (!window)
        return 0;
    // The main window works maximised; without a window manager it takes the screen's size.
    if (const QScreen* screen = window->screen())
        window->setGeometry(screen->availableGeometry());
    window->showMaximized();
    return QApplication::exec();
}

} // namespace lumora::shell
