/*
 * Keeps a current balance in step with an edited opening amount, in two steps around the caller's
 * write of the row. before() reads the stored opening amount into the rule, and after() has the
 * database add the difference to the balance. Both need the same rule object, key and transaction,
 * because what before() found decides which UPDATE after() runs.
 */
#include "masterdata/bases/OpeningBalance.h"

#include <QSqlQuery>

#include "platform/db/Dialect.h"
#include "platform/db/Posting.h"

namespace lumora::masterdata {

const OpeningBalanceColumns& ClientOpeningBalance()
{
    static const OpeningBalanceColumns columns{QStringLiteral("JBClient"), QStringLiteral("ClientNo"),
                                               QStringLiteral("PreAmount"), QStringLiteral("NeedRecive")};
    return columns;
}

const OpeningBalanceColumns& SupplierOpeningBalance()
{
    static const OpeningBalanceColumns columns{QStringLiteral("JBSupplier"), QStringLiteral("SupplierNo"),
                                               QStringLiteral("PreAmount"), QStringLiteral("NeedPay")};
    return columns;
}

const OpeningBalanceColumns& AccountOpeningBalance()
{
    static const OpeningBalanceColumns columns{QStringLiteral("JBAccountDetail"), QStringLiteral("AccSubjectNo"),
                                               QStringLiteral("BeginAmount"), QStringLiteral("Amount")};
    return columns;
}

OpeningBalanceRule::OpeningBalanceRule(OpeningBalanceColumns columns)
    : m_columns(std::move(columns))
{
    // Table and column names cannot be bound as parameters, so they are checked once here, before
    // a statement is built from them.
    for (const QString& name : {m_columns.table, m_columns.key, m_columns.opening, m_columns.balance})
        db::Dialect::requireSafeIdentifier(name);
}

void OpeningBalanceRule::before(db::Connection& connection, const QString& key)
{
    // A row lock ends with its transaction, so it would not last until after() without one.
    connection.requireTransaction();
    QSqlQuery row = connection.exec(QStringLiteral("SELECT %1 FROM %2 WHERE %3=?%4")
                                        .arg(m_columns.opening, m_columns.table, m_columns.key, connection.dialect().forUpdate()),
                                    {key});
    // Without a row the remembered amount is zero, and after() does not use it.
    m_stored = row.next();
    m_openingBefore = m_stored ? db::moneyFromDatabase(row.value(0)) : Currency();
}

// With 100 remembered, 150 now stored and a balance of 430, the new balance is 430 + (150 + (0 -
// 100)) = 480. Postings made since the dialog opened are kept, because the UPDATE starts from the
// balance in the table.
void OpeningBalanceRule::after(db::Connection& connection, const QString& key)
{
    const db::Dialect& dialect = connection.dialect();
    // A new row has no earlier balance to move, so it is set from the opening amount just written.
    if (!m_stored) {
        connection.executeOne(QStringLiteral("UPDATE %1 SET %2=%3 WHERE %4=?")
                                  .arg(m_columns.table, m_columns.balance, dialect.moneySum(m_columns.opening, QStringLiteral("0")),
                                       m_columns.key),
                              {key});
        return;
    }
    // The change is worked out in the statement from the stored opening amount, so the balance is
    // only ever added to.
    connection.executeOne(QStringLiteral("UPDATE %1 SET %2=%3 WHERE %4=?")
                              .arg(m_columns.table, m_columns.balance,
                                   dialect.moneySum(m_columns.balance,
                                                    QStringLiteral("(%1)").arg(dialect.moneySum(
                                                        m_columns.opening, QStringLiteral("(0-%1)").arg(dialect.moneyParameter())))),
                                   m_columns.key),
                          {dialect.moneyValue(m_openingBefore), key});
}

} // namespace lumora::masterdata
