/*
 * Edits the company row through controls bound to one dataset and saves its organisation code in
 * two databases. IniForm loads the row and locks the code if it is in use. A save takes over
 * pending input, checks the required fields and then the code, and leaves the storing to
 * SaveOrgan. Errors there come back as exceptions, are shown, and keep the dialog open. The
 * session learns of the new code after SaveOrgan has returned.
 */
#include "masterdata/company/Organ.h"

#include <algorithm>
#include <stdexcept>

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "framework/messagebox/MessageBox.h"
#include "framework/translation/Translate.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/grid/FieldBinder.h"

namespace lumora::masterdata {

namespace {

// Accepts ASCII digits alone, where QChar::isDigit would also take digits of other scripts. Empty
// text is refused too.
bool allDigits(const QString& text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

} // namespace

bool IsOrganCodeUsed(db::Connection& account)
{
    // One row is enough to decide, so the query stops at the first; an invalid value means that no
    // row came back.
    return account.scalar(QStringLiteral("SELECT 1 FROM V_CheckUsedFlag LIMIT 1")).isValid();
}

void UpdateAccountOrgCode(db::Connection& catalogue, int accountNo, const QString& code)
{
    catalogue.executeOne(QStringLiteral("UPDATE AccountInfo SET OrgDptNo=? WHERE AccountNo=?"), {code, accountNo});
}

TfrmOrgan::TfrmOrgan(const forms::FormContext& context, QWidget* owner)
    : TfrmRootDialog(context, owner)
{
    setObjectName(QStringLiteral("frmOrgan"));
    setWindowTitle(QString::fromUtf8("本单位信息"));
    resize(480, 420);
    dtsOrgan.setObjectName(QStringLiteral("dtsOrgan"));
    m_binder = new grid::FieldBinder(&dtsOrgan, this);

    auto* body = new QWidget(this);
    auto* form = new QFormLayout(body);
    // Creates a line edit, adds its form row and binds it to the column, so the controls need no
    // load or store code of their own.
    const auto edit = [&](const QString& label, const char* name, const char* field) {
        auto* line = new QLineEdit(body);
        line->setObjectName(QLatin1String(name));
        form->addRow(label, line);
        m_binder->bind(line, QLatin1String(field));
        return line;
    };
    suidbOrganNO = edit(QString::fromUtf8("单位编号"), "suidbOrganNO", "OrganNO");
    suidbOrganCode = edit(QString::fromUtf8("机构标识"), "suidbOrganCode", "OrganCode");
    // Digits only, four at most; editing keys (backspace, tab, Enter) pass as ever.
    suidbOrganCode->setMaxLength(4);
    // The pattern also accepts empty and short text, so that the code can be typed digit by digit;
    // CheckOrganCode tests length and range on saving.
    suidbOrganCode->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), suidbOrganCode));
    suidbOrganName = edit(QString::fromUtf8("单位名称"), "suidbOrganName", "OrganName");
    suidbTelephone = edit(QString::fromUtf8("电   话"), "suidbTelephone", "Telephone");
    suidbFax = edit(QString::fromUtf8("传    真"), "suidbFax", "Fax");
    suidbLegMan = edit(QString::fromUtf8("法    人"), "suidbLegMan", "LegMan");
    suidbAddress = edit(QString::fromUtf8("地    址"), "suidbAddress", "Address");
    suidbEmail = edit(QStringLiteral("Email"), "suidbEmail", "Email");
    suidbUrl = edit(QString::fromUtf8("网    址"), "suidbUrl", "Url");
    suidbMemo = new QPlainTextEdit(body);
    suidbMemo->setObjectName(QStringLiteral("suidbMemo"));
    suidbMemo->setFixedHeight(70);
    form->addRow(QString::fromUtf8("备    注"), suidbMemo);
    m_binder->bind(suidbMemo, QStringLiteral("Memo"));

    suidbSave = new QPushButton(QString::fromUtf8("确  定"), this);
    suidbSave->setObjectName(QStringLiteral("suidbSave"));
    // Push buttons in a QDialog are auto-default, so without this Enter in a field could trigger a
    // save.
    suidbSave->setAutoDefault(false);
    suidbCancel = new QPushButton(QString::fromUtf8("取 消"), this);
    suidbCancel->setObjectName(QStringLiteral("suidbCancel"));
    suidbCancel->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(suidbSave);
    buttons->addWidget(suidbCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(body, 1);
    layout->addLayout(buttons);

    connect(suidbSave, &QPushButton::clicked, this, &TfrmOrgan::suidbSaveClick);
    connect(suidbCancel, &QPushButton::clicked, this, &TfrmOrgan::suidbCancelClick);
}

void TfrmOrgan::IniForm()
{
    TfrmRootDialog::IniForm();
    // Stays true if either query below throws, so the code cannot be edited while it is unknown
    // whether data already carry it.
    bool used = true;
    try {
        dtsOrgan.open(connection(), QStringLiteral("SELECT * FROM JBOrgan ORDER BY OrganNO"));
        used = IsOrganCodeUsed(connection());
    } catch (const db::DbException& error) {
        ShowError(Translate("打开数据") + Translate("失败") + Translate("！") + Translate("出错原因")
                  + QString::fromUtf8("：") + error.errorText());
    }
    // Runs after a failed load as well, so that the controls match the dataset and the lock on the
    // code is set in both cases.
    m_binder->refresh();
    m_binder->setControlReadOnly(suidbOrganCode, used);
}

bool TfrmOrgan::CheckOrganCode(const QString& code)
{
    const auto label = [](const char* predicate) {
        return JoinPhrases({Translate("【"), Translate("机构标志"), Translate("】"), Translate(predicate)});
    };
    QString refusal;
    // The first rule broken gives the message: "123" fails on length, "0123" on its leading zero,
    // "12a4" on its digits and "2000" on the upper limit. What passes lies between 1000 and 1999.
    // The toInt call comes last, when the text is known to be four digits.
    if (code.size() != 4)
        refusal = label("长度必须是") + QStringLiteral(": 4 ") + Translate("！");
    else if (code.startsWith(QLatin1Char('0')))
        refusal = label("不能以0开头") + Translate("！");
    else if (!allDigits(code))
        refusal = label("数据不正确") + Translate("！");
    else if (code.toInt() >= 2000)
        refusal = label("不能大于") + QStringLiteral(" 1999") + Translate("！");
    if (refusal.isEmpty())
        return true;
    ShowInfo(refusal);
    suidbOrganCode->setFocus();
    suidbOrganCode->selectAll();
    return false;
}

void TfrmOrgan::suidbSaveClick()
{
    // Must come before the checks, so that a value still being typed is part of what is checked
    // and saved.
    commitPendingInput();
    const std::pair<QLineEdit*, const char*> required[] = {
        {suidbOrganNO, "单位编号"}, {suidbOrganCode, "机构标志"}, {suidbOrganName, "单位名称"}};
    for (const auto& [control, label] : required) {
        // Blanks count as empty. The first missing field gets the message and the focus, and
        // nothing has been stored yet.
        if (control->text().trimmed().isEmpty()) {
            ShowInfo(JoinPhrases({Translate("【"), Translate(label), Translate("】"), Translate("不能为空")}));
            control->setFocus();
            return;
        }
    }
    const QString code = suidbOrganCode->text().trimmed();
    if (!CheckOrganCode(code))
        return;
    try {
        SaveOrgan(code);
    } catch (const std::exception& error) {
        // SaveOrgan can throw a database error or a plain runtime_error; errorText exists on the
        // former, so the others fall back to what().
        const auto* dbError = dynamic_cast<const db::DbException*>(&error);
        ShowError(Translate("保存失败"), Translate("出错原因") + Translate("：")
                                             + (dbError ? dbError->errorText() : QString::fromUtf8(error.what())));
        // SaveOrgan may have posted the row before it failed, which leaves the dataset browsing.
        // Putting it back into edit lets the user correct the values and save again. A dataset
        // that is closed, empty or still editing is left as it is.
        if (dtsOrgan.isActive() && !dtsOrgan.isEmpty() && dtsOrgan.state() == data::DataSetState::Browse)
            dtsOrgan.edit();
        return;
    }
    // Reached when both databases have committed, so the session never takes a code that was
    // refused.
    if (setOrgDptNo)
        setOrgDptNo(code);
    accept();
}

void TfrmOrgan::SaveOrgan(const QString& code)
{
    // Tested before the transaction starts, so a missing catalogue leaves the row and both
    // databases untouched.
    if (!catalogue)
        throw std::runtime_error("no catalogue connection");
    db::Connection& account = connection();
    db::Connection& cat = *catalogue;
    const int accountNo = context().AccountOptions.AccountNo;
    db::Transaction transaction(account);
    dtsOrgan.edit();
    dtsOrgan.post();
    dtsOrgan.applyBatch(account, QStringLiteral("JBOrgan"), {QStringLiteral("OrganNO")});
    // Read before the update overwrites it, because the rollback hook needs the old value. With
    // 1100 stored and 1200 entered, a failing commit of the account set makes the hook write 1100
    // again. The hook is added after the update, so if the update itself throws there is nothing
    // to put back.
    const QVariant previous = cat.scalar(QStringLiteral("SELECT OrgDptNo FROM AccountInfo WHERE AccountNo=?"), {accountNo});
    UpdateAccountOrgCode(cat, accountNo, code);
    // The catalogue has committed already: a failing commit of the account set puts it back.
    account.afterRollback([&cat, accountNo, previous] {
        cat.execute(QStringLiteral("UPDATE AccountInfo SET OrgDptNo=? WHERE AccountNo=?"), {previous, accountNo});
    });
    transaction.commit();
}

void TfrmOrgan::suidbCancelClick()
{
    reject();
}

bool TfrmOrgan::FormKeyDown(QWidget* focused, QKeyEvent* key)
{
    if (key->key() == Qt::Key_F2) {
        if (toggleDevelopmentMenu)
            toggleDevelopmentMenu();
        // F2 counts as handled even when no toggle is set, so the base class does not get it.
        return true;
    }
    return TfrmRootDialog::FormKeyDown(focused, key);
}

} // namespace lumora::masterdata
