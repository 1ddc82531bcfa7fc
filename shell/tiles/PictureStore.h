#pragma once

#include <QPixmap>
#include <QString>

namespace lumora::shell {

// The pictures of the shell: a file the operator placed in the picture folder of the writable
// home ("Image") wins; otherwise the drawn picture of the same name that ships with the program
// (an SVG, whatever the extension asked for). A picture found nowhere is a null pixmap.
class PictureStore {
public:
    explicit PictureStore(QString overrideFolder);

    const QString& overrideFolder() const { return m_overrideFolder; }
    // relative: "MainTop.jpg", "NET_en.png", "ZDH/3.png", …
    QPixmap load(const QString& relative) const;
    // Only the shipped picture (tile kinds, group icons).
    static QPixmap builtIn(const QString& name, QSize size = {});

private:
    QString m_overrideFolder;
};

} // namespace lumora::shell
