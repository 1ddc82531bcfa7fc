#pragma once

#include <QStringList>

#include <functional>

#include "framework/export/ExportToExcel.h"
#include "framework/forms/FormContext.h"
#include "framework/forms/TfrmRoot.h"
#include "reports/templates/TfrmReportDesign.h"

namespace lumora::test {

// Form services that record what a window asked for and answer from fields the test sets.
class FakeServices : public forms::FormServices {
public:
    QStringList calls;
    // The filter dialog: the answer and the fragment it returns.
    bool filterAccepted = true;
    QString filterSql;
    QString filterExplain;
    std::function<void(data::DataSet& fields, data::DataSet& conditions)> onFilter;
    // Printing.
    int prints = 0;
    QByteArray printedBytes;
    QVariantMap printedVariables;
    QString printedTitle;
    bool printedPreview = false;
    int printedRows = -1;
    // Export.
    QString exportFile;

    void openSqlEditor(forms::TfrmRoot& owner) override { calls << QStringLiteral("sql:") + owner.objectName(); }
    void openUpgradeBuilder(forms::TfrmRoot& owner) override { calls << QStringLiteral("upgrade:") + owner.objectName(); }
    bool runFilterDialog(forms::TfrmRoot&, data::DataSet& fields, data::DataSet& conditions, QString& sql, QString& explain) override
    {
        calls << QStringLiteral("filter");
        if (onFilter)
            onFilter(fields, conditions);
        sql = filterSql;
        explain = filterExplain;
        return filterAccepted;
    }
    bool hasFilterPicker(int typeValue) const override { return typeValue == 10; }
    bool pickFilterValue(int, QWidget*, forms::PickedValue& picked) override
    {
        picked = {QStringLiteral("1001000007"), QStringLiteral("Goods Seven")};
        return true;
    }
    std::unique_ptr<reports::ReportDesignUi> reportDesignUi(QWidget*) override;
    bool printReport(const QByteArray& bytes, const report::ReportInput& input, bool preview, QWidget*, QString*) override
    {
        ++prints;
        printedBytes = bytes;
        printedVariables = input.variables;
        printedTitle = input.title;
        printedPreview = preview;
        printedRows = input.lines ? input.lines->rowCount() : -1;
        return true;
    }
    gridexport::ExportDialogs& exportDialogs(QWidget*) override { return m_dialogs; }

private:
    struct Dialogs : gridexport::ExportDialogs {
        FakeServices* owner = nullptr;
        QString askSaveFileName(const QString&, const QString&, const QString&) override { return owner->exportFile; }
        void showExportError(const QString&) override {}
    };
    Dialogs m_dialogs = [this] {
        Dialogs d;
        d.owner = this;
        return d;
    }();
};

// Template-manager dialogs that answer nothing (the manager is closed by the test).
class SilentDesignUi : public reports::ReportDesignUi {
public:
    QString askTemplateName() override { return {}; }
    QString chooseModel(const std::vector<reports::TemplateRow>&) override { return {}; }
    QString askNewName(const QString&) override { return {}; }
    bool askYesNo(const QString&) override { return false; }
    void showInfo(const QString&) override {}
    QString openFileName(const QString&) override { return {}; }
    QString saveFileName(const QString&, const QString&) override { return {}; }
    void design(const QByteArray&, const QString&, const report::ReportInput&, const std::function<bool(const QByteArray&)>&) override {}
};

inline std::unique_ptr<reports::ReportDesignUi> FakeServices::reportDesignUi(QWidget*)
{
    calls << QStringLiteral("designer");
    return std::make_unique<SilentDesignUi>();
}

} // namespace lumora::test
