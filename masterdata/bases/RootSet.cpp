/*
 * Loads one table row into bound controls, lets the operator change it and stores it in a
 * transaction. The opener's fields, above all intEdit and strKeyValue, decide what IniForm opens;
 * dtsBaseInfo then holds that row for the controls, the save and the close question alike. A save
 * runs from suibtSaveClick through the checks to SaveData, and afterwards either closes the dialog
 * or lets AddData turn it to a new row. The opener's fields must be set before the dialog is
 * shown, since showing it opens the row.
 */
#include "masterdata/bases/RootSet.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "framework/keys/Keys.h"
#include "framework/messagebox/MessageBox.h"
#include "framework/translation/Translate.h"
#include "framework/windows/RefreshHub.h"
#include "masterdata/bases/Templates.h"
#include "platform/db/DbError.h"
#include "platform/grid/FieldBinder.h"

namespace lumora::masterdata {

qint64 NextDownLogNo(db::Connection& connection, const QString& table, int count)
{
    return NextCounterValue(connection, table, QStringLiteral("DownLogNo"), count);
}

// A unique violation gets its own title and no detail, because the title already names the cause.
// Any other database error shows the engine's text, and a plain exception shows what().
SaveFailure DescribeSaveFailure(const std::exception& error)
{
    if (const auto* dbError = dynamic_cast<const db::DbException*>(&error)) {
        if (dbError->kind() == db::DbErrorKind::UniqueViolation)
            return {Translate("保存失败，已存在相同编号"), {}};
        return {Translate("保存失败"), Translate("出错原因") + Translate("：") + dbError->errorText()};
    }
    return {Translate("保存失败"), Translate("出错原因") + Translate("：") + QString::fromUtf8(error.what())};
}

TfrmRootSet::TfrmRootSet(const forms::FormContext& context, QWidget* owner)
    : TfrmRootDialog(context, owner)
{
    setObjectName(QStringLiteral("frmRootSet"));
    resize(481, 331);
    pnlBody = new QWidget(this);
    pnlBody->setObjectName(QStringLiteral("pnlBody"));
    auto* form = new QFormLayout(pnlBody);
    form->setObjectName(QStringLiteral("pnlBodyLayout"));
    pnlBottom = new QWidget(this);
    pnlBottom->setObjectName(QStringLiteral("pnlBottom"));
    pnlBottom->setFixedHeight(41);
    suibtSave = new QPushButton(QString::fromUtf8("保存[F5]"), pnlBottom);
    suibtSave->setObjectName(QStringLiteral("suibtSave"));
    // Without this, Enter pressed in a line edit could trigger the button, as QDialog treats
    // auto-default buttons as candidates for its default.
    suibtSave->setAutoDefault(false);
    suibtCancel = new QPushButton(QString::fromUtf8("取消[Esc]"), pnlBottom);
    suibtCancel->setObjectName(QStringLiteral("suibtCancel"));
    suibtCancel->setAutoDefault(false);
    suichkContinue = new QCheckBox(QString::fromUtf8("保留当前数据继续录入"), pnlBottom);
    suichkContinue->setObjectName(QStringLiteral("suichkContinue"));
    auto* bottom = new QHBoxLayout(pnlBottom);
    bottom->setContentsMargins(8, 4, 8, 4);
    bottom->addWidget(suichkContinue);
    bottom->addStretch();
    bottom->addWidget(suibtSave);
    bottom->addWidget(suibtCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pnlBody, 1);
    layout->addWidget(pnlBottom);

    dtsBaseInfo.setObjectName(QStringLiteral("dtsBaseInfo"));
    dts.setObjectName(QStringLiteral("dts"));
    dsBaseInfo = new grid::FieldBinder(&dtsBaseInfo, this);
    dsBaseInfo->setObjectName(QStringLiteral("dsBaseInfo"));

    connect(suibtSave, &QPushButton::clicked, this, [this] { suibtSaveClick(); });
    connect(suibtCancel, &QPushButton::clicked, this, &TfrmRootSet::suibtCancelClick);
}

TfrmRootSet::~TfrmRootSet() = default;

QLineEdit* TfrmRootSet::addEdit(const QString& label, const char* objectName, const QString& fieldName)
{
    auto* edit = new QLineEdit(pnlBody);
    edit->setObjectName(QLatin1String(objectName));
    // The cast holds only while pnlBody keeps the QFormLayout given to it in the constructor; a
    // descendant that replaces the layout cannot use addEdit.
    static_cast<QFormLayout*>(pnlBody->layout())->addRow(label, edit);
    dsBaseInfo->bind(edit, fieldName);
    addDataControl(edit);
    return edit;
}

void TfrmRootSet::addDataControl(QWidget* control)
{
    m_dataControls.append(control);
}

void TfrmRootSet::addRequired(QLineEdit* control, const QString& label)
{
    m_required.append({control, label});
}

bool TfrmRootSet::CheckInput()
{
    return true;
}

void TfrmRootSet::IniForm()
{
    TfrmRootDialog::IniForm();
    try {
        QVariantList values;
        // Matches no row, so the add mode opens an empty result that still has its columns. Edit
        // and view replace it with the key condition.
        QString condition = QStringLiteral("1=2");
        if (intEdit == 2 || intEdit == 3) {
            // A column name cannot be bound as a parameter and goes into the SQL as text, so it is
            // checked first; the key value itself is bound to the "?".
            db::Dialect::requireSafeIdentifier(strTableKey);
            condition = strTableKey + QStringLiteral("=?");
            values << strKeyValue;
        }
        dtsBaseInfo.open(connection(), FillCondition(strBaseSQL, condition), values);
    } catch (const std::exception& error) {
        // The error is shown and not passed on, so the steps after the catch run even when the row
        // could not be opened.
        const QString reason = dynamic_cast<const db::DbException*>(&error)
            ? static_cast<const db::DbException&>(error).errorText()
            : QString::fromUtf8(error.what());
        ShowError(Translate("打开数据") + Translate("失败") + Translate("！") + Translate("出错原因")
                  + QString::fromUtf8("：") + reason);
    }
    dsBaseInfo->refresh();
    suibtSave->setEnabled(intEdit != 3);
    ApplyEditMode();
}

void TfrmRootSet::ApplyEditMode()
{
    const bool enabled = intEdit != 3;
    for (const QPointer<QWidget>& control : m_dataControls) {
        if (control)
            control->setEnabled(enabled);
    }
    // findChildren reaches every check box below the dialog, suichkContinue included, and needs no
    // registration through addDataControl. A box that a descendant disabled for its own reasons is
    // enabled again here outside view mode.
    for (QCheckBox* box : findChildren<QCheckBox*>())
        box->setEnabled(enabled);
    for (QRadioButton* button : findChildren<QRadioButton*>())
        button->setEnabled(enabled);
}

void TfrmRootSet::SaveData()
{
    db::Connection& db = connection();
    {
        db::Transaction transaction(db);
        // Tables without the column skip the counter. Where it exists, edit() comes first so that
        // the value can be set, and the row then has a change to post even if the operator typed
        // nothing.
        if (dtsBaseInfo.findField(QStringLiteral("DownLogNo"))) {
            dtsBaseInfo.edit();
            dtsBaseInfo.setValue(QStringLiteral("DownLogNo"), NextDownLogNo(db, strTableName));
        }
        // The key is drawn only at save, inside the transaction, and replaces whatever key AddData
        // copied from the previous row.
        if (intEdit == 1)
            dtsBaseInfo.setValue(strTableKey, NextTableSerial(db, context().AccountOptions, strTableName, strTableKey, 6));
        // A row that is in neither state has nothing to post, so the batch and the notices are
        // skipped, but SaveDetails still runs.
        const data::DataSetState state = dtsBaseInfo.state();
        if (state == data::DataSetState::Edit || state == data::DataSetState::Insert) {
            dtsBaseInfo.post();
            dtsBaseInfo.applyBatch(db, strTableName, {strTableKey});
            // A dialog saving more in its own transaction tells the windows only once all of it
            // has committed: they read the whole save, and nothing of a save rolled back.
            const QString key = dtsBaseInfo.value(strTableKey).toString();
            // The key is captured by value because the handler runs at the commit and not here.
            // strKeyValue is set before the signal, so a receiver can already read the saved row's
            // key from the dialog.
            db.afterCommit([this, key] {
                strKeyValue = key;
                Q_EMIT baseInfoRefresh(0, 0);
                // Other windows showing the table follow; the owner has just been told.
                if (context().refresh)
                    context().refresh->announce(strTableName, parentWidget());
            });
        }
        // Runs after the row is applied and before the commit, so detail rows can refer to the new
        // key and an exception from them prevents the commit.
        SaveDetails();
        transaction.commit();
    }
    // intEdit still tells the mode of this save here; AddData switches it to 1 only after SaveData
    // has returned.
    WriteUserLog(context().SessionUser.UserNo,
                 Translate(intEdit == 1 ? "新增完毕" : "修改完毕") + QLatin1Char(' ') + strModuleCName);
}

void TfrmRootSet::suibtSaveClick()
{
    if (!suibtSave->isEnabled() || !commitPendingInput())
        return;
    for (const Required& required : m_required) {
        // Trimming makes a text of spaces count as empty. The first empty field stops the save and
        // takes the focus; a control destroyed meanwhile is skipped through its QPointer.
        if (required.control && required.control->text().trimmed().isEmpty()) {
            ShowInfo(JoinPhrases({Translate("【"), Translate(required.label), Translate("】"), Translate("不能为空")}));
            required.control->setFocus();
            return;
        }
    }
    if (!CheckInput())
        return;
    try {
        SaveData();
    } catch (const std::exception& error) {
        const SaveFailure failure = DescribeSaveFailure(error);
        ShowError(failure.title, failure.detail);
        // A failure after the post leaves the dataset in browse state, where FormCloseQuery would
        // see nothing pending. Returning the row to edit keeps the typed values open to correction
        // and to that question.
        if (m_codeControl)
            m_codeControl->setFocus();
        // The operator corrects the row and saves again.
        if (dtsBaseInfo.isActive() && !dtsBaseInfo.isEmpty() && dtsBaseInfo.state() == data::DataSetState::Browse)
            dtsBaseInfo.edit();
        return;
    }
    ShowInfoBrief(Translate("保存成功"));
    if (!suichkContinue->isChecked()) {
        accept();
        return;
    }
    if (!AddData())
        return;
    AfterAddData();
    if (m_codeControl)
        m_codeControl->setFocus();
    else if (!m_dataControls.isEmpty() && m_dataControls.first())
        m_dataControls.first()->setFocus();
}

void TfrmRootSet::suibtCancelClick()
{
    close();
}

// The row travels through dts because appending to dtsBaseInfo makes the new, blank row current.
// Saving an edited row with "continue" ticked therefore leads to an add: intEdit goes from 2 to 1,
// strKeyValue is emptied, and the next SaveData draws a new key.
bool TfrmRootSet::AddData()
{
    if (context().OrgDptNo().isEmpty()) {
        ShowInfo(Translate("请在本单位信息中设置机构标志"));
        return false;
    }
    strKeyValue.clear();
    db::Dialect::requireSafeIdentifier(strTableName);
    // Opened on the bare table with no rows, so dts has exactly the table's own columns; columns
    // that only the opener's template yields are not carried over.
    dts.open(connection(), QStringLiteral("SELECT * FROM %1 WHERE 1=2").arg(strTableName));
    dts.append();
    for (int i = 0; i < dts.fieldCount(); ++i) {
        if (const data::Field* source = dtsBaseInfo.findField(dts.fieldAt(i).name()))
            dts.fieldAt(i).setValue(source->value());
    }
    if (!dtsBaseInfo.isActive())
        dtsBaseInfo.open(connection(), FillCondition(strBaseSQL, QStringLiteral("1=2")));
    if (dtsBaseInfo.state() != data::DataSetState::Insert) {
        dtsBaseInfo.append();
        intEdit = 1;
    }
    for (int i = 0; i < dts.fieldCount(); ++i) {
        data::Field* target = dtsBaseInfo.findField(dts.fieldAt(i).name());
        // Read-only fields, and table columns the template does not select, are left out.
        if (target && !target->isReadOnly())
            target->setValue(dts.fieldAt(i).value());
    }
    dts.close();
    dsBaseInfo->refresh();
    suibtSave->setEnabled(true);
    ApplyEditMode();
    return true;
}

bool TfrmRootSet::FormCloseQuery()
{
    if (intEdit != 1 && intEdit != 2)
        return true;
    // Text still in the focused editor has to reach the row before its state is read, or a last
    // change could go unnoticed. The result is ignored, as refused input must not keep the dialog
    // open.
    commitPendingInput();
    const data::DataSetState state = dtsBaseInfo.state();
    if ((state != data::DataSetState::Edit && state != data::DataSetState::Insert) || dtsBaseInfo.isEmpty())
        return true;
    if (AskYesNo(Translate("数据没有保存，确实要退出吗？")) != ui::MessageResultYes)
        return false;
    focusNextChild();
    // The current edit is dropped first, then the changes held for the batch update.
    dtsBaseInfo.cancel();
    dtsBaseInfo.cancelBatch();
    return true;
}

bool TfrmRootSet::FormKeyDown(QWidget* focused, QKeyEvent* key)
{
    // The base class has the first say on a key. F5 counts as handled even while saving is
    // disabled, so it goes no further in view mode.
    if (TfrmRootDialog::FormKeyDown(focused, key))
        return true;
    if (key->key() == Qt::Key_F5) {
        if (suibtSave->isEnabled())
            suibtSave->click();
        return true;
    }
    return false;
}

void TfrmRootSet::showEvent(QShowEvent* event)
{
    // A spontaneous show event comes from the window system, such as restoring a minimised window;
    // reloading then would discard what the operator has typed.
    const bool again = m_shownBefore && !event->spontaneous();
    m_shownBefore = true;
    TfrmRootDialog::showEvent(event);
    // The base set-up runs on the first showing; each later showing opens its row anew.
    if (again)
        IniForm();
}

void TfrmRootSet::closeEvent(QCloseEvent* event)
{
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    TfrmRootDialog::closeEvent(event);
}

// QDialog answers Escape with reject() and no close event, so the question about unsaved data is
// needed here as well as in closeEvent.
void TfrmRootSet::reject()
{
    if (!FormCloseQuery())
        return;
    TfrmRootDialog::reject();
}

} // namespace lumora::masterdata
