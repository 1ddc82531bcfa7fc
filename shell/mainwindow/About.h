#pragma once

#include <QDialog>

class QLabel;

namespace lumora::shell {

// The about box: product, edition and database version.
class TfrmAbout : public QDialog {
    Q_OBJECT
public:
    TfrmAbout(const QString& productCaption, const QString& editionName, const QString& databaseVersion,
              QWidget* owner = nullptr);

    QLabel* lblSoftwareName = nullptr;
    QLabel* lblVesion = nullptr;
    QLabel* lblVersionNo = nullptr;
};

} // namespace lumora::shell
