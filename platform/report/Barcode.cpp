/*
 * Turns text into barcode rectangles through zint. The symbology name is looked up in one table,
 * which also supplies the list of names offered to callers; zint then encodes the text and lays it
 * out as vectors, which are copied into a BarcodePattern. Failures give nullopt and, when the
 * caller passed a string for it, a message.
 */
#include "platform/report/Barcode.h"

#include <QCoreApplication>

#include <zint.h>

#include <array>
#include <memory>

namespace lumora::report {

namespace {

struct Symbology {
    const char* name;
    int code;
    bool twoDimensional;
};

// The array size must equal the number of rows, as a spare row would have a null name. EAN13 and
// EAN8 share one zint code, under which zint picks the variant by the number of digits.
constexpr std::array<Symbology, 9> kSymbologies{{
    {"Code128", BARCODE_CODE128, false},
    {"Code39", BARCODE_CODE39, false},
    {"EAN13", BARCODE_EANX, false},
    {"EAN8", BARCODE_EANX, false},
    {"UPCA", BARCODE_UPCA, false},
    {"ITF14", BARCODE_ITF14, false},
    {"QRCode", BARCODE_QRCODE, true},
    {"DataMatrix", BARCODE_DATAMATRIX, true},
    {"PDF417", BARCODE_PDF417, true},
}};

// zint allocates the symbol with its vector data, so it must be released by zint's own function
// and not by delete.
struct SymbolDeleter {
    void operator()(zint_symbol* s) const { ZBarcode_Delete(s); }
};

} // namespace

QStringList barcodeSymbologies()
{
    QStringList names;
    for (const Symbology& s : kSymbologies)
        names << QString::fromLatin1(s.name);
    return names;
}

std::optional<BarcodePattern> encodeBarcode(const QString& symbology, const QString& data, QString* error)
{
    const Symbology* chosen = nullptr;
    for (const Symbology& s : kSymbologies) {
        if (symbology.compare(QLatin1String(s.name), Qt::CaseInsensitive) == 0)
            chosen = &s;
    }
    if (!chosen) {
        if (error)
            *error = QCoreApplication::translate("Report", "未知的条码类型：%1").arg(symbology);
        return std::nullopt;
    }
    if (data.isEmpty()) {
        if (error)
            *error = QCoreApplication::translate("Report", "条码内容为空");
        return std::nullopt;
    }
    std::unique_ptr<zint_symbol, SymbolDeleter> symbol(ZBarcode_Create());
    symbol->symbology = chosen->code;
    symbol->input_mode = UNICODE_MODE;
    symbol->show_hrt = 0;
    symbol->scale = 1;
    // Height 0 leaves the size of a two-dimensional code to zint.
    symbol->height = chosen->twoDimensional ? 0 : 50;
    const QByteArray utf8 = data.toUtf8();
    int rc = ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char*>(utf8.constData()), int(utf8.size()));
    // Codes below ZINT_ERROR are success or warnings, after which the symbol is still usable. The
    // layout needs an encoded symbol, and the test below covers both steps.
    if (rc < ZINT_ERROR)
        rc = ZBarcode_Buffer_Vector(symbol.get(), 0);
    if (rc >= ZINT_ERROR || !symbol->vector) {
        if (error)
            *error = QCoreApplication::translate("Report", "无法生成条码[%1]：%2").arg(data, QString::fromUtf8(symbol->errtxt));
        return std::nullopt;
    }
    BarcodePattern pattern;
    pattern.width = symbol->vector->width;
    pattern.height = symbol->vector->height;
    pattern.twoDimensional = chosen->twoDimensional;
    pattern.humanText = chosen->twoDimensional ? QString() : QString::fromUtf8(reinterpret_cast<const char*>(symbol->text));
    if (pattern.humanText.isEmpty() && !chosen->twoDimensional)
        pattern.humanText = data;
    // The rectangle list belongs to the symbol and goes with it on return, so the bars are copied.
    for (const zint_vector_rect* r = symbol->vector->rectangles; r; r = r->next)
        pattern.bars.emplace_back(r->x, r->y, r->width, r->height);
    return pattern;
}

} // namespace lumora::report
