/*
 * Pins down how cell values turn dates into spreadsheet day serials and how they are built from
 * QVariant. The serial cases are pairs that one parameterized test runs in both directions, so
 * every pair has to be exactly reversible. The variant test compares against values made by the
 * CellValue factories, which means equality must tell types apart as well as contents.
 */
#include <gtest/gtest.h>

#include "tests/platform/workbook/CellValuePrinter.h"

#include "platform/workbook/CellValue.h"

using lumora::workbook::CellValue;

namespace {

// The date-times are given in UTC, so the comparison does not depend on the time zone of the
// machine.
struct SerialCase {
    QDateTime value;
    double serial;
};

class SpreadsheetSerial : public ::testing::TestWithParam<SerialCase> {};

TEST_P(SpreadsheetSerial, ConvertsBothWays)
{
    const SerialCase c = GetParam();
    // Whole days are the integer part and the time of day is the fraction: 18:00 is 18/24, so
    // 2024-01-31 18:00 becomes 45322.75.
    EXPECT_DOUBLE_EQ(CellValue::toSerial(c.value), c.serial) << c.value.toString().toStdString();
    EXPECT_EQ(CellValue::fromSerial(c.serial), c.value) << c.serial;
}

// The calendar counts a fictitious 1900-02-29 as day 60, so days before March 1900 are one lower.
INSTANTIATE_TEST_SUITE_P(
    Cases, SpreadsheetSerial,
    ::testing::Values(SerialCase{QDateTime(QDate(1900, 1, 1), QTime(0, 0), Qt::UTC), 1},
                      SerialCase{QDateTime(QDate(1900, 2, 28), QTime(0, 0), Qt::UTC), 59},
                      SerialCase{QDateTime(QDate(1900, 3, 1), QTime(0, 0), Qt::UTC), 61},
                      SerialCase{QDateTime(QDate(2024, 1, 31), QTime(0, 0), Qt::UTC), 45322},
                      SerialCase{QDateTime(QDate(2024, 1, 31), QTime(18, 0), Qt::UTC), 45322.75},
                      SerialCase{QDateTime(QDate(1899, 12, 30), QTime(6, 0), Qt::UTC), 0.25}));

TEST(CellValue, FromVariantKeepsTypesAndWallClock)
{
    EXPECT_TRUE(CellValue::fromVariant(QVariant()).isEmpty());
    EXPECT_TRUE(CellValue::fromVariant(QVariant(QMetaType::fromType<QString>())).isEmpty()) << "null text is empty";
    EXPECT_EQ(CellValue::fromVariant(QStringLiteral("")), CellValue::text(QString()));
    // This value does not fit in 32 bits, but a double still holds it exactly.
    EXPECT_EQ(CellValue::fromVariant(qint64(1) << 40), CellValue::number(double(qint64(1) << 40)));
    EXPECT_EQ(CellValue::fromVariant(true), CellValue::boolean(true));
    EXPECT_EQ(CellValue::fromVariant(QDate(2024, 5, 6)), CellValue::dateTime(QDate(2024, 5, 6)));
    EXPECT_EQ(CellValue::fromVariant(QTime(7, 8, 9)), CellValue::timeOfDay(QTime(7, 8, 9)));
    // A local date-time keeps the shown date and time, whatever the zone.
    const QDateTime local(QDate(2024, 5, 6), QTime(23, 30), Qt::LocalTime);
    // Converting to UTC first would move 23:30 to the next day in zones west of Greenwich.
    const CellValue v = CellValue::fromVariant(local);
    EXPECT_EQ(v.asDateTime().date(), QDate(2024, 5, 6));
    EXPECT_EQ(v.asDateTime().time(), QTime(23, 30));
    EXPECT_NE(CellValue::number(1), CellValue::boolean(true));
    EXPECT_NE(CellValue::text(QStringLiteral("1")), CellValue::number(1));
}

} // namespace
