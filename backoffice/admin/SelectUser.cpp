/*
 * Lets the user choose an active operator, and add or edit operators on the way. The search and
 * list come from TfrmSelect, steered by the declaration below; this class adds the filter on
 * stopped operators, the translation of shown values and the edit dialog. PickOperator puts the
 * caller's condition into strWhereSelect, IniForm extends it, and the picked value is read after
 * the modal run.
 */
#include "backoffice/admin/SelectUser.h"

#include <QComboBox>
#include <QLineEdit>

#include "backoffice/admin/OperatorWindows.h"
#include "framework/translation/DataSetTranslation.h"

namespace lumora::admin {

// Built on the first call and kept for the life of the program, so the returned reference stays
// valid.
const masterdata::SelectDeclaration& SelectUserDeclaration()
{
    static const masterdata::SelectDeclaration declaration = [] {
        masterdata::SelectDeclaration d;
        d.className = QStringLiteral("TfrmSelectUser");
        d.caption = QString::fromUtf8("选择操作员");
        d.dataNo = QStringLiteral("SQLUser");
        d.table = QStringLiteral("JBUser");
        d.keyField = QStringLiteral("UserNo");
        d.codeField = QStringLiteral("UserCode");
        d.nameField = QStringLiteral("UserName");
        d.rightModuleNo = QStringLiteral("frmUserInfo");
        return d;
    }();
    return declaration;
}

TfrmSelectUser::TfrmSelectUser(const forms::FormContext& context, const QString& typedCode, QWidget* parent)
    : TfrmSelect(context, SelectUserDeclaration(), parent)
    , edtFind(suiCodeWhere)
{
    strCodeFieldValue = typedCode;
}

void TfrmSelectUser::IniForm()
{
    // Stopped operators are never offered.
    const QString active = QStringLiteral("COALESCE(StopFlag,0)=0");
    // The brackets keep a condition with OR intact: "A OR B" becomes "(A OR B) AND
    // COALESCE(StopFlag,0)=0", where without them the stop filter would bind to B alone. It has to
    // be in place before the base IniForm runs. A NULL flag counts as active.
    strWhereSelect = strWhereSelect.trimmed().isEmpty() ? active : QLatin1Char('(') + strWhereSelect + QStringLiteral(") AND ") + active;
    TfrmSelect::IniForm();
}

void TfrmSelectUser::OpenData()
{
    // Back to the first search type before querying, so an earlier choice does not steer this
    // search.
    suicmbSelectType->setCurrentIndex(0);
    siobtQueryClick();
}

void TfrmSelectUser::dtsSelectAfterOpen()
{
    TranslateDataSetFields(dtsSelect, QStringLiteral("SysTemDeflault,StoreopDeflault"));
    TranslateAdminName(dtsSelect, QStringLiteral("UserName"));
}

bool TfrmSelectUser::HasEditDialog() const
{
    return true;
}

void TfrmSelectUser::RunEditDialog(int intEdit, const QString& keyValue)
{
    // Created on first use and reused after that; as a child of the picker it is deleted with it.
    if (!m_edit)
        m_edit = new TfrmUserEdit(context(), this);
    // 1 adds an operator; other values edit the row with the given key.
    if (intEdit == 1) {
        m_edit->AddData();
    } else {
        // The stored row, not the shown one: the administrator's name is shown translated.
        QSqlQuery row = connection().exec(QStringLiteral("SELECT UserNo, UserCode, UserName, Password, StopFlag FROM JBUser WHERE UserNo=?"),
                                          {keyValue});
        // The row may be gone since the list was read; the dialog then does not open.
        if (!row.next())
            return;
        OperatorRecord record;
        record.UserNo = row.value(0).toString();
        record.UserCode = row.value(1).toString();
        record.UserName = row.value(2).toString();
        record.Password = row.value(3).toString();
        record.StopFlag = row.value(4).toInt() == 1;
        m_edit->EditData(record);
    }
    m_edit->exec();
}

std::optional<windows::PickedValue> PickOperator(const forms::FormContext& context, QWidget* owner, const QString& typedCode,
                                                 const QString& condition)
{
    TfrmSelectUser picker(context, typedCode, owner);
    picker.strWhereSelect = condition;
    picker.exec();
    return picker.picked();
}

} // namespace lumora::admin
