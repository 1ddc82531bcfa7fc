/*
 * Turns the rows of a workbook sheet into document lines. ReadImportSheet checks the captions and
 * picks the rows; ImportLines then finds or creates the goods of each row, appends a line, fills
 * it from the goods and has the sheet's values written over it. Creating goods and writing values
 * are reached through the functions in ImportSteps, so the caller decides what they run. The
 * picked rows are indexes into the table read with them and mean nothing for another table.
 * Problems come back as message text, empty on success.
 */
#include "documents/lineimport/LineImport.h"

#include <QFileInfo>
#include <QLocale>

#include "framework/keys/Keys.h"
#include "framework/translation/Translate.h"
#include "platform/dataset/DataSetHelpers.h"
#include "platform/db/DbError.h"

namespace lumora::documents {

namespace {

// AddImportGoods spells this caption out itself, so a change here must be made there as well.
const QString kGoodsCode = QString::fromUtf8("商品编号");

// A cell as a number: a number cell, or a text that reads as one.
std::optional<double> numberOf(const workbook::CellValue& cell)
{
    if (cell.type() == workbook::CellValue::Type::Number)
        return cell.asNumber();
    // "." is the decimal point whatever the workstation's locale; no group separators.
    QLocale c = QLocale::c();
    // Without this "1,234" would read as 1234; with it the text is no number, while "1.5" reads
    // the same on every workstation.
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double value = c.toDouble(cell.toString().trimmed(), &ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

bool hasColumn(const workbook::SheetTable& sheet, const char* caption)
{
    return sheet.column(QString::fromUtf8(caption)) >= 0;
}

QString notANumber(const char* caption)
{
    return TranslatePieces({QStringLiteral("【"), QString::fromUtf8(caption), QStringLiteral("】"), QStringLiteral("不是数字")});
}

// `row` is an index into the table's rows; the message shows the number that row has in the sheet,
// taken from rowNumbers.
QString atRow(const workbook::SheetTable& sheet, std::size_t row, const QString& message)
{
    return Translate("第%1行").arg(sheet.rowNumbers.at(row)) + QStringLiteral("：") + message;
}

} // namespace

ImportSheet ReadImportSheet(const QString& path, const DocumentTraits& traits)
{
    ImportSheet sheet;
    const workbook::ReadResult read = workbook::readWorkbook(path);
    if (!read.ok()) {
        sheet.error = read.error;
        return sheet;
    }
    // A workbook without worksheets leaves the table as constructed, and the caption check below
    // then decides.
    if (read.workbook.worksheetCount() > 0)
        sheet.table = workbook::sheetTable(read.workbook.worksheet(0));
    QStringList required{kGoodsCode};
    if (traits.stockCount)
        required << QString::fromUtf8("盘点数量") << QString::fromUtf8("备注");
    // Missing captions are gathered before reporting, so that one message names them together.
    QStringList missing;
    for (const QString& caption : required)
        if (sheet.table.column(caption) < 0)
            missing << caption;
    if (!missing.isEmpty()) {
        sheet.error = JoinPhrases({Translate("【"), QFileInfo(path).fileName(), Translate("】"), Translate("缺少列")}) + Translate("：")
                      + missing.join(QStringLiteral("、"));
        return sheet;
    }
    for (std::size_t row = 0; row < sheet.table.rows.size(); ++row) {
        const QString code = sheet.table.value(row, kGoodsCode).toString().trimmed();
        // Keeps the index, not the cells. The code is trimmed first, so a totals caption padded
        // with spaces is skipped too.
        if (!code.isEmpty() && code != QString::fromUtf8("合计"))
            sheet.rows.push_back(row);
    }
    return sheet;
}

QString SetImportFields(const workbook::SheetTable& sheet, std::size_t row, data::DataSet& lines, const DocumentTraits& traits)
{
    const auto cell = [&](const char* caption) { return sheet.value(row, QString::fromUtf8(caption)); };
    // Null when either the sheet lacks the caption or the line lacks the field; both writers below
    // then do nothing.
    const auto target = [&](const char* caption, const char* field) -> data::Field* {
        return hasColumn(sheet, caption) ? lines.findField(QLatin1String(field)) : nullptr;
    };
    // Quantity and price are taken only when they read as numbers; the others must be numbers.
    const auto optionalNumber = [&](const char* caption, const char* field) {
        // A cell that does not read as a number leaves the field with what the goods fill put
        // there.
        if (data::Field* f = target(caption, field))
            if (const std::optional<double> value = numberOf(cell(caption)))
                f->setValue(*value);
    };
    const auto requiredNumber = [&](const char* caption, const char* field) -> bool {
        data::Field* f = target(caption, field);
        // Nothing to write is a success. False is left for one case: a filled cell that is not a
        // number.
        if (!f || cell(caption).isEmpty())
            return true;
        const std::optional<double> value = numberOf(cell(caption));
        if (!value)
            return false;
        f->setValue(*value);
        return true;
    };
    if (traits.stockCount) {
        if (!requiredNumber("盘点数量", "RealQuantity"))
            return notANumber("盘点数量");
        const data::Field* real = lines.findField(QStringLiteral("RealQuantity"));
        const data::Field* book = lines.findField(QStringLiteral("AccountQuantity"));
        // Counted minus book: 8 counted against 10 on the books gives -2. A missing or Null book
        // quantity is taken as 0. This runs even when the count cell was empty, using what
        // RealQuantity holds.
        if (real && lines.findField(QStringLiteral("Quantity")))
            lines.setValue(QStringLiteral("Quantity"), real->value().toDouble() - (book ? book->value().toDouble() : 0.0));
    } else {
        optionalNumber("数量", "Quantity");
        optionalNumber("单价", "Price");
        // Quantity and price are already in the line when the discount or tax rate is refused;
        // nothing is taken back.
        if (!requiredNumber("折扣", "Discount"))
            return notANumber("折扣");
        if (!requiredNumber("税率", "TaxRate"))
            return notANumber("税率");
    }
    if (data::Field* memo = target("备注", "Memo"))
        memo->setValue(cell("备注").toString());
    return {};
}

QString AddImportGoods(db::Connection& connection, const TAccountOptions& options, const workbook::SheetTable& sheet,
                       std::size_t row)
{
    const QString goodsNo = NextTableSerial(connection, options, QStringLiteral("JBGoods"), QStringLiteral("GoodsNo"), 6);
    // No insert without a key. ImportLines takes the empty answer as "skip this row", not as an
    // error.
    if (goodsNo.isEmpty())
        return {};
    // Trimmed as ImportLines trims the code it searches by, so a later row with the same code
    // finds the goods created here.
    const auto text = [&](const char* caption) { return sheet.value(row, QString::fromUtf8(caption)).toString().trimmed(); };
    connection.execute(QStringLiteral("INSERT INTO JBGoods (GoodsNo, GoodsCode, GoodsName, BaseUnit, Model, StopFlag, DiscountFlag, "
                                      "CombineFlag, StoreFlag) VALUES (?, ?, ?, ?, ?, 0, 0, 0, 0)"),
                       {goodsNo, text("商品编号"), text("商品名称"), text("基本单位"), text("规格")});
    return goodsNo;
}

QString ImportLines(db::Connection& connection, data::DataSet& lines, const data::DataSet& header, const ImportSheet& sheet,
                    const ImportSteps& steps)
{
    // The old lines go before any row is looked at, so an import that stops early does not bring
    // them back.
    data::DeleteAllRows(lines);
    // `ask` is handed to the question by reference and `add` keeps the last answer. Once the
    // operator answers no and ticks the box, `ask` is false and `add` stays false, so later
    // unknown codes are skipped silently.
    bool ask = true;
    bool add = true;
    QString error;
    for (const std::size_t row : sheet.rows) {
        const QString code = sheet.table.value(row, kGoodsCode).toString().trimmed();
        data::DataSet goods;
        goods.open(connection, QStringLiteral("SELECT * FROM JBGoods WHERE GoodsCode=?"), {code});
        if (goods.isEmpty()) {
            if (ask)
                add = steps.askYesNoRemember(JoinPhrases({Translate("【"), code, Translate("】"), Translate("不存在"), QStringLiteral("."),
                                                          Translate("是否需要自动添加？")}),
                                             ask)
                      != 7;
            if (!add)
                continue;
            // Tested only when goods must be created: a sheet whose codes are all known needs no
            // name column.
            if (!hasColumn(sheet.table, "商品名称")) {
                error = atRow(sheet.table, row, Translate("缺少列") + QStringLiteral("：") + QString::fromUtf8("商品名称"));
                break;
            }
            QString goodsNo;
            try {
                goodsNo = steps.addGoods(row);
            } catch (const db::DbException& failed) {
                // Only a failed creation becomes a row message; a database error from the goods
                // queries leaves the function as an exception.
                error = atRow(sheet.table, row, failed.errorText());
                break;
            }
            if (goodsNo.isEmpty())
                continue;
            // Reads the new goods back, so the line is filled from a full JBGoods record just as
            // for goods found by code.
            goods.open(connection, QStringLiteral("SELECT * FROM JBGoods WHERE GoodsNo=?"), {goodsNo});
            if (goods.isEmpty())
                continue;
        }
        // Appended only once the goods are at hand, so skipped rows leave no empty line behind.
        lines.append();
        // A window's own fillGoods replaces the shared FillGoods entirely.
        if (steps.lineSteps.fillGoods)
            steps.lineSteps.fillGoods(goods, QString());
        else
            FillGoods(lines, header, goods, QString(), steps.lineSteps);
        // After the goods fill, so that the sheet's values override what the goods supplied. On
        // failure the line just appended stays.
        error = steps.setFields(row);
        if (!error.isEmpty()) {
            error = atRow(sheet.table, row, error);
            break;
        }
    }
    // Reached after a break as well, so a stopped import is padded like a finished one.
    data::AppendBlankRows(lines, 30);
    return error;
}

} // namespace lumora::documents
