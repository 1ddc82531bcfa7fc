#include "framework/export/GridExportSource.h"
#include "framework/export/TDBGrid2Excel.h"
#include "framework/messagebox/MessageBox.h"
#include "framework/translation/DataSetTranslation.h"
#include "framework/translation/SessionLanguage.h"
#include "platform/dataset/DataSetHelpers.h"
#include "platform/grid/DataSetModel.h"
#include "platform/report/DataSetReportSource.h"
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
    QStringList stored(const char* column, const char* table = "JBAccount")
    {
        QSqlQuery q = conn().exec(QStringLiteral("SELECT %1 FROM %2 ORDER BY AccNo").arg(QLatin1String(column), QLatin1String(table)));
        QStringList out;
        while (q.next())
            out << q.value(0).toString();
        return out;
    }

    // The column of every visible row as the operator sees it.
    static QStringList column(const DataSet& ds, const char* name)
    {
        QStringList out;
        const int index = ds.fieldIndex(QLatin1String(name));
        for (int row = 0; row < ds.recordCount(); ++row)
            out << ds.displayTextAt(row, index);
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

// The operator of the English interface sees the built-in names in English in the grid, in print
// and in the exported workbook; the rows keep the Chinese the database holds, and that is what the
// insert helpers of a document and a batch store, and what locate and the filter compare.
TEST_P(DataSetTranslationTest, TranslatedValuesShowInEnglishAndTheStoredChineseIsWritten)
{
    conn().execute(QStringLiteral("CREATE TABLE JBAccountCopy (AccNo VARCHAR(10) PRIMARY KEY, AccName VARCHAR(40), "
                                  "Kind VARCHAR(20), Amount DOUBLE PRECISION)"));
    DataSet ds;
    open(ds);
    TranslateAccountNames(ds, QStringLiteral("AccName"));
    TranslateFieldsWhere(ds, QStringLiteral("Kind"), QStringLiteral("AccNo<>'04'"));

    const QStringList storedNames{"现金", "工商银行", "招商银行", "零售账户"};
    const QStringList storedKinds{"收入类", "支出类", "自营费用", "收入类"};
    const QStringList shownNames{"Cash", "ICBC", "招商银行", "Retail Account"};
    const QStringList shownKinds{"Income", "Expenditure", "Own Expense", "收入类"};

    grid::DataSetModel model(&ds);
    model.setColumns({{QStringLiteral("AccNo"), QStringLiteral("编号"), 60, true, {}, grid::FooterKind::None, false},
                      {QStringLiteral("AccName"), QStringLiteral("名称"), 120, true, {}, grid::FooterKind::None, false},
                      {QStringLiteral("Kind"), QStringLiteral("类别"), 80, true, {}, grid::FooterKind::None, false}});
    const report::DataSetReportSource print(ds);
    const gridexport::GridExportSource exportSource(model);
    gridexport::TDBGrid2Excel exporter;
    exporter.DBGrid = &exportSource;
    exporter.ExportDBGrid();
    const workbook::Worksheet& sheet = *exporter.WorkSheet();
    for (int row = 0; row < 4; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(model.data(model.index(row, 1), Qt::DisplayRole).toString(), shownNames[row]);
        EXPECT_EQ(model.data(model.index(row, 2), Qt::DisplayRole).toString(), shownKinds[row]);
        EXPECT_EQ(model.data(model.index(row, 1), Qt::EditRole).toString(), storedNames[row]) << "the editor starts from the stored text";
        EXPECT_EQ(print.value(row, QStringLiteral("AccName")).toString(), shownNames[row]);
        EXPECT_EQ(print.value(row, QStringLiteral("Kind")).toString(), shownKinds[row]);
        EXPECT_EQ(sheet.value(row + 2, 2).asText(), shownNames[row]);
        EXPECT_EQ(sheet.value(row + 2, 3).asText(), shownKinds[row]);
    }
    ds.first();
    EXPECT_EQ(ds.value(QStringLiteral("AccName")).toString(), QStringLiteral("现金"));
    EXPECT_EQ(ds.field(QStringLiteral("AccName")).displayText(), QStringLiteral("Cash"));
    EXPECT_TRUE(ds.locate(QStringLiteral("AccName"), QStringLiteral("零售账户")));
    EXPECT_FALSE(ds.locate(QStringLiteral("AccName"), QStringLiteral("Cash")));
    ds.setFilter(QStringLiteral("Kind='收入类'"));
    EXPECT_EQ(ds.recordCount(), 2);
    ds.setFilter(QString());

    // A document stores its rows with the insert helpers.
    {
        db::Transaction transaction(conn());
        data::ExecInsertRows(conn(), data::MakeInsertSql(conn(), QStringLiteral("JBAccountCopy"), ds), ds);
        transaction.commit();
    }
    EXPECT_EQ(stored("AccName", "JBAccountCopy"), storedNames);
    EXPECT_EQ(stored("Kind", "JBAccountCopy"), storedKinds);

    // A row copied from the translated one into a new row of a batch, and a change of another
    // column of a translated row.
    DataSet lines;
    lines.open(conn(), QStringLiteral("SELECT AccNo, AccName, Kind, Amount FROM JBAccount WHERE 1=2"));
    ds.first();
    data::CopyCurrentRow(ds, lines);
    lines.setValue(QStringLiteral("AccNo"), QStringLiteral("05"));
    lines.post();
    lines.applyBatch(conn(), QStringLiteral("JBAccount"), {QStringLiteral("AccNo")});
    ds.setValue(QStringLiteral("Amount"), 2.5);
    ds.applyBatch(conn(), QStringLiteral("JBAccount"), {QStringLiteral("AccNo")});
    EXPECT_EQ(stored("AccName"), storedNames + QStringList{"现金"});
    EXPECT_EQ(stored("Kind"), storedKinds + QStringList{"收入类"});
    EXPECT_EQ(messages.count(), 0);
}

// What the operator types is stored as typed and shown the way a fetched value is; a row being
// entered stays being entered, and cancelling the batch leaves the translation in place.
TEST_P(DataSetTranslationTest, TypedValuesAreStoredAsTypedAndShownLikeFetchedOnes)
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

    EXPECT_EQ(ds.state(), data::DataSetState::Insert);
    EXPECT_EQ(ds.field(QStringLiteral("AccNo")).asString(), QStringLiteral("05"));
    EXPECT_EQ(column(ds, "AccName"), (QStringList{"ICBC", "ICBC", "招商银行", "Retail Account", "Cash"}));
    EXPECT_EQ(column(ds, "Kind"), (QStringList{"Income", "Expenditure", "Own Expense", "Income", "Income"}));
    EXPECT_EQ(changeEvents, 0);
    ds.post();
    EXPECT_EQ(ds.rowStatusAt(0), RowStatus::Modified);
    EXPECT_EQ(ds.rowStatusAt(2), RowStatus::Unchanged);
    EXPECT_EQ(ds.rowStatusAt(4), RowStatus::Inserted);

    ds.applyBatch(conn(), QStringLiteral("JBAccount"), {QStringLiteral("AccNo")});
    EXPECT_EQ(stored("AccName"), (QStringList{"工商银行", "工商银行", "招商银行", "零售账户", "现金"}));
    EXPECT_EQ(stored("Kind"), (QStringList{"收入类", "支出类", "自营费用", "收入类", "收入类"}));
    EXPECT_EQ(stored("Amount")[1], QStringLiteral("3"));

    ds.setRecNo(2);
    ds.setValue(QStringLiteral("AccName"), QStringLiteral("零售账户"));
    EXPECT_EQ(ds.field(QStringLiteral("AccName")).displayText(), QStringLiteral("Retail Account"));
    ds.cancelBatch();
    EXPECT_EQ(column(ds, "AccName"), (QStringList{"ICBC", "ICBC", "招商银行", "Retail Account", "Cash"}));
    EXPECT_FALSE(ds.hasPendingChanges());
}

// The rows translated are those of the condition and of the filter in force; the filter and the
// current row stay as they are.
TEST_P(DataSetTranslationTest, WhereTakesTheRowsOfTheConditionAndTheFilterInForce)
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
    ds.setFilter(QString());
    EXPECT_EQ(column(ds, "AccName"), (QStringList{"现金", "ICBC", "招商银行", "零售账户"})) << "row 03 was filtered out";
    // The rows follow their stored values: a row that comes to meet the condition shows so.
    ASSERT_TRUE(ds.locate(QStringLiteral("AccNo"), QStringLiteral("01")));
    ds.setValue(QStringLiteral("Kind"), QStringLiteral("支出类"));
    ds.setValue(QStringLiteral("AccNo"), QStringLiteral("02"));
    EXPECT_EQ(ds.field(QStringLiteral("AccName")).displayText(), QStringLiteral("Cash"));
    ds.cancel();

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
