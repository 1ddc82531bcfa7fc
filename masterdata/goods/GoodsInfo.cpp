/*
 * Runs the goods list window and the two database jobs behind it, importing auxiliary barcodes
 * from a workbook and deleting a goods item. The window's handlers ask the user, call the job and
 * turn its result or exception into a message; the jobs show no window and write inside one
 * transaction. After a change is committed the window announces the table concerned, and a
 * deletion also reopens the list. The barcode export writes the same three column names the import
 * looks for, so an exported sheet can be read back in.
 */
#include "masterdata/goods/GoodsInfo.h"

#include <QFileInfo>
#include <QToolBar>

#include <cmath>

#include "framework/export/ExportToExcel.h"
#include "framework/export/GridExportSource.h"
#include "framework/messagebox/MessageBox.h"
#include "framework/metadata/ModuleMetadata.h"
#include "framework/rights/Rights.h"
#include "framework/translation/Translate.h"
#include "masterdata/bases/ListDeclarations.h"
#include "platform/db/DbError.h"
#include "platform/grid/DataSetModel.h"
#include "platform/workbook/WorkbookReader.h"

namespace lumora::masterdata {

namespace {

// The base constructor receives this reference, so a missing declaration ends the construction
// with an exception instead of a half-built window.
const ListDeclaration& goodsList()
{
    const ListDeclaration* list = FindListDeclaration(QStringLiteral("TfrmGoodsInfo"));
    if (!list)
        throw std::logic_error("the goods list is not declared");
    return *list;
}

// A unit type of the sheet: 0, 1 or 2, written as a whole number or as its text.
std::optional<int> unitType(const workbook::CellValue& cell)
{
    if (cell.isEmpty())
        return std::nullopt;
    // Stays false for text that is not a number; a numeric cell sets it below, since it needs no
    // parsing.
    bool ok = false;
    const double number = cell.type() == workbook::CellValue::Type::Number ? cell.asNumber()
                                                                           : cell.toString().trimmed().toDouble(&ok);
    if (cell.type() == workbook::CellValue::Type::Number)
        ok = true;
    // The text " 2 " gives 2 and "1.0" gives 1, while 1.5, 3, -1 and "box" give no unit. The range
    // is tested before the cast, so the cast to int cannot overflow.
    if (!ok || number != std::floor(number) || number < 0 || number > 2)
        return std::nullopt;
    return static_cast<int>(number);
}

} // namespace

// Each data row ends in exactly one of the four counters, so their sum is the number of rows in
// the sheet. A file that cannot be read or has no worksheet is reported through error, which may
// be null; missing columns are reported in the result instead. Database exceptions pass to the
// caller and leave before the commit.
BarcodeImportResult ImportAuxiliaryBarcodes(db::Connection& connection, const QString& workbookPath, QString* error)
{
    BarcodeImportResult result;
    const workbook::ReadResult read = workbook::readWorkbook(workbookPath);
    if (!read.ok() || read.workbook.worksheetCount() == 0) {
        if (error)
            *error = read.ok() ? Translate("没有可导入的数据") : read.error;
        return result;
    }
    // Only the first worksheet is read.
    const workbook::SheetTable sheet = workbook::sheetTable(read.workbook.worksheet(0));
    // All three columns are tested before returning, so the user sees every missing name at once.
    for (const char* column : {"GoodsCode", "BarCode", "UnitType"}) {
        if (sheet.column(QLatin1String(column)) < 0)
            result.missingColumns << QLatin1String(column);
    }
    if (!result.missingColumns.isEmpty())
        return result;
    db::Transaction transaction(connection);
    for (std::size_t row = 0; row < sheet.rows.size(); ++row) {
        const QString code = sheet.value(row, QStringLiteral("GoodsCode")).toString().trimmed();
        const QString barcode = sheet.value(row, QStringLiteral("BarCode")).toString().trimmed();
        const std::optional<int> unit = unitType(sheet.value(row, QStringLiteral("UnitType")));
        // Bad values are sorted out before any query. An empty goods code is not counted here; it
        // goes to the lookup below like any other code.
        if (barcode.isEmpty() || !unit) {
            ++result.invalid;
            continue;
        }
        const QVariant goodsNo = connection.scalar(QStringLiteral("SELECT GoodsNo FROM JBGoods WHERE GoodsCode = ?"), {code});
        if (!goodsNo.isValid()) {
            ++result.unknownCode;
            continue;
        }
        // Main and auxiliary barcodes share one number space, so both tables are searched. The
        // query also sees the rows inserted earlier in this transaction: if a sheet lists a new
        // barcode twice, the first row counts as added and the second as used, even for the same
        // goods item.
        const QVariant owner = connection.scalar(QStringLiteral("SELECT GoodsNo FROM JBGoods WHERE BarCode = ? "
                                                                "UNION ALL SELECT GoodsNo FROM JBGoodsBarCode WHERE BarCode = ?"),
                                                 {barcode, barcode});
        if (owner.isValid()) {
            ++result.used;
            continue;
        }
        connection.execute(QStringLiteral("INSERT INTO JBGoodsBarCode (GoodsNo, BarCode, UnitType) VALUES (?, ?, ?)"),
                           {goodsNo, barcode, *unit});
        ++result.added;
    }
    transaction.commit();
    return result;
}

void DeleteGoods(db::Connection& connection, const QString& goodsNo)
{
    // The dependent rows go first and the goods row last, because rows still pointing at the goods
    // item would block its deletion. An exception at any step skips the commit.
    db::Transaction transaction(connection);
    connection.execute(QStringLiteral("DELETE FROM JBGoodsCombine WHERE GoodsNo = ?"), {goodsNo});
    connection.execute(QStringLiteral("DELETE FROM JBGoodsBarCode WHERE GoodsNo = ?"), {goodsNo});
    // A missing quantity counts as zero. A row with a quantity left is kept on purpose: it still
    // refers to the goods item and makes the last DELETE fail.
    connection.execute(QStringLiteral("DELETE FROM CKCurrStore WHERE GoodsNo = ? AND COALESCE(Quantity,0) = 0"), {goodsNo});
    connection.execute(QStringLiteral("DELETE FROM JBGoodsPicture WHERE GoodsNo = ?"), {goodsNo});
    connection.execute(QStringLiteral("DELETE FROM JBGoods WHERE GoodsNo = ?"), {goodsNo});
    transaction.commit();
}

TfrmGoodsInfo::TfrmGoodsInfo(const forms::FormContext& context, const ListServices& services, QWidget* parent)
    : TfrmRootBaseInfo(context, goodsList(), services, parent)
{
    ToolButton2 = new QAction(QString::fromUtf8("导入辅助条码"), this);
    ToolButton2->setObjectName(QStringLiteral("ToolButton2"));
    // insertAction places the new action in front of bQuit.
    suitbHead->insertAction(bQuit, ToolButton2);
    connect(ToolButton2, &QAction::triggered, this, &TfrmGoodsInfo::ToolButton2Click);
}

void TfrmGoodsInfo::dtsBaseDataAfterOpen()
{
    TfrmRootBaseInfo::dtsBaseDataAfterOpen();
    const forms::FormOperator& user = context().SessionUser;
    // The mask works on the opened data, so it follows the base handling; a list query without the
    // cost column has nothing to mask.
    if (dtsBaseData.findField(QStringLiteral("CostPrice")))
        ApplyCostPriceMask(connection(), user.sessionUser(), dtsBaseData,
                           QStringLiteral("CostPrice"));
}

// Replaces the delete of the base list, because a goods item has dependent rows to remove with it.
// Nothing is logged, announced or reopened unless DeleteGoods returns normally.
void TfrmGoodsInfo::bDeleteOrderExecute()
{
    if (!dtsBaseData.isActive() || dtsBaseData.isEmpty())
        return;
    const QVariant key = dtsBaseData.value(strBTableKey);
    if (key.isNull())
        return;
    // Rows flagged 1 belong to the system and are refused before the question is asked. A data set
    // without this field skips the test.
    if (const data::Field* flag = dtsBaseData.findField(QStringLiteral("SysFlag")); flag && flag->value().toInt() == 1) {
        ShowError(Translate("系统默认，不能删除"));
        return;
    }
    if (AskYesNo(Translate("确实要删除该资料吗？")) != ui::MessageResultYes)
        return;
    // Kept before the deletion so that the reopened list can return to the same place.
    const int position = dtsBaseData.recNo();
    try {
        DeleteGoods(connection(), key.toString());
    } catch (const std::exception& error) {
        // Every failure gets the same headline. For a foreign key violation that headline already
        // gives the reason, so the detail stays empty; other errors add their own text.
        const auto* dbError = dynamic_cast<const db::DbException*>(&error);
        const bool inUse = dbError && dbError->kind() == db::DbErrorKind::ForeignKeyViolation;
        ShowInfo(Translate("该记录可能已经发生业务关系！不能删除"),
                 inUse ? QString() : (dbError ? dbError->errorText() : QString::fromUtf8(error.what())));
        return;
    }
    WriteUserLog(context().SessionUser.UserNo, Translate("删除") + QLatin1Char(' ') + strModuleCName + key.toString());
    AnnounceChange(strMTableName);
    reopenAtPosition(position);
}

// Exports the grid first through the base class, then offers the auxiliary barcodes as a second
// export.
void TfrmGoodsInfo::bExcelExecute()
{
    TfrmRootBaseInfo::bExcelExecute();
    if (!context().dialogs)
        return;
    // Declared before the model, which keeps a pointer to it, so it is destroyed after the model.
    data::DataSet barcodes;
    try {
        // The LEFT JOIN keeps a barcode whose goods row is not found; it is exported with an empty
        // code.
        barcodes.open(connection(), QStringLiteral("SELECT b.GoodsCode, a.BarCode, a.UnitType FROM JBGoodsBarCode a "
                                                   "LEFT JOIN JBGoods b ON a.GoodsNo = b.GoodsNo ORDER BY b.GoodsCode, a.BarCode"));
    } catch (const db::DbException& error) {
        ShowError(Translate("打开数据") + Translate("失败"), error.errorText());
        return;
    }
    // The headings are the column names the barcode import reads.
    grid::DataSetModel model(&barcodes);
    model.setColumns({metadata::MakeColumn(QStringLiteral("GoodsCode"), QStringLiteral("GoodsCode"), 90),
                      metadata::MakeColumn(QStringLiteral("BarCode"), QStringLiteral("BarCode"), 120),
                      metadata::MakeColumn(QStringLiteral("UnitType"), QStringLiteral("UnitType"), 60)});
    const gridexport::GridExportSource source(model);
    gridexport::ExportDataSetAsk(*context().dialogs, this, source, Translate("辅助条码"));
}

void TfrmGoodsInfo::ToolButton2Click()
{
    if (!context().dialogs)
        return;
    const QString path = context().dialogs->openFileName(this, Translate("导入辅助条码"),
                                                         QStringLiteral("Excel (*.xls *.xlsx)"));
    // The path is empty when the user cancels the file dialog.
    if (path.isEmpty() || !QFileInfo::exists(path))
        return;
    QString error;
    BarcodeImportResult result;
    try {
        result = ImportAuxiliaryBarcodes(connection(), path, &error);
    } catch (const db::DbException& failure) {
        ShowError(Translate("导入失败"), failure.errorText());
        return;
    }
    // The import can fail in three ways, each with its own message: a database exception, a file
    // without usable content, and missing columns. Past these checks the counters describe a
    // finished import.
    if (!error.isEmpty()) {
        ShowError(Translate("导入失败"), error);
        return;
    }
    if (!result.missingColumns.isEmpty()) {
        ShowError(Translate("导入失败"), Translate("缺少列") + QString::fromUtf8("：") + result.missingColumns.join(QStringLiteral(", ")));
        return;
    }
    const QString detail = Translate("新增条码") + QString::fromUtf8("：") + QString::number(result.added) + QLatin1Char('\n')
        + Translate("商品编号不存在") + QString::fromUtf8("：") + QString::number(result.unknownCode) + QLatin1Char('\n')
        + Translate("条码已存在") + QString::fromUtf8("：") + QString::number(result.used) + QLatin1Char('\n')
        + Translate("数据不正确") + QString::fromUtf8("：") + QString::number(result.invalid);
    ShowInfo(result.added > 0 ? Translate("辅助条码导入完毕") : Translate("没有导入新的辅助条码"), detail);
    // An import that added nothing changed no table, so no other window needs to hear of it.
    if (result.added > 0)
        AnnounceChange(QStringLiteral("JBGoodsBarCode"));
}

} // namespace lumora::masterdata
