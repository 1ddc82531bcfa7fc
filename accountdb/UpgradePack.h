#pragma once

#include <QString>
#include <QStringList>

#include "accountdb/AccountSource.h"
#include "accountdb/Schema.h"
#include "platform/db/Connection.h"

namespace lumora::accountdb {

// The tables of the upgrade pack (Upgrade.dat): the version rows of XTUpgrade with their scripts
// and the release's rows of the system tables that an upgraded account set receives.
const QStringList& UpgradePackTables();

// Writes the upgrade pack of an account database as a SQLite file: the pack tables as `schema`
// declares them, with the columns the database's tables hold beyond it (added by a version's
// scripts), filled with every row of those tables (XTUpgrade with the scripts of each version).
// The file is replaced only when the pack is complete; a database that lacks a pack table leaves
// it as it was. The build writes the shipped pack from its empty account set this way, and the
// upgrade-pack builder from the account set in use.
bool WriteUpgradePack(db::Connection& account, const QString& filePath, QString* errorText = nullptr,
                      const Schema& schema = Schema::account());

// The upgrade pack of a source: a new account database of the source (a scratch file beside the
// pack) written out by WriteUpgradePack.
bool BuildUpgradePack(const QString& filePath, const AccountSource& source = AccountSource::builtIn(),
                      QString* errorText = nullptr);

} // namespace lumora::accountdb
