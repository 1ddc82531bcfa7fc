/*
 * Changes partner and account balances and the paid amounts of stock documents and expenses. The
 * functions named after suppliers, clients or one document table are thin wrappers that pass
 * PurchaseLedger or SalesLedger to a general function working from a LedgerSide. The general
 * functions turn the positive flag into a signed amount where they take one, and queue an UPDATE
 * on the connection inside the caller's transaction. ApplyPaymentLines does the most: it checks
 * all lines, adds them up per document, locks the documents and then updates them in slices.
 */
#include "documents/postings/ledger/Ledger.h"

#include <QSqlQuery>

#include <QHash>

#include <algorithm>
#include <map>
#include <tuple>
#include <utility>
#include <vector>

#include "documents/state/DocumentState.h"
#include "platform/dataset/DataSet.h"
#include "platform/db/Connection.h"
#include "platform/db/Posting.h"

namespace lumora::documents {

namespace {

// Reversals use the same statements as postings with the sign turned: 80 posted and later reversed
// adds 80 and then -80, which leaves the balance where it was.
Currency signedAmount(bool positive, Currency amount)
{
    return positive ? amount : -amount;
}

// UPDATE table SET column=column+amount WHERE key=? for one money column.
void addToMoneyColumn(db::Connection& connection, const QString& table, const QString& column, const QString& keyColumn,
                      const QString& key, Currency amount)
{
    // Checked before anything is queued, so that a balance change cannot be committed apart from
    // the posting it belongs to.
    connection.requireTransaction();
    // Table and column names cannot be bound as parameters and are pasted into the SQL text, so
    // each one is checked first. The amount and the key are bound.
    db::Dialect::requireSafeIdentifier(table);
    db::Dialect::requireSafeIdentifier(column);
    db::Dialect::requireSafeIdentifier(keyColumn);
    const db::Dialect& dialect = connection.dialect();
    // The addition happens in the database against the current value. Reading the balance and
    // writing back a sum would lose an amount another workstation added in between.
    connection.executeLater(QStringLiteral("UPDATE %1 SET %2 WHERE %3=?").arg(table, dialect.addMoney(column), keyColumn),
                            {dialect.moneyValue(amount), key});
}

// The statement expects its values in the order payment, adjustment, order number.
QString paymentSql(const db::Connection& connection, const QString& table)
{
    db::Dialect::requireSafeIdentifier(table);
    const db::Dialect& dialect = connection.dialect();
    return QStringLiteral("UPDATE %1 SET %2, %3 WHERE OrderNo=?")
        .arg(table, dialect.addMoney(QStringLiteral("PayAmount")), dialect.addMoney(QStringLiteral("AdjustAmount")));
}

} // namespace

const LedgerSide& PurchaseLedger()
{
    // Built once on first use and kept until the program ends, so callers may hold the reference.
    // The members are filled by position, so the order of these values must follow the struct's
    // declaration.
    static const LedgerSide side{
        QStringLiteral("JBSupplier"),   QStringLiteral("SupplierNo"),  QStringLiteral("NeedPay"),
        QStringLiteral("CKJHCheck"),    QStringLiteral("CKJHCheckDetail"), QStringLiteral("JHPay"),
        QStringLiteral("JHPayDetail"),  QStringLiteral("JHExpense"),   QStringLiteral("BuyAmount"),
        QStringLiteral("BuyAmount"),    true,                          QStringLiteral("TfrmCKJHOrder"),
        QStringLiteral("TfrmJHPay"),
    };
    return side;
}

const LedgerSide& SalesLedger()
{
    // Here the line amount (SaleAmount) and the source's stock amount (CKAmount) are different
    // columns, while the purchase side uses BuyAmount for both. The false means that sales lines
    // take their stock price from the goods' cost, not from the order.
    static const LedgerSide side{
        QStringLiteral("JBClient"),        QStringLiteral("ClientNo"),   QStringLiteral("NeedRecive"),
        QStringLiteral("CKXSCheck"),       QStringLiteral("CKXSCheckDetail"), QStringLiteral("XSReceive"),
        QStringLiteral("XSReceiveDetail"), QStringLiteral("XSExpense"),  QStringLiteral("SaleAmount"),
        QStringLiteral("CKAmount"),        false,                        QStringLiteral("TfrmCKXSOrder"),
        QStringLiteral("TfrmXSPay"),
    };
    return side;
}

void UpdatePartnerAmount(const LedgerSide& side, db::Connection& connection, const QString& partnerNo, bool toAdvance, bool positive,
                         Currency amount)
{
    // An advance is kept in AdvanceAmount on both sides; only the ordinary balance column differs
    // between suppliers and clients.
    addToMoneyColumn(connection, side.partnerTable, toAdvance ? QStringLiteral("AdvanceAmount") : side.balanceColumn,
                     side.partnerColumn, partnerNo, signedAmount(positive, amount));
}

void UpdateSupplierAmount(db::Connection& connection, const QString& supplierNo, bool toAdvance, bool positive, Currency amount)
{
    UpdatePartnerAmount(PurchaseLedger(), connection, supplierNo, toAdvance, positive, amount);
}

void UpdateClientAmount(db::Connection& connection, const QString& clientNo, bool toAdvance, bool positive, Currency amount)
{
    UpdatePartnerAmount(SalesLedger(), connection, clientNo, toAdvance, positive, amount);
}

void UpdateAccountAmount(db::Connection& connection, const QString& accSubjectNo, bool positive, Currency amount)
{
    addToMoneyColumn(connection, QStringLiteral("JBAccountDetail"), QStringLiteral("Amount"), QStringLiteral("AccSubjectNo"),
                     accSubjectNo, signedAmount(positive, amount));
}

LastPurchasePrices LastPurchasePricesOf(const data::DataSet& lines, const QString& purchaseDate)
{
    const int goods = lines.field(QStringLiteral("GoodsNo")).index();
    const int price = lines.field(QStringLiteral("Price")).index();
    LastPurchasePrices last{purchaseDate, {}};
    // A goods on several lines keeps the last line's price.
    for (int row = 0; row < lines.recordCount(); ++row) {
        // A Null goods number converts to an empty text, so the test below passes over Null and
        // empty alike.
        const QString goodsNo = lines.valueAt(row, goods).toString();
        if (!goodsNo.isEmpty())
            last.prices.insert(goodsNo, lines.valueAt(row, price).toDouble());
    }
    return last;
}

void UpdateLastBuyPrice(db::Connection& connection, const data::DataSet& lines, const QString& purchaseDate)
{
    WriteLastPurchasePrices(connection, LastPurchasePricesOf(lines, purchaseDate));
}

void AddStockDocumentPayment(const LedgerSide& side, db::Connection& connection, const QString& orderNo, Currency adjustment,
                             Currency payment)
{
    connection.requireTransaction();
    const db::Dialect& dialect = connection.dialect();
    // The payment is bound before the adjustment, the reverse of this function's parameter order,
    // because paymentSql sets PayAmount first. Both are of the same type, so the compiler would
    // not notice a swap.
    connection.executeLater(paymentSql(connection, side.stockTable), {dialect.moneyValue(payment), dialect.moneyValue(adjustment), orderNo});
}

void AddCKJHCheckPayment(db::Connection& connection, const QString& orderNo, Currency adjustment, Currency payment)
{
    AddStockDocumentPayment(PurchaseLedger(), connection, orderNo, adjustment, payment);
}

void AddCKXSCheckPayment(db::Connection& connection, const QString& orderNo, Currency adjustment, Currency payment)
{
    AddStockDocumentPayment(SalesLedger(), connection, orderNo, adjustment, payment);
}

void ApplyPaymentLines(const LedgerSide& side, db::Connection& connection, const data::DataSet& lines, bool positive)
{
    connection.requireTransaction();
    const int type = lines.field(QStringLiteral("TableType")).index();
    const int paid = lines.field(QStringLiteral("PayOrderNo")).index();
    const int collated = lines.field(QStringLiteral("NowCollated")).index();
    const int adjust = lines.field(QStringLiteral("Adjust")).index();
    // (table, number, payment, adjustment); a line of an unknown type refuses the whole payment.
    std::vector<std::tuple<QString, QString, Currency, Currency>> updates;
    // All lines are checked and collected before any statement is queued, so a refusal on the last
    // line leaves no earlier line half applied.
    for (int row = 0; row < lines.recordCount(); ++row) {
        const QVariant tableType = lines.valueAt(row, type);
        QString table;
        if (!tableType.isNull() && tableType.toInt() == static_cast<int>(PaidTable::StockDocument))
            table = side.stockTable;
        else if (!tableType.isNull() && tableType.toInt() == static_cast<int>(PaidTable::Expense))
            table = side.expenseTable;
        else
            throw DocumentRefused(QStringLiteral("结算单据类型不正确"));
        updates.emplace_back(table, lines.valueAt(row, paid).toString(),
                             signedAmount(positive, db::moneyFromDatabase(lines.valueAt(row, collated))),
                             signedAmount(positive, db::moneyFromDatabase(lines.valueAt(row, adjust))));
    }
    // Per table, the lines of one document added up (one statement may not touch a row twice), the
    // documents locked in ascending order and updated by one statement.
    std::map<QString, std::map<QString, std::pair<Currency, Currency>>> byTable;
    // Two lines that settle the same document with 30 and 20 become one entry of 50. In a CASE
    // only the first matching arm counts, so without this sum the second line would be lost.
    for (const auto& [table, orderNo, payment, adjustment] : updates) {
        auto& sums = byTable[table][orderNo];
        sums.first += payment;
        sums.second += adjustment;
    }
    const db::Dialect& dialect = connection.dialect();
    // A std::map iterates in ascending key order, which gives the fixed order of tables and
    // numbers that the locking relies on. An unordered container here would let two payments wait
    // on each other.
    for (const auto& [table, documents] : byTable) {
        QStringList numbers;
        for (const auto& entry : documents)
            numbers << entry.first;
        // Locks all documents of the table before its first update, not slice by slice, so the
        // order of locking does not depend on the slices.
        db::LockRowsInOrderLater(connection, table, QStringLiteral("OrderNo"), numbers);
        for (qsizetype from = 0; from < numbers.size(); from += db::kKeySlice) {
            const QStringList slice = numbers.mid(from, db::kKeySlice);
            // The width can exceed the number of documents in the slice; the loop below fills the
            // rest.
            const qsizetype width = db::PaddedWidth(slice.size());
            QVariantList paid;
            QVariantList adjusted;
            QVariantList in;
            for (qsizetype i = 0; i < width; ++i) {
                // Places past the end repeat the last document. With three numbers and a width of
                // four, the third appears twice. That changes nothing: CASE stops at the first
                // match, and IN ignores duplicates.
                const QString& orderNo = slice[std::min(i, slice.size() - 1)];
                const auto& [payment, adjustment] = documents.at(orderNo);
                paid << orderNo << dialect.moneyValue(payment);
                adjusted << orderNo << dialect.moneyValue(adjustment);
                in << orderNo;
            }
            // The CASE has no ELSE and would yield Null for an unlisted number. The IN list holds
            // exactly the same numbers, so no such row is reached.
            const QString arms = QStringLiteral("CASE OrderNo %1 END")
                                     .arg(QStringList(width, QStringLiteral("WHEN ? THEN ") + dialect.moneyParameter()).join(QLatin1Char(' ')));
            // The values must follow the placeholders in the text: the number and amount pairs for
            // PayAmount, the pairs for AdjustAmount, then the numbers for IN.
            connection.executeLater(QStringLiteral("UPDATE %1 SET PayAmount=%2, AdjustAmount=%3 WHERE OrderNo IN (%4)")
                                        .arg(table, dialect.moneySum(QStringLiteral("PayAmount"), arms),
                                             dialect.moneySum(QStringLiteral("AdjustAmount"), arms), db::Placeholders(width)),
                                    paid + adjusted + in);
        }
    }
}

void ApplyJHPayLines(db::Connection& connection, const data::DataSet& lines, bool positive)
{
    ApplyPaymentLines(PurchaseLedger(), connection, lines, positive);
}

void ApplyXSReceiveLines(db::Connection& connection, const data::DataSet& lines, bool positive)
{
    ApplyPaymentLines(SalesLedger(), connection, lines, positive);
}

void SetDocPayAmount(db::Connection& connection, const QString& table, const QString& orderNo, bool positive, Currency amount)
{
    connection.requireTransaction();
    db::Dialect::requireSafeIdentifier(table);
    const db::Dialect& dialect = connection.dialect();
    // Assigns the amount instead of adding to it, so whatever PayAmount and AdjustAmount held
    // before is replaced, and running it twice gives the same result as once. Use the adding
    // functions for a document that may already carry payments.
    connection.executeLater(QStringLiteral("UPDATE %1 SET PayAmount=%2, AdjustAmount=0 WHERE OrderNo=?").arg(table, dialect.moneyParameter()),
                            {dialect.moneyValue(signedAmount(positive, amount)), orderNo});
}

} // namespace lumora::documents
