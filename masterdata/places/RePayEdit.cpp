/*
 * Builds the settlement-account dialog on TfrmRootSet and ties its subject drop-down to the TypeNo
 * field of the edited record. IniForm opens dtsListAccount first, and the handler set in the
 * constructor turns its rows into drop-down items before the base's IniForm runs. CheckInput later
 * accepts a record only if its subject is among those items. SaveData puts the base's save between
 * the two halves of the opening-balance rule, all in one transaction.
 */
#include "masterdata/places/RePayEdit.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>

#include "framework/messagebox/MessageBox.h"
#include "framework/translation/DataSetTranslation.h"
#include "framework/translation/Translate.h"
#include "framework/windows/RefreshHub.h"
#include "masterdata/bases/OpeningBalance.h"
#include "platform/db/DbError.h"
#include "platform/grid/FieldBinder.h"

namespace lumora::masterdata {

TfrmRePayEdit::TfrmRePayEdit(const forms::FormContext& context, QWidget* owner)
    : TfrmRootSet(context, owner)
{
    setObjectName(QStringLiteral("frmRePayEdit"));
    setWindowTitle(QString::fromUtf8("结算账户编辑"));
    suidbAccSubjectCode = addEdit(QString::fromUtf8("账户编号"), "suidbAccSubjectCode", QStringLiteral("AccSubjectCode"));
    suidbAccSubjectName = addEdit(QString::fromUtf8("账户名称"), "suidbAccSubjectName", QStringLiteral("AccSubjectName"));
    suidbBankNo = addEdit(QString::fromUtf8("银行账号"), "suidbBankNo", QStringLiteral("BankNo"));
    suidbTypeNo = new QComboBox(pnlBody);
    suidbTypeNo->setObjectName(QStringLiteral("suidbTypeNo"));
    static_cast<QFormLayout*>(pnlBody->layout())->addRow(QString::fromUtf8("会计科目"), suidbTypeNo);
    dsBaseInfo->bind(suidbTypeNo, QStringLiteral("TypeNo"));
    addDataControl(suidbTypeNo);
    suidbBeginAmount = addEdit(QString::fromUtf8("期初金额"), "suidbBeginAmount", QStringLiteral("BeginAmount"));
    addRequired(suidbAccSubjectCode, QString::fromUtf8("账户编号"));
    addRequired(suidbAccSubjectName, QString::fromUtf8("账户名称"));
    setCodeControl(suidbAccSubjectCode);
    dtsListAccount.setObjectName(QStringLiteral("dtsListAccount"));
    dtsListAccount.setAfterOpen([this](data::DataSet&) { dtsListAccountAfterOpen(); });
}

void TfrmRePayEdit::IniForm()
{
    try {
        // The inner query finds the parent by its stored Chinese name, so the name is passed
        // untranslated; only its direct children are listed.
        dtsListAccount.open(connection(),
                            QStringLiteral("SELECT TypeNo, TypeName FROM JBAccountObj WHERE ParentNo IN "
                                           "(SELECT TypeNo FROM JBAccountObj WHERE TypeName=?) ORDER BY TypeCode"),
                            {QString::fromUtf8("货币资金")});
    } catch (const db::DbException& error) {
        // A failed query does not stop the form from initialising, but the drop-down stays without
        // items, so CheckInput then refuses the record.
        ShowError(Translate("打开数据") + Translate("失败") + Translate("！") + Translate("出错原因")
                  + QString::fromUtf8("：") + error.errorText());
    }
    TfrmRootSet::IniForm();
    if (dtsBaseInfo.isActive())
        TranslateAccountNames(dtsBaseInfo, QStringLiteral("AccSubjectName"));
    dsBaseInfo->refresh();
}

void TfrmRePayEdit::dtsListAccountAfterOpen()
{
    // Translation comes before the loop because the items take their text from displayText().
    TranslateSubjectNames(dtsListAccount, QStringLiteral("TypeName"));
    suidbTypeNo->clear();
    for (dtsListAccount.first(); !dtsListAccount.eof(); dtsListAccount.next())
        suidbTypeNo->addItem(dtsListAccount.field(QStringLiteral("TypeName")).displayText(),
                             dtsListAccount.value(QStringLiteral("TypeNo")));
    // Qt selects the first item added to an empty combo box; -1 undoes that, so no subject looks
    // chosen.
    suidbTypeNo->setCurrentIndex(-1);
}

bool TfrmRePayEdit::CheckInput()
{
    const QVariant subject = dtsBaseInfo.isActive() && !dtsBaseInfo.isEmpty() ? dtsBaseInfo.value(QStringLiteral("TypeNo")) : QVariant();
    // A subject that is set but not offered, such as one outside the listed parent, gets the same
    // message as an empty one.
    if (subject.isNull() || subject.toString().isEmpty() || suidbTypeNo->findData(subject) < 0) {
        ShowInfo(TranslatePieces({QStringLiteral("【"), QStringLiteral("会计科目"), QStringLiteral("】"), QStringLiteral("不能为空")}));
        return false;
    }
    return true;
}

void TfrmRePayEdit::SaveData()
{
    // The base tells the owner and the other windows once this transaction has committed, so they
    // read the balance as moved.
    db::Connection& db = connection();
    db::Transaction transaction(db);
    OpeningBalanceRule rule(AccountOpeningBalance());
    // A new row has no stored opening amount yet ("continue" after an edit included).
    rule.before(db, intEdit == 1 ? QString() : strKeyValue);
    // The rule's first half must run before this save overwrites the stored opening amount. The
    // second half takes the key from the dataset, since strKeyValue is not used for a new row.
    TfrmRootSet::SaveData();
    rule.after(db, dtsBaseInfo.value(strTableKey).toString());
    transaction.commit();
}

} // namespace lumora::masterdata
