#pragma once

#include <QString>

#include <memory>

#include "framework/forms/TfrmRootBases.h"
#include "reports/handheld/HandheldPrintServer.h"
#include "reports/handheld/HandheldPrinting.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace lumora::reports {

// What the window needs of the program: its settings file and the two template folders.
struct HandheldSetup {
    QString configIniPath; // ConfigServer.ini, section SysSet, keys IP and Port
    PdaTemplateFolders folders;
};

// The handheld print server: while the window is open, terminals ask over TCP for a sales
// delivery, a transfer or a stock count to be printed here; the log lists what was printed or why
// not. The operator sets the address and port, and edits the three templates in the designer.
class TfrmPDAPrint2 : public forms::TfrmRootMDI {
    Q_OBJECT
public:
    TfrmPDAPrint2(const forms::FormContext& context, HandheldSetup setup, QWidget* parent = nullptr);
    ~TfrmPDAPrint2() override;

    QPlainTextEdit* Memo1;
    QLineEdit* suiEdit1; // address
    QLineEdit* suiEdit2; // port
    QPushButton* suiButton1;
    QComboBox* suiComboBox1;
    QPushButton* spbtSave;
    QLabel* lblPicture;
    HandheldPrintServer* TcpServer1;

    HandheldPrinting& printing() { return *m_printing; }

    void suiButton1Click();
    void spbtSaveClick();
    void HandlePdaRequest(const QString& line, bool design);

protected:
    void FormShow() override;
    void FormClose() override;

private:
    void log(const QString& line);
    bool startServer(const QString& address, const QString& port);

    HandheldSetup m_setup;
    std::unique_ptr<HandheldPrinting> m_printing;
};

} // namespace lumora::reports
