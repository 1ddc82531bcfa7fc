/*
 * Edits one expense or income item on top of the TfrmRootSet dialog. The category is held as two
 * fields, TypeNo and TypeName, of which only the name is shown, in a read-only edit. Both are
 * filled together, either from strTypeNOValue and strTypeNameValue when a row is inserted or from
 * the category picker. After an addition they are cleared together.
 */
#include "masterdata/places/ExepenseEdit.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include "framework/windows/Pickers.h"
#include "platform/grid/FieldBinder.h"

namespace lumora::masterdata {

TfrmExepenseEdit::TfrmExepenseEdit(const forms::FormContext& context, QWidget* owner)
    : TfrmRootSet(context, owner)
{
    setObjectName(QStringLiteral("frmExepenseEdit"));
    setWindowTitle(QString::fromUtf8("费用/收入类别编辑"));
    // The cast is unchecked, so the base's pnlBody must carry a QFormLayout here; the category row
    // needs it because it pairs an edit with a button.
    auto* form = static_cast<QFormLayout*>(pnlBody->layout());
    suidbExpenseCode = addEdit(QString::fromUtf8("编号"), "suidbExpenseCode", QStringLiteral("ExpenseCode"));
    suidbExpenseName = addEdit(QString::fromUtf8("名称"), "suidbExpenseName", QStringLiteral("ExpenseName"));

    auto* category = new QWidget(pnlBody);
    auto* categoryRow = new QHBoxLayout(category);
    categoryRow->setContentsMargins(0, 0, 0, 0);
    suiExpenseType = new QLineEdit(category);
    suiExpenseType->setObjectName(QStringLiteral("suiExpenseType"));
    btGoodsType = new QPushButton(QStringLiteral("......."), category);
    btGoodsType->setObjectName(QStringLiteral("btGoodsType"));
    btGoodsType->setAutoDefault(false);
    categoryRow->addWidget(suiExpenseType, 1);
    categoryRow->addWidget(btGoodsType);
    form->addRow(QString::fromUtf8("类别"), category);
    dsBaseInfo->bind(suiExpenseType, QStringLiteral("TypeName"));
    // The category comes from the tree only.
    dsBaseInfo->setControlReadOnly(suiExpenseType, true);
    addDataControl(btGoodsType);
    addEdit(QString::fromUtf8("备    注"), "suidbMemo", QStringLiteral("Memo"));

    addRequired(suidbExpenseCode, QString::fromUtf8("费用编号"));
    addRequired(suidbExpenseName, QString::fromUtf8("费用名称"));
    addRequired(suiExpenseType, QString::fromUtf8("费用项目类别"));
    setCodeControl(suidbExpenseCode);
    // Hooked to the dataset rather than to a button, so the category is filled in whichever way
    // the row comes to be inserted.
    dtsBaseInfo.setAfterInsert([this](data::DataSet&) { dtsBaseInfoAfterInsert(); });
    connect(btGoodsType, &QPushButton::clicked, this, &TfrmExepenseEdit::btGoodsTypeClick);
}

void TfrmExepenseEdit::IniForm()
{
    TfrmRootSet::IniForm();
    // Until the operator types, the new row is not there yet: the edit shows the list's category.
    if (intEdit == 1 && dtsBaseInfo.isEmpty())
        suiExpenseType->setText(strTypeNameValue);
}

void TfrmExepenseEdit::dtsBaseInfoAfterInsert()
{
    // With no category number given, neither field is touched, so a name is not stored without its
    // number.
    if (strTypeNOValue.isEmpty())
        return;
    dtsBaseInfo.setValue(QStringLiteral("TypeNo"), strTypeNOValue);
    dtsBaseInfo.setValue(QStringLiteral("TypeName"), strTypeNameValue);
}

void TfrmExepenseEdit::btGoodsTypeClick()
{
    // Mode 3 leaves the row as it is, and a context without pickers makes the button do nothing.
    if (intEdit == 3 || !dtsBaseInfo.isActive() || !context().pickers)
        return;
    const std::optional<windows::PickedValue> picked = context().pickers->pick(windows::PickerKind::ExpenseCategory, this);
    if (!picked || picked->key.isEmpty())
        return;
    // Number and name change as a pair; writing one alone would leave the shown category at odds
    // with the stored one. A cancelled pick or an empty key has already returned, keeping the old
    // pair.
    dtsBaseInfo.setValue(QStringLiteral("TypeNo"), picked->key);
    dtsBaseInfo.setValue(QStringLiteral("TypeName"), picked->text);
    dsBaseInfo->refresh();
}

void TfrmExepenseEdit::AfterAddData()
{
    // The next item's category is chosen anew.
    dtsBaseInfo.setValue(QStringLiteral("TypeNo"), QVariant());
    dtsBaseInfo.setValue(QStringLiteral("TypeName"), QVariant());
    dsBaseInfo->refresh();
}

bool TfrmExepenseEdit::FormKeyDown(QWidget* focused, QKeyEvent* key)
{
    // Enter on the read-only category opens the picker, since nothing can be typed there.
    if (focused == suiExpenseType && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
        btGoodsType->click();
        return true;
    }
    return TfrmRootSet::FormKeyDown(focused, key);
}

} // namespace lumora::masterdata
