/*
 * Prepares the form context that master data windows and dialogs run in, and gives tests short
 * ways to write and read rows. SetUp builds on the account database of the base class and fills
 * the context with pointers to the scripted services held here, so a test can change their answers
 * after a form is open. The insert helpers write straight to the tables, past the forms under
 * test.
 */
#pragma once

#include <QComboBox>
#include <QLineEdit>
#include <QSqlQuery>
#include <QStringList>

#include "framework/forms/FormContext.h"
#include "framework/messagebox/MessageBox.h"
#include "framework/translation/SessionLanguage.h"
#include "framework/windows/Pickers.h"
#include "framework/windows/RefreshHub.h"
#include "platform/ui/ScriptedMessageService.h"
#include "tests/framework/forms/FakeServices.h"
#include "tests/support/AccountDatabaseTest.h"
#include "tests/support/OperatorForms.h"
#include "tests/support/RowBuilder.h"
#include "tests/support/ScriptedDialogService.h"

namespace lumora::test {

// An account set of organisation 1234 with the administrator logged in, messages and dialogs
// answered from scripts, the pickers of the session in a registry the test fills.
class MasterDataTest : public AccountDatabaseTest {
protected:
    void SetUp() override
    {
        AccountDatabaseTest::SetUp();
        // A skip or fatal failure in the base SetUp leaves that function alone, so without this
        // check conn() would be used on a database that may not exist.
        if (IsSkipped() || HasFatalFailure())
            return;
        AsAdministrator(form, conn());
        form.services = &formServices;
        form.dialogs = &dialogs;
        form.refresh = &refresh;
        form.pickers = &pickers;
        form.AccountOptions.OrgDptNo = QStringLiteral("1234");
        // A condition that is true for each row, so the administrator sees all clients.
        form.strClientRightFilter = QStringLiteral(" 1=1 ");
    }

    QStringList logLinesContaining(const QString& text)
    {
        return logLines().filter(text);
    }

    // The first column of the statement's rows.
    QStringList column(const QString& sql, const QVariantList& values = {})
    {
        // Rows keep the statement's order, so a case that compares lists needs an ORDER BY. NULL
        // and an empty string both come back as an empty string.
        QStringList result;
        QSqlQuery rows = conn().exec(sql, values);
        while (rows.next())
            result << rows.value(0).toString();
        return result;
    }
    QString lastMessage() const { return messages.count() ? messages.last().title : QString(); }
    // The operator chooses the item of the value in the drop-down.
    static void choose(QComboBox* combo, const QVariant& value)
    {
        // The assertion leaves just this function, so the calling test continues. setCurrentIndex
        // does not emit activated, which Qt keeps for user action, hence the signal by hand.
        const int index = combo->findData(value);
        ASSERT_GE(index, 0) << value.toString().toStdString();
        combo->setCurrentIndex(index);
        Q_EMIT combo->activated(index);
    }

    // One row of a master table with its key and further columns.
    QString insert(const QString& table, const QString& keyField, const QString& key, const QVariantMap& values)
    {
        RowBuilder builder(conn(), table, keyField);
        // The key goes in last and replaces a value of the same column in values.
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

    // Rows of the master tables, keys given by the case.
    void insertGoodsType(const QString& no, const QString& name, const QString& parentNo, const QString& autoCode)
    {
        // The number doubles as the code. autoCode is the chain of numbers from the root: 12340002
        // below 12340001 has 1234000112340002.
        conn().execute(QStringLiteral("INSERT INTO JBGoodsType (GoodsTypeNo, ParentNo, GoodsTypeCode, GoodsTypeName, AutoCode) "
                                      "VALUES (?, ?, ?, ?, ?)"),
                       {no, parentNo, no, name, autoCode});
    }
    void insertGoods(const QString& no, const QString& code, const QString& name, const QVariant& typeNo = {},
                     double costPrice = 0)
    {
        // Without a category the column gets a NULL of string type.
        conn().execute(QStringLiteral("INSERT INTO JBGoods (GoodsNo, GoodsCode, GoodsName, GoodsTypeNo, CostPrice) "
                                      "VALUES (?, ?, ?, ?, ?)"),
                       {no, code, name, typeNo.isValid() ? typeNo : QVariant(QMetaType::fromType<QString>()), costPrice});
    }
    void insertStore(const QString& no, const QString& code, int sysFlag = 0)
    {
        conn().execute(QStringLiteral("INSERT INTO JBStore (StoreNo, StoreCode, StoreName, SysFlag) VALUES (?, ?, ?, ?)"),
                       {no, code, QStringLiteral("Store ") + code, sysFlag});
    }
    void insertClient(const QString& no, const QString& code, const QString& name, const QVariant& operatorRight = {})
    {
        // An invalid operatorRight becomes NULL, while an empty QString is valid and is passed on
        // as it is.
        conn().execute(QStringLiteral("INSERT INTO JBClient (ClientNo, ClientCode, ClientName, OperatorRight) VALUES (?, ?, ?, ?)"),
                       {no, code, name, operatorRight.isValid() ? operatorRight : QVariant(QMetaType::fromType<QString>())});
    }

    // Members are built in this order, and scopedMessages needs messages before it.
    forms::FormContext form;
    FakeServices formServices;
    ScriptedDialogService dialogs;
    windows::RefreshHub refresh;
    windows::PickerRegistry pickers;
    ui::ScriptedMessageService messages;
    ScopedMessageService scopedMessages{messages};
    ScopedSessionLanguage chinese{LanguageChinese};
};

} // namespace lumora::test
