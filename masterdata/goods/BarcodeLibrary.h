#pragma once

#include <QString>

#include <optional>

namespace lumora::masterdata {

// One common product of the barcode library (Data/sysgoods.dat, table xtgoods).
struct BarcodeLibraryItem {
    QString barcode;
    QString goodsName;
    QString model;
    QString unit;
    QString produceArea;
};

// The product of the barcode in the library file, read through a read-only connection of its
// own; none when the file is missing, cannot be read or does not hold the barcode.
std::optional<BarcodeLibraryItem> FindInBarcodeLibrary(const QString& libraryFile, const QString& barcode);

// Writes a library file from a tab-separated text (a heading line, then Barcode, GoodsName, Model,
// Unit, PArea per line); an existing file is replaced. False with the reason in *error.
bool WriteBarcodeLibrary(const QString& tsvFile, const QString& libraryFile, QString* error);

} // namespace lumora::masterdata
