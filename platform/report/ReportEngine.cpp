#include "platform/report/ReportEngine.h"

#include <QCoreApplication>
#include <QFont>
#include <QFontMetricsF>
#include <QSet>

#include <algorithm>
#include <map>
#include <unordered_map>

#include "platform/report/Barcode.h"
#include "platform/report/ReportPainter.h"

namespace lumora::report {

namespace {

// Stands for the number of pages until the layout is complete.
const QString kTotalPagesMarker = QStringLiteral("\uE000TotalPages\uE000");

// A text too wide for its box is set smaller, down to this size, before it is wrapped.
constexpr double kSmallestPointSize = 7;
// Captions of a table too narrow for their words at that size are set smaller, down to this.
constexpr double kSmallestCaptionPointSize = 6;
// The columns of a table are shared out so that its words fit whole at the largest size the
// table's width allows, from this size down (the size of the default tables)...
constexpr double kLargestFittedPointSize = 9;
// ...to this one, which only a table too narrow for its words at 7 pt comes to: smaller print
// still reads, a figure cut over two lines reads as two numbers.
constexpr double kSmallestFittedPointSize = 5;
// A figure with no room even then is set smaller still, down to this, rather than be cut.
constexpr double kSmallestFigurePointSize = 4;

// Chinese text may break between any two of its characters.
bool isIdeographic(QChar c) { return c.unicode() >= 0x2E80; }

// A line may end after a slash between words ("Department/Workshop"); not inside a date or a
// fraction, where a digit follows it.
bool slashBreak(const QString& text, qsizetype at)
{
    return text.at(at - 1) == QLatin1Char('/') && !text.at(at).isDigit() && text.at(at) != QLatin1Char('/');
}

// A line may end after a blank or a slash between words, or before or after a Chinese character;
// a word of letters and digits (a code, a number) is kept whole.
bool breakAllowed(const QString& text, qsizetype at)
{
    return at > 0 && at < text.size()
        && (text.at(at - 1) == QLatin1Char(' ') || isIdeographic(text.at(at - 1)) || isIdeographic(text.at(at)) || slashBreak(text, at));
}

// The words of a text that no line break may split; a slash stays with the word before it.
QStringList unbreakableWords(const QString& text)
{
    QStringList words;
    QString word;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char(' ') || c == QLatin1Char('\n') || isIdeographic(c)) {
            if (!word.isEmpty())
                words << word;
            word.clear();
            if (isIdeographic(c))
                words << QString(c);
            continue;
        }
        word += c;
        if (i + 1 < text.size() && slashBreak(text, i + 1)) {
            words << word;
            word.clear();
        }
    }
    if (!word.isEmpty())
        words << word;
    return words;
}

// The words a table column is made wide enough for: its unbreakable words, and when `pairs`,
// Chinese characters two by two (a column one character wide prints a vertical strip).
QStringList columnWords(const QString& text, bool pairs)
{
    if (!pairs)
        return unbreakableWords(text);
    QStringList words;
    const auto single = [](const QString& word) { return word.size() == 1 && isIdeographic(word.front()); };
    for (const QString& word : unbreakableWords(text)) {
        if (!words.isEmpty() && single(word) && single(words.back()))
            words.back() += word;
        else
            words << word;
    }
    return words;
}

// The widest of the words a column is made wide enough for.
double widestWord(const QFont& font, const QString& text, bool pairs)
{
    double widest = 0;
    for (const QString& word : columnWords(text, pairs))
        widest = std::max(widest, textWidth(font, word));
    return widest;
}

// Lines of a text that each fit the width: broken where breakAllowed lets it, else (a word wider
// than the line) between characters. Blanks stay at the ends of their lines, so the text is
// unchanged but for the breaks.
QString breakLines(const QFont& font, const QString& text, double widthMm)
{
    QStringList lines;
    for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
        qsizetype start = 0;
        do {
            qsizetype length = 1;
            while (start + length < paragraph.size() && textWidth(font, paragraph.mid(start, length + 1)) <= widthMm)
                ++length;
            if (start + length < paragraph.size()) {
                // A blank just past the line hangs at its end.
                qsizetype end = paragraph.at(start + length) == QLatin1Char(' ') ? start + length + 1 : start + length;
                while (end > start && !breakAllowed(paragraph, end))
                    --end;
                if (end > start)
                    length = end - start;
            }
            lines << paragraph.mid(start, length);
            start += length;
        } while (start < paragraph.size());
    }
    return lines.join(QLatin1Char('\n'));
}

class Layout final : public EvaluationScope {
public:
    Layout(const ReportTemplate& report, const ReportInput& input, const ReportFunctionRegistry& functions)
        : m_report(report), m_input(input), m_functions(functions)
    {
        m_out.pageSize = report.page.size;
        m_out.title = input.title;
        for (const ReportBand& band : report.bands) {
            if (band.kind == BandKind::PageFooter && !m_pageFooter)
                m_pageFooter = &band;
        }
    }

    PreparedReport run();

    // EvaluationScope
    QVariant lookup(const QString& name, bool* found) override;
    const ReportFunctionRegistry& functions() const override { return m_functions; }
    const std::vector<int>& aggregateRows() const override { return *m_aggregateRows; }
    int currentRow() const override { return m_currentRow; }
    void setCurrentRow(int row) override { m_currentRow = row; }
    void setInAggregate(bool inside) override { m_aggregateDepth += inside ? 1 : -1; }

private:
    struct Evaluated {
        double height = 0;
        std::vector<PreparedItem> items; // relative to the band's top-left corner
    };

    const std::vector<TextSegment>& compiled(const QString& text);
    QVariant evaluateText(const QString& expression, const QVariant& fallback = {});
    QString renderText(const ReportObject& object);
    const QString& segmentMask(const ExpressionNode& expression);
    QString columnFormat(const TableColumn& column) const;
    const std::vector<TableColumn>& shownColumns(const ReportObject& table);
    // How fitText makes a text fit its box.
    enum class Fit {
        Shrink, // set smaller, never wrapped
        Wrap, // wrapped, never set smaller
        ShrinkThenWrap, // set smaller until it fits, then wrapped
        ShrinkWordsThenWrap, // set smaller until its widest word fits, then wrapped between words
    };
    void fitText(PreparedItem& item, Fit fit, double smallestSize = kSmallestPointSize, double smallestWordSize = kSmallestPointSize,
                 bool pairs = true);
    void fitColumnWidths(const ReportObject& table, std::vector<TableColumn>& columns);
    void evaluateCaptions(const ReportObject& object, const std::vector<TableColumn>& columns, Evaluated& out);
    QString fieldFormat(const QString& name) const;
    const QString& segmentFormat(const ExpressionNode& expression);
    QVariant sourceValue(const ReportDataSource* source, int row, const QString& field, bool* found) const;

    Evaluated evaluateBand(const ReportBand& band);
    void evaluateObject(const ReportBand& band, const ReportObject& object, Evaluated& out);
    void evaluateTable(const ReportBand& band, const ReportObject& object, Evaluated& out);
    void evaluateBarcode(const ReportObject& object, Evaluated& out);
    void evaluatePicture(const ReportObject& object, Evaluated& out);

    void startPage();
    void finishPage();
    void place(const Evaluated& evaluated, double x);
    void printBand(const ReportBand* band, const std::vector<int>& scope, int row, bool lineFirst);
    void printDataBand(const ReportBand* band, int row);
    void flushColumns();
    double bodyBottom() const;
    void warn(const QString& text);

    const ReportTemplate& m_report;
    const ReportInput& m_input;
    const ReportFunctionRegistry& m_functions;
    PreparedReport m_out;
    const ReportBand* m_pageFooter = nullptr;

    std::vector<int> m_order;
    // The rows aggregates walk: the band's scope, which outlives the band's evaluation.
    const std::vector<int>* m_aggregateRows = &m_order;
    std::vector<int> m_pageRows;
    int m_currentRow = -1;
    int m_lineNumber = 0;
    bool m_lineFirst = false;
    int m_aggregateDepth = 0;
    QStringList m_variableStack;
    std::unordered_map<QString, std::vector<TextSegment>> m_compiled;
    FontCache m_fonts;
    // Display formats of bare-name segments, by where bare names look first (header, lines).
    std::unordered_map<const ExpressionNode*, QString> m_segmentFormats[2];
    // The mask of a segment that reads a masked field, by where bare names look first.
    std::unordered_map<const ExpressionNode*, QString> m_segmentMasks[2];
    std::unordered_map<const ReportObject*, std::vector<TableColumn>> m_shownColumns;
    // A column's widest unbreakable words, measured once at 7 pt: the few widest of each sort,
    // which stay the widest at any size give or take a hinted pixel.
    struct ColumnWords {
        struct Word {
            QString text;
            bool bold = false;
            double width = 0; // at 7 pt
        };
        std::vector<Word> figures; // numbers of its lines and its sum
        std::vector<Word> codes[2]; // other words of its lines: Chinese characters one by one, two by two
        QStringList caption[2]; // the words of its caption, the same
    };
    std::unordered_map<QString, ColumnWords> m_columnWords;
    // What a table's column widths were shared out for: its lines' words whole at `body`, its
    // caption words at `caption`. Its texts are set no smaller.
    struct FitSizes {
        double body = kSmallestPointSize;
        double caption = kSmallestCaptionPointSize;
        bool pairs = false; // Chinese characters kept two by two
    };
    std::unordered_map<const ReportObject*, FitSizes> m_fitSizes;
    FitSizes fitSizes(const ReportObject& table) const
    {
        const auto it = m_fitSizes.find(&table);
        return it == m_fitSizes.end() ? FitSizes{} : it->second;
    }
    // The width a column's words need at the sizes, its padding left out: lines' words (figures
    // only, or codes only, when asked) at `body`, caption words bold at `caption`.
    enum class Words { Figures, Codes, Caption, All };
    double wordsWidth(const ColumnWords& words, const ReportFont& font, FitSizes sizes, Words which);

    double m_y = 0; // from the top margin
    double m_bodyTop = 0; // where data starts on the current page, below its headers
    int m_column = 0;
    double m_columnRowHeight = 0;
    bool m_inHeaders = false;
};

const std::vector<TextSegment>& Layout::compiled(const QString& text)
{
    auto it = m_compiled.find(text);
    if (it == m_compiled.end())
        it = m_compiled.emplace(text, parseTextTemplate(text)).first;
    return it->second;
}

void Layout::warn(const QString& text)
{
    if (!m_out.warnings.contains(text))
        m_out.warnings << text;
}

QVariant Layout::sourceValue(const ReportDataSource* source, int row, const QString& field, bool* found) const
{
    *found = false;
    if (!source)
        return {};
    const QString resolved = source->resolveField(field);
    if (resolved.isEmpty())
        return {};
    *found = true;
    if (row < 0 || row >= source->rowCount())
        return {};
    QVariant value = source->value(row, resolved);
    // A field hidden from the operator is read as its mask, so that no variable, aggregate, amount in
    // words or condition made from it can tell its value; a missing value shows missing, as on screen.
    if (const QString format = source->displayFormat(resolved); isMaskFormat(format) && value.isValid() && !value.isNull())
        return maskedValue(format);
    return value;
}

QVariant Layout::lookup(const QString& name, bool* found)
{
    *found = true;
    const int dot = name.indexOf(QLatin1Char('.'));
    if (dot > 0) {
        const QString qualifier = name.left(dot);
        const QString field = name.mid(dot + 1);
        if (qualifier.compare(QLatin1String("Header"), Qt::CaseInsensitive) == 0)
            return sourceValue(m_input.header, 0, field, found);
        if (qualifier.compare(QLatin1String("Lines"), Qt::CaseInsensitive) == 0)
            return sourceValue(m_input.lines, m_currentRow, field, found);
    }
    if (name.compare(QLatin1String("Page"), Qt::CaseInsensitive) == 0)
        return int(m_out.pages.size());
    if (name.compare(QLatin1String("TotalPages"), Qt::CaseInsensitive) == 0)
        return kTotalPagesMarker;
    if (name.compare(QLatin1String("Line"), Qt::CaseInsensitive) == 0)
        return m_lineNumber;
    if (name.compare(QLatin1String("ReportTitle"), Qt::CaseInsensitive) == 0)
        return m_input.title;
    for (auto it = m_input.variables.cbegin(); it != m_input.variables.cend(); ++it) {
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            return it.value();
    }
    if (const ReportVariable* variable = m_report.variable(name)) {
        if (m_variableStack.contains(variable->name, Qt::CaseInsensitive))
            throw ReportError(QCoreApplication::translate("Report", "变量 %1 引用了自身").arg(variable->name));
        m_variableStack << variable->name;
        QVariant v;
        try {
            v = variable->expression.trimmed().isEmpty() ? QVariant(QString()) : evaluate(*parseExpression(variable->expression), *this);
        } catch (...) {
            m_variableStack.removeLast();
            throw;
        }
        m_variableStack.removeLast();
        return v;
    }
    const bool lineFirst = m_lineFirst || m_aggregateDepth > 0;
    const ReportDataSource* first = lineFirst ? m_input.lines : m_input.header;
    const ReportDataSource* second = lineFirst ? m_input.header : m_input.lines;
    const int firstRow = lineFirst ? m_currentRow : 0;
    const int secondRow = lineFirst ? 0 : m_currentRow;
    QVariant v = sourceValue(first, firstRow, name, found);
    if (*found)
        return v;
    return sourceValue(second, secondRow, name, found);
}

QString Layout::fieldFormat(const QString& name) const
{
    const int dot = name.indexOf(QLatin1Char('.'));
    const ReportDataSource* sources[2] = {m_lineFirst ? m_input.lines : m_input.header, m_lineFirst ? m_input.header : m_input.lines};
    QString field = name;
    if (dot > 0) {
        const QString qualifier = name.left(dot);
        field = name.mid(dot + 1);
        if (qualifier.compare(QLatin1String("Header"), Qt::CaseInsensitive) == 0)
            sources[0] = sources[1] = m_input.header;
        else if (qualifier.compare(QLatin1String("Lines"), Qt::CaseInsensitive) == 0)
            sources[0] = sources[1] = m_input.lines;
    }
    for (const ReportDataSource* source : sources) {
        if (!source)
            continue;
        const QString resolved = source->resolveField(field);
        if (!resolved.isEmpty())
            return source->displayFormat(resolved);
    }
    return {};
}

const QString& Layout::segmentFormat(const ExpressionNode& expression)
{
    auto& formats = m_segmentFormats[m_lineFirst ? 1 : 0];
    auto it = formats.find(&expression);
    if (it == formats.end()) {
        const QString name = bareName(expression);
        it = formats.emplace(&expression, name.isEmpty() ? QString() : fieldFormat(name)).first;
    }
    return it->second;
}

// A value hidden from the operator stays hidden in whatever the template makes of it: its total,
// its amount in words.
const QString& Layout::segmentMask(const ExpressionNode& expression)
{
    auto& masks = m_segmentMasks[m_lineFirst ? 1 : 0];
    auto it = masks.find(&expression);
    if (it == masks.end()) {
        QString mask;
        for (const QString& name : namesIn(expression)) {
            const QString format = fieldFormat(name);
            if (isMaskFormat(format)) {
                mask = format;
                break;
            }
        }
        it = masks.emplace(&expression, mask).first;
    }
    return it->second;
}

QString Layout::columnFormat(const TableColumn& column) const
{
    const QString own = m_input.lines ? m_input.lines->displayFormat(m_input.lines->resolveField(column.field)) : QString();
    return column.format.isEmpty() || isMaskFormat(own) ? own : column.format;
}

const std::vector<TableColumn>& Layout::shownColumns(const ReportObject& table)
{
    auto it = m_shownColumns.find(&table);
    if (it != m_shownColumns.end())
        return it->second;
    std::vector<TableColumn> columns = table.columns;
    if (columns.empty() && m_input.lines) {
        const QStringList fields = m_input.lines->fieldNames();
        for (const QString& field : fields)
            columns.push_back({field, field, table.geometry.width() / std::max<qsizetype>(1, fields.size()), {}, 0x0001, false});
    }
    if (table.hideEmptyColumns && m_input.lines && !m_order.empty()) {
        double width = 0;
        double kept = 0;
        std::vector<TableColumn> filled;
        for (const TableColumn& column : columns) {
            width += column.width;
            const QString field = m_input.lines->resolveField(column.field);
            const bool any = !field.isEmpty() && std::any_of(m_order.begin(), m_order.end(), [&](int row) {
                return !m_input.lines->value(row, field).toString().trimmed().isEmpty();
            });
            if (any) {
                filled.push_back(column);
                kept += column.width;
            }
        }
        if (!filled.empty()) {
            for (TableColumn& column : filled)
                column.width *= width / kept;
            columns = std::move(filled);
        }
    }
    fitColumnWidths(table, columns);
    return m_shownColumns.emplace(&table, std::move(columns)).first->second;
}

// A text never runs past its box: a value is set smaller when it is too wide, and what still does
// not fit is wrapped, its box growing to hold the lines. A text whose widest word still does not
// fit at smallestSize is set smaller still, down to smallestWordSize, so that it wraps between words.
void Layout::fitText(PreparedItem& item, Fit fit, double smallestSize, double smallestWordSize, bool pairs)
{
    const double width = item.rect.width() - (item.frame ? 2 * kFramePaddingMm : 0);
    if (item.text.isEmpty() || width <= 0 || textWidth(m_fonts.font(item.font), item.text) <= width)
        return;
    if (fit != Fit::Wrap) {
        const auto shrink = [&](double smallest, bool words) {
            smallest = std::min(item.font.pointSize, smallest);
            const auto tooWide = [&] {
                const QFont& font = m_fonts.font(item.font);
                return (words ? widestWord(font, item.text, pairs) : textWidth(font, item.text)) > width;
            };
            while (item.font.pointSize - 0.5 >= smallest - 1e-9 && tooWide())
                item.font.pointSize -= 0.5;
        };
        shrink(smallestSize, fit == Fit::ShrinkWordsThenWrap);
        if (fit != Fit::Shrink)
            shrink(std::min(smallestSize, smallestWordSize), true);
    }
    if (fit == Fit::Shrink || textWidth(m_fonts.font(item.font), item.text) <= width)
        return;
    item.text = breakLines(m_fonts.font(item.font), item.text, width);
    item.wordWrap = true;
    const double needed = textHeight(m_fonts.font(item.font), item.rect.width(), item.text, item.alignment);
    if (needed > item.rect.height())
        item.rect.setHeight(needed);
}

double Layout::wordsWidth(const ColumnWords& words, const ReportFont& font, FitSizes sizes, Words which)
{
    double widest = 0;
    const auto measure = [&](const std::vector<ColumnWords::Word>& list) {
        for (const ColumnWords::Word& word : list) {
            ReportFont sized = font;
            sized.pointSize = sizes.body;
            sized.bold = word.bold;
            widest = std::max(widest, textWidth(m_fonts.font(sized), word.text));
        }
    };
    if (which == Words::Figures || which == Words::All)
        measure(words.figures);
    if (which == Words::Codes || which == Words::All)
        measure(words.codes[sizes.pairs]);
    if (which == Words::Caption || which == Words::All) {
        ReportFont sized = font;
        sized.pointSize = sizes.caption;
        sized.bold = true;
        for (const QString& word : words.caption[sizes.pairs])
            widest = std::max(widest, textWidth(m_fonts.font(sized), word));
    }
    return widest;
}

// The columns of a table share its width so that no figure, code or caption word is broken over
// two lines, at the largest size the width allows: a column too narrow for its words takes what
// it lacks from the columns with room to spare before any text is set smaller; below 7 pt the
// captions go first, down to 6 pt, then every text together. A table too narrow for its words
// even at the smallest size keeps 7 pt (captions 6 pt) and holds figures first, then codes, then
// caption words; what gets no room is wrapped, but for figures, which are set smaller still. The
// widths come out the same for the caption, value and sum rows of a table, which share their columns.
void Layout::fitColumnWidths(const ReportObject& table, std::vector<TableColumn>& columns)
{
    ReportFont plain = table.font;
    plain.pointSize = kSmallestPointSize;
    plain.bold = false;
    ReportFont bold = plain;
    bold.bold = true;
    const double padding = (table.frame ? 2 * kFramePaddingMm : 0) + 0.1;
    std::vector<const ColumnWords*> words;
    double total = 0;
    for (const TableColumn& column : columns) {
        const QString key =
            QStringList{column.field, column.caption, column.format, QString::number(column.sum), plain.family}.join(QChar(0x1f));
        auto known = m_columnWords.find(key);
        if (known == m_columnWords.end()) {
            constexpr size_t kKept = 3;
            ColumnWords found;
            for (const bool pairs : {false, true})
                found.caption[pairs] = columnWords(column.caption.section(QLatin1Char('|'), -1), pairs);
            const auto keep = [&](std::vector<ColumnWords::Word>& widest, ColumnWords::Word word) {
                const auto at = std::find_if(widest.begin(), widest.end(), [&](const ColumnWords::Word& w) { return w.width < word.width; });
                if (size_t(at - widest.begin()) >= kKept)
                    return;
                widest.insert(at, std::move(word));
                if (widest.size() > kKept)
                    widest.pop_back();
            };
            QSet<QString> measured[2];
            const auto measure = [&](const QString& text, bool figure, const ReportFont& font) {
                for (const bool pairs : {false, true}) {
                    for (const QString& word : columnWords(text, pairs)) {
                        if (!measured[pairs].contains(word)) {
                            measured[pairs].insert(word);
                            keep(figure ? found.figures : found.codes[pairs], {word, font.bold, textWidth(m_fonts.font(font), word)});
                        }
                    }
                }
            };
            const QString field = m_input.lines ? m_input.lines->resolveField(column.field) : QString();
            if (!field.isEmpty()) {
                const QString format = columnFormat(column);
                double sum = 0;
                for (int row : m_order) {
                    const QVariant v = m_input.lines->value(row, field);
                    measure(formatValue(v, format), isNumeric(v), plain);
                    sum += v.toDouble();
                }
                if (column.sum) {
                    measured[0].clear(); // sums print bold
                    measured[1].clear();
                    measure(formatValue(sum, format), true, bold);
                }
            }
            known = m_columnWords.emplace(key, std::move(found)).first;
        }
        words.push_back(&known->second);
        total += column.width;
    }
    // Chinese characters two by two while the table holds them so at 7 pt, else one by one.
    static const std::vector<FitSizes> levels = [] {
        std::vector<FitSizes> sizes;
        for (const bool pairs : {true, false}) {
            for (double size = kLargestFittedPointSize; size >= kSmallestPointSize - 1e-9; size -= 0.5)
                sizes.push_back({size, size, pairs});
            for (double caption = kSmallestPointSize - 0.5; caption >= kSmallestCaptionPointSize - 1e-9; caption -= 0.5)
                sizes.push_back({kSmallestPointSize, caption, pairs});
        }
        for (double size = kSmallestPointSize - 0.5; size >= kSmallestFittedPointSize - 1e-9; size -= 0.5)
            sizes.push_back({size, std::max(kSmallestFittedPointSize, size - (kSmallestPointSize - kSmallestCaptionPointSize)), false});
        return sizes;
    }();
    std::vector<double> need(columns.size());
    bool fits = false;
    FitSizes sizes;
    for (const FitSizes& level : levels) {
        double needed = 0;
        for (size_t i = 0; i < columns.size(); ++i) {
            need[i] = wordsWidth(*words[i], plain, level, Words::All) + padding;
            needed += need[i];
        }
        if (needed <= total + 1e-9) {
            fits = true;
            sizes = level;
            break;
        }
    }
    if (!fits) {
        for (size_t i = 0; i < columns.size(); ++i)
            need[i] = wordsWidth(*words[i], plain, sizes, Words::All) + padding;
    }
    m_fitSizes[&table] = sizes;
    // Columns wider than all their words need give up the rest; the others take from it what they
    // lack. What is left goes back to the columns that gave it.
    std::vector<double> width(columns.size());
    std::vector<double> given(columns.size());
    double pool = 0;
    for (size_t i = 0; i < columns.size(); ++i) {
        width[i] = std::min(columns[i].width, need[i]);
        given[i] = columns[i].width - width[i];
        pool += given[i];
    }
    const double donated = pool;
    if (fits) {
        for (size_t i = 0; i < columns.size(); ++i) {
            pool -= need[i] - width[i];
            width[i] = need[i];
        }
    } else {
        for (Words which : {Words::Figures, Words::Codes, Words::Caption}) {
            std::vector<std::pair<double, size_t>> costs;
            for (size_t i = 0; i < columns.size(); ++i) {
                const double cost = wordsWidth(*words[i], plain, sizes, which) + padding - width[i];
                if (cost > 1e-9)
                    costs.emplace_back(cost, i);
            }
            std::stable_sort(costs.begin(), costs.end());
            for (const auto& [cost, i] : costs) {
                if (cost > pool + 1e-9)
                    break;
                width[i] += cost;
                pool -= cost;
            }
        }
    }
    if (pool >= donated - 1e-9)
        return; // nobody needed more
    for (size_t i = 0; i < columns.size(); ++i)
        columns[i].width = width[i] + given[i] * pool / donated;
}

QVariant Layout::evaluateText(const QString& expression, const QVariant& fallback)
{
    if (expression.trimmed().isEmpty())
        return fallback;
    try {
        return evaluate(*parseExpression(expression), *this);
    } catch (const ReportError& e) {
        warn(e.message());
        return fallback;
    }
}

QString Layout::renderText(const ReportObject& object)
{
    QString out;
    for (const TextSegment& segment : compiled(object.text)) {
        if (!segment.expression) {
            out += segment.literal;
            continue;
        }
        const QString& mask = segmentMask(*segment.expression);
        if (!mask.isEmpty()) {
            out += mask;
            continue;
        }
        try {
            const QVariant v = evaluate(*segment.expression, *this);
            out += formatValue(v, !object.format.isEmpty() ? object.format : segmentFormat(*segment.expression));
        } catch (const ReportError& e) {
            warn(e.message());
        }
    }
    return out;
}

void Layout::evaluateObject(const ReportBand& band, const ReportObject& object, Evaluated& out)
{
    if (!object.printWhen.trimmed().isEmpty() && !toBool(evaluateText(object.printWhen, false)))
        return;
    PreparedItem item;
    item.rect = object.geometry;
    item.color = object.color;
    item.fill = object.fill;
    item.penWidth = object.penWidth;
    item.font = object.font;
    item.alignment = object.alignment;
    item.wordWrap = object.wordWrap || object.stretch;
    item.frame = object.frame;
    switch (object.kind) {
    case ObjectKind::Text: {
        item.kind = PreparedItem::Kind::Text;
        item.text = renderText(object);
        // A box that wraps grows with its lines; one that does not sets its text smaller.
        fitText(item, item.wordWrap ? Fit::Wrap : Fit::Shrink);
        if (object.stretch) {
            const double needed = textHeight(m_fonts.font(item.font), item.rect.width(), item.text, item.alignment);
            if (needed > item.rect.height())
                item.rect.setHeight(needed);
        }
        out.items.push_back(item);
        break;
    }
    case ObjectKind::Line:
        item.kind = PreparedItem::Kind::Line;
        item.line = QLineF(object.geometry.topLeft(), object.geometry.bottomRight());
        out.items.push_back(item);
        break;
    case ObjectKind::Rect:
        item.kind = PreparedItem::Kind::Rect;
        out.items.push_back(item);
        break;
    case ObjectKind::Picture:
        evaluatePicture(object, out);
        break;
    case ObjectKind::Barcode:
        evaluateBarcode(object, out);
        break;
    case ObjectKind::Table:
        evaluateTable(band, object, out);
        break;
    }
}

void Layout::evaluatePicture(const ReportObject& object, Evaluated& out)
{
    PreparedItem item;
    item.kind = PreparedItem::Kind::Image;
    item.rect = object.geometry;
    item.frame = object.frame;
    item.color = object.color;
    item.penWidth = object.penWidth;
    if (!object.text.trimmed().isEmpty()) {
        const QVariant v = evaluateText(object.text);
        item.image = QImage::fromData(v.toByteArray());
    } else {
        item.image = QImage::fromData(object.picture);
    }
    if (item.image.isNull() && !item.frame)
        return;
    out.items.push_back(item);
}

void Layout::evaluateBarcode(const ReportObject& object, Evaluated& out)
{
    const QString data = formatValue(evaluateText(object.text));
    if (data.isEmpty())
        return;
    QString error;
    const auto pattern = encodeBarcode(object.symbology, data, &error);
    if (!pattern) {
        warn(error);
        PreparedItem item;
        item.kind = PreparedItem::Kind::Text;
        item.rect = object.geometry;
        item.font = object.font;
        item.alignment = 0x0004 | 0x0080; // centred
        item.text = data;
        out.items.push_back(item);
        return;
    }
    const QRectF area = object.geometry;
    const bool withText = object.showBarcodeText && !pattern->twoDimensional;
    const double textHeightMm = withText ? object.font.pointSize * 25.4 / 72 * 1.3 : 0;
    QRectF barsArea(area.x(), area.y(), area.width(), std::max(1.0, area.height() - textHeightMm));
    double sx = barsArea.width() / pattern->width;
    double sy = barsArea.height() / pattern->height;
    if (pattern->twoDimensional)
        sx = sy = std::min(sx, sy);
    PreparedItem bars;
    bars.kind = PreparedItem::Kind::Bars;
    bars.color = object.color;
    const double offsetX = barsArea.x() + (barsArea.width() - pattern->width * sx) / 2;
    const double offsetY = barsArea.y();
    bars.rect = QRectF(offsetX, offsetY, pattern->width * sx, pattern->height * sy);
    for (const QRectF& r : pattern->bars)
        bars.bars.emplace_back(offsetX + r.x() * sx, offsetY + r.y() * sy, r.width() * sx, r.height() * sy);
    out.items.push_back(bars);
    if (withText) {
        PreparedItem text;
        text.kind = PreparedItem::Kind::Text;
        text.rect = QRectF(area.x(), barsArea.bottom(), area.width(), textHeightMm);
        text.font = object.font;
        text.alignment = 0x0004 | 0x0080;
        text.text = pattern->humanText;
        out.items.push_back(text);
    }
}

void Layout::evaluateTable(const ReportBand& band, const ReportObject& object, Evaluated& out)
{
    const std::vector<TableColumn>& columns = shownColumns(object);
    enum class Part { Captions, Values, Sums } part = Part::Sums;
    if (band.kind == BandKind::ColumnHeader || band.kind == BandKind::PageHeader || band.kind == BandKind::ReportTitle)
        part = Part::Captions;
    else if (band.kind == BandKind::MasterData)
        part = Part::Values;
    const auto twoLevels = [](const TableColumn& c) { return c.caption.contains(QLatin1Char('|')); };
    if (part == Part::Captions && std::any_of(columns.begin(), columns.end(), twoLevels)) {
        evaluateCaptions(object, columns, out);
        return;
    }
    const FitSizes sizes = fitSizes(object);
    double x = object.geometry.x();
    bool labelPlaced = false;
    std::vector<PreparedItem> cells;
    std::vector<bool> together; // the cells set at one size
    for (const TableColumn& column : columns) {
        PreparedItem cell;
        cell.kind = PreparedItem::Kind::Text;
        cell.rect = QRectF(x, object.geometry.y(), column.width, object.geometry.height());
        cell.font = object.font;
        cell.frame = object.frame;
        cell.color = object.color;
        cell.fill = object.fill;
        cell.penWidth = object.penWidth;
        cell.alignment = (part == Part::Captions ? 0x0004 : column.alignment) | 0x0080;
        cell.wordWrap = object.wordWrap || object.stretch;
        bool figure = false;
        if (part == Part::Captions) {
            cell.text = column.caption;
        } else if (part == Part::Values) {
            bool found = false;
            const QVariant v = sourceValue(m_input.lines, m_currentRow, column.field, &found);
            if (!found)
                warn(QCoreApplication::translate("Report", "未知的字段或变量：%1").arg(column.field));
            cell.text = formatValue(v, columnFormat(column));
            figure = isNumeric(v);
        } else if (column.sum) {
            const int saved = m_currentRow;
            double sum = 0;
            for (int row : *m_aggregateRows) {
                bool found = false;
                sum += sourceValue(m_input.lines, row, column.field, &found).toDouble();
            }
            m_currentRow = saved;
            cell.text = formatValue(sum, columnFormat(column));
            figure = true;
        } else if (!labelPlaced) {
            cell.text = renderText(object);
            labelPlaced = true;
        }
        cells.push_back(cell);
        together.push_back(part == Part::Captions ? !cell.text.isEmpty() : figure && !cell.text.isEmpty());
        x += column.width;
    }
    // Captions wrap between words; figures are set smaller first, a cut digit would read as
    // another number.
    const auto fit = [&](PreparedItem& cell, bool figure) {
        if (part == Part::Captions)
            fitText(cell, Fit::ShrinkWordsThenWrap, sizes.caption, kSmallestPointSize, sizes.pairs);
        else
            fitText(cell, Fit::ShrinkThenWrap, kSmallestPointSize, figure ? kSmallestFigurePointSize : sizes.body, sizes.pairs);
    };
    // The captions of a row, and its figures, print at one size: the size the tightest of them needs.
    const std::vector<PreparedItem> unfitted = cells;
    double size = object.font.pointSize;
    for (size_t i = 0; i < cells.size(); ++i) {
        fit(cells[i], together[i]);
        if (together[i])
            size = std::min(size, cells[i].font.pointSize);
    }
    for (size_t i = 0; i < cells.size(); ++i) {
        if (together[i] && cells[i].font.pointSize > size) {
            cells[i] = unfitted[i];
            cells[i].font.pointSize = size;
            fit(cells[i], true);
        }
    }
    // A stretched cell makes the whole row as tall, so the frames line up.
    double rowHeight = object.geometry.height();
    for (PreparedItem& cell : cells) {
        if (object.stretch) {
            const double needed = textHeight(m_fonts.font(cell.font), cell.rect.width(), cell.text, cell.alignment);
            if (needed > cell.rect.height())
                cell.rect.setHeight(needed);
        }
        rowHeight = std::max(rowHeight, cell.rect.height());
    }
    for (PreparedItem& cell : cells) {
        cell.rect.setHeight(rowHeight);
        out.items.push_back(cell);
    }
}

// Captions of two levels ("期初|数量") print as two rows: the upper level once over the columns
// next to each other that share it, a caption of one level over both rows.
void Layout::evaluateCaptions(const ReportObject& object, const std::vector<TableColumn>& columns, Evaluated& out)
{
    const double rowHeight = object.geometry.height();
    const double top = object.geometry.y();
    // The captions print at one size, the size the tightest of them needs.
    double size = object.font.pointSize;
    double smallest = size;
    auto cellAt = [&](double x, double y, double width, double height, const QString& text) {
        PreparedItem cell;
        cell.kind = PreparedItem::Kind::Text;
        cell.rect = QRectF(x, y, width, height);
        cell.font = object.font;
        cell.font.pointSize = size;
        cell.frame = object.frame;
        cell.color = object.color;
        cell.fill = object.fill;
        cell.penWidth = object.penWidth;
        cell.alignment = 0x0004 | 0x0080;
        cell.wordWrap = true; // the rows grow with a wrapped caption
        cell.text = text;
        fitText(cell, Fit::ShrinkWordsThenWrap, fitSizes(object).caption, kSmallestPointSize, fitSizes(object).pairs);
        smallest = std::min(smallest, cell.font.pointSize);
        return cell;
    };
    std::vector<PreparedItem> upper, lower, whole;
    for (;;) {
        double x = object.geometry.x();
        for (size_t i = 0; i < columns.size();) {
            const QString& caption = columns[i].caption;
            if (!caption.contains(QLatin1Char('|'))) {
                whole.push_back(cellAt(x, top, columns[i].width, 2 * rowHeight, caption));
                x += columns[i].width;
                ++i;
                continue;
            }
            const QString level = caption.section(QLatin1Char('|'), 0, 0);
            const auto under = [&](const QString& other) {
                return other.contains(QLatin1Char('|')) && other.section(QLatin1Char('|'), 0, 0) == level;
            };
            double spanned = 0;
            for (; i < columns.size() && under(columns[i].caption); ++i) {
                lower.push_back(cellAt(x + spanned, top + rowHeight, columns[i].width, rowHeight,
                                       columns[i].caption.section(QLatin1Char('|'), 1).replace(QLatin1Char('|'), QLatin1Char(' '))));
                spanned += columns[i].width;
            }
            upper.push_back(cellAt(x, top, spanned, rowHeight, level));
            x += spanned;
        }
        if (smallest >= size)
            break;
        size = smallest;
        upper.clear();
        lower.clear();
        whole.clear();
    }
    double upperHeight = rowHeight;
    double lowerHeight = rowHeight;
    for (const PreparedItem& cell : upper)
        upperHeight = std::max(upperHeight, cell.rect.height());
    for (const PreparedItem& cell : lower)
        lowerHeight = std::max(lowerHeight, cell.rect.height());
    for (const PreparedItem& cell : whole)
        lowerHeight = std::max(lowerHeight, cell.rect.height() - upperHeight);
    for (PreparedItem& cell : upper)
        cell.rect.setHeight(upperHeight);
    for (PreparedItem& cell : lower)
        cell.rect = QRectF(cell.rect.x(), top + upperHeight, cell.rect.width(), lowerHeight);
    for (PreparedItem& cell : whole)
        cell.rect.setHeight(upperHeight + lowerHeight);
    for (std::vector<PreparedItem>* row : {&whole, &upper, &lower})
        out.items.insert(out.items.end(), row->begin(), row->end());
}

Layout::Evaluated Layout::evaluateBand(const ReportBand& band)
{
    Evaluated out;
    out.height = band.height;
    // A stretched object that grew pushes down what lies under it, so a wrapped text does not run
    // over the next row: by the bottom of each grown object, how much it grew.
    std::map<double, double> growths;
    std::vector<std::pair<size_t, double>> objectTops; // first item, top of its object
    for (const ReportObject& object : band.objects) {
        const size_t first = out.items.size();
        evaluateObject(band, object, out);
        objectTops.emplace_back(first, object.geometry.top());
        double grown = 0;
        for (size_t i = first; i < out.items.size(); ++i) {
            if (out.items[i].kind == PreparedItem::Kind::Text)
                grown = std::max(grown, out.items[i].rect.bottom() - object.geometry.bottom());
        }
        if (grown > 1e-6)
            growths[object.geometry.bottom()] = std::max(growths[object.geometry.bottom()], grown);
    }
    for (size_t o = 0; o < objectTops.size(); ++o) {
        double shift = 0;
        for (const auto& [bottom, grown] : growths) {
            if (bottom <= objectTops[o].second + 1e-6)
                shift += grown;
        }
        const size_t end = o + 1 < objectTops.size() ? objectTops[o + 1].first : out.items.size();
        for (size_t i = objectTops[o].first; shift > 0 && i < end; ++i) {
            PreparedItem& item = out.items[i];
            const bool inside = item.rect.bottom() <= band.height + 1e-6;
            item.rect.translate(0, shift);
            if (inside)
                out.height = std::max(out.height, item.rect.bottom());
            item.line.translate(0, shift);
            for (QRectF& bar : item.bars)
                bar.translate(0, shift);
        }
    }
    for (const PreparedItem& item : out.items) {
        const double bottom = item.kind == PreparedItem::Kind::Line ? std::max(item.line.y1(), item.line.y2()) : item.rect.bottom();
        // Only stretched objects grow a band; others may overhang their band on purpose.
        if (bottom > out.height && item.kind == PreparedItem::Kind::Text && item.wordWrap)
            out.height = bottom;
    }
    return out;
}

double Layout::bodyBottom() const
{
    return m_report.page.printableHeight() - (m_pageFooter ? m_pageFooter->height : 0);
}

void Layout::place(const Evaluated& evaluated, double x)
{
    const QPointF origin(m_report.page.margins.left() + x, m_report.page.margins.top() + m_y);
    PreparedPage& page = m_out.pages.back();
    for (PreparedItem item : evaluated.items) {
        item.rect.translate(origin);
        item.line.translate(origin);
        for (QRectF& bar : item.bars)
            bar.translate(origin);
        page.items.push_back(std::move(item));
    }
}

void Layout::startPage()
{
    m_out.pages.emplace_back();
    m_pageRows.clear();
    m_y = 0;
    m_column = 0;
    m_columnRowHeight = 0;
    m_inHeaders = true;
    if (m_out.pages.size() == 1) {
        if (const ReportBand* title = m_report.band(BandKind::ReportTitle))
            printBand(title, m_order, m_order.empty() ? -1 : m_order.front(), false);
    }
    if (const ReportBand* header = m_report.band(BandKind::PageHeader))
        printBand(header, m_order, m_currentRow, false);
    if (const ReportBand* columns = m_report.band(BandKind::ColumnHeader))
        printBand(columns, m_order, m_currentRow, false);
    m_inHeaders = false;
    m_bodyTop = m_y;
}

void Layout::finishPage()
{
    flushColumns();
    if (!m_pageFooter)
        return;
    const std::vector<int> scope = m_pageRows;
    const int savedRow = m_currentRow;
    m_aggregateRows = &scope;
    m_lineFirst = false;
    const Evaluated evaluated = evaluateBand(*m_pageFooter);
    m_y = m_report.page.printableHeight() - m_pageFooter->height;
    place(evaluated, 0);
    m_currentRow = savedRow;
    m_aggregateRows = &m_order;
}

void Layout::flushColumns()
{
    if (m_column > 0) {
        m_y += m_columnRowHeight + m_report.page.rowGap;
        m_column = 0;
        m_columnRowHeight = 0;
    }
}

void Layout::printBand(const ReportBand* band, const std::vector<int>& scope, int row, bool lineFirst)
{
    if (!band)
        return;
    if (!m_inHeaders)
        flushColumns();
    m_aggregateRows = &scope;
    m_currentRow = row;
    m_lineFirst = lineFirst;
    if (!m_inHeaders && band->startNewPage && m_y > m_bodyTop + 1e-6) {
        finishPage();
        startPage();
        m_aggregateRows = &scope;
        m_currentRow = row;
        m_lineFirst = lineFirst;
    }
    Evaluated evaluated = evaluateBand(*band);
    if (!m_inHeaders && m_y + evaluated.height > bodyBottom() + 1e-6 && m_y > m_bodyTop + 1e-6) {
        finishPage();
        startPage();
        m_aggregateRows = &scope;
        m_currentRow = row;
        m_lineFirst = lineFirst;
        evaluated = evaluateBand(*band);
    }
    place(evaluated, 0);
    m_y += evaluated.height;
}

void Layout::printDataBand(const ReportBand* band, int row)
{
    const PageSetup& page = m_report.page;
    if (page.columns <= 1) {
        printBand(band, m_order, row, true);
        m_pageRows.push_back(row);
        return;
    }
    // Labels across: a new row of labels starts in column 0 and must fit as a whole.
    m_aggregateRows = &m_order;
    m_currentRow = row;
    m_lineFirst = true;
    Evaluated evaluated = evaluateBand(*band);
    if (m_column == 0 && m_y + evaluated.height > bodyBottom() + 1e-6 && m_y > m_bodyTop + 1e-6) {
        finishPage();
        startPage();
        m_aggregateRows = &m_order;
        m_currentRow = row;
        m_lineFirst = true;
        evaluated = evaluateBand(*band);
    }
    place(evaluated, m_column * (page.columnWidth() + page.columnGap));
    m_pageRows.push_back(row);
    m_columnRowHeight = std::max(m_columnRowHeight, evaluated.height);
    if (++m_column >= page.columns)
        flushColumns();
}

PreparedReport Layout::run()
{
    // Parse every text first, so a broken template fails before anything is laid out.
    for (const ReportBand& band : m_report.bands) {
        if (!band.groupExpression.trimmed().isEmpty())
            parseExpression(band.groupExpression);
        for (const ReportObject& object : band.objects) {
            if (object.kind == ObjectKind::Text || (object.kind == ObjectKind::Table && !object.text.isEmpty()))
                compiled(object.text);
            else if (!object.text.trimmed().isEmpty())
                parseExpression(object.text);
            if (!object.printWhen.trimmed().isEmpty())
                parseExpression(object.printWhen);
        }
    }
    for (const ReportVariable& variable : m_report.variables) {
        if (!variable.expression.trimmed().isEmpty())
            parseExpression(variable.expression);
    }

    const ReportDataSource* lines = m_input.lines;
    QString sortText;
    if (m_report.variable(QStringLiteral("StortStr"))) {
        m_currentRow = -1;
        sortText = formatValue(evaluateText(QStringLiteral("StortStr")));
    }
    if (lines) {
        if (!sortText.trimmed().isEmpty()) {
            m_order = sortedRows(*lines, sortText);
        } else {
            m_order.resize(size_t(lines->rowCount()));
            for (int i = 0; i < lines->rowCount(); ++i)
                m_order[size_t(i)] = i;
        }
    }

    std::vector<const ReportBand*> headers;
    std::vector<const ReportBand*> footers;
    const ReportBand* data = m_report.band(BandKind::MasterData);
    for (const ReportBand& band : m_report.bands) {
        if (band.kind == BandKind::GroupHeader)
            headers.push_back(&band);
    }
    std::stable_sort(headers.begin(), headers.end(), [](auto* a, auto* b) { return a->groupLevel < b->groupLevel; });
    for (const ReportBand* header : headers) {
        const ReportBand* footer = nullptr;
        for (const ReportBand& band : m_report.bands) {
            if (band.kind == BandKind::GroupFooter && band.groupLevel == header->groupLevel)
                footer = &band;
        }
        footers.push_back(footer);
    }

    // Group keys of every row, outermost level first.
    const size_t levels = headers.size();
    const size_t n = m_order.size();
    std::vector<std::vector<QString>> keys(levels, std::vector<QString>(n));
    for (size_t level = 0; level < levels; ++level) {
        m_lineFirst = true;
        m_aggregateRows = &m_order;
        for (size_t i = 0; i < n; ++i) {
            m_currentRow = m_order[i];
            keys[level][i] = formatValue(evaluateText(headers[level]->groupExpression));
        }
    }
    auto sameGroup = [&](size_t level, size_t a, size_t b) {
        for (size_t l = 0; l <= level; ++l) {
            if (keys[l][a] != keys[l][b])
                return false;
        }
        return true;
    };
    auto rowsOf = [&](size_t from, size_t to) { return std::vector<int>(m_order.begin() + long(from), m_order.begin() + long(to)); };

    m_currentRow = m_order.empty() ? -1 : m_order.front();
    startPage();
    std::vector<size_t> groupStart(levels, 0);
    for (size_t i = 0; i < n; ++i) {
        size_t changed = levels;
        if (i == 0) {
            changed = 0;
        } else {
            for (size_t level = 0; level < levels; ++level) {
                if (keys[level][i] != keys[level][i - 1]) {
                    changed = level;
                    break;
                }
            }
            for (size_t level = levels; level-- > changed;)
                printBand(footers[level], rowsOf(groupStart[level], i), m_order[i - 1], true);
        }
        for (size_t level = changed; level < levels; ++level) {
            groupStart[level] = i;
            size_t end = i + 1;
            while (end < n && sameGroup(level, end, i))
                ++end;
            printBand(headers[level], rowsOf(i, end), m_order[i], true);
        }
        m_lineNumber = int(i) + 1;
        if (data)
            printDataBand(data, m_order[i]);
    }
    for (size_t level = levels; level-- > 0;)
        printBand(footers[level], rowsOf(groupStart[level], n), n ? m_order[n - 1] : -1, true);
    printBand(m_report.band(BandKind::Summary), m_order, n ? m_order[n - 1] : -1, false);
    finishPage();

    const QString total = QString::number(m_out.pages.size());
    for (PreparedPage& page : m_out.pages) {
        for (PreparedItem& item : page.items) {
            if (item.kind == PreparedItem::Kind::Text)
                item.text.replace(kTotalPagesMarker, total);
        }
    }
    return std::move(m_out);
}

} // namespace

QStringList PreparedPage::texts() const
{
    std::vector<const PreparedItem*> sorted;
    for (const PreparedItem& item : items) {
        if (item.kind == PreparedItem::Kind::Text && !item.text.isEmpty())
            sorted.push_back(&item);
    }
    std::stable_sort(sorted.begin(), sorted.end(), [](auto* a, auto* b) {
        return a->rect.top() < b->rect.top() - 0.01 || (std::abs(a->rect.top() - b->rect.top()) <= 0.01 && a->rect.left() < b->rect.left());
    });
    QStringList out;
    for (const PreparedItem* item : sorted)
        out << item->text;
    return out;
}

ReportEngine::ReportEngine(ReportFunctionRegistry functions) : m_functions(std::move(functions)) {}

PreparedReport ReportEngine::prepare(const ReportTemplate& report, const ReportInput& input) const
{
    Layout layout(report, input, m_functions);
    return layout.run();
}

std::vector<int> sortedRows(const ReportDataSource& source, const QString& sortText)
{
    struct Key {
        QString field;
        bool descending = false;
    };
    std::vector<Key> keys;
    for (const QString& part : sortText.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList words = part.simplified().split(QLatin1Char(' '));
        const QString field = source.resolveField(words.value(0));
        // The order of a hidden field's rows would rank its values.
        if (field.isEmpty() || isMaskFormat(source.displayFormat(field)))
            continue;
        keys.push_back({field, words.value(1).compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0});
    }
    std::vector<int> rows(size_t(source.rowCount()));
    for (int i = 0; i < source.rowCount(); ++i)
        rows[size_t(i)] = i;
    std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) {
        for (const Key& key : keys) {
            const int c = compareValues(source.value(a, key.field), source.value(b, key.field));
            if (c != 0)
                return key.descending ? c > 0 : c < 0;
        }
        return false;
    });
    return rows;
}

} // namespace lumora::report
