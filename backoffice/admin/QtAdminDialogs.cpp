/*
 * Lets the user pick an active operator from a searchable list, and wraps Qt's standard file and
 * folder dialogs. pickUser opens the picker with the typed code as its first filter; OpenData
 * fills the dataset behind the grid, and after acceptance picked reads the code and name from its
 * current row.
 */
#include "backoffice/admin/QtAdminDialogs.h"

#include <QDialogButtonBox>
#include <QFileDialog>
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
    // The model reads the dataset member directly, so reopening dtsSelect changes what the grid
    // shows. Read-only, as the list serves for choosing.
    m_model = new grid::DataSetModel(&dtsSelect, this);
    m_model->setReadOnly(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(edtFind);
    layout->addWidget(dbgSelect);
    layout->addWidget(buttons);
    // Return in the search field runs the query again; a double click on a row accepts the dialog
    // just as OK does.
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
    // The dialect supplies the whole condition, including the placeholder for the one bound value
    // below. Typed text is matched anywhere in the code: "12" becomes "%12%" and finds "0123".
    const QString like = connection().dialect().caseInsensitiveLike(QStringLiteral("UserCode"));
    dtsSelect.open(connection(),
                   QStringLiteral("SELECT UserNo, UserCode, UserName, CASE WHEN COALESCE(SystemFlag,0)=1 THEN '是' ELSE '否' END "
                                  "AS SysTemDeflault, '否' AS StoreopDeflault FROM JBUser WHERE COALESCE(StopFlag,0)=0 AND %1 "
                                  "ORDER BY UserCode")
                       .arg(like),
                   {QLatin1Char('%') + db::Dialect::escapeLike(edtFind->text().trimmed()) + QLatin1Char('%')});
    TranslateDataSetFields(dtsSelect, QStringLiteral("SysTemDeflault,StoreopDeflault"));
    TranslateAdminName(dtsSelect, QStringLiteral("UserName"));
    // Attached once, after the first open; later searches reuse the model already in the grid.
    if (dbgSelect->dataSetModel() != m_model)
        dbgSelect->setDataSetModel(m_model);
}

bool TfrmSelectUser::picked(QString& userCode, QString& userName) const
{
    // An empty result can still be accepted with OK; then false is returned and both output
    // strings keep their values.
    if (!dtsSelect.isActive() || dtsSelect.isEmpty())
        return false;
    userCode = dtsSelect.value(QStringLiteral("UserCode")).toString();
    userName = dtsSelect.value(QStringLiteral("UserName")).toString();
    return true;
}

QString QtAdminDialogs::askSaveFileName(QWidget* owner, const QString& title, const QString& filter)
{
    // Cancelling gives an empty string, as in the other two file dialogs, so callers must test for
    // it.
    return QFileDialog::getSaveFileName(owner, title, QString(), filter);
}

QString QtAdminDialogs::askOpenFileName(QWidget* owner, const QString& title, const QString& filter)
{
    return QFileDialog::getOpenFileName(owner, title, QString(), filter);
}

QString QtAdminDialogs::askFolder(QWidget* owner, const QString& title)
{
    return QFileDialog::getExistingDirectory(owner, title);
}

bool QtAdminDialogs::pickUser(QWidget* owner, const QString& typedCode, QString& userCode, QString& userName)
{
    TfrmSelectUser picker(m_context, typedCode, owner);
    // The picker is a local object, so its dataset is still open after exec returns. On Cancel
    // picked is not called and the caller's strings stay as they were.
    return picker.exec() == QDialog::Accepted && picker.picked(userCode, userName);
}

} // namespace lumora::admin
