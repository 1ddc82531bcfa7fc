/*
 * Two windows over what the point-of-sale front end wrote: a viewer for one ticket and a log of
 * cashier shifts. The viewer builds its header from TicketKind, reads its ticket again when the
 * ticket table is announced as changed, and leaves the deleting itself to DeleteTicket. The shift
 * log composes no SQL: its first load and its query button both take the statement and its values
 * from ShiftLogSql and reopen the same dataset, which the grid reads through one read-only model.
 */
#include "backoffice/retail/tickets/TicketWindows.h"

#include <QDate>
#include <QFormLayout>
#include <QHash>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QVBoxLayout>

#include "backoffice/retail/tickets/Tickets.h"
#include "documents/bill/HeaderFields.h"
#include "framework/forms/NamedWidgets.h"
#include "framework/messagebox/MessageBox.h"
#include "framework/metadata/ModuleMetadata.h"
#include "framework/translation/Translate.h"
#include "platform/grid/DataGridView.h"
#include "platform/grid/DataSetModel.h"

namespace lumora::retail {

TfrmQTSaleOrder::TfrmQTSaleOrder(const forms::FormContext& context, QWidget* parent)
    : TfrmRootOrder(context, parent)
{
    const documents::DocumentType& kind = TicketKind();
    SetDocumentType(kind);
    documents::HeaderFields header(pnlHeaderFields, dsMain);
    // The kind decides which edits exist and in what order, so an edit added in makeTicketKind
    // appears here without a change to this loop.
    for (const documents::HeaderEdit& edit : kind.headerEdits) {
        if (edit.control == documents::HeaderControl::Check)
            header.addCheckBox(edit.caption, edit.objectName, edit.nameField, edit.checkedValue, edit.uncheckedValue, edit.readOnly);
        else
            header.addEdit(edit.caption, edit.objectName, edit.nameField, edit.tag, edit.readOnly);
    }
    // The day-end settles tickets behind an open viewer: it reads its ticket again.
    ReopenOnChangesOf({strMTableName}, [this] { RefreshOrder(); });
}

void TfrmQTSaleOrder::dtsMainAfterOpen()
{
    // The base handler runs first; the translator is then put on a field of the dataset just
    // opened. A result without an Operator field is left as the base showed it.
    TfrmRootOrder::dtsMainAfterOpen();
    data::Field* preparedBy = dtsMain.findField(QStringLiteral("Operator"));
    if (!preparedBy)
        return;
    // The front end records a ticket's cashier by number: it is shown by name.
    QHash<QString, QString> cashiers;
    // Read again at each open, so a cashier added or renamed since the last ticket shows correctly
    // on the next one.
    QSqlQuery rows = connection().exec(QStringLiteral("SELECT CashierNo, CashierName FROM QTCashier"));
    while (rows.next())
        cashiers.insert(rows.value(0).toString(), rows.value(1).toString());
    // The lambda holds its own copy of the map, because the local one is gone by the time a text
    // is asked for. A number without a row in QTCashier falls back to AdminDisplayName of the same
    // text.
    preparedBy->setDisplayTranslator([cashiers](const QString& text) { return cashiers.value(text, AdminDisplayName(text)); });
}

void TfrmQTSaleOrder::bDeleteOrderExecute()
{
    const QString orderNo = shownOrderNo();
    if (orderNo.isEmpty())
        return;
    // An early answer from the loaded row, which spares the question below. Null reads as 0 here,
    // so a pending ticket passes. The row may be older than the database, which is why
    // DeleteTicket checks the flag again.
    if (dtsMain.value(QStringLiteral("TotalFlag")).toInt() == 1) {
        ShowError(Translate("该单已日结，不允许删除") + Translate("！"));
        return;
    }
    if (AskYesNo(Translate("删除该单后不能恢复，确认要删除该单吗？")) != ui::MessageResultYes)
        return;
    try {
        // The outcome comes back in two ways: a refusal as text, other failures as an exception.
        // Only a completed delete clears strMTableIDValue, so after a refusal the refresh below
        // still has the ticket's value.
        const QString refusal = DeleteTicket(connection(), orderNo);
        if (!refusal.isEmpty())
            ShowError(refusal);
        else
            strMTableIDValue.clear();
    } catch (const std::exception& failure) {
        ShowError(Translate("删除") + QStringLiteral("[") + Translate(windowTitle()) + QStringLiteral("]") + Translate("失败") + Translate("！")
                  + Translate("单据编号") + QStringLiteral(": (") + orderNo + QStringLiteral(").  ") + Translate("出错原因") + QStringLiteral(":")
                  + QString::fromUtf8(failure.what()));
    }
    // Reached after a delete, a refusal and a failure alike, so a ticket settled in the meantime
    // is shown with its new state.
    RefreshOrder();
}

TfrmQTOnOverLog::TfrmQTOnOverLog(const forms::FormContext& context, QWidget* parent)
    : TfrmRootSui(context, parent)
{
    setObjectName(QStringLiteral("frmQTOnOverLog"));
    setWindowTitle(QString::fromUtf8("收银员交接班日志"));
    dtOnBeginDate = forms::NamedLineEdit(this, "dtOnBeginDate");
    dtOnEndDate = forms::NamedLineEdit(this, "dtOnEndDate");
    dtOverBeginDate = forms::NamedLineEdit(this, "dtOverBeginDate");
    dtOverEndDate = forms::NamedLineEdit(this, "dtOverEndDate");
    // Only a hint to the user; the text is parsed in suiButton1Click, with the same order of year,
    // month and day.
    for (QLineEdit* date : {dtOnBeginDate, dtOnEndDate, dtOverBeginDate, dtOverEndDate})
        date->setPlaceholderText(QStringLiteral("yyyy-mm-dd"));
    suiEdtShop = forms::NamedLineEdit(this, "suiEdtShop");
    edtCashier = forms::NamedLineEdit(this, "edtCashier");
    suiButton1 = forms::NamedButton(this, "suiButton1", "查 询");
    gdSystemLog = new grid::DataGridView(this);
    gdSystemLog->setObjectName(QStringLiteral("gdSystemLog"));
    // The model points at a dataset that is not open yet; IniForm opens it and only then gives the
    // model to the grid.
    m_model = new grid::DataSetModel(&dtsSystemLog, this);
    m_model->setReadOnly(true);
    // Field names must match the columns ShiftLogSql selects: ShopName, CashierCode and
    // CashierName come from its joins, the others from the shift table itself.
    const struct {
        const char* field;
        const char* caption;
        int width;
    } columns[] = {{"OrderNo", "编号", 110},         {"ShopName", "零售店", 110},       {"CashierCode", "收银员编号", 95},
                   {"CashierName", "收银员名称", 95}, {"OnTime", "当班日期", 125},      {"OnBoxAmount", "当班钱箱金额", 55},
                   {"SaleAmount", "销售金额", 60},   {"GetAmount", "钱箱提款金额", 60}, {"OverTime", "交班日期", 125},
                   {"OverAmount", "交班时钱箱金额", 60}, {"CashAmount", "现金额", 60},  {"CardAmount", "储值卡", 60},
                   {"BankCardAmount", "银行卡", 60}, {"Card1Amount", "现金券", 60}};
    QList<grid::ColumnSpec> specs;
    for (const auto& column : columns)
        specs << metadata::MakeColumn(QLatin1String(column.field), Translate(column.caption), column.width);
    m_model->setColumns(specs);
    auto* conditions = new QFormLayout;
    // The row layout is made without a parent; the form layout takes ownership when addRow
    // receives it.
    const auto range = [this](QLineEdit* begin, QLineEdit* end) {
        auto* row = new QHBoxLayout;
        row->addWidget(begin);
        row->addWidget(new QLabel(QStringLiteral("-"), this));
        row->addWidget(end);
        return row;
    };
    conditions->addRow(QString::fromUtf8("当班日期"), range(dtOnBeginDate, dtOnEndDate));
    conditions->addRow(QString::fromUtf8("交班日期"), range(dtOverBeginDate, dtOverEndDate));
    conditions->addRow(QString::fromUtf8("零售店"), suiEdtShop);
    conditions->addRow(QString::fromUtf8("收银员"), edtCashier);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(conditions);
    layout->addWidget(suiButton1, 0, Qt::AlignRight);
    layout->addWidget(gdSystemLog);
    connect(suiButton1, &QPushButton::clicked, this, &TfrmQTOnOverLog::suiButton1Click);
}

void TfrmQTOnOverLog::IniForm()
{
    // An empty filter has invalid dates and empty texts, so no condition is added and the log
    // opens with every shift.
    QVariantList values;
    dtsSystemLog.open(connection(), ShiftLogSql(connection(), {}, values), values);
    gdSystemLog->setDataSetModel(m_model);
}

void TfrmQTOnOverLog::suiButton1Click()
{
    // An empty or impossible date such as 2024-02-30 gives an invalid QDate, and ShiftLogSql then
    // leaves out that whole range, even when its other day is good.
    const auto day = [](const QLineEdit* edit) { return QDate::fromString(edit->text().trimmed(), QStringLiteral("yyyy-MM-dd")); };
    ShiftLogFilter filter{day(dtOnBeginDate), day(dtOnEndDate), day(dtOverBeginDate), day(dtOverEndDate), suiEdtShop->text().trimmed(),
                          edtCashier->text().trimmed()};
    QVariantList values;
    // Taken before the reopen and put back after it, so the user's order does not depend on what
    // open does to the sort. A dataset that is not active has none to keep.
    const QString sort = dtsSystemLog.isActive() ? dtsSystemLog.sort() : QString();
    dtsSystemLog.open(connection(), ShiftLogSql(connection(), filter, values), values);
    if (!sort.isEmpty())
        dtsSystemLog.setSort(sort);
    gdSystemLog->setDataSetModel(m_model);
}

} // namespace lumora::retail
