#pragma once

#include "backoffice/crm/records/RootClientSet.h"

class QCheckBox;
class QLineEdit;

namespace lumora::crm {

// The contact log: when, how, why, what was said, the answer, the next date and the person.
class TfrmContactEdit : public TfrmRootClientSet {
    Q_OBJECT
public:
    explicit TfrmContactEdit(const forms::FormContext& context, QWidget* owner = nullptr);

    QDateEdit* suidbContactDate;
    QComboBox* suicmbCMeans;
    QLineEdit* suiEdtCMeansNo; // shows the key of the chosen contact method
    QComboBox* suicmbCKind;
    QPlainTextEdit* suidbContent;
    QPlainTextEdit* suidbBackMsg;
    QDateEdit* suidbNextDate;
    QComboBox* suicmbLinkMan;

protected:
    void FillLists() override;
};

// A contact person of the client.
class TfrmContactManEdit : public TfrmRootClientSet {
    Q_OBJECT
public:
    explicit TfrmContactManEdit(const forms::FormContext& context, QWidget* owner = nullptr);

    QLineEdit* suidbLinkManCode;
    QLineEdit* suidbLinkManName;
    QComboBox* suicmbSex;
    QDateEdit* suidbBirthDate;
    QCheckBox* suidbMainFlag;

protected:
    void FillLists() override;
};

// A service given to the client.
class TfrmKHServer : public TfrmRootClientSet {
    Q_OBJECT
public:
    explicit TfrmKHServer(const forms::FormContext& context, QWidget* owner = nullptr);

    QComboBox* suicmbUser;
    QComboBox* suicmbLinkMan;
    QPlainTextEdit* suidbServerContent;

protected:
    void FillLists() override;
};

// A follow-up visit.
class TfrmKHInterview : public TfrmRootClientSet {
    Q_OBJECT
public:
    explicit TfrmKHInterview(const forms::FormContext& context, QWidget* owner = nullptr);

    QComboBox* suicmbUser;
    QComboBox* suicmbLinkMan;
    QComboBox* suicmbType;
    QPlainTextEdit* suidbInterviewContent;

protected:
    void FillLists() override;
};

// A contract with the client, signed by one of our operators and one of the client's people.
class TfrmKHCompact : public TfrmRootClientSet {
    Q_OBJECT
public:
    explicit TfrmKHCompact(const forms::FormContext& context, QWidget* owner = nullptr);

    QComboBox* suicmbUser;
    QComboBox* suicmbLinkMan;
    QLineEdit* suidbCompactName;
    QPlainTextEdit* suidbCompactContent;

protected:
    void FillLists() override;
};

// The end of the cooperation: saving marks the client stopped in the same transaction and closes
// the dialog, so a second save cannot store the record twice.
class TfrmKHStop : public TfrmRootClientSet {
    Q_OBJECT
public:
    explicit TfrmKHStop(const forms::FormContext& context, QWidget* owner = nullptr);

    QDateEdit* suidbStopDate;
    QPlainTextEdit* suidbReasons;

protected:
    void SaveDetails() override;
};

} // namespace lumora::crm
