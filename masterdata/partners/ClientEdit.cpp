/*
 * Extends the partner dialog with the client's own controls and binds each to a column of the
 * record. IniForm fills the list boxes and then hands over to the partner dialog. PrepareNewRow
 * and AfterRowStored are steps of TfrmPartnerEdit::SaveData and run before its commit, so what
 * they write belongs to the same transaction as the row. AfterAddData clears what must not pass
 * from one client to the next.
 */
#include "masterdata/partners/ClientEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QSqlQuery>
#include <QTabWidget>

#include "framework/dbhelpers/DbHelpers.h"
#include "framework/forms/NamedWidgets.h"
#include "framework/messagebox/MessageBox.h"
#include "framework/rights/Rights.h"
#include "framework/translation/Translate.h"
#include "platform/grid/FieldBinder.h"

namespace lumora::masterdata {

TfrmClientEdit::TfrmClientEdit(const forms::FormContext& context, QWidget* owner)
    : TfrmPartnerEdit(context, ClientSide(), owner)
{
    suicmbClientLevel = addGridCombo(baseGrid, QString::fromUtf8("等级"), "suicmbClientLevel");
    dsBaseInfo->bind(suicmbClientLevel, QStringLiteral("ClientLevelNo"));
    addGridEdit(baseGrid, QString::fromUtf8("法  人"), "suidbLegMan", QStringLiteral("LegMan"));
    suidbNewFlag = forms::Named<QCheckBox>(tbsBase, "suidbNewFlag");
    suidbNewFlag->setText(QString::fromUtf8("新客户"));
    dsBaseInfo->bind(suidbNewFlag, QStringLiteral("NewFlag"));
    // The partner dialog left its stop box at index 0 and a stretch behind it. Index 1 puts this
    // box between the two, so both boxes stay on the left.
    flagRow->insertWidget(1, suidbNewFlag);

    tbsDetail = forms::Named<QWidget>(pgcInfo, "tbsDetail");
    const int detail = pgcInfo->addTab(tbsDetail, QString::fromUtf8("详细信息"));
    auto* grid = new QGridLayout(tbsDetail);
    suicmbSource = addGridCombo(grid, QString::fromUtf8("客户来源"), "suicmbSource");
    suicmbStatus = addGridCombo(grid, QString::fromUtf8("客户状态"), "suicmbStatus");
    suicmbCredit = addGridCombo(grid, QString::fromUtf8("信用等级"), "suicmbCredit");
    suicmbClientKind = addGridCombo(grid, QString::fromUtf8("客户类型"), "suicmbClientKind");
    suicmbIndustry = addGridCombo(grid, QString::fromUtf8("行业类型"), "suicmbIndustry");
    suidbDemand = forms::NamedMemo(tbsDetail, "suidbDemand");
    addGridControl(grid, QString::fromUtf8("需求描述"), suidbDemand);
    addDataControl(suidbDemand);
    dsBaseInfo->bind(suicmbSource, QStringLiteral("KHSoureceNo"));
    dsBaseInfo->bind(suicmbStatus, QStringLiteral("KHStatusNo"));
    dsBaseInfo->bind(suicmbCredit, QStringLiteral("CreditNo"));
    dsBaseInfo->bind(suicmbClientKind, QStringLiteral("ClientKindNo"));
    dsBaseInfo->bind(suicmbIndustry, QStringLiteral("IndustryNo"));
    dsBaseInfo->bind(suidbDemand, QStringLiteral("Demand"));
    // The customer-relations attributes are edited by the customer windows.
    pgcInfo->setTabVisible(detail, false);
}

void TfrmClientEdit::fillList(QComboBox* combo, const QString& sql, const QString& keyField, const QString& nameField, bool translate)
{
    combo->clear();
    // The blank item carries a null of string type, not an empty text, so choosing it means "no
    // key".
    combo->addItem(QString(), QVariant(QMetaType::fromType<QString>()));
    QSqlQuery rows = connection().exec(sql);
    while (rows.next()) {
        const QString name = rows.value(nameField).toString();
        // The key is kept as text whatever the column's type; only the shown name may be
        // translated.
        combo->addItem(translate ? Translate(name) : name, rows.value(keyField).toString());
    }
}

void TfrmClientEdit::IniForm()
{
    try {
        // One failing query skips the lists after it. The failure is shown and the form still goes
        // on to load.
        fillList(suicmbClientLevel, QStringLiteral("SELECT * FROM JBClientLevel ORDER BY LevelCode"),
                 QStringLiteral("ClientLevelNo"), QStringLiteral("LevelName"), true);
        fillList(suicmbSource, QStringLiteral("SELECT * FROM KHBSourece"), QStringLiteral("KHSoureceNo"),
                 QStringLiteral("KHSoureceName"), false);
        fillList(suicmbStatus, QStringLiteral("SELECT * FROM KHBStatus"), QStringLiteral("KHStatusNo"),
                 QStringLiteral("KHStatusNAme"), false);
        fillList(suicmbCredit, QStringLiteral("SELECT * FROM KHBCreditLevel"), QStringLiteral("CreditNo"),
                 QStringLiteral("CreaditNAme"), false);
        fillList(suicmbClientKind, QStringLiteral("SELECT * FROM KHBClientKind"), QStringLiteral("ClientKindNo"),
                 QStringLiteral("ClientKindName"), false);
        fillList(suicmbIndustry, QStringLiteral("SELECT * FROM KHBIndustry"), QStringLiteral("IndustryNo"),
                 QStringLiteral("IndustryName"), false);
    } catch (const std::exception& error) {
        ShowOpenFailure(error);
    }
    // The lists come first: a box can show the key of a loaded row only if it has an item for it.
    TfrmPartnerEdit::IniForm();
}

void TfrmClientEdit::PrepareNewRow(db::Connection& connection)
{
    // Runs only for a new row and before it is stored, so the time goes in with the row itself.
    writeField(QStringLiteral("InDate"), GetServerTime(connection));
}

void TfrmClientEdit::AfterRowStored(db::Connection& connection, bool added)
{
    // The creator sees the new client.
    if (!added)
        return;
    // ClientNo is read here, after the row was stored, and the call uses the connection of the
    // running transaction.
    const forms::FormOperator& op = context().SessionUser;
    SetClientOperator(connection, dtsBaseInfo.value(QStringLiteral("ClientNo")).toString(), op.UserNo, 0);
}

void TfrmClientEdit::AfterAddData()
{
    TfrmPartnerEdit::AfterAddData();
    // The next client is another client: its own visibility and creation time.
    writeField(QStringLiteral("OperatorRight"), QVariant(QMetaType::fromType<QString>()));
    // Null for now: PrepareNewRow writes the server time when that client is saved as a new row.
    writeField(QStringLiteral("InDate"), QVariant(QMetaType::fromType<QDateTime>()));
}

} // namespace lumora::masterdata
