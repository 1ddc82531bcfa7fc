#pragma once

#include <QString>

namespace lumora::shell {

// One hosting domain of the hosted-server service: names ending or beginning with its prefix are
// looked up in its directory document.
struct HostedDomain {
    QString prefix;        // a domain word followed by a dot
    QString directoryUrl;  // the directory document: a file path or an http(s) address
};

// What the installer or the vendor configures; everything has a working default, and the hosted
// lookup is off while no domain is configured.
struct StartupConfig {
    // The catalogue database of the server.
    QString catalogueName = QStringLiteral("MSDB");
    // The edition this program is; the default account set is named after it.
    int editionCode = 3;
    // The default account set's database, "Pruk" followed by the edition code.
    QString demoDatabaseName = QStringLiteral("Pruk3");
    QString productCaption = QStringLiteral("骁渡中英文版仓库管理软件");
    // Download page of the database server, offered when the server cannot be reached.
    QString serverDownloadUrl = QStringLiteral("https://www.postgresql.org/download/");
    // Online-support page opened from the wizard's server page.
    QString supportUrl;
    HostedDomain firstHosting;
    HostedDomain secondHosting;
    // Password given to a hosted login whose stored password does not match.
    QString hostedDummyPassword = QStringLiteral("xyz");
    // How long the splash stays up after the server answered.
    int splashMilliseconds = 2000;
};

} // namespace lumora::shell
