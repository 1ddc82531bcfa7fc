/*
 * Inspects a window's widgets for the texts a user can read, so that tests can find untranslated
 * or truncated ones. VisibleTexts walks the children and records each text as "objectName: text",
 * and VisibleChineseTexts filters that list by its text part. CutTexts walks the same tree but
 * compares the pixel width of selected texts with the room their widget leaves. Visibility is
 * judged relative to the window, so the window itself need not be on screen.
 */
#include "tests/support/VisibleTexts.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QDateTimeEdit>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTabBar>
#include <QTableView>
#include <QTreeView>
#include <QWidget>

#include <functional>

namespace lumora::test {

bool HasChinese(const QString& text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // The ranges are the common Chinese ideographs, CJK punctuation, and the full-width and
        // half-width forms. A full-width comma (U+FF0C) alone is therefore enough here, though not
        // for HasChineseWord.
        if ((u >= 0x4E00 && u <= 0x9FFF) || (u >= 0x3000 && u <= 0x303F) || (u >= 0xFF00 && u <= 0xFFEF))
            return true;
    }
    return false;
}

bool HasChineseWord(const QString& text)
{
    for (const QChar c : text)
        if (c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF)
            return true;
    return false;
}

namespace {

void headers(const QAbstractItemView& view, const std::function<void(const QString&)>& add)
{
    const QAbstractItemModel* model = view.model();
    if (!model)
        return;
    // The base view class gives no access to a header, so it is fetched from the two kinds that
    // have one. Other views, such as plain lists, leave it null and add nothing.
    const QHeaderView* header = nullptr;
    if (const auto* table = qobject_cast<const QTableView*>(&view))
        header = table->horizontalHeader();
    else if (const auto* tree = qobject_cast<const QTreeView*>(&view))
        header = tree->header();
    if (!header || header->isHidden())
        return;
    for (int column = 0; column < model->columnCount(); ++column)
        if (!header->isSectionHidden(column))
            add(model->headerData(column, Qt::Horizontal).toString());
}

void menuEntries(const QMenu& menu, const std::function<void(const QString&)>& add)
{
    add(menu.title());
    for (const QAction* action : menu.actions()) {
        if (!action->isVisible() || action->isSeparator())
            continue;
        add(action->text());
        // Submenu entries go through the same add, so they are recorded under the outermost menu's
        // name. A submenu's title can appear twice: as its action's text and as its menu's title.
        if (action->menu())
            menuEntries(*action->menu(), add);
    }
}

} // namespace

QStringList VisibleTexts(QWidget& window)
{
    QStringList texts;
    const auto adder = [&texts](const QObject& where) {
        // The object's name is copied into the inner lambda, while the list is held by reference.
        // Empty texts are dropped here, so callers can pass whatever a widget returns.
        return [&texts, name = where.objectName()](const QString& text) {
            if (!text.isEmpty())
                texts << name + QStringLiteral(": ") + text;
        };
    };
    adder(window)(window.windowTitle());
    // Actions found this way are taken whether visible or not, so a text can be listed here and
    // again through a menu or widget. Duplicates are kept.
    for (const QAction* action : window.findChildren<QAction*>())
        adder(*action)(action->text());
    for (const QMenu* menu : window.findChildren<QMenu*>())
        menuEntries(*menu, adder(*menu));
    for (QWidget* widget : window.findChildren<QWidget*>()) {
        // isVisibleTo tells whether the widget would show if the window did. Widgets on a tab page
        // that is not in front are left out, while the tab bar still gives all its titles.
        if (!widget->isVisibleTo(&window))
            continue;
        const auto add = adder(*widget);
        if (const auto* label = qobject_cast<QLabel*>(widget))
            add(label->text());
        else if (const auto* button = qobject_cast<QAbstractButton*>(widget))
            add(button->text());
        else if (const auto* group = qobject_cast<QGroupBox*>(widget))
            add(group->title());
        else if (const auto* tabs = qobject_cast<QTabBar*>(widget)) {
            for (int i = 0; i < tabs->count(); ++i)
                add(tabs->tabText(i));
        } else if (const auto* view = qobject_cast<QAbstractItemView*>(widget))
            headers(*view, add);
        for (const QAction* action : widget->actions())
            add(action->text());
    }
    return texts;
}

QStringList VisibleChineseTexts(QWidget& window)
{
    QStringList chinese;
    // Only the part after the first ": " is tested, so Chinese in an object name does not count.
    // In "label1: OK" the separator is at 6 and the text starts at 8.
    for (const QString& text : VisibleTexts(window))
        if (HasChinese(text.mid(text.indexOf(QStringLiteral(": ")) + 2)))
            chinese << text;
    return chinese;
}

namespace {

// What a line edit leaves for its text: its width without frame and text margins, less the two
// pixels it keeps either side.
int textRoom(const QLineEdit& edit)
{
    QStyleOptionFrame option;
    option.initFrom(&edit);
    // A frameless edit gets a line width of 0, so no frame is subtracted from its contents.
    option.lineWidth = edit.hasFrame() ? edit.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &edit) : 0;
    const QRect contents = edit.style()->subElementRect(QStyle::SE_LineEditContents, &option, &edit).marginsRemoved(edit.textMargins());
    return contents.width() - 4;
}

bool looksLikeDate(const QString& text)
{
    // The pattern is anchored only at the start, so "2024-1-5 10:30" counts as a date and
    // "1/5/2024" does not.
    static const QRegularExpression date(QStringLiteral("^\\d{4}[-/]\\d{1,2}[-/]\\d{1,2}"));
    return date.match(text).hasMatch();
}

} // namespace

QStringList CutTexts(QWidget& window, const QStringList& fieldNames)
{
    QStringList cut;
    const auto measure = [&cut](const QObject& where, const QString& text, int width, int room) {
        // A text exactly as wide as its room still fits. One of 70 pixels in a room of 60 is
        // reported with "(70 > 60)" after it.
        if (width > room)
            cut << QStringLiteral("%1: %2 (%3 > %4)").arg(where.objectName(), text).arg(width).arg(room);
    };
    for (QWidget* widget : window.findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(&window))
            continue;
        if (auto* table = qobject_cast<QTableView*>(widget); table && table->model()) {
            const QHeaderView* header = table->horizontalHeader();
            if (header->isHidden())
                continue;
            const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
            // A title is drawn bold while its column is highlighted (a whole row selected).
            QFont bold = header->font();
            bold.setBold(true);
            const QFontMetrics metrics(bold);
            for (int column = 0; column < table->model()->columnCount(); ++column) {
                if (header->isSectionHidden(column))
                    continue;
                // A title of several levels ("期初|数量") has its column's room for its last level; the
                // band above spans the columns of its group.
                const QString title = table->model()->headerData(column, Qt::Horizontal).toString().section(QLatin1Char('|'), -1);
                // The header margin is taken off both sides: a section of 80 pixels with a margin
                // of 4 leaves 72 for the title. A title without "|" is measured whole.
                measure(*table, title, metrics.horizontalAdvance(title), header->sectionSize(column) - 2 * margin);
            }
        } else if (auto* dates = qobject_cast<QDateTimeEdit*>(widget)) {
            // The date is drawn by a line edit inside the widget, so that edit's font and room
            // count, while the report carries the outer widget's name.
            if (const auto* edit = dates->findChild<QLineEdit*>())
                measure(*dates, dates->text(), edit->fontMetrics().horizontalAdvance(dates->text()), textRoom(*edit));
        } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
            // The walk also reaches the edits inside spin boxes. QDateTimeEdit is one of these, so
            // without this test its date would be measured twice.
            if (qobject_cast<QAbstractSpinBox*>(edit->parentWidget()))
                continue;
            // Other edits are passed over, as free text may be longer than its field. A case names
            // the fields whose content has to fit.
            if (looksLikeDate(edit->text()) || fieldNames.contains(edit->objectName()))
                measure(*edit, edit->text(), edit->fontMetrics().horizontalAdvance(edit->text()), textRoom(*edit));
        }
    }
    return cut;
}

} // namespace lumora::test
