/*
 * Looks up the input method in environment variables and keeps the operator's choice in one static
 * string. strImeName returns a reference to that string, so a later SetImeName shows through it.
 */
#include "shell/desktop/InputMethods.h"

namespace lumora::shell {

namespace {
QString& chosenIme()
{
    static QString name;
    return name;
}
} // namespace

QString InputMethodInUse(const QProcessEnvironment& environment)
{
    const QString qt = environment.value(QStringLiteral("QT_IM_MODULE")).trimmed();
    if (!qt.isEmpty())
        return qt;
    const QString modifiers = environment.value(QStringLiteral("XMODIFIERS"));
    const qsizetype at = modifiers.indexOf(QLatin1String("@im="));
    if (at >= 0) {
        // "@im=abc" gives abc; an empty name falls through to GTK_IM_MODULE.
        const QString name = modifiers.mid(at + 4).section(QLatin1Char(' '), 0, 0).trimmed();
        if (!name.isEmpty())
            return name;
    }
    return environment.value(QStringLiteral("GTK_IM_MODULE")).trimmed();
}

const QString& strImeName()
{
    return chosenIme();
}

void SetImeName(const QString& name)
{
    chosenIme() = name;
}

} // namespace lumora::shell
