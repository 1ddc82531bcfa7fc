/*
 * Checks that the demonstration account set holds together when the real master-data windows, the
 * key counter and the picture cache work on it. The fixture adds fake services, scripted dialogs
 * and recorded messages to the form context, so the tests can run without a person answering.
 * Expected values mostly come from SQL sent straight to the same database and are compared with
 * what a window or function delivers. Lower bounds on row counts keep a comparison from passing
 * merely because both sides are empty.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include "framework/forms/FormContext.h"
#include "framework/keys/Keys.h"
#include "framework/messagebox/MessageBox.h"
#include "framework/settings/Pictures.h"
#include "framework/translation/SessionLanguage.h"
#include "framework/windows/Pickers.h"
#include "framework/windows/RefreshHub.h"
#include "masterdata/bases/ListDeclarations.h"
#include "masterdata/bases/RootBaseInfo.h"
#include "masterdata/categories/CategoryStore.h"
#include "masterdata/categories/CategoryTree.h"
#include "masterdata/goods/BrandEdit.h"
#include "masterdata/goods/GoodsInfo.h"
#include "platform/ui/ScriptedMessageService.h"
#include "tests/framework/forms/FakeServices.h"
#include "tests/support/DemoSetTest.h"
#include "tests/support/ScriptedDialogService.h"

using namespace lumora;
using namespace lumora::masterdata;

namespace {

// The demonstration account set with the master-data windows' services.
class DemoSetTest : public test::DemoSetTest {
protected:
    void SetUp() override
    {
        test::DemoSetTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The context stores addresses of the fixture's members. The windows are locals of the
        // test bodies, so they are gone before these members are destroyed.
        form.services = &formServices;
        form.dialogs = &dialogs;
        form.refresh = &refresh;
        form.pickers = &pickers;
    }

    int count(const QString& sql, const QVariantList& values = {}) { return demo->scalar(sql, values).toInt(); }

    test::FakeServices formServices;
    test::ScriptedDialogService dialogs;
    windows::RefreshHub refresh;
    windows::PickerRegistry pickers;
    ui::ScriptedMessageService messages;
    // Has to follow messages, which it is initialised with. Destruction runs in reverse, so this
    // guard is gone before the service it refers to.
    ScopedMessageService scopedMessages{messages};
    // Fixes the language for the whole test, since message titles are compared with Chinese text.
    ScopedSessionLanguage chinese{LanguageChinese};

};

// Walks the tree depth first, parents before their children, and returns the first item whose
// first column equals the caption exactly, or nullptr if there is none.
QTreeWidgetItem* findItem(QTreeWidget* tree, const QString& caption)
{
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        if ((*it)->text(0) == caption)
            return *it;
    }
    return nullptr;
}

// The goods list shows every goods item; a top category shows the goods of its subcategories,
// the kit among them.
TEST_P(DemoSetTest, GoodsListShowsTheGoodsByTheirCategories)
{
    TfrmGoodsInfo list(form, ListServices{});
    // The list lives on the stack, so Qt must not delete it when it closes.
    list.setAttribute(Qt::WA_DeleteOnClose, false);
    list.show();
    EXPECT_EQ(list.dtsBaseData.recordCount(), count(QStringLiteral("SELECT COUNT(*) FROM JBGoods")));
    // Equality alone would also hold for an empty table and an empty list; this bound rules that
    // out.
    EXPECT_GE(list.dtsBaseData.recordCount(), 35);

    ASSERT_NE(list.suitreeType, nullptr);
    QTreeWidgetItem* office = findItem(list.suitreeType, QString::fromUtf8("文具办公"));
    ASSERT_NE(office, nullptr);
    EXPECT_GT(office->childCount(), 1);
    // Calls the click handler directly, so the result does not depend on where the item is drawn.
    list.suitreeTypeClick(office);
    // t is the category a goods item is filed under and p is that category's parent, so this
    // counts goods exactly one level below the top category. Goods filed directly under it or two
    // levels down would not be counted, and the equality below relies on the set having none that
    // the list shows.
    const int below = count(QStringLiteral("SELECT COUNT(*) FROM JBGoods g JOIN JBGoodsType t ON t.GoodsTypeNo = g.GoodsTypeNo "
                                           "JOIN JBGoodsType p ON p.GoodsTypeNo = t.ParentNo WHERE p.GoodsTypeName = ?"),
                            {QString::fromUtf8("文具办公")});
    EXPECT_GT(below, 1);
    EXPECT_EQ(list.dtsBaseData.recordCount(), below);
    const QString kitCode = demo->scalar(QStringLiteral("SELECT GoodsCode FROM JBGoods WHERE CombineFlag = 1")).toString();
    // Searches the list as filtered by the click, so finding the kit proves that it belongs below
    // this category.
    EXPECT_TRUE(list.dtsBaseData.locate(QStringLiteral("GoodsCode"), kitCode));
    EXPECT_EQ(messages.count(), 0) << messages.titles().join(QLatin1Char('|')).toStdString();
}

// Every master list of the set opens and shows at least the set's own rows.
TEST_P(DemoSetTest, EveryMasterListShowsTheDemonstrationRows)
{
    for (const ListDeclaration& declaration : MasterDataLists()) {
        SCOPED_TRACE(declaration.className.toStdString());
        // A table name cannot be a bound parameter, so it is put into the text; it comes from the
        // list's own declaration.
        const int rows = count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(declaration.table));
        TfrmRootBaseInfo list(form, declaration, ListServices{});
        list.setAttribute(Qt::WA_DeleteOnClose, false);
        list.show();
        // Equal counts mean that the list's query neither drops rows, as a join to a missing
        // partner would, nor repeats them.
        EXPECT_EQ(list.dtsBaseData.recordCount(), rows);
        list.close();
    }
    EXPECT_EQ(messages.count(), 0) << messages.titles().join(QLatin1Char('|')).toStdString();
}

// Keys handed out after the demonstration rows are free: through the key counter for every
// master table, and through the dialogs' save of a new brand and a new category.
TEST_P(DemoSetTest, NewKeysFollowTheDemonstrationRows)
{
    const QString organ = form.AccountOptions.OrgDptNo;
    // The SUBSTR below compares the first four characters of each key with this code, which works
    // only for a code of that length.
    ASSERT_EQ(organ.size(), 4);
    // The width is the number of digits after the organisation code: 4 for the category tables and
    // departments, 6 for the others.
    const struct {
        const char* table;
        const char* key;
        int width;
    } tables[] = {{"JBGoodsType", "GoodsTypeNo", 4}, {"JBClientType", "TypeNo", 4},    {"JBSupplierType", "SupplierTypeNo", 4},
                  {"JBDepartMent", "DepartmentNo", 4}, {"JBBrand", "BrandNo", 6},       {"JBGoods", "GoodsNo", 6},
                  {"JBEmployee", "EmployeeNo", 6},   {"JBClientLevel", "ClientLevelNo", 6}, {"JBClient", "ClientNo", 6},
                  {"JBSupplier", "SupplierNo", 6},   {"JBStore", "StoreNo", 6},          {"JBAccountDetail", "AccSubjectNo", 6},
                  {"JBExpense", "ExpenseNo", 6}};
    for (const auto& t : tables) {
        SCOPED_TRACE(t.table);
        const QString table = QString::fromLatin1(t.table);
        const QString field = QString::fromLatin1(t.key);
        // Keys are stored as text, so they are cast to compare by number. Only keys with the set's
        // own prefix count, so rows of another organisation cannot raise the maximum.
        const qint64 largest =
            demo->scalar(QStringLiteral("SELECT MAX(CAST(%1 AS BIGINT)) FROM %2 WHERE SUBSTR(%1, 1, 4) = ?").arg(field, table), {organ})
                .toLongLong();
        ASSERT_GT(largest, 0) << "the set has rows of its own";
        // With code 1111, width 6 and a largest key of 1111000012, the new key must start with
        // 1111, have 4 + 6 = 10 characters and be greater than 1111000012.
        const QString key = NextTableSerial(*demo, form.AccountOptions, table, field, t.width);
        EXPECT_TRUE(key.startsWith(organ)) << key.toStdString();
        EXPECT_EQ(key.size(), organ.size() + t.width);
        EXPECT_GT(key.toLongLong(), largest);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(table, field), {key}), 0);
    }

    TfrmBrandEdit brand(form);
    // The dialog is told its table, key and query here, before show(), because no list window
    // opens it in this test.
    brand.strTableName = QStringLiteral("JBBrand");
    brand.strTableKey = QStringLiteral("BrandNo");
    brand.strBaseSQL = QStringLiteral("SELECT a.* FROM JBBrand a WHERE %s ORDER BY a.BrandCode");
    brand.intEdit = 1;
    brand.show();
    const int brands = count(QStringLiteral("SELECT COUNT(*) FROM JBBrand"));
    brand.suidbBrandCode->setText(QStringLiteral("B-NEW"));
    // setText clears the modified flag and emits no editingFinished, so both are supplied by hand
    // to make the text count as typed. The name field below needs the same.
    brand.suidbBrandCode->setModified(true);
    Q_EMIT brand.suidbBrandCode->editingFinished();
    brand.suidbBrandName->setText(QString::fromUtf8("新品牌"));
    brand.suidbBrandName->setModified(true);
    Q_EMIT brand.suidbBrandName->editingFinished();
    brand.suibtSave->click();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM JBBrand")), brands + 1);
    // Found through its code, because the key was made during the save and is not known to the
    // test.
    const QString brandNo = demo->scalar(QStringLiteral("SELECT BrandNo FROM JBBrand WHERE BrandCode = 'B-NEW'")).toString();
    EXPECT_TRUE(brandNo.startsWith(organ)) << brandNo.toStdString();

    // Calls the save function without a dialog; the returned struct carries both the outcome and
    // the new key.
    const CategorySave category = InsertCategory(*demo, form.AccountOptions, GoodsTypeTable(), QString(), QString(),
                                                 QStringLiteral("T-NEW"), QString::fromUtf8("新类别"));
    EXPECT_EQ(category.result, CategorySaveResult::Saved);
    EXPECT_TRUE(category.key.startsWith(organ)) << category.key.toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM JBGoodsType WHERE GoodsTypeNo = ?"), {category.key}), 1);
    // Other messages are tolerated here. Only the one saying that the number already exists is
    // ruled out, as it would mean that a key or code collided with a demonstration row.
    for (const auto& message : messages.titles())
        EXPECT_NE(message, QString::fromUtf8("保存失败，已存在相同编号"));
}

// Every goods picture of the set reaches the local cache and is shown, as the goods dialog shows it.
TEST_P(DemoSetTest, GoodsPicturesAreShownFromTheCache)
{
    QStringList goodsWithPictures;
    {
        // The keys are collected first and the query ends with this block, so no result set is
        // still open on the connection when the pictures are read.
        QSqlQuery rows = demo->exec(QStringLiteral("SELECT GoodsNo FROM JBGoodsPicture ORDER BY GoodsNo"));
        while (rows.next())
            goodsWithPictures << rows.value(0).toString();
    }
    ASSERT_FALSE(goodsWithPictures.isEmpty());
    // All paths lie in the scratch folder, which keeps the test away from a user's own picture
    // cache.
    const PictureCache cache{QDir(scratch().folder()).filePath(QStringLiteral("pictures")),
                             QDir(scratch().folder()).filePath(QStringLiteral("ConfigServer.ini")), QStringLiteral("yszt")};
    QLabel picture;
    for (const QString& goodsNo : goodsWithPictures) {
        SCOPED_TRACE(goodsNo.toStdString());
        EXPECT_TRUE(ShowGoodsPicture(*demo, cache, &picture, goodsNo));
        EXPECT_FALSE(picture.pixmap().isNull());
    }
    // MIN picks the same item on every run. NOT IN matches nothing once its subquery yields a
    // NULL, so this relies on GoodsNo being filled in every picture row.
    const QString without =
        demo->scalar(QStringLiteral("SELECT MIN(GoodsNo) FROM JBGoods WHERE GoodsNo NOT IN (SELECT GoodsNo FROM JBGoodsPicture)")).toString();
    EXPECT_FALSE(ShowGoodsPicture(*demo, cache, &picture, without));
}

// The customer records of the set hold what their dialogs require of a new record, naming rows
// that exist: a contact record its contact method and nature.
TEST_P(DemoSetTest, CustomerRecordsHoldWhatTheirDialogsRequire)
{
    const struct {
        const char* table;
        // An SQL condition that is true for a deficient row. The IS NULL tests for contacts are
        // needed beside NOT IN, because NULL NOT IN (...) gives NULL, not true, and a missing
        // method or nature would pass unseen. COALESCE(x,'')='' catches NULL and empty text alike.
        const char* lacking;
    } records[] = {
        {"KHContact",
         "CMeansNo IS NULL OR CKindNo IS NULL OR COALESCE(Content,'')='' OR CMeansNo NOT IN (SELECT CMeansNo FROM KHContactMeans) "
         "OR CKindNo NOT IN (SELECT CKindNo FROM KHContactKind)"},
        {"KHServer", "COALESCE(UserNo,'')='' OR COALESCE(ServerContent,'')=''"},
        {"KHInterview", "COALESCE(UserNo,'')='' OR COALESCE(InterviewContent,'')=''"},
        {"KHCompact", "COALESCE(CompactName,'')='' OR COALESCE(CompactContent,'')=''"},
    };
    for (const auto& record : records) {
        SCOPED_TRACE(record.table);
        // Without any rows, the check for deficient ones would pass without having tested
        // anything.
        EXPECT_GT(count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(record.table))), 0);
        // Passing both values to one arg() call fills the two markers in a single pass, so a
        // percent sign inside the condition would not be taken for a marker.
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(QLatin1String(record.table), QLatin1String(record.lacking))),
                  0);
    }
}

// Makes gtest run the tests above once for each database backend the macro supplies.
LUMORA_INSTANTIATE_BACKENDS(DemoSetTest);

} // namespace
