/*
 * Looks a picture up in the override folder first and then among the SVG resources built into the
 * program, where load passes on the relative name without its extension.
 */
#include "shell/tiles/PictureStore.h"

#include <QDir>
#include <QFileInfo>
#include <QIcon>

// Stays outside the namespace because Q_INIT_RESOURCE declares a function that must be found at
// global scope.
static void initPicturesResource()
{
    Q_INIT_RESOURCE(pictures);
}

namespace lumora::shell {

PictureStore::PictureStore(QString overrideFolder) : m_overrideFolder(std::move(overrideFolder))
{
    initPicturesResource();
}

QPixmap PictureStore::load(const QString& relative) const
{
    if (!m_overrideFolder.isEmpty()) {
        const QString path = QDir(m_overrideFolder).filePath(relative);
        if (QFileInfo::exists(path)) {
            // A file that cannot be decoded gives a null pixmap and falls through to the shipped
            // picture.
            QPixmap picture(path);
            if (!picture.isNull())
                return picture;
        }
    }
    // "ZDH/3.png" becomes "ZDH/3"; a bare "MainTop.jpg" has the path "." and becomes "MainTop".
    return builtIn(QFileInfo(relative).path() == QLatin1String(".")
                       ? QFileInfo(relative).completeBaseName()
                       : QFileInfo(relative).path() + QLatin1Char('/') + QFileInfo(relative).completeBaseName());
}

QPixmap PictureStore::builtIn(const QString& name, QSize size)
{
    initPicturesResource();
    const QString path = QStringLiteral(":/pictures/%1.svg").arg(name);
    if (!QFileInfo::exists(path))
        return {};
    if (size.isValid())
        return QIcon(path).pixmap(size);
    return QPixmap(path);
}

} // namespace lumora::shell
