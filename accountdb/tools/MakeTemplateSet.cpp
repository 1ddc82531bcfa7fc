#include <QCoreApplication>

#include <cstdio>

#include "accountdb/AccountDatabase.h"

// Writes the empty account set (schema and seed rows) shipped as Data/Vesk.dat.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: %s <output file>\n", argv[0]);
        return 2;
    }
    QString error;
    if (!lumora::accountdb::BuildEmptyAccountSet(args.at(1), &error)) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(args.at(1)), qPrintable(error));
        return 1;
    }
    return 0;
}
