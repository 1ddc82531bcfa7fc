#pragma once

#include <QString>

#include "framework/forms/FormContext.h"
#include "framework/messagebox/MessageBox.h"
#include "framework/translation/SessionLanguage.h"
#include "framework/windows/Pickers.h"
#include "platform/ui/ScriptedMessageService.h"
#include "tests/support/AccountDatabaseTest.h"

namespace lumora::test {

// An account set seen by the administrator, with builders of the master rows the pickers and
// lookups read: goods "G01".., clients, suppliers, employees, warehouses; keys "K…" by table.
class MasterDataTest : public AccountDatabaseTest {
protected:
    void SetUp() override
    {
        AccountDatabaseTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        form.connection = &conn();
        form.SessionUser = {QStringLiteral("001"), QStringLiteral("system"), QString::fromUtf8("系统管理员"), true};
        form.AccountOptions.OrgDptNo = QStringLiteral("1111");
        form.strClientRightFilter = QStringLiteral(" 1=1 ");
        form.computerName = QStringLiteral("ws-01");
        form.pickers = &pickers;
    }

    // One row of a master table with its key, code, name and further columns.
    QString insert(const QString& table, const QString& keyField, const QString& key, const QVariantMap& values)
    {
        RowBuilder builder(conn(), table, keyField);
        QVariantMap all = values;
        all.insert(keyField, key);
        return builder.insert(all).toString();
    }
    QString goods(const QString& key, const QString& code, const QString& name, const QVariantMap& more = {})
    {
        QVariantMap v = more;
        v.insert(QStringLiteral("GoodsCode"), code);
        v.insert(QStringLiteral("GoodsName"), name);
        return insert(QStringLiteral("JBGoods"), QStringLiteral("GoodsNo"), key, v);
    }

    forms::FormContext form;
    windows::PickerRegistry pickers;
    ui::ScriptedMessageService messages;
    ScopedMessageService scopedMessages{messages};
    ScopedSessionLanguage chinese{LanguageChinese};
};

} // namespace lumora::test
