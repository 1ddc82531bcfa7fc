#pragma once

#include <QDialog>

class QCheckBox;
class QFrame;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTimer;

namespace lumora {

// The one modal box of every message: a bold title, an optional detail text, the icon of the
// kind, translated buttons, an optional "remember this choice" check box and an optional
// countdown that presses OK by itself. Fill the public fields, then exec(); read intReturn.
class TfrmMessageBoxDialog : public QDialog {
    Q_OBJECT
public:
    explicit TfrmMessageBoxDialog(QWidget* parent = nullptr);

    int DialogType = 0;       // 0 information, 1 question, 2 warning, 3 error
    int SecondsCountdown = 0; // seconds until OK presses itself; 0 none
    int intReturn = 7;        // 6 yes, 7 anything else
    QString strbtnOKCaption;  // OK caption when shown; the countdown appends to it

    // Title, detail (hidden when empty) and the remember check box.
    void setTitle(const QString& title);
    void setDetail(const QString& detail);
    void setRememberVisible(bool visible);
    bool rememberTicked() const;

    QFrame* pnlTop = nullptr;
    QLabel* lblTitle = nullptr;
    QLabel* imgRemind = nullptr;
    QLabel* imgAsk = nullptr;
    QLabel* imgAlarm = nullptr;
    QLabel* imgErr = nullptr;
    QPlainTextEdit* txtMessage = nullptr;
    QFrame* pnlSetting = nullptr;
    QCheckBox* suiCheckBoxNoNote = nullptr;
    QFrame* pnlBottom = nullptr;
    QPushButton* btnYes = nullptr;
    QPushButton* btnNo = nullptr;
    QPushButton* btnOK = nullptr;
    QTimer* Timer1 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void FormShow();
    void arrange();
    bool previewKey(int key);
    void btnOKClick();
    void btnYesClick();
    void btnNoClick();
    void Timer1Timer();

    bool m_detailVisible = false;
    bool m_rememberVisible = false;
};

} // namespace lumora
