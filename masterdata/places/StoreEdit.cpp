/*
 * Builds the warehouse dialog on TfrmRootSet, with a keeper row made of a read-only edit and a
 * picker button. A click on the button, or Enter in the edit, leads to btEmpolyeeClick, which
 * writes the chosen employee into dtsBaseInfo and refreshes the bound controls. Saving first
 * supplies a missing code and then hands over to the base's save, while CheckInput fills in an
 * unset stop flag.
 */
#include "masterdata/places/StoreEdit.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include "framework/keys/Keys.h"
#include "framework/lookups/Lookups.h"
#include "platform/grid/FieldBinder.h"

namespace lumora::masterdata {

TfrmStoreEdit::TfrmStoreEdit(const forms::FormContext& context, QWidget* owner)
    : TfrmRootSet(context, owner)
{
    setObjectName(QStringLiteral("frmStoreEdit"));
    setWindowTitle(QString::fromUtf8("仓库资料编辑"));
    auto* form = static_cast<QFormLayout*>(pnlBody->layout());
    suidbStoreCode = addEdit(QString::fromUtf8("仓库编号"), "suidbStoreCode", QStringLiteral("StoreCode"));
    suidbStoreName = addEdit(QString::fromUtf8("仓库名称"), "suidbStoreName", QStringLiteral("StoreName"));
    addEdit(QString::fromUtf8("位    置"), "suidbPlace", QStringLiteral("Place"));
    addEdit(QString::fromUtf8("面    积"), "suidbLAndHeight", QStringLiteral("LAndHeight"));

    auto* keeper = new QWidget(pnlBody);
    auto* keeperRow = new QHBoxLayout(keeper);
    keeperRow->setContentsMargins(0, 0, 0, 0);
    suiEmployee = new QLineEdit(keeper);
    suiEmployee->setObjectName(QStringLiteral("suiEmployee"));
    btEmpolyee = new QPushButton(QStringLiteral("......."), keeper);
    btEmpolyee->setObjectName(QStringLiteral("btEmpolyee"));
    // In a QDialog, push buttons are auto-default, and Return pressed in another field could
    // otherwise open the picker.
    btEmpolyee->setAutoDefault(false);
    keeperRow->addWidget(suiEmployee, 1);
    keeperRow->addWidget(btEmpolyee);
    form->addRow(QString::fromUtf8("仓 管 员"), keeper);
    dsBaseInfo->bind(suiEmployee, QStringLiteral("EmployeeName"));
    // The name comes from the picker only.
    dsBaseInfo->setControlReadOnly(suiEmployee, true);
    addDataControl(btEmpolyee);

    suidbStopFlag = new QCheckBox(QString::fromUtf8("停用"), pnlBody);
    suidbStopFlag->setObjectName(QStringLiteral("suidbStopFlag"));
    form->addRow(QString(), suidbStopFlag);
    dsBaseInfo->bind(suidbStopFlag, QStringLiteral("StopFlag"));
    addEdit(QString::fromUtf8("备    注"), "suidbMemo", QStringLiteral("Memo"));
    suidbMrpFlag = new QCheckBox(QString::fromUtf8("MRP可用"), pnlBody);
    suidbMrpFlag->setObjectName(QStringLiteral("suidbMrpFlag"));
    dsBaseInfo->bind(suidbMrpFlag, QStringLiteral("MrpFlag"));
    suidbMrpFlag->hide();

    addRequired(suidbStoreCode, QString::fromUtf8("仓库编号"));
    addRequired(suidbStoreName, QString::fromUtf8("仓库名称"));
    setCodeControl(suidbStoreCode);
    connect(btEmpolyee, &QPushButton::clicked, this, &TfrmStoreEdit::btEmpolyeeClick);
}

void TfrmStoreEdit::btEmpolyeeClick()
{
    // Without an open record, or when intEdit is 3, the click does nothing; Enter in the keeper
    // edit passes through here too.
    if (intEdit == 3 || !dtsBaseInfo.isActive())
        return;
    data::DataSet employee;
    if (!lookups::PickEmployee(context(), QStringLiteral("EmployeeName"), QString(), QString(), employee, this))
        return;
    // Number and name are set together so that the name shown belongs to the stored number.
    dtsBaseInfo.setValue(QStringLiteral("EmployeeNo"), employee.value(QStringLiteral("EmployeeNo")));
    dtsBaseInfo.setValue(QStringLiteral("EmployeeName"), employee.value(QStringLiteral("EmployeeName")));
    dsBaseInfo->refresh();
}

void TfrmStoreEdit::suibtSaveClick()
{
    // A direct call does not pass through the button, so its disabled state is tested here as
    // well.
    if (!suibtSave->isEnabled())
        return;
    commitPendingInput();
    // An empty code is drawn before the required fields are checked.
    if (suidbStoreCode->text().trimmed().isEmpty() && dtsBaseInfo.isActive()) {
        // A code of blanks counts as empty too. The new one goes into the dataset, and the refresh
        // brings it to the edit before the base's save starts.
        dtsBaseInfo.setValue(QStringLiteral("StoreCode"),
                             NextNumericCode(connection(), QStringLiteral("JBStore"), QStringLiteral("StoreCode"), 3));
        dsBaseInfo->refresh();
    }
    TfrmRootSet::suibtSaveClick();
}

bool TfrmStoreEdit::CheckInput()
{
    // Refuses nothing: a null stop flag becomes 0, while a flag already set keeps its value.
    if (dtsBaseInfo.value(QStringLiteral("StopFlag")).isNull())
        dtsBaseInfo.setValue(QStringLiteral("StopFlag"), 0);
    return true;
}

bool TfrmStoreEdit::FormKeyDown(QWidget* focused, QKeyEvent* key)
{
    if (focused == suiEmployee && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
        // click() does nothing on a disabled button, yet the key still counts as handled and does
        // not reach the base.
        btEmpolyee->click();
        return true;
    }
    return TfrmRootSet::FormKeyDown(focused, key);
}

} // namespace lumora::masterdata
