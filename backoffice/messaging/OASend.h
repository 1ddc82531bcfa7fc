#pragma once

#include <QStringList>

#include "framework/forms/TfrmRootBases.h"
#include "platform/dataset/DataSet.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace lumora::grid {
class DataGridView;
}

namespace lumora::messaging {

// "OA信息发送": the operator picks recipients from the operators of the account set and sends
// them one message. The two lists live in memory; moving an operator between them changes
// nothing stored. The dialog stays open for the next message.
class TfrmOASend : public forms::TfrmRootDialog {
    Q_OBJECT
public:
    explicit TfrmOASend(const forms::FormContext& context, QWidget* owner = nullptr);

    data::DataSet dtsUser;    // the candidates: every operator, stopped ones too
    data::DataSet dtsReceive; // the recipients
    grid::DataGridView* dbgUser;
    grid::DataGridView* dbgReceive;
    QPushButton* btnAdd;       // ">"
    QPushButton* btnAddAll;    // ">>"
    QPushButton* btnRemove;    // "<"
    QPushButton* btnRemoveAll; // "<<"
    QLineEdit* edtSubject;
    QPlainTextEdit* EdtMsg;
    QPushButton* btnSend;
    QPushButton* btnQuit;

    void IniForm() override;
    // Moves the current row of one list to the end of the other.
    void MoveDts(data::DataSet& from, data::DataSet& to);
    void MoveAll(data::DataSet& from, data::DataSet& to);
    // The recipients' operator numbers, in list order.
    QStringList recipientNos() const;
    // Checks, sends in one transaction, then starts over with every operator a candidate again.
    void btnSendClick();

protected:
    // Ctrl+Enter in the content sends (the form sees every key of its controls first).
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void openLists();
};

} // namespace lumora::messaging
