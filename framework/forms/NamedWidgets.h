#pragma once

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QWidget>

namespace lumora::forms {

// A child widget under its form name: rights, saved layouts and tests find controls by it.
template <class Widget>
Widget* Named(QWidget* owner, const char* name)
{
    auto* widget = new Widget(owner);
    widget->setObjectName(QLatin1String(name));
    return widget;
}

inline QPushButton* NamedButton(QWidget* owner, const char* name, const char* caption)
{
    auto* button = Named<QPushButton>(owner, name);
    button->setText(QString::fromUtf8(caption));
    return button;
}

inline QLineEdit* NamedLineEdit(QWidget* owner, const char* name, bool password = false)
{
    auto* edit = Named<QLineEdit>(owner, name);
    if (password)
        edit->setEchoMode(QLineEdit::Password);
    return edit;
}

// A memo keeps its lines as typed.
inline QPlainTextEdit* NamedMemo(QWidget* owner, const char* name)
{
    auto* memo = Named<QPlainTextEdit>(owner, name);
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    return memo;
}

} // namespace lumora::forms
