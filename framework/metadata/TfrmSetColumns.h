#pragma once

#include <QString>

#include "framework/forms/TfrmRootBases.h"
#include "framework/metadata/ModuleMetadata.h"
#include "platform/grid/DataGridView.h"

class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace lumora::metadata {

// The column settings of the operators: per module, the captions, widths and visibility that the
// grids show, with a way back to the design values.
class TfrmSetColumns : public forms::TfrmRootDialog {
    Q_OBJECT
public:
    explicit TfrmSetColumns(const forms::FormContext& context, QWidget* parent = nullptr);

    QString strIniDataNo; // the module to open at once (set before showing)
    bool blnSave = false; // the given module's settings were saved and the dialog closed

    QTreeWidget* suiTreeModule;
    grid::DataGridView* dbgColumns;
    data::DataSet dtsColumns;
    QLineEdit* suiEdtModlueName;
    QLineEdit* suiEdtDataNo;
    QPushButton* suiButton1;
    QPushButton* spbtSave;
    QPushButton* spbtCancel;
    QPushButton* spbtDefault;

    // The data number of the selected leaf; empty when none is selected.
    QString selectedDataNo() const;
    bool changed() const { return blnChange; }

public Q_SLOTS:
    void suiTreeModuleChange();
    void dbgColumnsCellClick(const QModelIndex& index);
    void spbtSaveClick();
    void spbtCancelClick();
    void spbtDefaultClick();
    void suiButton1Click();

protected:
    void IniForm() override;

private:
    void BuildModuleTree(QTreeWidgetItem* parent, const QList<ModuleNode>& nodes);
    void OpenModuleColumns(const QString& dataNo);

    grid::DataSetModel* m_model;
    bool blnChange = false;
    QString m_openDataNo;
};

} // namespace lumora::metadata
