#include "stock/assembly/Assembly.h"

#include <QStringList>

#include <cmath>

#include "documents/postings/procedures/Procedures.h"
#include "documents/postings/stock/Stock.h"
#include "framework/dbhelpers/DbHelpers.h"
#include "framework/keys/Keys.h"
#include "framework/translation/Translate.h"
#include "platform/core/Currency.h"
#include "platform/dataset/DataSet.h"
#include "platform/db/Connection.h"
#include "platform/db/Posting.h"
#include "stock/assembly/StoredDocument.h"

namespace lumora::stock {

namespace {

QString plainQuantity(double value)
{
    QString text = QString::number(documents::RoundQuantity(value), 'f', documents::kQuantityDecimals);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

QString emptyFieldText(const QString& caption)
{
    return QStringLiteral("【") + Translate(caption) + QStringLiteral("】") + Translate("不能为空") + QStringLiteral("！");
}

documents::Postings postingsOf(const AssemblySide& side)
{
    return [&side](const documents::PostingContext& context, data::DataSet& header, data::DataSet& lines) {
        PostAssembly(side, context, header, lines);
    };
}

} // namespace

QList<ComponentRow> ReadComponents(db::Connection& connection, const QString& productNo)
{
    QList<ComponentRow> rows;
    QSqlQuery query = connection.exec(
        QStringLiteral("SELECT c.CGoodsNo, g.GoodsCode, g.GoodsName, g.BarCode, g.Model, g.BaseUnit, c.Quantity, "
                       "COALESCE(g.CostPrice,0) FROM JBGoodsCombine c JOIN JBGoods g ON g.GoodsNo=c.CGoodsNo "
                       "WHERE c.GoodsNo=? ORDER BY g.GoodsCode, c.CGoodsNo"),
        {productNo});
    while (query.next())
        rows.append({query.value(0).toString(), query.value(1).toString(), query.value(2).toString(), query.value(3).toString(),
                     query.value(4).toString(), query.value(5).toString(), query.value(6).toDouble(), query.value(7).toDouble()});
    return rows;
}

double RescaledQuantity(double lineQuantity, double perUnit, double oldQuantity, double newQuantity)
{
    if (oldQuantity == 0)
        return perUnit * newQuantity;
    return newQuantity * (lineQuantity / oldQuantity);
}

QString QuantityNotPositiveText(const AssemblySide& side)
{
    return QStringLiteral("【") + Translate(side.quantityCaption) + QStringLiteral("】") + Translate("必须大于0") + QStringLiteral("！");
}

ProductStockRefused::ProductStockRefused(const QString& goodsName, double currentStock)
    : documents::DocumentRefused(Translate("系统在检查库存时发生错误！某些商品可能产生负库存") + QStringLiteral("\n\n【") + goodsName
                                 + QStringLiteral("】 ") + Translate("当前库存") + QStringLiteral(":") + plainQuantity(currentStock)
                                 + QStringLiteral("\n\n") + Translate("如果允许负库存，请在帐套参数中设置。"))
{
}

void PostAssembly(const AssemblySide& side, const documents::PostingContext& context, const data::DataSet& header,
                  const data::DataSet& lines)
{
    db::Connection& connection = context.connection;
    connection.requireTransaction();
    const QString product = header.value(QStringLiteral("GoodsNo")).toString();
    const double quantity = documents::RoundQuantity(header.value(QStringLiteral("Quantity")).toDouble());
    const double price = header.value(QStringLiteral("CKPrice")).toDouble();
    if (product.isEmpty())
        throw documents::DocumentRefused(emptyFieldText(side.productCaption));

    // Every goods of the document is locked once, in the global order, before anything is posted.
    QStringList goods{product};
    const int goodsColumn = lines.fieldIndex(QStringLiteral("GoodsNo"));
    for (int row = 0; goodsColumn >= 0 && row < lines.recordCount(); ++row) {
        const QString component = lines.valueAt(row, goodsColumn).toString();
        if (!component.isEmpty())
            goods << component;
    }
    db::LockRowsInOrder(connection, QStringLiteral("JBGoods"), QStringLiteral("GoodsNo"), goods);

    const bool takesBack = context.kind == documents::PostingKind::UnApprove;
    const int productFlag = takesBack ? 1 - side.productInOutFlag : side.productInOutFlag;

    if (side.updatesCost) {
        if (context.kind == documents::PostingKind::Approve) {
            documents::UpdateCostPrice(context, product, 0, quantity, price);
        } else {
            documents::UndoCostStepsArgs undo;
            undo.tableName = context.documentTable;
            undo.orderNo = context.kind == documents::PostingKind::RedCopy ? context.reversedOrderNo : context.orderNo;
            undo.storageCountType = context.storageCountType;
            undo.goodsLocked = true;
            // What the approval brought in is what this step takes out.
            undo.lines << documents::CostLine{QVariant(), product, productFlag == 1 ? quantity : -quantity, price};
            documents::UndoCostSteps(connection, undo);
        }
    }

    double currentStock = 0;
    const int negInFlag = context.minusStorage ? 0 : 1;
    if (documents::InOutCurrStock(context, product, context.storeNo, productFlag, negInFlag, quantity, currentStock) == 1)
        throw ProductStockRefused(LookupFieldValue(connection, QStringLiteral("JBGoods"), QStringLiteral("GoodsNo"),
                                                   QStringLiteral("GoodsName"), product),
                                  currentStock);
    documents::PostStock(context, lines, 1 - productFlag, false);
}

documents::DocumentKind AssemblyDocumentKind(const AssemblySide& side)
{
    documents::DocumentKind kind;
    kind.traits = documents::TraitsOfModule(side.moduleNo);
    kind.headerTable = side.headerTable;
    kind.lineTable = side.lineTable;
    kind.counterKey = side.counterKey;
    kind.redCopy.negatedHeader = {QStringLiteral("Quantity"), QStringLiteral("CKAmount")};
    kind.redCopy.negatedLines = {QStringLiteral("Quantity"), QStringLiteral("CKAmount")};
    return kind;
}

QString SaveAssembly(db::Connection& connection, const TAccountOptions& options, const QString& operatorName,
                     const AssemblySide& side, const AssemblyDocument& document)
{
    if (document.storeNo.isEmpty())
        throw documents::DocumentRefused(emptyFieldText(side.storeCaption));
    if (document.goodsNo.isEmpty())
        throw documents::DocumentRefused(emptyFieldText(side.productCaption));
    if (!(document.quantity > 0))
        throw documents::DocumentRefused(QuantityNotPositiveText(side));
    QList<AssemblyLine> lines = document.lines;
    if (lines.isEmpty())
        for (const ComponentRow& component : ReadComponents(connection, document.goodsNo))
            lines.append({component.goodsNo, component.quantity * document.quantity, component.costPrice});
    if (lines.isEmpty())
        throw documents::DocumentRefused(QStringLiteral("单据明细不能为空！"));

    Currency total;
    QList<Currency> amounts;
    for (const AssemblyLine& line : lines) {
        amounts << Currency::fromDouble(line.quantity * line.ckPrice);
        total = total + amounts.last();
    }
    const QString orderDate = document.orderDate.isEmpty()
                                  ? GetServerTime(connection).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                                  : document.orderDate;
    const QString orderNo = NewOrderNo(connection, options, side.counterKey, 1);
    if (orderNo.isEmpty())
        throw documents::DocumentRefused(Translate("取单号") + Translate("失败") + QStringLiteral("！"));
    const auto nullWhenEmpty = [](const QString& key) { return key.isEmpty() ? QVariant() : QVariant(key); };

    db::Transaction transaction(connection);
    InsertRow(connection, side.headerTable,
              {QStringLiteral("OrderNo"), QStringLiteral("OrderDate"), QStringLiteral("Operator"), QStringLiteral("StoreNo"),
               QStringLiteral("GoodsNo"), QStringLiteral("Quantity"), QStringLiteral("CKPrice"), QStringLiteral("CKAmount"),
               QStringLiteral("DepartmentNo"), QStringLiteral("EmployeeNo"), QStringLiteral("Memo"), QStringLiteral("CheckFlag"),
               QStringLiteral("RedFlag"), QStringLiteral("HasRed")},
              {orderNo, orderDate, operatorName, document.storeNo, document.goodsNo, document.quantity,
               total.toDouble() / document.quantity, total.toDouble(), nullWhenEmpty(document.departmentNo),
               nullWhenEmpty(document.employeeNo), document.memo, 0, 0, 0});
    int serial = 0;
    for (const AssemblyLine& line : lines) {
        InsertRow(connection, side.lineTable,
                  {QStringLiteral("OrderNo"), QStringLiteral("SerialNo"), QStringLiteral("GoodsNo"), QStringLiteral("Quantity"),
                   QStringLiteral("CKPrice"), QStringLiteral("CKAmount")},
                  {orderNo, serial + 1, line.goodsNo, line.quantity, line.ckPrice, amounts[serial].toDouble()});
        ++serial;
    }
    transaction.commit();
    return orderNo;
}

documents::StepResult ApproveAssembly(db::Connection& connection, const TAccountOptions& options, const QString& userName,
                                      const AssemblySide& side, const QString& orderNo)
{
    return RunStoredStep(connection, options, userName, AssemblyDocumentKind(side), orderNo, StoredStep::Approve, postingsOf(side));
}

documents::StepResult UnApproveAssembly(db::Connection& connection, const TAccountOptions& options, const QString& userName,
                                        const AssemblySide& side, const QString& orderNo)
{
    return RunStoredStep(connection, options, userName, AssemblyDocumentKind(side), orderNo, StoredStep::UnApprove,
                         postingsOf(side));
}

documents::StepResult RedAssembly(db::Connection& connection, const TAccountOptions& options, const QString& userName,
                                  const AssemblySide& side, const QString& orderNo)
{
    return RunStoredStep(connection, options, userName, AssemblyDocumentKind(side), orderNo, StoredStep::Red, postingsOf(side));
}

} // namespace lumora::stock
