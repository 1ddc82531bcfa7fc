#include <QCoreApplication>

#include <cstdio>

#include "masterdata/goods/BarcodeLibrary.h"

// Writes the barcode library shipped in Data (sysgoods.dat) from its tab-separated source.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: %s <products.tsv> <output file>\n", argv[0]);
        return 2;
    }
    QString error;
    if (!lumora::masterdata::WriteBarcodeLibrary(args.at(1), args.at(2), &error)) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(args.at(2)), qPrintable(error));
        return 1;
    }
    return 0;
}
