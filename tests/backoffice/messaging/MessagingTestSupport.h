#pragma once

#include <QString>

#include "tests/masterdata/MasterDataTest.h"
#include "tests/support/OperatorForms.h"

namespace lumora::test {

// An account set of organisation 1234 with three operators besides the administrator: li (002)
// and his namesake li2 (004), both "李明", and wang (003, stopped).
class MessagingTest : public MasterDataTest {
protected:
    void SetUp() override
    {
        MasterDataTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        for (const auto& [no, code, name, stopped] : {std::tuple{"002", "li", "李明", 0}, std::tuple{"003", "wang", "王芳", 1},
                                                      std::tuple{"004", "li2", "李明", 0}})
            conn().execute(QStringLiteral("INSERT INTO JBUser (UserNo, UserCode, UserName, Password, StopFlag, SystemFlag) "
                                          "VALUES (?, ?, ?, '', ?, 0)"),
                           {QString::fromLatin1(no), QString::fromLatin1(code), QString::fromUtf8(name), stopped});
        // Each may open, add, edit and delete on the notice board, his memos and the sender.
        for (const char* userNo : {"002", "003", "004"})
            for (int module : {400, 401, 402})
                for (const char* right : {"01", "02", "03", "04"})
                    conn().execute(QStringLiteral("INSERT INTO XTOPRight (UserNo, ModuleId, RightTypeNo) VALUES (?, ?, ?)"),
                                   {QString::fromLatin1(userNo), module, QString::fromLatin1(right)});
    }

    // The context of a window opened by that operator.
    forms::FormContext as(const char* no, const char* code, const char* name, bool isAdmin = false) const
    {
        return AsOperator(form, no, code, name, isAdmin);
    }

    void notice(const char* no, const char* posterNo, const char* posterName, const char* subject, const char* date = "2026-11-02 08:30:00")
    {
        conn().execute(QStringLiteral("INSERT INTO FZAffiche (AfficheNo, AfficheDate, AfficheMan, AfficheUserNo, AfficheSubject, AfficheContent) "
                                      "VALUES (?, ?, ?, ?, ?, ?)"),
                       {QString::fromLatin1(no), QString::fromLatin1(date), QString::fromUtf8(posterName),
                        posterNo ? QVariant(QString::fromLatin1(posterNo)) : QVariant(), QString::fromUtf8(subject),
                        QString::fromUtf8("内容 ") + QString::fromUtf8(subject)});
    }

    void memo(const char* no, const char* userNo, const char* due, const char* content, int done = 0)
    {
        conn().execute(QStringLiteral("INSERT INTO FZMemory (FZMemoryNo, UserNo, MemoryDate, ExcutDate, MemoryContent, ExcuteFlag) "
                                      "VALUES (?, ?, '2026-11-01 09:00:00', ?, ?, ?)"),
                       {QString::fromLatin1(no), QString::fromLatin1(userNo), QString::fromLatin1(due), QString::fromUtf8(content), done});
    }

    // Makes the next message to `recipientNo` with this subject fail as a duplicate: a unique index
    // over recipient and subject, and a message of that subject already there.
    void failNextSendTo(const char* recipientNo, const char* subject)
    {
        conn().execute(QStringLiteral("CREATE UNIQUE INDEX UX_FZOAInfo_Test ON FZOAInfo (ReceiveOperaterID, SendSubject)"));
        conn().execute(QStringLiteral("INSERT INTO FZOAInfo (SendOperaterID, ReceiveOperaterID, SendTime, SendSubject, SendMsg, Flag) "
                                      "VALUES ('001', ?, '2026-11-01 08:00:00', ?, 'earlier', 1)"),
                       {QString::fromLatin1(recipientNo), QString::fromUtf8(subject)});
    }

    int messagesWith(const char* subject)
    {
        return count(QStringLiteral("SELECT COUNT(*) FROM FZOAInfo WHERE SendSubject = ?"), {QString::fromUtf8(subject)});
    }
};

} // namespace lumora::test
