#pragma once

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include "platform/db/Connection.h"
#include "shell/startup/Startup.h"

class QWidget;

namespace lumora::shell {

class TfrmCreateAccount;
class TfrmShowMessage;

// One version row of the upgrade pack.
struct UpgradeVersion {
    QString CurrVersion;
    double number = 0;
    QString TableSQL;
    QString ProceViewSQL;
};

// A version text as a number, whatever the workstation's locale ("3.15" is 3.15); none for a text
// that is no number.
std::optional<double> VersionNumber(const QString& text);
// The pack's version rows above the current version, in ascending numeric order.
QList<UpgradeVersion> NewerVersions(db::Connection& pack, double currentVersion);
// Whether the step from the current to the highest version crosses a major version (the integer
// part grows by one or more): such a step needs a new account set.
bool IsMajorUpgrade(double currentVersion, double highestVersion);

// Replaces the account set's system tables with the pack's rows, adds the pack's print templates
// and renews the defaults of earlier releases the account set still holds unchanged, inside the
// account connection's transaction (one is opened when none is).
void CopySystemTables(db::Connection& pack, db::Connection& account);
// Adds the print templates of the source whose module and name the target lacks: the target keeps
// its own templates.
void CopyReportDefinitions(db::Connection& source, db::Connection& target);
// Puts the source's print template in place of each of the target's of the same module and name
// that is still, byte for byte, a default an earlier release stored (its SHA-256 among
// `earlierDefaults`); a template the operator changed stays.
void RenewDefaultTemplates(db::Connection& source, db::Connection& target, const QSet<QByteArray>& earlierDefaults);
// Copies the data of an account set into a new one made from the release's template: the tables
// the source's XTTables lists (system defaults and XTUpgrade aside) level by level, after emptying
// them and the operator and code tables in the target, then the print templates. One transaction
// on the target.
void CopyAccountData(db::Connection& source, db::Connection& target);

// Runs the dialog in which the operator creates the new account set of a major upgrade.
using CreateAccountRunner = std::function<void(TfrmCreateAccount& dialog)>;

// The upgrade of the account set the operator has just logged in to, against an upgrade pack.
class TAccountUpgrade {
public:
    TAccountUpgrade(TStartup& startup, QString packFile, CreateAccountRunner createAccount, QWidget* owner = nullptr);
    ~TAccountUpgrade();
    TAccountUpgrade(const TAccountUpgrade&) = delete;
    TAccountUpgrade& operator=(const TAccountUpgrade&) = delete;

    // 0 the upgrade failed, 1 nothing was done (no newer version, declined, not an administrator,
    // no readable pack or version), 2 the account data were upgraded; after 0 and 2 the program
    // ends.
    int UpdateOldAccount();

private:
    int minorUpgrade(db::Connection& pack, const QList<UpgradeVersion>& versions);
    int majorUpgrade();
    void runScript(const QString& script, const QString& fileName, const QString& failure);
    void showWait(const QString& text);

    TStartup& m_startup;
    QString m_packFile;
    CreateAccountRunner m_createAccount;
    QWidget* m_owner;
    std::unique_ptr<TfrmShowMessage> m_wait;
};

// The start-up's upgrade step: the installed Upgrade.dat against the chosen account set, the new
// account set of a major upgrade made in the modal account-set dialog.
UpgradeStep AccountUpgradeStep();

} // namespace lumora::shell
