#include "tests/support/VisibleTexts.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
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
        if ((u >= 0x4E00 && u <= 0x9FFF) || (u >= 0x3000 && u <= 0x303F) || (u >= 0xFF00 && u <= 0xFFEF))
            return true;
    }
    return false;
}

namespace {

void headers(const QAbstractItemView& view, const std::function<void(const QString&)>& add)
{
    const QAbstractItemModel* model = view.model();
    if (!model)
        return;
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
        if (action->menu())
            menuEntries(*action->menu(), add);
    }
}

} // namespace

QStringList VisibleTexts(QWidget& window)
{
    QStringList texts;
    const auto adder = [&texts](const QObject& where) {
        return [&texts, name = where.objectName()](const QString& text) {
            if (!text.isEmpty())
                texts << name + QStringLiteral(": ") + text;
        };
    };
    adder(window)(window.windowTitle());
    for (const QAction* action : window.findChildren<QAction*>())
        adder(*action)(action->text());
    for (const QMenu* menu : window.findChildren<QMenu*>())
        menuEntries(*menu, adder(*menu));
    for (QWidget* widget : window.findChildren<QWidget*>()) {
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
    for (const QString& text : VisibleTexts(window))
        if (HasChinese(text.mid(text.indexOf(QStringLiteral(": ")) + 2)))
            chinese << text;
    return chinese;
}

} // namespace lumora::test
