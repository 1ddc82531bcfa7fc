#pragma once

class QComboBox;
class QLineEdit;
class QTableView;
class QWidget;

namespace lumora {

// English captions for a window: only while the session language is English, the window title and
// every text of the widgets and actions it holds — labels, buttons, check and radio boxes, group
// boxes, tab texts, menus and their actions, tool tips, list and tree items (a tree only its first
// node), status-bar labels and the headers of table views — pass through Translate. Combo boxes
// and edit hints are left to TranslateComboBox and TranslateEditHint.
void TranslateComponent(QWidget* window);

// Column titles of a grid in English; a column narrower than its title needs (6 pixels per
// character of the part after the first "|") is widened to that.
void TranslateGridTitles(QTableView* grid);

// Every item in English, keeping the selected index.
void TranslateComboBox(QComboBox* combo);

// In either language: the shown items rebuilt from the key texts kept in each item's user data.
void TranslateComboBoxKeys(QComboBox* combo);

// In either language: the tool tip through Translate.
void TranslateEditHint(QLineEdit* edit);

} // namespace lumora
