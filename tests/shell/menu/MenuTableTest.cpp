/*
 * Checks the menu table, both the built-in one and texts given to the parser. The built-in table
 * is tested in three ways: the order and captions of the bar, rules that hold for each entry, and
 * a sample of entries compared field by field. The parser tests feed it small tab-separated texts
 * with one fault each and expect a std::runtime_error. Other tests cover window classes shared by
 * several entries and the form name derived from a class name.
 */
#include "shell/menu/MenuTable.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace lumora::shell {
namespace {

TEST(MenuTable, BarHoldsTheFourteenMenusInOrder)
{
    const MenuTable& table = MenuTable::mainMenu();
    const QStringList expected = {"NJB", "NQT", "NJH", "NXS", "NCK", "NSC", "NKH",
                                  "NCW", "NReport", "NMobile", "NFZ", "NXT", "NWindow", "NHelp"};
    EXPECT_EQ(table.topMenus(), expected);
    // Runs parallel to the expected names: captions[i] belongs to expected[i], so a menu added to
    // one list needs its caption at the same position in the other.
    const QStringList captions = {"资料管理(&A)", "前台管理(&B)", "采购管理(&C)", "销售管理(&D)", "仓库管理(&E)",
                                  "生产管理(&F)", "客户关系管理(&G)", "财务管理(&H)", "报表统计(&I)", "移动互联网办公",
                                  "辅助工具(&J)", "系统管理(&K)", "窗口(&L)", "帮助(&M)"};
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ(table.find(expected[i])->caption, captions[i]) << expected[i].toStdString();
}

TEST(MenuTable, EveryEntryIsWellFormed)
{
    const MenuTable& table = MenuTable::mainMenu();
    int windows = 0;
    for (const MenuItemDef& def : table.items()) {
        // Adds the entry's name to failures raised in this round, as the checks below do not name
        // it themselves.
        SCOPED_TRACE(def.name.toStdString());
        EXPECT_FALSE(def.caption.isEmpty());
        if (def.rule == OpenRule::Separator) {
            EXPECT_EQ(def.caption, "-");
        }
        // An entry that opens a window names its class here; actions are left out because their
        // target is a command word such as "calculator".
        if (def.opensWindow()) {
            EXPECT_TRUE(def.target.startsWith("Tfrm")) << def.target.toStdString();
            ++windows;
        }
        if (def.rule == OpenRule::Submenu) {
            // A submenu without children would open as an empty popup.
            EXPECT_FALSE(table.children(def.name).isEmpty());
        }
    }
    // A lower bound keeps the loop from passing on an empty or cut-off table, yet lets windows be
    // added without touching the test.
    EXPECT_GT(windows, 200);
}

// The expected fields of one entry. The target is a window class for entries that open a window, a
// command word for actions and empty for submenus; page is 0 unless the entry asks for another.
struct ItemCase {
    const char* name;
    const char* parent;
    const char* caption;
    OpenRule rule;
    const char* target;
    bool hidden;
    int page;
};

void PrintTo(const ItemCase& c, std::ostream* os) { *os << c.name; }

class MenuItemTest : public ::testing::TestWithParam<ItemCase> {};

TEST_P(MenuItemTest, CarriesCaptionTargetAndRule)
{
    const ItemCase& c = GetParam();
    // Looked up in lower case to show that find ignores case: "njbsupplier" finds the entry, whose
    // name still reads "NJBSupplier".
    const MenuItemDef* def = MenuTable::mainMenu().find(QString::fromLatin1(c.name).toLower());
    // An assertion rather than an expectation, because the lines below dereference the pointer.
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(def->name, QString::fromLatin1(c.name));
    EXPECT_EQ(def->parent, QString::fromLatin1(c.parent));
    EXPECT_EQ(def->caption, QString::fromUtf8(c.caption));
    EXPECT_EQ(def->rule, c.rule);
    EXPECT_EQ(def->target, QString::fromLatin1(c.target));
    EXPECT_EQ(def->hidden, c.hidden);
    EXPECT_EQ(def->page, c.page);
}

// Captions are compared exactly, so the trailing space in the N181 caption belongs to the expected
// value. The entry names double as test names and must therefore stay unique and free of
// punctuation.
INSTANTIATE_TEST_SUITE_P(
    Samples, MenuItemTest,
    ::testing::Values(ItemCase{"NJBCompany", "NJB", "本单位信息", OpenRule::Modal, "TfrmOrgan", true, 0},
                      ItemCase{"NJBSupplier", "NJB", "供应商资料", OpenRule::Single, "TfrmSupplierInfo", false, 0},
                      ItemCase{"NJBPayType", "N28", "结算账户", OpenRule::NewEachTime, "TfrmRePayTypeInfo", false, 0},
                      ItemCase{"N25", "N28", "企业资料", OpenRule::Submenu, "", false, 0},
                      ItemCase{"NQTEmployee", "NQT", "导购员/柜组设置", OpenRule::Single, "TfrmEmployeeInfo", false, 0},
                      ItemCase{"NJHReORder", "NJH", "采购退回单", OpenRule::Single, "TfrmBuyReturnOrder", true, 0},
                      ItemCase{"N181", "NReportJH", "商品类别采购汇总表 ", OpenRule::Single, "TfrmQryCKGoodsTypeTotal", false, 0},
                      ItemCase{"NCWJHExpense", "NCW", "采购费用单", OpenRule::Single, "TfrmJHExpense", false, 0},
                      ItemCase{"MRP2", "MRP1", "MRP运算", OpenRule::Modal, "TfrmMRPCalculate", false, 0},
                      ItemCase{"Layby1", "NReportQT", "Layby单汇总表", OpenRule::Single, "TfrmQryLayBy", false, 0},
                      ItemCase{"N55", "NFZ", "计算器", OpenRule::Action, "calculator", false, 0},
                      ItemCase{"NXTUser", "NXT", "操作员及权限", OpenRule::NewEachTime, "TfrmUserInfo", false, 0},
                      ItemCase{"NXTChangeAccount", "NXT", "切换帐套", OpenRule::Action, "changeAccountSet", false, 0},
                      ItemCase{"NXTAccountOptions", "NXT", "帐套选项", OpenRule::Modal, "TfrmCreateAccount", false, 1},
                      ItemCase{"NDesign", "NXT", "开发制作", OpenRule::Submenu, "", true, 0},
                      ItemCase{"N62", "NWindow", "导航窗体", OpenRule::NewEachTime, "TfrmGuidForm", false, 0},
                      ItemCase{"l1", "NWindow", "关闭窗口(&l)", OpenRule::Action, "windowClose", false, 0},
                      ItemCase{"NHelpAbount", "NHelp", "关于", OpenRule::Modal, "TfrmAbout", false, 0}),
    [](const ::testing::TestParamInfo<ItemCase>& info) { return std::string(info.param.name); });

TEST(MenuTable, SharedTargetsAndSpecialOwners)
{
    const MenuTable& table = MenuTable::mainMenu();
    // Entries in different menus may lead to the same window class, so a target does not identify
    // a single entry.
    EXPECT_EQ(table.find("NJHExpense")->target, table.find("NCWJHExpense")->target);
    EXPECT_EQ(table.find("N103")->target, table.find("N148")->target);
    EXPECT_EQ(table.find("NQTEmployee")->target, table.find("NJBEmployee")->target);
    EXPECT_TRUE(table.find("N35")->applicationOwner);
    EXPECT_FALSE(table.find("NXTBackUp")->applicationOwner);
    EXPECT_EQ(table.find("NHelpDocunment")->shortcut, "F1");
    // The form name is the class name without its leading T; the window opener uses it as the
    // object name of the window.
    EXPECT_EQ(FormNameOfClass("TfrmSupplierInfo"), "frmSupplierInfo");
}

TEST(MenuTable, RejectsFaultyTables)
{
    // Apart from the stated fault each text is meant to be valid, so the exception can be put down
    // to that fault. The repeated name is written "X" and then "x": names that differ only in case
    // count as the same.
    const char* faulty[] = {
        "NA\t\tA\tmenu\nX\tNA\tx\tsideways\tTfrmX\n",       // unknown rule
        "NA\t\tA\tmenu\nX\tNB\tx\tsingle\tTfrmX\n",         // unknown parent
        "NA\t\tA\tmenu\nX\tNA\tx\tsingle\tTfrmX\nx\tNA\ty\tsingle\tTfrmY\n", // repeated name
        "NA\t\tA\tmenu\nX\tNA\tx\tsingle\t\n",              // window without class
        "NA\t\tA\tmenu\nX\tNA\tx\tsingle\tTfrmX\tbold\n",   // unknown flag
        "X\tNA\tx\tsingle\tTfrmX\n",                        // item before its menu
    };
    // The text is streamed into the message because the loop would otherwise not show which table
    // was accepted.
    for (const char* text : faulty)
        EXPECT_THROW(MenuTable::parse(QString::fromUtf8(text)), std::runtime_error) << text;
}

} // namespace
} // namespace lumora::shell
