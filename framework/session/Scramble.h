#pragma once

#include <QString>

namespace lumora {

// The stored form of the server login's password in ConfigServer.ini: each character of the
// first alphabet is replaced by the one at the same place of the second, others are kept.
// UnscrambleText(ScrambleText(t)) == t for every text.
QString ScrambleText(const QString& text);
QString UnscrambleText(const QString& text);

} // namespace lumora
