#include <QCoreApplication>

#include <cstdio>

#include "accountdb/AccountDatabase.h"

// Writes the account sets shipped in Data: the empty one (Vesk.dat, schema and seed rows) and, with
// --demo, the demonstration one (yszt.dat); the rows of the folders named before the output file
// (made at build time) are added to either.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    args.removeFirst();
    const bool demo = !args.isEmpty() && args.first() == QLatin1String("--demo");
    if (demo)
        args.removeFirst();
    if (args.isEmpty()) {
        std::fprintf(stderr, "usage: %s [--demo] [<rows folder>...] <output file>\n", argv[0]);
        return 2;
    }
    const QString output = args.takeLast();
    QString error;
    const bool built = demo ? lumora::accountdb::BuildDemoAccountSet(output, &error, args)
                            : lumora::accountdb::BuildAccountSet(output, args, &error);
    if (!built) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(output), qPrintable(error));
        return 1;
    }
    return 0;
}
