/*
 * Adds to the stock document window what a count needs: a server-time stamp on saving, a line
 * recalculation when the counted quantity changes, a check before approval and the hiding of cost
 * figures. The constructor hooks the opening of the detail lines, so the mask is applied again
 * whenever they are reopened. Whether a count is approved is read from the database and not from
 * the window, so an approval made elsewhere is noticed too.
 */
#include "stock/counts/TfrmCountOrder.h"

#include "documents/state/DocumentState.h"
#include "framework/dbhelpers/DbHelpers.h"
#include "framework/messagebox/MessageBox.h"
#include "framework/rights/Rights.h"
#include "framework/translation/Translate.h"

namespace lumora::stock::counts {

TfrmCountOrder::TfrmCountOrder(const forms::FormContext& context, const documents::DocumentType& type, QWidget* parent)
    : TfrmStockDocument(context, type, parent)
{
    // The handler already set is kept and run first; replacing it outright would drop what it does
    // when the lines open.
    const data::DataSet::Event opened = dtsDetail.afterOpen();
    dtsDetail.setAfterOpen([this, opened](data::DataSet& lines) {
        if (opened)
            opened(lines);
        linesOpened();
    });
}

TfrmCountOrder::~TfrmCountOrder()
{
    // The handler captures this, so it is removed before this part of the object is gone and the
    // base destructor runs.
    dtsDetail.setAfterOpen(nullptr);
}

bool TfrmCountOrder::hasDocument() const
{
    return dtsMain.isActive() && !dtsMain.isEmpty();
}

bool TfrmCountOrder::storedApproved() const
{
    return documents::GetOrderFlag(connection(), strMTableName, QStringLiteral("CheckFlag"), shownOrderNo());
}

bool TfrmCountOrder::CountApprovable(bool ready, QString& error)
{
    error.clear();
    if (!hasDocument())
        error = Translate("空单不能审核！");
    else if (storedApproved() || !ready)
        error = Translate("该单已审核，不能再次审核。");
    if (!error.isEmpty())
        ShowInfo(error);
    return error.isEmpty();
}

void TfrmCountOrder::SaveOrder(int flag, QString& error)
{
    if (hasDocument() && dtsMain.findField(QStringLiteral("BeginTime"))) {
        dtsMain.edit();
        dtsMain.setValue(QStringLiteral("BeginTime"), GetServerTime(connection()).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    }
    TfrmStockDocument::SaveOrder(flag, error);
}

void TfrmCountOrder::SetCalcEvents()
{
    TfrmStockDocument::SetCalcEvents();
    if (data::Field* counted = dtsDetail.findField(QStringLiteral("RealQuantity")))
        counted->setOnChange([this](data::Field& f) { DetailCalc(f); });
}

void TfrmCountOrder::linesOpened()
{
    if (!dtsDetail.findField(QStringLiteral("CKPrice")))
        return;
    const forms::FormOperator& user = context().SessionUser;
    const TSessionUser sessionUser{user.UserNo, user.UserCode, user.UserName};
    ApplyCostPriceMask(connection(), sessionUser, dtsDetail, QStringLiteral("CKPrice"), QStringLiteral("CKAmount"));
    // The header's amount is the lines' cost amounts summed: hidden with them, on paper too.
    data::Field* total = dtsMain.findField(QStringLiteral("Amount"));
    // The total borrows the display format of CKAmount, so ApplyCostPriceMask has to run before
    // this.
    if (total && !UserHasModuleRight(connection(), sessionUser, QStringLiteral("CostPriceView")))
        total->setDisplayFormat(dtsDetail.field(QStringLiteral("CKAmount")).displayFormat());
}

} // namespace lumora::stock::counts
