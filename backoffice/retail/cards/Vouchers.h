#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

#include "framework/session/LoginContext.h"
#include "platform/core/Currency.h"
#include "platform/db/Connection.h"

namespace lumora::retail {

// A voucher code split into the text in front and the number its trailing digits make.
struct VoucherNumber {
    QString prefix;
    qint64 number = 0;
    int digits = 0; // how many trailing digits the code has
};

// The trailing digits of the code as a number and the rest in front as the prefix ("A-5" is "A-"
// and 5). None when the code does not end in a digit or its number does not fit 64 bits.
std::optional<VoucherNumber> SplitVoucherNumber(const QString& code);

// The codes of `count` vouchers from the start code up: the prefix, the number rising by 1,
// padded with zeros to the width of the start code's digits (a number grown wider keeps its
// digits: A9999, A10000). Empty when the start code cannot be split or the last number would
// overflow.
QStringList VoucherCodes(const QString& startCode, int count);

// What the batch generator stores: `count` vouchers from the start code, of one face value and
// validity.
struct VoucherBatch {
    QString startCode;
    int count = 0;
    Currency amount;
    QDate beginDate;
    QDate endDate;
};

// Stores the batch in one transaction: every voucher or none (a code stored already fails the
// whole batch with the engine's unique violation). Throws std::invalid_argument when the codes
// cannot be made (VoucherCodes is empty).
void GenerateVouchers(db::Connection& connection, const TAccountOptions& options, const VoucherBatch& batch);

} // namespace lumora::retail
