#pragma once

#include <QString>

#include "shell/startup/StartupConfig.h"

namespace lumora::shell {

// The hosted-server lookup: a server name that begins or ends with a configured hosting prefix is
// resolved through the domain's directory document (elements ip, ip2, dbname, sa, password) and
// the directory database's table JBUser (DnsName, IP, DBName, DBPSW). `address` receives the
// server to connect to (the name itself for an ordinary server); `hostedDbName` the database found
// (empty for an ordinary server). `database`, `user` and `password` are replaced for a hosted
// account set. A directory that cannot be read leaves the name as it is.
void ResolveHostedServer(const StartupConfig& config, const QString& name, QString& database, QString& user,
                         QString& password, QString& address, QString& hostedDbName);

} // namespace lumora::shell
