#include <gtest/gtest.h>

#include <QTest>

#include "platform/dataset/DataSet.h"
#include "platform/grid/DataGridView.h"
#include "platform/grid/DataSetModel.h"
#include "tests/support/ScratchDatabase.h"

using namespace lumora;
using namespace lumora::grid;
using data::DataSet;
using lumora::test::BackendTest;

namespace {

constexpr int kRows = 3000;
constexpr int kPage = 100;

class PagedGrid : public BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        conn().execute(QStringLiteral("CREATE TABLE Lines (n INTEGER PRIMARY KEY, amount DOUBLE PRECISION)"));
        conn().execute(QStringLiteral("WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM s WHERE i < %1) "
                                      "INSERT INTO Lines SELECT i, i * 0.5 FROM s")
                           .arg(kRows));
    }
};

// A grid over a dataset read in pages shows the first page at once and gains the rest while the event
// loop runs; the footer's count and sum wait for the last row and are then those of every row.
TEST_P(PagedGrid, ShowsTheFirstPageAtOnceAndSumsEveryRowOnceRead)
{
    DataSet rows;
    rows.setFetchInPages(kPage);
    DataSetModel model(&rows);
    model.setColumns({{QStringLiteral("n"), QStringLiteral("n"), 60, true, {}, FooterKind::Count},
                      {QStringLiteral("amount"), QStringLiteral("amount"), 80, true, QStringLiteral("0.00"), FooterKind::Sum}});
    DataGridView view;
    view.setDataSetModel(&model);
    view.show();
    rows.open(conn(), QStringLiteral("SELECT n, amount FROM Lines ORDER BY n"));
    EXPECT_EQ(model.rowCount(), kPage);
    EXPECT_EQ(model.data(model.index(kPage - 1, 0), Qt::DisplayRole).toString(), QString::number(kPage));
    EXPECT_EQ(model.footerText(0), QString());
    EXPECT_EQ(model.footerText(1), QString());

    ASSERT_TRUE(QTest::qWaitFor([&] { return !rows.isFetching(); }, 20000));
    EXPECT_EQ(model.rowCount(), kRows);
    EXPECT_EQ(model.data(model.index(kRows - 1, 1), Qt::DisplayRole).toString(), QStringLiteral("1500.00"));
    EXPECT_EQ(model.footerText(0), QString::number(kRows));
    EXPECT_EQ(model.footerText(1), QStringLiteral("2250750.00"));
}

} // namespace

LUMORA_INSTANTIATE_BACKENDS(PagedGrid);
