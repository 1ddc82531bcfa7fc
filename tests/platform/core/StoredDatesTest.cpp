#include <gtest/gtest.h>

#include "platform/core/StoredDates.h"

using namespace lumora;

namespace {

// The digit-by-digit texts equal Qt's formatting of the same patterns, leading zeros, the first and
// last day of the calendar's usual range and the "no date" minimum included.
TEST(StoredDates, WrittenAsQtWritesThePattern)
{
    const QDateTime cases[] = {
        QDateTime(QDate(2026, 12, 14), QTime(23, 59, 59)),
        QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5, 678)),
        QDateTime(QDate(1752, 9, 14), QTime(0, 0)),
        QDateTime(QDate(999, 1, 1), QTime(0, 0)),
        QDateTime(QDate(9999, 12, 31), QTime(12, 0)),
        QDateTime(QDate(10000, 1, 1), QTime(12, 0)),
        QDateTime(QDate(-5, 1, 1), QTime(12, 0)),
    };
    for (const QDateTime& value : cases) {
        SCOPED_TRACE(value.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(StoredDateTimeText(value), value.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        EXPECT_EQ(StoredDateText(value.date()), value.date().toString(QStringLiteral("yyyy-MM-dd")));
    }
    EXPECT_EQ(StoredDateTimeText(QDateTime()), QString());
    EXPECT_EQ(StoredDateText(QDate()), QString());
}

} // namespace
