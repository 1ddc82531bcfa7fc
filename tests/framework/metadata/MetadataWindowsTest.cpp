/*
 * Drives the filter condition, column settings and SQL editor dialogs against an account database,
 * with a scripted message service in place of real message boxes. The fixture supplies the
 * connection, an administrator as session user, two pickers and the field list of a made-up
 * module. The tests call the click and exit handlers directly, with answers queued before a
 * handler that asks, and then check the controls, the recorded messages and the stored rows.
 * Several tests repeat the work as an ordinary operator, who must be turned away, or in English,
 * where the screen is translated while the stored Chinese stays as it is.
 */
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include "framework/messagebox/MessageBox.h"
#include "framework/metadata/TfrmFilterCondition.h"
#include "framework/metadata/TfrmSQLMade.h"
#include "framework/metadata/TfrmSetColumns.h"
#include "framework/translation/SessionLanguage.h"
#include "framework/translation/Translate.h"
#include "framework/windows/Pickers.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/ScriptedMessageService.h"
#include "tests/framework/forms/FakeServices.h"
#include "tests/support/AccountDatabaseTest.h"
#include "tests/support/ScratchDatabase.h"
#include "tests/support/VisibleTexts.h"

using namespace lumora;
using namespace lumora::metadata;

namespace {

class MetadataWindowsTest : public test::AccountDatabaseTest {
protected:
    void SetUp() override
    {
        AccountDatabaseTest::SetUp();
        // The base SetUp may have skipped or failed; without this check the code below would go on
        // to use its connection.
        if (IsSkipped() || HasFatalFailure())
            return;
        context.connection = &conn();
        context.pickers = &pickers;
        // Goods are picked; clients are not (their key is typed).
        pickers.registerPicker(windows::PickerKind::Goods, [this](QWidget*, const QString& typed) {
            // Records the text the dialog hands over, so that a test can tell how the picker was
            // opened.
            pickedWith << typed;
            windows::PickedValue goods;
            goods.key = QStringLiteral("1001000007");
            goods.text = QStringLiteral("Goods Seven");
            return std::optional<windows::PickedValue>(goods);
        });
        // The third value is the category's path code, which differs from its key. The filter test
        // relies on the difference to see which of the two is written.
        pickers.registerPicker(windows::PickerKind::GoodsCategory, [](QWidget*, const QString&) {
            return std::optional<windows::PickedValue>(
                windows::PickedValue{QStringLiteral("10000004"), QStringLiteral("Tea"), QStringLiteral("1000000210000004")});
        });
        // The last value marks the user as a system administrator. Tests of refusals copy the
        // context and change only the user.
        context.SessionUser = {QStringLiteral("001"), QStringLiteral("system"), QString::fromUtf8("系统管理员"), true};
        context.services = &services;
        // The values are the field name, caption, data type, value type and required flag. Only
        // OrderDate is required, which is what later keeps the filter dialog from closing.
        // ClientNo has a picker type like GoodsNo, but no picker is registered for it.
        const QVariantList fields[] = {
            {"AutoCode", QString::fromUtf8("商品类别"), 5, 21, 0},
            {"GoodsName", QString::fromUtf8("商品名称"), 1, 1, 0},
            {"Price", QString::fromUtf8("单价"), 2, 1, 0},
            {"OrderDate", QString::fromUtf8("单据日期"), 3, 2, 1},
            {"OrderType", QString::fromUtf8("单据类型"), 5, 33, 0},
            {"GoodsNo", QString::fromUtf8("商品"), 5, 10, 0},
            {"ClientNo", QString::fromUtf8("客户"), 5, 11, 0},
        };
        for (const QVariantList& f : fields) {
            QVariantList values{QStringLiteral("frmProbe")};
            // Appends the five values one by one rather than as a nested list, giving six with the
            // module name for the six placeholders.
            values << f;
            conn().execute(QStringLiteral("INSERT INTO XTFCondition (ModuleNo, FieldsName, CFieldName, DataType, TypeValue, DemandFlag) "
                                          "VALUES (?,?,?,?,?,?)"),
                           values);
        }
        // The local array hides the member of the same name, hence this->. The data set is opened
        // after the inserts so that it holds all seven fields.
        this->fields.open(conn(), QStringLiteral("SELECT * FROM XTFCondition WHERE ModuleNo='frmProbe' ORDER BY FieldsName"));
        // The condition is never true, so this opens the columns of the table without rows and
        // each test starts with an empty condition list.
        conditions.open(conn(), QStringLiteral("SELECT * FROM XTFilterTemp WHERE 1=2"));
    }

    // Picks a field by its stored name, which works in any session language, and then calls the
    // click handler itself, so the value controls are set up for that field.
    void choose(TfrmFilterCondition& dialog, const char* field)
    {
        dialog.cmbFieldName->setCurrentIndex(dialog.cmbFieldName->findData(QString::fromLatin1(field)));
        dialog.cmbFieldNameClick();
    }

    test::FakeServices services;
    windows::PickerRegistry pickers;
    QStringList pickedWith;
    forms::FormContext context;
    data::DataSet fields;
    data::DataSet conditions;
    ui::ScriptedMessageService messages;
    // Declared after messages, so it is destroyed first and the service is still there when the
    // previous one is put back. As a member it is in force before SetUp runs.
    ScopedMessageService scoped{messages};
};

TEST_P(MetadataWindowsTest, FilterDialogChecksValuesAndWritesKeys)
{
    ScopedSessionLanguage english(LanguageEnglish);
    TfrmFilterCondition dialog(context, fields, conditions);
    dialog.show();
    dialog.activateWindow();
    // Without an active window QApplication::focusWidget() returns null, and the focus check below
    // would fail whatever the dialog did.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));

    // Nothing chosen, then a number that is not one: English sentences, no Chinese signs.
    dialog.suitbAddClick();
    EXPECT_EQ(messages.last().title, QStringLiteral("Please select [Condition Field]!"));
    EXPECT_EQ(QApplication::focusWidget(), dialog.cmbFieldName);
    choose(dialog, "Price");
    // The item data keeps the Chinese operator although the session is English; the SQL is built
    // from that, not from the shown text.
    EXPECT_EQ(dialog.cmbOperator->currentData().toString(), QString::fromUtf8("等于"));
    dialog.edtValue->setText(QStringLiteral("12a"));
    dialog.suitbAddClick();
    EXPECT_EQ(messages.last().title, QStringLiteral("What you entered is not a number!"));
    // The refused value left no row behind, so the corrected 12.5 becomes the first one.
    EXPECT_EQ(conditions.recordCount(), 0);
    dialog.edtValue->setText(QStringLiteral("12.5"));
    dialog.suitbAddClick();
    EXPECT_EQ(conditions.recordCount(), 1);

    // The fixed list shows English words and writes the Chinese key.
    choose(dialog, "OrderType");
    EXPECT_TRUE(dialog.cmbValue->isVisibleTo(&dialog));
    dialog.cmbValue->setCurrentIndex(1);
    EXPECT_NE(dialog.cmbValue->currentText(), QString::fromUtf8("进货单"));
    dialog.suitbAddClick();
    // New rows go to the end, so the cursor is moved there before the values are read.
    conditions.last();
    EXPECT_EQ(conditions.value(QStringLiteral("CValue1")).toString(), QString::fromUtf8("进货单"));
    // CValue holds what the operator saw and CValue1 the key to filter by.
    EXPECT_EQ(conditions.value(QStringLiteral("CValue")).toString(), dialog.cmbValue->currentText());

    // A picker fills the key; a kind without a picker is typed.
    choose(dialog, "GoodsNo");
    EXPECT_TRUE(dialog.edtValue->isReadOnly());
    dialog.btSelectTypeClick();
    // Only the goods picker writes to this list, so it has one entry after one click, and the
    // entry is empty because no typed text was passed on.
    EXPECT_EQ(pickedWith, QStringList{QString()}) << "the picker opens on every record";
    EXPECT_EQ(dialog.edtValue->text(), QStringLiteral("Goods Seven"));
    dialog.suitbAddClick();
    conditions.last();
    EXPECT_EQ(conditions.value(QStringLiteral("CValue1")).toString(), QStringLiteral("1001000007"));
    // A category gives its path code, so that it filters the categories below it too.
    choose(dialog, "AutoCode");
    dialog.btSelectTypeClick();
    EXPECT_EQ(dialog.edtValue->text(), QStringLiteral("Tea"));
    dialog.suitbAddClick();
    conditions.last();
    EXPECT_EQ(conditions.value(QStringLiteral("CValue1")).toString(), QStringLiteral("1000000210000004"));
    choose(dialog, "ClientNo");
    EXPECT_FALSE(dialog.edtValue->isReadOnly());

    // The required date field keeps the dialog open until it has a row.
    dialog.suitbSaveClick();
    EXPECT_EQ(messages.last().title,
              QStringLiteral("Query Conditions [OrderDate] is a condition that must be added!\nPlease add it to the query conditions."));
    // The refused save leaves the four rows in place, so adding the missing date is enough to
    // finish.
    EXPECT_FALSE(dialog.blnIsOK);
    choose(dialog, "OrderDate");
    dialog.dteStart->setDate(QDate(2024, 1, 1));
    dialog.dteEnd->setDate(QDate(2024, 1, 31));
    dialog.suitbAddClick();
    dialog.suitbSaveClick();
    ASSERT_TRUE(dialog.blnIsOK);
    EXPECT_TRUE(dialog.strFilterString.contains(QStringLiteral("Price=12.5")));
    EXPECT_TRUE(dialog.strFilterString.contains(QString::fromUtf8("OrderType='进货单'")));
    // The end date is inclusive: 31 January is written as "before 1 February", which keeps entries
    // made during the last day.
    EXPECT_TRUE(dialog.strFilterString.contains(QStringLiteral("OrderDate<'2024-02-01'")));
    EXPECT_TRUE(dialog.strFilterString.contains(QStringLiteral("1000000210000004"))) << dialog.strFilterString.toStdString();
    // The five rows are the price, the order type, the goods, the category and the date.
    EXPECT_EQ(conditions.recordCount(), 5) << "the rows stay for the next use";
}

TEST_P(MetadataWindowsTest, ColumnDialogFindsAModuleAndRestoresDefaults)
{
    // Gives every column row of the module a changed caption and width and hides it, so that
    // restoring the defaults has something to undo on each row.
    conn().execute(QStringLiteral("UPDATE XTSqlField SET CClientName=?, ClientWidth=?, ClientVisibleFlag=0 WHERE DataNo='SQLUser'"),
                   {QString::fromUtf8("改"), 33});
    TfrmSetColumns dialog(context);
    // Set before show(), because the dialog picks its module while opening.
    dialog.strIniDataNo = QStringLiteral("SQLUser");
    dialog.show();
    EXPECT_EQ(dialog.selectedDataNo(), QStringLiteral("SQLUser"));
    EXPECT_GT(dialog.dtsColumns.recordCount(), 0);

    // The same click is tried twice: declined, all rows must still have the width 33; accepted,
    // none may differ from its defaults.
    messages.answerNo();
    dialog.spbtDefaultClick();
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT COUNT(*) FROM XTSqlField WHERE DataNo='SQLUser' AND ClientWidth=33")).toInt(),
              dialog.dtsColumns.recordCount()) << "declined: nothing changed";
    messages.answerYes();
    dialog.spbtDefaultClick();
    // Counts the rows in which the caption, width or visibility still differs from its default, so
    // zero means all three were restored throughout.
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT COUNT(*) FROM XTSqlField WHERE DataNo='SQLUser' AND "
                                           "(CClientName<>SqCFieldName OR ClientWidth<>FieldWidth OR ClientVisibleFlag<>VisibleFlag)"))
                  .toInt(),
              0);

    // A client cell edited and saved closes the dialog opened for its module.
    dialog.dtsColumns.first();
    dialog.dtsColumns.setValue(QStringLiteral("CClientName"), QString::fromUtf8("编号二"));
    dialog.spbtSaveClick();
    EXPECT_TRUE(dialog.blnSave);
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT COUNT(*) FROM XTSqlField WHERE DataNo='SQLUser' AND CClientName=?"), {QString::fromUtf8("编号二")})
                  .toInt(),
              1);
}

// The column settings decide what every operator sees: administrators only, from the main menu as
// from a list. A refused dialog builds no tree and logs no entry.
TEST_P(MetadataWindowsTest, ColumnDialogIsForAdministrators)
{
    forms::FormContext operatorContext = context;
    operatorContext.SessionUser = {QStringLiteral("002"), QStringLiteral("li"), QString::fromUtf8("李明"), false};
    // The operator also gets a real user row, since the right granted in the second pass refers to
    // user 002.
    conn().execute(QStringLiteral("INSERT INTO JBUser (UserNo, UserCode, UserName, SystemFlag) VALUES ('002', 'li', ?, 0)"),
                   {QString::fromUtf8("李明")});
    // Taken before either dialog is tried and compared after each, so a log entry from the first
    // attempt would show at once.
    const int logged = conn().scalar(QStringLiteral("SELECT COUNT(*) FROM XTUserLog")).toInt();
    // Without a right on the module, then with its open right granted.
    for (const char* refusal : {"对不起，您没有权限使用该功能，请与后台管理员联系", "对不起，只有系统管理员有该权限！"}) {
        SCOPED_TRACE(refusal);
        if (QString::fromUtf8(refusal).contains(QString::fromUtf8("管理员有")))
            conn().execute(QStringLiteral("INSERT INTO XTOPRight (UserNo, RightTypeNo, ModuleId) "
                                          "SELECT '002', '01', ModuleId FROM XTModule WHERE ModuleNo='frmSetColumns'"));
        TfrmSetColumns refused(operatorContext);
        refused.strIniDataNo = QStringLiteral("SQLUser");
        refused.show();
        EXPECT_EQ(messages.titles().last(), QString::fromUtf8(refusal));
        EXPECT_EQ(refused.suiTreeModule->topLevelItemCount(), 0);
        EXPECT_FALSE(refused.dtsColumns.isActive());
        // Lets pending events run, so that a close queued while showing has taken effect before
        // visibility is checked.
        QApplication::processEvents();
        EXPECT_FALSE(refused.isVisible());
        EXPECT_EQ(conn().scalar(QStringLiteral("SELECT COUNT(*) FROM XTUserLog")).toInt(), logged);
    }
}

// In English the default captions are shown translated, also after a save reopens the module, and
// the rows keep the Chinese the database holds.
TEST_P(MetadataWindowsTest, ColumnDialogShowsDefaultCaptionsInTheSessionLanguage)
{
    ScopedSessionLanguage english(LanguageEnglish);
    TfrmSetColumns dialog(context);
    dialog.strIniDataNo = QStringLiteral("SQLUser");
    dialog.show();
    dialog.strIniDataNo.clear(); // as when the module was chosen in the tree: a save reopens it
    // Returns the caption as displayed and as stored for the UserCode column. It locates the row
    // on each call, because a save reopens the data set and the earlier position no longer counts.
    const auto shownAndStored = [&dialog] {
        data::DataSet& columns = dialog.dtsColumns;
        EXPECT_TRUE(columns.locate(QStringLiteral("SqFieldName"), QStringLiteral("UserCode")));
        const int field = columns.fieldIndex(QStringLiteral("SqCFieldName"));
        return std::pair{columns.displayTextAt(columns.recNo(), field), columns.value(QStringLiteral("SqCFieldName")).toString()};
    };
    const QString chinese = QString::fromUtf8("操作员编号");
    const QString shown = TranslatePhrase(chinese, LanguageEnglish);
    // If no translation existed, the shown and the stored text would be the same and the
    // comparisons below would prove nothing.
    ASSERT_NE(shown, chinese);
    EXPECT_EQ(shownAndStored(), std::pair(shown, chinese));
    dialog.spbtSaveClick();
    EXPECT_EQ(shownAndStored(), std::pair(shown, chinese)) << "reopened after the save";
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT SqCFieldName FROM XTSqlField WHERE DataNo='SQLUser' AND SqFieldName='UserCode'")).toString(),
              chinese);
}

TEST_P(MetadataWindowsTest, SqlEditorIsForAdministratorsAndGeneratesLinesOnLeavingTheMemo)
{
    {
        forms::FormContext operatorContext = context;
        // Only the administrator flag is taken away; the user stays the same, so the refusal can
        // come from nothing else.
        operatorContext.SessionUser.isSystemAdmin = false;
        TfrmSQLMade refused(operatorContext);
        refused.show();
        EXPECT_EQ(messages.last().title, QString::fromUtf8("对不起，只有系统管理员有该权限！"));
        QApplication::processEvents();
        EXPECT_FALSE(refused.isVisible());
    }
    TfrmSQLMade editor(context);
    editor.show();
    // The type is chosen first because it decides which statements the master list holds. Only
    // then can SQLUser be located and its detail lines opened.
    editor.cmbType->setCurrentText(QString::fromUtf8("基本资料"));
    editor.cmbTypeChange();
    ASSERT_TRUE(editor.model.dtsMaster.locate(QStringLiteral("DataNo"), QStringLiteral("SQLUser")));
    editor.model.openDetail();

    // Leaving the memo with changed text asks a question, so the yes has to be queued before
    // txtSqlExit() runs.
    messages.answerYes();
    editor.txtSql->setFocus();
    editor.txtSql->setPlainText(QStringLiteral("SELECT UserCode, UserName FROM JBUser"));
    editor.txtSqlExit();
    // One line is generated for each selected column, here UserCode and UserName.
    EXPECT_EQ(editor.model.dtsDetail.recordCount(), 2);

    messages.answerYes();
    editor.txtSql->setFocus();
    // The placeholder %s makes the statement invalid SQL. The syntax error is reported and the two
    // lines from the previous statement stay, although this one names a single column.
    editor.txtSql->setPlainText(QStringLiteral("SELECT UserCode FROM JBUser WHERE %s"));
    editor.txtSqlExit();
    EXPECT_EQ(messages.last().title, QString::fromUtf8("SQL语句有语法错!"));
    EXPECT_EQ(editor.model.dtsDetail.recordCount(), 2);
}

// The editor takes its search text from Source/UserSetting.ini of the writable home when the
// operator keeps that file, and writes it back on closing; without the file nothing is written, and
// a refused operator leaves the stored text alone.
TEST_P(MetadataWindowsTest, SqlEditorRemembersItsSearchTextInTheUserSettings)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    // A null result means the variable was not set, while an empty one means it was set to
    // nothing. The guard below needs the difference to restore the former state exactly.
    const QByteArray previousHome = qgetenv("LUMORA_HOME");
    qputenv("LUMORA_HOME", home.path().toUtf8());
    // Runs on every way out, including a failed ASSERT, which returns from the test early.
    const auto restoreHome = qScopeGuard([&previousHome] {
        if (previousHome.isNull())
            qunsetenv("LUMORA_HOME");
        else
            qputenv("LUMORA_HOME", previousHome);
    });
    const QString settings = QDir(home.path()).filePath(QStringLiteral("Source/UserSetting.ini"));
    // Asserted before any editor opens: if the path did not follow the temporary home, the test
    // would work on another settings file.
    ASSERT_EQ(TfrmSQLMade::UserSettingFile(), settings);
    // Opens the file afresh on each call, so it sees what the closed editor wrote and not an
    // earlier reading.
    const auto storedText = [&settings] { return IniFile(settings).readString(QStringLiteral("frmSQLMade"), QString::fromUtf8("搜索框")); };

    {
        TfrmSQLMade editor(context);
        editor.show();
        EXPECT_TRUE(editor.suiEditKeyword->text().isEmpty());
        editor.suiEditKeyword->setText(QStringLiteral("SQLUser"));
        editor.close();
    }
    EXPECT_FALSE(QFileInfo::exists(settings)) << "the editor never creates the file";

    ASSERT_TRUE(QDir().mkpath(QFileInfo(settings).absolutePath()));
    // The file now exists, with an entry in another section that must survive the editor's write.
    IniFile(settings).writeString(QStringLiteral("Other"), QStringLiteral("Kept"), QStringLiteral("yes"));
    // The section is written in capitals but read as frmSQLMade, so the text is found only if
    // section names are compared without regard to case.
    IniFile(settings).writeString(QStringLiteral("FRMSQLMADE"), QString::fromUtf8("搜索框"), QStringLiteral("sqlus"));
    {
        TfrmSQLMade editor(context);
        editor.show();
        EXPECT_EQ(editor.suiEditKeyword->text(), QStringLiteral("sqlus"));
        // Guards the loop below, which would pass without checking anything if the list were
        // empty.
        ASSERT_GT(editor.model.dtsMaster.recordCount(), 0) << "the stored search ran";
        for (int row = 0; row < editor.model.dtsMaster.recordCount(); ++row) {
            const int dataNo = editor.model.dtsMaster.fieldIndex(QStringLiteral("DataNo"));
            const int name = editor.model.dtsMaster.fieldIndex(QStringLiteral("Name"));
            // A statement may match by its number or by its name, in any letter case.
            EXPECT_TRUE(editor.model.dtsMaster.valueAt(row, dataNo).toString().contains(QLatin1String("sqlus"), Qt::CaseInsensitive)
                        || editor.model.dtsMaster.valueAt(row, name).toString().contains(QLatin1String("sqlus"), Qt::CaseInsensitive));
        }
        // Chinese characters, a space and an apostrophe all have to come back unchanged from the
        // file.
        editor.suiEditKeyword->setText(QString::fromUtf8("操作员 it's"));
        editor.close();
    }
    EXPECT_EQ(storedText(), QString::fromUtf8("操作员 it's"));
    EXPECT_EQ(IniFile(settings).readString(QStringLiteral("Other"), QStringLiteral("Kept")), QStringLiteral("yes"));

    forms::FormContext operatorContext = context;
    operatorContext.SessionUser.isSystemAdmin = false;
    {
        // This dialog closes with an empty search box. If it saved on closing like the others, the
        // stored text would be lost.
        TfrmSQLMade refused(operatorContext);
        refused.show();
        QApplication::processEvents();
        EXPECT_FALSE(refused.isVisible());
    }
    EXPECT_EQ(storedText(), QString::fromUtf8("操作员 it's"));
}

// In English the editor's grids and its type filter speak English, and the filter still finds the
// statements of the type stored in Chinese.
TEST_P(MetadataWindowsTest, SqlEditorInEnglish)
{
    ScopedSessionLanguage english(LanguageEnglish);
    TfrmSQLMade editor(context);
    editor.show();
    QStringList chinese;
    // Collects the offending texts instead of failing on each, so a single message lists them all.
    const auto collect = [&chinese](const QString& text) {
        if (test::HasChineseWord(text))
            chinese << text;
    };
    for (const QAbstractItemView* grid : {static_cast<QAbstractItemView*>(editor.masterGrid), static_cast<QAbstractItemView*>(editor.detailGrid)})
        for (int i = 0; i < grid->model()->columnCount(); ++i)
            collect(grid->model()->headerData(i, Qt::Horizontal).toString());
    for (int i = 0; i < editor.cmbType->count(); ++i)
        collect(editor.cmbType->itemText(i));
    for (const QAction* item : editor.detailGrid->actions())
        collect(item->text());
    EXPECT_TRUE(chinese.isEmpty()) << chinese.join(QLatin1Char('|')).toStdString();

    // Finds the type by its Chinese item data, since the visible text is English in this session.
    editor.cmbType->setCurrentIndex(editor.cmbType->findData(QString::fromUtf8("基本资料")));
    ASSERT_GE(editor.cmbType->currentIndex(), 0);
    editor.cmbTypeChange();
    EXPECT_TRUE(editor.model.dtsMaster.locate(QStringLiteral("DataNo"), QStringLiteral("SQLUser")));
}

// The column dialog shows every module's default captions translated: each one the account
// database brings has its English row.
TEST_P(MetadataWindowsTest, DefaultColumnCaptionsHaveEnglish)
{
    data::DataSet captions;
    captions.open(conn(), QStringLiteral("SELECT DataNo, SqCFieldName FROM XTSqlField"));
    ASSERT_GT(captions.recordCount(), 0);
    QStringList untranslated;
    for (captions.first(); !captions.eof(); captions.next()) {
        // The caption is checked after translation. Any Chinese word left in it means that its
        // English row is absent or incomplete.
        const QString english = TranslatePhrase(captions.value(QStringLiteral("SqCFieldName")).toString(), LanguageEnglish);
        if (test::HasChineseWord(english))
            untranslated << captions.value(QStringLiteral("DataNo")).toString() + QLatin1Char('/') + english;
    }
    EXPECT_TRUE(untranslated.isEmpty()) << untranslated.join(QLatin1Char('|')).toStdString();
}

LUMORA_INSTANTIATE_BACKENDS(MetadataWindowsTest);

} // namespace
