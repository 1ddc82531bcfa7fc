#include "framework/messagebox/MessageBox.h"
#include "framework/translation/DataSetTranslator.h"
#include "framework/translation/SessionLanguage.h"
#include "platform/ui/ScriptedMessageService.h"

#include <QMap>

#include <gtest/gtest.h>

namespace {

using namespace lumora;

// Rows of text in memory; a filter is "Field=value" and hides the other rows.
class FakeDataSet : public TranslatableDataSet {
public:
    FakeDataSet(QStringList fields, QList<QStringList> rows, QMap<QString, int> sizes = {})
        : m_fields(std::move(fields)), m_rows(std::move(rows)), m_sizes(std::move(sizes))
    {
    }

    bool open = true;
    int walks = 0;
    QString filter;
    bool filtered = false;
    QStringList filtersSet;

    bool isOpen() const override { return open; }
    int recordCount() const override { return static_cast<int>(visible().size()); }
    bool hasField(const QString& name) const override { return m_fields.contains(name); }
    int fieldSize(const QString& name) const override { return m_sizes.value(name); }
    QString text(int row, const QString& field) const override { return m_rows[visible()[row]][m_fields.indexOf(field)]; }
    void setDisplayText(int row, const QString& field, const QString& value) override
    {
        m_rows[visible()[row]][m_fields.indexOf(field)] = value;
    }
    QString filterText() const override { return filter; }
    bool isFiltered() const override { return filtered; }
    void setFilter(const QString& text, bool on) override
    {
        filter = text;
        filtered = on;
        filtersSet << (on ? text : QStringLiteral("off"));
    }
    void beginWalk() override { ++walks; }
    void endWalk() override {}

    QString cell(int row, const QString& field) const { return m_rows[row][m_fields.indexOf(field)]; }

private:
    QList<int> visible() const
    {
        QList<int> result;
        for (int r = 0; r < m_rows.size(); ++r) {
            bool keep = true;
            if (filtered)
                for (const QString& part : filter.split(QStringLiteral(" and "))) {
                    const QStringList kv = part.split(QLatin1Char('='));
                    keep = keep && m_rows[r][m_fields.indexOf(kv[0])] == kv[1];
                }
            if (keep)
                result << r;
        }
        return result;
    }

    QStringList m_fields;
    QList<QStringList> m_rows;
    QMap<QString, int> m_sizes;
};

FakeDataSet accounts()
{
    return FakeDataSet({"Code", "Name", "Kind"},
                       {{"01", "现金", "收入类"}, {"02", "工商银行", "支出类"}, {"03", "招商银行", "自营费用"}, {"04", "收入", "收入类"}},
                       {{"Name", 40}, {"Kind", 8}});
}

class DataSetTranslatorTest : public ::testing::Test {
protected:
    ui::ScriptedMessageService messages;
    ScopedMessageService scoped{messages};
    ScopedSessionLanguage english{LanguageEnglish};
};

TEST_F(DataSetTranslatorTest, ValueListLimitsWhatIsTranslated)
{
    FakeDataSet ds = accounts();
    TranslateAccountNames(ds, QStringLiteral(" Name , Missing"));
    EXPECT_EQ(ds.cell(0, "Name"), QStringLiteral("Cash"));
    EXPECT_EQ(ds.cell(1, "Name"), QStringLiteral("ICBC"));
    EXPECT_EQ(ds.cell(2, "Name"), QStringLiteral("招商银行")); // a name the operator typed stays
    EXPECT_EQ(ds.walks, 1);

    FakeDataSet all = accounts();
    TranslateDataSetFields(all, QStringLiteral("Name"));
    EXPECT_EQ(all.cell(3, "Name"), QStringLiteral("Income"));
}

TEST_F(DataSetTranslatorTest, TooLongForTheFieldShowsTheErrorAndKeepsTheValue)
{
    FakeDataSet ds = accounts();
    TranslateItemKindNames(ds, QStringLiteral("Kind"));
    EXPECT_EQ(ds.cell(0, "Kind"), QStringLiteral("Income"));            // 6 bytes fit in 8
    EXPECT_EQ(ds.cell(1, "Kind"), QStringLiteral("支出类"));            // "Expenditure" needs 11
    EXPECT_EQ(ds.cell(2, "Kind"), QStringLiteral("自营费用"));          // "Own Expense" needs 11
    ASSERT_EQ(messages.count(), 2);
    EXPECT_EQ(messages.requests()[0].kind, ui::MessageError);
    EXPECT_EQ(messages.requests()[0].title, QStringLiteral("【支出类】:Error . Please contact the system administrator."));
}

TEST_F(DataSetTranslatorTest, NothingInChineseOrOnAClosedOrEmptyDataSet)
{
    FakeDataSet closed = accounts();
    closed.open = false;
    TranslateDataSetFields(closed, QStringLiteral("Name"));
    EXPECT_EQ(closed.cell(0, "Name"), QStringLiteral("现金"));
    EXPECT_EQ(closed.walks, 0);

    FakeDataSet empty({"Name"}, {});
    TranslateDataSetFields(empty, QStringLiteral("Name"));
    EXPECT_EQ(empty.walks, 0);

    ScopedSessionLanguage chinese(LanguageChinese);
    FakeDataSet ds = accounts();
    TranslateDataSetFields(ds, QStringLiteral("Name"));
    TranslateFieldsWhere(ds, QStringLiteral("Name"), {});
    EXPECT_EQ(ds.cell(0, "Name"), QStringLiteral("现金"));
}

TEST_F(DataSetTranslatorTest, WhereTranslatesMatchingRowsAndRestoresTheFilter)
{
    FakeDataSet ds = accounts();
    ds.setFilter(QStringLiteral("Kind=收入类"), true);
    ds.filtersSet.clear();
    TranslateFieldsWhere(ds, QStringLiteral("Name"), QStringLiteral("Code=01"));
    EXPECT_EQ(ds.filtersSet, (QStringList{"Kind=收入类 and Code=01", "Kind=收入类"}));
    EXPECT_EQ(ds.cell(0, "Name"), QStringLiteral("Cash"));
    EXPECT_EQ(ds.cell(3, "Name"), QStringLiteral("收入"));

    FakeDataSet unfiltered = accounts();
    TranslateFieldsWhere(unfiltered, QStringLiteral("Kind"), QStringLiteral("Code=02"));
    EXPECT_EQ(unfiltered.cell(1, "Kind"), QStringLiteral("Expenditure")); // no size check here
    EXPECT_EQ(unfiltered.cell(0, "Kind"), QStringLiteral("收入类"));
    EXPECT_FALSE(unfiltered.isFiltered());
    EXPECT_EQ(messages.count(), 0);
}

} // namespace
