/*
 * Checks the built-in table of Chinese phrases with their English, and the parser that reads such
 * a table from text. The row numbers matter: a fixed block comes first, its empty rows kept in
 * place, and added rows follow in the same list from builtInCount on. A search goes by the Chinese
 * phrase and takes the first row where a phrase stands twice. Inserting or removing a row inside
 * the fixed block would therefore shift the numbers that these tests name.
 */
#include "framework/translation/TranslationTable.h"
#include "platform/db/DbError.h"

#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using lumora::TranslationTable;

const TranslationTable& table()
{
    return TranslationTable::builtIn();
}

TEST(TranslationTable, FixedTableHas2216RowsWithTheLast19Empty)
{
    ASSERT_EQ(table().builtInCount(), TranslationTable::kBuiltInRows);
    const auto& rows = table().rows();
    for (int r = 0; r < table().builtInCount(); ++r) {
        // Rows 0 to 2196 are filled and rows 2197 to 2215 are empty, which makes the 19 at the
        // end.
        const bool filled = r < 2197;
        EXPECT_EQ(!rows[r].isEmpty(), filled) << "row " << r;
    }
    EXPECT_EQ(rows[0].chinese, QStringLiteral("并且"));
    EXPECT_EQ(rows[2158].chinese, QStringLiteral("英文"));
}

TEST(TranslationTable, EveryFilledRowHasEnglishWithoutChinese)
{
    // Full-width punctuation counts as Chinese here too, so an English cell with a "，" in it
    // fails.
    static const QRegularExpression han(QStringLiteral("[\\x{3000}-\\x{303f}\\x{4e00}-\\x{9fff}\\x{ff00}-\\x{ffef}]"));
    for (const auto& row : table().rows()) {
        if (row.isEmpty())
            continue;
        EXPECT_FALSE(row.chinese.isEmpty());
        EXPECT_FALSE(row.english.trimmed().isEmpty()) << row.chinese.toStdString();
        EXPECT_FALSE(han.match(row.english).hasMatch()) << row.chinese.toStdString() << " -> " << row.english.toStdString();
    }
}

TEST(TranslationTable, FifteenPhrasesStandTwiceAndTheFirstWins)
{
    const struct {
        const char* chinese;
        int first;
        int second;
    } duplicates[] = {{"零售店资料", 206, 629}, {"柜组资料", 218, 630}, {"导购员资料", 226, 631},
                      {"收银员资料", 235, 637}, {"型号规格", 324, 851}, {"审核状态", 393, 1517},
                      {"明细", 407, 554}, {"参数设置", 696, 1524}, {"全选", 711, 1578},
                      {"全清", 712, 1579}, {"公告内容", 871, 874}, {"收款选择销售单", 971, 1075},
                      {"选择组装单", 1127, 1128}, {"商品领料汇总表", 1367, 1398},
                      {"卡支付金额不能大于应收金额", 1730, 1735}};
    const auto& rows = table().rows();
    QHash<QString, int> seen;
    int twice = 0;
    // Counts each repeat after the first sight of a phrase and passes over empty rows. The 15
    // pairs above are checked one by one, so a total of 15 leaves no room for a repeat that is not
    // listed.
    for (int r = 0; r < table().builtInCount(); ++r)
        if (!rows[r].isEmpty() && seen.contains(rows[r].chinese))
            ++twice;
        else
            seen.insert(rows[r].chinese, r);
    EXPECT_EQ(twice, 15);
    for (const auto& d : duplicates) {
        const QString chinese = QString::fromUtf8(d.chinese);
        EXPECT_EQ(rows[d.first].chinese, chinese);
        EXPECT_EQ(rows[d.second].chinese, chinese);
        EXPECT_EQ(table().find(chinese, 1), rows[d.first].english) << d.chinese;
    }
    // The two rows differ in one capital letter, which is enough to show which of them find took.
    EXPECT_EQ(rows[712].english, QStringLiteral("Clear all"));
    EXPECT_EQ(rows[1579].english, QStringLiteral("Clear All"));
    EXPECT_EQ(table().find(QStringLiteral("全清"), 1), QStringLiteral("Clear all"));
}

TEST(TranslationTable, AddedRowsDoNotRepeatAPhrase)
{
    const auto& rows = table().rows();
    QSet<QString> listed;
    for (int r = 0; r < table().builtInCount(); ++r)
        listed.insert(rows[r].chinese);
    // Each added row joins the set as it passes, so a repeat among the added rows fails as well as
    // a repeat of a fixed one.
    for (std::size_t r = table().builtInCount(); r < rows.size(); ++r) {
        EXPECT_FALSE(rows[r].isEmpty());
        EXPECT_FALSE(listed.contains(rows[r].chinese)) << rows[r].chinese.toStdString() << " is listed already";
        listed.insert(rows[r].chinese);
    }
}

// The database layer reports some failures in the system's words; the windows show them translated.
TEST(TranslationTable, MessagesOfTheDatabaseLayerHaveEnglish)
{
    // The texts come from the error classes themselves, so rewording a message without giving it a
    // row fails here.
    for (const char* text : {lumora::db::ConcurrentChange::kText, lumora::db::RetriesExhausted::kText})
        EXPECT_TRUE(table().find(QString::fromUtf8(text), 1).has_value()) << text;
}

TEST(TranslationTable, ParseRejectsMalformedText)
{
    const char* bad[] = {
        "甲\tA\n",                      // row before [table]
        "[table]\n甲 A\n",              // no tab
        "[table]\n甲\t\n",              // no English
        "[table]\n甲\tA\tB\n",          // three cells
        "[added]\n甲\tA\n",             // added before table
        "[table]\n[added]\n~\n",        // empty row among added rows
        "[table]\n甲\tA\n[table]\n",    // second table
    };
    for (const char* text : bad)
        EXPECT_THROW(TranslationTable::parse(QString::fromUtf8(text)), std::runtime_error) << text;

    // Puts together what parse must accept: a comment line, a CRLF ending, a blank line and "~"
    // for an empty row. The empty row counts, so the fixed part has 3 rows and the added part 1,
    // which makes 4.
    const TranslationTable ok = TranslationTable::parse(
        QString::fromUtf8("# glossary\n[table]\n甲\tA\r\n~\n甲\tB\n\n[added]\n乙\tC\n"));
    EXPECT_EQ(ok.builtInCount(), 3);
    EXPECT_EQ(ok.rows().size(), 4u);
    EXPECT_EQ(ok.find(QStringLiteral("甲"), 1), QStringLiteral("A"));
    EXPECT_EQ(ok.find(QStringLiteral("乙"), 1), QStringLiteral("C"));
    // Language 0 gives the phrase itself. An unknown language and an unlisted phrase both give no
    // value.
    EXPECT_EQ(ok.find(QStringLiteral("乙"), 0), QStringLiteral("乙"));
    EXPECT_FALSE(ok.find(QStringLiteral("乙"), 2).has_value());
    EXPECT_FALSE(ok.find(QStringLiteral("丙"), 1).has_value());
}

} // namespace
