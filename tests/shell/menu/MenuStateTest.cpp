/*
 * Checks which menu entries are visible and how the menu is turned into a tree. VersionPrc sets
 * visibility from two flags, and BuildMenuTree then walks the visible entries, hiding separators
 * and submenus without content as it goes, so the tests look at the state after the build as well
 * as at the nodes. A small hand-written menu covers the tidying rules, and the real menu table
 * covers the actual entries. Captions are tested in both session languages, as is the removal of
 * accelerator marks.
 */
#include "framework/translation/SessionLanguage.h"
#include "shell/menu/MenuState.h"

#include <gtest/gtest.h>

#include <functional>

namespace lumora::shell {
namespace {

struct VisibilityCase {
    bool posFlag;
    bool useOA;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the flags in failure
// messages instead of raw bytes.
void PrintTo(const VisibilityCase& c, std::ostream* os) { *os << "PosFlag " << c.posFlag << ", USeOA " << c.useOA; }

class VersionPrcTest : public ::testing::TestWithParam<VisibilityCase> {};

TEST_P(VersionPrcTest, RetailAndMessagingFollowTheAccountSet)
{
    const auto [posFlag, useOA] = GetParam();
    MenuState state(MenuTable::mainMenu());
    state.VersionPrc(posFlag, useOA);

    // These entries follow posFlag alone; useOA must not affect them.
    for (const char* retail : {"NQT", "NQTShop", "NQTCashierLog", "NReportQT", "N33", "Layby1", "N273"})
        EXPECT_EQ(state.isVisible(retail), posFlag) << retail;
    EXPECT_EQ(state.isVisible("NFZOA"), useOA);
    // The items of the messaging submenu stay as they are; the submenu hides them.
    EXPECT_TRUE(state.isVisible("NOASend"));
    for (const char* always : {"NSC", "NKH", "NSCMaterail", "NKHManage", "NJB", "NFZAffic", "N55"})
        EXPECT_TRUE(state.isVisible(always)) << always;
    // Hidden under all four flag combinations, so neither flag may bring these entries back.
    for (const char* hidden : {"NJBCompany", "NJHReORder", "N93", "NDesign", "N14"})
        EXPECT_FALSE(state.isVisible(hidden)) << hidden;
}

INSTANTIATE_TEST_SUITE_P(Flags, VersionPrcTest,
                         ::testing::Values(VisibilityCase{false, false}, VisibilityCase{false, true},
                                           VisibilityCase{true, false}, VisibilityCase{true, true}),
                         [](const ::testing::TestParamInfo<VisibilityCase>& info) {
                             // Test names must be unique and may hold only letters and digits
                             // here; {true, false} becomes "PosNoOA".
                             return std::string(info.param.posFlag ? "Pos" : "NoPos") + (info.param.useOA ? "OA" : "NoOA");
                         });

TEST(MenuState, VersionPrcCanBeAppliedAgainForAnotherAccountSet)
{
    MenuState state(MenuTable::mainMenu());
    state.VersionPrc(false, false);
    // The first call hid these entries, so the second has to show them again: the flags must work
    // in both directions, not just hide.
    state.VersionPrc(true, true);
    EXPECT_TRUE(state.isVisible("NQT"));
    EXPECT_TRUE(state.isVisible("NQTShop"));
    EXPECT_TRUE(state.isVisible("NFZOA"));
}

// Collects a tree as "caption" lines indented by depth.
QStringList flatten(const std::vector<MenuTreeNode>& nodes, int depth = 0)
{
    QStringList lines;
    for (const MenuTreeNode& node : nodes) {
        // Two spaces per level: a top node is "NJB", its child "  NJBSupplier", a grandchild "
        // NOASend".
        lines << QString(depth * 2, QLatin1Char(' ')) + node.menuName;
        lines << flatten(node.children, depth + 1);
    }
    return lines;
}

// One entry per line with tab-separated fields: name, parent, caption, rule, target and flags. An
// empty target keeps its tab, as in the "Hid" line, so that "hidden" lands in the flag field.
const char* const sampleMenu = "M\t\tMenu\tmenu\n"
                               "A\tM\tOpen A\tsingle\tTfrmA\n"
                               "S1\tM\t-\tseparator\n"
                               "Sub\tM\tOnly separators\tsubmenu\n"
                               "S2\tSub\t-\tseparator\n"
                               "Deep\tSub\tDeeper\tsubmenu\n"
                               "S3\tDeep\t-\tseparator\n"
                               "Hid\tM\tHidden submenu\tsubmenu\t\thidden\n"
                               "H1\tHid\tInside hidden\tsingle\tTfrmH\n"
                               "Blank\tM\t\tsubmenu\n"
                               "E1\tBlank\t\tsingle\tTfrmE\n"
                               "B\tM\tHidden item\tsingle\tTfrmB\thidden\n"
                               "C\tM\tOpen C\tnew\tTfrmC\n";

TEST(MenuState, BuildMenuTreeMirrorsVisibleCommandsAndTidiesTheMenu)
{
    ScopedSessionLanguage chinese(LanguageChinese);
    const MenuTable table = MenuTable::parse(QString::fromUtf8(sampleMenu));
    MenuState state(table);
    QStringList hiddenByTree;
    // Connected before the build so that it records each hiding in the order it happens.
    QObject::connect(&state, &MenuState::visibilityChanged, [&](const QString& name, bool visible) {
        if (!visible)
            hiddenByTree << name;
    });

    std::vector<MenuTreeNode> nodes;
    EXPECT_TRUE(state.BuildMenuTree("M", nodes));
    // A hidden submenu shows none of its items; an empty caption gives no node; hidden items none.
    EXPECT_EQ(flatten(nodes), (QStringList{"A", "C"}));
    // Separators are hidden, and so is a submenu holding only separators, however deep.
    EXPECT_EQ(hiddenByTree, (QStringList{"S1", "S2", "S3", "Deep", "Sub"}));
    // An entry with an empty caption still counts as content of its submenu.
    EXPECT_TRUE(state.isVisible("Blank"));

    // Building again gives the same tree.
    std::vector<MenuTreeNode> again;
    // This build starts from the separators and submenus hidden by the first one, so that earlier
    // tidying must not change the result.
    state.BuildMenuTree("M", again);
    EXPECT_EQ(flatten(again), flatten(nodes));
}

TEST(MenuState, TreesFollowTheVisibilityOfTheRealMenu)
{
    ScopedSessionLanguage chinese(LanguageChinese);
    MenuState state(MenuTable::mainMenu());
    state.VersionPrc(false, true);
    std::vector<MenuTreeNode> whole;
    // An empty name builds the whole bar, with the top menus themselves as the outermost nodes.
    state.BuildMenuTree({}, whole);
    const QStringList lines = flatten(whole);
    EXPECT_FALSE(lines.contains("NQT"));
    EXPECT_FALSE(lines.contains("  NReportQT"));
    EXPECT_TRUE(lines.contains("NJB"));
    EXPECT_TRUE(lines.contains("  NJBSupplier"));
    EXPECT_FALSE(lines.contains("  NJBCompany"));
    EXPECT_TRUE(lines.contains("    NOASend"));
    // N69 is a separator, hidden by the tree build above and not by the flags.
    EXPECT_FALSE(state.isVisible("N69"));

    std::vector<MenuTreeNode> purchasing;
    state.BuildMenuTree("NJH", purchasing);
    ASSERT_FALSE(purchasing.empty());
    // Building from a named menu leaves out the menu itself: the first node is a child of NJH, not
    // NJH.
    EXPECT_EQ(purchasing.front().menuName, "NJHORder");
    EXPECT_EQ(purchasing.front().caption, "采购订单");
}

TEST(MenuState, CaptionsAreShownInTheSessionLanguage)
{
    ScopedSessionLanguage english(LanguageEnglish);
    MenuState state(MenuTable::mainMenu());
    EXPECT_EQ(state.caption("NJBSupplier"), "Suppliers");
    // A separator's "-" passes through translation unchanged.
    EXPECT_EQ(state.caption("N69"), "-");
}

} // namespace
} // namespace lumora::shell

namespace {

TEST(PlainCaption, DropsAcceleratorMarksForTreeNodes)
{
    // A closing "(&A)" goes as a whole, together with spaces after it, while a bracketed mark at
    // the front loses only its ampersand: "(&A)组" becomes "(A)组". A doubled "&&" stands for one
    // literal ampersand.
    const std::pair<const char*, const char*> cases[] = {
        {"资料管理(&A)", "资料管理"}, {"Data Management(&A)", "Data Management"}, {"退出(&X) ", "退出"},
        {"&File", "File"},          {"R&&D", "R&D"},                            {"采购订单", "采购订单"},
        {"(&A)组", "(A)组"},        {"", ""},
    };
    for (const auto& [caption, plain] : cases)
        EXPECT_EQ(lumora::shell::PlainCaption(QString::fromUtf8(caption)), QString::fromUtf8(plain)) << caption;
}

} // namespace
