/*
 * Checks three services through which windows reach each other indirectly: a registry that makes
 * windows by class name, a registry that runs the picker for a kind of record, and a hub that
 * tells lists when a table they show has changed. In each of them callbacks are registered first
 * and reached later by name, kind or topic. The callbacks here write what they were given into a
 * local list, which shows both who was called and with what.
 */
#include <gtest/gtest.h>

#include <QObject>
#include <QWidget>

#include <memory>

#include "framework/windows/Pickers.h"
#include "framework/windows/RefreshHub.h"
#include "framework/windows/WindowRegistry.h"

using namespace lumora::windows;

namespace {

TEST(WindowRegistry, ClassesAreListedSortedAndFactoriesFoundByClass)
{
    WindowRegistry registry;
    QStringList made;
    // The names are registered out of order, so a sorted list cannot simply be the order of
    // registration. The callback takes name by value because the loop variable is gone when the
    // factory runs, while made is shared by reference.
    for (const char* name : {"TfrmUserInfo", "TfrmBackUp", "TfrmSQLMade"})
        registry.registerWindow(QString::fromLatin1(name), [&made, name](QWidget*, const WindowRequest& request) -> QWidget* {
            made << QString::fromLatin1(name) + QLatin1Char(':') + request.orderNo;
            return nullptr;
        });
    EXPECT_EQ(registry.classNames(), (QStringList{"TfrmBackUp", "TfrmSQLMade", "TfrmUserInfo"}));
    // An unknown class gives a null pointer, so a caller must check the result before calling
    // through it.
    EXPECT_EQ(registry.factory(QStringLiteral("TfrmNoSuch")), nullptr);
    WindowRequest request;
    request.orderNo = QStringLiteral("CG20240101-0001");
    (*registry.factory(QStringLiteral("TfrmBackUp")))(nullptr, request);
    // One entry means that just the requested factory ran, and that the order number of the
    // request reached it.
    EXPECT_EQ(made, QStringList{QStringLiteral("TfrmBackUp:CG20240101-0001")});
    registry.unregisterWindow(QStringLiteral("TfrmBackUp"));
    EXPECT_FALSE(registry.hasFactory(QStringLiteral("TfrmBackUp")));
    // The form name is the class name without its leading T.
    EXPECT_EQ(FormNameOfClass(QStringLiteral("TfrmBuyOrder")), QStringLiteral("frmBuyOrder"));
}

TEST(Pickers, FilterKindsAndControlTagsNameTheirPickers)
{
    // Not each filter type has a picker: 1, 2, 23, 24, 31, 34 and 100 give no value, and callers
    // must be ready for that.
    const struct {
        int typeValue;
        std::optional<PickerKind> kind;
    } filters[] = {{1, std::nullopt},  {2, std::nullopt},   {10, PickerKind::Goods},          {11, PickerKind::Client},
                   {12, PickerKind::Supplier}, {13, PickerKind::Warehouse}, {14, PickerKind::Salesman}, {15, PickerKind::Employee},
                   {16, PickerKind::Expense},  {17, PickerKind::Account},   {19, PickerKind::Cashier},  {21, PickerKind::GoodsCategory},
                   {23, std::nullopt}, {24, std::nullopt}, {25, PickerKind::ExpenseCategory}, {26, PickerKind::Department},
                   {31, std::nullopt}, {34, std::nullopt}, {100, std::nullopt}};
    for (const auto& f : filters)
        EXPECT_EQ(PickerKindOfFilterType(f.typeValue), f.kind) << f.typeValue;
    // Control tags have a numbering of their own, so they must not be mixed with filter types: the
    // supplier is tag 1 but filter type 12. Several tags may share a picker, as 3, 7 and 8 do for
    // the warehouse.
    const struct {
        int tag;
        std::optional<PickerKind> kind;
    } tags[] = {{1, PickerKind::Supplier}, {2, PickerKind::Client},    {3, PickerKind::Warehouse}, {4, PickerKind::Account},
                {5, PickerKind::Department}, {6, PickerKind::Salesman}, {7, PickerKind::Warehouse}, {8, PickerKind::Warehouse},
                {60, PickerKind::Employee}, {0, std::nullopt},          {9, std::nullopt}};
    for (const auto& t : tags)
        EXPECT_EQ(PickerKindOfControlTag(t.tag), t.kind) << t.tag;
}

TEST(Pickers, RegisteredPickersAnswerTheirKindOnly)
{
    PickerRegistry pickers;
    QStringList typed;
    pickers.registerPicker(PickerKind::Operator, [&typed](QWidget*, const QString& text) -> std::optional<PickedValue> {
        typed << text;
        // Plays the user who closes the picker without choosing.
        if (text == QLatin1String("none"))
            return std::nullopt;
        return PickedValue{QStringLiteral("002"), QStringLiteral("Li"), QStringLiteral("li")};
    });
    EXPECT_TRUE(pickers.hasPicker(PickerKind::Operator));
    EXPECT_FALSE(pickers.hasPicker(PickerKind::Goods));
    // A kind without a picker gives the same answer as a cancelled pick, so hasPicker is what
    // tells the two apart.
    EXPECT_FALSE(pickers.pick(PickerKind::Goods, nullptr).has_value());
    const std::optional<PickedValue> picked = pickers.pick(PickerKind::Operator, nullptr, QStringLiteral("l"));
    // The checks below look into the value, so the test must stop here if there is none.
    ASSERT_TRUE(picked.has_value());
    EXPECT_EQ(picked->key, QStringLiteral("002"));
    EXPECT_EQ(picked->code, QStringLiteral("li"));
    EXPECT_FALSE(pickers.pick(PickerKind::Operator, nullptr, QStringLiteral("none")).has_value()) << "cancelled";
    // Two entries show that the request for Goods did not fall through to the Operator picker.
    EXPECT_EQ(typed, (QStringList{"l", "none"}));
}

// A picker may be registered with or without a parameter for the condition, and pick is called the
// same way for both. For the shorter form the condition is dropped: "1=1" is passed to the
// Department picker, yet its entry in seen is a plain "d".
TEST(Pickers, ConditionReachesThePickersThatTakeOne)
{
    PickerRegistry pickers;
    QStringList seen;
    pickers.registerPicker(PickerKind::Supplier,
                           [&seen](QWidget*, const QString& typed, const QString& condition) -> std::optional<PickedValue> {
                               seen << typed + QLatin1Char('|') + condition;
                               return PickedValue{QStringLiteral("S1"), QStringLiteral("Supplier"), QStringLiteral("s1")};
                           });
    pickers.registerPicker(PickerKind::Department, [&seen](QWidget*, const QString& typed) -> std::optional<PickedValue> {
        seen << typed;
        return std::nullopt;
    });
    EXPECT_EQ(pickers.pick(PickerKind::Supplier, nullptr, QStringLiteral("s"), QStringLiteral("COALESCE(a.StopFlag,0)=0"))->key,
              QStringLiteral("S1"));
    EXPECT_FALSE(pickers.pick(PickerKind::Department, nullptr, QStringLiteral("d"), QStringLiteral("1=1")).has_value());
    EXPECT_FALSE(pickers.hasPicker(PickerKind::Card));
    EXPECT_EQ(seen, (QStringList{"s|COALESCE(a.StopFlag,0)=0", "d"}));
}

TEST(RefreshHub, ListsReopenAfterTheirTablesChangeWhileTheyLive)
{
    RefreshHub hub;
    QStringList reopened;
    // Held by pointer so that the test can destroy it midway. The other subscriber stays alive and
    // is unsubscribed by hand, which covers both ways of leaving the hub.
    auto goods = std::make_unique<QObject>();
    QObject clients;
    hub.subscribe(goods.get(), {QStringLiteral("JBGoods"), QStringLiteral("JBGoodsType")}, [&] { reopened << "goods"; });
    hub.subscribe(&clients, {QStringLiteral("JBClient")}, [&] { reopened << "clients"; });

    hub.announce(QStringLiteral("jbgoods"));
    hub.announce(QStringLiteral("JBSupplier"));
    EXPECT_EQ(reopened, QStringList{"goods"}) << "topics compare without regard to case; others reopen nothing";

    // A batch reopens each list once, however many of its topics it announced.
    reopened.clear();
    {
        // Guards nest. The end of the inner one delivers nothing while this one is alive; what was
        // announced in the meantime is delivered when the outermost guard ends.
        RefreshHub::Suspend outer(hub);
        {
            RefreshHub::Suspend inner(hub);
            hub.announce(QStringLiteral("JBGoods"));
            hub.announce(QStringLiteral("JBGoodsType"));
        }
        EXPECT_TRUE(reopened.isEmpty()) << "nothing while a guard is alive";
        hub.announce(QStringLiteral("JBClient"));
        // The third announcement that concerns the goods list, after two in the inner block, and
        // still "goods" may appear once in the result.
        hub.announce(QStringLiteral("JBGoods"));
    }
    // Sorted because the test leaves open in which order the lists reopen after a batch.
    reopened.sort();
    EXPECT_EQ(reopened, (QStringList{"clients", "goods"}));

    // A closed list is forgotten; an unsubscribed one too.
    reopened.clear();
    goods.reset();
    hub.unsubscribe(&clients);
    hub.announce(QStringLiteral("JBGoods"));
    hub.announce(QStringLiteral("JBClient"));
    EXPECT_TRUE(reopened.isEmpty());
}

TEST(RefreshHub, AReopenMayAnnounceAndUnsubscribe)
{
    RefreshHub hub;
    QObject list;
    QObject summary;
    QStringList reopened;
    // The list closes itself on its first reopen and announces a change of its own.
    hub.subscribe(&list, {QStringLiteral("JBGoods")}, [&] {
        reopened << "list";
        // Both calls change or use the hub while it is still delivering the first topic, so it
        // must bear a removal and a nested announcement in the middle of its round.
        hub.unsubscribe(&list);
        hub.announce(QStringLiteral("Summary"));
    });
    hub.subscribe(&summary, {QStringLiteral("Summary")}, [&] { reopened << "summary"; });
    hub.announce(QStringLiteral("JBGoods"));
    // Finds no subscriber any more. With the list gone nobody announces "Summary" either, so both
    // entries stay single.
    hub.announce(QStringLiteral("JBGoods"));
    EXPECT_EQ(reopened, (QStringList{"list", "summary"}));
}

TEST(RefreshHub, TheAnnouncingWindowIsLeftToItself)
{
    RefreshHub hub;
    QObject editor;
    QObject other;
    QStringList reopened;
    hub.subscribe(&editor, {QStringLiteral("JBUser")}, [&] { reopened << "editor"; });
    hub.subscribe(&other, {QStringLiteral("JBUser")}, [&] { reopened << "other"; });
    // The second argument names the window that made the change. It is skipped although it
    // subscribes to the topic.
    hub.announce(QStringLiteral("JBUser"), &editor);
    EXPECT_EQ(reopened, QStringList{"other"});
    reopened.clear();
    {
        RefreshHub::Suspend batch(hub);
        // The hub has to remember the announcing window until the batch ends: other is still
        // skipped then, and just editor reopens.
        hub.announce(QStringLiteral("JBUser"), &other);
    }
    EXPECT_EQ(reopened, QStringList{"editor"});
}

} // namespace
