#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

class QWidget;

namespace lumora::db {
class Connection;
}
namespace lumora::data {
class DataSet;
}
namespace lumora::report {
struct ReportInput;
}
namespace lumora::reports {
class ReportDesignUi;
}
namespace lumora::gridexport {
class ExportDialogs;
}

namespace lumora::forms {

class TfrmRoot;

// The operator of the session as the windows need it.
struct FormOperator {
    QString UserNo;
    QString UserCode;
    QString UserName;
    bool isSystemAdmin = false;
    // Windows shown before the login (empty UserName) skip the rights check.
    bool loggedIn() const { return !UserName.isEmpty(); }
};

// A value the operator picked for a filter condition: the key written into the SQL and the text
// shown.
struct PickedValue {
    QString key;
    QString text;
};

// The windows and dialogs a base form opens, behind one interface so that every window can be
// driven in tests. The program installs the standard services (real dialogs).
class FormServices {
public:
    virtual ~FormServices() = default;

    // Ctrl+Alt+Shift+A: the module SQL editor, modal, owned by the window.
    virtual void openSqlEditor(TfrmRoot& owner) = 0;
    // Ctrl+Alt+Shift+Z: the upgrade-pack builder, modal, owned by the window.
    virtual void openUpgradeBuilder(TfrmRoot& owner) = 0;
    // The filter-condition dialog over the window's filter fields and its condition rows; true
    // when confirmed, with the WHERE fragment and its explanation.
    virtual bool runFilterDialog(TfrmRoot& owner, data::DataSet& fields, data::DataSet& conditions, QString& sql,
                                 QString& explain) = 0;
    // Whether a picker serves the value kind (XTFCondition.TypeValue) of a filter field; without
    // one the value is typed.
    virtual bool hasFilterPicker(int typeValue) const = 0;
    // Runs that picker; false when the operator cancelled.
    virtual bool pickFilterValue(int typeValue, QWidget* owner, PickedValue& picked) = 0;
    // The dialogs of the print-template manager.
    virtual std::unique_ptr<reports::ReportDesignUi> reportDesignUi(QWidget* owner) = 0;
    // Prints template bytes (preview when `preview`); false with the reason.
    virtual bool printReport(const QByteArray& templateBytes, const report::ReportInput& input, bool preview, QWidget* owner,
                             QString* error) = 0;
    // The file dialogs of the grid export.
    virtual gridexport::ExportDialogs& exportDialogs(QWidget* owner) = 0;
};

// What every window of the session needs: the account-set connection, the operator, the options
// it reads and the services it opens. The login fills it once; tests build their own.
// The interface language is the process's SessionLanguage (framework/translation).
struct FormContext {
    db::Connection* connection = nullptr;
    FormOperator SessionUser;
    bool PrintPrivew = false;     // account option: print to the preview first
    QString computerName;         // the workstation written into the operation log
    QString strProductCaption;    // the main window's caption
    QWidget* mainWindow = nullptr;
    FormServices* services = nullptr;
};

} // namespace lumora::forms
