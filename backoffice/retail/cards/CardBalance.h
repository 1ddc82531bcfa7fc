#pragma once

#include <QDate>
#include <QString>

#include <optional>

#include "framework/session/LoginContext.h"
#include "platform/core/Currency.h"
#include "platform/db/Connection.h"

// The balance of a stored-value card changes only by adding to it (top-ups, the card dialog, the
// front end's card payments), so that two workstations never lose each other's changes.
namespace lumora::retail {

// Adds `difference` to the balance (Amount) of the card with that printed number and raises its
// change counter (DownLogNo), in one statement of the caller's transaction. Throws when the
// statement changed no card or several: the caller's save fails with it.
void AddCardBalance(db::Connection& connection, const QString& cardsCode, Currency difference);

// A stored top-up: its card and amount.
struct TopUp {
    QString cardsCode;
    Currency amount;
};

// The top-up as stored, locked until the transaction ends; none when there is no such row.
std::optional<TopUp> ReadStoredTopUp(db::Connection& connection, const QString& addCardNo);

// Brings the cards in line with a top-up that changed from `before` (none: a new top-up) to
// `after` (none: a deleted one): the card named before gives its amount back, the card named
// after takes the new amount, so a change of card moves the amount to the new card and an edit of
// the amount adds the difference. Joins the caller's transaction.
void ApplyTopUpChange(db::Connection& connection, const std::optional<TopUp>& before, const std::optional<TopUp>& after);

// A new top-up stored with its card's balance before it, added to the card, in one transaction
// step; its key.
QString StoreTopUp(db::Connection& connection, const TAccountOptions& options, const TopUp& topUp, const QString& operatorName,
                   const QDate& addDate);

// Deletes a top-up and takes its amount off its card, in one transaction; false when the row was
// already gone (nothing changes then).
bool DeleteTopUp(db::Connection& connection, const QString& addCardNo);

} // namespace lumora::retail
