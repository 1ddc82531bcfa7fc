#pragma once

#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <vector>

#include "framework/forms/FormContext.h"
#include "framework/forms/PrintService.h"
#include "framework/forms/TfrmRoot.h"
#include "platform/report/ReportEngine.h"

namespace lumora::test {

// A print service over templates held in memory; it records what it printed.
class FakePrintService : public forms::PrintService {
public:
    // The templates of every module: (module, number, name).
    struct Row {
        QString moduleNo;
        forms::PrintTemplate printTemplate;
        QByteArray bytes;
    };
    std::vector<Row> rows;
    // Runs at every print with what the engine receives.
    std::function<void(const report::ReportInput& input)> onPrint;
    // Runs while the template manager is "open" (to add or remove templates).
    std::function<void(const QString& moduleNo)> onManage;

    QStringList calls;
    int prints = 0;
    QByteArray printedBytes;
    QVariantMap printedVariables;
    QString printedTitle;
    bool printedPreview = false;
    int printedRows = -1;

    std::vector<forms::PrintTemplate> templates(db::Connection&, const QString& moduleNo) override
    {
        std::vector<forms::PrintTemplate> out;
        for (const Row& row : rows)
            if (row.moduleNo == moduleNo)
                out.push_back(row.printTemplate);
        return out;
    }
    bool printTemplate(db::Connection&, const QString& reportNo, const report::ReportInput& input, bool preview, QWidget* owner,
                       QString* error) override
    {
        for (const Row& row : rows)
            if (row.printTemplate.reportNo == reportNo)
                return printLayout(row.bytes, input, preview, owner, error);
        return false;
    }
    bool printLayout(const QByteArray& bytes, const report::ReportInput& input, bool preview, QWidget*, QString*) override
    {
        ++prints;
        printedBytes = bytes;
        printedVariables = input.variables;
        printedTitle = input.title;
        printedPreview = preview;
        printedRows = input.lines ? input.lines->rowCount() : -1;
        if (onPrint)
            onPrint(input);
        return true;
    }
    void manageTemplates(db::Connection&, const QString& moduleNo, const report::ReportInput&, QWidget*) override
    {
        calls << QStringLiteral("designer:") + moduleNo;
        if (onManage)
            onManage(moduleNo);
    }
};

// Form services that record what a window asked for and answer from fields the test sets.
class FakeServices : public forms::FormServices {
public:
    QStringList calls;
    // The filter dialog: the answer and the fragment it returns.
    bool filterAccepted = true;
    QString filterSql;
    QString filterExplain;
    std::function<void(data::DataSet& fields, data::DataSet& conditions)> onFilter;
    FakePrintService print;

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
    forms::PrintService* printService() override { return &print; }
};

} // namespace lumora::test
