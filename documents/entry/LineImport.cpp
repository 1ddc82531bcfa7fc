/*
 * Turns the first worksheet of a workbook into document lines. ReadImportSheet loads the table and
 * picks the usable rows; ImportLines then clears the lines and takes each row through lookup,
 * creation of unknown goods, filling and the sheet's own values. It reaches creation and sheet
 * values through ImportSteps, so a window can put its own versions in place of AddImportGoods and
 * SetImportFields. Check the sheet's error before calling ImportLines, because the existing lines
 * are deleted first.
 */
#include "documents/entry/LineImport.h"

#include <QLocale>

#include "framework/keys/Keys.h"
#include "framework/translation/Translate.h"
#include "platform/dataset/DataSetHelpers.h"
#include "platform/db/DbError.h"

namespace lumora::documents {

namespace {

const QString kGoodsCode = QString::fromUtf8("商品编号");

// A cell as a number: a number cell, or a text that reads as one.
std::optional<double> numberOf(const workbook::CellValue& cell)
{
    if (cell.type() == workbook::CellValue::Type::Number)
        return cell.asNumber();
    bool ok = false;
    // The text " 12.5 " gives 12.5, while an empty text or "12 pcs" gives no value.
    const double value = QLocale::c().toDouble(cell.toString().trimmed(), &ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

bool hasColumn(const workbook::SheetTable& sheet, const char* caption)
{
    return sheet.column(QString::fromUtf8(caption)) >= 0;
}

QString notANumber(const char* caption)
{
    return QStringLiteral("【") + Translate(caption) + QStringLiteral("】") + Translate("不是数字");
}

} // namespace

ImportSheet ReadImportSheet(const QString& path)
{
    ImportSheet sheet;
    const workbook::ReadResult read = workbook::readWorkbook(path);
    if (!read.ok()) {
        sheet.error = read.error;
        return sheet;
    }
    if (read.workbook.worksheetCount() > 0)
        sheet.table = workbook::sheetTable(read.workbook.worksheet(0));
    if (sheet.table.column(kGoodsCode) < 0) {
        sheet.error = QStringLiteral("【") + Translate("商品编号") + QStringLiteral("】") + Translate("不存在");
        return sheet;
    }
    // The list holds indexes into table.rows, so the table must not be reordered afterwards. Rows
    // without a code and the totals row are left out.
    for (std::size_t row = 0; row < sheet.table.rows.size(); ++row) {
        const QString code = sheet.table.value(row, kGoodsCode).toString().trimmed();
        if (!code.isEmpty() && code != QString::fromUtf8("合计"))
            sheet.rows.push_back(row);
    }
    return sheet;
}

// Expects a line already filled: what is not written here keeps its value, such as Quantity 1 or
// Discount 100. An error leaves earlier writes in place, so a bad 税率 cell comes after quantity,
// price and discount are set.
QString SetImportFields(const workbook::SheetTable& sheet, std::size_t row, data::DataSet& lines, const DocumentTraits& traits)
{
    const auto cell = [&](const char* caption) { return sheet.value(row, QString::fromUtf8(caption)); };
    // Null means that the sheet lacks the caption or the lines lack the field; the value is then
    // passed over without a message.
    const auto target = [&](const char* caption, const char* field) -> data::Field* {
        return hasColumn(sheet, caption) ? lines.findField(QLatin1String(field)) : nullptr;
    };
    // Quantity and price are taken only when they read as numbers; the others must be numbers.
    const auto optionalNumber = [&](const char* caption, const char* field) {
        if (data::Field* f = target(caption, field))
            if (const std::optional<double> value = numberOf(cell(caption)))
                f->setValue(*value);
    };
    const auto requiredNumber = [&](const char* caption, const char* field) -> bool {
        data::Field* f = target(caption, field);
        // An empty cell means nothing to import, not a bad number, so it does not stop the import.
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
    } else {
        optionalNumber("数量", "Quantity");
        optionalNumber("单价", "Price");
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
    if (goodsNo.isEmpty())
        return {};
    const auto text = [&](const char* caption) { return sheet.value(row, QString::fromUtf8(caption)).toString().trimmed(); };
    // A sheet without names gives no name at all: the goods' required name refuses the row.
    const QVariant name = hasColumn(sheet, "商品名称") ? QVariant(text("商品名称")) : QVariant(QMetaType::fromType<QString>());
    // A DbException is not caught here; ImportLines turns it into the message that ends the
    // import.
    connection.execute(QStringLiteral("INSERT INTO JBGoods (GoodsNo, GoodsCode, GoodsName, BaseUnit, Model, StopFlag, DiscountFlag, "
                                      "CombineFlag, StoreFlag) VALUES (?, ?, ?, ?, ?, 0, 0, 0, 0)"),
                       {goodsNo, text("商品编号"), name, text("基本单位"), text("规格")});
    return goodsNo;
}

QString ImportLines(db::Connection& connection, data::DataSet& lines, const data::DataSet& header, const ImportSheet& sheet,
                    const ImportSteps& steps)
{
    data::DeleteAllRows(lines);
    // Both outlive the loop pass: once the question step has set ask to false, the last answer in
    // add holds for the remaining unknown codes.
    bool ask = true;
    bool add = true;
    QString error;
    for (const std::size_t row : sheet.rows) {
        const QString code = sheet.table.value(row, kGoodsCode).toString().trimmed();
        data::DataSet goods;
        // The StopFlag is not tested, so a stopped item's code counts as known and no second item
        // is created for it.
        goods.open(connection, QStringLiteral("SELECT * FROM JBGoods WHERE GoodsCode=?"), {code});
        if (goods.isEmpty()) {
            if (ask)
                add = steps.askYesNoRemember(QStringLiteral("【") + code + QStringLiteral("】") + Translate("不存在") + QStringLiteral(".")
                                                 + Translate("是否需要自动添加？"),
                                             ask)
                      != 7;
            if (!add)
                continue;
            QString goodsNo;
            try {
                goodsNo = steps.addGoods(row);
            } catch (const db::DbException& failed) {
                error = failed.errorText();
                break;
            }
            // Without a number only this row is dropped, whereas a database error above ends the
            // import.
            if (goodsNo.isEmpty())
                continue;
            goods.open(connection, QStringLiteral("SELECT * FROM JBGoods WHERE GoodsNo=?"), {goodsNo});
            if (goods.isEmpty())
                continue;
        }
        // A code listed twice gives two lines, where a barcode scan would add to the first.
        lines.append();
        if (steps.lineSteps.fillGoods)
            steps.lineSteps.fillGoods(goods, QString());
        else
            FillGoods(lines, header, goods, QString(), steps.lineSteps);
        // Must follow the filling, whose defaults would otherwise overwrite the sheet's values. On
        // an error the line just appended stays, as do those before it.
        error = steps.setFields(row);
        if (!error.isEmpty())
            break;
    }
    // Runs after a break as well, so a stopped import also ends with blank rows.
    data::AppendBlankRows(lines, 30);
    return error;
}

} // namespace lumora::documents
