#pragma once

#include <QSqlRecord>
#include <QString>

namespace lumora {

// The working copy of the chosen account set's catalogue row.
struct TAccountOptions {
    int AccountNo = 0;
    QString AccountName;
    QString DBName;
    QString SqlPath;
    int StorageCountType = 0;
    int GetBillType = 0;
    int OrderNoLength = 0;
    bool MinusStorage = false;
    bool UnderCostSale = false;
    bool PrintPrivew = false;
    bool USeOA = false;
    bool DayAlarm = false;
    bool BirthAlarm = false;
    int AlarmBeforeDay = 0;
    int SGetPriceType = 0;
    int BuyPriceType = 0;
    QString OrgDptNo;
    bool PosFlag = false;
    // Factors of the cost-based default purchase and sales prices (catalogue Null: 1).
    double CPriceX = 1;
    double CPriceY = 1;

    // From a catalogue row (column names matched without regard to case; Null counts as 0/empty).
    static TAccountOptions fromCatalogueRow(const QSqlRecord& row);
};

// The logged-in operator.
struct TSessionUser {
    QString UserNo;
    QString UserCode;
    QString UserName;

    bool isEmpty() const { return UserNo.isEmpty(); }
};

// What the wizard fills at login and every window reads: the chosen account set, the operator and
// the customer visibility condition, with the few texts of the run. The interface language is
// SessionLanguage() of the translation service.
struct LoginContext {
    TAccountOptions AccountOptions;
    TSessionUser SessionUser;
    // " 1=1 " for an administrator, else the condition on JBClient.OperatorRight.
    QString strClientRightFilter;
    QString strServerName;
    QString strHostedDBName;
    QString strConfigIniPath;
    QString strProductCaption;
    bool blnWindowsXP = false;

    bool loggedIn() const { return !SessionUser.isEmpty(); }
};

// Boolean catalogue values are integers; "True"/"False" texts are read too.
bool CatalogueBool(const QVariant& value);

} // namespace lumora
