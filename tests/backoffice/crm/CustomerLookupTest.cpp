/*
 * Checks the lookup pages of the customer module against a live database: that their descriptions
 * fit the tables they name, and that a row in use or owned by the system cannot be deleted. Both
 * tests take table, key column and template from CustomerLookupPages(), so a wrong description
 * shows up as an SQL error or a wrong count. The delete test inserts its own rows first and then
 * runs its cases in order on one connection.
 */
#include <gtest/gtest.h>

#include <QSet>

#include "backoffice/crm/lookups/CustomerLookups.h"
#include "masterdata/bases/Templates.h"
#include "tests/backoffice/crm/CrmTestSupport.h"

using namespace lumora;
using namespace lumora::crm;

namespace {

class CustomerLookupTest : public test::CrmTest {
protected:
    const LookupPage& page(const char* table)
    {
        // A table without a page throws, which ends the test there instead of letting it go on
        // with a page that does not exist.
        for (const LookupPage& p : CustomerLookupPages())
            if (p.table == QLatin1String(table))
                return p;
        throw std::runtime_error(table);
    }
    bool exists(const LookupPage& p, const QString& key)
    {
        // Identifiers cannot be bound, so table and key column go into the text while the key is a
        // parameter. No row gives an invalid value, which is read as "gone".
        return conn().scalar(QStringLiteral("SELECT 1 FROM %1 WHERE %2=?").arg(p.table, p.key), {key}).isValid();
    }
};

TEST_P(CustomerLookupTest, TenPagesOpenAndTheNineLookupsComeWithDefaultRows)
{
    const QList<LookupPage>& pages = CustomerLookupPages();
    ASSERT_EQ(pages.size(), 10);
    EXPECT_EQ(pages[0].dialogClass, QStringLiteral("TfrmClientLevelEdit"));
    QSet<QString> forms;
    for (const LookupPage& p : pages) {
        SCOPED_TRACE(p.table.toStdString());
        // The condition 1=1 lets every row of the table through the template.
        QSqlQuery rows = conn().exec(masterdata::FillCondition(p.selectTemplate(), QStringLiteral("1=1")));
        int count = 0;
        QSet<QString> names;
        while (rows.next()) {
            ++count;
            names << rows.value(p.nameField).toString();
        }
        // The set drops repeats: four rows with three different names would give 3 against 4.
        EXPECT_EQ(names.size(), count) << "names are distinct";
        if (p.page > 0) {
            EXPECT_GE(count, 3) << "default rows of the template sets";
            EXPECT_FALSE(p.formName.isEmpty());
            forms << p.formName;
            EXPECT_EQ(QStringLiteral("T") + p.formName, p.dialogClass);
        }
    }
    // A form name shared by two pages would be counted once and leave the set short.
    EXPECT_EQ(forms.size(), 9);
}

TEST_P(CustomerLookupTest, RowsInUseOrMarkedBySystemStayAndTheKeyIsBound)
{
    const LookupPage& source = page("KHBSourece");
    const LookupPage& level = page("JBClientLevel");
    const LookupPage& means = page("KHContactMeans");
    // The keys '1' and '001' are equal as numbers and differ as text, so deleting '001' shows that
    // the key is compared as text.
    conn().execute(QStringLiteral("INSERT INTO KHBSourece (KHSoureceNo, KHSoureceCode, KHSoureceName, SysFlag) VALUES "
                                  "('1', 'k1', 'One', 0), ('001', 'k001', 'Zero-zero-one', 0), ('9', 'k9', 'System', 1)"));
    conn().execute(QStringLiteral("INSERT INTO JBClientLevel (ClientLevelNo, LevelCode, LevelName) VALUES ('L1', 'L1', 'Level 1'), "
                                  "('L2', 'L2', 'Level 2')"));
    // JBClient names its source without a foreign key, its level with one.
    addClient(QStringLiteral("c1"), QStringLiteral("01"), QStringLiteral("One"), QString(),
              {{QStringLiteral("KHSoureceNo"), QStringLiteral("1")}, {QStringLiteral("ClientLevelNo"), QStringLiteral("L1")}});

    struct Case {
        const LookupPage& page;
        const char* key;
        LookupDelete outcome;
        bool stays;
    };
    // A key that matches no row also yields Deleted, as the last case shows: the result says the
    // row is not there, not that one was removed.
    const Case cases[] = {
        {source, "1", LookupDelete::InUse, true},
        {source, "9", LookupDelete::SystemRow, true},
        {source, "001", LookupDelete::Deleted, false},
        {level, "L1", LookupDelete::InUse, true},
        {level, "L2", LookupDelete::Deleted, false},
        {means, "1111000001", LookupDelete::Deleted, false},
        {means, "no such key", LookupDelete::Deleted, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page.table.toStdString() + " " + c.key);
        EXPECT_EQ(DeleteLookupRow(conn(), c.page, QLatin1String(c.key)), c.outcome);
        EXPECT_EQ(exists(c.page, QLatin1String(c.key)), c.stays);
        // Refusals must close the transaction too, because the next case uses the same connection.
        EXPECT_FALSE(conn().inTransaction());
    }
    EXPECT_TRUE(exists(source, QStringLiteral("1"))) << "deleting '001' leaves '1'";
    // After a refusal by the foreign key the connection goes on working (PostgreSQL's aborted transaction is gone).
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM JBClientLevel WHERE ClientLevelNo='L1'")), 1);
}

LUMORA_INSTANTIATE_BACKENDS(CustomerLookupTest);

} // namespace
