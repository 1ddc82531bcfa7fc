#pragma once

#include <QList>
#include <QString>

#include "platform/dataset/DataSet.h"
#include "platform/db/Connection.h"

namespace lumora::reports {

// The label list of the barcode dialog: goods rows held in memory for the dialog's life, each
// with the number of labels to print (Num) and the running number of its addition (i).
QList<data::FieldDef> LabelListFields();
// Opens the list empty.
void OpenLabelList(data::DataSet& list);

// Appends the goods of the key as one row with Num 1 and the addition number `i`; the same goods
// added again is another row. False when no goods has the key (the list is left as it was).
bool AddGoodsToLabelList(db::Connection& connection, const QString& goodsNo, int i, data::DataSet& list);

// What the label rows are made for: printing gives a goods without barcode its code as barcode
// and orders the labels by barcode; the workbook and the text files keep the barcode as it is, in
// list order.
enum class LabelRowsFor { Print, Workbook };

// One row per label: Num rows per list row (none for a Num below 1), each with Num 1. Replaces the
// rows of `labels` (opened local with the list's fields).
void ExpandLabelRows(const data::DataSet& list, data::DataSet& labels, LabelRowsFor use = LabelRowsFor::Print);

// The number of labels of the list.
int LabelCount(const data::DataSet& list);

// What writing files for an outside program gave: the labels (or records) written, or why nothing was.
struct LabelFilesResult {
    bool ok = false;
    int written = 0;
    QString error;
};

// "导出打印": Style.txt (goods codes), Price.txt (sale prices) and BarCode.txt (barcodes, possibly
// empty) in the folder, one GBK line per label, line n of each belonging to the same label. Each
// file is written under a temporary name and takes its place only when whole, so a failure never
// leaves a half-written file.
LabelFilesResult WriteLabelPrintFiles(const QString& folder, const data::DataSet& list);

// A price as the outside programs read it: plain decimal text ("12.5", "3", "0.29").
QString PlainPriceText(double price);

// Text in the Chinese ANSI code page (GBK) the label and scale programs read.
QByteArray EncodeGbk(const QString& text);

} // namespace lumora::reports
