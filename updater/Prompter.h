#pragma once

#include <QString>

namespace lumora::updater {

// The application title, the caption of every plain message box of the update program.
inline QString applicationTitle() { return QStringLiteral("岚拓软件自动升级"); }

// Message boxes of the update program, behind an interface so the windows run with scripted answers.
class Prompter {
public:
    virtual ~Prompter() = default;
    // A plain box with an OK button and the application title as caption.
    virtual void showMessage(const QString& text) = 0;
    // A Yes/No question with the question icon; true for Yes.
    virtual bool askYesNo(const QString& caption, const QString& text) = 0;
};

// The real boxes.
class WidgetPrompter : public Prompter {
public:
    void showMessage(const QString& text) override;
    bool askYesNo(const QString& caption, const QString& text) override;
};

} // namespace lumora::updater
