#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// The input method the operator picks on the desktop. The choice is kept for the session
// (strImeName); on Linux the input method belongs to the desktop environment, so keeping it
// switches nothing.
namespace lumora::shell {

// The input method the session's environment names: QT_IM_MODULE, else the "@im=" of XMODIFIERS,
// else GTK_IM_MODULE; empty when none is named.
QString InputMethodInUse(const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());

// The input-method name chosen on the desktop; empty until one is chosen.
const QString& strImeName();
void SetImeName(const QString& name);

} // namespace lumora::shell
