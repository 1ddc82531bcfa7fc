/*
 * Offers a short list of unit names in a small dialog and returns the one chosen. AddUnit fills a
 * local dataset, the grid shows it through a read-only model, and a double click or Enter both
 * reach dbgSelectUnitDblClick, which stores the name and accepts. Units have to be added before
 * the dialog is shown, as an empty list leaves nothing to choose.
 */
#include "masterdata/pickers/TfrmSelectUnit.h"

#include <QKeyEvent>
#include <QVBoxLayout>

#include "framework/metadata/ModuleMetadata.h"
#include "framework/translation/Translate.h"

namespace lumora::masterdata {

TfrmSelectUnit::TfrmSelectUnit(const forms::FormContext& context, QWidget* parent)
    : TfrmRootDialog(context, parent)
{
    setObjectName(QStringLiteral("frmSelectUnit"));
    setWindowTitle(QString::fromUtf8("选择单位"));
    resize(260, 220);
    dtsSelectUnit.openLocal({{QStringLiteral("UnitName"), data::FieldType::Text}, {QStringLiteral("InitPrice"), data::FieldType::Double}});
    dbgSelectUnit = new grid::DataGridView(this);
    dbgSelectUnit->setObjectName(QStringLiteral("dbgSelectUnit"));
    dbgSelectUnit->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbgSelectUnit->setSelectionMode(QAbstractItemView::SingleSelection);
    dbgSelectUnit->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_model = new grid::DataSetModel(&dtsSelectUnit, this);
    m_model->setReadOnly(true);
    // InitPrice gets no column: it travels with the row in the dataset but is not displayed.
    m_model->setColumns({metadata::MakeColumn(QStringLiteral("UnitName"), Translate(QString::fromUtf8("单位名称")), 200)});
    dbgSelectUnit->setDataSetModel(m_model);
    dbgSelectUnit->setFooterVisible(false);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(dbgSelectUnit);
    connect(dbgSelectUnit, &QAbstractItemView::doubleClicked, this, [this] { dbgSelectUnitDblClick(); });
}

void TfrmSelectUnit::AddUnit(const QString& unitName, double initPrice)
{
    if (unitName.trimmed().isEmpty())
        return;
    dtsSelectUnit.append();
    dtsSelectUnit.setValue(QStringLiteral("UnitName"), unitName);
    dtsSelectUnit.setValue(QStringLiteral("InitPrice"), initPrice);
    dtsSelectUnit.post();
    // Appending moves the cursor to the new row, so it is put back: after adding two units, Enter
    // without moving picks the first.
    dtsSelectUnit.first();
}

void TfrmSelectUnit::dbgSelectUnitDblClick()
{
    if (dtsSelectUnit.isEmpty() || dtsSelectUnit.recNo() < 0)
        return;
    blnSelect = true;
    strSelectValue = dtsSelectUnit.value(QStringLiteral("UnitName")).toString();
    accept();
}

bool TfrmSelectUnit::FormKeyDown(QWidget* focused, QKeyEvent* key)
{
    // Focus may sit on a child of the grid, so descendants count too. Returning true keeps the key
    // from the base dialog's own handling.
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && focused
        && (focused == dbgSelectUnit || dbgSelectUnit->isAncestorOf(focused))) {
        dbgSelectUnitDblClick();
        return true;
    }
    return TfrmRootDialog::FormKeyDown(focused, key);
}

} // namespace lumora::masterdata
