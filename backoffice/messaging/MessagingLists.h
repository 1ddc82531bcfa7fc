#pragma once

#include <QString>

#include "backoffice/messaging/Messaging.h"
#include "framework/windows/RequestReceiver.h"
#include "masterdata/bases/RootBaseInfo.h"
#include "masterdata/bases/RootSet.h"

class QDateTimeEdit;
class QLineEdit;
class QPlainTextEdit;

namespace lumora::messaging {

// The notice board and the memo list: a list condition handed over by the opener (the desktop
// opens the list on one row) joins the list's own for this window only, until the window is asked
// for again (the menu's request, which hands over none, shows every row); a delete goes through the
// list's service in its own transaction, logged once it has committed.
class TfrmMessagingList : public masterdata::TfrmRootBaseInfo, public windows::RequestReceiver {
    Q_OBJECT
public:
    TfrmMessagingList(const forms::FormContext& context, const masterdata::ListDeclaration& declaration,
                      const masterdata::ListServices& services, QWidget* parent = nullptr);

    // Joined to the list condition when the window is first shown, then cleared.
    QString strPendingQuery;

    void IniForm() override;
    void bDeleteOrderExecute() override;
    void ReceiveRequest(const windows::WindowRequest& request) override;

protected:
    // False (after telling the operator why) when the current row is not his to change.
    virtual bool mayChangeCurrentRow(const char* refusal) { Q_UNUSED(refusal); return true; }
    virtual const char* deleteRefusal() const = 0;
    virtual DeleteOutcome deleteRow(const QString& key) = 0;

private:
    bool m_shown = false;
    QString m_ownWhere;   // the list's condition without a handed-over one
    QString m_handedOver; // the handed-over condition the list is showing
};

// The notice board "公告栏": every operator reads every notice; the poster (or an administrator)
// edits and deletes it. A panel beside the list shows the current notice whole.
class TfrmAfficheInfo : public TfrmMessagingList {
    Q_OBJECT
public:
    TfrmAfficheInfo(const forms::FormContext& context, const masterdata::ListServices& services, QWidget* parent = nullptr);

    static const masterdata::ListDeclaration& Declaration();

    QWidget* pnlAffiche;
    QLineEdit* edtAfficheDate;
    QLineEdit* edtAfficheMan;
    QLineEdit* edtAfficheSubject;
    QPlainTextEdit* memAfficheContent;

    void bEditExecute() override;

protected:
    bool mayChangeCurrentRow(const char* refusal) override;
    const char* deleteRefusal() const override { return "只有公告人本人才可以删除！"; }
    DeleteOutcome deleteRow(const QString& key) override;

private:
    NoticeEditor editor() const;
};

// "公告栏编辑": subject and content; a new notice takes the server's time and its poster's name and
// number when it is saved, an edited one keeps them.
class TfrmAfficheEdit : public masterdata::TfrmRootSet {
    Q_OBJECT
public:
    explicit TfrmAfficheEdit(const forms::FormContext& context, QWidget* owner = nullptr);

    QLineEdit* edtSubject;
    QPlainTextEdit* memContent;

    void SaveData() override;

protected:
    bool CheckInput() override;
};

// The personal memos "个人备忘录": each operator sees and keeps his own.
class TfrmFZMemory : public TfrmMessagingList {
    Q_OBJECT
public:
    TfrmFZMemory(const forms::FormContext& context, const masterdata::ListServices& services, QWidget* parent = nullptr);

    static const masterdata::ListDeclaration& Declaration();

protected:
    const char* deleteRefusal() const override { return "只能删除自己的备忘录！"; }
    DeleteOutcome deleteRow(const QString& key) override;
};

// "个人备忘录编辑": when it was written, when it is due, what, and whether it is done. A new memo
// is the operator's, written at the server's time.
class TfrmFZMemoryEdit : public masterdata::TfrmRootSet {
    Q_OBJECT
public:
    explicit TfrmFZMemoryEdit(const forms::FormContext& context, QWidget* owner = nullptr);

    QDateTimeEdit* dtpMemoryDate;
    QDateTimeEdit* dtpExcutDate;
    QPlainTextEdit* memMemoryContent;

    void IniForm() override;

protected:
    bool CheckInput() override;
};

} // namespace lumora::messaging
