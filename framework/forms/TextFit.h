#pragma once

#include <QString>

class QLineEdit;

namespace lumora::forms {

// The width a line edit needs to show the text whole, in its own font, frame and margins.
int WidthForText(const QLineEdit& edit, const QString& text);

// The edit is never narrower than a text of this pattern ("0000-00-00" for a date).
void FitWidthTo(QLineEdit* edit, const QString& sample);

// The edit widens to whatever text it is given: for a field the operator reads but cannot scroll
// (the approver's name, which an English screen shows longer than a Chinese one).
void WidenToText(QLineEdit* edit);

} // namespace lumora::forms
