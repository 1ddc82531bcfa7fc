#pragma once

#include <QColor>
#include <QStringList>

#include <deque>
#include <optional>

#include <gtest/gtest.h>

#include "framework/windows/DialogService.h"

namespace lumora::test {

// Standard dialogs answered from a script, in the order asked. Every dialog asked is recorded
// ("save:<title>", "open:<title>", "folder:<title>", "input:<title>", "colour"); a dialog asked with no answer
// queued fails the test and is cancelled.
class ScriptedDialogService : public windows::DialogService {
public:
    // Queue the answer of the next file dialog (empty: cancelled).
    void answerFile(const QString& path) { m_files.push_back(path); }
    // Queue the answer of the next input box (no value: cancelled).
    void answerText(std::optional<QString> text) { m_texts.push_back(std::move(text)); }
    void answerColour(std::optional<QColor> colour) { m_colours.push_back(std::move(colour)); }
    int pendingAnswers() const { return int(m_files.size() + m_texts.size() + m_colours.size()); }

    QStringList asked;
    QStringList proposedNames;
    QStringList filters;
    QStringList suffixes;

    QString openFileName(QWidget*, const QString& title, const QString& filter) override
    {
        asked << QStringLiteral("open:") + title;
        filters << filter;
        return take(m_files);
    }
    QString saveFileName(QWidget*, const QString& title, const QString& filter, const QString& proposedName,
                         const QString& defaultSuffix) override
    {
        asked << QStringLiteral("save:") + title;
        filters << filter;
        proposedNames << proposedName;
        suffixes << defaultSuffix;
        return take(m_files);
    }
    // Folders are answered from the queue of files.
    QString folderName(QWidget*, const QString& title) override
    {
        asked << QStringLiteral("folder:") + title;
        return take(m_files);
    }
    std::optional<QString> inputText(QWidget*, const QString& title, const QString&, const QString&) override
    {
        asked << QStringLiteral("input:") + title;
        return take(m_texts);
    }
    std::optional<QColor> chooseColour(QWidget*, const QColor&, const QString&) override
    {
        asked << QStringLiteral("colour");
        return take(m_colours);
    }

private:
    // The next answer; an empty one (cancelled) when none is queued.
    template <typename T>
    T take(std::deque<T>& queue)
    {
        if (queue.empty()) {
            ADD_FAILURE() << "a dialog was asked with no answer scripted: " << asked.last().toStdString();
            return T();
        }
        const T answer = queue.front();
        queue.pop_front();
        return answer;
    }

    std::deque<QString> m_files;
    std::deque<std::optional<QString>> m_texts;
    std::deque<std::optional<QColor>> m_colours;
};

} // namespace lumora::test
