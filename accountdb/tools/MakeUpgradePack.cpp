#include <QCoreApplication>

#include <cstdio>

#include "accountdb/UpgradePack.h"

// Writes the upgrade pack Upgrade.dat of this release from the compiled-in account database.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: %s <output file>\n", argv[0]);
        return 2;
    }
    QString error;
    if (!lumora::accountdb::BuildUpgradePack(args.last(), lumora::accountdb::AccountSource::builtIn(), &error)) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(args.last()), qPrintable(error));
        return 1;
    }
    return 0;
}
