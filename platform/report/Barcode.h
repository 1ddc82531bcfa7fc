#pragma once

#include <QRectF>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace lumora::report {

// A barcode as dark rectangles in its own units (one module wide), encoded by zint.
struct BarcodePattern {
    double width = 0;
    double height = 0;
    std::vector<QRectF> bars;
    QString humanText; // the text printed under linear codes
    bool twoDimensional = false;
};

// Symbologies by the names templates use: "Code128", "Code39", "EAN13", "EAN8", "UPCA", "QRCode",
// "DataMatrix", "PDF417", "ITF14".
QStringList barcodeSymbologies();
std::optional<BarcodePattern> encodeBarcode(const QString& symbology, const QString& data, QString* error = nullptr);

} // namespace lumora::report
