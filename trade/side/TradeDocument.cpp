/*
 * Supplies the checks and default values that trade documents of both sides share. The two Refuse
 * functions queue statements on the connection and judge the rows in callbacks, so a refusal
 * surfaces as DocumentRefused when the queue is run, not when they are called.
 * SettleAccountRequired instead returns a check on the header alone, without the database.
 * PricedLine and NewOrderHeader fill column maps, taking the names that differ between purchase
 * and sales from the SideDescription.
 */
#include "trade/side/TradeDocument.h"

#include <QHash>

#include <algorithm>
#include <memory>

#include "documents/lines/LineCalc.h"
#include "documents/state/DocumentMessages.h"
#include "documents/state/DocumentState.h"
#include "framework/translation/Translate.h"
#include "platform/db/Connection.h"
#include "platform/db/Posting.h"

namespace lumora::trade {

namespace {

// Gives an empty text for a missing column and for a header without a row; a value of blanks alone
// also counts as empty.
QString text(const data::DataSet& header, const QString& name)
{
    const data::Field* field = header.findField(name);
    return field && !header.isEmpty() ? field->asString().trimmed() : QString();
}

} // namespace

void RefuseClosedSourcesLater(db::Connection& connection, const SourceDraw& draw)
{
    // The row locks last only as long as the transaction; without one, a source could be closed
    // between this check and the approval's own writes.
    connection.requireTransaction();
    if (draw.orders.isEmpty())
        return;
    db::Dialect::requireSafeIdentifier(draw.table);
    db::Dialect::requireSafeIdentifier(draw.lineTable);
    const db::Dialect& dialect = connection.dialect();

    // Each source line once, in the order the progress posting locks them: the lines are locked
    // before their headers, as that posting takes them, so that two approvals never wait on each
    // other in a circle.
    QList<SourceLineDraw> lines;
    // Two lines drawing on the same order line lock it once: (A,1), (A,1), (B,2) leaves two
    // entries.
    for (const SourceLineDraw& line : draw.lines) {
        const auto same = std::find_if(lines.begin(), lines.end(), [&](const SourceLineDraw& known) {
            return known.orderNo == line.orderNo && known.serialNo == line.serialNo;
        });
        if (same == lines.end())
            lines << line;
    }
    // Serial numbers compare as numbers: (B,1), (A,10), (A,2) becomes (A,2), (A,10), (B,1).
    // Sorting before slicing keeps the order ascending from one statement to the next; the ORDER
    // BY keeps it within a statement.
    std::stable_sort(lines.begin(), lines.end(), [](const SourceLineDraw& a, const SourceLineDraw& b) {
        return std::pair(a.orderNo, a.serialNo) < std::pair(b.orderNo, b.serialNo);
    });
    // CheckFlag, RedFlag, HasRed, FinishFlag, StopFlag of each source.
    const auto headers = std::make_shared<QHash<QString, QVariantList>>();
    for (qsizetype from = 0; from < lines.size(); from += db::kKeySlice) {
        const QList<SourceLineDraw> slice = db::PaddedSlice(lines, from);
        QVariantList keys;
        for (const SourceLineDraw& line : slice)
            keys << line.orderNo << line.serialNo;
        // Has no callback: the rows are selected for their locks, and a missing source line is not
        // refused here.
        connection.executeLater(
            QStringLiteral("SELECT OrderNo, SerialNo FROM %1 WHERE (OrderNo, SerialNo) IN (SELECT v.column1, v.column2 FROM "
                           "(VALUES %2) AS v) ORDER BY %3, SerialNo")
                    .arg(draw.lineTable, db::Placeholders(slice.size(), QStringLiteral("(CAST(? AS VARCHAR(30)),CAST(? AS INTEGER))")),
                         dialect.codePointOrder(QStringLiteral("OrderNo")))
                + dialect.forUpdate(),
            keys);
    }

    QStringList orders = draw.orders;
    orders.removeDuplicates();
    // Two orders are kept: the sorted list decides the locking, the named one which refusal comes
    // first. With B and A named, A is locked first, but a fault of B is reported before one of A.
    QStringList ordered = orders;
    std::sort(ordered.begin(), ordered.end());
    for (qsizetype from = 0; from < ordered.size(); from += db::kKeySlice) {
        const QStringList slice = db::PaddedSlice(ordered, from);
        const QVariantList keys(slice.cbegin(), slice.cend());
        // With 3 orders and slices of 2, the slice from 0 is not the last (0 + 2 < 3) and the
        // slice from 2 is.
        const bool last = from + db::kKeySlice >= ordered.size();
        connection.executeLater(
            QStringLiteral("SELECT OrderNo, CheckFlag, RedFlag, HasRed, FinishFlag, StopFlag FROM %1 WHERE OrderNo IN (%2) ORDER BY %3")
                    .arg(draw.table, db::Placeholders(slice.size()), dialect.codePointOrder(QStringLiteral("OrderNo")))
                + dialect.forUpdate(),
            keys,
            [headers, last, orders, finished = draw.finishedMessage, stopped = draw.stoppedMessage](const db::StatementRows& read) {
                for (const QVariantList& row : read.rows)
                    headers->insert(row.value(0).toString(), row.mid(1));
                // Judging waits for the last slice; before that, an order of a later slice would
                // look as if it did not exist.
                if (!last)
                    return;
                for (const QString& orderNo : orders) {
                    const auto header = headers->constFind(orderNo);
                    if (header == headers->cend())
                        throw documents::DocumentRefused(Translate("该单引用的单据【%1】不存在，不能审核。").arg(orderNo));
                    if (!documents::IsFlagSet(header->value(0)))
                        throw documents::DocumentRefused(Translate("该单引用的单据【%1】未审核，不能审核。").arg(orderNo));
                    if (documents::IsFlagSet(header->value(1)) || documents::IsFlagSet(header->value(2)))
                        throw documents::DocumentRefused(Translate("该单引用的单据【%1】已冲红，不能审核。").arg(orderNo));
                    if (!finished.isEmpty() && documents::IsFlagSet(header->value(3)))
                        throw documents::DocumentRefused(finished);
                    if (!stopped.isEmpty() && documents::IsFlagSet(header->value(4)))
                        throw documents::DocumentRefused(stopped);
                }
            });
    }
}

documents::DocumentCheck SettleAccountRequired(const QString& message)
{
    // The check holds its own copy of the message, and an empty list means that it passes. A
    // header without a CollateType column or without a row passes too.
    return documents::HeaderCheck(QStringLiteral("suidbRePayType"), [message](const data::DataSet& header) -> QStringList {
        const data::Field* collate = header.findField(QStringLiteral("CollateType"));
        if (collate && !header.isEmpty() && collate->value().toInt() == 1 && text(header, QStringLiteral("RePayType")).isEmpty())
            return {message};
        return {};
    });
}

void RefuseSettled(db::Connection& connection, const QString& headerTable, const QString& orderNo)
{
    db::Dialect::requireSafeIdentifier(headerTable);
    connection.executeLater(
        QStringLiteral("SELECT OrderNo FROM %1 WHERE OrderNo=? AND (COALESCE(PayAmount,0)<>0 OR COALESCE(AdjustAmount,0)<>0)").arg(headerTable),
        {orderNo}, [](const db::StatementRows& settled) {
            if (!settled.rows.isEmpty())
                throw documents::DocumentRefused(QStringLiteral("该单已结款，不能反审核。"));
        });
}

// Works on its own copy of the line. The defaults build on each other, so their order matters:
// DisCount feeds Price, and Price feeds UnitPrice. With OrigPrice 20, DisCount 90, Quantity 3 and
// TaxRate 13, Price is 18, the amount before tax 54, TaxAmount 7.02 and Amount 61.02.
QVariantMap PricedLine(const SideDescription& side, QVariantMap line)
{
    const auto number = [&line](const QString& column) { return line.value(column).toDouble(); };
    const QString disCount = QStringLiteral("DisCount");
    const QString price = QStringLiteral("Price");
    // Only an absent column gets the default; one present with a null value counts as given and
    // reads as 0.
    if (!line.contains(disCount))
        line.insert(disCount, 100.0);
    if (!line.contains(price))
        line.insert(price, documents::lines::RoundPrice(number(QStringLiteral("OrigPrice")) * number(disCount) / 100));
    if (!line.contains(QStringLiteral("UnitPrice")))
        line.insert(QStringLiteral("UnitPrice"), line.value(price));
    // Figures beyond money stay as they are, for the save's checks to refuse.
    const double beforeTax = documents::RoundedFigure(number(QStringLiteral("Quantity")) * number(price));
    // Tax is taken on the rounded amount, so that it agrees with the figure stored on the line.
    const double tax = documents::RoundedFigure(beforeTax * number(QStringLiteral("TaxRate")) / 100);
    // Unlike the prices above, the three amounts replace whatever the line brought along.
    line.insert(side.amountColumn, beforeTax);
    line.insert(QStringLiteral("TaxAmount"), tax);
    line.insert(QStringLiteral("Amount"), documents::RoundedFigure(beforeTax + tax));
    return line;
}

QVariantMap NewOrderHeader(const SideDescription& side)
{
    QVariantMap header;
    for (const char* flag : {"CheckFlag", "RedFlag", "HasRed", "FinishFlag", "StopFlag", "RecordCount"})
        header.insert(QLatin1String(flag), 0);
    // A percentage of the price to pay, so 100 means no discount.
    header.insert(QStringLiteral("Discount"), 100.0);
    header.insert(QStringLiteral("TaxRate"), 0.0);
    header.insert(side.stockLinkColumn, QString());
    header.insert(side.payLinkColumn, QString());
    return header;
}

} // namespace lumora::trade
