/*
 * Keeps the goods chosen for barcode labels and turns them into output. Rows are read from the
 * goods table into an in-memory list, each with a label quantity. From there the list is either
 * expanded into one row per label or written as three parallel text files. Both ways, and the
 * label count, read the quantity through the same helper, so they agree on how many labels a row
 * gives.
 */
#include "reports/labels/LabelList.h"

#include <QDir>
#include <QSaveFile>
#include <QStringEncoder>

#include <array>
#include <cmath>
#include <memory>

namespace lumora::reports {

namespace {

// The goods columns the list copies, in the list's order.
const std::array<const char*, 7> kGoodsColumns = {"GoodsCode", "GoodsName", "Model", "BaseUnit", "BRefPrice", "SRefPrice", "BarCode"};

// The text of a list row's field; empty for Null.
QString textAt(const data::DataSet& list, int row, const QString& field)
{
    return list.valueAt(row, list.fieldIndex(field)).toString();
}

int numAt(const data::DataSet& list, int row)
{
    // A negative quantity counts as 0, and so does one that is Null or not a number, because toInt
    // gives 0 for it.
    return std::max(0, list.valueAt(row, list.fieldIndex(QStringLiteral("Num"))).toInt());
}

} // namespace

QList<data::FieldDef> LabelListFields()
{
    return {{QStringLiteral("GoodsCode"), data::FieldType::Text},   {QStringLiteral("GoodsName"), data::FieldType::Text},
            {QStringLiteral("Model"), data::FieldType::Text},       {QStringLiteral("BaseUnit"), data::FieldType::Text},
            {QStringLiteral("BRefPrice"), data::FieldType::Double}, {QStringLiteral("SRefPrice"), data::FieldType::Double},
            {QStringLiteral("BarCode"), data::FieldType::Text},     {QStringLiteral("Num"), data::FieldType::Integer},
            {QStringLiteral("i"), data::FieldType::Integer}};
}

void OpenLabelList(data::DataSet& list)
{
    list.openLocal(LabelListFields());
}

bool AddGoodsToLabelList(db::Connection& connection, const QString& goodsNo, int i, data::DataSet& list)
{
    QStringList columns;
    for (const char* column : kGoodsColumns)
        columns << QString::fromLatin1(column);
    // The column names come from the fixed array and only the key is bound as a parameter. The
    // select order is the array's order, which the copy loop below relies on to match values by
    // index.
    QSqlQuery goods = connection.exec(QStringLiteral("SELECT %1 FROM JBGoods WHERE GoodsNo=?").arg(columns.join(QLatin1Char(','))),
                                      {goodsNo});
    // Checked before the list is touched, so an unknown key adds no blank row.
    if (!goods.next())
        return false;
    list.checkBrowseMode();
    list.append();
    for (int column = 0; column < columns.size(); ++column)
        list.setValue(columns[column], goods.value(column));
    list.setValue(QStringLiteral("Num"), 1);
    list.setValue(QStringLiteral("i"), i);
    list.post();
    return true;
}

void ExpandLabelRows(const data::DataSet& list, data::DataSet& labels, LabelRowsFor use)
{
    labels.openLocal(LabelListFields());
    const data::ControlsDisabled quiet(labels);
    for (int row = 0; row < list.recordCount(); ++row) {
        QString barCode = textAt(list, row, QStringLiteral("BarCode"));
        // A barcode of nothing but spaces counts as missing too.
        if (use == LabelRowsFor::Print && barCode.trimmed().isEmpty())
            barCode = textAt(list, row, QStringLiteral("GoodsCode"));
        // A row with quantity 3 gives three label rows; one with quantity 0 gives none.
        for (int copy = numAt(list, row); copy > 0; --copy) {
            labels.append();
            for (const char* column : kGoodsColumns) {
                const QString name = QString::fromLatin1(column);
                labels.setValue(name, list.valueAt(row, list.fieldIndex(name)));
            }
            // Must follow the column loop, which has just copied the list's own barcode; this puts
            // the goods code in its place where one was substituted.
            labels.setValue(QStringLiteral("BarCode"), barCode);
            labels.setValue(QStringLiteral("Num"), 1);
            labels.setValue(QStringLiteral("i"), list.valueAt(row, list.fieldIndex(QStringLiteral("i"))));
            labels.post();
        }
    }
    // Sorted by the barcode after substitution, so goods without one are ordered by their code.
    if (use == LabelRowsFor::Print && !labels.isEmpty())
        labels.setSort(QStringLiteral("BarCode ASC"));
    labels.first();
}

int LabelCount(const data::DataSet& list)
{
    int count = 0;
    for (int row = 0; row < list.recordCount(); ++row)
        count += numAt(list, row);
    return count;
}

LabelFilesResult WriteLabelPrintFiles(const QString& folder, const data::DataSet& list)
{
    LabelFilesResult result;
    const QDir dir(folder);
    std::array<std::unique_ptr<QSaveFile>, 3> files;
    const std::array<const char*, 3> names = {"Style.txt", "Price.txt", "BarCode.txt"};
    // All three files are opened before anything is written. If one fails, the return destroys the
    // uncommitted QSaveFiles, and the existing files stay as they were.
    for (std::size_t f = 0; f < files.size(); ++f) {
        files[f] = std::make_unique<QSaveFile>(dir.filePath(QString::fromLatin1(names[f])));
        if (!files[f]->open(QIODevice::WriteOnly)) {
            result.error = files[f]->fileName() + QStringLiteral(": ") + files[f]->errorString();
            return result;
        }
    }
    const int price = list.fieldIndex(QStringLiteral("SRefPrice"));
    for (int row = 0; row < list.recordCount(); ++row) {
        const QVariant priceValue = list.valueAt(row, price);
        // Encoded once per list row and repeated for each copy. The order must match the file
        // names above: code, price, barcode. A Null price gives an empty line, which keeps the
        // three files in step.
        const std::array<QByteArray, 3> lines = {EncodeGbk(textAt(list, row, QStringLiteral("GoodsCode")) + QStringLiteral("\r\n")),
                                                 EncodeGbk((priceValue.isNull() ? QString() : PlainPriceText(priceValue.toDouble()))
                                                           + QStringLiteral("\r\n")),
                                                 EncodeGbk(textAt(list, row, QStringLiteral("BarCode")) + QStringLiteral("\r\n"))};
        for (int copy = numAt(list, row); copy > 0; --copy) {
            // The result of write is not needed here: QSaveFile remembers a write error and commit
            // then returns false.
            for (std::size_t f = 0; f < files.size(); ++f)
                files[f]->write(lines[f]);
            ++result.written;
        }
    }
    // A file that could not be written whole keeps its earlier content; so do the ones after it.
    for (const std::unique_ptr<QSaveFile>& file : files) {
        if (!file->commit()) {
            result.error = file->fileName() + QStringLiteral(": ") + file->errorString();
            result.written = 0;
            return result;
        }
    }
    // An empty list also ends here, with three empty files and a written count of 0.
    result.ok = true;
    return result;
}

QString PlainPriceText(double price)
{
    // Prices are kept to 4 decimals; trailing zeros and a bare point are dropped.
    QString text = QString::number(price, 'f', 4);
    // 12.5 becomes "12.5000" and then "12.5"; 100 becomes "100.0000" and stops at "100.", so the
    // zeros before the point survive.
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    // A tiny negative such as -0.00001 rounds to "-0.0000" and is cut down to "-0".
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

QByteArray EncodeGbk(const QString& text)
{
    QStringEncoder encoder("GBK");
    // The exception passes through WriteLabelPrintFiles before any commit, so the files on disk
    // stay unchanged.
    if (!encoder.isValid())
        throw std::runtime_error("the GBK encoding is not available");
    return encoder.encode(text);
}

} // namespace lumora::reports
