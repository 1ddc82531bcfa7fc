/*
 * Builds and runs the window for expenses, income and bank documents from one side description,
 * which supplies the tables, captions, counter and counting fields. Saving first settles the
 * pending line input and drops lines that do not count, then hands over to the common save steps.
 * Approval, un-approval and red reversal share one posting function and differ only in the base
 * step that runs it. The bank window adds translated account names and its own pick list.
 */
#include "stock/cash/TfrmCWExpense.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "documents/state/DocumentState.h"
#include "framework/forms/Validation.h"
#include "framework/messagebox/MessageBox.h"
#include "framework/translation/DataSetTranslation.h"
#include "framework/translation/Translate.h"
#include "platform/grid/DataGridView.h"
#include "platform/grid/FieldBinder.h"

namespace lumora::stock::cash {

namespace {

const QString kBankAccountNames = QStringLiteral("OutRePayName,InRePayName");

// Translates caption and phrase separately and joins them; untranslated, "结算帐户" gives
// "【结算帐户】不能为空！".
QString required(const char* caption)
{
    return QStringLiteral("【") + Translate(caption) + QStringLiteral("】") + Translate("不能为空") + QStringLiteral("！");
}

} // namespace

TfrmCWExpense::TfrmCWExpense(const forms::FormContext& context, QWidget* parent)
    : TfrmCWExpense(context, CWExpenseSide(), parent)
{
}

// Keeps a reference to the side, which must therefore outlive the window. m_side is set before the
// body runs, and buildHeader relies on it to choose the header's controls.
TfrmCWExpense::TfrmCWExpense(const forms::FormContext& context, const CashDocumentSide& side, QWidget* parent)
    : TfrmRootOrderBill(context, parent)
    , m_side(side)
{
    setObjectName(side.moduleNo);
    setWindowTitle(side.caption);
    Label11->setText(side.caption);
    strMDataSQL = side.headerDataNo;
    strDDataSQL = side.lineDataNo;
    strMTableName = side.headerTable;
    strDTableName = side.lineTable;
    strMTableID = QStringLiteral("OrderNo");
    strDTableID = QStringLiteral("OrderNo");
    strJBBillName = side.counterKey;
    strSelectClass = side.selectClass;
    redCopyColumns = side.documentKind().redCopy;
    // Bank lines have no expense item, so for them the base's field list stays as it is.
    if (!side.bank())
        slstFieldNames = {QStringLiteral("ExpenseName"), QStringLiteral("Amount")};
    suitbRed->setVisible(true);
    suitbCopyOrder->setVisible(true);
    buildHeader();
}

void TfrmCWExpense::buildHeader()
{
    // The cast is unchecked: the base window must already have given the panel a grid layout.
    auto* layout = static_cast<QGridLayout*>(pnlHeaderFields->layout());
    const auto label = [this](const char* name, const char* caption) {
        auto* l = new QLabel(QString::fromUtf8(caption), pnlHeaderFields);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    const auto edit = [this](const char* name, const QString& field, int tag) {
        auto* e = new QLineEdit(pnlHeaderFields);
        e->setObjectName(QLatin1String(name));
        // An edit and its "..." button carry the same Tag, such as 5 for the department; a 0 here
        // means a plain field without a lookup, and the property is not set.
        if (tag)
            e->setProperty("Tag", tag);
        dsMain->bind(e, field);
        return e;
    };
    const auto button = [this](const char* name, int tag) {
        auto* b = new QPushButton(QStringLiteral("..."), pnlHeaderFields);
        b->setObjectName(QLatin1String(name));
        b->setProperty("Tag", tag);
        b->setFixedWidth(28);
        return b;
    };
    // Only one branch creates its controls. The pointers of the other one stay null, so code that
    // uses them has to test them first, as ValidateOrder does.
    if (m_side.bank()) {
        lblAmount = label("lblAmount", "金   额");
        suiDbAmount = edit("suiDbAmount", QStringLiteral("Amount"), 0);
        // The total is disabled for typing because SaveOrder passes Amount as the sum of the line
        // amounts.
        suiDbAmount->setEnabled(false);
        layout->addWidget(lblAmount, 0, 0);
        layout->addWidget(suiDbAmount, 0, 1);
    } else {
        lblRePayType = label("lblRePayType", "结算账户");
        suidbRePayType = edit("suidbRePayType", QStringLiteral("RePayName"), 4);
        btSelectRePay = button("btSelectRePay", 4);
        layout->addWidget(lblRePayType, 0, 0);
        layout->addWidget(suidbRePayType, 0, 1);
        layout->addWidget(btSelectRePay, 0, 2);
    }
    lblDepartment = label("lblDepartment", "部门");
    suidbDepartment = edit("suidbDepartment", QStringLiteral("DepartmentName"), 5);
    btSelectDepartment = button("btSelectDepartment", 5);
    lblCounterMan = label("lblCounterMan", "业务员");
    suidbCounterMan = edit("suidbCounterMan", QStringLiteral("EmployeeName"), 6);
    btSelectCounterMan = button("btSelectCounterMan", 6);
    lblMemo = label("lblMemo", "备注");
    suidbMemo = edit("suidbMemo", QStringLiteral("Memo"), 0);
    // Columns 0 to 2 of the first row belong to the branch above, so the shared fields start at
    // column 3. The memo's edit spans the eight remaining columns of the second row.
    layout->addWidget(lblDepartment, 0, 3);
    layout->addWidget(suidbDepartment, 0, 4);
    layout->addWidget(btSelectDepartment, 0, 5);
    layout->addWidget(lblCounterMan, 0, 6);
    layout->addWidget(suidbCounterMan, 0, 7);
    layout->addWidget(btSelectCounterMan, 0, 8);
    layout->addWidget(lblMemo, 1, 0);
    layout->addWidget(suidbMemo, 1, 1, 1, 8);
}

void TfrmCWExpense::ValidateOrder(data::DataSet& header, data::DataSet& lines, QString& error)
{
    // The checks are added in the order date, account, lines, and firstFailure hands back a single
    // text, so their order decides which message the caller gets.
    forms::Validation checks;
    checks.require([&header] { return !header.field(QStringLiteral("OrderDate")).isNull(); }, dbOrderDate, Translate("开单日期不能为空！"));
    // In the bank window this edit is null and the account check is skipped. Text made only of
    // spaces counts as empty.
    if (suidbRePayType)
        checks.require([this] { return !suidbRePayType->text().trimmed().isEmpty(); }, suidbRePayType, required("结算帐户"));
    checks.require([&lines] { return lines.isActive() && !lines.isEmpty(); }, dbgDetail, Translate("单据明细不能为空！"));
    error = checks.firstFailure();
    if (!error.isEmpty())
        checks.check(ui::MessageError);
}

void TfrmCWExpense::SaveOrder(int, QString& error)
{
    error.clear();
    if (dtsDetail.isActive()) {
        // The order matters: a value still being typed is taken into the row, the row is posted,
        // and only then are uncounted lines dropped, so the line last edited is judged by its
        // final content.
        dtsDetail.flushPendingInput();
        if (dtsDetail.state() != data::DataSetState::Browse)
            dtsDetail.post();
        // A half-filled line (a bank line with one account) is no line of the document.
        DropUncountedLines(m_side, dtsDetail);
    }
    // The first counting field goes to the common save together with the pair that totals the
    // lines' Amount into the header's Amount.
    SaveOrderSteps(m_side.countingFields.first(), {{QStringLiteral("Amount"), QStringLiteral("Amount")}}, error);
}

void TfrmCWExpense::DeleteOrderData(const QString& orderNo, int)
{
    documents::DeleteOrderRows(connection(), strMTableName, strDTableName, orderNo);
}

documents::Postings TfrmCWExpense::postings() const
{
    // The lambda captures the side description and not the window, so the returned function
    // depends only on the side staying alive.
    const CashDocumentSide& side = m_side;
    return [&side](const documents::PostingContext& context, data::DataSet& header, data::DataSet& lines) {
        PostCashDocument(side, context, header, lines);
    };
}

// The data sets passed in are not used here; the base step gets just the posting function, and its
// returned text replaces whatever error held. The two overrides below work alike.
void TfrmCWExpense::CheckOrder(data::DataSet&, data::DataSet&, QString& error)
{
    error = CheckOrderSteps(postings());
}

void TfrmCWExpense::UnCheckOrder(data::DataSet&, data::DataSet&, QString& error)
{
    error = UnCheckOrderSteps(postings());
}

void TfrmCWExpense::RedOrder(data::DataSet&, data::DataSet&, QString& error)
{
    error = RedOrderSteps(postings());
}

TfrmCWIncome::TfrmCWIncome(const forms::FormContext& context, QWidget* parent)
    : TfrmCWExpense(context, CWIncomeSide(), parent)
{
}

TfrmCWBank::TfrmCWBank(const forms::FormContext& context, QWidget* parent)
    : TfrmCWExpense(context, CWBankSide(), parent)
{
    // The handler installed by the base is saved before it is replaced and runs first, so the
    // account names are translated after the base has finished with the lines.
    data::DataSet::Event baseAfterOpen = dtsDetail.afterOpen();
    dtsDetail.setAfterOpen([this, baseAfterOpen](data::DataSet& lines) {
        if (baseAfterOpen)
            baseAfterOpen(lines);
        TranslateAccountNames(lines, kBankAccountNames);
    });
}

void TfrmCWBank::bQueryExecute()
{
    TfrmSelectCWBank pick(context(), this);
    pick.strwhereExplain.clear();
    // The condition holds for every row, so the pick list opens without a restriction from this
    // window.
    pick.strWhere = QStringLiteral(" 1=1 ");
    pick.exec();
    const QString number = pick.strOrderNo;
    // Leaving the list without a choice gives an empty number, and the current document is then
    // kept.
    if (number.isEmpty())
        return;
    // The number must be set before RefreshOrder, so that the refresh works on the chosen
    // document.
    strMTableIDValue = number;
    RefreshOrder();
}

TfrmSelectCWBank::TfrmSelectCWBank(const forms::FormContext& context, QWidget* parent)
    : TfrmRootSelectOrder(context, parent)
{
    setObjectName(QStringLiteral("frmSelectCWBank"));
    // The loop takes caption and data numbers from the entry with this class name; if none
    // matches, the base's values remain.
    for (const documents::SelectOrderKind& kind : documents::SelectOrderKinds()) {
        if (kind.className != QLatin1String("TfrmSelectCWBank"))
            continue;
        setWindowTitle(kind.caption);
        strMDataSQL = kind.headerDataNo;
        strDDataSQL = kind.lineDataNo;
    }
}

void TfrmSelectCWBank::dtsDetailAfterOpen()
{
    // The base's handling comes first, so the translation is applied to lines it has already
    // processed.
    TfrmRootSelectOrder::dtsDetailAfterOpen();
    TranslateAccountNames(dtsDetail, kBankAccountNames);
}

} // namespace lumora::stock::cash
