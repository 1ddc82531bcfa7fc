#include "reports/queries/QueryAfterOpen.h"

#include "framework/translation/DataSetTranslation.h"
#include "framework/translation/Translate.h"
#include "platform/core/Currency.h"
#include "platform/dataset/DataSet.h"

namespace lumora::reports {

namespace {

void runningBalance(data::DataSet& rows, const QueryAfterOpenStep& step)
{
    const QStringList columns = step.columns.split(QLatin1Char(','));
    const QString& keyField = columns[0];
    const QString& balanceField = columns[1];
    // The type is matched as stored or as shown, whichever the rows hold.
    const QStringList opening = {step.openingType, Translate(step.openingType)};
    const bool typed = !step.openingType.isEmpty() && rows.findField(QStringLiteral("Type"));
    rows.first();
    // The first row continues the key of no row before it: a movement there counts from 0.
    QString previous = rows.value(keyField).toString();
    Currency money;
    double number = 0;
    for (; !rows.eof(); rows.next()) {
        const QString key = rows.value(keyField).toString();
        if (key != previous || (typed && opening.contains(rows.value(QStringLiteral("Type")).toString()))) {
            money = Currency::fromVariant(rows.value(balanceField));
            number = rows.value(balanceField).toDouble();
        } else if (step.money) {
            for (const auto& [sign, field] : step.terms)
                money = sign > 0 ? money + Currency::fromVariant(rows.value(field)) : money - Currency::fromVariant(rows.value(field));
            rows.setValue(balanceField, money.toDouble());
        } else {
            for (const auto& [sign, field] : step.terms)
                number += sign * rows.value(field).toDouble();
            rows.setValue(balanceField, number);
        }
        previous = key;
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
