/*
 * Computes the width a line edit needs for a text and applies it as the minimum width, once for a
 * sample or again at each change of text.
 */
#include "framework/forms/TextFit.h"

#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>

namespace lumora::forms {

int WidthForText(const QLineEdit& edit, const QString& text)
{
    QStyleOptionFrame option;
    option.initFrom(&edit);
    option.lineWidth = edit.hasFrame() ? edit.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &edit) : 0;
    const QMargins margins = edit.textMargins() + edit.contentsMargins();
    // The edit keeps 2 pixels either side of its text; the cursor takes one more.
    const int inner = edit.fontMetrics().horizontalAdvance(text) + 5 + margins.left() + margins.right();
    // The style adds its own frame and padding: a text 80 pixels wide without margins goes in as
    // 85.
    return edit.style()->sizeFromContents(QStyle::CT_LineEdit, &option, QSize(inner, edit.sizeHint().height()), &edit).width();
}

void FitWidthTo(QLineEdit* edit, const QString& sample)
{
    edit->setMinimumWidth(WidthForText(*edit, sample));
}

void WidenToText(QLineEdit* edit)
{
    // Only later changes count, so connect before the text is set.
    QObject::connect(edit, &QLineEdit::textChanged, edit, [edit](const QString& text) { edit->setMinimumWidth(WidthForText(*edit, text)); });
}

} // namespace lumora::forms
