/*
 * Runs the module metadata functions and the statement editor model against a real account
 * database and checks what they leave in the tables. The fixture stores one probe module,
 * SQLProbe, with four field rows chosen so that key, fixed, hidden, read-only and customised
 * columns are all present. Tests call the code under test and then read XTSqlField or XTSqlData
 * back through the same connection, so a wrong write shows even when the returned data looks
 * right. Operator messages go to a scripted service whose count and last title stand in for a
 * message box. The tests are parameterised, and the macro at the end supplies the database
 * backends.
 */
#include <gtest/gtest.h>

#include <QMap>
#include <QSqlQuery>

#include "framework/messagebox/MessageBox.h"
#include "framework/metadata/ModuleMetadata.h"
#include "framework/metadata/SqlEditorModel.h"
#include "framework/translation/SessionLanguage.h"
#include "platform/dataset/DataSet.h"
#include "platform/ui/ScriptedMessageService.h"
#include "tests/support/AccountDatabaseTest.h"
#include "tests/support/ScratchDatabase.h"

using namespace lumora;
using namespace lumora::metadata;

namespace {

class ModuleMetadataTest : public test::AccountDatabaseTest {
protected:
    // The base class must come first because it provides the connection that the inserts use.
    void SetUp() override
    {
        AccountDatabaseTest::SetUp();
        // A skip or fatal failure inside the base SetUp returns from that function alone, so
        // without this check the inserts would still run with no usable database.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The values are bound, so the %s inside the statement text is stored as it stands.
        // ClientUseFlag is 1, which the client column functions need: with 0 the module offers no
        // columns.
        conn().execute(QStringLiteral("INSERT INTO XTSqlData (DataNo, Name, DataType, DataSql, ClientUseFlag) VALUES (?,?,?,?,1)"),
                       {QStringLiteral("SQLProbe"), QString::fromUtf8("探针"), QString::fromUtf8("基本资料"), QStringLiteral("SELECT * FROM JBUser WHERE %s")});
        // Four columns; the client values of the second were customised.
        const QVariantList rows[] = {
            {1, "UserNo", QString::fromUtf8("内码"), 60, 1, 0, 1, QString::fromUtf8("内码"), 60, 0},
            {2, "UserCode", QString::fromUtf8("编号"), 80, 0, 0, 0, QString::fromUtf8("我的编号"), 100, 1},
            {3, "UserName", QString::fromUtf8("名称"), 0, 0, 0, 0, QString::fromUtf8("一二三四五六七八九十一二三四五六七八九十"), 0, 1},
            {4, "Password", QString::fromUtf8("密码"), 50, 0, 1, 0, QString::fromUtf8("密码"), 50, 1},
        };
        // The data number goes in front of the ten values of a row, giving the eleven parameters
        // of the insert. The order in the table above must therefore follow the column list:
        // serial, field, design caption, design width, read, fix and key flags, then client
        // caption, width and visibility.
        for (const QVariantList& r : rows) {
            QVariantList values{QStringLiteral("SQLProbe")};
            values << r;
            conn().execute(QStringLiteral("INSERT INTO XTSqlField (DataNo, SerialNo, SqFieldName, SqCFieldName, FieldWidth, ReadFlag, "
                                          "FixFlag, KeyFlag, CClientName, ClientWidth, ClientVisibleFlag) VALUES (?,?,?,?,?,?,?,?,?,?,?)"),
                           values);
        }
    }

    // SerialNo, field, client width of the module's rows in order.
    QStringList stored(const QString& dataNo = QStringLiteral("SQLProbe"))
    {
        QStringList out;
        QSqlQuery q = conn().exec(QStringLiteral("SELECT SerialNo, SqFieldName, ClientWidth, CClientName FROM XTSqlField WHERE DataNo=? "
                                                 "ORDER BY SerialNo"),
                                  {dataNo});
        // The four-argument arg() fills the markers in one pass, so a caption that contains
        // something like %1 is not expanded a second time.
        while (q.next())
            out << QStringLiteral("%1 %2 %3 %4").arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                                                     q.value(3).toString());
        return out;
    }

    // Declared before the scope object that refers to it: members are destroyed in reverse order,
    // so the service outlives the scope. GoogleTest builds a new fixture for each test, so the
    // message count starts at zero.
    ui::ScriptedMessageService messages;
    ScopedMessageService scoped{messages};
};

TEST_P(ModuleMetadataTest, StatementsFieldsAndKeysWithTheirMessages)
{
    EXPECT_EQ(OpenModuleSql(conn(), QStringLiteral("SQLProbe")), QStringLiteral("SELECT * FROM JBUser WHERE %s"));
    EXPECT_EQ(messages.count(), 0);
    // This data number holds a quote and a condition that is true for any row. An empty result
    // with one message shows that it is compared as a plain value and matches no module.
    EXPECT_EQ(OpenModuleSql(conn(), QStringLiteral("NoSuch' OR '1'='1")), QString());
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.last().title, QString::fromUtf8("该模块没有SQL语句！"));

    EXPECT_EQ(GetModuleKeyField(conn(), QStringLiteral("SQLProbe")), QStringLiteral("UserNo"));
    // There is no WHERE clause, so the key flag is cleared in all modules. The lookup then has no
    // key to find and answers with an empty name and its own message.
    conn().execute(QStringLiteral("UPDATE XTSqlField SET KeyFlag=0"));
    EXPECT_EQ(GetModuleKeyField(conn(), QStringLiteral("SQLProbe")), QString());
    EXPECT_EQ(messages.last().title, QString::fromUtf8("该模块的SQL语句没有设置主键!"));

    data::DataSet fields;
    EXPECT_FALSE(OpenModuleFields(conn(), QStringLiteral("Nothing"), fields));
    EXPECT_EQ(messages.last().title, QString::fromUtf8("该模块没有SQL语句！"));
}

TEST_P(ModuleMetadataTest, GridColumnsComeFromTheClientValues)
{
    // This list is a snapshot. The caption check further down still reads it after the table has
    // been reset, which is why it finds the customised caption and not the design one.
    const QList<ModuleColumn> columns = ModuleGridColumns(conn(), QStringLiteral("SQLProbe"));
    ASSERT_EQ(columns.size(), 4);
    struct Expect {
        int serial;
        const char* field;
        int width;
        bool visible;
        bool readOnly;
        bool widthSaved; // the client width differs from the design width
    };
    // Visibility follows ClientVisibleFlag and read-only follows ReadFlag. The width counts as
    // saved when the two stored widths differ: UserCode has 80 in the design and 100 for the
    // client, so true. UserName has 0 in both, so it stays false although the width shown is 120.
    const Expect expected[] = {
        {1, "UserNo", 60, false, true, false},
        {2, "UserCode", 100, true, false, true},
        {3, "UserName", 120, true, false, false}, // width 0 gives 90, a 20-character title needs 120
        {4, "Password", 50, true, false, false},
    };
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(columns[i].serialNo, expected[i].serial);
        EXPECT_EQ(columns[i].columnSpec.fieldName, QString::fromLatin1(expected[i].field));
        EXPECT_EQ(columns[i].columnSpec.width, expected[i].width);
        EXPECT_EQ(columns[i].columnSpec.visible, expected[i].visible);
        EXPECT_EQ(columns[i].columnSpec.readOnly, expected[i].readOnly);
        EXPECT_EQ(columns[i].columnSpec.widthSaved, expected[i].widthSaved);
    }
    // Restoring the defaults gives the design widths back: nothing counts as the operator's.
    RestoreDefaultColumns(conn(), QStringLiteral("SQLProbe"));
    for (const ModuleColumn& column : ModuleGridColumns(conn(), QStringLiteral("SQLProbe")))
        EXPECT_FALSE(column.columnSpec.widthSaved) << column.columnSpec.fieldName.toStdString();
    // A saved layout is the operator's.
    SaveGridLayout(conn(), QStringLiteral("SQLProbe"), {{1, 60}, {2, 45}});
    // After the reset UserCode has design width 80, and the layout just saved gives it 45, so the
    // two differ again. Index 1 is the row with SerialNo 2.
    EXPECT_TRUE(ModuleGridColumns(conn(), QStringLiteral("SQLProbe"))[1].columnSpec.widthSaved);
    EXPECT_EQ(columns[1].columnSpec.caption, QString::fromUtf8("我的编号"));
    // With a one-character caption the title no longer needs extra room, so a stored width of 0
    // falls back to plain 90 instead of the 120 seen above.
    conn().execute(QStringLiteral("UPDATE XTSqlField SET ClientWidth=0, CClientName='x' WHERE SerialNo=3"));
    EXPECT_EQ(ModuleGridColumns(conn(), QStringLiteral("SQLProbe"))[2].columnSpec.width, 90);
}

// No grid of a new account set shows two columns under one title, in either language.
TEST_P(ModuleMetadataTest, NoGridShowsTwoColumnsUnderOneTitle)
{
    QStringList dataNumbers;
    QSqlQuery numbers = conn().exec(QStringLiteral("SELECT DISTINCT DataNo FROM XTSqlField ORDER BY DataNo"));
    while (numbers.next())
        dataNumbers << numbers.value(0).toString();
    // Guards against an empty pass: with few or no modules read, the loops below would find no
    // duplicates and prove nothing.
    ASSERT_GT(dataNumbers.size(), 100);
    // Captions are collected anew for each language, since two fields with distinct titles in one
    // language can share a title in the other.
    for (const int language : {LanguageChinese, LanguageEnglish}) {
        ScopedSessionLanguage screen(language);
        QStringList twice;
        for (const QString& dataNo : dataNumbers) {
            QMap<QString, QStringList> fieldsByTitle;
            // Hidden columns are left out, so a hidden field may share its caption with a visible
            // one without being reported.
            for (const ModuleColumn& column : ModuleGridColumns(conn(), dataNo))
                if (column.columnSpec.visible)
                    fieldsByTitle[column.columnSpec.caption] << column.columnSpec.fieldName;
            // A caption with two or more fields becomes one entry of module, caption and field
            // names. All entries are gathered first, so one failure lists the clashes of the whole
            // language.
            for (auto it = fieldsByTitle.begin(); it != fieldsByTitle.end(); ++it)
                if (it->size() > 1)
                    twice << dataNo + QStringLiteral(" ") + it.key() + QStringLiteral(": ") + it->join(QLatin1Char(','));
        }
        EXPECT_TRUE(twice.isEmpty()) << (language == LanguageEnglish ? "English: " : "Chinese: ") << twice.join(QLatin1Char('|')).toStdString();
    }
}

TEST_P(ModuleMetadataTest, SavedLayoutRenumbersInPlaceAndKeepsRowsTheGridLacks)
{
    // The grid shows the third column first, then the first and the second; the fourth row is not
    // in the grid, and one grid column was not built from the metadata.
    const QList<int> serials = SaveGridLayout(conn(), QStringLiteral("SQLProbe"),
                                              {{3, 140}, {0, 70}, {1, 60}, {2, 95}});
    // The result has one new serial per grid column, in grid order. Old row 3 becomes 1, the
    // column passed with serial 0 stays 0 and uses up no number, and old rows 1 and 2 become 2 and
    // 3.
    EXPECT_EQ(serials, (QList<int>{1, 0, 2, 3}));
    // Password was not passed in, so it keeps its width of 50 and comes after the renumbered rows
    // as 4. The new widths travel with their fields: UserCode, once row 2, is now row 3 with 95.
    EXPECT_EQ(stored(), (QStringList{QString::fromUtf8("1 UserName 140 一二三四五六七八九十一二三四五六七八九十"), QString::fromUtf8("2 UserNo 60 内码"),
                                     QString::fromUtf8("3 UserCode 95 我的编号"), QString::fromUtf8("4 Password 50 密码")}));
    // Saving the same order again changes nothing.
    SaveGridLayout(conn(), QStringLiteral("SQLProbe"), {{1, 140}, {2, 60}, {3, 95}, {4, 50}});
    EXPECT_EQ(stored().size(), 4);
    EXPECT_TRUE(stored().first().startsWith(QStringLiteral("1 UserName 140")));
}

TEST_P(ModuleMetadataTest, ClientDefaultsFillOnlyEmptyValuesAndRestoreResetsOneModule)
{
    // Empties the client caption and width of Password, whose design values are 密码 and 50, so that
    // there is something to fill in.
    conn().execute(QStringLiteral("UPDATE XTSqlField SET CClientName=NULL, ClientWidth=0 WHERE SerialNo=4"));
    data::DataSet columns;
    // Opening also writes: missing client values are copied from the design into the table before
    // the rows are offered. The check on stored() below sees this for Password, even though that
    // row has FixFlag 1 and is not in the data set.
    OpenModuleColumns(conn(), QStringLiteral("SQLProbe"), columns);
    EXPECT_EQ(columns.recordCount(), 3) << "the fixed column is not offered";
    EXPECT_EQ(stored()[3], QString::fromUtf8("4 Password 50 密码"));
    EXPECT_EQ(stored()[1], QString::fromUtf8("2 UserCode 100 我的编号")) << "a set value stays";

    // setValue works on the current record, so the locate has to succeed before the edits;
    // otherwise they would land on another column.
    ASSERT_TRUE(columns.locate(QStringLiteral("SerialNo"), 3));
    columns.setValue(QStringLiteral("CClientName"), QString::fromUtf8("姓名"));
    columns.setValue(QStringLiteral("ClientVisibleFlag"), 0);
    SaveModuleColumns(conn(), columns);
    EXPECT_EQ(stored()[2], QString::fromUtf8("3 UserName 0 姓名"));

    // Client caption, width and visibility all go back to the design values. UserCode returns from
    // 100 to 80, and UserName, just hidden by the edit above, is visible again.
    RestoreDefaultColumns(conn(), QStringLiteral("SQLProbe"));
    EXPECT_EQ(stored(), (QStringList{QString::fromUtf8("1 UserNo 60 内码"), QString::fromUtf8("2 UserCode 80 编号"), QString::fromUtf8("3 UserName 0 名称"), QString::fromUtf8("4 Password 50 密码")}));
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT ClientVisibleFlag FROM XTSqlField WHERE DataNo='SQLProbe' AND SerialNo=3")).toInt(), 1);
    EXPECT_EQ(stored(QStringLiteral("SQLUser")).first().split(QLatin1Char(' ')).value(1), QStringLiteral("UserNo"));

    conn().execute(QStringLiteral("UPDATE XTSqlData SET ClientUseFlag=0 WHERE DataNo='SQLProbe'"));
    OpenModuleColumns(conn(), QStringLiteral("SQLProbe"), columns);
    EXPECT_EQ(columns.recordCount(), 0) << "a module without client settings shows no columns";
}

TEST_P(ModuleMetadataTest, ModuleTreeNestsByTypeName)
{
    const QList<ModuleNode> roots = BuildModuleTree(conn());
    const auto base = std::find_if(roots.begin(), roots.end(), [](const ModuleNode& n) { return n.Soncaption == QString::fromUtf8("基本资料"); });
    // Must be fatal, because the iterator is dereferenced next and end() cannot be.
    ASSERT_NE(base, roots.end());
    QStringList children;
    for (const ModuleNode& n : base->children)
        children << n.SonName;
    EXPECT_TRUE(children.contains(QStringLiteral("SQLProbe")));
    EXPECT_TRUE(children.contains(QStringLiteral("SQLUser")));
}

TEST_P(ModuleMetadataTest, SqlEditorGeneratesEditsAndSavesColumnLines)
{
    SqlEditorModel editor(conn());
    // The lower-case text finds SQLProbe, so the search ignores case. It also loads the lines of
    // the statement found, as the four detail records show.
    editor.search(QStringLiteral("probe"));
    ASSERT_EQ(editor.dtsMaster.recordCount(), 1);
    EXPECT_EQ(editor.dtsDetail.recordCount(), 4);
    EXPECT_EQ(editor.maxSerialNo(), 4);

    // A statement the test cannot complete leaves the lines alone.
    EXPECT_FALSE(editor.generateLines(QStringLiteral("SELECT UserNo FROM JBUser WHERE %s")));
    // This text has no placeholder and is valid SQL by itself, yet it is refused as well.
    EXPECT_FALSE(editor.generateLines(QStringLiteral("SELECT UserNo FROM JBUser WHERE 1=1")));
    EXPECT_EQ(editor.dtsDetail.recordCount(), 4);

    // The new lines replace the old ones: four become three, one for each column of the SELECT, in
    // its order.
    ASSERT_TRUE(editor.generateLines(QStringLiteral("SELECT UserNo, UserName, UserCode FROM JBUser")));
    ASSERT_EQ(editor.dtsDetail.recordCount(), 3);
    editor.dtsDetail.first();
    // Compared in lower case because backends report column names differently; PostgreSQL folds
    // unquoted names to lower case.
    EXPECT_EQ(editor.dtsDetail.value(QStringLiteral("SqFieldName")).toString().toLower(), QStringLiteral("userno"));
    EXPECT_EQ(editor.dtsDetail.value(QStringLiteral("FieldWidth")).toInt(), 0);
    EXPECT_EQ(editor.dtsDetail.value(QStringLiteral("VisibleFlag")).toInt(), 1);
    EXPECT_EQ(editor.dtsDetail.value(QStringLiteral("KeyFlag")).toInt(), 0);

    // Insert in front of the second line; moving the first up and the last down do nothing.
    editor.dtsDetail.setRecNo(1);
    editor.insertLine();
    ASSERT_EQ(editor.dtsDetail.recordCount(), 4);
    EXPECT_EQ(editor.dtsDetail.recNo(), 1);
    EXPECT_TRUE(editor.dtsDetail.value(QStringLiteral("SqFieldName")).toString().isEmpty());
    // An inserted line starts with width 80, unlike a generated one, which starts with 0.
    EXPECT_EQ(editor.dtsDetail.value(QStringLiteral("FieldWidth")).toInt(), 80);
    EXPECT_EQ(editor.dtsDetail.value(QStringLiteral("VisibleFlag")).toInt(), 1);
    // Reads a row by its number, so that the order can be checked without choosing another current
    // record for the move calls.
    auto fieldAt = [&editor](int row) {
        return editor.dtsDetail.valueAt(row, editor.dtsDetail.fieldIndex(QStringLiteral("SqFieldName"))).toString().toLower();
    };
    EXPECT_EQ(fieldAt(2), QStringLiteral("username"));
    EXPECT_EQ(fieldAt(3), QStringLiteral("usercode"));
    editor.dtsDetail.setRecNo(0);
    editor.moveUp();
    EXPECT_EQ(fieldAt(0), QStringLiteral("userno"));
    editor.dtsDetail.setRecNo(3);
    editor.moveDown();
    EXPECT_EQ(fieldAt(3), QStringLiteral("usercode"));
    editor.moveUp();
    EXPECT_EQ(fieldAt(2), QStringLiteral("usercode"));
    // The cursor stays on row 3 and does not follow the moved line. That row now holds UserName,
    // so a second moveUp would swap the two back.
    EXPECT_EQ(editor.dtsDetail.recNo(), 3);

    // The empty line goes, the rest are numbered 1..n and their client values follow the design.
    editor.dtsDetail.setRecNo(0);
    editor.dtsDetail.setValue(QStringLiteral("SqCFieldName"), QString::fromUtf8("内码"));
    editor.dtsDetail.setValue(QStringLiteral("FieldWidth"), 70);
    // Going in, the order is userno, the empty line, usercode, username. The empty line is dropped
    // and the others get serials 1, 2 and 3, with client caption and width taken from the design:
    // 内码 and 70 for the first.
    editor.save();
    const QStringList rows = stored();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].toLower(), QString::fromUtf8("1 userno 70 内码"));
    EXPECT_TRUE(rows[1].toLower().startsWith(QStringLiteral("2 usercode 0")));
    EXPECT_TRUE(rows[2].toLower().startsWith(QStringLiteral("3 username 0")));
    EXPECT_EQ(editor.dtsDetail.recordCount(), 3);

    // Removes the statement together with its field rows, so no lines remain under a number that
    // has no statement.
    editor.deleteStatement(QStringLiteral("SQLProbe"));
    EXPECT_TRUE(stored().isEmpty());
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT COUNT(*) FROM XTSqlData WHERE DataNo='SQLProbe'")).toInt(), 0);
}

TEST_P(ModuleMetadataTest, SqlEditorSavesANewStatementAndKeepsEditsAfterAFailedSave)
{
    SqlEditorModel editor(conn());
    editor.openByType(QString::fromUtf8("报表"));
    // The sequence matters: the new master record is filled and posted before openDetail, so the
    // lines generated next belong to its data number.
    editor.newStatement();
    editor.dtsMaster.setValue(QStringLiteral("DataNo"), QStringLiteral("SQLNew"));
    editor.dtsMaster.setValue(QStringLiteral("Name"), QString::fromUtf8("新模块"));
    editor.dtsMaster.setValue(QStringLiteral("DataType"), QString::fromUtf8("报表"));
    editor.dtsMaster.setValue(QStringLiteral("DataSql"), QStringLiteral("SELECT UserCode FROM JBUser"));
    editor.dtsMaster.post();
    editor.openDetail();
    ASSERT_TRUE(editor.generateLines(QStringLiteral("SELECT UserCode FROM JBUser")));
    editor.save();
    EXPECT_EQ(stored(QStringLiteral("SQLNew")).size(), 1);

    // A second statement under a data number that exists fails whole.
    editor.newStatement();
    editor.dtsMaster.setValue(QStringLiteral("DataNo"), QStringLiteral("SQLProbe"));
    editor.dtsMaster.post();
    editor.openDetail();
    ASSERT_TRUE(editor.generateLines(QStringLiteral("SELECT UserCode FROM JBUser")));
    EXPECT_ANY_THROW(editor.save());
    // The four lines from SetUp are intact, so the failed save neither deleted them nor mixed in
    // the one line generated here.
    EXPECT_EQ(stored().size(), 4) << "the rolled-back save left the stored lines";
    EXPECT_TRUE(editor.dtsMaster.hasPendingChanges()) << "the operator's edits stay";
    EXPECT_EQ(editor.dtsDetail.recordCount(), 1);
}

// The editor's syntax test runs what the administrator typed: whatever the text does, nothing
// changes, and a text with a second statement is neither tested nor stored.
TEST_P(ModuleMetadataTest, SqlEditorTestAndSaveChangeNothing)
{
    const auto users = [this] {
        QStringList rows;
        QSqlQuery q = conn().exec(QStringLiteral("SELECT UserNo, UserName FROM JBUser ORDER BY UserNo"));
        while (q.next())
            rows << q.value(0).toString() + QLatin1Char(' ') + q.value(1).toString();
        return rows;
    };
    const QStringList before = users();
    // With no users at all, the comparisons below would hold whatever the DELETE and UPDATE texts
    // did.
    ASSERT_FALSE(before.isEmpty());
    SqlEditorModel editor(conn());
    editor.search(QStringLiteral("probe"));
    ASSERT_EQ(editor.dtsDetail.recordCount(), 4);
    // The trailing -- turns anything appended to the text into a comment. The last two depend on
    // PostgreSQL lexing. In E'\'' the backslash escapes the middle quote, so the string ends
    // before the semicolon; read without escapes, the rest looks like one more string. Block
    // comments nest, so the quote is still inside the comment and the semicolon after it really
    // separates two statements.
    const char* const writing[] = {
        "SELECT 1 AS x; DELETE FROM JBUser --",
        "SELECT 1 AS x; UPDATE JBUser SET UserName=$$pwned$$ --",
        "DELETE FROM JBUser --",
        "UPDATE JBUser SET UserName='pwned' --",
        "INSERT INTO JBUser (UserNo, UserCode, UserName) VALUES ('9', '9', 'pwned') --",
        "SELECT E'\\''; DELETE FROM JBUser; --'",
        "SELECT 1 /* a /* b */ ' */; DELETE FROM JBUser; --'",
    };
    for (const char* text : writing) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(editor.generateLines(QString::fromUtf8(text)));
        EXPECT_EQ(users(), before);
        EXPECT_EQ(editor.dtsDetail.recordCount(), 4) << "the lines stay";
        // A refused test must also end its transaction, or later statements on this shared
        // connection would run inside it.
        EXPECT_FALSE(conn().inTransaction());
    }
    // An ordinary query still works after all the refusals, so neither the editor nor the
    // connection is left in a failed state.
    ASSERT_TRUE(editor.generateLines(QStringLiteral("SELECT UserNo, UserName FROM JBUser")));
    EXPECT_EQ(editor.dtsDetail.recordCount(), 2);

    // Stored with a second statement: refused with the message, nothing written.
    editor.dtsMaster.setValue(QStringLiteral("DataSql"), QStringLiteral("SELECT * FROM JBUser WHERE %s; DELETE FROM JBUser"));
    // Written as try and catch so that the message can be checked as well as the type. If save
    // returns normally, ADD_FAILURE reports it.
    try {
        editor.save();
        ADD_FAILURE() << "saved";
    } catch (const StatementRefused& refused) {
        EXPECT_EQ(refused.message(), QString::fromUtf8("SQL语句只能有一条语句"));
    }
    // Read from the table and not from dtsMaster, which was given the refused text.
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT DataSql FROM XTSqlData WHERE DataNo='SQLProbe'")).toString(),
              QStringLiteral("SELECT * FROM JBUser WHERE %s"));
    EXPECT_EQ(users(), before);
}

// A stored statement carrying a second one (written there by other means) is not handed to any
// window: the message, and an empty text.
TEST_P(ModuleMetadataTest, StoredStatementWithASecondOneIsRefusedWhenOpened)
{
    conn().execute(QStringLiteral("UPDATE XTSqlData SET DataSql=? WHERE DataNo='SQLProbe'"),
                   {QStringLiteral("SELECT * FROM JBUser WHERE %s; DELETE FROM JBUser --")});
    EXPECT_EQ(OpenModuleSql(conn(), QStringLiteral("SQLProbe")), QString());
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.last().title, QString::fromUtf8("SQL语句只能有一条语句！"));
    EXPECT_GT(conn().scalar(QStringLiteral("SELECT COUNT(*) FROM JBUser")).toInt(), 0);
    // Every statement the account set ships passes (the rows grouping the module tree hold none).
    QStringList shipped;
    // COALESCE makes a NULL statement count as empty, so grouping rows are left out whichever way
    // they are stored.
    QSqlQuery rows = conn().exec(QStringLiteral("SELECT DataNo FROM XTSqlData WHERE DataNo<>'SQLProbe' AND COALESCE(DataSql,'')<>''"));
    while (rows.next())
        shipped << rows.value(0).toString();
    EXPECT_GT(shipped.size(), 100);
    for (const QString& dataNo : shipped) {
        SCOPED_TRACE(dataNo.toStdString());
        EXPECT_FALSE(OpenModuleSql(conn(), dataNo).isEmpty());
    }
    // Still the one message from the probe module, so none of the shipped statements raised
    // another.
    EXPECT_EQ(messages.count(), 1);
}

// Tests written with TEST_P run only when their suite is instantiated with parameters, so a new
// test in this suite needs no further registration.
LUMORA_INSTANTIATE_BACKENDS(ModuleMetadataTest);

} // namespace
