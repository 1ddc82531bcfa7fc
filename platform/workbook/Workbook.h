#pragma once

#include "platform/workbook/CellValue.h"

#include <QColor>
#include <QHash>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>
#include <optional>
#include <vector>

namespace lumora::workbook {

// Colours are QColor; an invalid QColor means "none" (the workbook's default).

struct Font {
    QString name = QStringLiteral("Arial");
    double size = 10;
    QColor color;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    int charset = 1; // the desktop's "default charset"

    friend bool operator==(const Font&, const Font&) = default;
};

enum class LineStyle { None, Continuous, Double };
enum class LineWeight { Hairline, Thin, Medium, Thick };

struct Border {
    LineStyle style = LineStyle::None;
    LineWeight weight = LineWeight::Thin;
    QColor color;

    bool isSet() const { return style != LineStyle::None; }
    friend bool operator==(const Border&, const Border&) = default;
};

enum class Edge { Left = 0, Top = 1, Bottom = 2, Right = 3 };
enum class HAlign { General, Left, Centre, Right };
enum class VAlign { Bottom, Top, Centre };

struct CellFormat {
    std::optional<Font> font; // none: the workbook's default font
    QColor fill;
    std::array<Border, 4> borders{};
    HAlign horizontal = HAlign::General;
    VAlign vertical = VAlign::Bottom;
    QString numberFormat; // empty: General

    Border& border(Edge e) { return borders[std::size_t(e)]; }
    const Border& border(Edge e) const { return borders[std::size_t(e)]; }
    friend bool operator==(const CellFormat&, const CellFormat&) = default;
};

// A block of cells, 1-based and inclusive.
struct Range {
    int firstRow = 1;
    int firstColumn = 1;
    int lastRow = 1;
    int lastColumn = 1;

    int rowCount() const { return lastRow - firstRow + 1; }
    int columnCount() const { return lastColumn - firstColumn + 1; }
    bool contains(int row, int column) const
    {
        return row >= firstRow && row <= lastRow && column >= firstColumn && column <= lastColumn;
    }
    friend bool operator==(const Range&, const Range&) = default;
};

class Worksheet {
public:
    static constexpr int kMaxRows = 1048576;
    static constexpr int kMaxColumns = 16384;

    const QString& name() const { return m_name; }

    // Cells are addressed 1-based, as in the spreadsheet.
    const CellValue& value(int row, int column) const;
    void setValue(int row, int column, const CellValue& value);

    const CellFormat& format(int row, int column) const;
    void setFormat(int row, int column, const CellFormat& format);
    // Formats are pooled per sheet; a pooled id can be given to many cells.
    int addFormat(const CellFormat& format);
    const CellFormat& formatById(int id) const { return m_formats[std::size_t(id)]; }
    int formatId(int row, int column) const;
    void setFormatId(int row, int column, int id);
    int formatCount() const { return int(m_formats.size()); }

    // Width in characters of the default font; nullopt: the default width.
    std::optional<double> columnWidth(int column) const;
    void setColumnWidth(int column, double width);
    int rowOutlineLevel(int row) const;
    void setRowOutlineLevel(int row, int level);
    // Whether an outline's summary rows stand below their details (the spreadsheet default).
    bool outlineSummaryBelow() const { return m_summaryBelow; }
    void setOutlineSummaryBelow(bool below) { m_summaryBelow = below; }

    void mergeCells(const Range& range);
    const std::vector<Range>& mergedRanges() const { return m_merged; }
    // The merged range whose top-left cell this is, or nullopt.
    std::optional<Range> mergeAt(int row, int column) const;
    // Whether the cell lies inside a merged range but is not its top-left cell.
    bool isCoveredByMerge(int row, int column) const;

    // The smallest block holding every cell with a value or a format; nullopt for an empty sheet.
    std::optional<Range> usedRange() const;
    int rowCount() const { return int(m_rows.size()); }
    int columnCount(int row) const;

private:
    friend class Workbook;
    struct Cell {
        CellValue value;
        int formatId = 0;
    };
    struct Row {
        std::vector<Cell> cells;
        int outlineLevel = 0;
    };

    explicit Worksheet(QString name);
    Cell& cellAt(int row, int column);
    const Cell* findCell(int row, int column) const;

    QString m_name;
    std::vector<Row> m_rows;
    std::vector<std::optional<double>> m_columnWidths;
    std::vector<CellFormat> m_formats;
    QHash<QByteArray, int> m_formatIds;
    std::vector<Range> m_merged;
    bool m_summaryBelow = true;
};

class Workbook {
public:
    static constexpr int kMaxSheetNameLength = 31;

    Workbook() = default;
    Workbook(Workbook&&) noexcept = default;
    Workbook& operator=(Workbook&&) noexcept = default;

    // Adds a sheet. The name is made fit for a workbook (no []:*?/\, at most 31 characters, not
    // empty) and unique among the sheets regardless of case, by a " (2)", " (3)"... suffix.
    Worksheet& addWorksheet(const QString& name);
    int worksheetCount() const { return int(m_sheets.size()); }
    Worksheet& worksheet(int index) { return *m_sheets[std::size_t(index)]; }
    const Worksheet& worksheet(int index) const { return *m_sheets[std::size_t(index)]; }
    Worksheet* findWorksheet(const QString& name);
    QStringList worksheetNames() const;
    // The sheet shown when the file is opened: the last one added.
    Worksheet* activeWorksheet() { return m_sheets.empty() ? nullptr : m_sheets.back().get(); }

    static QString fitSheetName(const QString& name);

private:
    std::vector<std::unique_ptr<Worksheet>> m_sheets;
};

} // namespace lumora::workbook
