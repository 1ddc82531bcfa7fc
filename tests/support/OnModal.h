#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace lumora::test {

// Runs `work` on the modal window of type W that `open` brings up (from the event loop the modal
// window runs). Another modal window is closed and the case fails; so does an `open` that shows
// no modal window.
template <class W>
void onModal(const std::function<void(W&)>& work, const std::function<void()>& open)
{
    bool seen = false;
    QTimer::singleShot(0, [&] {
        auto* window = qobject_cast<W*>(QApplication::activeModalWidget());
        if (!window) {
            ADD_FAILURE() << "no modal " << W::staticMetaObject.className();
            if (QWidget* other = QApplication::activeModalWidget())
                other->close();
            return;
        }
        seen = true;
        work(*window);
    });
    open();
    EXPECT_TRUE(seen) << W::staticMetaObject.className();
}

// Runs `open`, which shows a modal window of the class, and `drive` on that window once it is up;
// a window still open afterwards is closed (rejected), so a drive that does not close it cannot hold
// the case. False when no such window came up.
template <class W>
bool driveModal(const std::function<void()>& open, const std::function<void(W&)>& drive)
{
    bool seen = false;
    QTimer::singleShot(0, [&] {
        QPointer<W> window = qobject_cast<W*>(QApplication::activeModalWidget());
        if (!window)
            return;
        seen = true;
        drive(*window);
        if (window && window->isVisible())
            static_cast<QDialog*>(window.data())->done(QDialog::Rejected);
    });
    open();
    QApplication::processEvents();
    return seen;
}

} // namespace lumora::test
