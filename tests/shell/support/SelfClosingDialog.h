#pragma once

#include <QDialog>
#include <QTimer>

namespace lumora::test {

// A dialog that closes itself (accepted) as soon as it runs.
class SelfClosingDialog : public QDialog {
public:
    using QDialog::QDialog;
    int exec() override
    {
        QTimer::singleShot(0, this, &QDialog::accept);
        return QDialog::exec();
    }
};

} // namespace lumora::test
