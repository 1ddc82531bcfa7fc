/*
 * Edits a receipt or issue type: a name plus a flag shown as two radio buttons. The button group's
 * ids are the stored values of InOutFlag, so a click writes the id straight to the dataset and
 * showFlag does the reverse. SaveData replaces the base's saving: it numbers a new row, writes it
 * in a transaction and then tells listeners.
 */
#include "masterdata/places/InOutTypeEdit.h"

#include <QButtonGroup>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>

#include "framework/keys/Keys.h"
#include "framework/messagebox/MessageBox.h"
#include "framework/translation/Translate.h"
#include "framework/windows/RefreshHub.h"
#include "platform/grid/FieldBinder.h"

namespace lumora::masterdata {

namespace {

const QString kFlag = QStringLiteral("InOutFlag");

} // namespace

TfrmInOutTypeEdit::TfrmInOutTypeEdit(const forms::FormContext& context, QWidget* owner)
    : TfrmRootSet(context, owner)
{
    setObjectName(QStringLiteral("frmInOutTypeEdit"));
    setWindowTitle(QString::fromUtf8("其它收发货类型编辑"));
    suidbName = addEdit(QString::fromUtf8("名    称"), "suidbName", QStringLiteral("Name"));
    suidbInOutFlag = new QGroupBox(QString::fromUtf8("出入库类型"), pnlBody);
    suidbInOutFlag->setObjectName(QStringLiteral("suidbInOutFlag"));
    rbIn = new QRadioButton(QString::fromUtf8("入库类"), suidbInOutFlag);
    rbIn->setObjectName(QStringLiteral("rbIn"));
    rbOut = new QRadioButton(QString::fromUtf8("出库类"), suidbInOutFlag);
    rbOut->setObjectName(QStringLiteral("rbOut"));
    auto* flags = new QHBoxLayout(suidbInOutFlag);
    flags->addWidget(rbIn);
    flags->addWidget(rbOut);
    static_cast<QFormLayout*>(pnlBody->layout())->addRow(suidbInOutFlag);
    m_flags = new QButtonGroup(this);
    // These ids are what gets stored, 0 for rbIn and 1 for rbOut; changing them would change the
    // meaning of existing rows.
    m_flags->addButton(rbIn, 0);
    m_flags->addButton(rbOut, 1);
    rbIn->setChecked(true);
    addRequired(suidbName, QString::fromUtf8("名称"));
    setCodeControl(suidbName);

    // A new row holds the kind its radio group shows.
    dtsBaseInfo.setAfterInsert([](data::DataSet& rows) {
        if (rows.value(kFlag).isNull())
            rows.setValue(kFlag, 0);
    });
    // idClicked reports clicks by the operator, not setChecked, so showFlag can move the selection
    // without writing to the row.
    connect(m_flags, &QButtonGroup::idClicked, this, [this](int flag) {
        if (intEdit != 3 && dtsBaseInfo.isActive())
            dtsBaseInfo.setValue(kFlag, flag);
    });
}

void TfrmInOutTypeEdit::IniForm()
{
    TfrmRootSet::IniForm();
    showFlag();
}

void TfrmInOutTypeEdit::showFlag()
{
    // In add mode there may be no row yet; the flag then counts as 0, the same value the insert
    // hook stores. A value other than 1 also shows rbIn.
    const bool active = dtsBaseInfo.isActive() && !dtsBaseInfo.isEmpty();
    const int flag = active && !dtsBaseInfo.value(kFlag).isNull() ? dtsBaseInfo.value(kFlag).toInt() : 0;
    (flag == 1 ? rbOut : rbIn)->setChecked(true);
}

bool TfrmInOutTypeEdit::CheckInput()
{
    if (dtsBaseInfo.value(kFlag).isNull()) {
        ShowInfo(TranslatePieces({QStringLiteral("【"), QStringLiteral("出入库类型"), QStringLiteral("】"), QStringLiteral("不能为空")}));
        suidbInOutFlag->setFocus();
        return false;
    }
    // Only additions get SysFlag 0; editing leaves the stored value alone.
    if (intEdit == 1)
        dtsBaseInfo.setValue(QStringLiteral("SysFlag"), 0);
    return true;
}

void TfrmInOutTypeEdit::SaveData()
{
    db::Connection& db = connection();
    bool applied = false;
    {
        // The key number is drawn inside the same transaction that stores the row. The inner block
        // ends the transaction before the notifications below run.
        db::Transaction transaction(db);
        if (intEdit == 1)
            dtsBaseInfo.setValue(strTableKey, NextCounterValue(db, strTableName, strTableKey));
        // Only a row in Edit or Insert state is posted and applied. An unchanged row leaves
        // applied false, so no refresh is announced, though the log entry is still written.
        const data::DataSetState state = dtsBaseInfo.state();
        if (state == data::DataSetState::Edit || state == data::DataSetState::Insert) {
            dtsBaseInfo.post();
            dtsBaseInfo.applyBatch(db, strTableName, {strTableKey});
            applied = true;
        }
        transaction.commit();
    }
    if (applied) {
        // Read after the commit, so listeners are told only about stored data.
        strKeyValue = dtsBaseInfo.value(strTableKey).toString();
        Q_EMIT baseInfoRefresh(0, 0);
        if (context().refresh)
            context().refresh->announce(strTableName, parentWidget());
    }
    WriteUserLog(context().SessionUser.UserNo, Translate(intEdit == 1 ? "新增完毕" : "修改完毕") + QStringLiteral(" [")
                                                   + strModuleCName + QLatin1Char(']'));
}

void TfrmInOutTypeEdit::AfterAddData()
{
    // Brings the radio buttons back in line with the row now current, or to rbIn when there is
    // none.
    showFlag();
}

} // namespace lumora::masterdata
