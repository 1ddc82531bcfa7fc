/*
 * Exercises the shell's dialog service against real Qt dialogs, without anyone at the screen.
 * Before each blocking call a test queues a step; the dialog's own event loop runs it, and the
 * step checks what is shown and then accepts or rejects. The call then returns and its answer is
 * compared: a value after accepting, an empty result after a cancel. A second test changes the
 * session language and reads the Cancel captions of Qt's own button boxes.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>

#include "framework/translation/SessionLanguage.h"
#include "shell/mainwindow/ShellDialogService.h"

using namespace lumora;

namespace {

// Runs `step` on the modal dialog of type T that `open` brings up.
template <typename T>
void whenShown(const std::function<void(T&)>& step)
{
    // The zero timer fires when an event loop next runs, which is the one inside the blocking
    // dialog call, so whenShown has to come before that call. The step is captured by value
    // because whenShown has returned by then.
    QTimer::singleShot(0, [step] {
        auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!dialog) {
            ADD_FAILURE() << "the dialog did not come up";
            // A different modal widget would keep the call under test blocked, so it is closed and
            // the test fails instead of hanging.
            if (QWidget* other = QApplication::activeModalWidget())
                other->close();
            return;
        }
        step(*dialog);
    });
}

QString cancelText(QDialogButtonBox& box)
{
    return box.button(QDialogButtonBox::Cancel)->text();
}

TEST(ShellDialogService, InputBoxColourAndFilesAnswerOrCancel)
{
    shell::ShellDialogService dialogs;
    whenShown<QInputDialog>([](QInputDialog& box) {
        EXPECT_EQ(box.windowTitle(), QStringLiteral("Template"));
        EXPECT_EQ(box.textValue(), QStringLiteral("old"));
        box.setTextValue(QStringLiteral("new name"));
        box.accept();
    });
    EXPECT_EQ(dialogs.inputText(nullptr, QStringLiteral("Template"), QStringLiteral("Name"), QStringLiteral("old")),
              std::optional<QString>(QStringLiteral("new name")));
    whenShown<QInputDialog>([](QInputDialog& box) { box.reject(); });
    EXPECT_FALSE(dialogs.inputText(nullptr, QStringLiteral("Template"), QStringLiteral("Name")).has_value());

    whenShown<QColorDialog>([](QColorDialog& box) {
        EXPECT_EQ(box.currentColor(), QColor(Qt::red));
        box.setCurrentColor(QColor(0, 0, 255));
        box.accept();
    });
    EXPECT_EQ(dialogs.chooseColour(nullptr, Qt::red), std::optional<QColor>(QColor(0, 0, 255)));
    whenShown<QColorDialog>([](QColorDialog& box) { box.reject(); });
    EXPECT_FALSE(dialogs.chooseColour(nullptr, Qt::red).has_value());

    QTemporaryDir folder;
    // The proposed name has no extension, so the result shows the default suffix at work: "export"
    // comes back as "export.xlsx".
    const QString proposed = folder.filePath(QStringLiteral("export"));
    whenShown<QFileDialog>([](QFileDialog& box) {
        EXPECT_EQ(box.acceptMode(), QFileDialog::AcceptSave);
        EXPECT_EQ(box.defaultSuffix(), QStringLiteral("xlsx"));
        // QFileDialog declares accept() protected while QDialog has it public; the virtual call
        // through the base reaches the override.
        static_cast<QDialog&>(box).accept(); // the file dialog's own accept takes the typed name

    });
    const QString saved = dialogs.saveFileName(nullptr, QStringLiteral("Export"), QStringLiteral("Excel files (*.xlsx)"), proposed,
                                               QStringLiteral("xlsx"));
    EXPECT_EQ(saved, proposed + QStringLiteral(".xlsx"));
    whenShown<QFileDialog>([](QFileDialog& box) { box.reject(); });
    EXPECT_TRUE(dialogs.openFileName(nullptr, QStringLiteral("Open"), QStringLiteral("Backups (*.dat)")).isEmpty());
}

// Qt's own buttons speak the interface language: Chinese from Qt's translations, English as Qt
// writes them, and back to Chinese after a switch.
TEST(QtTranslations, DialogButtonsFollowTheInterfaceLanguage)
{
    const struct {
        int language;
        const char* cancel;
    } cases[] = {{LanguageChinese, "取消"}, {LanguageEnglish, "Cancel"}, {LanguageChinese, "取消"}};
    for (const auto& c : cases) {
        ScopedSessionLanguage language(c.language);
        QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        EXPECT_EQ(cancelText(box), QString::fromUtf8(c.cancel)) << c.language;
        // The standard dialogs too: the input box's buttons.
        whenShown<QInputDialog>([&c](QInputDialog& dialog) {
            // Qt gives no accessor for the input dialog's buttons, so the box is looked up by type
            // among its children.
            const auto* buttons = dialog.findChild<QDialogButtonBox*>();
            ASSERT_NE(buttons, nullptr);
            EXPECT_EQ(buttons->button(QDialogButtonBox::Cancel)->text(), QString::fromUtf8(c.cancel));
            dialog.reject();
        });
        shell::ShellDialogService().inputText(nullptr, QStringLiteral("t"), QStringLiteral("l"));
    }
}

} // namespace
