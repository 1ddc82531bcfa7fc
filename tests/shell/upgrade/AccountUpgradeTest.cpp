#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QLocale>
#include <QMap>
#include <QRegularExpression>
#include <QSqlQuery>

#include "accountdb/AccountDatabase.h"
#include "accountdb/UpgradePack.h"
#include "framework/dbhelpers/DbHelpers.h"
#include "framework/translation/SessionLanguage.h"
#include "framework/translation/Translate.h"
#include "platform/core/Currency.h"
#include "platform/db/DbAdmin.h"
#include "platform/report/ReportTemplate.h"
#include "reports/queries/QueryDeclaration.h"
#include "shell/startup/AccountCatalogue.h"
#include "shell/startup/OperatorLogin.h"
#include "shell/upgrade/AccountUpgrade.h"
#include "shell/wizard/CreateAccount.h"
#include "tests/accountdb/DatabaseShape.h"
#include "tests/shell/startup/StartupFixture.h"
#include "tests/support/DemoSetTest.h"

using namespace lumora;
using namespace lumora::shell;

namespace {

accountdb::AccountSource secondVersion()
{
    return accountdb::AccountSource::builtIn().overlaid(QStringLiteral(LUMORA_TEST_PACK_DIR));
}

// The system tables whose rows an upgraded account set shares with a new one (print templates
// aside: the operator's own stay).
QStringList sharedSystemTables()
{
    QStringList tables = accountdb::UpgradePackTables();
    tables.removeAll(QStringLiteral("XTReport"));
    return tables;
}

const QString kQuestion = QStringLiteral("系统检测到新版本，将升级到新版本。\n 强烈建议您升级前先备份该帐套数据！\n是否需要升级？");

// What versions 1.7 and 1.8 add, by their UpgradeID, children before their parents: a faked older
// account set must not hold them, or their version's script could not create them, and must hold
// those of its own version, which later scripts build on.
struct VersionAdds {
    int upgradeId;
    QStringList views;
    QStringList tables;
};
const VersionAdds kVersionAdds[] = {
    {9, {"V_QTSaleDetail"},
     {"QTAddCardPoint", "QTCashierRight", "QTCashier", "QTSysSet", "QTCardDiscount", "QTADDCardAmount", "QTVoucher", "MB_SysSet",
      "QTSaleORderDetail", "QTSaleORder", "QTOnOverORder", "KHSaleChanceDetail", "KHSaleChance", "KHContact", "KHServer", "KHInterview",
      "KHCompact", "KHStop", "KHContactMan", "KHOPChange", "KHBInterviewType", "KHBChanceLevel", "KHContactKind", "KHContactMeans",
      "FZAffiche", "FZMemory"}},
    {8, {"V_CKStockMove", "V_JXCAllOrder"},
     {"SCMrpDetail", "SCMrp", "SCMrpPlanBala", "SCMrpOrder_Temp", "SCInStoreOrderDetail", "SCInStoreOrder", "SCReturnMaterialDetail",
      "SCReturnMaterial", "SCTakeMaterialDetail", "SCTakeMaterial", "SCManuOrderDetail", "SCManuOrder", "SCMPlan"}},
};

// An account set of the shipped version in use, the administrator logged in, and an upgrade pack of
// version 1.92 (the shipped account database with a test version laid over it).
class AccountUpgradeTest : public test::StartupFixture {
protected:
    void SetUp() override
    {
        test::StartupFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        openServerWithDemo();
        ASSERT_TRUE(startup->OpenAccountSet(AccountSetRowByDbName(startup->catalogue(), config.demoDatabaseName)));
        login(QStringLiteral("系统管理员"));
        packPath = QDir(installed.path()).filePath(QStringLiteral("Upgrade.dat"));
        buildPack(secondVersion());
    }

    db::Connection& account() { return startup->PADOConnetion1(); }

    void buildPack(const accountdb::AccountSource& source)
    {
        QString error;
        ASSERT_TRUE(accountdb::BuildUpgradePack(packPath, source, &error)) << error.toStdString();
    }

    // Adds version rows to the pack.
    void addVersion(int id, const QString& version, const QString& tableSql, const QString& procedureViewSql = {})
    {
        db::Connection pack(db::ConnectionParams::sqliteFile(packPath));
        ASSERT_TRUE(pack.open());
        pack.execute(QStringLiteral("INSERT INTO XTUpgrade (UpgradeID, CurrVersion, UpgradeDate, Description, TableSQL, ProceViewSQL) "
                                    "VALUES (?, ?, ?, ?, ?, ?)"),
                     {id, version, QStringLiteral("2024-09-01 00:00:00"), version, tableSql, procedureViewSql});
    }

    // Makes the account set one of an older version: its version rows after `upgradeId` go, and so
    // does what the later versions added to the schema, so that their scripts meet the schema of a
    // real older set. The stock movements of a set of 1.7 to 1.9 are those of 1.7, and its
    // dismantlings record no cost.
    void rollBackTo(int upgradeId)
    {
        account().execute(QStringLiteral("DELETE FROM XTUpgrade WHERE UpgradeID > ?"), {upgradeId});
        for (const VersionAdds& adds : kVersionAdds) {
            if (adds.upgradeId <= upgradeId)
                continue;
            for (const QString& view : adds.views)
                account().execute(QStringLiteral("DROP VIEW IF EXISTS %1").arg(view));
            for (const QString& table : adds.tables)
                account().execute(QStringLiteral("DROP TABLE %1").arg(table));
            if (adds.upgradeId == 8)
                account().execute(QStringLiteral("ALTER TABLE XSOrderDetail DROP COLUMN PlanFlag"));
        }
        if (upgradeId < 11) {
            // 1.91 records the cost a dismantling's product left at; the view reads it.
            account().execute(QStringLiteral("DROP VIEW IF EXISTS V_CKStockMove"));
            account().execute(QStringLiteral("ALTER TABLE CKDepart DROP COLUMN OutCostAmount"));
        }
        if (upgradeId >= 8 && upgradeId < 11)
            createViewOf(QStringLiteral("1.7"), QStringLiteral("V_CKStockMove"));
    }

    // Creates a view as the scripts of a shipped version made it.
    void createViewOf(const QString& version, const QString& view)
    {
        account().execute(QStringLiteral("DROP VIEW IF EXISTS %1").arg(view));
        for (const accountdb::VersionScripts& scripts : accountdb::AccountSource::builtIn().versionScripts()) {
            if (scripts.version != version)
                continue;
            for (const QString& batch : scripts.procedureViewSql.split(QRegularExpression(QStringLiteral("\\n\\s*GO\\s*\\n")))) {
                if (batch.contains(QStringLiteral("CREATE VIEW ") + view + QStringLiteral(" AS")))
                    account().execute(batch.trimmed().chopped(batch.trimmed().endsWith(QLatin1Char(';')) ? 1 : 0));
            }
        }
    }

    void login(const QString& userName)
    {
        TSessionUser user;
        ASSERT_EQ(CheckOperator(account(), userName, QString(), &user), LoginCheck::Ok);
        CompleteLogin(account(), startup->context(), user);
    }

    // An operator who is no administrator, with a right, and two messages, one unread.
    void addUserData()
    {
        account().execute(QStringLiteral("INSERT INTO JBUser (UserNo, UserCode, UserName, Password, SystemFlag) VALUES (?, ?, ?, ?, 0)"),
                          {QStringLiteral("002"), QStringLiteral("clerk"), QStringLiteral("O'Brien 李"), QString()});
        account().execute(QStringLiteral("INSERT INTO XTOPRight (UserNo, ModuleId, RightTypeNo) VALUES (?, ?, ?)"),
                          {QStringLiteral("002"), 1, QStringLiteral("01")});
        for (int flag : {0, 1})
            account().execute(QStringLiteral("INSERT INTO FZOAInfo (SendOperaterID, ReceiveOperaterID, SendSubject, Flag) VALUES (?, ?, ?, ?)"),
                              {QStringLiteral("001"), QStringLiteral("002"), QStringLiteral("message %1").arg(flag), flag});
    }

    int upgrade(CreateAccountRunner createAccount = {})
    {
        TAccountUpgrade step(*startup, packPath, std::move(createAccount));
        return step.UpdateOldAccount();
    }

    QString packPath;
};

TEST(UpgradeVersions, ComparedAsNumbersWhateverTheLocale)
{
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German));
    EXPECT_EQ(VersionNumber(QStringLiteral(" 3.15 ")), 3.15);
    EXPECT_FALSE(VersionNumber(QStringLiteral("3,15")).has_value());
    EXPECT_FALSE(VersionNumber(QString()).has_value());
    QLocale::setDefault(previous);

    struct Case {
        double current;
        double highest;
        bool major;
    };
    for (const Case c : {Case{3.15, 3.20, false}, Case{3.9, 4.0, true}, Case{1.0, 2.5, true}, Case{2.0, 2.99, false}, Case{1.5, 3.0, true}})
        EXPECT_EQ(IsMajorUpgrade(c.current, c.highest), c.major) << c.current << " to " << c.highest;
}

TEST(UpgradeVersions, NewerRowsInAscendingNumericOrder)
{
    db::Connection pack(db::ConnectionParams::sqliteFile(QStringLiteral(":memory:")));
    ASSERT_TRUE(pack.open());
    pack.execute(QStringLiteral("CREATE TABLE XTUpgrade (CurrVersion VARCHAR(20), TableSQL TEXT, ProceViewSQL TEXT)"));
    for (const char* version : {"3.9", "3.15", "3.16", "3.2", "4.0", "3.10", "x"})
        pack.execute(QStringLiteral("INSERT INTO XTUpgrade (CurrVersion, TableSQL) VALUES (?, ?)"),
                     {QString::fromLatin1(version), QStringLiteral("script ") + QString::fromLatin1(version)});
    QStringList order;
    for (const UpgradeVersion& v : NewerVersions(pack, 3.15)) {
        order << v.CurrVersion;
        EXPECT_EQ(v.TableSQL, QStringLiteral("script ") + v.CurrVersion);
    }
    EXPECT_EQ(order, (QStringList{QStringLiteral("3.16"), QStringLiteral("3.2"), QStringLiteral("3.9"), QStringLiteral("4.0")}));
}

// An old account set upgraded in place ends up like a new account set of the pack's version and
// keeps its data; the next start finds nothing to do.
TEST_P(AccountUpgradeTest, MinorVersionEndsLikeANewAccountSetAndKeepsTheData)
{
    addUserData();
    account().execute(QStringLiteral("UPDATE XTSqlData SET DataSql=? WHERE DataNo=?"), {QStringLiteral("SELECT 1"), QStringLiteral("SQLUser")});
    // The operator's own templates: one the release lacks, one with the name of a shipped one.
    for (const auto& [name, content] : {std::pair{"我的格式", "operator mine"}, std::pair{"标准格式", "operator standard"}})
        account().execute(QStringLiteral("INSERT INTO XTReport (ReportName, ModuleNo, Report) VALUES (?, ?, ?)"),
                          {QString::fromUtf8(name), QStringLiteral("frmUserInfo"), QByteArray(content)});
    const QStringList logBefore = test::RowsOf(account(), QStringLiteral("XTUserLog"));

    messages.answerYes();
    EXPECT_EQ(upgrade(), 2);
    EXPECT_EQ(messages.titles(), QStringList{kQuestion});

    accountdb::CreateAccountDatabase(conn(), secondVersion());
    test::ExpectSameShape(test::ShapeOf(account(), sharedSystemTables()), test::ShapeOf(conn(), sharedSystemTables()));

    EXPECT_EQ(account().scalar(QStringLiteral("SELECT UserName FROM JBUser WHERE UserNo='002'")).toString(), QStringLiteral("O'Brien 李"));
    EXPECT_EQ(account().scalar(QStringLiteral("SELECT COUNT(*) FROM XTOPRight WHERE UserNo='002'")).toInt(), 1);
    EXPECT_EQ(test::RowsOf(account(), QStringLiteral("XTUserLog")), logBefore);
    QSqlQuery messagesAfter = account().exec(QStringLiteral("SELECT Flag, Priority FROM FZOAInfo ORDER BY Flag"));
    QList<int> priorities;
    while (messagesAfter.next())
        priorities << messagesAfter.value(1).toInt();
    EXPECT_EQ(priorities, (QList<int>{1, 0})) << "the script's data move ran on the kept rows";
    account().execute(QStringLiteral("INSERT INTO JBOperatorNote (UserNo, Memo) VALUES ('002', 'new table works')"));
    EXPECT_EQ(account().scalar(QStringLiteral("SELECT UserName FROM V_OperatorNote")).toString(), QStringLiteral("O'Brien 李"));

    QStringList templates;
    QSqlQuery reports = account().exec(QStringLiteral("SELECT ReportName, Report FROM XTReport WHERE ModuleNo='frmUserInfo' ORDER BY ReportName"));
    while (reports.next())
        templates << reports.value(0).toString() + QLatin1Char('=') + QString::fromUtf8(reports.value(1).toByteArray());
    templates.sort();
    QStringList expectedTemplates{QStringLiteral("我的格式=operator mine"), QStringLiteral("标准格式=operator standard"),
                                  QStringLiteral("简洁格式=shipped brief")};
    expectedTemplates.sort();
    EXPECT_EQ(templates, expectedTemplates) << "the operator's templates stay, the missing shipped one is added";

    QFile staged(QDir(startup->paths().tempFolder()).filePath(QStringLiteral("Table.txt")));
    ASSERT_TRUE(staged.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(staged.readAll()).contains(QLatin1String("ALTER TABLE FZOAInfo ADD COLUMN Priority")));

    messages.clear();
    EXPECT_EQ(upgrade(), 1);
    EXPECT_EQ(messages.count(), 0);
}

// The release's rows of the system tables reach an account set of the previous version: a 1.4
// account set, whose stock counts showed two columns titled "数量", takes the shipped pack and
// shows them apart.
TEST_P(AccountUpgradeTest, ShippedColumnCaptionsReachAnAccountSetOfThePreviousVersion)
{
    const QString captions = QStringLiteral("SELECT DataNo, SqFieldName, CClientName FROM XTSqlField WHERE DataNo IN "
                                            "('SQLCKCheckeDetail', 'SQLCKSaveCheckDetail', 'SQLSelectCKSaveCheckDetail') "
                                            "AND SqFieldName IN ('UnitQuantity', 'MixUnit', 'Quantity') ORDER BY DataNo, SqFieldName");
    const QStringList shipped = test::QueryRows(account(), captions);
    rollBackTo(5);
    account().execute(QStringLiteral("UPDATE XTSqlField SET SqCFieldName=?, CClientName=? WHERE DataNo IN "
                                     "('SQLCKCheckeDetail', 'SQLCKSaveCheckDetail', 'SQLSelectCKSaveCheckDetail') "
                                     "AND SqFieldName IN ('UnitQuantity', 'MixUnit', 'Quantity')"),
                      {QString::fromUtf8("数量"), QString::fromUtf8("数量")});
    ASSERT_EQ(db::GetDatabaseVersion(account()), QStringLiteral("1.4"));

    buildPack(accountdb::AccountSource::builtIn());
    messages.answerYes();
    ASSERT_EQ(upgrade(), 2) << messages.titles().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(db::GetDatabaseVersion(account()), accountdb::ProgramVersion());
    EXPECT_EQ(test::QueryRows(account(), captions), shipped);
    EXPECT_EQ(account().scalar(QStringLiteral("SELECT CClientName FROM XTSqlField WHERE DataNo='SQLCKCheckeDetail' AND SqFieldName='MixUnit'"))
                  .toString(),
              QString::fromUtf8("数量单位"));
}

// The release's system print templates reach an account set of the previous version: a 1.5
// account set without the default barcode label takes it from the shipped pack, once.
TEST_P(AccountUpgradeTest, ShippedLabelTemplateReachesAnAccountSetOfThePreviousVersion)
{
    const QString label = QStringLiteral("SELECT COUNT(*) FROM XTReport WHERE ModuleNo='frmPrintBarcode' AND IsDefault=1");
    rollBackTo(6);
    account().execute(QStringLiteral("DELETE FROM XTReport WHERE ModuleNo='frmPrintBarcode'"));
    ASSERT_EQ(db::GetDatabaseVersion(account()), QStringLiteral("1.5"));

    buildPack(accountdb::AccountSource::builtIn());
    messages.answerYes();
    ASSERT_EQ(upgrade(), 2) << messages.titles().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(db::GetDatabaseVersion(account()), accountdb::ProgramVersion());
    EXPECT_EQ(account().scalar(label).toInt(), 1);
    EXPECT_TRUE(report::ReportTemplate::fromBytes(
                    account().scalar(QStringLiteral("SELECT Report FROM XTReport WHERE ModuleNo='frmPrintBarcode'")).toByteArray()))
        << "a template the report engine reads";
}

// The windows registered for rights in this release and the right types of the purchasing, sales
// and stock groups reach an account set of the previous version, so that its administrator can
// withhold and grant them.
TEST_P(AccountUpgradeTest, ShippedModulesAndGroupRightsReachAnAccountSetOfThePreviousVersion)
{
    const QString modules = QStringLiteral("SELECT ModuleId, ModuleNo, AutoCode FROM XTModule WHERE ModuleNo IN "
                                           "('frmImportBaseInfo', 'frmOrgan', 'frmSetColumns') ORDER BY ModuleId");
    const QString groupRights = QStringLiteral("SELECT GroupNo, COUNT(*) FROM XTGroupRight WHERE GroupNo IN (4, 5, 6) "
                                               "GROUP BY GroupNo ORDER BY GroupNo");
    const QStringList shippedModules = test::QueryRows(account(), modules);
    const QStringList shippedGroupRights = test::QueryRows(account(), groupRights);
    ASSERT_EQ(shippedModules.size(), 3);
    ASSERT_EQ(shippedGroupRights.size(), 3);
    rollBackTo(6);
    account().execute(QStringLiteral("DELETE FROM XTModule WHERE ModuleNo IN ('frmImportBaseInfo', 'frmOrgan', 'frmSetColumns')"));
    account().execute(QStringLiteral("DELETE FROM XTGroupRight WHERE GroupNo IN (4, 5, 6)"));
    ASSERT_EQ(db::GetDatabaseVersion(account()), QStringLiteral("1.5"));

    buildPack(accountdb::AccountSource::builtIn());
    messages.answerYes();
    ASSERT_EQ(upgrade(), 2) << messages.titles().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(db::GetDatabaseVersion(account()), accountdb::ProgramVersion());
    EXPECT_EQ(test::QueryRows(account(), modules), shippedModules);
    EXPECT_EQ(test::QueryRows(account(), groupRights), shippedGroupRights);
}

// The query windows of the release reach an account set of 1.5, made before them, from the shipped
// upgrade pack: their modules, statements, grid columns and filter fields as a new account set has
// them, and their default print templates in Chinese and English; a template the operator made for
// one of them stays beside those.
TEST_P(AccountUpgradeTest, ShippedQueryWindowsReachAnAccountSetOfAnEarlierVersion)
{
    QStringList forms;
    QStringList statements;
    for (const reports::QueryDeclaration& query : reports::QueryDeclarations()) {
        forms << query.formName;
        statements << query.dataNo;
    }
    ASSERT_FALSE(forms.isEmpty());
    const QString formMarks = QStringList(forms.size(), QStringLiteral("?")).join(QLatin1Char(','));
    const QString dataMarks = QStringList(statements.size(), QStringLiteral("?")).join(QLatin1Char(','));
    const QVariantList formValues(forms.begin(), forms.end());
    const QVariantList dataValues(statements.begin(), statements.end());
    const struct {
        const char* table;
        QString rows;
        const QVariantList& values;
    } metadata[] = {
        {"XTModule", QStringLiteral("SELECT ModuleId, ModuleNo, ModuleName, AutoCode FROM XTModule WHERE ModuleNo IN (%1) ORDER BY ModuleNo")
                         .arg(formMarks),
         formValues},
        {"XTSqlData", QStringLiteral("SELECT DataNo, DataSql FROM XTSqlData WHERE DataNo IN (%1) ORDER BY DataNo").arg(dataMarks), dataValues},
        {"XTSqlField",
         QStringLiteral("SELECT DataNo, SerialNo, SqFieldName, CClientName FROM XTSqlField WHERE DataNo IN (%1) ORDER BY DataNo, SerialNo")
             .arg(dataMarks),
         dataValues},
        {"XTFCondition", QStringLiteral("SELECT * FROM XTFCondition WHERE ModuleNo IN (%1)").arg(formMarks), formValues},
    };
    QList<QStringList> shipped;
    for (const auto& m : metadata) {
        shipped << test::QueryRows(account(), m.rows, m.values);
        shipped.last().sort();
        EXPECT_FALSE(shipped.last().isEmpty()) << m.table;
    }

    rollBackTo(6);
    account().execute(QStringLiteral("DELETE FROM XTModule WHERE ModuleNo IN (%1)").arg(formMarks), formValues);
    account().execute(QStringLiteral("DELETE FROM XTFCondition WHERE ModuleNo IN (%1)").arg(formMarks), formValues);
    account().execute(QStringLiteral("DELETE FROM XTSqlField WHERE DataNo IN (%1)").arg(dataMarks), dataValues);
    account().execute(QStringLiteral("DELETE FROM XTSqlData WHERE DataNo IN (%1)").arg(dataMarks), dataValues);
    account().execute(QStringLiteral("DELETE FROM XTReport WHERE ModuleNo IN (%1)").arg(formMarks), formValues);
    account().execute(QStringLiteral("INSERT INTO XTReport (ReportName, ModuleNo, Report, IsDefault) VALUES (?, ?, ?, 0)"),
                      {QString::fromUtf8("我的汇总"), forms.first(), QByteArray("operator's own")});
    ASSERT_EQ(db::GetDatabaseVersion(account()), QStringLiteral("1.5"));

    ASSERT_TRUE(QFile::copy(test::BuiltDataFile(QStringLiteral("Upgrade.dat")), packPath + QStringLiteral(".shipped")));
    QFile::remove(packPath);
    ASSERT_TRUE(QFile::rename(packPath + QStringLiteral(".shipped"), packPath));
    messages.answerYes();
    ASSERT_EQ(upgrade(), 2) << messages.titles().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(db::GetDatabaseVersion(account()), accountdb::ProgramVersion());
    for (std::size_t i = 0; i < std::size(metadata); ++i) {
        QStringList arrived = test::QueryRows(account(), metadata[i].rows, metadata[i].values);
        arrived.sort();
        EXPECT_EQ(arrived, shipped[i]) << metadata[i].table;
    }

    for (const reports::QueryDeclaration& query : reports::QueryDeclarations()) {
        SCOPED_TRACE(query.className.toStdString());
        QStringList names;
        QSqlQuery templates = account().exec(QStringLiteral("SELECT ReportName, Report FROM XTReport WHERE ModuleNo=? AND IsDefault=1"),
                                             {query.formName});
        while (templates.next()) {
            names << templates.value(0).toString();
            EXPECT_TRUE(report::ReportTemplate::fromBytes(templates.value(1).toByteArray())) << "a template the report engine reads";
        }
        names.sort();
        QStringList expected{TranslatePhrase(query.caption, LanguageChinese), TranslatePhrase(query.caption, LanguageEnglish)};
        expected.sort();
        EXPECT_EQ(names, expected) << "one default template in each language";
    }
    EXPECT_EQ(test::QueryRows(account(), QStringLiteral("SELECT ReportName, IsDefault FROM XTReport WHERE ModuleNo=? AND Report=?"),
                              {forms.first(), QByteArray("operator's own")}),
              QStringList{QString::fromUtf8("我的汇总|0")});
}

// An account set of 1.9 holds the stock loss's default templates as that release stored them,
// which word the cost total from the header, where no mask hides it. The upgrade puts the
// release's template in place of the one still exactly as 1.9 stored it; the one the operator
// changed stays, and so does the operator's copy under a name of its own.
TEST_P(AccountUpgradeTest, EarlierDefaultTemplatesAreRenewedAndChangedOnesKept)
{
    const auto earlier = [](const char* file) {
        QFile stored(QStringLiteral(LUMORA_EARLIER_TEMPLATES_DIR "/") + QLatin1String(file));
        EXPECT_TRUE(stored.open(QIODevice::ReadOnly)) << file;
        return stored.readAll();
    };
    const QByteArray chinese = earlier("frmCKLose-1.9-zh.frf");
    QByteArray english = earlier("frmCKLose-1.9-en.frf");
    ASSERT_TRUE(chinese.contains("ChangeToCh(Header.CKAmount)"));
    ASSERT_TRUE(english.contains("ChangeToEn(Header.CKAmount"));
    english.replace("Approved by: ", "Checked by: ");
    const QString module = QStringLiteral("frmCKLose");
    const QString chineseName = QString::fromUtf8("报损单");
    const QString englishName = TranslatePhrase(chineseName, LanguageEnglish);
    rollBackTo(10);
    ASSERT_EQ(db::GetDatabaseVersion(account()), QStringLiteral("1.9"));
    account().execute(QStringLiteral("DELETE FROM XTReport WHERE ModuleNo=?"), {module});
    const struct {
        QString name;
        QByteArray bytes;
        int isDefault;
    } stored[] = {{chineseName, chinese, 1}, {englishName, english, 0}, {QString::fromUtf8("我的报损单"), chinese, 0}};
    for (const auto& row : stored)
        account().execute(QStringLiteral("INSERT INTO XTReport (ReportName, ModuleNo, Report, IsDefault) VALUES (?, ?, ?, ?)"),
                          {row.name, module, row.bytes, row.isDefault});

    // The pack as it ships, with the templates the build makes.
    QFile::remove(packPath);
    ASSERT_TRUE(QFile::copy(test::BuiltDataFile(QStringLiteral("Upgrade.dat")), packPath));
    messages.answerYes();
    ASSERT_EQ(upgrade(), 2) << messages.titles().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(db::GetDatabaseVersion(account()), accountdb::ProgramVersion());
    db::ConnectionParams packParams = db::ConnectionParams::sqliteFile(packPath);
    packParams.readOnly = true;
    db::Connection pack(packParams);
    ASSERT_TRUE(pack.open());
    const auto bytesOf = [&](db::Connection& connection, const QString& name) {
        return connection.scalar(QStringLiteral("SELECT Report FROM XTReport WHERE ModuleNo=? AND ReportName=?"), {module, name}).toByteArray();
    };
    const QByteArray shipped = bytesOf(pack, chineseName);
    ASSERT_TRUE(shipped.contains("ChangeToCh(Sum(Lines.CKAmount))"));
    EXPECT_EQ(bytesOf(account(), chineseName), shipped) << "the earlier default is renewed";
    EXPECT_EQ(bytesOf(account(), englishName), english) << "the operator's change stays";
    EXPECT_EQ(bytesOf(account(), QString::fromUtf8("我的报损单")), chinese) << "a copy under its own name stays";
    EXPECT_EQ(test::QueryRows(account(), QStringLiteral("SELECT ReportName, IsDefault FROM XTReport WHERE ModuleNo=? ORDER BY ReportNo"), {module}),
              (QStringList{chineseName + QStringLiteral("|1"), englishName + QStringLiteral("|0"), QString::fromUtf8("我的报损单|0")}));
}

// The customer lookups with the columns an operator's row of them fills (no code where the lookup
// has none).
struct CustomerLookup {
    const char* table;
    const char* key;
    const char* code;
    const char* name;
};
const CustomerLookup kCustomerLookups[] = {
    {"KHBSourece", "KHSoureceNo", "KHSoureceCode", "KHSoureceName"},
    {"KHBStatus", "KHStatusNo", "KHStatusCode", "KHStatusNAme"},
    {"KHBClientKind", "ClientKindNo", nullptr, "ClientKindName"},
    {"KHBIndustry", "IndustryNo", nullptr, "IndustryName"},
    {"KHBCreditLevel", "CreditNo", nullptr, "CreaditNAme"},
    {"KHContactMeans", "CMeansNo", nullptr, "CMeansName"},
    {"KHContactKind", "CKindNo", nullptr, "CKindNAme"},
    {"KHBChanceLevel", "ChanceLevelNo", nullptr, "ChanceLeveName"},
    {"KHBInterviewType", "InteviewTypeNo", nullptr, "InteviewTypeName"},
};

// An account set of an earlier version ends with the default rows of the customer lookups that a new
// account set has: a 1.7 set, made before the lookups came with rows, and a 1.8 set upgraded from
// 1.7. An empty lookup takes the defaults; one that holds the operator's own row (its key and name
// those of a default row, and its code where the lookup has one) keeps that row alone.
TEST_P(AccountUpgradeTest, CustomerLookupsOfAnEarlierVersionReceiveTheDefaultRows)
{
    accountdb::CreateAccountDatabase(conn());
    struct Case {
        const char* name;
        std::function<void()> rollBack;
    };
    const Case cases[] = {
        {"1.7", [this] { rollBackTo(8); }},
        {"1.8 upgraded from 1.7",
         [this] {
             rollBackTo(9);
             // The customer records that name the default rows about to go.
             for (const char* table : {"KHContact", "KHSaleChanceDetail", "KHSaleChance", "KHInterview"})
                 account().execute(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
         }},
    };
    buildPack(accountdb::AccountSource::builtIn());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.rollBack();
        QMap<QString, QStringList> expected;
        for (const CustomerLookup& lookup : kCustomerLookups) {
            const QString table = QLatin1String(lookup.table);
            const QString key = QLatin1String(lookup.key);
            if (!db::DbObjectExists(account(), {}, table)) {
                expected[table] = test::RowsOf(conn(), table);
                continue;
            }
            account().execute(QStringLiteral("DELETE FROM %1").arg(table));
            // Every other lookup keeps a list of the operator's own.
            if ((&lookup - kCustomerLookups) % 2 == 0) {
                expected[table] = test::RowsOf(conn(), table);
                continue;
            }
            QStringList columns{key, QLatin1String(lookup.name), QStringLiteral("Memo"), QStringLiteral("SysFlag")};
            QVariantList own{QStringLiteral("1111000001"), QStringLiteral("own name"), QStringLiteral("own"), 1};
            if (lookup.code) {
                columns << QLatin1String(lookup.code);
                own << QStringLiteral("01");
            }
            account().execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                  .arg(table, columns.join(QStringLiteral(", ")), QStringList(own.size(), QStringLiteral("?")).join(QLatin1Char(','))),
                              own);
            expected[table] = test::RowsOf(account(), table);
        }

        messages.clear();
        messages.answerYes();
        ASSERT_EQ(upgrade(), 2) << messages.titles().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(db::GetDatabaseVersion(account()), accountdb::ProgramVersion());
        for (const CustomerLookup& lookup : kCustomerLookups)
            EXPECT_EQ(test::RowsOf(account(), QLatin1String(lookup.table)), expected.value(QLatin1String(lookup.table))) << lookup.table;
    }
}

// The stock movements of an account set of an earlier version take in the value that approved cost
// adjustments moved, once the set is upgraded: a 1.9 set and a 1.7 set, whose scripts of 1.8 and
// 1.9 run first. Their dismantlings take the column that records their product's cost.
TEST_P(AccountUpgradeTest, StockMovementsOfAnEarlierVersionTakeInCostAdjustments)
{
    const QString adjustments = QStringLiteral("SELECT COUNT(*) FROM V_CKStockMove WHERE Type=?");
    const QVariantList type{QString::fromUtf8("成本调价")};
    // An approved adjustment raising the cost of a goods item, and one not approved.
    const QString goodsNo = QStringLiteral("1111009901");
    account().execute(QStringLiteral("INSERT INTO JBGoods (GoodsNo, GoodsCode, GoodsName) VALUES (?, '009901', 'Tea')"), {goodsNo});
    for (const auto& [orderNo, approved] : {std::pair{"TJ-1", 1}, std::pair{"TJ-2", 0}}) {
        account().execute(QStringLiteral("INSERT INTO CKAdjustPc (OrderNo, OrderDate, Amount, CheckFlag) VALUES (?, '2026-11-14 11:00:00', 12.5, ?)"),
                          {QLatin1String(orderNo), approved});
        account().execute(QStringLiteral("INSERT INTO CKAdjustPcDetail (OrderNo, SerialNo, GoodsNo, Quantity, CKOPrice, CkNPrice, Price, Amount) "
                                         "VALUES (?, 1, ?, 5, 10, 12.5, 2.5, 12.5)"),
                          {QLatin1String(orderNo), goodsNo});
    }
    const int approvedLines = 1;
    // An approved dismantling of it, whose product's cost was not recorded then.
    account().execute(QStringLiteral("INSERT INTO CKDepart (OrderNo, OrderDate, GoodsNo, Quantity, CKPrice, CKAmount, CheckFlag) "
                                     "VALUES ('CF-1', '2026-11-15 10:00:00', ?, 2, 8.4, 16.8, 1)"),
                      {goodsNo});
    buildPack(accountdb::AccountSource::builtIn());
    for (const auto& [name, upgradeId] : {std::pair{"1.9", 10}, std::pair{"1.7", 8}}) {
        SCOPED_TRACE(name);
        rollBackTo(upgradeId);
        ASSERT_EQ(account().scalar(adjustments, type).toInt(), 0);
        messages.clear();
        messages.answerYes();
        ASSERT_EQ(upgrade(), 2) << messages.titles().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(db::GetDatabaseVersion(account()), accountdb::ProgramVersion());
        EXPECT_EQ(account().scalar(adjustments, type).toInt(), approvedLines);
        // The dismantling shows its product leaving at the header's amount, as before the upgrade.
        QSqlQuery dismantled = account().exec(QStringLiteral("SELECT m.Amount, d.OutCostAmount FROM CKDepart d JOIN V_CKStockMove m "
                                                             "ON m.OrderNo=d.OrderNo AND m.Type=? WHERE d.OrderNo='CF-1'"),
                                              {QString::fromUtf8("拆分出库")});
        ASSERT_TRUE(dismantled.next());
        EXPECT_EQ(Currency::fromVariant(dismantled.value(0)), Currency::fromDouble(16.8));
        EXPECT_TRUE(dismantled.value(1).isNull());
    }
}

// A version that adds a column to a system table: the upgraded account set holds the shipped values
// of that column too, as a new account set of the release does.
TEST_P(AccountUpgradeTest, ColumnAddedToASystemTableArrivesWithItsValues)
{
    addVersion(13, QStringLiteral("1.93"), QStringLiteral("ALTER TABLE XTModule ADD COLUMN HelpTopic VARCHAR(40)"));
    {
        db::Connection pack(db::ConnectionParams::sqliteFile(packPath));
        ASSERT_TRUE(pack.open());
        pack.exec(QStringLiteral("ALTER TABLE XTModule ADD COLUMN HelpTopic VARCHAR(40)"));
        pack.execute(QStringLiteral("UPDATE XTModule SET HelpTopic=? || CAST(ModuleId AS VARCHAR(20))"), {QStringLiteral("topic-")});
    }
    messages.answerYes();
    ASSERT_EQ(upgrade(), 2) << messages.titles().join(QLatin1Char('|')).toStdString();
    EXPECT_GT(account().scalar(QStringLiteral("SELECT COUNT(*) FROM XTModule")).toInt(), 0);
    EXPECT_EQ(account().scalar(QStringLiteral("SELECT COUNT(*) FROM XTModule WHERE HelpTopic IS NULL OR "
                                              "HelpTopic <> ? || CAST(ModuleId AS VARCHAR(20))"),
                               {QStringLiteral("topic-")})
                  .toInt(),
              0);
}

// Without a newer version, a pack, the operator's yes or an administrator nothing changes and the
// start goes on.
TEST_P(AccountUpgradeTest, NothingChangesWithoutAnAgreedUpgrade)
{
    struct Case {
        const char* name;
        std::function<void()> prepare;
        QStringList shown;
    };
    const Case cases[] = {
        {"no newer version", [this] { buildPack(accountdb::AccountSource::builtIn()); }, {}},
        {"no upgrade pack", [this] { QFile::remove(packPath); }, {}},
        {"declined", [this] { messages.answerNo(); }, {kQuestion}},
        {"not an administrator",
         [this] {
             login(QStringLiteral("O'Brien 李"));
             messages.answerYes();
         },
         {kQuestion, QStringLiteral("对不起，只有系统管理员有该权限！")}},
    };
    addUserData();
    const test::DatabaseShape before = test::ShapeOf(account(), accountdb::UpgradePackTables());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        c.prepare();
        EXPECT_EQ(upgrade(), 1);
        EXPECT_EQ(messages.titles(), c.shown);
        EXPECT_EQ(messages.pendingAnswers(), 0);
        test::ExpectSameShape(test::ShapeOf(account(), accountdb::UpgradePackTables()), before);
        buildPack(secondVersion());
        login(QStringLiteral("系统管理员"));
    }
}

// A script that fails in the third of five versions leaves the account set exactly as it was, and
// the program ends with the message.
TEST_P(AccountUpgradeTest, FailingScriptRollsBackWholeAndEndsTheProgram)
{
    struct Case {
        const char* name;
        QString tableSql;
        QString procedureViewSql;
        QString reason;
    };
    const QString broken = QStringLiteral("UPDATE JBNoSuchTable SET Flag = 1");
    const Case cases[] = {
        {"table script", broken, QString(), QStringLiteral("升级表结构时发生错误！")},
        {"procedure and view script", QStringLiteral("CREATE TABLE JBStep16 (Id INTEGER)"), broken, QStringLiteral("升级存储过程和视图时发生错误！")},
    };
    addUserData();
    const test::DatabaseShape before = test::ShapeOf(account(), QStringList(accountdb::UpgradePackTables()) << QStringLiteral("FZOAInfo")
                                                                                                           << QStringLiteral("JBUser"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        buildPack(secondVersion());
        addVersion(13, QStringLiteral("1.93"), QStringLiteral("CREATE TABLE JBStep15 (Id INTEGER);\nINSERT INTO JBStep15 (Id) VALUES (15)"),
                   QStringLiteral("CREATE VIEW V_Step15 AS SELECT Id FROM JBStep15"));
        addVersion(14, QStringLiteral("1.94"), c.tableSql, c.procedureViewSql);
        addVersion(15, QStringLiteral("1.96"), QStringLiteral("CREATE TABLE JBStep17 (Id INTEGER)"));
        addVersion(16, QStringLiteral("1.98"), QStringLiteral("CREATE TABLE JBStep18 (Id INTEGER)"));

        messages.clear();
        messages.answerYes();
        startup->setWizardRunner([this](TStartup& s, int, bool) {
            EXPECT_TRUE(s.OpenAccountSet(AccountSetRowByDbName(s.catalogue(), config.demoDatabaseName)));
            login(QStringLiteral("系统管理员"));
            return WizardOutcome{true, true};
        });
        startup->setUpgradeStep([this](TStartup& s) { return TAccountUpgrade(s, packPath, {}).UpdateOldAccount(); });
        EXPECT_FALSE(startup->IniMain());

        const QStringList shown = messages.titles();
        ASSERT_EQ(shown.size(), 4) << shown.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(shown.at(0), kQuestion);
        EXPECT_TRUE(shown.at(1).startsWith(QStringLiteral("执行SQL脚本文件错误！出错原因："))) << shown.at(1).toStdString();
        EXPECT_TRUE(shown.at(1).contains(QLatin1String("jbnosuchtable"), Qt::CaseInsensitive)) << shown.at(1).toStdString();
        EXPECT_EQ(shown.at(2), QStringLiteral("系统升级 失败！失败原因：") + c.reason);
        EXPECT_EQ(shown.at(3), QStringLiteral("系统升级失败！请重新登陆！"));
        test::ExpectSameShape(test::ShapeOf(account(), QStringList(accountdb::UpgradePackTables()) << QStringLiteral("FZOAInfo")
                                                                                                  << QStringLiteral("JBUser")),
                              before);
        EXPECT_EQ(db::GetDatabaseVersion(account()), accountdb::ProgramVersion());
    }
}

// A new major version: the data are copied into a new account set made from the release's
// template; the old one stays as it was. Without a new account set, or when the copy fails, the
// upgrade fails and no new account set is left behind.
TEST_P(AccountUpgradeTest, MajorVersionCopiesTheDataIntoANewAccountSet)
{
    QString error;
    ASSERT_TRUE(accountdb::BuildAccountSet(installed.filePath(QStringLiteral("Vesk.dat")), {}, &error, secondVersion())) << error.toStdString();
    addVersion(13, QStringLiteral("2.0"), QString());
    addUserData();
    // FZOAInfo has a column more in the new release: its rows are compared on the old columns.
    const QStringList copiedTables{QStringLiteral("JBUser"), QStringLiteral("JBOrgan"), QStringLiteral("XTOPRight"),
                                   QStringLiteral("XTUserLog")};
    const QString oldMessageColumns =
        QStringLiteral("SELECT OAInfoNo, SendOperaterID, ReceiveOperaterID, SendSubject, Flag FROM FZOAInfo ORDER BY OAInfoNo");
    const QStringList messagesBefore = test::QueryRows(account(), oldMessageColumns);
    const test::DatabaseShape oldBefore = test::ShapeOf(account(), copiedTables);
    const QString majorInfo =
        QStringLiteral("系统为了数据的安全性，要求重建一帐套，并把现帐套数据复制到新帐套中.\n 升级后请使用新帐套！");

    struct Case {
        const char* name;
        bool createAccountSet;
        bool breakCopy;
        int result;
        QString lastMessage;
    };
    const Case cases[] = {
        {"no new account set", false, false, 0, QStringLiteral("未创建升级帐套！")},
        {"copy fails", true, true, 0, QStringLiteral("创建帐套成功！")},
        {"copied", true, false, 2, QStringLiteral("创建帐套成功！")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The old account set lists a table only the new release has: reading it fails mid-copy.
        if (c.breakCopy)
            account().execute(QStringLiteral("INSERT INTO XTTables (TableName, TLevel, TType, SysDefault) VALUES ('JBOperatorNote', 2, 0, 0)"));
        const QString dbName = name(c.breakCopy ? "UpgradeBroken" : "Upgraded");
        const QString accountName = QStringLiteral("升级帐套 ") + QString::fromLatin1(c.name);
        const int accountSets = ListAccountSets(startup->catalogue()).size();
        messages.clear();
        messages.answerYes();
        EXPECT_EQ(upgrade([&](TfrmCreateAccount& dialog) {
                      EXPECT_EQ(dialog.page(), 0);
                      if (!c.createAccountSet)
                          return;
                      dialog.suiedtAccountName->setText(accountName);
                      dialog.suiedtDBName->setText(dbName);
                      messages.answerNo(); // no options page afterwards
                      dialog.suibtNextClick();
                  }),
                  c.result);
        // The failed copy itself says nothing: the program ends with the failure of the upgrade.
        const QStringList shown = messages.titles();
        ASSERT_EQ(shown.size(), 3) << shown.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(shown.mid(0, 2), (QStringList{kQuestion, majorInfo}));
        EXPECT_TRUE(shown.at(2).startsWith(c.lastMessage)) << shown.at(2).toStdString();
        EXPECT_EQ(messages.pendingAnswers(), 0);

        if (c.breakCopy)
            account().execute(QStringLiteral("DELETE FROM XTTables WHERE TableName='JBOperatorNote'"));
        test::ExpectSameShape(test::ShapeOf(account(), copiedTables), oldBefore);
        EXPECT_EQ(db::GetDatabaseVersion(account()), accountdb::ProgramVersion());

        const bool kept = c.result == 2;
        EXPECT_EQ(db::DatabaseExists(startup->catalogue(), dbName), kept);
        EXPECT_EQ(ListAccountSets(startup->catalogue()).size(), accountSets + (kept ? 1 : 0));
        if (!kept)
            continue;
        db::Connection upgraded(db::databaseParams(account().params(), dbName));
        ASSERT_TRUE(upgraded.open());
        for (const QString& table : copiedTables)
            EXPECT_EQ(test::RowsOf(upgraded, table), oldBefore.rows.value(table)) << table.toStdString();
        EXPECT_EQ(test::QueryRows(upgraded, oldMessageColumns), messagesBefore);
        EXPECT_EQ(db::GetDatabaseVersion(upgraded), QStringLiteral("1.92")) << "the new account set is the release's";
    }
}

LUMORA_INSTANTIATE_BACKENDS(AccountUpgradeTest);

} // namespace
