/*
 * Checks the report template store against a scratch account database: adding, copying, renaming,
 * deleting, exporting and importing templates. The fixture seeds one default template for the
 * module under test and one ordinary row of another module. The tests then go through store(),
 * which builds a new store on the same connection for each call, so a result seen by a later call
 * has come through the database and not from the state of a store object. Templates are compared
 * as serialised bytes, which templateNamed() makes from a text. File name handling is tested last,
 * without a database.
 */
#include <gtest/gtest.h>

#include <QFile>

#include "framework/translation/SessionLanguage.h"
#include "framework/translation/Translate.h"
#include "platform/report/ReportTemplate.h"
#include "reports/templates/ReportTemplateStore.h"
#include "tests/reports/templates/XTReportTable.h"
#include "tests/support/ScratchDatabase.h"

using namespace lumora;
using lumora::reports::ReportTemplateStore;
using lumora::reports::StoreResult;
using Outcome = StoreResult::Outcome;

namespace {

// Equal texts must give equal bytes, because the tests compare stored templates with a freshly
// built one by plain equality.
QByteArray templateNamed(const QString& text)
{
    report::ReportTemplate t;
    report::ReportBand band;
    band.kind = report::BandKind::ReportTitle;
    report::ReportObject object;
    object.text = text;
    band.objects.push_back(object);
    t.bands.push_back(band);
    return t.toBytes();
}

class TemplateStoreTest : public test::BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        // A skip in the base SetUp() only returns from that function, so this one has to stop by
        // itself before it uses the connection.
        if (IsSkipped())
            return;
        test::createXTReportTable(conn());
        defaultNo = test::insertTemplateRow(conn(), module, QStringLiteral("标准格式"), templateNamed(QStringLiteral("默认")), true);
        // A row of another module: if list() ignored the module, this name would turn up in each
        // list the tests compare with names().
        test::insertTemplateRow(conn(), QStringLiteral("frmOther"), QStringLiteral("别的窗口"), templateNamed(QStringLiteral("x")), false);
    }
    QStringList names()
    {
        QStringList out;
        for (const auto& row : store().list(module))
            out << row.reportName;
        return out;
    }
    ReportTemplateStore store() { return ReportTemplateStore(conn()); }

    const QString module = QStringLiteral("frmBuyOrder");
    QString defaultNo;
};

TEST_P(TemplateStoreTest, AddStartsEmptyOrFromAModelAndLeavesTheModelAlone)
{
    // The surrounding blanks are trimmed before storing; the list further down expects the bare
    // name.
    StoreResult empty = store().add(module, QStringLiteral("  空白  "));
    ASSERT_TRUE(empty.ok());
    const auto blank = report::ReportTemplate::fromBytes(*store().templateBytes(empty.newReportNo));
    ASSERT_TRUE(blank) << "a new template is a valid, empty one";
    EXPECT_TRUE(blank->bands.empty());

    StoreResult copy = store().add(module, QStringLiteral("我的格式"), defaultNo);
    ASSERT_TRUE(copy.ok());
    EXPECT_EQ(*store().templateBytes(copy.newReportNo), templateNamed(QStringLiteral("默认")));
    EXPECT_FALSE(store().row(copy.newReportNo)->isDefault) << "a copy of a default can be changed";
    // Saving into the copy shows that it has its own bytes: afterwards the copy reads back the new
    // text while the default still reads back the old one.
    ASSERT_TRUE(store().saveDesign(copy.newReportNo, templateNamed(QStringLiteral("改过"))).ok());
    EXPECT_EQ(*store().templateBytes(copy.newReportNo), templateNamed(QStringLiteral("改过")));
    EXPECT_EQ(*store().templateBytes(defaultNo), templateNamed(QStringLiteral("默认")));
    EXPECT_EQ(names(), (QStringList{QStringLiteral("标准格式"), QStringLiteral("空白"), QStringLiteral("我的格式")}));

    // A name of blanks trims to nothing and is refused, and a model number without a row is
    // Missing. The count stays at 3, so neither refusal leaves a half-made row behind.
    EXPECT_EQ(store().add(module, QStringLiteral("   ")).outcome, Outcome::EmptyName);
    EXPECT_EQ(store().add(module, QStringLiteral("x"), QStringLiteral("999999")).outcome, Outcome::Missing);
    EXPECT_EQ(names().size(), 3);
}

TEST_P(TemplateStoreTest, DefaultTemplatesCannotBeChangedRenamedOrDeleted)
{
    // Taken before the attempts, so that a refusal which still wrote something would show in the
    // comparison after the loop.
    const QByteArray before = *store().templateBytes(defaultNo);
    struct Case {
        const char* name;
        // Each change takes the store by non-const reference, which a temporary from store()
        // cannot bind to; the loop therefore makes a named store.
        std::function<StoreResult(ReportTemplateStore&)> change;
        Outcome refusal;
    };
    const Case cases[] = {
        {"design", [&](ReportTemplateStore& s) { return s.saveDesign(defaultNo, templateNamed(QStringLiteral("坏"))); }, Outcome::DefaultCannotChange},
        {"rename", [&](ReportTemplateStore& s) { return s.rename(defaultNo, QStringLiteral("新名")); }, Outcome::DefaultCannotRename},
        {"delete", [&](ReportTemplateStore& s) { return s.remove(defaultNo); }, Outcome::DefaultCannotDelete},
    };
    for (const Case& c : cases) {
        ReportTemplateStore s(conn());
        EXPECT_EQ(c.change(s).outcome, c.refusal) << c.name;
    }
    EXPECT_EQ(*store().templateBytes(defaultNo), before);
    EXPECT_EQ(names(), QStringList{QStringLiteral("标准格式")});
    // Returns the text unchanged, so the messages are compared in their Chinese source wording.
    const auto translate = [](const QString& s) { return s; };
    // The extra parentheses keep the commas inside the braces from being read as separators of
    // macro arguments.
    EXPECT_EQ((StoreResult{Outcome::DefaultCannotChange, {}, {}}.message(translate)), QStringLiteral("系统默认样式不能修改，如需修改请新增一个样式再修改！"));
    EXPECT_EQ((StoreResult{Outcome::DefaultCannotRename, {}, {}}.message(translate)), QStringLiteral("系统默认样式不能改名！"));
    EXPECT_EQ((StoreResult{Outcome::DefaultCannotDelete, {}, {}}.message(translate)), QStringLiteral("系统默认样式不能删除"));
    EXPECT_EQ((StoreResult{Outcome::EmptyName, {}, {}}.message(translate)), QStringLiteral("【名称】不能为空"));
    // An English screen names the caption in square brackets.
    const auto english = [](const QString& s) { return TranslatePhrase(s, LanguageEnglish); };
    EXPECT_EQ((StoreResult{Outcome::EmptyName, {}, {}}.message(english)), QStringLiteral("[Name] cannot be empty"));
    // Only the last character is fixed: the English sentence must end in the ASCII exclamation
    // mark and not in the full-width one of the Chinese text.
    EXPECT_EQ((StoreResult{Outcome::DefaultCannotRename, {}, {}}.message(english)).back(), QLatin1Char('!'));
}

TEST_P(TemplateStoreTest, ATemplateMarkedDefaultMeanwhileIsStillProtected)
{
    // Another workstation's upgrade marks the row a default after this one listed it.
    const QString mine = store().add(module, QStringLiteral("我的")).newReportNo;
    // Written by SQL past the store, so only the flag in the table can tell remove() that the row
    // is now a default.
    conn().execute(QStringLiteral("UPDATE XTReport SET IsDefault=1 WHERE ReportNo=?"), {mine});
    EXPECT_EQ(store().remove(mine).outcome, Outcome::DefaultCannotDelete);
    EXPECT_TRUE(store().row(mine));
}

TEST_P(TemplateStoreTest, RenameAndDeleteOrdinaryTemplates)
{
    const QString mine = store().add(module, QStringLiteral("我的")).newReportNo;
    // Single and double quotes in a name must reach the table and come back unchanged.
    EXPECT_TRUE(store().rename(mine, QStringLiteral("它's \"名\"")).ok());
    EXPECT_EQ(store().row(mine)->reportName, QStringLiteral("它's \"名\""));
    // The row still exists here, so the refusal is about the name; after the delete below the same
    // call with a proper name gives Missing.
    EXPECT_EQ(store().rename(mine, QString()).outcome, Outcome::EmptyName);
    EXPECT_TRUE(store().remove(mine).ok());
    EXPECT_FALSE(store().row(mine));
    EXPECT_EQ(store().remove(mine).outcome, Outcome::Missing);
    EXPECT_EQ(store().rename(mine, QStringLiteral("x")).outcome, Outcome::Missing);
}

TEST_P(TemplateStoreTest, ExportAndImportRoundTripUnderTheFileName)
{
    const QString mine = store().add(module, QStringLiteral("出库单"), defaultNo).newReportNo;
    const QString folder = scratch().folder();
    // A path without the suffix gets ".frf" added, while one that already ends in ".FRF" is kept
    // as it is and gets no second suffix.
    ASSERT_TRUE(store().exportFile(mine, folder + QStringLiteral("/出库单")).ok());
    ASSERT_TRUE(store().exportFile(mine, folder + QStringLiteral("/已有后缀.FRF")).ok());
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/出库单.frf")));
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/已有后缀.FRF")));
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/已有后缀.FRF.frf")));

    // The copy has another file name than the exported template, so the import below shows that
    // the name is taken from the file and not from the template's former name.
    QFile::copy(folder + QStringLiteral("/出库单.frf"), folder + QStringLiteral("/大写.FRF"));
    const StoreResult imported = store().importFile(QStringLiteral("frmSaleOrder"), folder + QStringLiteral("/大写.FRF"));
    ASSERT_TRUE(imported.ok());
    const auto row = store().row(imported.newReportNo);
    EXPECT_EQ(row->reportName, QStringLiteral("大写"));
    EXPECT_EQ(row->moduleNo, QStringLiteral("frmSaleOrder"));
    EXPECT_FALSE(row->isDefault);
    // The bytes are still those of the default after being copied by add(), exported, copied on
    // disk and imported.
    EXPECT_EQ(*store().templateBytes(imported.newReportNo), templateNamed(QStringLiteral("默认")));
    EXPECT_EQ(store().exportFile(QStringLiteral("999999"), folder + QStringLiteral("/x")).outcome, Outcome::Missing);
    // An unknown template number is Missing, but a known template that cannot be written to its
    // folder is a FileError.
    EXPECT_EQ(store().exportFile(mine, folder + QStringLiteral("/no/such/dir/x")).outcome, Outcome::FileError);
}

TEST_P(TemplateStoreTest, ForeignFilesAreRefusedAndNothingIsStored)
{
    const QString folder = scratch().folder();
    const std::pair<const char*, QByteArray> files[] = {{"old.frf", QByteArray("\x17\x00FRF2.4 binary\xff", 16)},
                                                        {"empty.frf", QByteArray()},
                                                        {"newer.frf", QByteArray("LUMORA-REPORT 9\n{}")}};
    // These files can all be opened, so the refusal has to come from their content. The file that
    // does not exist, tried after the loop, gives FileError instead.
    for (const auto& [name, bytes] : files) {
        QFile file(folder + QLatin1Char('/') + QLatin1String(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        // Closing writes out what QFile still buffers; importFile() opens the path anew and would
        // otherwise miss it.
        file.close();
        const StoreResult result = store().importFile(module, file.fileName());
        EXPECT_EQ(result.outcome, Outcome::NotATemplate) << name;
        EXPECT_FALSE(result.message([](const QString& s) { return s; }).isEmpty());
    }
    EXPECT_EQ(store().importFile(module, folder + QStringLiteral("/missing.frf")).outcome, Outcome::FileError);
    EXPECT_EQ(names(), QStringList{QStringLiteral("标准格式")});
}

TEST(TemplateFileNames, ImportNamesAndExportPaths)
{
    EXPECT_EQ(ReportTemplateStore::nameFromFile(QStringLiteral("/a/b/销售单.frf")), QStringLiteral("销售单"));
    EXPECT_EQ(ReportTemplateStore::nameFromFile(QStringLiteral("/a/b/Sale.FRF")), QStringLiteral("Sale"));
    // Only the suffix at the end is cut off, so an earlier ".frf" inside the name stays.
    EXPECT_EQ(ReportTemplateStore::nameFromFile(QStringLiteral("/a/b/my.frf.backup.frf")), QStringLiteral("my.frf.backup"));
    EXPECT_EQ(ReportTemplateStore::nameFromFile(QStringLiteral("/a/b/plain")), QStringLiteral("plain"));
    EXPECT_EQ(ReportTemplateStore::exportPath(QStringLiteral("/x/单据")), QStringLiteral("/x/单据.frf"));
    EXPECT_EQ(ReportTemplateStore::exportPath(QStringLiteral("/x/单据.frf")), QStringLiteral("/x/单据.frf"));
}

// Tests written with TEST_P run only for the parameters given by an instantiation; the plain TEST
// above does not depend on it.
LUMORA_INSTANTIATE_BACKENDS(TemplateStoreTest);

} // namespace
