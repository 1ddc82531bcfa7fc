#pragma once

class QWidget;

namespace lumora::forms {

// True when the control takes typing: enabled, shown, taking focus, and not a read-only edit
// (a line edit, a spin or date edit or the line edit inside one, a plain text edit).
bool TakesTyping(const QWidget* control);

// After the controls of a window changed to read-only (a document saved, approved or opened for
// browsing), the focus does not stay in a read-only edit, where a key would do nothing and the
// caret would suggest typing: it goes to `preferred` (the lines grid) when that is shown and
// enabled, else to the first control of the window's focus order that takes typing, else nowhere.
// Focus elsewhere is left alone.
void LeaveReadOnlyFocus(QWidget* window, QWidget* preferred);

} // namespace lumora::forms
