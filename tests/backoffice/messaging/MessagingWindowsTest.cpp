/*
 * Drives the notice, memo and message windows as an operator would, through actions, buttons and
 * keys, and reads the result from the lists, the recorded messages and the tables. The list tests
 * open their windows with openList over the dialogs registered in SetUp. A modal dialog is worked
 * from a callback, because the action that opens it returns only after the dialog has closed. For
 * the same reason an answer to a question is put into messages before the step that asks it, and
 * messages is cleared where later checks count from zero.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>

#include <memory>

#include "backoffice/messaging/MessagingLists.h"
#include "backoffice/messaging/OASend.h"
#include "framework/metadata/ConditionBuilder.h"
#include "framework/metadata/ModuleMetadata.h"
#include "framework/translation/SessionLanguage.h"
#include "framework/windows/RequestReceiver.h"
#include "masterdata/bases/EditDialogRegistry.h"
#include "platform/grid/DataGridView.h"
#include "tests/backoffice/messaging/MessagingTestSupport.h"
#include "tests/support/OnModal.h"

using namespace lumora;
using namespace lumora::messaging;

namespace {

// Replaces the whole text in one step instead of typing key by key. The focus is taken before and
// given up after, so that code acting on entering or leaving the field runs as it would for an
// operator.
void typeText(QPlainTextEdit* edit, const QString& text)
{
    edit->setFocus();
    edit->setPlainText(text);
    edit->clearFocus();
    QApplication::processEvents();
}

class MessagingWindowsTest : public test::MessagingTest {
protected:
    void SetUp() override
    {
        MessagingTest::SetUp();
        // A skip or a fatal failure in the base only leaves the base's own SetUp, and control
        // comes back here. Without this test the set-up would go on without a usable database.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The registry holds a factory and not a dialog, so an edit or add gets a new dialog made
        // for its own context and owner.
        editDialogs.registerDialog(QStringLiteral("TfrmAfficheEdit"), [](const forms::FormContext& context, QWidget* owner) {
            return new TfrmAfficheEdit(context, owner);
        });
        editDialogs.registerDialog(QStringLiteral("TfrmFZMemoryEdit"), [](const forms::FormContext& context, QWidget* owner) {
            return new TfrmFZMemoryEdit(context, owner);
        });
        lists.dialogs = &editDialogs;
    }

    template <class List>
    std::unique_ptr<List> openList(const forms::FormContext& context, const QString& pending = {})
    {
        auto list = std::make_unique<List>(context, lists);
        // The unique_ptr owns the window. If the window also deleted itself on close, the pointer
        // would be left dangling and delete it a second time.
        list->setAttribute(Qt::WA_DeleteOnClose, false);
        // The condition has to be in place before show(), because by the time openList returns the
        // list has loaded its rows and emptied strPendingQuery.
        list->strPendingQuery = pending;
        list->show();
        QApplication::processEvents();
        return list;
    }

    // The keys a list shows, in its order.
    static QStringList keys(masterdata::TfrmRootBaseInfo& list)
    {
        QStringList shown;
        // The key column is looked up by the list's own strBTableKey, which lets one helper serve
        // notices and memos.
        const int field = list.dtsBaseData.fieldIndex(list.strBTableKey);
        for (int row = 0; row < list.dtsBaseData.recordCount(); ++row)
            shown << list.dtsBaseData.valueAt(row, field).toString();
        return shown;
    }

    // lists points to this registry and the windows are given lists. Both are members of the
    // fixture, so they outlive the windows a test holds in local variables.
    masterdata::EditDialogRegistry editDialogs;
    masterdata::ListServices lists;
};

// The context carries number and name together. Both matter here, since operator 004 has the
// poster's name but not his number.
struct ListRightCase {
    const char* who;
    forms::FormContext context;
    bool allowed;
};

// The notice board's edit and delete by who opens it: the poster and an administrator go on to the
// dialog and the delete (logged once it is done), a namesake and another operator are refused with
// the poster's message and the notice stays.
TEST_P(MessagingWindowsTest, NoticeEditAndDeleteFollowThePoster)
{
    const ListRightCase cases[] = {
        {"poster", as("002", "li", "李明"), true},
        {"namesake", as("004", "li2", "李明"), false},
        {"other", as("003", "wang", "王芳"), false},
        {"administrator", as("001", "system", "系统管理员", true), true},
    };
    for (const ListRightCase& c : cases) {
        SCOPED_TRACE(c.who);
        // Each round inserts the same notice again under the same key, which works only because
        // the end of the loop empties the table.
        notice("1234000001", "002", "李明", "盘点");
        auto list = openList<TfrmAfficheInfo>(c.context);
        ASSERT_EQ(keys(*list), QStringList{QStringLiteral("1234000001")});
        EXPECT_EQ(list->edtAfficheSubject->text(), QStringLiteral("盘点")) << "the panel shows the current notice";
        messages.clear();
        if (c.allowed) {
            // That the dialog opens with the right subject is the whole check, so it is cancelled
            // and the notice stays unchanged for the delete that follows.
            test::onModal<TfrmAfficheEdit>([](TfrmAfficheEdit& dialog) {
                EXPECT_EQ(dialog.edtSubject->text(), QStringLiteral("盘点"));
                dialog.suibtCancel->click();
            }, [&] { list->bEdit->trigger(); });
            // The delete asks for confirmation, and the trigger does not return until it has its
            // answer, so the answer is prepared first.
            messages.answerYes();
            list->bDeleteOrder->trigger();
            EXPECT_TRUE(keys(*list).isEmpty());
            EXPECT_EQ(logLinesContaining(QStringLiteral("删除")).size(), 1);
        } else {
            // No dialog is awaited and no answer prepared, because the refusal must come before
            // either. The two titles are the complete list of messages, the edit's first and the
            // delete's second.
            list->bEdit->trigger();
            list->bDeleteOrder->trigger();
            EXPECT_EQ(messages.titles(), (QStringList{QStringLiteral("只有公告人本人才可以修改！"), QStringLiteral("只有公告人本人才可以删除！")}));
            EXPECT_EQ(keys(*list), QStringList{QStringLiteral("1234000001")});
            EXPECT_TRUE(logLinesContaining(QStringLiteral("删除")).isEmpty());
        }
        list->close();
        conn().execute(QStringLiteral("DELETE FROM FZAffiche"));
        // The log is emptied as well, otherwise the delete logged for the poster would be found
        // again in the rounds that expect none.
        conn().execute(QStringLiteral("DELETE FROM XTUserLog"));
    }
}

// The desktop opens a list on one row through the handed-over condition; the window uses it once
// (a refresh keeps it), the next window shows all rows again. The memo list shows only the
// operator's own memos, with their state in words.
TEST_P(MessagingWindowsTest, TheHandedOverConditionOpensTheListOnOneRowOnce)
{
    // The second notice is dated three days later, so newest first puts 1234000002 above
    // 1234000001. They have different posters, and the board shows both to operator 002.
    notice("1234000001", "001", "系统管理员", "盘点", "2026-11-02 08:30:00");
    notice("1234000002", "002", "李明", "新品", "2026-11-05 09:15:00");
    memo("1234000001", "002", "2026-11-18 09:30:00", "拜访客户");
    memo("1234000002", "002", "2026-11-06 10:00:00", "核对应收", 1);
    memo("1234000003", "004", "2026-11-20 14:00:00", "别人的");
    const forms::FormContext li = as("002", "li", "李明");

    auto one = openList<TfrmAfficheInfo>(li, metadata::cond::textCompare(QStringLiteral("AfficheNo"), metadata::Compare::Equal,
                                                                         QStringLiteral("1234000001")));
    EXPECT_EQ(keys(*one), QStringList{QStringLiteral("1234000001")});
    EXPECT_TRUE(one->strPendingQuery.isEmpty());
    // strPendingQuery is empty by now, so the refresh can only keep to the one row if the window
    // has taken the condition over for itself.
    one->RefreshList();
    EXPECT_EQ(keys(*one), QStringList{QStringLiteral("1234000001")});
    auto all = openList<TfrmAfficheInfo>(li);
    EXPECT_EQ(keys(*all), (QStringList{QStringLiteral("1234000002"), QStringLiteral("1234000001")})) << "newest first";

    auto oneMemo = openList<TfrmFZMemory>(li, metadata::cond::textCompare(QStringLiteral("FZMemoryNo"), metadata::Compare::Equal,
                                                                          QStringLiteral("1234000001")));
    EXPECT_EQ(keys(*oneMemo), QStringList{QStringLiteral("1234000001")});
    // The memo due on 6 November comes before the one due on the 18th, so the second key leads.
    // The third memo belongs to 004 and is left out.
    auto memos = openList<TfrmFZMemory>(li);
    EXPECT_EQ(keys(*memos), (QStringList{QStringLiteral("1234000002"), QStringLiteral("1234000001")})) << "his own, by due date";
    // The memo stored with flag 1 reads as done, the one with flag 0 as not done.
    EXPECT_EQ(memos->dtsBaseData.valueAt(0, memos->dtsBaseData.fieldIndex(QStringLiteral("ExcuteName"))).toString(), QStringLiteral("已执行"));
    EXPECT_EQ(memos->dtsBaseData.valueAt(1, memos->dtsBaseData.fieldIndex(QStringLiteral("ExcuteName"))).toString(), QStringLiteral("未执行"));
    EXPECT_FALSE(memos->bQuery->isVisible());

    // The delete takes the current memo; another operator's delete of his memo is refused.
    messages.answerYes();
    // The delete acts on the current record, so the list is put on its first row, 1234000002, and
    // 1234000001 must be what remains.
    memos->dtsBaseData.first();
    memos->bDeleteOrder->trigger();
    EXPECT_EQ(keys(*memos), QStringList{QStringLiteral("1234000001")});
    // The memo list shows an operator nothing of his colleagues, so this refusal cannot be reached
    // through the window and is tried on the function itself.
    EXPECT_EQ(DeleteMemo(conn(), QStringLiteral("1234000001"), QStringLiteral("004")), DeleteOutcome::Refused);
}

// A list the desktop opened on one row, asked for again as the menu asks (no condition handed
// over), shows every row of its own again; handed another row it shows that one; a list showing
// every row is only brought forward. The memo list keeps to the operator's memos throughout.
TEST_P(MessagingWindowsTest, AListAskedForAgainShowsWhatTheRequestAsks)
{
    notice("1234000001", "001", "系统管理员", "盘点", "2026-11-02 08:30:00");
    notice("1234000002", "002", "李明", "新品", "2026-11-05 09:15:00");
    memo("1234000001", "002", "2026-11-18 09:30:00", "拜访客户");
    memo("1234000002", "002", "2026-11-06 10:00:00", "核对应收", 1);
    memo("1234000003", "004", "2026-11-20 14:00:00", "别人的");
    const forms::FormContext li = as("002", "li", "李明");
    // Builds the request that asks for a single row. Its condition also serves to open the two
    // windows below, so opening and asking again use the same form of condition.
    const auto one = [](const char* key, const char* number) {
        windows::WindowRequest request;
        request.strPendingQuery = metadata::cond::textCompare(QLatin1String(key), metadata::Compare::Equal, QLatin1String(number));
        return request;
    };
    // Its strPendingQuery stays empty, and that makes it a request for all rows. The memo list is
    // handed this same request.
    windows::WindowRequest menu;
    menu.menuItem = QStringLiteral("NFZAffic");
    const QStringList allNotices{QStringLiteral("1234000002"), QStringLiteral("1234000001")};
    const QStringList hisMemos{QStringLiteral("1234000002"), QStringLiteral("1234000001")};

    const struct {
        const char* list;
        // Held through the base the two lists share, so that one loop can take either through the
        // same steps. The array owns the windows and closes them with the test.
        std::unique_ptr<TfrmMessagingList> window;
        const char* key;
        QStringList all;
    } cases[] = {
        {"notices", openList<TfrmAfficheInfo>(li, one("AfficheNo", "1234000001").strPendingQuery), "AfficheNo", allNotices},
        {"memos", openList<TfrmFZMemory>(li, one("FZMemoryNo", "1234000001").strPendingQuery), "FZMemoryNo", hisMemos},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        TfrmMessagingList& list = *c.window;
        ASSERT_EQ(keys(list), QStringList{QStringLiteral("1234000001")});
        // The steps build on each other: from one row to all, to a different row, through a
        // refresh, and back to all. The second narrowing uses another key than the opening, so a
        // list that had merely kept its first condition would fail.
        windows::HandRequestTo(&list, menu);
        EXPECT_EQ(keys(list), c.all);
        windows::HandRequestTo(&list, one(c.key, "1234000002"));
        EXPECT_EQ(keys(list), QStringList{QStringLiteral("1234000002")});
        list.RefreshList();
        EXPECT_EQ(keys(list), QStringList{QStringLiteral("1234000002")}) << "a refresh keeps the handed-over row";
        windows::HandRequestTo(&list, menu);
        EXPECT_EQ(keys(list), c.all);
        // Showing every row, the list keeps the row the operator is on.
        list.dtsBaseData.last();
        windows::HandRequestTo(&list, menu);
        // Records count from zero, so the last of two rows is record 1. A list that reloaded and
        // went back to its start would report 0.
        EXPECT_EQ(list.dtsBaseData.recNo(), c.all.size() - 1);
    }
    EXPECT_EQ(messages.count(), 0);
}

// On an English screen a notice the built-in administrator posted from a Chinese screen names him
// in English, in the list and in the notice pane; the stored name stays.
TEST_P(MessagingWindowsTest, TheAdministratorPostingANoticeIsNamedInTheScreensLanguage)
{
    notice("1234000001", "001", "系统管理员", "盘点", "2026-11-02 08:30:00");
    // Set before the list opens and in force to the end of the test; the destructor then ends it,
    // so later tests are not left on an English screen.
    ScopedSessionLanguage english(LanguageEnglish);
    auto list = openList<TfrmAfficheInfo>(as("002", "li", "李明"));
    data::DataSet& notices = list->dtsBaseData;
    ASSERT_EQ(notices.recordCount(), 1);
    // displayTextAt gives the text as shown and value the content as stored. Only the first may
    // change with the language, as the last check of this test confirms.
    EXPECT_EQ(notices.displayTextAt(0, notices.fieldIndex(QStringLiteral("AfficheMan"))), QStringLiteral("System Administrator"));
    EXPECT_EQ(list->edtAfficheMan->text(), QStringLiteral("System Administrator"));
    EXPECT_EQ(notices.value(QStringLiteral("AfficheMan")).toString(), QStringLiteral("系统管理员"));
}

// A new notice takes the server's time and its poster's name and number; an administrator's edit
// keeps them. Empty fields are refused in order; a failure that is not a duplicate shows the
// engine's reason, not the duplicate-number message.
TEST_P(MessagingWindowsTest, ANoticeKeepsItsPosterAndAFailedSaveSaysWhy)
{
    auto list = openList<TfrmAfficheInfo>(as("002", "li", "李明"));
    // Three saves in one dialog: with both fields empty only the subject is reported, with the
    // subject filled the content is, and the third goes through. The dialog must therefore survive
    // a refused save with its entries.
    test::onModal<TfrmAfficheEdit>([&](TfrmAfficheEdit& dialog) {
        dialog.suibtSave->click();
        typeInto(dialog.edtSubject, QStringLiteral("新品到货"));
        dialog.suibtSave->click();
        typeText(dialog.memContent, QStringLiteral("海川系列新品已入主仓"));
        dialog.suibtSave->click();
    }, [&] { list->bAdd->trigger(); });
    // Only the first three titles are compared, which leaves open what is said after the
    // successful save.
    EXPECT_EQ(messages.titles().mid(0, 3), (QStringList{QStringLiteral("【公告主题】不能为空"), QStringLiteral("【公告内容】不能为空"),
                                                        QStringLiteral("保存成功")}));
    QSqlQuery row = conn().exec(QStringLiteral("SELECT AfficheNo, AfficheMan, AfficheUserNo, AfficheDate, AfficheContent FROM FZAffiche"));
    ASSERT_TRUE(row.next());
    const QString key = row.value(0).toString();
    // The table was empty, so numbering starts at 1: the organisation's 1234 followed by 000001.
    EXPECT_EQ(key, QStringLiteral("1234000001"));
    EXPECT_EQ(row.value(1).toString(), QStringLiteral("李明"));
    EXPECT_EQ(row.value(2).toString(), QStringLiteral("002"));
    // Kept as the text the database returned, for comparison after the administrator's edit. The
    // exact time is the server's and cannot be known here.
    const QString posted = row.value(3).toString();
    EXPECT_FALSE(posted.isEmpty());
    EXPECT_EQ(row.value(4).toString(), QStringLiteral("海川系列新品已入主仓"));
    EXPECT_EQ(keys(*list), QStringList{key});

    // The administrator differs from the poster in name and number, so an edit that wrote its own
    // operator into the row would show in either column.
    auto adminList = openList<TfrmAfficheInfo>(as("001", "system", "系统管理员", true));
    test::onModal<TfrmAfficheEdit>([&](TfrmAfficheEdit& dialog) {
        typeInto(dialog.edtSubject, QStringLiteral("新品到货（更正）"));
        dialog.suibtSave->click();
    }, [&] { adminList->bEdit->trigger(); });
    row = conn().exec(QStringLiteral("SELECT AfficheSubject, AfficheMan, AfficheUserNo, AfficheDate FROM FZAffiche"));
    ASSERT_TRUE(row.next());
    EXPECT_EQ(row.value(0).toString(), QStringLiteral("新品到货（更正）"));
    EXPECT_EQ(row.value(1).toString(), QStringLiteral("李明"));
    EXPECT_EQ(row.value(2).toString(), QStringLiteral("002"));
    EXPECT_EQ(row.value(3).toString(), posted);
    // Lets go of the finished query. A result still open can hold a lock on FZAffiche, and the
    // renaming below would then fail or wait.
    row = QSqlQuery();

    messages.clear();
    test::onModal<TfrmAfficheEdit>([&](TfrmAfficheEdit& dialog) {
        typeInto(dialog.edtSubject, QStringLiteral("维护"));
        typeText(dialog.memContent, QStringLiteral("晚上维护"));
        // The table is taken away only after the dialog is open and filled in, so that it is the
        // save that fails, and for a reason that has nothing to do with a duplicate number.
        conn().execute(QStringLiteral("ALTER TABLE FZAffiche RENAME TO FZAfficheGone"));
        dialog.suibtSave->click();
        EXPECT_TRUE(dialog.isVisible()) << "the operator corrects and saves again";
        // The dialog still holds unsaved text, so a yes is ready in case Cancel asks about it.
        messages.answerYes();
        dialog.suibtCancel->click();
    }, [&] { list->bAdd->trigger(); });
    conn().execute(QStringLiteral("ALTER TABLE FZAfficheGone RENAME TO FZAffiche"));
    ASSERT_GE(messages.count(), 1);
    // The failed save is the first to speak; anything said while cancelling comes after it, hence
    // front() and not the last message.
    EXPECT_EQ(messages.requests().front().title, QStringLiteral("保存失败"));
    EXPECT_FALSE(messages.requests().front().detail.isEmpty());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM FZAffiche")), 1);
}

// A new memo is the operator's, written at the server's time; it needs a due time.
TEST_P(MessagingWindowsTest, ANewMemoIsTheOperatorsAndNeedsADueTime)
{
    auto list = openList<TfrmFZMemory>(as("002", "li", "李明"));
    test::onModal<TfrmFZMemoryEdit>([&](TfrmFZMemoryEdit& dialog) {
        EXPECT_FALSE(dialog.suichkContinue->isVisible());
        // The time of writing is filled in from the start, while the due time begins empty and is
        // left to the operator.
        EXPECT_TRUE(dialog.dtpMemoryDate->dateTime().isValid());
        typeText(dialog.memMemoryContent, QStringLiteral("准备月末盘点表"));
        // The content is already there, so the missing due time is the only thing that can stop
        // this save. The second click, after the date is set, then succeeds in the same dialog.
        dialog.suibtSave->click();
        dialog.dtpExcutDate->setDateTime(QDateTime(QDate(2026, 11, 27), QTime(15, 0)));
        dialog.suibtSave->click();
    }, [&] { list->bAdd->trigger(); });
    ASSERT_GE(messages.count(), 2);
    EXPECT_EQ(messages.requests()[0].title, QStringLiteral("【执行时间】不能为空"));
    EXPECT_EQ(messages.requests()[1].title, QStringLiteral("保存成功"));
    QSqlQuery row = conn().exec(QStringLiteral("SELECT UserNo, MemoryDate, ExcutDate, MemoryContent, ExcuteFlag FROM FZMemory"));
    ASSERT_TRUE(row.next());
    EXPECT_EQ(row.value(0).toString(), QStringLiteral("002"));
    EXPECT_FALSE(row.value(1).toString().isEmpty());
    // Only the date is compared, which holds however the backend writes the time behind it.
    EXPECT_TRUE(row.value(2).toString().startsWith(QStringLiteral("2026-11-27")));
    EXPECT_EQ(row.value(3).toString(), QStringLiteral("准备月末盘点表"));
    EXPECT_EQ(row.value(4).toInt(), 0);
    EXPECT_EQ(keys(*list).size(), 1);
}

// A due time typed into the empty edit is saved as typed, in any of the usual forms of a date.
TEST_P(MessagingWindowsTest, ATypedDueTimeIsSaved)
{
    auto list = openList<TfrmFZMemory>(as("002", "li", "李明"));
    test::onModal<TfrmFZMemoryEdit>([&](TfrmFZMemoryEdit& dialog) {
        typeText(dialog.memMemoryContent, QStringLiteral("准备月末盘点表"));
        dialog.dtpExcutDate->setFocus();
        // click() does not move the focus, so the edit has not been left when the save runs, and
        // the typed text must still reach the row. Typed with slashes, it is read back with
        // dashes; the first 16 characters reach to the minute.
        QTest::keyClicks(dialog.dtpExcutDate, QStringLiteral("2026/11/27 15:00"));
        dialog.suibtSave->click();
    }, [&] { list->bAdd->trigger(); });
    EXPECT_EQ(messages.titles(), QStringList{QStringLiteral("保存成功")});
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT ExcutDate FROM FZMemory")).toString().left(16), QStringLiteral("2026-11-27 15:00"));
}

// A due time its edit cannot read stops the save of a new memo and of an edited one, by F5 and by
// the save button: the message, the dialog open on the date, nothing stored, the memo keeping its
// time; a date then typed right is saved.
TEST_P(MessagingWindowsTest, AnUnreadableDueTimeStopsTheSave)
{
    // This memo is the one the edit cases open. It also gives the count to hold to: it stays 1 if
    // the new memo is not stored.
    memo("1234000001", "002", "2026-11-20 10:00:00", "盘点");
    auto list = openList<TfrmFZMemory>(as("002", "li", "李明"));
    const struct {
        const char* name;
        QAction* action;
        bool button;
    } cases[] = {
        {"new, F5", list->bAdd, false},
        {"edited, F5", list->bEdit, false},
        {"edited, the save button", list->bEdit, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        bool stayed = false;
        bool onTheDate = false;
        // The callback only notes what it sees, because the dialog is out of reach once driveModal
        // returns. The returned flag tells whether the dialog appeared at all; without it, the
        // checks below would judge values nobody had set.
        const bool seen = test::driveModal<TfrmFZMemoryEdit>([&] { c.action->trigger(); }, [&](TfrmFZMemoryEdit& dialog) {
            // Filled in for the new memo and the edited one alike, so the date alone can stop the
            // save. For the edited memo it also shows that the new content was not written without
            // the date.
            typeText(dialog.memMemoryContent, QStringLiteral("准备月末盘点表"));
            dialog.dtpExcutDate->setFocus();
            // An edited memo already shows a date. Selecting it makes the typed letters replace
            // it, where they would otherwise land inside the old text.
            dialog.dtpExcutDate->selectAll();
            QTest::keyClicks(dialog.dtpExcutDate, QStringLiteral("zz"));
            // F5 arrives while the edit has the focus, whereas a mouse click may first move it to
            // the button. Either way the operator must end up back on the date.
            if (c.button)
                QTest::mouseClick(dialog.suibtSave, Qt::LeftButton);
            else
                QTest::keyClick(dialog.dtpExcutDate, Qt::Key_F5);
            stayed = dialog.isVisible();
            onTheDate = dialog.focusWidget() == dialog.dtpExcutDate;
        });
        ASSERT_TRUE(seen);
        // Exactly one message, quoting what was typed. Leaving the edit and saving must not both
        // complain about the same text.
        EXPECT_EQ(messages.titles(), QStringList{QStringLiteral("日期格式不正确：zz")});
        EXPECT_TRUE(stayed);
        EXPECT_TRUE(onTheDate);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM FZMemory")), 1);
        EXPECT_EQ(conn().scalar(QStringLiteral("SELECT ExcutDate FROM FZMemory")).toString(), QStringLiteral("2026-11-20 10:00:00"));
        EXPECT_EQ(conn().scalar(QStringLiteral("SELECT MemoryContent FROM FZMemory")).toString(), QStringLiteral("盘点"));
    }

    messages.clear();
    // The memo that was refused twice is opened once more, which shows that the failed saves left
    // nothing behind that blocks a right one. The success message also proves that the dialog ran,
    // so the returned flag is not needed.
    test::driveModal<TfrmFZMemoryEdit>([&] { list->bEdit->trigger(); }, [&](TfrmFZMemoryEdit& dialog) {
        dialog.dtpExcutDate->setFocus();
        dialog.dtpExcutDate->selectAll();
        QTest::keyClicks(dialog.dtpExcutDate, QStringLiteral("2026/11/27 15:00"));
        QTest::keyClick(dialog.dtpExcutDate, Qt::Key_F5);
    });
    EXPECT_EQ(messages.titles(), QStringList{QStringLiteral("保存成功")});
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT ExcutDate FROM FZMemory")).toString(), QStringLiteral("2026-11-27 15:00:00"));
}

// The sender keeps two record sets, dtsUser for the operators still to choose from and dtsReceive
// for the chosen ones. A move takes an operator out of one and puts him into the other, so the
// tests follow both by user code.
class OASendTest : public test::MessagingTest {
protected:
    static QStringList codes(data::DataSet& rows)
    {
        QStringList shown;
        const int field = rows.fieldIndex(QStringLiteral("UserCode"));
        for (int row = 0; row < rows.recordCount(); ++row)
            shown << rows.valueAt(row, field).toString();
        return shown;
    }
    static void doubleClick(grid::DataGridView* grid, int row)
    {
        // Mouse events of an item view go to its viewport, and visualRect gives the cell in
        // viewport coordinates. The single click comes first because the view accepts a double
        // click only on the cell that was pressed before it.
        const QModelIndex cell = grid->model()->index(row, 0);
        grid->setCurrentIndex(cell);
        const QPoint at = grid->visualRect(cell).center();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
        QApplication::processEvents();
    }
};

// The operators move between the lists by the buttons and by double clicks, stopped operators
// among them; Ctrl+Enter in the content sends to every recipient, then the window starts over.
TEST_P(OASendTest, OperatorsMoveBetweenTheListsAndCtrlEnterSends)
{
    conn().execute(QStringLiteral("INSERT INTO JBUser (UserNo, UserCode, UserName, StopFlag, SystemFlag) VALUES ('005', 'zhao', ?, 0, 0)"),
                   {QStringLiteral("赵六")});
    TfrmOASend sender(as("002", "li", "李明"));
    sender.show();
    QApplication::processEvents();
    // Sorted by user code, not by number: system is 001 but stands third. The stopped operator
    // wang and the sender li are in the list as well.
    const QStringList everyone{QStringLiteral("li"), QStringLiteral("li2"), QStringLiteral("system"), QStringLiteral("wang"), QStringLiteral("zhao")};
    EXPECT_EQ(codes(sender.dtsUser), everyone);
    EXPECT_EQ(sender.dbgUser->model()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("操作员编号"));

    sender.btnAddAll->click();
    EXPECT_EQ(codes(sender.dtsReceive), everyone);
    EXPECT_TRUE(codes(sender.dtsUser).isEmpty());
    sender.btnRemoveAll->click();
    EXPECT_TRUE(codes(sender.dtsReceive).isEmpty());
    EXPECT_EQ(codes(sender.dtsUser).size(), 5);

    // Every move shortens the list and shifts the rows behind it, so the position is looked up
    // afresh by code before each step.
    sender.dtsUser.setRecNo(static_cast<int>(codes(sender.dtsUser).indexOf(QStringLiteral("wang"))));
    sender.btnAdd->click();
    doubleClick(sender.dbgUser, static_cast<int>(codes(sender.dtsUser).indexOf(QStringLiteral("li2"))));
    sender.dtsUser.setRecNo(static_cast<int>(codes(sender.dtsUser).indexOf(QStringLiteral("zhao"))));
    sender.btnAdd->click();
    sender.dtsUser.setRecNo(static_cast<int>(codes(sender.dtsUser).indexOf(QStringLiteral("system"))));
    sender.btnAdd->click();
    // Recipients stay in the order in which they were added and are not sorted by code.
    EXPECT_EQ(codes(sender.dtsReceive), (QStringList{QStringLiteral("wang"), QStringLiteral("li2"), QStringLiteral("zhao"), QStringLiteral("system")}));
    // Record 3, counted from zero, is system, and it goes back by the double click. Record 2 is
    // then zhao, which the button removes, so wang and li2 remain.
    doubleClick(sender.dbgReceive, 3);
    sender.dtsReceive.setRecNo(2);
    sender.btnRemove->click();
    EXPECT_EQ(codes(sender.dtsReceive), (QStringList{QStringLiteral("wang"), QStringLiteral("li2")}));
    EXPECT_EQ(codes(sender.dtsUser).size(), 3);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM JBUser")), 5) << "moving changes no operator";

    // Without content, then without recipients, nothing is sent.
    QTest::keyClick(sender.EdtMsg, Qt::Key_Return, Qt::ControlModifier);
    sender.btnRemoveAll->click();
    typeText(sender.EdtMsg, QStringLiteral("明天九点盘点"));
    sender.btnSend->click();
    EXPECT_EQ(messages.titles(), (QStringList{QStringLiteral("【发送内容】不能为空"), QStringLiteral("【信息接收员】不能为空")}));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM FZOAInfo")), 0);

    messages.clear();
    for (const char* code : {"wang", "li2", "system"}) {
        sender.dtsUser.setRecNo(static_cast<int>(codes(sender.dtsUser).indexOf(QLatin1String(code))));
        sender.btnAdd->click();
    }
    sender.edtSubject->setText(QStringLiteral("盘点"));
    sender.EdtMsg->setFocus();
    // The content is still the text typed before the refused send, which shows that a refusal does
    // not clear it.
    QTest::keyClick(sender.EdtMsg, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(messages.titles(), QStringList{QStringLiteral("【OA】发送成功!")});
    QSqlQuery rows = conn().exec(QStringLiteral("SELECT ReceiveOperaterID, SendOperaterID, SendMsg, Flag FROM FZOAInfo ORDER BY ReceiveOperaterID"));
    QStringList written;
    while (rows.next()) {
        written << rows.value(0).toString();
        EXPECT_EQ(rows.value(1).toString(), QStringLiteral("002"));
        EXPECT_EQ(rows.value(2).toString(), QStringLiteral("明天九点盘点"));
        EXPECT_EQ(rows.value(3).toInt(), 0);
    }
    // Ordered by number, the three chosen are system 001, wang 003 and li2 004. zhao, added and
    // removed earlier, gets nothing.
    EXPECT_EQ(written, (QStringList{QStringLiteral("001"), QStringLiteral("003"), QStringLiteral("004")}));
    // After a successful send the recipients are back among the operators, in the order the list
    // had at the start.
    EXPECT_EQ(codes(sender.dtsUser), everyone);
    EXPECT_TRUE(codes(sender.dtsReceive).isEmpty());
    EXPECT_TRUE(sender.edtSubject->text().isEmpty());
    EXPECT_TRUE(sender.EdtMsg->toPlainText().isEmpty());
    EXPECT_TRUE(sender.isVisible()) << "the window stays for the next message";
}

// On an English screen the built-in administrator is named in English among the operators and
// among the chosen recipients.
TEST_P(OASendTest, TheAdministratorIsNamedInTheScreensLanguageInBothLists)
{
    ScopedSessionLanguage english(LanguageEnglish);
    TfrmOASend sender(as("002", "li", "李明"));
    sender.show();
    QApplication::processEvents();
    // Looked up by code, since the name is just what changes with the language.
    const int at = static_cast<int>(codes(sender.dtsUser).indexOf(QStringLiteral("system")));
    ASSERT_GE(at, 0);
    EXPECT_EQ(sender.dtsUser.displayTextAt(at, sender.dtsUser.fieldIndex(QStringLiteral("UserName"))), QStringLiteral("System Administrator"));
    sender.dtsUser.setRecNo(at);
    sender.btnAdd->click();
    ASSERT_EQ(codes(sender.dtsReceive), QStringList{QStringLiteral("system")});
    // The chosen recipients are a record set of their own, so the name has to be translated there
    // too and not only in the list it came from.
    EXPECT_EQ(sender.dtsReceive.displayTextAt(0, sender.dtsReceive.fieldIndex(QStringLiteral("UserName"))), QStringLiteral("System Administrator"));
}

// A send that fails on its third recipient writes nothing, shows its error once and leaves the
// recipients, subject and content as they were for another try.
TEST_P(OASendTest, AFailedSendShowsItsErrorOnceAndKeepsEverything)
{
    // Must run before the send: it puts one message of this subject to 004 into the table, and
    // that is the single row counted at the end.
    failNextSendTo("004", "盘点");
    TfrmOASend sender(as("001", "system", "系统管理员", true));
    sender.show();
    QApplication::processEvents();
    sender.btnAddAll->click();
    // Adding all brings in the administrator, who is the sender here. Taking him out leaves three
    // recipients, with li2, the 004 whose row will fail, among them.
    sender.dtsReceive.setRecNo(static_cast<int>(codes(sender.dtsReceive).indexOf(QStringLiteral("system"))));
    sender.btnRemove->click();
    ASSERT_EQ(codes(sender.dtsReceive), (QStringList{QStringLiteral("li"), QStringLiteral("li2"), QStringLiteral("wang")}));
    sender.edtSubject->setText(QStringLiteral("盘点"));
    typeText(sender.EdtMsg, QStringLiteral("明天九点盘点"));
    sender.btnSend->click();
    // Stops the test if nothing was said, since last() below needs a message to look at. A second
    // message for the same failure would also break the count.
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.last().kind, ui::MessageError);
    EXPECT_EQ(messages.last().title, QStringLiteral("发送失败！"));
    EXPECT_FALSE(messages.last().detail.isEmpty());
    EXPECT_EQ(messagesWith("盘点"), 1) << "only the row that was there before";
    // Recipients, subject and content are cleared only by a send that succeeded; here all three
    // must still be there to press send again.
    EXPECT_EQ(codes(sender.dtsReceive).size(), 3);
    EXPECT_EQ(sender.edtSubject->text(), QStringLiteral("盘点"));
    EXPECT_EQ(sender.EdtMsg->toPlainText(), QStringLiteral("明天九点盘点"));
}

// Each fixture needs its own line, because a parameterised suite that is not instantiated runs
// none of its tests.
LUMORA_INSTANTIATE_BACKENDS(MessagingWindowsTest);
LUMORA_INSTANTIATE_BACKENDS(OASendTest);

} // namespace
