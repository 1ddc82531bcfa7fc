#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>

#include "reports/templates/ReportPrintService.h"
#include "tests/reports/templates/XTReportTable.h"
#include "tests/support/ScratchDatabase.h"

using namespace lumora;

namespace {

// Template-manager dialogs that answer nothing.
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

using ReportPrintServiceTest = test::BackendTest;

// The print menu's service lists a window's templates, prints the stored bytes of one (nothing
// for a template that is gone) and runs the template manager of the module.
TEST_P(ReportPrintServiceTest, ListsPrintsAndManagesTheModulesTemplates)
{
    test::createXTReportTable(conn());
    const QString first = test::insertTemplateRow(conn(), QStringLiteral("frmUserInfo"), QStringLiteral("清单"), "bytes-1", false);
    test::insertTemplateRow(conn(), QStringLiteral("frmOther"), QStringLiteral("别的"), "bytes-2", false);

    QList<QByteArray> printed;
    QStringList titles;
    QList<bool> previews;
    int managers = 0;
    reports::ReportPrintService print(
        [&](const QByteArray& bytes, const report::ReportInput& input, bool preview, QWidget*, QString*) {
            printed << bytes;
            titles << input.title;
            previews << preview;
            return true;
        },
        [&](QWidget*) {
            ++managers;
            return std::make_unique<SilentDesignUi>();
        });

    const std::vector<forms::PrintTemplate> rows = print.templates(conn(), QStringLiteral("frmUserInfo"));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].reportNo, first);
    EXPECT_EQ(rows[0].reportName, QStringLiteral("清单"));

    report::ReportInput input;
    input.title = QStringLiteral("清单");
    EXPECT_TRUE(print.printTemplate(conn(), first, input, true, nullptr, nullptr));
    EXPECT_TRUE(print.printLayout("layout", input, false, nullptr, nullptr));
    QString error;
    EXPECT_FALSE(print.printTemplate(conn(), QStringLiteral("999"), input, true, nullptr, &error));
    EXPECT_TRUE(error.isEmpty()) << "a template gone meanwhile is no error to show";
    EXPECT_EQ(printed, (QList<QByteArray>{"bytes-1", "layout"}));
    EXPECT_EQ(previews, (QList<bool>{true, false}));

    QTimer::singleShot(0, [] {
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
    });
    print.manageTemplates(conn(), QStringLiteral("frmUserInfo"), {}, nullptr);
    EXPECT_EQ(managers, 1);
}

LUMORA_INSTANTIATE_BACKENDS(ReportPrintServiceTest);

} // namespace
