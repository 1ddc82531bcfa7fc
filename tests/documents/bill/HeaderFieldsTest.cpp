#include <gtest/gtest.h>

#include <QCalendarWidget>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <QWidget>

#include <vector>

#include "documents/bill/HeaderFields.h"
#include "platform/dataset/DataSet.h"
#include "platform/grid/DateEdit.h"
#include "platform/grid/FieldBinder.h"

using namespace lumora;
using namespace lumora::documents;

namespace {

// Where a control stands in the header grid: its row, first column and width in grid columns.
struct Place {
    int row;
    int column;
    int columnSpan;
    bool operator==(const Place&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Place& place)
{
    return out << '(' << place.row << ", " << place.column << ", " << place.columnSpan << ')';
}

Place placeOf(QGridLayout* grid, QWidget* widget)
{
    int row = -1;
    int column = -1;
    int rowSpan = 0;
    int columnSpan = 0;
    const int index = grid->indexOf(widget);
    if (index >= 0)
        grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
    return {row, column, columnSpan};
}

struct SpanCase {
    const char* name;
    std::vector<int> spans;       // of the controls, in reading order, three a row
    std::vector<Place> expected;  // of each control; its caption stands in the column before it
    std::vector<int> buttonColumns; // of each control's button
};

class HeaderFieldsSpan : public ::testing::TestWithParam<SpanCase> {};

// Captions, controls and buttons keep reading order, three cells a row; a widened control covers
// its cells up to the last button column, and one that does not fit in what is left of its row
// starts the next.
TEST_P(HeaderFieldsSpan, LaysOutWidenedControlsInReadingOrder)
{
    const SpanCase& c = GetParam();
    data::DataSet header;
    grid::FieldBinder binder(&header);
    QWidget panel;
    HeaderFields fields(&panel, &binder);
    std::vector<QLineEdit*> edits;
    std::vector<QToolButton*> buttons;
    for (std::size_t i = 0; i < c.spans.size(); ++i) {
        const QString name = QStringLiteral("edit%1").arg(i);
        buttons.push_back(fields.button(name + QStringLiteral("Button")));
        edits.push_back(fields.lineEdit(name, QStringLiteral("Memo")));
        fields.add(name, edits.back(), buttons.back());
    }
    for (std::size_t i = 0; i < c.spans.size(); ++i)
        fields.setSpan(edits[i], c.spans[i]);
    for (std::size_t i = 0; i < c.spans.size(); ++i) {
        const Place control = placeOf(fields.grid(), edits[i]);
        EXPECT_EQ(control, c.expected[i]) << "control " << i;
        EXPECT_EQ(placeOf(fields.grid(), fields.labelOf(edits[i])), (Place{control.row, control.column - 1, 1})) << "caption " << i;
        EXPECT_EQ(placeOf(fields.grid(), buttons[i]), (Place{control.row, c.buttonColumns[i], 1})) << "button " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Spans, HeaderFieldsSpan,
    ::testing::Values(SpanCase{"NoneWidened", {1, 1, 1, 1}, {{0, 1, 1}, {0, 4, 1}, {0, 7, 1}, {1, 1, 1}}, {2, 5, 8, 2}},
                      SpanCase{"RowWideAfterTwo", {1, 1, 3, 1}, {{0, 1, 1}, {0, 4, 1}, {1, 1, 7}, {2, 1, 1}}, {2, 5, 8, 2}},
                      SpanCase{"TwoCellsBesideOne", {2, 1, 2}, {{0, 1, 4}, {0, 7, 1}, {1, 1, 4}}, {5, 8, 5}},
                      SpanCase{"OutOfRangeSpansClamped", {1, 9, 0}, {{0, 1, 1}, {1, 1, 7}, {2, 1, 1}}, {2, 8, 2}}),
    [](const ::testing::TestParamInfo<SpanCase>& info) { return std::string(info.param.name); });

// A control placed before a widened one pushes it on; the spans of the others stay theirs.
TEST(HeaderFields, InsertedControlMovesAWidenedOneOn)
{
    data::DataSet header;
    grid::FieldBinder binder(&header);
    QWidget panel;
    HeaderFields fields(&panel, &binder);
    QLineEdit* first = fields.addEdit(QStringLiteral("first"), QStringLiteral("first"), QStringLiteral("Memo"));
    QLineEdit* second = fields.addEdit(QStringLiteral("second"), QStringLiteral("second"), QStringLiteral("Memo"));
    QLineEdit* memo = fields.addEdit(QStringLiteral("memo"), QStringLiteral("memo"), QStringLiteral("Memo"));
    fields.setSpan(memo, 3);
    EXPECT_EQ(placeOf(fields.grid(), memo), (Place{1, 1, 7}));
    QLineEdit* inserted = fields.addEdit(QStringLiteral("inserted"), QStringLiteral("inserted"), QStringLiteral("Memo"), LookupTag::None, false, 0);
    EXPECT_EQ(placeOf(fields.grid(), inserted), (Place{0, 1, 1}));
    EXPECT_EQ(placeOf(fields.grid(), first), (Place{0, 4, 1}));
    EXPECT_EQ(placeOf(fields.grid(), second), (Place{0, 7, 1}));
    EXPECT_EQ(placeOf(fields.grid(), memo), (Place{1, 1, 7}));
    fields.setSpan(inserted, 2);
    EXPECT_EQ(placeOf(fields.grid(), inserted), (Place{0, 1, 4}));
    EXPECT_EQ(placeOf(fields.grid(), first), (Place{0, 7, 1}));
    EXPECT_EQ(placeOf(fields.grid(), second), (Place{1, 1, 1}));
    EXPECT_EQ(placeOf(fields.grid(), memo), (Place{2, 1, 7}));
}

// A date typed into an empty header date edit in any of the usual forms is stored; one the edit
// cannot read is refused with a message and leaves the field as it was, never dropped silently.
// Its calendar opens on the server's day, not on the earliest date that stands for none.
TEST(HeaderFieldsDate, TypedDatesAreStoredOrRefused)
{
    struct Case {
        const char* typed;
        const char* stored; // null: refused
        bool withTime = false;
    };
    const Case cases[] = {
        {"2026-12-20", "2026-12-20 00:00:00"},
        {"2026/12/20", "2026-12-20 00:00:00"},
        {"20261220", "2026-12-20 00:00:00"},
        {"2026.12.20", "2026-12-20 00:00:00"},
        {"2026-1-5", "2026-01-05 00:00:00"},
        {"2026-12-20 08:30", "2026-12-20 08:30:00", true},
        {"2026/12/20 08:30:15", "2026-12-20 08:30:15", true},
        {"20261220", "2026-12-20 00:00:00", true},
        {"2026-02-30", nullptr},
        {"2026-12", nullptr},
        {"next week", nullptr},
        {"2026-12-20 08:30", nullptr}, // a date-only field takes no time
        {"2026-12-20 25:00", nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + (c.withTime ? " (with a time)" : ""));
        data::DataSet header;
        header.openLocal({{QStringLiteral("FinishDate"), data::FieldType::Text}, {QStringLiteral("Memo"), data::FieldType::Text}});
        header.append();
        grid::FieldBinder binder(&header);
        QWidget panel;
        HeaderFields fields(&panel, &binder);
        QStringList refused;
        auto* other = fields.lineEdit(QStringLiteral("edtMemo"), QStringLiteral("Memo"));
        QDateTimeEdit* edit = nullptr;
        if (c.withTime) {
            auto* dateTime = new grid::DateTimeEdit(&panel);
            binder.bind(dateTime, QStringLiteral("FinishDate"));
            fields.add(QStringLiteral("FinishDate"), dateTime);
            dateTime->onRefused = [&](const QString& text) { refused << text; };
            edit = dateTime;
        } else {
            auto* date = static_cast<grid::DateEdit*>(fields.addDateEdit(QStringLiteral("FinishDate"), QStringLiteral("dtFinishDate"),
                                                                       QStringLiteral("FinishDate")));
            date->onRefused = [&](const QString& text) { refused << text; };
            edit = date;
        }
        fields.add(QStringLiteral("Memo"), other);
        panel.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
        EXPECT_TRUE(header.field(QStringLiteral("FinishDate")).isNull());
        edit->setFocus();
        QTest::keyClicks(edit, QString::fromUtf8(c.typed));
        other->setFocus();
        if (c.stored) {
            EXPECT_EQ(header.value(QStringLiteral("FinishDate")).toString(), QString::fromUtf8(c.stored));
            EXPECT_EQ(refused, QStringList());
        } else {
            EXPECT_TRUE(header.field(QStringLiteral("FinishDate")).isNull());
            EXPECT_EQ(refused, QStringList{QString::fromUtf8(c.typed)});
        }
    }
}

// A date typed into an edit that holds one replaces it whole.
TEST(HeaderFieldsDate, ATypedDateReplacesTheDateShown)
{
    data::DataSet header;
    header.openLocal({{QStringLiteral("FinishDate"), data::FieldType::Text}, {QStringLiteral("Memo"), data::FieldType::Text}});
    header.append();
    header.setValue(QStringLiteral("FinishDate"), QStringLiteral("2026-11-15 00:00:00"));
    grid::FieldBinder binder(&header);
    QWidget panel;
    HeaderFields fields(&panel, &binder);
    auto* edit = fields.addDateEdit(QStringLiteral("FinishDate"), QStringLiteral("dtFinishDate"), QStringLiteral("FinishDate"));
    auto* other = fields.lineEdit(QStringLiteral("edtMemo"), QStringLiteral("Memo"));
    fields.add(QStringLiteral("Memo"), other);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    ASSERT_EQ(edit->date(), QDate(2026, 11, 15));
    edit->setFocus();
    QTest::keyClicks(edit, QStringLiteral("20261220"));
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(header.value(QStringLiteral("FinishDate")).toString(), QStringLiteral("2026-12-20 00:00:00"));
}

TEST(HeaderFieldsDate, AnEmptyEditsCalendarOpensOnTheServersDay)
{
    data::DataSet header;
    header.openLocal({{QStringLiteral("FinishDate"), data::FieldType::Text}, {QStringLiteral("Memo"), data::FieldType::Text}});
    header.append();
    grid::FieldBinder binder(&header);
    QWidget panel;
    HeaderFields fields(&panel, &binder);
    auto* edit = static_cast<grid::DateEdit*>(fields.addDateEdit(QStringLiteral("FinishDate"), QStringLiteral("dtFinishDate"),
                                                               QStringLiteral("FinishDate")));
    edit->today = [] { return QDate(2026, 11, 15); };
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    ASSERT_TRUE(edit->isEmpty());
    // The arrow of the calendar stands at the right end of the edit.
    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(edit->width() - 4, edit->height() / 2));
    QCalendarWidget* calendar = edit->calendarWidget();
    ASSERT_NE(calendar, nullptr);
    ASSERT_TRUE(calendar->isVisible());
    EXPECT_EQ(calendar->yearShown(), 2026);
    EXPECT_EQ(calendar->monthShown(), 11);
    EXPECT_TRUE(header.field(QStringLiteral("FinishDate")).isNull()) << "opening the calendar picks no date";
    calendar->window()->close();
}


} // namespace
