/*
 * Replaces captions on live Qt widgets by reading each shown text, passing it through Translate
 * and writing the result back. TranslateComponent walks a window, hands its widgets to
 * translateWidget and gathers the actions for translateAction; table views go on to
 * TranslateGridTitles. Combo box items have entry points of their own, since the walk has no
 * branch for them. Captions change in place, so a second pass works on text already translated.
 */
#include "framework/translation/ControlTranslator.h"

#include "framework/translation/SessionLanguage.h"
#include "framework/translation/Translate.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QTabWidget>
#include <QTableView>
#include <QTreeWidget>

namespace lumora {

namespace {

bool english()
{
    return SessionLanguage() == LanguageEnglish;
}

void translateAction(QAction* action)
{
    // A tool tip set apart from the text is translated on its own; the default one follows the text.
    if (action->toolTip() != action->iconText())
        action->setToolTip(Translate(action->toolTip()));
    if (!action->text().isEmpty())
        action->setText(Translate(action->text()));
}

// The tool tip is handled for any kind of widget, then the first matching type decides which
// caption is replaced. A type without a branch, such as a line edit, gets only its tool tip
// translated, so typed text stays.
void translateWidget(QWidget* w)
{
    if (!w->toolTip().isEmpty())
        w->setToolTip(Translate(w->toolTip()));
    if (auto* menu = qobject_cast<QMenu*>(w)) {
        menu->setTitle(Translate(menu->title()));
    } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        button->setText(Translate(button->text()));
    } else if (auto* label = qobject_cast<QLabel*>(w)) {
        // Rich text is skipped, whether declared or only detected by its tags: a label holding
        // "<b>姓名</b>" keeps its markup and wording.
        if (label->textFormat() != Qt::RichText && !Qt::mightBeRichText(label->text()))
            label->setText(Translate(label->text()));
    } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
        group->setTitle(Translate(group->title()));
    } else if (auto* tabs = qobject_cast<QTabWidget*>(w)) {
        for (int i = 0; i < tabs->count(); ++i) {
            tabs->setTabText(i, Translate(tabs->tabText(i)));
            if (!tabs->tabToolTip(i).isEmpty())
                tabs->setTabToolTip(i, Translate(tabs->tabToolTip(i)));
        }
    } else if (auto* list = qobject_cast<QListWidget*>(w)) {
        for (int i = 0; i < list->count(); ++i)
            list->item(i)->setText(Translate(list->item(i)->text()));
    } else if (auto* tree = qobject_cast<QTreeWidget*>(w)) {
        // Only the root caption: the nodes below carry data names.
        if (QTreeWidgetItem* first = tree->topLevelItem(0))
            first->setText(0, Translate(first->text(0)));
    } else if (auto* grid = qobject_cast<QTableView*>(w)) {
        TranslateGridTitles(grid);
    }
}

} // namespace

void TranslateComponent(QWidget* window)
{
    if (!english() || !window)
        return;
    window->setWindowTitle(Translate(window->windowTitle()));
    QList<QWidget*> widgets = window->findChildren<QWidget*>();
    // findChildren returns the descendants but not the window itself, whose own tool tip and
    // actions count too.
    widgets.prepend(window);
    // An action shared by a menu and a tool bar is translated once.
    QSet<QAction*> actions;
    for (QWidget* w : widgets) {
        for (QAction* action : w->actions())
            actions.insert(action);
        if (qobject_cast<QTabBar*>(w))
            continue; // tab texts are translated through their tab widget
        translateWidget(w);
    }
    // Picks up actions the window owns that were never added to a widget; the set drops those
    // already gathered.
    for (QAction* action : window->findChildren<QAction*>())
        actions.insert(action);
    for (QAction* action : actions)
        translateAction(action);
}

void TranslateGridTitles(QTableView* grid)
{
    if (!english() || !grid || !grid->model())
        return;
    QAbstractItemModel* model = grid->model();
    for (int c = 0; c < model->columnCount(); ++c) {
        const QString title = Translate(model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString());
        model->setHeaderData(c, Qt::Horizontal, title, Qt::DisplayRole);
        const int bar = static_cast<int>(title.indexOf(QLatin1Char('|')));
        // Example: "A|Amount" has 8 characters with the bar at 1, so 8 - 1 - 1 = 6 characters need
        // 36 pixels. Without a bar the full title counts.
        const int needed = 6 * static_cast<int>(bar >= 0 ? title.size() - bar - 1 : title.size());
        if (grid->columnWidth(c) < needed)
            grid->setColumnWidth(c, needed);
    }
}

void TranslateComboBox(QComboBox* combo)
{
    if (!english() || !combo)
        return;
    const int selected = combo->currentIndex();
    // Rewriting the current item's text can make the combo send change signals; they are held back
    // so that handlers do not take a translation for a choice by the user.
    const QSignalBlocker block(combo);
    for (int i = 0; i < combo->count(); ++i)
        combo->setItemText(i, Translate(combo->itemText(i)));
    combo->setCurrentIndex(selected);
}

void TranslateComboBoxKeys(QComboBox* combo)
{
    if (!combo)
        return;
    const int selected = combo->currentIndex();
    const QSignalBlocker block(combo);
    for (int i = 0; i < combo->count(); ++i) {
        const QVariant key = combo->itemData(i);
        // Items without user data keep their text. The source is the key and not the shown text,
        // so this can be run repeatedly.
        if (key.isValid())
            combo->setItemText(i, Translate(key.toString()));
    }
    combo->setCurrentIndex(selected);
}

void TranslateEditHint(QLineEdit* edit)
{
    if (edit)
        edit->setToolTip(Translate(edit->toolTip()));
}

} // namespace lumora
