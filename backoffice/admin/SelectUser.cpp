#include "backoffice/admin/SelectUser.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QVBoxLayout>

#include "framework/metadata/ModuleMetadata.h"
#include "framework/translation/DataSetTranslation.h"
#include "framework/translation/Translate.h"
#include "platform/db/Dialect.h"

namespace lumora::admin {

TfrmSelectUser::TfrmSelectUser(const forms::FormContext& context, const QString& typedCode, QWidget* parent)
    : TfrmRootDialog(context, parent)
{
    setObjectName(QStringLiteral("frmSelectUser"));
    setWindowTitle(QString::fromUtf8("选择操作员"));
    edtFind = new QLineEdit(typedCode, this);
    edtFind->setObjectName(QStringLiteral("edtFind"));
    dbgSelect = new grid::DataGridView(this);
    dbgSelect->setObjectName(QStringLiteral("dbgSelect"));
    m_model = new grid::DataSetModel(&dtsSelect, this);
    m_model->setReadOnly(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(edtFind);
    layout->addWidget(dbgSelect);
    layout->addWidget(buttons);
    connect(edtFind, &QLineEdit::returnPressed, this, &TfrmSelectUser::OpenData);
    connect(dbgSelect, &QAbstractItemView::doubleClicked, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void TfrmSelectUser::IniForm()
{
    initDbGrid(dbgSelect, QStringLiteral("SQLUser"));
    OpenData();
}

void TfrmSelectUser::OpenData()
{
    const QString like = connection().dialect().caseInsensitiveLike(QStringLiteral("UserCode"));
    const QString extra = strWhereSelect.trimmed().isEmpty() ? QString() : QStringLiteral(" AND (") + strWhereSelect + QLatin1Char(')');
    dtsSelect.open(connection(),
                   QStringLiteral("SELECT UserNo, UserCode, UserName, CASE WHEN COALESCE(SystemFlag,0)=1 THEN '是' ELSE '否' END "
                                  "AS SysTemDeflault, '否' AS StoreopDeflault FROM JBUser WHERE COALESCE(StopFlag,0)=0 AND %1%2 "
                                  "ORDER BY UserCode")
                       .arg(like, extra),
                   {QLatin1Char('%') + db::Dialect::escapeLike(edtFind->text().trimmed()) + QLatin1Char('%')});
    TranslateDataSetFields(dtsSelect, QStringLiteral("SysTemDeflault,StoreopDeflault"));
    TranslateAdminName(dtsSelect, QStringLiteral("UserName"));
    if (dbgSelect->dataSetModel() != m_model)
        dbgSelect->setDataSetModel(m_model);
}

std::optional<windows::PickedValue> TfrmSelectUser::picked() const
{
    if (!dtsSelect.isActive() || dtsSelect.isEmpty())
        return std::nullopt;
    return windows::PickedValue{dtsSelect.value(QStringLiteral("UserNo")).toString(), dtsSelect.value(QStringLiteral("UserName")).toString(),
                                dtsSelect.value(QStringLiteral("UserCode")).toString()};
}

std::optional<windows::PickedValue> PickOperator(const forms::FormContext& context, QWidget* owner, const QString& typedCode,
                                                 const QString& condition)
{
    TfrmSelectUser picker(context, typedCode, owner);
    picker.strWhereSelect = condition;
    if (picker.exec() != QDialog::Accepted)
        return std::nullopt;
    return picker.picked();
}

} // namespace lumora::admin
