#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

class QWidget;

namespace lumora::db {
class Connection;
}
namespace lumora::report {
struct ReportInput;
}

namespace lumora::forms {

// One print template of a window's module.
struct PrintTemplate {
    QString reportNo;
    QString reportName; // as stored; the print menu translates it
};

// The print menu's way to the template store, the report engine and the template manager; the
// program installs the one of the reports subsystem.
class PrintService {
public:
    virtual ~PrintService() = default;
    // The module's templates in the order they were added.
    virtual std::vector<PrintTemplate> templates(db::Connection& account, const QString& moduleNo) = 0;
    // Prints a stored template (preview when `preview`); false with the reason, or false without
    // one for a template that is gone.
    virtual bool printTemplate(db::Connection& account, const QString& reportNo, const report::ReportInput& input, bool preview,
                               QWidget* owner, QString* error) = 0;
    // Prints template bytes made on the spot (the default layout of a grid).
    virtual bool printLayout(const QByteArray& templateBytes, const report::ReportInput& input, bool preview, QWidget* owner,
                             QString* error) = 0;
    // The template manager of the module, modal; its templates may have changed afterwards.
    virtual void manageTemplates(db::Connection& account, const QString& moduleNo, const report::ReportInput& data,
                                 QWidget* owner) = 0;
};

} // namespace lumora::forms
