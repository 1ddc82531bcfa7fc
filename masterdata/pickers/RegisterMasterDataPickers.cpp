/*
 * Ties picker kinds of the session to picker classes through callbacks that call RunSelect when a
 * value is wanted, with salesmen chosen in the employee picker under a narrower condition.
 */
#include "masterdata/pickers/RegisterMasterDataPickers.h"

#include "masterdata/pickers/SelectPickers.h"

namespace lumora::masterdata {

namespace {

// The condition with the sales-staff restriction added.
QString SalesStaffOnly(const QString& condition)
{
    // The brackets keep an OR in the given condition from escaping the restriction: "A=1 OR B=2"
    // becomes "(A=1 OR B=2) AND CountermanFlag=1", and a blank one "(1=1) AND CountermanFlag=1".
    const QString given = condition.trimmed().isEmpty() ? QStringLiteral("1=1") : condition;
    return QLatin1Char('(') + given + QStringLiteral(") AND CountermanFlag=1");
}

} // namespace

void RegisterMasterDataPickers(windows::WindowRegistry&, const windows::SessionServices& services)
{
    if (!services.pickers)
        return;
    using windows::PickerKind;
    const struct {
        PickerKind kind;
        const char* className;
    } pickers[] = {
        {PickerKind::Goods, "TfrmSelectGoodsOne"},   {PickerKind::Client, "TfrmSelectClient"},
        {PickerKind::Supplier, "TfrmSelectSupplier"}, {PickerKind::Warehouse, "TfrmSelectStore"},
        {PickerKind::Employee, "TfrmSelectEmployee"}, {PickerKind::Expense, "TfrmSelectExpense"},
        {PickerKind::Account, "TfrmSelectRePay"},
    };
    for (const auto& p : pickers) {
        const QString className = QLatin1String(p.className);
        // services is held by reference, so it must outlive the registered callbacks;
        // formContext() is asked at each pick, not at registration.
        services.pickers->registerPicker(p.kind, [&services, className](QWidget* owner, const QString& typed, const QString& condition) {
            return RunSelect(className, services.formContext(), owner, typed, condition);
        });
    }
    services.pickers->registerPicker(PickerKind::Salesman, [&services](QWidget* owner, const QString& typed, const QString& condition) {
        return RunSelect(QStringLiteral("TfrmSelectEmployee"), services.formContext(), owner, typed, SalesStaffOnly(condition));
    });
}

} // namespace lumora::masterdata
