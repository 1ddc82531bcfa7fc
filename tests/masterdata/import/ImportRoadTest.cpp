/*
 * Drives the import wizard inside the running program and checks both what it tells the user and
 * what reaches the account set's database. A test hands a callback to run, which passes it the
 * main window and the connection; inWizard then queues the steps, opens the wizard and closes it
 * afterwards. The steps call the wizard's click handlers directly and read its pages, memo lines
 * and messages. The messages recorder keeps collecting across clicks, so it is cleared before a
 * click whose messages are checked.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>

#include <functional>

#include "framework/translation/SessionLanguage.h"
#include "masterdata/import/ImportBaseInfo.h"
#include "tests/accountdb/DatabaseShape.h"
#include "tests/masterdata/import/ImportWizardSteps.h"
#include "tests/support/RoadHarness.h"
#include "tests/support/Utf8.h"

using namespace lumora;
using namespace lumora::masterdata;
using namespace lumora::shell;

namespace {

using test::u;

// The administrator of a fresh account set opens the import from the main menu (NJBImport) of the
// running program and works through the wizard.
class ImportRoad : public test::RoadHarness {
protected:
    // Runs the program; `drive` works on the main window with the account set's connection.
    void run(const std::function<void(TfrmMain&, db::Connection&)>& drive)
    {
        // account() is evaluated inside the callback, so the connection is fetched only once the
        // harness hands over the main window.
        RoadHarness::run([&](TfrmMain& main) { drive(main, account()); });
    }

    // Opens the wizard from its menu item and runs `steps` on it while it is shown; closes it after.
    static void inWizard(TfrmMain& main, const std::function<void(TfrmImportBaseInfo&)>& steps)
    {
        // Stays false when no import wizard is the active modal window, so steps that never ran
        // show up as a failure after the click instead of passing unnoticed.
        bool seen = false;
        // Queued before the menu click because a modal dialog keeps the click from returning until
        // it closes. The zero timer then fires in the dialog's own event loop, where
        // activeModalWidget() finds it. The captured locals stay alive while the click blocks.
        QTimer::singleShot(0, [&] {
            auto* wizard = qobject_cast<TfrmImportBaseInfo*>(QApplication::activeModalWidget());
            if (!wizard)
                return;
            seen = true;
            steps(*wizard);
            // A failed ASSERT in the steps leaves only that callback, so the wizard is still
            // closed here and the blocked click can return.
            wizard->close();
        });
        main.clickMenuItem(QStringLiteral("NJBImport"));
        EXPECT_TRUE(seen) << "the wizard came up from NJBImport";
    }

    // The goods of the workbooks: the rows the database holds afterwards, whatever the file.
    void importGoodsWorkbook(const char* file, const QString& sheet)
    {
        // A local declared before run, so the language holds for the whole session; the messages
        // and memo lines compared below are Chinese.
        ScopedSessionLanguage chinese(LanguageChinese);
        run([&](TfrmMain& main, db::Connection& account) {
            // The brand has to exist before the import, which links goods to it by name: G001 ends
            // up with B0000001.
            account.execute(QStringLiteral("INSERT INTO JBBrand (BrandNo, BrandCode, BrandName) VALUES ('B0000001', 'B1', 'Acme')"));
            // A baseline instead of an assumed zero; for the same reason the final query looks
            // only at codes beginning with G.
            const int goodsBefore = account.scalar(QStringLiteral("SELECT COUNT(*) FROM JBGoods")).toInt();
            inWizard(main, [&](TfrmImportBaseInfo& wizard) {
                test::OpenWorkbookSheet(wizard, test::ImportFixture(file), sheet, u("商品资料"));
                std::vector<FieldPair> mapping = wizard.mapping();
                // Destinations in column order. The empty last entry is an eighth column that no
                // field claims, which must not stop the import.
                const QStringList expected{QStringLiteral("GoodsCode"), QStringLiteral("GoodsName"), QStringLiteral("GoodsTypeName"),
                                           QStringLiteral("BrandName"), QStringLiteral("BRefPrice"), QStringLiteral("BaseUnit"),
                                           QStringLiteral("Memo"), QString()};
                // Fatal, because the loop below indexes the mapping by the expected size.
                ASSERT_EQ(mapping.size(), std::size_t(expected.size()));
                for (int i = 0; i < expected.size(); ++i)
                    EXPECT_EQ(mapping[std::size_t(i)].destination, expected[i]) << "mapped by its caption: " << mapping[std::size_t(i)].source.toStdString();

                // Without the code nothing is written; the message names the caption.
                wizard.setDestinationField(0, QString());
                messages.clear();
                wizard.suibtBeginImportClick();
                const QString missing = u("导入初始化失败！出错原因：在目的字段中没有字段【商品编号】。");
                EXPECT_EQ(messages.titles(), QStringList{missing});
                // The refusal has to reach both the message box and the wizard's memo.
                EXPECT_TRUE(test::MemoLines(wizard).contains(missing));
                EXPECT_EQ(account.scalar(QStringLiteral("SELECT COUNT(*) FROM JBGoods")).toInt(), goodsBefore);
                // Categories are created during an import, so a refused start must not leave one
                // behind either.
                EXPECT_EQ(account.scalar(QStringLiteral("SELECT COUNT(*) FROM JBGoodsType")).toInt(), 0);

                // The same wizard goes on: a refused start keeps the other mappings, and putting
                // the code back is enough for a second run.
                wizard.setDestinationField(0, QStringLiteral("GoodsCode"));
                messages.clear();
                wizard.suibtBeginImportClick();
                EXPECT_EQ(messages.count(), 0) << messages.titles().join(QLatin1Char('|')).toStdString();
                const QStringList memo = test::MemoLines(wizard);
                // Four imported and three refused rows account for the seven rows of the sheet.
                // One bad row does not undo or stop the others.
                EXPECT_EQ(memo.filter(u("导入 成功！")).size(), 4) << memo.join(QLatin1Char('\n')).toStdString();
                EXPECT_EQ(memo.filter(u("导入 失败！")).size(), 3);
                EXPECT_EQ(memo.filter(u("失败原因：")).size(), 3) << "every refused row with its reason";
                // The memo puts a reason on the line directly after its failure line. The name is
                // escaped since it becomes part of a pattern, and a missing line gives an empty
                // string, which fails the contains checks.
                const auto reasonAfter = [&memo](const QString& name) {
                    const int at = memo.indexOf(QRegularExpression(QStringLiteral("^【") + QRegularExpression::escape(name) + u("】导入 失败！$")));
                    return at >= 0 && at + 1 < memo.size() ? memo[at + 1] : QString();
                };
                EXPECT_TRUE(reasonAfter(QStringLiteral("Duplicate screwdriver")).contains(u("已存在相同编号")));
                EXPECT_TRUE(reasonAfter(u("锤子")).contains(u("【参考进价】不是数字")));
                // One character over the limit: 101 against the 100 allowed. The memo line must
                // carry the name uncut for this lookup to match.
                EXPECT_TRUE(reasonAfter(QString(101, QChar(0x957f))).contains(u("【商品名称】长度不能大于 : 100")));
                EXPECT_EQ(memo.last(), u("--------------导入数据完毕！------------"));
            });
            // Good rows whole; bad rows and their categories without a trace; one category, made once.
            EXPECT_EQ(test::QueryRows(account, QStringLiteral("SELECT g.GoodsCode, g.GoodsName, COALESCE(t.GoodsTypeName,'-'), "
                                                              "COALESCE(g.BrandNo,'-'), g.BRefPrice, g.BaseUnit, COALESCE(g.Memo,'-') "
                                                              "FROM JBGoods g LEFT JOIN JBGoodsType t ON t.GoodsTypeNo=g.GoodsTypeNo "
                                                              "WHERE g.GoodsCode LIKE 'G%' ORDER BY g.GoodsCode")),
                      (QStringList{u("G001|螺丝刀|工具|B0000001|12.5|把|first"), u("G002|扳手|工具|-|0|把|-"), u("G005|胶带|-|-|3|卷|-"),
                                   u("G006|钳子|工具|B0000001|0.5|把|O'Neil")}));
            // G001, G002 and G006 share this category, so the first of them creates it and the
            // later ones must find it again. Its parent is 0.
            EXPECT_EQ(test::QueryRows(account, QStringLiteral("SELECT GoodsTypeName, ParentNo FROM JBGoodsType")), QStringList{u("工具|0")});
            EXPECT_EQ(account.scalar(QStringLiteral("SELECT COUNT(*) FROM JBBrand")).toInt(), 1) << "no brand made";
        });
    }
};

// Captions and session language agree here, the plain case of mapping by caption.
TEST_P(ImportRoad, ChineseXlsxMapsItselfAndImportsTheGoodRowsWhole)
{
    importGoodsWorkbook("goods-zh.xlsx", u("商品"));
}

// The captions are English while the session stays Chinese, so the mapping must recognise them
// regardless of the session language. The expected rows are those of the xlsx test.
TEST_P(ImportRoad, EnglishXlsImportsTheSameRows)
{
    importGoodsWorkbook("goods-en.xls", QStringLiteral("Goods"));
}

// Member cards from the workbook's second sheet: mapped by caption, and every card gets the
// defaults it lacks.
TEST_P(ImportRoad, MemberCardsGetTheirDefaults)
{
    ScopedSessionLanguage chinese(LanguageChinese);
    run([&](TfrmMain& main, db::Connection& account) {
        // Sets three columns only; the final query expects card type, sales type and discount to
        // be filled for this card as well.
        account.execute(QStringLiteral("INSERT INTO QTCards (CardNo, CardsCode, HolderNAme) VALUES ('111100000900', 'OLD', 'Old')"));
        inWizard(main, [&](TfrmImportBaseInfo& wizard) {
            test::OpenWorkbookSheet(wizard, test::ImportFixture("goods-zh.xlsx"), u("会员"), u("会员资料"));
            std::vector<FieldPair> mapping = wizard.mapping();
            // Fatal, as the four lookups below index the mapping. No column maps to SalesType, so
            // the value expected for it later cannot come from the sheet.
            ASSERT_EQ(mapping.size(), 4u);
            EXPECT_EQ(mapping[0].destination, QStringLiteral("CardsCode"));
            EXPECT_EQ(mapping[1].destination, QStringLiteral("HolderNAme"));
            EXPECT_EQ(mapping[2].destination, QStringLiteral("CardType"));
            EXPECT_EQ(mapping[3].destination, QStringLiteral("Discount"));
            wizard.suibtBeginImportClick();
            EXPECT_EQ(test::MemoLines(wizard).filter(u("导入 成功！")).size(), 2);
        });
        // C002 shows that values from the sheet win over defaults: it keeps its own card type and
        // a discount of 90.
        EXPECT_EQ(test::QueryRows(account, QStringLiteral("SELECT CardsCode, HolderNAme, CardType, SalesType, Discount FROM QTCards "
                                                          "ORDER BY CardsCode")),
                  (QStringList{u("C001|张三|普通会员卡|固定折扣|100"), u("C002|李四|储值卡|固定折扣|90"), u("OLD|Old|普通会员卡|固定折扣|100")}));
    });
}

// Entries checked page by page; a source that cannot be opened is reported and the wizard stays.
TEST_P(ImportRoad, SourcesThatCannotBeOpenedKeepTheWizardOnItsPage)
{
    ScopedSessionLanguage chinese(LanguageChinese);
    run([&](TfrmMain& main, db::Connection&) {
        inWizard(main, [&](TfrmImportBaseInfo& wizard) {
            const QString missing = test::ImportFixture("missing.mdb");
            // One attempt: the source kind to choose, how to fill in its page, the page expected
            // before and after, and the message. An empty message means the text comes from the
            // reader or driver, so only its kind and presence are checked.
            struct Step {
                QRadioButton* kind;
                std::function<void()> fill;
                int page;
                QString message;
            };
            // For the file kinds the order goes from no path to a path that does not exist; Access
            // adds an existing file that is not a database, which passes the existence check and
            // fails on opening.
            const Step steps[] = {
                {wizard.rbExcel, [&] { wizard.edtExcelPath->clear(); }, TfrmImportBaseInfo::PageExcel, u("请选择【Execl 文件】")},
                {wizard.rbExcel, [&] { wizard.edtExcelPath->setText(test::ImportFixture("none.xlsx")); }, TfrmImportBaseInfo::PageExcel,
                 u("【") + test::ImportFixture("none.xlsx") + u("】不存在！")},
                {wizard.rbAccess, [&] { wizard.edtAccessPath->clear(); }, TfrmImportBaseInfo::PageAccess, u("请选择【Access 文件】")},
                {wizard.rbAccess, [&] { wizard.edtAccessPath->setText(missing); }, TfrmImportBaseInfo::PageAccess,
                 u("【") + missing + u("】不存在！请检查.")},
                {wizard.rbAccess, [&] { wizard.edtAccessPath->setText(test::ImportFixture("goods-en.xls")); },
                 TfrmImportBaseInfo::PageAccess, QString()},
                {wizard.rbSqlServer, [&] { wizard.cmbDataBaseName->setEditText(QString()); }, TfrmImportBaseInfo::PageSqlServer,
                 u("【数据库名】不能为空")},
                {wizard.rbSqlServer,
                 [&] {
                     // Port 1 on the local machine, where no server is expected to answer, so the
                     // failure comes from connecting and not from the entry checks.
                     wizard.edtSeverNAme->setText(QStringLiteral("127.0.0.1,1"));
                     wizard.cmbDataBaseName->setEditText(QStringLiteral("shop"));
                 },
                 TfrmImportBaseInfo::PageSqlServer, QString()},
            };
            for (const Step& step : steps) {
                SCOPED_TRACE(step.kind->objectName().toStdString() + " " + step.message.toStdString());
                // Brings the wizard back to the source page from whichever page the previous step
                // left it on; the assertion after it also covers the first round.
                wizard.suibtSqlServerPreClick();
                ASSERT_EQ(wizard.currentPage(), TfrmImportBaseInfo::PageSource);
                step.kind->setChecked(true);
                wizard.suibtSourceNextClick();
                ASSERT_EQ(wizard.currentPage(), step.page);
                // Filled in only after the page has been entered. The next click is the same
                // handler as before, but now it tries to open the source instead of turning to the
                // kind's page.
                step.fill();
                messages.clear();
                wizard.suibtSourceNextClick();
                EXPECT_EQ(wizard.currentPage(), step.page) << "the wizard stays on its page";
                // Fatal, because last() below needs a message; exactly one also rules out a second
                // report for the same failure.
                ASSERT_EQ(messages.count(), 1);
                if (step.message.isEmpty()) {
                    EXPECT_EQ(messages.last().kind, ui::MessageError) << "the reader's or driver's own text";
                    EXPECT_FALSE(messages.last().title.isEmpty());
                } else {
                    EXPECT_EQ(messages.last().title, step.message);
                }
            }
        });
    });
}

// Value-parameterized tests run only through an instantiation; this line supplies the parameters
// for every TEST_P of ImportRoad.
LUMORA_INSTANTIATE_BACKENDS(ImportRoad);

} // namespace
