/*
 * Takes the import wizard from an opened workbook to stored goods, once per session language, and
 * pictures it at the end of each round. Every round empties the goods tables, reaches the field
 * page through OpenWorkbookSheet, checks the first mapped destination, runs the import and counts
 * the rows. The brand is inserted once, since the rounds leave its table alone.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QPixmap>
#include <QTableWidget>

#include "framework/translation/SessionLanguage.h"
#include "masterdata/import/ImportBaseInfo.h"
#include "tests/masterdata/MasterDataTest.h"
#include "tests/masterdata/import/ImportWizardSteps.h"
#include "tests/support/Pictures.h"
#include "tests/support/VisibleTexts.h"

using namespace lumora;
using namespace lumora::masterdata;

namespace {

class ImportWindowTest : public test::MasterDataTest {};

// The mapping page after an import, in Chinese with the Chinese workbook and in English with the
// English one: the captions map themselves in both.
TEST_P(ImportWindowTest, Screenshots)
{
    if (backend() != db::Backend::Sqlite)
        GTEST_SKIP() << "one engine is enough for pictures";
    insert(QStringLiteral("JBBrand"), QStringLiteral("BrandNo"), QStringLiteral("12340001"),
           {{QStringLiteral("BrandCode"), QStringLiteral("B1")}, {QStringLiteral("BrandName"), QStringLiteral("Acme")}});
    for (const auto& [language, workbook, sheet, file] :
         {std::tuple{LanguageChinese, "goods-zh.xlsx", "商品", "import-mapping-zh.png"},
          std::tuple{LanguageEnglish, "goods-en.xls", "Goods", "import-mapping-en.png"}}) {
        // Declared before the wizard, so the language is set while the wizard is built and still
        // holds when it is destroyed.
        ScopedSessionLanguage session(language);
        // The count of 4 below is meant per round, so the goods of the Chinese round must be gone
        // before the English import.
        conn().execute(QStringLiteral("DELETE FROM JBGoods"));
        conn().execute(QStringLiteral("DELETE FROM JBGoodsType"));
        TfrmImportBaseInfo wizard(form);
        wizard.resize(760, 640);
        wizard.show();
        test::OpenWorkbookSheet(wizard, test::ImportFixture(workbook), QString::fromUtf8(sheet), QString::fromUtf8("商品资料"));
        EXPECT_EQ(wizard.mapping().front().destination, QStringLiteral("GoodsCode"));
        wizard.suibtBeginImportClick();
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM JBGoods")), 4);
        if (language == LanguageEnglish) {
            for (const QString& text : test::VisibleChineseTexts(wizard))
                ADD_FAILURE() << text.toStdString();
        }
        test::TakePicture(wizard, QString::fromLatin1(file));
        wizard.close();
    }
}

LUMORA_INSTANTIATE_BACKENDS(ImportWindowTest);

} // namespace
