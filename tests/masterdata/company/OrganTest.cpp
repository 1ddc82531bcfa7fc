/*
 * Drives the company dialog with simulated typing and clicks and checks where its data ends up. A
 * saved organisation code has to reach three places: JBOrgan in the account set, AccountInfo in
 * the catalogue database, and the session, which is represented here by a callback that fills a
 * string list. The fixture prepares the catalogue and the form's account options before a dialog
 * is opened, because the dialog works on both. A refused or failed save shows itself by a recorded
 * message, a dialog that stays open and old codes in all three places.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "accountdb/AccountDatabase.h"
#include "masterdata/company/Organ.h"
#include "tests/masterdata/MasterDataTest.h"
#include "tests/support/Pictures.h"
#include "tests/support/VisibleTexts.h"

using namespace lumora;
using namespace lumora::masterdata;

namespace {

// Keys the catalogue row and also goes into the form's account options, so the dialog and the row
// agree on the account. The failure test moves the row to number 8 to break that link.
constexpr int kAccountNo = 7;

// The company dialog over an account set and a catalogue of its own (another database, as in the
// program), with the session's change of organisation code recorded.
class OrganTest : public test::MasterDataTest {
protected:
    void SetUp() override
    {
        test::MasterDataTest::SetUp();
        // A skip or fatal failure inside the base set-up returns only from that function, so it
        // has to be tested again before the catalogue is built on top of it.
        if (IsSkipped() || HasFatalFailure())
            return;
        catalogueDb = std::make_unique<test::ScratchDatabase>(backend());
        catalogue = catalogueDb->connect();
        ASSERT_TRUE(catalogue);
        accountdb::EnsureCatalogueTable(*catalogue);
        // The catalogue starts with 1111, the same code as the form's options. The failure test
        // expects that value in JBOrgan as well.
        catalogue->execute(QStringLiteral("INSERT INTO AccountInfo (AccountNo, AccountName, DBName, OrgDptNo) VALUES (?, 'Set', 'set', '1111')"),
                           {kAccountNo});
        form.AccountOptions.AccountNo = kAccountNo;
        form.AccountOptions.OrgDptNo = QStringLiteral("1111");
    }

    // The dialog gets a bare pointer to the catalogue connection, and its callbacks capture the
    // fixture, so it must not outlive the test body. Returning a unique_ptr ties it to a scope
    // there.
    std::unique_ptr<TfrmOrgan> openDialog()
    {
        auto dialog = std::make_unique<TfrmOrgan>(form);
        dialog->catalogue = catalogue.get();
        dialog->setOrgDptNo = [this](const QString& code) { sessionCodes << code; };
        dialog->toggleDevelopmentMenu = [this] { ++toggles; };
        dialog->show();
        return dialog;
    }
    // The code typed key by key, as the operator does it.
    static void typeCode(TfrmOrgan& dialog, const QString& keys)
    {
        // Key events pass through the edit's own input limits, so the text left can be shorter
        // than the keys sent: 1a2b leaves 12. The old code is selected and deleted first, or the
        // new digits would be added to it.
        dialog.suidbOrganCode->setFocus();
        dialog.suidbOrganCode->selectAll();
        QTest::keyClick(dialog.suidbOrganCode, Qt::Key_Backspace);
        QTest::keyClicks(dialog.suidbOrganCode, keys);
    }
    // There is no WHERE clause because the tests treat JBOrgan as holding a single company row.
    QString storedCode() { return conn().scalar(QStringLiteral("SELECT OrganCode FROM JBOrgan")).toString(); }
    QString catalogueCode()
    {
        return catalogue->scalar(QStringLiteral("SELECT OrgDptNo FROM AccountInfo WHERE AccountNo=?"), {kAccountNo}).toString();
    }

    // Declared before the connection because members are destroyed in reverse order: the
    // connection has to close before its scratch database goes.
    std::unique_ptr<test::ScratchDatabase> catalogueDb;
    std::unique_ptr<db::Connection> catalogue;
    // Every call is appended, so a test can tell no change of the session code from one or from
    // several.
    QStringList sessionCodes;
    int toggles = 0;
};

TEST_P(OrganTest, CodesOutsideFourDigitsFrom1000To1999AreRefused)
{
    struct Case {
        const char* typed;
        const char* shown; // what the edit holds after typing
        const char* refusal; // nullptr: accepted
    };
    // The rows share one database and their order matters. The first three are refused while 1111
    // is stored; 12345 is cut to 1234 and saved, so the refusal of 1a2b must leave 1234 in place,
    // not 1111.
    const Case cases[] = {
        {"0999", "0999", "【机构标志】不能以0开头！"},
        {"999", "999", "【机构标志】长度必须是: 4 ！"},
        {"2000", "2000", "【机构标志】不能大于 1999！"},
        {"12345", "1234", nullptr},
        {"1a2b", "12", "【机构标志】长度必须是: 4 ！"},
        {"1000", "1000", nullptr},
        {"1999", "1999", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        messages.clear();
        sessionCodes.clear();
        auto dialog = openDialog();
        ASSERT_FALSE(dialog->suidbOrganCode->isReadOnly());
        typeCode(*dialog, QString::fromLatin1(c.typed));
        EXPECT_EQ(dialog->suidbOrganCode->text(), QString::fromLatin1(c.shown));
        // Read anew for each row, since an accepted code from an earlier row has replaced the
        // starting one.
        const QString before = storedCode();
        dialog->suidbSave->click();
        if (c.refusal) {
            // ASSERT leaves the test here if nothing was recorded, so last() is not asked for a
            // message that does not exist.
            ASSERT_EQ(messages.count(), 1);
            EXPECT_EQ(messages.last().title, QString::fromUtf8(c.refusal));
            EXPECT_TRUE(dialog->isVisible());
            EXPECT_EQ(dialog->suidbOrganCode->selectedText(), QString::fromLatin1(c.shown)) << "the code is selected";
            EXPECT_EQ(storedCode(), before);
            EXPECT_EQ(catalogueCode(), before);
            EXPECT_TRUE(sessionCodes.isEmpty());
        } else {
            EXPECT_FALSE(dialog->isVisible());
            EXPECT_EQ(messages.count(), 0);
            EXPECT_EQ(storedCode(), QString::fromLatin1(c.shown));
            EXPECT_EQ(catalogueCode(), QString::fromLatin1(c.shown));
            // Comparing the whole list also proves that the session was told exactly once.
            EXPECT_EQ(sessionCodes, QStringList{QString::fromLatin1(c.shown)});
        }
    }
    // Text that only a paste could bring is refused too.
    auto dialog = openDialog();
    // Four characters with no leading zero, so neither the length rule nor the zero rule catches
    // this text; the space has to be found by itself. setText clears the modified flag and does
    // not emit editingFinished, so the next two lines imitate a finished edit.
    dialog->suidbOrganCode->setText(QStringLiteral("1 23"));
    dialog->suidbOrganCode->setModified(true);
    Q_EMIT dialog->suidbOrganCode->editingFinished();
    // Cleared after the edit is finished, so the message checked below comes from the save.
    messages.clear();
    dialog->suidbSave->click();
    EXPECT_EQ(messages.last().title, QString::fromUtf8("【机构标志】数据不正确！"));

    // An English screen names the code in square brackets and ends in the English stop.
    ScopedSessionLanguage english(LanguageEnglish);
    // Opened after the language switch, so the dialog is built and refuses the code under the
    // English setting.
    auto englishDialog = openDialog();
    typeCode(*englishDialog, QStringLiteral("0999"));
    messages.clear();
    englishDialog->suidbSave->click();
    EXPECT_EQ(messages.last().title, QStringLiteral("[Organisation Code] cannot start with 0!"));
}

TEST_P(OrganTest, RequiredFieldsAndTheOtherFieldsSaved)
{
    auto dialog = openDialog();
    typeInto(dialog->suidbOrganName, QString());
    // The refused save must leave the dialog usable, because the corrected name is typed into the
    // same one.
    dialog->suidbSave->click();
    EXPECT_EQ(messages.last().title, QString::fromUtf8("【单位名称】不能为空"));
    typeInto(dialog->suidbOrganName, QString::fromUtf8("岚拓贸易"));
    typeInto(dialog->suidbTelephone, QStringLiteral("021-555"));
    dialog->suidbSave->click();
    EXPECT_FALSE(dialog->isVisible());
    // One read checks both columns. In SQL a NULL on either side of || makes the whole result
    // NULL, so a field that was not saved fails the comparison too.
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT OrganName || '/' || Telephone FROM JBOrgan")).toString(),
              QString::fromUtf8("岚拓贸易/021-555"));
}

TEST_P(OrganTest, CodeReadOnlyOnceARowCarriesItAndF2TogglesTheDevelopmentGroup)
{
    EXPECT_FALSE(IsOrganCodeUsed(conn()));
    // The store's key is the organisation code followed by a six-digit serial: 1111 + 000001. Once
    // such a key exists, changing the code would leave it with the old prefix.
    insert(QStringLiteral("JBStore"), QStringLiteral("StoreNo"), QStringLiteral("1111000001"),
           {{QStringLiteral("StoreCode"), QStringLiteral("001")}, {QStringLiteral("StoreName"), QStringLiteral("Main")}});
    EXPECT_TRUE(IsOrganCodeUsed(conn()));
    auto dialog = openDialog();
    EXPECT_TRUE(dialog->suidbOrganCode->isReadOnly());
    EXPECT_FALSE(dialog->suidbOrganName->isReadOnly());
    dialog->activateWindow();
    dialog->suidbOrganName->setFocus();
    // Lets pending activation and focus events arrive before the focus widget is read.
    QApplication::processEvents();
    for (int i = 0; i < 2; ++i) {
        // Looked up on each pass because handling F2 may move the focus. If no widget of the
        // dialog has it, the key goes to the dialog itself.
        QWidget* focused = QApplication::focusWidget();
        QTest::keyClick(focused && dialog->isAncestorOf(focused) ? focused : dialog.get(), Qt::Key_F2);
    }
    EXPECT_EQ(toggles, 2);
    EXPECT_TRUE(dialog->isVisible());
}

// The two databases cannot share a transaction: whichever write fails, neither the company row
// nor the catalogue nor the session keeps the new code.
TEST_P(OrganTest, AFailureOfEitherDatabaseKeepsTheOldCodeEverywhere)
{
    // Expects 1111 literally, so each block below has to begin with that code in both databases
    // and an empty session list.
    const auto expectUnchanged = [&] {
        EXPECT_EQ(messages.last().kind, ui::MessageError);
        EXPECT_EQ(messages.last().title, QString::fromUtf8("保存失败"));
        EXPECT_EQ(storedCode(), QStringLiteral("1111"));
        EXPECT_EQ(catalogueCode(), QStringLiteral("1111"));
        EXPECT_TRUE(sessionCodes.isEmpty());
    };
    {
        SCOPED_TRACE("the catalogue refuses");
        // With the row moved to account 8, a write for account 7 matches nothing and raises no SQL
        // error. The dialog still has to count that as a failed save.
        catalogue->execute(QStringLiteral("UPDATE AccountInfo SET AccountNo=? WHERE AccountNo=?"), {kAccountNo + 1, kAccountNo});
        auto dialog = openDialog();
        typeCode(*dialog, QStringLiteral("1234"));
        dialog->suidbSave->click();
        EXPECT_TRUE(dialog->isVisible());
        // Moved back before the check, because catalogueCode() looks for account 7.
        catalogue->execute(QStringLiteral("UPDATE AccountInfo SET AccountNo=? WHERE AccountNo=?"), {kAccountNo, kAccountNo + 1});
        expectUnchanged();
        // Corrected, the same dialog saves.
        dialog->suidbSave->click();
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(storedCode(), QStringLiteral("1234"));
        EXPECT_EQ(catalogueCode(), QStringLiteral("1234"));
        // The successful save left 1234 in both databases and one entry in the session list; all
        // three are reset for the next block.
        conn().execute(QStringLiteral("UPDATE JBOrgan SET OrganCode='1111'"));
        catalogue->execute(QStringLiteral("UPDATE AccountInfo SET OrgDptNo='1111'"));
        sessionCodes.clear();
    }
    {
        SCOPED_TRACE("the account set's commit fails");
        // A check deferred to the commit refuses every change of the company row.
        if (backend() == db::Backend::Sqlite) {
            // This table stays empty, so any code the trigger copies into OrganGuard breaks the
            // foreign key. Being deferred, the check lets the UPDATE succeed and fails only at
            // COMMIT. SQLite enforces it only on connections with foreign_keys switched on.
            conn().execute(QStringLiteral("CREATE TABLE OrganNowhere (Code VARCHAR(4) PRIMARY KEY)"));
            conn().execute(QStringLiteral("CREATE TABLE OrganGuard (Code VARCHAR(4) REFERENCES OrganNowhere (Code) "
                                          "DEFERRABLE INITIALLY DEFERRED)"));
            conn().execute(QStringLiteral("CREATE TRIGGER OrganGuarded AFTER UPDATE ON JBOrgan "
                                          "BEGIN INSERT INTO OrganGuard VALUES (NEW.OrganCode); END"));
        } else {
            conn().execute(QStringLiteral("CREATE TABLE OrganNowhere (Code VARCHAR(4) PRIMARY KEY)"));
            conn().execute(QStringLiteral("CREATE TABLE OrganGuard (Code VARCHAR(4) REFERENCES OrganNowhere (Code) "
                                          "DEFERRABLE INITIALLY DEFERRED)"));
            // PostgreSQL triggers call a function instead of holding statements themselves, hence
            // the extra step compared with SQLite.
            conn().execute(QStringLiteral("CREATE FUNCTION organ_guard() RETURNS trigger AS $$ BEGIN "
                                          "INSERT INTO OrganGuard VALUES (NEW.OrganCode); RETURN NEW; END $$ LANGUAGE plpgsql"));
            conn().execute(QStringLiteral("CREATE TRIGGER OrganGuarded AFTER UPDATE ON JBOrgan FOR EACH ROW EXECUTE FUNCTION organ_guard()"));
        }
        auto dialog = openDialog();
        typeCode(*dialog, QStringLiteral("1234"));
        dialog->suidbSave->click();
        EXPECT_TRUE(dialog->isVisible());
        // The failure comes after the UPDATE has gone through, so a catalogue row written before
        // the commit must have been set back for this to pass.
        expectUnchanged();
    }
}

// Pictures of the company dialog for the README, in both languages (the company's own texts as
// people typed them: Chinese ones for the Chinese picture). On the English screen no Chinese shows.
TEST_P(OrganTest, Screenshots)
{
    if (backend() != db::Backend::Sqlite)
        GTEST_SKIP() << "one engine is enough for pictures";
    struct Picture {
        int language;
        const char* file;
        const char* name;
        const char* address;
        const char* legMan;
    };
    const Picture pictures[] = {
        {LanguageChinese, "company-zh.png", "岚拓商贸有限公司", "上海市浦东新区张江路88号", "周明"},
        {LanguageEnglish, "company-en.png", "Lumora Trading Ltd.", "88 Zhangjiang Road, Pudong, Shanghai", "Zhou Ming"},
    };
    for (const Picture& p : pictures) {
        ScopedSessionLanguage session(p.language);
        // Stored before the dialog opens, so the dialog loads these texts. Phone, mail and web
        // address contain no Chinese and serve both pictures.
        conn().execute(QStringLiteral("UPDATE JBOrgan SET OrganName=?, Address=?, LegMan=?, Telephone='021-5080 1234', "
                                      "Email='info@lumora.example', Url='www.lumora.example'"),
                       {QString::fromUtf8(p.name), QString::fromUtf8(p.address), QString::fromUtf8(p.legMan)});
        auto dialog = openDialog();
        QApplication::processEvents();
        // The field contents are visible texts too, which is why the English picture needs English
        // company data to pass.
        if (p.language == LanguageEnglish) {
            EXPECT_EQ(test::VisibleChineseTexts(*dialog), QStringList());
        }
        test::TakePicture(*dialog, QString::fromLatin1(p.file));
    }
}

// gtest runs TEST_P bodies only for instantiated parameters, here the database backends.
LUMORA_INSTANTIATE_BACKENDS(OrganTest);

} // namespace
