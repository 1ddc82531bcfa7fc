#include <QCoreApplication>

#include <cstdio>

#include "accountdb/AccountDatabase.h"

// Writes the account sets shipped in Data: the empty one (Vesk.dat, schema and seed rows) and, with
// --demo, the demonstration one (yszt.dat).
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const bool demo = args.size() == 3 && args.at(1) == QLatin1String("--demo");
    if (args.size() != 2 && !demo) {
        std::fprintf(stderr, "usage: %s [--demo] <output file>\n", argv[0]);
        return 2;
    }
    const QString output = args.last();
    QString error;
    const bool built = demo ? lumora::accountdb::BuildDemoAccountSet(output, &error)
                            : lumora::accountdb::BuildEmptyAccountSet(output, &error);
    if (!built) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(output), qPrintable(error));
        return 1;
    }
    return 0;
}
