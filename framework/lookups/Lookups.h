#pragma once

#include <QString>

#include "framework/forms/FormContext.h"
#include "platform/dataset/DataSet.h"

class QWidget;

// Resolving a typed code or name to a master row: each function first looks for rows whose
// column equals the value; when there is none it opens the entity's picker (through the session's
// picker service) on the rows whose code or name contains the value, and reloads the chosen row
// by its key. The dataset receives complete rows of the table; the result says whether it holds
// one. `condition` is an extra WHERE fragment of the condition builder (empty for none); `field`
// a column of the table. The value is bound: a quote in it is a character like any other.
namespace lumora::lookups {

bool PickEmployee(const forms::FormContext& context, const QString& field, const QString& value, const QString& condition,
                  data::DataSet& dataSet, QWidget* owner = nullptr);
// Sales staff only (CountermanFlag 1).
bool PickSalesman(const forms::FormContext& context, const QString& field, const QString& value, const QString& condition,
                  data::DataSet& dataSet, QWidget* owner = nullptr);
// Operators (JBUser).
bool PickUser(const forms::FormContext& context, const QString& field, const QString& value, const QString& condition,
              data::DataSet& dataSet, QWidget* owner = nullptr);
bool PickSupplier(const forms::FormContext& context, const QString& field, const QString& value, const QString& condition,
                  data::DataSet& dataSet, QWidget* owner = nullptr);
// Only the clients the operator may see (the session's client visibility condition).
bool PickClient(const forms::FormContext& context, const QString& field, const QString& value, const QString& condition,
                data::DataSet& dataSet, QWidget* owner = nullptr);
// Expense and income items; stopped or not.
bool PickExpense(const forms::FormContext& context, const QString& field, const QString& value, const QString& condition,
                 data::DataSet& dataSet, QWidget* owner = nullptr);
// Settlement accounts, their names shown translated.
bool PickRePay(const forms::FormContext& context, const QString& field, const QString& value, const QString& condition,
               data::DataSet& dataSet, QWidget* owner = nullptr);
bool PickStore(const forms::FormContext& context, const QString& field, const QString& value, const QString& condition,
               data::DataSet& dataSet, QWidget* owner = nullptr);
bool PickGoods(const forms::FormContext& context, const QString& field, const QString& value, const QString& condition,
               data::DataSet& dataSet, QWidget* owner = nullptr);
// Cards, retail shops and cashiers: false while the session has no picker of their kind.
bool PickCard(const forms::FormContext& context, const QString& field, const QString& value, const QString& condition,
              data::DataSet& dataSet, QWidget* owner = nullptr);
bool PickShop(const forms::FormContext& context, const QString& field, const QString& value, const QString& condition,
              data::DataSet& dataSet, QWidget* owner = nullptr);
bool PickCashier(const forms::FormContext& context, const QString& field, const QString& value, const QString& condition,
                 data::DataSet& dataSet, QWidget* owner = nullptr);

// The department tree in pick mode; true when a department was picked, the dataset then holds its
// row. Otherwise the dataset is left as it was.
bool PickDepartment(const forms::FormContext& context, data::DataSet& dataSet, QWidget* owner = nullptr);

} // namespace lumora::lookups
