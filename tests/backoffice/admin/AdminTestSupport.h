/*
 * Shared fixture for the administration window tests: it adds an ordinary operator to the seeded
 * account set, fills the account options and answers message boxes from a script in a Chinese
 * session. A derived SetUp calls this one first.
 */
#pragma once

#include <QString>

#include "framework/messagebox/MessageBox.h"
#include "framework/translation/SessionLanguage.h"
#include "platform/ui/ScriptedMessageService.h"
#include "tests/support/AccountDatabaseTest.h"

namespace lumora::test {

// An account set with its seed rows (the administrator "system", key 001, without password) and
// one ordinary operator, li (002, password "it's").
class AdminTest : public AccountDatabaseTest {
protected:
    void SetUp() override
    {
        AccountDatabaseTest::SetUp();
        // A skip or fatal failure in the base returns only from the base's own SetUp, so it is
        // asked for again before conn() is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        OperatorBuilder(conn()).insert({{QStringLiteral("UserCode"), QStringLiteral("li")},
                                        {QStringLiteral("UserName"), QStringLiteral("李明")},
                                        {QStringLiteral("Password"), QStringLiteral("it's")}});
        options.OrgDptNo = QStringLiteral("1111");
        options.DBName = scratch().name();
        options.AccountName = QStringLiteral("测试帐套");
        options.AccountNo = 1;
    }

    // Gives the stored rights as sorted "module:right" strings, such as "1:01", so a whole list
    // compares at once.
    QStringList rights(const QString& userNo)
    {
        QStringList held;
        QSqlQuery rows = conn().exec(QStringLiteral("SELECT ModuleId, RightTypeNo FROM XTOPRight WHERE UserNo=? "
                                                    "ORDER BY ModuleId, RightTypeNo"),
                                     {userNo});
        while (rows.next())
            held << rows.value(0).toString() + QLatin1Char(':') + rows.value(1).toString();
        return held;
    }

    TAccountOptions options;
    ui::ScriptedMessageService messages;
    // Declared after messages, so it is destroyed before the service it refers to.
    ScopedMessageService scopedMessages{messages};
    ScopedSessionLanguage chinese{LanguageChinese};
};

} // namespace lumora::test
