#pragma once

#include <QDialog>

#include <functional>
#include <optional>

#include "platform/report/ReportEngine.h"
#include "reports/templates/ReportTemplateStore.h"

class QTableWidget;
class QToolButton;

namespace lumora::reports {

// The dialogs the template manager asks; the windows' own, scripted in tests.
class ReportDesignUi {
public:
    virtual ~ReportDesignUi() = default;
    // The name of a new template (TfrmRepNameInPut); empty when cancelled.
    virtual QString askTemplateName() = 0;
    // A model among the module's templates (TfrmReptModel); empty for none.
    virtual QString chooseModel(const std::vector<TemplateRow>& rows) = 0;
    // The new name of a template (TfrmUpdateRptName); empty when cancelled.
    virtual QString askNewName(const QString& current) = 0;
    virtual bool askYesNo(const QString& question) = 0;
    virtual void showInfo(const QString& text) = 0;
    virtual QString openFileName(const QString& filter) = 0;
    virtual QString saveFileName(const QString& proposedName, const QString& filter) = 0;
    // Opens the designer on the template; `save` stores what the operator saves (maybe often).
    virtual void design(const QByteArray& templateBytes, const QString& name, const report::ReportInput& data,
                        const std::function<bool(const QByteArray&)>& save) = 0;
};

// Qt's standard dialogs and our designer, until the framework's dialog services take over.
class WidgetReportDesignUi final : public ReportDesignUi {
public:
    WidgetReportDesignUi(QWidget* parent, const report::ReportEngine& engine, std::function<QString(const QString&)> translate);
    QString askTemplateName() override;
    QString chooseModel(const std::vector<TemplateRow>& rows) override;
    QString askNewName(const QString& current) override;
    bool askYesNo(const QString& question) override;
    void showInfo(const QString& text) override;
    QString openFileName(const QString& filter) override;
    QString saveFileName(const QString& proposedName, const QString& filter) override;
    void design(const QByteArray& templateBytes, const QString& name, const report::ReportInput& data,
                const std::function<bool(const QByteArray&)>& save) override;

private:
    QWidget* m_parent;
    const report::ReportEngine& m_engine;
    std::function<QString(const QString&)> m_translate;
};

// The print-template manager of one window (its module): new, design, rename, delete, export,
// import. System default templates are only listed and used as models.
class TfrmReportDesign : public QDialog {
    Q_OBJECT
public:
    using Translate = std::function<QString(const QString&)>;

    TfrmReportDesign(ReportTemplateStore& store, QString strPrintModule, report::ReportInput data, ReportDesignUi& ui,
                     Translate translate = {}, QWidget* parent = nullptr);

    const QString& strPrintModule() const { return m_module; }
    const std::vector<TemplateRow>& rows() const { return m_rows; }
    int currentRow() const;
    void setCurrentRow(int row);

public Q_SLOTS:
    void suitbAddClick();
    void suitbEditClick();
    void suitbPrintClick(); // rename
    void suitbDeleteOrderClick();
    void suitbSaveClick(); // export
    void suitbQueryClick(); // import
    void bQuitExecute();

private:
    void IniForm();
    const TemplateRow* current() const;
    void selectReport(const QString& reportNo);
    void openDesigner(const QString& reportNo, const QString& name);
    void report(const StoreResult& result);
    QString translated(const char* text) const { return m_translate(QString::fromUtf8(text)); }

    ReportTemplateStore& m_store;
    QString m_module;
    report::ReportInput m_data;
    ReportDesignUi& m_ui;
    Translate m_translate;
    std::vector<TemplateRow> m_rows;
    QTableWidget* m_grid = nullptr;
};

// Shows the manager modally for a window's module, then calls `rebuildPrintMenu`, since
// templates may have been added, renamed or deleted.
void runTemplateManager(ReportTemplateStore& store, const QString& moduleNo, const report::ReportInput& data, ReportDesignUi& ui,
                        const TfrmReportDesign::Translate& translate, const std::function<void()>& rebuildPrintMenu, QWidget* owner);

} // namespace lumora::reports
