#include <gtest/gtest.h>

#include <QWidget>

#include <memory>

#include "framework/forms/TfrmRootBases.h"

using namespace lumora;
using namespace lumora::forms;

// A new organisation code reaches the windows already open, whatever kind of window they are, so
// the keys and numbers they make from then on carry it; other widgets are left alone.
TEST(OrganCode, OpenWindowsTakeTheNewCode)
{
    FormContext context;
    context.AccountOptions.OrgDptNo = QStringLiteral("01");
    std::vector<std::unique_ptr<TfrmRoot>> windows;
    windows.push_back(std::make_unique<TfrmRootMDI>(context));
    windows.push_back(std::make_unique<TfrmRootDialog>(context));
    QWidget parent;
    auto* child = new TfrmRootMDI(context, &parent);
    QWidget bystander;

    RenewOrganCodeOfOpenWindows(QStringLiteral("02"));

    for (const auto& window : windows)
        EXPECT_EQ(window->context().OrgDptNo(), QStringLiteral("02"));
    EXPECT_EQ(child->context().OrgDptNo(), QStringLiteral("02"));
    EXPECT_EQ(context.OrgDptNo(), QStringLiteral("01")) << "the context given stays the caller's";
}
