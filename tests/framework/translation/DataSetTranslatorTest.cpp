/*
 * Runs the dataset translators against an in-memory table instead of a database. The translators
 * read rows through the TranslatableDataSet interface and hand back a field and a row condition;
 * FakeDataSet records the condition and leaves its stored text alone. shown() applies the recorded
 * conditions at read time, which gives a test the operator's view. Row numbers passed to text()
 * count visible rows, whereas shown() takes positions in the full table.
 */
#include "framework/messagebox/MessageBox.h"
#include "framework/translation/DataSetTranslator.h"
#include "framework/translation/SessionLanguage.h"
#include "framework/translation/Translate.h"
#include "platform/dataset/DataSet.h"
#include "platform/dataset/RowFilter.h"
#include "platform/ui/ScriptedMessageService.h"

#include <QMap>

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace lumora;

// Rows of text in memory, fields of a given size. Filters and row conditions are read by the
// dataset layer's filter over text fields of the same names.
class FakeDataSet : public TranslatableDataSet {
public:
    FakeDataSet(QStringList fields, QList<QStringList> rows, QMap<QString, int> sizes = {})
        : m_fields(std::move(fields)), m_rows(std::move(rows)), m_sizes(std::move(sizes))
    {
        // The schema gets field definitions but no rows: it is there so that parse() can resolve
        // names.
        QList<data::FieldDef> defs;
        for (const QString& name : std::as_const(m_fields))
            defs << data::FieldDef{name, data::FieldType::Text};
        m_schema.openLocal(defs);
    }

    bool open = true;
    QString filter;
    // Counts showTranslated() calls, not rows or values; one call can cover a whole field.
    int translations = 0;

    bool isOpen() const override { return open; }
    int recordCount() const override { return static_cast<int>(visible().size()); }
    bool hasField(const QString& name) const override { return m_fields.contains(name); }
    int fieldSize(const QString& name) const override { return m_sizes.value(name); }
    // visible() is worked out afresh on each call, so a test may assign filter at any time. The
    // field must exist, because indexOf gives -1 for an unknown name and that is no valid index.
    QString text(int row, const QString& field) const override { return m_rows[visible()[row]][m_fields.indexOf(field)]; }
    void showTranslated(const QString& field, const QString& rowCondition) override
    {
        // Conditions add up and are not removed; one match among those of a field is enough to
        // show a cell translated.
        m_shown[field].push_back(parse(rowCondition));
        ++translations;
    }
    QString filterText() const override { return filter; }
    bool isFiltered() const override { return !filter.isEmpty(); }

    // What the operator sees in a cell of any row, filtered or not.
    QString shown(int row, const QString& field) const
    {
        const QString stored = m_rows[row][m_fields.indexOf(field)];
        // A null filter stands for every row. Conditions are matched against stored values, and
        // English is fixed here whatever the session language, so the text changes only where a
        // condition was recorded.
        for (const auto& rows : m_shown.value(field))
            if (!rows || rows->matches(values(row)))
                return TranslatePhrase(stored, LanguageEnglish);
        return stored;
    }

private:
    std::shared_ptr<data::RowFilter> parse(const QString& text) const
    {
        return data::RowFilter::parse(text, [this](const QString& name) { return m_schema.findField(name); });
    }

    std::vector<QVariant> values(int row) const
    {
        // Values follow the order of m_fields, in which the schema was also built, so each row
        // needs one text per field.
        std::vector<QVariant> out;
        for (const QString& v : m_rows[row])
            out.emplace_back(v);
        return out;
    }

    QList<int> visible() const
    {
        const auto inForce = parse(filter);
        QList<int> result;
        for (int r = 0; r < m_rows.size(); ++r)
            if (!inForce || inForce->matches(values(r)))
                result << r;
        return result;
    }

    QStringList m_fields;
    QList<QStringList> m_rows;
    QMap<QString, int> m_sizes;
    data::DataSet m_schema;
    QMap<QString, std::vector<std::shared_ptr<data::RowFilter>>> m_shown;
};

FakeDataSet accounts()
{
    // Returned as a temporary so that it is built directly in the caller's variable; a named local
    // would need a copy or move constructor, which a QObject such as the DataSet member does not
    // offer.
    return FakeDataSet({"Code", "Name", "Kind"},
                       {{"01", "现金", "收入类"}, {"02", "工商银行", "支出类"}, {"03", "招商银行", "自营费用"}, {"04", "收入", "收入类"}},
                       {{"Name", 40}, {"Kind", 8}});
}

class DataSetTranslatorTest : public ::testing::Test {
protected:
    // scoped is constructed from messages and must stay below it, since members are built in this
    // order and destroyed in reverse.
    ui::ScriptedMessageService messages;
    ScopedMessageService scoped{messages};
    ScopedSessionLanguage english{LanguageEnglish};
};

TEST_F(DataSetTranslatorTest, ValueListLimitsWhatIsTranslated)
{
    FakeDataSet ds = accounts();
    // The spaces around Name have to be trimmed, and the unknown field is skipped without an
    // error.
    TranslateAccountNames(ds, QStringLiteral(" Name , Missing"));
    EXPECT_EQ(ds.shown(0, "Name"), QStringLiteral("Cash"));
    EXPECT_EQ(ds.shown(1, "Name"), QStringLiteral("ICBC"));
    EXPECT_EQ(ds.shown(2, "Name"), QStringLiteral("招商银行")); // a name the operator typed stays
    EXPECT_EQ(ds.translations, 1) << "only the fields the dataset has";

    FakeDataSet all = accounts();
    TranslateDataSetFields(all, QStringLiteral("Name"));
    EXPECT_EQ(all.shown(3, "Name"), QStringLiteral("Income"));
}

TEST_F(DataSetTranslatorTest, TooLongForTheFieldShowsTheErrorAndKeepsTheValue)
{
    FakeDataSet ds = accounts();
    TranslateItemKindNames(ds, QStringLiteral("Kind"));
    EXPECT_EQ(ds.shown(0, "Kind"), QStringLiteral("Income"));            // 6 bytes fit in 8
    EXPECT_EQ(ds.shown(1, "Kind"), QStringLiteral("支出类"));            // "Expenditure" needs 11
    EXPECT_EQ(ds.shown(2, "Kind"), QStringLiteral("自营费用"));          // "Own Expense" needs 11
    EXPECT_EQ(ds.shown(3, "Kind"), QStringLiteral("Income"));
    // One message for each value that does not fit, here rows 1 and 2.
    ASSERT_EQ(messages.count(), 2);
    EXPECT_EQ(messages.requests()[0].kind, ui::MessageError);
    EXPECT_EQ(messages.requests()[0].title, QString::fromUtf8("[支出类]:Error . Please contact the system administrator."));

    // One value: the same check.
    FakeDataSet one = accounts();
    // Row 1 fails the size check and brings the message count from 2 to 3. Translating row 0 also
    // changes row 3, because both hold the same Kind and the condition goes by value, not by
    // position.
    TranslateFieldValue(one, 1, QStringLiteral("Kind"));
    TranslateFieldValue(one, 0, QStringLiteral("Kind"));
    EXPECT_EQ(one.shown(1, "Kind"), QStringLiteral("支出类"));
    EXPECT_EQ(one.shown(3, "Kind"), QStringLiteral("Income"));
    EXPECT_EQ(messages.count(), 3);
}

TEST_F(DataSetTranslatorTest, NothingInChineseOrOnAClosedOrEmptyDataSet)
{
    FakeDataSet closed = accounts();
    closed.open = false;
    TranslateDataSetFields(closed, QStringLiteral("Name"));
    EXPECT_EQ(closed.shown(0, "Name"), QStringLiteral("现金"));
    EXPECT_EQ(closed.translations, 0);

    FakeDataSet empty({"Name"}, {});
    TranslateDataSetFields(empty, QStringLiteral("Name"));
    EXPECT_EQ(empty.translations, 0);

    // Declared after the closed and empty cases so that those run in English and cannot pass
    // merely because of the language.
    ScopedSessionLanguage chinese(LanguageChinese);
    FakeDataSet ds = accounts();
    TranslateDataSetFields(ds, QStringLiteral("Name"));
    TranslateFieldsWhere(ds, QStringLiteral("Name"), {});
    TranslateFieldValue(ds, 0, QStringLiteral("Name"));
    EXPECT_EQ(ds.shown(0, "Name"), QStringLiteral("现金"));
    EXPECT_EQ(ds.translations, 0);
}

TEST_F(DataSetTranslatorTest, WhereTranslatesTheRowsOfTheConditionAndTheFilterInForce)
{
    FakeDataSet ds = accounts();
    ds.filter = QStringLiteral("Kind='收入类'");
    // The filter leaves rows 0 and 3 and the condition drops 3, so only row 0 is translated.
    TranslateFieldsWhere(ds, QStringLiteral("Name"), QStringLiteral("Code<>'04'"));
    EXPECT_EQ(ds.filter, QStringLiteral("Kind='收入类'"));
    EXPECT_EQ(ds.shown(0, "Name"), QStringLiteral("Cash"));
    EXPECT_EQ(ds.shown(1, "Name"), QStringLiteral("工商银行")) << "filtered out when translated";
    EXPECT_EQ(ds.shown(3, "Name"), QStringLiteral("收入"));

    // An Or on either side does not widen the other.
    FakeDataSet either = accounts();
    either.filter = QStringLiteral("Kind='收入类' Or Kind='支出类'");
    // The filter takes rows 0, 1 and 3 and the condition rows 1 and 2, so only row 1 is in both.
    // Joined without brackets, with And binding tighter than Or, row 0 would be translated as
    // well.
    TranslateFieldsWhere(either, QStringLiteral("Name"), QStringLiteral("Code='02' or Code='03'"));
    EXPECT_EQ(either.shown(0, "Name"), QStringLiteral("现金"));
    EXPECT_EQ(either.shown(1, "Name"), QStringLiteral("ICBC"));
    EXPECT_EQ(either.shown(2, "Name"), QStringLiteral("招商银行"));

    FakeDataSet unfiltered = accounts();
    TranslateFieldsWhere(unfiltered, QStringLiteral("Kind"), QStringLiteral("Code='02'"));
    EXPECT_EQ(unfiltered.shown(1, "Kind"), QStringLiteral("Expenditure")); // no size check here
    EXPECT_EQ(unfiltered.shown(0, "Kind"), QStringLiteral("收入类"));
    EXPECT_FALSE(unfiltered.isFiltered());
    EXPECT_EQ(messages.count(), 0);
}

} // namespace
