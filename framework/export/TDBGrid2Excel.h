#pragma once

#include "framework/export/ExportSource.h"
#include "platform/workbook/Workbook.h"
#include "platform/workbook/WorkbookWriter.h"

#include <QStringList>

#include <functional>
#include <memory>

namespace lumora::gridexport {

// A cell of the sheet being written, handed to the events.
struct CellRef {
    workbook::Worksheet* sheet = nullptr;
    int row = 0;
    int column = 0;
};

// Writes a grid's visible columns into a workbook: a title row with the captions and one row
// per record, with the grid's fonts, fills, borders, alignment, number formats and widths;
// optional outline groups, sheet splitting and events. Saves by the file name's ending.
class TDBGrid2Excel {
public:
    enum TBorderStyle {
        BorderStyleNone,
        BorderStyleSingleHair,
        BorderStyleSingleThick,
        BorderStyleSingleThin,
        BorderStyleDouble
    };
    enum TFormatOption { foBorders = 1, foNumberFormat = 2, foFont = 4, foAlignment = 8 };

    // SaveAs without a workbook, and SaveDBGridAs after an export aborted from an event.
    static constexpr int kNoWorkbook = -1;
    static constexpr int kAborted = -100;
    static constexpr int kMaxRowsPerSheet = 65535;
    // Pixels of a grid column to character widths of a sheet column.
    static constexpr double kWidthFactor = 0.1433;

    TDBGrid2Excel();
    ~TDBGrid2Excel();

    // Published properties, with the defaults of a new component.
    const ExportSource* DBGrid = nullptr;
    QString WorksheetName; // empty: "Sheet1"
    workbook::Font HeaderFont;
    workbook::Font DetailFont;
    workbook::Font GroupFont;
    QColor HeaderColor, DetailColor, GroupColor;
    bool OriginalHeaderFont = true;
    bool OriginalHeaderColor = true;
    bool OriginalDetailFont = true;
    bool OriginalDetailColor = true;
    quint16 StartRow = 0;
    quint16 StartCol = 0;
    TBorderStyle HeaderBorderStyle = BorderStyleSingleThin;
    TBorderStyle DetailBorderStyle = BorderStyleSingleThin;
    TBorderStyle GroupBorderStyle = BorderStyleNone;
    QColor HeaderBorderColor, DetailBorderColor, GroupBorderColor;
    QStringList GroupFields;
    bool ClearGroupFields = true;
    bool SetColumnsWidth = true;
    int DisableFormat = 0; // TFormatOption flags
    // Writes the grid's footer row (when it has one and records were written) below the data.
    bool ExportFooter = true;
    // The program's date and time patterns, used for date columns without a display format.
    QString ShortDateFormat = QStringLiteral("yyyy-mm-dd");
    QString ShortTimeFormat = QStringLiteral("hh:nn:ss");

    int RowsPerSheet() const { return m_rowsPerSheet; }
    // Accepted only when above StartRow + 1 and at most 65535; returns whether it was.
    bool setRowsPerSheet(int rows);
    bool ExportHeader() const { return m_rowsPerHeader == 1; }
    void setExportHeader(bool on) { m_rowsPerHeader = on ? 1 : 0; }

    // Events, all optional.
    std::function<void(workbook::Worksheet&)> OnWorksheetCreate;
    std::function<void(const CellRef& cell, int columnIndex, const ExportColumn& column)> AfterHeaderCell;
    std::function<void(workbook::Worksheet&, const workbook::Range&)> AfterHeader;
    std::function<void(const CellRef& cell, int dataRow, int columnIndex, const ExportColumn& column)> AfterDetailCell;
    std::function<void(workbook::Worksheet&, const workbook::Range&, int dataRow)> AfterDetailRow;
    std::function<void(workbook::Worksheet&, const workbook::Range&)> AfterDetail;
    std::function<void(workbook::Worksheet&, const workbook::Range&)> AfterExport;
    std::function<void(int groupIndex, const workbook::Range& titleRow, const CellRef& titleCell)> AfterGroupTitle;

    // Writes the grid into the workbook (a new one when none is held). Row and Col below 0 place
    // the block automatically: at StartRow/StartCol of a new sheet, else below the sheet's content.
    void ExportDBGrid(bool NewSheet = true, int Row = -1, int Col = -1);
    // Saves by the file name's ending: ".htm"/"html" HTML, ".rtf" RTF, anything else an Open XML
    // workbook (the classic binary format is not written). 0 when saved, kNoWorkbook without a
    // workbook, else the writer's error code (see lastError()).
    int SaveAs(const QString& FileName);
    // ExportDBGrid(), SaveAs, release the workbook; kAborted when an event called Abort().
    int SaveDBGridAs(const QString& FileName);
    // Stops a running export; for use from the events.
    [[noreturn]] void Abort();

    workbook::Workbook* Workbook() const { return m_book.get(); }
    // Setting a workbook forgets the current sheet; none releases it.
    void setWorkbook(std::unique_ptr<workbook::Workbook> book);
    std::unique_ptr<workbook::Workbook> takeWorkbook();
    workbook::Worksheet* WorkSheet() const { return m_sheet; }
    // The sheet must belong to the held workbook; none releases the workbook.
    void setWorkSheet(workbook::Worksheet* sheet);
    QString lastError() const { return m_lastError; }
    // Why the last save could not write its file.
    workbook::SaveResult::Cause lastCause() const { return m_lastCause; }

    // Date and time patterns of the grid ("n" minutes, "z" milliseconds, "ampm", "a/p") in the
    // spreadsheet's letters.
    static QString ConvertDateTimeFormat(const QString& pattern);
    // The number format of a data cell of this column holding this value.
    QString numberFormatFor(const ExportColumn& column, const QVariant& value) const;

private:
    struct Group;
    struct Run;

    void addSheet();
    void writeHeader(Run& run);
    void writeData(Run& run);
    void writeFooter(Run& run);
    void prepareGroups(Run& run);
    void writeGroupTitles(Run& run, int record);
    void closeSheet(Run& run);

    std::unique_ptr<workbook::Workbook> m_book;
    workbook::Worksheet* m_sheet = nullptr;
    int m_rowsPerSheet = kMaxRowsPerSheet;
    int m_rowsPerHeader = 1;
    int m_colOffset = 0;
    int m_rowOffset = 0;
    QString m_lastError;
    workbook::SaveResult::Cause m_lastCause = workbook::SaveResult::Cause::None;
};

} // namespace lumora::gridexport
