/*
 * Lays out the dialogs for contacts, contact persons, services, visits, contracts and the end of
 * cooperation, all on top of TfrmRootClientSet. Each constructor ties controls to columns and
 * registers which fields are required and, where there are any, which start at today's date. The
 * base class acts on that later: IniForm calls FillLists and sets the dates, CheckInput walks the
 * required fields, and SaveData writes the record. The end-of-cooperation dialog also hooks into
 * the save to flag the client.
 */
#include "backoffice/crm/records/RecordDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "backoffice/crm/records/CustomerRecords.h"
#include "framework/forms/NamedWidgets.h"
#include "platform/grid/FieldBinder.h"

namespace lumora::crm {

namespace {

QString utf8(const char* text)
{
    return QString::fromUtf8(text);
}

} // namespace

// The date, list and memo helpers each append a row to the form, so the order of these calls is
// the order on the screen.
TfrmContactEdit::TfrmContactEdit(const forms::FormContext& context, QWidget* owner)
    : TfrmRootClientSet(context, owner)
{
    setObjectName(QStringLiteral("frmContactEdit"));
    setWindowTitle(utf8("编辑联系记录"));
    suidbContactDate = addDate(utf8("联系日期"), "suidbContactDate", QStringLiteral("ContactDate"));
    suicmbCMeans = addList(utf8("联系方式"), "suicmbCMeans", QStringLiteral("CMeansNo"));
    // Bound to the same column as the list above, so it shows the key behind the chosen name. It
    // is made read-only on the widget and in the binder, which leaves the list as the control for
    // changing the column.
    suiEdtCMeansNo = addEdit(utf8("编  号"), "suiEdtCMeansNo", QStringLiteral("CMeansNo"));
    suiEdtCMeansNo->setReadOnly(true);
    dsBaseInfo->setControlReadOnly(suiEdtCMeansNo, true);
    suicmbCKind = addList(utf8("联系性质"), "suicmbCKind", QStringLiteral("CKindNo"));
    suidbContent = addMemo(utf8("联系内容"), "suidbContent", QStringLiteral("Content"));
    suidbBackMsg = addMemo(utf8("反馈信息"), "suidbBackMsg", QStringLiteral("BackMsg"));
    // The column name is NextDdate, unlike the control's name. The binding goes by this string, so
    // it has to match the dataset's field.
    suidbNextDate = addDate(utf8("下次联系日期"), "suidbNextDate", QStringLiteral("NextDdate"));
    suicmbLinkMan = addList(utf8("客户联系人"), "suicmbLinkMan", QStringLiteral("LinkManNo"));
    // CheckInput goes through these in the order they are added and stops at the first empty one:
    // on a blank form the operator is asked for the contact method first, then the kind, then the
    // content.
    addRequiredField(QStringLiteral("CMeansNo"), utf8("联系方式"), suicmbCMeans);
    addRequiredField(QStringLiteral("CKindNo"), utf8("联系性质"), suicmbCKind);
    addRequiredField(QStringLiteral("Content"), utf8("联系内容"), suidbContent);
    setCodeControl(suidbContent);
    // Only the contact date starts at today; the next contact date is left for the operator to
    // fill in.
    setTodayFields({QStringLiteral("ContactDate")});
}

// Each list shows the name and keeps the key as item data. The last two arguments of fillList must
// name columns that its SELECT returns.
void TfrmContactEdit::FillLists()
{
    fillList(suicmbCMeans, QStringLiteral("SELECT CMeansNo, CMeansName FROM KHContactMeans ORDER BY CMeansNo"), {},
             QStringLiteral("CMeansNo"), QStringLiteral("CMeansName"));
    fillList(suicmbCKind, QStringLiteral("SELECT CKindNo, CKindNAme FROM KHContactKind ORDER BY CKindNo"), {}, QStringLiteral("CKindNo"),
             QStringLiteral("CKindNAme"));
    fillContactPersons(suicmbLinkMan);
}

// The operator enters LinkManCode, by which the contact person lists are sorted. The record's key
// is a different column, LinkManNo, which has no control on this form.
TfrmContactManEdit::TfrmContactManEdit(const forms::FormContext& context, QWidget* owner)
    : TfrmRootClientSet(context, owner)
{
    setObjectName(QStringLiteral("frmContactManEdit"));
    setWindowTitle(utf8("编辑联系人"));
    resize(481, 470);
    suidbLinkManCode = addEdit(utf8("编  号"), "suidbLinkManCode", QStringLiteral("LinkManCode"));
    suidbLinkManName = addEdit(utf8("姓  名"), "suidbLinkManName", QStringLiteral("LinkManName"));
    addEdit(utf8("部  门"), "suidbDepartment", QStringLiteral("Department"));
    suicmbSex = addList(utf8("性  别"), "suicmbSex", QStringLiteral("Sex"));
    addEdit(utf8("职  务"), "suidbDuty", QStringLiteral("Duty"));
    addEdit(utf8("电  话"), "suidbTelePhone", QStringLiteral("TelePhone"));
    suidbBirthDate = addDate(utf8("生  日"), "suidbBirthDate", QStringLiteral("BirthDate"));
    addEdit(utf8("手  机"), "suidbMobilPhone", QStringLiteral("MobilPhone"));
    addEdit(QStringLiteral("E_Mail"), "suidbEmail", QStringLiteral("Email"));
    addEdit(QStringLiteral("QQ"), "suidbQQ", QStringLiteral("QQ"));
    addEdit(QStringLiteral("MSN"), "suidbMSN", QStringLiteral("MSN"));
    addEdit(utf8("地  址"), "suidbAddress", QStringLiteral("Address"));
    addMemo(utf8("备  注"), "suidbMemo", QStringLiteral("Memo"));
    // None of the add helpers used here makes a check box, so the steps are done by hand. The row
    // label is empty because the caption belongs to the box itself.
    suidbMainFlag = forms::Named<QCheckBox>(pnlBody, "suidbMainFlag");
    suidbMainFlag->setText(utf8("主联系人"));
    static_cast<QFormLayout*>(pnlBody->layout())->addRow(QString(), suidbMainFlag);
    dsBaseInfo->bind(suidbMainFlag, QStringLiteral("MainFlag"), 1, 0);
    addRequiredField(QStringLiteral("LinkManCode"), utf8("联系人编号"), suidbLinkManCode);
    addRequiredField(QStringLiteral("LinkManName"), utf8("联系人名称"), suidbLinkManName);
    setCodeControl(suidbLinkManCode);
}

void TfrmContactManEdit::FillLists()
{
    // The stored values stay Chinese; the items show them in the session's language.
    suicmbSex->clear();
    // The null first item lets the operator leave the sex open. Clearing beforehand keeps a second
    // call from doubling the items.
    suicmbSex->addItem(QString(), QVariant(QMetaType::fromType<QString>()));
    // Text and item data start out the same; the data is the value meant for the column.
    for (const char* sex : {"男", "女"})
        suicmbSex->addItem(utf8(sex), utf8(sex));
}

// The phone numbers are columns of the service record itself, so they can differ from those kept
// for the contact person.
TfrmKHServer::TfrmKHServer(const forms::FormContext& context, QWidget* owner)
    : TfrmRootClientSet(context, owner)
{
    setObjectName(QStringLiteral("frmKHServer"));
    setWindowTitle(utf8("客户服务记录"));
    resize(481, 420);
    addDate(utf8("服务日期"), "suidbServerDate", QStringLiteral("ServerDate"));
    addEdit(utf8("服务天数"), "suidbServerDays", QStringLiteral("ServerDays"));
    suicmbUser = addList(utf8("受理人"), "suicmbUser", QStringLiteral("UserNo"));
    suicmbLinkMan = addList(utf8("客户联系人"), "suicmbLinkMan", QStringLiteral("LinkManNo"));
    addEdit(utf8("电  话"), "suidbContactPhone", QStringLiteral("ContactPhone"));
    addEdit(utf8("手   机"), "suidbMobilePohne", QStringLiteral("MobilePohne"));
    suidbServerContent = addMemo(utf8("服务内容"), "suidbServerContent", QStringLiteral("ServerContent"));
    addMemo(utf8("解决方法"), "suidbMethod", QStringLiteral("Method"));
    // The list's blank first item carries a null key, which CheckInput refuses, so an operator has
    // to be picked. The client's contact person may stay blank.
    addRequiredField(QStringLiteral("UserNo"), utf8("受理人编号"), suicmbUser);
    addRequiredField(QStringLiteral("ServerContent"), utf8("服务内容"), suidbServerContent);
    setCodeControl(suidbServerContent);
    setTodayFields({QStringLiteral("ServerDate")});
}

void TfrmKHServer::FillLists()
{
    // If this query throws, the list below stays unfilled; IniForm reports the error and the
    // dialog still opens.
    fillOperators(suicmbUser);
    fillContactPersons(suicmbLinkMan);
}

// A visit keeps its date and its time in separate columns. Only the date is preset, at midnight,
// so the time has to be typed.
TfrmKHInterview::TfrmKHInterview(const forms::FormContext& context, QWidget* owner)
    : TfrmRootClientSet(context, owner)
{
    setObjectName(QStringLiteral("frmKHInterview"));
    setWindowTitle(utf8("客户回访记录编辑"));
    resize(481, 400);
    addDate(utf8("回访日期"), "suidbInterviewDate", QStringLiteral("InterviewDate"));
    addEdit(utf8("回访时间"), "suidbInterViewTime", QStringLiteral("InterViewTime"));
    // The column is spelled InteviewTypeNo here, in the lookup query of FillLists and in the tab's
    // description; changing one spelling alone would break the link. The type is not a required
    // field.
    suicmbType = addList(utf8("回访类型"), "suicmbType", QStringLiteral("InteviewTypeNo"));
    suicmbUser = addList(utf8("受理人"), "suicmbUser", QStringLiteral("UserNo"));
    suicmbLinkMan = addList(utf8("客户联系人"), "suicmbLinkMan", QStringLiteral("LinkManNo"));
    suidbInterviewContent = addMemo(utf8("回访内容"), "suidbInterviewContent", QStringLiteral("InterviewContent"));
    addMemo(utf8("反馈信息"), "suidbBackMSG", QStringLiteral("BackMSG"));
    addRequiredField(QStringLiteral("UserNo"), utf8("受理人编号"), suicmbUser);
    addRequiredField(QStringLiteral("InterviewContent"), utf8("回访内容"), suidbInterviewContent);
    setCodeControl(suidbInterviewContent);
    setTodayFields({QStringLiteral("InterviewDate")});
}

void TfrmKHInterview::FillLists()
{
    fillOperators(suicmbUser);
    fillContactPersons(suicmbLinkMan);
    fillList(suicmbType, QStringLiteral("SELECT InteviewTypeNo, InteviewTypeName FROM KHBInterviewType ORDER BY InteviewTypeNo"), {},
             QStringLiteral("InteviewTypeNo"), QStringLiteral("InteviewTypeName"));
}

// Of the three dates only the signing date is preset; the start and end of the contract are left
// to the operator. Both signers are optional, while subject and content are required.
TfrmKHCompact::TfrmKHCompact(const forms::FormContext& context, QWidget* owner)
    : TfrmRootClientSet(context, owner)
{
    setObjectName(QStringLiteral("frmKHCompact"));
    setWindowTitle(utf8("客户相关合同编辑"));
    resize(481, 420);
    addDate(utf8("签订日期"), "suidbEndorseDate", QStringLiteral("EndorseDate"));
    addDate(utf8("生效日期"), "suidbExcueDate", QStringLiteral("ExcueDate"));
    addDate(utf8("结束日期"), "suidbEndDate", QStringLiteral("EndDate"));
    suicmbUser = addList(utf8("我方签订人"), "suicmbUser", QStringLiteral("UserNo"));
    suicmbLinkMan = addList(utf8("客户签订人"), "suicmbLinkMan", QStringLiteral("LinkManNo"));
    suidbCompactName = addEdit(utf8("合同主题"), "suidbCompactName", QStringLiteral("CompactName"));
    suidbCompactContent = addMemo(utf8("合同内容"), "suidbCompactContent", QStringLiteral("CompactContent"));
    addRequiredField(QStringLiteral("CompactName"), utf8("合同主题"), suidbCompactName);
    addRequiredField(QStringLiteral("CompactContent"), utf8("合同内容"), suidbCompactContent);
    setCodeControl(suidbCompactContent);
    setTodayFields({QStringLiteral("EndorseDate")});
}

void TfrmKHCompact::FillLists()
{
    // Our signer is picked from the operators, the client's signer from that client's own contact
    // persons, so the two lists hold keys of different tables.
    fillOperators(suicmbUser);
    fillContactPersons(suicmbLinkMan);
}

// This form has no choice lists, so FillLists is not overridden.
TfrmKHStop::TfrmKHStop(const forms::FormContext& context, QWidget* owner)
    : TfrmRootClientSet(context, owner)
{
    setObjectName(QStringLiteral("frmKHStop"));
    setWindowTitle(utf8("终止合作编辑"));
    suidbStopDate = addDate(utf8("终止日期"), "suidbStopDate", QStringLiteral("StopDate"));
    suidbReasons = addMemo(utf8("终止原因"), "suidbReasons", QStringLiteral("Reasons"));
    addRequiredField(QStringLiteral("Reasons"), utf8("终止原因"), suidbReasons);
    setCodeControl(suidbReasons);
    setTodayFields({QStringLiteral("StopDate")});
    // Both steps are needed: a box that was only hidden could stay ticked and act unseen, and one
    // that was only unticked could be ticked again by the operator.
    suichkContinue->setChecked(false);
    suichkContinue->setVisible(false);
}

// SaveData calls this after writing the record and before the commit, so the record and the
// client's flag are stored together or not at all. It runs for an edited record as well as a new
// one. CheckInput has already put the client number into a new record, so the dataset can supply
// it in both cases.
void TfrmKHStop::SaveDetails()
{
    MarkClientStopped(connection(), dtsBaseInfo.value(QStringLiteral("ClientNo")).toString());
}

} // namespace lumora::crm
