#pragma once

#include <QString>

#include <functional>

#include <gtest/gtest.h>

#include "documents/picklist/TfrmRootSelectOrder.h"
#include "tests/support/OnModal.h"

namespace lumora::test {

// "主生产计划" answered: the plan of that number chosen in the pick list `open` brings up; a plan the
// list does not offer fails the case and the list is cancelled.
inline void PickPlan(const QString& planNo, const std::function<void()>& open)
{
    onModal<documents::TfrmRootSelectOrder>(
        [&planNo](documents::TfrmRootSelectOrder& pick) {
            if (pick.dtsMain.locate(QStringLiteral("OrderNo"), planNo)) {
                pick.btSelectClick();
            } else {
                ADD_FAILURE() << "the plan is not offered";
                pick.suiButton6Click();
            }
        },
        open);
}

} // namespace lumora::test
