/*
 * Supplies the report tests with a command-line runner, a sample purchase order and a quick way to
 * build a band. The order's header amount is summed while its lines are generated, so totals
 * computed by a report can be compared with it.
 */
#include "tests/platform/report/ReportTestSupport.h"

#include <QDate>
#include <QProcess>
#include <QStandardPaths>

namespace lumora::test {

std::optional<QString> runTool(const QString& program, const QStringList& arguments)
{
    // Checked first so that a missing tool gives no value, while an installed tool that prints
    // nothing gives an empty string.
    if (QStandardPaths::findExecutable(program).isEmpty())
        return std::nullopt;
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

void fillSampleOrder(report::MemoryDataSource& header, report::MemoryDataSource& lines, int lineCount)
{
    // Rows are filled by position, so the values in appendRow must follow this field order.
    header.setFields({"OrderNo", "OrderDate", "SupplierName", "StoreName", "Operator", "Amount", "CheckFlag"});
    header.setDisplayFormat(QStringLiteral("Amount"), QStringLiteral("#,##0.00"));
    lines.setFields({"SerialNo", "GoodsCode", "GoodsName", "Category", "Quantity", "Price", "Amount"});
    lines.setDisplayFormat(QStringLiteral("Price"), QStringLiteral("0.00"));
    lines.setDisplayFormat(QStringLiteral("Amount"), QStringLiteral("#,##0.00"));
    double total = 0;
    for (int i = 1; i <= lineCount; ++i) {
        const double quantity = i;
        const double price = 1.5 + i % 7;
        total += quantity * price;
        lines.appendRow({i, QStringLiteral("G%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("商品%1号").arg(i),
                         i % 2 ? QStringLiteral("五金") : QStringLiteral("电料"), quantity, price, quantity * price});
    }
    // Added after the loop because the total is known only then; with a lineCount of 0 the header
    // row still exists, with amount 0.
    header.appendRow({QStringLiteral("CG20240301-0001"), QDate(2024, 3, 1), QStringLiteral("华南五金有限公司"), QStringLiteral("一号仓库"),
                      QStringLiteral("张三"), total, 1});
}

report::ReportBand textBand(report::BandKind kind, double height, const QString& text, double width)
{
    report::ReportBand band;
    band.kind = kind;
    band.height = height;
    report::ReportObject object;
    object.geometry = QRectF(0, 0, width, height);
    object.text = text;
    band.objects.push_back(object);
    return band;
}

} // namespace lumora::test
