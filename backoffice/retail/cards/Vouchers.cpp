/*
 * Turns a start code into a run of consecutive voucher codes and stores one QTVoucher row for
 * each. GenerateVouchers gets its codes from VoucherCodes, which relies on SplitVoucherNumber for
 * the prefix, number and width. All codes are made before the transaction opens, so an unusable
 * start code touches no row.
 */
#include "backoffice/retail/cards/Vouchers.h"

#include <limits>
#include <stdexcept>

#include "framework/keys/Keys.h"
#include "masterdata/bases/RootSet.h"

namespace lumora::retail {

std::optional<VoucherNumber> SplitVoucherNumber(const QString& code)
{
    qsizetype start = code.size();
    // Only ASCII 0 to 9 count, because the value below is taken as the distance from '0'.
    while (start > 0 && code.at(start - 1) >= QLatin1Char('0') && code.at(start - 1) <= QLatin1Char('9'))
        --start;
    const QString digits = code.mid(start);
    if (digits.isEmpty())
        return std::nullopt;
    qint64 number = 0;
    for (const QChar digit : digits) {
        const int value = digit.unicode() - '0';
        // Tests before multiplying, since signed overflow is undefined: at 922337203685477580 a
        // next digit 7 still fits, an 8 does not.
        if (number > (std::numeric_limits<qint64>::max() - value) / 10)
            return std::nullopt;
        number = number * 10 + value;
    }
    return VoucherNumber{code.left(start), number, int(digits.size())};
}

QStringList VoucherCodes(const QString& startCode, int count)
{
    const std::optional<VoucherNumber> split = SplitVoucherNumber(startCode);
    // The count is tested first, so count - 1 is never negative in the overflow test.
    if (!split || count <= 0 || split->number > std::numeric_limits<qint64>::max() - (count - 1))
        return {};
    QStringList codes;
    codes.reserve(count);
    // From A098 a count of 3 gives A098, A099 and A100.
    for (int i = 0; i < count; ++i)
        codes << split->prefix + QStringLiteral("%1").arg(split->number + i, split->digits, 10, QLatin1Char('0'));
    return codes;
}

void GenerateVouchers(db::Connection& connection, const TAccountOptions& options, const VoucherBatch& batch)
{
    const QStringList codes = VoucherCodes(batch.startCode, batch.count);
    if (codes.isEmpty())
        throw std::invalid_argument("the voucher codes cannot be made from the start code");
    const QString begin = batch.beginDate.toString(Qt::ISODate) + QStringLiteral(" 00:00:00");
    const QString end = batch.endDate.toString(Qt::ISODate) + QStringLiteral(" 00:00:00");
    db::Transaction transaction(connection);
    for (const QString& code : codes) {
        const QString key = NextTableSerial(connection, options, QStringLiteral("QTVoucher"), QStringLiteral("VoucherNo"), 6);
        if (key.isEmpty())
            throw std::runtime_error("no key for a voucher");
        connection.execute(QStringLiteral("INSERT INTO QTVoucher (VoucherNo, VoucherCode, Amount, BeginDate, EndDate, IsBack, DownLogNo) "
                                          "VALUES (?, ?, ?, ?, ?, 0, ?)"),
                           {key, code, connection.dialect().moneyValue(batch.amount), begin, end,
                            masterdata::NextDownLogNo(connection, QStringLiteral("QTVoucher"))});
    }
    transaction.commit();
}

} // namespace lumora::retail
