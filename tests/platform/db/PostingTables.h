#pragma once

#include "platform/core/Currency.h"
#include "platform/db/Connection.h"
#include "platform/db/Posting.h"
#include "tests/support/ScratchDatabase.h"

namespace lumora::test {

// Small stand-ins for the tables postings write: a document header with its state flag, stock
// per warehouse and goods (a quantity and a money value), and money balances.
inline void CreatePostingTables(db::Connection& connection)
{
    const QString money = connection.dialect().moneyType();
    connection.execute(QStringLiteral("CREATE TABLE TstOrder (OrderNo VARCHAR(20) PRIMARY KEY, CheckFlag INTEGER NOT NULL)"));
    connection.execute(QStringLiteral("CREATE TABLE TstStock (StoreNo VARCHAR(20) NOT NULL, GoodsNo VARCHAR(20) NOT NULL, "
                                      "Quantity DOUBLE PRECISION, Amount %1, PRIMARY KEY (StoreNo, GoodsNo))")
                           .arg(money));
    connection.execute(QStringLiteral("CREATE TABLE TstBalance (AccNo VARCHAR(20) PRIMARY KEY, Amount %1)").arg(money));
}

inline void AddBalance(db::Connection& connection, const QString& accNo, Currency amount)
{
    connection.executeOne(QStringLiteral("UPDATE TstBalance SET ") + connection.dialect().addMoney(QStringLiteral("Amount"))
                              + QStringLiteral(" WHERE AccNo=?"),
                          {connection.dialect().moneyValue(amount), accNo});
}

inline Currency Balance(db::Connection& connection, const QString& accNo)
{
    return db::moneyFromDatabase(connection.scalar(QStringLiteral("SELECT Amount FROM TstBalance WHERE AccNo=?"), {accNo}));
}

inline Currency Money(const char* decimal)
{
    return Currency::fromDouble(QByteArray(decimal).toDouble());
}

// A suite on both engines over the posting tables.
class PostingTablesTest : public BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        CreatePostingTables(conn());
    }
};

} // namespace lumora::test
