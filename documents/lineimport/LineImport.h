#pragma once

#include <QString>

#include <functional>
#include <vector>

#include "documents/entry/GoodsEntry.h"
#include "framework/session/LoginContext.h"
#include "platform/workbook/WorkbookReader.h"

// The lines of a goods document loaded from the first sheet of a workbook: one line per sheet row
// with a goods code ("商品编号"), its goods looked up by code (stopped goods too) or created, and
// the row's quantity, price, discount, tax rate and note copied into the line, where the line
// arithmetic completes it. The stock count reads a counted quantity instead.
namespace lumora::documents {

// The first sheet (by position) of a workbook as a table, and its rows to import: those whose
// goods code is neither empty nor "合计" (a totals row). `error` names the file and tells why it
// gives nothing: no workbook that can be read, or a first sheet without "商品编号" (in the stock
// count also without "盘点数量" or "备注").
struct ImportSheet {
    workbook::SheetTable table;
    std::vector<std::size_t> rows;
    QString error;
};
ImportSheet ReadImportSheet(const QString& path, const DocumentTraits& traits);

// Copies the sheet row's values into the current line, each only where the sheet has the caption
// and the line the field: Quantity ("数量") and Price ("单价") when they read as numbers, Discount
// ("折扣") and TaxRate ("税率") as numbers, Memo ("备注") as it is; in the stock count RealQuantity
// ("盘点数量"), Quantity the difference to AccountQuantity, and Memo. Each write runs the line's
// handlers. Numbers are a number cell's value or a text with "." as the decimal point, whatever
// the locale. Returns the message of a value that must be a number and is not ("【折扣】不是数字"),
// empty otherwise; an empty cell writes nothing.
QString SetImportFields(const workbook::SheetTable& sheet, std::size_t row, data::DataSet& lines, const DocumentTraits& traits);

// Creates the goods item of a sheet row: a new key (NextTableSerial), the row's code, name
// ("商品名称"), base unit ("基本单位") and model ("规格"), every flag 0; no category, no prices.
// Returns its GoodsNo, empty when no key could be taken. The insert stands alone, outside any
// transaction of the document; database errors propagate.
QString AddImportGoods(db::Connection& connection, const TAccountOptions& options, const workbook::SheetTable& sheet,
                       std::size_t row);

// What the import asks of its window.
struct ImportSteps {
    // The question about a goods code that is not there, with the remember box; 6 yes, 7 no.
    std::function<int(const QString& question, bool& ask)> askYesNoRemember;
    // The window's AddImportGoods and SetImportFields.
    std::function<QString(std::size_t row)> addGoods;
    std::function<QString(std::size_t row)> setFields;
    LineSteps lineSteps;
};

// Replaces every line by the sheet's rows (ImportSheet::rows): the goods by code (bound; stopped
// goods too), else (asked once per unknown code until the operator ticks "remember", whose answer
// then holds) created, which needs the sheet's "商品名称" column; a line appended and filled, then
// the sheet's values; the lines are padded to 30 rows at the end. Returns the message that stopped
// the import, naming the sheet row ("第5行：【折扣】不是数字"); lines filled before stay. Empty when
// every row went in.
QString ImportLines(db::Connection& connection, data::DataSet& lines, const data::DataSet& header, const ImportSheet& sheet,
                    const ImportSteps& steps);

} // namespace lumora::documents
