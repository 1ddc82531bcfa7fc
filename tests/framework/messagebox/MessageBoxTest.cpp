/*
 * Runs the message helpers against a scripted message service that records each request and
 * returns the answers queued beforehand. A test queues its answers, installs the service through
 * ScopedMessageService, calls a helper and then compares the recorded request with what the caller
 * passed in. The scoped object has to be alive while the helper runs, because that is what routes
 * the call to the script. Answers are plain numbers throughout: 6 is yes and 7 is no.
 */
#include "framework/messagebox/MessageBox.h"
#include "framework/translation/SessionLanguage.h"
#include "platform/ui/ScriptedMessageService.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace lumora;
using ui::MessageRequest;

struct HelperCase {
    const char* name;
    std::function<int()> call; // returns the helper's result, 7 for those without one
    int kind;
    const char* chineseCaption;
    const char* englishCaption;
    int countdown;
};

void PrintTo(const HelperCase& c, std::ostream* os)
{
    *os << c.name;
}

class MessageHelperTest : public ::testing::TestWithParam<HelperCase> {};

TEST_P(MessageHelperTest, TranslatesOnlyTheCaption)
{
    // Each pass gets a fresh service, so the count of exactly one request holds for each language
    // separately.
    for (int language : {LanguageChinese, LanguageEnglish}) {
        ScopedSessionLanguage session(language);
        ui::ScriptedMessageService messages;
        messages.answerYes();
        ScopedMessageService scoped(messages);
        const int result = GetParam().call();
        ASSERT_EQ(messages.count(), 1);
        const MessageRequest& r = messages.last();
        EXPECT_EQ(r.kind, GetParam().kind);
        EXPECT_EQ(r.caption, QString::fromUtf8(language == LanguageChinese ? GetParam().chineseCaption : GetParam().englishCaption));
        EXPECT_EQ(r.title, QStringLiteral("保存成功")) << "the caller translates the title";
        EXPECT_EQ(r.detail, QStringLiteral("错误"));
        EXPECT_EQ(r.countdownSeconds, GetParam().countdown);
        EXPECT_FALSE(r.showRemember);
        // Only the question kind reports the scripted yes as 6. The other lambdas discard nothing
        // and return a fixed 7, so the queued yes must not show up there.
        EXPECT_EQ(result, GetParam().kind == ui::MessageQuestion ? 6 : 7);
    }
}

// Both texts have an English translation in use elsewhere: the detail is also the error caption. A
// helper that translated more than the caption would therefore change them in the English pass and
// fail.
const QString kTitle = QStringLiteral("保存成功");
const QString kDetail = QStringLiteral("错误");

// AskYesNo and ShortForm show the same Chinese caption, but only AskYesNo turns it into "Ask".
// ShowMessageDialog takes its caption from the caller and passes it on as it is, hence 询问 in both
// columns.
INSTANTIATE_TEST_SUITE_P(
    Helpers, MessageHelperTest,
    ::testing::Values(
        HelperCase{"ShowInfo", [] { ShowInfo(kTitle, kDetail); return 7; }, 0, "提示", "Hint", 0},
        HelperCase{"ShowInfoBrief", [] { ShowInfoBrief(kTitle, kDetail); return 7; }, 0, "提示", "Hint", 1},
        HelperCase{"ShowWarning", [] { ShowWarning(kTitle, kDetail); return 7; }, 2, "警告", "Warning", 0},
        HelperCase{"ShowError", [] { ShowError(kTitle, kDetail); return 7; }, 3, "错误", "Error", 0},
        HelperCase{"AskYesNo", [] { return AskYesNo(kTitle, kDetail); }, 1, "询问", "Ask", 0},
        HelperCase{"ShortForm", [] { return ShowMessageDialog(1, QStringLiteral("询问"), kTitle, kDetail); }, 1, "询问", "询问", 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AskYesNoRemember, LoopReusesTheLastAnswerOnceRemembered)
{
    ui::ScriptedMessageService messages;
    messages.answerNo().answerYes(true);
    ScopedMessageService scoped(messages);

    bool ask = true;
    int answer = 7;
    QStringList added;
    // A is answered no (7), so it is not added and ask stays true. B is answered yes with the box
    // ticked, which gives 6 and sets ask to false. C and D skip the call and reuse the 6, so four
    // codes cause two requests.
    for (const QString code : {"A", "B", "C", "D"}) {
        if (ask)
            answer = AskYesNoRemember(code, ask);
        if (answer != 7)
            added << code;
    }
    EXPECT_EQ(added, (QStringList{"B", "C", "D"}));
    EXPECT_FALSE(ask);
    ASSERT_EQ(messages.count(), 2);
    EXPECT_TRUE(messages.requests()[0].showRemember);
    EXPECT_EQ(messages.requests()[1].caption, QStringLiteral("询问"));
}

TEST(AskYesNoRemember, FlagFalseHidesTheBoxAndUntickedKeepsItTrue)
{
    ui::ScriptedMessageService messages;
    messages.answerYes(true).answerNo(false);
    ScopedMessageService scoped(messages);
    // The flag works both ways: on entry it decides whether the box is offered, on return it says
    // whether to ask again.
    bool ask = false;
    EXPECT_EQ(AskYesNoRemember(QStringLiteral("q"), ask), 6);
    EXPECT_FALSE(messages.last().showRemember);
    EXPECT_FALSE(ask);
    ask = true;
    EXPECT_EQ(AskYesNoRemember(QStringLiteral("q"), ask), 7);
    EXPECT_TRUE(ask);
}

TEST(ShowMessageDialog, LongFormPassesCountdownAndRemember)
{
    ui::ScriptedMessageService messages;
    messages.answer(7, true);
    ScopedMessageService scoped(messages);
    // True goes in to offer the box and false comes back because the scripted answer ticks it,
    // even though that answer is no.
    bool remember = true;
    EXPECT_EQ(ShowMessageDialog(0, QStringLiteral("c"), QStringLiteral("t"), 5, remember, QStringLiteral("d")), 7);
    EXPECT_EQ(messages.last().countdownSeconds, 5);
    EXPECT_TRUE(messages.last().showRemember);
    EXPECT_FALSE(remember);
}

TEST(ScopedMessageService, RestoresThePreviousService)
{
    // Both services are declared before the scopes that install them, so they outlive them when
    // the test unwinds.
    ui::ScriptedMessageService outer, inner;
    ScopedMessageService a(outer);
    {
        ScopedMessageService b(inner);
        ShowInfo(QStringLiteral("inner"));
    }
    ShowInfo(QStringLiteral("outer"));
    EXPECT_EQ(inner.titles(), QStringList{"inner"});
    EXPECT_EQ(outer.titles(), QStringList{"outer"});
}

} // namespace
