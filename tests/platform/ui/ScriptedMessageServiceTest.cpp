#include "platform/ui/ScriptedMessageService.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using namespace lumora::ui;

MessageRequest request(int kind, const QString& title, bool remember = false)
{
    MessageRequest r;
    r.kind = kind;
    r.title = title;
    r.showRemember = remember;
    return r;
}

TEST(ScriptedMessageService, AnswersQuestionsInOrderAndRecordsEveryMessage)
{
    ScriptedMessageService service;
    service.answerYes().answerNo();
    // Information and errors leave the queue alone and return No, so the two queued answers go to
    // "first" and "second".
    EXPECT_EQ(service.show(request(MessageInformation, "saved")).result, MessageResultNo);
    EXPECT_EQ(service.show(request(MessageQuestion, "first")).result, MessageResultYes);
    EXPECT_EQ(service.show(request(MessageError, "failed")).result, MessageResultNo);
    EXPECT_EQ(service.show(request(MessageQuestion, "second")).result, MessageResultNo);
    EXPECT_EQ(service.titles(), (QStringList{"saved", "first", "failed", "second"}));
    EXPECT_EQ(service.last().kind, MessageQuestion);
    EXPECT_EQ(service.pendingAnswers(), 0);
}

TEST(ScriptedMessageService, UnexpectedQuestionThrows)
{
    ScriptedMessageService service;
    EXPECT_THROW(service.show(request(MessageQuestion, "delete?")), std::logic_error);
    // A plain message with a remember box also counts as needing an answer. With nothing queued it
    // throws, yet both refused messages are still counted.
    EXPECT_THROW(service.show(request(MessageInformation, "remember?", true)), std::logic_error);
    EXPECT_EQ(service.count(), 2);
}

TEST(ScriptedMessageService, TickedRememberOnlyWhenTheBoxWasShown)
{
    ScriptedMessageService service;
    // Both answers ask for the tick, but the first question shows no box, so its tick is ignored.
    service.answerYes(true).answerYes(true);
    EXPECT_FALSE(service.show(request(MessageQuestion, "no box")).rememberTicked);
    EXPECT_TRUE(service.show(request(MessageQuestion, "box", true)).rememberTicked);
}

} // namespace
