#include <QCoreApplication>

#include <cstdio>

#include "accountdb/UpgradePack.h"

// Writes the upgrade pack Upgrade.dat of this release from the release's empty account set
// (Data/Vesk.dat), as the upgrade-pack builder writes it from an account set in use.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: %s <account set file> <output file>\n", argv[0]);
        return 2;
    }
    lumora::db::ConnectionParams params = lumora::db::ConnectionParams::sqliteFile(args.at(1));
    params.readOnly = true;
    lumora::db::Connection accountSet(params);
    QString error;
    if (!accountSet.open(&error) || !lumora::accountdb::WriteUpgradePack(accountSet, args.at(2), &error)) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(args.at(2)), qPrintable(error));
        return 1;
    }
    return 0;
}
