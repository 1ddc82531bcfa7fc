#pragma once

#include "backoffice/admin/AdminContext.h"
#include "framework/forms/TfrmRootBases.h"
#include "platform/grid/DataGridView.h"
#include "platform/grid/DataSetModel.h"

class QLineEdit;

namespace lumora::admin {

// The operator picker: active operators whose code contains the typed text.
class TfrmSelectUser : public forms::TfrmRootDialog {
    Q_OBJECT
public:
    TfrmSelectUser(const forms::FormContext& context, const QString& typedCode, QWidget* parent = nullptr);

    QLineEdit* edtFind;
    grid::DataGridView* dbgSelect;
    data::DataSet dtsSelect;

    void OpenData();
    // The current row's code and name; false without rows.
    bool picked(QString& userCode, QString& userName) const;

protected:
    void IniForm() override;

private:
    grid::DataSetModel* m_model;
};

// The real dialogs: Qt's file and folder dialogs and the operator picker.
class QtAdminDialogs : public AdminDialogs {
public:
    explicit QtAdminDialogs(const forms::FormContext& context) : m_context(context) {}
    QString askSaveFileName(QWidget* owner, const QString& title, const QString& filter) override;
    QString askOpenFileName(QWidget* owner, const QString& title, const QString& filter) override;
    QString askFolder(QWidget* owner, const QString& title) override;
    bool pickUser(QWidget* owner, const QString& typedCode, QString& userCode, QString& userName) override;

private:
    const forms::FormContext& m_context;
};

} // namespace lumora::admin
