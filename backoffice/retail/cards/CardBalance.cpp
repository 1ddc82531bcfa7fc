/*
 * Keeps the balances in QTCards in step with the top-ups in QTADDCardAmount. StoreTopUp and
 * DeleteTopUp change the top-up row and then pass the change to ApplyTopUpChange, which turns it
 * into differences and gives them to AddCardBalance, the one place here that updates a balance.
 * Row and balance change in one transaction, so neither is stored without the other.
 */
#include "backoffice/retail/cards/CardBalance.h"

#include <QSqlQuery>

#include "framework/keys/Keys.h"
#include "masterdata/bases/RootSet.h"
#include "platform/db/Posting.h"

namespace lumora::retail {

void AddCardBalance(db::Connection& connection, const QString& cardsCode, Currency difference)
{
    connection.requireTransaction();
    const qint64 downLogNo = masterdata::NextDownLogNo(connection, QStringLiteral("QTCards"));
    const db::Dialect& dialect = connection.dialect();
    // The values are bound in the order of the question marks: the counter, then the one inside
    // the text from addMoney, then the card.
    connection.executeOne(QStringLiteral("UPDATE QTCards SET DownLogNo=?, %1 WHERE CardsCode=?").arg(dialect.addMoney(QStringLiteral("Amount"))),
                          {downLogNo, dialect.moneyValue(difference), cardsCode});
}

std::optional<TopUp> ReadStoredTopUp(db::Connection& connection, const QString& addCardNo)
{
    connection.requireTransaction();
    QSqlQuery row = connection.exec(QStringLiteral("SELECT CardsCode, Amount FROM QTADDCardAmount WHERE AddCardNo=?")
                                        + connection.dialect().forUpdate(),
                                    {addCardNo});
    if (!row.next())
        return std::nullopt;
    return TopUp{row.value(0).toString(), db::moneyFromDatabase(row.value(1))};
}

void ApplyTopUpChange(db::Connection& connection, const std::optional<TopUp>& before, const std::optional<TopUp>& after)
{
    connection.requireTransaction();
    // Same card: 100 changed to 150 adds 50 in one update. An unchanged amount adds 0 but still
    // raises the counter.
    if (before && after && before->cardsCode == after->cardsCode) {
        AddCardBalance(connection, after->cardsCode, after->amount - before->amount);
        return;
    }
    // Two cards change: in ascending order of their numbers, as every posting locks them.
    std::vector<std::pair<QString, Currency>> changes;
    if (before)
        changes.emplace_back(before->cardsCode, -before->amount);
    if (after)
        changes.emplace_back(after->cardsCode, after->amount);
    // When a top-up of 100 on card B becomes 150 on card A, A gets +150 first, then B gets -100.
    // The fixed order keeps two transactions from each waiting for a card the other holds.
    std::sort(changes.begin(), changes.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [code, difference] : changes)
        AddCardBalance(connection, code, difference);
}

QString StoreTopUp(db::Connection& connection, const TAccountOptions& options, const TopUp& topUp, const QString& operatorName,
                   const QDate& addDate)
{
    QString key;
    db::RunTransactionStep(connection, [&](db::Connection& db) {
        key = NextTableSerial(db, options, QStringLiteral("QTADDCardAmount"), QStringLiteral("AddCardNo"), 6);
        // Read before ApplyTopUpChange below, so EndAmount holds the balance without this top-up.
        const QVariant balance = db.scalar(QStringLiteral("SELECT Amount FROM QTCards WHERE CardsCode=?"), {topUp.cardsCode});
        db.execute(QStringLiteral("INSERT INTO QTADDCardAmount (AddCardNo, CardsCode, EndAmount, Amount, AddDate, Operator) "
                                  "VALUES (?, ?, ?, ?, ?, ?)"),
                   {key, topUp.cardsCode, db.dialect().moneyValue(db::moneyFromDatabase(balance)), db.dialect().moneyValue(topUp.amount),
                    addDate.toString(Qt::ISODate) + QStringLiteral(" 00:00:00"), operatorName});
        // A card number that is not in QTCards makes this throw, and the new row fails with it.
        ApplyTopUpChange(db, std::nullopt, topUp);
    });
    return key;
}

bool DeleteTopUp(db::Connection& connection, const QString& addCardNo)
{
    db::Transaction transaction(connection);
    // Read before the delete, since the card and amount to take back stand in this row; the lock
    // stops another workstation from changing them in between.
    const std::optional<TopUp> stored = ReadStoredTopUp(connection, addCardNo);
    if (!stored)
        return false;
    connection.executeOne(QStringLiteral("DELETE FROM QTADDCardAmount WHERE AddCardNo=?"), {addCardNo});
    ApplyTopUpChange(connection, stored, std::nullopt);
    transaction.commit();
    return true;
}

} // namespace lumora::retail
