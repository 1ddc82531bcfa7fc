/*
 * Common ground of the client record dialogs: it creates bound controls, fills lists, checks
 * required fields and saves the record. Subclasses register their fields in the constructor;
 * IniForm, CheckInput and SaveData then work from what was registered. strClientNo runs through
 * all of it, as the filter for contact persons and as the owner written into a new record, and
 * intEdit is 1 while a record is being added. SaveDetails lets a subclass add its own writes to
 * the save transaction.
 */
#include "backoffice/crm/records/RootClientSet.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QPlainTextEdit>
#include <QSqlQuery>

#include "framework/dbhelpers/DbHelpers.h"
#include "framework/forms/NamedWidgets.h"
#include "framework/keys/Keys.h"
#include "framework/messagebox/MessageBox.h"
#include "framework/translation/DataSetTranslation.h"
#include "framework/translation/SessionLanguage.h"
#include "framework/translation/Translate.h"
#include "framework/windows/RefreshHub.h"
#include "platform/db/DbError.h"
#include "platform/grid/DateEdit.h"
#include "platform/grid/FieldBinder.h"

namespace lumora::crm {

TfrmRootClientSet::TfrmRootClientSet(const forms::FormContext& context, QWidget* owner)
    : TfrmRootSet(context, owner)
{
    setObjectName(QStringLiteral("frmRootClientSet"));
}

QDateEdit* TfrmRootClientSet::addDate(const QString& label, const char* objectName, const QString& fieldName)
{
    auto* edit = forms::Named<grid::DateEdit>(pnlBody, objectName);
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    // The cast is unchecked: pnlBody must already have a QFormLayout when an add helper is called.
    static_cast<QFormLayout*>(pnlBody->layout())->addRow(label, edit);
    dsBaseInfo->bind(edit, fieldName);
    addDataControl(edit);
    return edit;
}

QPlainTextEdit* TfrmRootClientSet::addMemo(const QString& label, const char* objectName, const QString& fieldName)
{
    auto* memo = forms::Named<QPlainTextEdit>(pnlBody, objectName);
    memo->setFixedHeight(64);
    static_cast<QFormLayout*>(pnlBody->layout())->addRow(label, memo);
    dsBaseInfo->bind(memo, fieldName);
    addDataControl(memo);
    return memo;
}

QComboBox* TfrmRootClientSet::addList(const QString& label, const char* objectName, const QString& fieldName)
{
    auto* combo = forms::Named<QComboBox>(pnlBody, objectName);
    static_cast<QFormLayout*>(pnlBody->layout())->addRow(label, combo);
    dsBaseInfo->bind(combo, fieldName);
    addDataControl(combo);
    return combo;
}

void TfrmRootClientSet::fillList(QComboBox* combo, const QString& sql, const QVariantList& values, const QString& keyField,
                                 const QString& nameField)
{
    combo->clear();
    // The blank item at index 0 carries a null key, so an optional field can be left empty or
    // emptied again.
    combo->addItem(QString(), QVariant(QMetaType::fromType<QString>()));
    QSqlQuery rows = connection().exec(sql, values);
    const bool english = SessionLanguage() == LanguageEnglish;
    while (rows.next()) {
        // The names the account set ships (and the built-in administrator) are shown in English.
        QString name = AdminDisplayName(rows.value(nameField).toString());
        // An empty result means there is no translation, and the stored name is shown. Only the
        // display changes, never the key.
        const QString shipped = english ? LookupTranslation(name, LanguageEnglish) : QString();
        // The key is kept as text, so '001' does not turn into 1.
        combo->addItem(shipped.isEmpty() ? name : shipped, rows.value(keyField).toString());
    }
}

void TfrmRootClientSet::fillOperators(QComboBox* combo)
{
    // COALESCE counts a NULL StopFlag as not stopped; a plain comparison with 0 would drop those
    // operators from the list.
    fillList(combo, QStringLiteral("SELECT UserNo, UserName FROM JBUser WHERE COALESCE(StopFlag,0)=0 ORDER BY UserCode"), {},
             QStringLiteral("UserNo"), QStringLiteral("UserName"));
}

void TfrmRootClientSet::fillContactPersons(QComboBox* combo)
{
    // strClientNo has to be set before IniForm runs, because the list is filtered by the value it
    // has at that moment.
    fillList(combo, QStringLiteral("SELECT LinkManNo, LinkManName FROM KHContactMan WHERE ClientNo=? ORDER BY LinkManCode"),
             {strClientNo}, QStringLiteral("LinkManNo"), QStringLiteral("LinkManName"));
}

void TfrmRootClientSet::addRequiredField(const QString& fieldName, const QString& label, QWidget* control)
{
    m_requiredFields.append({fieldName, label, control});
}

void TfrmRootClientSet::IniForm()
{
    // A failed query is reported but does not stop the dialog: it opens with the lists filled so
    // far. A database exception supplies its own error text, others their what().
    try {
        FillLists();
    } catch (const std::exception& error) {
        const auto* dbError = dynamic_cast<const db::DbException*>(&error);
        ShowError(JoinPhrases({Translate("打开数据"), Translate("失败")}) + Translate("！") + Translate("出错原因") + Translate("：")
                  + (dbError ? dbError->errorText() : QString::fromUtf8(error.what())));
    }
    // Comes after FillLists so that the lists already hold their items when the base form does its
    // own set-up.
    TfrmRootSet::IniForm();
    if (intEdit != 1 || !dtsBaseInfo.isActive())
        return;
    // The day comes from the database server, not from the workstation's clock. The time is cut
    // off: 14:30 becomes 00:00 of the same day.
    const QDateTime now = GetServerTime(connection());
    for (const QString& field : m_todayFields)
        dtsBaseInfo.setValue(field, QDateTime(now.date(), QTime(0, 0)));
    StartNewRecord();
    // The dates were set on the dataset, not through the controls, so the controls have to be
    // refreshed to show them.
    dsBaseInfo->refresh();
}

bool TfrmRootClientSet::CheckInput()
{
    for (const RequiredField& required : m_requiredFields) {
        // Without an open record the value is null, so the first required field already refuses
        // the input.
        const QVariant value = dtsBaseInfo.isActive() && !dtsBaseInfo.isEmpty() ? dtsBaseInfo.value(required.fieldName) : QVariant();
        // Spaces alone count as empty. The first failure ends the check, so the operator gets one
        // message at a time.
        if (value.isNull() || value.toString().trimmed().isEmpty()) {
            ShowInfo(JoinPhrases({Translate("【"), Translate(required.label), Translate("】"), Translate("不能为空")}));
            if (required.control)
                required.control->setFocus();
            return false;
        }
    }
    // A new record receives the dialog's client number. For an existing one it goes the other way:
    // the record's own client is taken over, so an edit never moves it to another client.
    if (intEdit == 1) {
        dtsBaseInfo.edit();
        dtsBaseInfo.setValue(QStringLiteral("ClientNo"), strClientNo);
    } else {
        strClientNo = dtsBaseInfo.value(QStringLiteral("ClientNo")).toString();
    }
    return true;
}

void TfrmRootClientSet::AfterAddData()
{
    // Gives a newly added row its client; CheckInput sets the number again for new records.
    dtsBaseInfo.setValue(QStringLiteral("ClientNo"), strClientNo);
}

void TfrmRootClientSet::SaveData()
{
    db::Connection& db = connection();
    {
        db::Transaction transaction(db);
        // The key is drawn at saving, not at opening, so a dialog that is cancelled before saving
        // takes no number here.
        if (intEdit == 1)
            dtsBaseInfo.setValue(strTableKey, NextTableSerial(db, context().AccountOptions, strTableName, strTableKey, 6));
        // A record without pending changes is neither written nor announced, but SaveDetails still
        // runs for it.
        const data::DataSetState state = dtsBaseInfo.state();
        if (state == data::DataSetState::Edit || state == data::DataSetState::Insert) {
            dtsBaseInfo.post();
            dtsBaseInfo.applyBatch(db, strTableName, {strTableKey});
            const QString key = dtsBaseInfo.value(strTableKey).toString();
            // Waits for the commit so that windows reading again find the stored row, and a
            // rollback announces nothing. The key is captured by value because the local variable
            // is gone by then.
            db.afterCommit([this, key] {
                strKeyValue = key;
                Q_EMIT baseInfoRefresh(0, 0);
                if (context().refresh)
                    context().refresh->announce(strTableName, parentWidget());
            });
        }
        // An exception thrown here skips the commit, so the record written above is not kept
        // either.
        SaveDetails();
        transaction.commit();
    }
    // Reached only when the block above ended without an exception, so a failed save leaves no
    // entry in the log.
    WriteUserLog(context().SessionUser.UserNo, Translate(intEdit == 1 ? "新增完毕" : "修改完毕") + strModuleCName);
}

} // namespace lumora::crm
