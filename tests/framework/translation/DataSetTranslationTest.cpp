#include "framework/messagebox/MessageBox.h"
#include "framework/translation/DataSetTranslation.h"
#include "framework/translation/SessionLanguage.h"
#include "platform/ui/ScriptedMessageService.h"
#include "tests/support/ScratchDatabase.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace lumora;
using data::DataSet;
using data::RowStatus;

// Settlement accounts as an account set creates them, plus one the operator typed.
class DataSetTranslationTest : public test::BackendTest {
protected:
    void SetUp() override
    {
        test::BackendTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        conn().execute(QStringLiteral("CREATE TABLE JBAccount (AccNo VARCHAR(10) PRIMARY KEY, AccName VARCHAR(40), "
                                      "Kind VARCHAR(20), Amount DOUBLE PRECISION)"));
        const char* const rows[][3] = {
            {"01", "现金", "收入类"}, {"02", "工商银行", "支出类"}, {"03", "招商银行", "自营费用"}, {"04", "零售账户", "收入类"},
        };
        for (const auto& row : rows)
            conn().execute(QStringLiteral("INSERT INTO JBAccount (AccNo, AccName, Kind, Amount) VALUES (?, ?, ?, 0)"),
                           {QString::fromUtf8(row[0]), QString::fromUtf8(row[1]), QString::fromUtf8(row[2])});
    }

    void open(DataSet& ds)
    {
        ds.open(conn(), QStringLiteral("SELECT AccNo, AccName, Kind, Amount FROM JBAccount ORDER BY AccNo"));
        for (const char* name : {"AccName", "Kind", "Amount"})
            ds.field(QLatin1String(name)).setOnChange([this](data::Field&) { ++changeEvents; });
    }

    // The column of every row as the database holds it, in key order.
    QStringList stored(const char* column)
    {
        QSqlQuery q = conn().exec(QStringLiteral("SELECT %1 FROM JBAccount ORDER BY AccNo").arg(QLatin1String(column)));
        QStringList out;
        while (q.next())
            out << q.value(0).toString();
        return out;
    }

    static QStringList column(const DataSet& ds, const char* name)
    {
        QStringList out;
        const int index = ds.fieldIndex(QLatin1String(name));
        for (int row = 0; row < ds.recordCount(); ++row)
            out << ds.valueAt(row, index).toString();
        return out;
    }

    ui::ScriptedMessageService messages;
    ScopedMessageService scoped{messages};
    ScopedSessionLanguage english{LanguageEnglish};
    int changeEvents = 0;
};

struct TranslatorCase {
    const char* name;
    std::function<void(DataSet&)> translate;
    QStringList shownNames; // AccName of the visible rows 01, 02, 03 afterwards
    QStringList shownKinds;
};

// The dataset is filtered to rows 01-03 and stands on row 02: each translator changes only what it
// lists, on the visible rows, and leaves the filter, the current row, the change handlers and the
// pending changes as they were; a batch applied afterwards writes nothing.
TEST_P(DataSetTranslationTest, TranslatedValuesAreShownAndNeverStored)
{
    const TranslatorCase cases[] = {
        {"account names", [](DataSet& ds) { TranslateAccountNames(ds, QStringLiteral("AccName, NoSuchField")); },
         {"Cash", "ICBC", "招商银行"}, {"收入类", "支出类", "自营费用"}},
        {"every value", [](DataSet& ds) { TranslateDataSetFields(ds, QStringLiteral("AccName,Kind")); },
         {"Cash", "ICBC", "招商银行"}, {"Income", "Expenditure", "Own Expense"}},
        {"item kinds", [](DataSet& ds) { TranslateItemKindNames(ds, QStringLiteral("kind")); },
         {"现金", "工商银行", "招商银行"}, {"Income", "Expenditure", "Own Expense"}},
        {"where", [](DataSet& ds) { TranslateFieldsWhere(ds, QStringLiteral("AccName"), QStringLiteral("Kind='收入类'")); },
         {"Cash", "工商银行", "招商银行"}, {"收入类", "支出类", "自营费用"}},
    };
    const QStringList chineseNames = stored("AccName");
    const QStringList chineseKinds = stored("Kind");
    for (const TranslatorCase& c : cases) {
        SCOPED_TRACE(c.name);
        DataSet ds;
        open(ds);
        ds.field(QStringLiteral("Kind")).setReadOnly(true);
        const QString filter = QStringLiteral("AccNo<>'04'");
        ds.setFilter(filter);
        ds.setRecNo(1);
        changeEvents = 0;
        QSignalSpy resets(&ds, &DataSet::layoutReset);
        QSignalSpy rowChanges(&ds, &DataSet::rowChanged);

        c.translate(ds);

        EXPECT_EQ(column(ds, "AccName"), c.shownNames);
        EXPECT_EQ(column(ds, "Kind"), c.shownKinds);
        EXPECT_EQ(ds.filter(), filter);
        EXPECT_EQ(ds.recNo(), 1);
        EXPECT_EQ(ds.field(QStringLiteral("AccNo")).asString(), QStringLiteral("02"));
        EXPECT_EQ(ds.state(), data::DataSetState::Browse);
        EXPECT_TRUE(ds.field(QStringLiteral("Kind")).isReadOnly());
        EXPECT_EQ(changeEvents, 0);
        EXPECT_FALSE(ds.hasPendingChanges());
        for (int row = 0; row < ds.recordCount(); ++row)
            EXPECT_EQ(ds.rowStatusAt(row), RowStatus::Unchanged) << row;
        EXPECT_EQ(rowChanges.count(), 0) << "the views reload once at the end";
        EXPECT_EQ(resets.count(), 1);

        // The operator then edits another column of a translated row: only that column is stored.
        ds.setRecNo(0);
        ds.setValue(QStringLiteral("Amount"), 7.5);
        ds.applyBatch(conn(), QStringLiteral("JBAccount"), {QStringLiteral("AccNo")});
        EXPECT_EQ(stored("AccName"), chineseNames);
        EXPECT_EQ(stored("Kind"), chineseKinds);
        EXPECT_EQ(stored("Amount").first(), QStringLiteral("7.5"));
        conn().execute(QStringLiteral("UPDATE JBAccount SET Amount=0"));
    }
    EXPECT_EQ(messages.count(), 0);
}

// A value the operator changed, an appended row and the row being edited keep what was typed;
// the unchanged columns of a modified row are translated and the batch stores exactly the typed
// changes.
TEST_P(DataSetTranslationTest, PendingChangesStayAsTyped)
{
    DataSet ds;
    open(ds);
    ds.setRecNo(0);
    ds.setValue(QStringLiteral("AccName"), QStringLiteral("工商银行")); // row 01 renamed, posted below
    ds.setRecNo(1);
    ds.setValue(QStringLiteral("Amount"), 3.0); // row 02: another column changed
    ds.append();
    ds.setValue(QStringLiteral("AccNo"), QStringLiteral("05"));
    ds.setValue(QStringLiteral("AccName"), QStringLiteral("现金"));
    ds.setValue(QStringLiteral("Kind"), QStringLiteral("收入类"));
    changeEvents = 0;

    TranslateDataSetFields(ds, QStringLiteral("AccName,Kind"));

    EXPECT_EQ(ds.state(), data::DataSetState::Browse) << "the appended row was posted, as moving off it does";
    EXPECT_EQ(ds.field(QStringLiteral("AccNo")).asString(), QStringLiteral("05"));
    EXPECT_EQ(column(ds, "AccName"), (QStringList{"工商银行", "ICBC", "招商银行", "Retail Account", "现金"}));
    EXPECT_EQ(column(ds, "Kind"), (QStringList{"Income", "Expenditure", "Own Expense", "Income", "收入类"}));
    EXPECT_EQ(changeEvents, 0);
    EXPECT_EQ(ds.rowStatusAt(0), RowStatus::Modified);
    EXPECT_EQ(ds.rowStatusAt(2), RowStatus::Unchanged);
    EXPECT_EQ(ds.rowStatusAt(4), RowStatus::Inserted);

    ds.applyBatch(conn(), QStringLiteral("JBAccount"), {QStringLiteral("AccNo")});
    EXPECT_EQ(stored("AccName"), (QStringList{"工商银行", "工商银行", "招商银行", "零售账户", "现金"}));
    EXPECT_EQ(stored("Kind"), (QStringList{"收入类", "支出类", "自营费用", "收入类", "收入类"}));
    EXPECT_EQ(stored("Amount")[1], QStringLiteral("3"));

    // The translation is no change of its own: cancelling the operator's next change keeps it.
    ds.setRecNo(1);
    ds.setValue(QStringLiteral("Amount"), 9.0);
    TranslateDataSetFields(ds, QStringLiteral("AccName"));
    const QStringList shown{"ICBC", "ICBC", "招商银行", "Retail Account", "Cash"};
    EXPECT_EQ(column(ds, "AccName"), shown);
    ds.cancelBatch();
    EXPECT_EQ(column(ds, "AccName"), shown);
    EXPECT_EQ(ds.valueAt(1, ds.fieldIndex(QStringLiteral("Amount"))).toDouble(), 3.0);
    EXPECT_FALSE(ds.hasPendingChanges());
}

TEST_P(DataSetTranslationTest, WhereJoinsTheFilterInForceAndPutsItBack)
{
    DataSet ds;
    open(ds);
    // An Or in the filter in force must not let the extra condition widen it.
    const QString filter = QStringLiteral("Kind='收入类' Or Kind='支出类'");
    ds.setFilter(filter);
    ds.last();
    TranslateFieldsWhere(ds, QStringLiteral("AccName"), QStringLiteral("AccNo='02' Or AccNo='03'"));
    EXPECT_EQ(ds.filter(), filter);
    EXPECT_EQ(ds.field(QStringLiteral("AccNo")).asString(), QStringLiteral("04"));
    EXPECT_EQ(column(ds, "AccName"), (QStringList{"现金", "ICBC", "零售账户"}));

    // A condition the filter cannot read raises, and the dataset is left as it was.
    ds.setFilter(filter);
    ds.setRecNo(1);
    EXPECT_THROW(TranslateFieldsWhere(ds, QStringLiteral("AccName"), QStringLiteral("NoSuchField='x'")), data::DataSetError);
    EXPECT_EQ(ds.filter(), filter);
    EXPECT_EQ(ds.recNo(), 1);
    EXPECT_FALSE(ds.controlsDisabled());
    EXPECT_FALSE(ds.hasPendingChanges());
}

TEST_P(DataSetTranslationTest, OneFieldOfTheCurrentRowAndNothingInChinese)
{
    DataSet ds;
    open(ds);
    {
        ScopedSessionLanguage chinese(LanguageChinese);
        TranslateDataSetFields(ds, QStringLiteral("AccName,Kind"));
        TranslateFieldsWhere(ds, QStringLiteral("AccName"), {});
        TranslateFieldValue(ds.field(QStringLiteral("AccName")));
        EXPECT_EQ(column(ds, "AccName"), stored("AccName"));
    }
    ds.setRecNo(3);
    TranslateFieldValue(ds.field(QStringLiteral("AccName")));
    EXPECT_EQ(column(ds, "AccName"), (QStringList{"现金", "工商银行", "招商银行", "Retail Account"}));
    EXPECT_FALSE(ds.hasPendingChanges());
    EXPECT_EQ(changeEvents, 0);

    DataSet empty;
    empty.open(conn(), QStringLiteral("SELECT AccNo, AccName FROM JBAccount WHERE 1=2"));
    TranslateFieldValue(empty.field(QStringLiteral("AccName")));
    TranslateDataSetFields(empty, QStringLiteral("AccName"));
    EXPECT_EQ(empty.recordCount(), 0);
}

LUMORA_INSTANTIATE_BACKENDS(DataSetTranslationTest);

} // namespace
