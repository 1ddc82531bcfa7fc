#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTest>
#include <QToolButton>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

#include "documents/base/TfrmRootOrder.h"
#include "documents/state/DocumentState.h"
#include "framework/forms/FormContext.h"
#include "framework/messagebox/MessageBox.h"
#include "framework/translation/SessionLanguage.h"
#include "platform/dataset/DataSetHelpers.h"
#include "platform/grid/DataGridView.h"
#include "platform/grid/DataSetModel.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/ReportTemplate.h"
#include "platform/ui/ScriptedMessageService.h"
#include "tests/documents/support/TestDocument.h"
#include "tests/framework/forms/FakeServices.h"
#include "tests/support/AccountDatabaseTest.h"
#include "tests/support/OperatorForms.h"
#include "tests/support/ScriptedDialogService.h"
#include "tests/support/VisibleTexts.h"

using namespace lumora;
using namespace lumora::documents;
using test::TestDocumentLine;
using test::TfrmTestOrder;

namespace {

// A print service that lays the template out with the report engine and keeps the texts.
class RecordingPrintService : public test::FakePrintService {
public:
    // What printLayout() lays out in place of the bytes it is handed; a test fills in its bands
    // and variables before it prints.
    report::ReportTemplate layout;
    QStringList texts;
    // The bytes go to the base class unused here. The base call is still needed: the counts a test
    // reads, prints and printedRows, are inherited and not kept in this class.
    bool printLayout(const QByteArray& bytes, const report::ReportInput& input, bool preview, QWidget* owner, QString* error) override
    {
        // Emptied first, so after several prints the list holds the texts of the last one, page
        // after page.
        texts.clear();
        for (const report::PreparedPage& page : report::ReportEngine().prepare(layout, input).pages)
            texts << page.texts();
        return FakePrintService::printLayout(bytes, input, preview, owner, error);
    }
};

// Makes a band with a single text object as high as the band itself, so a test states just the
// kind and the text. Fields in square brackets, such as [GoodsCode], are replaced by values when
// the report engine prepares the layout.
report::ReportBand textBand(report::BandKind kind, const QString& text)
{
    report::ReportBand band;
    band.kind = kind;
    band.height = 8;
    report::ReportObject object;
    object.geometry = QRectF(0, 0, 190, 8);
    object.text = text;
    band.objects.push_back(object);
    return band;
}

// Puts the recording print service in the place of the fake one. The pointer handed out leads into
// this object, so it has to outlive the windows that print through it; as a fixture member it
// does.
class Services : public test::FakeServices {
public:
    RecordingPrintService recording;
    forms::PrintService* printService() override { return &recording; }
};

// Shared ground of the tests below: an administrator's session on a fresh document kind, with
// scripted message boxes and dialogs and the screen language set to Chinese, in which most of the
// expected texts are written.
class TfrmRootOrderTest : public test::AccountDatabaseTest {
protected:
    void SetUp() override
    {
        // The base comes first because conn() is used right after it. A skip or a fatal failure
        // there merely returns from the base's own SetUp, so it has to be asked for before going
        // on.
        AccountDatabaseTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        test::CreateTestDocumentKind(conn());
        test::AsAdministrator(form, conn());
        // The context holds pointers to fixture members, so a context copied from it, such as the
        // clerk's, works with the same print service and dialogs that the test inspects.
        form.services = &services;
        form.dialogs = &dialogs;
        // These options shape the numbers the tests expect: 1234 from here, then TD, then the
        // counter in four digits, so the first number is 1234TD0001. GetBillType 1 takes numbers
        // from the counter; TypedNumbers switches it to 2.
        form.AccountOptions.OrgDptNo = QStringLiteral("1234");
        form.AccountOptions.GetBillType = 1;
        form.AccountOptions.OrderNoLength = 4;
    }

    // A clerk who may open the test module, add, edit, approve and un-approve in it.
    forms::FormContext clerk()
    {
        // Inserts the user and the rights at every call, so a test calls it once and keeps the
        // context when it opens several windows.
        conn().execute(QStringLiteral("INSERT INTO JBUser (UserNo, UserCode, UserName) VALUES ('002', 'clerk', 'Clerk')"));
        // Deleting, reversing, printing and exporting are left out on purpose of the comparison:
        // ActionsFollowTheStateAndTheRights expects exactly these to be missing from the clerk's
        // tool bar.
        for (const char* right : {"01", "02", "03", "07", "09"})
            conn().execute(QStringLiteral("INSERT INTO XTOPRight (UserNo, ModuleId, RightTypeNo) VALUES ('002', ?, ?)"),
                           {test::kTestOrderModuleId, QString::fromLatin1(right)});
        // Starts from the administrator's context, so the options and the services stay the same
        // and the user is what differs.
        forms::FormContext c = form;
        c.SessionUser = {QStringLiteral("002"), QStringLiteral("clerk"), QStringLiteral("Clerk"), false};
        return c;
    }

    // Opens a window the caller owns. Without a number it shows no document; an empty context,
    // also when written as {}, stands for the administrator's.
    std::unique_ptr<TfrmTestOrder> openWindow(const QString& number = {}, std::optional<forms::FormContext> context = {},
                                              const QStringList& footer = {})
    {
        auto window = std::make_unique<TfrmTestOrder>(context ? *context : form);
        // The request and the footer columns are given before show(), so the window has both when
        // it first appears.
        window->ReceiveRequest({.orderNo = number});
        window->slstFieldNames = footer;
        window->show();
        return window;
    }

    // Writes a line as the operator's entry would.
    static void fillLine(TfrmTestOrder& w, int row, const QString& code, double quantity, double price)
    {
        w.dtsDetail.setRecNo(row);
        w.dtsDetail.setValue(QStringLiteral("SerialNo"), row + 1);
        w.dtsDetail.setValue(QStringLiteral("GoodsCode"), code);
        w.dtsDetail.setValue(QStringLiteral("Quantity"), quantity);
        w.dtsDetail.setValue(QStringLiteral("Price"), price);
        // The amount is written along with its factors because the header total is later compared
        // with the sum of these products.
        w.dtsDetail.setValue(QStringLiteral("Amount"), quantity * price);
        // Posting ends the change of this row; tests that want a pending change call setValue()
        // themselves and leave the post out.
        w.dtsDetail.post();
    }

    // With no log lines the index is -1, for which value() gives an empty string instead of
    // failing, so the comparison in the test reports the difference.
    QString lastLog() { return logLines().value(logLines().size() - 1); }

    QStringList storedLines(const QString& orderNo)
    {
        // Reads the database and not the window, one text per line in the form
        // number:goods:quantity, for example 4:B:0.25. The document number is bound as a
        // parameter, so one with an apostrophe works too; an unknown number gives an empty list.
        QStringList out;
        QSqlQuery q = conn().exec(
            QStringLiteral("SELECT SerialNo, GoodsCode, Quantity FROM TDOrderDetail WHERE OrderNo=? ORDER BY SerialNo"), {orderNo});
        // The quantity goes through a double, so 2 is written as "2" whatever number of decimals
        // or type the database returns it with.
        while (q.next())
            out << q.value(0).toString() + QLatin1Char(':') + q.value(1).toString() + QLatin1Char(':') + QString::number(q.value(2).toDouble());
        return out;
    }
    // The last number handed out, not the next one: 0 before the first save, 1 once 1234TD0001 has
    // been taken. A preview number on a copy does not move it.
    int counter() { return count(QStringLiteral("SELECT OrderNo FROM JBBill WHERE BillName='TDOrder'")); }

    // Looks at the five actions that depend on the document's state. The names come out in the
    // order of this loop, so an expected list has to keep it: edit, delete, approve, un-approve,
    // reverse.
    static QStringList enabledStateActions(const TfrmTestOrder& w)
    {
        QStringList out;
        for (QAction* a : {w.bEdit, w.bDeleteOrder, w.bCheck, w.bUnCheck, w.bRed})
            if (a->isEnabled())
                out << a->objectName();
        return out;
    }
    static QString stamps(const TfrmTestOrder& w)
    {
        // Three fixed places: C for approved, R for a red copy, H for a document that has been
        // reversed. isVisibleTo() tells whether a stamp would show within the window, so the
        // result does not hang on the window itself being on screen.
        QString out;
        out += w.imgCheck->isVisibleTo(&w) ? QLatin1Char('C') : QLatin1Char('-');
        out += w.imgRed->isVisibleTo(&w) ? QLatin1Char('R') : QLatin1Char('-');
        out += w.imgHasRed->isVisibleTo(&w) ? QLatin1Char('H') : QLatin1Char('-');
        return out;
    }

    forms::FormContext form;
    Services services;
    test::ScriptedDialogService dialogs;
    ui::ScriptedMessageService messages;
    // Declared after messages because it refers to it. Members are destroyed in reverse order, so
    // the replacement ends while the scripted service still exists.
    ScopedMessageService scopedMessages{messages};
    // The messages and log lines are compared as Chinese texts. The tests of the English screen
    // put a second scope over this one.
    ScopedSessionLanguage chinese{LanguageChinese};
};

// The document of the request the window is created for opens with its lines in line order;
// without one the window shows no document.
TEST_P(TfrmRootOrderTest, OpensTheRequestedDocument)
{
    test::InsertTestDocument(conn(), QStringLiteral("TD-1"), {{QStringLiteral("A"), 2, 1.5}, {QStringLiteral("B"), 3, 2}});
    conn().execute(QStringLiteral("UPDATE TDOrderDetail SET SerialNo=SerialNo+10 WHERE GoodsCode='A'"));
    auto w = openWindow(QStringLiteral("TD-1"));
    EXPECT_EQ(w->strMTableIDValue, QStringLiteral("TD-1"));
    EXPECT_EQ(w->dbOrderNo->text(), QStringLiteral("TD-1"));
    ASSERT_EQ(w->dtsDetail.recordCount(), 2);
    w->dtsDetail.first();
    EXPECT_EQ(w->dtsDetail.value(QStringLiteral("GoodsCode")).toString(), QStringLiteral("B"));
    EXPECT_TRUE(w->dsDetail->isReadOnly());
    EXPECT_EQ(w->strMTableID, QStringLiteral("OrderNo"));
    // Checked before the second window is opened, so whatever stands in the log was written by the
    // first one.
    EXPECT_EQ(logLines(), QStringList{QString::fromUtf8("进入 [测试单]")});

    auto empty = openWindow();
    // Showing no document is still an open, empty data set. A window refused for want of the open
    // right differs: there the data set is not active at all.
    EXPECT_TRUE(empty->dtsMain.isActive());
    EXPECT_EQ(empty->dtsMain.recordCount(), 0);
    EXPECT_EQ(empty->dtsDetail.recordCount(), 0);
    EXPECT_EQ(messages.count(), 0);
}

// An open window asked for another document shows it with its lines; a request without a number
// leaves the shown document. While a document is entered or edited a request is refused with a
// message and the input stays; once the entry is cancelled the next request is shown.
TEST_P(TfrmRootOrderTest, OpenWindowShowsTheRequestedDocument)
{
    test::InsertTestDocument(conn(), QStringLiteral("TD-1"), {{QStringLiteral("A"), 2, 1.5}});
    test::InsertTestDocument(conn(), QStringLiteral("TD-2"), {{QStringLiteral("B"), 3, 2}, {QStringLiteral("C"), 1, 4}});
    // Walks the lines from the first to the end and leaves the data set there. During an entry the
    // blank lines are included, which is why the check in the loop below takes just the first
    // text.
    const auto shownLines = [](TfrmTestOrder& w) {
        QStringList out;
        for (w.dtsDetail.first(); !w.dtsDetail.eof(); w.dtsDetail.next())
            out << w.dtsDetail.value(QStringLiteral("GoodsCode")).toString() + QLatin1Char(':')
                       + QString::number(w.dtsDetail.value(QStringLiteral("Quantity")).toDouble());
        return out;
    };
    auto w = openWindow(QStringLiteral("TD-1"));
    w->ReceiveRequest({.orderNo = QStringLiteral("TD-2")});
    EXPECT_EQ(w->dbOrderNo->text(), QStringLiteral("TD-2"));
    EXPECT_EQ(w->strMTableIDValue, QStringLiteral("TD-2"));
    EXPECT_EQ(shownLines(*w), (QStringList{QStringLiteral("B:3"), QStringLiteral("C:1")}));
    w->ReceiveRequest({.menuItem = QStringLiteral("NTest")});
    EXPECT_EQ(w->dbOrderNo->text(), QStringLiteral("TD-2"));
    EXPECT_EQ(messages.count(), 0);

    const struct {
        const char* label;
        QAction* entry;
        // The value of editMode(): 1 while a new document or a copy is entered, 2 while a stored
        // one is edited.
        int mode;
    } entries[] = {{"new document", w->bAdd, 1}, {"stored document edited", w->bEdit, 2}};
    for (const auto& e : entries) {
        SCOPED_TRACE(e.label);
        e.entry->trigger();
        fillLine(*w, 0, QStringLiteral("Z"), 9, 1);
        // Drops the boxes of the round before, so the list compared next holds what this request
        // brought up.
        messages.clear();
        w->ReceiveRequest({.orderNo = QStringLiteral("TD-1")});
        EXPECT_EQ(messages.titles(), QStringList{QString::fromUtf8("单据正在编辑，请先保存或取消")});
        EXPECT_EQ(w->editMode(), e.mode);
        EXPECT_TRUE(w->hasUnsavedInput());
        EXPECT_EQ(shownLines(*w).value(0), QStringLiteral("Z:9"));
        // Even while a new document is entered, this keeps the number of the document that was
        // shown before, the one a cancel returns to.
        EXPECT_EQ(w->strMTableIDValue, QStringLiteral("TD-2"));
        // The cancel brings TD-2 back, and the second round depends on it: its edit action is
        // enabled for a shown document only, and triggering a disabled QAction does nothing.
        w->bCancel->trigger();
    }
    // Read from the database after both rounds: neither the Z line of the new entry nor that of
    // the edit has reached the stored lines.
    EXPECT_EQ(storedLines(QStringLiteral("TD-2")), (QStringList{QStringLiteral("1:B:3"), QStringLiteral("2:C:1")}));

    w->ReceiveRequest({.orderNo = QStringLiteral("TD-1")});
    EXPECT_EQ(w->dbOrderNo->text(), QStringLiteral("TD-1"));
    EXPECT_EQ(shownLines(*w), QStringList{QStringLiteral("A:2")});
}

// What the tool bar offers by the document's state and the operator's rights, and the stamps.
TEST_P(TfrmRootOrderTest, ActionsFollowTheStateAndTheRights)
{
    struct Case {
        const char* label;
        bool shown;
        // Written into the stored header as they stand. Approved is checkFlag; a red copy carries
        // redFlag, and the document it reverses carries hasRed, so the two ends of a reversal are
        // separate cases.
        int checkFlag, redFlag, hasRed;
        bool administrator;
        QStringList enabled;
        const char* stamps;
    };
    // The lists follow the order in which enabledStateActions() asks for the actions. A reversed
    // document and a red copy offer none of the five even to the administrator, while the clerk
    // gets the administrator's list less what he has no right to.
    const Case cases[] = {
        {"no document", false, 0, 0, 0, true, {}, "---"},
        {"not approved", true, 0, 0, 0, true, {"bEdit", "bDeleteOrder", "bCheck"}, "---"},
        {"approved", true, 1, 0, 0, true, {"bUnCheck", "bRed"}, "C--"},
        {"reversed", true, 1, 0, 1, true, {}, "C-H"},
        {"red copy", true, 1, 1, 0, true, {}, "CR-"},
        {"clerk, not approved", true, 0, 0, 0, false, {"bEdit", "bCheck"}, "---"},
        {"clerk, approved", true, 1, 0, 0, false, {"bUnCheck"}, "C--"},
    };
    const forms::FormContext clerkContext = clerk();
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const QString number = QStringLiteral("S%1").arg(++n);
        // A document is stored for the case "no document" as well, so its bare tool bar comes from
        // nothing being shown and not from an empty table.
        test::InsertTestDocument(conn(), number, {{QStringLiteral("A"), 1, 1}}, c.checkFlag, c.redFlag, c.hasRed);
        auto w = openWindow(c.shown ? number : QString(), c.administrator ? form : clerkContext);
        EXPECT_EQ(enabledStateActions(*w), c.enabled);
        EXPECT_EQ(stamps(*w), QString::fromLatin1(c.stamps));
        EXPECT_TRUE(w->bAdd->isEnabled());
        EXPECT_FALSE(w->bSave->isEnabled());
        // Printing and exporting follow the right and not the state: the administrator has them
        // even where no document is shown.
        EXPECT_EQ(w->bPrint->isEnabled(), c.administrator);
        EXPECT_EQ(w->bExcel->isEnabled(), c.administrator);
    }

    // Entering a document: save, cancel and delete line only; the rights still hold.
    auto w = openWindow({}, clerkContext);
    // The clerk is used here so that the entry is checked under limited rights; adding is one of
    // those he has.
    w->bAdd->trigger();
    for (QAction* on : {w->bSave, w->bCancel, w->bDeleteLine, w->bQuit})
        EXPECT_TRUE(on->isEnabled()) << on->objectName().toStdString();
    for (QAction* off : {w->bAdd, w->bEdit, w->bDeleteOrder, w->bPrint, w->bQuery, w->bFirOrder, w->bPreOrder, w->bNextOrder,
                         w->bLastOrder, w->bCheck, w->bRed, w->bUnCheck, w->bCopy})
        EXPECT_FALSE(off->isEnabled()) << off->objectName().toStdString();
    // A new document starts with 30 blank lines to write in. Those still blank at the save are not
    // stored.
    EXPECT_EQ(w->dtsDetail.recordCount(), 30);
    EXPECT_FALSE(w->dsDetail->isReadOnly());
    EXPECT_EQ(w->editMode(), 1);
}

// A new document takes its number from the counter when it is saved; blank lines are dropped,
// the lines numbered with it and totalled into the header; a refused check stores nothing.
TEST_P(TfrmRootOrderTest, SavesANewDocument)
{
    auto w = openWindow();
    // Gets the header and the lines and returns the reason for a refusal, or an empty text to let
    // the save go on. It sees the lines after the blank ones have been taken out: the 30 untouched
    // lines of the first attempt count as 0.
    w->validator = [](data::DataSet&, data::DataSet& lines) {
        return lines.recordCount() == 0 ? QStringLiteral("no lines") : QString();
    };
    w->bAdd->trigger();
    w->bSave->trigger();
    // The brackets are empty because the check comes before a number is taken. The counter
    // confirms it further down: after this refusal and one good save it stands at 1.
    EXPECT_EQ(lastLog(), QString::fromUtf8("新增[测试单]失败. 单据编号:().出错原因:no lines"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TDOrder")), 0);
    // The blank lines removed for the check are back after the refusal, so the operator can go on
    // entering.
    EXPECT_EQ(w->dtsDetail.recordCount(), 30);
    EXPECT_TRUE(w->bSave->isEnabled());

    fillLine(*w, 0, QStringLiteral("A"), 2, 1.5);
    // Rows 1 and 2 stay blank between the two entries, which shows what happens to a gap in the
    // middle.
    fillLine(*w, 3, QStringLiteral("B"), 0.25, 2.00005);
    w->bSave->trigger();
    const QString number = QStringLiteral("1234TD0001");
    EXPECT_EQ(lastLog(), QString::fromUtf8("新增[测试单]完毕. 单据编号:(1234TD0001)"));
    EXPECT_EQ(w->strMTableIDValue, number);
    EXPECT_EQ(storedLines(number), (QStringList{QStringLiteral("1:A:2"), QStringLiteral("4:B:0.25")}));
    // The header total is the sum over the lines: 2 + 0.25 = 2.25.
    EXPECT_DOUBLE_EQ(conn().scalar(QStringLiteral("SELECT Quantity FROM TDOrder WHERE OrderNo=?"), {number}).toDouble(), 2.25);
    // The amounts are 2 * 1.5 = 3 and 0.25 * 2.00005 = 0.5000125, together 3.5000125. The
    // comparison allows for no more than the last few bits of a double, so it passes on the
    // rounded 3.5 alone.
    EXPECT_DOUBLE_EQ(conn().scalar(QStringLiteral("SELECT Amount FROM TDOrder WHERE OrderNo=?"), {number}).toDouble(), 3.5);
    EXPECT_EQ(counter(), 1);
    EXPECT_FALSE(w->bSave->isEnabled());
    EXPECT_TRUE(w->bCheck->isEnabled());
    // Two lines were stored, but the window fills up to 30 again after the save.
    EXPECT_EQ(w->dtsDetail.recordCount(), 30);
}

// A save leaves the header read-only: the focus does not stay in the date edit the operator was in
// (it goes to the lines), and the date edit looks read-only.
TEST_P(TfrmRootOrderTest, ASaveTakesTheFocusOffTheReadOnlyHeader)
{
    auto w = openWindow();
    // hasFocus() is true only in the active window, so the test waits for the activation before it
    // says anything about the focus.
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    w->bAdd->trigger();
    fillLine(*w, 0, QStringLiteral("A"), 1, 1);
    w->dbOrderDate->setFocus();
    // Makes sure the date edit really had the focus; otherwise its absence after the save would
    // prove nothing.
    ASSERT_TRUE(w->dbOrderDate->hasFocus());
    w->bSave->trigger();
    ASSERT_FALSE(w->bSave->isEnabled()) << "saved";
    EXPECT_TRUE(w->dbOrderDate->isReadOnly());
    EXPECT_FALSE(w->dbOrderDate->hasFocus());
    EXPECT_TRUE(w->dbgDetail->hasFocus());
    // The read-only look is tested as a background that differs from the application's usual one,
    // without naming a colour.
    EXPECT_NE(w->dbOrderDate->palette().color(QPalette::Base), QApplication::palette().color(QPalette::Base));
}

// A save that fails inside its transaction stores nothing, not even the header, and its number is
// not given again: the next save takes the following one.
TEST_P(TfrmRootOrderTest, AFailedSaveStoresNothingAndLeavesAGap)
{
    auto w = openWindow();
    w->bAdd->trigger();
    fillLine(*w, 0, QStringLiteral("A"), 1, 1);
    // fillLine() has just given the line number 1; it is taken away again so that the database
    // refuses the line after the save has begun.
    w->dtsDetail.setRecNo(0);
    w->dtsDetail.setValue(QStringLiteral("SerialNo"), QVariant()); // the line table refuses a line without its number
    w->dtsDetail.post();
    w->bSave->trigger();
    // Just the beginning is compared, because the rest is the database's own error text and
    // differs between the backends.
    EXPECT_TRUE(messages.last().title.startsWith(QString::fromUtf8("保存失败！出错原因：")));
    // Unlike a refused check, this failure comes after the number was taken, so the log names
    // 1234TD0001. Rolling the document back does not give that number back.
    EXPECT_TRUE(lastLog().startsWith(QString::fromUtf8("新增[测试单]失败. 单据编号:(1234TD0001).出错原因:")));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TDOrder")), 0);
    EXPECT_TRUE(w->bSave->isEnabled());

    // The entry survives the failed save, so putting the line number back is enough to save the
    // same document again.
    w->dtsDetail.setRecNo(0);
    w->dtsDetail.setValue(QStringLiteral("SerialNo"), 1);
    w->dtsDetail.post();
    w->bSave->trigger();
    EXPECT_EQ(lastLog(), QString::fromUtf8("新增[测试单]完毕. 单据编号:(1234TD0002)"));
    EXPECT_EQ(storedLines(QStringLiteral("1234TD0002")), QStringList{QStringLiteral("1:A:1")});
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TDOrder")), 1);
}

// An operator without the open right is told so; the window opens no document and closes without
// asking.
TEST_P(TfrmRootOrderTest, WithoutTheOpenRightNothingIsOpened)
{
    test::InsertTestDocument(conn(), QStringLiteral("TD-1"), {{QStringLiteral("A"), 1, 1}});
    conn().execute(QStringLiteral("INSERT INTO JBUser (UserNo, UserCode, UserName) VALUES ('003', 'guest', 'Guest')"));
    // The guest does hold a right in this module, just not the one to open it, so having some
    // right there is not enough.
    conn().execute(QStringLiteral("INSERT INTO XTOPRight (UserNo, ModuleId, RightTypeNo) VALUES ('003', ?, '02')"), {test::kTestOrderModuleId});
    forms::FormContext guest = form;
    guest.SessionUser = {QStringLiteral("003"), QStringLiteral("guest"), QStringLiteral("Guest"), false};
    auto w = openWindow(QStringLiteral("TD-1"), guest);
    EXPECT_EQ(messages.titles(), QStringList{QString::fromUtf8("对不起，您没有权限使用该功能，请与后台管理员联系")});
    // The query for the document was never opened, in contrast to a window that merely shows none.
    EXPECT_FALSE(w->dtsMain.isActive());
    // Lets events that are still waiting run, so the window has had the chance to close before it
    // is looked at.
    QCoreApplication::processEvents();
    EXPECT_FALSE(w->isVisible());
    // The count is still the one from the refusal, so closing brought up no question.
    EXPECT_EQ(messages.count(), 1);
}

// The column commands of the lines are the administrator's.
TEST_P(TfrmRootOrderTest, ColumnCommandsNeedTheAdministrator)
{
    test::InsertTestDocument(conn(), QStringLiteral("TD-1"), {{QStringLiteral("A"), 1, 1}});
    auto w = openWindow(QStringLiteral("TD-1"), clerk());
    for (QAction* command : {w->btSaveDesk, w->N15}) {
        // Cleared in each round, so the second command has to bring up the refusal itself and
        // cannot pass on the first one's.
        messages.clear();
        command->trigger();
        EXPECT_EQ(messages.titles(), QStringList{QString::fromUtf8("对不起，只有系统管理员有该权限！")}) << command->objectName().toStdString();
    }
}

// Numbering mode 2: the number typed is stored as typed; an empty one and one that exists are
// refused, nothing is stored and no counter is used.
TEST_P(TfrmRootOrderTest, TypedNumbers)
{
    test::InsertTestDocument(conn(), QStringLiteral("TD-1"), {{QStringLiteral("A"), 1, 1}});
    // Set before the first openWindow(), which hands this context to the window.
    form.AccountOptions.GetBillType = 2;
    struct Case {
        const char* typed;
        const char* message; // null: saved
        const char* log;
        // What storedLines() finds under the typed number afterwards: the new line for the saved
        // document, nothing for the blank number, and for TD-1 the line A it had before.
        QStringList storedUnderTheNumber;
    };
    // The apostrophe in A'1 would end a text literal if the number were pasted into a statement.
    // Two blanks count as empty, yet the log shows them as typed. TD-1 is the document stored
    // above.
    const Case cases[] = {
        {"A'1", nullptr, "新增[测试单]完毕. 单据编号:(A'1)", {"1:B:5"}},
        {"  ", "【单据编号】不能为空！", "新增[测试单]失败. 单据编号:(  ).出错原因:【单据编号】不能为空！", {}},
        {"TD-1", "保存失败！出错原因：【单号】已存在.", "新增[测试单]失败. 单据编号:(TD-1).出错原因:【单号】已存在.", {"1:A:1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        auto w = openWindow();
        EXPECT_TRUE(w->dbOrderNo->isEnabled());
        w->bAdd->trigger();
        // The number can be typed for a new document. An edit of a stored one keeps it read-only,
        // as EditsAStoredDocument shows for the counter mode.
        EXPECT_FALSE(w->dbOrderNo->isReadOnly());
        typeInto(w->dbOrderNo, QString::fromUtf8(c.typed));
        fillLine(*w, 0, QStringLiteral("B"), 5, 1);
        w->bSave->trigger();
        EXPECT_EQ(lastLog(), QString::fromUtf8(c.log));
        // The boxes of all cases pile up in messages, so the last one is looked at only where this
        // case expects one.
        if (c.message) {
            EXPECT_EQ(messages.last().title, QString::fromUtf8(c.message));
            EXPECT_TRUE(w->bSave->isEnabled());
        } else {
            EXPECT_FALSE(w->bSave->isEnabled());
        }
        EXPECT_EQ(storedLines(QString::fromUtf8(c.typed)), c.storedUnderTheNumber);
    }
    // Holds after the saved case too: a typed number leaves the counter alone.
    EXPECT_EQ(counter(), 0);
}

// Editing replaces the stored lines; a document approved meanwhile is refused and stays whole.
TEST_P(TfrmRootOrderTest, EditsAStoredDocument)
{
    test::InsertTestDocument(conn(), QStringLiteral("TD-1"), {{QStringLiteral("A"), 2, 1}, {QStringLiteral("B"), 3, 1}});
    auto w = openWindow(QStringLiteral("TD-1"));
    w->bEdit->trigger();
    EXPECT_EQ(w->editMode(), 2);
    EXPECT_TRUE(w->dbOrderNo->isReadOnly());
    w->dtsDetail.setRecNo(0);
    w->dtsDetail.setValue(QStringLiteral("Quantity"), 7);
    w->dtsDetail.post();
    // The delete line command works on the current record, so the second line is made current
    // first.
    w->dtsDetail.setRecNo(1);
    w->bDeleteLine->trigger();
    w->bSave->trigger();
    EXPECT_EQ(lastLog(), QString::fromUtf8("修改[测试单]完毕. 单据编号:(TD-1)"));
    EXPECT_EQ(storedLines(QStringLiteral("TD-1")), QStringList{QStringLiteral("1:A:7")});
    // Worked out again at the save: the quantities were 2 + 3 = 5, and with line B gone and A set
    // to 7 the total is 7.
    EXPECT_DOUBLE_EQ(conn().scalar(QStringLiteral("SELECT Quantity FROM TDOrder WHERE OrderNo='TD-1'")).toDouble(), 7);

    w->bEdit->trigger();
    // Plays a second workstation that approves the document while it is edited here. The window
    // still believes it is not approved, so the refusal has to come from the stored state read at
    // the save.
    conn().execute(QStringLiteral("UPDATE TDOrder SET CheckFlag=1 WHERE OrderNo='TD-1'"));
    w->dtsDetail.setRecNo(0);
    w->dtsDetail.setValue(QStringLiteral("Quantity"), 9);
    w->bSave->trigger();
    EXPECT_EQ(messages.last().title, QString::fromUtf8("保存失败！出错原因：该单已审核，不能修改或者删除。"));
    EXPECT_EQ(lastLog(), QString::fromUtf8("修改[测试单]失败. 单据编号:(TD-1).出错原因:该单已审核，不能修改或者删除。"));
    // Still the line of the first save, 7 and not 9. As a save replaces the stored lines, a
    // refusal that came too late would show here as missing or changed ones.
    EXPECT_EQ(storedLines(QStringLiteral("TD-1")), QStringList{QStringLiteral("1:A:7")});
    EXPECT_TRUE(w->bSave->isEnabled());
}

// The document date shows as a date, in the form of the approval date beside it; the time it was
// stored with stays, through an edit and save that leave the date alone.
TEST_P(TfrmRootOrderTest, TheDocumentDateShowsAsTheOtherDates)
{
    test::InsertTestDocument(conn(), QStringLiteral("TD-1"), {{QStringLiteral("A"), 2, 1}});
    // The two dates are stored with different times, one of them midnight, so equal texts show
    // that the time is left out of the display.
    conn().execute(QStringLiteral("UPDATE TDOrder SET OrderDate='2026-12-14 18:36:44', CheckDate='2026-12-14 00:00:00'"));
    auto w = openWindow(QStringLiteral("TD-1"));
    EXPECT_EQ(w->dbOrderDate->text(), QStringLiteral("2026-12-14"));
    EXPECT_EQ(w->dbCheckDate->text(), QStringLiteral("2026-12-14"));

    w->bEdit->trigger();
    w->dtsDetail.setRecNo(0);
    // Something other than the date is changed, so the save has a visible effect to check before
    // the date is compared.
    w->dtsDetail.setValue(QStringLiteral("Quantity"), 3);
    w->dtsDetail.post();
    w->bSave->trigger();
    EXPECT_EQ(storedLines(QStringLiteral("TD-1")), QStringList{QStringLiteral("1:A:3")});
    const QVariant stored = conn().scalar(QStringLiteral("SELECT OrderDate FROM TDOrder WHERE OrderNo='TD-1'"));
    // Depending on the backend the column comes back as a date and time or as text; both are
    // brought to the same type before the comparison, seconds included.
    EXPECT_EQ(stored.typeId() == QMetaType::QDateTime ? stored.toDateTime() : data::parseDateTimeText(stored.toString()),
              QDateTime(QDate(2026, 12, 14), QTime(18, 36, 44)));
}

// Cancel drops what was typed and shows the stored document again, browsing.
TEST_P(TfrmRootOrderTest, CancelDropsTheInput)
{
    test::InsertTestDocument(conn(), QStringLiteral("TD-1"), {{QStringLiteral("A"), 2, 1}}, 0);
    auto w = openWindow(QStringLiteral("TD-1"));
    w->bEdit->trigger();
    w->dtsDetail.first();
    // Left without a post, so the cancel has to drop a change that is still pending in the record.
    w->dtsDetail.setValue(QStringLiteral("Quantity"), 9);
    w->bCancel->trigger();
    EXPECT_FALSE(w->bSave->isEnabled());
    EXPECT_TRUE(w->dsDetail->isReadOnly());
    w->dtsDetail.first();
    EXPECT_DOUBLE_EQ(w->dtsDetail.value(QStringLiteral("Quantity")).toDouble(), 2);

    w->bAdd->trigger();
    fillLine(*w, 0, QStringLiteral("B"), 1, 1);
    w->bCancel->trigger();
    // Cancelling a new document returns to the one shown before it, with its single line and
    // without the 30 blank ones.
    EXPECT_EQ(w->dtsMain.value(QStringLiteral("OrderNo")).toString(), QStringLiteral("TD-1"));
    EXPECT_EQ(w->dtsDetail.recordCount(), 1);
    EXPECT_EQ(storedLines(QStringLiteral("TD-1")), QStringList{QStringLiteral("1:A:2")});
    EXPECT_TRUE(w->bEdit->isEnabled());
}

// Delete asks first; an approved document is refused with the reason, a document that is not
// approved goes, and the window then shows none.
TEST_P(TfrmRootOrderTest, DeletesADocument)
{
    test::InsertTestDocument(conn(), QStringLiteral("TD-1"), {{QStringLiteral("A"), 1, 1}});
    test::InsertTestDocument(conn(), QStringLiteral("TD-2"), {{QStringLiteral("A"), 1, 1}});
    auto w = openWindow(QStringLiteral("TD-1"));
    // The answer is laid ready before the action, because the question is asked and answered
    // inside trigger().
    messages.answerNo();
    w->bDeleteOrder->trigger();
    EXPECT_EQ(messages.last().title, QString::fromUtf8("删除该单后不能恢复，确认要删除该单吗？"));
    EXPECT_EQ(storedLines(QStringLiteral("TD-1")).size(), 1);

    // Approved behind the window's back: the window still offers the delete, and the stored state
    // has to refuse it after the question was answered with Yes.
    conn().execute(QStringLiteral("UPDATE TDOrder SET CheckFlag=1 WHERE OrderNo='TD-1'"));
    messages.answerYes();
    w->bDeleteOrder->trigger();
    const QString refused = QString::fromUtf8("删除[测试单]失败！单据编号:(TD-1) 出错原因:该单已审核，不能修改或者删除。");
    EXPECT_EQ(messages.last().title, refused);
    EXPECT_EQ(lastLog(), refused);
    EXPECT_EQ(storedLines(QStringLiteral("TD-1")).size(), 1);
    // The window was opened on an unapproved document. The stamp shows that it reads the stored
    // state again after the refusal.
    EXPECT_EQ(stamps(*w), QStringLiteral("C--"));

    auto second = openWindow(QStringLiteral("TD-2"));
    messages.answerYes();
    second->bDeleteOrder->trigger();
    EXPECT_EQ(lastLog(), QString::fromUtf8("删除[测试单]完毕.单据编号:(TD-2)"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TDOrder WHERE OrderNo='TD-2'")), 0);
    EXPECT_EQ(storedLines(QStringLiteral("TD-2")).size(), 0);
    // After the delete the window does not move on to a neighbour, although TD-1 is still there.
    EXPECT_EQ(second->dtsMain.recordCount(), 0);
}

// Numbers are walked in text order ("10" before "9"); the ends switch the commands off.
TEST_P(TfrmRootOrderTest, NavigatesInTextOrder)
{
    for (const char* no : {"9", "10", "11"})
        test::InsertTestDocument(conn(), QString::fromLatin1(no), {{QStringLiteral("A"), 1, 1}});
    auto w = openWindow();
    const auto shown = [&] { return w->dtsMain.isEmpty() ? QString() : w->dtsMain.value(QStringLiteral("OrderNo")).toString(); };
    // With nothing shown, next starts at the beginning, which in text order is 10: its first
    // character 1 comes before 9.
    w->bNextOrder->trigger();
    EXPECT_EQ(shown(), QStringLiteral("10"));
    EXPECT_EQ(w->dtsDetail.recordCount(), 1);
    w->bNextOrder->trigger();
    EXPECT_EQ(shown(), QStringLiteral("11"));
    w->bNextOrder->trigger();
    EXPECT_EQ(shown(), QStringLiteral("9"));
    // 9 is the last in text order, so a further step changes nothing: the command is off by now,
    // and trigger() on a disabled QAction has no effect.
    w->bNextOrder->trigger();
    EXPECT_EQ(shown(), QStringLiteral("9"));
    EXPECT_FALSE(w->bNextOrder->isEnabled());
    w->bPreOrder->trigger();
    EXPECT_EQ(shown(), QStringLiteral("11"));
    EXPECT_TRUE(w->bNextOrder->isEnabled());
    w->bFirOrder->trigger();
    EXPECT_EQ(shown(), QStringLiteral("10"));
    EXPECT_FALSE(w->bPreOrder->isEnabled());
    w->bLastOrder->trigger();
    EXPECT_EQ(shown(), QStringLiteral("9"));
    EXPECT_EQ(w->strMTableIDValue, QStringLiteral("9"));
    EXPECT_TRUE(w->bPreOrder->isEnabled());
    EXPECT_FALSE(w->bNextOrder->isEnabled());

    auto fromNothing = openWindow();
    // The counterpart of the first step above: with nothing shown, previous starts at the end.
    fromNothing->bPreOrder->trigger();
    EXPECT_EQ(fromNothing->dtsMain.value(QStringLiteral("OrderNo")).toString(), QStringLiteral("9"));
}

// Previous and next are offered exactly where they find a document, and copy for a shown document
// only, however the window came to show it: a step to an end, an entry or an edit cancelled, a
// save, an approval, a reversal, a deletion, a request from a query. While a document is entered
// or edited none of them is offered.
TEST_P(TfrmRootOrderTest, TheWalkAndTheCopyAreOfferedWhereTheyFindADocument)
{
    using Steps = std::function<void(TfrmTestOrder&)>;
    // The returned step keeps the pointer and not a copy of the text, so it is to be called with
    // literals, which live as long as the program.
    const auto request = [](const char* number) {
        return [number](TfrmTestOrder& w) { w.ReceiveRequest({.orderNo = QString::fromLatin1(number)}); };
    };
    const auto last = [](TfrmTestOrder& w) { w.bLastOrder->trigger(); };
    const auto first = [](TfrmTestOrder& w) { w.bFirOrder->trigger(); };
    // Joins two steps into one. Both are captured by value, since the arguments are temporaries
    // that are gone when the table's steps are finally run.
    const auto then = [](Steps a, Steps b) {
        return [a, b](TfrmTestOrder& w) {
            a(w);
            b(w);
        };
    };
    const struct Case {
        const char* label;
        Steps steps;
        // The number the window shows after the steps, empty when it shows no document.
        const char* shown;
        const char* offered; // P previous, N next, C copy
    } cases[] = {
        {"nothing shown", [](TfrmTestOrder&) {}, "", "PN-"},
        {"the last", last, "1002", "P-C"},
        {"the first", first, "1000", "-NC"},
        {"the last, then a new one cancelled", then(last, [](TfrmTestOrder& w) {
             // The cancel brings the last document back, and the commands have to be worked out
             // anew for it after having all been off during the entry.
             w.bAdd->trigger();
             w.bCancel->trigger();
         }),
         "1002", "P-C"},
        {"the first, then a new one cancelled", then(first, [](TfrmTestOrder& w) {
             w.bAdd->trigger();
             w.bCancel->trigger();
         }),
         "1000", "-NC"},
        {"the last, its edit cancelled", then(last, [](TfrmTestOrder& w) {
             w.bEdit->trigger();
             w.bCancel->trigger();
         }),
         "1002", "P-C"},
        {"the last, then the first requested", then(last, request("1000")), "1000", "-NC"},
        {"the last, then the middle one requested", then(last, request("1001")), "1001", "PNC"},
        {"the first, then the last requested", then(first, request("1002")), "1002", "P-C"},
        {"the first, its next", then(first, [](TfrmTestOrder& w) { w.bNextOrder->trigger(); }), "1001", "PNC"},
        {"a new one being entered", [](TfrmTestOrder& w) { w.bAdd->trigger(); }, "", "---"},
        {"the last being edited", then(last, [](TfrmTestOrder& w) { w.bEdit->trigger(); }), "1002", "---"},
        // A new document's number from the counter (1234TD…) comes after the stored ones.
        {"a new one saved", [this](TfrmTestOrder& w) {
             // 1234TD0001 and 1002 differ first at the second character, 2 against 0, so the new
             // document stands behind the stored ones and there is no next.
             w.bAdd->trigger();
             fillLine(w, 0, QStringLiteral("A"), 1, 1);
             w.bSave->trigger();
         },
         "1234TD0001", "P-C"},
        {"the last approved", then(last, [](TfrmTestOrder& w) { w.bCheck->trigger(); }), "1002", "P-C"},
        {"the middle one approved and reversed: its red copy", then(request("1001"), [this](TfrmTestOrder& w) {
             // The approval has to come first, because a reversal is offered for approved
             // documents only. The red copy takes its number from the counter and so becomes the
             // last, although its source stood in the middle.
             w.bCheck->trigger();
             messages.answerYes();
             w.bRed->trigger();
         }),
         "1234TD0001", "P-C"},
        {"the last deleted", then(last, [this](TfrmTestOrder& w) {
             // Two documents remain but none is shown, so previous and next are both offered, as
             // in a window just opened, and copy is not.
             messages.answerYes();
             w.bDeleteOrder->trigger();
         }),
         "", "PN-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        conn().execute(QStringLiteral("DELETE FROM TDOrderDetail"));
        conn().execute(QStringLiteral("DELETE FROM TDOrder"));
        // The counter goes back with the documents, so each case that takes a number gets
        // 1234TD0001; otherwise the second of them would get 1234TD0002.
        conn().execute(QStringLiteral("UPDATE JBBill SET OrderNo=0 WHERE BillName='TDOrder'"));
        for (const char* no : {"1000", "1001", "1002"})
            test::InsertTestDocument(conn(), QString::fromLatin1(no), {{QStringLiteral("A"), 1, 1}});
        auto w = openWindow();
        // The window is opened without a document, so a case starts from nothing shown and its
        // steps alone decide where it ends.
        c.steps(*w);
        EXPECT_EQ(w->dtsMain.isEmpty() ? std::string() : w->dtsMain.value(QStringLiteral("OrderNo")).toString().toStdString(), c.shown);
        std::string offered;
        offered += w->bPreOrder->isEnabled() ? 'P' : '-';
        offered += w->bNextOrder->isEnabled() ? 'N' : '-';
        offered += w->bCopy->isEnabled() ? 'C' : '-';
        EXPECT_EQ(offered, c.offered);
    }

    // The only document: neither way leads anywhere.
    conn().execute(QStringLiteral("DELETE FROM TDOrderDetail WHERE OrderNo<>'1000'"));
    // The last case deleted 1002 and left 1000 and 1001. With 1001 gone too, 1000 is the first and
    // the last at once.
    conn().execute(QStringLiteral("DELETE FROM TDOrder WHERE OrderNo<>'1000'"));
    auto only = openWindow();
    only->bFirOrder->trigger();
    EXPECT_FALSE(only->bPreOrder->isEnabled());
    EXPECT_FALSE(only->bNextOrder->isEnabled());
}

// A click on a column title sorts the lines while the window browses, never while they are edited.
TEST_P(TfrmRootOrderTest, SortsTheLinesOnlyWhileBrowsing)
{
    test::InsertTestDocument(conn(), QStringLiteral("TD-1"), {{QStringLiteral("A"), 1, 1}, {QStringLiteral("B"), 2, 1}});
    auto w = openWindow(QStringLiteral("TD-1"));
    const int goods = w->dsDetail->columnOfField(QStringLiteral("GoodsCode"));
    const auto firstGoods = [&] {
        w->dtsDetail.first();
        return w->dtsDetail.value(QStringLiteral("GoodsCode")).toString();
    };
    // Two clicks on the same title end in descending order. Ascending order would give A before B,
    // just as the line order does, and so could not be told from an unsorted list.
    w->dsDetail->clickSortColumn(goods, false);
    w->dsDetail->clickSortColumn(goods, false);
    EXPECT_EQ(w->dtsDetail.sort(), QStringLiteral("GoodsCode DESC"));
    EXPECT_EQ(firstGoods(), QStringLiteral("B"));
    w->bEdit->trigger();
    // Starting the edit puts the lines back into the order of their numbers, whatever column they
    // were sorted by.
    EXPECT_EQ(w->dtsDetail.sort(), QStringLiteral("SerialNo ASC"));
    w->dsDetail->clickSortColumn(goods, false);
    EXPECT_EQ(firstGoods(), QStringLiteral("A"));
}

// The first footer column reads "合计", the others their sums (money with two decimals); a window
// without footer columns has no footer row.
TEST_P(TfrmRootOrderTest, FooterSums)
{
    // The sums expected below: quantity 1.5 + 2.25 = 3.75, and amount 1.5 * 1.23456 + 2.25 * 2 =
    // 1.85184 + 4.5 = 6.35184, shown as 6.35.
    test::InsertTestDocument(conn(), QStringLiteral("TD-1"), {{QStringLiteral("A"), 1.5, 1.23456}, {QStringLiteral("B"), 2.25, 2}});
    auto w = openWindow(QStringLiteral("TD-1"), {}, {QStringLiteral("GoodsName"), QStringLiteral("Quantity"), QStringLiteral("Amount")});
    EXPECT_TRUE(w->dbgDetail->footerVisible());
    const auto footer = [&](const char* field) { return w->dsDetail->footerText(w->dsDetail->columnOfField(QString::fromLatin1(field))); };
    EXPECT_EQ(footer("GoodsName"), QString::fromUtf8("合计"));
    EXPECT_DOUBLE_EQ(footer("Quantity").remove(QLatin1Char(',')).toDouble(), 3.75);
    EXPECT_EQ(footer("Amount"), QStringLiteral("6.35"));
    // Price is a column of the lines but is not named in the footer list, so its place stays
    // empty.
    EXPECT_TRUE(footer("Price").isEmpty());

    auto plain = openWindow(QStringLiteral("TD-1"));
    EXPECT_FALSE(plain->dbgDetail->footerVisible());
}

// Closing with unsaved input asks; No keeps the window and the input, Yes closes it. A browsing
// window closes without a question.
TEST_P(TfrmRootOrderTest, AsksBeforeClosingWithUnsavedInput)
{
    auto w = openWindow();
    w->bAdd->trigger();
    fillLine(*w, 0, QStringLiteral("A"), 4, 1);
    messages.answerNo();
    // close() returns false when the window declines the close event, which is how the answer No
    // shows here.
    EXPECT_FALSE(w->close());
    EXPECT_EQ(messages.last().title, QString::fromUtf8("数据没有保存，确实要退出吗？"));
    EXPECT_TRUE(w->isVisible());
    w->dtsDetail.first();
    EXPECT_EQ(w->dtsDetail.value(QStringLiteral("GoodsCode")).toString(), QStringLiteral("A"));
    messages.answerYes();
    EXPECT_TRUE(w->close());
    EXPECT_FALSE(w->isVisible());

    auto browsing = openWindow();
    // Compared with the count taken now and not with 0, because the first window's questions are
    // still in the list.
    const int shown = messages.count();
    EXPECT_TRUE(browsing->close());
    EXPECT_EQ(messages.count(), shown);
}

// Printing hands the header and the lines that hold data to the template, in the order its
// "StortStr" names; the lines are padded again afterwards. Without a document there is nothing to
// print.
TEST_P(TfrmRootOrderTest, PrintsTheHeaderAndTheLinesWithData)
{
    test::InsertTestDocument(conn(), QStringLiteral("TD-1"), {{QStringLiteral("A"), 1, 1}, {QStringLiteral("B"), 2, 1}});
    // The template is on record before the window is opened. Its R1 comes back in the name of the
    // menu item, PmR1, by which the item is found below.
    services.recording.rows.push_back({QStringLiteral("frmTestOrder"), {QStringLiteral("R1"), QString::fromUtf8("测试单")}, "layout"});
    // The value of the variable is itself a quoted text, so the single quotes belong to it.
    services.recording.layout.setVariable(QStringLiteral("StortStr"), QStringLiteral("'GoodsCode DESC'"));
    services.recording.layout.bands = {textBand(report::BandKind::ReportTitle, QStringLiteral("No.[Header.OrderNo]")),
                                       textBand(report::BandKind::MasterData, QStringLiteral("Line [GoodsCode]"))};
    auto w = openWindow(QStringLiteral("TD-1"));
    // Pads the two stored lines to 30, so the 2 printed rows checked below show that blank lines
    // do not go to the template.
    data::AppendBlankRows(w->dtsDetail, 30);
    QAction* item = w->suiPrintMenu->findChild<QAction*>(QStringLiteral("PmR1"));
    ASSERT_NE(item, nullptr);
    item->trigger();
    EXPECT_EQ(services.recording.prints, 1);
    EXPECT_EQ(services.recording.printedRows, 2);
    // One title with the header's number, then one text per line. B stands before A because of the
    // order asked for by the template; the lines are stored as A, B.
    EXPECT_EQ(services.recording.texts, (QStringList{QStringLiteral("No.TD-1"), QStringLiteral("Line B"), QStringLiteral("Line A")}));
    EXPECT_EQ(w->dtsDetail.recordCount(), 30);

    auto empty = openWindow();
    empty->suiPrintMenu->findChild<QAction*>(QStringLiteral("PmR1"))->trigger();
    EXPECT_EQ(messages.last().title, QString::fromUtf8("没有可打印的数据"));
    // Still the one print from before: the message came in place of a print and not in addition to
    // it.
    EXPECT_EQ(services.recording.prints, 1);
}

// Approve, un-approve and red reversal write their log lines with the number as typed; a second
// workstation's approval is refused; a declined reversal does nothing; a reversal shows the red
// copy.
TEST_P(TfrmRootOrderTest, ApprovalUnApprovalAndReversalLogLines)
{
    test::InsertTestDocument(conn(), QStringLiteral("Q'1"), {{QStringLiteral("A"), 2, 3}});
    auto w = openWindow(QStringLiteral("Q'1"));
    // Opened before the approval, so this window keeps an outdated picture and still offers to
    // approve the document.
    auto other = openWindow(QStringLiteral("Q'1"));
    w->bCheck->trigger();
    EXPECT_EQ(lastLog(), QString::fromUtf8("审核[测试单]完毕. 单据编号: (Q'1)"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TDOrder WHERE OrderNo=? AND CheckFlag=1 AND CheckMan=?"),
                    {QStringLiteral("Q'1"), QString::fromUtf8("系统管理员")}),
              1);
    EXPECT_EQ(stamps(*w), QStringLiteral("C--"));
    EXPECT_EQ(enabledStateActions(*w), (QStringList{QStringLiteral("bUnCheck"), QStringLiteral("bRed")}));

    // The command is still enabled here, so the refusal comes from the stored state. The window
    // then shows the document as approved, which the un-approval further down relies on.
    other->bCheck->trigger();
    EXPECT_EQ(messages.last().title, QString::fromUtf8("该单已审核，不能再次审核。"));
    EXPECT_EQ(lastLog(), QString::fromUtf8("审核[测试单]失败. 单据编号: (Q'1). 出错原因:该单已审核，不能再次审核。"));

    w->bUnCheck->trigger();
    EXPECT_EQ(lastLog(), QString::fromUtf8("反审核[测试单]完毕. 单据编号:(Q'1)"));
    EXPECT_EQ(stamps(*w), QStringLiteral("---"));
    // Un-approving clears the stamp as well as the flag: the name becomes an empty text and the
    // date NULL.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TDOrder WHERE CheckFlag=0 AND CheckMan='' AND CheckDate IS NULL")), 1);

    w->bCheck->trigger();
    // Counted before the question, so the check after the answer No shows that a declined reversal
    // is not even logged.
    const int logged = logLines().size();
    messages.answerNo();
    w->bRed->trigger();
    EXPECT_EQ(messages.last().title, QString::fromUtf8("冲红后红单将保存，确认要冲红该单吗？"));
    EXPECT_EQ(logLines().size(), logged);
    messages.answerYes();
    w->bRed->trigger();
    // The log line names the new red copy and not Q'1, and the window moves on to that copy.
    EXPECT_EQ(lastLog(), QString::fromUtf8("冲红[测试单]完毕. 单据编号: (1234TD0001)"));
    EXPECT_EQ(w->strMTableIDValue, QStringLiteral("1234TD0001"));
    EXPECT_EQ(stamps(*w), QStringLiteral("CR-"));
    EXPECT_EQ(enabledStateActions(*w), QStringList{});
    // The query returns the flag itself and not a number of rows, so the 1 means that the source
    // is marked as reversed.
    EXPECT_EQ(count(QStringLiteral("SELECT HasRed FROM TDOrder WHERE OrderNo=?"), {QStringLiteral("Q'1")}), 1);
    // The red copy shown: negated, marked and named after the document it reverses.
    EXPECT_EQ(w->dtsMain.value(QStringLiteral("Memo")).toString(), QString::fromUtf8("冲红单据[Q'1]"));
    EXPECT_EQ(w->dtsMain.value(QStringLiteral("RedMan")).toString(), QString::fromUtf8("系统管理员"));
    // The source has 2 pieces at 3, an amount of 6; the red copy carries the quantity and the
    // amount with the opposite sign.
    EXPECT_DOUBLE_EQ(w->dtsMain.value(QStringLiteral("Amount")).toDouble(), -6);
    ASSERT_EQ(w->dtsDetail.recordCount(), 1);
    EXPECT_DOUBLE_EQ(w->dtsDetail.value(QStringLiteral("Quantity")).toDouble(), -2);
    EXPECT_EQ(storedLines(QStringLiteral("1234TD0001")), QStringList{QStringLiteral("1:A:-2")});

    // The other workstation still shows the document approved: its un-approval is refused by the
    // stored state, and it then shows the document reversed.
    ASSERT_TRUE(other->bUnCheck->isEnabled());
    // The reversal was made in the other window, so this one can learn of it only from the
    // database, at the moment it tries to un-approve.
    other->bUnCheck->trigger();
    EXPECT_EQ(messages.last().title, QString::fromUtf8("该单已冲红，不能反审核。"));
    EXPECT_EQ(lastLog(), QString::fromUtf8("反审核[测试单]失败,单据编号:(Q'1).原因:该单已冲红，不能反审核。"));
    // Both the reversed document and its red copy are stored as approved, so the refused step has
    // left two.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TDOrder WHERE CheckFlag=1")), 2);
    EXPECT_EQ(stamps(*other), QStringLiteral("C-H"));
    EXPECT_EQ(enabledStateActions(*other), QStringList{});
}

// The document's postings run inside the step's transaction on the lines that hold goods (on the
// red copy after a reversal); when they fail, the state claim and the red copy are rolled back and
// the reason is shown once the transaction has ended (a box shown inside it fails the test).
TEST_P(TfrmRootOrderTest, PostingsRunInTheStepAndFailuresRollBack)
{
    test::InsertTestDocument(conn(), QStringLiteral("TD-1"), {{QStringLiteral("A"), 2, 3}, {QStringLiteral("B"), 1, 1}});
    // A third line with a quantity but no goods. Its 5 must not turn up among the quantities that
    // the postings receive.
    conn().execute(QStringLiteral("INSERT INTO TDOrderDetail (OrderNo, SerialNo, Quantity) VALUES ('TD-1', 3, 5)"));
    auto w = openWindow(QStringLiteral("TD-1"));
    QStringList posted;
    // Called while the step's transaction is open. The references to posted and the context are
    // used during the call only, and posted outlives the two steps run below.
    w->postings = [&](const PostingContext& context, data::DataSet& header, data::DataSet& lines) {
        EXPECT_TRUE(context.connection.inTransaction());
        // Writes down the kind of step, the document number, the number of the reversed document
        // after the slash, the number in the header and then the quantities. For an approval
        // nothing follows the slash.
        QString text = QString::number(int(context.kind)) + QLatin1Char(' ') + context.orderNo + QLatin1Char('/')
                       + context.reversedOrderNo + QLatin1Char(' ') + header.value(QStringLiteral("OrderNo")).toString();
        for (lines.first(); !lines.eof(); lines.next())
            text += QLatin1Char(' ') + QString::number(lines.value(QStringLiteral("Quantity")).toDouble());
        posted << text;
    };
    w->bCheck->trigger();
    messages.answerYes();
    w->bRed->trigger();
    // The approval hands over TD-1 with 2 and 1. The reversal hands over the red copy in header
    // and lines, with -2 and -1, and names TD-1 as the one reversed.
    EXPECT_EQ(posted, (QStringList{QStringLiteral("%1 TD-1/ TD-1 2 1").arg(int(PostingKind::Approve)),
                                   QStringLiteral("%1 1234TD0001/TD-1 1234TD0001 -2 -1").arg(int(PostingKind::RedCopy))}));

    struct Case {
        const char* label;
        // Run at the end of the postings, after they have written something, so there is a change
        // to roll back.
        std::function<void()> fail;
        const char* shown;
        const char* logged;
    };
    // A DocumentRefused is shown with its own words. Another exception gets the sentence about the
    // failed save in front, and the log line repeats whichever text was shown.
    const Case cases[] = {
        {"failure", [] { throw std::runtime_error("disk full"); }, "保存失败！出错原因：disk full",
         "审核[测试单]失败. 单据编号: (TD-2). 出错原因:保存失败！出错原因：disk full"},
        {"refusal", [] { throw DocumentRefused(QString::fromUtf8("库存不足")); }, "库存不足",
         "审核[测试单]失败. 单据编号: (TD-2). 出错原因:库存不足"},
    };
    // One document serves both cases; the second can approve it again only because the first was
    // rolled back completely.
    test::InsertTestDocument(conn(), QStringLiteral("TD-2"), {{QStringLiteral("A"), 2, 3}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        auto failing = openWindow(QStringLiteral("TD-2"));
        failing->postings = [&](const PostingContext& context, data::DataSet&, data::DataSet&) {
            // Written through the step's own connection, so the change belongs to its transaction
            // and has to vanish with it.
            context.connection.execute(QStringLiteral("UPDATE TDOrder SET Memo='posted' WHERE OrderNo='TD-2'"));
            c.fail();
        };
        failing->bCheck->trigger();
        EXPECT_EQ(messages.last().title, QString::fromUtf8(c.shown));
        EXPECT_EQ(lastLog(), QString::fromUtf8(c.logged));
        // One query for both halves of the rollback: the approval claimed before the postings and
        // the memo written by them are gone.
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TDOrder WHERE OrderNo='TD-2' AND COALESCE(CheckFlag,0)=0 AND Memo IS NULL")), 1);
        EXPECT_EQ(stamps(*failing), QStringLiteral("---"));
        EXPECT_TRUE(failing->bCheck->isEnabled());
    }

    // A failed reversal stores no red copy and keeps showing the document.
    test::InsertTestDocument(conn(), QStringLiteral("TD-3"), {{QStringLiteral("A"), 1, 1}}, 1);
    // TD-3 is stored as approved, since the reversal is not offered otherwise.
    auto reversing = openWindow(QStringLiteral("TD-3"));
    reversing->postings = [](const PostingContext&, data::DataSet&, data::DataSet&) { throw std::runtime_error("disk full"); };
    messages.answerYes();
    reversing->bRed->trigger();
    EXPECT_EQ(lastLog(), QString::fromUtf8("冲红[测试单]失败. 单据编号: (TD-3).出错原因:保存失败！出错原因：disk full"));
    EXPECT_EQ(reversing->strMTableIDValue, QStringLiteral("TD-3"));
    // The two are TD-1 and its red copy from the beginning of the test; the failed reversal has
    // added none.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TDOrder WHERE RedFlag=1 OR HasRed=1")), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT HasRed FROM TDOrder WHERE OrderNo='TD-3'")), 0);
    // The 1 comes from TD-1's red copy. A failed reversal leaves the counter where it was, whereas
    // a failed save of a new document uses its number up.
    EXPECT_EQ(counter(), 1);
}

// A copy is a new, unsaved document with the shown content and a preview number, without the
// source's approval, reversal and links; saving stores it as a document of its own.
TEST_P(TfrmRootOrderTest, CopiesADocumentWithoutItsStateAndLinks)
{
    // Stored as approved and already reversed, so the copy has flags to lose; a document in this
    // state can still be copied.
    test::InsertTestDocument(conn(), QStringLiteral("TD-5"), {{QStringLiteral("A"), 2, 1}, {QStringLiteral("B"), 1, 4}}, 1, 0, 1);
    auto w = openWindow(QStringLiteral("TD-5"));
    ASSERT_TRUE(w->bCopy->isEnabled());
    w->bCopy->trigger();
    EXPECT_EQ(w->editMode(), 1);
    EXPECT_TRUE(w->bSave->isEnabled());
    EXPECT_FALSE(w->dsDetail->isReadOnly());
    // The number on the screen is a preview. The counter still stands at 0 and moves when the copy
    // is saved, so until then another document could take this number.
    EXPECT_EQ(w->dtsMain.value(QStringLiteral("OrderNo")).toString(), QStringLiteral("1234TD0001"));
    EXPECT_EQ(counter(), 0);
    for (const char* zero : {"CheckFlag", "HasRed", "RedFlag"})
        EXPECT_EQ(w->dtsMain.value(QString::fromLatin1(zero)).toInt(), 0) << zero;
    EXPECT_EQ(w->dtsMain.value(QStringLiteral("CheckMan")).toString(), QString());
    EXPECT_EQ(w->dtsMain.value(QStringLiteral("BillOrderNo")).toString(), QString());
    EXPECT_EQ(w->dtsMain.value(QStringLiteral("Operator")).toString(), QStringLiteral("clerk"));
    // The copy brings the source's two lines and is not filled up to 30 blank ones as a new
    // document is.
    ASSERT_EQ(w->dtsDetail.recordCount(), 2);
    for (w->dtsDetail.first(); !w->dtsDetail.eof(); w->dtsDetail.next()) {
        EXPECT_EQ(w->dtsDetail.value(QStringLiteral("RelatedOrderNo")).toString(), QString());
        EXPECT_TRUE(w->dtsDetail.value(QStringLiteral("OrderSerialNo")).isNull());
    }
    // Still the source alone: nothing of the copy is stored before the save.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TDOrder")), 1);

    w->bSave->trigger();
    EXPECT_EQ(storedLines(QStringLiteral("1234TD0001")), (QStringList{QStringLiteral("1:A:2"), QStringLiteral("2:B:1")}));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TDOrder WHERE OrderNo='1234TD0001' AND CheckFlag=0 AND HasRed=0")), 1);
    // The source keeps its two lines; the copy was stored beside it under its own number.
    EXPECT_EQ(storedLines(QStringLiteral("TD-5")).size(), 2);
}

// The export proposes the caption and the number as the workbook's name.
TEST_P(TfrmRootOrderTest, ExportProposesCaptionAndNumber)
{
    test::InsertTestDocument(conn(), QStringLiteral("TD-1"), {{QStringLiteral("A"), 1, 1}});
    auto w = openWindow(QStringLiteral("TD-1"));
    dialogs.answerFile(QString());
    w->bExcel->trigger();
    // Stops the test if no name was proposed, since first() may not be called on an empty list.
    ASSERT_EQ(dialogs.proposedNames.size(), 1);
    EXPECT_EQ(dialogs.proposedNames.first(), QString::fromUtf8("测试单-TD-1.xlsx"));
}

// On an English screen nothing of the window reads Chinese.
TEST_P(TfrmRootOrderTest, EnglishScreenShowsNoChinese)
{
    // Comes before the window is built, so the window takes its texts in English; at the end of
    // the test the fixture's language applies again.
    ScopedSessionLanguage english{LanguageEnglish};
    test::InsertTestDocument(conn(), QStringLiteral("TD-1"), {{QStringLiteral("A"), 1, 1}}, 1);
    // Built by hand and not by openWindow(), so the title and the footer columns can be set before
    // the window is shown. The document is approved, which brings its stamp and the approver's
    // fields onto the screen as well.
    auto w = std::make_unique<TfrmTestOrder>(form);
    w->ReceiveRequest({.orderNo = QStringLiteral("TD-1")});
    w->setWindowTitle(QStringLiteral("Test Document"));
    w->slstFieldNames = {QStringLiteral("GoodsCode"), QStringLiteral("Amount")};
    w->show();
    EXPECT_EQ(test::VisibleChineseTexts(*w), QStringList{});
    // The same footer cell that reads 合计 in FooterSums, here in the session's language.
    EXPECT_EQ(w->dsDetail->footerText(w->dsDetail->columnOfField(QStringLiteral("GoodsCode"))), QStringLiteral("Sum"));
}

// On an English screen the stamped names (a long approver's name), the dates and the line titles
// are read whole.
TEST_P(TfrmRootOrderTest, EnglishScreenShowsNamesDatesAndTitlesWhole)
{
    ScopedSessionLanguage english{LanguageEnglish};
    test::InsertTestDocument(conn(), QStringLiteral("TD-1"), {{QStringLiteral("A"), 1, 1}}, 1);
    // Needs no condition, as TD-1 is the one document in the table. The names are long on purpose
    // of the measurement below.
    conn().execute(QStringLiteral("UPDATE TDOrder SET Operator=?, CheckMan=?, CheckDate='2026-12-02 09:00:00'"),
                   {QStringLiteral("Warehouse Clerk Number Two"), QStringLiteral("System Administrator")});
    auto w = openWindow(QStringLiteral("TD-1"));
    // Lets the waiting layout events run first, so the widths are measured on the window as it
    // finally stands.
    QCoreApplication::processEvents();
    EXPECT_EQ(w->suidbCheckMan->text(), QStringLiteral("System Administrator"));
    const QStringList cut = test::CutTexts(*w, {QStringLiteral("suidbOperator"), QStringLiteral("suidbCheckMan")});
    EXPECT_TRUE(cut.isEmpty()) << cut.join(QLatin1Char('|')).toStdString();
}

// Tests written with TEST_P run only for the parameters given here; this gives the suite its runs
// on the database backends.
LUMORA_INSTANTIATE_BACKENDS(TfrmRootOrderTest);

} // namespace
