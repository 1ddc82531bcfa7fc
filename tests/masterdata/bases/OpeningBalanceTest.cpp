#include <gtest/gtest.h>

#include "masterdata/bases/OpeningBalance.h"
#include "platform/db/Connection.h"
#include "platform/db/Posting.h"
#include "tests/support/AccountDatabaseTest.h"

using namespace lumora;
using namespace lumora::masterdata;

namespace {

class OpeningBalanceTest : public test::AccountDatabaseTest {
protected:
    Currency balance(const OpeningBalanceColumns& c, const QString& key)
    {
        return db::moneyFromDatabase(conn().scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3=?").arg(c.balance, c.table, c.key), {key}));
    }

    // One save of a dialog: the row written as the dialog writes it (its stale balance included
    // only where a careless dialog would), the rule around it, in one transaction.
    void save(const OpeningBalanceColumns& c, const QString& key, const QString& writeRow, const QVariantList& values,
              bool commit = true)
    {
        db::Transaction tx(conn());
        OpeningBalanceRule rule(c);
        rule.before(conn(), key);
        conn().execute(writeRow, values);
        rule.after(conn(), key);
        if (commit)
            tx.commit();
    }
};

// A balance moved by another workstation while the dialog was open survives the change of the
// opening amount: the balance moves by the change against the stored opening amount only.
TEST_P(OpeningBalanceTest, OpeningChangeMovesTheBalanceAdditively)
{
    struct Case {
        const OpeningBalanceColumns& columns;
        QString insert; // key, opening amount
    };
    const Case cases[] = {
        {ClientOpeningBalance(), QStringLiteral("INSERT INTO JBClient (ClientNo, ClientCode, ClientName, PreAmount, NeedRecive) "
                                                "VALUES (?, '0001', 'A', ?, 0)")},
        {SupplierOpeningBalance(), QStringLiteral("INSERT INTO JBSupplier (SupplierNo, SupplierCode, SupplierName, PreAmount, NeedPay) "
                                                  "VALUES (?, '0001', 'B', ?, 0)")},
        {AccountOpeningBalance(), QStringLiteral("INSERT INTO JBAccountDetail (AccSubjectNo, AccSubjectCode, AccSubjectName, TypeNo, "
                                                 "BeginAmount, Amount) VALUES (?, '9001', 'C', '00000004', ?, 0)")},
    };
    const auto other = scratch().connect();
    for (const Case& c : cases) {
        const OpeningBalanceColumns& t = c.columns;
        SCOPED_TRACE(t.table.toStdString());
        const QString key = QStringLiteral("1234000001");
        const QString setOpening = QStringLiteral("UPDATE %1 SET %2=? WHERE %3=?").arg(t.table, t.opening, t.key);

        save(t, key, c.insert, {key, 500});
        EXPECT_EQ(balance(t, key), Currency::fromDouble(500)) << "a new row starts at its opening amount";

        other->execute(QStringLiteral("UPDATE %1 SET %2=%2+300 WHERE %3=?").arg(t.table, t.balance, t.key), {key});
        save(t, key, setOpening, {300, key});
        EXPECT_EQ(balance(t, key), Currency::fromDouble(600));

        save(t, key, setOpening, {300.1234, key});
        save(t, key, setOpening, {300, key});
        EXPECT_EQ(balance(t, key), Currency::fromDouble(600)) << "there and back again is exact";

        save(t, key, setOpening, {1000, key}, false);
        EXPECT_EQ(balance(t, key), Currency::fromDouble(600)) << "a save rolled back moves nothing";
    }
}

LUMORA_INSTANTIATE_BACKENDS(OpeningBalanceTest);

} // namespace
