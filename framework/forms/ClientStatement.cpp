#include "framework/forms/ClientStatement.h"

#include "framework/translation/Translate.h"
#include "platform/core/Currency.h"
#include "platform/dataset/DataSet.h"

namespace lumora::forms {

void CalcClientEndAmount(data::DataSet& statement)
{
    if (!statement.isActive() || statement.isEmpty())
        return;
    data::ControlsDisabled quiet(statement);
    // An opening row is known by its stored type as well as by the shown one, so that the balance
    // comes out alike before and after the types are translated.
    const QStringList opening = {QString::fromUtf8("期初应收"), Translate(QString::fromUtf8("期初应收"))};
    auto money = [&statement](const char* name) { return Currency::fromVariant(statement.value(QString::fromLatin1(name))); };
    statement.first();
    Currency balance;
    QString previous = statement.value(QStringLiteral("ClientNo")).toString();
    for (; !statement.eof(); statement.next()) {
        const QString client = statement.value(QStringLiteral("ClientNo")).toString();
        if (client != previous || opening.contains(statement.value(QStringLiteral("Type")).toString())) {
            balance = money("EndAmount");
        } else {
            balance = balance + money("HKAmount") + money("FYAmount") - (money("SKAmount") + money("YSAmount") + money("AdjustAmount"));
            statement.setValue(QStringLiteral("EndAmount"), balance.toDouble());
        }
        previous = client;
    }
    statement.first();
}

} // namespace lumora::forms
