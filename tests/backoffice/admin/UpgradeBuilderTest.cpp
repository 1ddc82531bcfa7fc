/*
 * Checks the tool with which a developer adds versions to an account set and builds an upgrade
 * pack, with a template set beside it. The plain tests cover the version arithmetic and the check
 * of a typed version. The fixture's cases click through the builder window: versions are edited in
 * the data set, stored in XTUpgrade by a save or at the start of a build, and written to the
 * release folder. Message answers, the folder and the version input are scripted, and must be set
 * before the click that needs them.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTabWidget>

#include <functional>
#include <optional>

#include "accountdb/AccountDatabase.h"
#include "accountdb/UpgradePack.h"
#include "backoffice/admin/UpgradeBuilder.h"
#include "backoffice/admin/UpgradeWindows.h"
#include "framework/translation/SessionLanguage.h"
#include "framework/windows/DialogService.h"
#include "shell/startup/AccountCatalogue.h"
#include "shell/startup/OperatorLogin.h"
#include "shell/upgrade/AccountUpgrade.h"
#include "tests/accountdb/DatabaseShape.h"
#include "tests/framework/forms/FakeServices.h"
#include "tests/shell/startup/StartupFixture.h"
#include "tests/support/VisibleTexts.h"

using namespace lumora;
using namespace lumora::admin;

namespace {

// A version is a number with at least one decimal and at most two: 2 becomes 2.0, while 1.01 keeps
// both. The sum of 3.25 and 0.01 is not exact in binary and must still read 3.26.
TEST(UpgradeBuilderVersions, WrittenWithOneOrTwoDecimals)
{
    const struct {
        double number;
        const char* text;
    } cases[] = {{1.1, "1.1"}, {2, "2.0"}, {3.25, "3.25"}, {1.01, "1.01"}, {10.5, "10.5"}, {3.25 + 0.01, "3.26"}};
    for (const auto& c : cases)
        EXPECT_EQ(VersionText(c.number), QString::fromLatin1(c.text)) << c.number;

    // Versions compare as decimal numbers, not part by part: 3.9 is above 3.15 although 15 is more
    // than 9. Texts that are no number are passed over.
    EXPECT_EQ(HighestVersion({QStringLiteral("3.9"), QStringLiteral("3.15"), QStringLiteral("x"), QString()}), 3.9);
    // Without a readable version there is no highest one, which is told apart from a version 0.
    EXPECT_FALSE(HighestVersion({QStringLiteral("x"), QString()}).has_value());
    // The proposal is the last version plus 0.01, so 1.0 leads to 1.01 and not to 1.1.
    EXPECT_EQ(VersionText(*ProposedVersion(3.25)), QStringLiteral("3.26"));
    EXPECT_EQ(VersionText(*ProposedVersion(1.0)), QStringLiteral("1.01"));
    EXPECT_FALSE(ProposedVersion(std::nullopt).has_value());
}

// The typed text is trimmed first, and the checks go from empty over number and decimals to the
// comparison. Where there is no last version yet, the new one must still be above 0: 0.5 passes
// and 0 does not.
TEST(UpgradeBuilderVersions, NewVersionMustBeANumberAboveTheLast)
{
    const struct {
        const char* typed;
        std::optional<double> last;
        VersionCheck check;
        double version;
    } cases[] = {
        {"", 3.25, VersionCheck::Empty, 0},
        {"  ", 3.25, VersionCheck::Empty, 0},
        {"abc", 3.25, VersionCheck::NotANumber, 0},
        {"3,26", 3.25, VersionCheck::NotANumber, 0},
        {"3.255", 3.25, VersionCheck::TooManyDecimals, 0},
        {"3.25", 3.25, VersionCheck::NotGreater, 0},
        {"3.2", 3.25, VersionCheck::NotGreater, 0},
        {"3.26", 3.25, VersionCheck::Ok, 3.26},
        {" 3.30 ", 3.25, VersionCheck::Ok, 3.3},
        {"4", 3.25, VersionCheck::Ok, 4},
        {"0.5", std::nullopt, VersionCheck::Ok, 0.5},
        {"0", std::nullopt, VersionCheck::NotGreater, 0},
    };
    for (const auto& c : cases) {
        // Starts at 0 because a refused text is expected to leave 0 here; only an accepted one
        // delivers its number.
        double version = 0;
        EXPECT_EQ(CheckNewVersion(QString::fromLatin1(c.typed), c.last, &version), c.check) << c.typed;
        EXPECT_EQ(version, c.version) << c.typed;
    }
}

// The shipped account database with the files of the test folder laid over it, which makes it the
// database of version 1.92. It serves both as the developer's account set and as the source of the
// reference pack.
accountdb::AccountSource secondVersion()
{
    return accountdb::AccountSource::builtIn().overlaid(QStringLiteral(LUMORA_TEST_PACK_DIR));
}

// A file that cannot be opened fails the test but does not end it; the caller then compares with
// an empty text.
QString fileText(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return QString::fromUtf8(file.readAll());
}

// Opens a built pack or template set for reading only, so that looking into the file cannot change
// what a later step uses. The connection is returned even if opening failed; the failure is
// already recorded then.
std::unique_ptr<db::Connection> openFile(const QString& path)
{
    db::ConnectionParams params = db::ConnectionParams::sqliteFile(path);
    params.readOnly = true;
    auto connection = std::make_unique<db::Connection>(params);
    EXPECT_TRUE(connection->open()) << path.toStdString();
    return connection;
}

// The folder dialog answers the folder the case sets, as often as it is asked; the builder asks
// no other dialog.
class FolderDialogs : public windows::DialogService {
public:
    // An empty folder plays the user who cancels the dialog.
    QString folder;
    // Collects the title of each folder question, so a case can also show that none was asked.
    QStringList titles;
    QString folderName(QWidget*, const QString& title) override
    {
        titles << title;
        return folder;
    }
    // The remaining dialogs fail the test when they are asked, and answer as if cancelled so that
    // the code under test can go on.
    QString openFileName(QWidget*, const QString& title, const QString&) override { return unexpected(title); }
    QString saveFileName(QWidget*, const QString& title, const QString&, const QString&, const QString&) override
    {
        return unexpected(title);
    }
    std::optional<QString> inputText(QWidget*, const QString& title, const QString&, const QString&) override
    {
        unexpected(title);
        return std::nullopt;
    }
    std::optional<QColor> chooseColour(QWidget*, const QColor&, const QString& title) override
    {
        unexpected(title);
        return std::nullopt;
    }

private:
    // ADD_FAILURE records the failure without returning, which lets this function deliver the
    // empty answer for its callers.
    QString unexpected(const QString& title)
    {
        ADD_FAILURE() << "unexpected dialog: " << title.toStdString();
        return {};
    }
};

// The version the test folder lays over the shipped account database.
const QString kTestVersion = QStringLiteral("1.92");

// The developer's account set (the case's own database): a new account set of the test version whose
// version row is still missing, so that the builder adds it. Beside it, on the server, the default
// account set of the shipped version that the packs upgrade.

class UpgradeBuilderTest : public test::StartupFixture {
protected:
    void SetUp() override
    {
        test::StartupFixture::SetUp();
        // A skip or a failed assertion in the base leaves only the base's SetUp. Without this
        // check the steps below would run without the server or database they need.
        if (IsSkipped() || HasFatalFailure())
            return;
        openServerWithDemo();
        accountdb::CreateAccountDatabase(conn(), secondVersion());
        // The tables of version 1.92 exist in this account set, but its version row is taken out
        // again, so the builder can add it as the next one.
        conn().execute(QStringLiteral("DELETE FROM XTUpgrade WHERE CurrVersion=?"), {kTestVersion});
        // Read after the deletion, so the list ends with the shipped version. The cases count rows
        // from its size.
        shipped = storedVersions();
        // The ordinary operator behind clerk(). Its row also gives the template set something to
        // carry over from the developer's account set.
        conn().execute(QStringLiteral("INSERT INTO JBUser (UserNo, UserCode, UserName, Password, StopFlag, SystemFlag) "
                                      "VALUES ('002', 'li', ?, '', 0, 0)"),
                       {QString::fromUtf8("李明")});
        // The form context keeps plain pointers to the connection, the services and the dialogs;
        // these have to live as long as the windows opened with it.
        form.connection = &conn();
        form.computerName = QStringLiteral("dev-01");
        form.services = &services;
        form.SessionUser = {QStringLiteral("001"), QStringLiteral("system"), QString::fromUtf8("系统管理员"), true};
        form.AccountOptions.DBName = scratch().name();
        form.AccountOptions.AccountName = QStringLiteral("dev");
        form.dialogs = &dialogs;
        // The release folder lies within the scratch folder of the case and is what the folder
        // dialog answers unless the case changes it.
        release = QDir(scratch().folder()).filePath(QStringLiteral("Release"));
        ASSERT_TRUE(QDir().mkpath(release));
        dialogs.folder = release;
    }

    // A copy of the context with another user, so the administrator's context of the fixture stays
    // unchanged.
    forms::FormContext clerk() const
    {
        forms::FormContext c = form;
        c.SessionUser = {QStringLiteral("002"), QStringLiteral("li"), QString::fromUtf8("李明"), false};
        return c;
    }

    // "新升级" with the version input filled by `fill` (which confirms or cancels it).
    void newVersion(TfrmCreateUpgrade& builder, const std::function<void(TfrmVesionInput&)>& fill)
    {
        // The builder calls this function for the version input, so no window waits for a user. It
        // has to be set before the click, and stays set until the next call replaces it.
        builder.runVersionInput = fill;
        builder.btnNewClick();
    }

    // Adds the test version with its scripts, as a developer types it.
    void addSecondVersion(TfrmCreateUpgrade& builder)
    {
        newVersion(builder, [](TfrmVesionInput& input) {
            input.edtVersion->setText(kTestVersion);
            input.dteDate->setDate(QDate(2027, 6, 1));
            input.btnOkClick();
        });
        // Editing is switched on before the texts are entered, as a user would have to do it: the
        // boxes are read-only until then.
        builder.btnEditClick();
        // The scripts come from the folder that secondVersion() overlays. The packs can therefore
        // be compared row by row.
        const QString scripts = QStringLiteral(LUMORA_TEST_PACK_DIR "/upgrade/1.92/");
        builder.mmoTableSQL->setPlainText(fileText(scripts + QStringLiteral("Table.sql")));
        builder.mmoProceViewSQL->setPlainText(fileText(scripts + QStringLiteral("ProcedureView.sql")));
        builder.mmoDescription->setPlainText(QStringLiteral("Operator notes"));
    }

    // The shipped versions and the test version after them, as "UpgradeID|CurrVersion".
    QStringList withTestVersion() const { return QStringList(shipped) << QStringLiteral("%1|%2").arg(shipped.size() + 1).arg(kTestVersion); }

    // The rows come in the order of UpgradeID, so a list comparison also shows gaps and a wrong
    // sequence.
    QStringList storedVersions()
    {
        return test::QueryRows(conn(), QStringLiteral("SELECT UpgradeID, CurrVersion FROM XTUpgrade ORDER BY UpgradeID"));
    }

    // Logs in with an empty password. The assertion leaves only this helper, so a failed login is
    // recorded and the caller goes on.
    void login(const QString& userName)
    {
        TSessionUser user;
        ASSERT_EQ(shell::CheckOperator(startup->PADOConnetion1(), userName, QString(), &user), shell::LoginCheck::Ok);
        shell::CompleteLogin(startup->PADOConnetion1(), startup->context(), user);
    }

    // Upgrades the account set of that database name with a pack, as the start does; returns the
    // shape of the upgraded account set.
    test::DatabaseShape upgradeWith(const QString& dbName, const QString& pack)
    {
        // The order matters: the account set is opened, the operator logged in and the answer
        // prepared before the upgrade starts. The checks use EXPECT because ASSERT cannot be used
        // in a function that returns a value.
        EXPECT_TRUE(startup->OpenAccountSet(shell::AccountSetRowByDbName(startup->catalogue(), dbName)));
        login(QString::fromUtf8("系统管理员"));
        messages.answerYes();
        EXPECT_EQ(shell::TAccountUpgrade(*startup, pack, {}).UpdateOldAccount(), 2) << messages.titles().join(QLatin1Char('|')).toStdString();
        return test::ShapeOf(startup->PADOConnetion1(), accountdb::UpgradePackTables());
    }

    // Services and dialogs are declared before the form context that points to them, so they are
    // destroyed after it.
    test::FakeServices services;
    FolderDialogs dialogs;
    forms::FormContext form;
    QString release;
    QStringList shipped; // the versions of the shipped account database
    // Holds the session in Chinese for the whole case, since the cases compare Chinese texts. A
    // case that wants English opens a scope of its own on top.
    ScopedSessionLanguage chinese{LanguageChinese};
};

// A version added in the builder and built into a folder: the pack holds exactly what the shipped
// pack of that version holds, upgrades an old account set exactly as the shipped pack does, and the
// template set beside it is the account set of the new version.
TEST_P(UpgradeBuilderTest, PackOfTheBuilderUpgradesAsTheShippedPackDoes)
{
    TfrmCreateUpgrade builder(form);
    builder.show();
    // The window lists the shipped versions and stands on the newest one, which is the version of
    // the program.
    ASSERT_EQ(builder.dtsUpgrade.recordCount(), shipped.size());
    EXPECT_EQ(builder.dtsUpgrade.value(QStringLiteral("CurrVersion")).toString(), accountdb::ProgramVersion());
    EXPECT_TRUE(builder.lblMsg->text().isEmpty());
    EXPECT_FALSE(builder.pgbCreate->isVisible());
    addSecondVersion(builder);

    // The answer is for the one question the build asks. The other message only reports that it is
    // done.
    messages.answerYes();
    builder.btnCreateClick();
    const QString done = QString::fromUtf8("制作升级程序完成");
    EXPECT_EQ(messages.titles(), (QStringList{QString::fromUtf8("制作前必须先将本帐套数据全部重建，是否已经全部清空？"), done}));
    EXPECT_EQ(builder.lblMsg->text(), done);
    EXPECT_EQ(dialogs.titles, QStringList{QString::fromUtf8("选择升级文件的保存目录")});
    EXPECT_TRUE(builder.isVisible()) << "nothing was stopped: the program goes on";
    // The new version was only pending when the build was started, so the build itself has stored
    // it.
    EXPECT_EQ(storedVersions(), withTestVersion());

    const QString built = UpgradePackFile(release);
    // From here on this name means the reference pack's path and hides the fixture's list of
    // versions. That pack is made straight from the source, without the builder.
    const QString shipped = QDir(scratch().folder()).filePath(QStringLiteral("Shipped.dat"));
    QString error;
    ASSERT_TRUE(accountdb::BuildUpgradePack(shipped, secondVersion(), &error)) << error.toStdString();
    {
        // The block closes the opened files again before the packs are used for upgrading below.
        const auto builtPack = openFile(built);
        const auto shippedPack = openFile(shipped);
        for (const QString& table : accountdb::UpgradePackTables())
            EXPECT_EQ(test::RowsOf(*builtPack, table), test::RowsOf(*shippedPack, table)) << table.toStdString();
        const auto templateSet = openFile(TemplateSetFile(release));
        // The template set is a copy of the developer's account set: it has the new version and
        // the same operators, li included.
        EXPECT_EQ(db::GetDatabaseVersion(*templateSet), kTestVersion);
        EXPECT_EQ(test::RowsOf(*templateSet, QStringLiteral("JBUser")), test::RowsOf(conn(), QStringLiteral("JBUser")));
    }

    // An account set can go through the upgrade only once, so the reference pack gets one of its
    // own, created from the installed template Vesk.dat.
    const QString second = name("OldTwo");
    ASSERT_TRUE(shell::CreateAccountSet(startup->catalogue(), QString::fromUtf8("旧帐套"), second,
                                        installed.filePath(QStringLiteral("Vesk.dat")), false, {}, &error))
        << error.toStdString();
    const test::DatabaseShape byBuilder = upgradeWith(config.demoDatabaseName, built);
    const test::DatabaseShape byShipped = upgradeWith(second, shipped);
    // Equal shapes alone would also result if neither pack had changed anything. The table and the
    // view of version 1.92 show that the upgrade took place.
    test::ExpectSameShape(byBuilder, byShipped);
    EXPECT_TRUE(byBuilder.columns.contains(QStringLiteral("jboperatornote")));
    EXPECT_TRUE(byBuilder.views.contains(QStringLiteral("v_operatornote")));
}

// The versions are edited in a batch: the input refuses what cannot be a next version, a second
// new version before saving follows the first, "删除" asks, "保存" stores, and "退出" leaves
// unsaved rows behind.
TEST_P(UpgradeBuilderTest, VersionsAreEditedInABatch)
{
    // Held by pointer because the window is destroyed in the middle of the case, to see what
    // leaving without a save does.
    auto builder = std::make_unique<TfrmCreateUpgrade>(form);
    builder->show();
    EXPECT_TRUE(builder->mmoTableSQL->isReadOnly());
    const QString newest = accountdb::ProgramVersion();
    // Formed the same way as the proposal, so the case need not be changed when the program's
    // version rises.
    const QString suggested = QString::number(newest.toDouble() + 0.01, 'f', 2);
    const struct {
        QString typed;
        const char* refusal;
    } refused[] = {
        {QString(), "【版本号】不能为空！"},
        {QStringLiteral("1.x"), "【版本号】必须是数字！"},
        {QStringLiteral("1.005"), "版本号最多只能用2位小数表示！"},
        {newest, "本次版本号必须大于上一次版本号！"},
        {QStringLiteral("0.9"), "本次版本号必须大于上一次版本号！"},
    };
    // A refusal keeps the input unconfirmed (blnSave stays false) and adds no row. Each round
    // starts with the same last version and the same proposal, which shows that nothing of the
    // refused text was kept.
    for (const auto& r : refused) {
        messages.clear();
        newVersion(*builder, [&](TfrmVesionInput& input) {
            EXPECT_EQ(input.edtLastVersion->text(), newest);
            EXPECT_EQ(input.edtVersion->text(), suggested);
            EXPECT_EQ(input.dteDate->date(), QDate::currentDate());
            input.edtVersion->setText(r.typed);
            input.btnOkClick();
            EXPECT_FALSE(input.blnSave);
        });
        EXPECT_EQ(messages.titles(), QStringList{QString::fromUtf8(r.refusal)}) << r.typed.toStdString();
        EXPECT_EQ(builder->dtsUpgrade.recordCount(), shipped.size()) << r.typed.toStdString();
    }

    addSecondVersion(*builder);
    EXPECT_FALSE(builder->mmoTableSQL->isReadOnly());
    // The input counts from the rows in the window and not from the table: after the unsaved 1.92
    // it proposes 1.93.
    newVersion(*builder, [](TfrmVesionInput& input) {
        EXPECT_EQ(input.edtLastVersion->text(), kTestVersion) << "the unsaved version counts";
        EXPECT_EQ(input.edtVersion->text(), QString::number(kTestVersion.toDouble() + 0.01, 'f', 2));
        input.btnOkClick();
    });
    ASSERT_EQ(builder->dtsUpgrade.recordCount(), shipped.size() + 2);
    // The window stands on the row just added, and its UpgradeID continues the sequence: two more
    // than the number of shipped versions.
    EXPECT_EQ(builder->dtsUpgrade.value(QStringLiteral("UpgradeID")).toInt(), shipped.size() + 2);
    // The version carries a date only, so its time is midnight.
    EXPECT_EQ(builder->dtsUpgrade.value(QStringLiteral("UpgradeDate")).toDateTime(), QDateTime(QDate::currentDate(), QTime(0, 0)));

    messages.clear();
    // The first click is declined and the second confirmed. The question therefore appears twice,
    // while only one row goes: the current 1.93.
    messages.answerNo();
    builder->btnDeleteClick();
    EXPECT_EQ(builder->dtsUpgrade.recordCount(), shipped.size() + 2);
    messages.answerYes();
    builder->btnDeleteClick();
    EXPECT_EQ(messages.titles(), (QStringList(2, QString::fromUtf8("确认要删除该次升级版本吗？"))));
    EXPECT_EQ(builder->dtsUpgrade.recordCount(), shipped.size() + 1);
    EXPECT_EQ(storedVersions(), shipped) << "nothing is stored before the save";

    messages.clear();
    builder->btnSaveClick();
    EXPECT_EQ(messages.titles(), QStringList{QString::fromUtf8("保存成功")});
    EXPECT_TRUE(builder->mmoTableSQL->isReadOnly());
    // The save stores 1.92 alone; the deleted 1.93 was in the window only and leaves no trace.
    EXPECT_EQ(storedVersions(), withTestVersion());
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT Description FROM XTUpgrade WHERE UpgradeID=?"), {shipped.size() + 1}).toString(), QStringLiteral("Operator notes"));

    newVersion(*builder, [](TfrmVesionInput& input) { input.btnOkClick(); });
    EXPECT_EQ(builder->dtsUpgrade.recordCount(), shipped.size() + 2);
    // Leaves with an added version still pending, then destroys the window, so a save made on
    // closing or in the destructor would show as well.
    builder->btnExit->click();
    builder.reset();
    EXPECT_EQ(storedVersions(), withTestVersion()) << "left without saving";

    // The next window opens on the newest version.
    TfrmCreateUpgrade again(form);
    // A new window reads the table again, so the text of the description has been through the
    // database.
    again.show();
    EXPECT_EQ(again.dtsUpgrade.value(QStringLiteral("CurrVersion")).toString(), kTestVersion);
    EXPECT_EQ(again.mmoDescription->toPlainText(), QStringLiteral("Operator notes"));
}

// Each stage of the build that fails says so in the status line and a message, and what follows
// does not run; a declined question or no folder writes nothing. The pending versions are stored
// first in every case.
TEST_P(UpgradeBuilderTest, BuildStopsAtTheStageThatFails)
{
    const QString question = QString::fromUtf8("制作前必须先将本帐套数据全部重建，是否已经全部清空？");
    struct Case {
        const char* name;
        std::function<void()> arrange;
        bool answer;
        QStringList shown;
        QString status;
        bool packWritten;
    };
    // The cases share one database, and the dropped table is not put back. That case has to stay
    // last, since a later one could not export its data either. A directory in the place of the
    // template file makes only the second stage fail, so there the pack is already written.
    const Case cases[] = {
        {"declined", [] {}, false, {question}, QString(), false},
        {"no folder chosen", [this] { dialogs.folder.clear(); }, true, {question}, QString(), false},
        {"template set cannot be written",
         [this] { QDir().mkpath(TemplateSetFile(release)); },
         true,
         {question, QString::fromUtf8("备份数据失败！")},
         QString::fromUtf8("备份帐套数据时失败，制作失败！"),
         true},
        {"a pack table missing",
         [this] { conn().execute(QStringLiteral("DROP TABLE XTSqlFieldE")); },
         true,
         {question, QString::fromUtf8("导出系统数据失败，制作失败！原因：")},
         QString::fromUtf8("导出系统数据失败！"),
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Takes out the version that the previous case stored, so adding it starts from the
        // shipped versions again.
        conn().execute(QStringLiteral("DELETE FROM XTUpgrade WHERE UpgradeID>?"), {shipped.size()});
        // Removes the earlier files and also the directory that one case puts in the place of the
        // template set.
        QDir(release).removeRecursively();
        QDir().mkpath(release);
        // Set anew in each round because one case clears it. The reset comes before the case's own
        // arrangement, which would otherwise be undone.
        dialogs.folder = release;
        // A pack of an earlier build lies in the folder: a failed export leaves it as it was.
        QFile earlier(UpgradePackFile(release));
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier build");
        earlier.close();
        c.arrange();

        TfrmCreateUpgrade builder(form);
        builder.show();
        addSecondVersion(builder);
        messages.clear();
        messages.answer(c.answer ? ui::MessageResultYes : ui::MessageResultNo);
        builder.btnCreateClick();
        EXPECT_EQ(messages.titles(), c.shown);
        EXPECT_EQ(builder.lblMsg->text(), c.status);
        EXPECT_FALSE(builder.pgbCreate->isVisible());
        // The version is stored before the question is asked, so even the declined build has saved
        // it.
        EXPECT_EQ(storedVersions(), withTestVersion());
        // The old content must still be there exactly when no pack was written. Both sides are
        // truth values, so one line covers both outcomes.
        EXPECT_EQ(fileText(UpgradePackFile(release)) == QStringLiteral("earlier build"), !c.packWritten);
        // In the case with the blocked template a directory of that name exists, which is why the
        // check asks for a file.
        EXPECT_FALSE(QFileInfo(TemplateSetFile(release)).isFile());
        // Only the pack may be left, old or new: a failed stage leaves no half-written file beside
        // it.
        EXPECT_EQ(QDir(release).entryList(QDir::Files).size(), 1) << QDir(release).entryList(QDir::Files).join(QLatin1Char(' ')).toStdString();
    }
}

// Versions that cannot be stored are reported ("保存失败！") and the build still goes on with what
// is stored.
TEST_P(UpgradeBuilderTest, BuildGoesOnWhenTheVersionsCannotBeStored)
{
    TfrmCreateUpgrade builder(form);
    builder.show();
    // Adds the row directly, past the version input. Its UpgradeID skips one number, where the
    // input would have continued the sequence.
    builder.dtsUpgrade.append();
    builder.dtsUpgrade.setValue(QStringLiteral("UpgradeID"), shipped.size() + 2);
    builder.dtsUpgrade.setValue(QStringLiteral("CurrVersion"), QStringLiteral("1.3"));
    builder.dtsUpgrade.post();
    messages.answerYes();
    builder.btnCreateClick();
    const QStringList shown = messages.titles();
    // The three messages are the failed save, the question and the completion. The size is
    // asserted because the lines below read by position.
    ASSERT_EQ(shown.size(), 3) << shown.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(shown.at(0), QString::fromUtf8("保存失败！"));
    EXPECT_EQ(shown.at(2), QString::fromUtf8("制作升级程序完成"));
    const auto pack = openFile(UpgradePackFile(release));
    // The pack holds the stored versions and not those in the window: it ends with the program's
    // version and knows nothing of 1.3.
    EXPECT_EQ(test::RowsOf(*pack, QStringLiteral("XTUpgrade")), test::RowsOf(conn(), QStringLiteral("XTUpgrade")));
    EXPECT_EQ(db::GetDatabaseVersion(*pack), accountdb::ProgramVersion());
}

// The builder is the administrators' tool: anyone else is refused when it opens, from the menu or
// from the key of any window.
TEST_P(UpgradeBuilderTest, OnlyAdministratorsBuild)
{
    TfrmCreateUpgrade builder(clerk());
    // The refusal comes while the window is being shown, before the versions are loaded.
    builder.show();
    EXPECT_EQ(messages.titles(), QStringList{QString::fromUtf8("对不起，只有系统管理员有该权限！")});
    // The window is closed through the event loop, so its visibility is checked only after the
    // pending events have run.
    QApplication::processEvents();
    EXPECT_FALSE(builder.isVisible());
    EXPECT_FALSE(builder.dtsUpgrade.isActive());
    // The buttons are called directly, as if the window were still in use. Without loaded versions
    // they neither ask nor report, so the count stays at the one refusal.
    builder.btnCreateClick();
    builder.btnNewClick();
    EXPECT_EQ(messages.count(), 1) << "nothing runs without the versions";
    EXPECT_TRUE(dialogs.titles.isEmpty());
}

// In English the builder, the version input and the build's messages read English.
TEST_P(UpgradeBuilderTest, BuilderSpeaksEnglish)
{
    // Laid over the fixture's Chinese session until the case ends, and set before the window is
    // created, so its captions are made in English.
    ScopedSessionLanguage english(LanguageEnglish);
    // Collects the leftovers with the place they were found at, instead of failing at the first
    // one, so a single run names them together. The name hides the fixture's language scope.
    QStringList chinese;
    const auto collect = [&chinese](const QString& where, const QString& text) {
        if (test::HasChineseWord(text))
            chinese << where + QLatin1Char(':') + text;
    };
    // Goes through title, labels, buttons, tabs and column headings. The search includes nested
    // widgets, so the pages behind the first tab are covered too.
    const auto walk = [&collect](QWidget& window) {
        const QString name = window.objectName();
        collect(name, window.windowTitle());
        for (const QLabel* label : window.findChildren<QLabel*>())
            collect(name, label->text());
        for (const QAbstractButton* b : window.findChildren<QAbstractButton*>())
            collect(name, b->text());
        for (const QTabWidget* tabs : window.findChildren<QTabWidget*>())
            for (int i = 0; i < tabs->count(); ++i)
                collect(name, tabs->tabText(i));
        for (const QAbstractItemView* grid : window.findChildren<QAbstractItemView*>())
            if (grid->model())
                for (int i = 0; i < grid->model()->columnCount(); ++i)
                    collect(name, grid->model()->headerData(i, Qt::Horizontal).toString());
    };

    TfrmCreateUpgrade builder(form);
    builder.show();
    walk(builder);
    // Of the five texts the first four are refused, for being empty, no number, too long in
    // decimals and not greater. The last one, 1.92, is accepted and closes the input.
    newVersion(builder, [&walk](TfrmVesionInput& input) {
        input.show();
        walk(input);
        for (const QString& typed : {QString(), QStringLiteral("x"), QStringLiteral("1.005"), accountdb::ProgramVersion(), kTestVersion}) {
            input.edtVersion->setText(typed);
            input.btnOkClick();
        }
    });
    messages.answerYes();
    builder.btnCreateClick();
    EXPECT_EQ(messages.last().title, QStringLiteral("Build Upgrade Pack Completed"));
    // Makes the second build fail in the export, which brings its error texts into the walk.
    conn().execute(QStringLiteral("DROP TABLE XTSqlFieldE"));
    messages.answerYes();
    builder.btnCreateClick();
    for (const QString& title : messages.titles())
        collect(QStringLiteral("message"), title);
    collect(QStringLiteral("status"), builder.lblMsg->text());
    collect(QStringLiteral("folder"), dialogs.titles.join(QLatin1Char('|')));
    // Eight messages: four refusals of the input, question and completion of the first build,
    // question and failure of the second. The count shows that each of these texts was really
    // produced and checked.
    EXPECT_EQ(messages.count(), 8) << messages.titles().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(chinese.isEmpty()) << chinese.join(QLatin1Char('|')).toStdString();
}

// Runs the fixture's cases once for each backend. The plain version tests above need no database
// and are not multiplied.
LUMORA_INSTANTIATE_BACKENDS(UpgradeBuilderTest);

} // namespace
