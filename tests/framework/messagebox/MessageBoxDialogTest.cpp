/*
 * Checks the message dialog and the service that runs it. Most tests fill a dialog, show it
 * without blocking, send it mouse or key events and read its result, layout or captions directly.
 * The service tests block in a modal dialog instead, so the answer is queued before the call and
 * delivered by the dialog's own event loop. Countdown tests wait for the dialog's timer while
 * events keep being processed.
 */
#include "framework/messagebox/MessageBox.h"
#include "framework/messagebox/MessageBoxDialog.h"
#include "framework/translation/SessionLanguage.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using namespace lumora;

// A dialog filled as the helpers fill it, shown without blocking.
std::unique_ptr<TfrmMessageBoxDialog> showDialog(int kind, const QString& title = QStringLiteral("标题"),
                                                 const QString& detail = {}, int countdown = 0, bool remember = false)
{
    auto dialog = std::make_unique<TfrmMessageBoxDialog>();
    // Everything is set before show(), because the tests read layout, focus and timer state as
    // soon as this function returns.
    dialog->DialogType = kind;
    dialog->SecondsCountdown = countdown;
    dialog->setTitle(title);
    dialog->setDetail(detail);
    dialog->setRememberVisible(remember);
    dialog->show();
    return dialog;
}

// One action on an open dialog, with the expected intReturn and whether the dialog should be gone
// afterwards.
struct KeyCase {
    const char* name;
    int kind;
    std::function<void(TfrmMessageBoxDialog&)> act;
    int result;
    bool closed;
};

// GoogleTest finds this overload by argument type and prints the case name in failures; otherwise
// it would dump the bytes of the struct.
void PrintTo(const KeyCase& c, std::ostream* os)
{
    *os << c.name;
}

class MessageBoxDialogAnswer : public ::testing::TestWithParam<KeyCase> {};

TEST_P(MessageBoxDialogAnswer, ResultAndClosing)
{
    auto dialog = showDialog(GetParam().kind);
    GetParam().act(*dialog);
    EXPECT_EQ(dialog->intReturn, GetParam().result);
    EXPECT_EQ(!dialog->isVisible(), GetParam().closed);
}

void key(TfrmMessageBoxDialog& d, Qt::Key k)
{
    // Keys go to the widget with the focus, as they would from a keyboard. The dialog itself is
    // the fallback when the application has no focus widget.
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &d;
    QTest::keyClick(target, k);
}

// 6 is Yes and 7 is No, and the kinds with a single button also end with 7. QuestionOtherKey shows
// that 7 is already in place while the dialog is still open. Space means Yes even with the focus
// on the No button, so the dialog must handle the key before the button does. The case names
// become test names and must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Keys, MessageBoxDialogAnswer,
    ::testing::Values(
        KeyCase{"QuestionYes", 1, [](auto& d) { QTest::mouseClick(d.btnYes, Qt::LeftButton); }, 6, true},
        KeyCase{"QuestionNo", 1, [](auto& d) { QTest::mouseClick(d.btnNo, Qt::LeftButton); }, 7, true},
        KeyCase{"QuestionEnter", 1, [](auto& d) { key(d, Qt::Key_Return); }, 6, true},
        KeyCase{"QuestionKeypadEnter", 1, [](auto& d) { key(d, Qt::Key_Enter); }, 6, true},
        KeyCase{"QuestionSpace", 1, [](auto& d) { key(d, Qt::Key_Space); }, 6, true},
        KeyCase{"QuestionEsc", 1, [](auto& d) { key(d, Qt::Key_Escape); }, 7, true},
        KeyCase{"QuestionCloseBox", 1, [](auto& d) { d.close(); }, 7, true},
        KeyCase{"QuestionSpaceOnNoButton", 1, [](auto& d) { d.btnNo->setFocus(); QTest::keyClick(d.btnNo, Qt::Key_Space); }, 6, true},
        KeyCase{"QuestionOtherKey", 1, [](auto& d) { key(d, Qt::Key_A); }, 7, false},
        KeyCase{"InfoEnter", 0, [](auto& d) { key(d, Qt::Key_Return); }, 7, true},
        KeyCase{"InfoOk", 0, [](auto& d) { QTest::mouseClick(d.btnOK, Qt::LeftButton); }, 7, true},
        KeyCase{"ErrorSpace", 3, [](auto& d) { key(d, Qt::Key_Space); }, 7, true},
        KeyCase{"WarningEsc", 2, [](auto& d) { key(d, Qt::Key_Escape); }, 7, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MessageBoxDialog, ButtonsIconsAndFocusFollowTheKind)
{
    for (int kind = 0; kind <= 3; ++kind) {
        auto d = showDialog(kind);
        const bool question = kind == 1;
        EXPECT_EQ(d->btnOK->isVisible(), !question) << kind;
        EXPECT_EQ(d->btnYes->isVisible(), question) << kind;
        EXPECT_EQ(d->btnNo->isVisible(), question) << kind;
        EXPECT_EQ(d->imgRemind->isVisible(), kind == 0);
        EXPECT_EQ(d->imgAsk->isVisible(), kind == 1);
        EXPECT_EQ(d->imgAlarm->isVisible(), kind == 2);
        EXPECT_EQ(d->imgErr->isVisible(), kind == 3);
        // The icon position is checked for every kind, including those where this icon is hidden.
        EXPECT_EQ(d->imgAsk->y(), d->lblTitle->y() - 8);
        EXPECT_EQ(d->imgAsk->x(), 8);
        // The focused button is Yes for a question and OK otherwise.
        EXPECT_EQ(d->focusWidget(), question ? d->btnYes : d->btnOK);
    }
}

TEST(MessageBoxDialog, HeightRule)
{
    auto plain = showDialog(0);
    const int lineHeight = plain->lblTitle->height();
    // The fixed panel height applies only while the title plus 32 stays below 100. With a taller
    // font the checks that follow would test the other branch.
    ASSERT_LT(lineHeight + 32, 100);
    EXPECT_EQ(plain->pnlTop->height(), 100);
    // A short title is centred in the panel.
    EXPECT_EQ(plain->lblTitle->y(), (100 - lineHeight) / 2);
    // Panel, gap and button area add up to 173 when neither the detail nor the remember box is
    // shown.
    EXPECT_EQ(plain->height(), 100 + 23 + 50);
    EXPECT_EQ(plain->width(), 394);
    EXPECT_FALSE(plain->txtMessage->isVisible());
    EXPECT_FALSE(plain->pnlSetting->isVisible());

    auto detailed = showDialog(0, QStringLiteral("标题"), QStringLiteral("violates unique constraint"));
    EXPECT_TRUE(detailed->txtMessage->isVisible());
    EXPECT_EQ(detailed->height() - plain->height(), 120);

    auto remembering = showDialog(1, QStringLiteral("标题"), {}, 0, true);
    EXPECT_TRUE(remembering->pnlSetting->isVisible());
    // The compared dialogs also differ in kind, so a difference of exactly 25 shows that a
    // question adds no height of its own.
    EXPECT_EQ(remembering->height() - plain->height(), 25);

    auto longTitle = showDialog(0, QString(200, QChar(u'长')));
    const int wrapped = longTitle->lblTitle->height();
    ASSERT_GT(wrapped + 32, 100) << "the title must wrap past the panel";
    // Past the limit the panel grows with the title and keeps 16 above and 16 below it, which is
    // the 32 in the sum.
    EXPECT_EQ(longTitle->pnlTop->height(), wrapped + 32);
    EXPECT_EQ(longTitle->lblTitle->y(), 16);
    EXPECT_EQ(longTitle->height(), wrapped + 32 + 23 + 50);
    EXPECT_EQ(longTitle->lblTitle->width(), 300);
}

TEST(MessageBoxDialog, CountdownPressesOkAndShowsTheSecondsLeft)
{
    for (int language : {LanguageChinese, LanguageEnglish}) {
        ScopedSessionLanguage session(language);
        auto d = showDialog(0, QStringLiteral("保存成功"), {}, 1);
        EXPECT_TRUE(d->Timer1->isActive());
        // The macro keeps processing events while it waits, which lets the one-second countdown
        // run; 3000 ms is the limit, not the expected time.
        QTRY_VERIFY_WITH_TIMEOUT(!d->isVisible(), 3000);
        // The caption keeps the last step of the countdown after closing, so it can still be read
        // from the hidden dialog.
        EXPECT_EQ(d->btnOK->text(), language == LanguageChinese ? QStringLiteral("确定 (0s)") : QStringLiteral("OK (0s)"));
        EXPECT_EQ(d->intReturn, 7);
        EXPECT_FALSE(d->Timer1->isActive());
    }
}

TEST(MessageBoxDialog, CountdownOnAQuestionStopsAndWaitsForTheAnswer)
{
    auto d = showDialog(1, QStringLiteral("继续?"), {}, 1);
    QTRY_VERIFY_WITH_TIMEOUT(!d->Timer1->isActive(), 3000);
    // The timer has stopped by now; the short wait gives a delayed close the chance to show itself
    // before visibility is checked.
    QTest::qWait(50);
    EXPECT_TRUE(d->isVisible());
    QTest::mouseClick(d->btnYes, Qt::LeftButton);
    EXPECT_EQ(d->intReturn, 6);
}

TEST(MessageBoxDialog, EnglishButtonsWhileTitleAndDetailStayAsPassed)
{
    ScopedSessionLanguage english(LanguageEnglish);
    // The title is the same word as the Chinese OK caption. If the dialog translated its title
    // along with its buttons, it would turn into OK here.
    auto d = showDialog(1, QStringLiteral("确定"), QStringLiteral("提示"), 0, true);
    EXPECT_EQ(d->btnYes->text(), QStringLiteral("Yes"));
    EXPECT_EQ(d->btnNo->text(), QStringLiteral("No"));
    EXPECT_EQ(d->btnOK->text(), QStringLiteral("OK"));
    EXPECT_EQ(d->suiCheckBoxNoNote->text(), QStringLiteral("Remember this selection"));
    EXPECT_EQ(d->lblTitle->text(), QStringLiteral("确定"));
    EXPECT_EQ(d->txtMessage->toPlainText(), QStringLiteral("提示"));
    EXPECT_EQ(d->strbtnOKCaption, QStringLiteral("OK"));
}

TEST(MessageBoxDialog, DoubleClickSelectsTheWholeDetail)
{
    auto d = showDialog(3, QStringLiteral("保存失败"), QStringLiteral("duplicate key value"));
    // The event goes to the viewport, since that is the widget that receives the mouse in a text
    // edit. By default a double click selects one word, so the three-word detail tells the two
    // behaviours apart.
    QTest::mouseDClick(d->txtMessage->viewport(), Qt::LeftButton);
    EXPECT_EQ(d->txtMessage->textCursor().selectedText(), QStringLiteral("duplicate key value"));
    EXPECT_EQ(d->focusWidget(), d->txtMessage);
}

// Answers the modal dialog the service opens, once it is up.
void answerModal(std::function<void(TfrmMessageBoxDialog&)> act)
{
    // The call queues the answer and returns, so it must come before the blocking show(). The
    // action is copied into the timer's function because the parameter is gone by the time it
    // runs.
    QTimer::singleShot(0, [act] {
        QTRY_VERIFY(qobject_cast<TfrmMessageBoxDialog*>(QApplication::activeModalWidget()) != nullptr);
        act(*qobject_cast<TfrmMessageBoxDialog*>(QApplication::activeModalWidget()));
    });
}

TEST(DialogMessageService, RunsTheModalDialogAndReportsTheAnswer)
{
    DialogMessageService service;
    ui::MessageRequest question;
    question.kind = ui::MessageQuestion;
    question.caption = QStringLiteral("询问");
    question.title = QStringLiteral("是否需要自动添加？");
    question.detail = QStringLiteral("【0001】不存在");
    question.showRemember = true;

    QString caption, detail;
    // Capturing by reference works because show() below does not return until the dialog has been
    // answered, so the local variables are still alive.
    answerModal([&](TfrmMessageBoxDialog& d) {
        caption = d.windowTitle();
        detail = d.txtMessage->toPlainText();
        // The box has to be ticked before Return, which closes the dialog and fixes the answer.
        d.suiCheckBoxNoNote->setChecked(true);
        QTest::keyClick(&d, Qt::Key_Return);
    });
    const ui::MessageAnswer answer = service.show(question);
    EXPECT_EQ(answer.result, 6);
    EXPECT_TRUE(answer.rememberTicked);
    EXPECT_EQ(caption, QStringLiteral("询问"));
    EXPECT_EQ(detail, QStringLiteral("【0001】不存在"));

    // The same service and request are used again; the earlier Yes must not carry over into this
    // answer.
    answerModal([](TfrmMessageBoxDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); });
    EXPECT_EQ(service.show(question).result, 7);
}

TEST(DialogMessageService, ShowInfoBriefClosesItself)
{
    ScopedSessionLanguage chinese(LanguageChinese);
    QElapsedTimer timer;
    timer.start();
    ShowInfoBrief(QStringLiteral("保存成功")); // the dialog service is the default
    // The call blocks for a countdown of about one second, and the lower bound leaves some room
    // for timer inaccuracy. The upper bound shows that the dialog closes without anyone answering
    // it.
    EXPECT_GE(timer.elapsed(), 900);
    EXPECT_LT(timer.elapsed(), 5000);
}

} // namespace
