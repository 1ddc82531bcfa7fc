/*
 * Gives retail window tests a ready account: the master-data fixture plus one store, with the
 * setup and card windows registered and the edit dialogs attached to the list services. Tests
 * insert shops and cards by direct SQL, then open a list or dialog, which is shown and has its
 * pending events processed before the test goes on. SetUp must finish before openList, because
 * that hands the shared list services to the new window.
 */
#pragma once

#include <QApplication>
#include <QComboBox>
#include <QSqlQuery>

#include "backoffice/retail/cards/CardWindows.h"
#include "backoffice/retail/setup/SetupWindows.h"
#include "framework/metadata/ModuleMetadata.h"
#include "masterdata/bases/EditDialogRegistry.h"
#include "masterdata/bases/RootBaseInfo.h"
#include "tests/masterdata/MasterDataTest.h"
#include "tests/support/OnModal.h"
#include "tests/support/Utf8.h"

namespace lumora::test {

// An account set of organisation 1234 with a warehouse, two shops and their lists' dialogs
// registered as the program registers them.
class RetailTest : public MasterDataTest {
protected:
    void SetUp() override
    {
        MasterDataTest::SetUp();
        // A skip or fatal failure in the base SetUp only leaves that function, so it is tested
        // here before the database is touched.
        if (IsSkipped() || HasFatalFailure())
            return;
        insertStore(QStringLiteral("1234000001"), QStringLiteral("001"));
        // The lists, dialogs and pickers as the program registers them; the test's own pickers stay.
        services.formContext = [this]() -> const forms::FormContext& { return form; };
        retail::RegisterRetailSetupWindows(registry, services);
        retail::RegisterRetailCardWindows(registry, services);
        lists.dialogs = &masterdata::SessionEditDialogs();
    }

    // Opens a master-data dialog as its list does: the list's template, the mode and the key.
    void open(masterdata::TfrmRootSet& dialog, const char* dataNo, const char* table, const char* key, int mode, const QString& keyValue = {})
    {
        // The table, key, SQL, key value and mode are all set before show(), so the dialog has
        // them when it appears.
        dialog.strTableName = QLatin1String(table);
        dialog.strTableKey = QLatin1String(key);
        dialog.strBaseSQL = metadata::OpenModuleSql(conn(), QLatin1String(dataNo));
        dialog.strKeyValue = keyValue;
        dialog.intEdit = mode;
        dialog.show();
        QApplication::processEvents();
    }
    template <typename List>
    std::unique_ptr<List> openList()
    {
        auto list = std::make_unique<List>(form, lists);
        // The unique_ptr owns the list; if closing also deleted it, the window would be destroyed
        // twice.
        list->setAttribute(Qt::WA_DeleteOnClose, false);
        list->show();
        QApplication::processEvents();
        return list;
    }
    void insertShop(const QString& no, const QString& code, const QString& storeNo = QStringLiteral("1234000001"))
    {
        conn().execute(QStringLiteral("INSERT INTO QTShop (ShopNo, ShopCode, ShopNAme, StoreNo) VALUES (?, ?, ?, ?)"),
                       {no, code, QStringLiteral("Shop ") + code, storeNo});
    }
    void insertCard(const QString& code, const char* type, double amount, int stopped = 0)
    {
        // CardNo is the organisation number and a six-digit counter: the first card of a test gets
        // 1234000901, the next 1234000902. The caller picks only CardsCode, which is also what
        // balance() looks up.
        conn().execute(QStringLiteral("INSERT INTO QTCards (CardNo, CardsCode, HolderNAme, CardType, SalesType, Amount, StopFlag) "
                                      "VALUES (?, ?, ?, ?, ?, ?, ?)"),
                       {QStringLiteral("1234%1").arg(++m_cards, 6, 10, QLatin1Char('0')), code, QStringLiteral("Holder ") + code,
                        QString::fromUtf8(type), QString::fromUtf8("会员价消费"), amount, stopped});
    }
    double balance(const QString& cardsCode)
    {
        return conn().scalar(QStringLiteral("SELECT Amount FROM QTCards WHERE CardsCode=?"), {cardsCode}).toDouble();
    }

    windows::WindowRegistry registry;
    int m_cards = 900;
    windows::SessionServices services;
    masterdata::ListServices lists;
};

} // namespace lumora::test
