/*
 * Leads the operator through three pages of one dialog: the data store, the account set and the
 * login. Each page rests on the one before: page 0 opens the server, page 1 opens the chosen
 * account set on the shared connection, and page 2 checks the operator against it. setPage shows a
 * page and reloads it through IniForm. As the pages change the session held by TStartup while the
 * dialog is still open, showEvent saves that session and done puts it back when an operator who
 * was already logged in leaves without a new login.
 */
#include "shell/wizard/UseAccount.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDesktopServices>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTableWidget>
#include <QUrl>
#include <QVBoxLayout>

#include "framework/messagebox/MessageBox.h"
#include "framework/settings/Settings.h"
#include "framework/translation/ControlTranslator.h"
#include "framework/translation/SessionLanguage.h"
#include "framework/translation/Translate.h"
#include "platform/db/Backend.h"
#include "shell/startup/AccountCatalogue.h"
#include "shell/startup/OperatorLogin.h"
#include "shell/startup/StartWindows.h"
#include "shell/wizard/CreateAccount.h"
#include "shell/wizard/OpertorLogin.h"

namespace lumora::shell {

namespace {

// serverNameText leaves this port out of the server text, so a text without a port has to mean
// this number wherever it is read back. loadServerPage starts from it for the same reason.
constexpr int kDefaultPort = 5432;

// The stretch at position 0 pushes the buttons to the right. Callers use insertWidget(0, ...) to
// put further buttons to the left of it. The row has no parent until the caller adds it to a
// layout.
QHBoxLayout* buttonRow(std::initializer_list<QPushButton*> buttons)
{
    auto* row = new QHBoxLayout;
    row->addStretch();
    for (QPushButton* b : buttons)
        row->addWidget(b);
    return row;
}

} // namespace

TfrmUseAccount::TfrmUseAccount(TStartup& startup, QWidget* parent)
    : QDialog(parent)
    , pageControl(new QStackedWidget(this))
    , m_startup(startup)
{
    setObjectName(QStringLiteral("frmUseAccount"));
    setWindowTitle(QStringLiteral("系统配置"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pageControl);

    // Page 0: the data store.
    auto* connect0 = new QWidget;
    connect0->setObjectName(QStringLiteral("tbsConnect"));
    rbEmbedded = new QRadioButton(QStringLiteral("本机数据库"), connect0);
    rbServer = new QRadioButton(QStringLiteral("数据库服务器"), connect0);
    suiSerName = new QLineEdit(connect0);
    spnPort = new QSpinBox(connect0);
    spnPort->setRange(1, 65535);
    spnPort->setValue(kDefaultPort);
    suiSaName = new QLineEdit(connect0);
    suiSAPasssword = new QLineEdit(connect0);
    suiSAPasssword->setEchoMode(QLineEdit::Password);
    suibtCheckSave = new QPushButton(QStringLiteral("测试连接"), connect0);
    suiButton5 = new QPushButton(QStringLiteral("下一步"), connect0);
    suiButton6 = new QPushButton(QStringLiteral("取消"), connect0);
    Image7 = new QPushButton(QStringLiteral("在线支持"), connect0);
    Image7->setFlat(true);
    auto* form0 = new QFormLayout(connect0);
    form0->addRow(rbEmbedded);
    form0->addRow(rbServer);
    form0->addRow(QStringLiteral("服务器名"), suiSerName);
    form0->addRow(QStringLiteral("端口"), spnPort);
    form0->addRow(QStringLiteral("管理员名"), suiSaName);
    form0->addRow(QStringLiteral("管理员密码"), suiSAPasssword);
    auto* row0 = buttonRow({suibtCheckSave, suiButton5, suiButton6});
    row0->insertWidget(0, Image7);
    form0->addRow(row0);
    pageControl->addWidget(connect0);

    // Page 1: the account sets.
    auto* select1 = new QWidget;
    select1->setObjectName(QStringLiteral("tbsSelectAccount"));
    dbgAccount = new QTableWidget(0, 4, select1);
    dbgAccount->setHorizontalHeaderLabels({QStringLiteral("序号"), QStringLiteral("帐套名称"), QStringLiteral("数据库名称"),
                                           QStringLiteral("Pos帐套")});
    dbgAccount->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgAccount->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbgAccount->setSelectionMode(QAbstractItemView::SingleSelection);
    dbgAccount->verticalHeader()->setVisible(false);
    dbgAccount->setColumnHidden(3, true);
    dbgAccount->setColumnWidth(0, 50);
    dbgAccount->setColumnWidth(1, 130);
    dbgAccount->setColumnWidth(2, 120);
    // The account-set name takes the room the list has left, so that long names show whole.
    dbgAccount->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    suibtCreateAccount = new QPushButton(QStringLiteral("创建帐套"), select1);
    suibtDeleteAccount = new QPushButton(QStringLiteral("删除帐套"), select1);
    suibtLast = new QPushButton(QStringLiteral("上一步"), select1);
    suibtNext = new QPushButton(QStringLiteral("下一步"), select1);
    suibtCancel = new QPushButton(QStringLiteral("取消"), select1);
    auto* page1 = new QVBoxLayout(select1);
    page1->addWidget(dbgAccount);
    auto* row1 = buttonRow({suibtLast, suibtNext, suibtCancel});
    // Both go in at position 0, so the one inserted last stands first: create, delete, stretch,
    // then the three buttons of the row.
    row1->insertWidget(0, suibtDeleteAccount);
    row1->insertWidget(0, suibtCreateAccount);
    page1->addLayout(row1);
    pageControl->addWidget(select1);

    // Page 2: the operator.
    auto* login2 = new QWidget;
    login2->setObjectName(QStringLiteral("tbsLogin"));
    imgLogo = new QLabel(login2);
    lblLanguage = new QLabel(QStringLiteral("语  言"), login2);
    suiRadioGroupLanguage = new QGroupBox(login2);
    languageButtons = new QButtonGroup(this);
    auto* languages = new QHBoxLayout(suiRadioGroupLanguage);
    const char* const languageNames[] = {"中文", "英文"};
    for (int i = 0; i < 2; ++i) {
        auto* button = new QRadioButton(QString::fromUtf8(languageNames[i]), suiRadioGroupLanguage);
        // The button id is the language number itself: 0 for the first name, 1 for the second.
        // showEvent looks a button up by SessionLanguage(), and the click handler stores the id,
        // so the order of the names must stay.
        languageButtons->addButton(button, i);
        languages->addWidget(button);
    }
    suicmbName = new QComboBox(login2);
    suidbPassWord = new QLineEdit(login2);
    suidbPassWord->setEchoMode(QLineEdit::Password);
    suiLgLast = new QPushButton(QStringLiteral("上一步"), login2);
    suibtLogin = new QPushButton(QStringLiteral("确定"), login2);
    suiLgCancel = new QPushButton(QStringLiteral("取消"), login2);
    auto* page2 = new QHBoxLayout(login2);
    page2->addWidget(imgLogo);
    auto* form2 = new QFormLayout;
    form2->addRow(lblLanguage, suiRadioGroupLanguage);
    form2->addRow(QStringLiteral("用户帐号"), suicmbName);
    form2->addRow(QStringLiteral("密   码"), suidbPassWord);
    auto* hint = new QLabel(QStringLiteral("提示：系统管理员初始密码默认为空"), login2);
    form2->addRow(hint);
    form2->addRow(buttonRow({suiLgLast, suibtLogin, suiLgCancel}));
    page2->addLayout(form2);
    pageControl->addWidget(login2);

    m_startup.logoImage().LoadImage(m_startup.context().strProductCaption, imgLogo);

    // The two radio buttons exclude each other, so watching rbServer alone covers a change in
    // either direction.
    connect(rbServer, &QRadioButton::toggled, this, [this](bool server) {
        suiSerName->setEnabled(server);
        spnPort->setEnabled(server);
        suiSaName->setEnabled(server);
        suiSAPasssword->setEnabled(server);
    });
    connect(suibtCheckSave, &QPushButton::clicked, this, &TfrmUseAccount::suibtCheckSaveClick);
    connect(suiButton5, &QPushButton::clicked, this, &TfrmUseAccount::suiButton5Click);
    connect(suiButton6, &QPushButton::clicked, this, &QDialog::reject);
    connect(Image7, &QPushButton::clicked, this, [this] {
        if (!m_startup.config().supportUrl.isEmpty())
            QDesktopServices::openUrl(QUrl(m_startup.config().supportUrl));
    });
    connect(suibtNext, &QPushButton::clicked, this, &TfrmUseAccount::suibtNextClick);
    connect(suibtLast, &QPushButton::clicked, this, &TfrmUseAccount::suibtLastClick);
    connect(suibtCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(suibtCreateAccount, &QPushButton::clicked, this, &TfrmUseAccount::suibtCreateAccountClick);
    connect(suibtDeleteAccount, &QPushButton::clicked, this, &TfrmUseAccount::suibtDeleteAccountClick);
    connect(dbgAccount, &QTableWidget::cellDoubleClicked, this, &TfrmUseAccount::suibtNextClick);
    // idClicked comes only from the operator's click. The setChecked call in showEvent therefore
    // does not write the language setting again.
    connect(languageButtons, &QButtonGroup::idClicked, this, &TfrmUseAccount::suiRadioGroupLanguageClick);
    connect(suibtLogin, &QPushButton::clicked, this, &TfrmUseAccount::suibtLoginClick);
    connect(suidbPassWord, &QLineEdit::returnPressed, this, &TfrmUseAccount::suibtLoginClick);
    connect(suiLgLast, &QPushButton::clicked, this, &TfrmUseAccount::suiLgLastClick);
    connect(suiLgCancel, &QPushButton::clicked, this, &QDialog::reject);

    loadServerPage();
    TranslateComponent(this);
    resize(560, 360);
}

void TfrmUseAccount::loadServerPage()
{
    const QString server = m_startup.iniServerName();
    const bool embedded = db::isEmbeddedServerName(server);
    rbEmbedded->setChecked(embedded);
    rbServer->setChecked(!embedded);
    // Set directly, because toggled is not sent when rbServer keeps its state: on a new dialog
    // with the embedded store it is unchecked before and after, and the server fields would stay
    // enabled.
    suiSerName->setEnabled(!embedded);
    spnPort->setEnabled(!embedded);
    suiSaName->setEnabled(!embedded);
    suiSAPasssword->setEnabled(!embedded);
    if (!embedded) {
        QString host;
        int port = kDefaultPort;
        db::splitHostPort(server, &host, &port);
        suiSerName->setText(host);
        spnPort->setValue(port);
    }
    const QString user = m_startup.iniUser();
    suiSaName->setText(user.isEmpty() ? QStringLiteral("adm") : user);
    suiSAPasssword->setText(m_startup.iniPassword());
}

// Builds the server text that loadServerPage takes apart again. The embedded store gives "."; host
// db1 gives "db1" with port 5432 and "db1:5433" with port 5433.
QString TfrmUseAccount::serverNameText() const
{
    if (rbEmbedded->isChecked())
        return QStringLiteral(".");
    const QString host = suiSerName->text().trimmed();
    return spnPort->value() == kDefaultPort ? host : host + QLatin1Char(':') + QString::number(spnPort->value());
}

// The page is switched first, because IniForm decides by page() what to load. Page 1 needs an open
// catalogue and page 2 an open account set.
void TfrmUseAccount::setPage(int page)
{
    pageControl->setCurrentIndex(page);
    IniForm();
}

int TfrmUseAccount::page() const
{
    return pageControl->currentIndex();
}

void TfrmUseAccount::setLanguageEnabled(bool enabled)
{
    lblLanguage->setEnabled(enabled);
    suiRadioGroupLanguage->setEnabled(enabled);
}

void TfrmUseAccount::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A spontaneous event comes from the window system, for instance when the window is restored
    // after being minimised. Going on would reset the flags and overwrite m_saved with a session
    // the wizard may already have changed.
    if (event->spontaneous())
        return;
    Loginflag = false;
    SelectAccountFlag = false;
    m_saved = m_startup.saveSession();
    m_hadLogin = m_startup.context().loggedIn();
    suicmbName->setEnabled(true);
    lblLanguage->setVisible(true);
    suiRadioGroupLanguage->setVisible(true);
    if (QAbstractButton* button = languageButtons->button(SessionLanguage()))
        button->setChecked(true);
}

// Accepting, rejecting and closing the dialog all come through here, so the session is put back in
// one place and before exec() returns. Example: the operator works on set A, opens set B on page 1
// and cancels on page 2; A is restored and SelectAccountFlag is false. Without an earlier login
// there is nothing to go back to, and the chosen set stays.
void TfrmUseAccount::done(int result)
{
    // Leaving without a login puts back the account set the program was working on.
    if (!Loginflag && m_hadLogin) {
        m_startup.restoreSession(m_saved);
        SelectAccountFlag = false;
    }
    QDialog::done(result);
}

void TfrmUseAccount::IniForm()
{
    if (page() == tbsSelectAccount) {
        db::Connection& catalogue = m_startup.catalogue();
        const QString hosted = m_startup.context().strHostedDBName;
        m_rows = ListAccountSets(catalogue, hosted);
        suibtCreateAccount->setVisible(hosted.isEmpty());
        suibtDeleteAccount->setVisible(hosted.isEmpty());
        // Going through 0 rows drops the old cells and the current row. Otherwise an old selection
        // could survive the reload and keep the first row from being chosen below.
        dbgAccount->setRowCount(0);
        dbgAccount->setRowCount(static_cast<int>(m_rows.size()));
        // Table row i must stay entry i of m_rows, since currentRow() maps one to the other by
        // index. Sorting the table on its own would make the buttons act on the wrong account set.
        for (int i = 0; i < m_rows.size(); ++i) {
            const TAccountOptions& row = m_rows.at(i);
            dbgAccount->setItem(i, 0, new QTableWidgetItem(QString::number(row.AccountNo)));
            dbgAccount->setItem(i, 1, new QTableWidgetItem(row.AccountName));
            dbgAccount->setItem(i, 2, new QTableWidgetItem(row.DBName));
            dbgAccount->setItem(i, 3, new QTableWidgetItem(row.PosFlag ? QStringLiteral("1") : QStringLiteral("0")));
        }
        // The database name in the ini file is only a preference: when it is not in the list, no
        // row becomes current here and the first one is taken.
        selectAccountSet(IniReadString(m_startup.paths().configIniPath(), QStringLiteral("UserHistory"), QStringLiteral("DBName")));
        if (!m_rows.isEmpty()) {
            dbgAccount->setFocus();
            if (dbgAccount->currentRow() < 0)
                dbgAccount->setCurrentCell(0, 1);
        }
    } else if (page() == tbsLogin) {
        IniOperator();
        // The operator types the password next; Enter there logs in.
        suidbPassWord->setFocus();
    }
}

void TfrmUseAccount::selectAccountSet(const QString& dbName)
{
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i).DBName == dbName) {
            dbgAccount->setCurrentCell(i, 1);
            return;
        }
    }
}

// Null when no row is current. The pointer leads into m_rows and holds only until IniForm refills
// the list, so a caller that needs the row for longer takes a copy.
const TAccountOptions* TfrmUseAccount::currentRow() const
{
    const int row = dbgAccount->currentRow();
    if (row < 0 || row >= m_rows.size())
        return nullptr;
    return &m_rows.at(row);
}

void TfrmUseAccount::suibtCheckSaveClick()
{
    if (m_startup.TestServerConnection(serverNameText(), suiSaName->text().trimmed(), suiSAPasssword->text().trimmed()))
        ShowInfo(Translate("连接成功，你可以进行下一步操作"));
    else
        ShowError(Translate("连接失败！请确认输入是否正确"));
}

void TfrmUseAccount::suiButton5Click()
{
    const QString server = serverNameText();
    const QString user = suiSaName->text();
    const QString password = suiSAPasssword->text();
    // The login is written only after this test succeeds, so a mistyped server or password leaves
    // the stored settings as they were.
    if (!m_startup.TestServerConnection(server, user, password)) {
        ShowError(Translate("连接") + QStringLiteral(" ") + Translate("失败") + Translate("！") + Translate("请确认输入是否正确"));
        return;
    }
    m_startup.writeServerLogin(server, user, password);
    if (!m_startup.OpenServer(server, user, password.trimmed())) {
        ShowError(Translate("连接服务器") + QStringLiteral(" ") + Translate("失败") + QStringLiteral(". ") + Translate("请重试"));
        return;
    }
    // Comes before setPage, so that the account-set list is read after this call has done its
    // work.
    m_startup.CreateDemoAccount();
    setPage(tbsSelectAccount);
}

void TfrmUseAccount::suibtNextClick()
{
    const TAccountOptions* row = currentRow();
    if (!row)
        return;
    const TAccountOptions chosen = *row;
    QString error;
    bool newer = false;
    if (!m_startup.OpenAccountSet(chosen, &error, &newer)) {
        // For a newer account set the error text is the message itself. For other failures a
        // general message is shown and the error text goes along as its second argument.
        if (newer)
            ShowError(error);
        else
            ShowError(Translate("连接") + QStringLiteral(" ") + Translate("失败") + Translate("！"), error);
        return;
    }
    SelectAccountFlag = true;
    // A failure here is shown but does not stop the operator: the account set is already open, and
    // the login page follows.
    try {
        m_startup.EnsureDefaultOrgan();
    } catch (const db::DbException& e) {
        ShowError(Translate("失败") + Translate("！"), e.errorText());
    }
    setPage(tbsLogin);
}

void TfrmUseAccount::suibtLastClick()
{
    loadServerPage();
    setPage(tbsConnect);
}

void TfrmUseAccount::suibtCreateAccountClick()
{
    TfrmCreateAccount dialog(m_startup, this);
    dialog.setPage(0);
    dialog.exec();
    // Reloaded whatever exec() returned, because the account set already exists when the operator
    // cancels the options page after creating it.
    IniForm();
}

// Deletes the selected account set in a fixed order: refuse the one in use, ask, confirm an
// administrator of that set, release the shared connection, then drop. Each refusal returns before
// anything is changed. The list is reloaded after a failed drop as well.
void TfrmUseAccount::suibtDeleteAccountClick()
{
    const TAccountOptions* current = currentRow();
    if (!current)
        return;
    const TAccountOptions row = *current;
    LoginContext& context = m_startup.context();
    // The account set the program works on stays.
    if (m_hadLogin && m_saved.options.DBName == row.DBName) {
        ShowInfo(Translate("该帐套正在使用，不能删除"));
        return;
    }
    if (AskYesNo(Translate("警告") + Translate("：") + Translate("删除后该帐套的数据将全部丢失") + Translate("！") + QStringLiteral("\n")
                 + Translate("是否需要继续？"))
        != ui::MessageResultYes)
        return;
    {
        // A connection of its own, so the shared one stays as it is during the check. The
        // enclosing block ends the dialog first and then the connection it refers to, both before
        // DeleteAccountSet runs.
        db::Connection account(m_startup.DMFM().settings().databaseParams(row.DBName));
        QString error;
        if (!account.open(&error)) {
            ShowError(JoinPhrases({Translate("删除"), Translate("帐套"), Translate("失败"), Translate("！")}), error);
            return;
        }
        TfrmOpertorLogin check(account, this);
        check.exec();
        if (!check.Loginflag)
            return;
    }
    // The shared connection lets go of the account set before it is dropped.
    if (context.AccountOptions.DBName == row.DBName) {
        m_startup.PADOConnetion1().close();
        // Emptied so that the session no longer names an account set whose connection is closed.
        context.AccountOptions = TAccountOptions{};
        SelectAccountFlag = false;
    }
    try {
        DeleteAccountSet(m_startup.catalogue(), row.AccountNo, row.DBName);
    } catch (const db::DbException& e) {
        ShowError(JoinPhrases({Translate("删除"), Translate("帐套"), Translate("失败"), Translate("！"), Translate("可能有其他用户正在使用该帐套")}), e.errorText());
    }
    IniForm();
}

void TfrmUseAccount::hideCurrentAccountSet()
{
    const TAccountOptions* row = currentRow();
    if (!row)
        return;
    if (AskYesNo(QStringLiteral("〖") + row->AccountName + QStringLiteral("〗：") + Translate("您真的要设置它为隐藏状态吗？"))
        != ui::MessageResultYes)
        return;
    HideAccountSet(m_startup.catalogue(), row->AccountNo);
    IniForm();
}

void TfrmUseAccount::showAllAccountSets()
{
    if (AskYesNo(Translate("您真的要设置所有帐套为可见状态吗？")) != ui::MessageResultYes)
        return;
    ShowAllAccountSets(m_startup.catalogue());
    IniForm();
}

void TfrmUseAccount::keyPressEvent(QKeyEvent* event)
{
    const Qt::KeyboardModifiers chord = Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier;
    // The three modifiers must all be down, while further ones such as the keypad flag do no harm.
    // With them, Y hides the selected account set and X makes all of them visible again.
    if (page() == tbsSelectAccount && (event->modifiers() & chord) == chord) {
        if (event->key() == Qt::Key_Y) {
            hideCurrentAccountSet();
            return;
        }
        if (event->key() == Qt::Key_X) {
            showAllAccountSets();
            return;
        }
    }
    // Enter in the list, from the main keys or the keypad, counts as the next button. The return
    // keeps QDialog from also acting on the key with its default button.
    if (page() == tbsSelectAccount && dbgAccount->hasFocus()
        && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        suibtNext->setFocus();
        suibtNextClick();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Each entry carries the operator's key beside the shown text, and suibtLoginClick logs in by that
// key. The password is cleared so that none is left over from another account set.
void TfrmUseAccount::IniOperator()
{
    suicmbName->clear();
    for (const OperatorChoice& choice : OperatorChoices(m_startup.PADOConnetion1(), false))
        suicmbName->addItem(choice.shown, choice.key);
    suicmbName->setCurrentIndex(suicmbName->count() > 0 ? 0 : -1);
    suidbPassWord->clear();
}

void TfrmUseAccount::suiRadioGroupLanguageClick(int language)
{
    m_startup.setLanguage(language);
    IniWriteString(m_startup.paths().configIniPath(), QStringLiteral("Language"), QStringLiteral("LanguageFlag"),
                   QString::number(language));
}

// CheckOperator puts the operator into the local variable found, and CompleteLogin receives the
// session context only after the check has passed. A refusal or a database error leaves the wizard
// open with Loginflag still false.
void TfrmUseAccount::suibtLoginClick()
{
    const QString name = suicmbName->currentData().toString().trimmed();
    const QString password = suidbPassWord->text().trimmed();
    db::Connection& account = m_startup.PADOConnetion1();
    TSessionUser found;
    const LoginCheck check = CheckOperator(account, name, password, &found);
    if (check != LoginCheck::Ok) {
        ShowError(LoginCheckMessage(check));
        return;
    }
    try {
        CompleteLogin(account, m_startup.context(), found);
    } catch (const db::DbException& e) {
        ShowError(Translate("失败") + Translate("！"), e.errorText());
        return;
    }
    // Must be set before accept(), because done() reads it and would otherwise restore the earlier
    // session over the new login.
    Loginflag = true;
    accept();
}

// The account set opened on page 1 stays open on the shared connection until another is chosen, it
// is deleted or done() restores the session.
void TfrmUseAccount::suiLgLastClick()
{
    setPage(tbsSelectAccount);
}

// The flags are read after exec(), when done() has settled them. Login completed gives true and
// true. Cancelling on page 2 gives false and true when nobody was logged in before, but false and
// false when an earlier session was restored.
WizardOutcome RunUseAccountWizard(TStartup& startup, int page, bool languageEnabled)
{
    TfrmUseAccount wizard(startup);
    wizard.setPage(page);
    wizard.setLanguageEnabled(languageEnabled);
    wizard.exec();
    return WizardOutcome{wizard.Loginflag, wizard.SelectAccountFlag};
}

} // namespace lumora::shell
