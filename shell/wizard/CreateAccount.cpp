/*
 * Runs the account-set dialog: page 0 creates an account set from a template file or an attached
 * database file, page 1 edits the options kept in an AccountInfo row. suibtNextClick checks the
 * names, has CreateAccountSet do the work and, if the operator agrees, moves on to page 1 for the
 * new set. There IniForm and loadOptions fill the controls, and suibtSaveClick writes them back to
 * the row of m_accountNo. A caller that wants page 1 must go through setPage, since that is what
 * loads the values.
 */
#include "shell/wizard/CreateAccount.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "framework/messagebox/MessageBox.h"
#include "framework/progress/ProgressForm.h"
#include "framework/rights/Rights.h"
#include "framework/translation/ControlTranslator.h"
#include "framework/translation/Translate.h"
#include "platform/db/DbAdmin.h"
#include "shell/startup/AccountCatalogue.h"
#include "shell/startup/Startup.h"

namespace lumora::shell {

namespace {

// Builds a fixed choice list. The catalogue stores the position and not the text, because
// suibtSaveClick writes currentIndex(): the third sales price entry is saved as SGetPriceType 2.
// New entries therefore go at the end, and the qBound limits in loadOptions must grow with them.
QComboBox* combo(QWidget* parent, std::initializer_list<const char*> items)
{
    auto* box = new QComboBox(parent);
    for (const char* item : items)
        box->addItem(QString::fromUtf8(item));
    return box;
}

// Path of the first match in name order, or an empty string when nothing matches or the folder
// does not exist. Qt's name filters ignore case by default, so *.MDF finds shop.mdf as well.
QString firstFile(const QString& folder, const QString& pattern)
{
    const QStringList found = QDir(folder).entryList({pattern}, QDir::Files, QDir::Name);
    return found.isEmpty() ? QString() : QDir(folder).filePath(found.first());
}

} // namespace

TfrmCreateAccount::TfrmCreateAccount(TStartup& startup, QWidget* parent)
    : QDialog(parent)
    , PageControl1(new QStackedWidget(this))
    , TabSheet1(new QWidget)
    , TabSheet2(new QWidget)
    , m_startup(startup)
{
    setObjectName(QStringLiteral("frmCreateAccount"));
    setWindowTitle(QStringLiteral("帐套选项"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1);
    PageControl1->addWidget(TabSheet1);
    PageControl1->addWidget(TabSheet2);

    // Page 0: a new account set.
    suiedtAccountName = new QLineEdit(TabSheet1);
    suiedtDBName = new QLineEdit(TabSheet1);
    suichkEmpty = new QRadioButton(QStringLiteral("正式数据"), TabSheet1);
    suichkDemo = new QRadioButton(QStringLiteral("演示数据"), TabSheet1);
    // Both radio buttons have TabSheet1 as parent, so Qt keeps them exclusive. With one checked
    // from the start, suibtNextClick can test suichkEmpty alone.
    suichkEmpty->setChecked(true);
    suichkVista = new QCheckBox(QStringLiteral("Vista 操作系统"), TabSheet1);
    suibtNext = new QPushButton(QStringLiteral("下一步"), TabSheet1);
    suibtCCancel = new QPushButton(QStringLiteral("取消"), TabSheet1);
    auto* page0 = new QFormLayout(TabSheet1);
    page0->addRow(QStringLiteral("帐套名称"), suiedtAccountName);
    page0->addRow(QStringLiteral("数据库名"), suiedtDBName);
    auto* kinds = new QHBoxLayout;
    kinds->addWidget(suichkEmpty);
    kinds->addWidget(suichkDemo);
    kinds->addWidget(suichkVista);
    page0->addRow(kinds);
    auto* notes = new QLabel(TabSheet1);
    notes->setObjectName(QStringLiteral("lblNotes"));
    notes->setWordWrap(true);
    notes->setText(Translate("注意") + QStringLiteral(": ") + QStringLiteral("\n1.") + Translate("创建帐套时必须在服务器上进行，请确认。") + QStringLiteral("\n2.")
                   + Translate("帐套名和数据库名首个字符必须是字母。") + QStringLiteral("\n3.") + Translate("数据库名请尽量使用英文名称。")
                   + QStringLiteral("\n4.") + Translate("演示数据用于对本版本的演示，正式数据用于正式使用。"));
    page0->addRow(notes);
    auto* buttons0 = new QHBoxLayout;
    buttons0->addStretch();
    buttons0->addWidget(suibtNext);
    buttons0->addWidget(suibtCCancel);
    page0->addRow(buttons0);

    // Page 1: the options of an account set.
    suidbchkMiStorage = new QCheckBox(QStringLiteral("允许负库存"), TabSheet2);
    suidbchkUCostSale = new QCheckBox(QStringLiteral("允许低于成本销售"), TabSheet2);
    suidbchkPrintPrivew = new QCheckBox(QStringLiteral("打印单前需预览"), TabSheet2);
    suidbUsesOA = new QCheckBox(QStringLiteral("启用OA信息管理"), TabSheet2);
    suidbchkPosFlag = new QCheckBox(QStringLiteral("该帐套为pos帐套"), TabSheet2);
    suiSaleGetType = combo(TabSheet2, {"销售参考价", "客户最近销售价", "客户级别价格", "成本价   ×"});
    suiCPriceY = new QDoubleSpinBox(TabSheet2);
    suiBuyGetType = combo(TabSheet2, {"进货参考价", "供应商最近进价", "供应商级别价格", "成本价   ×"});
    suiCpriceX = new QDoubleSpinBox(TabSheet2);
    for (QDoubleSpinBox* factor : {suiCPriceY, suiCpriceX}) {
        // Set before loadOptions puts values in: a new QDoubleSpinBox has two decimals and a
        // maximum of 99.99, so a stored factor of 0.1275 would show as 0.13 and be saved that way.
        factor->setDecimals(4);
        factor->setRange(0, 1000);
    }
    suicmbGetBillType = combo(TabSheet2, {"日期+流水型", "流水线型", "手动输入"});
    suicmbStoreType = combo(TabSheet2, {"加权平均", "先进先出", "后进先出", "最后进价"});
    Label7 = new QLabel(QStringLiteral("流水号长度"), TabSheet2);
    suiOrderNo = new QSpinBox(TabSheet2);
    suiOrderNo->setRange(1, 12);
    suidbchkBirthAlarm = new QCheckBox(QStringLiteral("客户生日提醒"), TabSheet2);
    suidbeBDay = new QSpinBox(TabSheet2);
    suibtSave = new QPushButton(QStringLiteral("确定"), TabSheet2);
    suibtCancel = new QPushButton(QStringLiteral("取消"), TabSheet2);
    auto* page1 = new QVBoxLayout(TabSheet2);
    for (QCheckBox* box : {suidbchkMiStorage, suidbchkUCostSale, suidbchkPrintPrivew, suidbUsesOA, suidbchkPosFlag})
        page1->addWidget(box);
    auto* sales = new QGroupBox(QStringLiteral("销售取价方式"), TabSheet2);
    auto* salesRow = new QHBoxLayout(sales);
    salesRow->addWidget(suiSaleGetType);
    salesRow->addWidget(suiCPriceY);
    page1->addWidget(sales);
    auto* buy = new QGroupBox(QStringLiteral("进货取价方式"), TabSheet2);
    auto* buyRow = new QHBoxLayout(buy);
    buyRow->addWidget(suiBuyGetType);
    buyRow->addWidget(suiCpriceX);
    page1->addWidget(buy);
    auto* numbering = new QFormLayout;
    numbering->addRow(QStringLiteral("取单号方式"), suicmbGetBillType);
    numbering->addRow(Label7, suiOrderNo);
    page1->addLayout(numbering);
    // Kept with the options, not offered.
    suicmbStoreType->setVisible(false);
    suidbchkBirthAlarm->setVisible(false);
    suidbeBDay->setVisible(false);
    auto* buttons1 = new QHBoxLayout;
    buttons1->addStretch();
    buttons1->addWidget(suibtSave);
    buttons1->addWidget(suibtCancel);
    page1->addLayout(buttons1);

    connect(suibtNext, &QPushButton::clicked, this, &TfrmCreateAccount::suibtNextClick);
    connect(suibtCCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(suibtSave, &QPushButton::clicked, this, &TfrmCreateAccount::suibtSaveClick);
    connect(suibtCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Connected after the lists are filled, as adding the first item already changes the index.
    // This signal follows changes made by code too, while clicked below comes only from the
    // operator, so loading the options raises no POS message.
    connect(suicmbGetBillType, &QComboBox::currentIndexChanged, this, &TfrmCreateAccount::suicmbGetBillTypeChange);
    connect(suidbchkPosFlag, &QCheckBox::clicked, this, &TfrmCreateAccount::suidbchkPosFlagClick);
    TranslateComponent(this);
    TranslateComboBox(suicmbGetBillType);
    TranslateComboBox(suiSaleGetType);
    TranslateComboBox(suiBuyGetType);
    TranslateComboBox(suicmbStoreType);
}

int TfrmCreateAccount::page() const
{
    return PageControl1->currentIndex();
}

// Account number 0 stands for the account set in use. The number is kept in m_accountNo for
// loading, the POS rule and saving, and it must be set before IniForm, which finds the row by it.
// Page 0 loads nothing.
void TfrmCreateAccount::setPage(int page, int accountNo)
{
    PageControl1->setCurrentIndex(page);
    if (page == 1) {
        m_accountNo = accountNo != 0 ? accountNo : m_startup.context().AccountOptions.AccountNo;
        IniForm();
    }
}

void TfrmCreateAccount::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    const LoginContext& context = m_startup.context();
    // Only a logged-in operator who is not an administrator is turned away.
    if (context.loggedIn() && !context.AccountOptions.DBName.isEmpty()
        && !IsSystemAdmin(m_startup.PADOConnetion1(), context.SessionUser.UserCode)) {
        ShowInfo(Translate("对不起，只有系统管理员有该权限！"));
        // showEvent runs inside exec() before its event loop starts, so a direct reject would have
        // no loop to end. The timer fires once that loop is running.
        QTimer::singleShot(0, this, &QDialog::reject);
    }
}

// Reads the row and, by a query of its own, the two price factors. A NULL factor or a missing row
// counts as 1.0, whereas a stored 0 stays 0.
void TfrmCreateAccount::IniForm()
{
    db::Connection& catalogue = m_startup.catalogue();
    const TAccountOptions row = AccountSetRow(catalogue, m_accountNo);
    QSqlQuery factors = catalogue.exec(QStringLiteral("SELECT CPriceX, CPriceY FROM AccountInfo WHERE AccountNo=?"), {m_accountNo});
    double x = 1.0;
    double y = 1.0;
    if (factors.next()) {
        x = factors.value(0).isNull() ? 1.0 : factors.value(0).toDouble();
        y = factors.value(1).isNull() ? 1.0 : factors.value(1).toDouble();
    }
    loadOptions(row, x, y);
}

// Puts a row into the controls, the hidden ones included, because saving writes those back as
// well. Choices out of range are pulled to the nearest entry: GetBillType 5 selects index 2, and
// -1 selects index 0. An order number length of 0 or less becomes 4.
void TfrmCreateAccount::loadOptions(const TAccountOptions& row, double cPriceX, double cPriceY)
{
    m_posRuleAttached = false;
    suidbchkMiStorage->setChecked(row.MinusStorage);
    suidbchkUCostSale->setChecked(row.UnderCostSale);
    suidbchkPrintPrivew->setChecked(row.PrintPrivew);
    suidbUsesOA->setChecked(row.USeOA);
    suidbchkPosFlag->setChecked(row.PosFlag);
    suiSaleGetType->setCurrentIndex(qBound(0, row.SGetPriceType, 3));
    suiBuyGetType->setCurrentIndex(qBound(0, row.BuyPriceType, 3));
    suiCpriceX->setValue(cPriceX);
    suiCPriceY->setValue(cPriceY);
    suiOrderNo->setValue(row.OrderNoLength > 0 ? row.OrderNoLength : 4);
    suicmbStoreType->setCurrentIndex(qBound(0, row.StorageCountType, 3));
    suicmbGetBillType->setCurrentIndex(qBound(0, row.GetBillType, 2));
    suidbchkBirthAlarm->setChecked(row.BirthAlarm);
    suidbeBDay->setValue(row.AlarmBeforeDay);
    // setCurrentIndex sends no signal when the index stays the same. On a fresh dialog a row with
    // GetBillType 0 would leave the length box visible without this direct call.
    suicmbGetBillTypeChange();
    m_posRuleAttached = true;
}

// The length box and its label show only for entry 1, the plain running number. Hiding keeps the
// value, so suibtSaveClick still stores the length when another entry is chosen.
void TfrmCreateAccount::suicmbGetBillTypeChange()
{
    const bool sequential = suicmbGetBillType->currentIndex() == 1;
    Label7->setVisible(sequential);
    suiOrderNo->setVisible(sequential);
}

// Keeps to one POS account set per server: when the catalogue holds another one, the tick is taken
// back. Clearing the box only brings a warning. Nothing is written here; the flag reaches the
// catalogue in suibtSaveClick.
void TfrmCreateAccount::suidbchkPosFlagClick()
{
    if (!m_posRuleAttached)
        return;
    if (suidbchkPosFlag->isChecked()) {
        if (OtherPosAccountExists(m_startup.catalogue(), m_accountNo)) {
            ShowInfo(Translate("发现服务器有一个帐套被设置为POS帐套，一台服务器只允许一个帐套为POS帐套") + Translate("！") + QStringLiteral("\r\n")
                     + Translate("如果要想把该帐套设置为POS帐套，请先取消其他POS帐套") + QStringLiteral("."));
            m_posRuleAttached = false;
            suidbchkPosFlag->setChecked(false);
            m_posRuleAttached = true;
        }
        return;
    }
    ShowInfo(Translate("如果前台有零售店正在使用，请不要取消该POS帐套") + Translate("！"));
}

// Turns the verdict of CheckAccountValues into a message and puts the cursor in the field
// concerned. A database name that starts with a digit is also selected, so that the next key
// replaces it.
bool TfrmCreateAccount::CheckAccount(const QString& strAccountName, const QString& stDBName)
{
    const AccountCheck check = CheckAccountValues(m_startup.catalogue(), strAccountName, stDBName);
    if (check == AccountCheck::Ok)
        return true;
    ShowInfo(AccountCheckMessage(check));
    if (AccountCheckOnDbName(check)) {
        suiedtDBName->setFocus();
        if (check == AccountCheck::StartsWithDigit)
            suiedtDBName->selectAll();
    } else {
        suiedtAccountName->setFocus();
    }
    return false;
}

bool TfrmCreateAccount::insetToAccount(const QString& strAccount, const QString& strDBName, const QString& strSqlPath)
{
    return UpdateAccountInp(m_startup.catalogue(), strAccount, strDBName, strSqlPath);
}

void TfrmCreateAccount::suibtNextClick()
{
    const QString name = suiedtAccountName->text().trimmed();
    const QString dbName = suiedtDBName->text().trimmed();
    if (!CheckAccount(name, dbName))
        return;
    const RuntimePaths& paths = m_startup.paths();
    const QString backup = paths.installedFile(suichkEmpty->isChecked() ? QStringLiteral("Vesk.dat") : QStringLiteral("yszt.dat"));
    QString source = backup;
    const bool attach = suichkVista->isChecked();
    if (attach) {
        const QString mdf = firstFile(paths.installedDataFolder(), QStringLiteral("*.MDF"));
        const QString ldf = firstFile(paths.installedDataFolder(), QStringLiteral("*.LDF"));
        if (mdf.isEmpty() || ldf.isEmpty()) {
            ShowError(QStringLiteral("MDF ") + Translate("或者") + QStringLiteral(" LDF ") + Translate("文件不存在"));
            return;
        }
        // completeBaseName drops only the last suffix: shop.v2.MDF gives shop.v2. The new database
        // may not take the name of the file it is attached from.
        if (dbName == QFileInfo(mdf).completeBaseName()) {
            ShowError(Translate("数据库名") + QStringLiteral(" ") + Translate("不能为") + mdf);
            return;
        }
        source = mdf;
    }
    if (!QFileInfo::exists(backup)) {
        ShowError(QFileInfo(backup).fileName() + QStringLiteral(" ") + Translate("文件不存在"));
        return;
    }

    TfrmProgressForm progress(this);
    progress.show();
    // CreateAccountSet runs on this thread and holds up the event loop, so the progress window is
    // painted and pending events are handled first. Otherwise it could stay blank until the work
    // is over.
    progress.repaint();
    progress.progressStep(20);
    QApplication::processEvents();
    QString error;
    const bool created = CreateAccountSet(m_startup.catalogue(), name, dbName, source, attach, m_startup.DMFM().GetSqlDataPath(), &error);
    progress.progressStep(70);
    progress.close();
    if (!created) {
        ShowError(JoinPhrases({Translate("创建帐套"), Translate("失败"), Translate("！"), Translate("出错原因"), QStringLiteral("："), error}));
        return;
    }
    // The demonstration set holds the shops' tickets: it comes as the retail account set, one per server.
    if (!suichkEmpty->isChecked() && !attach)
        MarkRetailAccountSet(m_startup.catalogue(), AccountSetRowByDbName(m_startup.catalogue(), dbName).AccountNo);
    // Set as soon as the account set exists, so they are filled even when the operator then
    // cancels the options page and exec() returns Rejected. A caller can tell a created set by
    // these names, not by the dialog's result.
    AccountName = name;
    DBName = dbName;
    if (AskYesNo(JoinPhrases({Translate("创建帐套"), Translate("成功"), Translate("！") + QStringLiteral("\n"), Translate("是否设置该帐套参数选项目？")})) != ui::MessageResultYes) {
        accept();
        return;
    }
    setPage(1, AccountSetRowByDbName(m_startup.catalogue(), dbName).AccountNo);
}

// The values are bound by position, so the list must keep the order of the question marks:
// suiCPriceY goes with the sales price type, suiCpriceX with the purchase price type, and
// m_accountNo comes last.
void TfrmCreateAccount::suibtSaveClick()
{
    db::Connection& catalogue = m_startup.catalogue();
    catalogue.execute(QStringLiteral("UPDATE AccountInfo SET MinusStorage=?, UnderCostSale=?, PrintPrivew=?, USeOA=?, PosFlag=?, "
                                     "SGetPriceType=?, CPriceY=?, BuyPriceType=?, CPriceX=?, OrderNoLength=?, GetBillType=?, "
                                     "StorageCountType=?, BirthAlarm=?, AlarmBeforeDay=? WHERE AccountNo=?"),
                      {int(suidbchkMiStorage->isChecked()), int(suidbchkUCostSale->isChecked()),
                       int(suidbchkPrintPrivew->isChecked()), int(suidbUsesOA->isChecked()), int(suidbchkPosFlag->isChecked()),
                       suiSaleGetType->currentIndex(), suiCPriceY->value(), suiBuyGetType->currentIndex(), suiCpriceX->value(),
                       suiOrderNo->value(), suicmbGetBillType->currentIndex(), suicmbStoreType->currentIndex(),
                       int(suidbchkBirthAlarm->isChecked()), suidbeBDay->value(), m_accountNo});
    // The working copy follows only the account set in use; its messaging switch takes effect at
    // the next choice of the account set.
    TAccountOptions& options = m_startup.context().AccountOptions;
    // An empty DBName means that no account set is open. If the operator ticks USeOA in a session
    // that began without it, the row holds 1 while the session keeps false.
    if (options.AccountNo == m_accountNo && !options.DBName.isEmpty()) {
        const bool useOA = options.USeOA;
        options = AccountSetRow(catalogue, m_accountNo);
        options.USeOA = useOA;
    }
    accept();
}

} // namespace lumora::shell
