#include "reports/templates/DocumentTemplates.h"

#include <QRegularExpression>
#include <QSqlQuery>

#include <algorithm>
#include <stdexcept>

#include "framework/translation/Translate.h"
#include "platform/dataset/Field.h"

namespace lumora::reports {

namespace {

bool hasChinese(const QString& text)
{
    for (const QChar c : text)
        if (c.unicode() >= 0x3000)
            return true;
    return false;
}

// A caption in the template's language; an English caption the table cannot give is a fault of
// the layouts, found when the templates are built.
QString caption(const QString& chinese, int language)
{
    if (language == 0)
        return chinese;
    const QString english = TranslatePhrase(chinese, 1);
    if (hasChinese(english))
        throw std::runtime_error("no English row for \"" + chinese.toStdString() + "\"");
    // A label's value follows it after a blank.
    return english.endsWith(QLatin1Char(':')) ? english + QLatin1Char(' ') : english;
}

} // namespace

bool IsCostOrMarginColumn(const QString& field, const QString& chineseCaption)
{
    static const QStringList costFields{QStringLiteral("CKPrice"), QStringLiteral("CKAmount"), QStringLiteral("CPrice"),
                                        QStringLiteral("CAmount"), QStringLiteral("CostPrice"), QStringLiteral("CostAmount")};
    static const QStringList costWords{QStringLiteral("成本"), QStringLiteral("毛利"), QStringLiteral("利润")};
    return costFields.contains(field, Qt::CaseInsensitive)
        || std::any_of(costWords.begin(), costWords.end(), [&](const QString& word) { return chineseCaption.contains(word); });
}

std::vector<DocumentPrintLayout> ParseDocumentPrintLayouts(const QString& text)
{
    std::vector<DocumentPrintLayout> layouts;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 1; i < lines.size(); ++i) {
        const QString line = lines.at(i).trimmed();
        if (line.isEmpty())
            continue;
        const QStringList cells = lines.at(i).split(QLatin1Char('\t'));
        const auto fault = [&](const char* what) {
            return std::runtime_error("line " + std::to_string(i + 1) + ": " + what);
        };
        if (cells.size() != 6 && cells.size() != 7)
            throw fault("six or seven columns expected");
        DocumentPrintLayout layout;
        layout.moduleNo = cells.at(0).trimmed();
        layout.caption = cells.at(1).trimmed();
        layout.lineDataNo = cells.at(2).trimmed();
        layout.sumFields = cells.at(3).split(QLatin1Char(','), Qt::SkipEmptyParts);
        for (QString& field : layout.sumFields)
            field = field.trimmed();
        layout.amountField = cells.at(4).trimmed();
        for (const QString& pair : cells.at(5).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const qsizetype equals = pair.indexOf(QLatin1Char('='));
            if (equals <= 0)
                throw fault("header fields are Field=caption");
            layout.headerFields.emplace_back(pair.left(equals).trimmed(), pair.mid(equals + 1).trimmed());
        }
        if (cells.size() == 7) {
            const QString partner = cells.at(6).trimmed();
            if (partner != QLatin1String("customer") && partner != QLatin1String("supplier") && partner != QLatin1String("-"))
                throw fault("the partner is customer, supplier or -");
            layout.partnerCopy = partner != QLatin1String("-");
        }
        if (layout.moduleNo.isEmpty() || layout.caption.isEmpty() || layout.lineDataNo.isEmpty())
            throw fault("module number, caption and line data number are required");
        layouts.push_back(layout);
    }
    return layouts;
}

bool IsNumericLineField(const QString& field)
{
    static const QRegularExpression numeric(QStringLiteral("(Quantity|Qty|Amount|Price|PriceLevel\\d|Rate|Count|Adjust|Collated|Balance"
                                                           "|Weight|Wage|Point|AmountIncludeTax|PointTotal|Deposit|SerialNo)$"),
                                            QRegularExpression::CaseInsensitiveOption);
    return numeric.match(field).hasMatch();
}

QString LineFieldFormat(const QString& field)
{
    // Quantities are kept to six decimals and shown without trailing zeros, as on the screen.
    if (field.contains(QLatin1String("Quantity"), Qt::CaseInsensitive) || field.endsWith(QLatin1String("Qty"), Qt::CaseInsensitive))
        return QStringLiteral("0.######");
    // Money as the grids show it.
    if (data::IsMoneyFieldName(field))
        return data::kMoneyDisplayFormat;
    // A discount worked out from a price has many decimals; the grids show two, and so does paper.
    if (field.compare(QLatin1String("Discount"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("0.##");
    return {};
}

std::vector<report::GridColumnInfo> DocumentLineColumns(db::Connection& connection, const QString& dataNo, const QStringList& sumFields)
{
    std::vector<report::GridColumnInfo> columns;
    QSqlQuery rows = connection.exec(QStringLiteral("SELECT SqFieldName, CClientName, ClientWidth, ClientVisibleFlag, KeyFlag FROM XTSqlField "
                                                    "WHERE DataNo=? ORDER BY SerialNo"),
                                     {dataNo});
    while (rows.next()) {
        report::GridColumnInfo column;
        column.field = rows.value(0).toString();
        column.caption = rows.value(1).toString();
        column.width = rows.value(2).isNull() ? 80 : rows.value(2).toInt();
        column.visible = rows.value(3).isNull() || rows.value(3).toInt() != 0;
        column.key = rows.value(4).toInt() != 0;
        column.sum = sumFields.contains(column.field, Qt::CaseInsensitive);
        column.numeric = column.sum || IsNumericLineField(column.field);
        column.displayFormat = LineFieldFormat(column.field);
        columns.push_back(column);
    }
    if (columns.empty())
        throw std::runtime_error("no grid columns for " + dataNo.toStdString());
    return columns;
}

QString DocumentTemplateName(const DocumentPrintLayout& layout, int language)
{
    return caption(layout.caption, language);
}

report::ReportTemplate DocumentDefaultTemplate(const DocumentPrintLayout& layout, const std::vector<report::GridColumnInfo>& lineColumns,
                                               int language)
{
    std::vector<report::GridColumnInfo> lines = lineColumns;
    for (report::GridColumnInfo& column : lines) {
        // What the goods cost us is none of the partner's business.
        if (layout.partnerCopy && IsCostOrMarginColumn(column.field, column.caption))
            column.visible = false;
        if (column.visible)
            column.caption = caption(column.caption.isEmpty() ? column.field : column.caption, language);
    }
    std::vector<report::GridColumnInfo> header;
    for (const auto& [field, chinese] : layout.headerFields) {
        report::GridColumnInfo column;
        column.field = field;
        column.caption = caption(chinese, language);
        // A header figure as the lines print theirs: money with two decimals, grouped.
        column.displayFormat = LineFieldFormat(field);
        header.push_back(column);
    }
    report::DefaultTemplateTexts texts;
    texts.totalLabel = caption(texts.totalLabel, language);
    texts.printedBy = caption(texts.printedBy, language);
    texts.printDate = caption(texts.printDate, language);
    texts.pageText = language == 0 ? texts.pageText : QStringLiteral("Page [Page] of [TotalPages]");
    if (!layout.amountField.isEmpty()) {
        // English words name the currency's unit and sub-unit; the Chinese capitals carry their own.
        // A cost is worded from its line column, so the words are hidden whenever its lines are.
        const QString amount = layout.amountField.startsWith(QLatin1String("Lines."), Qt::CaseInsensitive)
            ? QStringLiteral("Sum(%1)").arg(layout.amountField)
            : QStringLiteral("Header.") + layout.amountField;
        const QString words = language == 0 ? QStringLiteral("[ChangeToCh(%1)]") : QStringLiteral("[ChangeToEn(%1, 'Yuan', 'Fen')]");
        texts.closingLines << caption(QStringLiteral("金额大写："), language) + words.arg(amount);
    }
    texts.closingLines << caption(QStringLiteral("审核人："), language) + QStringLiteral("[Header.CheckMan]");
    return report::defaultTemplate(lines, header, texts);
}

report::ReportTemplate QueryDefaultTemplate(const std::vector<report::GridColumnInfo>& columns, int language)
{
    std::vector<report::GridColumnInfo> shown = columns;
    for (report::GridColumnInfo& column : shown) {
        // A query's key column is the document number the grid shows, read on paper as on screen.
        column.key = false;
        if (column.visible)
            column.caption = caption(column.caption.isEmpty() ? column.field : column.caption, language);
    }
    report::DefaultTemplateTexts texts;
    texts.totalLabel = caption(texts.totalLabel, language);
    texts.printedBy = caption(QStringLiteral("打印员："), language);
    texts.printDate = caption(texts.printDate, language);
    texts.pageText = language == 0 ? texts.pageText : QStringLiteral("Page [Page] of [TotalPages]");
    // The condition heads the first page, where a reader looks for what the figures cover.
    texts.headingLines << caption(QStringLiteral("查询条件: "), language) + QStringLiteral("[查询条件]");
    report::ReportTemplate layout = report::defaultTemplate(shown, {}, texts);
    // The footer names the operator who printed: the query windows set 打印员.
    for (report::ReportBand& band : layout.bands)
        for (report::ReportObject& object : band.objects)
            object.text.replace(QStringLiteral("[操作员]"), QStringLiteral("[打印员]"));
    return layout;
}

} // namespace lumora::reports
