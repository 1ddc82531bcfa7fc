#pragma once

#include <QDir>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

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

} // namespace lumora::test
