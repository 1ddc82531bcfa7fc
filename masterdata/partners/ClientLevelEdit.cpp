/*
 * Builds the client-level dialog from two bound edits, both required, on top of TfrmMasterEdit,
 * which does the loading and saving. No automatic code is set up, so the save draws no number for
 * an empty code.
 */
#include "masterdata/partners/ClientLevelEdit.h"

namespace lumora::masterdata {

TfrmClientLevelEdit::TfrmClientLevelEdit(const forms::FormContext& context, QWidget* owner)
    : TfrmMasterEdit(context, QStringLiteral("SQLClientLevel"), owner)
{
    setObjectName(QStringLiteral("frmClientLevelEdit"));
    setWindowTitle(QString::fromUtf8("客户等级编辑"));
    resize(360, 160);
    suidbLevelCode = addEdit(QString::fromUtf8("级别编号"), "suidbLevelCode", QStringLiteral("LevelCode"));
    suidbLevelName = addEdit(QString::fromUtf8("级别名称"), "suidbLevelName", QStringLiteral("LevelName"));
    addRequired(suidbLevelCode, QString::fromUtf8("级别编号"));
    addRequired(suidbLevelName, QString::fromUtf8("级别名称"));
    setCodeControl(suidbLevelCode);
}

} // namespace lumora::masterdata
