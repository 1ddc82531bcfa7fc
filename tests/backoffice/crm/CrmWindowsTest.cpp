/*
 * Exercises the client owner wizard and the lookup window on their own, without the main form. The
 * wizard tests go from picking clients through the reason text to picking operators, then read the
 * OperatorRight tokens and the KHOPChange rows that finishing leaves behind. The lookup tests
 * switch pages by the type combo and add or delete rows, with onModal working the edit dialog
 * while the opening call waits. Answers to questions are queued in messages before the click that
 * asks them, and the last message shows how a step ended.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>

#include <functional>

#include "backoffice/crm/lookups/LookupWindows.h"
#include "backoffice/crm/share/ClientOwnerWizard.h"
#include "masterdata/bases/EditDialogRegistry.h"
#include "tests/backoffice/crm/CrmTestSupport.h"
#include "tests/framework/forms/FakeServices.h"
#include "tests/support/OperatorForms.h"

using namespace lumora;
using namespace lumora::crm;

namespace {

// Holds one form context with the connection, services and options, from which as() makes the
// context of a particular operator. SetUp must have filled it before a test asks for
// administrator() or clerk().
class CrmWindowsTest : public test::CrmTest {
protected:
    void SetUp() override
    {
        CrmTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        form.connection = &conn();
        // The context keeps the address of the fixture's services, so that member has to outlive
        // the windows using it.
        form.services = &services;
        form.AccountOptions = options;
        RegisterLookupDialogs(lookupDialogs);
    }
    forms::FormContext as(const char* no, const char* code, const char* name, bool isAdmin)
    {
        return test::AsOperator(form, no, code, name, isAdmin);
    }
    forms::FormContext administrator() { return as("001", "system", "系统管理员", true); }
    forms::FormContext clerk() { return as("002", "li", "李明", false); }

    // Values come in row order, so comparing the result with a list checks the order as well as
    // the content.
    static QStringList column(data::DataSet& rows, const char* field)
    {
        QStringList values;
        for (int row = 0; row < rows.recordCount(); ++row)
            values << rows.valueAt(row, rows.fieldIndex(QLatin1String(field))).toString();
        return values;
    }
    // Runs `act` on the modal dialog that `open` shows, then closes the dialog.
    static void onModal(const std::function<void()>& open, const std::function<void(TfrmLookupEdit&)>& act)
    {
        bool reached = false;
        // Queued before open(), which does not return while the dialog is up. The timer fires from
        // the dialog's own event loop.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<TfrmLookupEdit*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            reached = true;
            act(*dialog);
            // A failing ASSERT inside act returns from act alone, so the cancel still runs. If act
            // leaves unsaved input, it must also queue the answer to the question about leaving.
            dialog->suibtCancel->click();
        });
        open();
        EXPECT_TRUE(reached) << "the dialog came up";
    }
    // Counts log entries beginning with the given text. A percent sign or underscore in it would
    // act as a LIKE wildcard.
    int logLines(const QString& start)
    {
        return count(QStringLiteral("SELECT COUNT(*) FROM XTUserLog WHERE ActionContent LIKE ?"), {start + QLatin1Char('%')});
    }

    test::FakeServices services;
    forms::FormContext form;
    masterdata::EditDialogRegistry lookupDialogs;
};

TEST_P(CrmWindowsTest, ShareWizardTicksVisibleClientsAndSharesThemWithTheChosenOperators)
{
    // For clerk 002 these are the three cases of visibility: c1 carries the clerk's token, c2 has
    // no tokens and is open, c3 names operator 004 alone and stays out of the list.
    addClient(QStringLiteral("c1"), QStringLiteral("01"), QStringLiteral("One"), QStringLiteral("P002P"));
    addClient(QStringLiteral("c2"), QStringLiteral("02"), QStringLiteral("Two"), QString());
    addClient(QStringLiteral("c3"), QStringLiteral("03"), QStringLiteral("Three"), QStringLiteral("P004P"));
    // The clerk may open the share wizard (module 425).
    conn().execute(QStringLiteral("INSERT INTO XTOPRight (UserNo, ModuleId, RightTypeNo) VALUES ('002', 425, '01')"));
    // The QPointer turns null when the wizard is deleted, which the last check relies on.
    QPointer<TfrmClientOwnerWizard> wizard = new TfrmClientOwnerWizard(clerk(), ShareClientSide());
    wizard->show();
    QApplication::processEvents();
    EXPECT_EQ(wizard->objectName(), QStringLiteral("frmShareClient"));
    EXPECT_FALSE(wizard->suigrpOperator->isVisible());
    EXPECT_EQ(column(wizard->dtsClient, "ClientNo"), (QStringList{QStringLiteral("c1"), QStringLiteral("c2")}));
    EXPECT_EQ(column(wizard->dtsOperator, "UserNo"), (QStringList{QStringLiteral("002"), QStringLiteral("003"), QStringLiteral("004")}))
        << "active operators who are not administrators";

    // No client is ticked yet, so the wizard refuses and stays on its first page.
    wizard->suibtNext->click();
    EXPECT_EQ(messages.last().title, QString::fromUtf8("【客户】不能为空"));
    EXPECT_EQ(wizard->pgcMain->currentIndex(), 0);
    wizard->suibtAll->click();
    wizard->suibtNext->click();
    // Going back and forward again passes the client page twice, so the reason text ends up with
    // two equal lines.
    wizard->suibtPrior->click();
    wizard->suibtNext->click();
    EXPECT_EQ(wizard->pgcMain->currentIndex(), 1);
    const QString line = QString::fromUtf8("操作员：李明 共享客户资料");
    EXPECT_EQ(wizard->suiMoveReason->toPlainText(), line + QLatin1Char('\n') + line) << "each next adds a line";

    wizard->suibtFinish->click();
    EXPECT_EQ(messages.last().title, QString::fromUtf8("请选择需共享的目的操作员"));
    // All three operators move across, then 002 is made the current row and moved back. That
    // leaves 003 and 004 chosen and 002 available.
    MoveAllOperatorRows(wizard->dtsOperator, wizard->dtsSelectOperator);
    wizard->dtsSelectOperator.locate(QStringLiteral("UserNo"), QStringLiteral("002"));
    MoveOperatorRow(wizard->dtsSelectOperator, wizard->dtsOperator);
    EXPECT_EQ(column(wizard->dtsSelectOperator, "UserNo"), (QStringList{QStringLiteral("003"), QStringLiteral("004")}));
    EXPECT_EQ(column(wizard->dtsOperator, "UserNo"), QStringList{QStringLiteral("002")});
    wizard->suibtFinish->click();
    EXPECT_EQ(messages.last().title, QString::fromUtf8("共享客户资料完毕"));
    // Two clients shared with two operators give 2 x 2 = 4 change rows, and the query matches them
    // by the full two-line reason.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM KHOPChange WHERE ChangeType=? AND Reasons=?"),
                    {QString::fromUtf8("共享"), line + QLatin1Char('\n') + line}),
              4);
    // Sharing appends: P002P gains P003P and P004P, and the clerk keeps access.
    EXPECT_EQ(rightsOf(QStringLiteral("c1")), QStringLiteral("P002PP003PP004P"));
    // An empty value stays empty although the change rows for c2 are written. The clerk could list
    // c2 without a token, whereas c3 shows that tokens naming others hide a client.
    EXPECT_EQ(rightsOf(QStringLiteral("c2")), QString());
    // Lets a deletion queued by the close take place before the pointer is checked.
    QApplication::processEvents();
    EXPECT_TRUE(wizard.isNull()) << "finishing closes the wizard";
}

TEST_P(CrmWindowsTest, AdministratorsMoveAsksAndTakesTheClientsFromTheChosenOwner)
{
    addClient(QStringLiteral("c1"), QStringLiteral("01"), QStringLiteral("One"), QStringLiteral("P002P"));
    // Belongs to another owner and is filtered out below, so its unchanged token shows that the
    // move keeps to the ticked client.
    addClient(QStringLiteral("c2"), QStringLiteral("02"), QStringLiteral("Two"), QStringLiteral("P003P"));
    QPointer<TfrmClientOwnerWizard> wizard = new TfrmClientOwnerWizard(administrator(), MoveClientSide());
    wizard->show();
    QApplication::processEvents();
    ASSERT_TRUE(wizard->suigrpOperator->isVisible()) << "an administrator chooses the owner";
    // As the customer process window hands over its client: the code filter, then the query.
    wizard->suiEdtClientCode->setText(QStringLiteral("01"));
    wizard->suiButton1->click();
    EXPECT_EQ(column(wizard->dtsClient, "ClientNo"), QStringList{QStringLiteral("c1")});
    wizard->dbCmbOperator->setCurrentIndex(wizard->dbCmbOperator->findData(QStringLiteral("002")));
    wizard->suibtAll->click();
    wizard->suibtNext->click();
    // The reason names the operator who is logged in, not the owner chosen in the combo.
    EXPECT_EQ(wizard->suiMoveReason->toPlainText(), QString::fromUtf8("操作员：系统管理员  转移客户"));
    wizard->suibtFinish->click();
    EXPECT_EQ(messages.last().title, QString::fromUtf8("请选择【需转移的目的操作员】"));
    // The select button moves the current row, so 004 has to be located first.
    wizard->dtsOperator.locate(QStringLiteral("UserNo"), QStringLiteral("004"));
    wizard->btSelectOne->click();
    // The question is asked inside the click, so its answer must be waiting beforehand.
    messages.answerNo();
    wizard->suibtFinish->click();
    EXPECT_EQ(messages.last().title, QString::fromUtf8("确实要转移客户资料？"));
    EXPECT_EQ(rightsOf(QStringLiteral("c1")), QStringLiteral("P002P")) << "a no stops";
    messages.answerYes();
    // The refused attempt left the ticks and the chosen operator in place, so finishing again
    // needs nothing but a yes.
    wizard->suibtFinish->click();
    EXPECT_EQ(messages.last().title, QString::fromUtf8("【转移客户资料】完毕"));
    // Moving replaces the owner's token, P002P by P004P, where sharing would have added to it.
    EXPECT_EQ(rightsOf(QStringLiteral("c1")), QStringLiteral("P004P"));
    EXPECT_EQ(rightsOf(QStringLiteral("c2")), QStringLiteral("P003P"));
    // The former owner on record is operator 002, not the administrator who made the move.
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT OldOpName FROM KHOPChange")).toString(), QString::fromUtf8("李明"));
}

TEST_P(CrmWindowsTest, LookupDialogSavesOnceAndNamesOnlyDuplicatesAsSuch)
{
    QPointer<TfrmKHBaseData> window = new TfrmKHBaseData(administrator(), lookupDialogs);
    window->show();
    QApplication::processEvents();
    EXPECT_EQ(window->activePage(), 0);
    // The combo index is also the page number that activePage and pageDataSet use.
    window->suicmbDataType->setCurrentIndex(1);
    EXPECT_EQ(window->activePage(), 1);
    data::DataSet& sources = window->pageDataSet(1);
    ASSERT_EQ(sources.recordCount(), 5) << "the default sources";

    onModal([&] { window->NAddClick(); }, [&](TfrmLookupEdit& dialog) {
        EXPECT_EQ(dialog.objectName(), QStringLiteral("frmClientSoureEdit"));
        typeInto(dialog.suidbCode, QStringLiteral("06"));
        dialog.suibtSave->click();
        EXPECT_EQ(messages.last().title, QString::fromUtf8("名称不能为空"));
        // An apostrophe or percent sign could break SQL text built by pasting the name in, so the
        // save has to succeed with both present.
        typeInto(dialog.suidbName, QStringLiteral("O'Neil 100%"));
        dialog.suibtSave->click();
        EXPECT_EQ(messages.last().title, QString::fromUtf8("保存成功")) << messages.last().detail.toStdString();
        // The dialog stays open after a save. Saving again must update the row just added, so the
        // table grows from 5 to 6 and not to 7.
        typeInto(dialog.suidbName, QStringLiteral("Renamed"));
        dialog.suibtSave->click();
        EXPECT_EQ(messages.last().title, QString::fromUtf8("保存成功"));
    });
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM KHBSourece")), 6) << "a second save changes the row it added";
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM KHBSourece WHERE KHSoureceCode='06' AND KHSoureceName='Renamed' "
                                   "AND KHSoureceNo='1111000006'")),
              1);
    EXPECT_EQ(sources.recordCount(), 6) << "the page follows the save";

    // One clash with a default row per page. A null code means that nothing is typed into the code
    // field and the name alone collides.
    struct Case {
        int page;
        const char* code;
        const char* name;
        const char* message;
    };
    // The wording depends on the page: the row for page 3 expects a message that mentions the name
    // too, the other two speak of the number alone.
    const Case cases[] = {
        {1, "01", "Another", "保存失败，已存在相同编号"},
        {3, nullptr, "批发客户", "保存失败，已存在相同编号或名称"},
        {9, nullptr, "电话回访", "保存失败，已存在相同编号"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        window->suicmbDataType->setCurrentIndex(c.page);
        onModal([&] { window->NAddClick(); }, [&](TfrmLookupEdit& dialog) {
            if (c.code)
                typeInto(dialog.suidbCode, QLatin1String(c.code));
            // The names are Chinese and need UTF-8 decoding, while the codes are plain digits for
            // which Latin-1 is enough.
            typeInto(dialog.suidbName, QString::fromUtf8(c.name));
            dialog.suibtSave->click();
            EXPECT_EQ(messages.last().title, QString::fromUtf8(c.message));
            messages.answerYes(); // leave without saving
        });
    }
    // A failure that is no duplicate shows its own reason.
    window->suicmbDataType->setCurrentIndex(4);
    onModal([&] { window->NAddClick(); }, [&](TfrmLookupEdit& dialog) {
        // Dropped once the dialog is open, so that opening works normally and the save is the step
        // that fails.
        conn().execute(QStringLiteral("DROP TABLE KHBIndustry"));
        typeInto(dialog.suidbName, QStringLiteral("Mining"));
        dialog.suibtSave->click();
        EXPECT_EQ(messages.last().title, QString::fromUtf8("保存失败"));
        // The reason comes with the failure, so the test asks for some text without fixing its
        // wording.
        EXPECT_FALSE(messages.last().detail.isEmpty());
        messages.answerYes();
    });
    window->close();
}

TEST_P(CrmWindowsTest, LookupWindowDeletesOnlyRowsNoClientUsesAndLogsWhatWasDeleted)
{
    // Gives status 1111000001 a client that uses it, while 1111000002 stays unused and can be
    // deleted.
    addClient(QStringLiteral("c1"), QStringLiteral("01"), QStringLiteral("One"), QString(),
              {{QStringLiteral("KHStatusNo"), QStringLiteral("1111000001")}});
    QPointer<TfrmKHBaseData> window = new TfrmKHBaseData(administrator(), lookupDialogs);
    window->show();
    QApplication::processEvents();
    window->suicmbDataType->setCurrentIndex(2);
    data::DataSet& statuses = window->pageDataSet(2);
    // Deleting acts on the current row, so the status is located before each attempt.
    ASSERT_TRUE(statuses.locate(QStringLiteral("KHStatusNo"), QStringLiteral("1111000001")));
    messages.answerYes();
    window->NDeleteClick();
    EXPECT_EQ(messages.last().title, QString::fromUtf8("该记录可能已经发生业务关系！不能删除"));
    EXPECT_EQ(logLines(QString::fromUtf8("删除")), 0) << "nothing deleted, nothing logged";
    ASSERT_TRUE(statuses.locate(QStringLiteral("KHStatusNo"), QStringLiteral("1111000002")));
    // Each delete gets its own queued answer, set just before the call.
    messages.answerYes();
    window->NDeleteClick();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM KHBStatus WHERE KHStatusNo='1111000002'")), 0);
    // The page's data set must drop the row by itself, as the test does not reload it.
    EXPECT_EQ(statuses.recordCount(), 3);
    // One entry in total: the refused attempt added none and the successful one added one.
    EXPECT_EQ(logLines(QString::fromUtf8("删除")), 1);
    window->close();
}

// Parameterized tests run once they are instantiated, so this line is what puts the four tests
// above into the run.
LUMORA_INSTANTIATE_BACKENDS(CrmWindowsTest);

} // namespace
