#pragma once

#include <QList>

#include "masterdata/pickers/TfrmSelect.h"

namespace lumora::masterdata {

// The pickers of master rows, one declaration each: TfrmSelectGoodsOne, TfrmSelectGoods,
// TfrmSelectEmployee, TfrmSelectClient, TfrmSelectSupplier, TfrmSelectRePay, TfrmSelectStore,
// TfrmSelectExpense.
const QList<SelectDeclaration>& SelectDeclarations();
// The declaration of a picker class; null for an unknown class.
const SelectDeclaration* FindSelectDeclaration(const QString& className);

// The expense and income item picker: on show it selects the income kind (the first top-level
// category) when blnPickIncomeItem is set, the expense kind (the second) otherwise, and shows
// that kind's items.
class TfrmSelectExpense : public TfrmSelect {
    Q_OBJECT
public:
    explicit TfrmSelectExpense(const forms::FormContext& context, QWidget* parent = nullptr);

    bool blnPickIncomeItem = false;

protected:
    void AfterTreeFilled() override;
};

// A picker of the declared class (the goods picker without a receiver); null for an unknown one.
TfrmSelect* CreateSelect(const QString& className, const forms::FormContext& context, QWidget* parent = nullptr);

// Runs a picker modally: the typed text as code and name search, the condition as its extra
// condition. The chosen row, or none when the operator closed it without choosing.
std::optional<windows::PickedValue> RunSelect(const QString& className, const forms::FormContext& context, QWidget* owner,
                                              const QString& typed, const QString& condition);

} // namespace lumora::masterdata
