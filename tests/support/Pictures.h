#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

#include "framework/translation/SessionLanguage.h"
#include "tests/support/VisibleTexts.h"

namespace lumora::test {

// A picture of the window for the documentation: taken in any case, saved as `file` into the
// folder named by LUMORA_SCREENSHOT_DIR when that is set.
inline void TakePicture(QWidget& window, const QString& file)
{
    const QPixmap picture = window.grab();
    EXPECT_FALSE(picture.isNull());
    const QString folder = qEnvironmentVariable("LUMORA_SCREENSHOT_DIR");
    if (!folder.isEmpty()) {
        EXPECT_TRUE(picture.save(QDir(folder).filePath(file)));
    }
}

// The window settled on the screen of `language` and pictured; an English screen shows no Chinese.
inline void TakeScreenPicture(QWidget& window, int language, const QString& file)
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    if (language == LanguageEnglish) {
        EXPECT_EQ(VisibleChineseTexts(window), QStringList());
    }
    TakePicture(window, file);
}

} // namespace lumora::test
