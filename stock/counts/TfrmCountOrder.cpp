#include "stock/counts/TfrmCountOrder.h"

#include "documents/state/DocumentState.h"
#include "framework/dbhelpers/DbHelpers.h"
#include "framework/messagebox/MessageBox.h"
#include "framework/translation/Translate.h"

namespace lumora::stock::counts {

TfrmCountOrder::TfrmCountOrder(const forms::FormContext& context, const documents::DocumentType& type, QWidget* parent)
    : TfrmStockDocument(context, type, parent)
{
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

} // namespace lumora::stock::counts
