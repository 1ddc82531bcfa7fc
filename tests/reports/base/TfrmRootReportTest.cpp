#include <gtest/gtest.h>

#include <QLineEdit>
#include <QToolButton>

#include "accountdb/AccountDatabase.h"
#include "framework/messagebox/MessageBox.h"
#include "platform/ui/ScriptedMessageService.h"
#include "reports/base/TfrmRootReport.h"
#include "tests/framework/forms/FakeServices.h"
#include "tests/support/ScratchDatabase.h"

using namespace lumora;

namespace {

// A query window over the operators, summing a number column.
class QryProbe : public reports::TfrmRootReport {
public:
    explicit QryProbe(const forms::FormContext& context)
        : TfrmRootReport(context)
    {
        setObjectName(QStringLiteral("frmQryProbe"));
        setAttribute(Qt::WA_DeleteOnClose, false);
        strMDataSQL = QStringLiteral("SQLQryProbe");
        slstSumFields << QStringLiteral("SystemFlag");
        intViewFormType = 2;
        nameEdit = new QLineEdit(pnlSimpleQuery);
        nameEdit->setToolTip(QStringLiteral("UserName"));
        nameEdit->setProperty("Tag", 23);
        pnlSimpleQuery->layout()->addWidget(nameEdit);
    }
    QLineEdit* nameEdit;
};

class TfrmRootReportTest : public test::BackendTest {
protected:
    void SetUp() override
    {
        test::BackendTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        accountdb::CreateAccountDatabase(conn());
        conn().execute(QStringLiteral("INSERT INTO XTSqlData (DataNo, Name, DataType, DataSql) VALUES ('SQLQryProbe', ?, ?, ?)"),
                       {QString::fromUtf8("探针"), QString::fromUtf8("报表"), QStringLiteral("SELECT UserNo, UserName, SystemFlag FROM JBUser WHERE %s ORDER BY UserNo")});
        int serial = 0;
        for (const char* field : {"UserNo", "UserName", "SystemFlag"})
            conn().execute(QStringLiteral("INSERT INTO XTSqlField (DataNo, SerialNo, SqFieldName, SqCFieldName, CClientName, ClientWidth, "
                                          "ClientVisibleFlag) VALUES ('SQLQryProbe', ?, ?, ?, ?, 80, 1)"),
                           {++serial, QString::fromLatin1(field), QString::fromLatin1(field), QString::fromLatin1(field)});
        const char* users[][3] = {{"002", "O'Hara 50%", "1"}, {"003", "ohara", "0"}, {"004", "Lee", "1"}};
        for (const auto& u : users)
            conn().execute(QStringLiteral("INSERT INTO JBUser (UserNo, UserCode, UserName, SystemFlag) VALUES (?,?,?,?)"),
                           {QString::fromLatin1(u[0]), QString::fromLatin1(u[0]), QString::fromLatin1(u[1]), QString::fromLatin1(u[2])});
        context.connection = &conn();
        context.SessionUser = {QStringLiteral("001"), QStringLiteral("system"), QString::fromUtf8("系统管理员"), true};
        context.services = &services;
    }

    test::FakeServices services;
    forms::FormContext context;
    ui::ScriptedMessageService messages;
    ScopedMessageService scoped{messages};
};

TEST_P(TfrmRootReportTest, OpensTheStatementWithItsConditionsAndSums)
{
    QryProbe window(context);
    window.strFixQueryStr = QStringLiteral(" UserNo<>'001' ");
    window.show();
    EXPECT_EQ(window.strQuerystr, QStringLiteral(" 1=1 "));
    EXPECT_EQ(window.strMTableName, QStringLiteral("jbuser"));
    EXPECT_EQ(window.dtsReport.recordCount(), 3);
    EXPECT_EQ(window.dbgReportModel->columns().size(), 3);
    EXPECT_TRUE(window.bbtAA->isVisibleTo(&window));
    EXPECT_TRUE(window.bbtBB->isVisibleTo(&window));
    EXPECT_FALSE(window.bbtCC->isVisibleTo(&window));
    EXPECT_EQ(window.dbgReportModel->footerText(2).toDouble(), 2.0);

    // The simple panel's text with a quote and a "%" selects by its letters only.
    window.nameEdit->setText(QStringLiteral("o'hara 50%"));
    window.suiBtQueryClick();
    ASSERT_EQ(window.dtsReport.recordCount(), 1);
    EXPECT_EQ(window.dtsReport.value(QStringLiteral("UserNo")).toString(), QStringLiteral("002"));
    window.nameEdit->setText(QStringLiteral("%"));
    window.suiBtQueryClick();
    EXPECT_EQ(window.dtsReport.recordCount(), 1);

    // Printing without a template lays out the grid's columns.
    window.suitbPrint->click();
    EXPECT_EQ(services.print.prints, 1);
    EXPECT_EQ(services.print.printedRows, 1);
    EXPECT_TRUE(services.print.printedBytes.startsWith("LUMORA-REPORT"));
    EXPECT_EQ(messages.count(), 0);
}

// Either condition may hold an "Or"; each stays inside its own brackets, so the operator's
// condition only narrows the window's own.
TEST_P(TfrmRootReportTest, AnOrInEitherConditionDoesNotWidenTheOther)
{
    const struct {
        const char* fixed;
        const char* query;
        QStringList users;
    } cases[] = {
        {" UserNo<>'001' ", "UserNo='002' Or UserNo='001'", {QStringLiteral("002")}},
        {"UserNo='002' Or UserNo='003'", "UserName='Lee'", {}},
        {"UserNo='002' Or UserNo='004'", "SystemFlag=1 Or UserNo='003'", {QStringLiteral("002"), QStringLiteral("004")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        QryProbe window(context);
        window.strFixQueryStr = QString::fromLatin1(c.fixed);
        window.show();
        window.strQuerystr = QString::fromLatin1(c.query);
        window.QueryData();
        QStringList users;
        for (int row = 0; row < window.dtsReport.recordCount(); ++row)
            users << window.dtsReport.valueAt(row, window.dtsReport.fieldIndex(QStringLiteral("UserNo"))).toString();
        EXPECT_EQ(users, c.users);
    }
    QryProbe window(context);
    window.strReportSQL = QStringLiteral("SELECT * FROM JBUser WHERE %s ORDER BY UserNo");
    window.strFixQueryStr = QStringLiteral("A=1 Or B=2");
    window.strQuerystr = QStringLiteral("C=3 Or D=4");
    EXPECT_EQ(window.QuerySql(), QStringLiteral("SELECT * FROM JBUser WHERE (A=1 Or B=2) And (C=3 Or D=4) ORDER BY UserNo"));
    EXPECT_EQ(messages.count(), 0);
}

LUMORA_INSTANTIATE_BACKENDS(TfrmRootReportTest);

} // namespace
