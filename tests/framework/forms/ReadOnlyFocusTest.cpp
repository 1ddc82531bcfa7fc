/*
 * Checks where LeaveReadOnlyFocus puts the keyboard focus once the focused edit has turned
 * read-only. Each case shows a real window, focuses its date edit, changes the edit's state, calls
 * the function and looks at which control holds the focus; a last window has no control left that
 * takes typing.
 */
#include <gtest/gtest.h>

#include <QDateEdit>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>

#include "framework/forms/ReadOnlyFocus.h"

using namespace lumora;

namespace {

// A header of read-only and writable edits over a grid.
struct Header : QWidget {
    Header()
    {
        // The member initialisers below have already run when this body starts, so the four
        // pointers can be used here.
        auto* layout = new QVBoxLayout(this);
        for (QWidget* control : std::initializer_list<QWidget*>{number, date, memo, grid})
            layout->addWidget(control);
        number->setReadOnly(true);
    }
    QLineEdit* number = new QLineEdit(this);
    QDateEdit* date = new QDateEdit(this);
    QLineEdit* memo = new QLineEdit(this);
    QTableView* grid = new QTableView(this);
};

// The focus leaves an edit that became read-only: for the grid when it is shown, else for the first
// control that takes typing; a writable edit keeps it.
TEST(ReadOnlyFocus, LeavesEditsThatBecameReadOnly)
{
    // The number edit is read-only from the start, so with the date read-only and the grid hidden
    // the first control that takes typing is memo.
    const struct {
        const char* name;
        bool dateReadOnly;
        bool gridShown;
        QWidget* (*expected)(Header&);
    } cases[] = {
        {"read-only date, grid shown", true, true, [](Header& h) -> QWidget* { return h.grid; }},
        {"read-only date, no grid", true, false, [](Header& h) -> QWidget* { return h.memo; }},
        {"writable date stays", false, true, [](Header& h) -> QWidget* { return h.date; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Header header;
        // Hidden explicitly before show(), the grid stays hidden when the window shows its other
        // children.
        header.grid->setVisible(c.gridShown);
        header.show();
        header.activateWindow();
        // A widget reports hasFocus() only in the active window, so the activation is awaited
        // first.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&header));
        header.date->setFocus();
        ASSERT_TRUE(header.date->hasFocus());
        header.date->setReadOnly(c.dateReadOnly);
        forms::LeaveReadOnlyFocus(&header, header.grid);
        EXPECT_TRUE(c.expected(header)->hasFocus());
    }
    Header allReadOnly;
    allReadOnly.grid->hide();
    allReadOnly.memo->setReadOnly(true);
    allReadOnly.show();
    allReadOnly.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&allReadOnly));
    allReadOnly.date->setFocus();
    allReadOnly.date->setReadOnly(true);
    forms::LeaveReadOnlyFocus(&allReadOnly, allReadOnly.grid);
    EXPECT_FALSE(allReadOnly.date->hasFocus()) << "nothing takes typing: the focus is let go";
    EXPECT_FALSE(allReadOnly.number->hasFocus());
    EXPECT_FALSE(allReadOnly.memo->hasFocus());
}

} // namespace
