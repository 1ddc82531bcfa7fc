/*
 * Starts from the engine's standard registry and adds the amount-in-words functions, each turning
 * its first argument into a double for the converters of AmountInWords.h. The registry is built
 * anew and returned by value on each call.
 */
#include "reports/templates/SystemReportFunctions.h"

#include "framework/words/AmountInWords.h"

namespace lumora::reports {

report::ReportFunctionRegistry SystemReportFunctions()
{
    report::ReportFunctionRegistry registry = report::ReportFunctionRegistry::standard();
    const auto chinese = [](const QVariantList& args) { return QVariant(ChangeToCh(args.at(0).toDouble())); };
    registry.add(QStringLiteral("ChangeToCh"), 1, 1, chinese);
    registry.add(QStringLiteral("DToCC"), 1, 1, chinese);
    registry.add(QStringLiteral("ChangeToEn"), 1, 3, [](const QVariantList& args) {
        // Only the amount is read unconditionally: a call with two arguments passes its unit and
        // an empty sub-unit.
        const QString unit = args.size() > 1 ? args.at(1).toString() : QString();
        const QString subUnit = args.size() > 2 ? args.at(2).toString() : QString();
        return QVariant(ChangeToEn(args.at(0).toDouble(), unit, subUnit));
    });
    return registry;
}

} // namespace lumora::reports
