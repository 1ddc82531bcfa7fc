#include "stock/counts/TfrmCountOrder.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "documents/postings/stock/StateReads.h"
#include "documents/state/DocumentState.h"
#include "framework/dbhelpers/DbHelpers.h"
#include "framework/messagebox/MessageBox.h"
#include "framework/translation/Translate.h"
#include "framework/rights/Rights.h"
#include "platform/grid/DataGridView.h"
#include "platform/grid/FieldBinder.h"

namespace lumora::stock::counts {

namespace {
constexpr int kColumnsPerRow = 3;
}

TfrmCountOrder::TfrmCountOrder(const forms::FormContext& context, const CountKind& kind, const char* caption, const char* selectClass,
                               QWidget* parent)
    : TfrmRootOrderBill(context, parent)
    , m_kind(kind)
{
    setObjectName(kind.moduleNo);
    setWindowTitle(QString::fromUtf8(caption));
    Label11->setText(QString::fromUtf8(caption));
    strMDataSQL = kind.headerDataNo;
    strDDataSQL = kind.lineDataNo;
    strMTableName = kind.headerTable;
    strDTableName = kind.lineTable;
    strJBBillName = kind.counterKey;
    strSelectClass = QLatin1String(selectClass);
    // Counts have no red reversal.
    bRed->setVisible(false);
    bRed->setEnabled(false);

    auto* fields = new QWidget(pnlHeaderFields);
    fields->setObjectName(QStringLiteral("pnlCountFields"));
    m_fields = new QGridLayout(fields);
    m_fields->setContentsMargins(0, 0, 0, 0);
    if (QLayout* layout = pnlHeaderFields->layout())
        layout->addWidget(fields);

    const data::DataSet::Event linesOpened = dtsDetail.afterOpen();
    dtsDetail.setAfterOpen([this, linesOpened](data::DataSet& lines) {
        if (linesOpened)
            linesOpened(lines);
        CountLinesOpened();
    });
}

TfrmCountOrder::~TfrmCountOrder()
{
    dtsDetail.setAfterOpen(nullptr);
}

void TfrmCountOrder::placeField(const char* name, const char* caption, QWidget* control)
{
    const int row = m_cell / kColumnsPerRow;
    const int column = (m_cell % kColumnsPerRow) * 3;
    ++m_cell;
    auto* label = new QLabel(QString::fromUtf8(caption), m_fields->parentWidget());
    label->setObjectName(QStringLiteral("lbl") + QLatin1String(name));
    control->setObjectName(QLatin1String(name));
    m_fields->addWidget(label, row, column);
    m_fields->addWidget(control, row, column + 1);
}

QLineEdit* TfrmCountOrder::addEdit(const char* name, const char* caption, const QString& field, int tag, bool locked)
{
    auto* edit = new QLineEdit(m_fields->parentWidget());
    placeField(name, caption, edit);
    if (tag)
        edit->setProperty("Tag", tag);
    dsMain->bind(edit, field);
    if (locked) {
        dsMain->setControlReadOnly(edit, true);
        edit->setEnabled(false);
    }
    return edit;
}

QPushButton* TfrmCountOrder::addLookupButton(const char* name, int tag)
{
    const int cell = m_cell - 1;
    auto* button = new QPushButton(QStringLiteral("..."), m_fields->parentWidget());
    button->setObjectName(QLatin1String(name));
    button->setProperty("Tag", tag);
    button->setMaximumWidth(28);
    m_fields->addWidget(button, cell / kColumnsPerRow, (cell % kColumnsPerRow) * 3 + 2);
    return button;
}

bool TfrmCountOrder::hasDocument() const
{
    return dtsMain.isActive() && !dtsMain.isEmpty();
}

bool TfrmCountOrder::storedApproved() const
{
    return documents::GetOrderFlag(connection(), strMTableName, QStringLiteral("CheckFlag"), shownOrderNo());
}

QString TfrmCountOrder::ValidateCount(const QList<Required>& required)
{
    const auto refuse = [](const QString& message, QWidget* control) {
        ShowError(message);
        if (control)
            control->setFocus();
        return message;
    };
    if (dtsMain.field(QStringLiteral("OrderDate")).isNull())
        return refuse(Translate("开单日期不能为空！"), dbOrderDate);
    for (const Required& r : required) {
        if (dtsMain.field(r.field).asString().trimmed().isEmpty())
            return refuse(QStringLiteral("【") + Translate(r.caption) + QStringLiteral("】") + Translate("不能为空") + QStringLiteral("！"),
                          r.control);
    }
    bool anyLine = false;
    for (int i = 0; i < dtsDetail.recordCount() && !anyLine; ++i)
        anyLine = !dtsDetail.valueAt(i, dtsDetail.fieldIndex(QStringLiteral("GoodsNo"))).toString().isEmpty();
    if (!anyLine)
        return refuse(Translate("单据明细不能为空！"), dbgDetail);
    return {};
}

void TfrmCountOrder::SaveCount(const QList<documents::HeaderTotal>& totals, QString& error)
{
    if (hasDocument() && dtsMain.findField(QStringLiteral("BeginTime"))) {
        dtsMain.edit();
        dtsMain.setValue(QStringLiteral("BeginTime"), GetServerTime(connection()).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    }
    SaveOrderSteps(QStringLiteral("GoodsNo"), totals, error);
}

void TfrmCountOrder::MaskCostColumns()
{
    const forms::FormOperator& user = context().SessionUser;
    ApplyCostPriceMask(connection(), TSessionUser{user.UserNo, user.UserCode, user.UserName}, dtsDetail, QStringLiteral("CKPrice"),
                       QStringLiteral("CKAmount"));
}

void TfrmCountOrder::DeleteOrderData(const QString& orderNo, int)
{
    documents::DeleteOrderRows(connection(), strMTableName, strDTableName, orderNo);
}

void TfrmCountOrder::UnCheckOrder(data::DataSet&, data::DataSet&, QString& error)
{
    error = UnCheckOrderSteps(UnApprovalPostings(m_kind));
}

void TfrmCountOrder::RedOrder(data::DataSet&, data::DataSet&, QString& error)
{
    error = Translate(kNoRedReversal);
    ShowInfo(error);
}

} // namespace lumora::stock::counts
