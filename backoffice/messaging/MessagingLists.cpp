/*
 * Drives the notice board, the personal memo list and their two edit dialogs. The common list
 * class settles which condition the list is opened with and takes a delete through rights check,
 * question, service call, log and reopening; the two lists supply the refusal text, the service
 * call and, for notices, the rights check. The dialogs bind their controls to the record, check
 * the input and stamp new records with the server's time and the operator. A list's own condition
 * has to be in strWhere before IniForm runs, because IniForm remembers it there for later
 * requests.
 */
#include "backoffice/messaging/MessagingLists.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSplitter>

#include "framework/dbhelpers/DbHelpers.h"
#include "framework/metadata/ConditionBuilder.h"
#include "framework/messagebox/MessageBox.h"
#include "framework/translation/Translate.h"
#include "masterdata/bases/Templates.h"
#include "platform/db/DbError.h"
#include "platform/grid/DateEdit.h"
#include "platform/grid/FieldBinder.h"

namespace lumora::messaging {

namespace {

// A database exception gives its own error text; what() of any other exception is read as UTF-8.
QString errorReason(const std::exception& error)
{
    if (const auto* dbError = dynamic_cast<const db::DbException*>(&error))
        return dbError->errorText();
    return QString::fromUtf8(error.what());
}

// The label is translated as a phrase of its own, so it must be passed untranslated.
QString emptyFieldMessage(const char* label)
{
    return JoinPhrases({Translate("【"), Translate(label), Translate("】"), Translate("不能为空")});
}

// Only creates the control and its row; binding it to a field is left to the caller. The layout of
// pnlBody must already be a QFormLayout, since the static_cast does not check it.
QPlainTextEdit* addText(masterdata::TfrmRootSet& dialog, const QString& label, const char* objectName)
{
    auto* edit = new QPlainTextEdit(dialog.pnlBody);
    edit->setObjectName(QLatin1String(objectName));
    // Tab moves on to the next control instead of being typed into the text.
    edit->setTabChangesFocus(true);
    static_cast<QFormLayout*>(dialog.pnlBody->layout())->addRow(label, edit);
    return edit;
}

QDateTimeEdit* addDateTime(masterdata::TfrmRootSet& dialog, const QString& label, const char* objectName)
{
    auto* edit = new grid::DateTimeEdit(dialog.pnlBody);
    edit->setObjectName(QLatin1String(objectName));
    edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    edit->setCalendarPopup(true);
    edit->setMinimumWidth(170);
    static_cast<QFormLayout*>(dialog.pnlBody->layout())->addRow(label, edit);
    return edit;
}

masterdata::ListDeclaration listOf(const char* className, const char* caption, const char* dataNo, const char* table,
                                        const char* key, const char* dialog)
{
    masterdata::ListDeclaration list;
    list.className = QLatin1String(className);
    // The form name is the class name without its first letter: "TfrmAfficheInfo" gives
    // "frmAfficheInfo".
    list.formName = list.className.mid(1);
    list.caption = QString::fromUtf8(caption);
    list.dataNo = QLatin1String(dataNo);
    list.table = QLatin1String(table);
    list.key = QLatin1String(key);
    list.dialogClass = QLatin1String(dialog);
    return list;
}

} // namespace

TfrmMessagingList::TfrmMessagingList(const forms::FormContext& context, const masterdata::ListDeclaration& declaration,
                                     const masterdata::ListServices& services, QWidget* parent)
    : TfrmRootBaseInfo(context, declaration, services, parent)
{
}

void TfrmMessagingList::IniForm()
{
    // Kept before anything is joined to it, so that ReceiveRequest can go back to the list's own
    // condition.
    m_ownWhere = strWhere;
    m_handedOver = strPendingQuery;
    strPendingQuery.clear();
    // The joined condition must stand in strWhere before the base's IniForm runs below.
    if (!m_handedOver.isEmpty())
        strWhere = masterdata::JoinConditions({m_ownWhere, m_handedOver});
    m_shown = true;
    TfrmRootBaseInfo::IniForm();
}

void TfrmMessagingList::ReceiveRequest(const windows::WindowRequest& request)
{
    // Before the first showing the condition is only stored, and IniForm joins it; a later request
    // before that replaces an earlier one.
    if (!m_shown) {
        strPendingQuery = request.strPendingQuery;
        return;
    }
    // Brought forward as it is, unless it shows a handed-over row or is handed one now.
    if (m_handedOver.isEmpty() && request.strPendingQuery.isEmpty())
        return;
    m_handedOver = request.strPendingQuery;
    // Built from m_ownWhere again, not from the present strWhere. A list showing row 3 that is
    // handed row 8 then shows row 8; adding to strWhere would ask for both at once and find
    // nothing.
    strWhere = m_handedOver.isEmpty() ? m_ownWhere : masterdata::JoinConditions({m_ownWhere, m_handedOver});
    // With no strBSQL there is no list to open; strWhere keeps the new condition all the same.
    if (!strBSQL.isEmpty())
        OpenList(QString());
}

void TfrmMessagingList::bDeleteOrderExecute()
{
    if (!dtsBaseData.isActive() || dtsBaseData.isEmpty() || dtsBaseData.value(strBTableKey).isNull())
        return;
    // Asked before the question, so the operator does not confirm a delete that is then refused. A
    // list that does not override the check passes here and relies on the outcome of deleteRow.
    if (!mayChangeCurrentRow(deleteRefusal()))
        return;
    if (AskYesNo(JoinPhrases({Translate("【"), Translate("确实要删除该资料吗？"), Translate("】")})) != ui::MessageResultYes)
        return;
    // Key and position are taken before the delete, while the row is still current; the log and
    // the reopening need them afterwards.
    const QString key = dtsBaseData.value(strBTableKey).toString();
    const int position = dtsBaseData.recNo();
    DeleteOutcome outcome = DeleteOutcome::Gone;
    try {
        outcome = deleteRow(key);
    } catch (const std::exception& error) {
        // A failed delete is neither logged nor announced, and the list stays as it is.
        ShowError(JoinPhrases({Translate("删除"), Translate("失败")}), Translate("出错原因") + Translate("：") + errorReason(error));
        return;
    }
    // The service judges the stored row, which may differ from the one the list loaded earlier, so
    // a refusal can still come after the check above passed.
    if (outcome == DeleteOutcome::Refused) {
        ShowInfo(Translate(deleteRefusal()));
        return;
    }
    // Gone is not logged or announced, as this operator deleted nothing, but it still reaches the
    // reopening below, so that the vanished row leaves the list.
    if (outcome == DeleteOutcome::Deleted) {
        WriteUserLog(context().SessionUser.UserNo, Translate("删除") + QLatin1Char(' ') + strModuleCName + key);
        AnnounceChange(strMTableName);
    }
    reopenAtPosition(position);
}

TfrmAfficheInfo::TfrmAfficheInfo(const forms::FormContext& context, const masterdata::ListServices& services, QWidget* parent)
    : TfrmMessagingList(context, Declaration(), services, parent)
{
    pnlAffiche = new QWidget(this);
    pnlAffiche->setObjectName(QStringLiteral("pnlAffiche"));
    auto* form = new QFormLayout(pnlAffiche);
    auto addLine = [&](const char* label, const char* name) {
        auto* edit = new QLineEdit(pnlAffiche);
        edit->setObjectName(QLatin1String(name));
        form->addRow(QString::fromUtf8(label), edit);
        return edit;
    };
    edtAfficheDate = addLine("公告日期", "edtAfficheDate");
    edtAfficheMan = addLine("公告人", "edtAfficheMan");
    edtAfficheSubject = addLine("公告主题", "edtAfficheSubject");
    memAfficheContent = new QPlainTextEdit(pnlAffiche);
    memAfficheContent->setObjectName(QStringLiteral("memAfficheContent"));
    form->addRow(QString::fromUtf8("公告内容"), memAfficheContent);
    // Bound to the list's own dataset, so the panel shows the notice of the current row; it is
    // read-only, and changes go through the edit dialog.
    auto* shown = new grid::FieldBinder(&dtsBaseData, this);
    shown->bind(edtAfficheDate, QStringLiteral("AfficheDate"));
    shown->bind(edtAfficheMan, QStringLiteral("AfficheMan"));
    shown->bind(edtAfficheSubject, QStringLiteral("AfficheSubject"));
    shown->bind(memAfficheContent, QStringLiteral("AfficheContent"));
    shown->setReadOnly(true);
    // The splitter is found by its object name; without it the panel stays a plain child of the
    // window. The sizes are for three panes in order: the first gets no width, the panel, added
    // last, 280 against 460 for the middle one.
    if (auto* splitter = findChild<QSplitter*>(QStringLiteral("Splitter2"))) {
        splitter->addWidget(pnlAffiche);
        splitter->setSizes({0, 460, 280});
    }
    resize(900, 499);
}

const masterdata::ListDeclaration& TfrmAfficheInfo::Declaration()
{
    // Built on the first call and kept for the rest of the program, so the returned reference
    // stays valid.
    static const masterdata::ListDeclaration list = [] {
        masterdata::ListDeclaration notices =
            listOf("TfrmAfficheInfo", "公告栏", "SQLFZAffiche", "FZAffiche", "AfficheNo", "TfrmAfficheEdit");
        notices.translations = {{QStringLiteral("Admin"), {QStringLiteral("AfficheMan")}}};
        return notices;
    }();
    return list;
}

NoticeEditor TfrmAfficheInfo::editor() const
{
    const forms::FormOperator& user = context().SessionUser;
    return {user.UserNo, user.UserName, user.isSystemAdmin};
}

// Applies MayChangeNotice to the row as the list loaded it, which spares a query. For a delete the
// same rule is applied again to the stored row by DeleteNotice.
bool TfrmAfficheInfo::mayChangeCurrentRow(const char* refusal)
{
    const NoticePoster poster{dtsBaseData.value(QStringLiteral("AfficheUserNo")).toString(),
                              dtsBaseData.value(QStringLiteral("AfficheMan")).toString()};
    if (MayChangeNotice(editor(), poster))
        return true;
    ShowInfo(Translate(refusal));
    return false;
}

void TfrmAfficheInfo::bEditExecute()
{
    // The rights check reads the current row, so there has to be one.
    if (!dtsBaseData.isActive() || dtsBaseData.isEmpty())
        return;
    if (mayChangeCurrentRow("只有公告人本人才可以修改！"))
        TfrmRootBaseInfo::bEditExecute();
}

DeleteOutcome TfrmAfficheInfo::deleteRow(const QString& key)
{
    // The editor goes along with the key, because DeleteNotice decides the right itself and does
    // not rely on the check made in the list.
    return DeleteNotice(connection(), key, editor());
}

TfrmAfficheEdit::TfrmAfficheEdit(const forms::FormContext& context, QWidget* owner)
    : TfrmRootSet(context, owner)
{
    setObjectName(QStringLiteral("frmAfficheEdit"));
    setWindowTitle(QString::fromUtf8("公告栏编辑"));
    resize(520, 380);
    edtSubject = addEdit(QString::fromUtf8("公告主题"), "edtSubject", QStringLiteral("AfficheSubject"));
    // addText leaves the control unbound, so it is bound and registered in the next two steps. The
    // subject is declared as required below, while the content is checked in CheckInput.
    memContent = addText(*this, QString::fromUtf8("公告内容"), "memContent");
    dsBaseInfo->bind(memContent, QStringLiteral("AfficheContent"));
    addDataControl(memContent);
    addRequired(edtSubject, QString::fromUtf8("公告主题"));
    setCodeControl(edtSubject);
}

bool TfrmAfficheEdit::CheckInput()
{
    // Content of nothing but spaces or line breaks counts as empty; the trimming serves the test
    // only and leaves the text itself unchanged.
    if (memContent->toPlainText().trimmed().isEmpty()) {
        ShowInfo(emptyFieldMessage("公告内容"));
        memContent->setFocus();
        return false;
    }
    return true;
}

void TfrmAfficheEdit::SaveData()
{
    // Value 1 marks a new record. The stamps must be set before the base's SaveData so that they
    // belong to what it saves. If the server's time cannot be read, the exception leaves before
    // anything is stamped or saved.
    if (intEdit == 1) {
        const forms::FormOperator& user = context().SessionUser;
        dtsBaseInfo.edit();
        dtsBaseInfo.setValue(QStringLiteral("AfficheDate"), GetServerTime(connection()));
        dtsBaseInfo.setValue(QStringLiteral("AfficheMan"), user.UserName);
        // This is the number MayChangeNotice later compares; with it stored, the poster's name no
        // longer decides.
        dtsBaseInfo.setValue(QStringLiteral("AfficheUserNo"), user.UserNo);
    }
    TfrmRootSet::SaveData();
}

TfrmFZMemory::TfrmFZMemory(const forms::FormContext& context, const masterdata::ListServices& services, QWidget* parent)
    : TfrmMessagingList(context, Declaration(), services, parent)
{
    // Set in the constructor so that IniForm takes it over as the list's own condition. It then
    // stays joined to whatever a request hands over, and a handed-over row of another operator is
    // not shown.
    strWhere = metadata::cond::textCompare(QStringLiteral("UserNo"), metadata::Compare::Equal, context.SessionUser.UserNo);
    bQuery->setVisible(false);
}

const masterdata::ListDeclaration& TfrmFZMemory::Declaration()
{
    static const masterdata::ListDeclaration list = [] {
        masterdata::ListDeclaration memo =
            listOf("TfrmFZMemory", "个人备忘录", "SQLFZMemory", "FZMemory", "FZMemoryNo", "TfrmFZMemoryEdit");
        memo.translations = {{QStringLiteral("Fields"), {QStringLiteral("ExcuteName")}}};
        return memo;
    }();
    return list;
}

DeleteOutcome TfrmFZMemory::deleteRow(const QString& key)
{
    // The operator's number becomes part of the DELETE's condition. This list does not override
    // mayChangeCurrentRow, so a refusal comes from here.
    return DeleteMemo(connection(), key, context().SessionUser.UserNo);
}

TfrmFZMemoryEdit::TfrmFZMemoryEdit(const forms::FormContext& context, QWidget* owner)
    : TfrmRootSet(context, owner)
{
    setObjectName(QStringLiteral("frmFZMemoryEdit"));
    setWindowTitle(QString::fromUtf8("个人备忘录编辑"));
    resize(480, 360);
    dtpMemoryDate = addDateTime(*this, QString::fromUtf8("备忘时间"), "dtpMemoryDate");
    dtpExcutDate = addDateTime(*this, QString::fromUtf8("执行时间"), "dtpExcutDate");
    memMemoryContent = addText(*this, QString::fromUtf8("备忘内容"), "memMemoryContent");
    auto* done = new QCheckBox(QString::fromUtf8("已执行"), pnlBody);
    done->setObjectName(QStringLiteral("chkExcuteFlag"));
    static_cast<QFormLayout*>(pnlBody->layout())->addRow(QString(), done);
    dsBaseInfo->bind(dtpMemoryDate, QStringLiteral("MemoryDate"));
    dsBaseInfo->bind(dtpExcutDate, QStringLiteral("ExcutDate"));
    dsBaseInfo->bind(memMemoryContent, QStringLiteral("MemoryContent"));
    // 1 stands for done and 0 for not done, the value IniForm gives a new memo.
    dsBaseInfo->bind(done, QStringLiteral("ExcuteFlag"), 1, 0);
    for (QWidget* control : std::initializer_list<QWidget*>{dtpMemoryDate, dtpExcutDate, memMemoryContent})
        addDataControl(control);
    setCodeControl(memMemoryContent);
    suichkContinue->setVisible(false);
}

void TfrmFZMemoryEdit::IniForm()
{
    TfrmRootSet::IniForm();
    // Only a new memo on an open dataset is prefilled; an existing one keeps its stored values.
    if (intEdit != 1 || !dtsBaseInfo.isActive())
        return;
    QDateTime now;
    try {
        // Fetched before append, so that a failure leaves no half-filled record behind.
        now = GetServerTime(connection());
    } catch (const std::exception& error) {
        ShowError(JoinPhrases({Translate("打开数据"), Translate("失败")}), Translate("出错原因") + Translate("：") + errorReason(error));
        return;
    }
    dtsBaseInfo.append();
    // The dialog has no control for the owner, so it is set here; the memo list filters on this
    // field and would not show the memo without it.
    dtsBaseInfo.setValue(QStringLiteral("UserNo"), context().SessionUser.UserNo);
    dtsBaseInfo.setValue(QStringLiteral("MemoryDate"), now);
    dtsBaseInfo.setValue(QStringLiteral("ExcuteFlag"), 0);
    // The values went straight into the dataset, so the bound controls are refreshed to show them.
    // ExcutDate is left unset, and CheckInput asks for it.
    dsBaseInfo->refresh();
}

bool TfrmFZMemoryEdit::CheckInput()
{
    // The record is asked, not the control. A closed or empty dataset gives an invalid QVariant,
    // which counts as null and so stops the save like a missing date.
    const QVariant due = dtsBaseInfo.isActive() && !dtsBaseInfo.isEmpty() ? dtsBaseInfo.value(QStringLiteral("ExcutDate")) : QVariant();
    if (due.isNull() || due.toString().trimmed().isEmpty()) {
        ShowError(emptyFieldMessage("执行时间"));
        dtpExcutDate->setFocus();
        return false;
    }
    return true;
}

} // namespace lumora::messaging
