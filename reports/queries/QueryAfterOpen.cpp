#include "reports/queries/QueryAfterOpen.h"

#include "framework/translation/DataSetTranslation.h"
#include "framework/translation/Translate.h"
#include "platform/core/Currency.h"
#include "platform/dataset/DataSet.h"

#include <utility>
#include <vector>

namespace lumora::reports {

namespace {

void runningBalance(data::DataSet& rows, const QueryAfterOpenStep& step)
{
    const QStringList columns = step.columns.split(QLatin1Char(','));
    const int key = rows.fieldIndex(columns[0]);
    const int balance = rows.fieldIndex(columns[1]);
    std::vector<std::pair<int, int>> terms;
    for (const auto& [sign, field] : step.terms)
        terms.emplace_back(sign, rows.fieldIndex(field));
    // The type is matched as stored or as shown, whichever the rows hold.
    const QStringList opening = {step.openingType, Translate(step.openingType)};
    const int type = step.openingType.isEmpty() || !rows.findField(QStringLiteral("Type")) ? -1 : rows.fieldIndex(QStringLiteral("Type"));
    // A balance is a figure of the rows shown, not a change of them: it is set as if read so, once
    // a row being edited is posted.
    rows.first();
    const int count = rows.recordCount();
    // The first row continues the key of no row before it: a movement there counts from 0.
    QString previous = rows.valueAt(0, key).toString();
    Currency money;
    double number = 0;
    for (int row = 0; row < count; ++row) {
        const QString current = rows.valueAt(row, key).toString();
        if (current != previous || (type >= 0 && opening.contains(rows.valueAt(row, type).toString()))) {
            const QVariant stored = rows.valueAt(row, balance);
            money = Currency::fromVariant(stored);
            number = stored.toDouble();
        } else if (step.money) {
            for (const auto& [sign, field] : terms) {
                const Currency term = Currency::fromVariant(rows.valueAt(row, field));
                money = sign > 0 ? money + term : money - term;
            }
            rows.setValueAsRead(row, balance, money.toDouble());
        } else {
            for (const auto& [sign, field] : terms)
                number += sign * rows.valueAt(row, field).toDouble();
            rows.setValueAsRead(row, balance, number);
        }
        previous = current;
    }
}

} // namespace

void RunAfterOpenSteps(data::DataSet& rows, const QList<QueryAfterOpenStep>& steps)
{
    if (!rows.isActive() || steps.isEmpty())
        return;
    data::ControlsDisabled quiet(rows);
    for (const QueryAfterOpenStep& step : steps) {
        switch (step.kind) {
        case QueryAfterOpenStep::Kind::Translate:
            if (step.condition.isEmpty())
                TranslateDataSetFields(rows, step.columns);
            else
                TranslateFieldsWhere(rows, step.columns, step.condition);
            break;
        case QueryAfterOpenStep::Kind::Sort:
            rows.setSort(step.columns);
            break;
        case QueryAfterOpenStep::Kind::Balance:
            if (!rows.isEmpty())
                runningBalance(rows, step);
            break;
        }
    }
    rows.first();
}

} // namespace lumora::reports
