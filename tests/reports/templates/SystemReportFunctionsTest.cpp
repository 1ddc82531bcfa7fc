/*
 * Prints a small dataset through the report engine with the system's report functions and looks
 * for the expected texts on the page. The dataset is filtered, wrapped as a report source and
 * handed to the engine with a template of one detail band and one summary band. The expected words
 * come from calling the same word functions directly with the known sum.
 */
#include <gtest/gtest.h>

#include "framework/words/AmountInWords.h"
#include "platform/dataset/DataSet.h"
#include "platform/report/DataSetReportSource.h"
#include "platform/report/ReportEngine.h"
#include "reports/templates/SystemReportFunctions.h"

using namespace lumora;

namespace {

// Stacks the texts in rows 8 high: three texts lie at 0, 8 and 16 in a band of height 24.
report::ReportBand band(report::BandKind kind, const QStringList& texts)
{
    report::ReportBand b;
    b.kind = kind;
    b.height = 8 * texts.size();
    for (int i = 0; i < texts.size(); ++i) {
        report::ReportObject o;
        o.geometry = QRectF(0, 8 * i, 190, 8);
        o.text = texts[i];
        b.objects.push_back(o);
    }
    return b;
}

// A document's line dataset printed through the system's functions: only the rows the operator
// sees are printed and summed, and amounts read in words in both languages.
TEST(SystemReportFunctions, PrintsVisibleDatasetRowsWithAmountsInWords)
{
    data::DataSet lines;
    lines.openLocal({{QStringLiteral("GoodsName"), data::FieldType::Text}, {QStringLiteral("Amount"), data::FieldType::Double}});
    for (const auto& [name, amount] : {std::pair{"螺丝", 1000.5}, std::pair{"", 0.0}, std::pair{"O'Brien", 234.06}}) {
        lines.append();
        lines.setValue(QStringLiteral("GoodsName"), QString::fromUtf8(name));
        lines.setValue(QStringLiteral("Amount"), amount);
        lines.post();
    }
    // Hides the row with the empty name, leaving 1000.5 + 234.06 = 1234.56 to be summed.
    lines.setFilter(QStringLiteral("GoodsName<>''"));
    lines.field(QStringLiteral("Amount")).setDisplayFormat(QStringLiteral("0.00"));

    report::ReportTemplate t;
    t.bands = {band(report::BandKind::MasterData, {QStringLiteral("[GoodsName]=[Amount]")}),
               band(report::BandKind::Summary, {QStringLiteral("[ChangeToCh(Sum(Amount))]"),
                                                QStringLiteral("[ChangeToEn(Sum(Amount), 'Dollar', 'Cent')]"),
                                                QStringLiteral("[DToCC(0.05)]")})};
    const report::DataSetReportSource source(lines);
    report::ReportInput input;
    // The input holds only a pointer, so the source must live until prepare() is done.
    input.lines = &source;
    const report::PreparedReport prepared = report::ReportEngine(reports::SystemReportFunctions()).prepare(t, input);

    ASSERT_EQ(prepared.pageCount(), 1);
    const QStringList texts = prepared.pages[0].texts();
    EXPECT_TRUE(texts.contains(QStringLiteral("螺丝=1000.50")));
    EXPECT_TRUE(texts.contains(QStringLiteral("O'Brien=234.06")));
    // The hidden row has the amount 0, so the sum would not betray it; a third text with an equals
    // sign would.
    EXPECT_EQ(texts.filter(QStringLiteral("=")).size(), 2);
    EXPECT_TRUE(texts.contains(ChangeToCh(1234.56))) << texts.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(texts.contains(ChangeToEn(1234.56, QStringLiteral("Dollar"), QStringLiteral("Cent"))));
    EXPECT_TRUE(texts.contains(QStringLiteral("伍分"))) << texts.join(QLatin1Char('\n')).toStdString();
}

} // namespace
