#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace lumora::test {

// True when the text holds a Chinese character, a CJK punctuation mark or a full-width form
// (U+4E00–U+9FFF, U+3000–U+303F, U+FF00–U+FFEF).
bool HasChinese(const QString& text);
// True when the text holds a Chinese ideograph (U+4E00–U+9FFF): a word, not a full-width mark.
bool HasChineseWord(const QString& text);

// Every text a person sees on the window: its title, the labels, buttons, group boxes, tabs and
// column headers of its visible widgets, its actions, and the entries of its menus and tool bars.
// Each entry reads "<object name>: <text>".
QStringList VisibleTexts(QWidget& window);

// The visible texts that hold Chinese.
QStringList VisibleChineseTexts(QWidget& window);

// The texts of the window that are shown narrower than they are, each measured in its widget's
// font (grid titles in bold, as a highlighted column draws them) against the room the widget gives
// it: the titles of grid columns, the text of date edits
// (and of line edits holding a date) and of the named fields. Each entry reads
// "<object name>: <text> (<text width> > <room>)".
QStringList CutTexts(QWidget& window, const QStringList& fieldNames = {});

} // namespace lumora::test
