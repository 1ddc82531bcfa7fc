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

namespace lumora::test {

inline QString u(const char* text)
{
    return QString::fromUtf8(text);
}

// An account set of organisation 1234 with a warehouse, two shops and their lists' dialogs
// registered as the program registers them.
class RetailTest : public MasterDataTest {
protected:
    void SetUp() override
    {
        MasterDataTest::SetUp();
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
        conn().execute(QStringLiteral("INSERT INTO QTCards (CardNo, CardsCode, HolderNAme, CardType, SalesType, Amount, StopFlag) "
                                      "VALUES (?, ?, ?, ?, ?, ?, ?)"),
                       {QStringLiteral("1234%1").arg(++m_cards, 6, 10, QLatin1Char('0')), code, QStringLiteral("Holder ") + code,
                        QString::fromUtf8(type), QString::fromUtf8("会员价消费"), amount, stopped});
    }
    double balance(const QString& cardsCode)
    {
        return conn().scalar(QStringLiteral("SELECT Amount FROM QTCards WHERE CardsCode=?"), {cardsCode}).toDouble();
    }
    QStringList column(const QString& sql, const QVariantList& values = {})
    {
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
        const int index = combo->findData(value);
        ASSERT_GE(index, 0) << value.toString().toStdString();
        combo->setCurrentIndex(index);
        Q_EMIT combo->activated(index);
    }

    windows::WindowRegistry registry;
    int m_cards = 900;
    windows::SessionServices services;
    masterdata::ListServices lists;
};

} // namespace lumora::test
